# Bundle checksums use zlib's CRC-32.
find_package(ZLIB REQUIRED)
target_link_libraries(engine_assets PRIVATE ZLIB::ZLIB)
