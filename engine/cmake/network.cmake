# HTTP client: transfers through libcurl (HTTPS checked against the system CA store).
pkg_check_modules(REEF_CURL REQUIRED IMPORTED_TARGET libcurl)
target_link_libraries(reef PRIVATE PkgConfig::REEF_CURL)
