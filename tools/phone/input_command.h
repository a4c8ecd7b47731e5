// quivan-phone's input commands: mouse, key, type, media, gamepad, pointer and system. Each
// first asks to be admitted (the admission request without a password) unless --no-connect
// is among its words, then sends its packets on the datagram link and waits until the host
// has handled them.
#pragma once

#include <string>
#include <vector>

#include "tools/phone/phone_client.h"

namespace quivan::phone {

// Usage lines of the input commands, for quivan-phone's help.
extern const char kInputCommandUsage[];

// Runs `command` with its words: 0 on success, 1 when the host did not admit the phone or
// did not answer, 2 for wrong arguments, -1 when `command` is not an input command. A power
// command (system 4, 5, 6: restart, power off, shut down) is sent only after "y" on the
// terminal, or at once with yes; without a terminal and without yes it is refused with 2.
int RunInputCommand(PhoneClient& phone, const std::string& command,
                    const std::vector<std::string>& words, bool yes = false);

// Packets of the input commands, as a phone builds them.
std::vector<uint8_t> MakeMouseReport(uint8_t buttons, int8_t dx, int8_t dy, int8_t wheel);
std::vector<uint8_t> MakeKeyboardReport(uint8_t modifiers, uint8_t usage);
std::vector<uint8_t> MakeMediaKeys(uint16_t keys);  // bit 0 of byte 1 is bit 0 here
std::vector<uint8_t> MakeGamepadReport(int16_t x, uint8_t y, uint8_t buttons);
// Absolute pointer: action 0 move (and release), 1 left, 2 middle, 3 right press; x and y in
// 0..65535 over the primary screen.
std::vector<uint8_t> MakePointerCommand(uint8_t action, uint16_t x, uint16_t y);
std::vector<uint8_t> MakeSystemCommand(uint8_t number);

// The HID usage and shift of a character on the US layout; nothing for characters the
// layout does not type.
struct TypedKey {
    uint8_t usage = 0;
    bool shift = false;
};
std::optional<TypedKey> KeyForCharacter(char character);

}  // namespace quivan::phone
