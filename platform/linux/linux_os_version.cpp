/*
 * Fills the version record from two sources: uname for the kernel release and machine, and the
 * first readable os-release file for the distribution. The file's text goes through
 * ParseOsRelease, which trims, checks and unquotes it line by line, and the resulting map goes to
 * DistributionFromOsRelease, which picks the name to show. With no readable file the map stays
 * empty and the name falls back to "Linux", so only a failing uname fails the read.
 */
#include "platform/linux/linux_os_version.h"

#include <sys/utsname.h>

#include <optional>
#include <vector>

#include "base/regular_file.h"
#include "base/utf16.h"

namespace quivan {

namespace {

// The carriage return counts as a blank so that files with CRLF line ends parse alike. The result
// is a view into the caller's text and must not outlive it.
std::string_view Trim(std::string_view text) {
    const char* blanks = " \t\r";
    size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

bool IsVariableName(std::string_view name) {
    if (name.empty())
        return false;
    for (char c : name) {
        bool ok =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok)
            return false;
    }
    return true;
}

// Shell-style value: 'single' is literal; "double" and bare values drop the backslash
// before $ " \ ` (bare values before any character).
std::string UnquoteValue(std::string_view raw) {
    std::string value;
    if (!raw.empty() && raw.front() == '\'') {
        size_t end = raw.find('\'', 1);
        // For 'ab' the closing quote is at 3, so 2 characters are taken. Without a closing quote
        // npos serves as the count and takes the rest.
        return std::string(raw.substr(1, end == std::string_view::npos ? end : end - 1));
    }
    bool quoted = !raw.empty() && raw.front() == '"';
    for (size_t i = quoted ? 1 : 0; i < raw.size(); ++i) {
        char c = raw[i];
        if (quoted && c == '"')
            break;
        if (c == '\\' && i + 1 < raw.size()) {
            char next = raw[i + 1];
            if (!quoted || next == '$' || next == '"' || next == '\\' || next == '`') {
                value += next;
                ++i;
                continue;
            }
        }
        value += c;
    }
    return value;
}

}  // namespace

std::map<std::string, std::string> ParseOsRelease(std::string_view text) {
    std::map<std::string, std::string> variables;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = Trim(text.substr(0, end));
        // A last line without a newline must empty the text explicitly: npos + 1 wraps to 0, and
        // the loop would read the same line for ever.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (line.empty() || line.front() == '#')
            continue;
        size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            continue;
        std::string_view name = Trim(line.substr(0, equals));
        if (!IsVariableName(name))
            continue;
        // A name given twice keeps its last value, as in a shell.
        variables[std::string(name)] = UnquoteValue(Trim(line.substr(equals + 1)));
    }
    return variables;
}

std::string DistributionFromOsRelease(const std::map<std::string, std::string>& variables) {
    auto get = [&](const char* name) -> std::string {
        auto it = variables.find(name);
        return it == variables.end() ? std::string() : it->second;
    };
    std::string pretty = get("PRETTY_NAME");
    if (!pretty.empty())
        return pretty;
    std::string name = get("NAME");
    if (name.empty())
        return "Linux";
    std::string version = get("VERSION");
    if (version.empty())
        version = get("VERSION_ID");
    return version.empty() ? name : name + " " + version;
}

bool IsSixtyFourBitMachine(std::string_view machine) {
    return machine.find("64") != std::string_view::npos || machine == "s390x" || machine == "alpha";
}

LinuxOsVersion::LinuxOsVersion() : LinuxOsVersion({"/etc/os-release", "/usr/lib/os-release"}) {}

LinuxOsVersion::LinuxOsVersion(std::vector<std::filesystem::path> os_release_files)
    : os_release_files_(std::move(os_release_files)) {}

bool LinuxOsVersion::ReadOsVersion(OsVersionRecord& record) {
    utsname names{};
    if (uname(&names) != 0)
        return false;
    std::map<std::string, std::string> variables;
    for (const auto& path : os_release_files_) {
        const std::optional<std::vector<uint8_t>> content = ReadWholeFile(path);
        if (!content)
            continue;
        variables = ParseOsRelease(std::string(content->begin(), content->end()));
        // The first file that can be read wins, even if it names no distribution; the files are
        // not merged.
        break;
    }
    // Cleared only after uname has succeeded, so a failed call leaves the caller's record as it
    // was.
    record = {};
    record.family = OsFamily::kPosix;
    record.posix.distribution = Utf8ToUtf16(DistributionFromOsRelease(variables));
    record.posix.kernel_release = Utf8ToUtf16(names.release);
    record.posix.machine = Utf8ToUtf16(names.machine);
    record.posix.is_64_bit = IsSixtyFourBitMachine(names.machine);
    return true;
}

}  // namespace quivan
