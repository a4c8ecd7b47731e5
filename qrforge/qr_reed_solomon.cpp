#include "qrforge/qr_reed_solomon.h"

#include <algorithm>
#include <array>

namespace quivan::qr {

bool ComputeErrorCorrection(std::span<const uint8_t> data, std::span<const uint8_t> generator_rows,
                            std::span<uint8_t> ec) {
    const std::size_t e = ec.size();
    if (data.size() + e > 255 || generator_rows.size() < 256 * e)
        return false;
    // The register is the dividend; instead of shifting it left by one codeword per step, the
    // step's leading codeword is read at an advancing offset.
    std::array<uint8_t, 256> reg{};
    std::copy(data.begin(), data.end(), reg.begin());
    for (std::size_t step = 0; step < data.size(); ++step) {
        const uint8_t c = reg[step];
        if (c == 0)
            continue;
        const uint8_t* row = generator_rows.data() + static_cast<std::size_t>(c) * e;
        uint8_t* target = reg.data() + step + 1;
        for (std::size_t k = 0; k < e; ++k)
            target[k] ^= row[k];
    }
    std::copy_n(reg.begin() + static_cast<std::ptrdiff_t>(data.size()), e, ec.begin());
    return true;
}

}  // namespace quivan::qr
