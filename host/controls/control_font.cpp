/*
 * Builds a font description from the language and system flag held in ControlFonts.
 */
#include "host/controls/control_font.h"

namespace quivan {

FontSpec ControlFonts::Font(int pixel_size, int style) const {
    FontSpec font;
    // There is no default case: a new language needs one here, or both family names stay as
    // FontSpec sets them.
    switch (language) {
        case UiLanguage::kSimplifiedChinese:
            font.family = u"微软雅黑";
            font.fallback_family = u"Noto Sans CJK SC";
            break;
        case UiLanguage::kTraditionalChinese:
            font.family = u"微軟正黑體";
            font.fallback_family = u"Noto Sans CJK TC";
            break;
        case UiLanguage::kEnglish:
            font.family = u"Verdana";
            font.fallback_family = u"DejaVu Sans";
            break;
    }
    font.pixel_size = pixel_size;
    // Bold is added to the requested style, so its other flags are kept.
    font.style = pre_vista ? (style | kFontBold) : style;
    return font;
}

}  // namespace quivan
