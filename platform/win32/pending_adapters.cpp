/*
 * Answers port requests with a failure or an empty result, after reporting to a PendingNotice.
 * Each port object has its own notice, so its methods share one log line between them.
 */
#include "platform/win32/pending_adapters.h"

#include "base/log.h"

namespace quivan {

void PendingNotice::Ignored() {
    // exchange sets the flag and returns its old value in one step, so of two threads arriving
    // together just one sees false and logs.
    if (!said_.exchange(true))
        Log("%s: not available in this Windows build; ignored", what_);
}

std::unique_ptr<HidDevice> PendingHid::OpenDevice(const HidDeviceIdentity&) {
    notice_.Ignored();
    return nullptr;
}

bool PendingSystemActions::LaunchProgram(ProgramRole) {
    notice_.Ignored();
    return false;
}

bool PendingSystemActions::RequestPowerAction(PowerAction) {
    notice_.Ignored();
    return false;
}

bool PendingClipboard::SetText(std::u16string_view) {
    notice_.Ignored();
    return false;
}

ScreenSize PendingScreen::PrimaryScreenSize() {
    notice_.Ignored();
    return {};
}

bool PendingScreen::StretchScreen(const BgrImage&) {
    notice_.Ignored();
    return false;
}

bool PendingScreen::CopyScreen(const BgrImage&) {
    notice_.Ignored();
    return false;
}

bool PendingScreen::ReadCursor(CursorPicture&) {
    notice_.Ignored();
    return false;
}

bool PendingScreen::DrawCursor(const BgrImage&) {
    notice_.Ignored();
    return false;
}

}  // namespace quivan
