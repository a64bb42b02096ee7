// Bench mode for GL draw calls: this header defines glDrawElements and glDrawArrays in the benchmark
// executable, where they take precedence over the GL library's for the statically linked engine.
// While draws are switched off they only count, so that the software rasteriser is not timed; while on
// they forward to the library's functions. Include it in exactly one source of a benchmark.
#pragma once

#include "renderer/GL.h"
#include <dlfcn.h>

#include <cstdint>

namespace benchdraw {

inline bool& drawsEnabled()
{
    static bool enabled = true;
    return enabled;
}

inline int64_t& skippedDraws()
{
    static int64_t count = 0;
    return count;
}

// Turns GL draw calls into counted no-ops (false) or back into real draws (true).
inline void setDrawsEnabled(bool enabled) { drawsEnabled() = enabled; }

}  // namespace benchdraw

extern "C" void glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices)
{
    using Fn = void (*)(GLenum, GLsizei, GLenum, const void*);
    static const Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "glDrawElements"));
    if (!benchdraw::drawsEnabled() || real == nullptr) {
        ++benchdraw::skippedDraws();
        return;
    }
    real(mode, count, type, indices);
}

extern "C" void glDrawArrays(GLenum mode, GLint first, GLsizei count)
{
    using Fn = void (*)(GLenum, GLint, GLsizei);
    static const Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "glDrawArrays"));
    if (!benchdraw::drawsEnabled() || real == nullptr) {
        ++benchdraw::skippedDraws();
        return;
    }
    real(mode, first, count);
}
