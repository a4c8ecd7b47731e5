// The host with its window, end to end: the real QuivanHost on a private Xvfb display with a
// window manager (openbox) and a real notification area (tint2), driven with xdotool and a
// phone on loopback; and its start-up words and single-instance rule with real processes.
// Screenshots are kept in the build's test-output/ui_e2e folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <optional>

#include "testing/child_process.h"
#include "testing/eventually.h"
#include "testing/profile_file.h"
#include "testing/windowed_host_process.h"
#include "testing/x11_test_session.h"
#include "testing/x11_window_ping.h"
#include "tools/phone/phone_client.h"

// Qt and the test framework before Xlib: Xlib's macros (None, Status, Bool) clash with their
// names.
#include <QImage>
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
constexpr char kTitle[] = "Quivan Host";

struct Placed {
    int x = 0, y = 0, width = 0, height = 0;
    bool viewable = false;
    bool mapped = false;
    unsigned long window = 0;
};

// Runs a program with DISPLAY set and waits for it.
int RunOn(const std::string& display, const std::vector<std::string>& words) {
    testing::ChildProcess::Options options;
    options.environment = {"DISPLAY=" + display, "PATH=/usr/bin:/bin"};
    options.search_path = true;
    testing::ChildProcess program;
    if (!program.Start(words, options))
        return -1;
    return program.WaitForExit(30s).value_or(-1);
}

// A private desktop: Xvfb, openbox, and on request tint2 with only its notification area.
class Desktop {
public:
    ~Desktop() {
        tray_.End();
        if (display_)
            XCloseDisplay(display_);
    }

    bool Start() {
        if (!session_.Start(1280, 800) || !session_.StartWindowManager())
            return false;
        display_ = XOpenDisplay(session_.display_name().c_str());
        return display_ != nullptr;
    }
    const std::string& Name() const { return session_.display_name(); }

    bool StartTray(const std::filesystem::path& folder) {
        const std::filesystem::path config = folder / "tint2rc";
        std::ofstream(config) << "panel_items = S\npanel_position = bottom right horizontal\n"
                                 "panel_size = 120 36\nsystray_icon_size = 24\n"
                                 "systray_padding = 4 4 4\n";
        testing::ChildProcess::Options options;
        options.environment = {"DISPLAY=" + Name(), "HOME=" + folder.string(),
                               "PATH=/usr/bin:/bin"};
        options.output = "/dev/null";
        options.search_path = true;
        if (!tray_.Start({"tint2", "-c", config.string()}, options))
            return false;
        // The notification area is there once the tray selection has an owner.
        const Atom selection = XInternAtom(display_, "_NET_SYSTEM_TRAY_S0", False);
        return Eventually([&] { return XGetSelectionOwner(display_, selection) != None; });
    }

