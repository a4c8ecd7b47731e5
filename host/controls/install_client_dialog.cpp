/*
 * Runs an adb install on a worker thread and shows its output in a modal dialog; when the output
 * contains "Success", a second worker starts the installed app. The install worker outlives its
 * process: it waits for the close, joins the launch worker, ends an adb server the dialog started,
 * and only then ends the dialog. Closing is a request that sets stop_ and cancels pending reads,
 * followed by a join. lock_ guards the shown text, the closing flags and the outputs being read,
 * which the workers share with the dialog's thread.
 */
#include "host/controls/install_client_dialog.h"

#include <array>

#include "base/log.h"
#include "base/utf16.h"
#include "host/controls/adb_programs.h"

namespace quivan {

namespace {

constexpr size_t kReadSize = 1048;
constexpr auto kExitCheck = std::chrono::milliseconds(100);
constexpr char kSuccess[] = "Success";

// The longest prefix of bytes that ends with a whole UTF-8 sequence: the rest may be the
// start of a character that the next read completes.
size_t CompleteUtf8(std::string_view bytes) {
    const size_t size = bytes.size();
    // Three steps back are enough, since a cut sequence of at most 4 bytes has at most 3 present.
    // For "a", E2, 82 the lead E2 is 2 from the end but needs 3 bytes, so 1 is returned; once AC
    // arrives, the result is 4.
    for (size_t back = 1; back <= 3 && back <= size; ++back) {
        const auto byte = static_cast<unsigned char>(bytes[size - back]);
        if ((byte & 0xC0) == 0x80)
            continue;  // a continuation byte: look further back for the lead byte
        const size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return length > back ? size - back : size;
    }
    return size;
}

// The text on one log line: line breaks and other control characters escaped.
std::string ForLog(std::u16string_view text) {
    std::string line;
    for (char c : Utf16ToUtf8(text)) {
        if (c == '\n')
            line += "\\n";
        else if (c == '\r')
            line += "\\r";
        else if (static_cast<unsigned char>(c) < 0x20)
            line += '?';
        else
            line += c;
    }
    return line;
}

std::u16string PathText(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
}

}  // namespace

CInstallClientdlg::CInstallClientdlg(OutputDialogPort& dialog, ProcessPort& processes,
                                     const LanguageFile& language, InstallClientSettings settings)
    : dialog_(dialog),
      processes_(processes),
      texts_{language.LangText(u"IDS_INSTALLCLIENT_TITLE"),
             language.LangText(u"IDS_INSTALLCLIENT_ADB_MISSING"),
             language.LangText(u"IDS_INSTALLCLIENT_ADB_USED"),
             language.LangText(u"IDS_INSTALLCLIENT_PACKAGE_MISSING"),
             language.LangText(u"IDS_INSTALLCLIENT_SERVER_RUNNING")},
      settings_(std::move(settings)) {}

// Both steps may run again after RunModal: the deadline is set once, and a joined thread is no
// longer joinable.
CInstallClientdlg::~CInstallClientdlg() {
    BeginClose();
    FinishClose();
}

void CInstallClientdlg::RunModal() {
    // Started first, because the modal call below blocks until the dialog ends.
    install_worker_ = std::thread([this] { RunInstall(); });
    dialog_.RunModal(texts_.caption, *this);
    // Ended by the worker after a close, or by the program's end: then it closes here.
    BeginClose();
    FinishClose();
    Log("install over USB: closed");
}

void CInstallClientdlg::OnCloseRequest() {
    {
        std::lock_guard lock(lock_);
        if (closing_)
            return;
        // Set before BeginClose wakes the worker, which reads it at its end to decide whether it
        // must end the dialog. The dialog stays open until then.
        end_dialog_ = true;
    }
    Log("install over USB: closing");
    BeginClose();
}

void CInstallClientdlg::BeginClose() {
    std::lock_guard lock(lock_);
    if (!closing_) {
        closing_ = true;
        // Fixed by the first close only, so repeated calls do not extend the time allowed.
        close_deadline_ = std::chrono::steady_clock::now() + settings_.close_bound;
    }
    stop_.Set();
    // A worker blocked in Read cannot see stop_, so its read is cancelled. Holding the lock keeps
    // the output from being unregistered meanwhile.
    if (reading_install_)
        reading_install_->Cancel();
    if (reading_launch_)
        reading_launch_->Cancel();
}

void CInstallClientdlg::FinishClose() {
    if (install_worker_.joinable())
        install_worker_.join();
}

std::chrono::milliseconds CInstallClientdlg::LeftOfCloseBound() const {
    std::lock_guard lock(lock_);
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        close_deadline_ - std::chrono::steady_clock::now());
    // A deadline already past gives 0, not a negative wait.
    return left.count() > 0 ? left : std::chrono::milliseconds(0);
}

