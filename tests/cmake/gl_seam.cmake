# Only the platform folder and the engine's GL header include the system's GL and EGL headers: every
# other file, tests and benchmarks included, reaches GL through renderer/GL.h.
add_test(NAME gl_header_seam
         COMMAND bash -c "! grep -rlE '#include <(GLES2|GLES3|EGL)/' --include=*.h --include=*.cpp engine Classes app tests bench | grep -vE '^engine/(platform/linux/|renderer/GL[.]h$|renderer/GLExtensions[.]h$)'"
         WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
