// CConfirmDlg: the modal yes/no popup drawn over its 382 x 206 background picture: an OK and
// a Cancel picture button, a title and a message. OK ends it with kConfirmOk, Cancel (or
// Escape, or closing it) with kConfirmCancel; Enter counts as OK. The caller places it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/controls/control_collection.h"
#include "host/controls/control_font.h"
#include "host/controls/image_button.h"
#include "platform/popup_window.h"

namespace quivan {

constexpr int kConfirmOk = 1;
constexpr int kConfirmCancel = 2;
constexpr int kConfirmWidth = 382;
constexpr int kConfirmHeight = 206;

// Control ids, which are also their places in the drawing and dispatch order.
enum ConfirmControl : uint32_t {
    kConfirmOkButton = 0,
    kConfirmCancelButton = 1,
    kConfirmTitle = 2,
    kConfirmMessage = 3,
};

class CConfirmDlg : public DrawnWindowContent, public ControlHost {
public:
    // Creates the four controls with placeholder texts; the window is the popup's own.
    CConfirmDlg(PopupWindowPort& window, PictureSource& pictures, const ControlFonts& fonts);
    ~CConfirmDlg() override;

    // Each keeps at most the first 255 characters.
    void SetTitle(std::u16string_view text);
    void SetMessage(std::u16string_view text);
    void SetOkText(std::u16string_view text);
    void SetCancelText(std::u16string_view text);

    // Sizes the window to the background picture, paints, shows it where placement says and
    // runs its loop: kConfirmOk or kConfirmCancel.
    int RunModal(PopupPlacement placement);

    // DrawnWindowContent.
    void Paint(Canvas& canvas) override;
    bool OnMouseMessage(uint32_t message, int x, int y) override;
    void OnMouseLeave() override;
    void OnKey(WindowKey key) override;
    void OnCloseRequest() override;

    // ControlHost: the controls' clicks and repaint requests.
    void SendControlMessage(uint32_t message, uint32_t wparam) override;
    void SetCursor(CursorShape shape) override;

    const CImageStatic& Control(ConfirmControl id) const;
    RectF ButtonRect(ConfirmControl id) const;

private:
    CImageStatic& At(ConfirmControl id);
    void End(int result);

    PopupWindowPort& window_;
    std::unique_ptr<Picture> background_;
    ControlCollection controls_;
    int width_ = kConfirmWidth;
    int height_ = kConfirmHeight;
    bool ended_ = false;
};

}  // namespace quivan
