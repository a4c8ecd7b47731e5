// The screen stream end to end: the real QuivanHost on a private Xvfb display streams what
// the test drew there to a phone on loopback, in both modes; the phone restores the pictures
// (liblzo2's safe decompressor, FFmpeg), touches the middle of the screen on the datagram
// link while the stream runs, and the X server's pointer goes there.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/byte_order.h"
#include "testing/host_process.h"
#include "testing/x11_screenshot.h"
#include "testing/x11_test_session.h"
#include "tools/phone/feature_client.h"
#include "tools/phone/phone_client.h"
#include "tools/phone/screen_command.h"
#include "tools/phone/screen_decoder.h"

// After GoogleTest: Xlib's macros (None, Bool) would break its headers.
#include <X11/Xlib.h>

#include "testing/commands.h"
#include "testing/temp_folder.h"

namespace quivan {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr Ipv4 kPhoneAddress = MakeIpv4(127, 0, 0, 2);
constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;

using testing::CommandResult;

// The test's own connection to the display: draws on the root window, reads the pointer.
class Painter {
public:
    explicit Painter(const std::string& display_name)
        : display_(XOpenDisplay(display_name.c_str())) {}
    ~Painter() {
        if (display_)
            XCloseDisplay(display_);
    }
    bool ok() const { return display_ != nullptr; }

    void Fill(unsigned long rgb, int x, int y, int width, int height) {
        const Window root = DefaultRootWindow(display_);
        GC gc = XCreateGC(display_, root, 0, nullptr);
        XSetForeground(display_, gc, rgb);
        XFillRectangle(display_, root, gc, x, y, static_cast<unsigned>(width),
                       static_cast<unsigned>(height));
        XFreeGC(display_, gc);
        XSync(display_, False);
    }

    // Quarters, stripes and a one-pixel checker patch: every tile holds something, and
    // details smaller than a tile show whether they came whole.
    void DrawKnownPicture() {
        Fill(0x2040A0, 0, 0, kScreenWidth, kScreenHeight);
        Fill(0xE03020, 0, 0, kScreenWidth / 2, kScreenHeight / 2);
        Fill(0x20C040, kScreenWidth / 2, kScreenHeight / 2, kScreenWidth / 2, kScreenHeight / 2);
        for (int x = 0; x < kScreenWidth; x += 16)
            Fill(0xF0F0F0, x, kScreenHeight / 2 - 4, 8, 8);
        for (int y = 0; y < 32; ++y) {
            for (int x = y % 2; x < 32; x += 2)
                Fill(0x000000, 400 + x, 60 + y, 1, 1);
        }
    }

    // A cursor with no visible pixel, so that the stream shows exactly what was drawn.
    void HideCursor() {
        const Window root = DefaultRootWindow(display_);
        Pixmap empty = XCreatePixmap(display_, root, 1, 1, 1);
        GC gc = XCreateGC(display_, empty, 0, nullptr);
        XSetForeground(display_, gc, 0);
        XFillRectangle(display_, empty, gc, 0, 0, 1, 1);
        XColor black{};
        Cursor cursor = XCreatePixmapCursor(display_, empty, empty, &black, &black, 0, 0);
        XDefineCursor(display_, root, cursor);
        XWarpPointer(display_, 0, root, 0, 0, 0, 0, 10, 10);
        XFreeGC(display_, gc);
        XFreePixmap(display_, empty);
        XSync(display_, False);
    }

    std::pair<int, int> Pointer() {
        Window root_return = 0, child = 0;
        int x = -1, y = -1, wx = 0, wy = 0;
        unsigned mask = 0;
        XQueryPointer(display_, DefaultRootWindow(display_), &root_return, &child, &x, &y, &wx, &wy,
                      &mask);
        return {x, y};
    }