    // The main window by its title, wherever the window manager put it.
    std::optional<Placed> MainWindow() { return Find(DefaultRootWindow(display_), kTitle); }
    // The host's icon as the notification area shows it: a small mapped window of the host
    // (its other windows are a 1 x 1 helper, the main window and menus). tint2 draws its
    // icons composited, so their windows are mapped inside an unmapped parent.
    std::optional<Placed> TrayIcon() {
        std::vector<Window> windows;
        FindAll(DefaultRootWindow(display_), "QuivanHost", windows, true);
        for (Window window : windows) {
            Placed placed = Describe(window);
            if (placed.mapped && placed.width > 1 && placed.width <= 64)
                return placed;
        }
        return std::nullopt;
    }
    bool MainWindowShown() {
        auto window = MainWindow();
        return window && window->viewable;
    }
    // The viewable windows with this title.
    std::vector<Placed> ViewableTitled(const char* title) {
        std::vector<Window> windows;
        FindAll(DefaultRootWindow(display_), title, windows);
        std::vector<Placed> viewable;
        for (Window window : windows) {
            if (Placed placed = Describe(window); placed.viewable)
                viewable.push_back(placed);
        }
        return viewable;
    }
    // The host's message boxes: viewable windows with the main window's title and another size.
    std::vector<Placed> MessageBoxes() {
        std::vector<Placed> boxes;
        for (const Placed& placed : ViewableTitled(kTitle)) {
            if (placed.width != 713 || placed.height != 555)
                boxes.push_back(placed);
        }
        return boxes;
    }
    // The tray icon's menu while it is open: a viewable override-redirect window of the host
    // on the root, larger than an icon (the host's other such window is a 1 x 1 helper).
    std::optional<Window> TrayMenu() {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count))
            return std::nullopt;
        std::optional<Window> menu;
        for (unsigned i = 0; i < count && !menu; ++i) {
            XWindowAttributes attributes{};
            XClassHint hint{};
            if (!XGetWindowAttributes(display_, children[i], &attributes) ||
                attributes.map_state != IsViewable || !attributes.override_redirect ||
                attributes.width <= 64 || !XGetClassHint(display_, children[i], &hint)) {
                continue;
            }
            if (hint.res_class && std::string(hint.res_class) == "QuivanHost")
                menu = children[i];
            if (hint.res_name)
                XFree(hint.res_name);
            if (hint.res_class)
                XFree(hint.res_class);
        }
        if (children)
            XFree(children);
        return menu;
    }

    void Click(int x, int y, int button = 1) {
        RunOn(Name(), {"xdotool", "mousemove", std::to_string(x), std::to_string(y), "click",
                       std::to_string(button)});
    }
    void DoubleClick(int x, int y) {
        RunOn(Name(), {"xdotool", "mousemove", std::to_string(x), std::to_string(y), "click",
                       "--repeat", "2", "--delay", "60", "1"});
    }
    void Keys(std::vector<std::string> keys) {
        keys.insert(keys.begin(), {"xdotool", "key", "--delay", "80"});
        RunOn(Name(), keys);
    }

    bool Screenshot(const std::filesystem::path& path) {
        return Screenshot(path, {0, 0, 1280, 800});
    }
    bool Screenshot(const std::filesystem::path& path, const Placed& area) {
        XImage* image = XGetImage(display_, DefaultRootWindow(display_), area.x, area.y,
                                  static_cast<unsigned>(area.width),
                                  static_cast<unsigned>(area.height), AllPlanes, ZPixmap);
        if (!image)
            return false;
        QImage picture(area.width, area.height, QImage::Format_RGB32);
        for (int y = 0; y < area.height; ++y) {
            for (int x = 0; x < area.width; ++x) {
                picture.setPixel(x, y, static_cast<QRgb>(XGetPixel(image, x, y)) | 0xFF000000u);
            }
        }
        XDestroyImage(image);
        std::filesystem::create_directories(path.parent_path());
        return picture.save(QString::fromStdString(path.string()), "PNG");
    }

private:
    // Windows named name (or of that class, with by_class).
    void FindAll(Window under, const char* name, std::vector<Window>& found,
                 bool by_class = false) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display_, under, &root, &parent, &children, &count))
            return;
        for (unsigned i = 0; i < count; ++i) {
            bool match = false;
            if (by_class) {
                XClassHint hint{};
                if (XGetClassHint(display_, children[i], &hint)) {
                    match = hint.res_class && std::string(hint.res_class) == name;
                    if (hint.res_name)
                        XFree(hint.res_name);
                    if (hint.res_class)
                        XFree(hint.res_class);
                }
            } else {
                char* window_name = nullptr;
                if (XFetchName(display_, children[i], &window_name) && window_name) {
                    match = std::string(window_name) == name;
                    XFree(window_name);
                }
            }
            if (match)
                found.push_back(children[i]);
            FindAll(children[i], name, found, by_class);
        }
        if (children)
            XFree(children);
    }
    Placed Describe(Window window) {
        Placed placed;
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display_, window, &attributes))
            return placed;
        Window child = 0;
        XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &placed.x,
                              &placed.y, &child);
        placed.width = attributes.width;
        placed.height = attributes.height;
        placed.viewable = attributes.map_state == IsViewable;
        placed.mapped = attributes.map_state != IsUnmapped;
        placed.window = window;
        return placed;
    }
    std::optional<Placed> Find(Window under, const char* name) {
        std::vector<Window> windows;
        FindAll(under, name, windows);
        if (windows.empty())
            return std::nullopt;
        return Describe(windows.front());
    }

    X11TestSession session_;
    Display* display_ = nullptr;
    testing::ChildProcess tray_;
};

class WindowedHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(desktop.Start());
        ASSERT_TRUE(desktop.StartTray(tree.Directory()));
        first.emplace(tree, desktop.Name(), "first.log");
    }

    // Starts the first host and waits until its window is on the screen.
    void StartFirst() {
        ASSERT_TRUE(first->Spawn({}));
        ASSERT_TRUE(first->WaitForLog("main window: up")) << first->Log();
        ASSERT_TRUE(Eventually([&] { return desktop.MainWindowShown(); })) << first->Log();
    }
    void ClickClose() {
        const Placed window = *desktop.MainWindow();
        // The close button: picture 591, 528, 102 x 27.
        desktop.Click(window.x + 642, window.y + 541);
    }
    void HideToTray() {
        const int before = first->CountInLog("hidden to the tray");
        ClickClose();
        ASSERT_TRUE(Eventually([&] { return first->CountInLog("hidden to the tray") > before; }))
            << first->Log();
        ASSERT_TRUE(Eventually([&] { return !desktop.MainWindowShown(); }));
        ASSERT_TRUE(Eventually([&] { return desktop.TrayIcon().has_value(); }));
    }
    void ChooseFromTrayMenu(const std::vector<std::string>& keys) {
        const Placed icon = *desktop.TrayIcon();
        desktop.Click(icon.x + icon.width / 2, icon.y + icon.height / 2, 3);
        // The menu opens from the host's event loop: it is there, and the host has handled
        // its map (and taken the keyboard), before the keys go.
        std::optional<Window> menu;
        ASSERT_TRUE(Eventually([&] { return (menu = desktop.TrayMenu()).has_value(); }))
            << first->Log();
        ASSERT_TRUE(WaitUntilWindowEventsHandled(desktop.Name(), *menu));
        desktop.Keys(keys);
    }

    Desktop desktop;
    HostTree tree;
    std::optional<WindowedHostProcess> first;  // on the desktop's display, made in SetUp
};

TEST_F(WindowedHostTest, CloseHidesToTheTrayOpenRestoresAndExitEndsWithZero) {
    StartFirst();
    // For a person to look at: the window as the X server shows it.
    const Placed window = *desktop.MainWindow();
    EXPECT_EQ(window.width, 713);
    EXPECT_EQ(window.height, 555);
    EXPECT_TRUE(desktop.Screenshot(kOutput / "main_window_xvfb.png", window));

    HideToTray();
    ChooseFromTrayMenu({"Down", "Return"});  // Open
    ASSERT_TRUE(first->WaitForLog("restored from the tray")) << first->Log();
    EXPECT_TRUE(Eventually([&] { return desktop.MainWindowShown(); }));
    EXPECT_TRUE(Eventually([&] { return !desktop.TrayIcon().has_value(); }));

    HideToTray();
    const Placed icon = *desktop.TrayIcon();
    desktop.DoubleClick(icon.x + icon.width / 2, icon.y + icon.height / 2);
    EXPECT_TRUE(Eventually([&] { return desktop.MainWindowShown(); })) << first->Log();

    HideToTray();
    ChooseFromTrayMenu({"Up", "Return"});  // Exit, the last item
    EXPECT_EQ(first->WaitForExit(10s), 0) << first->Log();
    const std::string log = first->Log();
    const size_t left = log.find("threads left besides the main one: ");
    ASSERT_NE(left, std::string::npos) << log;
    // None of the host's own threads (they carry the program's name) is left; the toolkit's
    // D-Bus thread ends with the toolkit's statics.
    const std::string threads = log.substr(left, log.find('\n', left) - left);
    EXPECT_EQ(threads.find("QuivanHost"), std::string::npos) << threads;
}

