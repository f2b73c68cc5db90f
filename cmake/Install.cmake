# What a player installs: the two executables, the project's shared libraries in a private
# folder, the application data and packed resources, a desktop entry with its icon, and the
# cloud server's systemd unit. Nothing built for tests or benchmarks goes in.
#
#   <prefix>/bin/tuoluo, <prefix>/bin/tuoluo-cloud
#   <prefix>/lib/tuoluo/lib*.so                  (found through $ORIGIN, so any prefix works;
#                                                libengine_window.so is opened beside them)
#   <prefix>/share/tuoluo/data/                  (boot scene, settings.json)
#   <prefix>/share/tuoluo/StreamingAssets/Res.zip
#   <prefix>/share/applications/tuoluo.desktop
#   <prefix>/share/icons/hicolor/256x256/apps/tuoluo.png
#   <prefix>/lib/systemd/system/tuoluo-cloud.service
#
# `cpack` (from the build folder) turns the same tree into a Debian package.
set(TUOLUO_INSTALL_EXECUTABLES tuoluo tuoluo-cloud)
set(TUOLUO_PRIVATE_LIBDIR lib/tuoluo)

# The project's shared libraries TARGET needs at run time, following link dependencies.
function(tuoluo_shared_dependencies target out)
    set(seen ${${out}})
    set(queue ${target})
    while(queue)
        list(POP_FRONT queue t)
        get_target_property(type ${t} TYPE)
        set(deps "")
        if(NOT type STREQUAL "INTERFACE_LIBRARY")
            get_target_property(own ${t} LINK_LIBRARIES)
            if(own)
                list(APPEND deps ${own})
            endif()
        endif()
        get_target_property(iface ${t} INTERFACE_LINK_LIBRARIES)
        if(iface)
            list(APPEND deps ${iface})
        endif()
        foreach(d ${deps})
            string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" d "${d}")
            if(NOT TARGET ${d})
                continue()
            endif()
            get_target_property(imported ${d} IMPORTED)
            get_target_property(aliased ${d} ALIASED_TARGET)
            if(imported OR aliased OR d IN_LIST seen)
                continue()
            endif()
            list(APPEND seen ${d})
            list(APPEND queue ${d})
        endforeach()
    endwhile()
    set(${out} ${seen} PARENT_SCOPE)
endfunction()

set(reached "")
foreach(exe ${TUOLUO_INSTALL_EXECUTABLES})
    tuoluo_shared_dependencies(${exe} reached)
endforeach()
# Opened at run time when a window is asked for, from the folder of the engine's libraries.
list(APPEND reached engine_window)
tuoluo_shared_dependencies(engine_window reached)
set(TUOLUO_INSTALL_LIBRARIES "")
foreach(t ${reached})
    get_target_property(type ${t} TYPE)
    if(type STREQUAL "SHARED_LIBRARY" OR type STREQUAL "MODULE_LIBRARY")
        list(APPEND TUOLUO_INSTALL_LIBRARIES ${t})
    endif()
endforeach()

set_target_properties(${TUOLUO_INSTALL_EXECUTABLES} PROPERTIES
                      INSTALL_RPATH "$ORIGIN/../${TUOLUO_PRIVATE_LIBDIR}")
set_target_properties(${TUOLUO_INSTALL_LIBRARIES} PROPERTIES INSTALL_RPATH "$ORIGIN")

install(TARGETS ${TUOLUO_INSTALL_EXECUTABLES} RUNTIME DESTINATION bin COMPONENT game)
install(TARGETS ${TUOLUO_INSTALL_LIBRARIES} LIBRARY DESTINATION ${TUOLUO_PRIVATE_LIBDIR}
                                            NAMELINK_SKIP COMPONENT game)
install(DIRECTORY ${TUOLUO_DATA_DIR}/ DESTINATION share/tuoluo/data COMPONENT game)
install(FILES ${TUOLUO_STREAMING_DIR}/Res.zip DESTINATION share/tuoluo/StreamingAssets
        COMPONENT game)
install(FILES ${PROJECT_SOURCE_DIR}/cmake/install/tuoluo.desktop
        DESTINATION share/applications COMPONENT game)
install(FILES ${TUOLUO_ICON_PNG} DESTINATION share/icons/hicolor/256x256/apps COMPONENT game)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/docs/cloud-server.md
        DESTINATION share/doc/tuoluo OPTIONAL COMPONENT game)
# The unit names the installed server, so it is written with the prefix of the install itself
# (cpack installs to /usr, `cmake --install --prefix P` to P).
install(CODE "
    set(unit \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/lib/systemd/system/tuoluo-cloud.service\")
    set(TUOLUO_CLOUD_EXECUTABLE \"\${CMAKE_INSTALL_PREFIX}/bin/tuoluo-cloud\")
    configure_file(\"${PROJECT_SOURCE_DIR}/cmake/install/tuoluo-cloud.service.in\" \"\${unit}\" @ONLY)
    message(STATUS \"Installing: \${unit}\")
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${unit}\")
" COMPONENT game)

# Debian package: the package dependencies come from the linked libraries (dpkg-shlibdeps);
# what is only opened at run time is named here: fonts the text renderer looks for, the GL
# driver libepoxy loads, and the Lua C modules the script host opens.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tuoluo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "TuoLuo developers <tuoluo@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "arena game about spinning tops")
set(CPACK_PACKAGE_DESCRIPTION
    "Pick a top, drop it onto an arena with computer-controlled opponents and push them off by \
steering. Includes tuoluo-cloud, the shared backend for accounts, records and ranking.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "fonts-noto-core, fonts-droid-fallback, libgl1, libgl1-mesa-dri, lua-cjson, lua-lpeg, lua-socket")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};game;/")
include(CPack)
