# Fetch throughput through the host's feature connection against a plain TCP sender.
if(TARGET quivan_e2e_support AND TARGET QuivanHost)
    add_executable(file_fetch_bench ${CMAKE_CURRENT_LIST_DIR}/file_fetch_bench.cpp)
    set_target_properties(file_fetch_bench PROPERTIES
        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
    target_link_libraries(file_fetch_bench PRIVATE quivan_e2e_support)
    add_dependencies(file_fetch_bench QuivanHost)
endif()
