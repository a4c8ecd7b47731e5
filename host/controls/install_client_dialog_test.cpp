/*
 * Drives the install dialog against fakes, so that no real adb, phone or window is needed.
 * ScriptedAdb hands out a child and an output for each started program, both backed by one shared
 * Run, and ScriptedDialog plays the window, running a test's script on the calling thread where a
 * real message loop would run. The fixture's RunUntil ties them together: it waits until the box
 * shows something, requests the close twice and returns after the dialog object is gone. Tests
 * then compare the recorded command lines, the last text shown and which runs had to be killed.
 * Scripts must be filled in before RunUntil, because the dialog's workers read them as they start
 * programs.
 */
#include "host/controls/install_client_dialog.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <fstream>
#include <map>

#include "base/utf16.h"
#include "platform/fake/fake_message_box.h"
#include "testing/eventually.h"
#include "testing/temp_folder.h"

namespace quivan {
namespace {

using namespace std::chrono_literals;
using testing::Eventually;

// Where a file's name says whether it runs (Windows), a program's ends so.
#if defined(_WIN32)
constexpr char kProgramEnding[] = ".exe";
#else
constexpr char kProgramEnding[] = "";
#endif

// A scripted run of adb: the chunks its output gives, one per read, and whether the output
// ends after them (else it stays open until cancelled). The program ends when its output
// does, or when it is killed; with `hangs` it never ends by itself.
struct Script {
    std::vector<std::string> chunks;
    bool ends = true;
    bool hangs = false;
};

// State of one started program, shared by its output, its child and the list in ScriptedAdb, so a
// test can still inspect it after the dialog has released the other two. The program and arguments
// are set before the run is listed and do not change later; the rest changes under the lock.
struct Run {
    std::filesystem::path program;
    std::vector<std::string> arguments;
    std::mutex lock;
    std::condition_variable changed;
    std::deque<std::string> chunks;
    bool ends = true;
    bool hangs = false;
    bool cancelled = false;
    bool exited = false;
    bool killed = false;
};

class ScriptedOutput : public ProcessOutput {
public:
    explicit ScriptedOutput(std::shared_ptr<Run> run) : run_(std::move(run)) {}
    // Blocks like a pipe until there is a chunk, the end or a cancel. It returns a byte count, 0
    // at the end of output or -1 once cancelled.
    int Read(char* buffer, int capacity) override {
        std::unique_lock lock(run_->lock);
        run_->changed.wait(lock,
                           [&] { return run_->cancelled || !run_->chunks.empty() || run_->ends; });
        // Checked before the chunks, so a cancel wins even when scripted output is still waiting.
        if (run_->cancelled)
            return -1;
        if (run_->chunks.empty()) {
            // Reaching the end of the output is what makes a normal program exit; a hanging one
            // stays alive until Kill.
            if (!run_->hangs)
                run_->exited = true;
            return 0;
        }
        std::string chunk = std::move(run_->chunks.front());
        run_->chunks.pop_front();
        // One chunk answers one read and is already off the queue, so a scripted chunk has to fit
        // into the reader's buffer.
        const int count = std::min<int>(capacity, static_cast<int>(chunk.size()));
        std::copy_n(chunk.data(), count, buffer);
        return count;
    }
    // Wakes a Read blocked on an output that stays open; without the notify the reader would sleep
    // on and could not be joined.
    void Cancel() override {
        std::lock_guard lock(run_->lock);
        run_->cancelled = true;
        run_->changed.notify_all();
    }

private:
    std::shared_ptr<Run> run_;
};

class ScriptedChild : public ChildProcess {
public:
    explicit ScriptedChild(std::shared_ptr<Run> run) : run_(std::move(run)) {}
    int Id() const override { return 77; }
    // Returns true as soon as the run has exited or been killed, and false if neither holds when
    // the timeout is over, which is what a hanging script gives.
    bool WaitForExit(std::chrono::milliseconds timeout) override {
        std::unique_lock lock(run_->lock);
        return run_->changed.wait_for(lock, timeout, [&] { return run_->exited || run_->killed; });
    }
    // Marks only a run that was still going, so a test that finds killed set knows the program had
    // not ended by itself.
    void Kill() override {
        std::lock_guard lock(run_->lock);
        if (!run_->exited)
            run_->killed = true;
        run_->changed.notify_all();
    }

private:
    std::shared_ptr<Run> run_;
};

// Runs scripted by their first argument ("install", "shell", "kill-server").
class ScriptedAdb : public ProcessPort {
public:
    std::unique_ptr<ChildProcess> Start(const std::filesystem::path& program,
                                        const std::vector<std::string>& arguments,
                                        std::string* why) override {
        // The output object is dropped here, so nobody reads such a run to its end; its exit must
        // come from its starting state or from Kill.
        return StartWithOutput(program, arguments, why).process;
    }
    ProcessWithOutput StartWithOutput(const std::filesystem::path& program,
                                      const std::vector<std::string>& arguments,
                                      std::string* why) override {
        auto run = std::make_shared<Run>();
        run->program = program;
        run->arguments = arguments;
        {
            std::lock_guard lock(lock_);
            // An argument without a script gets a default Script: no output, and ended at once.
            // That is why most tests need not script kill-server.
            const Script script = scripts[arguments.empty() ? "" : arguments[0]];
            run->chunks.assign(script.chunks.begin(), script.chunks.end());
            run->ends = script.ends;
            run->hangs = script.hangs;
            // A silent program counts as exited from the start, since a caller that never reads
            // would otherwise wait for an exit that only Read records.
            run->exited = script.ends && script.chunks.empty() && !script.hangs;
            // A failed start returns before the run is listed, so Runs() holds just the programs
            // that really started.
            if (fails) {
                if (why)
                    *why = "cannot start " + program.string() + ": no such file";
                return {};
            }
            runs_.push_back(run);
        }
        return {std::make_unique<ScriptedChild>(run), std::make_unique<ScriptedOutput>(run)};
    }

