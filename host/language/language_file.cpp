#include "host/language/language_file.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "base/program_dir.h"
#include "base/regular_file.h"
#include "base/utf16.h"

namespace quivan {

std::filesystem::path LanguageFileRelativePath(uint16_t ui_language_id) {
    const char* name = "en_us.lg";
    if (ui_language_id == 0x0404 || ui_language_id == 0x7C04) {
        name = "zh_tw.lg";
    } else if (ui_language_id == 0x0804) {
        name = "zh_cn.lg";
    }
    return std::filesystem::path("lang") / name;
}

bool LanguageFile::LoadLanguageFile(const std::filesystem::path& program_directory,
                                    uint16_t ui_language_id, MessageBoxPort& message_box) {
    std::filesystem::path relative = LanguageFileRelativePath(ui_language_id);
    // Anything that cannot be read as a file (a folder in its place, for one) is missing.
    const std::optional<std::vector<uint8_t>> bytes = ReadWholeFile(program_directory / relative);
    if (!bytes) {
        // At start-up, before the UI loop runs: the host ends once the box is closed.
        message_box.WaitForMessage(Utf8ToUtf16(relative.string()) + u" is missing!",
                                   MessageIcon::kError);
        return false;
    }
    // The first two bytes (the byte-order mark) are not examined; a shorter file is empty.
    content_ = bytes->size() > 2 ? Utf16LeBytesToString(bytes->data() + 2, bytes->size() - 2)
                                 : std::u16string();
    // The texts end at the first zero character, as a zero-terminated buffer would.
    content_.resize(std::min(content_.size(), content_.find(u'\0')));
    return true;
}

bool LanguageFile::LoadLanguageFile(uint16_t ui_language_id, MessageBoxPort& message_box) {
    return LoadLanguageFile(ProgramDirectory(), ui_language_id, message_box);
}

bool LanguageFile::FindText(std::u16string_view key, std::u16string_view& text) const {
    std::u16string_view content(content_);
    if (key.empty())
        return false;
    size_t key_at = content.find(key);
    if (key_at == std::u16string_view::npos)
        return false;
    size_t equals = content.find(u'=', key_at);
    if (equals == std::u16string_view::npos)
        return false;
    // A line break before the "=" means the key's own line has none: no text.
    size_t line_end = content.find(u"\r\n", key_at);
    if (line_end < equals)
        return false;
    size_t start = equals + 1;
    size_t end = content.find(u"\r\n", start);
    if (end == std::u16string_view::npos)
        end = content.size();
    text = content.substr(start, end - start);
    return true;
}

bool LanguageFile::LookupLangText(std::u16string_view key, char16_t* destination,
                                  size_t& capacity) const {
    std::u16string_view text;
    if (!FindText(key, text)) {
        capacity = 0;
        return false;
    }
    if (text.size() >= capacity)
        return false;
    std::copy(text.begin(), text.end(), destination);
    capacity = text.size();
    return true;
}

std::u16string LanguageFile::LangText(std::u16string_view key, size_t capacity) const {
    std::u16string_view text;
    if (!FindText(key, text) || text.size() >= capacity)
        return {};
    return std::u16string(text);
}

}  // namespace quivan
