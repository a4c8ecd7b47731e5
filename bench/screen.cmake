# The screen stream's own cost: frames per second delivered by the real host to a phone on
# loopback, per mode, at 1280 x 720. A program that prints its figures:
# bench/screen_stream_bench [seconds per run].
if(TARGET quivan_e2e_support AND TARGET QuivanHost AND TARGET quivan_phone_screen
   AND TARGET quivan_x11_test_session AND TARGET framecodec)
    find_package(X11 REQUIRED)
    add_executable(screen_stream_bench ${CMAKE_CURRENT_LIST_DIR}/screen_stream_bench.cpp)
    target_link_libraries(screen_stream_bench
        PRIVATE quivan_e2e_support quivan_phone_screen quivan_x11_test_session X11::X11)
    set_target_properties(screen_stream_bench PROPERTIES
        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
    add_dependencies(screen_stream_bench QuivanHost quivan-phone framecodec)
endif()
