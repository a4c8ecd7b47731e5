/*
 * Turns a command's words into finished packets, asks before a power command, gets the phone
 * admitted and sends the packets at a pace the host's queue can take. RunInputCommand keeps that
 * order. Planning comes first and sends nothing, so wrong words end in a usage error before any
 * traffic. A Plan carries the packets, in the order they must go, and the closing message to the
 * sending step. The Make functions each build one packet and keep no state.
 */
#include "tools/phone/input_command.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

#include "protocol/admission_result.h"
#include "protocol/command_codes.h"
#include "protocol/input_commands.h"
#include "protocol/reply_bytes.h"
#include "tools/phone/command_line.h"

namespace quivan::phone {

// The ranges and names given here are written again in the parsing and planning functions below,
// so a change to one needs the other.
const char kInputCommandUsage[] =
    "input commands (each asks to be admitted first, unless --no-connect is given):\n"
    "  mouse left|right|middle [click|down|up]   a button (default: click)\n"
    "  mouse move DX DY         move by DX, DY pixels (-10000..10000)\n"
    "  mouse wheel N            turn the wheel by N steps (-127..127, > 0 away from you)\n"
    "  key KEY [MODIFIERS]      press and release a key: a name (a, 7, enter, esc, f5, left,\n"
    "                           delete, space, ...) or a HID usage (0x04); MODIFIERS as\n"
    "                           ctrl+shift+alt+gui (rctrl, rshift, ralt, rgui) or a number\n"
    "  type TEXT                type TEXT (US layout) as a key report for each character\n"
    "  media KEY                mute, volup, voldown, play, stop, prev, next, mail, app1,\n"
    "                           search, home, favorites, refresh, browserstop, forward, back\n"
    "  gamepad X Y BUTTONS      a gamepad report: X -32768..32767 (< 0 left), Y 0..255\n"
    "                           (< 128 down), BUTTONS a number (bit 0 the first button)\n"
    "  pointer X Y [move|left|middle|right]\n"
    "                           move the pointer to X, Y as fractions 0..1 of the screen\n"
    "                           width and height, and click a button there\n"
    "  system N                 system command N (1 files, 2 media player, 3 spreadsheet,\n"
    "                           4 restart, 5 power off, 6 shut down, 7 calculator); 4, 5\n"
    "                           and 6 ask \"really ...?\" on a terminal, and without one are\n"
    "                           sent only with --yes\n";

namespace {

using std::chrono::milliseconds;

// For the first answer to the admission request and for each ping; Admit allows far longer once
// the host's user has to decide.
constexpr milliseconds kAnswerTimeout{2000};
// The host's command queue holds 8 packets: never more than this many before a ping.
constexpr size_t kPacketsPerPing = 4;

int Fail(const char* text) {
    std::fprintf(stderr, "quivan-phone: %s\n", text);
    return 1;
}

std::string Lower(std::string text) {
    // tolower is undefined for negative values other than EOF, and a char above 0x7F may be
    // negative, hence the unsigned char parameter.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// What a power command does, for its question; nothing for the other system commands.
const char* PowerCommandWhat(uint8_t number) {
    // The single list of commands that need consent: ConfirmPowerCommand sends a number on without
    // a question when this gives nullptr.
    switch (number) {
        case kSystemRestart:
            return "restart";
        case kSystemPowerOff:
            return "power off";
        case kSystemShutDown:
            return "shut down";
        default:
            return nullptr;
    }
}

// Asks on the terminal before a power command is sent: 0 to send it, else the exit code.
int ConfirmPowerCommand(uint8_t number, bool yes) {
    const char* what = PowerCommandWhat(number);
    if (!what || yes)
        return 0;
    // Nobody can answer without a terminal, so a script has to say --yes. The code 2 marks a wrong
    // command line, while the 1 below marks a question answered with no.
    if (isatty(STDIN_FILENO) != 1) {
        std::fprintf(stderr,
                     "quivan-phone: system %u would %s the host's computer; with no terminal to "
                     "ask on, it is sent only with --yes\n",
                     number, what);
        return 2;
    }
    std::fprintf(stderr, "really %s the host's computer? [y/N] ", what);
    std::fflush(stderr);
    char answer[64] = {};
    // The end of input gives an empty string and so counts as no. fgets keeps the newline, which
    // is why the accepted answers end in one; "Y" and "YES" pass too, after Lower.
    const std::string said = std::fgets(answer, sizeof answer, stdin) ? Lower(answer) : "";
    if (said == "y\n" || said == "yes\n")
        return 0;
    std::fprintf(stderr, "quivan-phone: not sent\n");
    return 1;
}

// A whole number in [low, high], decimal or 0x hex.
std::optional<long> ParseNumber(const std::string& text, long low, long high) {
    std::string digits = text;
    int base = 10;
    bool negative = false;
    // The sign comes off first because from_chars takes no "+" and the hex prefix has to be found
    // behind it: "-0x10" gives -16.
    if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) {
        negative = digits[0] == '-';
        digits.erase(0, 1);
    }
    // At least one digit must follow the prefix: "0x1F" gives 31, while "0x" alone is read as
    // decimal, stops at the x and is refused.
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        digits.erase(0, 2);
        base = 16;
    }
    long value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    // from_chars stops at the first character that does not fit and still reports success, so
    // "12ms" is refused only because end is not the end of the text. A value too large for long
    // comes back as an error.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value < low || value > high)
        return std::nullopt;
    return value;
}

// A fraction in [0, 1].
std::optional<double> ParseFraction(const std::string& text) {
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    // The range test is negated on purpose: strtod reads "nan", NaN fails both comparisons, and so
    // it is refused here. The test of end refuses "0.5x".
    if (text.empty() || end != text.c_str() + text.size() || !(value >= 0.0 && value <= 1.0)) {
        return std::nullopt;
    }
    return value;
}

const std::map<std::string, uint8_t>& KeyNames() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::map<std::string, uint8_t> names = [] {
        std::map<std::string, uint8_t> table = {
            {"enter", 0x28},       {"return", 0x28},       {"esc", 0x29},
            {"escape", 0x29},      {"backspace", 0x2A},    {"tab", 0x2B},
            {"space", 0x2C},       {"minus", 0x2D},        {"equal", 0x2E},
            {"leftbracket", 0x2F}, {"rightbracket", 0x30}, {"backslash", 0x31},
            {"semicolon", 0x33},   {"quote", 0x34},        {"grave", 0x35},
            {"comma", 0x36},       {"period", 0x37},       {"slash", 0x38},
            {"capslock", 0x39},    {"printscreen", 0x46},  {"insert", 0x49},
            {"home", 0x4A},        {"pageup", 0x4B},       {"delete", 0x4C},
            {"end", 0x4D},         {"pagedown", 0x4E},     {"right", 0x4F},
            {"left", 0x50},        {"down", 0x51},         {"up", 0x52},
            {"kpenter", 0x58},
        };
        // HID usages run on within each group: a to z are 0x04 to 0x1D, 1 to 9 are 0x1E to 0x26
        // and f1 to f12 are 0x3A to 0x45. The key 0 comes after 9, not before 1, so it is set on
        // its own.
        for (char c = 'a'; c <= 'z'; ++c)
            table[std::string(1, c)] = static_cast<uint8_t>(0x04 + c - 'a');
        for (char c = '1'; c <= '9'; ++c)
            table[std::string(1, c)] = static_cast<uint8_t>(0x1E + c - '1');
        table["0"] = 0x27;
        for (int f = 1; f <= 12; ++f)
            table["f" + std::to_string(f)] = static_cast<uint8_t>(0x3A + f - 1);
        return table;
    }();
    return names;
}

