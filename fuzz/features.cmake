# The back channel's command handler over an in-memory file system.
if(TARGET quivan_features)
    quivan_fuzz_target(features_fuzz
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/features_fuzz.cpp
        LIBS quivan_features quivan_file_system_fake)
endif()
