# Third-party libraries of the framework: archives (libzip) and XML (pugixml). Both stay
# private: their types never appear in ormek's public headers.
# libzip through pkg-config: Debian's CMake package for it names tools that are not installed.
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
find_package(pugixml REQUIRED)
target_link_libraries(ormek PRIVATE PkgConfig::LIBZIP pugixml::pugixml)
