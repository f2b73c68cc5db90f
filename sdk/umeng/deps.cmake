#The analytics SDK uploads with libcurl from its worker thread.
pkg_check_modules(UMENG_DEPS REQUIRED IMPORTED_TARGET libcurl)
    target_link_libraries(sdk PRIVATE PkgConfig::UMENG_DEPS)
