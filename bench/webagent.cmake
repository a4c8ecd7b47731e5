# webagent's benchmark: package HTTP server throughput against nginx on loopback.
if(TARGET quivan_webagent)
    add_executable(package_server_bench ${CMAKE_CURRENT_LIST_DIR}/package_server_bench.cpp)
    target_link_libraries(package_server_bench PRIVATE quivan_webagent quivan_process_spawn)
    set_target_properties(package_server_bench PROPERTIES
        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endif()
