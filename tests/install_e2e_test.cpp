// Installing the phone app, end to end: the real QuivanHost with its window on a private Xvfb
// display, its install buttons clicked with xdotool.
// - Over USB with Debian's real adb and no phone: adb's error is shown, nothing is launched,
//   and the dialog closes at once, ending the adb server it started (or leaving one that
//   answered before). Each test gives adb a server port of its own (ANDROID_ADB_SERVER_PORT)
//   and ends whatever server is left there by its pid.
// - Over USB with a stand-in adb in the tree's Android folder that says "Success": exactly one
//   launch with the app's component, and the package path (with spaces) as one argument.
// - Over Wi-Fi in a private network namespace with two addresses besides loopback: the popup's
//   QR codes read with zbarimg are the two rows' download addresses, curl downloads the package
//   from each, the popup is 280 pixels high, and closing it frees the port and ends its threads.
// Screenshots are kept in the build's test-output/install_e2e folder.
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <random>
#include <set>
#include <sstream>

#include "base/png_writer.h"
#include "base/socket.h"
#include "platform/linux/x11_error_handlers.h"
#include "testing/child_process.h"
#include "testing/commands.h"
#include "testing/eventually.h"
#include "testing/machine_needs.h"
#include "testing/scoped_environment.h"
#include "testing/windowed_host_process.h"
#include "testing/x11_test_session.h"
#include "testing/x11_window_ping.h"

// clang-format off
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// clang-format on

namespace quivan {
namespace {

using namespace std::chrono_literals;
using testing::Eventually;
using testing::HostTree;
using testing::WindowedHostProcess;

const std::filesystem::path kOutput = QUIVAN_TEST_OUTPUT_DIR;
constexpr char kMainTitle[] = "Quivan Host";
constexpr char kUsbTitle[] = "Install the phone app";
constexpr char kWifiTitle[] = "Install the phone app over Wi-Fi";
constexpr char kDebianAdb[] = "/usr/lib/android-sdk/platform-tools/adb";

struct Placed {
    int x = 0, y = 0, width = 0, height = 0;
    unsigned long window = 0;
};

// The test's view of the display: windows by title, clicks, drags, closing and screenshots.
class Screen {
public:
    ~Screen() {
        if (display_) {
            StopHandlingX11Errors(display_);
            XCloseDisplay(display_);
        }
    }
    bool Open(const std::string& name) {
        name_ = name;
        display_ = XOpenDisplay(name.c_str());
        // A window may go between listing it and asking for its properties (a dialog that
        // closes at once): such errors are expected here, not fatal.
        if (display_)
            HandleX11Errors(display_, {});
        return display_ != nullptr;
    }
    // The viewable top-level window with this title.
    std::optional<Placed> Shown(const std::string& title) {
        return Find(DefaultRootWindow(display_), title);
    }
    // Waits for the window and for its program to have handled its map and first exposure.
    std::optional<Placed> WaitFor(const std::string& title) {
        std::optional<Placed> placed;
        if (!Eventually([&] { return (placed = Shown(title)).has_value(); }))
            return std::nullopt;
        if (!WaitUntilWindowEventsHandled(name_, placed->window))
            return std::nullopt;
        return Shown(title);
    }
    void Click(int x, int y) {
        Xdotool({"mousemove", std::to_string(x), std::to_string(y), "sleep", "0.2", "click", "1"});
    }
    void Drag(int x, int y, int dx, int dy) {
        Xdotool({"mousemove", std::to_string(x), std::to_string(y), "sleep", "0.2", "mousedown",
                 "1", "mousemove", std::to_string(x + dx / 2), std::to_string(y + dy / 2), "sleep",
                 "0.1", "mousemove", std::to_string(x + dx), std::to_string(y + dy), "sleep", "0.2",
                 "mouseup", "1"});
    }
    // Asks the window to close, as a window manager's close box does.
    void Close(unsigned long window) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] =
            static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display_, window, False, NoEventMask, &event);
        XFlush(display_);
    }
    bool Screenshot(const Placed& area, const std::filesystem::path& path) {
        XImage* image = XGetImage(display_, DefaultRootWindow(display_), area.x, area.y,
                                  static_cast<unsigned>(area.width),
                                  static_cast<unsigned>(area.height), AllPlanes, ZPixmap);
        if (!image)
            return false;
        std::vector<uint8_t> rgb;
        rgb.reserve(static_cast<size_t>(area.width) * area.height * 3);
        for (int y = 0; y < area.height; ++y) {
            for (int x = 0; x < area.width; ++x) {
                const unsigned long pixel = XGetPixel(image, x, y);
                rgb.push_back(static_cast<uint8_t>(pixel >> 16));
                rgb.push_back(static_cast<uint8_t>(pixel >> 8));
                rgb.push_back(static_cast<uint8_t>(pixel));
            }
        }
        XDestroyImage(image);
        std::filesystem::create_directories(path.parent_path());
        return WriteRgbPng(path, area.width, area.height, rgb.data(), area.width * 3);
    }

