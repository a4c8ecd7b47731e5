/*
 * Checks the layout rules with plain tables, then runs the real dialog against a fake popup, fake
 * pictures and fake libraries. Both library fakes write their calls into one shared LibraryCalls
 * list, so a test can compare the order of calls across the two. In the dialog tests popup.script
 * plays the user during RunModal: it waits for the worker to reach a known point, looks at the
 * controls and closes the popup. The whole call list is compared only after RunModal has returned,
 * because the worker has ended by then and can add nothing more.
 */
#include "host/controls/install_wifi_dialog.h"

#include <gtest/gtest.h>

#include <condition_variable>

#include "host/controls/fake_canvas.h"
#include "host/controls/fake_popup_window.h"
#include "host/controls/png_resources.h"
#include "platform/fake/fake_message_box.h"
#include "testing/eventually.h"

namespace quivan {
namespace {

using testing::Eventually;

// Row tops and required heights come from the same rule, 60 + 110 x n, so the top of row n equals
// the height needed for n rows: row 2 starts at 280, and two rows need 280. Ids start at 2 because
// the close button and the information line take 0 and 1.
TEST(WifiInstallLayout, RowsFollowEachOtherAndTheirHeightIsWhereTheLastEnds) {
    struct Case {
        size_t index;
        RectF rect;
        uint32_t id;
    } cases[] = {
        {0, {135, 60, 462, 96}, 2},
        {1, {135, 170, 462, 96}, 3},
        {2, {135, 280, 462, 96}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(WifiRowRect(c.index), c.rect);
        EXPECT_EQ(WifiRowId(c.index), c.id);
    }
    EXPECT_EQ(WifiRequiredHeight(0), 60);
    EXPECT_EQ(WifiRequiredHeight(1), 170);
    EXPECT_EQ(WifiRequiredHeight(2), 280);
    EXPECT_EQ(WifiRequiredHeight(3), 390);
}

// The factor is required / height, applied to the button's y and height only. For two rows it is
// 280 / 217, about 1.29, which takes y from 178 to 229.7 and the height from 36 to 46.5. A
// required height equal to the present one changes nothing, so asking again after a growth does
// not scale the button twice.
TEST(WifiInstallLayout, TheWindowGrowsOnlyBelowWhatTheRowsNeedAndTheButtonWithIt) {
    struct Case {
        int height, required;
        int grown;
        float button_y, button_h;
    } cases[] = {
        {217, 60, 217, 178, 36},   // no row
        {217, 170, 217, 178, 36},  // one row ends above the button
        {217, 217, 217, 178, 36},
        {217, 280, 280, 178.f * 280 / 217, 36.f * 280 / 217},  // two: 229.7 and 46.5
        {217, 390, 390, 178.f * 390 / 217, 36.f * 390 / 217},
        {280, 280, 280, 178, 36},  // grown once already
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.required);
        const WifiGrowth growth = GrowForRows(c.height, c.required, kWifiCloseButtonPicture);
        EXPECT_EQ(growth.height, c.grown);
        EXPECT_FLOAT_EQ(growth.button.x, 458);
        EXPECT_FLOAT_EQ(growth.button.w, 148);
        EXPECT_FLOAT_EQ(growth.button.y, c.button_y);
        EXPECT_FLOAT_EQ(growth.button.h, c.button_h);
    }
    EXPECT_NEAR(GrowForRows(217, 280, kWifiCloseButtonPicture).button.y, 229.7, 0.05);
    EXPECT_NEAR(GrowForRows(217, 280, kWifiCloseButtonPicture).button.h, 46.5, 0.05);
}

// The table pins how forgiving the parser is: text without " : " gives no address, an unfinished
// last line is dropped, and an overlong address is cut, so the 18 characters of
// 255.255.255.2550000 become 15.
TEST(WifiInstallLayout, AddressesAreTakenFromCompleteLinesOfTheListing) {
    struct Case {
        std::u16string listing;
        std::vector<std::u16string> addresses;
    } cases[] = {
        {u"-Ethernet : 192.168.1.20\n-Wi-Fi : 10.0.0.5\n", {u"192.168.1.20", u"10.0.0.5"}},
        {u"", {}},
        {u"no separator\n", {}},
        // A line without its line feed ends the walk, and what follows it is not read.
        {u"-eth0 : 10.1.1.1\n-eth1 : 10.2.2.2", {u"10.1.1.1"}},
        // At most 15 characters of an address.
        {u"-x : 255.255.255.2550000\n", {u"255.255.255.255"}},
        // The separator is searched after the last line feed, whatever stands before it.
        {u"-a : 1.1.1.1\ngarbage\n-b : 2.2.2.2\n", {u"1.1.1.1", u"2.2.2.2"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AddressesOfListing(c.listing), c.addresses);
    }
    EXPECT_EQ(DownloadAddress(u"192.168.1.20", 8451),
              u"http://192.168.1.20:8451/QuivanPortable.apk");
    EXPECT_EQ(DownloadAddress(u"10.0.0.5", 0), u"http://10.0.0.5:0/QuivanPortable.apk");
}

// What the dialog asked of the libraries, in order.
struct LibraryCalls {
    // Guards calls, which the dialog's worker extends while the test's own thread reads it.
    std::mutex lock;
    std::vector<std::string> calls;
    void Add(std::string call) {
        std::lock_guard guard(lock);
        calls.push_back(std::move(call));
    }
    // Returns a copy made under the lock, so the caller can look through it while the worker goes
    // on adding calls.
    std::vector<std::string> All() {
        std::lock_guard guard(lock);
        return calls;
    }
    bool Has(const std::string& call) {
        std::lock_guard guard(lock);
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }
};

class FakePackageServer : public PackageServerLibrary {
public:
    explicit FakePackageServer(LibraryCalls& calls) : calls_(calls) {}
    bool Load() override {
        calls_.Add("server load");
        return loads;
    }
    uint16_t Init(uint16_t first_port) override {
        calls_.Add("init " + std::to_string(first_port));
        return port;
    }
    void Start() override { calls_.Add("start"); }
    void Shutdown() override { calls_.Add("shutdown"); }
    void Unload() override { calls_.Add("server unload"); }

    bool loads = true;
    // Differs from the first port the tests ask for, so a row's address shows that the dialog uses
    // the port Init returned and not the one it requested.
    uint16_t port = 8452;

private:
    LibraryCalls& calls_;
};

class FakeQrCodes : public QrCodeLibrary {
public:
    explicit FakeQrCodes(LibraryCalls& calls) : calls_(calls) {}
    bool Load() override {
        calls_.Add("qr load");
        return loads;
    }
    std::unique_ptr<MonoBitmap> Generate(std::string_view bytes) override {
        calls_.Add("qr " + std::string(bytes));
        if (!draws)
            return nullptr;
        // The size enters the expected picture place: a row's code lies 104 + 10 pixels left of
        // its text box.
        return std::make_unique<MonoBitmap>(104, 104);
    }
    void Unload() override { calls_.Add("qr unload"); }

    bool loads = true;
    bool draws = true;

private:
    LibraryCalls& calls_;
};

class WifiInstallDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A failure here is fatal, so the test body does not run without its language texts.
        ASSERT_TRUE(language.LoadLanguageFile(QUIVAN_BIN_DIR, 0x0409, messages));
        pictures.sizes = {{kPngWifiBackground, {607, 217}},
                          {kPngWifiCloseNormal, {148, 36}},
                          {kPngWifiCloseHover, {148, 36}},
                          {kPngWifiClosePressed, {148, 36}}};
    }
    WifiInstallParts Parts() {
        // The listing is read when the worker calls the function, not when the parts are made, so
        // a test may set it up to RunModal. The first port, 28454, is what the recorded "init
        // 28454" is compared with.
        return {popup, pictures, server, qr_codes, [this] { return listing; }, 28454};
    }
    static void ClickAt(DrawnWindowContent& content, int x, int y) {
        content.OnMouseMessage(kMsgMouseMove, x, y);
        content.OnMouseMessage(kMsgLeftButtonDown, x, y);
        content.OnMouseMessage(kMsgLeftButtonUp, x, y);
    }
    // Waits for the worker to be done with its start (server started or given up).
    bool WorkerWaits() {
        return Eventually([&] {
            auto calls = library.All();
            // Only the last call counts. "start" comes after the rows are built, so the control
            // list is complete by then. A failed server load leaves "server load" as the last
            // call, which does not satisfy this condition; a test of that case has to wait for
            // something else.
            return !calls.empty() && (calls.back() == "start" || calls.back() == "server unload");
        });
    }

