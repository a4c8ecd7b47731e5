/*
 * Tests the path from environment to locale name to Windows id, and the choice of UI language from
 * an id. The cases are tables of inputs and expected ids, and the environment is a map handed in
 * through the reader, so the variables of the process running the tests play no part.
 */
#include "host/language/ui_language.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace quivan {
namespace {

TEST(UiLanguage, ThreeWayChoiceByWholeId) {
    EXPECT_EQ(ChooseUiLanguage(0x0404), UiLanguage::kTraditionalChinese);
    EXPECT_EQ(ChooseUiLanguage(0x7C04), UiLanguage::kTraditionalChinese);
    EXPECT_EQ(ChooseUiLanguage(0x0804), UiLanguage::kSimplifiedChinese);
    // The first four share their low ten bits with the Chinese ids above, so a choice by primary
    // language alone would fail.
    for (uint16_t id : {0x0C04, 0x1004, 0x1404, 0x0004, 0x0409, 0x0407, 0x0000}) {
        EXPECT_EQ(ChooseUiLanguage(id), UiLanguage::kEnglish) << id;
    }
}

// The rows cover both tables and the fallback: de_AT is a listed territory, ja_JP falls back to
// its language, and xx_YY is in neither table. The row zh-tw checks the hyphen and the change of
// case together.
TEST(UiLanguage, LocaleNamesGiveTheirWindowsId) {
    struct Case {
        const char* locale;
        uint16_t id;
    } cases[] = {
        {"zh_CN.UTF-8", 0x0804},
        {"zh_CN", 0x0804},
        {"zh_TW.UTF-8", 0x0404},
        {"zh_HK.UTF-8", 0x0404},
        {"zh_TW.Big5", 0x0404},
        {"zh_SG.UTF-8", 0x1004},
        {"zh-tw", 0x0404},
        {"en_US.UTF-8", 0x0409},
        {"en_GB.UTF-8", 0x0809},
        {"de_DE.UTF-8", 0x0407},
        {"de_AT@euro", 0x0C07},
        {"fr_CA", 0x0C0C},
        {"ja_JP.eucJP", 0x0411},
        {"ru", 0x0419},
        {"pt_BR.UTF-8", 0x0416},
        {"C", 0x0409},
        {"C.UTF-8", 0x0409},
        {"POSIX", 0x0409},
        {"", 0x0409},
        {"xx_YY", 0x0409},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UiLanguageIdFromLocale(c.locale), c.id) << c.locale;
}

TEST(UiLanguage, EnvironmentIsReadInLocaleOrder) {
    struct Case {
        // A name left out of the map is unset, which differs from one set to an empty string; both
        // must be passed over.
        std::map<std::string, std::string> environment;
        uint16_t id;
    } cases[] = {
        {{{"LANGUAGE", "zh_TW:zh_CN"}, {"LC_ALL", "zh_CN.UTF-8"}}, 0x0404},
        {{{"LANGUAGE", ""}, {"LC_ALL", "zh_CN.UTF-8"}, {"LANG", "en_US"}}, 0x0804},
        {{{"LANGUAGE", ":"}, {"LC_MESSAGES", "zh_HK.UTF-8"}, {"LANG", "zh_CN"}}, 0x0404},
        {{{"LANGUAGE", "::zh_CN"}, {"LANG", "de_DE"}}, 0x0804},
        {{{"LC_ALL", ""}, {"LANG", "de_DE.UTF-8"}}, 0x0407},
        {{}, 0x0409},
    };
    for (const auto& c : cases) {
        // The returned pointer belongs to the map in the case, which outlives the call.
        uint16_t id = UiLanguageIdFromEnvironment([&](const char* name) -> const char* {
            auto it = c.environment.find(name);
            return it == c.environment.end() ? nullptr : it->second.c_str();
        });
        EXPECT_EQ(id, c.id);
    }
}

}  // namespace
}  // namespace quivan
