# Image decoding: libpng, libjpeg, libtiff (read through client I/O callbacks over memory) and libwebp.
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(TIFF REQUIRED)
pkg_check_modules(REEF_IMAGES_DEPS REQUIRED IMPORTED_TARGET libwebp)
target_link_libraries(reef PRIVATE PNG::PNG JPEG::JPEG TIFF::TIFF PkgConfig::REEF_IMAGES_DEPS)
