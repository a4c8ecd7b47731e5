#include "testing/x11_test_session.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "base/log.h"

extern char** environ;

namespace quivan {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kStartTimeout = std::chrono::seconds(10);

// Spawns `argv` with `environment` (null: ours), standard output and error to /dev/null.
// Descriptors without close-on-exec stay open in the child. -1 on failure.
pid_t Spawn(const std::vector<std::string>& argv, char* const* environment) {
    std::vector<char*> args;
    for (const auto& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int error = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(),
                                   environment ? environment : environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        Log("test session: cannot start %s: %s", args[0], std::strerror(error));
        return -1;
    }
    return pid;
}

// Ends a child we started: SIGTERM, then SIGKILL if it has not gone within two seconds.
void Stop(pid_t& pid) {
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    const auto deadline = Clock::now() + std::chrono::seconds(2);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (Clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    pid = -1;
}

bool Exited(pid_t pid) {
    int status = 0;
    return waitpid(pid, &status, WNOHANG) == pid;
}

}  // namespace

X11TestSession::~X11TestSession() {
    StopWindowManager();
    StopServer();
}

bool X11TestSession::Start(int width, int height) {
    int fds[2];
    if (pipe2(fds, 0) != 0)
        return false;
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    server_ = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen,
                     "-nolisten", "tcp", "-noreset"},
                    nullptr);
    close(fds[1]);
    if (server_ < 0) {
        close(fds[0]);
        return false;
    }
    // Xvfb writes the display number it took once it accepts connections.
    std::string number;
    const auto deadline = Clock::now() + kStartTimeout;
    while (Clock::now() < deadline) {
        pollfd ready{fds[0], POLLIN, 0};
        if (poll(&ready, 1, 100) <= 0)
            continue;
        char c = 0;
        if (read(fds[0], &c, 1) != 1)
            break;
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
    Stop(server_);
}

bool X11TestSession::StartWindowManager() {
    char home_template[] = "/tmp/quivan-wm-XXXXXX";
    if (mkdtemp(home_template) == nullptr)
        return false;
    home_ = home_template;

    std::vector<std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string variable = *entry;
        if (variable.rfind("DISPLAY=", 0) == 0 || variable.rfind("HOME=", 0) == 0 ||
            variable.rfind("XDG_", 0) == 0) {
            continue;
        }
        variables.push_back(variable);
    }
    variables.push_back("DISPLAY=" + display_name_);
    variables.push_back("HOME=" + home_);
    variables.push_back("XDG_CONFIG_HOME=" + home_ + "/config");
    variables.push_back("XDG_CACHE_HOME=" + home_ + "/cache");
    variables.push_back("XDG_DATA_HOME=" + home_ + "/data");
    std::vector<char*> environment;
    for (auto& variable : variables)
        environment.push_back(variable.data());
    environment.push_back(nullptr);

    window_manager_ = Spawn({"openbox", "--sm-disable"}, environment.data());
    if (window_manager_ < 0)
        return false;

    // The manager announces itself on the root early but may ignore windows mapped while it
    // is still starting: it runs once it reparents a probe window.
    Display* display = XOpenDisplay(display_name_.c_str());
    if (display == nullptr)
        return false;
    bool managed = false;
    const auto deadline = Clock::now() + kStartTimeout;
    while (!managed && Clock::now() < deadline && !Exited(window_manager_)) {
        const Window probe =
            XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
        XSelectInput(display, probe, StructureNotifyMask);
        XMapWindow(display, probe);
        XFlush(display);
        const auto probe_deadline = Clock::now() + std::chrono::milliseconds(300);
        while (!managed && Clock::now() < probe_deadline) {
            while (!managed && XPending(display) > 0) {
                XEvent event;
                XNextEvent(display, &event);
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
    Stop(window_manager_);
    if (!home_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(home_, ignored);
        home_.clear();
    }
}

}  // namespace quivan