    // Hands out a copy of the list, so a test can walk it while the workers start further
    // programs.
    std::vector<std::shared_ptr<Run>> Runs() {
        std::lock_guard lock(lock_);
        return runs_;
    }
    // The runs' arguments, joined by spaces.
    std::vector<std::string> CommandLines() {
        std::vector<std::string> lines;
        for (const auto& run : Runs()) {
            std::string line;
            for (const std::string& argument : run->arguments)
                line += (line.empty() ? "" : " ") + argument;
            lines.push_back(line);
        }
        return lines;
    }

    std::map<std::string, Script> scripts;
    bool fails = false;

private:
    std::mutex lock_;
    std::vector<std::shared_ptr<Run>> runs_;
};

// The dialog: its loop runs the test's script on the calling (UI) thread, then waits for
// EndModal, unless the script says the program's loop ended.
class ScriptedDialog : public OutputDialogPort {
public:
    // The flag is cleared before the script runs, not before the wait: a worker may call EndModal
    // while the script is still going, and clearing it later would lose that call and block for
    // good.
    void RunModal(const std::u16string& new_caption, OutputDialogContent& content) override {
        caption = new_caption;
        {
            std::lock_guard lock(lock_);
            ended_ = false;
        }
        // The script runs without the lock held, because it calls Shown() and lets workers call
        // SetText, which both take it.
        const bool quits = script ? script(content) : false;
        if (quits)
            return;
        std::unique_lock lock(lock_);
        ended_changed_.wait(lock, [&] { return ended_; });
    }
    void SetText(const std::u16string& text) override {
        std::lock_guard lock(lock_);
        texts_.push_back(text);
    }
    void EndModal() override {
        std::lock_guard lock(lock_);
        ++end_calls_;
        ended_ = true;
        ended_changed_.notify_all();
    }
    // Each SetText carries the whole box, so the last one is what the user would see; before the
    // first one the box is empty.
    std::u16string Shown() {
        std::lock_guard lock(lock_);
        return texts_.empty() ? u"" : texts_.back();
    }
    int EndCalls() {
        std::lock_guard lock(lock_);
        return end_calls_;
    }