private:
    void Xdotool(std::vector<std::string> words) {
        words.insert(words.begin(), "xdotool");
        testing::ChildProcess::Options options;
        options.environment = {"DISPLAY=" + name_, "PATH=/usr/bin:/bin"};
        options.search_path = true;
        testing::ChildProcess xdotool;
        ASSERT_TRUE(xdotool.Start(words, options));
        xdotool.WaitForExit(30s);
    }
    std::optional<Placed> Find(Window under, const std::string& title) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display_, under, &root, &parent, &children, &count))
            return std::nullopt;
        std::optional<Placed> found;
        for (unsigned i = 0; i < count && !found; ++i) {
            char* name = nullptr;
            if (XFetchName(display_, children[i], &name) && name) {
                const bool match = title == name;
                XFree(name);
                XWindowAttributes attributes{};
                if (match && XGetWindowAttributes(display_, children[i], &attributes) &&
                    attributes.map_state == IsViewable) {
                    Placed placed;
                    Window child = 0;
                    XTranslateCoordinates(display_, children[i], DefaultRootWindow(display_), 0, 0,
                                          &placed.x, &placed.y, &child);
                    placed.width = attributes.width;
                    placed.height = attributes.height;
                    placed.window = children[i];
                    found = placed;
                }
            }
            if (!found)
                found = Find(children[i], title);
        }
        if (children)
            XFree(children);
        return found;
    }

    std::string name_;
    ::Display* display_ = nullptr;
};

// A TCP port on 127.0.0.1 that nothing holds now.
uint16_t FreePort() {
    StartSocketLibrary();
    Socket probe = Socket::Tcp();
    if (probe.Bind(MakeIpv4(127, 0, 0, 1), 0) != 0)
        return 0;
    return probe.LocalPort();
}

// The process listening on TCP port (IPv4, in this network namespace), or 0.
pid_t ListenerPid(uint16_t port) {
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line);  // the heading
    std::string inode;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, node;
        fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >>
            timeout >> node;
        const size_t colon = local.find(':');
        if (state == "0A" && colon != std::string::npos &&
            std::stoul(local.substr(colon + 1), nullptr, 16) == port) {
            inode = node;
            break;
        }
    }
    if (inode.empty())
        return 0;
    const std::string target = "socket:[" + inode + "]";
    std::error_code error;
    for (const auto& process : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = process.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::error_code fd_error;
        for (const auto& fd :
             std::filesystem::directory_iterator(process.path() / "fd", fd_error)) {
            std::error_code link_error;
            if (std::filesystem::read_symlink(fd.path(), link_error).string() == target)
                return static_cast<pid_t>(std::stol(name));
        }
    }
    return 0;
}

