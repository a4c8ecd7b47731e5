// The phone's restoring of tile-difference frames, with frames made by liblzo2's compressor:
// good frames restore, and every malformed or oversized one is refused and changes nothing.
#include "tools/phone/screen_decoder.h"

#include <gtest/gtest.h>
#include <lzo/lzo1x.h>

#include <string>
#include <vector>

#include "base/byte_order.h"

namespace quivan::phone {
namespace {

// Builds the header as big-endian bytes and parses them, so the tests go through the real parser.
// The one grid value fills both columns and rows.
TileFrameHeader Header(uint32_t width, uint32_t height, uint32_t length, uint8_t grid = 8) {
    uint8_t bytes[kTileFrameHeaderSize] = {};
    WriteBE32(bytes, width);
    WriteBE32(bytes + 4, height);
    WriteBE32(bytes + 8, length);
    bytes[12] = grid;
    bytes[13] = grid;
    return ParseTileFrameHeader(bytes);
}

// The output buffer has LZO's worst-case size, the same formula as in MaxBodyLength, and is cut to
// the real length afterwards.
std::vector<uint8_t> Compress(const std::vector<uint8_t>& stream) {
    static const bool ready = lzo_init() == LZO_E_OK;
    EXPECT_TRUE(ready);
    std::vector<uint8_t> out(stream.size() + stream.size() / 16 + 64 + 3);
    std::vector<unsigned char> work(LZO1X_1_MEM_COMPRESS);
    lzo_uint length = 0;
    lzo1x_1_compress(stream.data(), stream.size(), out.data(), &length, work.data());
    out.resize(length);
    return out;
}

// A stream of the given tiles of a 16 x 8 picture (tiles of 2 x 1 pixels), each byte `value`.
std::vector<uint8_t> Tiles(const std::vector<int>& tiles, uint8_t value, size_t cut = 0) {
    std::vector<uint8_t> stream;
    for (int tile : tiles) {
        stream.push_back(static_cast<uint8_t>(tile));
        // Six pixel bytes follow the number byte, so tiles {0, 63} make a stream of 14 bytes.
        stream.insert(stream.end(), 2 * 1 * 3, value);
    }
    // A cut of 1 leaves a single tile with 5 of its 6 pixel bytes.
    stream.resize(stream.size() - cut);
    return stream;
}

// One frame that Apply must refuse; what names the case in a failure message.
struct Refusal {
    const char* what;
    TileFrameHeader header;
    std::vector<uint8_t> body;
};

TEST(TileStreamDecoder, RestoresGoodFramesAndRefusesBadOnesLeavingThePictureAsItWas) {
    TileStreamDecoder decoder;
    std::string error;
    // Tiles 0 and 63 are opposite corners, so a wrong flip or column order would show.
    const auto first = Compress(Tiles({0, 63}, 0x40));
    ASSERT_TRUE(decoder.Apply(Header(16, 8, static_cast<uint32_t>(first.size())), first.data(),
                              first.size(), &error))
        << error;
    EXPECT_EQ(decoder.LastTiles(), (std::vector<int>{0, 63}));
    // The state that each refused frame below must leave untouched.
    const RgbPicture before = decoder.Picture();
    // Tile 0 is the bottom left (bitmap row 0 is the last picture row), tile 63 the top right.
    EXPECT_EQ(before.rgb[(7 * 16 + 0) * 3], 0x40);
    EXPECT_EQ(before.rgb[(0 * 16 + 15) * 3], 0x40);
    EXPECT_EQ(before.rgb[(0 * 16 + 0) * 3], 0);

    // A valid body for tile 1. Paired with wrong headers below, it makes the header the sole
    // reason for the refusal.
    const auto good = Compress(Tiles({1}, 0xFF));
    const auto unordered = Compress(Tiles({5, 3}, 1));
    const auto repeated = Compress(Tiles({5, 5}, 1));
    const auto cut = Compress(Tiles({2}, 1, 1));
    const std::vector<uint8_t> not_lzo = {0x55, 0x66, 0x77, 0x88, 0x99};
    const uint32_t g = static_cast<uint32_t>(good.size());
    // The cases reach different checks in Apply. A length of 100000 exceeds the 543 bytes allowed
    // for 16 x 8, while g + 1 passes that limit and fails on the comparison with the real body
    // length.
    const std::vector<Refusal> refusals = {
        {"width beyond 16384", Header(70000, 8, g), good},
        {"an area whose bytes overflow the buffers", Header(16384, 16384, g), good},
        {"an empty picture", Header(0, 8, g), good},
        {"a 4 x 4 grid", Header(16, 8, g, 4), good},
        {"a body longer than any frame", Header(16, 8, 100000), good},
        {"a body shorter than its header says", Header(16, 8, g + 1), good},
        {"tiles out of order", Header(16, 8, static_cast<uint32_t>(unordered.size())), unordered},
        {"a tile twice", Header(16, 8, static_cast<uint32_t>(repeated.size())), repeated},
        {"a tile cut short", Header(16, 8, static_cast<uint32_t>(cut.size())), cut},
        {"a body that is not LZO", Header(16, 8, 5), not_lzo},
        // 5 pixels wide: columns 0 to 6 are empty, so tile 1 cannot be.
        {"an empty tile", Header(5, 8, g), good},
    };
    for (const Refusal& refusal : refusals) {
        // Emptied each time, so that a message left by the previous case cannot satisfy the check
        // below.
        error.clear();
        EXPECT_FALSE(
            decoder.Apply(refusal.header, refusal.body.data(), refusal.body.size(), &error))
            << refusal.what;
        EXPECT_FALSE(error.empty()) << refusal.what;
        EXPECT_EQ(decoder.Width(), 16) << refusal.what;
        // The same decoder serves all cases, so a change made by one refused frame would show
        // here.
        EXPECT_EQ(decoder.Picture().rgb, before.rgb) << refusal.what;
    }
    // After all the refusals a good frame must still apply. Tile 1 starts at x = 2 in the bottom
    // picture row, and 0 XOR 0xFF gives 0xFF.
    ASSERT_TRUE(decoder.Apply(Header(16, 8, g), good.data(), good.size(), &error)) << error;
    EXPECT_EQ(decoder.Picture().rgb[(7 * 16 + 2) * 3], 0xFF);
}

TEST(TileStreamDecoder, APictureOfAnotherSizeStartsBlackAgain) {
    TileStreamDecoder decoder;
    std::string error;
    const auto frame = Compress(Tiles({0}, 9));
    const auto header = Header(16, 8, static_cast<uint32_t>(frame.size()));
    ASSERT_TRUE(decoder.Apply(header, frame.data(), frame.size(), &error));
    // The second pass XORs the same bytes in again, which shows that the picture is kept between
    // frames of one size.
    ASSERT_TRUE(decoder.Apply(header, frame.data(), frame.size(), &error));
    EXPECT_EQ(decoder.Picture().rgb[(7 * 16) * 3], 0);  // 9 XOR 9
    // 24 x 8: tiles of 3 x 1, so tile 0 takes 9 bytes.
    std::vector<uint8_t> wide = {0};
    wide.insert(wide.end(), 9, 9);
    const auto wide_frame = Compress(wide);
    ASSERT_TRUE(decoder.Apply(Header(24, 8, static_cast<uint32_t>(wide_frame.size())),
                              wide_frame.data(), wide_frame.size(), &error))
        << error;
    EXPECT_EQ(decoder.Width(), 24);
    // The new bottom row is 7 again but 24 pixels wide; tile 0 lands on black, so 0 XOR 9 gives 9.
    EXPECT_EQ(decoder.Picture().rgb[(7 * 24) * 3], 9);
}

}  // namespace
}  // namespace quivan::phone
