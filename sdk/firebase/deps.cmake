# The cloud SDK: the local store (SQLite), password hashes and token signatures (libsodium),
# the remote backend (libcurl). All private: no header of the SDK names their types.
find_package(SQLite3 REQUIRED)
find_package(CURL REQUIRED)
pkg_check_modules(SDK_SODIUM REQUIRED IMPORTED_TARGET libsodium)
find_package(Threads REQUIRED)
target_link_libraries(sdk PRIVATE SQLite::SQLite3 CURL::libcurl PkgConfig::SDK_SODIUM
                      Threads::Threads)