std::u16string CInstallClientdlg::Text() const {
    std::lock_guard lock(lock_);
    return shown_;
}

void CInstallClientdlg::Append(const std::u16string& text) {
    if (text.empty())
        return;
    Log("install over USB: box: %s", ForLog(text).c_str());
    // Held across SetText, so texts from the two workers reach the dialog in the order they were
    // appended.
    std::lock_guard lock(lock_);
    shown_ += text;
    dialog_.SetText(shown_);
}

void CInstallClientdlg::Say(const std::u16string& line) {
    std::u16string text;
    {
        std::lock_guard lock(lock_);
        // Process output may stop in mid-line; a message still starts on its own line. The lock is
        // released before Append, which takes it itself.
        if (!shown_.empty() && shown_.back() != u'\n')
            text = u"\n";
    }
    Append(text + line + u"\n");
}

void CInstallClientdlg::RunInstall() {
    const std::filesystem::path adb = FirstPresentProgram(settings_.adb_programs);
    // Stored before any launch worker exists, because that thread reads it.
    adb_ = adb;
    if (adb.empty()) {
        Say(texts_.adb_missing);
    } else if (!settings_.adb_programs.empty() && adb != settings_.adb_programs.front()) {
        Say(texts_.adb_used + u" " + PathText(adb));
    }
    std::error_code error;
    // With the error code, a failed lookup counts as a missing package and does not throw.
    const bool package_there = std::filesystem::is_regular_file(settings_.package, error);
    if (!adb.empty() && !package_there)
        Say(texts_.package_missing + u" " + PathText(settings_.package));

    // A server that answers already is someone else's: it is left alone. Otherwise the install
    // starts one, which is the dialog's to end.
    bool server_there = false;
    if (!adb.empty() && package_there && !stop_.IsSet() && settings_.server_answers) {
        server_there = settings_.server_answers(settings_.adb_server_port);
        if (server_there) {
            Say(texts_.server_running + u" " +
                Utf8ToUtf16(std::to_string(settings_.adb_server_port)));
        }
    }
    bool own_server = false;
    if (!adb.empty() && package_there && !stop_.IsSet()) {
        std::string why;
        ProcessWithOutput run =
            processes_.StartWithOutput(adb, {"install", "-r", settings_.package.string()}, &why);
        if (!run.process) {
            Say(Utf8ToUtf16(why));
        } else {
            // Only an install that really started can have brought up a server, so a failed start
            // leaves nothing to end.
            own_server = !server_there;
            Log("install over USB: %s install -r \"%s\" (process %d)", adb.string().c_str(),
                settings_.package.string().c_str(), run.process->Id());
            RunText text;
            // A false result means the reading was broken off, so there is no wait before the
            // kill.
            if (ReadOutput(*run.output, text, true))
                WaitForRunToEnd(*run.process);
            // A run still going at the close is ended.
            run.process->Kill();
        }
    }
    // Nothing is read any more: the close alone is waited for.
    stop_.Wait();
    // Joined before kill-server, so the launch is not still using the server. This thread also
    // created the launch worker, so nothing else touches the thread object.
    if (launch_worker_.joinable())
        launch_worker_.join();
    if (own_server) {
        std::string why;
        if (auto kill = processes_.Start(adb, {"kill-server"}, &why)) {
            // The close deadline is set by now, because stop_ is set after it. This wait gets what
            // the earlier steps left of the bound.
            if (!kill->WaitForExit(LeftOfCloseBound())) {
                Log("install over USB: adb kill-server did not end in time");
                kill->Kill();
            }
            Log("install over USB: the adb server on port %u was ended", settings_.adb_server_port);
        } else {
            Log("install over USB: %s", why.c_str());
        }
    }
    bool end_dialog = false;
    {
        std::lock_guard lock(lock_);
        end_dialog = end_dialog_;
    }
    if (end_dialog)
        dialog_.EndModal();
}

