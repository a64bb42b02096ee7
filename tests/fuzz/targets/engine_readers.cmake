# The readers of outside input that stand on much of the engine (files, property lists, manifests,
# packages, armatures, fonts, particles, user defaults) link the whole engine library, built here with
# the fuzz build's clang flags (coverage for the fuzzer, ASan, UBSan). Its warnings are the regular
# build's business, so none are asked for here.
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
add_library(reef_options INTERFACE)
target_compile_options(reef_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined
                                              -fno-sanitize-recover=undefined -fno-omit-frame-pointer
                                              -fsanitize-ignorelist=${CMAKE_CURRENT_SOURCE_DIR}/ubsan_ignore.txt)
target_link_options(reef_options INTERFACE -fsanitize=address,undefined)
set(REEF_SANITIZE ON)
add_subdirectory(${REEF_ROOT}/engine engine)

# One target per reader, each with the shared scratch-folder set-up.
function(reef_engine_fuzz_target name source)
  add_executable(${name} ${source} FuzzScratch.cpp)
  target_compile_options(${name} PRIVATE -Wall -Wextra ${FUZZ_FLAGS})
  target_link_options(${name} PRIVATE ${FUZZ_FLAGS})
  target_link_libraries(${name} PRIVATE reef)
endfunction()

reef_engine_fuzz_target(fuzz_property_lists PropertyListFuzz.cpp)
reef_engine_fuzz_target(fuzz_manifests ManifestFuzz.cpp)
reef_engine_fuzz_target(fuzz_packages PackageFuzz.cpp)
reef_engine_fuzz_target(fuzz_armatures ArmatureFuzz.cpp)
reef_engine_fuzz_target(fuzz_bitmap_fonts BitmapFontFuzz.cpp)
reef_engine_fuzz_target(fuzz_particles ParticleFuzz.cpp)
reef_engine_fuzz_target(fuzz_user_defaults UserDefaultsFuzz.cpp)
