# GoogleTest: the Debian package natively, its sources built with the cross compiler for Windows.
if(WIN32)
    set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
    set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
else()
    find_package(GTest REQUIRED)
endif()

if(QV_BENCHMARKS AND NOT WIN32)
    find_package(benchmark REQUIRED)
endif()
# No package builds the benchmark library for MinGW: its checked sources are built with the cross compiler.
if(QV_WINDOWS_BENCHMARKS AND WIN32)
    if(NOT EXISTS ${QV_BENCHMARK_SOURCE_DIR}/CMakeLists.txt)
        message(FATAL_ERROR "No benchmark sources in ${QV_BENCHMARK_SOURCE_DIR}: run scripts/setup.sh")
    endif()
    set(BENCHMARK_ENABLE_TESTING OFF CACHE BOOL "" FORCE)
    set(BENCHMARK_ENABLE_GTEST_TESTS OFF CACHE BOOL "" FORCE)
    set(BENCHMARK_ENABLE_INSTALL OFF CACHE BOOL "" FORCE)
    set(BENCHMARK_ENABLE_WERROR OFF CACHE BOOL "" FORCE)
    # Its Windows code calls the narrow-character functions through their generic names: no UNICODE there.
    get_directory_property(qv_definitions COMPILE_DEFINITIONS)
    set(qv_narrow_definitions ${qv_definitions})
    list(REMOVE_ITEM qv_narrow_definitions UNICODE _UNICODE)
    set_directory_properties(PROPERTIES COMPILE_DEFINITIONS "${qv_narrow_definitions}")
    add_subdirectory(${QV_BENCHMARK_SOURCE_DIR} ${CMAKE_BINARY_DIR}/benchmark EXCLUDE_FROM_ALL SYSTEM)
    set_directory_properties(PROPERTIES COMPILE_DEFINITIONS "${qv_definitions}")
endif()

# QV_TEST_COMPILE_OPTIONS: options for the code of the test programs only, after the build's own, e.g. -O0
# where the libraries are optimised for the fuzz targets but the tests' own code need not be: the test
# files, GoogleTest's expansions above all, are most of a build's compile time. The MinGW compiler takes -Og
# there: at -O0 it writes out every inline function a unit uses, and its assembler, slow with the thousands of
# sections that makes, took a third of the largest units' time; -Og takes a sixth off the test programs'
# compile time, a third off the largest units'. The fuzz targets' own files take these options as well (see
# qv_fuzzer). Every program that links
# GoogleTest's main is found when the whole tree is configured, so that the test programs made outside
# qv_library (the back-ends' device tests, the render program's) are covered as well as those to come.
set(QV_TEST_COMPILE_OPTIONS "" CACHE STRING "Compile options of the test programs' own code")
# QV_TEST_UNITY_BATCH: how many of a test program's files are compiled as one unit, sharing the parse of
# GoogleTest and of the headers they include; empty for one unit per file.
set(QV_TEST_UNITY_BATCH "" CACHE STRING "Test files compiled together as one unit")

function(qv_apply_test_compile_options dir)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        get_target_property(libraries ${target} LINK_LIBRARIES)
        if(type STREQUAL "EXECUTABLE" AND "GTest::gtest_main" IN_LIST libraries)
            target_compile_options(${target} PRIVATE ${QV_TEST_COMPILE_OPTIONS})
            if(QV_TEST_UNITY_BATCH)
                # The parts qv_target_part took out of it, none when it has none.
                get_property(parts TARGET ${target} PROPERTY QV_PARTS)
                set_target_properties(${target} ${parts} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${QV_TEST_UNITY_BATCH})
                # One unit of many template-heavy test files can pass the 32767 sections of a plain COFF object.
                if(MINGW)
                    target_compile_options(${target} PRIVATE -Wa,-mbig-obj)
                endif()
            endif()
        endif()
    endforeach()
    get_property(subdirectories DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(subdirectory IN LISTS subdirectories)
        qv_apply_test_compile_options(${subdirectory})
    endforeach()
endfunction()

if(QV_TEST_COMPILE_OPTIONS OR QV_TEST_UNITY_BATCH)
    cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL qv_apply_test_compile_options ${CMAKE_SOURCE_DIR})
endif()
