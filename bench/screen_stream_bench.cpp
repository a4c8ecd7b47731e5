// What the screen stream itself costs: frames per second (and bytes) delivered to a phone on
// loopback by the real QuivanHost streaming a 1280 x 720 Xvfb screen, in each mode, with the
// screen changing all the time (a box moving over it, the whole screen changing colour, or
// the whole screen turning to fresh noise, the worst case for both codecs).
// The phone reads every frame and restores it as a phone would (liblzo2 for the tile
// frames, FFmpeg for H.264), so the figures are what a phone on the network could see.
//
// Usage: screen_stream_bench [seconds per run]   (default 5; needs Xvfb)
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "base/byte_order.h"
#include "testing/host_process.h"
#include "testing/x11_test_session.h"
#include "tools/phone/feature_client.h"
#include "tools/phone/phone_client.h"
#include "tools/phone/screen_command.h"
#include "tools/phone/screen_decoder.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace quivan {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The Xvfb screen, the requested stream and the noise pictures all share this size.
constexpr int kWidth = 1280;
constexpr int kHeight = 720;

enum class Scene { kMovingBox, kWholeScreen, kNoise };

// Keeps the screen changing from a thread of its own, about every 5 ms.
class Animator {
public:
    // Opens an X connection of its own. If that fails no thread starts, ok() returns false and the
    // destructor has nothing to release.
    Animator(const std::string& display_name, Scene scene)
        : display_(XOpenDisplay(display_name.c_str())), scene_(scene) {
        if (!display_)
            return;
        if (scene_ == Scene::kNoise) {
            // The fixed seed gives the same noise in every run. The state carries on from the
            // first picture into the second, so the two differ.
            uint32_t state = 12345;
            for (XImage*& image : noise_) {
                // XDestroyImage frees the pixels with free().
                auto* pixels = static_cast<uint32_t*>(std::malloc(size_t{kWidth} * kHeight * 4));
                for (size_t i = 0; i < size_t{kWidth} * kHeight; ++i) {
                    state = state * 1664525u + 1013904223u;
                    // The low bits of such a generator repeat after short periods; the shift drops
                    // eight of them and leaves a 24-bit colour.
                    pixels[i] = state >> 8;
                }
                const int screen = DefaultScreen(display_);
                // With 0 as bytes per line, Xlib works out the row length itself. The buffer above
                // allows four bytes a pixel, 1280 * 4 = 5120 a row, so the screen's format must
                // not need more.
                image = XCreateImage(display_, DefaultVisual(display_, screen),
                                     static_cast<unsigned>(DefaultDepth(display_, screen)), ZPixmap,
                                     0, reinterpret_cast<char*>(pixels), kWidth, kHeight, 32, 0);
            }
        }
        // Started last, because Run reads the noise pictures without a lock.
        thread_ = std::thread([this] { Run(); });
    }
    // The thread must have ended before the pictures and the connection go, since Run uses both
    // until its last step.
    ~Animator() {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        for (XImage* image : noise_) {
            if (image)
                XDestroyImage(image);
        }
        if (display_)
            XCloseDisplay(display_);
    }
    bool ok() const { return display_ != nullptr; }

private:
    // From its start until the join, this thread is the only user of display_, so the connection
    // needs no locking.
    void Run() {
        const Window root = DefaultRootWindow(display_);
        GC gc = XCreateGC(display_, root, 0, nullptr);
        XSetForeground(display_, gc, 0x204080);
        XFillRectangle(display_, root, gc, 0, 0, kWidth, kHeight);
        for (unsigned step = 0; !stop_; ++step) {
            if (scene_ == Scene::kMovingBox) {
                // The box stays wholly on the screen: x is at most 1119, and 1119 + 160 = 1279. At
                // 7 pixels a step, x is back at 0 after 160 steps, while y needs 200, so the path
                // is long before it repeats.
                const int x = static_cast<int>(step * 7 % (kWidth - 160));
                const int y = static_cast<int>(step * 3 % (kHeight - 120));
                XSetForeground(display_, gc, 0x204080);
                // Painting the background again wipes out the box of the step before.
                XFillRectangle(display_, root, gc, 0, 0, kWidth, kHeight);
                XSetForeground(display_, gc, 0xF0C020 ^ (step * 0x010305));
                XFillRectangle(display_, root, gc, x, y, 160, 120);
            } else if (scene_ == Scene::kNoise) {
                // One of two noise pictures, shifted a little each time.
                XImage* image = noise_[step % 2];
                // Copies 1273 columns starting at column 0 to 6, so the source never runs past the
                // picture (6 + 1273 = 1279). Two pictures and seven shifts give 14 different steps
                // before the sequence repeats. The seven columns at the right edge keep the
                // background.
                XPutImage(display_, root, gc, image, static_cast<int>(step % 7), 0, 0, 0,
                          kWidth - 7, kHeight);
            } else {
                // Stripes whose colours all change: every tile changes every time.
                for (int band = 0; band < 16; ++band) {
                    // Step 1, band 1 gives 0x030507 + 0x112233 = 0x14273A; the mask cuts larger
                    // sums to 24 bits.
                    XSetForeground(display_, gc, (step * 0x030507 + band * 0x112233) & 0xFFFFFF);
                    // Each band is 45 rows plus one. The next band paints over the extra row, and
                    // the server clips the last one at the screen's edge.
                    XFillRectangle(display_, root, gc, 0, band * kHeight / 16, kWidth,
                                   kHeight / 16 + 1);
                }
            }
            // Waits until the server has handled the drawing, so requests cannot pile up and the
            // pause starts after the picture has changed.
            XSync(display_, False);
            std::this_thread::sleep_for(5ms);
        }
        XFreeGC(display_, gc);
    }

