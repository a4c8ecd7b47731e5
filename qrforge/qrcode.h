// CQrcode: the table-driven QR Code (Model 2) encoder. Module positions, mask bits, format
// positions, block structure, frame and Reed-Solomon products come from the symbology tables
// the library carries; the module bytes hold all eight mask candidates at once (bit k = the
// module under mask k), so that placement, format writing and scoring run once for all masks.
#pragma once

#include <cstdint>

#include "qrforge/module_matrix.h"

namespace quivan::qr {

class CQrcode {
public:
    CQrcode() = default;
    virtual ~CQrcode() = default;

    // Encodes `length` bytes. The result holds 1 (dark) or 0 (light) per module, indexed
    // [column][row]; `side` receives its side n. A length of 0 or less gives a 1 x 1 light
    // matrix (side 1). Input that does not fit the fixed version (or any version when the
    // version is 0), or a version outside 0-40, gives an empty matrix (side 0). With version 0
    // the chosen version is written back.
    qr::ModuleMatrix Encode(const uint8_t* data, int32_t length, int32_t& side);

    // 'L', 'M', 'Q' or 'H'; any other value counts as M.
    char level = 'M';
    // 'N' numeric, 'A' alphanumeric, any other value byte mode.
    char mode = 'B';
    // 1-40 fixed; 0 = the smallest version that fits.
    int32_t version = 0;
    // Structured append: the number of symbols in the set (below 2: none), this symbol's
    // 1-based position and the set's parity byte.
    int32_t structured_append_total = 0;
    int32_t structured_append_position = 0;
    int32_t structured_append_parity = 0;
};

}  // namespace quivan::qr
