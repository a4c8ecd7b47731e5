/*
 * Turns the phone's presentation packets into calls on the slide automation library and sends back
 * what they yield. Handle parses a packet and picks the call. Listings and details are sent from
 * the shared reply buffer, pictures are read from the file the library exported, and the other
 * commands send nothing. A negative result from the library is logged, and the one that means the
 * office is gone sets a flag that Handle looks at last, so it ends the presentation whatever the
 * command returned.
 */
#include "host/features/presentation/presentation_commands.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <string>

#include "base/log.h"
#include "base/regular_file.h"
#include "base/utf16.h"
#include "slidelink/result_codes.h"

namespace quivan {

namespace {

// Three quarters of the width, rounded toward zero: 1001 gives 3003 / 4 = 750. The product is
// taken in 64 bits because width * 3 could overflow an int.
int HeightFor(int width) {
    const long long height = static_cast<long long>(width) * 3 / 4;
    return static_cast<int>(std::clamp<long long>(height, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max()));
}

// The library's slide number for the phone's 0-based slide index (wrapping as the 32-bit
// field does, so that no index overflows).
int SlideNumber(uint32_t slide) {
    // Index 0 becomes slide 1, and 0xFFFFFFFF wraps round to 0.
    return static_cast<int>(slide + 1u);
}

bool SendAll(PhoneLink& link, const uint8_t* bytes, int length) {
    int sent = 0;
    return link.Send(bytes, length, &sent) == 0;
}

}  // namespace

PresentationCommands::PresentationCommands(SlideAutomation& slides, const PresentationInput& input,
                                           int width)
    : slides_(slides),
      input_(input),
      width_(width),
      height_(HeightFor(width)),
      reply_(kReplyCapacity, 0),
      piece_(kPieceSize) {}

void PresentationCommands::Check(int result, const char* what) {
    if (result >= 0)
        return;
    Log("presentation: %s failed (%d)", what, result);
    // The flag is never cleared, so the closing message is logged once and each later command that
    // Handle parses ends the presentation too.
    if (result == slidelink::kSlideOfficeGone && !office_gone_) {
        office_gone_ = true;
        Log("presentation: the office application has gone; the presentation ends");
    }
}

HandlerResult PresentationCommands::Handle(const uint8_t* packet, int length, PhoneLink& link) {
    if (packet == nullptr || length < 1)
        return HandlerResult::kGoOn;
    const PresentationRequest request = ParsePresentationRequest(packet, length);
    const int deck = static_cast<int>(request.deck);

    HandlerResult result = HandlerResult::kGoOn;
    switch (request.command) {
        case kListDecks:
            result = SendBuffer(slides_.GetOpenedPPTTitles(reply_.data(), kReplyCapacity), link,
                                "listing the decks");
            break;
        case kSlidePicture:
            result = SendPicture(deck, SlideNumber(request.slide), link);
            break;
        case kSelectFirstSlide:
            // This command is tied to slide 1. The slide field of the request is not used.
            Check(slides_.SelectSlide(deck, 1), "selecting a slide");
            break;
        case kDeckDetail:
            result = SendBuffer(slides_.GetPresentationDetail(deck, reply_.data(), kReplyCapacity),
                                link, "reading a deck's detail");
            break;
        case kSelectSlide:
            Check(slides_.SelectSlide(deck, SlideNumber(request.slide)), "selecting a slide");
            break;
        case kShowSlide:
            Check(slides_.RunPPT(deck, SlideNumber(request.slide)), "showing a slide");
            break;
        case kEndShow:
            Check(slides_.ExitRunPPT(), "ending the slide show");
            break;
        case kEndPresentation:
            result = HandlerResult::kEnd;
            break;
        case kPresentationKeyboardReport:
            if (input_.keyboard_report)
                input_.keyboard_report(packet, length);
            break;
        case kPresentationPointerCommand:
            if (input_.pointer_command)
                input_.pointer_command(packet, length);
            break;
        default:
            break;
    }
    // Read after the switch because the call just made may have set it, even for a command that
    // would otherwise go on.
    return office_gone_ ? HandlerResult::kEnd : result;
}

// The library has already filled reply_ when this runs, as the call is made in the argument.
// result is the number of bytes it wrote, or negative for a failure.
HandlerResult PresentationCommands::SendBuffer(int result, PhoneLink& link, const char* what) {
    if (result < 0) {
        Check(result, what);
        return HandlerResult::kEnd;
    }
    // Only what the library wrote goes out, never more than the buffer holds.
    const int length = std::min(result, kReplyCapacity);
    if (length == 0)
        return HandlerResult::kGoOn;
    return SendAll(link, reply_.data(), length) ? HandlerResult::kGoOn : HandlerResult::kEnd;
}

HandlerResult PresentationCommands::SendPicture(int deck, int slide, PhoneLink& link) {
    std::array<char16_t, kPathCapacity> path{};
    const int exported =
        slides_.GetSlideImage(deck, slide, width_, height_, path.data(), kPathCapacity);
    if (exported < 0) {
        Check(exported, "exporting a slide picture");
        return HandlerResult::kGoOn;  // nothing at all is sent
    }
    // Ends the path inside the array even if the library filled all 260 units, since the strings
    // below are built up to the first zero.
    path.back() = u'\0';
    const std::filesystem::path file{std::u16string(path.data())};
    // Only a regular file is a picture: a folder or anything else in its place is none.
    RegularFile in;
    uint32_t size = 0;
    if (in.Open(file)) {
        // The size field has 32 bits. A larger file is closed again and so takes the same way as
        // one that cannot be read: it is announced as empty.
        if (in.Size() <= std::numeric_limits<uint32_t>::max()) {
            size = static_cast<uint32_t>(in.Size());
        } else {
            in.Close();
        }
    }
    if (!in.IsOpen()) {
        // Announced as empty, so that the phone does not wait for bytes that will not come.
        Log("presentation: the exported picture %s cannot be read; sent as empty",
            Utf16ToUtf8(path.data()).c_str());
    }
    uint8_t header[kPictureSizeBytes];
    SerializePictureSize(size, header);
    if (!SendAll(link, header, sizeof header))
        return HandlerResult::kEnd;
    uint32_t left = size;
    while (left > 0) {
        // Never asks for more than was announced, even if the file has grown since: 25000 bytes
        // are read as at most 10240, 10240 and 4520.
        const int64_t got = in.Read(piece_.data(), std::min<size_t>(kPieceSize, left));
        if (got <= 0)
            break;
        if (!SendAll(link, piece_.data(), static_cast<int>(got)))
            return HandlerResult::kEnd;
        left -= static_cast<uint32_t>(got);
    }
    return HandlerResult::kGoOn;
}

}  // namespace quivan
