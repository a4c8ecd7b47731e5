// qrforge on Windows: the symbology tables come back from the module's "DAT" resources byte
// for byte as the generator wrote them, and the exported GenQRCode2Bitmap (qrforge.dll,
// loaded by name) draws the same picture as the encoder's own, which the Linux build reads
// back with a QR reader.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/regular_file.h"
#include "base/shared_library.h"
#include "platform/mono_bitmap.h"
#include "qrforge/qr_bitmap.h"
#include "qrforge/qr_symbol_layout.h"
#include "qrforge/qr_table_store.h"
#include "qrforge/qrforge_api.h"

namespace quivan::qr {
namespace {

// Walks every table id and, through SCOPED_TRACE, names the failing table, since the assertions
// alone show only sizes or a false result.
TEST(QrResourceTables, EveryTableEqualsTheGeneratedFile) {
    const std::filesystem::path dat = std::filesystem::path(QRFORGE_TABLE_DIR) / "dat";
    for (int id = kFirstTableId; id <= kLastTableId; ++id) {
        SCOPED_TRACE("table " + std::to_string(id));
        const auto expected = ReadWholeFile(dat / (std::to_string(id) + ".dat"));
        ASSERT_TRUE(expected.has_value());
        const std::span<const uint8_t> carried = FindSymbologyTable(id);
        // The sizes have to agree first: std::equal below takes no end for the second range and
        // would read past a shorter file.
        ASSERT_EQ(carried.size(), expected->size());
        EXPECT_TRUE(std::equal(carried.begin(), carried.end(), expected->begin()));
    }
    // The ids directly outside both ends of the range must give an empty span rather than a
    // neighbouring table.
    EXPECT_TRUE(FindSymbologyTable(kFirstTableId - 1).empty());
    EXPECT_TRUE(FindSymbologyTable(kLastTableId + 1).empty());
}

class QrBitmapExport : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here makes GoogleTest skip the test body, so no test calls through a
        // null generate_.
        ASSERT_TRUE(library_.Load(std::filesystem::path(QUIVAN_BIN_DIR) / "qrforge.dll"))
            << library_.Error();
        generate_ = library_.FindFunction<GenQRCode2BitmapFunction>(kGenQRCode2BitmapName);
        ASSERT_NE(generate_, nullptr);
    }

    // Pixel (x, y) is at index y * width + x, with no padding between rows.
    struct Picture {
        int width = 0;
        int height = 0;
        std::vector<uint32_t> pixels;  // 0x00RRGGBB, rows from the top
    };

    // The exported bitmap's size and pixels; the bitmap is deleted afterwards.
    std::optional<Picture> Generate(const std::string& text) {
        HBITMAP bitmap = generate_(reinterpret_cast<const uint8_t*>(text.data()),
                                   static_cast<int32_t>(text.size()));
        if (bitmap == nullptr)
            return std::nullopt;
        Picture picture;
        BITMAP facts{};
        // The checks in this helper are EXPECT_ ones because ASSERT_ needs a function returning
        // void; going on after a failure also lets the bitmap reach DeleteObject.
        EXPECT_NE(GetObjectW(bitmap, sizeof facts, &facts), 0);
        picture.width = facts.bmWidth;
        picture.height = facts.bmHeight;
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = picture.width;
        info.bmiHeader.biHeight = -picture.height;  // top-down rows
        info.bmiHeader.biPlanes = 1;
        // At 32 bits a pixel is one uint32_t and each row is already DWORD-aligned, so width *
        // height elements hold the whole picture, 10816 for 104 x 104.
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        picture.pixels.resize(static_cast<size_t>(picture.width) *
                              static_cast<size_t>(picture.height));
        HDC screen = GetDC(nullptr);
        // GetDIBits returns the number of rows copied, so anything but the full height is a
        // failure. The bitmap must not be selected into a device context during the call.
        EXPECT_EQ(GetDIBits(screen, bitmap, 0, static_cast<UINT>(picture.height),
                            picture.pixels.data(), &info, DIB_RGB_COLORS),
                  picture.height);
        ReleaseDC(nullptr, screen);
        // DeleteObject fails for a bitmap still selected into a device context, so this also
        // checks that the export deselected it.
        EXPECT_TRUE(DeleteObject(bitmap));
        return picture;
    }

