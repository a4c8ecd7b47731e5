// The phone's input commands as the dispatcher receives them: the whole packet (byte 0 the
// command code) and the number of bytes received. Bytes of a fixed layout past the received
// length read as zero, as in the command queue's records; nothing is read past `length`.
#pragma once

#include <cstdint>

#include "host/dispatch/input_emulation.h"
#include "host/dispatch/report_router.h"

namespace quivan {

class InputCommands {
public:
    InputCommands(InputEmulation& emulation, ReportRouter& output);

    void HandleMouseReport(const uint8_t* packet, int length);     // command 2, bytes 1-4
    void HandleKeyboardReport(const uint8_t* packet, int length);  // command 3, bytes 1-8
    void HandleGamepadReport(const uint8_t* packet, int length);   // command 5, bytes 1-13
    void HandlePointerCommand(const uint8_t* packet, int length);  // command 6, bytes 1-6
    void HandleMediaKeys(const uint8_t* packet, int length);       // command 13, bytes 1-2
    // Command 20 without touch injection: the first contact as mouse input. Nothing happens
    // without a whole first record, or with a count of 0.
    void HandleTouchAsMouse(const uint8_t* packet, int length);

private:
    void Forward(int type, size_t size, const uint8_t* packet, int length);

    InputEmulation& emulation_;
    ReportRouter& output_;
};

}  // namespace quivan