    Display* display_;
    Scene scene_;
    // Filled for Scene::kNoise only; null otherwise, which the destructor checks.
    XImage* noise_[2] = {nullptr, nullptr};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// frames counts what was received and pictures what was restored from it; bytes includes the frame
// headers. When failed is set, Print ignores the rest.
struct Figures {
    int frames = 0;
    int pictures = 0;
    uint64_t bytes = 0;
    double seconds = 0;
    bool failed = false;
};

// One stream for `seconds`: every frame read and restored.
Figures Stream(phone::PhoneClient& phone, uint8_t codec, uint32_t rate, int seconds) {
    Figures figures;
    phone::FeatureClient client(phone);
    std::string error;
    if (!client.Open(&error, phone::MakeScreenRequest(codec, kWidth, kHeight, rate))) {
        std::fprintf(stderr, "  %s\n", error.c_str());
        figures.failed = true;
        return figures;
    }
    phone::TileStreamDecoder tiles;
    phone::H264StreamDecoder h264;
    if (codec != 0 && !h264.Open(&error)) {
        figures.failed = true;
        return figures;
    }
    std::vector<uint8_t> body;
    const auto count_picture = [&](const phone::RgbPicture&) { ++figures.pictures; };
    // The first frame is left out: it carries the whole screen, and the encoder starts.
    bool first = true;
    Clock::time_point start = Clock::now();
    Clock::time_point deadline = start + std::chrono::seconds(seconds);
    while (Clock::now() < deadline) {
        // The short wait lets the deadline be checked even when no frame comes. A frame already
        // begun is still read to its end, so the run can last slightly longer than asked.
        if (!client.WaitReadable(100ms))
            continue;
        // Sized for the tile header but used for both kinds, so the H.264 header must not be
        // larger.
        uint8_t header[phone::kTileFrameHeaderSize];
        const size_t header_size =
            codec == 0 ? phone::kTileFrameHeaderSize : phone::kH264FrameHeaderSize;
        if (!client.ReceiveExactly(header, header_size)) {
            figures.failed = true;
            break;
        }
        // The body length is big-endian, at offset 8 of a tile header and at the start of an H.264
        // one: bytes 00 00 10 00 mean 4096.
        const uint32_t length = codec == 0 ? ReadBE32(header + 8) : ReadBE32(header);
        body.resize(length);
        if (!client.ReceiveExactly(body.data(), body.size())) {
            figures.failed = true;
            break;
        }
        bool restored = false;
        if (codec == 0) {
            restored =
                tiles.Apply(phone::ParseTileFrameHeader(header), body.data(), body.size(), &error);
            if (restored)
                ++figures.pictures;
        } else {
            // Pictures are counted in the callback, as the decoder decides when one comes out and
            // a frame need not match one picture.
            restored = h264.Decode(body.data(), body.size(), count_picture, &error);
        }
        // A frame that cannot be restored ends the run, because later frames build on the pictures
        // before them.
        if (!restored) {
            std::fprintf(stderr, "  %s\n", error.c_str());
            figures.failed = true;
            break;
        }
        // The first frame still had to pass through the decoder, as later ones depend on it.
        // Clearing the figures also removes its picture, and the full time starts from here. If no
        // first frame comes, the original deadline ends the loop with zero frames.
        if (first) {
            first = false;
            figures = {};
            start = Clock::now();
            deadline = start + std::chrono::seconds(seconds);
            continue;
        }
        ++figures.frames;
        figures.bytes += header_size + body.size();
    }
    figures.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    client.Close();
    return figures;
}

void Print(const char* mode, const char* scene, const char* rate, const Figures& f) {
    if (f.failed) {
        std::printf("  %-8s %-22s %-14s failed\n", mode, scene, rate);
        return;
    }
    // MB is 10^6 bytes and KiB is 1024: 300 frames of 102400 bytes in 5 s print 60.0 frames/s,
    // 6.14 MB/s and 100.0 KiB/frame. The size per frame is guarded against a run without frames.
    std::printf("  %-8s %-22s %-14s %7.1f frames/s %9.2f MB/s %9.1f KiB/frame\n", mode, scene, rate,
                f.frames / f.seconds, f.bytes / f.seconds / 1e6,
                f.frames ? f.bytes / 1024.0 / f.frames : 0.0);
}

int Main(int seconds) {
    X11TestSession server;
    if (!server.Start(kWidth, kHeight)) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    testing::HostProcess host;
    // Has to come before Start, so that the host process begins with the private screen as its
    // display.
    host.SetEnvironment("DISPLAY", server.display_name());
    if (!host.Start()) {
        std::fprintf(stderr, "the host did not start:\n%s", host.Log().c_str());
        return 1;
    }
    phone::PhoneClient phone(
        phone::PhoneOptions{MakeIpv4(127, 0, 0, 2), MakeIpv4(127, 0, 0, 1), host.PortBase()});
    std::string error;
    const uint8_t id[8] = {1, 1, 2, 3, 5, 8, 13, 21};
    auto answer =
        phone.Open(&error)
            ? phone.Ask(phone::MakeAdmissionRequest(id, "bench", "1.0", "bench", std::nullopt), 3s)
            : std::nullopt;
    // A single byte 6 is the answer that admits the phone; a failed Open or no answer within 3 s
    // ends here as well.
    if (!answer || answer->bytes != std::vector<uint8_t>{6}) {
        std::fprintf(stderr, "the phone was not admitted %s\n", error.c_str());
        return 1;
    }
    std::printf(
        "Screen stream of a %d x %d Xvfb screen to a phone on loopback, %d s a run "
        "(frames read and restored by the phone):\n",
        kWidth, kHeight, seconds);
    struct Run {
        const char* mode;
        uint8_t codec;
        uint32_t rate;
        const char* rate_text;
    };
    // 1000 frames/s is more than the animator can supply, since its 5 ms pause allows at most 200
    // changes a second; that run shows how far the host gets without a useful limit.
    const Run runs[] = {{"lzo", 0, 10, "10 frames/s"},
                        {"lzo", 0, 30, "30 frames/s"},
                        {"lzo", 0, 1000, "1000 frames/s"},
                        {"h264", 1, 4000000, "4 Mbit/s"}};
    for (const Scene scene : {Scene::kMovingBox, Scene::kWholeScreen, Scene::kNoise}) {
        // Lives for one scene: its destructor stops the drawing before the next scene's animator
        // begins.
        Animator animator(server.display_name(), scene);
        if (!animator.ok())
            return 1;
        const char* scene_text = scene == Scene::kMovingBox     ? "160x120 box moving"
                                 : scene == Scene::kWholeScreen ? "whole screen changing"
                                                                : "whole screen noise";
        for (const Run& run : runs) {
            Print(run.mode, scene_text, run.rate_text, Stream(phone, run.codec, run.rate, seconds));
            // The host ends the channel before the next request.
            std::this_thread::sleep_for(300ms);
        }
    }
    host.Stop();
    return 0;
}

}  // namespace
}  // namespace quivan

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 5;
    // atoi gives 0 for text that is no number, so that, zero and negative values all fall back to
    // 5 seconds.
    return quivan::Main(seconds > 0 ? seconds : 5);
}
