# qv_library(<name>
#     [DEPS <libraries linked publicly>]
#     [DIRS <source folders beside the library's own, built everywhere>]
#     [WINDOWS_DIRS <source folders built only for Windows>]
#     [NATIVE_DIRS <source folders built only natively>]
#     [WINDOWS_LIBS <system libraries linked on Windows>]
#     [NATIVE_LIBS <system libraries linked natively>]
#     [TEST_DIRS <test folders beside tests/>]
#     [TEST_DEPS <extra libraries of the test program>]
#     [UNITY] [UNITY_ALONE <source files compiled apart in a unity build>])
#
# Builds a shared library from the .cpp/.c files of its folder and of the named sub-folders, and a test
# program <name>Tests from tests/*.cpp (GoogleTest), registered with CTest. Public headers are included as
# <LibraryName/Header.h>, so the repository root is the include root of every library.
# QV_LIBRARY_UNITY_BATCH: how many files of a library that asks for it (UNITY) are compiled as one unit, sharing
# the parse of the headers they include; empty for one unit per file. See qv_unity_build.
set(QV_LIBRARY_UNITY_BATCH "" CACHE STRING "Library files compiled together as one unit")

# qv_unity_build(<target> [ALONE <source files compiled apart>] [PLATFORM_DIRS <folders of Windows-only files>])
#
# Compiles the target's files QV_LIBRARY_UNITY_BATCH to a unit. Files whose file-wide using-directives would
# reach their neighbours, and those whose functions target another instruction set, are named under ALONE.
# On Windows the files of the platform folders include windows.h (through their folder's platform header),
# whose macros must not reach a portable file: each platform folder's files are combined among themselves
# only, and the portable files among themselves in the same order as natively, so that a portable unit holds
# the same files in both builds. Files that the library's own list later gives options of their own, or sets
# apart, stay apart (the grouping is made when the folder's list has been read).
function(qv_unity_build target)
    cmake_parse_arguments(ARG "" "" "ALONE;PLATFORM_DIRS" ${ARGN})
    if(NOT QV_LIBRARY_UNITY_BATCH)
        return()
    endif()
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${QV_LIBRARY_UNITY_BATCH})
    set_source_files_properties(${ARG_ALONE} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    if(NOT WIN32)
        return()
    endif()
    # wingdi.h's RELATIVE and ABSOLUTE macros would rename the UI toolkit's enumerators in the next files of a
    # unit: they end with the file that included windows.h, as the platform headers end them after their use.
    set_target_properties(${target} PROPERTIES UNITY_BUILD_MODE GROUP
        UNITY_BUILD_CODE_AFTER_INCLUDE "#undef RELATIVE\n#undef ABSOLUTE")
    foreach(dir IN LISTS ARG_PLATFORM_DIRS)
        file(GLOB found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.c)
        string(MAKE_C_IDENTIFIER "${dir}" kind)
        set_source_files_properties(${found} PROPERTIES QV_UNITY_KIND ${kind})
    endforeach()
    cmake_language(EVAL CODE "cmake_language(DEFER CALL qv_unity_group_sources ${target})")
endfunction()

# Gives the target's combinable files their units: QV_LIBRARY_UNITY_BATCH files of one kind (portable, or
# one platform folder) a unit, in the target's order.
function(qv_unity_group_sources target)
    get_target_property(sources ${target} SOURCES)
    foreach(source IN LISTS sources)
        set(apart OFF)
        foreach(property IN ITEMS SKIP_UNITY_BUILD_INCLUSION COMPILE_OPTIONS COMPILE_DEFINITIONS COMPILE_FLAGS
                INCLUDE_DIRECTORIES)
            get_source_file_property(value ${source} ${property})
            if(value)
                set(apart ON)
            endif()
        endforeach()
        if(apart)
            continue()
        endif()
        get_source_file_property(kind ${source} QV_UNITY_KIND)
        if(NOT kind)
            set(kind portable)
        endif()
        if(NOT DEFINED count_${kind})
            set(count_${kind} 0)
        endif()
        math(EXPR unit "${count_${kind}} / ${QV_LIBRARY_UNITY_BATCH}")
        math(EXPR count_${kind} "${count_${kind}} + 1")
        set_source_files_properties(${source} PROPERTIES UNITY_GROUP ${kind}_${unit})
    endforeach()
endfunction()

# qv_target_part(<target> <part> MATCHING <regular expression> [OPTIONS <compile options>])
#
# Takes the target's files whose path matches out of it into <part>, an object library linked into it, whose
# files compile as the target's own (its definitions, options and include path, followed as they change, and
# a library's export symbol) and then with OPTIONS. For files that need options no other file of the target
# may see (an include path ahead of the system's): options given file by file would keep them out of
# combined units, while a part of their own can be combined (qv_unity_build; a test program's parts follow
# QV_TEST_UNITY_BATCH). Nothing is made when no file matches.
function(qv_target_part target part)
    cmake_parse_arguments(ARG "" "MATCHING" "OPTIONS" ${ARGN})
    get_target_property(sources ${target} SOURCES)
    set(taken ${sources})
    list(FILTER taken INCLUDE REGEX "${ARG_MATCHING}")
    if(NOT taken)
        return()
    endif()
    list(FILTER sources EXCLUDE REGEX "${ARG_MATCHING}")
    set_property(TARGET ${target} PROPERTY SOURCES ${sources})
    add_library(${part} OBJECT ${taken})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "SHARED_LIBRARY")
        target_compile_definitions(${part} PRIVATE ${target}_EXPORTS)
    endif()
    # The headers of what the target links (system headers staying system headers), then the target's own
    # definitions and options as they are when the build is generated (a test program's come last).
    get_target_property(libraries ${target} LINK_LIBRARIES)
    if(libraries)
        target_link_libraries(${part} PRIVATE ${libraries})
    endif()
    target_compile_definitions(${part} PRIVATE $<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>)
    target_compile_options(${part} PRIVATE $<TARGET_PROPERTY:${target},COMPILE_OPTIONS> ${ARG_OPTIONS})
    target_link_libraries(${target} PRIVATE ${part})
    set_property(TARGET ${target} APPEND PROPERTY QV_PARTS ${part})
