/*
 * Turns the phone's input into injected mouse and key events. EmulateReport, PointerCommand,
 * TouchToMouse and TypeCharacter each take mutex_, so the helpers they call run with it held and
 * must not lock it again. Reports describe a state rather than events, so the last state is kept
 * between calls: relative_mouse_ for mouse reports, absolute_pointer_ for both pointer commands
 * and touch, previous_keys_ for the keyboard. The pauses of media and typed keys also pass under
 * the mutex, so other input waits until such a key is released.
 */
#include "host/dispatch/input_emulation.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <thread>

#include "base/byte_order.h"
#include "host/dispatch/usage_to_scan.h"

namespace quivan {
namespace {

constexpr auto kMediaKeyHold = std::chrono::milliseconds(33);
constexpr auto kTypedKeyHold = std::chrono::milliseconds(40);

// Media-key report bits, byte 0 bit 0 first: the first set bit names the key.
constexpr std::array<uint16_t, 16> kMediaKeys = {
    kVkVolumeMute,     kVkVolumeUp,       kVkVolumeDown,     kVkMediaPlayPause,
    kVkMediaStop,      kVkMediaPrevTrack, kVkMediaNextTrack, kVkLaunchMail,
    kVkLaunchApp1,     kVkBrowserSearch,  kVkBrowserHome,    kVkBrowserFavorites,
    kVkBrowserRefresh, kVkBrowserStop,    kVkBrowserForward, kVkBrowserBack,
};

// Modifier bits of a keyboard report, bit 0 first, as usages.
constexpr uint8_t kFirstModifierUsage = 0xE0;

// The button step rule: a pressed button sets DOWN (clearing UP); a released button that was
// down sends UP once; otherwise neither flag stays.
uint32_t StepButton(uint32_t flags, bool pressed, uint32_t down, uint32_t up) {
    // The flags passed in are those of the last event, and DOWN in them is the only record that
    // the button was held. Pressed, pressed, released, released thus gives DOWN, DOWN, UP and then
    // neither.
    if (pressed)
        return (flags & ~up) | down;
    if (flags & down)
        return (flags & ~down) | up;
    return flags & ~(down | up);
}

uint32_t ReleaseButton(uint32_t flags, uint32_t down, uint32_t up) {
    return StepButton(flags, false, down, up);
}

// A fraction of the screen as a position in 0..65535; out-of-range values land on the edge.
int32_t FractionToAbsolute(float fraction) {
    // Every comparison with NaN is false, so the negated form catches it here; converting NaN to
    // an integer further down would be undefined.
    if (!(fraction > 0.0f))
        return 0;  // also NaN
    if (fraction >= 1.0f)
        return 65535;
    // The fraction is cut off, not rounded: 0.5 gives 32767.
    return static_cast<int32_t>(fraction * 65535.0f);
}

// Virtual key and Shift of a printable character on the US layout; virtual key 0 for none.
struct TypedKey {
    uint16_t virtual_key = 0;
    bool shift = false;
};

// Characters that share a key share its code and differ in Shift, such as '-' and '_' on 0xBD. The
// symbols above the digits use the digit's code, so '!' is 0x31 with Shift.
TypedKey PunctuationKey(uint8_t character) {
    switch (character) {
        case '!':
            return {0x31, true};
        case '"':
            return {0xDE, true};
        case '#':
            return {0x33, true};
        case '$':
            return {0x34, true};
        case '%':
            return {0x35, true};
        case '&':
            return {0x37, true};
        case '\'':
            return {0xDE, false};
        case '(':
            return {0x39, true};
        case ')':
            return {0x30, true};
        case '*':
            return {0x38, true};
        case '+':
            return {0xBB, true};
        case ',':
            return {0xBC, false};
        case '-':
            return {0xBD, false};
        case '.':
            return {0xBE, false};
        case '/':
            return {0xBF, false};
        case ':':
            return {0xBA, true};
        case ';':
            return {0xBA, false};
        case '<':
            return {0xBC, true};
        case '=':
            return {0xBB, false};
        case '>':
            return {0xBE, true};
        case '?':
            return {0xBF, true};
        case '@':
            return {0x32, true};
        case '[':
            return {0xDB, false};
        case '\\':
            return {0xDC, false};
        case ']':
            return {0xDD, false};
        case '^':
            return {0x36, true};
        case '_':
            return {0xBD, true};
        case '`':
            return {0xC0, false};
        case '{':
            return {0xDB, true};
        case '|':
            return {0xDC, true};
        case '}':
            return {0xDD, true};
        case '~':
            return {0xC0, true};
        default:
            return {};
    }
}

}  // namespace

size_t ReportKindSize(int kind) {
    switch (kind) {
        case kReportKindMouse:
            return kMouseReportSize;
        case kReportKindKeyboard:
            return kKeyboardReportSize;
        case kReportKindMedia:
            return kMediaReportSize;
        case kReportKindGamepad:
            return kGamepadReportSize;
        default:
            // 0 marks an unknown kind, which EmulateReport rejects.
            return 0;
    }
}

InputEmulation::InputEmulation(InputPort& port, WaitFunction wait)
    : port_(port), wait_(std::move(wait)) {}

void InputEmulation::DefaultWait(std::chrono::milliseconds duration) {
    std::this_thread::sleep_for(duration);
}

void InputEmulation::EmulateReport(std::span<const uint8_t> payload, int kind) {
    std::lock_guard<std::mutex> lock(mutex_);
    const size_t size = ReportKindSize(kind);
    // The size must match exactly: first<N>() in the cases below has undefined behaviour on a
    // shorter span.
    if (size == 0 || payload.size() != size)
        return;
    switch (kind) {
        case kReportKindMouse:
            MouseReport(payload.first<kMouseReportSize>());
            break;
        case kReportKindKeyboard:
            KeyboardReport(payload.first<kKeyboardReportSize>());
            break;
        case kReportKindMedia:
            MediaReport(payload.first<kMediaReportSize>());
            break;
        case kReportKindGamepad:
            gamepad_.Apply(payload.first<kGamepadReportSize>(), port_);
            break;
        default:
            break;
    }
}

void InputEmulation::MouseReport(std::span<const uint8_t, kMouseReportSize> report) {
    // Starts from the flags of the last report, because StepButton needs them to tell a fresh
    // release from a button that was up already.
    uint32_t flags = relative_mouse_.flags;
    flags = StepButton(flags, report[0] & 0x01, kMouseLeftDown, kMouseLeftUp);
    flags = StepButton(flags, report[0] & 0x02, kMouseRightDown, kMouseRightUp);
    flags = StepButton(flags, report[0] & 0x04, kMouseMiddleDown, kMouseMiddleUp);

    // The movement bytes are signed: 0xFF is -1.
    relative_mouse_.dx = static_cast<int8_t>(report[1]);
    relative_mouse_.dy = static_cast<int8_t>(report[2]);
    // The flags carried over may still hold the move and wheel bits of the last report, so each
    // bit is cleared when it does not apply, not just set when it does.
    if (relative_mouse_.dx != 0 || relative_mouse_.dy != 0) {
        flags |= kMouseMove;
    } else {
        flags &= ~kMouseMove;
    }
    // One wheel step in the report counts as 100, so 0xFF, or -1, becomes -100.
    relative_mouse_.mouse_data = static_cast<int8_t>(report[3]) * 100;
    if (relative_mouse_.mouse_data != 0) {
        flags |= kMouseWheel;
    } else {
        flags &= ~kMouseWheel;
    }
    relative_mouse_.flags = flags;
    port_.InjectMouse(relative_mouse_);
}

void InputEmulation::KeyboardReport(std::span<const uint8_t, kKeyboardReportSize> report) {
    size_t count = 0;
    // Only the highest set modifier bit is pressed.
    if (report[0] != 0) {
        // For 0x05, with bits 0 and 2 set, there are five leading zeros, so highest is 2 and the
        // usage 0xE2. The modifier takes the first slot and is therefore pressed before the other
        // keys.
        const int highest = 7 - std::countl_zero(report[0]);
        current_keys_[count++] = static_cast<uint8_t>(kFirstModifierUsage + highest);
    }
    // Byte 1 is skipped; bytes 2 to 7 hold up to six usages. With the modifier that makes at most
    // seven entries, which current_keys_ must have room for.
    for (size_t i = 2; i < kKeyboardReportSize; ++i) {
        if (report[i] != 0)
            current_keys_[count++] = report[i];
    }

    // Releases go out before presses. A usage is released when it was in the last report and is
    // absent from this one; this includes a modifier that a higher one has displaced. Zeros are
    // unused slots.
    for (uint8_t usage : previous_keys_) {
        if (usage == 0)
            continue;
        if (std::find(current_keys_.begin(), current_keys_.end(), usage) != current_keys_.end()) {
            continue;
        }
        const ScanCode scan = MapUsageToScan(usage);
        SendScanCode(scan.code, (scan.extended ? kKeyExtended : 0u) | kKeyUp | kKeyScanCode);
    }
    // All keys in the report are pressed, not just the new ones, so a key that stays held gets
    // another key down with each report.
    for (size_t i = 0; i < count; ++i) {
        const ScanCode scan = MapUsageToScan(current_keys_[i]);
        SendScanCode(scan.code, (scan.extended ? kKeyExtended : 0u) | kKeyScanCode);
    }
    previous_keys_ = current_keys_;
    // The next report fills the slots from the front and may have fewer keys. A usage left over
    // from this one would look as if it were still held, and its release would not be sent.
    current_keys_.fill(0);
}

void InputEmulation::MediaReport(std::span<const uint8_t, kMediaReportSize> report) {
    const uint16_t bits = static_cast<uint16_t>(report[0] | report[1] << 8);
    // Also protects the lookup below: for 0, countr_zero returns 16, one past the end of the
    // table. No release is lost, because press and release are both sent within one call.
    if (bits == 0)
        return;
    KeyInput key;
    // Byte 0 is the low half, so the bytes 00 01 give 0x0100, whose lowest set bit is 8:
    // kVkLaunchApp1. Higher bits set at the same time are ignored.
    key.virtual_key = kMediaKeys[std::countr_zero(bits)];
    port_.InjectKey(key);
    wait_(kMediaKeyHold);
    key.flags = kKeyUp;
    port_.InjectKey(key);
}

void InputEmulation::PointerCommand(std::span<const uint8_t, kPointerCommandSize> command) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The namespace is spelled out because inside this method the plain name PointerCommand means
    // the method, not the type.
    const quivan::PointerCommand parsed = ParsePointerCommand(command);
    if (parsed.kind == kPointerMoveWindow) {
        port_.MoveForegroundWindow(parsed.window_dx, parsed.window_dy);
    } else if (parsed.kind == kPointerMouse) {
        AbsoluteMouseAction(parsed.action, parsed.x, parsed.y);
    }
}

