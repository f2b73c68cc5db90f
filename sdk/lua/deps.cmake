# LuaJIT for the script host, libprotobuf for the pb library, libdl for Debian's Lua 5.1 C
# modules (cjson, lpeg, socket), which are opened at run time from the system's module folder.
pkg_check_modules(LUAJIT REQUIRED IMPORTED_TARGET luajit)
pkg_check_modules(PROTOBUF REQUIRED IMPORTED_TARGET protobuf)
target_link_libraries(sdk PRIVATE PkgConfig::LUAJIT PkgConfig::PROTOBUF ${CMAKE_DL_LIBS})
target_compile_definitions(sdk PRIVATE
    TUOLUO_LUA51_CMOD_DIR="/usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/lua/5.1"
    TUOLUO_LUA51_LMOD_DIR="/usr/share/lua/5.1")
