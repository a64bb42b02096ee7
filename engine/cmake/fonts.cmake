# TrueType fonts for labels: FreeType loads faces from memory, renders glyphs, kerns and strokes outlines.
pkg_check_modules(REEF_FONTS_DEPS REQUIRED IMPORTED_TARGET freetype2)
target_link_libraries(reef PRIVATE PkgConfig::REEF_FONTS_DEPS)
