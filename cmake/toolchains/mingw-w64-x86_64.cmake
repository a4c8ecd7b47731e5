# Cross-compiles for 64-bit Windows with mingw-w64 (the posix thread model compilers, which
# have std::thread and std::mutex), and runs the programs it builds under Wine's 64-bit
# loader: gtest discovery and CTest start the test programs through it.
set(QUIVAN_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)

find_program(QUIVAN_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
if(NOT QUIVAN_WINE64)
    find_program(QUIVAN_WINE64 NAMES wine64)
endif()
if(QUIVAN_WINE64)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${QUIVAN_WINE64})
endif()
