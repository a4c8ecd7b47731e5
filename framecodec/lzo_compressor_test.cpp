/*
 * Checks the compressor's exact output for empty and tiny inputs, then its round trip through
 * liblzo2's own decompressor for large ones. The fixture runs the library self-check before each
 * test and sizes every output buffer in its Compress helper with WorstCaseSize, so the tests also
 * exercise that bound.
 */
#include "framecodec/lzo_compressor.h"

#include <gtest/gtest.h>
#include <lzo/lzo1x.h>

#include <memory>
#include <random>
#include <vector>

namespace quivan::framecodec {
namespace {

class LzoCompressorTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(LzoCompressor::Initialize(), 0); }

    std::vector<uint8_t> Compress(const std::vector<uint8_t>& input) {
        std::vector<uint8_t> output(LzoCompressor::WorstCaseSize(input.size()));
        // Starts at a value no buffer here reaches, so a Compress that never stored the length
        // would fail the check below.
        uint32_t length = 0xFFFFFFFF;
        compressor_->Compress(input.data(), static_cast<uint32_t>(input.size()), output.data(),
                              &length);
        EXPECT_LE(length, output.size());
        output.resize(length);
        return output;
    }

    std::unique_ptr<LzoCompressor> compressor_ = std::make_unique<LzoCompressor>();
};

TEST_F(LzoCompressorTest, EmptyInputIsOnlyTheEndMarker) {
    EXPECT_EQ(Compress({}), (std::vector<uint8_t>{0x11, 0x00, 0x00}));
    // The direct call surely passes a null source, whereas data() of an empty vector may or may
    // not be null.
    uint32_t length = 0;
    uint8_t output[3];
    compressor_->Compress(nullptr, 0, output, &length);
    EXPECT_EQ(length, 3u);
}

TEST_F(LzoCompressorTest, TinyInputsAreOneLiteralRun) {
    for (size_t size : {1u, 4u, 13u, 14u, 20u}) {
        const std::vector<uint8_t> input(size, 0xAB);  // repetitive, yet too short to match
        std::vector<uint8_t> expected(size + 4, 0xAB);
        // LZO1X codes a short opening literal run as 17 plus its length: 20 bytes give 37, the 20
        // literals and the end marker, 24 bytes in all.
        expected[0] = static_cast<uint8_t>(17 + size);
        expected[size + 1] = 0x11;
        expected[size + 2] = 0x00;
        expected[size + 3] = 0x00;
        EXPECT_EQ(Compress(input), expected) << size << " bytes";
    }
    EXPECT_LT(Compress(std::vector<uint8_t>(100, 0xAB)).size(), 50u) << "longer inputs do match";
}

// liblzo2's safe decompressor restores inputs of several 49152-byte blocks, and the output
// stays within the worst case for data that does not compress.
TEST_F(LzoCompressorTest, SafeDecompressorRestoresTheInput) {
    // The fixed seed gives the same noise in every run. Its 300000 bytes span seven blocks, the
    // last one partly filled.
    std::mt19937 random(7);
    std::vector<uint8_t> noise(300000);
    for (uint8_t& byte : noise)
        byte = static_cast<uint8_t>(random());
    std::vector<uint8_t> screen(1280 * 720 * 3, 0);  // mostly unchanged tiles, a few edits
    for (size_t i = 0; i < screen.size(); i += 997)
        screen[i] = static_cast<uint8_t>(i);
    std::vector<uint8_t> text;
    while (text.size() < 100000) {
        for (char c : std::string("tile difference streams compress well; "))
            text.push_back(c);
    }
    for (const std::vector<uint8_t>* input : {&noise, &screen, &text}) {
        const std::vector<uint8_t> compressed = Compress(*input);
        ASSERT_GE(compressed.size(), 3u);
        EXPECT_EQ(std::vector<uint8_t>(compressed.end() - 3, compressed.end()),
                  (std::vector<uint8_t>{0x11, 0x00, 0x00}));
        // The 16 spare bytes let a slightly too long result show up as a mismatch instead of an
        // overrun error.
        std::vector<uint8_t> restored(input->size() + 16);
        // Goes in as the capacity of the buffer and comes back as the number of bytes restored.
        lzo_uint restored_length = restored.size();
        ASSERT_EQ(lzo1x_decompress_safe(compressed.data(), compressed.size(), restored.data(),
                                        &restored_length, nullptr),
                  LZO_E_OK);
        restored.resize(restored_length);
        EXPECT_EQ(restored, *input);
        // The work memory still holds the dictionary of the previous run here, so this also shows
        // that leftovers do not change the output.
        EXPECT_EQ(Compress(*input), compressed) << "equal inputs give equal outputs";
    }
    EXPECT_LT(Compress(screen).size(), screen.size() / 20);
}

}  // namespace
}  // namespace quivan::framecodec
