#include "qrforge/qr_mask_score.h"

#include <cstdint>

namespace quivan::qr {

namespace {

// Byte b spread over the eight 8-bit lanes of a 64-bit word: lane k holds bit k of b, so that
// one addition counts an event for all eight candidates at once. A lane holds up to 255 events;
// the counters are emptied after every row (at most 177 events per row and lane).
constexpr std::array<uint64_t, 256> kLanes = [] {
    std::array<uint64_t, 256> lanes{};
    for (int b = 0; b < 256; ++b) {
        for (int k = 0; k < 8; ++k) {
            if (b & (1 << k))
                lanes[b] |= uint64_t{1} << (8 * k);
        }
    }
    return lanes;
}();

int Lane(uint64_t counters, int k) {
    return static_cast<int>((counters >> (8 * k)) & 0xFF);
}

constexpr std::array<int, 21> kBalanceScore = {90, 80, 70, 60, 50, 40, 30, 20, 10, 0, 0,
                                               10, 20, 30, 40, 50, 60, 70, 80, 90, 90};

}  // namespace

MaskScores ScoreMaskCandidates(const ModuleMatrix& matrix, int data_module_count) {
    const int n = matrix.Side();
    MaskScores scores{};
    std::array<int, 8> dark{};
    for (int row = 0; row < n; ++row) {
        uint64_t patterns = 0, uniform = 0, run_starts = 0, blocks = 0, darks = 0;
        // window[i] is the module at column c - i; light before the row starts.
        uint8_t w0 = 0, w1 = 0, w2 = 0, w3 = 0, w4 = 0, w5 = 0, w6 = 0;
        uint8_t previous_uniform = 0;
        for (int column = 0; column < n; ++column) {
            w6 = w5, w5 = w4, w4 = w3, w3 = w2, w2 = w1, w1 = w0;
            w0 = matrix.At(column, row);
            darks += kLanes[w0];
            if (column >= 6) {
                const uint8_t pattern = w6 & ~w5 & w4 & w3 & w2 & ~w1 & w0;
                patterns += kLanes[pattern];
            }
            if (column >= 4) {
                const uint8_t same =
                    static_cast<uint8_t>(~((w0 ^ w1) | (w0 ^ w2) | (w0 ^ w3) | (w0 ^ w4)));
                uniform += kLanes[same];
                run_starts += kLanes[static_cast<uint8_t>(same & ~previous_uniform)];
                previous_uniform = same;
            }
            if (row >= 1 && column >= 1) {
                const uint8_t up = matrix.At(column, row - 1);
                const uint8_t up_left = matrix.At(column - 1, row - 1);
                const uint8_t square =
                    static_cast<uint8_t>(~((w0 ^ w1) | (w0 ^ up) | (w0 ^ up_left)));
                blocks += kLanes[square];
            }
        }
        for (int k = 0; k < 8; ++k) {
            scores[k] += 80 * Lane(patterns, k) + 2 * Lane(uniform, k) + 4 * Lane(run_starts, k) +
                         3 * Lane(blocks, k);
            dark[k] += Lane(darks, k);
        }
    }
    if (data_module_count > 0) {
        for (int k = 0; k < 8; ++k) {
            int index = 20 * dark[k] / data_module_count;
            if (index > 20)
                index = 20;
            scores[k] += kBalanceScore[index];
        }
    }
    return scores;
}

int ChooseMask(const MaskScores& scores) {
    int best = 0;
    for (int k = 1; k < 8; ++k) {
        if (scores[k] < scores[best])
            best = k;
    }
    return best;
}

}  // namespace quivan::qr