    FakeMessageBox messages;
    LanguageFile language;
    FakePictureSource pictures;
    FakePopupWindow popup;
    LibraryCalls library;
    FakePackageServer server{library};
    FakeQrCodes qr_codes{library};
    std::u16string listing = u"-Ethernet : 192.168.1.20\n-Wi-Fi : 10.0.0.5\n";
};

TEST_F(WifiInstallDialogTest, TwoAddressesGiveTwoRowsAndTheWindowGrowsTo280) {
    CInstallviawifiDlg dialog(Parts(), language, ControlFonts{});
    // An ASSERT that fails inside the script leaves only this lambda, not the whole test.
    popup.script = [&](DrawnWindowContent& content) {
        ASSERT_TRUE(WorkerWaits());
        EXPECT_EQ(popup.placement, PopupPlacement::kCentredOnOwner);
        EXPECT_EQ(popup.window.title, u"Install the phone app over Wi-Fi");
        // Still the old height although the worker has finished its rows: the growth is a task
        // queued for the UI thread and takes effect only when RunTasks runs it.
        EXPECT_EQ(popup.window.height, 217);
        popup.window.RunTasks();  // the growth the worker asked for, on the UI thread
        EXPECT_EQ(popup.window.width, 607);
        EXPECT_EQ(popup.window.height, 280);
        EXPECT_EQ(dialog.Height(), 280);
        ASSERT_EQ(dialog.ControlCount(), 4u);
        EXPECT_EQ(dialog.ControlText(kWifiCloseButton), u"Close");
        EXPECT_EQ(dialog.ControlId(2), 2u);
        EXPECT_EQ(dialog.ControlId(3), 3u);
        EXPECT_EQ(dialog.ControlText(2), u"http://192.168.1.20:8452/QuivanPortable.apk");
        EXPECT_EQ(dialog.ControlText(3), u"http://10.0.0.5:8452/QuivanPortable.apk");
        EXPECT_EQ(dialog.ControlRect(3), (RectF{135, 170, 462, 96}));
        // The QR code left of its row, centred on it: x 135 - 104 - 10, y 170 + 48 - 52.
        EXPECT_EQ(dialog.PictureRect(3), (RectF{21, 166, 104, 104}));
        const RectF button = dialog.ControlRect(kWifiCloseButton);
        EXPECT_NEAR(button.y, 229.7, 0.05);
        EXPECT_NEAR(button.h, 46.5, 0.05);
        EXPECT_EQ(dialog.Port(), 8452);

        // Drawn: the background over the whole grown window, then the controls in order.
        FakeCanvas canvas;
        content.Paint(canvas);
        ASSERT_FALSE(canvas.pictures.empty());
        EXPECT_EQ(canvas.pictures[0].name, std::to_string(kPngWifiBackground));
        EXPECT_EQ(canvas.pictures[0].destination, (RectF{0, 0, 607, 280}));
        // Four texts: the close button, the information line and the two addresses.
        EXPECT_EQ(canvas.texts.size(), 4u);

        // A click on a row does nothing; one on the moved button closes.
        ClickAt(content, 300, 200);
        EXPECT_FALSE(popup.ended.has_value());
        // The point (532, 240) lies on the button only after the growth, when it spans y 229.7 to
        // 276.1; before, it ended at 214. The second row's box, x 135 to 597 and y 170 to 266,
        // covers the point as well, so this also checks that the button gets the click there.
        ClickAt(content, 458 + 74, 240);
        EXPECT_TRUE(popup.ended.has_value());
    };
    dialog.RunModal();
    // The server was started after the rows and shut down before the libraries went.
    EXPECT_EQ(library.All(),
              (std::vector<std::string>{"server load", "qr load", "init 28454",
                                        "qr http://192.168.1.20:8452/QuivanPortable.apk",
                                        "qr http://10.0.0.5:8452/QuivanPortable.apk", "start",
                                        "shutdown", "qr unload", "server unload"}));
    EXPECT_FALSE(popup.window.visible);
    // The window must let go of its content before the dialog is destroyed, or it would keep a
    // dangling pointer.
    EXPECT_EQ(popup.window.content, nullptr);
}

// One row needs 170 pixels and no row needs 60, both below 217, so neither the window nor the
// button changes.
TEST_F(WifiInstallDialogTest, OneAddressKeepsTheWindowAndNoAddressGivesNoRow) {
    for (const std::u16string& addresses :
         {std::u16string(u"-eth0 : 10.0.0.7\n"), std::u16string(u"")}) {
        listing = addresses;
        // Cleared without the lock: no worker is running here, as the previous RunModal returned
        // only after its worker had ended.
        library.calls.clear();
        CInstallviawifiDlg dialog(Parts(), language, ControlFonts{});
        popup.script = [&](DrawnWindowContent& content) {
            ASSERT_TRUE(WorkerWaits());
            popup.window.RunTasks();
            EXPECT_EQ(popup.window.height, 217);
            EXPECT_EQ(dialog.ControlCount(), addresses.empty() ? 2u : 3u);
            // Compared exactly, since a button that is not scaled goes through no rounding.
            EXPECT_EQ(dialog.ControlRect(kWifiCloseButton), kWifiCloseButtonPicture);
            content.OnKey(WindowKey::kEscape);
        };
        dialog.RunModal();
        EXPECT_TRUE(library.Has("shutdown"));
    }
}

// Closed while the worker is still asking for the addresses: it builds no row, starts no
// server, and still shuts the bound server down and unloads both libraries.
TEST_F(WifiInstallDialogTest, ClosingBeforeTheRowsAreBuiltStillShutsDownAndUnloads) {
    // Guards asked and released. The one condition variable serves both directions: the worker
    // reports that it has asked, and the script lets it go on.
    std::mutex gate_lock;
    std::condition_variable gate;
    bool asked = false, released = false;
    WifiInstallParts parts = Parts();
    parts.local_addresses = [&] {
        std::unique_lock lock(gate_lock);
        asked = true;
        gate.notify_all();
        // Holds the worker between binding the server and building the rows, and gives up the lock
        // meanwhile so that the script can take it.
        gate.wait(lock, [&] { return released; });
        return listing;
    };
    CInstallviawifiDlg dialog(parts, language, ControlFonts{});
    popup.script = [&](DrawnWindowContent& content) {
        {
            std::unique_lock lock(gate_lock);
            gate.wait(lock, [&] { return asked; });
        }
        // Must come before released is set; otherwise the worker could build its rows and start
        // the server before it sees the close.
        content.OnCloseRequest();
        EXPECT_TRUE(popup.ended.has_value());
        std::lock_guard lock(gate_lock);
        // Without this the worker would stay in the listing call and RunModal, which waits for it,
        // would not return.
        released = true;
        gate.notify_all();
    };
    dialog.RunModal();
    EXPECT_EQ(library.All(), (std::vector<std::string>{"server load", "qr load", "init 28454",
                                                       "shutdown", "qr unload", "server unload"}));
    EXPECT_EQ(dialog.ControlCount(), 2u);
    // Runs whatever was queued, to show that no growth was asked for and the height stays 217.
    popup.window.RunTasks();
    EXPECT_EQ(popup.window.height, 217);
}

// The first round fails at the server library, so the other one is not even tried. The second
// fails at the QR code library, so the server library is unloaded again, but without init or
// shutdown because nothing was bound.
TEST_F(WifiInstallDialogTest, MissingLibrariesLeaveTheDialogWithoutRowsAndItStillCloses) {
    for (bool server_loads : {false, true}) {
        server.loads = server_loads;
        qr_codes.loads = false;
        library.calls.clear();
        CInstallviawifiDlg dialog(Parts(), language, ControlFonts{});
        popup.script = [&](DrawnWindowContent& content) {
            // WorkerWaits would not do here: when the server library fails to load, neither
            // "start" nor "server unload" is recorded.
            ASSERT_TRUE(Eventually([&] { return library.Has("server load"); }));
            content.OnKey(WindowKey::kEnter);
        };
        dialog.RunModal();
        EXPECT_EQ(dialog.ControlCount(), 2u);
        if (server_loads) {
            EXPECT_EQ(library.All(),
                      (std::vector<std::string>{"server load", "qr load", "server unload"}));
        } else {
            EXPECT_EQ(library.All(), (std::vector<std::string>{"server load"}));
        }
    }
}

TEST_F(WifiInstallDialogTest, ARowWithoutAQrCodeStillShowsItsAddress) {
    qr_codes.draws = false;
    listing = u"-eth0 : 10.0.0.7\n";
    CInstallviawifiDlg dialog(Parts(), language, ControlFonts{});
    popup.script = [&](DrawnWindowContent& content) {
        ASSERT_TRUE(WorkerWaits());
        ASSERT_EQ(dialog.ControlCount(), 3u);
        EXPECT_EQ(dialog.ControlText(2), u"http://10.0.0.7:8452/QuivanPortable.apk");
        // The null picture leaves the place empty, while the row itself still counts as the third
        // control and its text is painted.
        EXPECT_EQ(dialog.PictureRect(2), RectF{});
        FakeCanvas canvas;
        content.Paint(canvas);
        EXPECT_EQ(canvas.texts.size(), 3u);
        content.OnCloseRequest();
    };
    dialog.RunModal();
}

}  // namespace
}  // namespace quivan
