/*
 * Holds the process-wide extension entry points as static pointers that start null. load() finds
 * each group only when the current context's extension string lists it, and the has-checks report
 * whether a whole group resolved. Callers test a pointer or a has-check before use.
 */
#include "renderer/GLExtensions.h"

#include <cstring>

namespace reef {

PFNGLGENVERTEXARRAYSOESPROC GLExtensions::genVertexArraysOES = nullptr;
PFNGLBINDVERTEXARRAYOESPROC GLExtensions::bindVertexArrayOES = nullptr;
PFNGLDELETEVERTEXARRAYSOESPROC GLExtensions::deleteVertexArraysOES = nullptr;
PFNGLMAPBUFFEROESPROC GLExtensions::mapBufferOES = nullptr;
PFNGLUNMAPBUFFEROESPROC GLExtensions::unmapBufferOES = nullptr;
PFNGLDISCARDFRAMEBUFFEREXTPROC GLExtensions::discardFramebufferEXT = nullptr;

// Matches whole tokens only: in "GL_OES_mapbuffer_x GL_OES_mapbuffer" the first hit is followed by
// '_' and is skipped, and the search resumes one byte later, finding the second. Null or empty
// input gives false.
bool GLExtensions::listed(const char* extensions, const char* name)
{
    if (!extensions || !name || !*name) {
        return false;
    }
    const size_t length = std::strlen(name);
    for (const char* p = std::strstr(extensions, name); p; p = std::strstr(p + 1, name)) {
        const bool startsToken = p == extensions || p[-1] == ' ';
        const bool endsToken = p[length] == ' ' || p[length] == '\0';
        if (startsToken && endsToken) {
            return true;
        }
    }
    return false;
}

void GLExtensions::load(Lookup lookup)
{
    // Clearing first means a group the new context lacks stays null instead of keeping a previous
    // context's pointer.
    unload();
    // A null string (no current context) fails every listed() test, so everything stays null.
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (listed(extensions, "GL_OES_vertex_array_object")) {
        genVertexArraysOES = reinterpret_cast<PFNGLGENVERTEXARRAYSOESPROC>(lookup("glGenVertexArraysOES"));
        bindVertexArrayOES = reinterpret_cast<PFNGLBINDVERTEXARRAYOESPROC>(lookup("glBindVertexArrayOES"));
        deleteVertexArraysOES =
            reinterpret_cast<PFNGLDELETEVERTEXARRAYSOESPROC>(lookup("glDeleteVertexArraysOES"));
    }
    if (listed(extensions, "GL_OES_mapbuffer")) {
        mapBufferOES = reinterpret_cast<PFNGLMAPBUFFEROESPROC>(lookup("glMapBufferOES"));
        unmapBufferOES = reinterpret_cast<PFNGLUNMAPBUFFEROESPROC>(lookup("glUnmapBufferOES"));
    }
    if (listed(extensions, "GL_EXT_discard_framebuffer")) {
        discardFramebufferEXT =
            reinterpret_cast<PFNGLDISCARDFRAMEBUFFEREXTPROC>(lookup("glDiscardFramebufferEXT"));
    }
}

void GLExtensions::unload()
{
    genVertexArraysOES = nullptr;
    bindVertexArrayOES = nullptr;
    deleteVertexArraysOES = nullptr;
    mapBufferOES = nullptr;
    unmapBufferOES = nullptr;
    discardFramebufferEXT = nullptr;
}

bool GLExtensions::hasVertexArrayObjects()
{
    // All three must resolve, because the lookup may return null for any single name.
    return genVertexArraysOES && bindVertexArrayOES && deleteVertexArraysOES;
}

bool GLExtensions::hasMapBuffer()
{
    return mapBufferOES && unmapBufferOES;
}

}  // namespace reef
