/*
 * Tests the collection with real controls: a label, two buttons and a link, which report to one
 * fake host. The tests send mouse messages through RouteMouse and read the outcome from its
 * answer, from the buttons' looks and from the clicks, cursors and repaints the host recorded.
 * Several of them depend on dispatch stopping at the first control that answers.
 */
#include "host/controls/control_collection.h"

#include <gtest/gtest.h>

#include "host/controls/fake_canvas.h"
#include "host/controls/image_button.h"
#include "host/controls/image_link.h"

namespace quivan {
namespace {

class CollectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        FontSpec font{u"Verdana", u"", 12, kFontRegular};
        // The label comes first and its 400 x 400 rectangle covers all the others, so the tests
        // also show that a label lets mouse messages through to the controls after it.
        label = &controls.Add(std::make_unique<CImageStatic>(
            u"label", 0, &host, 0xFF000000, font, TextAlignment::kNear, RectF{0, 0, 400, 400}));
        a = &controls.Add(Button(1, {10, 10, 50, 20}));
        b = &controls.Add(Button(2, {100, 10, 50, 20}));
        link = &controls.Add(std::make_unique<CImageLink>(u"link", 3, &host, 0xFF000000, font,
                                                          RectF{10, 100, 200, 30}));
    }
    std::unique_ptr<CImageButton> Button(uint32_t id, RectF rect) {
        // Three 1 x 1 pictures stand for the normal, hover and pressed looks. The empty text keeps
        // the buttons out of the canvas's list of texts.
        return std::make_unique<CImageButton>(
            u"", std::make_unique<FakePicture>("n", 1, 1), std::make_unique<FakePicture>("h", 1, 1),
            std::make_unique<FakePicture>("p", 1, 1), id, &host, FontSpec{}, rect, rect);
    }

    // Declared before the collection so that it outlives the controls, which hold its address.
    FakeControlHost host;
    ControlCollection controls;
    // These point into the collection, which owns the controls, so they are valid only while it
    // keeps them.
    CImageStatic* label = nullptr;
    CImageButton* a = nullptr;
    CImageButton* b = nullptr;
    CImageLink* link = nullptr;
};

TEST_F(CollectionTest, RoutingAnswersNotMineConsumedOrCursorSet) {
    // This point lies inside the label alone, so no control takes the message.
    EXPECT_EQ(controls.RouteMouse(kMsgMouseMove, 300, 300), kMouseNotMine);
    EXPECT_EQ(controls.RouteMouse(kMsgMouseMove, 20, 20), kMouseConsumed);
    EXPECT_EQ(controls.RouteMouse(kMsgMouseMove, 20, 110), kMouseConsumed);  // a leaves hover first
    // The same point again: the button has already gone back to normal, so the move now reaches
    // the link, which sets the hand cursor.
    EXPECT_EQ(controls.RouteMouse(kMsgMouseMove, 20, 110), kMouseConsumedCursorSet);
    EXPECT_EQ(host.cursors, std::vector<CursorShape>{CursorShape::kHand});
}

TEST_F(CollectionTest, HoverMovesFromOneButtonToTheNext) {
    controls.RouteMouse(kMsgMouseMove, 20, 20);
    EXPECT_EQ(a->CurrentLook(), CImageButton::Look::kHover);
    // The first control that answers ends the dispatch: a goes back to normal on this move,
    // b lights up on the next one.
    controls.RouteMouse(kMsgMouseMove, 110, 20);
    EXPECT_EQ(a->CurrentLook(), CImageButton::Look::kNormal);
    EXPECT_EQ(b->CurrentLook(), CImageButton::Look::kNormal);
    controls.RouteMouse(kMsgMouseMove, 111, 20);
    EXPECT_EQ(b->CurrentLook(), CImageButton::Look::kHover);
    // One repaint for each change of look: the first button lights up, it goes back, and the
    // second lights up.
    EXPECT_EQ(host.Repaints(), 3);
}

TEST_F(CollectionTest, ClickStartedOnAButtonAndEndedOnAnotherSendsNothing) {
    controls.RouteMouse(kMsgLeftButtonDown, 20, 20);
    // The first button takes this move as the pointer leaving it, which gives up its press. The
    // second was never pressed, so the release over it is no click.
    controls.RouteMouse(kMsgMouseMove, 110, 20);
    controls.RouteMouse(kMsgLeftButtonUp, 110, 20);
    EXPECT_TRUE(host.Clicks().empty());
    // A press and release on the same button do send a click, so the drag before has left nothing
    // behind.
    controls.RouteMouse(kMsgLeftButtonDown, 110, 20);
    controls.RouteMouse(kMsgLeftButtonUp, 110, 20);
    EXPECT_EQ(host.Clicks(), std::vector<uint32_t>{2});
}

TEST_F(CollectionTest, LeaveRequestIsMadeOnceAndTheLeaveResetsEveryControl) {
    int requests = 0;
    auto request = [&] {
        ++requests;
        // True means that the window will report the leave, so the second move below makes no new
        // request.
        return true;
    };
    controls.NoteMouseMove(request);
    controls.NoteMouseMove(request);
    EXPECT_EQ(requests, 1);
    controls.RouteMouse(kMsgMouseMove, 20, 20);
    EXPECT_TRUE(controls.MouseLeave());
    EXPECT_FALSE(controls.LeavePending());
    EXPECT_FALSE(controls.MouseLeave());  // nothing left to change
    // The leave has used up the pending notification, so the next move has to ask again.
    controls.NoteMouseMove(request);
    EXPECT_EQ(requests, 2);
}

TEST_F(CollectionTest, DrawsInOrder) {
    FakeCanvas canvas;
    controls.DrawAll(canvas);
    ASSERT_EQ(canvas.texts.size(), 2u);  // the buttons have no text
    EXPECT_EQ(canvas.texts[0].text, u"label");
    EXPECT_EQ(canvas.texts[1].text, u"link");
    // One picture for each button, in its current look only.
    EXPECT_EQ(canvas.pictures.size(), 2u);
}

}  // namespace
}  // namespace quivan