std::optional<uint8_t> ParseKey(const std::string& word) {
    const auto& names = KeyNames();
    if (auto found = names.find(Lower(word)); found != names.end())
        return found->second;
    // A usage is written in hex, so that "7" stays the key 7.
    if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
        // The range starts at 1 because usage 0 stands for no key in a keyboard report.
        if (auto usage = ParseNumber(word, 1, 0xFF))
            return static_cast<uint8_t>(*usage);
    }
    return std::nullopt;
}

std::optional<uint8_t> ParseModifiers(const std::string& word) {
    // A number stands for the whole modifier byte, so 0x03 means the same as ctrl+shift. One above
    // 0xFF falls through to the names and is refused there.
    if (auto number = ParseNumber(word, 0, 0xFF))
        return static_cast<uint8_t>(*number);
    // One bit for each modifier key: the left-hand keys fill the low four bits, the right-hand
    // keys the high four, and a name without a side means the left key.
    static const std::map<std::string, uint8_t> kBits = {
        {"ctrl", 0x01},  {"lctrl", 0x01}, {"control", 0x01}, {"shift", 0x02}, {"lshift", 0x02},
        {"alt", 0x04},   {"lalt", 0x04},  {"gui", 0x08},     {"lgui", 0x08},  {"win", 0x08},
        {"super", 0x08}, {"rctrl", 0x10}, {"rshift", 0x20},  {"ralt", 0x40},  {"rgui", 0x80},
    };
    uint8_t bits = 0;
    size_t start = 0;
    const std::string text = Lower(word);
    // The <= lets an empty last part be looked up: "ctrl+" leaves start at 5, the text's size,
    // where the empty name is not found and the word is refused. "ctrl+alt" ends with start at 9,
    // past its size of 8.
    while (start <= text.size()) {
        size_t end = text.find('+', start);
        if (end == std::string::npos)
            end = text.size();
        auto found = kBits.find(text.substr(start, end - start));
        if (found == kBits.end())
            return std::nullopt;
        bits |= found->second;
        start = end + 1;
    }
    return bits;
}