    // Returns true when the program's loop ends (the dialog returns without EndModal).
    std::function<bool(OutputDialogContent&)> script;
    std::u16string caption;

private:
    std::mutex lock_;
    std::condition_variable ended_changed_;
    bool ended_ = false;
    int end_calls_ = 0;
    std::vector<std::u16string> texts_;
};

bool Contains(const std::u16string& text, std::u16string_view part) {
    return text.find(part) != std::u16string::npos;
}

class InstallClientDialogTest : public ::testing::Test {
protected:
    // The tests compare the dialog's own lines word for word, so the texts are loaded from the
    // language file. The folder must exist before the package is written, since a stream does not
    // create folders.
    void SetUp() override {
        ASSERT_TRUE(language.LoadLanguageFile(QUIVAN_BIN_DIR, 0x0409, messages));
        std::filesystem::create_directories(folder / "Android");
        std::ofstream(package) << "package";
        MakeProgram(adb);
    }
    static void MakeProgram(const std::filesystem::path& path) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << "#!/bin/sh\n";
        // A newly written file has no execute permission on POSIX systems, and without it the
        // dialog would not accept the file as an adb.
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    }
    InstallClientSettings Settings() {
        InstallClientSettings settings;
        // The second program is named but not created by SetUp, so the first one is taken unless a
        // test removes it and makes the other.
        settings.adb_programs = {adb, folder / "debian" / (std::string("adb") + kProgramEnding)};
        settings.package = package;
        settings.app_package_name = "example.quivan.portable";
        settings.adb_server_port = 5037;
        // Reads the fixture's flag when the dialog asks, so a test may set it before or after it
        // calls Settings().
        settings.server_answers = [this](uint16_t port) {
            asked_port = port;
            return server_answers;
        };
        // Keeps the delay before the launch short, so a successful install does not cost a test
        // the default second.
        settings.launch_delay = 20ms;
        return settings;
    }
    // Runs the dialog; the script waits until `until` holds, then closes it.
    void RunUntil(const std::function<bool()>& until, InstallClientSettings settings) {
        CInstallClientdlg dialog(window, adb_runs, language, std::move(settings));
        window.script = [&](OutputDialogContent& content) {
            EXPECT_TRUE(Eventually(until)) << ::testing::PrintToString(adb_runs.CommandLines());
            content.OnCloseRequest();
            content.OnCloseRequest();  // a second request while closing changes nothing
            return false;
        };
        dialog.RunModal();
    }

    FakeMessageBox messages;
    LanguageFile language;
    // The spaces in the name put spaces into the package path, which tests that it reaches adb as
    // one argument. The members below are built from this one in order of declaration.
    testing::TempFolder folder_{"quivan install client"};
    const std::filesystem::path folder = folder_.Path();
    const std::filesystem::path adb = folder / "Android" / (std::string("adb") + kProgramEnding);
    const std::filesystem::path package = folder / "Android" / "QuivanPortable.apk";
    ScriptedAdb adb_runs;
    ScriptedDialog window;
    bool server_answers = false;
    // Starts at a value no test expects, so finding the right port afterwards proves that the
    // dialog asked.
    uint16_t asked_port = 0;
};

// "Success" split over two reads is still seen, and at the close the dialog ends the adb
// server its install started.
TEST_F(InstallClientDialogTest, SuccessStartsTheAppAndTheOwnServerEndsAtTheClose) {
    // The first read ends in "Succ" and the second starts with "ess", so neither holds the word;
    // only a search over the collected output finds it.
    adb_runs.scripts["install"] = {{"Performing Streamed Install\nSucc", "ess\n"}};
    adb_runs.scripts["shell"] = {
        {"Starting: Intent { cmp=example.quivan.portable/.ConnectionPage }\n"}};
    RunUntil([&] { return Contains(window.Shown(), u"Starting: Intent"); }, Settings());
    EXPECT_EQ(window.caption, u"Install the phone app");
    const std::string path = package.string();
    EXPECT_EQ(
        adb_runs.CommandLines(),
        (std::vector<std::string>{
            "install -r " + path,
            "shell am start -n example.quivan.portable/example.quivan.portable.ConnectionPage",
            "kill-server"}));
    for (const auto& run : adb_runs.Runs())
        EXPECT_EQ(run->program, adb);
    // The package path is one argument, spaces and all.
    EXPECT_EQ(adb_runs.Runs()[0]->arguments[2], path);
    EXPECT_EQ(window.Shown(),
              u"Performing Streamed Install\nSuccess\n"
              u"Starting: Intent { cmp=example.quivan.portable/.ConnectionPage }\n");
    EXPECT_EQ(asked_port, 5037);
    EXPECT_EQ(window.EndCalls(), 1);
}

TEST_F(InstallClientDialogTest, SuccessSaidAgainStartsNoSecondLaunch) {
    // The output stays open after both chunks, so the install run is still being read when the
    // launch starts and when the close comes.
    adb_runs.scripts["install"] = {{"Success\n", "Success\n"}, false};
    adb_runs.scripts["shell"] = {{"Starting\n"}};
    RunUntil(
        [&] {
            const std::u16string shown = window.Shown();
            // The first and last place of the word differ only when it is there twice, so the
            // close waits until the repeated message has been handled.
            return Contains(shown, u"Starting") &&
                   shown.rfind(u"Success") != shown.find(u"Success");
        },
        Settings());
    const auto lines = adb_runs.CommandLines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.rfind("shell", 0) == 0; }),
              1);
}

