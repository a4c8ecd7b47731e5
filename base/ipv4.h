// IPv4 addresses as 32-bit values: a.b.c.d is (a << 24 | b << 16 | c << 8 | d); 0 is "none".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quivan {

using Ipv4 = uint32_t;

constexpr Ipv4 MakeIpv4(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    return static_cast<Ipv4>(a) << 24 | static_cast<Ipv4>(b) << 16 | static_cast<Ipv4>(c) << 8 | d;
}

// "a.b.c.d"
std::string FormatIpv4(Ipv4 address);

// Parses dotted decimal; nothing for anything else.
std::optional<Ipv4> ParseIpv4(std::string_view text);

}  // namespace quivan
