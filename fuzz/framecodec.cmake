# The H.264 decoder export over arbitrary chunks (built with -DQUIVAN_FUZZ=ON).
if(TARGET quivan_framecodec_exports)
    quivan_fuzz_target(framecodec_fuzz
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/framecodec_fuzz.cpp
        LIBS quivan_framecodec_exports)
endif()
