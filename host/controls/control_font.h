// The font family of the drawn controls follows the user-interface language, and every
// control's font is bold on systems older than Windows Vista.
#pragma once

#include "host/language/ui_language.h"
#include "platform/canvas.h"

namespace quivan {

struct ControlFonts {
    UiLanguage language = UiLanguage::kEnglish;
    bool pre_vista = false;

    // "Verdana", "微软雅黑" or "微軟正黑體" by language (with a packaged family in their
    // place where they are not installed), the size in pixels, the style asked for (bold on a
    // pre-Vista system).
    FontSpec Font(int pixel_size, int style = kFontRegular) const;
};

}  // namespace quivan
