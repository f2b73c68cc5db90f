# Link needs of the socket services (include from ormek/CMakeLists.txt after the ormek target).
# Standalone asio is header-only; its socket thread needs the platform's thread library.
find_package(Threads REQUIRED)
target_link_libraries(ormek PRIVATE Threads::Threads)
