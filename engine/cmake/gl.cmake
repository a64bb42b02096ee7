# The GL context stand-in (SDL2 window or SDL's offscreen driver over EGL), OpenGL ES 2.0 from Mesa,
# and xxHash for the material ids of render commands.
pkg_check_modules(REEF_GL REQUIRED IMPORTED_TARGET sdl2 egl glesv2 libxxhash)
target_link_libraries(reef PUBLIC PkgConfig::REEF_GL)
