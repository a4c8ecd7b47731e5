/*
 * Turns the program's arguments into a CommandLine, with a table of commands and their options
 * deciding what is accepted. ParseCommandLine goes through the arguments once: common options are
 * checked and stored in their own fields, while a command's own options are only matched by name
 * and passed on in words. The first problem is kept and the pass continues, so a help request
 * further on still wins over an earlier mistake.
 */
#include "tools/phone/command_line.h"

#include <charconv>
#include <cstdio>

namespace quivan::phone {

namespace {

struct OptionShape {
    const char* name;
    // Decides whether the next argument is consumed as this option's value.
    bool takes_value;
};

struct CommandShape {
    const char* name;
    std::vector<OptionShape> options;  // the command's own options
};

// Every command and the options of its own; the commands check their values.
const std::vector<CommandShape>& Commands() {
    // Built once and never changed, so the pointers that FindCommand and FindOption return into
    // the table stay valid.
    static const std::vector<OptionShape> kInput = {{"--no-connect", false}};
    static const std::vector<CommandShape> kCommands = {
        {"discover", {}},
        {"ping", {}},
        {"hello", {}},
        {"connect", {{"--password", true}, {"--id", true}, {"--name", true}}},
        {"raw", {}},
        {"update-client", {{"--os", true}}},
        {"qr", {}},
        {"files", {}},
        {"paste", {}},
        {"mouse", kInput},
        {"key", kInput},
        {"type", kInput},
        {"media", kInput},
        {"gamepad", kInput},
        {"pointer", kInput},
        {"system", kInput},
        {"screen",
         {{"--codec", true},
          {"--size", true},
          {"--rate", true},
          {"--seconds", true},
          {"--out", true},
          {"--touch", true},
          {"--h264-file", true}}},
        {"video", {{"--rotate", true}, {"--fps", true}, {"--hold", true}}},
        {"slides", {{"--width", true}, {"--pace", true}, {"--wait", true}, {"--steps", true}}},
    };
    return kCommands;
}

// Exact match; null when there is no such command.
const CommandShape* FindCommand(const std::string& name) {
    for (const CommandShape& command : Commands()) {
        if (name == command.name)
            return &command;
    }
    return nullptr;
}

const OptionShape* FindOption(const CommandShape& command, const std::string& name) {
    for (const OptionShape& option : command.options) {
        if (name == option.name)
            return &option;
    }
    return nullptr;
}

// Lets the parser tell a misplaced option from an unknown one: "--codec" before "screen" is
// reported as belonging after the command.
bool IsSomeCommandsOption(const std::string& name) {
    for (const CommandShape& command : Commands()) {
        if (FindOption(command, name))
            return true;
    }
    return false;
}

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// Parses one option of every command with its value; "" when it is right.
std::string TakeCommonOption(const std::string& name, const std::string& value, CommandLine* line) {
    if (name == "--host" || name == "--bind") {
        // A value that does not parse leaves the line's address and its given flag as they were.
        auto address = ParseIpv4(value);
        if (!address)
            return name + " needs an IPv4 address, not " + Quoted(value);
        if (name == "--host") {
            line->phone.host_address = *address;
            line->host_given = true;
        } else {
            line->phone.bind_address = *address;
            line->bind_given = true;
        }
    } else if (name == "--port") {
        auto port = ParseWholeNumber(value, 1, 65535);
        if (!port)
            return "--port needs a whole number from 1 to 65535, not " + Quoted(value);
        // The range check above makes the narrowing to 16 bits lossless.
        line->phone.port = static_cast<uint16_t>(*port);
    } else {
        // Any name not handled above lands here as --timeout, so a name added to
        // IsCommonOptionWithValue needs its own branch before this one.
        auto timeout = ParseWholeNumber(value, 1, 3600000);
        if (!timeout) {
            return "--timeout needs a whole number of milliseconds from 1 to 3600000, not " +
                   Quoted(value);
        }
        line->timeout = std::chrono::milliseconds(*timeout);
    }
    return "";
}

bool IsCommonOptionWithValue(const std::string& name) {
    return name == "--host" || name == "--bind" || name == "--port" || name == "--timeout";
}

}  // namespace

bool ParseCommandLine(const std::vector<std::string>& arguments, CommandLine* line,
                      std::string* problem) {
    *line = CommandLine{};
    std::string first_problem;
    // Later problems are often consequences of the first, so only that one is reported.
    auto wrong = [&](const std::string& what) {
        if (first_problem.empty())
            first_problem = what;
    };
    const CommandShape* command = nullptr;
    // Held back until the end, so that they follow all the plain arguments in words.
    std::vector<std::string> command_options;
    // Set by "--"; from then on every word is an argument, even "--help".
    bool literal = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& word = arguments[i];
        // A word already consumed as an option's value is not seen here: after "--name --help" the
        // name is "--help" and no help is shown.
        if (!literal && (word == "--help" || word == "-h")) {
            line->help = true;
            continue;
        }
        if (!literal && word == "--") {
            literal = true;
            continue;
        }
        // After the command word, a word such as "-5" is an argument.
        const bool is_option = !literal && word.size() > 1 && word[0] == '-' &&
                               (line->command.empty() || word[1] == '-');
        // A lone "-" is an argument too. Before the command word, "-5" counts as an option and is
        // reported as unknown.
        if (!is_option) {
            // An argument: the command word first.
            if (line->command.empty() && !line->help) {
                // Stored even when unknown, so the words after it are taken as arguments and not
                // as further commands.
                line->command = word;
                if (word == "help") {
                    line->help = true;
                } else if (!(command = FindCommand(word))) {
                    wrong("unknown command " + word);
                }
            } else {
                line->words.push_back(word);
            }
            continue;
        }
        // Splits at the first equals sign only: "--name=a=b" gives the value "a=b". Without one,
        // the whole word is the name.
        const size_t equals = word.find('=');
        const std::string name = word.substr(0, equals);
        std::optional<std::string> value;
        if (equals != std::string::npos)
            value = word.substr(equals + 1);
        // Prefers the value after the equals sign, even an empty one as in "--id=". Otherwise it
        // takes the next argument, whatever it looks like, and advances the loop's index so that
        // the word is not parsed again.
        auto take_value = [&]() -> std::optional<std::string> {
            if (value)
                return value;
            if (i + 1 >= arguments.size()) {
                wrong("missing value after " + name);
                return std::nullopt;
            }
            return arguments[++i];
        };
        if (IsCommonOptionWithValue(name)) {
            if (auto given = take_value()) {
                if (std::string what = TakeCommonOption(name, *given, line); !what.empty())
                    wrong(what);
            }
        } else if (name == "--yes") {
            if (value)
                wrong("--yes takes no value");
            line->yes = true;
        } else if (const OptionShape* option = command ? FindOption(*command, name) : nullptr) {
            // Name and value become two separate words, so "--rate=30" and "--rate 30" look the
            // same to the command. A name left without its value never gets out, because the
            // recorded problem stops the parse from filling words.
            command_options.push_back(name);
            if (!option->takes_value) {
                if (value)
                    wrong(name + " takes no value");
            } else if (auto given = take_value()) {
                command_options.push_back(*given);
            }
        } else if (!command && IsSomeCommandsOption(name)) {
            // After an unknown command the pointer is null as well, but then that earlier problem
            // is the one reported.
            wrong(name + " goes after the command");
        } else {
            wrong("unknown option " + name);
        }
    }
    // Help succeeds despite any problem; the command's options are then not added to words.
    if (line->help)
        return true;
    if (first_problem.empty() && line->command.empty())
        first_problem = "no command";
    if (!first_problem.empty()) {
        *problem = first_problem;
        return false;
    }
    // For "screen --rate=30 a" words ends up as a, --rate, 30.
    line->words.insert(line->words.end(), command_options.begin(), command_options.end());
    return true;
}

// Always returns 2, whatever the problem, so a caller can report and return in one statement.
int UsageError(const std::string& problem) {
    std::fprintf(stderr, "quivan-phone: %s; see quivan-phone --help\n", problem.c_str());
    return 2;
}

// The whole text must be one decimal number within low and high, both included. With 1 to 65535,
// "80" passes, while "80x" stops early, "+80" and " 80" do not parse, "0" is out of range, and a
// number too large for long is an error and not a wrapped value.
std::optional<long> ParseWholeNumber(const std::string& text, long low, long high) {
    long value = 0;
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end || value < low || value > high)
        return std::nullopt;
    return value;
}

}  // namespace quivan::phone
