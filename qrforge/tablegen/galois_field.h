// Arithmetic in GF(256) with the field polynomial x^8 + x^4 + x^3 + x^2 + 1, by log and
// antilog tables.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace quivan::qr {

class GaloisField256 {
public:
    GaloisField256() {
        unsigned value = 1;
        for (int i = 0; i < 255; ++i) {
            exp_[i] = static_cast<uint8_t>(value);
            log_[value] = static_cast<uint8_t>(i);
            value <<= 1;
            if (value & 0x100)
                value ^= 0x11D;
        }
    }

    uint8_t Multiply(uint8_t a, uint8_t b) const {
        if (a == 0 || b == 0)
            return 0;
        return exp_[(log_[a] + log_[b]) % 255];
    }
    // alpha^power, alpha = 2.
    uint8_t Power(int power) const { return exp_[power % 255]; }

    // The coefficients of (x - alpha^0)(x - alpha^1)...(x - alpha^(degree-1)), highest degree
    // first, including the leading 1.
    std::vector<uint8_t> GeneratorPolynomial(int degree) const {
        std::vector<uint8_t> poly{1};
        for (int i = 0; i < degree; ++i) {
            std::vector<uint8_t> next(poly.size() + 1, 0);
            const uint8_t root = Power(i);
            for (std::size_t j = 0; j < poly.size(); ++j) {
                next[j] ^= poly[j];
                next[j + 1] ^= Multiply(poly[j], root);
            }
            poly = std::move(next);
        }
        return poly;
    }

private:
    std::array<uint8_t, 256> exp_{};
    std::array<uint8_t, 256> log_{};
};

}  // namespace quivan::qr
