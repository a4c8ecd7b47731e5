// The ports whose Windows adapters are not in this build yet (input, the virtual HID device,
// program launches and power actions, the clipboard, screen pictures): each request is
// ignored or fails, and the first one of each port says so in the log.
#pragma once

#include <atomic>
#include <memory>

#include "platform/clipboard.h"
#include "platform/hid.h"
#include "platform/input.h"
#include "platform/screen.h"
#include "platform/system_actions.h"

namespace quivan {

// Logs "<what>: not available in this Windows build; ignored" once.
class PendingNotice {
public:
    explicit PendingNotice(const char* what) : what_(what) {}
    void Ignored();

private:
    const char* what_;
    std::atomic<bool> said_{false};
};

class PendingInput : public InputPort {
public:
    void InjectMouse(const MouseInput&) override { notice_.Ignored(); }
    void InjectKey(const KeyInput&) override { notice_.Ignored(); }
    bool IsCapsLockOn() override { return false; }
    uint16_t VirtualKeyToScanCode(uint16_t) override { return 0; }
    void MoveForegroundWindow(int, int) override { notice_.Ignored(); }

private:
    PendingNotice notice_{"input injection"};
};

class PendingHid : public HidPort {
public:
    std::unique_ptr<HidDevice> OpenDevice(const HidDeviceIdentity&) override;

private:
    PendingNotice notice_{"the virtual HID device"};
};

class PendingSystemActions : public SystemActionsPort {
public:
    bool LaunchProgram(ProgramRole) override;
    bool RequestPowerAction(PowerAction) override;

private:
    PendingNotice notice_{"program launches and power actions"};
};

class PendingClipboard : public ClipboardPort {
public:
    bool SetText(std::u16string_view) override;

private:
    PendingNotice notice_{"the clipboard"};
};

class PendingScreen : public ScreenPort {
public:
    ScreenSize PrimaryScreenSize() override;
    bool StretchScreen(const BgrImage&) override;
    bool CopyScreen(const BgrImage&) override;
    bool ReadCursor(CursorPicture&) override;
    bool DrawCursor(const BgrImage&) override;

private:
    PendingNotice notice_{"screen pictures"};
};

}  // namespace quivan
