// The process's X error handler on a private Xvfb display: each registered connection gets
// its own errors, and the errors of the others go to the handler that was there before.
#include "platform/linux/x11_error_handlers.h"

#include <gtest/gtest.h>

#include <vector>

#include "testing/x11_test_session.h"

// clang-format off
#include <X11/Xlib.h>
#include <X11/Xproto.h>
// clang-format on

namespace quivan {
namespace {

std::vector<Display*> previous_handler_calls;

int RecordingPreviousHandler(Display* display, XErrorEvent*) {
    previous_handler_calls.push_back(display);
    return 0;
}

// Asks to destroy a window that does not exist and waits for the answer: one BadWindow error.
void CauseBadWindow(Display* display) {
    XDestroyWindow(display, 0x3FFFFFFF);
    XSync(display, False);
}

TEST(X11ErrorHandlers, EachConnectionGetsItsOwnErrorsAndTheOthersGoToThePreviousHandler) {
    X11TestSession server;
    ASSERT_TRUE(server.Start(320, 240)) << "Xvfb did not start";
    Display* screen = XOpenDisplay(server.display_name().c_str());
    Display* input = XOpenDisplay(server.display_name().c_str());
    Display* other = XOpenDisplay(server.display_name().c_str());
    ASSERT_TRUE(screen && input && other);
    // The handler a toolkit (or Xlib itself) had installed before any adapter came.
    XSetErrorHandler(&RecordingPreviousHandler);

    std::vector<X11Error> screen_errors;
    std::vector<X11Error> input_errors;
    HandleX11Errors(screen, [&](const X11Error& error) { screen_errors.push_back(error); });
    // The second registration must not take the first one's errors, whichever came first.
    HandleX11Errors(input, [&](const X11Error& error) { input_errors.push_back(error); });

    CauseBadWindow(screen);
    ASSERT_EQ(screen_errors.size(), 1u);
    EXPECT_EQ(screen_errors[0].error_code, BadWindow);
    EXPECT_EQ(screen_errors[0].request_code, X_DestroyWindow);
    EXPECT_EQ(screen_errors[0].resource, 0x3FFFFFFFu);
    EXPECT_FALSE(screen_errors[0].text.empty());
    EXPECT_TRUE(input_errors.empty());

    CauseBadWindow(input);
    EXPECT_EQ(input_errors.size(), 1u);
    EXPECT_EQ(screen_errors.size(), 1u);

    CauseBadWindow(other);
    EXPECT_EQ(previous_handler_calls, std::vector<Display*>{other});

    // A connection let go of goes back to the previous handler; an empty action drops errors.
    StopHandlingX11Errors(screen);
    CauseBadWindow(screen);
    EXPECT_EQ(previous_handler_calls, (std::vector<Display*>{other, screen}));
    HandleX11Errors(other, nullptr);
    CauseBadWindow(other);
    EXPECT_EQ(previous_handler_calls.size(), 2u);

    StopHandlingX11Errors(input);
    StopHandlingX11Errors(other);
    XCloseDisplay(screen);
    XCloseDisplay(input);
    XCloseDisplay(other);
}

}  // namespace
}  // namespace quivan
