// Video from the phone end to end: the real QuivanHost on a private Xvfb (Mesa's software
// OpenGL), a phone on loopback sending an H.264 test pattern that ffmpeg makes for the test,
// and glview's window read back by screenshots.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <thread>

#include "base/byte_order.h"
#include "platform/linux/posix_shared_objects.h"
#include "protocol/video_bridge_names.h"
#include "testing/commands.h"
#include "testing/host_process.h"
#include "testing/temp_folder.h"
#include "testing/x11_screenshot.h"
#include "testing/x11_test_session.h"
#include "tools/phone/annexb_stream.h"
#include "tools/phone/feature_client.h"
#include "tools/phone/phone_client.h"
#include "tools/phone/video_command.h"

namespace quivan {
namespace {

using namespace std::chrono_literals;
using phone::FeatureClient;
using phone::PhoneClient;
namespace fs = std::filesystem;

constexpr Ipv4 kPhone = MakeIpv4(127, 0, 0, 2);
constexpr Ipv4 kHost = MakeIpv4(127, 0, 0, 1);
// The screen has the pattern's own size: upright, the picture covers it pixel for pixel.
constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kFrames = 50;  // 2 s at 25 pictures/s

// Where a point of the picture (in its pixels) lands on the screen.
using Placement = void (*)(int px, int py, int* x, int* y);
void Upright(int px, int py, int* x, int* y) {
    *x = px;
    *y = py;
}
// Turned by +90 degrees: scale 720 / 1280 = 0.5625, a 405 x 720 viewport at x 437; the
// picture's top edge becomes its left edge.
void Plus90(int px, int py, int* x, int* y) {
    *x = 437 + py * 405 / kHeight;
    *y = (kWidth - px) * kHeight / kWidth;
}

struct RgbPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bytes;
    RgbPixel At(int x, int y) const {
        const uint8_t* p = bytes.data() + (static_cast<size_t>(y) * width + x) * 3;
        return {p[0], p[1], p[2]};
    }
};

bool Near(RgbPixel a, RgbPixel b, int tolerance = 40) {
    auto close = [tolerance](int x, int y) { return x - y <= tolerance && y - x <= tolerance; };
    return close(a.red, b.red) && close(a.green, b.green) && close(a.blue, b.blue);
}

std::string Text(RgbPixel p) {
    return "(" + std::to_string(p.red) + "," + std::to_string(p.green) + "," +
           std::to_string(p.blue) + ")";
}

int RunQuietly(const std::string& command) {
    return testing::RunCommand(command).exit_code;
}

std::vector<uint8_t> ReadFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// One picture of `video` as ffmpeg itself decodes it.
RgbPicture DecodeWithFfmpeg(const fs::path& video, const std::string& select, const fs::path& out) {
    RunQuietly("ffmpeg -y -loglevel error -i " + video.string() + " -vf \"select=" + select +
               "\" -vsync 0 -frames:v 1 -f rawvideo -pix_fmt rgb24 " + out.string());
    RgbPicture picture{kWidth, kHeight, ReadFile(out)};
    if (picture.bytes.size() != static_cast<size_t>(kWidth) * kHeight * 3)
        picture.bytes.clear();
    return picture;
}

struct Probe {
    int px, py;  // in the picture
    RgbPixel colour;
};

// Points of the pattern whose colour stays the same from the first picture to the last and
// across a small square around them (inside a bar, away from the moving parts and the edges).
std::vector<Probe> SteadyProbes(const RgbPicture& first, const RgbPicture& last) {
    std::vector<Probe> probes;
    for (int py : {40, 120, 360, 640, 690}) {
        for (int px = 80; px < kWidth; px += 160) {
            const RgbPixel colour = first.At(px, py);
            bool steady = true;
            for (int dy = -12; dy <= 12 && steady; dy += 4) {
                for (int dx = -12; dx <= 12 && steady; dx += 4) {
                    steady = Near(first.At(px + dx, py + dy), colour, 8) &&
                             Near(last.At(px + dx, py + dy), colour, 8);
                }
            }
            if (steady)
                probes.push_back({px, py, colour});
        }
    }
    return probes;
}

size_t DistinctColours(const std::vector<Probe>& probes) {
    std::vector<RgbPixel> seen;
    for (const Probe& probe : probes) {
        bool known = false;
        for (const RgbPixel& colour : seen)
            known = known || Near(colour, probe.colour, 60);
        if (!known)
            seen.push_back(probe.colour);
    }
    return seen.size();
}

std::string Mismatches(const Screenshot& shot, const std::vector<Probe>& probes, Placement place) {
    if (shot.width != kWidth || shot.height != kHeight)
        return "no screenshot";
    std::ostringstream out;
    for (const Probe& probe : probes) {
        int x = 0;
        int y = 0;
        place(probe.px, probe.py, &x, &y);
        const RgbPixel seen = shot.At(x, y);
        if (!Near(seen, probe.colour)) {
            out << "picture " << probe.px << "," << probe.py << " at " << x << "," << y << ": saw "
                << Text(seen) << " wanted " << Text(probe.colour) << "; ";
        }
    }
    return out.str();
}

size_t Occurrences(const std::string& text, const std::string& what) {
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

bool SharedObjectExists(const std::string& name) {
    struct stat status {};
    return stat(("/dev/shm" + PosixSharedObjects::SystemName(name)).c_str(), &status) == 0;
}

class VideoEndToEnd : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // A private folder for the pattern, made once for every case.
        folder_ = new testing::TempFolder("quivan-video");
        const fs::path video = *folder_ / "pattern.h264";
        ASSERT_EQ(
            RunQuietly("ffmpeg -y -loglevel error -f lavfi -i testsrc=size=1280x720:rate=25 -t 2 "
                       "-c:v libx264 -bsf:v h264_mp4toannexb " +
                       video.string()),
            0)
            << "ffmpeg cannot make the test pattern";
        first_ = new RgbPicture(DecodeWithFfmpeg(video, "eq(n\\,0)", *folder_ / "first.rgb"));
        last_ = new RgbPicture(DecodeWithFfmpeg(
            video, "eq(n\\," + std::to_string(kFrames - 1) + ")", *folder_ / "last.rgb"));
    }
    static void TearDownTestSuite() {
        delete folder_;
        delete first_;
        delete last_;
        folder_ = nullptr;
    }