// A phone on loopback, on the first host's ports.
std::unique_ptr<phone::PhoneClient> OpenPhone(const HostTree& tree, Ipv4 address) {
    auto phone = std::make_unique<phone::PhoneClient>(
        phone::PhoneOptions{address, MakeIpv4(127, 0, 0, 1), tree.PortBase()});
    std::string error;
    EXPECT_TRUE(phone->Open(&error)) << error;
    return phone;
}

bool Pings(phone::PhoneClient& phone) {
    auto answer = phone.Ask(phone::MakePing(), 1s);
    return answer && answer->bytes == std::vector<uint8_t>{0x01};
}

// The build ships an empty Android folder: an Android phone that tells its app version gets
// the "verinfo is missing!" box, which the UI thread shows while the dispatcher goes on. The
// host answers pings at once while the box is on the screen, and the same box is not shown
// twice while it is open.
TEST_F(WindowedHostTest, TheMissingVersionFileBoxLeavesTheHostAnsweringPings) {
    const std::filesystem::path android = tree.Directory() / "bin" / "Android";
    ASSERT_TRUE(std::filesystem::is_directory(android));
    ASSERT_TRUE(std::filesystem::is_empty(android));
    StartFirst();
    auto phone = OpenPhone(tree, MakeIpv4(127, 0, 0, 2));
    for (auto [code, text] : {std::pair{0, "Pixel"}, {1, "Google"}, {7, "Android 14"}}) {
        auto answer = phone->Ask(phone::MakeTextCommand(static_cast<uint8_t>(code), text), 2s);
        ASSERT_TRUE(answer.has_value()) << first->Log();
    }
    phone->Send(phone::MakeTextCommand(9, "2.1.0"));
    std::vector<Placed> boxes;
    ASSERT_TRUE(Eventually([&] { return !(boxes = desktop.MessageBoxes()).empty(); }))
        << first->Log();
    ASSERT_TRUE(WaitUntilWindowEventsHandled(desktop.Name(), boxes.front().window));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(Pings(*phone)) << "ping " << i << " while the box is shown\n" << first->Log();
    EXPECT_TRUE(desktop.Screenshot(kOutput / "verinfo_box_while_pinging_xvfb.png"));

    // Asked again while it is open: the ping after it shows that it has been handled.
    phone->Send(phone::MakeTextCommand(9, "2.1.0"));
    EXPECT_TRUE(Pings(*phone)) << first->Log();
    ASSERT_TRUE(WaitUntilWindowEventsHandled(desktop.Name(), desktop.MainWindow()->window));
    EXPECT_EQ(desktop.MessageBoxes().size(), 1u);
    EXPECT_EQ(first->CountInLog("message box: Android/verinfo is missing!"), 1) << first->Log();
    EXPECT_EQ(first->Stop(), 0) << first->Log();
}

