# libFuzzer target for the QR encoder (built with -DQUIVAN_FUZZ=ON).
if(TARGET quivan_qrforge)
    quivan_fuzz_target(qrforge_fuzz
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/qrforge_fuzz.cpp
        LIBS quivan_qrforge)
endif()
