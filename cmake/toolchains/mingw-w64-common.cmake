# What both mingw-w64 toolchains share; QUIVAN_MINGW_TRIPLE names the target.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_VERSION 6.1)

# The "-posix" compilers: the default "-win32" thread model has no std::mutex.
set(CMAKE_C_COMPILER ${QUIVAN_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUIVAN_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${QUIVAN_MINGW_TRIPLE}-windres)
set(CMAKE_OBJDUMP ${QUIVAN_MINGW_TRIPLE}-objdump)

set(CMAKE_FIND_ROOT_PATH /usr/${QUIVAN_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Everything linked in: the programs and libraries need no DLL beyond the system's own (the
# posix thread model would otherwise pull in libwinpthread-1.dll, and libstdc++ and libgcc
# their DLLs).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")
