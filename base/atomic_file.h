// Whole-file writes. A write goes to a temporary file beside the target, is flushed to disk
// and then renamed over it, so a failed write leaves the old file whole.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace quivan {

// The temporary file a write of path goes through.
std::filesystem::path TemporaryPathFor(const std::filesystem::path& path);

// Writes bytes to path as one step. The file is readable and writable by its owner only.
// False (with the reason in error) when anything failed; path is then unchanged.
bool WriteFileAtomically(const std::filesystem::path& path, const std::vector<uint8_t>& bytes,
                         std::string* error = nullptr);

}  // namespace quivan
