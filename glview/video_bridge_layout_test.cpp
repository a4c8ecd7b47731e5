#include "glview/video_bridge_layout.h"

#include <gtest/gtest.h>

#include <array>

#include "base/byte_order.h"

namespace quivan {
namespace {

// The command area as the host maps it: page-aligned in real life, word-aligned here.
struct CommandArea {
    alignas(4096) std::array<uint8_t, kRendererCommandAreaSize> bytes{};
    uint8_t* data() { return bytes.data(); }
};

TEST(VideoBridgeLayout, CommandsHaveTheirLittleEndianWords) {
    CommandArea area;
    ASSERT_TRUE(WritePictureSizeCommand(area.data(), 1280, 720));
    EXPECT_EQ(ReadLE32(area.data() + 0), 0u);
    EXPECT_EQ(ReadLE32(area.data() + 4), 1280u);
    EXPECT_EQ(ReadLE32(area.data() + 8), 720u);

    ASSERT_TRUE(WriteControlCommand(area.data(), kControlRotateMinus90));
    EXPECT_EQ(ReadLE32(area.data() + 0), 2u);
    EXPECT_EQ(area.data()[4], 3);

    // A control value is the first byte of its word, whatever the other bytes hold.
    WriteLE32(area.data() + 4, 0x12345601);
    RendererCommand read = ReadRendererCommand(area.data());
    EXPECT_EQ(read.command, kRendererCommandControl);
    EXPECT_EQ(read.control, kControlRotatePlus90);

    WriteQuitCommand(area.data());
    EXPECT_EQ(ReadLE32(area.data() + 0), 1u);
}

TEST(VideoBridgeLayout, QuitStaysWhateverIsWrittenAfterIt) {
    CommandArea area;
    ASSERT_TRUE(WritePictureSizeCommand(area.data(), 640, 480));
    WriteQuitCommand(area.data());
    EXPECT_FALSE(WritePictureSizeCommand(area.data(), 1280, 720));
    EXPECT_FALSE(WriteControlCommand(area.data(), kControlRotatePlus90));
    RendererCommand read = ReadRendererCommand(area.data());
    EXPECT_EQ(read.command, kRendererCommandQuit);
    EXPECT_EQ(read.width, 640u) << "a refused command leaves the fields alone too";
}

}  // namespace
}  // namespace quivan
