# The ads SDK raises its events on a thread of its own.
find_package(Threads REQUIRED)
target_link_libraries(sdk PRIVATE Threads::Threads)
