# The readers of outside input that stand on much of the engine (files, property lists, manifests,
# packages, armatures, fonts, particles, user defaults), each with the shared scratch-folder set-up.
function(reef_engine_fuzz_target name source)
  reef_fuzz_target(${name} ${source} reef)
  target_sources(${name} PRIVATE $<TARGET_OBJECTS:fuzz_scratch>)
endfunction()

reef_engine_fuzz_target(fuzz_property_lists PropertyListFuzz.cpp)
reef_engine_fuzz_target(fuzz_manifests ManifestFuzz.cpp)
reef_engine_fuzz_target(fuzz_packages PackageFuzz.cpp)
reef_engine_fuzz_target(fuzz_armatures ArmatureFuzz.cpp)
reef_engine_fuzz_target(fuzz_bitmap_fonts BitmapFontFuzz.cpp)
reef_engine_fuzz_target(fuzz_particles ParticleFuzz.cpp)
reef_engine_fuzz_target(fuzz_user_defaults UserDefaultsFuzz.cpp)