// The confirmation popup blocks no other window: while it waits, the main window's close
// button hides it to the tray and the tray menu opens; a second phone asking meanwhile hears
// 9 or 10 and gets no second popup.
TEST_F(WindowedHostTest, WindowAndTrayWorkWhileAConfirmationWaits) {
    testing::WriteProfile(tree.Directory() / "bin" / "profile", testing::kConfirmEveryPhone,
                          "s3cret");
    StartFirst();
    auto phone = OpenPhone(tree, MakeIpv4(127, 0, 0, 2));
    auto second_phone = OpenPhone(tree, MakeIpv4(127, 0, 0, 3));
    auto answer = [](phone::PhoneClient& client) {
        auto datagram = client.Receive(5s);
        return datagram && datagram->bytes.size() == 1 ? int(datagram->bytes[0]) : 0;
    };
    const uint8_t id[8] = {0x1A, 0, 0, 0, 0x2B, 0, 0, 0};
    phone->Send(phone::MakeAdmissionRequest(id, "Pixel", "2.0", "Android 14", std::nullopt));
    EXPECT_EQ(answer(*phone), 10);
    std::vector<Placed> popups;
    ASSERT_TRUE(Eventually([&] {
        return !(popups = desktop.ViewableTitled("Connection request")).empty();
    })) << first->Log();
    ASSERT_TRUE(WaitUntilWindowEventsHandled(desktop.Name(), popups.front().window));

    HideToTray();
    const Placed icon = *desktop.TrayIcon();
    desktop.Click(icon.x + icon.width / 2, icon.y + icon.height / 2, 3);
    std::optional<Window> menu;
    ASSERT_TRUE(Eventually([&] { return (menu = desktop.TrayMenu()).has_value(); }))
        << first->Log();
    ASSERT_TRUE(WaitUntilWindowEventsHandled(desktop.Name(), *menu));
    EXPECT_TRUE(desktop.Screenshot(kOutput / "tray_menu_while_confirming_xvfb.png"));
    desktop.Keys({"Escape"});
    ASSERT_TRUE(Eventually([&] { return !desktop.TrayMenu().has_value(); }));

    const uint8_t other_id[8] = {0x3C, 0, 0, 0, 0x4D, 0, 0, 0};
    second_phone->Send(
        phone::MakeAdmissionRequest(other_id, "Galaxy", "2.0", "Android 13", std::nullopt));
    EXPECT_EQ(answer(*second_phone), 10);
    ASSERT_TRUE(WaitUntilWindowEventsHandled(desktop.Name(), popups.front().window));
    EXPECT_EQ(desktop.ViewableTitled("Connection request").size(), 1u);

    // The popup still answers: its OK button, in the middle of the part drawn for it.
    const Placed popup = desktop.ViewableTitled("Connection request").front();
    desktop.Click(popup.x + 237, popup.y + 192);
    EXPECT_EQ(answer(*phone), 6) << first->Log();
    EXPECT_EQ(first->Stop(), 0) << first->Log();
}

TEST_F(WindowedHostTest, SecondStartBringsTheFirstToTheFrontAndEndsWithZero) {
    StartFirst();
    HideToTray();
    WindowedHostProcess second(tree, desktop.Name(), "second.log");
    ASSERT_TRUE(second.Spawn({}));
    EXPECT_EQ(second.WaitForExit(10s), 0) << second.Log();
    EXPECT_TRUE(first->WaitForLog("brought to the front by another start")) << first->Log();
    EXPECT_TRUE(Eventually([&] { return desktop.MainWindowShown(); }));
    EXPECT_TRUE(Eventually([&] { return !desktop.TrayIcon().has_value(); }));
    EXPECT_EQ(first->Stop(), 0) << first->Log();
}

TEST_F(WindowedHostTest, SecondStartWithMinEndsQuietlyAndChangesNothing) {
    StartFirst();
    HideToTray();
    WindowedHostProcess second(tree, desktop.Name(), "second.log");
    ASSERT_TRUE(second.Spawn({"min"}));
    EXPECT_EQ(second.WaitForExit(10s), 0) << second.Log();
    EXPECT_NE(second.Log().find("ending quietly"), std::string::npos) << second.Log();
    EXPECT_FALSE(desktop.MainWindowShown());
    EXPECT_TRUE(desktop.TrayIcon().has_value());
    // A third start without "min" is the first signal the first host gets: signals are taken
    // one by one in the order they come, so once it has been brought to the front, a signal
    // from the second start would have been taken before.
    WindowedHostProcess third(tree, desktop.Name(), "third.log");
    ASSERT_TRUE(third.Spawn({}));
    EXPECT_EQ(third.WaitForExit(10s), 0) << third.Log();
    ASSERT_TRUE(first->WaitForLog("brought to the front by another start")) << first->Log();
    EXPECT_EQ(first->CountInLog("brought to the front"), 1) << first->Log();
    EXPECT_EQ(first->Stop(), 0) << first->Log();
}

