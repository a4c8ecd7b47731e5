// The symbology tables against a second, independent route: generator rows by polynomial
// multiplication with plain GF(256) arithmetic, mask bits from the conditions written out, and
// module placement, interleaving, frame and format positions against the symbols of another
// encoder (libqrencode) for every version and level.
#include <gtest/gtest.h>
#include <qrencode.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "qrforge/qr_format_information.h"
#include "qrforge/qr_symbol_layout.h"
#include "qrforge/qr_table_store.h"
#include "qrforge/qr_test_support.h"
#include "qrforge/qrcode.h"

namespace quivan::qr {
namespace {

TEST(QrTables, EveryTableIsCarriedWithItsSize) {
    for (int v = kMinVersion; v <= kMaxVersion; ++v) {
        for (int level = 0; level < kLevelCount; ++level) {
            EXPECT_EQ(FindSymbologyTable(PlacementTableId(v, level)).size(),
                      static_cast<std::size_t>(PlacementTableSize(v, level)));
        }
        EXPECT_EQ(FindSymbologyTable(FrameTableId(v)).size(),
                  static_cast<std::size_t>(FrameTableSize(v)));
    }
    for (int e : kGeneratorDegrees) {
        EXPECT_EQ(FindSymbologyTable(GeneratorTableId(e)).size(), 256u * static_cast<unsigned>(e));
    }
    EXPECT_EQ(GeneratorTableId(7), 301);
    EXPECT_EQ(GeneratorTableId(68), 331);
    EXPECT_EQ(GeneratorTableId(8), 0);
    EXPECT_EQ(PlacementTableId(4, kLevelM), 113);
    EXPECT_EQ(FrameTableId(4), 264);
    EXPECT_TRUE(FindSymbologyTable(100).empty());
    EXPECT_TRUE(FindSymbologyTable(332).empty());
}

TEST(QrTables, GeneratorRowsArePolynomialProducts) {
    for (int e : kGeneratorDegrees) {
        const std::vector<uint8_t> generator = test::SlowGenerator(e);
        const std::span<const uint8_t> table = FindSymbologyTable(GeneratorTableId(e));
        for (int c = 1; c < 256; ++c) {
            for (int k = 0; k < e; ++k) {
                ASSERT_EQ(table[static_cast<std::size_t>(c * e + k)],
                          test::SlowMultiply(static_cast<uint8_t>(c), generator[k + 1]))
                    << "e " << e << " row " << c << " coefficient " << k;
            }
        }
    }
}

TEST(QrTables, MaskBitsFollowTheMaskConditions) {
    for (int v = kMinVersion; v <= kMaxVersion; ++v) {
        for (int level = 0; level < kLevelCount; ++level) {
            const std::span<const uint8_t> t = FindSymbologyTable(PlacementTableId(v, level));
            const std::size_t a = static_cast<std::size_t>(DataModuleCount(v));
            for (std::size_t p = 0; p < a; ++p) {
                unsigned expected = 0;
                for (int k = 0; k < 8; ++k) {
                    if (test::MaskCondition(k, t[a + p], t[p]))
                        expected |= 1u << k;
                }
                ASSERT_EQ(t[2 * a + p], expected) << "version " << v << " position " << p;
            }
        }
    }
}

TEST(QrTables, BlockStructureOfTheStandard) {
    struct Case {
        int version, level, data_codewords, ec_per_block, blocks;
    };
    const Case cases[] = {
        {1, kLevelL, 19, 7, 1},      {1, kLevelM, 16, 10, 1},     {1, kLevelQ, 13, 13, 1},
        {1, kLevelH, 9, 17, 1},      {4, kLevelM, 64, 18, 2},     {4, kLevelL, 80, 20, 1},
        {4, kLevelQ, 48, 26, 2},     {4, kLevelH, 36, 16, 4},     {5, kLevelQ, 62, 18, 4},
        {10, kLevelM, 216, 26, 5},   {40, kLevelL, 2956, 30, 25}, {40, kLevelM, 2334, 28, 49},
        {40, kLevelQ, 1666, 30, 68}, {40, kLevelH, 1276, 30, 81},
    };
    for (const Case& c : cases) {
        const std::span<const uint8_t> t = FindSymbologyTable(PlacementTableId(c.version, c.level));
        const std::size_t a = static_cast<std::size_t>(DataModuleCount(c.version));
        EXPECT_EQ(t[3 * a + 30], c.ec_per_block) << c.version;
        ASSERT_EQ(t.size(), 3 * a + 31 + static_cast<std::size_t>(c.blocks)) << c.version;
        int data = 0;
        for (int j = 0; j < c.blocks; ++j)
            data += t[3 * a + 31 + j] - c.ec_per_block;
        EXPECT_EQ(data, c.data_codewords) << c.version << " level " << c.level;
    }
    // Version 5-Q: two blocks of 15 data codewords, then two of 16.
    const std::span<const uint8_t> t = FindSymbologyTable(PlacementTableId(5, kLevelQ));
    const std::size_t a = static_cast<std::size_t>(DataModuleCount(5));
    EXPECT_EQ(std::vector<int>(t.begin() + static_cast<std::ptrdiff_t>(3 * a + 31), t.end()),
              (std::vector<int>{33, 33, 34, 34}));
}

struct QrencodeFree {
    void operator()(QRcode* code) const { QRcode_free(code); }
};

QRecLevel QrencodeLevel(int level_index) {
    switch (level_index) {
        case kLevelL:
            return QR_ECLEVEL_L;
        case kLevelQ:
            return QR_ECLEVEL_Q;
        case kLevelH:
            return QR_ECLEVEL_H;
        default:
            return QR_ECLEVEL_M;
    }
}

constexpr char kLevelLetter[] = {'M', 'L', 'H', 'Q'};

// Both encoders put the same codewords in the same modules; only the mask each picked and the
// remainder modules (dark before masking here, light in libqrencode) differ.
TEST(QrTables, SymbolsAgreeWithAnotherEncoderForEveryVersionAndLevel) {
    std::mt19937 random(3);
    for (int v = kMinVersion; v <= kMaxVersion; ++v) {
        const int n = SymbolSide(v);
        const std::span<const uint8_t> frame = FindSymbologyTable(FrameTableId(v));
        for (int level = 0; level < kLevelCount; ++level) {
            SCOPED_TRACE("version " + std::to_string(v) + " level " + kLevelLetter[level]);
            const int count_bits = v < 10 ? 8 : 16;
            const int capacity = (8 * DataCodewords(v, level) - 4 - count_bits) / 8;
            const int length = capacity - static_cast<int>(random() % 3);
            std::vector<uint8_t> data(static_cast<std::size_t>(length));
            for (uint8_t& b : data)
                b = static_cast<uint8_t>(random());

            CQrcode encoder;
            encoder.level = kLevelLetter[level];
            encoder.version = v;
            int32_t side = 0;
            const ModuleMatrix mine = encoder.Encode(data.data(), length, side);
            ASSERT_EQ(side, n);
            const std::unique_ptr<QRcode, QrencodeFree> theirs(
                QRcode_encodeData(length, data.data(), v, QrencodeLevel(level)));
            ASSERT_TRUE(theirs);
            ASSERT_EQ(theirs->version, v);
            auto flags = [&](int x, int y) { return theirs->data[y * n + x]; };

            const int my_mask = test::MaskNamedBy(
                test::ReadFirstFormatCopy([&](int x, int y) { return mine.At(x, y) != 0; }), level);
            const int their_mask = test::MaskNamedBy(
                test::ReadFirstFormatCopy([&](int x, int y) { return (flags(x, y) & 1) != 0; }),
                level);
            ASSERT_GE(my_mask, 0);
            ASSERT_GE(their_mask, 0);

            // Every data module is listed exactly once; remainder positions come last.
            const std::span<const uint8_t> t = FindSymbologyTable(PlacementTableId(v, level));
            const std::size_t a = static_cast<std::size_t>(DataModuleCount(v));
            std::vector<int> visits(static_cast<std::size_t>(n * n), 0);
            std::vector<bool> remainder(static_cast<std::size_t>(n * n), false);
            for (std::size_t p = 0; p < a; ++p) {
                ++visits[static_cast<std::size_t>(t[p] * n + t[a + p])];
                if (p >= 8 * static_cast<std::size_t>(TotalCodewords(v))) {
                    remainder[static_cast<std::size_t>(t[p] * n + t[a + p])] = true;
                }
            }

            // The second format copy sits where the other encoder puts it.
            const std::string their_format = FormatText(level, their_mask).data();
            for (int l = 0; l < 15; ++l) {
                const uint8_t f = flags(t[3 * a + l], t[3 * a + 15 + l]);
                EXPECT_TRUE(f & 0x04) << "format character " << l;
                EXPECT_EQ(f & 1, their_format[l] == '1' ? 1 : 0) << "format character " << l;
            }

            int mismatches = 0;
            for (int x = 0; x < n && mismatches < 5; ++x) {
                for (int y = 0; y < n && mismatches < 5; ++y) {
                    const uint8_t f = flags(x, y);
                    const int their_dark = f & 1;
                    const bool frame_dark = frame[static_cast<std::size_t>(y * (n + 1) + x)] == '1';
                    const std::size_t index = static_cast<std::size_t>(x * n + y);
                    int expected = their_dark;
                    if (f & 0x80) {
                        // A function or format module.
                        if (visits[index] != 0)
                            ++mismatches, ADD_FAILURE() << x << "," << y;
                        if (f & 0x04)
                            continue;
                        if (frame_dark != (their_dark != 0)) {
                            ++mismatches, ADD_FAILURE() << "frame " << x << "," << y;
                        }
                    } else {
                        if (visits[index] != 1)
                            ++mismatches, ADD_FAILURE() << x << "," << y;
                        if (frame_dark)
                            ++mismatches, ADD_FAILURE() << "frame " << x << "," << y;
                        expected ^= test::MaskCondition(their_mask, y, x) ^
                                    test::MaskCondition(my_mask, y, x) ^ (remainder[index] ? 1 : 0);
                    }
                    if (mine.At(x, y) != expected) {
                        ++mismatches, ADD_FAILURE() << "module " << x << "," << y;
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace quivan::qr
