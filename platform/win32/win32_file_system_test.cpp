// The file browser's Windows port on a folder tree with non-ASCII names.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/win32/win32_file_system.h"
#include "testing/temp_folder.h"

namespace quivan {
namespace {

namespace fs = std::filesystem;

// Gives each test its own temporary tree: a ten-byte file and a folder with a nested one-file
// folder. folder_ must stay declared before root_, which is initialised from it.
class Win32FileSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(root_ / u8"Ordner \u00e4" / "inner");
        // The stream is a temporary, closed at the end of the statement, so the bytes are in the
        // file before a test reads it.
        std::ofstream(root_ / u8"\u6587\u4ef6.txt", std::ios::binary) << "0123456789";
        std::ofstream(root_ / u8"Ordner \u00e4" / "inner" / "deep.bin") << "x";
    }
    std::u16string Phone(const fs::path& path) const {
        const std::wstring text = path.wstring();
        return std::u16string(text.begin(), text.end());
    }

    testing::TempFolder folder_{fs::path(u8"quivan fs \u00fc\u4e2d ")};
    const fs::path root_ = folder_.Path();
    Win32FileSystem files_;
};

TEST_F(Win32FileSystemTest, ListsEntriesWithDotsNamesSizesAndFolderBit) {
    std::vector<FolderEntry> entries;
    // The trailing separator takes the path on which ListFolder adds none; the missing folder at
    // the end takes the other.
    ASSERT_TRUE(files_.ListFolder(Phone(root_) + u"\\", entries));
    auto find = [&](const std::u16string& name) {
        return std::find_if(entries.begin(), entries.end(),
                            [&](const FolderEntry& e) { return e.name == name; });
    };
    ASSERT_NE(find(u"."), entries.end());
    ASSERT_NE(find(u".."), entries.end());
    auto file = find(u"\u6587\u4ef6.txt");
    ASSERT_NE(file, entries.end());
    EXPECT_EQ(file->size, 10u);
    EXPECT_EQ(file->attributes & kAttributeFolder, 0u);
    // 1600000000 lies in September 2020, so a file written just now must be later, while a time
    // left at 0 would fail.
    EXPECT_GT(file->write_time, 1600000000);
    auto folder = find(u"Ordner \u00e4");
    ASSERT_NE(folder, entries.end());
    EXPECT_NE(folder->attributes & kAttributeFolder, 0u);
    // Comes last because ListFolder clears entries even when it fails, which would invalidate the
    // iterators above.
    EXPECT_FALSE(files_.ListFolder(Phone(root_ / "missing"), entries));
}

TEST_F(Win32FileSystemTest, ReadsAFileWhole) {
    auto reader = files_.OpenForReading(Phone(root_ / u8"\u6587\u4ef6.txt"));
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->Size(), 10u);
    uint8_t buffer[64];
    EXPECT_EQ(reader->Read(buffer, sizeof buffer), 10);
    EXPECT_EQ(std::string(buffer, buffer + 10), "0123456789");
    // At the end of the file a read gives 0, as distinct from -1 for an error.
    EXPECT_EQ(reader->Read(buffer, sizeof buffer), 0);
    EXPECT_FALSE(files_.OpenForReading(Phone(root_ / u8"Ordner \u00e4")));
}

TEST_F(Win32FileSystemTest, OnlyFilesOnDiskOpen) {
    // A pipe whose server never writes, and a device: reading either could wait for ever.
    const std::wstring pipe =
        L"\\\\.\\pipe\\quivan-fetch-" + std::to_wstring(GetCurrentProcessId());
    // An outbound pipe is one its clients can read, which matches the access OpenForReading asks
    // for. The process id in the name keeps test runs side by side from colliding.
    HANDLE server = CreateNamedPipeW(pipe.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE, 1, 4096,
                                     4096, 0, nullptr);
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(files_.OpenForReading(std::u16string(pipe.begin(), pipe.end())));
    CloseHandle(server);
    EXPECT_FALSE(files_.OpenForReading(u"NUL"));
}

TEST_F(Win32FileSystemTest, RenameNeverReplacesAndDeleteTakesTheWholeFolder) {
    const fs::path file = root_ / u8"\u6587\u4ef6.txt";
    std::ofstream(root_ / "taken.txt") << "keep";
    // The target exists, so the move must fail and leave the source where it was.
    EXPECT_FALSE(files_.Rename(Phone(file), Phone(root_ / "taken.txt")));
    EXPECT_TRUE(fs::exists(file));
    // Forward slashes from the phone are taken as backslashes.
    std::u16string slashed = Phone(root_ / u8"neu \u00df.txt");
    std::replace(slashed.begin(), slashed.end(), u'\\', u'/');
    EXPECT_TRUE(files_.Rename(Phone(file), slashed));
    EXPECT_TRUE(fs::exists(root_ / u8"neu \u00df.txt"));

    // Leaving only read permission sets the read-only attribute on Windows, so DeleteTree succeeds
    // only if it clears that first.
    fs::permissions(root_ / u8"Ordner \u00e4" / "inner" / "deep.bin", fs::perms::owner_read);
    // The added separator also checks that a trailing one is trimmed before the folder is removed.
    EXPECT_TRUE(files_.DeleteTree(Phone(root_ / u8"Ordner \u00e4") + u"\\"));
    EXPECT_FALSE(fs::exists(root_ / u8"Ordner \u00e4"));
    // Refused by IsRoot before the disk is touched; the missing path after it fails when its
    // attributes are read.
    EXPECT_FALSE(files_.DeleteTree(u"C:\\"));
    EXPECT_FALSE(files_.DeleteTree(Phone(root_ / "missing")));
}

TEST_F(Win32FileSystemTest, DrivesEndWithTheirSeparator) {
    std::vector<DriveInfo> drives;
    ASSERT_TRUE(files_.ListDrives(drives));
    ASSERT_FALSE(drives.empty());
    for (const DriveInfo& drive : drives) {
        ASSERT_FALSE(drive.root.empty());
        // Each root must come back as "C:\" rather than "C:", so that a name can be appended to it
        // directly.
        EXPECT_EQ(drive.root.back(), u'\\');
    }
}

TEST(Win32Paths, FileTimesAndSeparators) {
    EXPECT_EQ(FileTimeToUnixSeconds(116444736000000000ull), 0);
    EXPECT_EQ(FileTimeToUnixSeconds(116444736000000000ull + 15ull * 10000000ull), 15);
    // One 100 ns unit before 1970 belongs to second -1; plain integer division would give 0.
    EXPECT_EQ(FileTimeToUnixSeconds(116444736000000000ull - 1), -1);
    EXPECT_EQ(ToWindowsPath(u"C:/a/b"), L"C:\\a\\b");
}

}  // namespace
}  // namespace quivan