// The install ends without "Success", so no shell command follows. The server is still ended,
// because none answered before the install.
TEST_F(InstallClientDialogTest, AdbErrorIsShownAndNothingIsLaunched) {
    adb_runs.scripts["install"] = {
        {"adb: error: failed to get feature set: no devices/emulators found\n"}};
    RunUntil([&] { return Contains(window.Shown(), u"no devices/emulators found"); }, Settings());
    EXPECT_EQ(adb_runs.CommandLines(),
              (std::vector<std::string>{"install -r " + package.string(), "kill-server"}));
}

// Someone else's adb server answers already: it is said, and left running at the close.
TEST_F(InstallClientDialogTest, AServerThatAnswersAlreadyIsLeftAlone) {
    server_answers = true;
    adb_runs.scripts["install"] = {{"error: no devices/emulators found\n"}};
    InstallClientSettings settings = Settings();
    // Differs from the default port, so the check shows that the setting reaches both the question
    // and the line in the box.
    settings.adb_server_port = 45123;
    RunUntil([&] { return Contains(window.Shown(), u"no devices/emulators found"); }, settings);
    EXPECT_TRUE(Contains(window.Shown(),
                         u"An adb server already runs; it is left running. Its port: 45123"));
    EXPECT_EQ(asked_port, 45123);
    EXPECT_EQ(adb_runs.CommandLines(),
              (std::vector<std::string>{"install -r " + package.string()}));
}

TEST_F(InstallClientDialogTest, TheFirstAdbThatIsThereRunsAndTheBoxSaysWhich) {
    // Leaves the first place empty, so the search has to go on to the second one.
    std::filesystem::remove(adb);
    const std::filesystem::path debian = folder / "debian" / (std::string("adb") + kProgramEnding);
    MakeProgram(debian);
    adb_runs.scripts["install"] = {{"error: no devices/emulators found\n"}};
    RunUntil([&] { return Contains(window.Shown(), u"no devices"); }, Settings());
    EXPECT_TRUE(Contains(window.Shown(),
                         u"There is no adb in the Android folder beside the program; "
                         u"this adb runs: " +
                             Utf8ToUtf16(debian.string())))
        << Utf16ToUtf8(window.Shown());
    ASSERT_FALSE(adb_runs.Runs().empty());
    EXPECT_EQ(adb_runs.Runs()[0]->program, debian);
}

TEST_F(InstallClientDialogTest, WithoutAdbOrPackageNothingRunsAndTheBoxSaysWhy) {
    std::filesystem::remove(adb);
    // A file that cannot be run is no adb either.
    std::ofstream(folder / "debian-adb") << "";
    InstallClientSettings settings = Settings();
    settings.adb_programs = {adb, folder / "debian-adb"};
    RunUntil([&] { return Contains(window.Shown(), u"adb is missing"); }, settings);
    EXPECT_TRUE(adb_runs.Runs().empty());
    // With nothing to run the dialog still stays open with its message until the close request,
    // and then ends once.
    EXPECT_EQ(window.EndCalls(), 1);

    // The second dialog uses the same window, which still shows the first one's last text; the
    // condition therefore waits for words the first run did not show.
    MakeProgram(adb);
    std::filesystem::remove(package);
    RunUntil([&] { return Contains(window.Shown(), u"package is missing"); }, Settings());
    EXPECT_TRUE(Contains(window.Shown(),
                         u"The phone app's package is missing: " + Utf8ToUtf16(package.string())));
    EXPECT_TRUE(adb_runs.Runs().empty());
}

