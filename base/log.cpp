/*
 * Formats the message into a stack buffer first and takes a process-wide mutex only to print and
 * flush the line. DebugTrace goes through Log, and Log through LogV, which does the writing.
 */
#include "base/log.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

#include "base/local_time.h"

namespace quivan {

namespace {
std::mutex& LogMutex() {
    static std::mutex mutex;
    return mutex;
}
}  // namespace

void LogV(const char* format, va_list args) {
    // Longer messages are cut to 2047 characters and still terminated.
    char text[2048];
    std::vsnprintf(text, sizeof text, format, args);
    auto now = std::chrono::system_clock::now();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()) % 1000;
    std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const std::tm local = LocalTime(seconds);
    std::lock_guard lock(LogMutex());
    std::fprintf(stderr, "%02d:%02d:%02d.%03d %s\n", local.tm_hour, local.tm_min, local.tm_sec,
                 static_cast<int>(ms.count()), text);
    std::fflush(stderr);
}

void Log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    LogV(format, args);
    va_end(args);
}

void DebugTrace(const char* format, ...) {
    char text[512] = {};
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // The finished text is passed as an argument, so a percent sign in it is not read as a format.
    Log("trace: %s", text);
}

}  // namespace quivan
