// The presentation commands (phone to host, protocol/presentation.h), on the feature
// connection or on the main link, served through the presentation automation library. Slide
// indexes from the phone are 0-based; the library's slide numbers are one more.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "host/connection/phone_link.h"
#include "host/features/channel/feature_command_handler.h"
#include "host/features/presentation/presentation_automation.h"
#include "protocol/presentation.h"

namespace quivan {

// The host's input for commands 8 and 9: the whole packet (byte 0 the code) and its length,
// handled as the main link's keyboard report (3) and pointer command (6) are.
struct PresentationInput {
    std::function<void(const uint8_t* packet, int length)> keyboard_report;
    std::function<void(const uint8_t* packet, int length)> pointer_command;
};

class PresentationCommands {
public:
    static constexpr int kReplyCapacity = 102400;
    static constexpr int kPathCapacity = 260;
    static constexpr int kPieceSize = 10240;

    // width: the slide picture width the phone asked for; the height asked of the library is
    // width x 3 div 4.
    PresentationCommands(SlideAutomation& slides, const PresentationInput& input, int width);

    // kEnd for command 7, a failed send, and a failed listing or detail (nothing is sent
    // then); also once the office has gone.
    HandlerResult Handle(const uint8_t* packet, int length, PhoneLink& link);

    // A call found that the office application has gone: the presentation cannot go on.
    bool OfficeGone() const { return office_gone_; }
    int Width() const { return width_; }
    int Height() const { return height_; }

private:
    HandlerResult SendBuffer(int result, PhoneLink& link, const char* what);
    HandlerResult SendPicture(int deck, int slide, PhoneLink& link);
    // Logs a failed call and notes an office that has gone.
    void Check(int result, const char* what);

    SlideAutomation& slides_;
    const PresentationInput& input_;
    const int width_;
    const int height_;
    std::vector<uint8_t> reply_;
    std::vector<uint8_t> piece_;
    bool office_gone_ = false;
};

}  // namespace quivan
