# Project-wide build rules: warnings, sanitizers, and helpers for tests and libraries.

if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    add_compile_options(-Wall -Wextra -Wpedantic -Werror)
endif()

if(NOT WIN32)
    # Every symbol bound at start, and the relocations read-only after.
    add_link_options(LINKER:-z,now LINKER:-z,relro)
endif()

if(QUIVAN_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                        -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

# quivan_unit_test(NAME SOURCES... LIBS ...): a GoogleTest program labelled "unit"; like every
# test program it links the shared test support (testing/).
function(quivan_unit_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} quivan_testing GTest::gtest GTest::gtest_main)
    if(WIN32 AND name IN_LIST QUIVAN_WINDOWS_SKIPPED_TESTS)
        # Not built for Windows yet (cmake/Windows.cmake says why).
        set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL TRUE)
        return()
    endif()
    set_property(GLOBAL APPEND PROPERTY QUIVAN_UNIT_TEST_PROGRAMS ${name})
    gtest_discover_tests(${name} PROPERTIES LABELS unit DISCOVERY_TIMEOUT 60)
endfunction()

# quivan_e2e_test(NAME SOURCES... LIBS ...): a GoogleTest program that drives the real
# programs in ${QUIVAN_BIN_DIR}; labelled "e2e".
function(quivan_e2e_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} quivan_testing GTest::gtest GTest::gtest_main)
    target_compile_definitions(${name} PRIVATE QUIVAN_BIN_DIR="${QUIVAN_BIN_DIR}")
    gtest_discover_tests(${name} PROPERTIES LABELS e2e DISCOVERY_TIMEOUT 60)
endfunction()

# quivan_shared_library(NAME SOURCES... LIBS ...): a loadable library named NAME.so / NAME.dll
# beside QuivanHost, with no "lib" prefix.
function(quivan_shared_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_library(${name} SHARED ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES PREFIX "" CXX_VISIBILITY_PRESET hidden
                                             C_VISIBILITY_PRESET hidden)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
endfunction()

# quivan_fuzz_target(NAME SOURCES... LIBS ...): a libFuzzer program, built with QUIVAN_FUZZ.
function(quivan_fuzz_target name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    if(NOT QUIVAN_FUZZ)
        return()
    endif()
    add_executable(${name} ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
endfunction()

if(QUIVAN_FUZZ)
    # Coverage for the code the fuzz targets reach; the targets add the libFuzzer driver.
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# Tools the build runs on the build machine (also when cross-compiling).
include(${CMAKE_CURRENT_LIST_DIR}/BuildTools.cmake)
