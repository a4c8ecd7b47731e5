/*
 * Writes and reads the text of the autostart entry and finds the folders that can hold it. Writing
 * applies two layers of escapes, first the quoting of an Exec argument and then the escapes of a
 * string value; reading undoes them in the opposite order, so a path comes back unchanged. Text
 * that breaks either layer gives no program rather than a guessed one. The folder functions read
 * the environment on each call, and the search takes the first folder in which the entry exists.
 */
#include "service/linux/autostart_entry.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

#include "base/host_files.h"

namespace quivan::service {

namespace fs = std::filesystem;

namespace {

// The escapes of every string value of an entry.
std::string StringValue(const std::string& text) {
    std::string escaped;
    for (char c : text) {
        if (c == '\\')
            escaped += "\\\\";
        else if (c == '\n')
            escaped += "\\n";
        else if (c == '\t')
            escaped += "\\t";
        else if (c == '\r')
            escaped += "\\r";
        else
            escaped += c;
    }
    return escaped;
}

// One argument of an Exec line, quoted when it holds a character the line reserves; then the
// escapes of every string value of an entry (the backslash doubled).
std::string ExecArgument(const std::string& argument) {
    // An empty argument counts as not plain, so it is written as "" and does not vanish from the
    // line.
    bool plain = !argument.empty();
    for (char c : argument) {
        if (std::string_view(" \t\n\"'\\><~|&;$*?#()`=%").find(c) != std::string_view::npos)
            plain = false;
    }
    std::string quoted;
    if (plain) {
        quoted = argument;
    } else {
        quoted = "\"";
        for (char c : argument) {
            // Inside the quotes these four characters need a backslash, which StringValue doubles
            // afterwards. A single backslash in a path thus ends up as four in the entry, and $ as
            // two backslashes and $.
            if (c == '"' || c == '`' || c == '$' || c == '\\')
                quoted += '\\';
            quoted += c;
        }
        quoted += "\"";
    }
    std::string escaped;
    for (char c : quoted) {
        // A lone % would begin a field code, so 100% is written as 100%%.
        if (c == '%')
            escaped += "%%";
        else
            escaped += c;
    }
    return StringValue(escaped);
}

// The string value's escapes undone (\s \n \t \r \\).
std::optional<std::string> Unescape(const std::string& value) {
    std::string text;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\') {
            text += value[i];
            continue;
        }
        // A backslash at the very end has nothing to escape, so the value is refused.
        if (++i == value.size())
            return std::nullopt;
        switch (value[i]) {
            case 's':
                text += ' ';
                break;
            case 'n':
                text += '\n';
                break;
            case 't':
                text += '\t';
                break;
            case 'r':
                text += '\r';
                break;
            case '\\':
                text += '\\';
                break;
            default:
                return std::nullopt;
        }
    }
    return text;
}

// "%%" stands for "%" (other field codes are arguments of their own).
std::string WithoutFieldEscapes(std::string argument) {
    // The search goes on behind the % that was kept, so each pair shrinks once: %%%% becomes %%.
    // Starting again at the same place would reduce it to a single %.
    for (size_t at = argument.find("%%"); at != std::string::npos; at = argument.find("%%", at + 1))
        argument.erase(at, 1);
    return argument;
}

// The first argument of an unescaped Exec line.
std::optional<std::string> FirstExecArgument(const std::string& line) {
    // Expects the value's escapes to be undone already, so a \s in the entry is a space by now and
    // ends an unquoted argument.
    size_t i = line.find_first_not_of(' ');
    if (i == std::string::npos)
        return std::nullopt;
    std::string argument;
    if (line[i] != '"') {
        const size_t end = line.find(' ', i);
        argument = line.substr(i, end == std::string::npos ? std::string::npos : end - i);
        // A reserved character outside quotes makes the line invalid. % and = are let through
        // here, although ExecArgument quotes an argument that holds them.
        if (argument.find_first_of("\"'\\><~|&;$*?#()`") != std::string::npos)
            return std::nullopt;
        return WithoutFieldEscapes(argument);
    }
    for (++i; i < line.size(); ++i) {
        if (line[i] == '"')
            return WithoutFieldEscapes(argument);
        // The backslash is dropped and the character behind it is taken as it is, so an escaped
        // quote does not end the argument.
        if (line[i] == '\\') {
            if (++i == line.size())
                return std::nullopt;
        }
        argument += line[i];
    }
    return std::nullopt;  // no closing quote
}

}  // namespace

std::string AutostartEntryText(const fs::path& program) {
    // TryExec holds one bare path, so it gets the string escapes but neither quotes nor doubled
    // percent signs. Both forms turn a newline in the path into \n, which keeps the entry at ten
    // lines.
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Quivan Host\n"
           "Comment=Starts the Quivan host at log-on when its autostart setting is on\n"
           "TryExec=" +
           StringValue(program.string()) +
           "\n"
           "Exec=" +
           ExecArgument(program.string()) +
           "\n"
           "Icon=quivan-host\n"
           "Terminal=false\n"
           "NoDisplay=true\n"
           "X-GNOME-Autostart-enabled=true\n";
}

std::optional<fs::path> AutostartEntryProgram(const std::string& text) {
    std::istringstream lines(text);
    std::string line;
    bool in_entry = false;
    std::optional<fs::path> program;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.starts_with('[')) {
            // Keys count only under this exact header; any other group switches the reading off
            // until the header comes again.
            in_entry = line == "[Desktop Entry]";
            continue;
        }
        if (!in_entry)
            continue;
        // Hidden=true may stand after the Exec line, so the loop runs to the end of the text even
        // when a program has been found.
        if (line == "Hidden=true")
            return std::nullopt;
        // The first Exec line wins. If it cannot be read the result is none, and a later one is
        // not tried.
        if (line.starts_with("Exec=") && !program) {
            const std::optional<std::string> unescaped = Unescape(line.substr(5));
            if (!unescaped)
                return std::nullopt;
            const std::optional<std::string> first = FirstExecArgument(*unescaped);
            if (!first || first->empty())
                return std::nullopt;
            program = *first;
        }
    }
    return program;
}

fs::path UserAutostartFolder() {
    const fs::path config = UserConfigHome();
    // Joining an empty path with "autostart" would give a folder relative to the working
    // directory, so the empty path is handed on instead.
    return config.empty() ? fs::path() : config / "autostart";
}

std::vector<fs::path> AutostartFolders() {
    std::vector<fs::path> folders;
    if (fs::path user = UserAutostartFolder(); !user.empty())
        folders.push_back(user);
    std::string system = "/etc/xdg";
    // A variable that is set but empty counts as unset and leaves /etc/xdg in place.
    if (const char* dirs = std::getenv("XDG_CONFIG_DIRS"); dirs && dirs[0] != '\0')
        system = dirs;
    std::istringstream parts(system);
    for (std::string part; std::getline(parts, part, ':');) {
        // Empty and relative parts are dropped: "/a::b:/c" gives /a/autostart and /c/autostart.
        if (!part.empty() && part[0] == '/')
            folders.push_back(fs::path(part) / "autostart");
    }
    return folders;
}

std::optional<fs::path> FindAutostartEntry() {
    for (const fs::path& folder : AutostartFolders()) {
        std::error_code error;
        const fs::path entry = folder / kAutostartEntryName;
        // With the error code, a folder that cannot be examined counts as having no entry and the
        // search goes on. The text is not read, so a hidden entry is found too and still masks
        // those in later folders.
        if (fs::exists(entry, error))
            return entry;
    }
    return std::nullopt;
}

}  // namespace quivan::service
