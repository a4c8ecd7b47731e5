/*
 * Runs VideoFeature against a scripted phone link, in-memory shared objects, a fake renderer
 * process and a fake decoder. A test starts a channel with StartChannel, watches the quit event,
 * the decoder's record, the command area and the sent datagrams, then tears down with EndChannel.
 * The workers use real threads, so the tests wait for an event or a chunk count before they check,
 * and take the fakes' locks while threads may still run.
 */
#include "host/features/video/video_feature.h"

#include <gtest/gtest.h>

#include "host/connection/fake_links.h"
#include "host/features/video/video_chunk_receiver.h"
#include "host/features/video/video_test_fakes.h"
#include "protocol/video_bridge_layout.h"

namespace quivan {
namespace {

using namespace std::chrono_literals;

// The shared object names derive from this, and the renderer must get it as its --port-base
// argument.
constexpr uint16_t kPortBase = 29002;
constexpr Ipv4 kPhone = MakeIpv4(192, 168, 1, 20);

CommandPacket ControlCommand(uint8_t value, Ipv4 sender = kPhone) {
    CommandPacket packet;
    packet.bytes[0] = kCmdVideoControl;
    packet.bytes[1] = value;
    packet.length = 2;
    packet.sender = sender;
    return packet;
}

// The video feature over fake ports; each test plays one video channel through its worker.
class VideoFeatureTest : public ::testing::Test {
protected:
    // The maker reads decoder_available and record when a channel starts, not here, so a test can
    // still change them after the feature is built.
    VideoFeatureParts Parts() {
        VideoFeatureParts parts{objects, processes, replies, "/opt/quivan", kPortBase};
        parts.renderer_exit_wait = 200ms;
        parts.make_decoder = [this](std::string* why) -> std::unique_ptr<VideoPictureDecoder> {
            if (!decoder_available) {
                *why = "no decoder here";
                return nullptr;
            }
            return std::make_unique<FakePictureDecoder>(record);
        };
        return parts;
    }

    // The link must outlive the worker, which goes on reading from it; the tests therefore declare
    // the link first.
    std::unique_ptr<FeatureWorker> StartChannel(ScriptedStreamLink& link, int codec = 1) {
        settings.video = true;
        settings.codec = codec;
        return feature.StartWorker(FeatureWorkerContext{link, settings, quit, stop});
    }

    // The channel's teardown as the quit monitor does it: link down, stop, worker stopped.
    void EndChannel(ScriptedStreamLink& link, std::unique_ptr<FeatureWorker>& worker) {
        // The link goes down first: Stop joins the receiving thread, which would otherwise stay
        // blocked in its receive.
        link.Shutdown();
        stop.Set();
        worker->Stop();
        worker.reset();
    }

    // Opens the area by name on every call and shows the last command written, as a newer one
    // replaces it. Once the area is gone, 99 stands in for a command.
    RendererCommand Commands() {
        auto area = objects.OpenSharedMemory(names.command_area, kRendererCommandAreaSize);
        return area ? ReadRendererCommand(area->Data()) : RendererCommand{99, 0, 0, 0};
    }

    // Lets the fake renderer end as soon as the command area holds the quit. Without this call it
    // keeps running and teardown has to kill it.
    void RendererFollowsQuit() {
        std::lock_guard lock(processes.log->lock);
        processes.log->ends_when = [this] { return Commands().command == kRendererCommandQuit; };
    }

