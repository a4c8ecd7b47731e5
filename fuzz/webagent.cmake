# webagent's fuzz target: the package request parser and the HTTP response readers.
if(TARGET quivan_webagent)
    quivan_fuzz_target(webagent_fuzz
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/webagent_fuzz.cpp
        LIBS quivan_webagent)
endif()
