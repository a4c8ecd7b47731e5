/*
 * Runs the main window: Build turns a layout table into controls, and later status updates, mouse
 * input and tray messages act on them. One lock, lock_, guards the field texts, the controls and
 * the queue pending_. What a control sends during mouse routing is only queued; the handler swaps
 * the queue out, releases the lock and then acts, because a click can open a dialog or cause a
 * paint, which needs lock_ again. Exit goes through request_quit_, which leaves the shutdown to
 * the owner.
 */
#include "host/shell/main_window.h"

#include "base/log.h"
#include "base/utf16.h"
#include "host/controls/image_button.h"
#include "host/controls/image_link.h"
#include "host/controls/png_resources.h"
#include "host/language/ui_language.h"
#include "host/shell/system_description.h"
#include "host/shell/version_text.h"

namespace quivan {

namespace {
constexpr size_t kNotSupportedCapacityAtBuild = 1024;
constexpr size_t kTrayMenuTextCapacity = 32;
constexpr size_t kEmulatorHelpCapacity = 512;
constexpr int kMinimisedTrayAttempts = 10;
constexpr int kTrayRetryMilliseconds = 1000;
constexpr char16_t kEmulatorFolder[] = u"XBOX 360 Controller emulator";

const std::u16string& FieldText(const StatusTexts& texts, StatusField field) {
    return texts[static_cast<int>(field)];
}
}  // namespace

// Collects the facts once, without touching the window, so Build can work from plain data. A
// failed system description does not stop it: that one text is left empty and the rest is still
// filled in.
MainWindowFacts DescribeThisComputer(SystemPort& system, OsVersionPort& os_version,
                                     uint16_t ui_language_id, bool gamepad_available,
                                     const std::filesystem::path& program_directory) {
    MainWindowFacts facts;
    facts.ui_language_id = ui_language_id;
    // The cut comes after the conversion, so the limit counts UTF-16 units and not UTF-8 bytes.
    facts.host_name = Utf8ToUtf16(system.HostName()).substr(0, kControlTextCapacity);
    bool is_64_bit = false;
    OsFlags flags;
    if (!DescribeOperatingSystem(os_version, facts.os_description, is_64_bit, flags)) {
        facts.os_description.clear();
    }
    OsVersionRecord record;
    // The 64-bit flag does not tell which system this is, so the family is read separately. A
    // 64-bit system of another family, or a failed read, gives false here, and Build then hides
    // the test-mode link.
    const bool windows = os_version.ReadOsVersion(record) && record.family == OsFamily::kWindows;
    facts.is_64_bit_windows = windows && is_64_bit;
    facts.pre_vista = flags.pre_vista.load();
    facts.gamepad_available = gamepad_available;
    facts.program_directory = program_directory;
    return facts;
}

// English leaves the switch and shares the final return, so a value outside the three cases also
// gets a title.
std::u16string MainWindowTitle(uint16_t ui_language_id) {
    switch (ChooseUiLanguage(ui_language_id)) {
        case UiLanguage::kTraditionalChinese:
            return u"Quivan主機端";
        case UiLanguage::kSimplifiedChinese:
            return u"Quivan主机端";
        case UiLanguage::kEnglish:
            break;
    }
    return u"Quivan Host";
}

int MainWindowBackground(uint16_t ui_language_id) {
    switch (ChooseUiLanguage(ui_language_id)) {
        case UiLanguage::kTraditionalChinese:
            return kPngBackgroundTraditionalChinese;
        case UiLanguage::kSimplifiedChinese:
            return kPngBackgroundSimplifiedChinese;
        case UiLanguage::kEnglish:
            break;
    }
    return kPngBackgroundEnglish;
}

// With the labels "Version" and "for Windows" and the version text "1.2", the line reads "Version
// : 1.2 for Windows". substr clamps its count, so a shorter line comes back whole.
std::u16string AboutVersionLine(const LanguageFile& language) {
    std::u16string version;
    FormatVersionText(version);
    std::u16string line = language.LangText(u"IDS_ABOUT_VERSION") + u" : " + version + u" " +
                          language.LangText(u"IDS_ABOUT_VERSIONFOR");
    return line.substr(0, kLangTextCapacity - 1);
}

// The mail and site targets must match exactly: a site target with one extra trailing slash gives
// an empty string, and ShowAboutBox then opens nothing. The mail target is compared with its
// "mailto:" prefix, which the configured address does not carry.
std::u16string AboutLinkToOpen(int id, const std::u16string& target,
                               const MakerAddresses& addresses) {
    switch (id) {
        case kAboutMailLink:
            return target == u"mailto:" + addresses.mail ? target : u"";
        case kAboutSiteLink:
            return target == addresses.site ? target : u"";
        case kAboutTwitterLink:
        case kAboutWeiboLink:
            return target;
        default:
            return u"";
    }
}

// The language file is kept by reference, and the ports are a struct of references, so both must
// outlive the window; the destructor still calls two of the ports. The addresses are copied.
MainWindow::MainWindow(const MainWindowPorts& ports, const LanguageFile& language,
                       const MakerAddresses& addresses, std::function<void()> request_quit)
    : ports_(ports),
      language_(language),
      addresses_(addresses),
      request_quit_(std::move(request_quit)),
      alive_(std::make_shared<int>(0)) {
    // Calling an empty std::function throws, so each action starts with a callable that only logs.
    // The captured pointer stays valid because the names are string literals.
    auto not_built = [](const char* what) {
        return [what] { Log("main window: the %s dialog is not part of this build", what); };
    };
    actions_ = {not_built("settings"), not_built("install over USB"),
                not_built("install over Wi-Fi"), not_built("test-mode switch")};
}

// Both ports were given a way back to this object in Build, so they are detached before its
// members go away. Tasks still queued on the UI thread are covered by alive_ instead.
MainWindow::~MainWindow() {
    ports_.window.SetContent(nullptr);
    ports_.tray.SetCallback(nullptr);
}

std::u16string MainWindow::Text(std::u16string_view key, size_t capacity) const {
    return language_.LangText(key, capacity);
}

// The order matters: facts_ and fonts_ must be set before the loop that reads them, and statics_
// must be filled before the status is applied.
void MainWindow::Build(const MainWindowFacts& facts) {
    facts_ = facts;
    const std::u16string title = MainWindowTitle(facts_.ui_language_id);
    ports_.window.SetTitle(title);
    ports_.window.SetIcon(kPngIcon);
    ports_.tray.SetToolTip(title);
    fonts_ = {ChooseUiLanguage(facts_.ui_language_id), facts_.pre_vista};
    const bool link_visible = facts_.is_64_bit_windows;

    std::lock_guard lock(lock_);
    background_ = ports_.pictures.LoadPng(MainWindowBackground(facts_.ui_language_id));
    // A picture that reports no width or height falls back to the fixed window size, each axis on
    // its own.
    const int width = background_->Width() > 0 ? background_->Width() : kMainWindowWidth;
    const int height = background_->Height() > 0 ? background_->Height() : kMainWindowHeight;
    ports_.window.SetSize(width, height);

    // statics_ holds plain pointers to controls owned by controls_. Both are rebuilt under one
    // hold of lock_, so a status update or a getter on another thread cannot meet a pointer to a
    // control that was just cleared.
    controls_.Clear();
    for (const ControlLayout& layout : MainWindowLayout(link_visible)) {
        std::u16string text;
        uint32_t argb = layout.argb;
        switch (layout.source) {
            case TextSource::kLanguage:
                text = Text(layout.key);
                break;
            case TextSource::kLiteral:
                text = std::u16string(layout.key);
                break;
            case TextSource::kAddressList:
                break;  // from the status fields below
            case TextSource::kHostName:
                text = facts_.host_name;
                break;
            case TextSource::kOsDescription:
                text = facts_.os_description;
                break;
            // The Bluetooth and client texts set here are provisional: ApplyStatusLocked, called
            // at the end of Build, sets those controls again from the status fields and falls back
            // to the same language keys.
            case TextSource::kBluetooth:
                text = Text(u"IDS_NOTSUPPORT", kNotSupportedCapacityAtBuild);
                break;
            case TextSource::kClientField:
                text = Text(u"IDS_NOTCONNECTED");
                break;
            // The gamepad state picks both the wording and the colour, so this case overrides the
            // colour taken from the layout.
            case TextSource::kTestModeLink:
                text = Text(facts_.gamepad_available ? u"IDS_LINK_TESTMODE_SWITCH_TURNOFF"
                                                     : u"IDS_LINK_TESTMODE_SWITCH_TURNON");
                argb = facts_.gamepad_available ? kTestModeOnColour : kTestModeOffColour;
                break;
        }
        const FontSpec font = fonts_.Font(layout.font_pixels, layout.font_style);
        const auto id = static_cast<uint32_t>(layout.id);
        CImageStatic* control = nullptr;
        switch (layout.kind) {
            case ControlKind::kStatic:
                control = &controls_.Add(std::make_unique<CImageStatic>(
                    text, id, this, argb, font, layout.alignment, layout.text_rect));
                break;
            case ControlKind::kButton:
                control = &controls_.Add(std::make_unique<CImageButton>(
                    text, ports_.pictures.LoadPng(layout.normal_png),
                    ports_.pictures.LoadPng(layout.hover_png),
                    ports_.pictures.LoadPng(layout.pressed_png), id, this, font,
                    layout.picture_rect, layout.text_rect));
                break;
            case ControlKind::kLink: {
                auto& link = controls_.Add(
                    std::make_unique<CImageLink>(text, id, this, argb, font, layout.text_rect));
                link.SetVisible(link_visible);
                control = &link;
                break;
            }
        }
        statics_[layout.id] = control;
    }
    // Set only after statics_ is filled, because ShowStatus and the getters follow its pointers
    // once this is true. A status that arrived before Build was merely stored and is applied now.
    // The window gets its content after that, so it is handed finished controls.
    built_ = true;
    ApplyStatusLocked();
    ports_.window.SetContent(this);
    ports_.tray.SetCallback([this](uint32_t message) { OnTrayCallback(message); });
}

void MainWindow::ShowAtStart(bool minimised) {
    if (!minimised) {
        ports_.window.Show();
        RedrawMainWindow();
        return;
    }
    TryTrayAtMinimisedStart(kMinimisedTrayAttempts);
}

// attempts_left includes the attempt being made. Starting from 10, refusals lead to tries about
// one second apart, and the tenth, with 1 left, falls through to showing the window after roughly
// nine seconds of waiting.
void MainWindow::TryTrayAtMinimisedStart(int attempts_left) {
    if (ports_.tray.AddIcon()) {
        ports_.window.Hide();
        Log("main window: started in the tray");
        return;
    }
    if (attempts_left > 1) {
        // The queued task holds a weak pointer, so it does not keep alive_ going itself. When the
        // lock fails, the window is gone and the captured this must not be used.
        std::weak_ptr<int> alive = alive_;
        ports_.window.RunOnUiThread(
            [this, alive, attempts_left] {
                if (alive.lock())
                    TryTrayAtMinimisedStart(attempts_left - 1);
            },
            kTrayRetryMilliseconds);
        return;
    }
    // No tray to go to: a window that is there but never shown would be lost to the user.
    Log("main window: the desktop took no tray icon; showing the window");
    ports_.window.Show();
    RedrawMainWindow();
}

void MainWindow::RedrawMainWindow() {
    ports_.window.Repaint();
}

// The icon is added before the window is hidden, since hiding first would leave the user no way
// back if the tray refused.
void MainWindow::HideToTray() {
    if (ports_.tray.AddIcon()) {
        ports_.window.Hide();
        Log("main window: hidden to the tray");
    } else {
        Log("main window: the desktop has no tray; the window stays shown");
    }
}

// The reverse order of HideToTray: the window is shown before the icon goes, so one of the two is
// there throughout.
void MainWindow::RestoreFromTray() {
    ports_.window.Show();
    RedrawMainWindow();
    ports_.tray.DeleteIcon();
    Log("main window: restored from the tray");
}

// The caller may be on another thread, so nothing is done here beyond queueing. The window can be
// destroyed before the task runs, hence the check at its start.
void MainWindow::OnShowUpSignal() {
    std::weak_ptr<int> alive = alive_;
    ports_.window.RunOnUiThread([this, alive] {
        if (!alive.lock())
            return;
        ports_.window.Show();
        ports_.window.BringToFront();
        RedrawMainWindow();
        ports_.tray.DeleteIcon();
        Log("main window: brought to the front by another start");
    });
}

void MainWindow::OnTrayCallback(uint32_t mouse_message) {
    if (mouse_message == kMsgLeftButtonDoubleClick) {
        RestoreFromTray();
    } else if (mouse_message == kMsgRightButtonUp) {
        TrayMenuTexts texts{Text(u"ID_POPUP_OPEN", kTrayMenuTextCapacity),
                            Text(u"IDS_POPUP_ABOUT", kTrayMenuTextCapacity),
                            Text(u"IDS_POPUP_QUIT", kTrayMenuTextCapacity)};
        // Zero stands for no choice. Other values take the same path as a direct command, so Open
        // and a double click both end in RestoreFromTray.
        if (int command = ports_.tray.ShowMenu(texts); command != 0)
            OnCommand(command);
    }
}

void MainWindow::OnCommand(int command) {
    switch (command) {
        case kCommandExit:
            // The owner of the UI loop stops the workers before anything they use is freed.
            ports_.tray.DeleteIcon();
            Log("main window: exit chosen");
            request_quit_();
            break;
        case kCommandAbout:
            ShowAboutBox();
            break;
        case kCommandOpen:
            RestoreFromTray();
            break;
        default:
            break;
    }
}

// The changed flags are ignored: the whole set of texts is stored and applied again. The inner
// block releases lock_ before the repaint is asked for, because Paint takes the same lock.
void MainWindow::ShowStatus(const StatusTexts& texts, const std::array<bool, kStatusFieldCount>&) {
    {
        std::lock_guard lock(lock_);
        status_ = texts;
        if (built_)
            ApplyStatusLocked();
    }
    ports_.window.Repaint();
}

// The caller must hold lock_ and statics_ must be filled. An empty field shows the text of its
// fallback key, so an empty client name reads as IDS_NOTCONNECTED. The address list has no
// fallback key and stays blank, which is why its capacity of 0 is not used.
void MainWindow::ApplyStatusLocked() {
    auto show = [this](int id, const std::u16string& text, std::u16string_view empty_key,
                       size_t capacity) {
        statics_[id]->SetText(text.empty() && !empty_key.empty() ? Text(empty_key, capacity)
                                                                 : text);
    };
    show(kCtlAddressList, FieldText(status_, StatusField::kAddressList), u"", 0);
    show(kCtlBluetooth, FieldText(status_, StatusField::kBluetooth), u"IDS_NOTSUPPORT",
         kLangTextCapacity);
    show(kCtlClientName, FieldText(status_, StatusField::kClientName), u"IDS_NOTCONNECTED",
         kLangTextCapacity);
    show(kCtlClientVersion, FieldText(status_, StatusField::kClientVersion), u"IDS_NOTCONNECTED",
         kLangTextCapacity);
    show(kCtlClientOs, FieldText(status_, StatusField::kClientOs), u"IDS_NOTCONNECTED",
         kLangTextCapacity);
    show(kCtlClientAddress, FieldText(status_, StatusField::kClientAddress), u"IDS_NOTCONNECTED",
         kLangTextCapacity);
}

// Takes no lock, because the routing call that leads here already holds lock_ and a std::mutex
// must not be locked twice by one thread. Acting on the message here would run dialogs under that
// lock.
void MainWindow::SendControlMessage(uint32_t message, uint32_t wparam) {
    pending_.push_back({message, wparam});
}

void MainWindow::SetCursor(CursorShape shape) {
    ports_.window.SetCursor(shape);
}

void MainWindow::Paint(Canvas& canvas) {
    std::lock_guard lock(lock_);
    // There is no background before Build. It is drawn first because the controls go on top of it.
    if (background_) {
        canvas.DrawPicture(*background_, {0, 0, static_cast<float>(kMainWindowWidth),
                                          static_cast<float>(kMainWindowHeight)});
    }
    controls_.DrawAll(canvas);
}

// Returns true only when a control consumed the message and set the cursor; a message consumed
// without that still gives false. The answer is fixed before the queued clicks are acted on.
bool MainWindow::OnMouseMessage(uint32_t message, int x, int y) {
    int answer = kMouseNotMine;
    std::vector<PendingMessage> pending;
    {
        std::lock_guard lock(lock_);
        answer = controls_.RouteMouse(message, x, y);
        // The collection receives a callable for requesting a leave notification and decides
        // itself when to use it. The callable runs while lock_ is held.
        if (message == kMsgMouseMove) {
            controls_.NoteMouseMove([this] { return ports_.window.RequestLeaveNotification(); });
        }
        // Swapping empties the member queue under the lock. If a click opens a dialog and more
        // mouse input arrives meanwhile, its messages go into a fresh queue and nothing is
        // delivered twice.
        pending.swap(pending_);
    }
    DeliverPending(std::move(pending));
    return answer == kMouseConsumedCursorSet;
}

void MainWindow::OnMouseLeave() {
    bool changed = false;
    std::vector<PendingMessage> pending;
    {
        std::lock_guard lock(lock_);
        changed = controls_.MouseLeave();
        pending.swap(pending_);
    }
    DeliverPending(std::move(pending));
    if (changed)
        RedrawMainWindow();
}

// Must be called without lock_. Redraw requests are merged and served before the clicks, because a
// click handler may stay in a dialog for a long time. A queue of redraw, click, redraw gives one
// repaint and then one click.
void MainWindow::DeliverPending(std::vector<PendingMessage> pending) {
    bool redraw = false;
    for (const PendingMessage& message : pending) {
        if (message.message == kMsgRedrawRequest)
            redraw = true;
    }
    if (redraw)
        RedrawMainWindow();
    for (const PendingMessage& message : pending) {
        if (message.message == kMsgControlClicked)
            OnControlClicked(message.wparam);
    }
}

void MainWindow::OnControlClicked(uint32_t id) {
    switch (id) {
        case kCtlCloseButton:
            HideToTray();
            break;
        case kCtlAboutButton:
            ShowAboutBox();
            break;
        case kCtlHelpButton:
            ports_.opener.OpenAddress(addresses_.HelpPage());
            break;
        case kCtlSettingsButton:
            actions_.settings();
            break;
        case kCtlInstallUsbButton:
            // One install-over-USB dialog at a time.
            if (install_over_usb_busy_)
                break;
            // The action may keep handling window input until its dialog closes, so another click
            // can arrive before it returns; the flag makes that click do nothing. A plain bool is
            // enough because clicks are delivered on the UI thread.
            install_over_usb_busy_ = true;
            actions_.install_over_usb();
            install_over_usb_busy_ = false;
            break;
        case kCtlInstallWifiButton:
            actions_.install_over_wifi();
            break;
        case kCtlTestModeLink:
            actions_.test_mode_switch();
            break;
        case kCtlEmulatorButton:
            OpenEmulatorFolder();
            break;
        default:
            break;
    }
}

// The folder is opened first, so a message box that waits for the user does not hold it back.
void MainWindow::OpenEmulatorFolder() {
    ports_.opener.OpenFolder(facts_.program_directory / kEmulatorFolder);
    ports_.messages.ShowMessage(Text(u"IDS_X360CE_HELP", kEmulatorHelpCapacity),
                                MessageIcon::kInformation);
}

// The texts are copied into the content, but the link callback captures this, so the window must
// exist for as long as the callback can be called. A clicked link is checked by AboutLinkToOpen,
// and an empty result opens nothing.
void MainWindow::ShowAboutBox() {
    AboutBoxContent content;
    content.caption = Text(u"IDS_POPUP_ABOUT");
    content.version_line = AboutVersionLine(language_);
    content.site_label = Text(u"IDS_ABOUT_MOREINFO");
    content.site_address = addresses_.site;
    content.mail_label = Text(u"IDS_ABOUT_MAIL");
    content.mail_address = addresses_.mail;
    content.weibo_label = Text(u"IDS_ABOUT_WEIBO");
    content.weibo_address = addresses_.weibo;
    content.twitter_address = addresses_.twitter;
    ports_.about.ShowAbout(content, [this](int id, const std::u16string& target) {
        std::u16string address = AboutLinkToOpen(id, target, addresses_);
        if (!address.empty())
            ports_.opener.OpenAddress(address);
    });
}

void MainWindow::OnKey(WindowKey key) {
    switch (key) {
        case WindowKey::kEnter:
        case WindowKey::kEscape:
            HideToTray();
            break;
        // The help key opens the site address, while the help button opens the page given by
        // HelpPage().
        case WindowKey::kHelp:
            ports_.opener.OpenAddress(addresses_.site);
            break;
    }
}

// Closing does not end the program. If the tray refuses the icon, the window simply stays shown.
void MainWindow::OnCloseRequest() {
    HideToTray();
}

// The id is used directly as an index into statics_, so it must be one of the layout's control
// ids. The text is returned as a copy made under the lock, which keeps it usable while another
// thread updates the status.
std::u16string MainWindow::ControlText(int id) const {
    std::lock_guard lock(lock_);
    return built_ ? statics_[id]->Text() : std::u16string();
}

bool MainWindow::TestModeLinkVisible() const {
    std::lock_guard lock(lock_);
    return built_ && statics_[kCtlTestModeLink]->IsVisible();
}

// Before Build the pointers are null, so an empty rectangle is returned without following them.
RectF MainWindow::ControlRect(int id) const {
    std::lock_guard lock(lock_);
    return built_ ? statics_[id]->GetRect() : RectF{};
}

}  // namespace quivan