TEST_F(WindowedHostTest, MinimisedStartGoesStraightToTheTray) {
    ASSERT_TRUE(first->Spawn({"min"}));
    ASSERT_TRUE(first->WaitForLog("started in the tray")) << first->Log();
    EXPECT_TRUE(Eventually([&] { return desktop.TrayIcon().has_value(); }));
    EXPECT_FALSE(desktop.MainWindowShown());
    EXPECT_EQ(first->Stop(), 0) << first->Log();
}

TEST(WindowedHostWithoutTrayTest, CloseLeavesTheWindowShownWhereTheDesktopHasNoTray) {
    Desktop desktop;
    ASSERT_TRUE(desktop.Start());
    HostTree tree;
    WindowedHostProcess host(tree, desktop.Name(), "host.log");
    ASSERT_TRUE(host.Spawn({}));
    ASSERT_TRUE(host.WaitForLog("main window: up")) << host.Log();
    ASSERT_TRUE(Eventually([&] { return desktop.MainWindowShown(); }));
    const Placed window = *desktop.MainWindow();
    desktop.Click(window.x + 642, window.y + 541);
    EXPECT_TRUE(host.WaitForLog("the window stays shown")) << host.Log();
    EXPECT_TRUE(desktop.MainWindowShown());
    EXPECT_EQ(host.Stop(), 0) << host.Log();
}

TEST(StartupWordsEndToEnd, UninstallWithoutTheInstallLibraryAndInstallEndWithZero) {
    HostTree tree;
    std::filesystem::remove(tree.Program().parent_path() / "install.so");
    WindowedHostProcess uninstall(tree, "", "uninstall.log");
    ASSERT_TRUE(uninstall.Spawn({"uninstall"}));
    EXPECT_EQ(uninstall.WaitForExit(10s), 0) << uninstall.Log();
    EXPECT_NE(uninstall.Log().find("nothing to do"), std::string::npos) << uninstall.Log();
    WindowedHostProcess install(tree, "", "install.log");
    ASSERT_TRUE(install.Spawn({"min", "install"}));
    EXPECT_EQ(install.WaitForExit(10s), 0) << install.Log();
    EXPECT_EQ(install.Log().find("QuivanHost listening"), std::string::npos);
    EXPECT_EQ(install.Log().find("load install.so failed!"), std::string::npos) << install.Log();
}

TEST(StartupWordsEndToEnd, HelpNamesTheStartupWordsAndTheOptions) {
    HostTree tree;
    WindowedHostProcess help(tree, "", "help.log");
    ASSERT_TRUE(help.Spawn({"--help"}));
    EXPECT_EQ(help.WaitForExit(10s), 0) << help.Log();
    const std::string text = help.Log();
    EXPECT_EQ(text.rfind("usage: QuivanHost [min] [install|uninstall] [--headless]", 0), 0u)
        << text;
    for (const char* word : {"\n  install ", "\n  min ", "\n  uninstall ", "\n  --port-base N "})
        EXPECT_NE(text.find(word), std::string::npos) << word << "\n" << text;
}

TEST(StartupWordsEndToEnd, WithoutADisplayTheHostSaysSoAndRunsHeadless) {
    HostTree tree;
    WindowedHostProcess host(tree, "", "host.log");
    ASSERT_TRUE(host.Spawn({}));
    ASSERT_TRUE(host.WaitForLog("QuivanHost listening")) << host.Log();
    EXPECT_NE(host.Log().find("no display (DISPLAY is not set): running headless"),
              std::string::npos)
        << host.Log();
    // Headless too, one instance per session: a second start ends at once.
    WindowedHostProcess second(tree, "", "second.log");
    ASSERT_TRUE(second.Spawn({}));
    EXPECT_EQ(second.WaitForExit(10s), 0) << second.Log();
    EXPECT_TRUE(host.WaitForLog("show-up: another start")) << host.Log();
    EXPECT_EQ(host.Stop(), 0) << host.Log();
}

}  // namespace
}  // namespace quivan
