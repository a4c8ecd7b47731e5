// Scores the eight mask candidates of a module matrix whose bytes carry the module under mask
// k in bit k (1 = dark), and picks the winner.
#pragma once

#include <array>

#include "qrforge/module_matrix.h"

namespace quivan::qr {

using MaskScores = std::array<int, 8>;

// Per candidate, the sum of:
// - 80 for each 1:1:3:1:1 dark-light pattern (dark, light, dark, dark, dark, light, dark)
//   along a row;
// - for rows, 6 at the first column where the last five modules have one colour and 2 at each
//   further such column of the same run (a run of L >= 5 scores 2L - 4);
// - 3 for every 2 x 2 square of one colour;
// - the balance score of the share of dark modules among `data_module_count`, in twentieths.
MaskScores ScoreMaskCandidates(const ModuleMatrix& matrix, int data_module_count);

// The candidate with the smallest score; the lower mask number on a tie.
int ChooseMask(const MaskScores& scores);

}  // namespace quivan::qr
