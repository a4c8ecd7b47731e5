// ScreenPort for tests: serves the picture the test sets and counts what it was asked.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/screen.h"

namespace quivan {

class FakeScreen : public ScreenPort {
public:
    // The screen's picture: width x height pixels, top row first, 3 bytes each (blue, green,
    // red) with no padding.
    void SetPicture(int width, int height, std::vector<uint8_t> bgr_top_down);
    // Fills the whole screen with one colour.
    void Fill(int width, int height, uint8_t blue, uint8_t green, uint8_t red);
    // The cursor that ReadCursor and DrawCursor show; hidden when not set.
    void SetCursor(const CursorPicture& cursor);
    void HideCursor();
    // Makes every capture fail (a lost display).
    bool fail_captures = false;

    ScreenSize PrimaryScreenSize() override;
    bool StretchScreen(const BgrImage& image) override;
    bool CopyScreen(const BgrImage& image) override;
    bool ReadCursor(CursorPicture& cursor) override;
    bool DrawCursor(const BgrImage& image) override;

    int stretch_count = 0;
    int copy_count = 0;
    int draw_cursor_count = 0;

private:
    void Render(const BgrImage& image) const;

    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> picture_;
    bool cursor_shown_ = false;
    CursorPicture cursor_;
};

}  // namespace quivan
