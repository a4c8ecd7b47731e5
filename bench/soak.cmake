# What repeated screen and video sessions leave in the host: its resident memory after 20 and
# after N short sessions of each kind against the real host. A program that prints its
# figures: bench/session_soak_bench [sessions of each kind].
if(TARGET quivan_e2e_support AND TARGET QuivanHost AND TARGET quivan_phone_screen
   AND TARGET quivan_x11_test_session AND TARGET framecodec AND TARGET glview)
    add_executable(session_soak_bench ${CMAKE_CURRENT_LIST_DIR}/session_soak_bench.cpp)
    target_link_libraries(session_soak_bench
        PRIVATE quivan_e2e_support quivan_phone_screen quivan_x11_test_session)
    set_target_properties(session_soak_bench PROPERTIES
        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
    add_dependencies(session_soak_bench QuivanHost quivan-phone framecodec glview)
endif()
