// The start at log-on end to end: the startup program of a copy of the built tree reads the
// autostart setting and starts that tree's host with "min"; its words "install" and
// "uninstall" make and remove the user's autostart entry, which the host's component checks
// then find. Every .desktop file passes desktop-file-validate.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <csignal>
#include <fstream>
#include <regex>
#include <sstream>

#include "service/linux/autostart_entry.h"
#include "testing/child_process.h"
#include "testing/eventually.h"
#include "testing/host_process.h"
#include "tools/phone/phone_client.h"

namespace quivan {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using testing::CommandResult;
using testing::RunToEnd;

// A file that cannot be opened gives an empty string rather than an error, so a comparison with
// the expected text fails on it.
std::string ReadText(const fs::path& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Waits for the child `pid` (a process of ours by adoption) to end; its exit code, or -1.
int WaitForChild(pid_t pid, std::chrono::milliseconds timeout) {
    // With WNOHANG, waitpid gives 0 while the child runs, its pid once it has ended and -1 on an
    // error. The wait stops at the first result other than 0, so a pid that is not our child fails
    // at once instead of using up the time.
    int status = 0;
    pid_t ended = 0;
    if (!testing::Eventually([&] { return (ended = waitpid(pid, &status, WNOHANG)) != 0; },
                             timeout))
        return -1;
    // A child ended by a signal also gives -1, so a result of 0 proves that the program ended by
    // itself with success.
    return ended == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A test writes the setting, runs the startup program to its end with LogOn, and takes the host's
// pid from the printed output with StartedHost. It can then ping that host, signal it and collect
// its exit code with WaitForChild, which works because SetUp makes this process the adopter of
// orphaned descendants.
class AutostartEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        // A host that the startup program starts and leaves becomes this process's child.
        ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
        // SetAutostart writes into this folder, and an ofstream does not create missing folders.
        fs::create_directories(Config() / "Quivan");
        fs::create_directories(Runtime());
        // The XDG base directory rules ask for a runtime directory that its owner alone can
        // access, mode 0700.
        fs::permissions(Runtime(), fs::perms::owner_all);
        for (const std::string& variable : Environment()) {
            // Split at the first '=', so a value may itself contain one. A host run through tree
            // gets the same settings as the startup program that RunStartup runs.
            const size_t at = variable.find('=');
            tree.SetEnvironment(variable.substr(0, at), variable.substr(at + 1));
        }
    }
    void TearDown() override {
        // A test that stops at a failed ASSERT leaves its host running. Killing and reaping it
        // here keeps it from showing up as a leftover child in a later test's NoChildLeft.
        for (pid_t pid : started_) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }

    fs::path Bin() const { return tree.Directory() / "bin"; }
    fs::path Config() const { return tree.Directory() / "config"; }
    fs::path Runtime() const { return tree.Directory() / "runtime"; }
    fs::path UserEntry() const { return Config() / "autostart" / service::kAutostartEntryName; }
    // Points the XDG folders into the tree's own directory, so that settings, entries and the lock
    // file stay apart from those of the user running the tests. The "system" folder is not made by
    // SetUp; the packaged-tree test creates it when it needs it.
    std::vector<std::string> Environment() const {
        return {"XDG_CONFIG_HOME=" + Config().string(), "XDG_RUNTIME_DIR=" + Runtime().string(),
                "XDG_CONFIG_DIRS=" + (tree.Directory() / "system").string(), "LANG=C.UTF-8"};
    }
    void SetAutostart(const std::string& value) {
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the startup program reads it. Earlier content is replaced.
        std::ofstream(Config() / "Quivan" / "QuivanServer.conf") << "AutoStartup=" << value << "\n";
    }
    CommandResult RunStartup(const std::vector<std::string>& words) {
        std::vector<std::string> command = {(Bin() / service::kStartupProgramName).string()};
        command.insert(command.end(), words.begin(), words.end());
        testing::ChildProcess::Options options;
        options.environment = testing::ChildEnvironment(Environment());
        return RunToEnd(command, options);
    }
    // The startup program at log-on, handing the host its test options.
    CommandResult LogOn() {
        // The port base is the one PingAnswered uses, so a host started this way can be reached by
        // its pings.
        return RunStartup(
            {"--", "--headless", "--no-power", "--port-base", std::to_string(tree.PortBase())});
    }
    // The pid of the host the startup program says it started, or -1.
    pid_t StartedHost(const std::string& output) {
        std::smatch match;
        // The word "min" must come directly after the program, and the pid must be on the same
        // line: "started /t/bin/QuivanHost min --headless (pid 1234)" gives 1234.
        if (!std::regex_search(output, match,
                               std::regex(R"(started \S+QuivanHost min .*\(pid (\d+)\))")))
            return -1;
        const pid_t pid = std::stoi(match[1]);
        // Noted before the test makes its own checks, so TearDown knows the host even when the
        // next ASSERT fails.
        started_.push_back(pid);
        return pid;
    }
    // A ping answered within the time; asked again every 200 ms, since a host just started
    // may not listen yet.
    bool PingAnswered(std::chrono::milliseconds timeout = 10s) {
        phone::PhoneClient phone(
            phone::PhoneOptions{MakeIpv4(127, 0, 0, 2), MakeIpv4(127, 0, 0, 1), tree.PortBase()});
        std::string error;
        if (!phone.Open(&error))
            return false;
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        // Asks at least once, and checks the deadline only between asks. With 300 ms and no
        // answer, a second ask begins at about 200 ms and the call returns at about 400 ms.
        do {
            auto answer =
                phone.Ask(phone::MakePing(), std::min<std::chrono::milliseconds>(200ms, timeout));
            if (answer && answer->bytes == std::vector<uint8_t>{0x01})
                return true;
        } while (std::chrono::steady_clock::now() < deadline);
        return false;
    }
    // Nothing that the startup program could have started is left (no adopted child).
    static bool NoChildLeft() {
        // waitpid gives 0 when a child still runs and a pid when one has ended unreaped, and both
        // count as left over. Only -1 with ECHILD means there is none; errno is cleared first so
        // that an old value cannot pass for it.
        errno = 0;
        return waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD;
    }

    testing::HostProcess tree;  // the tree's copy; also runs a host of its own when asked
    std::vector<pid_t> started_;
};

TEST_F(AutostartEndToEnd, SettingOnStartsTheHostMinimisedAndTheProgramEnds) {
    SetAutostart("1");
    const CommandResult run = LogOn();
    ASSERT_EQ(run.exit_code, 0) << run.output;
    const pid_t host = StartedHost(run.output);
    ASSERT_GT(host, 0) << run.output;
    EXPECT_TRUE(PingAnswered()) << run.output;
    // Without a handler, SIGTERM would end the host by signal and WaitForChild would give -1. The
    // 0 expected below therefore shows an orderly stop.
    kill(host, SIGTERM);
    EXPECT_EQ(WaitForChild(host, 10s), 0);
}

// SetAutostart is not called here, so the folder exists but the settings file does not.
TEST_F(AutostartEndToEnd, AMissingSettingIsOnAndIsCreated) {
    const CommandResult run = LogOn();
    ASSERT_EQ(run.exit_code, 0) << run.output;
    const pid_t host = StartedHost(run.output);
    ASSERT_GT(host, 0) << run.output;
    EXPECT_EQ(ReadText(Config() / "Quivan" / "QuivanServer.conf"), "AutoStartup=1\n");
    EXPECT_TRUE(PingAnswered()) << run.output;
    kill(host, SIGTERM);
    EXPECT_EQ(WaitForChild(host, 10s), 0);
}

TEST_F(AutostartEndToEnd, SettingOffStartsNothing) {
    SetAutostart("0");
    const CommandResult run = LogOn();
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_NE(run.output.find("the autostart setting is off"), std::string::npos) << run.output;
    EXPECT_EQ(StartedHost(run.output), -1) << run.output;
    EXPECT_TRUE(NoChildLeft());
    // A short time is enough, since silence is the expected result and the call uses up its whole
    // time.
    EXPECT_FALSE(PingAnswered(300ms));
}

TEST_F(AutostartEndToEnd, ARunningHostIsLeftAsItIs) {
    SetAutostart("1");
    ASSERT_TRUE(tree.Start()) << tree.Log();
    const CommandResult run = LogOn();
    ASSERT_EQ(run.exit_code, 0) << run.output;
    // The startup program still starts a host and reports its pid; it is that second host which
    // finds the first one and gives way.
    const pid_t second = StartedHost(run.output);
    ASSERT_GT(second, 0) << run.output;
    // The second host, started with "min", ends at once and silently.
    EXPECT_EQ(WaitForChild(second, 10s), 0) << run.output;
    // Asked after the second host has ended, so the answer comes from the first.
    EXPECT_TRUE(PingAnswered());
    EXPECT_EQ(tree.Log().find("show-up"), std::string::npos) << tree.Log();
    EXPECT_EQ(tree.Stop(), 0) << tree.Log();
}

TEST_F(AutostartEndToEnd, ALaunchInProgressMakesASecondRunDoNothing) {
    SetAutostart("1");
    // Name and folder must match what the startup program locks; for user id 1000 the name is
    // quivan-host-autostart-1000.lock.
    const fs::path lock =
        Runtime() / ("quivan-host-autostart-" + std::to_string(getuid()) + ".lock");
    // A flock lock belongs to the open file, which a child would share through an inherited
    // descriptor. O_CLOEXEC keeps it out of the startup program, so the close below really
    // releases the lock.
    const int fd = open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX), 0);
    const CommandResult run = LogOn();
    // Closed after the startup program has ended, so the lock is held for its whole run, and
    // before the checks.
    close(fd);
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_NE(run.output.find("another launch of the host is in progress"), std::string::npos)
        << run.output;
    EXPECT_EQ(StartedHost(run.output), -1);
    EXPECT_TRUE(NoChildLeft());
}

