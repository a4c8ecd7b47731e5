// CInstallviawifiDlg: the install-over-Wi-Fi popup. It starts the package HTTP server and
// shows, for every local IPv4 address, the package's download address and its QR code, so that
// a phone's camera opens the address; it stays up until it is closed, and then the server is
// shut down.
//
// Threads: the popup's own work runs on the UI thread; a worker loads the two libraries,
// binds the server, builds the rows, starts the server and waits for the close. One lock
// guards the control list and the sizes, which the worker appends to while the UI thread
// paints and routes the mouse over them. The worker touches the dialog only while it builds
// the rows and asks for the window to grow, and not at all once the dialog is closing.
// RunModal returns only after the worker has shut the server down and unloaded both
// libraries, however the popup was closed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/manual_reset_event.h"
#include "host/controls/control_collection.h"
#include "host/controls/control_font.h"
#include "host/controls/install_wifi_layout.h"
#include "host/controls/install_wifi_libraries.h"
#include "host/language/language_file.h"
#include "platform/popup_window.h"

namespace quivan {

struct WifiInstallParts {
    PopupWindowPort& window;
    PictureSource& pictures;
    PackageServerLibrary& server;
    QrCodeLibrary& qr_codes;
    // The Wi-Fi transport's local address listing (GetLocalText).
    std::function<std::u16string()> local_addresses;
    // Where the server's port search starts.
    uint16_t first_port = 8451;
};

class CInstallviawifiDlg : public DrawnWindowContent, public ControlHost {
public:
    // Creates the close button and the information line; the window is the popup's own.
    CInstallviawifiDlg(const WifiInstallParts& parts, const LanguageFile& language,
                       const ControlFonts& fonts);
    ~CInstallviawifiDlg() override;
    CInstallviawifiDlg(const CInstallviawifiDlg&) = delete;
    CInstallviawifiDlg& operator=(const CInstallviawifiDlg&) = delete;

    // Sizes the window to the background, paints, starts the worker and runs the popup,
    // centred on its owner, until it is closed. UI thread.
    void RunModal();

    // DrawnWindowContent (UI thread).
    void Paint(Canvas& canvas) override;
    bool OnMouseMessage(uint32_t message, int x, int y) override;
    void OnMouseLeave() override;
    // Enter and Escape close the popup, as its close button does.
    void OnKey(WindowKey key) override;
    void OnCloseRequest() override;

    // ControlHost: called by the controls while the lock is held.
    void SendControlMessage(uint32_t message, uint32_t wparam) override;
    void SetCursor(CursorShape shape) override;

    // For tests: the controls in list order, the window's height, the port of the server.
    size_t ControlCount() const;
    uint32_t ControlId(size_t index) const;
    std::u16string ControlText(size_t index) const;
    RectF ControlRect(size_t index) const;
    // The QR code's place of a row (empty for the first two controls or a row without one).
    RectF PictureRect(size_t index) const;
    int Height() const;
    uint16_t Port() const;

private:
    struct PendingMessage {
        uint32_t message;
        uint32_t wparam;
    };
    void RunWorker();
    void AddRow(size_t index, const std::u16string& address, uint16_t port);
    // UI thread: the window grows to the rows' height and the close button with it.
    void Grow();
    void Close();
    void DeliverPending(std::vector<PendingMessage> pending);

    PopupWindowPort& window_;
    PictureSource& pictures_;
    PackageServerLibrary& server_;
    QrCodeLibrary& qr_codes_;
    std::function<std::u16string()> local_addresses_;
    const uint16_t first_port_;
    const ControlFonts fonts_;
    const std::u16string title_;
    std::unique_ptr<Picture> background_;

    mutable std::mutex lock_;
    ControlCollection controls_;
    int width_ = kWifiDialogWidth;
    int height_ = kWifiDialogHeight;
    int required_height_ = 0;
    uint16_t port_ = 0;
    std::vector<PendingMessage> pending_;

    ManualResetEvent stop_;
    std::thread worker_;
    // Tasks queued to the UI thread run only while the dialog lives.
    std::shared_ptr<int> alive_;
};

}  // namespace quivan