TEST_F(InstallClientDialogTest, AnAdbThatCannotStartIsSaidAndTheDialogCloses) {
    // The reason given by the failed start must appear in the box, and the close must work
    // although there is no child or output to stop.
    adb_runs.fails = true;
    RunUntil([&] { return Contains(window.Shown(), u"no such file"); }, Settings());
    EXPECT_EQ(window.EndCalls(), 1);
}

// Closed while adb still runs, and while its kill-server hangs: the runs are ended and the
// dialog ends within the close bound.
TEST_F(InstallClientDialogTest, ClosingEndsRunsStillGoingWithinTheBound) {
    adb_runs.scripts["install"] = {{"Performing Streamed Install\n"}, false};
    // Neither its output nor the program ever ends, so it stops only when the dialog kills it.
    adb_runs.scripts["kill-server"] = {{}, false, true};
    InstallClientSettings settings = Settings();
    // Far below the default of 10 s, while the limit of 5 s checked below leaves room for a slow
    // machine; a dialog that waited out the default would fail.
    settings.close_bound = 300ms;
    const auto started = std::chrono::steady_clock::now();
    RunUntil([&] { return Contains(window.Shown(), u"Streamed"); }, settings);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
    const auto runs = adb_runs.Runs();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_TRUE(runs[0]->killed);  // the install
    EXPECT_EQ(runs[1]->arguments, std::vector<std::string>{"kill-server"});
    EXPECT_TRUE(runs[1]->killed);
    EXPECT_EQ(window.EndCalls(), 1);
}

// A close during the second before the launch: no launch.
TEST_F(InstallClientDialogTest, ClosingBeforeTheLaunchMeansNoLaunch) {
    adb_runs.scripts["install"] = {{"Success\n"}};
    InstallClientSettings settings = Settings();
    // Much longer than the test may take, so the close has to interrupt the delay rather than wait
    // it out.
    settings.launch_delay = 60s;
    RunUntil([&] { return Contains(window.Shown(), u"Success"); }, settings);
    EXPECT_EQ(adb_runs.CommandLines(),
              (std::vector<std::string>{"install -r " + package.string(), "kill-server"}));
}

// The program's loop ends while the dialog is up: the dialog closes by itself, without
// asking the window to end.
TEST_F(InstallClientDialogTest, TheProgramsEndClosesTheDialog) {
    adb_runs.scripts["install"] = {{"Performing Streamed Install\n"}, false};
    {
        CInstallClientdlg dialog(window, adb_runs, language, Settings());
        window.script = [&](OutputDialogContent&) {
            EXPECT_TRUE(Eventually([&] { return Contains(window.Shown(), u"Streamed"); }));
            // Makes RunModal return without EndModal, as when the program quits; the dialog must
            // then stop its runs by itself.
            return true;
        };
        dialog.RunModal();
    }
    const auto runs = adb_runs.Runs();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_TRUE(runs[0]->killed);
    EXPECT_EQ(runs[1]->arguments, std::vector<std::string>{"kill-server"});
    EXPECT_EQ(window.EndCalls(), 0);
}

// A character cut between two reads is shown whole.
TEST_F(InstallClientDialogTest, TextCutInsideACharacterIsShownWhole) {
    // The two bytes C3 A9 make one character and the three bytes E2 82 AC another, and each is cut
    // by a read. The first read may show only "caf", with C3 held back until A9 arrives.
    adb_runs.scripts["install"] = {{"caf\xC3", "\xA9 \xE2\x82", "\xAC\n"}};
    RunUntil([&] { return Contains(window.Shown(), u"\u20AC"); }, Settings());
    EXPECT_EQ(window.Shown(), u"caf\u00E9 \u20AC\n");
}

}  // namespace
}  // namespace quivan