    void SetUp() override {
        ASSERT_FALSE(first_->bytes.empty() || last_->bytes.empty()) << "ffmpeg did not decode";
        ASSERT_TRUE(xvfb.Start(kWidth, kHeight)) << "Xvfb did not start";
        // The default port base would give the default names, which glview's own test uses.
        do {
            host = std::make_unique<testing::HostProcess>();
        } while (host->PortBase() == kDefaultVideoBridgePortBase);
        host->SetEnvironment("DISPLAY", xvfb.display_name());
        ASSERT_TRUE(host->Start()) << host->Log();
        names = VideoBridgeNamesFor(host->PortBase());
        phone = std::make_unique<PhoneClient>(phone::PhoneOptions{kPhone, kHost, host->PortBase()});
        std::string error;
        ASSERT_TRUE(phone->Open(&error)) << error;
        const uint8_t id[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        auto answer = phone->Ask(
            phone::MakeAdmissionRequest(id, "Pixel", "1.0", "Android", std::nullopt), 3s);
        ASSERT_TRUE(answer.has_value()) << host->Log();
        ASSERT_EQ(answer->bytes, std::vector<uint8_t>{6}) << host->Log();
    }

    void TearDown() override {
        if (host) {
            EXPECT_EQ(host->Stop(), 0) << host->Log();
        }
    }

    // Waits, boundedly, until the screen shows the probes where `place` puts them.
    void ExpectScreen(const std::vector<Probe>& probes, Placement place, const char* what) {
        std::string last;
        const auto deadline = std::chrono::steady_clock::now() + 15s;
        while (std::chrono::steady_clock::now() < deadline) {
            last = Mismatches(CaptureScreen(xvfb.display_name()), probes, place);
            if (last.empty())
                return;
            std::this_thread::sleep_for(50ms);
        }
        FAIL() << what << ": " << last << "\n" << host->Log();
    }

    // The renderer's process id, from the host's log.
    int RendererProcess() {
        std::smatch match;
        const std::string log = host->Log();
        static const std::regex started(R"(video: renderer .* started \(process (\d+)\))");
        return std::regex_search(log, match, started) ? std::stoi(match[1]) : -1;
    }

    void ExpectRendererGone(int pid) {
        ASSERT_TRUE(host->WaitForLog("video: renderer ended", 10s)) << host->Log();
        EXPECT_TRUE(host->WaitForLog("QuitMonitor exit", 5s)) << host->Log();
        // Waited for by the host, so not even a zombie is left.
        EXPECT_NE(kill(pid, 0), 0) << "glview " << pid << " still exists";
        EXPECT_TRUE(MappedTopLevelWindows(xvfb.display_name()).empty());
        for (const std::string* name :
             {&names.picture_area, &names.command_area, &names.command_event}) {
            EXPECT_FALSE(SharedObjectExists(*name)) << *name << " was left behind";
        }
    }

    static testing::TempFolder* folder_;
    static RgbPicture* first_;
    static RgbPicture* last_;

    X11TestSession xvfb;
    std::unique_ptr<testing::HostProcess> host;
    VideoBridgeNames names;
    std::unique_ptr<PhoneClient> phone;
};

testing::TempFolder* VideoEndToEnd::folder_ = nullptr;
RgbPicture* VideoEndToEnd::first_ = nullptr;
RgbPicture* VideoEndToEnd::last_ = nullptr;

TEST_F(VideoEndToEnd, PatternIsShownTurnedOnRequestAndClosingEndsTheRenderer) {
    auto stream = phone::ReadAnnexBStream(ReadFile(*folder_ / "pattern.h264"));
    ASSERT_TRUE(stream.has_value());
    EXPECT_EQ(stream->picture_starts.size(), static_cast<size_t>(kFrames));
    EXPECT_DOUBLE_EQ(stream->frame_rate, 25.0);
    const std::vector<Probe> probes = SteadyProbes(*first_, *last_);
    ASSERT_GE(probes.size(), 12u);
    ASSERT_GE(DistinctColours(probes), 5u) << "the pattern's bars are not where they were";

    // No renderer yet: a control command has no answer.
    EXPECT_FALSE(phone::SendVideoControl(*phone, 1, 300ms));

    FeatureClient client(*phone);
    std::string error;
    ASSERT_TRUE(client.Open(&error, phone::MakeVideoRequest())) << error << host->Log();
    phone::VideoSendOptions options;
    options.seed = 20240611;
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(phone::SendVideoChunks(client, *stream, options)) << host->Log();
    // Paced at the file's rate: the last picture leaves about 49 / 25 s after the first.
    EXPECT_GE(std::chrono::steady_clock::now() - started, 1900ms);

    // This host's objects carry its port base.
    ASSERT_NE(host->PortBase(), kDefaultVideoBridgePortBase);
    EXPECT_TRUE(SharedObjectExists(names.picture_area)) << names.picture_area;
    EXPECT_NE(names.picture_area, kVideoPictureAreaName);
    const int renderer = RendererProcess();
    ASSERT_GT(renderer, 0) << host->Log();

    ExpectScreen(probes, Upright, "the pattern upright");
    bool full_screen = false;
    for (const WindowInfo& window : MappedTopLevelWindows(xvfb.display_name())) {
        full_screen = full_screen || (window.title == "Screen Render" && window.width == kWidth &&
                                      window.height == kHeight);
    }
    EXPECT_TRUE(full_screen) << "no full-screen \"Screen Render\" window";

    ASSERT_TRUE(phone::SendVideoControl(*phone, 1, 3s)) << "no answer 7f to control 1\n"
                                                        << host->Log();
    ExpectScreen(probes, Plus90, "the pattern turned by +90 degrees");
    // Beside the turned picture the screen is black.
    const Screenshot shot = CaptureScreen(xvfb.display_name());
    ASSERT_EQ(shot.width, kWidth);
    EXPECT_TRUE(Near(shot.At(200, 360), {0, 0, 0})) << Text(shot.At(200, 360));
    EXPECT_TRUE(Near(shot.At(1080, 360), {0, 0, 0})) << Text(shot.At(1080, 360));

    ASSERT_TRUE(phone::SendVideoControl(*phone, 0, 3s)) << host->Log();
    ExpectScreen(probes, Upright, "the pattern upright again");

    // The phone leaves: glview ends, and its shared objects go with it.
    client.Close();
    ExpectRendererGone(renderer);
    EXPECT_FALSE(phone::SendVideoControl(*phone, 1, 300ms));
}

TEST_F(VideoEndToEnd, ChunkLongerThanTheHostTakesEndsTheChannel) {
    FeatureClient client(*phone);
    std::string error;
    ASSERT_TRUE(client.Open(&error, phone::MakeVideoRequest())) << error << host->Log();
    ASSERT_TRUE(host->WaitForLog("started (process", 10s)) << host->Log();
    const int renderer = RendererProcess();

    uint8_t prefix[4];
    WriteBE32(prefix, 1024001);
    ASSERT_TRUE(client.SendStream(prefix, sizeof prefix));
    // The host closes the feature connection.
    uint8_t byte = 0;
    EXPECT_FALSE(client.ReceiveExactly(&byte, 1));
    EXPECT_TRUE(host->WaitForLog("chunk of 1024001 bytes")) << host->Log();
    ExpectRendererGone(renderer);

    // The next video channel starts afresh.
    FeatureClient again(*phone);
    ASSERT_TRUE(again.Open(&error, phone::MakeVideoRequest())) << error << host->Log();
    for (int i = 0; i < 500 && Occurrences(host->Log(), "started (process") < 2; ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(phone::SendVideoControl(*phone, 3, 5s)) << host->Log();
    again.Close();
}

// The video spelled in the bytes a phone sends and reads, without the phone's own code: the
// start request, the chunk framing (one picture a chunk, and an empty chunk), and the control
// command with its answer.
TEST_F(VideoEndToEnd, ChunksAndControlInLiteralBytes) {
    auto stream = phone::ReadAnnexBStream(ReadFile(*folder_ / "pattern.h264"));
    ASSERT_TRUE(stream.has_value());
    const std::vector<Probe> probes = SteadyProbes(*first_, *last_);
    ASSERT_GE(probes.size(), 12u);

    FeatureClient client(*phone);
    std::string error;
    std::vector<uint8_t> start(16, 0);
    start[0] = 21;  // video from the phone
    start[1] = 3;   // link kind: the feature connection
    start[2] = 1;   // codec: H.264
    ASSERT_TRUE(client.Open(&error, start)) << error << host->Log();
    const uint8_t empty_chunk[4] = {0, 0, 0, 0};
    ASSERT_TRUE(client.SendStream(empty_chunk, sizeof empty_chunk));
    const auto begin = std::chrono::steady_clock::now();
    for (size_t i = 0; i < stream->picture_starts.size(); ++i) {
        const size_t from = stream->picture_starts[i];
        const size_t to = i + 1 < stream->picture_starts.size() ? stream->picture_starts[i + 1]
                                                                : stream->bytes.size();
        const uint32_t length = static_cast<uint32_t>(to - from);
        std::vector<uint8_t> chunk = {static_cast<uint8_t>(length >> 24),  // length, big-endian
                                      static_cast<uint8_t>(length >> 16),
                                      static_cast<uint8_t>(length >> 8),
                                      static_cast<uint8_t>(length)};
        chunk.insert(chunk.end(), stream->bytes.begin() + static_cast<std::ptrdiff_t>(from),
                     stream->bytes.begin() + static_cast<std::ptrdiff_t>(to));
        std::this_thread::sleep_until(begin + i * 40ms);  // 25 pictures a second
        ASSERT_TRUE(client.SendStream(chunk.data(), chunk.size())) << host->Log();
    }
    ExpectScreen(probes, Upright, "the pattern upright");

    phone->Drain();
    auto answer = phone->Ask({22,  // video control
                              1},  // rotate by +90 degrees
                             3s);
    ASSERT_TRUE(answer.has_value()) << host->Log();
    EXPECT_EQ(answer->bytes, std::vector<uint8_t>{0x7F});
    ExpectScreen(probes, Plus90, "the pattern turned by +90 degrees");
    client.Close();
}

}  // namespace
}  // namespace quivan
