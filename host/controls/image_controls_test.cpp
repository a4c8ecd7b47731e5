/*
 * Drives the controls with mouse messages and checks their answers, the messages their host
 * received and what they drew on a recording canvas. Nothing here needs a real window: the fakes
 * stand for the host, the pictures and the text measurement. The button and link tests share a
 * fixture with a fresh control and host for each test, while the static controls are built in
 * place without a host.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "host/controls/fake_canvas.h"
#include "host/controls/image_button.h"
#include "host/controls/image_link.h"
#include "host/controls/image_static_image.h"

namespace quivan {
namespace {

FontSpec Font() {
    return {u"Verdana", u"DejaVu Sans", 12, kFontRegular};
}

// The three pictures differ only in name, which is how a test tells the looks apart. The text
// rectangle has the picture's size but starts 10 pixels lower, so a mix-up of the two rectangles
// shows.
std::unique_ptr<CImageButton> MakeButton(uint32_t id, ControlHost* host, RectF picture) {
    return std::make_unique<CImageButton>(u"OK", std::make_unique<FakePicture>("normal", 10, 10),
                                          std::make_unique<FakePicture>("hover", 10, 10),
                                          std::make_unique<FakePicture>("pressed", 10, 10), id,
                                          host, Font(), picture,
                                          RectF{picture.x, picture.y + 10, picture.w, picture.h});
}

// Draws on a canvas of its own, so the name returned is that of the current look and not of an
// earlier draw. It is empty when no picture was drawn.
std::string DrawnPicture(CImageControl& control) {
    FakeCanvas canvas;
    control.Draw(canvas);
    return canvas.pictures.empty() ? "" : canvas.pictures.front().name;
}

class ButtonTest : public ::testing::Test {
protected:
    // Declared before the button, which is given its address and so must not outlive it.
    FakeControlHost host;
    std::unique_ptr<CImageButton> button = MakeButton(11, &host, {100, 100, 50, 20});
};

TEST_F(ButtonTest, PressAndReleaseInsideSendOneClickWithTheId) {
    EXPECT_EQ(button->OnMouse(kMsgLeftButtonDown, 110, 110), kMouseConsumed);
    EXPECT_EQ(DrawnPicture(*button), "pressed");
    // The point (149, 119) differs from the press point: the release need only be inside, not at
    // the same place.
    EXPECT_EQ(button->OnMouse(kMsgLeftButtonUp, 149, 119), kMouseConsumed);
    EXPECT_EQ(host.Clicks(), std::vector<uint32_t>{11});
    EXPECT_EQ(DrawnPicture(*button), "normal");
    EXPECT_FALSE(button->IsPressed());
}

// The far corner is (100 + 50, 100 + 20) = (150, 120), and it still counts as inside. Without a
// click width, only the rectangle's own test decides this.
TEST_F(ButtonTest, EdgesOfThePictureRectangleAreInside) {
    button->OnMouse(kMsgLeftButtonDown, 100, 100);
    button->OnMouse(kMsgLeftButtonUp, 150, 120);
    EXPECT_EQ(host.Clicks().size(), 1u);
}

// Dragging out keeps the press, so the release outside is still consumed and restores the normal
// picture. Only the click is lost.
TEST_F(ButtonTest, PressInsideReleaseOutsideSendsNoClick) {
    button->OnMouse(kMsgLeftButtonDown, 110, 110);
    // Dragged outside while held: the pressed picture stays, the control is not interested.
    EXPECT_EQ(button->OnMouse(kMsgMouseMove, 300, 300), kMouseNotMine);
    EXPECT_EQ(DrawnPicture(*button), "pressed");
    EXPECT_EQ(button->OnMouse(kMsgLeftButtonUp, 300, 300), kMouseConsumed);
    EXPECT_TRUE(host.Clicks().empty());
    EXPECT_EQ(DrawnPicture(*button), "normal");
    // Coming back and releasing again clicks nothing either.
    button->OnMouse(kMsgLeftButtonUp, 110, 110);
    EXPECT_TRUE(host.Clicks().empty());
}

// The press outside leaves pressed_ false. The release is consumed because it lies over the
// button, but it has no press to complete.
TEST_F(ButtonTest, PressOutsideReleaseInsideSendsNoClick) {
    EXPECT_EQ(button->OnMouse(kMsgLeftButtonDown, 10, 10), kMouseNotMine);
    EXPECT_EQ(button->OnMouse(kMsgLeftButtonUp, 110, 110), kMouseConsumed);
    EXPECT_TRUE(host.Clicks().empty());
}

TEST_F(ButtonTest, HoverShowsOnceAndLeavesWithTheLeaveNotification) {
    button->OnMouse(kMsgMouseMove, 110, 110);
    button->OnMouse(kMsgMouseMove, 111, 110);
    EXPECT_EQ(DrawnPicture(*button), "hover");
    EXPECT_EQ(host.Repaints(), 1);  // the second move changed nothing
    EXPECT_TRUE(button->OnMouseLeave());
    EXPECT_EQ(DrawnPicture(*button), "normal");
    // A second leave finds the normal look and reports no change, so the caller has nothing to
    // repaint.
    EXPECT_FALSE(button->OnMouseLeave());
}

// The first leave returns true because the pressed picture has to go, although no hover came
// before it.
TEST_F(ButtonTest, LeaveClearsAPressSoTheReleaseClicksNothing) {
    button->OnMouse(kMsgLeftButtonDown, 110, 110);
    EXPECT_TRUE(button->OnMouseLeave());
    button->OnMouse(kMsgLeftButtonUp, 110, 110);
    EXPECT_TRUE(host.Clicks().empty());
}

TEST_F(ButtonTest, DrawsThePictureStretchedThenTheTextInItsOwnRectangle) {
    FakeCanvas canvas;
    button->Draw(canvas);
    ASSERT_EQ(canvas.pictures.size(), 1u);
    EXPECT_EQ(canvas.pictures[0].destination, (RectF{100, 100, 50, 20}));
    ASSERT_EQ(canvas.texts.size(), 1u);
    EXPECT_EQ(canvas.texts[0].box, (RectF{100, 110, 50, 20}));
    EXPECT_EQ(canvas.texts[0].format.argb, kButtonTextColour);
    EXPECT_EQ(canvas.texts[0].format.alignment, TextAlignment::kCentre);
}

TEST_F(ButtonTest, SetRectScalesTheTextRectangleComponentByComponent) {
    // The four ratios are 200 / 100, 50 / 100, 100 / 50 and 40 / 20, so a swapped component would
    // give a different rectangle.
    button->SetRect(200, 50, 100, 40);
    EXPECT_EQ(button->GetRect(), (RectF{200, 50, 100, 40}));
    // text was (100, 110, 50, 20): x * 2, y * 0.5, w * 2, h * 2
    EXPECT_EQ(button->TextRect(), (RectF{200, 55, 100, 40}));
}

// A text of 300 characters loses its last 45; one of 254, just below the capacity, is kept whole.
TEST(StaticTest, KeepsTheFirst255CharactersOfALongText) {
    const std::u16string text(300, u'x');
    CImageStatic label(text, 2, nullptr, 0xFF1FEAF9, Font(), TextAlignment::kNear, {0, 0, 100, 20});
    FakeCanvas canvas;
    label.Draw(canvas);
    ASSERT_EQ(canvas.texts.size(), 1u);
    EXPECT_EQ(canvas.texts[0].text, std::u16string(255, u'x'));
    label.SetText(std::u16string(254, u'y'));
    EXPECT_EQ(label.Text().size(), 254u);
}

TEST(StaticTest, DimTextIsDrawnWithAlpha100) {
    CImageStatic label(u"IP:", 24, nullptr, 0xFF1FEAF9, Font(), TextAlignment::kFar,
                       {38, 288, 138, 236});
    FakeCanvas canvas;
    label.Draw(canvas);
    // Only the alpha byte may change: 100 is 0x64, and the colour below it stays 1FEAF9.
    label.SetDim(true);
    label.Draw(canvas);
    ASSERT_EQ(canvas.texts.size(), 2u);
    EXPECT_EQ(canvas.texts[0].format.argb, 0xFF1FEAF9u);
    EXPECT_EQ(canvas.texts[1].format.argb, 0x641FEAF9u);
    EXPECT_EQ(canvas.texts[1].format.alignment, TextAlignment::kFar);
    // A static is never the mouse's.
    EXPECT_EQ(label.OnMouse(kMsgLeftButtonDown, 40, 290), kMouseNotMine);
}

// The measured text takes 10 pixels of width per pixel of font size, wrapped in a 50-pixel
// box, in lines 2 pixels higher than the font: 12 px takes 3 lines of 14, 11 px 3 of 13, 10 px
// 2 of 12, 8 px 2 of 10.
TextExtent WrappedInFifty(std::u16string_view, const RectF&, const TextFormat& format) {
    const int size = format.font.pixel_size;
    // Adding 49 rounds the division up: at 12 px, (120 + 49) / 50 = 3 lines, and at 10 px, (100 +
    // 49) / 50 = 2.
    const int lines = (10 * size + 49) / 50;
    return {std::min(50.0f, 10.0f * size), static_cast<float>(lines * (size + 2))};
}

// For a box 38 high, 12 px needs 42 and 11 px needs 39, so both fail, while 10 px needs 24 and
// fits. For 19, even 8 px needs 20, so the smallest size is used anyway. The box given to the
// canvas must stay the same throughout, since only the font shrinks.
TEST(StaticTest, TextThatDoesNotFitIsDrawnInTheLargestSmallerFontThatFits) {
    struct Case {
        float box_height;
        int drawn_pixels;
    } cases[] = {
        {42, 12},  // fits as it is
        {41, 11},  // one pixel smaller
        {38, 10},  // 10 px wraps into one line fewer
        {24, 10},  // exactly 2 lines of 12
        {19, 8},   // nothing fits: the smallest size, clipped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box_height);
        CImageStatic label(u"wrapped", 2, nullptr, 0xFF1FEAF9, Font(), TextAlignment::kNear,
                           {0, 0, 50, c.box_height});
        FakeCanvas canvas;
        canvas.measure = WrappedInFifty;
        label.Draw(canvas);
        ASSERT_EQ(canvas.texts.size(), 1u);
        EXPECT_EQ(canvas.texts[0].format.font.pixel_size, c.drawn_pixels);
        EXPECT_EQ(canvas.texts[0].box, (RectF{0, 0, 50, c.box_height}));
    }
}

class LinkTest : public ::testing::Test {
protected:
    FakeControlHost host;
    CImageLink link{u"turn on",
                    16,
                    &host,
                    0xFFDD2315,
                    FontSpec{u"Verdana", u"", 12, kFontUnderline},
                    RectF{33, 481, 630, 33}};
};

// Each message inside the rectangle sets the cursor again, hence three hands for a move, a press
// and a release.
TEST_F(LinkTest, ClickIsAPressAndAReleaseInsideWithTheHandCursor) {
    EXPECT_EQ(link.OnMouse(kMsgMouseMove, 40, 490), kMouseConsumedCursorSet);
    EXPECT_EQ(link.OnMouse(kMsgLeftButtonDown, 40, 490), kMouseConsumedCursorSet);
    EXPECT_EQ(link.OnMouse(kMsgLeftButtonUp, 40, 490), kMouseConsumedCursorSet);
    EXPECT_EQ(host.Clicks(), std::vector<uint32_t>{16});
    EXPECT_EQ(host.cursors, std::vector<CursorShape>(3, CursorShape::kHand));
    // A release without a press clicks nothing.
    EXPECT_EQ(link.OnMouse(kMsgLeftButtonUp, 40, 490), kMouseConsumedCursorSet);
    EXPECT_EQ(host.Clicks().size(), 1u);
}

// Unlike the button, the link drops its press on the first move outside, so coming back and
// releasing is no click. The link ends at y = 481 + 33 = 514, well above 600.
TEST_F(LinkTest, LeavingTheRectangleForgetsThePress) {
    link.OnMouse(kMsgLeftButtonDown, 40, 490);
    EXPECT_EQ(link.OnMouse(kMsgMouseMove, 40, 600), kMouseNotMine);
    link.OnMouse(kMsgLeftButtonUp, 40, 490);
    EXPECT_TRUE(host.Clicks().empty());
}

// Dim changes only how the text is drawn, while invisible also cuts off the mouse.
TEST_F(LinkTest, ADimLinkStillReactsAnInvisibleOneNeitherDrawsNorReacts) {
    link.SetDim(true);
    EXPECT_EQ(link.OnMouse(kMsgLeftButtonDown, 40, 490), kMouseConsumedCursorSet);
    EXPECT_EQ(link.OnMouse(kMsgLeftButtonUp, 40, 490), kMouseConsumedCursorSet);
    EXPECT_EQ(host.Clicks().size(), 1u);
    FakeCanvas canvas;
    link.Draw(canvas);
    EXPECT_EQ(canvas.texts.size(), 1u);

    // Drops the messages and cursors of the dim half, so the empty checks below speak of the
    // invisible link alone.
    host.Clear();
    link.SetVisible(false);
    for (uint32_t message : {kMsgMouseMove, kMsgLeftButtonDown, kMsgLeftButtonUp}) {
        EXPECT_EQ(link.OnMouse(message, 40, 490), kMouseNotMine);
    }
    EXPECT_TRUE(host.messages.empty());
    EXPECT_TRUE(host.cursors.empty());
    canvas.Clear();
    link.Draw(canvas);
    EXPECT_TRUE(canvas.texts.empty());
}

TEST(StaticImageTest, PictureStandsLeftOfTheTextCentredVertically) {
    CImageStaticImage item(u"Scan", 0, nullptr, 0xFFFFFFFF, Font(), TextAlignment::kNear,
                           {100, 50, 200, 31});
    // The odd height of 21 shows the rounding: its half is taken as 10, while the box's half stays
    // 15.5.
    item.SetPicture(std::make_unique<FakePicture>("qr", 40, 21));
    FakeCanvas canvas;
    item.Draw(canvas);
    ASSERT_EQ(canvas.texts.size(), 1u);
    ASSERT_EQ(canvas.pictures.size(), 1u);
    // x - 40 - 10; y + 31 * 0.5 - floor(21 / 2)
    EXPECT_EQ(canvas.pictures[0].destination, (RectF{50, 55.5f, 40, 21}));
}

}  // namespace
}  // namespace quivan
