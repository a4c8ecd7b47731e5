/*
 * Blocks a thread until the machine's address table changes or the watch is cancelled. Each
 * WaitForChange asks for one notification and waits for its event and the cancel event together.
 * All calls share one OVERLAPPED record, so one thread may wait at a time, and it must have
 * returned before the watch is destroyed.
 */
#include "platform/win32/win32_address_watch.h"

// clang-format off
#include <winsock2.h>
#include <windows.h>
#include <iphlpapi.h>
// clang-format on

namespace quivan {

Win32AddressWatch::Win32AddressWatch()
    : changed_(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
      cancel_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      overlapped_(new OVERLAPPED{}) {}

Win32AddressWatch::~Win32AddressWatch() {
    auto* overlapped = static_cast<OVERLAPPED*>(overlapped_);
    // hEvent doubles as the mark of a pending notification: WaitForChange clears it on each way
    // out.
    if (overlapped->hEvent)
        CancelIPChangeNotify(overlapped);
    delete overlapped;
    if (changed_)
        CloseHandle(changed_);
    if (cancel_)
        CloseHandle(cancel_);
}

bool Win32AddressWatch::WaitForChange() {
    // The cancel event stays set, so after Cancel every call returns false here.
    if (!IsOpen() || WaitForSingleObject(cancel_, 0) == WAIT_OBJECT_0)
        return false;
    auto* overlapped = static_cast<OVERLAPPED*>(overlapped_);
    *overlapped = {};
    overlapped->hEvent = changed_;
    HANDLE notification = nullptr;
    DWORD result = NotifyAddrChange(&notification, overlapped);
    if (result != ERROR_IO_PENDING && result != NO_ERROR) {
        overlapped->hEvent = nullptr;
        return false;
    }
    HANDLE events[2] = {cancel_, changed_};
    // With both events set the lower index is reported, so cancelling wins over a change. A
    // reported change also clears changed_, which is auto-reset, for the next call.
    DWORD woken = WaitForMultipleObjects(2, events, FALSE, INFINITE);
    if (woken == WAIT_OBJECT_0 + 1) {
        overlapped->hEvent = nullptr;
        return true;
    }
    // Cancelled, or the wait failed: withdraw the pending notification.
    CancelIPChangeNotify(overlapped);
    overlapped->hEvent = nullptr;
    return false;
}

void Win32AddressWatch::Cancel() {
    if (cancel_)
        SetEvent(cancel_);
}

}  // namespace quivan
