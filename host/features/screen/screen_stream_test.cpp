// The screen streams over a fake screen with the real framecodec library: what they send is
// read back with liblzo2's safe decompressor and with libavcodec, as a phone would.
#include <dirent.h>
#include <gtest/gtest.h>
#include <lzo/lzo1x.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "base/byte_order.h"
#include "base/shared_library.h"
#include "host/features/channel/feature_test_support.h"
#include "host/features/screen/frame_interval.h"
#include "host/features/screen/h264_screen_stream.h"
#include "host/features/screen/screen_stream_service.h"
#include "platform/fake/fake_screen.h"
#include "protocol/screen_frames.h"
#include "testing/temp_folder.h"

namespace quivan {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// FakeScreen behind a lock, so that the test may change the picture while a stream reads it.
class LockedScreen : public ScreenPort {
public:
    void SetPicture(int width, int height, std::vector<uint8_t> bgr_top_down) {
        std::lock_guard lock(lock_);
        screen_.SetPicture(width, height, std::move(bgr_top_down));
    }
    void FailCaptures() {
        std::lock_guard lock(lock_);
        screen_.fail_captures = true;
    }
    int Stretches() {
        std::lock_guard lock(lock_);
        return screen_.stretch_count;
    }

    ScreenSize PrimaryScreenSize() override {
        std::lock_guard lock(lock_);
        return screen_.PrimaryScreenSize();
    }
    bool StretchScreen(const BgrImage& image) override {
        std::lock_guard lock(lock_);
        return screen_.StretchScreen(image);
    }
    bool CopyScreen(const BgrImage& image) override {
        std::lock_guard lock(lock_);
        return screen_.CopyScreen(image);
    }
    bool ReadCursor(CursorPicture& cursor) override {
        std::lock_guard lock(lock_);
        return screen_.ReadCursor(cursor);
    }
    bool DrawCursor(const BgrImage& image) override {
        std::lock_guard lock(lock_);
        return screen_.DrawCursor(image);
    }

private:
    std::mutex lock_;
    FakeScreen screen_;
};

// A link whose sends block until it is shut down, as a phone that reads nothing would.
class BlockingLink : public RecordingLink {
public:
    int SendBytes(const uint8_t*, int) override {
        std::unique_lock lock(mutex_);
        ++blocked_;
        changed_.notify_all();
        changed_.wait(lock, [this] { return shut_down_; });
        return -1;
    }
    int Send(const uint8_t* bytes, int length, int* sent) override {
        *sent = 0;
        return SendBytes(bytes, length) < 0 ? -1 : 0;
    }
    void Shutdown() override {
        std::lock_guard lock(mutex_);
        shut_down_ = true;
        changed_.notify_all();
    }
    bool WaitUntilBlocked() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 5s, [this] { return blocked_ > 0; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int blocked_ = 0;
    bool shut_down_ = false;
};

int CountThreads() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

bool WaitForSends(const RecordingLink& link, size_t count) {
    for (int i = 0; i < 500; ++i) {
        {
            std::lock_guard lock(link.lock_);
            if (link.sends.size() >= count)
                return true;
        }
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

struct Bgr {
    uint8_t blue, green, red;
};

// A top-down BGR picture of one colour, with `rect` (x, y, w, h) in another.
std::vector<uint8_t> Picture(int width, int height, Bgr fill, Bgr mark = {}, int mx = 0, int my = 0,
                             int mw = 0, int mh = 0) {
    std::vector<uint8_t> bgr(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool marked = x >= mx && x < mx + mw && y >= my && y < my + mh;
            const Bgr colour = marked ? mark : fill;
            uint8_t* pixel = bgr.data() + (static_cast<size_t>(y) * width + x) * 3;
            pixel[0] = colour.blue;
            pixel[1] = colour.green;
            pixel[2] = colour.red;
        }
    }
    return bgr;
}

// The phone's side of the tile-difference stream: frames read from the bytes sent, each body
// restored by lzo1x_decompress_safe and its tiles replayed over the picture, which starts
// black. The picture is kept top-down without padding.
struct TileFrame {
    uint32_t width = 0, height = 0;
    std::vector<int> tiles;  // the indices in the order they came
};

class TileReplay {
public:
    // Reads every frame in `bytes`; false (with a failure) when one is malformed.
    ::testing::AssertionResult ReadAll(const std::vector<uint8_t>& bytes) {
        size_t at = 0;
        while (at < bytes.size()) {
            if (bytes.size() - at < kTileFrameHeaderSize)
                return ::testing::AssertionFailure() << "a header is cut";
            const uint8_t* header = bytes.data() + at;
            TileFrame frame{ReadBE32(header), ReadBE32(header + 4), {}};
            const uint32_t length = ReadBE32(header + 8);
            if (header[12] != 8 || header[13] != 8 || header[14] != 0 || header[15] != 0)
                return ::testing::AssertionFailure() << "grid bytes are not 8 8 0 0";
            at += kTileFrameHeaderSize;
            if (bytes.size() - at < length)
                return ::testing::AssertionFailure() << "a body is cut";
            auto result = Apply(frame, bytes.data() + at, length);
            if (!result)
                return result;
            frames.push_back(frame);
            at += length;
        }
        return ::testing::AssertionSuccess();
    }

    std::vector<TileFrame> frames;
    int width = 0, height = 0;
    std::vector<uint8_t> picture;  // top-down BGR

private:
    ::testing::AssertionResult Apply(TileFrame& frame, const uint8_t* body, uint32_t length) {
        const int w = static_cast<int>(frame.width), h = static_cast<int>(frame.height);
        if (w != width || h != height) {
            width = w;
            height = h;
            picture.assign(static_cast<size_t>(w) * h * 3, 0);
        }
        std::vector<uint8_t> stream(static_cast<size_t>(w) * h * 3 + 64);
        lzo_uint out = stream.size();
        if (lzo1x_decompress_safe(body, length, stream.data(), &out, nullptr) != LZO_E_OK)
            return ::testing::AssertionFailure() << "a body does not decompress";
        size_t at = 0;
        int last = -1;
        while (at < out) {
            const int tile = stream[at++];
            if (tile <= last || tile > 63)
                return ::testing::AssertionFailure() << "tile " << tile << " after " << last;
            last = tile;
            frame.tiles.push_back(tile);
            const int i = tile / 8, j = tile % 8;
            const int x = (w / 8) * j, y = (h / 8) * i;
            const int tw = j < 7 ? w / 8 : w - 7 * (w / 8);
            const int th = i < 7 ? h / 8 : h - 7 * (h / 8);
            const size_t row_bytes = static_cast<size_t>(tw) * 3;
            if (tw == 0 || th == 0 || out - at < row_bytes * th)
                return ::testing::AssertionFailure() << "tile " << tile << " is cut or empty";
            for (int row = y; row < y + th; ++row) {  // bitmap rows, bottom-up
                uint8_t* line = picture.data() + (static_cast<size_t>(h - 1 - row) * w + x) * 3;
                for (size_t b = 0; b < row_bytes; ++b)
                    line[b] ^= stream[at++];
            }
        }
        return ::testing::AssertionSuccess();
    }
};

// Each frame sent by the H.264 stream: the access units, read with their length.
std::vector<std::vector<uint8_t>> SplitH264Frames(const std::vector<std::vector<uint8_t>>& sends) {
    std::vector<std::vector<uint8_t>> units;
    for (const auto& send : sends) {
        // The sender writes each frame with one send.
        EXPECT_GE(send.size(), kH264FrameHeaderSize + 4);
        if (send.size() < kH264FrameHeaderSize)
            continue;
        EXPECT_EQ(ReadBE32(send.data()), send.size() - kH264FrameHeaderSize);
        units.emplace_back(send.begin() + kH264FrameHeaderSize, send.end());
    }
    return units;
}

struct DecodedPicture {
    int width = 0, height = 0;
    int centre_luma = 0;
};

// Decodes the access units with FFmpeg's H.264 decoder; errors fail the test.
std::vector<DecodedPicture> DecodeH264(const std::vector<std::vector<uint8_t>>& units) {
    std::vector<DecodedPicture> pictures;
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    EXPECT_EQ(avcodec_open2(context, codec, nullptr), 0);
    auto drain = [&] {
        while (avcodec_receive_frame(context, frame) == 0) {
            pictures.push_back(
                {frame->width, frame->height,
                 frame->data[0][(frame->height / 2) * frame->linesize[0] + frame->width / 2]});
            EXPECT_EQ(frame->decode_error_flags, 0);
        }
    };
    for (const auto& unit : units) {
        packet->data = const_cast<uint8_t*>(unit.data());
        packet->size = static_cast<int>(unit.size());
        EXPECT_EQ(avcodec_send_packet(context, packet), 0);
        drain();
    }
    avcodec_send_packet(context, nullptr);
    drain();
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    return pictures;
}

constexpr int kCompress = 0;
constexpr int kH264 = 1;

class ScreenStreamTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(lzo_init(), LZO_E_OK); }