std::optional<uint16_t> ParseMediaKey(const std::string& word) {
    // A name's position is its bit in the report: "mute" gives 0x0001, "volup" 0x0002 and "back"
    // 0x8000. Reordering the names changes what is sent, and the loop below counts on exactly 16
    // of them.
    static const char* const kNames[] = {
        "mute", "volup",  "voldown", "play",      "stop",    "prev",        "next",    "mail",
        "app1", "search", "home",    "favorites", "refresh", "browserstop", "forward", "back"};
    const std::string text = Lower(word);
    for (int bit = 0; bit < 16; ++bit) {
        if (text == kNames[bit])
            return static_cast<uint16_t>(1u << bit);
    }
    return std::nullopt;
}

// Sends the packets, pinging after every few so the host's queue never overflows, and waits
// for the last ping's answer: by then the host has handled every packet.
bool SendAndSettle(PhoneClient& phone, const std::vector<std::vector<uint8_t>>& packets) {
    for (size_t i = 0; i < packets.size(); ++i) {
        if (!phone.Send(packets[i]))
            return false;
        // True after each fourth packet and after the last one: ten packets are pinged after 4, 8
        // and 10, and eight after 4 and 8 only. With no packets nothing is sent and the result is
        // true.
        if ((i + 1) % kPacketsPerPing == 0 || i + 1 == packets.size()) {
            if (!phone.Send(MakePing()))
                return false;
            // Each ping gets its own two seconds. Other answers that arrive meanwhile are skipped
            // and use up the same time.
            const auto deadline = std::chrono::steady_clock::now() + kAnswerTimeout;
            for (;;) {
                auto left = std::chrono::duration_cast<milliseconds>(
                    deadline - std::chrono::steady_clock::now());
                auto answer = left.count() > 0 ? phone.Receive(left) : std::nullopt;
                if (!answer)
                    return false;
                if (answer->bytes == std::vector<uint8_t>{kReplyPing})
                    break;
            }
        }
    }
    return true;
}