TEST_F(AutostartEndToEnd, InstallAndUninstallMakeAndRemoveTheUsersEntry) {
    // Capitals here and small letters for "uninstall" below show that the case of the word does
    // not matter.
    const CommandResult install = RunStartup({"INSTALL"});
    ASSERT_EQ(install.exit_code, 0) << install.output;
    ASSERT_TRUE(fs::exists(UserEntry())) << install.output;
    EXPECT_EQ(service::AutostartEntryProgram(ReadText(UserEntry())),
              Bin() / service::kStartupProgramName);
    const CommandResult valid = RunToEnd({"/usr/bin/desktop-file-validate", UserEntry()});
    EXPECT_EQ(valid.exit_code, 0) << valid.output;

    // The host's component checks find it; a normal start writes no entry of its own.
    ASSERT_TRUE(tree.Start()) << tree.Log();
    EXPECT_TRUE(tree.WaitForLog(UserEntry().string() + " starts " +
                                (Bin() / service::kStartupProgramName).string() + " at log-on"))
        << tree.Log();
    EXPECT_EQ(tree.Stop(), 0);

    const CommandResult uninstall = RunStartup({"uninstall"});
    EXPECT_EQ(uninstall.exit_code, 0) << uninstall.output;
    EXPECT_FALSE(fs::exists(UserEntry())) << uninstall.output;
    ASSERT_TRUE(tree.Start()) << tree.Log();
    EXPECT_TRUE(tree.WaitForLog("no autostart entry quivan-host-autostart.desktop")) << tree.Log();
    EXPECT_EQ(tree.Stop(), 0);
    // Checked after a full run of the host, which must not have put the removed entry back.
    EXPECT_FALSE(fs::exists(Config() / "autostart" / service::kAutostartEntryName));
}

