// Plays the host's part through the real shared objects and watches the real glview on a
// virtual display of its own.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "platform/linux/posix_shared_objects.h"
#include "protocol/video_bridge_layout.h"
#include "testing/child_process.h"
#include "testing/x11_screenshot.h"
#include "testing/x11_test_session.h"

#if defined(__SANITIZE_ADDRESS__)
#define QUIVAN_TEST_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUIVAN_TEST_UNDER_ASAN 1
#endif
#endif

namespace quivan::glview {
namespace {

using namespace std::chrono_literals;

constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;

constexpr RgbPixel kRed{255, 0, 0};
constexpr RgbPixel kGreen{0, 255, 0};
constexpr RgbPixel kBlue{0, 0, 255};
constexpr RgbPixel kWhite{255, 255, 255};
constexpr RgbPixel kBlack{0, 0, 0};
// Written into the row tails and rows the picture does not cover; never to be seen.
constexpr RgbPixel kPadding{255, 0, 255};

bool Near(RgbPixel a, RgbPixel b) {
    auto close = [](int x, int y) { return x - y <= 24 && y - x <= 24; };
    return close(a.red, b.red) && close(a.green, b.green) && close(a.blue, b.blue);
}

std::string Text(RgbPixel p) {
    return "(" + std::to_string(p.red) + "," + std::to_string(p.green) + "," +
           std::to_string(p.blue) + ")";
}

// The host's side of the bridge, made with the real adapter and the real names.
struct HostObjects {
    std::unique_ptr<SharedMemory> picture;
    std::unique_ptr<SharedMemory> commands;
    std::unique_ptr<NamedEvent> event;

    bool Create(std::string* why) {
        PosixSharedObjects objects;
        picture = objects.CreateSharedMemory(kVideoPictureAreaName, kVideoPictureAreaSize, why);
        commands =
            objects.CreateSharedMemory(kRendererCommandAreaName, kRendererCommandAreaSize, why);
        event = objects.CreateNamedEvent(kRendererCommandEventName, why);
        return picture && commands && event;
    }

    // Quadrants red (top left), green (top right), blue (bottom left), white (bottom right),
    // rows 3 x P bytes apart, everything outside the picture in the padding colour.
    void WriteQuadrantPicture(uint32_t width, uint32_t height) {
        size_t row_bytes = VideoPictureRowBytes(width);
        uint8_t* area = picture->Data();
        for (size_t offset = 0; offset + 3 <= picture->Size(); offset += 3) {
            area[offset] = kPadding.red;
            area[offset + 1] = kPadding.green;
            area[offset + 2] = kPadding.blue;
        }
        for (uint32_t y = 0; y < height; ++y) {
            for (uint32_t x = 0; x < width; ++x) {
                bool right = x >= width / 2;
                bool bottom = y >= height / 2;
                RgbPixel colour = bottom ? (right ? kWhite : kBlue) : (right ? kGreen : kRed);
                uint8_t* pixel = area + y * row_bytes + x * 3;
                pixel[0] = colour.red;
                pixel[1] = colour.green;
                pixel[2] = colour.blue;
            }
        }
    }

