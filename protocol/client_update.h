// The phone app's download from the host's update server (after command 10 was answered
// 0x03), on its one-shot TCP connection:
//   phone -> host  the request text "UpdateClient" (one receive of at most 8192 bytes)
//   host -> phone  the package size, 8 bytes, unsigned little-endian, then the package
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace quivan {

inline constexpr char kUpdateRequestText[] = "UpdateClient";
// The longest request the server takes in its one receive.
inline constexpr size_t kUpdateRequestCapacity = 8192;
inline constexpr size_t kPackageSizeBytes = 8;

std::array<uint8_t, kPackageSizeBytes> SerializePackageSize(uint64_t size);
uint64_t ParsePackageSize(const uint8_t* bytes);

}  // namespace quivan
