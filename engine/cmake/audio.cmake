# Audio: OpenAL Soft plays effects and music, libsndfile (with mpg123 inside it) decodes sound files.
pkg_check_modules(REEF_AUDIO_DEPS REQUIRED IMPORTED_TARGET openal sndfile)
target_link_libraries(reef PUBLIC PkgConfig::REEF_AUDIO_DEPS)