    // Waits until the pointer is within one pixel of (x, y).
    bool WaitForPointerNear(int x, int y) {
        for (int i = 0; i < 300; ++i) {
            auto [px, py] = Pointer();
            if (std::abs(px - x) <= 1 && std::abs(py - y) <= 1)
                return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }

private:
    Display* display_;
};

// The X server's screen as packed RGB, top row first.
std::vector<uint8_t> ScreenRgb(const std::string& display_name) {
    const Screenshot shot = CaptureScreen(display_name);
    std::vector<uint8_t> rgb;
    rgb.reserve(shot.pixels.size() * 3);
    for (const RgbPixel& pixel : shot.pixels) {
        rgb.push_back(pixel.red);
        rgb.push_back(pixel.green);
        rgb.push_back(pixel.blue);
    }
    return rgb;
}

size_t DifferingBytes(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size())
        return std::max(a.size(), b.size());
    size_t count = 0;
    for (size_t i = 0; i < a.size(); ++i)
        count += a[i] != b[i];
    return count;
}

class ScreenEndToEnd : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        session_ = new X11TestSession;
        ASSERT_TRUE(session_->Start(kScreenWidth, kScreenHeight)) << "Xvfb did not start";
    }
    static void TearDownTestSuite() {
        delete session_;
        session_ = nullptr;
    }

    void SetUp() override {
        ASSERT_NE(session_, nullptr);
        painter = std::make_unique<Painter>(session_->display_name());
        ASSERT_TRUE(painter->ok());
        painter->DrawKnownPicture();
        painter->HideCursor();
        host.SetEnvironment("DISPLAY", session_->display_name());
        ASSERT_TRUE(host.Start()) << host.Log();
        phone = std::make_unique<phone::PhoneClient>(
            phone::PhoneOptions{kPhoneAddress, MakeIpv4(127, 0, 0, 1), host.PortBase()});
        std::string error;
        ASSERT_TRUE(phone->Open(&error)) << error;
        const uint8_t id[8] = {2, 7, 1, 8, 2, 8, 1, 8};
        auto answer = phone->Ask(
            phone::MakeAdmissionRequest(id, "Pixel", "2.0", "Android 14", std::nullopt), 3s);
        ASSERT_TRUE(answer.has_value()) << host.Log();
        ASSERT_EQ(answer->bytes, std::vector<uint8_t>{6}) << host.Log();
    }
    void TearDown() override { EXPECT_EQ(host.Stop(), 0) << host.Log(); }

    // Touches (x, y) on the datagram link, down then up, as a phone's finger does.
    void Touch(float x, float y) {
        ASSERT_TRUE(phone->Send(phone::MakeTouchCommand(x, y, phone::kContactDown)));
        ASSERT_TRUE(phone->Send(phone::MakeTouchCommand(x, y, phone::kContactUp)));
    }

    // quivan-phone against the host, from its own address (admitted first).
    CommandResult RunPhone(const std::string& words) {
        const std::string program = std::string(QUIVAN_BIN_DIR) + "/quivan-phone --host " +
                                    "127.0.0.1 --bind 127.0.0.3 --port " +
                                    std::to_string(host.PortBase()) + " ";
        CommandResult admitted = testing::RunCommand(program + "connect");
        if (admitted.exit_code != 0)
            return admitted;
        return testing::RunCommand(program + words);
    }

    static X11TestSession* session_;
    std::unique_ptr<Painter> painter;
    testing::TempFolder temp{"quivan-screen-e2e"};
    const fs::path folder = temp.Path();
    testing::HostProcess host;
    std::unique_ptr<phone::PhoneClient> phone;
};

X11TestSession* ScreenEndToEnd::session_ = nullptr;

// Reads tile-difference frames until the restored picture equals `expected` or the time is
// up; every body must restore whole. The frames read.
int ReadTilesUntil(phone::FeatureClient& client, phone::TileStreamDecoder& decoder,
                   const std::vector<uint8_t>& expected, std::chrono::milliseconds time) {
    int frames = 0;
    const auto deadline = Clock::now() + time;
    while (Clock::now() < deadline) {
        if (!client.WaitReadable(100ms))
            continue;
        uint8_t header_bytes[phone::kTileFrameHeaderSize];
        EXPECT_TRUE(client.ReceiveExactly(header_bytes, sizeof header_bytes));
        const auto header = phone::ParseTileFrameHeader(header_bytes);
        std::string error;
        EXPECT_TRUE(phone::TileStreamDecoder::HeaderAccepted(header, &error)) << error;
        std::vector<uint8_t> body(header.body_length);
        EXPECT_TRUE(client.ReceiveExactly(body.data(), body.size()));
        EXPECT_TRUE(decoder.Apply(header, body.data(), body.size(), &error)) << error;
        ++frames;
        if (::testing::Test::HasFailure() || decoder.Picture().rgb == expected)
            break;
    }
    return frames;
}

