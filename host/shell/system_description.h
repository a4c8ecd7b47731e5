// The one-line description of the operating system shown in the main window's OS field,
// and the process-wide flags decided on the way.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>

#include "platform/os_version.h"

namespace quivan {

// The description holds at most this many characters; longer ones are cut.
constexpr size_t kOsDescriptionMaxLength = 255;

// Process-wide flags set by DescribeOperatingSystem and read from any thread.
struct OsFlags {
    // The system is older than Windows Vista (major version below 6); texts are drawn bold.
    std::atomic<bool> pre_vista{false};
    // The system can inject touch input: Windows 8 and later (which report version 6.2).
    std::atomic<bool> touch_injection{false};
};

// Builds the description from the port's version record. Clears is_64_bit and
// flags.touch_injection first, then sets them as the system requires. Returns false, leaving
// description untouched, when the version cannot be read or the system is neither a Windows
// NT system above version 4 nor a POSIX system.
bool DescribeOperatingSystem(OsVersionPort& os_version, std::u16string& description,
                             bool& is_64_bit, OsFlags& flags);

}  // namespace quivan
