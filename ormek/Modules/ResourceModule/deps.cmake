# Link needs of the resource module: bundle digests are checked with OpenSSL's MD5.
find_package(OpenSSL REQUIRED COMPONENTS Crypto)
target_link_libraries(ormek PRIVATE OpenSSL::Crypto)