// Gives true only for kAdmitted. A missing answer and one that is not a single byte count as no
// answer, and another final result is printed as the reason.
bool Admit(PhoneClient& phone) {
    static const uint8_t kId[8] = {'q', 'u', 'i', 'v', 'a', 'n', 0, 1};
    // A one-byte answer left from earlier would look just like a verdict, so this comes before the
    // request.
    phone.Drain();
    auto answer =
        phone.Ask(MakeAdmissionRequest(kId, "quivan-phone", "1.0", "quivan-phone", std::nullopt),
                  kAnswerTimeout);
    // Several interim results may follow one another; each is printed and starts a new wait of
    // five minutes.
    while (answer && answer->bytes.size() == 1 && IsInterimAdmissionResult(answer->bytes[0])) {
        std::printf("%u %s\n", answer->bytes[0], AdmissionResultText(answer->bytes[0]));
        // The wait may be long, and output to a pipe or file would otherwise stay in the buffer
        // until it is over.
        std::fflush(stdout);
        answer = phone.Receive(std::chrono::minutes(5));  // the user decides on the host
    }
    if (!answer || answer->bytes.size() != 1) {
        std::fprintf(stderr, "quivan-phone: no answer to the admission request\n");
        return false;
    }
    if (answer->bytes[0] != kAdmitted) {
        std::fprintf(stderr, "quivan-phone: not admitted: %u %s\n", answer->bytes[0],
                     AdmissionResultText(answer->bytes[0]));
        return false;
    }
    return true;
}

// What planning hands on to sending. The packets may be empty, as when "type" finds no character
// it can type; system_number counts only for "system".
struct Plan {
    std::vector<std::vector<uint8_t>> packets;
    std::string done;           // what to print once the host handled them
    uint8_t system_number = 0;  // of the system command
};

// The packets of one input command; nothing (with the problem in `problem`) for wrong words.
std::optional<Plan> PlanMouse(const std::vector<std::string>& words, std::string& problem) {
    Plan plan;
    const std::string what = words.empty() ? "" : Lower(words[0]);
    if (what == "left" || what == "right" || what == "middle") {
        const uint8_t bit = what == "left" ? 0x01 : what == "right" ? 0x02 : 0x04;
        const std::string how = words.size() > 1 ? Lower(words[1]) : "click";
        if (words.size() > 2 || (how != "click" && how != "down" && how != "up")) {
            problem = "mouse " + what + " takes click, down or up";
            return std::nullopt;
        }
        // A click is a press and then a release. "down" sends the press alone, so the button stays
        // held until a later report clears it. The release names no button and is the same for all
        // three.
        if (how != "up")
            plan.packets.push_back(MakeMouseReport(bit, 0, 0, 0));
        if (how != "down")
            plan.packets.push_back(MakeMouseReport(0, 0, 0, 0));
        plan.done = "mouse " + what + " " + how;
        return plan;
    }
    if (what == "move" && words.size() == 3) {
        auto dx = ParseNumber(words[1], -10000, 10000);
        auto dy = ParseNumber(words[2], -10000, 10000);
        if (!dx || !dy) {
            problem = "mouse move needs DX and DY from -10000 to 10000";
            return std::nullopt;
        }
        // One report moves at most 127 pixels each way.
        const long steps =
            std::max({1L, (std::labs(*dx) + 126) / 127, (std::labs(*dy) + 126) / 127});
        // Each step aims at its share of the whole way and sends the difference from the last one,
        // so rounding does not add up. For 300, -50 there are 3 steps: x reaches 100, 200, 300 and
        // y -16, -33, -50, sent as (100, -16), (100, -17) and (100, -17). The longer axis sets the
        // number of steps, which keeps each difference within 127. A move of 0, 0 still sends one
        // report.
        long sent_x = 0, sent_y = 0;
        for (long step = 1; step <= steps; ++step) {
            const long x = *dx * step / steps, y = *dy * step / steps;
            plan.packets.push_back(MakeMouseReport(0, static_cast<int8_t>(x - sent_x),
                                                   static_cast<int8_t>(y - sent_y), 0));
            sent_x = x;
            sent_y = y;
        }
        plan.done = "mouse moved by " + words[1] + ", " + words[2];
        return plan;
    }
    if (what == "wheel" && words.size() == 2) {
        auto steps = ParseNumber(words[1], -127, 127);
        if (!steps) {
            problem = "mouse wheel needs N from -127 to 127";
            return std::nullopt;
        }
        plan.packets.push_back(MakeMouseReport(0, 0, 0, static_cast<int8_t>(*steps)));
        plan.done = "mouse wheel " + words[1];
        return plan;
    }
    problem = "mouse needs left, right, middle, move DX DY or wheel N";
    return std::nullopt;
}

