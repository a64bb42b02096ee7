# Hot update: libcurl for the downloader's transfers, minizip (over zlib) for packages, OpenSSL's
# MD5 for checking downloaded files, rapidjson (header only) for manifests.
pkg_check_modules(REEF_EXTENSION_DEPS REQUIRED IMPORTED_TARGET libcurl minizip zlib RapidJSON)
find_package(OpenSSL REQUIRED)
target_link_libraries(reef PRIVATE PkgConfig::REEF_EXTENSION_DEPS OpenSSL::Crypto)
