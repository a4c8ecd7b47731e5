// The host's log: one line per call on standard error, with the time of day, safe from any
// thread. DebugTrace is the short diagnostic trace (at most 511 characters of text).
#pragma once

#include <cstdarg>

namespace quivan {

#if defined(__MINGW32__)
// mingw builds use the C99 printf of the runtime (__USE_MINGW_ANSI_STDIO), not msvcrt's.
#define QUIVAN_PRINTF(f, a) __attribute__((format(gnu_printf, f, a)))
#elif defined(__GNUC__)
#define QUIVAN_PRINTF(f, a) __attribute__((format(printf, f, a)))
#else
#define QUIVAN_PRINTF(f, a)
#endif

void Log(const char* format, ...) QUIVAN_PRINTF(1, 2);
void LogV(const char* format, va_list args);
void DebugTrace(const char* format, ...) QUIVAN_PRINTF(1, 2);

}  // namespace quivan
