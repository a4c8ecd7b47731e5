// The symbology tables carried inside the library, by table id (see qr_symbol_layout.h for
// the ids and layouts). On Linux they are compiled in; a Windows build carries the same bytes
// as "DAT" resources.
#pragma once

#include <cstdint>
#include <span>

#include "qrforge/qr_symbol_layout.h"

namespace quivan::qr {

// The stored bytes of table `id`; empty when the library carries no such table.
std::span<const uint8_t> FindSymbologyTable(int id);

}  // namespace quivan::qr
