// The X11 screen adapter against a real Xvfb server started for the tests.
#include <gtest/gtest.h>

#include "platform/linux/x11_screen.h"
#include "testing/x11_test_session.h"

// After GoogleTest: Xlib's macros (None, Bool) would break its headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <string>
#include <vector>

namespace quivan {
namespace {

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 720;

// A known picture on the root window: red top left, green top right, blue bottom left, and
// one-pixel black and white columns bottom right.
void DrawKnownPicture(Display* display) {
    const Window root = DefaultRootWindow(display);
    GC gc = XCreateGC(display, root, 0, nullptr);
    auto fill = [&](unsigned long rgb, int x, int y, int w, int h) {
        XSetForeground(display, gc, rgb);
        XFillRectangle(display, root, gc, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h));
    };
    const int half_w = kScreenWidth / 2, half_h = kScreenHeight / 2;
    fill(0xFF0000, 0, 0, half_w, half_h);
    fill(0x00FF00, half_w, 0, half_w, half_h);
    fill(0x0000FF, 0, half_h, half_w, half_h);
    for (int x = half_w; x < kScreenWidth; ++x) {
        fill(x % 2 ? 0xFFFFFF : 0x000000, x, half_h, 1, half_h);
    }
    XFreeGC(display, gc);
    XSync(display, False);
}

// A solid white 16 x 16 cursor on the root window with its hot spot at (4, 4), the pointer at
// (100, 500) over the blue quarter.
void ShowKnownCursor(Display* display) {
    const Window root = DefaultRootWindow(display);
    Pixmap bits = XCreatePixmap(display, root, 16, 16, 1);
    GC gc = XCreateGC(display, bits, 0, nullptr);
    XSetForeground(display, gc, 1);
    XFillRectangle(display, bits, gc, 0, 0, 16, 16);
    XColor white{}, black{};
    white.red = white.green = white.blue = 0xFFFF;
    white.flags = black.flags = DoRed | DoGreen | DoBlue;
    Cursor cursor = XCreatePixmapCursor(display, bits, bits, &white, &black, 4, 4);
    XDefineCursor(display, root, cursor);
    XWarpPointer(display, None, root, 0, 0, 0, 0, 100, 500);
    XFreeGC(display, gc);
    XFreePixmap(display, bits);
    XSync(display, False);
}

struct Bgr {
    int blue, green, red;
};

class X11ScreenTest : public ::testing::TestWithParam<X11Screen::Transfer> {
protected:
    static void SetUpTestSuite() {
        server_ = new X11TestSession();
        ASSERT_TRUE(server_->Start(kScreenWidth, kScreenHeight)) << "Xvfb did not start";
        painter_ = XOpenDisplay(server_->display_name().c_str());
        ASSERT_NE(painter_, nullptr);
        DrawKnownPicture(painter_);
        ShowKnownCursor(painter_);
    }
    static void TearDownTestSuite() {
        if (painter_)
            XCloseDisplay(painter_);
        painter_ = nullptr;
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override {
        ASSERT_NE(painter_, nullptr);
        screen_ = std::make_unique<X11Screen>(server_->display_name(), GetParam());
        ASSERT_TRUE(screen_->IsOpen());
    }

    // The pixel at picture column x, picture row y (0 = top) of a bottom-up image.
    static Bgr PixelAt(const std::vector<uint8_t>& pixels, const BgrImage& image, int x, int y) {
        const uint8_t* p =
            pixels.data() + static_cast<size_t>(image.height - 1 - y) * image.stride + 3 * x;
        return {p[0], p[1], p[2]};
    }

    static X11TestSession* server_;
    static Display* painter_;
    std::unique_ptr<X11Screen> screen_;
};

X11TestSession* X11ScreenTest::server_ = nullptr;
Display* X11ScreenTest::painter_ = nullptr;

#define EXPECT_COLOUR(actual, b, g, r, tolerance)        \
    do {                                                 \
        const Bgr got = (actual);                        \
        EXPECT_NEAR(got.blue, b, tolerance) << #actual;  \
        EXPECT_NEAR(got.green, g, tolerance) << #actual; \
        EXPECT_NEAR(got.red, r, tolerance) << #actual;   \
    } while (0)

TEST_P(X11ScreenTest, ReportsTheScreenSizeAndTheTransfer) {
    EXPECT_EQ(screen_->PrimaryScreenSize(), (ScreenSize{kScreenWidth, kScreenHeight}));
    std::vector<uint8_t> pixels(kScreenWidth * kScreenHeight * 3);
    ASSERT_TRUE(
        screen_->CopyScreen({pixels.data(), kScreenWidth, kScreenHeight, kScreenWidth * 3}));
    EXPECT_EQ(screen_->UsesSharedMemory(),
              GetParam() == X11Screen::Transfer::kSharedMemoryWhereOffered)
        << "Xvfb offers MIT-SHM";
}

// Exact colours, the top of the screen in the last rows of memory, blue-green-red bytes.
TEST_P(X11ScreenTest, FullSizeCopyIsBottomUpBgr) {
    const int stride = kScreenWidth * 3;
    std::vector<uint8_t> pixels(static_cast<size_t>(stride) * kScreenHeight, 0x77);
    const BgrImage image{pixels.data(), kScreenWidth, kScreenHeight, stride};
    ASSERT_TRUE(screen_->CopyScreen(image));
    EXPECT_COLOUR(PixelAt(pixels, image, 0, 0), 0, 0, 255, 0);
    EXPECT_COLOUR(PixelAt(pixels, image, 639, 359), 0, 0, 255, 0);
    EXPECT_COLOUR(PixelAt(pixels, image, 640, 0), 0, 255, 0, 0);
    EXPECT_COLOUR(PixelAt(pixels, image, 0, 360), 255, 0, 0, 0);
    EXPECT_COLOUR(PixelAt(pixels, image, 640, 719), 0, 0, 0, 0);
    EXPECT_COLOUR(PixelAt(pixels, image, 641, 719), 255, 255, 255, 0);
    EXPECT_EQ(pixels[0], 255) << "memory starts with the bottom left pixel: blue";
    EXPECT_EQ(pixels[2], 0);
}

TEST_P(X11ScreenTest, StretchAveragesIntoAnyBottomUpSize) {
    struct Size {
        int width, height;
    };
    for (const Size size : {Size{64, 36}, Size{333, 187}, Size{1280, 720}}) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        const int stride = (size.width * 3 + 3) & ~3;
        std::vector<uint8_t> pixels(static_cast<size_t>(stride) * size.height + 16, 0x77);
        const BgrImage image{pixels.data(), size.width, size.height, stride};
        ASSERT_TRUE(screen_->StretchScreen(image));
        const int w = size.width, h = size.height;
        EXPECT_COLOUR(PixelAt(pixels, image, w / 4, h / 4), 0, 0, 255, 6);
        EXPECT_COLOUR(PixelAt(pixels, image, 3 * w / 4, h / 4), 0, 255, 0, 6);
        EXPECT_COLOUR(PixelAt(pixels, image, w / 4, 3 * h / 4), 255, 0, 0, 6);
        EXPECT_COLOUR(PixelAt(pixels, image, 0, 0), 0, 0, 255, 6);
        if (w < kScreenWidth) {
            // Area averaging of the one-pixel columns: grey, neither black nor white.
            EXPECT_COLOUR(PixelAt(pixels, image, 3 * w / 4, 3 * h / 4), 128, 128, 128, 16);
        }
        for (size_t i = static_cast<size_t>(stride) * h; i < pixels.size(); ++i) {
            ASSERT_EQ(pixels[i], 0x77) << "written past the image";
        }
    }
}

TEST_P(X11ScreenTest, RefusesPicturesThatDoNotMatch) {
    std::vector<uint8_t> pixels(640 * 360 * 3);
    EXPECT_FALSE(screen_->CopyScreen({pixels.data(), 640, 360, 640 * 3})) << "not the screen size";
    EXPECT_FALSE(screen_->StretchScreen({pixels.data(), 640, 360, 640 * 3 - 1}))
        << "stride below the row";
    EXPECT_FALSE(screen_->StretchScreen({nullptr, 640, 360, 640 * 3}));
    EXPECT_FALSE(screen_->StretchScreen({pixels.data(), 0, 360, 640 * 3}));
}

TEST_P(X11ScreenTest, CursorIsReadAndDrawnAtTheScaledPlaceAndSize) {
    CursorPicture cursor;
    ASSERT_TRUE(screen_->ReadCursor(cursor));
    EXPECT_EQ(cursor.x, 100);
    EXPECT_EQ(cursor.y, 500);
    EXPECT_EQ(cursor.hot_x, 4);
    EXPECT_EQ(cursor.hot_y, 4);
    ASSERT_EQ(cursor.width, 16);
    ASSERT_EQ(cursor.height, 16);
    ASSERT_EQ(cursor.argb.size(), 256u);
    EXPECT_EQ(cursor.argb[0], 0xFFFFFFFFu);

    // Half size: the 16 x 16 cursor becomes 8 x 8 with its corner at ((100 - 4) / 2, (500 - 4) /
    // 2).
    const int w = 640, h = 360, stride = w * 3;
    std::vector<uint8_t> pixels(static_cast<size_t>(stride) * h);
    const BgrImage image{pixels.data(), w, h, stride};
    ASSERT_TRUE(screen_->StretchScreen(image));
    EXPECT_COLOUR(PixelAt(pixels, image, 50, 250), 255, 0, 0, 6);  // the capture has no cursor
    ASSERT_TRUE(screen_->DrawCursor(image));
    EXPECT_COLOUR(PixelAt(pixels, image, 48, 248), 255, 255, 255, 0);
    EXPECT_COLOUR(PixelAt(pixels, image, 55, 255), 255, 255, 255, 0);
    EXPECT_COLOUR(PixelAt(pixels, image, 47, 250), 255, 0, 0, 6);
    EXPECT_COLOUR(PixelAt(pixels, image, 56, 250), 255, 0, 0, 6);
    EXPECT_COLOUR(PixelAt(pixels, image, 50, 256), 255, 0, 0, 6);
}

INSTANTIATE_TEST_SUITE_P(Transfers, X11ScreenTest,
                         ::testing::Values(X11Screen::Transfer::kSharedMemoryWhereOffered,
                                           X11Screen::Transfer::kGetImage),
                         [](const auto& info) {
                             return info.param == X11Screen::Transfer::kGetImage
                                        ? std::string("GetImage")
                                        : std::string("SharedMemory");
                         });

TEST(X11ScreenWithoutDisplay, EveryOperationFails) {
    X11Screen screen(":99999");
    EXPECT_FALSE(screen.IsOpen());
    EXPECT_EQ(screen.PrimaryScreenSize(), (ScreenSize{}));
    std::vector<uint8_t> pixels(16 * 16 * 3);
    EXPECT_FALSE(screen.StretchScreen({pixels.data(), 16, 16, 48}));
    CursorPicture cursor;
    EXPECT_FALSE(screen.ReadCursor(cursor));
}

// Translucent cursor pixels blend with what is below; clipping at the picture's edges.
TEST(DrawCursorPicture, BlendsByAlphaAndClips) {
    CursorPicture cursor;
    cursor.x = 0;
    cursor.y = 0;
    cursor.width = 2;
    cursor.height = 2;
    cursor.argb = {0x80800000, 0xFF00FF00, 0x00000000, 0xFFFFFFFF};  // premultiplied red at 1/2
    std::vector<uint8_t> pixels(4 * 4 * 3, 0);
    for (size_t i = 0; i < pixels.size(); i += 3)
        pixels[i] = 200;  // blue
    const BgrImage image{pixels.data(), 4, 4, 12};
    DrawCursorPicture(cursor, {4, 4}, image);
    const uint8_t* top_left = pixels.data() + 3 * 12;  // picture row 0 is the last row
    EXPECT_EQ(top_left[0], 100);                       // blue halved
    EXPECT_EQ(top_left[2], 128);
    EXPECT_EQ(top_left[3 + 1], 255);  // opaque green
    const uint8_t* second = pixels.data() + 2 * 12;
    EXPECT_EQ(second[0], 200);  // transparent: unchanged
    EXPECT_EQ(second[3], 255);

    cursor.x = 3;
    cursor.y = 3;  // only its top left pixel is inside, at the bottom right corner
    DrawCursorPicture(cursor, {4, 4}, image);
    EXPECT_EQ(pixels[9], 100) << "the visible part is drawn";
    EXPECT_EQ(pixels[11], 128);
}

}  // namespace
}  // namespace quivan
