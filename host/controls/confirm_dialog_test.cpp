/*
 * Drives a whole CConfirmDlg through a fake popup window, fake pictures and a fake canvas. Each
 * scripted run plays mouse or key messages to the dialog from inside RunModal, then checks the
 * result it returns and what the popup recorded. The other tests call the dialog directly and look
 * at its texts, its drawing order and its repaints.
 */
#include "host/controls/confirm_dialog.h"

#include <gtest/gtest.h>

#include "host/controls/fake_canvas.h"
#include "host/controls/fake_popup_window.h"

namespace quivan {
namespace {

FakePictureSource Pictures() {
    FakePictureSource pictures;
    // Keyed by picture number: 177 is the background, and 176 and 173 are the normal looks of OK
    // and Cancel, as the painting test shows. The sizes match the rectangles the dialog draws them
    // in.
    pictures.sizes = {{177, {382, 206}}, {176, {104, 28}}, {175, {104, 28}}, {174, {104, 28}},
                      {173, {104, 27}},  {172, {104, 27}}, {171, {104, 27}}};
    return pictures;
}

class ConfirmDialogTest : public ::testing::Test {
protected:
    int Run(std::function<void(DrawnWindowContent&)> script) {
        // The script takes the place of the user and runs while the dialog is modal.
        popup.script = std::move(script);
        return dialog.RunModal(PopupPlacement::kTopMostScreenCentre);
    }
    FakePictureSource pictures = Pictures();
    FakePopupWindow popup;
    // Declared last because it is built from the two members above. It is also destroyed first,
    // while the popup its destructor calls still exists.
    CConfirmDlg dialog{popup, pictures, ControlFonts{}};
};

TEST_F(ConfirmDialogTest, ButtonsEndItWithOkOrCancelAndTheWindowTakesThePictureSize) {
    // The first two points are the middles of the buttons and the others walk along the border. OK
    // takes clicks up to x 274, which is 199 + 76 - 1, although its rectangle runs to 302, which
    // is 199 + 104 - 1.
    struct Case {
        int x, y;
        int result;
    } cases[] = {
        {199 + 52, 178 + 14, kConfirmOk},
        {275 + 52, 178 + 13, kConfirmCancel},
        // The picture rectangles overlap in 275-302, where only Cancel is drawn: a click
        // there answers Cancel.
        {274, 178 + 13, kConfirmOk},
        {275, 178 + 13, kConfirmCancel},
        {290, 178 + 13, kConfirmCancel},
        {302, 178 + 13, kConfirmCancel},
        {304, 178 + 13, kConfirmCancel},
    };
    // All the cases share one dialog, so this also shows that it can be run again after ending.
    for (const Case& c : cases) {
        EXPECT_EQ(Run([&](DrawnWindowContent& content) {
                      content.OnMouseMessage(kMsgMouseMove, c.x, c.y);
                      content.OnMouseMessage(kMsgLeftButtonDown, c.x, c.y);
                      content.OnMouseMessage(kMsgLeftButtonUp, c.x, c.y);
                  }),
                  c.result);
        EXPECT_EQ(popup.placement, PopupPlacement::kTopMostScreenCentre);
        EXPECT_EQ(popup.window.width, 382);
        EXPECT_EQ(popup.window.height, 206);
        EXPECT_FALSE(popup.window.visible);  // hidden once ended
    }
}

TEST_F(ConfirmDialogTest, PressOnOkDragOffAndReleaseDoesNothing) {
    EXPECT_EQ(Run([](DrawnWindowContent& content) {
                  // The press is on OK and the release on neither button, so no click may come of
                  // it.
                  content.OnMouseMessage(kMsgLeftButtonDown, 250, 190);
                  content.OnMouseMessage(kMsgMouseMove, 100, 120);
                  content.OnMouseMessage(kMsgLeftButtonUp, 100, 120);
                  // A press outside released on the button sends no click either.
                  content.OnMouseMessage(kMsgLeftButtonDown, 100, 120);
                  content.OnMouseMessage(kMsgLeftButtonUp, 250, 190);
              }),
              kConfirmCancel);              // the loop ended from outside counts as Cancel
    EXPECT_FALSE(popup.ended.has_value());  // the popup itself did not end
}

TEST_F(ConfirmDialogTest, KeysAndClosingEndIt) {
    EXPECT_EQ(Run([](DrawnWindowContent& c) { c.OnKey(WindowKey::kEnter); }), kConfirmOk);
    EXPECT_EQ(Run([](DrawnWindowContent& c) { c.OnKey(WindowKey::kEscape); }), kConfirmCancel);
    EXPECT_EQ(Run([](DrawnWindowContent& c) { c.OnCloseRequest(); }), kConfirmCancel);
    // A key without a meaning here must not end the dialog; the runs before it did end, so the
    // check below is about this last run.
    Run([](DrawnWindowContent& c) { c.OnKey(WindowKey::kHelp); });
    EXPECT_FALSE(popup.ended.has_value());
}

TEST_F(ConfirmDialogTest, ClickOnOtherIdsIsIgnored) {
    // 2 and 3 are the ids of the title and the message, which have no result of their own.
    dialog.SendControlMessage(kMsgControlClicked, 2);
    dialog.SendControlMessage(kMsgControlClicked, 3);
    EXPECT_FALSE(popup.ended.has_value());
}

TEST_F(ConfirmDialogTest, TextsKeepTheirFirst255CharactersAndPaintInOrder) {
    dialog.SetTitle(u"Connection request");
    dialog.SetMessage(std::u16string(300, u'm'));
    dialog.SetOkText(u"Yes");
    dialog.SetCancelText(u"No");
    // The window has the title before the dialog has been run.
    EXPECT_EQ(popup.window.title, u"Connection request");
    EXPECT_EQ(dialog.Control(kConfirmMessage).Text().size(), 255u);
    FakeCanvas canvas;
    dialog.Paint(canvas);
    // The background and one picture for each button; the title and the message draw only text.
    ASSERT_EQ(canvas.pictures.size(), 3u);
    EXPECT_EQ(canvas.pictures[0].name, "177");
    EXPECT_EQ(canvas.pictures[0].destination, (RectF{0, 0, 382, 206}));
    EXPECT_EQ(canvas.pictures[1].name, "176");
    EXPECT_EQ(canvas.pictures[1].destination, (RectF{199, 178, 104, 28}));
    EXPECT_EQ(canvas.pictures[2].name, "173");
    // Texts come in the order of the control ids: OK, Cancel, title, message. The last is
    // recognised by its colour and box.
    ASSERT_EQ(canvas.texts.size(), 4u);
    EXPECT_EQ(canvas.texts[0].text, u"Yes");
    EXPECT_EQ(canvas.texts[1].text, u"No");
    EXPECT_EQ(canvas.texts[2].text, u"Connection request");
    EXPECT_EQ(canvas.texts[3].format.argb, 0xFF29D708u);
    EXPECT_EQ(canvas.texts[3].box, (RectF{31, 74, 348, 181}));
}

TEST_F(ConfirmDialogTest, LeaveAfterHoverRepaints) {
    Run([&](DrawnWindowContent& content) {
        content.OnMouseMessage(kMsgMouseMove, 250, 190);
        // Counted after the move, so the repaint caused by the hover itself is not mistaken for
        // the one the leave must bring.
        const int before = popup.window.Repaints();
        content.OnMouseLeave();
        EXPECT_GT(popup.window.Repaints(), before);
        content.OnMouseLeave();  // nothing changed: no repaint
        EXPECT_EQ(popup.window.Repaints(), before + 1);
    });
}

}  // namespace
}  // namespace quivan