endfunction()

function(qv_library name)
    cmake_parse_arguments(ARG "UNITY" ""
        "DEPS;DIRS;WINDOWS_DIRS;NATIVE_DIRS;WINDOWS_LIBS;NATIVE_LIBS;TEST_DIRS;TEST_DEPS;UNITY_ALONE" ${ARGN})

    set(dirs . ${ARG_DIRS})
    if(WIN32)
        list(APPEND dirs ${ARG_WINDOWS_DIRS})
    else()
        list(APPEND dirs ${ARG_NATIVE_DIRS})
    endif()
    set(sources)
    foreach(dir IN LISTS dirs)
        file(GLOB found CONFIGURE_DEPENDS
            ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.c)
        list(APPEND sources ${found})
    endforeach()

    add_library(${name} SHARED ${sources})
    if(ARG_UNITY)
        qv_unity_build(${name} ALONE ${ARG_UNITY_ALONE} PLATFORM_DIRS ${ARG_WINDOWS_DIRS})
    endif()
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    qv_fuzz_instrument(${name})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    if(WIN32)
        target_link_libraries(${name} PRIVATE ${ARG_WINDOWS_LIBS})
        # QuenvarMemory.dll rather than libQuenvarMemory.dll.
        set_target_properties(${name} PROPERTIES PREFIX "" IMPORT_PREFIX "")
    else()
        target_link_libraries(${name} PRIVATE ${ARG_NATIVE_LIBS})
    endif()

    set(test_sources)
    foreach(dir IN ITEMS tests ${ARG_TEST_DIRS})
        file(GLOB found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
        list(APPEND test_sources ${found})
    endforeach()
    # QV_TEST_SOURCES_<name>, a regular expression: the test program is built from the test files whose path
    # matches it alone. A build that runs a few of a library's tests (the ThreadSanitizer build) then compiles
    # none of the others, which cost more to compile than the library itself.
    if(DEFINED QV_TEST_SOURCES_${name})
        list(FILTER test_sources INCLUDE REGEX "${QV_TEST_SOURCES_${name}}")
    endif()
    if(test_sources)
        add_executable(${name}Tests ${test_sources})
        target_link_libraries(${name}Tests PRIVATE ${name} ${ARG_TEST_DEPS}
            GTest::gtest GTest::gtest_main GTest::gmock)
        target_compile_definitions(${name}Tests PRIVATE
            QV_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests")
        qv_add_test(${name}Tests)
    endif()
endfunction()

# The longest test programs under Wine, each run as that many CTest entries side by side, GoogleTest's
# shards of one program: the Wine tests last as long as their longest entry, and these took two minutes
# alone beside programs of seconds.
set(QV_WINE_TEST_SHARDS QuenvarWinUiTests 3 QuenvarGraphicsDx11Tests 3 QuenvarGraphicsDx12Tests 2)

# Registers a test program with CTest. On Windows CTest runs it through Wine, in the build folder's own
# Wine prefix, by scripts/wine-gtest.sh: the result of a program that Wine kills at its exit, after its
# report is written, is the report's.
function(qv_add_test target)
    set(shards 1)
    set(environment "")
    if(WIN32)
        set(environment "WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix;WINEDEBUG=-all;WINEDLLOVERRIDES=mscoree,mshtml=")
        list(FIND QV_WINE_TEST_SHARDS ${target} at)
        if(at GREATER_EQUAL 0)
            math(EXPR at "${at} + 1")
            list(GET QV_WINE_TEST_SHARDS ${at} shards)
        endif()
    endif()
    math(EXPR last "${shards} - 1")
    foreach(shard RANGE ${last})
        set(name ${target})
        set(shard_environment ${environment})
        if(shards GREATER 1)
            set(name ${target}.${shard})
            list(APPEND shard_environment "GTEST_TOTAL_SHARDS=${shards}" "GTEST_SHARD_INDEX=${shard}")
        endif()
        if(WIN32)
            add_test(NAME ${name} COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/wine-gtest.sh $<TARGET_FILE:${target}>
                WORKING_DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
        else()
            add_test(NAME ${name} COMMAND ${target} WORKING_DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
        endif()
        set_tests_properties(${name} PROPERTIES TIMEOUT 600)
        if(shard_environment)
            set_tests_properties(${name} PROPERTIES ENVIRONMENT "${shard_environment}")
        endif()
    endforeach()
endfunction()
