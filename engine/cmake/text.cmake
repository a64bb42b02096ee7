# System-font text into bitmaps: Pango lays the text out and Cairo draws it (over FreeType), font
# names resolve through fontconfig.
pkg_check_modules(REEF_TEXT_DEPS REQUIRED IMPORTED_TARGET pangocairo pangoft2 fontconfig)
target_link_libraries(reef PRIVATE PkgConfig::REEF_TEXT_DEPS)
