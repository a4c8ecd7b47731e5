// A phone's id: 8 opaque bytes sent in the discovery and admission requests, compared as
// bytes.
#pragma once

#include <array>
#include <cstdint>

namespace quivan {

using PhoneId = std::array<uint8_t, 8>;

}  // namespace quivan
