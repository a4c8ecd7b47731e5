/*
 * Picks a program file that can be run, reads a port number from text, and asks a server on the
 * loopback address for its version. The three functions share no state, and each reports failure
 * through its return value: an empty path, the default port or false.
 */
#include "host/controls/adb_programs.h"

#include <charconv>
#include <cstring>
#include <string_view>

#include "base/socket.h"

namespace quivan {

std::filesystem::path FirstPresentProgram(const std::vector<std::filesystem::path>& candidates) {
    using std::filesystem::perms;
    for (const std::filesystem::path& candidate : candidates) {
        // With an error code, a missing or unreadable candidate is skipped instead of throwing.
        std::error_code error;
        const auto status = std::filesystem::status(candidate, error);
        if (error || !std::filesystem::is_regular_file(status))
            continue;
        // One execute bit is enough, whether the owner's, the group's or the others'.
        if ((status.permissions() & (perms::owner_exec | perms::group_exec | perms::others_exec)) ==
            perms::none)
            continue;
        return candidate;
    }
    return {};
}

uint16_t AdbServerPort(const char* variable) {
    if (!variable)
        return kDefaultAdbServerPort;
    const std::string_view text(variable);
    unsigned value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end check refuses trailing characters, as in "12ab", where parsing stops after 12. A
    // minus sign does not parse into an unsigned value, and 65536 parses but is out of range.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value == 0 ||
        value > 65535)
        return kDefaultAdbServerPort;
    return static_cast<uint16_t>(value);
}

bool AdbServerAnswers(uint16_t port, std::chrono::milliseconds timeout) {
    if (!StartSocketLibrary())
        return false;
    Socket socket = Socket::Tcp();
    if (!socket.IsOpen() || socket.Connect(MakeIpv4(127, 0, 0, 1), port, timeout) != 0)
        return false;
    socket.SetReceiveTimeout(timeout);
    socket.SetSendTimeout(timeout);
    // A request is its length in four hexadecimal digits and its text.
    constexpr std::string_view kVersionQuery = "000chost:version";
    // The prefix 000c is 12, the length of "host:version".
    if (socket.Send(kVersionQuery.data(), kVersionQuery.size()) < 0)
        return false;
    char answer[4] = {};
    size_t received = 0;
    // TCP may deliver the four bytes in pieces, so reading goes on until all are there; a close,
    // an error or a time-out before that counts as no answer.
    while (received < sizeof answer) {
        const int count = socket.Receive(answer + received, sizeof answer - received);
        if (count <= 0)
            return false;
        received += static_cast<size_t>(count);
    }
    return std::memcmp(answer, "OKAY", sizeof answer) == 0;
}

}  // namespace quivan
