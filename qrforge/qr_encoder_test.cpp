// The encoder's own steps: bit stream and padding, Reed-Solomon blocks, mask scoring and
// choice, format information, version choice and the remainder modules.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "qrforge/qr_bit_stream.h"
#include "qrforge/qr_format_information.h"
#include "qrforge/qr_mask_score.h"
#include "qrforge/qr_reed_solomon.h"
#include "qrforge/qr_symbol_layout.h"
#include "qrforge/qr_table_store.h"
#include "qrforge/qr_test_support.h"
#include "qrforge/qrcode.h"

namespace quivan::qr {
namespace {

std::vector<uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

// The step 37 is odd, so the values run through all 256 bytes before they repeat; the seed only
// shifts the starting point.
std::vector<uint8_t> Pattern(int length, int seed) {
    std::vector<uint8_t> bytes(static_cast<std::size_t>(length));
    for (int i = 0; i < length; ++i)
        bytes[i] = static_cast<uint8_t>(i * 37 + seed);
    return bytes;
}

// Runs the stream steps in the order they need: the count field is widened for the version before
// packing, because its width moves every data bit after it. The result is empty when the data does
// not fit the version and level.
std::vector<uint8_t> Codewords(DataMode mode, const std::vector<uint8_t>& data, int version,
                               int level_index, StructuredAppend append = {}) {
    BitStream stream(mode, data.data(), static_cast<int32_t>(data.size()), append);
    stream.WidenCountField(version);
    return stream.DataCodewords(8 * DataCodewords(version, level_index));
}

std::string Hex(const std::vector<uint8_t>& bytes) {
    std::string text;
    for (uint8_t b : bytes) {
        static const char kDigits[] = "0123456789ABCDEF";
        if (!text.empty())
            text += ' ';
        text += kDigits[b >> 4];
        text += kDigits[b & 15];
    }
    return text;
}

TEST(QrBitStream, NumericAndAlphanumericExamplesPackAndPad) {
    // 0001, the count 8 in 10 bits, then 012, 345 and 67 in 10, 10 and 7 bits make 41 bits. The
    // terminator and three fill zeros complete 6 codewords, so 10 of the 16 are pads.
    EXPECT_EQ(Hex(Codewords(DataMode::kNumeric, Bytes("01234567"), 1, kLevelM)),
              "10 20 0C 56 61 80 EC 11 EC 11 EC 11 EC 11 EC 11");
    // Pairs take 11 bits as 45 x first + second: "AC" is 45 x 10 + 12 = 462 and "-4" is 45 x 41 +
    // 4 = 1849. The single "2" takes 6 bits, again 41 bits in total.
    EXPECT_EQ(Hex(Codewords(DataMode::kAlphanumeric, Bytes("AC-42"), 1, kLevelM)),
              "20 29 CE E7 21 00 EC 11 EC 11 EC 11 EC 11 EC 11");
    // Lower-case letters and other bytes count as 0 ('0') in the alphanumeric set.
    EXPECT_EQ(Codewords(DataMode::kAlphanumeric, Bytes("a~"), 1, kLevelM),
              Codewords(DataMode::kAlphanumeric, Bytes("00"), 1, kLevelM));
}

TEST(QrBitStream, ByteModeFillsVersion4MWithTerminatorAndPad) {
    // 61 bytes: 500 bits + 4-bit terminator = 63 codewords, then one pad codeword 0xEC.
    const std::vector<uint8_t> data61 = Pattern(61, 5);
    const std::vector<uint8_t> cw61 = Codewords(DataMode::kByte, data61, 4, kLevelM);
    ASSERT_EQ(cw61.size(), 64u);
    EXPECT_EQ(cw61[0], 0x43);  // 0100 mode, then the high nibble of the count 61
    // The 4-bit mode field shifts all that follows by half a codeword, so each data byte straddles
    // two codewords. The low nibble 0xD of the count 61 (0x3D) shares this one with the first data
    // byte.
    EXPECT_EQ(cw61[1], static_cast<uint8_t>(0xD0 | (data61[0] >> 4)));
    EXPECT_EQ(cw61[62], static_cast<uint8_t>((data61[60] & 0x0F) << 4));
    EXPECT_EQ(cw61[63], 0xEC);

    // 62 bytes: 508 bits + 4-bit terminator fill all 512 data bits; no pad.
    const std::vector<uint8_t> data62 = Pattern(62, 9);
    const std::vector<uint8_t> cw62 = Codewords(DataMode::kByte, data62, 4, kLevelM);
    ASSERT_EQ(cw62.size(), 64u);
    EXPECT_EQ(cw62[63], static_cast<uint8_t>((data62[61] & 0x0F) << 4));

    // 63 bytes do not fit version 4-M.
    EXPECT_TRUE(Codewords(DataMode::kByte, Pattern(63, 1), 4, kLevelM).empty());
}

TEST(QrBitStream, TerminatorShortensWhenFewerThanFourBitsRemain) {
    // 17 digits: 4 + 10 + 5 x 10 + 7 = 71 bits, leaving room for a 1-bit terminator in 72.
    BitStream stream(DataMode::kNumeric, Bytes("12345678901234567").data(), 17, {});
    EXPECT_EQ(stream.BitCount(), 71);
    const std::vector<uint8_t> cw = stream.DataCodewords(72);
    ASSERT_EQ(cw.size(), 9u);
    EXPECT_EQ(cw[8], 0x86);  // the last group "67" (1000011), then the terminator bit
    // A shortened terminator is allowed, a shortened message is not: 70 bits cannot take the 71
    // bits of the stream.
    EXPECT_TRUE(stream.DataCodewords(70).empty());
}

TEST(QrBitStream, StructuredAppendHeaderAndWideCountField) {
    // The header adds 20 bits in front of the mode field: 4 of mode, 4 of position, 4 of total and
    // 8 of parity. Position and total are passed counting from 1 and stored less 1.
    const std::vector<uint8_t> cw =
        Codewords(DataMode::kByte, Bytes("AB"), 1, kLevelM, {3, 2, 0x5A});
    // 0011 | 0001 (position - 1) | 0010 (total - 1) | 01011010 | 0100 | 00000010 | ...
    EXPECT_EQ(Hex({cw.begin(), cw.begin() + 5}), "31 25 A4 02 41");

    // From version 10 the byte count field has 16 bits.
    const std::vector<uint8_t> wide = Codewords(DataMode::kByte, Bytes("AB"), 10, kLevelM);
    // The two extra count nibbles are zero, and the data 0x41 0x42 still starts half way into a
    // codeword, here the third.
    EXPECT_EQ(Hex({wide.begin(), wide.begin() + 4}), "40 00 24 14");
}

// Remainder of data(x) * x^e divided by the generator polynomial, by plain long division.
std::vector<uint8_t> SlowRemainder(const std::vector<uint8_t>& data, int e) {
    // The generator has e + 1 coefficients, highest power first with a leading 1, so each step
    // clears dividend[i] and changes the e codewords after it.
    const std::vector<uint8_t> generator = test::SlowGenerator(e);
    std::vector<uint8_t> dividend = data;
    dividend.resize(data.size() + static_cast<std::size_t>(e), 0);
    for (std::size_t i = 0; i < data.size(); ++i) {
        // Taken as a copy, because the first pass of the inner loop (j = 0) already overwrites
        // dividend[i].
        const uint8_t factor = dividend[i];
        for (std::size_t j = 0; j < generator.size(); ++j) {
            dividend[i + j] ^= test::SlowMultiply(generator[j], factor);
        }
    }
    return {dividend.begin() + static_cast<std::ptrdiff_t>(data.size()), dividend.end()};
}

// The output vector gets its e codewords before the call, which fills them in place. EXPECT is
// used since an ASSERT cannot return from a function with a result.
std::vector<uint8_t> TableRemainder(const std::vector<uint8_t>& data, int e) {
    std::vector<uint8_t> ec(static_cast<std::size_t>(e));
    EXPECT_TRUE(ComputeErrorCorrection(data, FindSymbologyTable(GeneratorTableId(e)), ec));
    return ec;
}

TEST(QrReedSolomon, KnownBlockAndLongDivision) {
    // These are the 16 data codewords that the numeric example "01234567" packs into for version
    // 1-M, which carries 10 error-correction codewords.
    const std::vector<uint8_t> block = {0x10, 0x20, 0x0C, 0x56, 0x61, 0x80, 0xEC, 0x11,
                                        0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11};
    EXPECT_EQ(Hex(TableRemainder(block, 10)), "A5 24 D4 C1 ED 36 C7 87 2C 55");

    // Random blocks of the sizes that occur, some with leading zero codewords, and blocks
    // shorter than their EC count.
    std::mt19937 random(7);
    // The fixed seed gives the same blocks on each run, so a failure can be repeated. Lengths
    // range from 1 to 120.
    for (int e : {7, 10, 13, 17, 18, 22, 26, 28, 30}) {
        for (int trial = 0; trial < 4; ++trial) {
            const int length = 1 + static_cast<int>(random() % static_cast<unsigned>(120));
            std::vector<uint8_t> data(static_cast<std::size_t>(length));
            for (uint8_t& b : data)
                b = static_cast<uint8_t>(random());
            // A zero at the front makes the factor of the first division step 0, so the step must
            // leave the rest unchanged. Trial 1 does this for two steps in a row where the block
            // is long enough.
            if (trial == 0)
                data[0] = 0;
            if (trial == 1 && length > 2)
                data[0] = data[1] = 0;
            EXPECT_EQ(TableRemainder(data, e), SlowRemainder(data, e)) << "e " << e;
        }
    }
}

// Straight from the scoring rules, one candidate at a time.
int ReferenceScore(const ModuleMatrix& m, int k, int data_modules) {
    const int n = m.Side();
    // Picks bit k of the module's byte, so one matrix serves all eight candidates.
    auto dark = [&](int column, int row) { return (m.At(column, row) >> k) & 1; };
    int score = 0;
    for (int row = 0; row < n; ++row) {
        bool in_run = false;
        for (int c = 0; c < n; ++c) {
            // The seven modules ending at column c are compared, so a pattern is counted at its
            // last column and patterns may overlap.
            if (c >= 6) {
                const int want[7] = {1, 0, 1, 1, 1, 0, 1};
                bool match = true;
                for (int i = 0; i < 7; ++i)
                    match = match && dark(c - 6 + i, row) == want[i];
                if (match)
                    score += 80;
            }
            // Looks back over the five modules ending at c. A run of 7 hits this at three columns
            // and scores 6 + 2 + 2 = 10, which is 2 x 7 - 4. in_run starts false in each row, so a
            // run does not carry over from the row above.
            if (c >= 4) {
                bool same = true;
                for (int i = 1; i < 5; ++i)
                    same = same && dark(c - i, row) == dark(c, row);
                if (same)
                    score += in_run ? 2 : 6;
                in_run = same;
            }
            // (c, row) is the lower right corner of the square, so each square is counted once and
            // overlapping squares count separately.
            if (row >= 1 && c >= 1) {
                const int v = dark(c, row);
                if (dark(c - 1, row) == v && dark(c, row - 1) == v && dark(c - 1, row - 1) == v) {
                    score += 3;
                }
            }
        }
    }
    int darks = 0;
    for (int x = 0; x < n; ++x)
        for (int y = 0; y < n; ++y)
            darks += dark(x, y);
    const int balance[21] = {90, 80, 70, 60, 50, 40, 30, 20, 10, 0, 0,
                             10, 20, 30, 40, 50, 60, 70, 80, 90, 90};
    // The index is not capped here, so callers must pass at least as many data modules as there
    // are dark ones. For 35 dark of 49 it is 700 / 49 = 14, which scores 40.
    return score + balance[20 * darks / data_modules];
}

// Every row of the matrix reads `row` (characters '0'/'1'), in all eight candidates.
ModuleMatrix RepeatedRows(const std::string& row) {
    // The matrix is square, so the text length also sets the number of rows. Each column then has
    // one colour from top to bottom, and the expected sums hold only because runs and patterns are
    // counted along rows, not down columns.
    const int n = static_cast<int>(row.size());
    ModuleMatrix m(n);
    for (int x = 0; x < n; ++x)
        for (int y = 0; y < n; ++y)
            m.At(x, y) = row[x] == '1' ? 0xFF : 0x00;
    return m;
}

TEST(QrMaskScore, RulesOnHandWorkedMatrices) {
    struct Case {
        std::string row;
        int expected;
    };
    const Case cases[] = {
        // 7 patterns x 80; 2 equal neighbours per row x 6 row pairs x 3; 35 of 49 dark -> 40.
        {"1011101", 560 + 36 + 40},
        // All light: runs of 9 score 14 per row; 64 squares; no dark modules -> 90.
        {"000000000", 9 * 14 + 64 * 3 + 90},
        // Three runs of five per row score 6 each; 12 squares per row pair; 150/225 -> 30.
        {"111110000011111", 15 * 18 + 14 * 12 * 3 + 30},
    };
    for (const Case& c : cases) {
        const ModuleMatrix m = RepeatedRows(c.row);
        const int n = m.Side();
        const MaskScores scores = ScoreMaskCandidates(m, n * n);
        for (int k = 0; k < 8; ++k)
            EXPECT_EQ(scores[k], c.expected) << c.row << " mask " << k;
        // The bytes are 0xFF or 0x00, so all eight candidates tie and the choice falls to mask 0.
        EXPECT_EQ(ChooseMask(scores), 0);
    }
}

TEST(QrMaskScore, MatchesTheRulesOnRandomCandidates) {
    std::mt19937 random(11);
    for (int n : {21, 33, 57}) {
        ModuleMatrix m(n);
        for (int x = 0; x < n; ++x)
            for (int y = 0; y < n; ++y) {
                // Mostly random, with long runs and blocks in some candidates.
                uint8_t value = static_cast<uint8_t>(random());
                // Darkens candidates 4 and 5 over stretches of up to six columns, long enough for
                // the run rule, which pure noise would seldom reach.
                if ((x / 6 + y) % 5 == 0)
                    value |= 0x30;
                // Lightens candidates 6 and 7 at these modules and leaves the others as they are.
                // It comes after the darkening, which touches different bits.
                if ((x + y / 3) % 7 == 0)
                    value &= 0x3F;
                m.At(x, y) = value;
            }
        const int data_modules = n * n;
        const MaskScores scores = ScoreMaskCandidates(m, data_modules);
        for (int k = 0; k < 8; ++k) {
            EXPECT_EQ(scores[k], ReferenceScore(m, k, data_modules)) << "n " << n << " mask " << k;
        }
    }
}

TEST(QrMaskScore, EqualScoresPickTheLowerMask) {
    // Candidates carry a checkerboard (score 0) or all light (score 2088) per mask bit.
    auto build = [](uint8_t checker_masks) {
        ModuleMatrix m(21);
        for (int x = 0; x < 21; ++x)
            for (int y = 0; y < 21; ++y)
                m.At(x, y) = (x + y) % 2 == 0 ? checker_masks : 0;
        return m;
    };
    struct Case {
        uint8_t checker_masks;
        int chosen;
    };
    // 0x28 gives masks 3 and 5 the score 0, so 3 wins; 0x81 ties masks 0 and 7, so 0 wins. With 0
    // all eight tie at 2088 and mask 0 is chosen.
    for (const Case& c : {Case{0x28, 3}, Case{0x20, 5}, Case{0x81, 0}, Case{0xC0, 6}, Case{0, 0}}) {
        const MaskScores scores = ScoreMaskCandidates(build(c.checker_masks), 441);
        EXPECT_EQ(ChooseMask(scores), c.chosen) << int{c.checker_masks};
        // All light on 21 x 21: 21 rows x 38 for the runs, 400 squares x 3 and 90 for balance make
        // 798 + 1200 + 90 = 2088. The checkerboard has 221 dark modules of 441, index 10, which
        // adds 0.
        for (int k = 0; k < 8; ++k)
            EXPECT_EQ(scores[k], (c.checker_masks >> k) & 1 ? 0 : 2088);
    }
}

TEST(QrFormatInformation, WordsOfTheStandard) {
    // Level M has index 0, so with mask 0 both the value and its remainder are 0 and the word is
    // the XOR mask itself. The sixteenth character of the array stays zero and ends the string.
    EXPECT_EQ(std::string(FormatText(kLevelM, 0).data()), "101010000010010");
    EXPECT_EQ(std::string(FormatText(kLevelL, 0).data()), "111011111000100");
    EXPECT_EQ(std::string(FormatText(kLevelQ, 0).data()), "011010101011111");
    EXPECT_EQ(std::string(FormatText(kLevelH, 0).data()), "001011010001001");
    EXPECT_EQ(std::string(FormatText(kLevelM, 7).data()), "100101010100000");
}

// Format characters 0-14 read from the first and the second copy.
std::pair<std::string, std::string> ReadFormat(const ModuleMatrix& symbol) {
    const int n = symbol.Side();
    std::string second;
    for (int l = 0; l < 15; ++l) {
        // The second copy runs up column 8 from the bottom for characters 0-6, then right along
        // row 8 to the edge. With n = 33 character 6 is at (8, 26), 7 at (25, 8) and 14 at (32,
        // 8).
        second += (l < 7 ? symbol.At(8, n - 1 - l) : symbol.At(n - 15 + l, 8)) ? '1' : '0';
    }
    return {test::ReadFirstFormatCopy([&](int x, int y) { return symbol.At(x, y) != 0; }), second};
}

TEST(CQrcode, EmptyInputGivesOneLightModule) {
    for (int32_t length : {0, -1, -100}) {
        CQrcode encoder;
        // Starts at a value no symbol has, which shows that Encode sets the side even when there
        // is nothing to encode.
        int32_t side = -5;
        const ModuleMatrix m = encoder.Encode(reinterpret_cast<const uint8_t*>("x"), length, side);
        EXPECT_EQ(side, 1);
        ASSERT_EQ(m.Side(), 1);
        EXPECT_EQ(m.At(0, 0), 0);
    }
}

TEST(CQrcode, FormatNamesLevelAndMaskAndRemainderModulesAreDark) {
    for (int length : {1, 17, 40, 61, 62}) {
        CQrcode encoder;
        encoder.version = 4;
        int32_t side = 0;
        const std::vector<uint8_t> data = Pattern(length, length);
        const ModuleMatrix m = encoder.Encode(data.data(), length, side);
        ASSERT_EQ(side, 33);
        const auto [first, second] = ReadFormat(m);
        EXPECT_EQ(first, second);
        const int mask = test::MaskNamedBy(first, kLevelM);
        ASSERT_GE(mask, 0) << first;

        // Bit positions 800-806 are the remainder modules: columns 0-1, rows 21-24, dark
        // before masking.
        const std::span<const uint8_t> placement = FindSymbologyTable(PlacementTableId(4, kLevelM));
        // 807 is 100 codewords x 8 bits plus 7 remainder bits. The placement table lists the a
        // columns first and then the a rows, so bit p sits at (placement[p], placement[a + p]).
        const int a = DataModuleCount(4);
        ASSERT_EQ(a, 807);
        for (int p = 800; p < a; ++p) {
            const int x = placement[p], y = placement[a + p];
            EXPECT_LE(x, 1);
            EXPECT_GE(y, 21);
            EXPECT_LE(y, 24);
            // A dark module turns light where the mask condition holds. The condition takes the
            // row first and the column second, the reverse of At.
            EXPECT_EQ(m.At(x, y), test::MaskCondition(mask, y, x) ? 0 : 1) << x << "," << y;
        }
    }
}

// The mask named in the symbol is the candidate with the lowest score (the lowest number on a
// tie), with the candidates rebuilt from the symbol's data modules.
TEST(CQrcode, ChosenMaskScoresLowest) {
    for (int version : {1, 4, 7}) {
        // Version 1-M holds 14 bytes, so even the longest of these lengths fits the smallest
        // version tested.
        for (int length : {1, 5, 10, 13}) {
            CQrcode encoder;
            encoder.version = version;
            int32_t side = 0;
            const std::vector<uint8_t> data = Pattern(length, length * 11 + version);
            const ModuleMatrix symbol = encoder.Encode(data.data(), length, side);
            ASSERT_EQ(side, SymbolSide(version));
            const int chosen = test::MaskNamedBy(
                test::ReadFirstFormatCopy([&](int x, int y) { return symbol.At(x, y) != 0; }),
                kLevelM);
            ASSERT_GE(chosen, 0);

            const std::span<const uint8_t> t =
                FindSymbologyTable(PlacementTableId(version, kLevelM));
            const int a = DataModuleCount(version);
            // Finder, timing, format and other function modules stay light in all candidates, so
            // the scores compare the data modules alone.
            ModuleMatrix candidates(side, 0);
            for (int p = 0; p < a; ++p) {
                const int x = t[p], y = t[a + p];
                // Masking is an XOR, so applying the chosen mask a second time gives back the bare
                // data bit. Each of the eight masks is then applied to that bit.
                const int unmasked = symbol.At(x, y) ^ (test::MaskCondition(chosen, y, x) ? 1 : 0);
                for (int k = 0; k < 8; ++k) {
                    if (unmasked ^ (test::MaskCondition(k, y, x) ? 1 : 0)) {
                        candidates.At(x, y) |= static_cast<uint8_t>(1 << k);
                    }
                }
            }
            int best = 0;
            std::array<int, 8> scores{};
            for (int k = 0; k < 8; ++k) {
                scores[k] = ReferenceScore(candidates, k, a);
                // The strict comparison keeps the lower mask number when two scores are equal, as
                // ChooseMask does.
                if (scores[k] < scores[best])
                    best = k;
            }
            EXPECT_EQ(chosen, best) << "version " << version << " length " << length;
        }
    }
}

TEST(CQrcode, VersionChoiceAndInputThatDoesNotFit) {
    struct Case {
        char level;
        int version;
        int length;
        int expected_version;  // 0: no symbol
    };
    // Version 0 asks for the smallest version that fits, while a given version is never raised: 63
    // bytes at version 4 fail. At 9-M, 4 + 8 + 8 x 180 = 1452 of 1456 bits are used, so 181 bytes
    // move on to version 10 with its 16-bit count. Versions 41 and -1 are refused, and level 'x'
    // behaves as M.
    const Case cases[] = {
        {'M', 0, 14, 1},    {'M', 0, 15, 2},   {'M', 0, 62, 4},    {'M', 0, 63, 5},
        {'L', 0, 17, 1},    {'H', 0, 7, 1},    {'Q', 0, 11, 1},    {'x', 0, 14, 1},
        {'M', 0, 2331, 40}, {'M', 0, 2332, 0}, {'L', 0, 2953, 40}, {'M', 4, 62, 4},
        {'M', 4, 63, 0},    {'M', 41, 5, 0},   {'M', -1, 5, 0},    {'M', 9, 180, 9},
        {'M', 0, 181, 10},
    };
    for (const Case& c : cases) {
        CQrcode encoder;
        encoder.level = c.level;
        encoder.version = c.version;
        int32_t side = -1;
        const std::vector<uint8_t> data = Pattern(c.length, 3);
        const ModuleMatrix m = encoder.Encode(data.data(), c.length, side);
        if (c.expected_version == 0) {
            EXPECT_TRUE(m.Empty()) << c.length;
            EXPECT_EQ(side, 0);
            // The version field is both input and output: a failed call leaves it alone, a
            // successful one stores the version used. An encoder used again would therefore no
            // longer choose freely, which is why each case has its own.
            EXPECT_EQ(encoder.version, c.version);
        } else {
            EXPECT_EQ(side, SymbolSide(c.expected_version)) << c.level << " " << c.length;
            EXPECT_EQ(m.Side(), side);
            EXPECT_EQ(encoder.version, c.expected_version);
        }
    }
}

TEST(CQrcode, UnknownLevelCountsAsM) {
    const std::vector<uint8_t> data = Pattern(30, 1);
    CQrcode m_level, other;
    m_level.version = other.version = 4;
    other.level = 'z';
    int32_t side = 0;
    // Equal bytes also mean equal format modules, so the unknown letter is written into the symbol
    // as level M and not merely sized like it.
    EXPECT_EQ(m_level.Encode(data.data(), 30, side).Bytes(),
              other.Encode(data.data(), 30, side).Bytes());
}

}  // namespace
}  // namespace quivan::qr
