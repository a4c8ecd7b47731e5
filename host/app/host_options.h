// The host's command line.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quivan {

struct HostOptions {
    // No window at all: message boxes are log lines and the status is logged.
    bool headless = false;
    // UDP port_base for commands (and the phones' reply port), TCP port_base + 1 for the
    // feature connection, TCP port_base for the client update server.
    uint16_t port_base = 28451;
    // Power actions (restart, power off, shut down) are logged, not carried out.
    bool no_power = false;
    // Where the host's own files stand (profile, lang/, Android/); empty: beside the program.
    std::filesystem::path program_directory;
};

struct ParsedHostOptions {
    HostOptions options;
    bool show_help = false;
    std::string error;  // empty when the command line was understood
};

ParsedHostOptions ParseHostOptions(const std::vector<std::string>& arguments);

// Where the package HTTP server's port search starts: 8451 for the default port base, else
// port base + 3 (so that hosts on other port bases, tests among them, do not meet there).
uint16_t PackageServerFirstPort(uint16_t port_base);
const char* HostUsage();

}  // namespace quivan
