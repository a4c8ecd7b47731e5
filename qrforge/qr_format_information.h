// Format information: the BCH(15,5) word that names the error-correction level and the mask,
// and the module positions of its first copy beside the top-left finder pattern.
#pragma once

#include <array>
#include <cstdint>

namespace quivan::qr {

inline constexpr uint16_t kFormatGenerator = 0x537;  // x^10 + x^8 + x^5 + x^4 + x^2 + x + 1
inline constexpr uint16_t kFormatXorMask = 0x5412;   // 101010000010010

// The 15-bit word for (level index * 8 + mask), most significant bit = format character 0.
constexpr uint16_t FormatWord(int level_index, int mask) {
    const uint32_t value = static_cast<uint32_t>(((level_index & 3) << 3) | (mask & 7));
    uint32_t remainder = value << 10;
    for (int bit = 14; bit >= 10; --bit) {
        if (remainder & (1u << bit))
            remainder ^= static_cast<uint32_t>(kFormatGenerator) << (bit - 10);
    }
    return static_cast<uint16_t>(((value << 10) | remainder) ^ kFormatXorMask);
}

// The word's characters '0' and '1', character 0 first.
inline std::array<char, 16> FormatText(int level_index, int mask) {
    std::array<char, 16> text{};
    const uint16_t word = FormatWord(level_index, mask);
    for (int l = 0; l < 15; ++l)
        text[l] = (word >> (14 - l)) & 1 ? '1' : '0';
    return text;
}

struct ModulePosition {
    uint8_t column;
    uint8_t row;
};

// First copy of format character l = 0 ... 14.
inline constexpr std::array<ModulePosition, 15> kFormatFirstCopy = {{{0, 8},
                                                                     {1, 8},
                                                                     {2, 8},
                                                                     {3, 8},
                                                                     {4, 8},
                                                                     {5, 8},
                                                                     {7, 8},
                                                                     {8, 8},
                                                                     {8, 7},
                                                                     {8, 5},
                                                                     {8, 4},
                                                                     {8, 3},
                                                                     {8, 2},
                                                                     {8, 1},
                                                                     {8, 0}}};

}  // namespace quivan::qr