    InMemorySharedObjects objects;
    FakeProcessPort processes;
    RecordingDatagramSender datagrams;
    ReplyLinks replies{datagrams};
    bool decoder_available = true;
    std::shared_ptr<FakeDecoderRecord> record = std::make_shared<FakeDecoderRecord>();
    // Parts() uses objects, processes and replies, and members are built in order of declaration,
    // so those must stay above this line.
    VideoFeature feature{Parts()};
    VideoBridgeNames names = VideoBridgeNamesFor(kPortBase);
    FeatureSettings settings;
    ManualResetEvent quit;
    ManualResetEvent stop;
};

TEST_F(VideoFeatureTest, ChunksReachTheDecoderAndThePhoneLeavingEndsEverything) {
    record->sizes = {{1280, 720}};
    // The empty second chunk is not expected at the decoder, so four chunks sent make three
    // decoded: sent[0], sent[2] and sent[3].
    const std::vector<std::vector<uint8_t>> sent = {Bytes(3000, 1), {}, Bytes(17, 2), Bytes(1, 3)};
    ScriptedStreamLink link(ChunkStream(sent), {1000, 3, 5000});
    RendererFollowsQuit();
    auto worker = StartChannel(link);
    ASSERT_NE(worker, nullptr);

    // The phone's last chunk is followed by its leaving: the channel is to end.
    ASSERT_TRUE(quit.WaitFor(5s));
    // The receive thread sets quit and may do so while chunks are still queued, so the decoder is
    // waited for separately.
    ASSERT_TRUE(record->WaitForChunks(3));
    {
        std::lock_guard lock(record->lock);
        EXPECT_EQ(record->chunks, (std::vector<std::vector<uint8_t>>{sent[0], sent[2], sent[3]}));
    }
    // RunReceive writes the renderer's quit before it sets the channel's, so the command is
    // already there.
    EXPECT_EQ(Commands().command, kRendererCommandQuit);
    ASSERT_EQ(processes.log->arguments.size(), 1u);
    EXPECT_EQ(processes.log->arguments[0],
              (std::vector<std::string>{"-quivan", "--port-base", std::to_string(kPortBase)}));

    EndChannel(link, worker);
    EXPECT_EQ(processes.log->kills, 0) << "the renderer followed the quit";
    EXPECT_EQ(processes.log->ended, 1);
    EXPECT_TRUE(objects.Names().empty());
    EXPECT_EQ(record->releases, 1);
    EXPECT_EQ(record->destroyed, 1) << "the decoder's library is freed with the channel";
}

TEST_F(VideoFeatureTest, BurstOfChunksFasterThanTheDecoderLosesNone) {
    // A key picture cut into many chunks arrives at once, while each decode takes its time.
    record->decode_time = 3ms;
    std::vector<std::vector<uint8_t>> sent;
    // Lengths run from 100 to 119 bytes and the second argument differs too, so a lost, repeated
    // or swapped chunk breaks the comparison.
    for (int i = 0; i < 20; ++i)
        sent.push_back(Bytes(100 + i, static_cast<uint8_t>(i)));
    ScriptedStreamLink link(ChunkStream(sent), {}, /*hold_open=*/true);
    RendererFollowsQuit();
    auto worker = StartChannel(link);
    ASSERT_NE(worker, nullptr);
    ASSERT_TRUE(record->WaitForChunks(sent.size()));
    {
        std::lock_guard lock(record->lock);
        EXPECT_EQ(record->chunks, sent) << "every chunk once, in order";
    }
    EndChannel(link, worker);
}

TEST_F(VideoFeatureTest, TeardownEndsAReceiveWaitingForAFreeSlot) {
    // Ten chunks at 200 ms each would need 2 s, so teardown starts while most are undecoded. Stop
    // closes the credits, which makes a waiting Acquire give up.
    record->decode_time = 200ms;
    ScriptedStreamLink link(ChunkStream(std::vector<std::vector<uint8_t>>(10, Bytes(50, 1))), {},
                            /*hold_open=*/true);
    RendererFollowsQuit();
    auto worker = StartChannel(link);
    ASSERT_NE(worker, nullptr);
    ASSERT_TRUE(record->WaitForChunks(1));
    EndChannel(link, worker);
    // Both threads are joined by now, so the record is read without its lock.
    EXPECT_LT(record->chunks.size(), 10u);
    EXPECT_TRUE(objects.Names().empty());
}

TEST_F(VideoFeatureTest, ChunkTooLongEndsTheChannel) {
    // The second chunk is one byte over the limit; the first is valid, so the length alone ends
    // the channel.
    std::vector<uint8_t> stream = ChunkStream({Bytes(10, 1), Bytes(kVideoChunkLimit + 1, 2)});
    ScriptedStreamLink link(stream, {}, /*hold_open=*/true);
    RendererFollowsQuit();
    auto worker = StartChannel(link);
    ASSERT_NE(worker, nullptr);
    ASSERT_TRUE(quit.WaitFor(5s)) << "the connection is still open, yet the channel must end";
    EXPECT_EQ(Commands().command, kRendererCommandQuit);
    EndChannel(link, worker);
    EXPECT_TRUE(objects.Names().empty());
}

TEST_F(VideoFeatureTest, ControlIsAnsweredOnlyWhileARendererRuns) {
    // No video channel: dropped without an answer.
    feature.HandleVideoControl(ControlCommand(kControlRotatePlus90));
    EXPECT_TRUE(datagrams.Sent().empty());

    // No chunks are sent, so no picture size command can overwrite the controls checked below.
    ScriptedStreamLink link({}, {}, /*hold_open=*/true);
    auto worker = StartChannel(link);
    ASSERT_NE(worker, nullptr);
    feature.HandleVideoControl(ControlCommand(kControlRotatePlus90));
    RendererCommand command = Commands();
    EXPECT_EQ(command.command, kRendererCommandControl);
    EXPECT_EQ(command.control, kControlRotatePlus90);
    // Any value is passed on; the renderer ignores those it does not know.
    feature.HandleVideoControl(ControlCommand(2));
    EXPECT_EQ(Commands().control, 2);
    auto sent = datagrams.Sent();
    // Two answers, for the two controls sent while the renderer ran; the one before the channel
    // started added none.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].address, kPhone);
    EXPECT_EQ(sent[0].bytes, std::vector<uint8_t>{0x7F});

    // The phone leaves: the quit stays, and later controls get no answer.
    RendererFollowsQuit();
    link.Shutdown();
    ASSERT_TRUE(quit.WaitFor(5s));
    // Sent while the worker still exists but its quit is pending; the control after EndChannel
    // comes when active_ has been cleared. Neither may add a third answer.
    feature.HandleVideoControl(ControlCommand(kControlUpright));
    EXPECT_EQ(Commands().command, kRendererCommandQuit);
    EndChannel(link, worker);
    feature.HandleVideoControl(ControlCommand(kControlUpright));
    EXPECT_EQ(datagrams.Sent().size(), 2u);
}

TEST_F(VideoFeatureTest, ControlIsNotAnsweredOnceTheRendererHasGone) {
    ScriptedStreamLink link({}, {}, /*hold_open=*/true);
    auto worker = StartChannel(link);
    ASSERT_NE(worker, nullptr);
    {
        // glview ended by itself (no display, say).
        std::lock_guard lock(processes.log->lock);
        processes.log->ends_when = [] { return true; };
    }
    feature.HandleVideoControl(ControlCommand(kControlRotatePlus90));
    EXPECT_TRUE(datagrams.Sent().empty());
    EXPECT_NE(Commands().command, kRendererCommandControl);
    EndChannel(link, worker);
    EXPECT_EQ(processes.log->kills, 0);
}

TEST_F(VideoFeatureTest, RendererThatIgnoresTheQuitIsEndedAndTeardownGoesOn) {
    ScriptedStreamLink link(ChunkStream({Bytes(10, 1)}), {});
    // RendererFollowsQuit is left out, so the fake renderer outlasts the 200 ms exit wait and is
    // killed once.
    auto worker = StartChannel(link);
    ASSERT_NE(worker, nullptr);
    ASSERT_TRUE(quit.WaitFor(5s));
    EndChannel(link, worker);
    EXPECT_EQ(processes.log->kills, 1);
    EXPECT_TRUE(objects.Names().empty());
}

// One way for a channel to end up with the idle worker; name becomes the test's suffix.
struct WithoutVideo {
    const char* name;
    int codec;
    bool decoder_available;
    bool renderer_starts;
};

class VideoFeatureWithoutVideo : public VideoFeatureTest,
                                 public ::testing::WithParamInterface<WithoutVideo> {};

TEST_P(VideoFeatureWithoutVideo, ChannelWaitsForThePhoneToLeaveAndActsOnNothing) {
    decoder_available = GetParam().decoder_available;
    // Both switches must be set before StartChannel, since Start asks for the decoder and then the
    // renderer.
    processes.fail = !GetParam().renderer_starts;
    // Whatever comes is video, never a back-channel command; the channel ends at the close.
    ScriptedStreamLink link(ChunkStream({Bytes(100, 2), Bytes(5000, 3)}), {333});
    auto worker = StartChannel(link, GetParam().codec);
    ASSERT_NE(worker, nullptr);
    ASSERT_TRUE(quit.WaitFor(5s));
    // The idle worker has read the stream to its last byte, chunk headers included, though nothing
    // was decoded.
    EXPECT_EQ(link.Position(), ChunkStream({Bytes(100, 2), Bytes(5000, 3)}).size());
    feature.HandleVideoControl(ControlCommand(kControlRotatePlus90));
    EXPECT_TRUE(datagrams.Sent().empty());
    EndChannel(link, worker);
    EXPECT_TRUE(record->chunks.empty());
    EXPECT_TRUE(objects.Names().empty());
    // No renderer process came to run in these cases, so none can have ended.
    EXPECT_EQ(processes.log->ended, 0);
}

// The cases fail one step later each: codec 0 returns before a receive worker is made, a missing
// decoder stops Start before the renderer, and a failing renderer makes Start drop the decoder it
// already has.
INSTANTIATE_TEST_SUITE_P(Cases, VideoFeatureWithoutVideo,
                         ::testing::Values(WithoutVideo{"CodecZero", 0, true, true},
                                           WithoutVideo{"NoDecoder", 1, false, true},
                                           WithoutVideo{"NoRenderer", 1, true, false}),
                         [](const ::testing::TestParamInfo<WithoutVideo>& info) {
                             // GoogleTest needs these names unique and made of letters, digits or
                             // underscores.
                             return info.param.name;
                         });

}  // namespace
}  // namespace quivan
