// The library's pictures against a real reader: the exported GenQRCode2Bitmap (loaded from
// qrforge.so by name) is written as PNG and read back with zbarimg, and its pixel geometry is
// checked module by module.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/png_writer.h"
#include "base/shared_library.h"
#include "platform/mono_bitmap.h"
#include "qrforge/qr_bitmap.h"
#include "qrforge/qr_symbol_layout.h"
#include "qrforge/qrcode.h"
#include "qrforge/qrforge_api.h"
#include "testing/commands.h"
#include "testing/temp_folder.h"

namespace quivan::qr {
namespace {

// Loads the library afresh for each test and reaches it only through the two exported functions.
// Pictures are locals of the test bodies, so they are released while library_ is still loaded and
// free_ still valid.
class QrReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(library_.Load(std::filesystem::path(QUIVAN_BIN_DIR) / "qrforge.so"))
            << library_.Error();
        generate_ = library_.FindFunction<GenQRCode2BitmapFunction>(kGenQRCode2BitmapName);
        free_ = library_.FindFunction<FreeQRCodeBitmapFunction>(kFreeQRCodeBitmapName);
        ASSERT_NE(generate_, nullptr);
        ASSERT_NE(free_, nullptr);
    }

    // A picture made inside the library goes back through the library's own release function, not
    // through delete in the test program. unique_ptr does not call this for a null picture.
    struct BitmapFree {
        FreeQRCodeBitmapFunction* free;
        void operator()(MonoBitmap* bitmap) const { free(bitmap); }
    };
    using Bitmap = std::unique_ptr<MonoBitmap, BitmapFree>;

    Bitmap Generate(const std::vector<uint8_t>& data) {
        return Bitmap(generate_(data.data(), static_cast<int32_t>(data.size())), BitmapFree{free_});
    }

    // What zbarimg reads from the picture, as raw bytes.
    std::string Read(const MonoBitmap& bitmap, const std::string& name) {
        const std::filesystem::path png = dir_ / (name + ".png");
        EXPECT_TRUE(
            WriteGreyPng(png, bitmap.Width(), bitmap.Height(), bitmap.Pixels(), bitmap.Stride()));
        // -Sdisable comes first to switch off all symbologies, then only QR is switched on again.
        // --raw leaves out the symbology prefix, and binary output keeps bytes such as 0x00 or
        // 0x80 from being converted as text. The quotes keep a path with spaces in one argument.
        const std::string command = "zbarimg --raw -q -Sdisable -Sqrcode.enable -Sbinary '" +
                                    png.string() + "' 2>/dev/null";
        return testing::CommandOutput(command);
    }

    SharedLibrary library_;
    GenQRCode2BitmapFunction* generate_ = nullptr;
    FreeQRCodeBitmapFunction* free_ = nullptr;
    testing::TempFolder folder_{"quivan-qrforge"};
    // Must stay below folder_: members are initialised in the order of declaration, and this one
    // reads the folder's path.
    const std::filesystem::path dir_ = folder_.Path();
};

std::vector<uint8_t> Pattern(int length, int first, int step) {
    std::vector<uint8_t> bytes(static_cast<std::size_t>(length));
    // The conversion to uint8_t wraps modulo 256, so falling sequences work too: first 0xFF with
    // step -1 ends at 0xC3 after 61 bytes.
    for (int i = 0; i < length; ++i)
        bytes[i] = static_cast<uint8_t>(first + i * step);
    return bytes;
}

std::string AsString(const std::vector<uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

TEST_F(QrReaderTest, ReaderDecodesTheSameBytes) {
    struct Case {
        std::vector<uint8_t> data;
        int version;
    };
    const std::string address = "http://192.168.1.20:8451/QuivanPortable.apk";
    // The lengths sit on both sides of the version limits at level M: 62 and 63 bytes for versions
    // 4 and 5, 84 and 85 for 5 and 6. The values cover control bytes and bytes above 0x7F, which a
    // reader could alter if it took them for text.
    const Case cases[] = {
        {Pattern(1, 0x41, 0), 4},
        {Pattern(17, 0x00, 1), 4},  // bytes 0x00-0x10
        {{address.begin(), address.end()}, 4},
        {Pattern(40, 0x80, 3), 4},
        {Pattern(61, 0xFF, -1), 4},  // bytes 0xFF down to 0xC3
        {Pattern(62, 0x11, 7), 4},
        {Pattern(63, 0x00, 4), 5},
        {Pattern(84, 0x01, 3), 5},  // 4-M's neighbour 5-M holds 84 bytes
        {Pattern(85, 0x02, 3), 6},
        {Pattern(100, 0x9C, 1), 6},  // bytes 0x9C-0xFF
        {Pattern(120, 0x00, 1), 7},  // bytes 0x00-0x77, with version information
        {Pattern(120, 0x88, 1), 7},  // bytes 0x88-0xFF
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.data.size()) + " bytes");
        const Bitmap bitmap = Generate(c.data);
        ASSERT_TRUE(bitmap);
        const int side = 3 * SymbolSide(c.version) + 5;
        EXPECT_EQ(bitmap->Width(), side);
        EXPECT_EQ(bitmap->Height(), side);
        EXPECT_EQ(Read(*bitmap, std::to_string(c.data.size())), AsString(c.data));
    }
}

