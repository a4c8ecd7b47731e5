// OsVersionPort on Linux: the distribution from os-release and the kernel from uname.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os_version.h"

namespace quivan {

class LinuxOsVersion : public OsVersionPort {
public:
    // Reads /etc/os-release, or /usr/lib/os-release when the first is absent.
    LinuxOsVersion();
    // Reads the first of these files that can be opened.
    explicit LinuxOsVersion(std::vector<std::filesystem::path> os_release_files);

    // False only when uname fails; without an os-release file the distribution is "Linux".
    bool ReadOsVersion(OsVersionRecord& record) override;

private:
    std::vector<std::filesystem::path> os_release_files_;
};

// The variables of an os-release file: NAME=value lines, values optionally in single or
// double quotes (backslash escapes inside double quotes), "#" comment lines.
std::map<std::string, std::string> ParseOsRelease(std::string_view text);

// The distribution and its release as one line: PRETTY_NAME, else NAME with VERSION (or
// VERSION_ID), else "Linux".
std::string DistributionFromOsRelease(const std::map<std::string, std::string>& variables);

// True for the machine names of 64-bit architectures (x86_64, aarch64, ppc64le, s390x, ...).
bool IsSixtyFourBitMachine(std::string_view machine);

}  // namespace quivan
