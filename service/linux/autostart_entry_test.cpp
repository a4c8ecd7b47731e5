/*
 * Tests the entry's text, the folder search and the launch lock against real files in a temporary
 * folder. The text tests feed AutostartEntryText into AutostartEntryProgram, then try hand-written
 * entries that the writer would not produce. The folder tests point the XDG variables into the
 * temporary folder, so the entries they create stay out of the user's own configuration.
 */
#include "service/linux/autostart_entry.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "service/linux/launch_lock.h"
#include "testing/scoped_environment.h"
#include "testing/temp_folder.h"

namespace quivan::service {
namespace {

namespace fs = std::filesystem;

TEST(AutostartEntryTest, TheEntryRunsTheProgramWhateverItsPathHolds) {
    // The paths hold what each escape layer treats specially: spaces, quotes, $, backquotes,
    // backslashes, percent signs, reserved separators, and a newline and a tab.
    for (const char* path : {"/usr/lib/quivan-host/QuivanServerService",
                             "/home/a user/quivan/build/bin/QuivanServerService",
                             "/tmp/it's \"quoted\"/$HOME/`x`/back\\slash/QuivanServerService",
                             "/tmp/100%/%U/a=b;c&d|e/QuivanServerService",
                             "/tmp/new\nline\ttab/QuivanServerService"}) {
        const std::string text = AutostartEntryText(path);
        EXPECT_EQ(AutostartEntryProgram(text), std::optional<fs::path>(path)) << text;
        // The newline in the last path must be written as an escape; a raw one would make eleven
        // lines and cut the value short.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 10) << text;
    }
}

TEST(AutostartEntryTest, ReadsTheProgramOfOtherEntries) {
    // The two \s cases show the order of the layers: the escape becomes a space before the line is
    // split, so the quoted path keeps it and the unquoted one ends at "/opt/my".
    const struct {
        const char* text;
        std::optional<fs::path> program;
    } cases[] = {
        {"[Desktop Entry]\nExec=/opt/q/QuivanServerService\n", "/opt/q/QuivanServerService"},
        {"[Desktop Entry]\r\nExec=/opt/q/QuivanServerService --x %U\r\n",
         "/opt/q/QuivanServerService"},
        {"[Desktop Entry]\nExec=\"/opt/my q/QuivanServerService\" min\n",
         "/opt/my q/QuivanServerService"},
        {"[Desktop Entry]\nExec=\"/opt/my\\sq/QuivanServerService\"\n",
         "/opt/my q/QuivanServerService"},
        {"[Desktop Entry]\nExec=/opt/my\\sq/QuivanServerService\n", "/opt/my"},  // unquoted
        {"[Desktop Entry]\nExec=/a\nExec=/b\n", "/a"},
        {"[Desktop Entry]\nName=x\n", std::nullopt},                    // no Exec
        {"[Desktop Entry]\nExec=/a\nHidden=true\n", std::nullopt},      // hidden
        {"[Other]\nExec=/a\n[Desktop Entry]\nName=x\n", std::nullopt},  // another group's
        {"[Desktop Entry]\nExec=\"/a/unclosed\n", std::nullopt},
        {"[Desktop Entry]\nExec=/a/$HOME/x\n", std::nullopt},  // reserved, unquoted
        {"[Desktop Entry]\nExec=/a\\q\n", std::nullopt},       // not an escape of a value
        {"[Desktop Entry]\nExec=\n", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AutostartEntryProgram(c.text), c.program) << c.text;
}

class AutostartFoldersTest : public ::testing::Test {
protected:
    // Without a temporary folder root_ would be empty and the paths built on it relative, so the
    // test stops here.
    void SetUp() override { ASSERT_FALSE(root_.Path().empty()); }
    // Creates the entry with its folder. The program "/x" need not exist, because the search looks
    // only for the entry file.
    void Put(const fs::path& folder) {
        fs::create_directories(folder);
        std::ofstream(folder / kAutostartEntryName) << AutostartEntryText("/x");
    }

    testing::TempFolder root_{"autostart"};
    testing::ScopedEnvironment environment_;
};

TEST_F(AutostartFoldersTest, TheUsersFolderComesBeforeTheSystemsInOrder) {
    environment_.Set("XDG_CONFIG_HOME", root_ / "user");
    // The middle part is relative and must be missing from the list below.
    environment_.Set("XDG_CONFIG_DIRS",
                     (root_ / "one").string() + ":relative:" + (root_ / "two").string());
    EXPECT_EQ(AutostartFolders(),
              (std::vector<fs::path>{root_ / "user" / "autostart", root_ / "one" / "autostart",
                                     root_ / "two" / "autostart"}));
    // None of the folders exists yet, which has to give no entry rather than an exception.
    EXPECT_EQ(FindAutostartEntry(), std::nullopt);
    // The entry goes into the last folder first, so the later one in the user's folder has
    // something to hide.
    Put(root_ / "two" / "autostart");
    EXPECT_EQ(FindAutostartEntry(), root_ / "two" / "autostart" / kAutostartEntryName);
    Put(root_ / "user" / "autostart");
    EXPECT_EQ(FindAutostartEntry(), root_ / "user" / "autostart" / kAutostartEntryName);

    // With both variables gone the defaults apply: .config under HOME, and /etc/xdg.
    environment_.Unset("XDG_CONFIG_DIRS");
    environment_.Unset("XDG_CONFIG_HOME");
    environment_.Set("HOME", "/home/someone");
    EXPECT_EQ(AutostartFolders(),
              (std::vector<fs::path>{"/home/someone/.config/autostart", "/etc/xdg/autostart"}));
}

TEST_F(AutostartFoldersTest, OneLaunchLockAtATime) {
    // Two objects in one process are enough, because flock treats separately opened descriptors of
    // a file as rivals, just as it does for two processes.
    LaunchLock first(root_.Path());
    LaunchLock second(root_.Path());
    EXPECT_EQ(first.Path(),
              root_ / ("quivan-host-autostart-" + std::to_string(getuid()) + ".lock"));
    EXPECT_TRUE(first.TryBegin());
    EXPECT_FALSE(second.TryBegin());
    first.End();
    EXPECT_TRUE(second.TryBegin());
    EXPECT_FALSE(first.TryBegin());
}

}  // namespace
}  // namespace quivan::service
