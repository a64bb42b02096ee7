# The renderer tests count the GL calls the engine makes: the linker routes these functions through
# counting wrappers defined in GLTestSupport.cpp.
set(reef_wrapped_gl_functions glUseProgram glBlendFunc glEnable glDisable glActiveTexture glBindTexture
    glEnableVertexAttribArray glDisableVertexAttribArray glUniform4f glUniformMatrix4fv glDrawElements
    glBufferData glBufferSubData glBindBuffer)
foreach(fn ${reef_wrapped_gl_functions})
  target_link_options(${REEF_TEST_TARGET} PRIVATE "LINKER:--wrap=${fn}")
endforeach()
