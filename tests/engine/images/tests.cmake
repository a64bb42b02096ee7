# The image tests run the asset tool and make their fixtures with Debian's python3 and Pillow.
if(TARGET reef-assets)
  add_dependencies(${REEF_TEST_TARGET} reef-assets)
  target_compile_definitions(${REEF_TEST_TARGET} PRIVATE REEF_ASSETS_TOOL="$<TARGET_FILE:reef-assets>")
endif()