TEST_F(ScreenEndToEnd, TileFramesRestoreToTheDrawnScreenAndTouchMovesThePointer) {
    phone::FeatureClient client(*phone);
    std::string error;
    // A request larger than the screen streams the screen at its own size.
    ASSERT_TRUE(client.Open(&error, phone::MakeScreenRequest(0, 1920, 1080, 10)))
        << error << host.Log();
    phone::TileStreamDecoder decoder;
    const std::vector<uint8_t> drawn = ScreenRgb(session_->display_name());
    ASSERT_EQ(drawn.size(), size_t{kScreenWidth} * kScreenHeight * 3);
    EXPECT_GE(ReadTilesUntil(client, decoder, drawn, 5s), 1);
    ASSERT_EQ(decoder.Width(), kScreenWidth);
    ASSERT_EQ(decoder.Height(), kScreenHeight);
    EXPECT_EQ(DifferingBytes(decoder.Picture().rgb, drawn), 0u);
    EXPECT_EQ(decoder.LastTiles().size(), 64u);  // the first frame: every tile is non-black

    Touch(0.5f, 0.5f);
    EXPECT_TRUE(painter->WaitForPointerNear(kScreenWidth / 2, kScreenHeight / 2))
        << "pointer at " << painter->Pointer().first << ", " << painter->Pointer().second;

    // A change inside one tile comes as that tile alone.
    painter->Fill(0xFFFF00, 10, 10, 20, 20);
    const std::vector<uint8_t> changed = ScreenRgb(session_->display_name());
    EXPECT_GE(ReadTilesUntil(client, decoder, changed, 5s), 1);
    EXPECT_EQ(DifferingBytes(decoder.Picture().rgb, changed), 0u);
    EXPECT_EQ(decoder.LastTiles(), std::vector<int>{56});  // top left: bitmap tile row 7
    client.Close();
    EXPECT_TRUE(host.WaitForLog("QuitMonitor exit")) << host.Log();
}

TEST_F(ScreenEndToEnd, H264StreamIsReadByFfprobeAndDecodedByFfmpegWithoutErrors) {
    phone::FeatureClient client(*phone);
    std::string error;
    // 321 x 239 is below the screen's area; H.264 evens it to 322 x 240.
    ASSERT_TRUE(client.Open(&error, phone::MakeScreenRequest(1, 321, 239, 1000000)))
        << error << host.Log();
    const fs::path stream_file = folder / "screen.h264";
    std::ofstream stream(stream_file, std::ios::binary);
    phone::H264StreamDecoder decoder;
    ASSERT_TRUE(decoder.Open(&error)) << error;
    phone::RgbPicture last;
    int units = 0;
    bool touched = false;
    const auto deadline = Clock::now() + 3s;
    while (Clock::now() < deadline && !::testing::Test::HasFailure()) {
        if (!client.WaitReadable(100ms))
            continue;
        uint8_t length_bytes[phone::kH264FrameHeaderSize];
        ASSERT_TRUE(client.ReceiveExactly(length_bytes, sizeof length_bytes));
        std::vector<uint8_t> unit(ReadBE32(length_bytes));
        ASSERT_FALSE(unit.empty());
        ASSERT_TRUE(client.ReceiveExactly(unit.data(), unit.size()));
        stream.write(reinterpret_cast<const char*>(unit.data()),
                     static_cast<std::streamsize>(unit.size()));
        EXPECT_TRUE(decoder.Decode(
            unit.data(), unit.size(), [&](const phone::RgbPicture& picture) { last = picture; },
            &error))
            << error;
        if (++units == 5 && !touched) {
            Touch(0.5f, 0.5f);  // while the stream runs
            touched = true;
        }
    }
    client.Close();
    stream.close();
    EXPECT_GE(units, 10);  // at most 25 captures a second, for three seconds
    EXPECT_EQ(decoder.DamagedPictures(), 0);
    EXPECT_TRUE(painter->WaitForPointerNear(kScreenWidth / 2, kScreenHeight / 2));
    ASSERT_EQ(last.width, 322);
    ASSERT_EQ(last.height, 240);
    // The middle of the top left quarter is the red drawn there.
    const uint8_t* pixel = last.rgb.data() + (60 * 322 + 80) * 3;
    EXPECT_NEAR(pixel[0], 0xE0, 24);
    EXPECT_NEAR(pixel[1], 0x30, 24);
    EXPECT_NEAR(pixel[2], 0x20, 24);

    const CommandResult probe = testing::RunCommand(
        "ffprobe -v error -select_streams v:0 -show_entries "
        "stream=codec_name,width,height -of csv=p=0 '" +
        stream_file.string() + "'");
    EXPECT_EQ(probe.exit_code, 0) << probe.output;
    EXPECT_EQ(probe.output, "h264,322,240\n");
    const CommandResult decode =
        testing::RunCommand("ffmpeg -nostdin -v error -i '" + stream_file.string() + "' -f null -");
    EXPECT_EQ(decode.exit_code, 0) << decode.output;
    EXPECT_EQ(decode.output, "");
}

