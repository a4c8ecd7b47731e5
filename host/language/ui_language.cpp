/*
 * Turns a locale name or the environment into a Windows language id, and an id into the three-way
 * choice of UI language. The environment reader picks the first variable with a usable value and
 * passes it to the locale parser, which evens out case and separators, then tries the territory
 * table and after it the language table. A name found in neither ends as US English, so callers
 * get an id for any input.
 */
#include "host/language/ui_language.h"

#include <cstdlib>
#include <string>

namespace quivan {

namespace {

// The name is compared exactly, so an entry must be spelled as the parser builds it: language in
// lower case, territory in upper case, an underscore between. The id must not be 0, which means
// not found.
struct LocaleId {
    std::string_view name;  // "ll" or "ll_TT"
    uint16_t id;
};

// Languages and the territories whose Windows id differs from the language's default.
// A language without a listed territory takes its default (sublanguage 1).
constexpr LocaleId kTerritoryIds[] = {
    {"zh_CN", 0x0804}, {"zh_TW", 0x0404}, {"zh_HK", 0x0404}, {"zh_SG", 0x1004}, {"zh_MO", 0x1404},
    {"ar_EG", 0x0C01}, {"de_AT", 0x0C07}, {"de_CH", 0x0807}, {"de_LU", 0x1007}, {"en_AU", 0x0C09},
    {"en_CA", 0x1009}, {"en_GB", 0x0809}, {"en_IE", 0x1809}, {"en_IN", 0x4009}, {"en_NZ", 0x1409},
    {"en_ZA", 0x1C09}, {"es_AR", 0x2C0A}, {"es_ES", 0x0C0A}, {"es_MX", 0x080A}, {"es_US", 0x540A},
    {"fr_BE", 0x080C}, {"fr_CA", 0x0C0C}, {"fr_CH", 0x100C}, {"it_CH", 0x0810}, {"nl_BE", 0x0813},
    {"pt_PT", 0x0816}, {"sv_FI", 0x081D}, {"nn_NO", 0x0814}, {"sr_RS", 0x241A}, {"ms_BN", 0x083E},
};

// Also answers for a territory the table above lacks: de_DE falls through to de, 0x0407. The
// entries es, nn, sr and zh carry a sublanguage other than 1.
constexpr LocaleId kLanguageIds[] = {
    {"ar", 0x0401},
    {"bg", 0x0402},
    {"ca", 0x0403},
    {"cs", 0x0405},
    {"da", 0x0406},
    {"de", 0x0407},
    {"el", 0x0408},
    {"en", 0x0409},
    {"es", 0x0C0A},
    {"fi", 0x040B},
    {"fr", 0x040C},
    {"he", 0x040D},
    {"hu", 0x040E},
    {"is", 0x040F},
    {"it", 0x0410},
    {"ja", 0x0411},
    {"ko", 0x0412},
    {"nl", 0x0413},
    {"nb", 0x0414},
    {"no", 0x0414},
    {"nn", 0x0814},
    {"pl", 0x0415},
    {"pt", 0x0416},
    {"ro", 0x0418},
    {"ru", 0x0419},
    {"hr", 0x041A},
    {"sk", 0x041B},
    {"sq", 0x041C},
    {"sv", 0x041D},
    {"th", 0x041E},
    {"tr", 0x041F},
    {"ur", 0x0420},
    {"id", 0x0421},
    {"uk", 0x0422},
    {"be", 0x0423},
    {"sl", 0x0424},
    {"et", 0x0425},
    {"lv", 0x0426},
    {"lt", 0x0427},
    {"fa", 0x0429},
    {"vi", 0x042A},
    {"hy", 0x042B},
    {"eu", 0x042D},
    {"mk", 0x042F},
    {"af", 0x0436},
    {"ka", 0x0437},
    {"hi", 0x0439},
    {"ms", 0x043E},
    {"kk", 0x043F},
    {"sw", 0x0441},
    {"bn", 0x0445},
    {"ta", 0x0449},
    {"te", 0x044A},
    {"mr", 0x044E},
    {"mn", 0x0450},
    {"gl", 0x0456},
    {"sr", 0x241A},
    // A bare "zh" names no script; Simplified Chinese is the common default.
    {"zh", 0x0804},
};

// Takes a half-open range so that both tables, of different lengths, can share it. The first exact
// match wins; 0 means none.
uint16_t Find(const LocaleId* begin, const LocaleId* end, std::string_view name) {
    for (const LocaleId* entry = begin; entry != end; ++entry) {
        if (entry->name == name)
            return entry->id;
    }
    return 0;
}

// ASCII only and independent of the process's C locale, which std::tolower would follow; other
// bytes pass unchanged.
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

// Compares whole ids, so zh_SG, 0x1004, ends in English while a bare zh, 0x0804, gets Simplified
// Chinese. The tables above never yield 0x7C04; it is accepted for ids that come from elsewhere.
UiLanguage ChooseUiLanguage(uint16_t ui_language_id) {
    if (ui_language_id == kLangIdChineseTraditional ||
        ui_language_id == kLangIdChineseTraditionalAlt) {
        return UiLanguage::kTraditionalChinese;
    }
    if (ui_language_id == kLangIdChineseSimplified)
        return UiLanguage::kSimplifiedChinese;
    return UiLanguage::kEnglish;
}

uint16_t UiLanguageIdFromLocale(std::string_view locale) {
    // language[_territory][.codeset][@modifier]; "-" is accepted for "_".
    locale = locale.substr(0, locale.find_first_of(".@"));
    // Searched only after the codeset is cut off; otherwise the hyphen in ru.UTF-8 would pass for
    // a separator and the language would be "ru.utf".
    size_t separator = locale.find_first_of("_-");
    std::string language;
    for (char c : locale.substr(0, separator))
        language += Lower(c);
    std::string territory;
    // Without this check npos + 1 would wrap to 0 and a bare "ru" would become its own territory.
    if (separator != std::string_view::npos) {
        for (char c : locale.substr(separator + 1))
            territory += Upper(c);
    }
    if (!territory.empty()) {
        uint16_t id =
            Find(std::begin(kTerritoryIds), std::end(kTerritoryIds), language + "_" + territory);
        // An unlisted territory is no failure: pt_BR goes on to pt, 0x0416.
        if (id != 0)
            return id;
    }
    uint16_t id = Find(std::begin(kLanguageIds), std::end(kLanguageIds), language);
    return id != 0 ? id : kLangIdEnglishUs;
}

uint16_t UiLanguageIdFromEnvironment(const EnvironmentReader& read_environment) {
    // The order is the precedence. The first value that is not empty decides even when its locale
    // is unknown: LC_ALL=C gives 0x0409 and LANG is not read.
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = read_environment(name);
        if (!value)
            continue;
        std::string_view text(value);
        // LANGUAGE is a priority list such as "zh_TW:zh_CN:en".
        if (std::string_view(name) == "LANGUAGE") {
            // Empty entries at the front are skipped: "::zh_CN" starts at index 2, while ":" holds
            // no entry and leaves the choice to the next variable.
            size_t start = text.find_first_not_of(':');
            if (start == std::string_view::npos)
                continue;
            text = text.substr(start);
            text = text.substr(0, text.find(':'));
        }
        if (!text.empty())
            return UiLanguageIdFromLocale(text);
    }
    return kLangIdEnglishUs;
}

uint16_t UiLanguageIdFromEnvironment() {
    // std::getenv points into the live environment, so no other thread may change it during this
    // call.
    return UiLanguageIdFromEnvironment([](const char* name) { return std::getenv(name); });
}

}  // namespace quivan
