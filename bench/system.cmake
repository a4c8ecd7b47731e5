# Keyboard report latency through the real host into an X window on a private Xvfb display.
if(QUIVAN_BENCH AND TARGET quivan_x11_test_window AND TARGET QuivanHost)
    add_executable(input_latency_bench ${CMAKE_CURRENT_LIST_DIR}/input_latency_bench.cpp)
    set_target_properties(input_latency_bench PROPERTIES
        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
    target_link_libraries(input_latency_bench PRIVATE quivan_e2e_support quivan_x11_test_session
                                                      quivan_x11_test_window)
    add_dependencies(input_latency_bench QuivanHost)
endif()
