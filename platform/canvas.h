// Canvas: what the drawn windows paint with. Pictures are stretched into rectangles; text is
// laid out in a box (wrapped at words, top-aligned, clipped to the box) with a horizontal
// alignment, a colour and a font, and the canvas tells how much room the laid-out text took.
// Coordinates are window pixels as floats.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/mono_bitmap.h"

namespace quivan {

struct RectF {
    float x = 0;
    float y = 0;
    float w = 0;
    float h = 0;

    // Edges included, as the controls' hit tests count them.
    bool Contains(float px, float py) const {
        return px >= x && px <= x + w && py >= y && py <= y + h;
    }
    bool operator==(const RectF&) const = default;
};

// Font style bits, as GDI+ numbers them.
enum FontStyleBits : int {
    kFontRegular = 0,
    kFontBold = 1,
    kFontItalic = 2,
    kFontUnderline = 4,
    kFontStrikeout = 8,
};

enum class TextAlignment { kNear = 0, kCentre = 1, kFar = 2 };

struct FontSpec {
    // The family asked for, and the one to use when it is not installed; the adapter takes
    // its generic sans-serif family when neither is.
    std::u16string family;
    std::u16string fallback_family;
    int pixel_size = 12;
    int style = kFontRegular;  // FontStyleBits
};

// The room a text took when it was laid out in its box, before clipping: the width of its
// widest line and the height of its wrapped lines at the font's line height. Either may be
// larger than the box.
struct TextExtent {
    float width = 0;
    float height = 0;
};

struct TextFormat {
    FontSpec font;
    TextAlignment alignment = TextAlignment::kNear;
    uint32_t argb = 0xFF000000;
};

// A decoded picture. One that failed to load has size 0 x 0 and draws nothing.
class Picture {
public:
    virtual ~Picture() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
};

class Canvas {
public:
    virtual ~Canvas() = default;
    virtual void DrawPicture(const Picture& picture, const RectF& destination) = 0;
    // Lays the text out in the box, draws what falls inside it, and returns the laid-out size.
    virtual TextExtent DrawText(std::u16string_view text, const RectF& box,
                                const TextFormat& format) = 0;
    // The size DrawText would lay the text out in, without drawing.
    virtual TextExtent MeasureText(std::u16string_view text, const RectF& box,
                                   const TextFormat& format) = 0;
};

// The PNG pictures the windows use, by resource id, and pictures made from bitmaps.
class PictureSource {
public:
    virtual ~PictureSource() = default;
    // Never null: a missing or unreadable picture gives one that draws nothing.
    virtual std::unique_ptr<Picture> LoadPng(int resource_id) = 0;
    // A picture of the bitmap's size with its black and white pixels. Never null.
    virtual std::unique_ptr<Picture> FromBitmap(const MonoBitmap& bitmap) = 0;
};

}  // namespace quivan