void InputEmulation::AbsoluteMouseAction(uint8_t action, uint16_t x, uint16_t y) {
    uint32_t flags = absolute_pointer_.flags | kMouseAbsolute;
    // The action names at most one button, and the others are let go. Left followed directly by
    // right therefore sends left up and right down in a single event.
    flags = StepButton(flags, action == kPointerActionLeft, kMouseLeftDown, kMouseLeftUp);
    flags = StepButton(flags, action == kPointerActionMiddle, kMouseMiddleDown, kMouseMiddleUp);
    flags = StepButton(flags, action == kPointerActionRight, kMouseRightDown, kMouseRightUp);
    absolute_pointer_.dx = x;
    absolute_pointer_.dy = y;
    // Position 0,0 means no movement: the event then carries the buttons without the move flag.
    if (x != 0 || y != 0) {
        flags |= kMouseMove;
    } else {
        flags &= ~kMouseMove;
    }
    absolute_pointer_.mouse_data = 0;
    absolute_pointer_.flags = flags & ~kMouseWheel;
    port_.InjectMouse(absolute_pointer_);
}

void InputEmulation::TouchToMouse(std::span<const uint8_t, kContactRecordSize> contact) {
    std::lock_guard<std::mutex> lock(mutex_);
    const ContactRecord record = ParseContactRecord(contact.data());
    uint32_t flags = absolute_pointer_.flags | kMouseAbsolute;
    // An update counts as pressed, so a finger that is dragged keeps the left button down while
    // the position changes. Down or update wins over up if a record has both.
    if (record.pointer_flags & (kPointerFlagDown | kPointerFlagUpdate)) {
        flags = StepButton(flags, true, kMouseLeftDown, kMouseLeftUp);
    } else if (record.pointer_flags & kPointerFlagUp) {
        flags = ReleaseButton(flags, kMouseLeftDown, kMouseLeftUp);
    } else {
        // Leaves before absolute_pointer_ is touched, so such a record changes neither the buttons
        // nor the position.
        return;
    }
    // A pointer command may have left one of these buttons down in the shared state; a touch lets
    // go of it.
    flags = ReleaseButton(flags, kMouseRightDown, kMouseRightUp);
    flags = ReleaseButton(flags, kMouseMiddleDown, kMouseMiddleUp);

    absolute_pointer_.dx = FractionToAbsolute(record.x);
    absolute_pointer_.dy = FractionToAbsolute(record.y);
    if (absolute_pointer_.dx != 0 || absolute_pointer_.dy != 0) {
        flags |= kMouseMove;
    } else {
        flags &= ~kMouseMove;
    }
    absolute_pointer_.mouse_data = 0;
    absolute_pointer_.flags = flags & ~kMouseWheel;
    port_.InjectMouse(absolute_pointer_);
}