std::optional<Plan> PlanCommand(const std::string& command, const std::vector<std::string>& words,
                                std::string& problem) {
    Plan plan;
    if (command == "mouse")
        return PlanMouse(words, problem);
    if (command == "key") {
        // Words are read only where they exist, and the one check below then covers a missing
        // word, too many words and a wrong one. Without a second word the modifiers are 0.
        std::optional<uint8_t> usage = words.empty() ? std::nullopt : ParseKey(words[0]);
        std::optional<uint8_t> modifiers =
            words.size() > 1 ? ParseModifiers(words[1]) : std::optional<uint8_t>(0);
        if (words.empty() || words.size() > 2 || !usage || !modifiers) {
            problem = "key needs a key name or usage, and optional modifiers";
            return std::nullopt;
        }
        plan.packets.push_back(MakeKeyboardReport(*modifiers, *usage));
        // The empty report lets go of the key and its modifiers; without it they would stay
        // pressed.
        plan.packets.push_back(MakeKeyboardReport(0, 0));
        char text[64];
        std::snprintf(text, sizeof text, "key usage 0x%02X with modifiers 0x%02X", *usage,
                      *modifiers);
        plan.done = text;
        return plan;
    }
    if (command == "type") {
        if (words.empty()) {
            problem = "type needs the text to type";
            return std::nullopt;
        }
        std::string text;
        for (size_t w = 0; w < words.size(); ++w)
            text += (w ? " " : "") + words[w];
        size_t typed = 0;
        // Goes byte by byte. A character outside ASCII, such as an accented letter, is two or more
        // bytes in UTF-8, and each of them is reported and left out while the rest is still typed.
        for (char character : text) {
            auto key = KeyForCharacter(character);
            if (!key) {
                std::fprintf(stderr, "quivan-phone: cannot type the byte 0x%02X; left out\n",
                             static_cast<unsigned char>(character));
                continue;
            }
            // 0x02 is the left shift of ParseModifiers. The empty report after each key makes the
            // two letters of "ll" two presses and drops shift before the next character.
            plan.packets.push_back(MakeKeyboardReport(key->shift ? 0x02 : 0x00, key->usage));
            plan.packets.push_back(MakeKeyboardReport(0, 0));
            ++typed;
        }
        plan.done = "typed " + std::to_string(typed) + " characters";
        return plan;
    }
    if (command == "media") {
        auto keys = words.size() == 1 ? ParseMediaKey(words[0]) : std::nullopt;
        if (!keys) {
            problem = "media needs one key name";
            return std::nullopt;
        }
        plan.packets.push_back(MakeMediaKeys(*keys));
        plan.done = "media key " + words[0];
        return plan;
    }
    if (command == "gamepad") {
        // Nothing is parsed unless there are exactly three words, so a wrong count ends in the
        // same message as a number out of range.
        auto x = words.size() == 3 ? ParseNumber(words[0], -32768, 32767) : std::nullopt;
        auto y = words.size() == 3 ? ParseNumber(words[1], 0, 255) : std::nullopt;
        auto buttons = words.size() == 3 ? ParseNumber(words[2], 0, 255) : std::nullopt;
        if (!x || !y || !buttons) {
            problem = "gamepad needs X (-32768..32767), Y (0..255) and BUTTONS (0..255)";
            return std::nullopt;
        }
        plan.packets.push_back(MakeGamepadReport(static_cast<int16_t>(*x), static_cast<uint8_t>(*y),
                                                 static_cast<uint8_t>(*buttons)));
        plan.done = "gamepad report";
        return plan;
    }
    if (command == "pointer") {
        auto x = words.size() >= 2 ? ParseFraction(words[0]) : std::nullopt;
        auto y = words.size() >= 2 ? ParseFraction(words[1]) : std::nullopt;
        // With four or more words this also gives "move", but the count check below refuses them.
        const std::string button = words.size() == 3 ? Lower(words[2]) : "move";
        static const std::map<std::string, uint8_t> kActions = {{"move", kPointerActionMove},
                                                                {"left", kPointerActionLeft},
                                                                {"middle", kPointerActionMiddle},
                                                                {"right", kPointerActionRight}};
        auto action = kActions.find(button);
        if (!x || !y || words.size() > 3 || action == kActions.end()) {
            problem = "pointer needs X and Y from 0 to 1, and optionally left, middle or right";
            return std::nullopt;
        }
        // Spreads 0 to 1 over the full 16-bit range: 0 gives 0, 0.5 gives 32768 (32767.5 rounded
        // up) and 1 gives 65535, so the cast cannot overflow.
        const auto ax = static_cast<uint16_t>(std::lround(*x * 65535));
        const auto ay = static_cast<uint16_t>(std::lround(*y * 65535));
        plan.packets.push_back(MakePointerCommand(action->second, ax, ay));
        // A button action is followed by a move to the same point, so it takes two packets where a
        // plain move takes one.
        if (action->second != kPointerActionMove)
            plan.packets.push_back(MakePointerCommand(kPointerActionMove, ax, ay));
        plan.done = "pointer " + button + " at " + words[0] + ", " + words[1];
        return plan;
    }
    if (command == "system") {
        auto number = words.size() == 1 ? ParseNumber(words[0], 0, 255) : std::nullopt;
        if (!number) {
            problem = "system needs a number from 0 to 255";
            return std::nullopt;
        }
        // Kept beside the packet so that RunInputCommand can ask about a power command without
        // reading the packet again. Numbers the usage text does not list are passed on too, up to
        // 255.
        plan.system_number = static_cast<uint8_t>(*number);
        plan.packets.push_back(MakeSystemCommand(plan.system_number));
        plan.done = "system command " + words[0];
        return plan;
    }
    // RunInputCommand lets through only commands that have a branch above. A name added to its
    // list needs one here as well, or the usage error would come with an empty problem.
    return std::nullopt;
}

}  // namespace

