#include "base/host_files.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace quivan {
namespace {

namespace fs = std::filesystem;

// A program folder, and the user's folders pointed at by the XDG variables.
class HostFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() /
                ("host-files-" + std::to_string(getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        program_ = root_ / "program";
        fs::create_directories(program_);
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "HOME"}) {
            const char* value = getenv(name);
            saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
        setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
        setenv("XDG_CACHE_HOME", (root_ / "cache").c_str(), 1);
        setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        fs::remove_all(root_);
    }
    void MarkPackaged() { std::ofstream(program_ / kPackagedMarker).put('\n'); }

    fs::path root_;
    fs::path program_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(HostFilesTest, ATreeKeepsEverythingBesideTheProgram) {
    EXPECT_FALSE(IsPackagedProgram(program_));
    EXPECT_EQ(ProfileFile(program_), program_ / "profile");
    EXPECT_EQ(SlidePictureFolder(program_), program_ / "ppt_pictures");
    fs::create_directories(root_ / "data" / "Quivan" / "Android");
    std::ofstream(root_ / "data" / "Quivan" / "Android" / "verinfo") << "2.0";
    EXPECT_EQ(AndroidFile(program_, "verinfo"), program_ / "Android" / "verinfo");
}

TEST_F(HostFilesTest, APackageWritesInTheUsersFolders) {
    MarkPackaged();
    EXPECT_TRUE(IsPackagedProgram(program_));
    EXPECT_EQ(ProfileFile(program_), root_ / "config" / "Quivan" / "profile");
    EXPECT_EQ(SlidePictureFolder(program_), root_ / "cache" / "Quivan" / "ppt_pictures");

    // The user's Android folder first, the one beside the program otherwise.
    EXPECT_EQ(AndroidFile(program_, "verinfo"), program_ / "Android" / "verinfo");
    fs::create_directories(root_ / "data" / "Quivan" / "Android");
    std::ofstream(root_ / "data" / "Quivan" / "Android" / "verinfo") << "2.0";
    EXPECT_EQ(AndroidFile(program_, "verinfo"), root_ / "data" / "Quivan" / "Android" / "verinfo");
    EXPECT_EQ(AndroidFile(program_, "QuivanPortable.apk"),
              program_ / "Android" / "QuivanPortable.apk");
}

TEST_F(HostFilesTest, UserFoldersFallBackToHomeAndAreEmptyWithout) {
    setenv("XDG_CONFIG_HOME", "relative/config", 1);  // not absolute: ignored
    unsetenv("XDG_CACHE_HOME");
    unsetenv("XDG_DATA_HOME");
    setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(UserConfigHome(), fs::path("/home/someone/.config"));
    EXPECT_EQ(UserCacheHome(), fs::path("/home/someone/.cache"));
    EXPECT_EQ(UserDataHome(), fs::path("/home/someone/.local/share"));

    unsetenv("HOME");
    MarkPackaged();
    // Nowhere to write: never beside the packaged program.
    EXPECT_EQ(ProfileFile(program_), fs::path());
    EXPECT_EQ(SlidePictureFolder(program_), fs::path());
}

}  // namespace
}  // namespace quivan