TEST_F(ScreenEndToEnd, CommandLineWritesTheStreamAsPngFilesAndTouches) {
    const fs::path lzo = folder / "lzo";
    CommandResult result =
        RunPhone("screen --codec lzo --size 640x480 --rate 5 --seconds 2 --out '" + lzo.string() +
                 "' --touch 0.25,0.75");
    ASSERT_EQ(result.exit_code, 0) << result.output << host.Log();
    EXPECT_NE(result.output.find("of 640 x 480 written"), std::string::npos) << result.output;
    EXPECT_TRUE(painter->WaitForPointerNear(kScreenWidth / 4, kScreenHeight * 3 / 4));
    // The first picture, read back by ffmpeg, is the screen as drawn.
    const fs::path raw = folder / "first.rgb";
    CommandResult convert =
        testing::RunCommand("ffmpeg -nostdin -v error -i '" + (lzo / "screen-00001.png").string() +
                            "' -f rawvideo -pix_fmt rgb24 '" + raw.string() + "'");
    ASSERT_EQ(convert.exit_code, 0) << convert.output;
    std::ifstream in(raw, std::ios::binary);
    const std::vector<uint8_t> written{std::istreambuf_iterator<char>(in),
                                       std::istreambuf_iterator<char>()};
    EXPECT_EQ(DifferingBytes(written, ScreenRgb(session_->display_name())), 0u);

    const fs::path h264 = folder / "h264";
    result = RunPhone("screen --codec h264 --size 320x240 --rate 500000 --seconds 2 --out '" +
                      h264.string() + "' --h264-file '" + (folder / "kept.h264").string() + "'");
    ASSERT_EQ(result.exit_code, 0) << result.output << host.Log();
    EXPECT_NE(result.output.find("of 320 x 240 written"), std::string::npos) << result.output;
    EXPECT_TRUE(fs::exists(h264 / "screen-00010.png"));
    const CommandResult probe = testing::RunCommand(
        "ffprobe -v error -show_entries stream=width,height -of "
        "csv=p=0 '" +
        (folder / "kept.h264").string() + "'");
    EXPECT_EQ(probe.output, "320,240\n");
}