std::vector<uint8_t> MakeMouseReport(uint8_t buttons, int8_t dx, int8_t dy, int8_t wheel) {
    // Movements are signed and go out as two's complement bytes, so a dx of -1 becomes 0xFF. The
    // buttons byte is the full state, not a change: a clear bit means released.
    const uint8_t report[kMouseReportSize] = {
        buttons, static_cast<uint8_t>(dx), static_cast<uint8_t>(dy), static_cast<uint8_t>(wheel)};
    return SerializeInputCommand(kCmdMouseReport, report);
}

std::vector<uint8_t> MakeKeyboardReport(uint8_t modifiers, uint8_t usage) {
    // The layout of a HID boot keyboard: the modifiers, a reserved byte and six places for keys.
    // Only the first place is used, so one report holds down at most one key besides the
    // modifiers.
    const uint8_t report[kKeyboardReportSize] = {modifiers, 0, usage, 0, 0, 0, 0, 0};
    return SerializeInputCommand(kCmdKeyboardReport, report);
}

std::vector<uint8_t> MakeMediaKeys(uint16_t keys) {
    // Low byte first: 0x0002 goes out as 02 00 and 0x8000 as 00 80.
    const uint8_t report[kMediaReportSize] = {static_cast<uint8_t>(keys),
                                              static_cast<uint8_t>(keys >> 8)};
    return SerializeInputCommand(kCmdMediaKeys, report);
}

std::vector<uint8_t> MakeGamepadReport(int16_t x, uint8_t y, uint8_t buttons) {
    // Starts as zeros, and the bytes not set below, such as 0 and 2, stay so.
    uint8_t report[kGamepadReportSize] = {};
    report[1] = buttons;
    report[3] = y;
    // The cast to uint16_t comes before the shift so that a negative x splits cleanly, low byte
    // first: -2 is 0xFFFE and gives FE, then FF.
    report[4] = static_cast<uint8_t>(static_cast<uint16_t>(x));
    report[5] = static_cast<uint8_t>(static_cast<uint16_t>(x) >> 8);
    return SerializeInputCommand(kCmdGamepadReport, report);
}

