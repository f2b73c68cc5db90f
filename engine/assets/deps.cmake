# Libraries that asset decoding needs (included by engine/assets/CMakeLists.txt).
# Audio clips: libvorbisfile for the facts of an Ogg clip (WAV facts come from engine_net's
# sound file reader).
pkg_check_modules(ASSETS_AUDIO REQUIRED IMPORTED_TARGET vorbisfile)
target_link_libraries(engine_assets PRIVATE PkgConfig::ASSETS_AUDIO)
# Bundle checksums use zlib's CRC-32.
find_package(ZLIB REQUIRED)
target_link_libraries(engine_assets PRIVATE ZLIB::ZLIB)
# Bundle textures decode with the engine's one image decoder (PNG, JPEG), and WAV clips are
# read by its sound file reader, both in engine_net.
target_link_libraries(engine_assets PRIVATE engine_net)
