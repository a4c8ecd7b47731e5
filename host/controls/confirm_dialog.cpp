/*
 * Builds the popup's four controls and turns what happens to them into one modal result. RunModal
 * installs the dialog as the window's content and blocks in the window's loop; mouse messages go
 * through the control collection, whose buttons report clicks back through SendControlMessage.
 * Clicks, keys and close requests all meet in End, which lets the first result stand.
 */
#include "host/controls/confirm_dialog.h"

#include "host/controls/png_resources.h"

namespace quivan {

namespace {
constexpr uint32_t kTitleColour = 0xFFDDECEC;
constexpr uint32_t kMessageColour = 0xFF29D708;
constexpr int kButtonFontPixels = 12;
constexpr int kTextFontPixels = 14;
// Cancel's left edge less OK's, 275 - 199; it has to follow if either rectangle moves.
constexpr float kOkDrawnWidth = 76;
}  // namespace

CConfirmDlg::CConfirmDlg(PopupWindowPort& window, PictureSource& pictures,
                         const ControlFonts& fonts)
    : window_(window), background_(pictures.LoadPng(kPngConfirmBackground)) {
    // The controls are added in the order of the ConfirmControl values, because those ids are used
    // as indexes into the collection. The order also offers a mouse message to OK before Cancel,
    // which is why OK's click width matters where their rectangles overlap.
    const FontSpec button_font = fonts.Font(kButtonFontPixels);
    const FontSpec text_font = fonts.Font(kTextFontPixels);
    auto ok = std::make_unique<CImageButton>(
        u"OK", pictures.LoadPng(kPngConfirmOkNormal), pictures.LoadPng(kPngConfirmOkHover),
        pictures.LoadPng(kPngConfirmOkPressed), kConfirmOkButton, this, button_font,
        RectF{199, 178, 104, 28}, RectF{224, 184, 45, 17});
    // OK's picture is drawn in x 199-274 and Cancel's from 275 on, over the rest of OK's
    // rectangle: a click where Cancel is drawn answers Cancel, never admits a phone.
    ok->SetClickWidth(kOkDrawnWidth);
    controls_.Add(std::move(ok));
    controls_.Add(std::make_unique<CImageButton>(
        u"Cancel", pictures.LoadPng(kPngConfirmCancelNormal),
        pictures.LoadPng(kPngConfirmCancelHover), pictures.LoadPng(kPngConfirmCancelPressed),
        kConfirmCancelButton, this, button_font, RectF{275, 178, 104, 27},
        RectF{307, 184, 51, 17}));
    controls_.Add(std::make_unique<CImageStatic>(u"Title", kConfirmTitle, this, kTitleColour,
                                                 text_font, TextAlignment::kNear,
                                                 RectF{43, 25, 166, 17}));
    controls_.Add(std::make_unique<CImageStatic>(u"Message", kConfirmMessage, this, kMessageColour,
                                                 text_font, TextAlignment::kNear,
                                                 RectF{31, 74, 348, 181}));
    // A background without a size leaves the default 382 x 206 in place, so the window does not
    // shrink to nothing.
    if (background_->Width() > 0 && background_->Height() > 0) {
        width_ = background_->Width();
        height_ = background_->Height();
    }
}

CConfirmDlg::~CConfirmDlg() {
    // The window is only referenced and may outlive the dialog, so it must not keep a pointer to
    // it.
    window_.SetContent(nullptr);
}

CImageStatic& CConfirmDlg::At(ConfirmControl id) {
    // The cast is unchecked: whatever is added to the collection, buttons included, must be a
    // CImageStatic or derive from it.
    return static_cast<CImageStatic&>(controls_.At(id));
}

const CImageStatic& CConfirmDlg::Control(ConfirmControl id) const {
    return static_cast<const CImageStatic&>(controls_.At(id));
}

RectF CConfirmDlg::ButtonRect(ConfirmControl id) const {
    return controls_.At(id).GetRect();
}

void CConfirmDlg::SetTitle(std::u16string_view text) {
    At(kConfirmTitle).SetText(text);
    // Takes the text back from the control, so that the window shows the same shortened title.
    window_.SetTitle(At(kConfirmTitle).Text());
}
void CConfirmDlg::SetMessage(std::u16string_view text) {
    At(kConfirmMessage).SetText(text);
}
void CConfirmDlg::SetOkText(std::u16string_view text) {
    At(kConfirmOkButton).SetText(text);
}
void CConfirmDlg::SetCancelText(std::u16string_view text) {
    At(kConfirmCancelButton).SetText(text);
}

int CConfirmDlg::RunModal(PopupPlacement placement) {
    // Cleared on each run, so one dialog can be shown again after it has ended.
    ended_ = false;
    window_.SetContent(this);
    window_.SetSize(width_, height_);
    window_.Repaint();
    const int result = window_.RunModal(placement);
    window_.SetContent(nullptr);
    window_.Hide();
    // A loop that ends with any other value, for instance because it was stopped from outside,
    // counts as Cancel, so only an explicit OK is a yes.
    return result == kConfirmOk ? kConfirmOk : kConfirmCancel;
}

void CConfirmDlg::End(int result) {
    // A second click or key that arrives before the loop has finished cannot replace the first
    // result.
    if (ended_)
        return;
    ended_ = true;
    window_.EndModal(result);
}

void CConfirmDlg::Paint(Canvas& canvas) {
    canvas.DrawPicture(*background_,
                       {0, 0, static_cast<float>(width_), static_cast<float>(height_)});
    controls_.DrawAll(canvas);
}

bool CConfirmDlg::OnMouseMessage(uint32_t message, int x, int y) {
    const int answer = controls_.RouteMouse(message, x, y);
    // The collection asks the window only while no leave notification is pending; without one, a
    // button could stay lit after the pointer has gone.
    if (message == kMsgMouseMove)
        controls_.NoteMouseMove([this] { return window_.RequestLeaveNotification(); });
    // A message that a control consumed without setting the cursor also gives false, which leaves
    // the cursor to the window.
    return answer == kMouseConsumedCursorSet;
}

void CConfirmDlg::OnMouseLeave() {
    if (controls_.MouseLeave())
        window_.Repaint();
}

void CConfirmDlg::OnKey(WindowKey key) {
    if (key == WindowKey::kEnter)
        End(kConfirmOk);
    else if (key == WindowKey::kEscape)
        End(kConfirmCancel);
}

void CConfirmDlg::OnCloseRequest() {
    End(kConfirmCancel);
}

void CConfirmDlg::SendControlMessage(uint32_t message, uint32_t wparam) {
    if (message == kMsgRedrawRequest) {
        window_.Repaint();
    } else if (message == kMsgControlClicked) {
        // Button 0 is OK, button 1 Cancel; any other id is ignored.
        if (wparam == kConfirmOkButton)
            End(kConfirmOk);
        else if (wparam == kConfirmCancelButton)
            End(kConfirmCancel);
    }
}

void CConfirmDlg::SetCursor(CursorShape shape) {
    window_.SetCursor(shape);
}

}  // namespace quivan
