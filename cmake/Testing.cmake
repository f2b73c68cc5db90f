# Test executables: every folder under tests/<layer>/ that holds *Test.cpp files becomes one
# executable, so a broken folder does not stop the others. A folder with its own
# CMakeLists.txt takes care of itself. ctest names are "<layer>.<Suite>.<Case>".
function(tuoluo_add_layer_tests layer)
    set(base ${CMAKE_CURRENT_SOURCE_DIR}/${layer})
    file(GLOB_RECURSE all_tests CONFIGURE_DEPENDS ${base}/*Test.cpp)
    set(dirs "")
    foreach(f ${all_tests})
        get_filename_component(d ${f} DIRECTORY)
        list(APPEND dirs ${d})
    endforeach()
    list(REMOVE_DUPLICATES dirs)
    foreach(d ${dirs})
        if(EXISTS ${d}/CMakeLists.txt)
            continue()
        endif()
        file(RELATIVE_PATH rel ${CMAKE_CURRENT_SOURCE_DIR} ${d})
        string(REPLACE "/" "_" target "test_${rel}")
        file(GLOB srcs CONFIGURE_DEPENDS ${d}/*.cpp)
        tuoluo_test_executable(${target} ${layer} ${srcs})
    endforeach()
    file(GLOB_RECURSE own CONFIGURE_DEPENDS ${base}/*/CMakeLists.txt)
    foreach(f ${own})
        get_filename_component(d ${f} DIRECTORY)
        add_subdirectory(${d})
    endforeach()
endfunction()

# Tests and benchmarks that read drawn pixels or rasterise text call the renderer and the
# font rasterizer directly, so they link the window library that the game itself only opens
# when a window is asked for (each such folder says so). Linking it installs nothing:
# CreateBackend still loads it and runs its entry point, as in the game; every other test
# runs without it, as a headless game does.
function(tuoluo_link_window_library target)
    target_link_libraries(${target} PRIVATE engine_window)
endfunction()

# Libraries register nothing by being loaded, so every test and benchmark executable registers
# the types of the layer it links before main, from a source linked into it
# (tests/support/Register<Layer>Layer.cpp, compiled once per layer). Executables made by hand
# call this too.
function(tuoluo_register_layer_types target layer)
    if(layer STREQUAL "ormek")
        set(src RegisterFrameworkLayer.cpp)
    elseif(layer STREQUAL "game")
        set(src RegisterGameLayer.cpp)
    elseif(layer STREQUAL "samples")
        set(src RegisterSamplesLayer.cpp)
    elseif(layer MATCHES "^(engine|sdk|tools)$")
        set(src RegisterEngineLayer.cpp)
    else()
        message(FATAL_ERROR "${target}: no type registration for layer '${layer}'")
    endif()
    set(objects tuoluo_register_${layer})
    if(NOT TARGET ${objects})
        add_library(${objects} OBJECT ${PROJECT_SOURCE_DIR}/tests/support/${src})
        target_link_libraries(${objects} PUBLIC ${layer})
        target_include_directories(${objects} PRIVATE ${PROJECT_SOURCE_DIR})
        tuoluo_warnings(${objects})
    endif()
    target_link_libraries(${target} PRIVATE ${objects})
endfunction()

# One GoogleTest executable linked against a layer; each case runs in its own process.
function(tuoluo_test_executable target layer)
    add_executable(${target} ${ARGN})
    tuoluo_register_layer_types(${target} ${layer})
    tuoluo_warnings(${target})
    target_link_libraries(${target} PRIVATE ${layer} engine_testing GTest::gtest GTest::gmock
                                            GTest::gtest_main)
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
    target_compile_definitions(${target} PRIVATE
        TUOLUO_SOURCE_DIR="${PROJECT_SOURCE_DIR}" TUOLUO_BINARY_DIR="${PROJECT_BINARY_DIR}")
    gtest_discover_tests(${target} TEST_PREFIX "${layer}." DISCOVERY_TIMEOUT 60
                         PROPERTIES ENVIRONMENT "SDL_AUDIODRIVER=dummy")
endfunction()

# One Google Benchmark executable; ctest runs it briefly as a smoke check.
function(tuoluo_benchmark target layer)
    add_executable(${target} ${ARGN})
    tuoluo_register_layer_types(${target} ${layer})
    tuoluo_warnings(${target})
    target_link_libraries(${target} PRIVATE ${layer} engine_testing benchmark::benchmark)
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
    target_compile_definitions(${target} PRIVATE
        TUOLUO_SOURCE_DIR="${PROJECT_SOURCE_DIR}" TUOLUO_BINARY_DIR="${PROJECT_BINARY_DIR}")
    add_test(NAME ${layer}.bench.${target}
             COMMAND ${target} --benchmark_min_time=0.01)
endfunction()
