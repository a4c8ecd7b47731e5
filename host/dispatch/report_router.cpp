/*
 * Records each valid report in one shared buffer, then delivers it to the virtual HID device or to
 * synthetic input. ForwardReport holds the mutex through both steps, so deliveries can't overlap
 * or overtake each other and LastReport can't see a half-written report.
 */
#include "host/dispatch/report_router.h"

#include <algorithm>
#include <mutex>

namespace quivan {
namespace {

// The emulation kind of a report type, -1 for none.
int EmulationKind(int type) {
    switch (type) {
        case kReportTypeMouse:
            return kReportKindMouse;
        case kReportTypeKeyboard:
            return kReportKindKeyboard;
        case kReportTypeMedia:
            return kReportKindMedia;
        case kReportTypeGamepad:
            return kReportKindGamepad;
        default:
            return -1;
    }
}

}  // namespace

ReportRouter::ReportRouter(InputEmulation& emulation, VirtualHidDevice& device)
    : emulation_(emulation), device_(device) {}

void ReportRouter::ForwardReport(int type, std::span<const uint8_t> payload) {
    const int kind = EmulationKind(type);
    if (kind < 0 || payload.size() != ReportKindSize(kind))
        return;

    std::lock_guard<std::mutex> lock(mutex_);
    // The length counts the type byte as well: a 4-byte mouse payload gives 5. Byte 0 keeps the
    // report id set at construction.
    report_[1] = static_cast<uint8_t>(payload.size() + 1);
    report_[2] = static_cast<uint8_t>(type);
    std::copy(payload.begin(), payload.end(), report_.begin() + 3);

    // A media report has already changed the buffer here, so LastReport shows it although the
    // device is not written.
    if (type != kReportTypeMedia && device_.IsOpen()) {
        device_.WriteReport(report_);  // a failed write is not retried
        return;
    }
    emulation_.EmulateReport(payload, kind);
}

VirtualHidReport ReportRouter::LastReport() {
    std::lock_guard<std::mutex> lock(mutex_);
    return report_;
}

}  // namespace quivan