    void SendSize(uint32_t width, uint32_t height) {
        ASSERT_TRUE(WritePictureSizeCommand(commands->Data(), width, height));
        event->Set();
    }
    void SendControl(uint8_t value) {
        ASSERT_TRUE(WriteControlCommand(commands->Data(), value));
        event->Set();
    }
    void SendQuit() {
        WriteQuitCommand(commands->Data());
        event->Set();
    }
};

// Where a point of the picture, given as fractions across and down it, lands on the screen.
using Placement = std::function<void(double fx, double fy, int* x, int* y)>;

// Hand-worked layouts on the 1920 x 1080 screen.
// 800 x 600 upright: scale 1080 / 600 = 1.8, 1440 x 1080 at x 240.
const Placement kUpright800 = [](double fx, double fy, int* x, int* y) {
    *x = static_cast<int>(240 + fx * 1440);
    *y = static_cast<int>(fy * 1080);
};
// On its side: scale 1080 / 800 = 1.35, 810 x 1080 at x 555. Turned by +90 degrees (counter-
// clockwise on the screen) the picture's top edge becomes its left edge.
const Placement kPlus90_800 = [](double fx, double fy, int* x, int* y) {
    *x = static_cast<int>(555 + fy * 810);
    *y = static_cast<int>((1 - fx) * 1080);
};
const Placement kMinus90_800 = [](double fx, double fy, int* x, int* y) {
    *x = static_cast<int>(555 + (1 - fy) * 810);
    *y = static_cast<int>(fx * 1080);
};
// 1920 x 1080 fills the screen.
const Placement kFull = [](double fx, double fy, int* x, int* y) {
    *x = static_cast<int>(fx * 1920);
    *y = static_cast<int>(fy * 1080);
};

struct Probe {
    int x, y;
    RgbPixel expected;
};

// The quadrants' centres and a point near each outer corner of the picture.
std::vector<Probe> QuadrantProbes(const Placement& place) {
    struct Point {
        double fx, fy;
        RgbPixel colour;
    };
    const Point points[] = {
        {0.25, 0.25, kRed}, {0.75, 0.25, kGreen}, {0.25, 0.75, kBlue}, {0.75, 0.75, kWhite},
        {0.03, 0.03, kRed}, {0.97, 0.03, kGreen}, {0.03, 0.97, kBlue}, {0.97, 0.97, kWhite},
    };
    std::vector<Probe> probes;
    for (const Point& point : points) {
        Probe probe{0, 0, point.colour};
        place(point.fx, point.fy, &probe.x, &probe.y);
        probes.push_back(probe);
    }
    return probes;
}

// Empty when the screenshot shows every probe's colour and no padding anywhere.
std::string Mismatches(const Screenshot& shot, const std::vector<Probe>& probes) {
    if (shot.width != kScreenWidth || shot.height != kScreenHeight)
        return "no screenshot";
    std::ostringstream out;
    for (const Probe& probe : probes) {
        RgbPixel seen = shot.At(probe.x, probe.y);
        if (!Near(seen, probe.expected)) {
            out << "at " << probe.x << "," << probe.y << " saw " << Text(seen) << " wanted "
                << Text(probe.expected) << "; ";
        }
    }
    int padding = 0;
    for (const RgbPixel& pixel : shot.pixels)
        padding += Near(pixel, kPadding) ? 1 : 0;
    if (padding > 0)
        out << padding << " pixels show the padding beyond the picture";
    return out.str();
}

class GlviewOnXvfb : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(xvfb_.Start(kScreenWidth, kScreenHeight)) << "Xvfb did not start";
    }

    void StartGlview() {
        std::vector<std::string> environment = {"DISPLAY=" + xvfb_.display_name()};
#if defined(QUIVAN_TEST_UNDER_ASAN)
        // Mesa's software driver leaks its drawing buffers when the display closes, and it is
        // unloaded before the leak check, so no suppression can name it.
        environment.push_back("ASAN_OPTIONS=detect_leaks=0");
#endif
        std::string why;
        testing::ChildProcess::Options options;
        options.environment = testing::ChildEnvironment(environment);
        ASSERT_TRUE(glview_.Start({std::string(QUIVAN_BIN_DIR) + "/glview"}, options, &why)) << why;
    }

    // Waits, boundedly, until the screen shows what the probes expect.
    void ExpectScreen(const std::vector<Probe>& probes, const char* what) {
        std::string last;
        auto deadline = std::chrono::steady_clock::now() + 15s;
        while (std::chrono::steady_clock::now() < deadline) {
            last = Mismatches(CaptureScreen(xvfb_.display_name()), probes);
            if (last.empty())
                return;
            if (!glview_.IsRunning())
                break;
            std::this_thread::sleep_for(50ms);
        }
        FAIL() << what << ": " << last << "\nglview said:\n" << glview_.Output();
    }

    void ExpectFullScreenWindow() {
        auto deadline = std::chrono::steady_clock::now() + 15s;
        std::string seen;
        while (std::chrono::steady_clock::now() < deadline) {
            seen.clear();
            for (const WindowInfo& window : MappedTopLevelWindows(xvfb_.display_name())) {
                if (window.title == "Screen Render" && window.x == 0 && window.y == 0 &&
                    window.width == kScreenWidth && window.height == kScreenHeight) {
                    return;
                }
                seen += "\"" + window.title + "\" at " + std::to_string(window.x) + "," +
                        std::to_string(window.y) + " " + std::to_string(window.width) + "x" +
                        std::to_string(window.height) + "; ";
            }
            std::this_thread::sleep_for(50ms);
        }
        FAIL() << "no full-screen \"Screen Render\" window; saw " << seen << "\n"
               << glview_.Output();
    }

