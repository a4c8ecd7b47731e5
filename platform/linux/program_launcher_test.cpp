/*
 * Checks the PATH lookup and the launch against files made in a temporary folder, so the desktop
 * programs installed on the machine play no part. Tests that launch point PATH at that folder, and
 * the fixture puts the saved value back afterwards. The launch test uses a shell script as the
 * program: it writes its own signal state and arguments to a file, which the test waits for and
 * examines.
 */
#include "platform/linux/program_launcher.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "testing/temp_folder.h"

namespace quivan {
namespace {

namespace fs = std::filesystem;

class ProgramLauncherTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* path = std::getenv("PATH");
        saved_path = path ? path : "";
    }
    void TearDown() override { setenv("PATH", saved_path.c_str(), 1); }

    void WriteFile(const fs::path& path, const std::string& text, fs::perms permissions) {
        fs::create_directories(path.parent_path());
        std::ofstream(path) << text;
        fs::permissions(path, permissions);
    }
    // Checks every 10 ms for up to 5 seconds. If the file never appears the result is an empty
    // string, so the caller's expectations fail instead of the test hanging.
    static std::string ReadWhenThere(const fs::path& path) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!fs::exists(path) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::stringstream text;
        text << std::ifstream(path).rdbuf();
        return text.str();
    }

    // Must stay declared before directory, which is initialized from it.
    testing::TempFolder folder{"quivan-launch"};
    const fs::path directory = folder.Path();
    std::string saved_path;
};

constexpr auto kExecutable = fs::perms::owner_all;
// With no execute bit at all, access refuses X_OK even to root, so the lookup test holds for that
// user too.
constexpr auto kNotExecutable = fs::perms::owner_read | fs::perms::owner_write;

TEST_F(ProgramLauncherTest, FindOnPathTakesTheFirstExecutableFileInAnAbsoluteDirectory) {
    WriteFile(directory / "a" / "tool", "", kNotExecutable);
    fs::create_directories(directory / "b" / "tool");  // a directory, not a program
    WriteFile(directory / "c" / "tool", "", kExecutable);
    WriteFile(directory / "d" / "tool", "", kExecutable);
    const std::string a = (directory / "a").string(), b = (directory / "b").string(),
                      c = (directory / "c").string(), d = (directory / "d").string();
    // a/tool is not executable, b/tool is a directory and "::" holds an empty entry, so c is the
    // first match although d would also do.
    EXPECT_EQ(FindOnPath("tool", a + ":" + b + "::" + c + ":" + d), c + "/tool");
    EXPECT_EQ(FindOnPath("tool", d + ":" + c), d + "/tool");
    EXPECT_FALSE(FindOnPath("tool", a + ":" + b).has_value());
    EXPECT_FALSE(FindOnPath("tool", "").has_value());
    // A relative entry would depend on the working directory; a name with a slash is a path.
    const fs::path working = fs::current_path();
    // From here the relative entry "c" would lead to a real executable, so only the rule against
    // relative entries can make the lookup fail.
    fs::current_path(directory);
    EXPECT_FALSE(FindOnPath("tool", "c").has_value());
    fs::current_path(working);
    EXPECT_FALSE(FindOnPath("c/tool", d).has_value());
    EXPECT_FALSE(FindOnPath("", d).has_value());
}

TEST_F(ProgramLauncherTest, EveryRoleHasPrograms) {
    for (ProgramRole role : {ProgramRole::kFileManager, ProgramRole::kMediaPlayer,
                             ProgramRole::kSpreadsheet, ProgramRole::kCalculator}) {
        EXPECT_FALSE(ProgramsForRole(role).empty()) << ProgramRoleName(role);
    }
    EXPECT_STREQ(ProgramsForRole(ProgramRole::kFileManager).back().name, "xdg-open");
}

TEST_F(ProgramLauncherTest,
       LaunchStartsTheRolesProgramWithItsArgumentsAndNoneOfOurSignalStateOrDescriptors) {
    const ProgramCandidate& first = ProgramsForRole(ProgramRole::kFileManager).front();
    const fs::path out = directory / "launched.txt";
    // The script fills this file and then renames it to out, so ReadWhenThere never sees a
    // half-written report. It calls its tools by absolute path because PATH will hold only the
    // test's bin folder.
    const std::string temporary = out.string() + ".tmp";
    WriteFile(directory / "bin" / first.name,
              "#!/bin/sh\n"
              "/bin/grep -E '^Sig(Blk|Ign)' /proc/self/status > '" +
                  temporary +
                  "'\n"
                  "echo \"args: $*\" >> '" +
                  temporary +
                  "'\n"
                  "/bin/mv '" +
                  temporary + "' '" + out.string() +
                  "'\n"
                  "exec /bin/sleep 2\n",
              kExecutable);
    setenv("PATH", (directory / "bin").c_str(), 1);

    // What this thread blocks or ignores must not reach the program.
    sigset_t block;
    sigemptyset(&block);
    sigaddset(&block, SIGUSR1);
    sigset_t previous;
    pthread_sigmask(SIG_BLOCK, &block, &previous);
    auto previous_handler = signal(SIGUSR2, SIG_IGN);
    // Nor does a descriptor of this process (a pipe left open across exec).
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    ProgramLauncher launcher;
    bool launched = launcher.Launch(ProgramRole::kFileManager);
    // Restored before launched is asserted, since a failing assertion leaves the test at once.
    signal(SIGUSR2, previous_handler);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    ASSERT_TRUE(launched);
    // Our own write end has to go first: the read end reports the end only when no process holds a
    // write end.
    close(pipe_fds[1]);
    pollfd ended{pipe_fds[0], POLLIN, 0};
    // The script goes on sleeping for 2 seconds while poll waits 1, so an inherited write end
    // would show up as a timeout (0) and not be hidden by the program's exit.
    EXPECT_EQ(poll(&ended, 1, 1000), 1) << "the program holds the pipe open";
    char byte = 0;
    // A read of 0 bytes is end of file, which tells a closed pipe from one with data.
    EXPECT_EQ(read(pipe_fds[0], &byte, 1), 0);
    close(pipe_fds[0]);

    std::string text = ReadWhenThere(out);
    EXPECT_NE(text.find("SigBlk:\t0000000000000000"), std::string::npos) << text;
    auto ignored_at = text.find("SigIgn:\t");
    ASSERT_NE(ignored_at, std::string::npos) << text;
    // The label with its tab is 8 characters long, followed by 16 hexadecimal digits. Signal n is
    // bit n - 1, so where SIGUSR2 is 12 the tested bit is 0x800.
    unsigned long long ignored = std::stoull(text.substr(ignored_at + 8, 16), nullptr, 16);
    EXPECT_EQ(ignored & (1ull << (SIGUSR2 - 1)), 0u) << text;
    EXPECT_NE(text.find("args: /"), std::string::npos) << text;
}

TEST_F(ProgramLauncherTest, ARoleWithoutAnyProgramOnPathStartsNothing) {
    fs::create_directories(directory / "empty");
    // The folder exists but is empty, so even the xdg-open fallback cannot be found.
    setenv("PATH", (directory / "empty").c_str(), 1);
    ProgramLauncher launcher;
    EXPECT_FALSE(launcher.Launch(ProgramRole::kCalculator));
    EXPECT_FALSE(launcher.Launch(ProgramRole::kFileManager));
}

}  // namespace
}  // namespace quivan
