#include "host/features/presentation/presentation_commands.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <string>

#include "base/byte_order.h"
#include "base/log.h"
#include "base/regular_file.h"
#include "base/utf16.h"
#include "slidelink/result_codes.h"

namespace quivan {

namespace {

enum PresentationCommand : uint8_t {
    kListDecks = 0,
    kSlidePicture = 1,
    kSelectFirstSlide = 2,
    kDeckDetail = 3,
    kSelectSlide = 4,
    kShowSlide = 5,
    kEndShow = 6,
    kEndPresentation = 7,
    kKeyboardReport = 8,
    kPointerCommand = 9,
};

// The fixed fields of every command sit in its first 9 bytes.
constexpr size_t kFieldBytes = 16;

int HeightFor(int width) {
    const long long height = static_cast<long long>(width) * 3 / 4;
    return static_cast<int>(std::clamp<long long>(height, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max()));
}

int ReadIndex(const uint8_t* fields, size_t offset) {
    return static_cast<int>(ReadBE32(fields + offset));
}

// The library's slide number for the phone's 0-based slide index (wrapping as the 32-bit
// field does, so that no index overflows).
int SlideNumber(const uint8_t* fields, size_t offset) {
    return static_cast<int>(ReadBE32(fields + offset) + 1u);
}

bool SendAll(CNetwork& link, const uint8_t* bytes, int length) {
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
    if (result == kSlideOfficeGone && !office_gone_) {
        office_gone_ = true;
        Log("presentation: the office application has gone; the presentation ends");
    }
}

HandlerResult PresentationCommands::Handle(const uint8_t* packet, int length, CNetwork& link) {
    if (packet == nullptr || length < 1)
        return HandlerResult::kGoOn;
    std::array<uint8_t, kFieldBytes> fields{};
    std::memcpy(fields.data(), packet, std::min<size_t>(fields.size(), length));

    HandlerResult result = HandlerResult::kGoOn;
    switch (fields[0]) {
        case kListDecks:
            result = SendBuffer(slides_.GetOpenedPPTTitles(reply_.data(), kReplyCapacity), link,
                                "listing the decks");
            break;
        case kSlidePicture:
            result = SendPicture(ReadIndex(fields.data(), 1), SlideNumber(fields.data(), 5), link);
            break;
        case kSelectFirstSlide:
            Check(slides_.SelectSlide(fields[1], 1), "selecting a slide");
            break;
        case kDeckDetail:
            // The deck index is byte 2; byte 1 is not read.
            result =
                SendBuffer(slides_.GetPresentationDetail(fields[2], reply_.data(), kReplyCapacity),
                           link, "reading a deck's detail");
            break;
        case kSelectSlide:
            Check(slides_.SelectSlide(fields[1], SlideNumber(fields.data(), 2)),
                  "selecting a slide");
            break;
        case kShowSlide:
            Check(slides_.RunPPT(fields[1], SlideNumber(fields.data(), 2)), "showing a slide");
            break;
        case kEndShow:
            Check(slides_.ExitRunPPT(), "ending the slide show");
            break;
        case kEndPresentation:
            result = HandlerResult::kEnd;
            break;
        case kKeyboardReport:
            if (input_.keyboard_report)
                input_.keyboard_report(packet, length);
            break;
        case kPointerCommand:
            if (input_.pointer_command)
                input_.pointer_command(packet, length);
            break;
        default:
            break;
    }
    return office_gone_ ? HandlerResult::kEnd : result;
}

HandlerResult PresentationCommands::SendBuffer(int result, CNetwork& link, const char* what) {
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

HandlerResult PresentationCommands::SendPicture(int deck, int slide, CNetwork& link) {
    std::array<char16_t, kPathCapacity> path{};
    const int exported =
        slides_.GetSlideImage(deck, slide, width_, height_, path.data(), kPathCapacity);
    if (exported < 0) {
        Check(exported, "exporting a slide picture");
        return HandlerResult::kGoOn;  // nothing at all is sent
    }
    path.back() = u'\0';
    const std::filesystem::path file{std::u16string(path.data())};
    // Only a regular file is a picture: a folder or anything else in its place is none.
    RegularFile in;
    uint32_t size = 0;
    if (in.Open(file)) {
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
    uint8_t header[4];
    WriteBE32(header, size);
    if (!SendAll(link, header, sizeof header))
        return HandlerResult::kEnd;
    uint32_t left = size;
    while (left > 0) {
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
