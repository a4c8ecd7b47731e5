// The user-interface language: its Windows language id, and the three-way choice of
// language file, window title, background picture and font family made from it.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace quivan {

constexpr uint16_t kLangIdEnglishUs = 0x0409;
constexpr uint16_t kLangIdChineseSimplified = 0x0804;      // zh-CN
constexpr uint16_t kLangIdChineseTraditional = 0x0404;     // zh-TW
constexpr uint16_t kLangIdChineseTraditionalAlt = 0x7C04;  // zh-Hant

enum class UiLanguage { kEnglish, kSimplifiedChinese, kTraditionalChinese };

// 0x0404 and 0x7C04: Traditional Chinese; 0x0804: Simplified Chinese; any other id
// (other Chinese variants too): English.
UiLanguage ChooseUiLanguage(uint16_t ui_language_id);

// The Windows language id of a POSIX locale name such as "zh_CN.UTF-8" or "de_AT@euro".
// zh_CN is 0x0804, zh_TW and zh_HK are 0x0404; other known languages and territories
// their Windows id; "C", "POSIX", empty and unknown names 0x0409.
uint16_t UiLanguageIdFromLocale(std::string_view locale);

using EnvironmentReader = std::function<const char*(const char* name)>;

// The language id of the first of LANGUAGE (its first entry), LC_ALL, LC_MESSAGES and LANG
// that is set and not empty; 0x0409 when none is.
uint16_t UiLanguageIdFromEnvironment(const EnvironmentReader& read_environment);
// The same over the process's environment.
uint16_t UiLanguageIdFromEnvironment();

}  // namespace quivan
