/*
 * Keeps the auto-startup setting as one line of a text file in the user's configuration directory.
 * Reading creates the file with the value 1 when it does not exist; writing loads the lines,
 * changes or adds the one entry and replaces the file as a whole, so other lines survive. Without
 * a configuration directory the path stays empty, reads give 0 and writes fail.
 */
#include "platform/linux/config_file_settings_store.h"

#include <cstdlib>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "base/atomic_file.h"
#include "base/log.h"
#include "base/regular_file.h"

namespace quivan {

namespace {

// The "=" is part of the key, so a longer name that merely begins the same way does not match.
constexpr std::string_view kAutoStartupKey = "AutoStartup=";

std::vector<std::string> SplitLines(const std::vector<uint8_t>& bytes) {
    std::vector<std::string> lines;
    std::string line;
    for (uint8_t byte : bytes) {
        if (byte == '\n') {
            // Without this, a line ending in CR LF would leave a '\r' in the value, and ParseValue
            // would take it as malformed.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            lines.push_back(line);
            line.clear();
        } else {
            line.push_back(static_cast<char>(byte));
        }
    }
    // Keeps a last line that has no newline; a file ending in a newline gets no extra empty line.
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

// The value's text as an unsigned 32-bit number; a malformed text reads as 0, as an
// unreadable value does.
uint32_t ParseValue(std::string_view text) {
    uint64_t value = 0;
    if (text.empty())
        return 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return 0;
        value = value * 10 + static_cast<uint64_t>(c - '0');
        // Checked after each digit, so the 64-bit value can never wrap however long the text is:
        // 4294967295 is accepted, 4294967296 reads as 0.
        if (value > UINT32_MAX)
            return 0;
    }
    return static_cast<uint32_t>(value);
}

bool WriteLines(const std::filesystem::path& file, const std::vector<std::string>& lines) {
    std::error_code error;
    // The error is not looked at here; the result of the write below decides.
    std::filesystem::create_directories(file.parent_path(), error);
    std::vector<uint8_t> bytes;
    for (const std::string& line : lines) {
        bytes.insert(bytes.end(), line.begin(), line.end());
        bytes.push_back('\n');
    }
    std::string reason;
    if (!WriteFileAtomically(file, bytes, &reason)) {
        Log("settings: cannot write %s: %s", file.c_str(), reason.c_str());
        return false;
    }
    return true;
}

}  // namespace

std::filesystem::path UserConfigDirectory() {
    // A relative XDG_CONFIG_HOME is ignored and HOME is tried instead. The result is empty when
    // neither can be used.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/')
        return xdg;
    if (const char* home = std::getenv("HOME"); home && home[0] != '\0')
        return std::filesystem::path(home) / ".config";
    return {};
}

// An empty directory must stay an empty path: appending to it would give a relative one, and the
// file would land in the current directory.
ConfigFileSettingsStore::ConfigFileSettingsStore(std::filesystem::path config_directory)
    : file_(config_directory.empty()
                ? std::filesystem::path()
                : std::move(config_directory) / "Quivan" / "QuivanServer.conf") {}

uint32_t ConfigFileSettingsStore::ReadAutoStartup() {
    if (file_.empty())
        return 0;
    std::error_code error;
    // A missing file sets no error; an error means its existence could not be determined, and then
    // nothing is created.
    if (!std::filesystem::exists(file_, error)) {
        if (error)
            return 0;
        // The first reader creates the setting with its default.
        return WriteLines(file_, {std::string(kAutoStartupKey) + "1"}) ? 1 : 0;
    }
    const auto bytes = ReadWholeFile(file_);
    if (!bytes)
        return 0;
    for (const std::string& line : SplitLines(*bytes)) {
        // The first matching line decides, and WriteAutoStartup replaces that same line, so a
        // later duplicate has no effect.
        if (line.starts_with(kAutoStartupKey))
            return ParseValue(std::string_view(line).substr(kAutoStartupKey.size()));
    }
    // A file without the entry counts as the default, and the file is left as it is.
    return 1;
}

bool ConfigFileSettingsStore::WriteAutoStartup(uint32_t value) {
    if (file_.empty())
        return false;
    std::vector<std::string> lines;
    if (const auto bytes = ReadWholeFile(file_))
        lines = SplitLines(*bytes);
    const std::string entry = std::string(kAutoStartupKey) + std::to_string(value);
    bool replaced = false;
    for (std::string& line : lines) {
        if (line.starts_with(kAutoStartupKey)) {
            line = entry;
            replaced = true;
            break;
        }
    }
    if (!replaced)
        lines.push_back(entry);
    return WriteLines(file_, lines);
}

}  // namespace quivan