    SharedLibrary library_;
    GenQRCode2BitmapFunction* generate_ = nullptr;
};

TEST_F(QrBitmapExport, PicturesMatchTheEncodersPixelForPixel) {
    const std::string address = "http://192.168.1.20:8451/QuivanPortable.apk";
    // Lengths 61, 62 and 63 straddle the last length drawn at 104 x 104; 0 and 1 cover the
    // shortest input and 500 a larger symbol.
    for (const std::string& text :
         {std::string(), std::string("A"), address, std::string(61, 'x'), std::string(62, '~'),
          std::string(63, 'q'), std::string(500, '7')}) {
        SCOPED_TRACE(std::to_string(text.size()) + " bytes");
        const auto picture = Generate(text);
        ASSERT_TRUE(picture.has_value());
        const auto expected = GenerateQrBitmap(reinterpret_cast<const uint8_t*>(text.data()),
                                               static_cast<int32_t>(text.size()));
        ASSERT_TRUE(expected);
        if (text.size() <= 62) {
            EXPECT_EQ(picture->width, 104);
            EXPECT_EQ(picture->height, 104);
        }
        // Equal sizes are a precondition of the loops, which run over the expected picture's size
        // but index the exported pixels.
        ASSERT_EQ(picture->width, expected->Width());
        ASSERT_EQ(picture->height, expected->Height());
        int differences = 0;
        for (int y = 0; y < expected->Height(); ++y) {
            for (int x = 0; x < expected->Width(); ++x) {
                const uint32_t want =
                    expected->At(x, y) == MonoBitmap::kBlack ? 0x000000u : 0xFFFFFFu;
                // The top byte of a 32-bit BI_RGB pixel carries no colour, so it is masked off
                // before comparing.
                const uint32_t got =
                    picture->pixels[static_cast<size_t>(y * picture->width + x)] & 0xFFFFFFu;
                // The counter advances only on a mismatch, and only the first five are reported; a
                // wholly wrong picture would otherwise add thousands of failures.
                if (got != want && ++differences <= 5) {
                    ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << got;
                }
            }
        }
    }
}

// A version 4 symbol has 4 * 4 + 17 = 33 modules a side. At 3 pixels each they take 99 of the 104
// pixels, which leaves 2 at the left and top and 3 at the right and bottom.
TEST_F(QrBitmapExport, ModuleGeometryOfVersion4) {
    const auto picture = Generate("http://10.0.0.2/");
    ASSERT_TRUE(picture.has_value());
    auto at = [&](int x, int y) {
        return picture->pixels[static_cast<size_t>(y * picture->width + x)] & 0xFFFFFFu;
    };
    // The top-left finder pattern's corner module covers pixels 2-4; the margins stay white.
    for (int i = 2; i <= 4; ++i)
        EXPECT_EQ(at(i, i), 0u);
    // The modules cover pixels 2 to 100, so 0, 1 and 101 to 103 must be white along the full
    // length of all four sides.
    for (int i = 0; i < 104; ++i) {
        for (int edge : {0, 1, 101, 102, 103}) {
            EXPECT_EQ(at(i, edge), 0xFFFFFFu);
            EXPECT_EQ(at(edge, i), 0xFFFFFFu);
        }
    }
}

// The largest symbol, version 40 at level L, holds 2953 bytes in byte mode, so 3000 fit at no
// level.
TEST_F(QrBitmapExport, InputNoVersionHoldsGivesNoBitmap) {
    EXPECT_FALSE(Generate(std::string(3000, 'z')).has_value());
}

}  // namespace
}  // namespace quivan::qr
