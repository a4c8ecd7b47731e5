/*
 * Holds the system-independent part of RegularFile and the whole-file read built on Open and Read.
 */
#include "base/regular_file.h"

namespace quivan {

RegularFile::~RegularFile() {
    Close();
}

bool RegularFile::IsOpen() const {
    return handle_ != kClosed;
}

std::optional<std::vector<uint8_t>> ReadWholeFile(const std::filesystem::path& path) {
    RegularFile file;
    if (!file.Open(path))
        return std::nullopt;
    std::vector<uint8_t> bytes;
    uint8_t piece[16384];
    for (;;) {
        // Reads on until 0 comes back instead of relying on Size; a failure discards the bytes
        // gathered so far.
        const int64_t count = file.Read(piece, sizeof piece);
        if (count < 0)
            return std::nullopt;
        if (count == 0)
            return bytes;
        bytes.insert(bytes.end(), piece, piece + count);
    }
}

}  // namespace quivan