    void ExpectExitCode(int code) {
        std::optional<int> exit_code = glview_.WaitForExit(15s);
        ASSERT_TRUE(exit_code.has_value()) << "glview did not end\n" << glview_.Output();
        EXPECT_EQ(*exit_code, code) << glview_.Output();
    }

    X11TestSession xvfb_;
    HostObjects host_;
    testing::ChildProcess glview_;
};

TEST_F(GlviewOnXvfb, ShowsThePictureLetterboxedTurnsItAndEndsOnQuit) {
    std::string why;
    ASSERT_TRUE(host_.Create(&why)) << why;
    host_.WriteQuadrantPicture(800, 600);
    host_.SendSize(800, 600);
    StartGlview();
    ExpectFullScreenWindow();

    std::vector<Probe> upright = QuadrantProbes(kUpright800);
    upright.push_back({120, 540, kBlack});
    upright.push_back({1800, 540, kBlack});
    ExpectScreen(upright, "upright 800 x 600");

    std::vector<Probe> bars_on_side = {{300, 540, kBlack}, {1600, 540, kBlack}};
    std::vector<Probe> plus90 = QuadrantProbes(kPlus90_800);
    plus90.insert(plus90.end(), bars_on_side.begin(), bars_on_side.end());
    host_.SendControl(kControlRotatePlus90);
    ExpectScreen(plus90, "turned by +90 degrees");

    std::vector<Probe> minus90 = QuadrantProbes(kMinus90_800);
    minus90.insert(minus90.end(), bars_on_side.begin(), bars_on_side.end());
    host_.SendControl(kControlRotateMinus90);
    ExpectScreen(minus90, "turned by -90 degrees");

    host_.SendControl(kControlUpright);
    ExpectScreen(upright, "upright again");

    host_.SendQuit();
    ExpectExitCode(0);
}

TEST_F(GlviewOnXvfb, DrawsOnlyWhatTheAreaHoldsAndQuitSurvivesLaterCommands) {
    std::string why;
    ASSERT_TRUE(host_.Create(&why)) << why;
    // 3 x 2048 x 2048 texels exceed the area, but the 1080 rows of 6144 bytes fit.
    host_.WriteQuadrantPicture(1920, 1080);
    host_.SendSize(1920, 1080);
    StartGlview();
    ExpectScreen(QuadrantProbes(kFull), "1920 x 1080 from the rows that fit");

    // 4096 rows of 12288 bytes cannot be in the area: the picture is not drawn.
    host_.SendSize(4096, 4096);
    ExpectScreen({{480, 270, kBlack}, {1440, 270, kBlack}, {480, 810, kBlack}, {1440, 810, kBlack}},
                 "a picture larger than the area is skipped");
    ASSERT_TRUE(glview_.IsRunning()) << glview_.Output();

    WriteQuitCommand(host_.commands->Data());
    // Commands arriving after the quit do not replace it.
    EXPECT_FALSE(WriteControlCommand(host_.commands->Data(), kControlRotatePlus90));
    EXPECT_FALSE(WritePictureSizeCommand(host_.commands->Data(), 640, 400));
    host_.event->Set();
    ExpectExitCode(0);
}

TEST_F(GlviewOnXvfb, WithoutTheHostsObjectsExitsWithAReason) {
    {
        // Creating and releasing them leaves none behind, stale or not.
        HostObjects gone;
        std::string why;
        ASSERT_TRUE(gone.Create(&why)) << why;
    }
    StartGlview();
    std::optional<int> exit_code = glview_.WaitForExit(15s);
    ASSERT_TRUE(exit_code.has_value()) << glview_.Output();
    EXPECT_NE(*exit_code, 0);
    EXPECT_NE(glview_.Output().find(kVideoPictureAreaName), std::string::npos) << glview_.Output();
    EXPECT_TRUE(MappedTopLevelWindows(xvfb_.display_name()).empty());
}

}  // namespace
}  // namespace quivan::glview
