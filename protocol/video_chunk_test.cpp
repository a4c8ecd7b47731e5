/*
 * Checks the chunk header and the control command against literal bytes, then parses each back.
 */
#include "protocol/video_chunk.h"

#include <gtest/gtest.h>

#include "protocol/wire_test_support.h"

namespace quivan {
namespace {

TEST(VideoChunk, TheHeaderIsTheLengthBigEndian) {
    // The limit is 0x000FA000, so the expected bytes are 00 0F A0 00.
    const auto header = SerializeVideoChunkHeader(kVideoChunkLimit);
    EXPECT_EQ(std::vector<uint8_t>(header.begin(), header.end()),
              Be32(1024000));  // chunk length
    EXPECT_EQ(ParseVideoChunkHeader(header.data()), kVideoChunkLimit);
}

TEST(VideoControl, FieldByField) {
    const std::vector<uint8_t> command = SerializeVideoControl(3);
    // The extra parentheses keep the macro from splitting its argument at the comma inside the
    // braces.
    EXPECT_EQ(command, (std::vector<uint8_t>{22,    // command: video control
                                             3}));  // control value
    CommandPacket packet;
    std::copy(command.begin(), command.end(), packet.bytes.begin());
    packet.length = 2;
    EXPECT_EQ(ParseVideoControl(packet), 3);
}

}  // namespace
}  // namespace quivan
