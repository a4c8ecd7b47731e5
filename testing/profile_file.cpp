/*
 * Builds a 61-byte image in memory, flags first and password after them, and writes it out in
 * binary.
 */
#include "testing/profile_file.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <system_error>
#include <vector>

namespace quivan::testing {

void WriteProfile(const std::filesystem::path& path, std::array<uint32_t, 10> flags,
                  const std::string& password) {
    std::vector<uint8_t> bytes(61, 0);
    // Only the low byte of each flag is stored: flag 9 goes to byte 36, and 256 would read as 0.
    for (size_t i = 0; i < flags.size(); ++i)
        bytes[4 * i] = static_cast<uint8_t>(flags[i]);
    // The password takes bytes 40 to 55; a shorter one leaves zeros behind it.
    std::memcpy(bytes.data() + 40, password.data(), std::min<size_t>(password.size(), 16));
    std::error_code ignored;
    std::filesystem::create_directories(path.parent_path(), ignored);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
}

}  // namespace quivan::testing