void InputEmulation::TypeCharacter(uint8_t character) {
    // Space, control characters and bytes from 0x7F up are ignored.
    if (character < 0x21 || character > 0x7E)
        return;
    std::lock_guard<std::mutex> lock(mutex_);

    TypedKey typed;
    // The virtual keys of digits and letters equal the ASCII codes of '0' to '9' and 'A' to 'Z',
    // so only lower case letters need converting.
    if (character >= '0' && character <= '9') {
        typed = {character, false};
    } else if (character >= 'A' && character <= 'Z') {
        // Caps Lock reverses what Shift does to letters. With it on, 'A' is typed without Shift
        // and 'a' with it; with it off, the other way round.
        typed = {character, !port_.IsCapsLockOn()};
    } else if (character >= 'a' && character <= 'z') {
        typed = {static_cast<uint16_t>(character - 'a' + 'A'), port_.IsCapsLockOn()};
    } else {
        typed = PunctuationKey(character);
    }
    if (typed.virtual_key == 0)
        return;

    // Keys are injected by scan code, so the virtual key is translated first.
    const uint16_t key_scan = port_.VirtualKeyToScanCode(typed.virtual_key);
    if (!typed.shift) {
        PressKey(key_scan);
        return;
    }
    const uint16_t shift_scan = port_.VirtualKeyToScanCode(kVkShift);
    // Shift goes down before the key and up only after its release, so it covers the whole time
    // the key is held.
    SendScanCode(shift_scan, kKeyScanCode);
    PressKey(key_scan);
    SendScanCode(shift_scan, kKeyScanCode | kKeyUp);
}

void InputEmulation::PressKey(uint16_t scan_code) {
    SendScanCode(scan_code, kKeyScanCode);
    // Holds the key for 40 ms between the two events, so a run of typed characters takes at least
    // that long for each.
    wait_(kTypedKeyHold);
    SendScanCode(scan_code, kKeyScanCode | kKeyUp);
}

void InputEmulation::SendScanCode(uint16_t scan_code, uint32_t flags) {
    KeyInput key;
    key.scan_code = scan_code;
    key.flags = flags;
    port_.InjectKey(key);
}

}  // namespace quivan
