/*
 * Converts KEY=text sources from UTF-8 to UTF-16 content, checks that content against a key list
 * and encodes it as bytes. Conversion and checking add messages to a list and go on, so one run
 * can report several faults. The check makes two passes: over the lines, noting where each
 * accepted key stands, then over the key list, searching the whole content for each key as a plain
 * substring. Encoding does no checks, so the caller has to look at the messages first.
 */
#include "lang/language_source.h"

#include <algorithm>
#include <map>

#include "base/utf16.h"

namespace quivan {

namespace {

constexpr std::u16string_view kLineEnd = u"\r\n";
constexpr char16_t kReplacement = 0xFFFD;

// text leaves out the CR LF and views the string given to SplitLines, which must outlive the
// lines.
struct Line {
    size_t start;  // offset of the line's first character in the content
    std::u16string_view text;
};

// Starts come out ascending, as LineNumberAt's binary search needs. "a\r\nb\r\n" gives starts 0
// and 3; the final CR LF adds no empty line.
std::vector<Line> SplitLines(std::u16string_view content) {
    std::vector<Line> lines;
    size_t start = 0;
    while (start < content.size()) {
        size_t end = content.find(kLineEnd, start);
        if (end == std::u16string_view::npos)
            end = content.size();
        lines.push_back({start, content.substr(start, end - start)});
        start = end + kLineEnd.size();
    }
    return lines;
}

// 1-based number of the line holding the content offset.
size_t LineNumberAt(const std::vector<Line>& lines, size_t offset) {
    // The index of the first line starting after the offset equals the count of lines starting at
    // or before it. With starts 0 and 3, offset 2 gives 1 and offset 3 gives 2.
    auto after =
        std::upper_bound(lines.begin(), lines.end(), offset,
                         [](size_t value, const Line& line) { return value < line.start; });
    return static_cast<size_t>(after - lines.begin());
}

std::string Narrow(std::u16string_view text) {
    return Utf16ToUtf8(text);
}

std::string AtLine(size_t number) {
    return "line " + std::to_string(number) + ": ";
}

}  // namespace

std::u16string ConvertLanguageSource(std::string_view source, std::vector<std::string>& errors) {
    constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
    if (source.substr(0, kUtf8Bom.size()) == kUtf8Bom)
        source.remove_prefix(kUtf8Bom.size());
    std::u16string content;
    size_t number = 0;
    while (!source.empty()) {
        ++number;
        size_t end = source.find('\n');
        std::string_view line = source.substr(0, end);
        source = end == std::string_view::npos ? std::string_view{} : source.substr(end + 1);
        // Makes LF and CR LF sources convert alike. Any other carriage return stays in, for
        // CheckLanguageContent to report.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        std::u16string converted = Utf8ToUtf16(line);
        // The converter marks ill-formed input with U+FFFD; a real U+FFFD has no place here.
        if (converted.find(kReplacement) != std::u16string::npos) {
            // The line is still appended below, so line numbers in the content keep matching those
            // of the source.
            errors.push_back(AtLine(number) + "ill-formed UTF-8 (or U+FFFD)");
        }
        content += converted;
        content += kLineEnd;
    }
    return content;
}

std::vector<std::string> CheckLanguageContent(std::u16string_view content, const LanguageKey* keys,
                                              size_t key_count) {
    std::vector<std::string> errors;
    std::map<std::u16string_view, size_t> capacity_of;
    for (size_t i = 0; i < key_count; ++i)
        capacity_of[keys[i].key] = keys[i].capacity;

    if (!content.empty() && !content.ends_with(kLineEnd)) {
        errors.push_back("the last line does not end in CR LF");
    }
    std::vector<Line> lines = SplitLines(content);
    std::map<std::u16string_view, size_t> line_of_key;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::u16string_view text = lines[i].text;
        std::string at = AtLine(i + 1);
        // This check and the next do not skip the line, so its key still counts as present.
        if (text.find(u'\0') != std::u16string_view::npos) {
            errors.push_back(at + "zero character");
        }
        if (text.find(u'\r') != std::u16string_view::npos) {
            errors.push_back(at + "carriage return inside the line");
        }
        if (text.empty() || text.front() == u'#')
            continue;
        // Only the first "=" separates: IDS_A=x=y has the text x=y. Blanks are not trimmed, so one
        // before the "=" becomes part of the key.
        size_t equals = text.find(u'=');
        if (equals == std::u16string_view::npos) {
            errors.push_back(at + "neither a \"#\" comment nor KEY=text");
            continue;
        }
        std::u16string_view key = text.substr(0, equals);
        auto known = capacity_of.find(key);
        if (known == capacity_of.end()) {
            errors.push_back(at + "unknown key \"" + Narrow(key) + "\"");
            continue;
        }
        // emplace keeps the first line number, which the message then names.
        if (!line_of_key.emplace(key, i + 1).second) {
            errors.push_back(at + "key " + Narrow(key) + " already stands on line " +
                             std::to_string(line_of_key[key]));
            continue;
        }
        // Counts UTF-16 units after the "=". A line of 42 units with the key IDS_DELETE gives 42 -
        // 10 - 1 = 31, the longest text that capacity 32 admits.
        size_t length = text.size() - equals - 1;
        if (length >= known->second) {
            errors.push_back(at + "text of " + Narrow(key) + " has " + std::to_string(length) +
                             " characters; it must be shorter than " +
                             std::to_string(known->second));
        }
    }

    for (size_t i = 0; i < key_count; ++i) {
        std::u16string_view key = keys[i].key;
        size_t first = content.find(key);
        // A key found only in a comment or another text has no entry in line_of_key and counts as
        // missing.
        if (first == std::u16string_view::npos || !line_of_key.count(key)) {
            errors.push_back("key " + Narrow(key) + " is missing");
            continue;
        }
        size_t number = LineNumberAt(lines, first);
        const Line& line = lines[number - 1];
        // The size test guards the index. At the start of IDS_NEEDPSW_ENABLEALLOWLIST=b, the key
        // IDS_NEEDPSW meets "_" at index 11, not "=", so this is not its own line.
        bool own_line =
            line.start == first && line.text.size() > key.size() && line.text[key.size()] == u'=';
        if (own_line)
            continue;
        std::u16string_view line_key = line.text.substr(0, line.text.find(u'='));
        if (line.start == first && line_key.starts_with(key)) {
            errors.push_back(AtLine(number) + "key " + Narrow(key) +
                             " must stand before the longer key " + Narrow(line_key) +
                             " (a lookup would find the longer one)");
        } else {
            // Here the key was found in a comment, in a text or in the middle of another key.
            errors.push_back(AtLine(number) + "key " + Narrow(key) +
                             " occurs here before its own line " +
                             std::to_string(line_of_key[key]) + " (a lookup would stop here)");
        }
    }
    return errors;
}

std::string EncodeLanguageFile(std::u16string_view content) {
    std::string bytes = "\xFF\xFE";
    bytes.reserve(2 + content.size() * 2);
    for (char16_t c : content) {
        // Low byte first: 0x5173 becomes 73 51. Surrogate pairs need no special care, as each unit
        // is written by itself.
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

}  // namespace quivan
