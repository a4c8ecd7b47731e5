/*
 * Converts between 32-bit addresses and dotted text; parsing wants exactly four decimal parts with
 * single dots between them.
 */
#include "base/ipv4.h"

#include <charconv>
#include <cstdio>

namespace quivan {

std::string FormatIpv4(Ipv4 address) {
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", address >> 24, (address >> 16) & 0xFF,
                  (address >> 8) & 0xFF, address & 0xFF);
    return text;
}

std::optional<Ipv4> ParseIpv4(std::string_view text) {
    Ipv4 result = 0;
    const char* p = text.data();
    const char* end = text.data() + text.size();
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (p == end || *p != '.')
                return std::nullopt;
            ++p;
        }
        unsigned value = 0;
        auto [next, error] = std::from_chars(p, end, value);
        // The length check refuses padded parts such as 0001, while 001 still passes as 1.
        if (error != std::errc() || next == p || next - p > 3 || value > 255)
            return std::nullopt;
        result = result << 8 | value;
        p = next;
    }
    if (p != end)
        return std::nullopt;
    return result;
}

}  // namespace quivan