// The screen stream spelled in the bytes a phone sends and reads, without the phone's own
// code: the start requests, both frame headers, and a touch on the datagram link.
TEST_F(ScreenEndToEnd, FrameHeadersAndTouchInLiteralBytes) {
    auto start = [](uint8_t codec, std::initializer_list<uint8_t> size_and_rate) {
        std::vector<uint8_t> request = {19,      // the screen stream
                                        3,       // link kind: the feature connection
                                        codec};  // 0 tile differences, 1 H.264
        request.insert(request.end(), size_and_rate);
        request.resize(16, 0);
        return request;
    };
    auto receive = [](phone::FeatureClient& client, size_t count) {
        std::vector<uint8_t> bytes(count);
        EXPECT_TRUE(client.WaitReadable(5s));
        EXPECT_TRUE(client.ReceiveExactly(bytes.data(), bytes.size()));
        return bytes;
    };
    auto big_endian = [](const std::vector<uint8_t>& bytes, size_t at) {
        return uint32_t{bytes[at]} << 24 | uint32_t{bytes[at + 1]} << 16 |
               uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
    };
    {
        phone::FeatureClient client(*phone);
        std::string error;
        ASSERT_TRUE(client.Open(&error, start(0, {0, 0, 2, 0x80,   // width 640
                                                  0, 0, 1, 0xE0,   // height 480
                                                  0, 0, 0, 10})))  // 10 frames a second
            << error << host.Log();
        std::vector<uint8_t> header = receive(client, 16);
        EXPECT_EQ(std::vector<uint8_t>(header.begin(), header.begin() + 8),
                  (std::vector<uint8_t>{0, 0, 2, 0x80,    // picture width 640
                                        0, 0, 1, 0xE0}))  // picture height 480
            << "the tile frame header";
        const uint32_t body_length = big_endian(header, 8);  // body length
        EXPECT_EQ(std::vector<uint8_t>(header.begin() + 12, header.end()),
                  (std::vector<uint8_t>{8,       // tile columns
                                        8,       // tile rows
                                        0, 0}))  // reserved
            << "the tile frame header";
        ASSERT_GT(body_length, 0u);
        ASSERT_LT(body_length, 4u << 20);
        receive(client, body_length);

        std::vector<uint8_t> touch = {20,                 // touch
                                      1,                  // one contact
                                      0,    0,    0, 0,   // pointer id
                                      0,    1,    0, 6,   // flags: down, in range, in contact
                                      0x3E, 0x80, 0, 0,   // x: 0.25f
                                      0x3F, 0x40, 0, 0};  // y: 0.75f
        ASSERT_TRUE(phone->Send(touch));
        touch[2 + 5] = 4;  // flags 0x00040000: up
        touch[2 + 7] = 0;
        ASSERT_TRUE(phone->Send(touch));
        EXPECT_TRUE(painter->WaitForPointerNear(kScreenWidth / 4, kScreenHeight * 3 / 4))
            << "pointer at " << painter->Pointer().first << ", " << painter->Pointer().second;

        // The next frame's header starts right where the first body ended.
        painter->Fill(0x00FFFF, 100, 100, 10, 10);
        header = receive(client, 16);
        EXPECT_EQ(std::vector<uint8_t>(header.begin(), header.begin() + 8),
                  (std::vector<uint8_t>{0, 0, 2, 0x80, 0, 0, 1, 0xE0}));
        EXPECT_EQ(std::vector<uint8_t>(header.begin() + 12, header.end()),
                  (std::vector<uint8_t>{8, 8, 0, 0}));
        client.Close();
    }
    ASSERT_TRUE(host.WaitForLog("QuitMonitor exit")) << host.Log();

    phone::FeatureClient client(*phone);
    std::string error;
    ASSERT_TRUE(client.Open(&error, start(1, {0, 0, 1, 0x40,           // width 320
                                              0, 0, 0, 0xF0,           // height 240
                                              0, 0x07, 0xA1, 0x20})))  // 500000 bits a second
        << error << host.Log();
    for (int frame = 0; frame < 3; ++frame) {
        // Each frame: the access unit's length, big-endian, then the unit (Annex B).
        const uint32_t length = big_endian(receive(client, 4), 0);
        ASSERT_GT(length, 4u) << "frame " << frame;
        ASSERT_LT(length, 320u * 240 * 3) << "frame " << frame;
        const std::vector<uint8_t> unit = receive(client, length);
        const bool start_code = (unit[0] == 0 && unit[1] == 0 && unit[2] == 1) ||
                                (unit[0] == 0 && unit[1] == 0 && unit[2] == 0 && unit[3] == 1);
        EXPECT_TRUE(start_code) << "frame " << frame;
    }
    client.Close();
}

}  // namespace
}  // namespace quivan
