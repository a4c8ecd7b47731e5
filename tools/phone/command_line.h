// quivan-phone's command line. The options every command takes (--host, --bind, --port,
// --timeout, --yes, --help) may stand before or after the command word; a command's own options
// (connect --password, video --fps, ...) stand after it. Either kind may be written
// "--name value" or "--name=value". Every word after "--" is an argument as it stands.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "tools/phone/phone_client.h"

namespace quivan::phone {

struct CommandLine {
    PhoneOptions phone;
    bool host_given = false;
    bool bind_given = false;
    std::chrono::milliseconds timeout{1000};  // how long to wait for answers
    bool yes = false;                         // send power commands without asking
    bool help = false;                        // --help, -h or the command "help"
    std::string command;
    // The command's arguments in their order, then its own options, each followed by its value
    // (so "video --fps 30 clip.h264" gives "clip.h264 --fps 30").
    std::vector<std::string> words;
};

// Parses the arguments after the program's name. False with what is wrong, in one line, in
// problem; a request for help wins over anything wrong.
bool ParseCommandLine(const std::vector<std::string>& arguments, CommandLine* line,
                      std::string* problem);

// Says what is wrong with the command line on standard error, in one line that points to
// --help, and gives 2, the exit code of a wrong command line.
int UsageError(const std::string& problem);

// A whole decimal number from low to high and nothing else ("", "abc", "12ms" and "-5" below 0
// are nothing).
std::optional<long> ParseWholeNumber(const std::string& text, long low, long high);

}  // namespace quivan::phone