void CInstallClientdlg::RunLaunch(std::filesystem::path adb) {
    // A close during the delay cancels the launch before any process is started.
    if (stop_.WaitFor(settings_.launch_delay))
        return;
    // For the package "a.b" this gives "a.b/a.b.ConnectionPage".
    const std::string component =
        settings_.app_package_name + "/" + settings_.app_package_name + ".ConnectionPage";
    std::string why;
    ProcessWithOutput run =
        processes_.StartWithOutput(adb, {"shell", "am", "start", "-n", component}, &why);
    if (!run.process) {
        Say(Utf8ToUtf16(why));
        return;
    }
    Log("install over USB: %s shell am start -n %s (process %d)", adb.string().c_str(),
        component.c_str(), run.process->Id());
    RunText text;
    if (ReadOutput(*run.output, text, false))
        WaitForRunToEnd(*run.process);
    run.process->Kill();
}

bool CInstallClientdlg::ReadOutput(ProcessOutput& output, RunText& text, bool install) {
    {
        std::lock_guard lock(lock_);
        (install ? reading_install_ : reading_launch_) = &output;
        // A close that came before the registration found nothing to cancel, so the read is
        // cancelled here; a later one finds the pointer.
        if (closing_)
            output.Cancel();
    }
    std::array<char, kReadSize> buffer;
    int count = 0;
    while ((count = output.Read(buffer.data(), static_cast<int>(buffer.size()))) > 0) {
        text.pending.append(buffer.data(), static_cast<size_t>(count));
        const size_t complete = CompleteUtf8(text.pending);
        Append(Utf8ToUtf16(std::string_view(text.pending).substr(0, complete)));
        // The cut tail stays for the next read, so a character split between two reads is
        // converted once and whole.
        text.pending.erase(0, complete);
        if (!install)
            continue;
        // Searched over everything the install wrote: "Success" may come in two reads.
        std::lock_guard lock(lock_);
        install_output_.append(buffer.data(), static_cast<size_t>(count));
        // The word stays in the collected output, so launch_started_ keeps later reads from
        // launching again. Testing closing_ under the lock prevents a launch once the close has
        // begun.
        if (!launch_started_ && install_output_.find(kSuccess) != std::string::npos && !closing_) {
            launch_started_ = true;
            launch_worker_ = std::thread([this] { RunLaunch(adb_); });
        }
    }
    Append(Utf8ToUtf16(text.pending));  // what is left of a cut sequence
    text.pending.clear();
    // Unregistered under the lock before the caller destroys the output, so a close cannot cancel
    // one that is gone.
    std::lock_guard lock(lock_);
    (install ? reading_install_ : reading_launch_) = nullptr;
    // Zero is the end of the output; a negative count gives false, and the caller then kills the
    // run at once.
    return count == 0;
}

void CInstallClientdlg::WaitForRunToEnd(ChildProcess& run) {
    // Output may end before the process does. Waiting in steps of 100 ms lets it finish, yet
    // notices a close soon.
    while (!stop_.IsSet() && !run.WaitForExit(kExitCheck)) {
    }
}

}  // namespace quivan