TEST_F(AutostartEndToEnd, APackagedTreeLeavesTheEntryToThePackage) {
    // This marker file beside the programs is what makes the tree count as a packaged one.
    std::ofstream(Bin() / ".packaged") << "\n";
    const fs::path system = tree.Directory() / "system" / "autostart";
    // With no system entry yet, "install" must fail with 1 instead of writing an entry for the
    // user.
    const CommandResult missing = RunStartup({"install"});
    EXPECT_EQ(missing.exit_code, 1) << missing.output;
    fs::create_directories(system);
    std::ofstream(system / service::kAutostartEntryName)
        << service::AutostartEntryText(Bin() / service::kStartupProgramName);
    for (const char* word : {"install", "uninstall"}) {
        const CommandResult run = RunStartup({word});
        EXPECT_EQ(run.exit_code, 0) << run.output;
        EXPECT_NE(run.output.find("nothing to change"), std::string::npos) << run.output;
        EXPECT_TRUE(fs::exists(system / service::kAutostartEntryName));
    }
    // Covers the three runs above, the failed one included: none may create the user's autostart
    // folder.
    EXPECT_FALSE(fs::exists(Config() / "autostart"));
}

TEST(DesktopFilesTest, EveryDesktopFileIsValid) {
    for (const fs::path& file :
         {fs::path(QUIVAN_SOURCE_DIR) / "packaging" / "quivan-host.desktop",
          fs::path(QUIVAN_PACKAGING_DIR) / "quivan-host-autostart.desktop"}) {
        ASSERT_TRUE(fs::exists(file)) << file;
        const CommandResult run = RunToEnd({"/usr/bin/desktop-file-validate", file});
        EXPECT_EQ(run.exit_code, 0) << file << ": " << run.output;
        // The validator can print warnings and still exit with 0, so its output must be empty too.
        EXPECT_EQ(run.output, "") << file;
    }
    // The package's entry is the one the startup program's "install" would write for it.
    EXPECT_EQ(ReadText(fs::path(QUIVAN_PACKAGING_DIR) / "quivan-host-autostart.desktop"),
              service::AutostartEntryText("/usr/lib/quivan-host/QuivanServerService"));
}