// The threads of a process that carry its program's name (the host's own; the toolkit names
// its threads otherwise).
int OwnThreads(pid_t pid) {
    int count = 0;
    std::error_code error;
    for (const auto& task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        count += name == "QuivanHost";
    }
    return count;
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The host with its window on a private display, from a tree whose path holds spaces.
class InstallTest : public ::testing::Test {
protected:
    void StartHost() {
        ASSERT_TRUE(session_.Start(1280, 800));
        ASSERT_TRUE(screen_.Open(session_.display_name()));
        host_.emplace(tree_, session_.display_name(), "host.log");
        ASSERT_TRUE(host_->Spawn({}));
        ASSERT_TRUE(host_->WaitForLog("main window: up")) << host_->Log();
        main_ = screen_.WaitFor(kMainTitle);
        ASSERT_TRUE(main_.has_value()) << host_->Log();
    }
    void TearDown() override {
        if (host_) {
            EXPECT_EQ(host_->Stop(), 0) << host_->Log();
        }
    }
    std::filesystem::path Android() const { return tree_.Directory() / "bin" / "Android"; }
    void WritePackage(const std::string& bytes) {
        std::ofstream(Android() / "QuivanPortable.apk", std::ios::binary) << bytes;
    }
    // The install buttons: pictures 37, 512 and 320, 512, each 279 x 16.
    void ClickUsbButton() { screen_.Click(main_->x + 37 + 140, main_->y + 512 + 8); }
    void ClickWifiButton() { screen_.Click(main_->x + 320 + 140, main_->y + 512 + 8); }

    HostTree tree_{"quivan install e2e"};
    X11TestSession session_;
    Screen screen_;
    std::optional<WindowedHostProcess> host_;
    std::optional<Placed> main_;
};

// adb's server on a port of the test's own, ended by its pid when the test ends.
class AdbInstallTest : public InstallTest {
protected:
    void SetUp() override {
        QUIVAN_NEEDS(std::filesystem::exists(kDebianAdb), "Debian's adb (package adb)");
        adb_port_ = FreePort();
        ASSERT_NE(adb_port_, 0);
        environment_.Set("ANDROID_ADB_SERVER_PORT", std::to_string(adb_port_));
        WritePackage("not really a package");
    }
    void TearDown() override {
        InstallTest::TearDown();
        if (pid_t server = ListenerPid(adb_port_); server != 0) {
            kill(server, SIGKILL);
            EXPECT_TRUE(Eventually([&] { return ListenerPid(adb_port_) == 0; }));
        }
    }
    // Starts an adb server on the test's port, as another program would have.
    void StartOwnAdbServer() {
        testing::ChildProcess::Options options;
        options.environment = testing::ChildEnvironment({"HOME=" + tree_.Directory().string()});
        testing::ChildProcess adb;
        ASSERT_TRUE(adb.Start({kDebianAdb, "start-server"}, options));
        ASSERT_EQ(adb.WaitForExit(30s), 0) << adb.Output();
        ASSERT_TRUE(Eventually([&] { return ListenerPid(adb_port_) != 0; }));
    }
    // Opens the dialog and waits until adb's error is in its box.
    Placed OpenAndWaitForAdbsError() {
        ClickUsbButton();
        std::optional<Placed> dialog = screen_.WaitFor(kUsbTitle);
        EXPECT_TRUE(dialog.has_value()) << host_->Log();
        EXPECT_TRUE(host_->WaitForLog("no devices/emulators found", 30s)) << host_->Log();
        return dialog.value_or(Placed{});
    }
    // Closes the dialog with its window's close; it goes at once.
    void CloseAtOnce(const Placed& dialog) {
        screen_.Close(dialog.window);
        EXPECT_TRUE(Eventually([&] { return !screen_.Shown(kUsbTitle).has_value(); }, 3s))
            << host_->Log();
        EXPECT_TRUE(host_->WaitForLog("install over USB: closed")) << host_->Log();
    }

    testing::ScopedEnvironment environment_;
    uint16_t adb_port_ = 0;
};

TEST_F(AdbInstallTest, NoPhoneShowsAdbsErrorLaunchesNothingAndEndsItsServer) {
    StartHost();
    const Placed dialog = OpenAndWaitForAdbsError();
    ASSERT_NE(dialog.window, 0u);
    // The tree has no adb of its own: Debian's runs, and the box says so.
    EXPECT_TRUE(host_->WaitForLog(std::string("this adb runs: ") + kDebianAdb)) << host_->Log();
    // The install started the server on the test's port: the dialog's own.
    EXPECT_TRUE(host_->WaitForLog("starting now at tcp:" + std::to_string(adb_port_)))
        << host_->Log();
    EXPECT_NE(ListenerPid(adb_port_), 0);
    ASSERT_TRUE(WaitUntilWindowEventsHandled(session_.display_name(), dialog.window));
    EXPECT_TRUE(screen_.Screenshot(dialog, kOutput / "usb_no_phone.png"));

    CloseAtOnce(dialog);
    EXPECT_TRUE(
        host_->WaitForLog("the adb server on port " + std::to_string(adb_port_) + " was ended"))
        << host_->Log();
    EXPECT_TRUE(Eventually([&] { return ListenerPid(adb_port_) == 0; })) << host_->Log();
    EXPECT_EQ(host_->CountInLog("shell am start"), 0) << host_->Log();
}

TEST_F(AdbInstallTest, AServerThatRunsAlreadyIsSaidAndLeftRunning) {
    StartOwnAdbServer();
    const pid_t server = ListenerPid(adb_port_);
    StartHost();
    const Placed dialog = OpenAndWaitForAdbsError();
    ASSERT_NE(dialog.window, 0u);
    EXPECT_TRUE(host_->WaitForLog("An adb server already runs; it is left running. Its port: " +
                                  std::to_string(adb_port_)))
        << host_->Log();
    CloseAtOnce(dialog);
    EXPECT_EQ(ListenerPid(adb_port_), server);
    EXPECT_EQ(host_->CountInLog("was ended"), 0) << host_->Log();
}

// A stand-in adb in the tree's Android folder: it records each run's arguments (one per line,
// in brackets) and answers the install with "Performing Streamed Install" and, in a second
// write, "Success".
TEST_F(InstallTest, AfterSuccessTheAppIsStartedOnceWithThePackagePathWhole) {
    testing::ScopedEnvironment environment;
    environment.Set("ANDROID_ADB_SERVER_PORT", std::to_string(FreePort()));
    WritePackage("package");
    const std::filesystem::path adb = Android() / "adb";
    const std::filesystem::path calls = Android() / "adb calls.txt";
    std::ofstream(adb) << "#!/bin/sh\n"
                          "{ for word in \"$@\"; do printf '[%s]' \"$word\"; done; echo; } >> '"
                       << calls.string()
                       << "'\n"
                          "case \"$1\" in\n"
                          "install) printf 'Performing Streamed Install\\n'; sleep 0.3;"
                          " printf 'Success\\n' ;;\n"
                          "shell) printf 'Starting: Intent { cmp=%s }\\n' \"$5\" ;;\n"
                          "esac\n";
    std::filesystem::permissions(adb, std::filesystem::perms::owner_all);
    StartHost();
    ClickUsbButton();
    const std::optional<Placed> dialog = screen_.WaitFor(kUsbTitle);
    ASSERT_TRUE(dialog.has_value()) << host_->Log();
    ASSERT_TRUE(host_->WaitForLog("Starting: Intent")) << host_->Log();
    // The main window takes no click while its dialog is up: no second dialog.
    ClickUsbButton();
    EXPECT_TRUE(WaitUntilWindowEventsHandled(session_.display_name(), main_->window));
    EXPECT_EQ(host_->CountInLog("install over USB: opened"), 1) << host_->Log();
    EXPECT_TRUE(screen_.Screenshot(*dialog, kOutput / "usb_success.png"));

    screen_.Close(dialog->window);
    ASSERT_TRUE(host_->WaitForLog("install over USB: closed")) << host_->Log();
    const std::string package = (Android() / "QuivanPortable.apk").string();
    EXPECT_EQ(ReadFile(calls), "[install][-r][" + package +
                                   "]\n"
                                   "[shell][am][start][-n][example.quivan.portable/"
                                   "example.quivan.portable.ConnectionPage]\n"
                                   "[kill-server]\n")
        << host_->Log();
}

// The host in a network namespace of the test's own whose interfaces are loopback and a veth
// pair, one address at each end (in the loopback range, so nothing leaves the namespace).
class WifiInstallTest : public InstallTest {
protected:
    void SetUp() override {
        const bool isolated = unshare(CLONE_NEWNET) == 0;
        QUIVAN_NEEDS(isolated, "a network namespace of its own (root)");
        const testing::CommandResult made = testing::RunCommand(
            "ip link set lo up && ip link add qv0 type veth peer name qv1 && "
            "ip addr add 127.0.5.1/32 dev qv0 && ip addr add 127.0.6.1/32 dev qv1 && "
            "ip link set qv0 up && ip link set qv1 up");
        QUIVAN_NEEDS(made.exit_code == 0, "the ip command and veth links: " + made.output);
        std::mt19937 random(7);
        package_.resize(300000);
        for (char& c : package_)
            c = static_cast<char>(random());
        WritePackage(package_);
    }
    // Opens the popup: its place, and the port its server reported.
    std::pair<Placed, uint16_t> Open(int times_before) {
        ClickWifiButton();
        std::pair<Placed, uint16_t> opened{};
        std::optional<Placed> popup = screen_.WaitFor(kWifiTitle);
        EXPECT_TRUE(popup.has_value()) << host_->Log();
        if (!popup)
            return opened;
        const std::string reported = "install over Wi-Fi: package server on port ";
        EXPECT_TRUE(Eventually([&] { return host_->CountInLog(reported) > times_before; }))
            << host_->Log();
        const std::string log = host_->Log();
        size_t at = log.rfind(reported);
        if (at == std::string::npos)
            return opened;
        opened.second = static_cast<uint16_t>(std::stoul(log.substr(at + reported.size())));
        EXPECT_NE(log.find("for 2 addresses", at), std::string::npos) << log;
        // Grown for its two rows.
        EXPECT_TRUE(Eventually([&] {
            popup = screen_.Shown(kWifiTitle);
            return popup && popup->height == 280;
        })) << host_->Log();
        EXPECT_TRUE(WaitUntilWindowEventsHandled(session_.display_name(), popup->window));
        opened.first = *screen_.Shown(kWifiTitle);
        return opened;
    }
    // Clicks the close button, moved down and grown with the window (458, 229.7, 148 x 46.5).
    void CloseWithButton(const Placed& popup, int times_before) {
        screen_.Click(popup.x + 458 + 74, popup.y + 252);
        EXPECT_TRUE(Eventually([&] { return !screen_.Shown(kWifiTitle).has_value(); }))
            << host_->Log();
        EXPECT_TRUE(Eventually([&] {
            return host_->CountInLog("install over Wi-Fi: closed") > times_before;
        })) << host_->Log();
    }

    std::string package_;
};

TEST_F(WifiInstallTest, QrCodesNameBothAddressesAndThePackageComesFromEach) {
    StartHost();
    const int threads_before = OwnThreads(host_->Pid());
    const std::pair<Placed, uint16_t> opened = Open(0);
    Placed popup = opened.first;
    const uint16_t port = opened.second;
    ASSERT_NE(port, 0);
    EXPECT_GE(port, tree_.PortBase() + 3);  // a port base of the test's own: not 8451
    EXPECT_EQ(popup.width, 607);
    EXPECT_EQ(popup.height, 280);
    const std::filesystem::path shot = kOutput / "wifi_dialog.png";
    ASSERT_TRUE(screen_.Screenshot(popup, shot));

    const std::string first = "http://127.0.5.1:" + std::to_string(port) + "/QuivanPortable.apk";
    const std::string second = "http://127.0.6.1:" + std::to_string(port) + "/QuivanPortable.apk";
    std::istringstream decoded(testing::CommandOutput(
        "zbarimg --raw -q -Sdisable -Sqrcode.enable '" + shot.string() + "' 2>/dev/null"));
    std::set<std::string> texts;
    for (std::string line; std::getline(decoded, line);)
        texts.insert(line);
    EXPECT_EQ(texts, (std::set<std::string>{first, second}));

    for (const std::string& address : {first, second}) {
        const std::filesystem::path download = tree_.Directory() / "download.apk";
        std::filesystem::remove(download);
        const testing::CommandResult fetched = testing::RunCommand(
            "curl -sS --max-time 30 -o '" + download.string() + "' '" + address + "'");
        EXPECT_EQ(fetched.exit_code, 0) << fetched.output;
        EXPECT_TRUE(ReadFile(download) == package_) << address;
    }

    // Dragged by its top band, it moves.
    screen_.Drag(popup.x + 300, popup.y + 30, 40, 25);
    std::optional<Placed> moved;
    EXPECT_TRUE(Eventually([&] {
        moved = screen_.Shown(kWifiTitle);
        return moved && moved->x == popup.x + 40 && moved->y == popup.y + 25;
    })) << host_->Log();
    if (moved)
        popup = *moved;

    CloseWithButton(popup, 0);
    // The port is free again and the popup's threads are gone: a second open takes the same.
    EXPECT_TRUE(Eventually([&] { return ListenerPid(port) == 0; }));
    EXPECT_TRUE(Eventually([&] { return OwnThreads(host_->Pid()) == threads_before; }))
        << OwnThreads(host_->Pid()) << " of the host's threads, " << threads_before << " before";
    const std::pair<Placed, uint16_t> again = Open(1);
    EXPECT_EQ(again.second, port);
    CloseWithButton(again.first, 1);
    EXPECT_TRUE(Eventually([&] { return OwnThreads(host_->Pid()) == threads_before; }));
}

}  // namespace
}  // namespace quivan
