# Files, property lists, compressed data and user defaults: zlib for gzip and RFZ data, minizip for
# zip members, libplist for property-list files, tinyxml2 for the legacy user-defaults file.
find_package(ZLIB REQUIRED)
pkg_check_modules(REEF_FILES_DEPS REQUIRED IMPORTED_TARGET minizip libplist-2.0 tinyxml2)
target_link_libraries(reef PRIVATE ZLIB::ZLIB PkgConfig::REEF_FILES_DEPS)
