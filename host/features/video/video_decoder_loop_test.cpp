#include "host/features/video/video_decoder_loop.h"

#include <gtest/gtest.h>

#include <thread>

#include "host/features/video/video_test_fakes.h"
#include "protocol/video_bridge_layout.h"

namespace quivan {
namespace {

using namespace std::chrono_literals;

// The decoder thread between a queue the test fills and a renderer bridge on fake objects.
class DecoderLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(bridge.Start(nullptr));
        commands = objects.OpenSharedMemory(names.command_area, kRendererCommandAreaSize);
        event = objects.OpenNamedEvent(names.command_event);
        ASSERT_TRUE(commands && event);
    }

    void StartLoop() {
        thread = std::thread([this] { loop.Run(); });
    }
    void Queue(std::vector<uint8_t> chunk) {
        chunks.PushFrame(chunk.data(), static_cast<uint32_t>(chunk.size()));
        chunk_ready.Set();
    }
    void StopLoop() {
        stop.Set();
        chunk_ready.Set();
        thread.join();
    }
    RendererCommand Command() { return ReadRendererCommand(commands->Data()); }
    // The loop writes a command once the decoder has returned: wait for it, boundedly.
    bool WaitForEvent() {
        for (int i = 0; i < 5000 && !event->IsSet(); ++i)
            std::this_thread::sleep_for(1ms);
        return event->IsSet();
    }

    InMemorySharedObjects objects;
    FakeProcessPort processes;
    VideoBridgeNames names = VideoBridgeNamesFor(29001);
    VideoRendererBridge bridge{objects, processes, [] {
                                   auto settings = RendererSettingsFor("/opt/quivan", 29001);
                                   settings.exit_wait = 0ms;  // the fake renderer never ends
                                   return settings;
                               }()};
    std::unique_ptr<SharedMemory> commands;
    std::unique_ptr<NamedEvent> event;

    std::shared_ptr<FakeDecoderRecord> record = std::make_shared<FakeDecoderRecord>();
    FakePictureDecoder decoder{record};
    FrameQueue chunks{3, 1024000};
    ManualResetEvent chunk_ready;
    ManualResetEvent stop;
    VideoChunkCredits credits{3};
    VideoDecoderLoop loop{decoder, chunks, chunk_ready, stop, bridge, credits};
    std::thread thread;
};

TEST_F(DecoderLoopTest, AnnouncesEachNewPictureSizeOnceAndQuitsAtTheEnd) {
    // 640 x 400 is what the renderer draws already; {0, 0}: no picture in that chunk. The loop
    // decodes a chunk only once it is done with the one before, so a decoded chunk without a
    // picture shows that the earlier chunk's command, if any, has been written.
    record->sizes = {{640, 400}, {0, 0}, {1280, 720}, {0, 0}, {1280, 720}, {0, 0}, {640, 480}};
    StartLoop();

    Queue(Bytes(10, 1));
    Queue(Bytes(20, 2));
    ASSERT_TRUE(record->WaitForChunks(2));
    EXPECT_EQ(record->picture_area, bridge.PictureArea());
    EXPECT_FALSE(event->IsSet()) << "640 x 400 needs no size command";

    Queue(Bytes(30, 3));
    ASSERT_TRUE(WaitForEvent());
    RendererCommand size = Command();
    EXPECT_EQ(size.command, kRendererCommandPictureSize);
    EXPECT_EQ(size.width, 1280u);
    EXPECT_EQ(size.height, 720u);
    event->Reset();

    Queue(Bytes(40, 4));
    Queue(Bytes(50, 5));
    ASSERT_TRUE(record->WaitForChunks(5));
    Queue(Bytes(60, 6));
    ASSERT_TRUE(record->WaitForChunks(6));
    EXPECT_FALSE(event->IsSet()) << "the same size again, or no picture: no command";

    Queue(Bytes(70, 7));
    ASSERT_TRUE(WaitForEvent());
    EXPECT_EQ(Command().width, 640u);
    EXPECT_EQ(Command().height, 480u);
    {
        std::lock_guard lock(record->lock);
        ASSERT_EQ(record->chunks.size(), 7u);
        EXPECT_EQ(record->chunks[3], Bytes(40, 4));
    }

    StopLoop();
    EXPECT_EQ(Command().command, kRendererCommandQuit);
    EXPECT_EQ(record->inits, 1);
    EXPECT_EQ(record->releases, 1);
}

TEST_F(DecoderLoopTest, SizeDecodedAfterTheQuitDoesNotReplaceIt) {
    record->sizes = {{1280, 720}};
    StartLoop();
    // The receive thread found the phone gone and told the renderer to quit...
    bridge.SendQuit();
    // ...while the decoder still had a chunk with a new size.
    Queue(Bytes(10, 1));
    ASSERT_TRUE(record->WaitForChunks(1));
    EXPECT_EQ(Command().command, kRendererCommandQuit);
    StopLoop();
    EXPECT_EQ(Command().command, kRendererCommandQuit);
}

TEST_F(DecoderLoopTest, StopEndsAnIdleLoopAndAFailedDecoderOnlyDropsChunks) {
    record->init_result = false;
    record->sizes = {{1280, 720}};
    StartLoop();
    Queue(Bytes(10, 1));
    std::this_thread::sleep_for(20ms);
    StopLoop();
    EXPECT_TRUE(record->chunks.empty());
    EXPECT_EQ(record->releases, 1);
    EXPECT_EQ(Command().command, kRendererCommandQuit);
}

TEST_F(DecoderLoopTest, StopSetBeforeTheLoopRunsEndsItAtOnce) {
    stop.Set();
    chunk_ready.Set();
    StartLoop();
    thread.join();
    EXPECT_EQ(Command().command, kRendererCommandQuit);
}

}  // namespace
}  // namespace quivan