    void TearDown() override {
        if (worker)
            StopStream();
    }

    // Starts the stream of `codec` as the channel would, with the libraries of `directory`.
    void StartStream(int codec, int width, int height, int rate,
                     const fs::path& directory = QUIVAN_LIBRARY_DIR) {
        settings.screen = true;
        settings.codec = codec;
        settings.width = width;
        settings.height = height;
        settings.rate = rate;
        service = std::make_unique<ScreenStreamService>(screen, directory, touch_flag, input);
        worker = service->StartStream(FeatureWorkerContext{*link, settings, quit, stop});
    }
    // As the channel's release: link down, stop event, then the worker's Stop.
    void StopStream() {
        link->Shutdown();
        stop.Set();
        if (worker)
            worker->Stop();
        worker.reset();
    }
    std::vector<std::vector<uint8_t>> Sends() {
        std::lock_guard lock(link->lock_);
        return link->sends;
    }

    testing::TempFolder temp{"quivan-screen"};
    const fs::path folder = temp.Path();
    LockedScreen screen;
    std::unique_ptr<RecordingLink> link = std::make_unique<RecordingLink>();
    RecordingInputSink input;
    std::atomic<bool> touch_flag{false};
    FeatureSettings settings;
    ManualResetEvent quit;
    ManualResetEvent stop;
    std::unique_ptr<ScreenStreamService> service;
    std::unique_ptr<FeatureWorker> worker;
};

TEST_F(ScreenStreamTest, TileFramesDecompressAndReplayOverBlackToTheScreenSendingOnlyChanges) {
    const Bgr grey{90, 100, 110}, red{0, 0, 255};
    // The top half black: the first frame carries only the tiles of the bottom half.
    std::vector<uint8_t> first = Picture(64, 48, grey, Bgr{0, 0, 0}, 0, 0, 64, 24);
    screen.SetPicture(64, 48, first);
    StartStream(kCompress, 1920, 1080, 50);  // more than the screen: the screen's own size
    ASSERT_TRUE(WaitForSends(*link, 2));
    // A mark in the top left corner changes one tile: row 7 of the bottom-up grid, column 0.
    std::vector<uint8_t> second = Picture(64, 48, grey, red, 0, 0, 4, 3);
    for (int y = 0; y < 24; ++y) {
        for (int x = 4; x < 64; ++x) {
            for (int c = 0; c < 3; ++c)
                second[(static_cast<size_t>(y) * 64 + x) * 3 + c] = 0;
        }
    }
    for (int y = 3; y < 24; ++y) {
        for (int x = 0; x < 4; ++x) {
            for (int c = 0; c < 3; ++c)
                second[(static_cast<size_t>(y) * 64 + x) * 3 + c] = 0;
        }
    }
    screen.SetPicture(64, 48, second);
    ASSERT_TRUE(WaitForSends(*link, 4));
    // Unchanged from now on: the loop goes on capturing and sends nothing.
    const int stretches = screen.Stretches();
    for (int i = 0; i < 500 && screen.Stretches() < stretches + 3; ++i)
        std::this_thread::sleep_for(5ms);
    EXPECT_GE(screen.Stretches(), stretches + 3);
    StopStream();
    EXPECT_FALSE(quit.IsSet());

    const auto sends = Sends();
    ASSERT_EQ(sends.size(), 4u);  // header and body, twice
    EXPECT_EQ(sends[0].size(), kTileFrameHeaderSize);
    EXPECT_EQ(ReadBE32(sends[0].data() + 8), sends[1].size());
    TileReplay replay;
    ASSERT_TRUE(replay.ReadAll(link->Bytes()));
    ASSERT_EQ(replay.frames.size(), 2u);
    EXPECT_EQ(replay.frames[0].width, 64u);
    EXPECT_EQ(replay.frames[0].height, 48u);
    std::vector<int> bottom_half(32);
    for (int t = 0; t < 32; ++t)
        bottom_half[t] = t;
    EXPECT_EQ(replay.frames[0].tiles, bottom_half);
    EXPECT_EQ(replay.frames[1].tiles, std::vector<int>{56});
    EXPECT_EQ(replay.picture, second);
}

TEST_F(ScreenStreamTest, ASmallerRequestIsStretchedToTheRequestedSize) {
    const Bgr colour{10, 200, 30};
    screen.SetPicture(64, 48, Picture(64, 48, colour));
    StartStream(kCompress, 20, 12, 10);
    ASSERT_TRUE(WaitForSends(*link, 2));
    StopStream();
    TileReplay replay;
    ASSERT_TRUE(replay.ReadAll(link->Bytes()));
    ASSERT_GE(replay.frames.size(), 1u);
    EXPECT_EQ(replay.frames[0].width, 20u);
    EXPECT_EQ(replay.frames[0].height, 12u);
    EXPECT_EQ(replay.frames[0].tiles.size(), 64u);  // 20 / 8 = 2 wide, the last column 6
    EXPECT_EQ(replay.picture, Picture(20, 12, colour));
}

TEST_F(ScreenStreamTest, H264FramesAreLengthPrefixedAccessUnitsThatDecodeAtTheEvenedSize) {
    // Y of this grey is about 128 in the encoder's limited range.
    screen.SetPicture(64, 48, Picture(64, 48, Bgr{128, 128, 128}));
    StartStream(kH264, 33, 25, 200000);  // odd dimensions grow by one
    ASSERT_TRUE(WaitForSends(*link, 5));
    StopStream();
    EXPECT_FALSE(quit.IsSet());
    const auto units = SplitH264Frames(Sends());
    ASSERT_GE(units.size(), 5u);
    const std::vector<uint8_t> start_code = {0, 0, 0, 1};
    EXPECT_TRUE(std::equal(start_code.begin(), start_code.end(), units[0].begin()));
    const auto pictures = DecodeH264(units);
    ASSERT_EQ(pictures.size(), units.size());  // one picture per access unit, none lost
    for (const auto& picture : pictures) {
        EXPECT_EQ(picture.width, 34);
        EXPECT_EQ(picture.height, 26);
        EXPECT_NEAR(picture.centre_luma, 126, 8);
    }
}

class ScreenStreamModes : public ScreenStreamTest, public ::testing::WithParamInterface<int> {
protected:
    // 25 frames a second, or 200 kbit/s.
    static int Rate() { return GetParam() == kH264 ? 200000 : 25; }
};

TEST_P(ScreenStreamModes, StopWhileBlockedInASendReturnsAndLeavesNoThread) {
    screen.SetPicture(64, 48, Picture(64, 48, Bgr{1, 2, 3}));
    const int threads_before = CountThreads();
    auto blocking = std::make_unique<BlockingLink>();
    BlockingLink& blocked = *blocking;
    link = std::move(blocking);
    StartStream(GetParam(), 64, 48, Rate());
    ASSERT_NE(worker, nullptr);
    ASSERT_TRUE(blocked.WaitUntilBlocked());
    StopStream();  // the send returns once the link is down; every thread is joined
    EXPECT_EQ(CountThreads(), threads_before);
}

TEST_P(ScreenStreamModes, AFailedSendEndsTheStreamAndSetsTheQuitEvent) {
    screen.SetPicture(64, 48, Picture(64, 48, Bgr{1, 2, 3}));
    link->fail_from = 0;
    StartStream(GetParam(), 64, 48, Rate());
    EXPECT_TRUE(quit.WaitFor(5s));
    StopStream();
    EXPECT_GE(link->failed, 1);
}

TEST_P(ScreenStreamModes, WithoutFramecodecTheStreamEndsAtOnce) {
    screen.SetPicture(64, 48, Picture(64, 48, Bgr{1, 2, 3}));
    StartStream(GetParam(), 64, 48, Rate(), folder);  // an empty folder
    EXPECT_TRUE(quit.WaitFor(5s));
    StopStream();
    EXPECT_TRUE(Sends().empty());
}

TEST_P(ScreenStreamModes, AScreenThatCannotBeReadEndsTheStream) {
    StartStream(GetParam(), 64, 48, Rate());  // no picture: a 0 x 0 screen
    EXPECT_TRUE(quit.WaitFor(5s));
    StopStream();
    quit.Reset();
    stop.Reset();
    link = std::make_unique<RecordingLink>();
    screen.SetPicture(64, 48, Picture(64, 48, Bgr{1, 2, 3}));
    screen.FailCaptures();  // the size is known, every capture fails
    StartStream(GetParam(), 64, 48, Rate());
    EXPECT_TRUE(quit.WaitFor(5s));
    StopStream();
    EXPECT_TRUE(Sends().empty());
}

// With the "touch injection is supported" flag set the stream takes touchinject and touch
// goes to it until the stream ends; without the flag it is never loaded.
TEST_P(ScreenStreamModes, TouchGoesToTouchinjectOnlyWithTheFlagAndOnlyWhileTheStreamRuns) {
    fs::create_symlink(fs::path(QUIVAN_LIBRARY_DIR) / "framecodec.so", folder / "framecodec.so");
    fs::create_symlink(QUIVAN_FAKE_TOUCHINJECT, folder / "touchinject.so");
    SharedLibrary fake;
    ASSERT_TRUE(fake.Load(folder / "touchinject.so")) << fake.Error();
    using Counts = void(int*, int*, int*);
    Counts* counts = fake.FindFunction<Counts>("FakeTouchinjectCounts");
    ASSERT_NE(counts, nullptr);
    int inits = 0, frames = 0, contacts = 0;
    const std::vector<uint8_t> records(2 * kContactRecordSize, 0);
    screen.SetPicture(64, 48, Picture(64, 48, Bgr{1, 2, 3}));

    StartStream(GetParam(), 64, 48, Rate(), folder);
    ASSERT_TRUE(WaitForSends(*link, 2));
    service->Input().Touch(records.data(), 1);
    StopStream();
    counts(&inits, &frames, &contacts);
    EXPECT_EQ(inits, 0);
    EXPECT_EQ(frames, 0);
    EXPECT_EQ(input.touches.size(), 1u);

    touch_flag = true;
    link = std::make_unique<RecordingLink>();
    quit.Reset();
    stop.Reset();
    StartStream(GetParam(), 64, 48, Rate(), folder);
    ASSERT_TRUE(WaitForSends(*link, 2));
    EXPECT_TRUE(service->Route().IsAttached());
    service->Input().Touch(records.data(), 2);
    StopStream();
    EXPECT_FALSE(service->Route().IsAttached());
    service->Input().Touch(records.data(), 1);
    counts(&inits, &frames, &contacts);
    EXPECT_EQ(inits, 1);
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(contacts, 2);
    EXPECT_EQ(input.touches.size(), 2u);  // the first stream's and the one after the second
}

TEST_P(ScreenStreamModes, ATouchinjectThatDoesNotInitialiseLeavesTouchOnTheMousePath) {
    touch_flag = true;  // the real library: this system injects no touch
    screen.SetPicture(64, 48, Picture(64, 48, Bgr{1, 2, 3}));
    StartStream(GetParam(), 64, 48, Rate());
    ASSERT_TRUE(WaitForSends(*link, 2));
    EXPECT_FALSE(service->Route().IsAttached());
    const std::vector<uint8_t> record(kContactRecordSize, 0);
    service->Input().Touch(record.data(), 1);
    StopStream();
    EXPECT_EQ(input.touches.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(BothModes, ScreenStreamModes, ::testing::Values(kCompress, kH264),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == kCompress ? "Compress" : "H264");
                         });

}  // namespace
}  // namespace quivan
