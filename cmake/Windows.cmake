# The Windows build (mingw-w64, see cmake/toolchains): which folders have a Windows side so
# far, the Windows API settings, and GoogleTest built from source.

# Folders built for Windows. The others wait for their Windows adapters (framecodec has no
# mingw FFmpeg or LZO; slidelink, glview, res and the tools are not ported yet), and tests/
# holds the end-to-end tests that start processes the Linux way. install and service build
# their shared logic and its tests only, until the component library and the service come.
set(QUIVAN_WINDOWS_FOLDERS base protocol platform testing lang qrforge touchinject webagent install
                           service host)

# Test programs left out of the Windows build until their subsystems get their Windows side:
# the main window and the settings dialog (window adapters), the video bridge
# (glview), the presentation feature (slidelink), the screen stream (framecodec), and the host
# over fake ports (it uses the end-to-end support of testing/, which starts processes the POSIX
# way). Every other unit test of the folders above is built with mingw and run under Wine.
set(QUIVAN_WINDOWS_SKIPPED_TESTS
    main_window_test main_window_render_test settings_dialog_model_test video_feature_test
    presentation_test screen_stream_test host_application_test)

# Unicode Win32 calls are made by their W names; windows.h without the old winsock.h and
# without the min/max macros; the C99 printf family (%zu, %lld) of the mingw runtime.
add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX UNICODE _UNICODE __USE_MINGW_ANSI_STDIO=1)

# Debian packages GoogleTest for mingw only as sources (the googletest package): build them
# with the project, with their own warning settings.
set(QUIVAN_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources")
if(NOT EXISTS ${QUIVAN_GOOGLETEST_SOURCE}/CMakeLists.txt)
    message(FATAL_ERROR "GoogleTest sources not found in ${QUIVAN_GOOGLETEST_SOURCE} "
                        "(Debian package googletest)")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
add_subdirectory(${QUIVAN_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
foreach(target gtest gtest_main gmock gmock_main)
    target_compile_options(${target} PRIVATE -w)
endforeach()

# The test programs are listed when CTest runs (under the emulator), not at build time: the
# build needs no Wine, and the 32-bit build, which is never run, can still be built.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)

# The list of the unit-test programs (test-programs.txt in the build folder), for the check
# that every one of them really ran under the emulator and passed tests: a program that does
# not start there can still exit 0 and print nothing.
function(quivan_write_test_programs)
    get_property(programs GLOBAL PROPERTY QUIVAN_UNIT_TEST_PROGRAMS)
    set(lines "")
    foreach(program IN LISTS programs)
        string(APPEND lines "$<TARGET_FILE:${program}>\n")
    endforeach()
    file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/test-programs.txt CONTENT "${lines}")
endfunction()
cmake_language(DEFER CALL quivan_write_test_programs)
