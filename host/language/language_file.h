// The language texts: one of the files lang/en_us.lg, lang/zh_cn.lg, lang/zh_tw.lg beside
// the program, chosen by the UI language, read whole at start and looked up by key.
//
// A file is UTF-16LE, starting with two bytes that are skipped (a byte-order mark) and made
// of lines "KEY=text" ending in CR LF. A key is found by a plain substring search of the
// whole file, so a key that begins a longer key must stand before the longer one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/ui.h"

namespace quivan {

// The capacity almost every caller looks a text up with.
constexpr size_t kLangTextCapacity = 256;

// The file for a UI language id, relative to the program's directory: "lang/zh_tw.lg" for
// 0x0404 and 0x7C04, "lang/zh_cn.lg" for 0x0804, "lang/en_us.lg" for any other id (with the
// native directory separator).
std::filesystem::path LanguageFileRelativePath(uint16_t ui_language_id);

class LanguageFile {
public:
    // Reads the language file of the UI language from program_directory, replacing texts
    // read before. When it cannot be opened, shows "<relative file name> is missing!" and
    // returns false: the caller then ends the process (exit code 0).
    bool LoadLanguageFile(const std::filesystem::path& program_directory, uint16_t ui_language_id,
                          MessageBoxPort& message_box);
    // The same from the running program's own directory.
    bool LoadLanguageFile(uint16_t ui_language_id, MessageBoxPort& message_box);

    // Looks the key's text up. When the text is shorter than capacity, copies its characters
    // to the start of destination (no terminator: the caller has cleared the buffer), sets
    // capacity to its length and returns true. A text at or above capacity is not copied and
    // capacity is left unchanged (the caller shows an empty text); returns false. A key that
    // is absent, or whose line has no "=", gives an empty text: capacity 0, false. A last line
    // without CR LF runs to the end of the file.
    bool LookupLangText(std::u16string_view key, char16_t* destination, size_t& capacity) const;
    // The text as a string under the same rule: empty unless shorter than capacity.
    std::u16string LangText(std::u16string_view key, size_t capacity = kLangTextCapacity) const;

    // The content without its first two bytes, up to the first zero character.
    const std::u16string& Content() const { return content_; }

private:
    // Where the key's text lies in content_; false when there is none.
    bool FindText(std::u16string_view key, std::u16string_view& text) const;

    std::u16string content_;
};

}  // namespace quivan
