/*
 * Shows a popup that lists a download address with its QR code for each local address, while a
 * package server runs behind it. RunModal starts a worker that loads the server and the QR
 * library, adds the rows, asks the UI thread to enlarge the window, starts the server and then
 * sleeps until stop_ is set; the same worker shuts everything down. lock_ guards the controls, the
 * heights and the port, which both threads use. Messages from controls are queued while it is held
 * and acted on after it is released, because the window may call back into Paint.
 */
#include "host/controls/install_wifi_dialog.h"

#include "base/log.h"
#include "base/utf16.h"
#include "host/controls/image_button.h"
#include "host/controls/image_static_image.h"
#include "host/controls/png_resources.h"

namespace quivan {

// Grow looks the close button up with At(kWifiCloseButton), the same call that takes positions
// elsewhere, so the button must be added first and its id must match its position.
CInstallviawifiDlg::CInstallviawifiDlg(const WifiInstallParts& parts, const LanguageFile& language,
                                       const ControlFonts& fonts)
    : window_(parts.window),
      pictures_(parts.pictures),
      server_(parts.server),
      qr_codes_(parts.qr_codes),
      local_addresses_(parts.local_addresses),
      first_port_(parts.first_port),
      fonts_(fonts),
      title_(language.LangText(u"IDS_BUTTON_INSTALLCLIENT_WIFI")),
      background_(pictures_.LoadPng(kPngWifiBackground)),
      alive_(std::make_shared<int>(0)) {
    // A background without a size leaves the default width and height in place, so the window does
    // not shrink to nothing.
    if (background_->Width() > 0 && background_->Height() > 0) {
        width_ = background_->Width();
        height_ = background_->Height();
    }
    // The close button first: it is the control that moves when the window grows.
    controls_.Add(std::make_unique<CImageButton>(
        language.LangText(u"IDS_BUTTON_CLOSE"), pictures_.LoadPng(kPngWifiCloseNormal),
        pictures_.LoadPng(kPngWifiCloseHover), pictures_.LoadPng(kPngWifiClosePressed),
        kWifiCloseButton, this, fonts_.Font(kWifiButtonFontPixels), kWifiCloseButtonPicture,
        kWifiCloseButtonText));
    controls_.Add(std::make_unique<CImageStatic>(
        language.LangText(u"IDS_INSTALL_WIFI_INFO"), kWifiInformation, this, kWifiInformationColour,
        fonts_.Font(kWifiInformationFontPixels), TextAlignment::kNear, kWifiInformationRect));
}

// After a finished RunModal, or when it was never called, there is no thread to join, hence the
// test. Destroying a thread that is still joinable would end the program.
CInstallviawifiDlg::~CInstallviawifiDlg() {
    stop_.Set();
    if (worker_.joinable())
        worker_.join();
    window_.SetContent(nullptr);
}

void CInstallviawifiDlg::RunModal() {
    window_.SetContent(this);
    window_.SetTitle(title_);
    window_.SetSize(width_, height_);  // only the UI thread changes the size
    window_.Repaint();
    worker_ = std::thread([this] { RunWorker(); });
    window_.RunModal(PopupPlacement::kCentredOnOwner);
    // However the loop ended (the close button, the window's close, the program's end), the
    // worker shuts the server down and unloads the libraries before the popup goes.
    stop_.Set();
    worker_.join();
    window_.SetContent(nullptr);
    window_.Hide();
    Log("install over Wi-Fi: closed");
}

// If either library fails to load the worker just ends, and the popup stays open without rows
// until it is closed. What was loaded is unloaded in reverse order.
void CInstallviawifiDlg::RunWorker() {
    if (!server_.Load())
        return;
    if (!qr_codes_.Load()) {
        server_.Unload();
        return;
    }
    // The rows must show the port that Init returns, which need not be the one asked for.
    const uint16_t port = server_.Init(first_port_);
    {
        std::lock_guard lock(lock_);
        port_ = port;
    }
    const std::vector<std::u16string> addresses =
        local_addresses_ ? AddressesOfListing(local_addresses_()) : std::vector<std::u16string>{};
    Log("install over Wi-Fi: package server on port %u for %zu addresses", port, addresses.size());
    size_t rows = 0;
    // Looks at the stop before each row, so a close does not wait for the codes of all remaining
    // addresses.
    for (; rows < addresses.size() && !stop_.IsSet(); ++rows)
        AddRow(rows, addresses[rows], port);
    if (!stop_.IsSet()) {
        {
            std::lock_guard lock(lock_);
            required_height_ = WifiRequiredHeight(rows);
        }
        // The queued call may run after the dialog is gone. alive_ dies with the dialog, so the
        // weak pointer is tested before this is touched.
        std::weak_ptr<int> alive = alive_;
        window_.RunOnUiThread([this, alive] {
            if (alive.lock())
                Grow();
        });
        // Needed besides Grow, which returns without painting when the rows already fit.
        window_.Repaint();
        server_.Start();
    }
    // Reached at once when a close came during the rows; Start was then skipped, but the shutdown
    // and both unloads still run.
    stop_.Wait();
    server_.Shutdown();
    qr_codes_.Unload();
    server_.Unload();
    Log("install over Wi-Fi: package server shut down");
}

// The row and its code are made before the lock is taken, so painting and the mouse are not held
// up meanwhile. Without a code the row still shows its address.
void CInstallviawifiDlg::AddRow(size_t index, const std::u16string& address, uint16_t port) {
    const std::u16string text = DownloadAddress(address, port);
    auto row = std::make_unique<CImageStaticImage>(text, WifiRowId(index), this, kWifiRowColour,
                                                   fonts_.Font(kWifiRowFontPixels),
                                                   TextAlignment::kNear, WifiRowRect(index));
    // The address is plain ASCII.
    if (std::unique_ptr<MonoBitmap> code = qr_codes_.Generate(Utf16ToUtf8(text)))
        row->SetPicture(pictures_.FromBitmap(*code));
    else
        Log("install over Wi-Fi: no QR code for %s", Utf16ToUtf8(text).c_str());
    std::lock_guard lock(lock_);
    controls_.Add(std::move(row));
}

void CInstallviawifiDlg::Grow() {
    {
        std::lock_guard lock(lock_);
        const WifiGrowth growth =
            GrowForRows(height_, required_height_, controls_.At(kWifiCloseButton).GetRect());
        if (growth.height == height_)
            return;
        height_ = growth.height;
        controls_.At(kWifiCloseButton)
            .SetRect(growth.button.x, growth.button.y, growth.button.w, growth.button.h);
    }
    // Outside the lock: the window may paint while it is resized.
    window_.SetSize(width_, height_);
    window_.Repaint();
}

// Sets the stop first, so the worker can begin its shutdown while the modal loop ends; RunModal
// does the join.
void CInstallviawifiDlg::Close() {
    stop_.Set();
    window_.EndModal(1);
}

// Takes the lock because the worker may be adding a row, which changes the list being drawn.
void CInstallviawifiDlg::Paint(Canvas& canvas) {
    std::lock_guard lock(lock_);
    canvas.DrawPicture(*background_,
                       {0, 0, static_cast<float>(width_), static_cast<float>(height_)});
    controls_.DrawAll(canvas);
}

bool CInstallviawifiDlg::OnMouseMessage(uint32_t message, int x, int y) {
    int answer = kMouseNotMine;
    std::vector<PendingMessage> pending;
    {
        std::lock_guard lock(lock_);
        answer = controls_.RouteMouse(message, x, y);
        if (message == kMsgMouseMove)
            controls_.NoteMouseMove([this] { return window_.RequestLeaveNotification(); });
        // Takes the queue away under the lock and delivers it afterwards. Delivering inside could
        // lead to Paint on this same thread, which would block on lock_, as the mutex is not
        // recursive.
        pending.swap(pending_);
    }
    DeliverPending(std::move(pending));
    return answer == kMouseConsumedCursorSet;
}

void CInstallviawifiDlg::OnMouseLeave() {
    bool changed = false;
    std::vector<PendingMessage> pending;
    {
        std::lock_guard lock(lock_);
        changed = controls_.MouseLeave();
        pending.swap(pending_);
    }
    DeliverPending(std::move(pending));
    if (changed)
        window_.Repaint();
}

void CInstallviawifiDlg::DeliverPending(std::vector<PendingMessage> pending) {
    for (const PendingMessage& message : pending) {
        if (message.message == kMsgRedrawRequest) {
            window_.Repaint();
        } else if (message.message == kMsgControlClicked && message.wparam == kWifiCloseButton) {
            // The rows and the information line are not buttons; other ids are ignored.
            Close();
        }
    }
}

void CInstallviawifiDlg::OnKey(WindowKey key) {
    if (key == WindowKey::kEnter || key == WindowKey::kEscape)
        Close();
}

void CInstallviawifiDlg::OnCloseRequest() {
    Close();
}

// Takes no lock: controls call this while OnMouseMessage or OnMouseLeave already holds it, and
// locking again would block forever.
void CInstallviawifiDlg::SendControlMessage(uint32_t message, uint32_t wparam) {
    pending_.push_back({message, wparam});
}

void CInstallviawifiDlg::SetCursor(CursorShape shape) {
    window_.SetCursor(shape);
}

size_t CInstallviawifiDlg::ControlCount() const {
    std::lock_guard lock(lock_);
    return controls_.Size();
}

uint32_t CInstallviawifiDlg::ControlId(size_t index) const {
    std::lock_guard lock(lock_);
    return controls_.At(index).CommandId();
}

std::u16string CInstallviawifiDlg::ControlText(size_t index) const {
    std::lock_guard lock(lock_);
    return static_cast<const CImageStatic&>(controls_.At(index)).Text();
}

RectF CInstallviawifiDlg::ControlRect(size_t index) const {
    std::lock_guard lock(lock_);
    return controls_.At(index).GetRect();
}

RectF CInstallviawifiDlg::PictureRect(size_t index) const {
    std::lock_guard lock(lock_);
    // The controls before the first row are of other types, so the unchecked cast below would be
    // wrong for them; they get an empty rectangle.
    if (index < kWifiFirstRow)
        return {};
    return static_cast<const CImageStaticImage&>(controls_.At(index)).PictureRect();
}

int CInstallviawifiDlg::Height() const {
    std::lock_guard lock(lock_);
    return height_;
}

uint16_t CInstallviawifiDlg::Port() const {
    std::lock_guard lock(lock_);
    return port_;
}

}  // namespace quivan