// The component checks through the real install.so, and without it.
class ComponentChecksEndToEnd : public ::testing::Test {
protected:
    testing::HostProcess host;
};

TEST_F(ComponentChecksEndToEnd, WithTheLibraryTheChecksRunAndNoBoxIsShown) {
    ASSERT_TRUE(host.Start()) << host.Log();
    EXPECT_TRUE(host.WaitForLog("install: no driver certificate to trust on Linux")) << host.Log();
    EXPECT_TRUE(host.WaitForLog("install: checking the start at log-on of QuivanServerService"));
    // A 64-bit system without test signing: no driver check, one try at the device.
    const std::string log = host.Log();
    EXPECT_EQ(log.find("install: no gamepad driver to install"), std::string::npos) << log;
    size_t tries = 0;
    // Each search resumes one character after the last hit, so every occurrence in the copied log
    // is counted once.
    for (size_t at = log.find("virtual HID device "); at != std::string::npos;
         at = log.find("virtual HID device ", at + 1)) {
        ++tries;
    }
    EXPECT_EQ(tries, 1u) << log;
    EXPECT_EQ(host.Log().find("load install.so failed!"), std::string::npos) << host.Log();
    EXPECT_EQ(host.Stop(), 0);
}

TEST_F(ComponentChecksEndToEnd, WithoutTheLibraryTheBoxIsALogLineUnlessMinimised) {
    // Removed from this host's own copy of the tree; the second host below has another copy and
    // needs its own removal.
    fs::remove(host.Directory() / "bin" / "install.so");
    ASSERT_TRUE(host.Start()) << host.Log();
    EXPECT_TRUE(host.WaitForLog("message box (information): load install.so failed!"))
        << host.Log();
    EXPECT_EQ(host.Stop(), 0);

    testing::HostProcess minimised;
    fs::remove(minimised.Directory() / "bin" / "install.so");
    ASSERT_TRUE(minimised.Start({"min"})) << minimised.Log();
    EXPECT_EQ(minimised.Log().find("load install.so failed!"), std::string::npos)
        << minimised.Log();
    // Shows that the start did reach the point where the library is missed; without this, the
    // absent message above would prove little.
    EXPECT_NE(minimised.Log().find("component checks: skipped without install.so"),
              std::string::npos)
        << minimised.Log();
    EXPECT_EQ(minimised.Stop(), 0);
}

}  // namespace
}  // namespace quivan
