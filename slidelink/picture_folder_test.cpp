/*
 * Checks, in one temporary tree, that removing the picture folder spares the target of a link
 * inside it, and that a plain file under the folder's name is refused.
 */
#include "slidelink/picture_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>

#include "testing/temp_folder.h"

namespace quivan::slidelink {
namespace {

namespace fs = std::filesystem;

TEST(PictureFolder, RemovalDeletesLinksButNotWhatTheyPointAt) {
    const testing::TempFolder temp{"quivan-picture-folder"};
    const fs::path root = temp.Path();
    fs::create_directories(root / "outside");
    std::ofstream(root / "outside" / "keep.txt") << "keep";
    const fs::path folder = root / "ppt_pictures";
    ASSERT_EQ(CreatePictureFolder(folder), 1);
    fs::create_directory_symlink(root / "outside", folder / "link");
    std::ofstream(folder / ".hidden") << "x";

    EXPECT_EQ(RemovePictureFolder(folder), 0);
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder)));
    EXPECT_TRUE(fs::exists(root / "outside" / "keep.txt"));

    // The folder is gone by now, so its name is free for a file; mkdir then fails on the taken
    // name, which gives 0.
    std::ofstream(folder) << "a file, not a folder";
    EXPECT_EQ(CreatePictureFolder(folder), 0);
    EXPECT_EQ(RemovePictureFolder(folder), ENOTDIR);
}

}  // namespace
}  // namespace quivan::slidelink
