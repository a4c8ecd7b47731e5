#include "protocol/video_bridge_layout.h"

#include <gtest/gtest.h>

#include <array>

#include "base/byte_order.h"
#include "protocol/wire_test_support.h"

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

TEST(VideoBridgeLayout, CommandAreaFieldByField) {
    CommandArea area;
    ASSERT_TRUE(WritePictureSizeCommand(area.data(), 1280, 720));
    EXPECT_EQ(std::vector<uint8_t>(area.bytes.begin(), area.bytes.begin() + 12),
              Spell({
                  Le32(0),     // command: picture size
                  Le32(1280),  // width
                  Le32(720),   // height
              }));
    ASSERT_TRUE(WriteControlCommand(area.data(), kControlRotatePlus90));
    EXPECT_EQ(std::vector<uint8_t>(area.bytes.begin(), area.bytes.begin() + 12),
              Spell({
                  Le32(2),  // command: control
                  Le32(1),  // the control value in the first byte: +90 degrees
                  Le32(0),  // not used by the control
              }));
    WriteQuitCommand(area.data());
    EXPECT_EQ(std::vector<uint8_t>(area.bytes.begin(), area.bytes.begin() + 4),
              Le32(1));  // command: quit
    EXPECT_EQ(kRendererCommandAreaSize, 516u);
    EXPECT_EQ(kVideoPictureAreaSize, 8388608u);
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
