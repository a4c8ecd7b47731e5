/*
 * Checks the path choices for a program tree and for a package inside one temporary root. The
 * fixture points the XDG variables into that root and makes a program folder without the marker,
 * so a test starts as a tree and turns into a package when it calls MarkPackaged. Nothing is
 * cached between calls, so a test can change files or variables midway and ask again.
 */
#include "base/host_files.h"

#include <gtest/gtest.h>

#include <fstream>

#include "testing/scoped_environment.h"
#include "testing/temp_folder.h"

namespace quivan {
namespace {

namespace fs = std::filesystem;

// A program folder, and the user's folders pointed at by the XDG variables.
class HostFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Without a temporary folder the set-up ends here, before any folder is made or variable
        // set.
        ASSERT_FALSE(root_.Path().empty());
        fs::create_directories(program_);
        environment_.Set("XDG_CONFIG_HOME", root_ / "config");
        environment_.Set("XDG_CACHE_HOME", root_ / "cache");
        environment_.Set("XDG_DATA_HOME", root_ / "data");
    }
    // The newline itself does not matter: IsPackagedProgram asks whether the file exists as a
    // regular file, not what it holds.
    void MarkPackaged() { std::ofstream(program_ / kPackagedMarker).put('\n'); }

    // Declared before program_, which is initialised from it.
    testing::TempFolder root_{"host-files"};
    const fs::path program_ = root_ / "program";
    testing::ScopedEnvironment environment_;
};

TEST_F(HostFilesTest, ATreeKeepsEverythingBesideTheProgram) {
    EXPECT_FALSE(IsPackagedProgram(program_));
    EXPECT_EQ(ProfileFile(program_), program_ / "profile");
    EXPECT_EQ(SlidePictureFolder(program_), program_ / "ppt_pictures");
    fs::create_directories(root_ / "data" / "Quivan" / "Android");
    // The user's copy exists here and must still be passed over, as a tree does not look in the
    // data folder.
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
    // Only verinfo was put in the user's folder, so the other file still comes from beside the
    // program.
    EXPECT_EQ(AndroidFile(program_, "QuivanPortable.apk"),
              program_ / "Android" / "QuivanPortable.apk");
}

TEST_F(HostFilesTest, UserFoldersFallBackToHomeAndAreEmptyWithout) {
    environment_.Set("XDG_CONFIG_HOME", "relative/config");  // not absolute: ignored
    environment_.Unset("XDG_CACHE_HOME");
    environment_.Unset("XDG_DATA_HOME");
    environment_.Set("HOME", "/home/someone");
    EXPECT_EQ(UserConfigHome(), fs::path("/home/someone/.config"));
    EXPECT_EQ(UserCacheHome(), fs::path("/home/someone/.cache"));
    EXPECT_EQ(UserDataHome(), fs::path("/home/someone/.local/share"));

    // The configuration variable is still relative and the cache variable unset, so without HOME
    // no base folder is left.
    environment_.Unset("HOME");
    MarkPackaged();
    // Nowhere to write: never beside the packaged program.
    EXPECT_EQ(ProfileFile(program_), fs::path());
    EXPECT_EQ(SlidePictureFolder(program_), fs::path());
}

}  // namespace
}  // namespace quivan
