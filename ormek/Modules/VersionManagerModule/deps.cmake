# The version manager checks downloaded bundles against their MD5 digests (OpenSSL's libcrypto,
# kept private: no OpenSSL type appears in a header).
find_package(OpenSSL REQUIRED COMPONENTS Crypto)
target_link_libraries(ormek PRIVATE OpenSSL::Crypto)