TEST_F(QrReaderTest, PixelGeometryFollowsTheModules) {
    for (int length : {1, 62, 63}) {
        const std::vector<uint8_t> data = Pattern(length, 0x30, 5);
        const Bitmap bitmap = Generate(data);
        ASSERT_TRUE(bitmap);
        CQrcode encoder;
        // Repeats the version rule of GenerateQrBitmap, so that this encoder yields the same
        // modules as the library call. Level and mode keep the encoder's defaults.
        encoder.version = length <= 62 ? 4 : 0;
        int32_t n = 0;
        const ModuleMatrix symbol = encoder.Encode(data.data(), length, n);
        // The minimum of 104 pixels needs no mention here, as the smallest symbol in this test has
        // 33 modules: 3 x 33 + 5 = 104.
        const int side = 3 * n + 5;
        ASSERT_EQ(bitmap->Width(), side);
        for (int px = 0; px < side; ++px) {
            for (int py = 0; py < side; ++py) {
                // Integer division rounds towards zero, so pixels 0 and 1 also give module 0,
                // since -2 / 3 is 0. The tests px >= 2 and py >= 2 keep these margin pixels out.
                // At the far side pixel 101 gives module 33, which x < n rejects before At is
                // called.
                const int x = (px - 2) / 3, y = (py - 2) / 3;
                const bool inside = px >= 2 && py >= 2 && x < n && y < n;
                const uint8_t expected =
                    inside && symbol.At(x, y) ? MonoBitmap::kBlack : MonoBitmap::kWhite;
                ASSERT_EQ(bitmap->At(px, py), expected) << px << "," << py;
            }
        }
        if (length == 1) {
            // Module (0, 0) is the finder's dark corner: pixels 2-4; pixels 0-1 and 101-103 of
            // both axes stay white; module (32, 32) covers pixels 98-100.
            EXPECT_EQ(bitmap->At(2, 2), MonoBitmap::kBlack);
            EXPECT_EQ(bitmap->At(4, 4), MonoBitmap::kBlack);
            EXPECT_EQ(bitmap->At(1, 2), MonoBitmap::kWhite);
            EXPECT_EQ(bitmap->At(2, 1), MonoBitmap::kWhite);
            // This corner has no finder pattern, so its colour depends on the data and is taken
            // from the symbol.
            EXPECT_EQ(bitmap->At(100, 100),
                      symbol.At(32, 32) ? MonoBitmap::kBlack : MonoBitmap::kWhite);
            EXPECT_EQ(bitmap->At(101, 2), MonoBitmap::kWhite);
            EXPECT_EQ(bitmap->At(2, 101), MonoBitmap::kWhite);
            // The top-right finder's corner module (32, 0) is dark: pixels 98-100.
            EXPECT_EQ(bitmap->At(100, 2), MonoBitmap::kBlack);
            EXPECT_EQ(bitmap->At(101, 2), MonoBitmap::kWhite);
        }
    }
}

TEST_F(QrReaderTest, EmptyInputIsWhiteAndOverlongInputHasNoPicture) {
    const uint8_t byte = 'x';
    // The pointer is valid in both calls; the length alone decides that the input is empty. The
    // encoder then returns one light module, not an empty matrix, so a white picture comes back
    // instead of null.
    for (int32_t length : {0, -1}) {
        const Bitmap bitmap(generate_(&byte, length), BitmapFree{free_});
        ASSERT_TRUE(bitmap);
        ASSERT_EQ(bitmap->Width(), 104);
        ASSERT_EQ(bitmap->Height(), 104);
        for (int x = 0; x < 104; ++x)
            for (int y = 0; y < 104; ++y)
                ASSERT_EQ(bitmap->At(x, y), MonoBitmap::kWhite);
    }
    // 2331 bytes are the most that version 40-M holds.
    EXPECT_TRUE(Generate(Pattern(2331, 0, 1)));
    EXPECT_FALSE(Generate(Pattern(2332, 0, 1)));
    // The null picture above never reaches the release function, because unique_ptr skips its
    // deleter, so null is passed here directly.
    free_(nullptr);
}

// The encoder's other modes and levels, drawn the same way, read back too.
TEST_F(QrReaderTest, OtherModesAndLevelsDecode) {
    struct Case {
        char level;
        char mode;
        int version;
        std::string text;
    };
    const Case cases[] = {
        {'L', 'N', 1, "01234567890123456789012345678901234567"},
        {'H', 'A', 3, "HTTP://EXAMPLE.COM/QR $%*+-./:"},
        {'Q', 'A', 0, "ALPHANUMERIC TEXT OF SOME LENGTH 0123456789"},
        {'H', 'B', 12, "level H, version 12: several blocks of two lengths"},
        {'Q', 'N', 0, std::string(500, '7')},
        {'L', 'B', 0, std::string(1200, 'q')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.level) + c.mode + " " + c.text.substr(0, 20));
        // The encoder is used directly, because the exported function is tied to level M and byte
        // mode.
        CQrcode encoder;
        encoder.level = c.level;
        encoder.mode = c.mode;
        encoder.version = c.version;
        int32_t n = 0;
        const ModuleMatrix symbol = encoder.Encode(reinterpret_cast<const uint8_t*>(c.text.data()),
                                                   static_cast<int32_t>(c.text.size()), n);
        // Rules out both results without a symbol: side 0 when the text does not fit and side 1
        // for empty input.
        ASSERT_GT(n, 1);
        // A version 1 symbol has only 21 modules, so it covers pixels 2-64 of the 104 x 104
        // picture and the rest stays white.
        const std::unique_ptr<MonoBitmap> bitmap = DrawQrSymbol(symbol);
        EXPECT_EQ(Read(*bitmap, std::string(1, c.level) + c.mode), c.text);
    }
}

}  // namespace
}  // namespace quivan::qr
