// For rendering tests: a canvas that passes every drawing on to the real one and keeps each
// text whose laid-out size does not fit its box, or runs past the window's edges (a box may
// reach beyond the window; the window clips what the box would still show).
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "base/utf16.h"
#include "platform/canvas.h"

namespace quivan {

class TextFitCanvas : public Canvas {
public:
    struct Misfit {
        std::u16string text;
        RectF box;          // the box the text was given, within the window
        TextExtent extent;  // what it took
    };

    TextFitCanvas(Canvas& canvas, float window_width, float window_height)
        : canvas_(canvas), window_width_(window_width), window_height_(window_height) {}

    void DrawPicture(const Picture& picture, const RectF& destination) override {
        canvas_.DrawPicture(picture, destination);
    }
    TextExtent DrawText(std::u16string_view text, const RectF& box,
                        const TextFormat& format) override {
        const TextExtent extent = canvas_.DrawText(text, box, format);
        ++texts_;
        const float left = std::max(box.x, 0.0f);
        const float top = std::max(box.y, 0.0f);
        const RectF room{left, top, std::min(box.x + box.w, window_width_) - left,
                         std::min(box.y + box.h, window_height_) - top};
        // Laid-out sizes are fractions of a pixel; a hundredth is rounding.
        constexpr float kRounding = 0.01f;
        if (extent.width > room.w + kRounding || extent.height > room.h + kRounding)
            misfits_.push_back({std::u16string(text), room, extent});
        return extent;
    }

    TextExtent MeasureText(std::u16string_view text, const RectF& box,
                           const TextFormat& format) override {
        return canvas_.MeasureText(text, box, format);
    }

    int Texts() const { return texts_; }
    const std::vector<Misfit>& Misfits() const { return misfits_; }
    // One line per misfit, for a test's failure message.
    std::string Describe() const {
        std::string lines;
        for (const Misfit& misfit : misfits_) {
            lines += "\"" + Utf16ToUtf8(misfit.text) + "\" takes " +
                     std::to_string(misfit.extent.width) + " x " +
                     std::to_string(misfit.extent.height) + " in a box of " +
                     std::to_string(misfit.box.w) + " x " + std::to_string(misfit.box.h) + " at " +
                     std::to_string(misfit.box.x) + ", " + std::to_string(misfit.box.y) + "\n";
        }
        return lines;
    }

private:
    Canvas& canvas_;
    float window_width_;
    float window_height_;
    int texts_ = 0;
    std::vector<Misfit> misfits_;
};

}  // namespace quivan
