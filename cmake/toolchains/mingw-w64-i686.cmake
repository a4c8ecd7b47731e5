# Cross-compiles for 32-bit Windows with mingw-w64 (posix thread model). The programs are
# built, not run: a 64-bit-only Wine cannot start them.
set(QUIVAN_MINGW_TRIPLE i686-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR x86)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
