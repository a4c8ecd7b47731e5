/*
 * Feeds scripted byte streams through the receiver and checks which chunks reach the sink and why
 * the loop ended. ReceiveAll runs a receiver to its end and collects the outcome for most of the
 * checks; the parameterised test repeats one stream under several ways of cutting the receives.
 */
#include "host/features/video/video_chunk_receiver.h"

#include <gtest/gtest.h>

#include "host/features/video/video_test_fakes.h"

namespace quivan {
namespace {

struct Received {
    std::vector<std::vector<uint8_t>> chunks;
    VideoStreamEnd end = VideoStreamEnd::kLinkClosed;
    uint32_t refused = 0;
};

Received ReceiveAll(ScriptedStreamLink& link) {
    Received received;
    VideoChunkReceiver receiver(link, [&](const uint8_t* data, uint32_t length) {
        // Copied, because the receiver reuses its buffer for the next chunk.
        received.chunks.emplace_back(data, data + length);
        return true;
    });
    received.end = receiver.Run(&received.refused);
    return received;
}

struct Cutting {
    const char* name;
    std::vector<size_t> pieces;  // receive sizes, cycled; empty: everything at once
};

class ChunkFraming : public ::testing::TestWithParam<Cutting> {};

TEST_P(ChunkFraming, EveryWholeChunkArrivesOnceHoweverTheReceivesCutTheStream) {
    // A zero-length chunk is read and dropped; the longest chunk the host takes comes whole.
    const std::vector<std::vector<uint8_t>> sent = {
        Bytes(5, 1), {}, Bytes(kVideoChunkLimit, 2), Bytes(1, 3), Bytes(3000, 4)};
    ScriptedStreamLink link(ChunkStream(sent), GetParam().pieces);
    Received received = ReceiveAll(link);
    // A stream that ends exactly between two chunks also reports kLinkClosed: Run learns of the
    // end only when it fails to read the next prefix.
    EXPECT_EQ(received.end, VideoStreamEnd::kLinkClosed);
    // Five chunks are sent and four arrive, so from the dropped empty one on, received chunk n is
    // sent chunk n + 1.
    ASSERT_EQ(received.chunks.size(), 4u);
    EXPECT_EQ(received.chunks[0], sent[0]);
    EXPECT_EQ(received.chunks[1], sent[2]);
    EXPECT_EQ(received.chunks[2], sent[3]);
    EXPECT_EQ(received.chunks[3], sent[4]);
}

INSTANTIATE_TEST_SUITE_P(Cuttings, ChunkFraming,
                         ::testing::Values(Cutting{"AllAtOnce", {}}, Cutting{"ByteByByte", {1}},
                                           // The prefix split 3 + 1 and 2 + 2, pieces that end
                                           // inside a chunk and go on into the next prefix.
                                           Cutting{"Ragged", {3, 1, 7, 2, 2, 4093, 65536, 11}},
                                           Cutting{"LargeReads", {1 << 20}}),
                         [](const ::testing::TestParamInfo<Cutting>& info) {
                             // The name becomes part of the test's name, so it has to be unique
                             // and made of letters and digits.
                             return info.param.name;
                         });

TEST(ChunkReceiver, ChunkLongerThanTheLimitEndsTheStreamWithoutReadingIt) {
    std::vector<uint8_t> stream = ChunkStream({Bytes(10, 9)});
    // The offset at which the refused chunk's prefix begins; the final check adds the 4 prefix
    // bytes to it.
    const size_t good = stream.size();
    std::vector<uint8_t> too_long = ChunkStream({Bytes(kVideoChunkLimit + 1, 5)});
    stream.insert(stream.end(), too_long.begin(), too_long.end());
    ScriptedStreamLink link(stream, {4096});
    // The limit itself is accepted in the framing test above, so one byte more is the smallest
    // length refused.
    Received received = ReceiveAll(link);
    EXPECT_EQ(received.end, VideoStreamEnd::kChunkTooLong);
    EXPECT_EQ(received.refused, kVideoChunkLimit + 1);
    ASSERT_EQ(received.chunks.size(), 1u);
    EXPECT_EQ(received.chunks[0], Bytes(10, 9));
    // Only its length was read.
    EXPECT_EQ(link.Position(), good + 4);
}

TEST(ChunkReceiver, ConnectionClosingInsideAChunkDeliversNoPartOfIt) {
    for (size_t cut : {size_t{2}, size_t{4}, size_t{4 + 99}}) {
        std::vector<uint8_t> stream = ChunkStream({Bytes(8, 1), Bytes(100, 2)});
        // The first chunk takes 4 + 8 = 12 bytes, so cut counts bytes of the second: 2 ends inside
        // its prefix, 4 right after the prefix, and 103 one byte short of its end.
        stream.resize(12 + cut);
        ScriptedStreamLink link(stream, {5});
        Received received = ReceiveAll(link);
        EXPECT_EQ(received.end, VideoStreamEnd::kLinkClosed) << cut;
        ASSERT_EQ(received.chunks.size(), 1u) << cut;
        EXPECT_EQ(received.chunks[0], Bytes(8, 1));
    }
}

TEST(ChunkReceiver, SinkThatTakesNoMoreEndsTheLoop) {
    ScriptedStreamLink link(ChunkStream({Bytes(10, 1), Bytes(20, 2), Bytes(30, 3)}), {7});
    int taken = 0;
    // The first call gives 1 < 2 and goes on; the second gives 2 < 2, which is false, and ends the
    // loop. The count staying at 2 shows that the third chunk was not offered.
    VideoChunkReceiver receiver(link, [&](const uint8_t*, uint32_t) { return ++taken < 2; });
    EXPECT_EQ(receiver.Run(), VideoStreamEnd::kStopped);
    EXPECT_EQ(taken, 2);
}

}  // namespace
}  // namespace quivan
