/*
 * Runs Xvfb and openbox as child processes and learns from each when it is ready, instead of
 * sleeping for a fixed time. Start reads the display number the server reports through a pipe and
 * keeps it in display_name_. StartWindowManager connects to that display, so it must come after a
 * successful Start.
 */
#include "testing/x11_test_session.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "base/log.h"

extern char** environ;

namespace quivan {
namespace {

using Clock = std::chrono::steady_clock;
// Applies to the server and to the window manager separately, so starting both may take about 20
// seconds.
constexpr auto kStartTimeout = std::chrono::seconds(10);

}  // namespace

X11TestSession::~X11TestSession() {
    // The window manager is a client of the server, so it ends while its display still exists.
    StopWindowManager();
    StopServer();
}

bool X11TestSession::Start(int width, int height) {
    int fds[2];
    if (pipe2(fds, 0) != 0)
        return false;
    // The read end is for this process alone; close-on-exec keeps it out of the programs it
    // starts.
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    // 1280 and 720 give "1280x720x24", the last number being the colour depth in bits.
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // The write end of the pipe stays open in the server (it is not close-on-exec).
    testing::ChildProcess::Options options;
    options.output = "/dev/null";
    options.search_path = true;
    std::string why;
    const bool started = server_.Start({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen",
                                        "0", screen, "-nolisten", "tcp", "-noreset"},
                                       options, &why);
    // This process's copy of the write end has to go: while it is open, read cannot report end of
    // file if the server dies, and the loop would wait out its deadline.
    close(fds[1]);
    if (!started) {
        Log("test session: %s", why.c_str());
        close(fds[0]);
        return false;
    }
    // Xvfb writes the display number it took once it accepts connections.
    std::string number;
    const auto deadline = Clock::now() + kStartTimeout;
    while (Clock::now() < deadline) {
        // Waiting in slices of 100 ms lets the loop look at the deadline while nothing arrives.
        pollfd ready{fds[0], POLLIN, 0};
        if (poll(&ready, 1, 100) <= 0)
            continue;
        char c = 0;
        if (read(fds[0], &c, 1) != 1)
            break;
        // The newline ends the number: the bytes 9, 9, newline make the display name ":99".
        if (c == '\n')
            break;
        number += c;
    }
    close(fds[0]);
    if (number.empty()) {
        StopServer();
        return false;
    }
    display_name_ = ":" + number;
    return true;
}

void X11TestSession::StopServer() {
    server_.End();
}

bool X11TestSession::StartWindowManager() {
    // The folder is removed when home_ is reset or replaced, so it has to last as long as the
    // window manager; StopWindowManager ends the manager first.
    home_ = std::make_unique<testing::TempFolder>("quivan-wm");
    const std::string home = home_->Path().string();
    std::vector<std::string> drop;
    // Collects the names of the inherited XDG_ variables, cut at the "=", so that the desktop's
    // own settings do not steer openbox.
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string variable = *entry;
        if (variable.rfind("XDG_", 0) == 0)
            drop.push_back(variable.substr(0, variable.find('=')));
    }
    testing::ChildProcess::Options options;
    options.environment = testing::ChildEnvironment(
        {"DISPLAY=" + display_name_, "HOME=" + home, "XDG_CONFIG_HOME=" + home + "/config",
         "XDG_CACHE_HOME=" + home + "/cache", "XDG_DATA_HOME=" + home + "/data"},
        drop);
    options.output = "/dev/null";
    options.search_path = true;
    std::string why;
    if (!window_manager_.Start({"openbox", "--sm-disable"}, options, &why)) {
        Log("test session: %s", why.c_str());
        return false;
    }

    // The manager announces itself on the root early but may ignore windows mapped while it
    // is still starting: it runs once it reparents a probe window.
    Display* display = XOpenDisplay(display_name_.c_str());
    if (display == nullptr)
        return false;
    bool managed = false;
    const auto deadline = Clock::now() + kStartTimeout;
    // A manager that has ended will not reparent anything, so HasEnded cuts the wait short.
    while (!managed && Clock::now() < deadline && !window_manager_.HasEnded()) {
        const Window probe =
            XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
        // Selected before the window is mapped, or its ReparentNotify could pass unseen.
        XSelectInput(display, probe, StructureNotifyMask);
        XMapWindow(display, probe);
        XFlush(display);
        // Each probe gets 300 ms before a new one replaces it, as one mapped too early may never
        // be picked up.
        const auto probe_deadline = Clock::now() + std::chrono::milliseconds(300);
        while (!managed && Clock::now() < probe_deadline) {
            // Xlib's own queue is emptied before the poll below, which sees only the socket and
            // not events already read from it.
            while (!managed && XPending(display) > 0) {
                XEvent event;
                XNextEvent(display, &event);
                // Comparing the window passes over late events of an earlier probe.
                managed = event.type == ReparentNotify && event.xreparent.window == probe;
            }
            if (!managed) {
                pollfd ready{ConnectionNumber(display), POLLIN, 0};
                poll(&ready, 1, 20);
            }
        }
        XDestroyWindow(display, probe);
        XSync(display, False);
    }
    XCloseDisplay(display);
    return managed;
}

void X11TestSession::StopWindowManager() {
    window_manager_.End();
    home_.reset();
}

}  // namespace quivan
