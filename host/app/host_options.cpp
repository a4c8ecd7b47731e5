/*
 * Turns command-line words into host options, derives the package server's first port, and holds
 * the usage text.
 */
#include "host/app/host_options.h"

#include <algorithm>
#include <charconv>

namespace quivan {

ParsedHostOptions ParseHostOptions(const std::vector<std::string>& arguments) {
    ParsedHostOptions parsed;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& word = arguments[i];
        if (word == "--headless") {
            parsed.options.headless = true;
        } else if (word == "--port-base") {
            unsigned value = 0;
            // Advancing i consumes the value, so the loop does not read it as an option. At the
            // end of the list the text stays empty and is refused.
            const std::string next = i + 1 < arguments.size() ? arguments[++i] : "";
            auto [end, error] = std::from_chars(next.data(), next.data() + next.size(), value);
            // from_chars stops at the first character that is no digit, so "30000x" is caught by
            // the end check. The upper limit leaves room for TCP port base + 1.
            if (next.empty() || error != std::errc() || end != next.data() + next.size() ||
                value < 1 || value > 65534) {
                parsed.error = "--port-base needs a port number from 1 to 65534";
                return parsed;
            }
            parsed.options.port_base = static_cast<uint16_t>(value);
        } else if (word == "--no-power") {
            parsed.options.no_power = true;
        } else if (word == "--help" || word == "-h") {
            // Parsing goes on, so a later bad word still sets the error.
            parsed.show_help = true;
        } else {
            // Options read so far stay in the result; callers must look at error first.
            parsed.error = "unknown argument \"" + word + "\"";
            return parsed;
        }
    }
    return parsed;
}

uint16_t PackageServerFirstPort(uint16_t port_base) {
    constexpr uint16_t kDefaultPortBase = 28451;
    constexpr uint16_t kDefaultFirstPort = 8451;
    if (port_base == kDefaultPortBase)
        return kDefaultFirstPort;
    // Added as unsigned and then capped: 65534 + 3 is 65537 and becomes 65535, where 16 bits would
    // wrap to 2 - 1 = 1.
    return static_cast<uint16_t>(std::min<unsigned>(port_base + 3u, 65535u));
}

// Lists min, install and uninstall too, which ParseHostOptions itself refuses as unknown.
const char* HostUsage() {
    return "usage: QuivanHost [min] [install|uninstall] [--headless] [--port-base N] [--no-power]\n"
           "  min             start in the tray, showing no window and no message box\n"
           "  install         run the component checks, then end\n"
           "  uninstall       remove what the component library installed, then end\n"
           "  --headless      run without a window; messages and status go to the log\n"
           "  --port-base N   UDP N for commands and answers, TCP N+1 for the feature\n"
           "                  connection, TCP N for the client update, TCP N+3 and up for\n"
           "                  the package server (default 28451, the package server\n"
           "                  from 8451)\n"
           "  --no-power      log restart, power off and shut down requests instead of\n"
           "                  carrying them out\n";
}

}  // namespace quivan
