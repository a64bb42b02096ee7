// OpenGL ES extension entry points the engine uses (vertex array objects, buffer mapping, framebuffer
// discard). The platform's loader fills them once a context is current, through its own lookup; each
// stays null unless the driver's extension string lists its extension, so callers test the pointer.
#pragma once

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

namespace reef {

struct GLExtensions {
    // GL_OES_vertex_array_object
    static PFNGLGENVERTEXARRAYSOESPROC genVertexArraysOES;
    static PFNGLBINDVERTEXARRAYOESPROC bindVertexArrayOES;
    static PFNGLDELETEVERTEXARRAYSOESPROC deleteVertexArraysOES;
    // GL_OES_mapbuffer
    static PFNGLMAPBUFFEROESPROC mapBufferOES;
    static PFNGLUNMAPBUFFEROESPROC unmapBufferOES;
    // GL_EXT_discard_framebuffer
    static PFNGLDISCARDFRAMEBUFFEREXTPROC discardFramebufferEXT;

    using Lookup = void* (*)(const char* name);

    // Reads the current context's extension string and looks up the entry points it lists.
    static void load(Lookup lookup);
    // Forgets every entry point (the context is going away).
    static void unload();

    // All three vertex-array-object functions are present.
    static bool hasVertexArrayObjects();
    // Both buffer-mapping functions are present.
    static bool hasMapBuffer();

    // True when the space-separated list names exactly this extension.
    static bool listed(const char* extensions, const char* name);
};

}  // namespace reef
