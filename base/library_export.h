// The marks of a loadable library's exports: QUIVAN_EXPORT makes a function visible outside
// the library (the libraries build with hidden symbols), QUIVAN_CDECL names the C calling
// convention where the system has more than one. The one place where these differ by system.
#pragma once

#if defined(_WIN32)
#define QUIVAN_EXPORT __declspec(dllexport)
#define QUIVAN_CDECL __cdecl
#else
#define QUIVAN_EXPORT __attribute__((visibility("default")))
#define QUIVAN_CDECL
#endif