std::vector<uint8_t> MakePointerCommand(uint8_t action, uint16_t x, uint16_t y) {
    PointerCommand command;
    command.kind = kPointerMouse;
    command.action = action;
    // Positions on the 0 to 65535 scale worked out in PlanCommand, not pixels.
    command.x = x;
    command.y = y;
    return SerializeInputCommand(kCmdPointer, SerializePointerCommand(command));
}

std::vector<uint8_t> MakeSystemCommand(uint8_t number) {
    const uint8_t payload[] = {number};
    return SerializeInputCommand(kCmdSystemCommand, payload);
}

// Finds the key, and whether shift is held, that gives a character on a US keyboard. Letters and
// the digits 1 to 9 are computed and the others looked up; nullopt means that no key gives it, as
// for a byte above 0x7F.
std::optional<TypedKey> KeyForCharacter(char character) {
    if (character >= 'a' && character <= 'z') {
        return TypedKey{static_cast<uint8_t>(0x04 + character - 'a'), false};
    }
    if (character >= 'A' && character <= 'Z') {
        return TypedKey{static_cast<uint8_t>(0x04 + character - 'A'), true};
    }
    if (character >= '1' && character <= '9') {
        return TypedKey{static_cast<uint8_t>(0x1E + character - '1'), false};
    }
    // Usage order is not character order, so these are listed. A shifted value of 0 marks a key
    // with no second character here, and the loop skips that value so that a zero character does
    // not match it.
    static const struct {
        char plain;
        char shifted;
        uint8_t usage;
    } kKeys[] = {
        {'0', ')', 0x27},  {'\n', 0, 0x28},  {'\t', 0, 0x2B},  {' ', 0, 0x2C},    {'-', '_', 0x2D},
        {'=', '+', 0x2E},  {'[', '{', 0x2F}, {']', '}', 0x30}, {'\\', '|', 0x31}, {';', ':', 0x33},
        {'\'', '"', 0x34}, {'`', '~', 0x35}, {',', '<', 0x36}, {'.', '>', 0x37},  {'/', '?', 0x38},
    };
    for (const auto& key : kKeys) {
        if (character == key.plain)
            return TypedKey{key.usage, false};
        if (key.shifted != 0 && character == key.shifted)
            return TypedKey{key.usage, true};
    }
    static const char kShiftedDigits[] = "!@#$%^&*(";  // above 1 to 9
    // strchr also finds the string's closing zero, so a zero character has to be ruled out by
    // hand. "!" stands at 0 and gives 0x1E, the key 1; "(" stands at 8 and gives 0x26, the key 9.
    if (const char* at = std::strchr(kShiftedDigits, character); at != nullptr && character != 0) {
        return TypedKey{static_cast<uint8_t>(0x1E + (at - kShiftedDigits)), true};
    }
    return std::nullopt;
}

int RunInputCommand(PhoneClient& phone, const std::string& command,
                    const std::vector<std::string>& words, bool yes) {
    static const char* const kCommands[] = {"mouse",   "key",     "type",  "media",
                                            "gamepad", "pointer", "system"};
    if (std::find_if(std::begin(kCommands), std::end(kCommands),
                     [&](const char* name) { return command == name; }) == std::end(kCommands)) {
        // Not an exit code: it tells the caller that the command is none of these and that nothing
        // was printed or sent.
        return -1;
    }
    std::vector<std::string> rest;
    bool connect = true;
    for (const std::string& word : words) {
        // Taken out wherever it stands, so that the planning functions count only the command's
        // own arguments.
        if (word == "--no-connect") {
            connect = false;
        } else {
            rest.push_back(word);
        }
    }
    std::string problem;
    auto plan = PlanCommand(command, rest, problem);
    if (!plan)
        return UsageError(problem);
    if (command == "system") {
        // Asked before admission, so that after a no the host has heard nothing of the command.
        if (int refused = ConfirmPowerCommand(plan->system_number, yes); refused != 0)
            return refused;
    }
    if (connect && !Admit(phone))
        return 1;
    // False can come after some packets were already handled, so a failure here does not mean that
    // the command had no effect.
    if (!SendAndSettle(phone, plan->packets))
        return Fail("the host did not answer");
    std::printf("%s\n", plan->done.c_str());
    return 0;
}

}  // namespace quivan::phone
