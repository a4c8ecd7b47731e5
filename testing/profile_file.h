// For tests: security profile files in the host's file layout.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

namespace quivan::testing {

// Writes the profile (its folder made first); a password keeps its first 16 bytes. Flags in file
// order: AllowAny, BlockAll, Conditional, AllowListEnabled, NeedConfirm, NeedPassword,
// ShowPassword, DiscoveryAll, DiscoveryAllowListOnly, DiscoveryInvisible.
void WriteProfile(const std::filesystem::path& path, std::array<uint32_t, 10> flags,
                  const std::string& password);

// The flags that ask the user to confirm every new phone (allow list enabled).
constexpr std::array<uint32_t, 10> kConfirmEveryPhone = {0, 0, 1, 1, 1, 0, 0, 1, 0, 0};

}  // namespace quivan::testing
