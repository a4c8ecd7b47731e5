# QR encodes per second: qrforge against libqrencode on the same inputs (version 4-M, byte mode).
if(QUIVAN_BENCH AND TARGET quivan_qrforge)
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(QRFORGE_BENCH_QRENCODE REQUIRED IMPORTED_TARGET libqrencode)
    add_executable(qr_encode_bench ${CMAKE_CURRENT_LIST_DIR}/qr_encode_bench.cpp)
    set_target_properties(qr_encode_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
    target_link_libraries(qr_encode_bench PRIVATE quivan_qrforge PkgConfig::QRFORGE_BENCH_QRENCODE)
endif()
