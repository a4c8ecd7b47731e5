/*
 * Runs the Linux file port against real files: a test that needs any builds its own temporary
 * folder, passes the port paths in the phone's UTF-16 form and checks the result through
 * std::filesystem. Drive listing reads a mount table written by the test, so the drives expected
 * do not depend on the host's mounts, while the space figures still come from the host. The
 * remaining tests pin down what open, delete and rename must refuse: special files, roots, links
 * followed by accident, relative paths and existing targets.
 */
#include "platform/linux/linux_file_system.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>

#include "base/utf16.h"
#include "testing/temp_folder.h"

namespace quivan {
namespace {

namespace fs = std::filesystem;

// A temporary folder, and the phone's names of the paths in it.
class TempFolder : public testing::TempFolder {
public:
    TempFolder() : testing::TempFolder("quivan-fs") {}
    // An empty relative part still appends a separator when Path() ends in a name, so Phone()
    // gives "/tmp/x/" for a folder "/tmp/x". An absolute argument would replace the folder
    // altogether, so pass relative names only.
    std::u16string Phone(const std::string& relative = {}) const {
        return Utf8ToUtf16((Path() / relative).string());
    }
};

void WriteFile(const fs::path& path, const std::string& content) {
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the caller looks at it. An existing file is truncated.
    std::ofstream(path, std::ios::binary) << content;
}

TEST(LinuxFileSystem, PhonePathsTakeBackslashesAsSeparators) {
    EXPECT_EQ(ToLinuxPath(u"/home/ann/Docs\\a.txt"), "/home/ann/Docs/a.txt");
    EXPECT_EQ(ToLinuxPath(u"\\"), "/");
    // The letter U+00E9 becomes the two bytes C3 A9. A hex escape runs on over hex digits, and the
    // "t" ends it here because it is not one.
    EXPECT_EQ(ToLinuxPath(u"/tmp/\u00e9t\u00e9"), "/tmp/\xc3\xa9t\xc3\xa9");
}

TEST(LinuxFileSystem, MountTypesAndWhichMountsAreDrives) {
    struct Case {
        const char* type;
        const char* point;
        uint32_t drive_type;
        bool is_drive;
    };
    // The rows where type and place disagree matter most: iso9660 under /media is a CD-ROM rather
    // than removable, and tmpfs under /mnt is a RAM disk and no drive. So the file system type has
    // to be weighed before the mount point.
    const Case cases[] = {
        {"ext4", "/", kDriveFixed, true},
        {"vfat", "/media/ann/STICK", kDriveRemovable, true},
        {"exfat", "/run/media/ann/CARD", kDriveRemovable, true},
        {"ext4", "/mnt/backup", kDriveRemovable, true},
        {"iso9660", "/media/ann/DVD", kDriveCdRom, true},
        {"nfs4", "/srv/share", kDriveRemote, true},
        {"cifs", "/home/ann/nas", kDriveRemote, true},
        {"fuse.sshfs", "/home/ann/remote", kDriveRemote, true},
        {"tmpfs", "/tmp", kDriveRamDisk, false},
        {"tmpfs", "/mnt/scratch", kDriveRamDisk, false},
        {"proc", "/proc", kDriveFixed, false},
        {"ext4", "/boot", kDriveFixed, false},
        {"squashfs", "/snap/core/1", kDriveFixed, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DriveTypeOfMount(c.type, c.point), c.drive_type) << c.type << " " << c.point;
        EXPECT_EQ(IsUserMount(c.type, c.point), c.is_drive) << c.type << " " << c.point;
    }
}

TEST(LinuxFileSystem, DrivesAreRootHomeAndUserMountsWithTrailingSlashes) {
    TempFolder temp;
    fs::create_directories(temp.Path() / "media" / "STICK");
    fs::create_directories(temp.Path() / "home");
    std::string stick = (temp.Path() / "media" / "STICK").string();
    // A mount table as the kernel writes it; the stick's point stands in for /media/...
    WriteFile(temp.Path() / "mounts",
              "proc /proc proc rw 0 0\n"
              "/dev/sda1 / ext4 rw 0 0\n"
              "tmpfs /tmp tmpfs rw 0 0\n"
              "/dev/sdb1 /media/ann/STICK vfat rw 0 0\n"
              "srv:/x /srv/share nfs4 rw 0 0\n"
              "srv:/x /srv/share nfs4 rw 0 0\n");
    // The home folder is passed in so that the expected list does not depend on $HOME.
    LinuxFileSystem files((temp.Path() / "mounts").string(), (temp.Path() / "home").string());
    std::vector<DriveInfo> drives;
    ASSERT_TRUE(files.ListDrives(drives));
    // Six rows give four drives: proc and tmpfs are dropped, the doubled /srv/share counts once,
    // and home is added although the table has no row for it. Root comes first even though the
    // proc row precedes it.
    ASSERT_EQ(drives.size(), 4u);
    EXPECT_EQ(drives[0].root, u"/");
    EXPECT_EQ(drives[0].type, kDriveFixed);
    // The table is made up, but "/" exists on every host, so its space can be read and its total
    // must be above zero.
    EXPECT_TRUE(drives[0].space_known);
    EXPECT_GT(drives[0].total_bytes, 0u);
    EXPECT_GE(drives[0].total_bytes, drives[0].free_bytes);
    EXPECT_EQ(drives[1].root, temp.Phone("home/"));
    EXPECT_EQ(drives[1].type, kDriveFixed);
    EXPECT_TRUE(drives[1].space_known);
    EXPECT_EQ(drives[2].root, u"/media/ann/STICK/");
    EXPECT_EQ(drives[2].type, kDriveRemovable);
    EXPECT_FALSE(drives[2].space_known);  // not mounted here
    EXPECT_EQ(drives[3].root, u"/srv/share/");
    EXPECT_EQ(drives[3].type, kDriveRemote);
}

TEST(LinuxFileSystem, UnreadableMountTableFailsTheDriveList) {
    // A table that cannot be read must fail the call, not shorten the list to the root and home.
    LinuxFileSystem files("/nonexistent/mounts");
    std::vector<DriveInfo> drives;
    EXPECT_FALSE(files.ListDrives(drives));
}

TEST(LinuxFileSystem, FolderListingHasDotsAttributesSizesAndTimes) {
    TempFolder temp;
    fs::create_directory(temp.Path() / "sub");
    WriteFile(temp.Path() / "a.txt", "hello");
    WriteFile(temp.Path() / ".hidden", "x");
    WriteFile(temp.Path() / "ro.txt", "abc");
    // fs::permissions replaces the whole mode by default, so this leaves 0400 with no write bit
    // for anyone.
    fs::permissions(temp.Path() / "ro.txt", fs::perms::owner_read);
    LinuxFileSystem files;
    std::vector<FolderEntry> entries;
    // The phone joins names with '\'.
    ASSERT_TRUE(files.ListFolder(temp.Phone() + u"\\", entries));
    // A missing name records a failure and yields a default entry, so the checks that follow can
    // go on without dereferencing end().
    auto find = [&](const std::u16string& name) {
        auto it = std::find_if(entries.begin(), entries.end(),
                               [&](const FolderEntry& e) { return e.name == name; });
        EXPECT_NE(it, entries.end()) << Utf16ToUtf8(name);
        return it == entries.end() ? FolderEntry{} : *it;
    };
    // Six entries: ".", "..", "sub", "a.txt", ".hidden" and "ro.txt".
    EXPECT_EQ(entries.size(), 6u);
    // The dot entries are masked, so other bits may be set on them; "sub" below must carry the
    // folder bit and nothing else.
    EXPECT_EQ(find(u".").attributes & kAttributeFolder, kAttributeFolder);
    EXPECT_EQ(find(u"..").attributes & kAttributeFolder, kAttributeFolder);
    EXPECT_EQ(find(u"sub").attributes, kAttributeFolder);
    EXPECT_EQ(find(u"sub").size, 0u);
    FolderEntry a = find(u"a.txt");
    // Compared whole, not masked: the normal attribute stands for a file with no others, and the
    // hidden and read-only files below must not carry it as well.
    EXPECT_EQ(a.attributes, kAttributeNormal);
    EXPECT_EQ(a.size, 5u);
    const int64_t now = time(nullptr);
    // Times are in seconds since 1970, the unit of time(). The minute of leeway allows for a slow
    // run.
    EXPECT_NEAR(static_cast<double>(a.write_time), static_cast<double>(now), 60);
    EXPECT_NEAR(static_cast<double>(a.access_time), static_cast<double>(now), 60);
    EXPECT_NEAR(static_cast<double>(a.creation_time), static_cast<double>(now), 60);
    EXPECT_EQ(find(u".hidden").attributes, kAttributeHidden);
    EXPECT_EQ(find(u"ro.txt").attributes, kAttributeReadOnly);

    entries.clear();
    EXPECT_FALSE(files.ListFolder(temp.Phone("missing"), entries));
    // A path that exists but is a plain file must fail just as a missing one does.
    EXPECT_FALSE(files.ListFolder(temp.Phone("a.txt"), entries));
}

TEST(LinuxFileSystem, SparseFileOfFiveGibibytesReportsItsSize) {
    TempFolder temp;
    fs::path big = temp.Path() / "big.bin";
    WriteFile(big, "");
    // Growing the file this way leaves a hole, so file systems with sparse files need hardly any
    // disk space. 5 GiB is 5368709120 bytes, above the 32-bit limit of 4294967295; a size cut to
    // 32 bits would show up as 1 GiB.
    fs::resize_file(big, 5ull << 30);
    LinuxFileSystem files;
    auto reader = files.OpenForReading(temp.Phone("big.bin"));
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->Size(), 5ull << 30);
    uint8_t buffer[16];
    EXPECT_EQ(reader->Read(buffer, sizeof buffer), 16);
    EXPECT_EQ(files.OpenForReading(temp.Phone()), nullptr);  // a folder
    EXPECT_EQ(files.OpenForReading(temp.Phone("missing")), nullptr);
}

TEST(LinuxFileSystem, DeleteRemovesFoldersWithTheirContentButNeverARoot) {
    TempFolder temp;
    fs::create_directories(temp.Path() / "tree" / "deeper");
    WriteFile(temp.Path() / "tree" / "deeper" / "f", "1");
    WriteFile(temp.Path() / "lone", "2");
    LinuxFileSystem files;
    EXPECT_TRUE(files.DeleteTree(temp.Phone("tree")));
    EXPECT_FALSE(fs::exists(temp.Path() / "tree"));
    EXPECT_TRUE(files.DeleteTree(temp.Phone("lone")));
    EXPECT_FALSE(fs::exists(temp.Path() / "lone"));
    // Deleting what is not there counts as a failure, not as work already done.
    EXPECT_FALSE(files.DeleteTree(temp.Phone("lone")));  // gone already
    EXPECT_FALSE(files.DeleteTree(u"/"));
    EXPECT_FALSE(files.DeleteTree(u"\\"));
    // Taken lexically, "/tmp/.." is "/", so a root must be recognised after the dots are resolved,
    // not by comparing the text as given.
    EXPECT_FALSE(files.DeleteTree(u"/tmp/.."));
    EXPECT_FALSE(files.DeleteTree(u""));
    EXPECT_FALSE(files.DeleteTree(u"."));
}

TEST(LinuxFileSystem, OnlyRegularFilesOpenAndNoneBlocks) {
    TempFolder temp;
    ASSERT_EQ(mkfifo((temp.Path() / "pipe").c_str(), 0600), 0);
    WriteFile(temp.Path() / "plain", "plain");
    LinuxFileSystem files;
    for (std::u16string path : {temp.Phone("pipe"), temp.Phone(), std::u16string(u"/dev/null")}) {
        // A pipe with no writer would hold a blocking open for ever; the writer opened
        // after the time-out frees it.
        auto opened = std::async(std::launch::async, [&] { return files.OpenForReading(path); });
        if (opened.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            ADD_FAILURE() << "the open of " << Utf16ToUtf8(path) << " blocks";
            close(open((temp.Path() / "pipe").c_str(), O_WRONLY));
        }
        EXPECT_EQ(opened.get(), nullptr) << Utf16ToUtf8(path);
    }
    auto plain = files.OpenForReading(temp.Phone("plain"));
    // A regular file in the same folder still opens, so the refusals above are due to the kind of
    // file. The read returns the 5 bytes there are, not the 16 asked for.
    ASSERT_NE(plain, nullptr);
    uint8_t buffer[16];
    EXPECT_EQ(plain->Read(buffer, sizeof buffer), 5);
}

TEST(LinuxFileSystem, DeleteAndRenameActOnThePathAsWrittenNeverThroughALink) {
    TempFolder temp;
    fs::create_directories(temp.Path() / "target" / "sub");
    WriteFile(temp.Path() / "target" / "kept", "kept");
    fs::create_directory(temp.Path() / "a");
    fs::create_directory_symlink(temp.Path() / "target", temp.Path() / "link");
    // Followed through this link, "a/into/.." would be "target"; taken lexically it is "a". The
    // rename below can therefore tell the two readings apart by which folder moves.
    fs::create_directory_symlink(temp.Path() / "target" / "sub", temp.Path() / "a" / "into");
    LinuxFileSystem files;
    // A trailing separator names the link, not the folder it points to.
    EXPECT_TRUE(files.DeleteTree(temp.Phone("link") + u"/"));
    // symlink_status looks at the link itself. Plain fs::exists(path) would follow it, and could
    // not tell a deleted link from a dangling one.
    EXPECT_FALSE(fs::exists(fs::symlink_status(temp.Path() / "link")));
    EXPECT_TRUE(fs::exists(temp.Path() / "target" / "kept"));
    // ".." takes back the name before it, as the phone wrote it.
    EXPECT_TRUE(files.Rename(temp.Phone("a/into/.."), temp.Phone("b")));
    EXPECT_TRUE(fs::exists(fs::symlink_status(temp.Path() / "b" / "into")));
    EXPECT_TRUE(fs::exists(temp.Path() / "target" / "sub"));
}

TEST(LinuxFileSystem, RelativePathsAreNeitherDeletedNorRenamed) {
    TempFolder temp;
    fs::create_directories(temp.Path() / "work");
    WriteFile(temp.Path() / "work" / "victim", "v");
    WriteFile(temp.Path() / "sibling", "s");
    // The working folder belongs to the whole process, so it is saved here and put back before the
    // files are checked. The checks in between are EXPECTs, as a failing ASSERT would return early
    // and skip the restore.
    const fs::path before = fs::current_path();
    fs::current_path(temp.Path() / "work");
    LinuxFileSystem files;
    // They would name what lies about the host's working folder, which no phone knows.
    EXPECT_FALSE(files.DeleteTree(u".."));
    EXPECT_FALSE(files.DeleteTree(u"victim"));
    EXPECT_FALSE(files.Rename(u"victim", temp.Phone("moved")));
    // One relative side is enough to refuse a rename, whichever side it is.
    EXPECT_FALSE(files.Rename(temp.Phone("sibling"), u"here"));
    fs::current_path(before);
    EXPECT_TRUE(fs::exists(temp.Path() / "work" / "victim"));
    EXPECT_TRUE(fs::exists(temp.Path() / "sibling"));
}

TEST(LinuxFileSystem, RenameMovesButNeverReplaces) {
    TempFolder temp;
    fs::create_directory(temp.Path() / "dest");
    WriteFile(temp.Path() / "one", "1");
    WriteFile(temp.Path() / "two", "2");
    LinuxFileSystem files;
    EXPECT_TRUE(files.Rename(temp.Phone("one"), temp.Phone("dest\\uno")));
    EXPECT_TRUE(fs::exists(temp.Path() / "dest" / "uno"));
    EXPECT_FALSE(fs::exists(temp.Path() / "one"));
    EXPECT_FALSE(files.Rename(temp.Phone("two"), temp.Phone("dest/uno")));
    std::ifstream kept(temp.Path() / "dest" / "uno");
    // The content "1" shows that the refused rename left the earlier file in place; an overwrite
    // would have left "2".
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "1");
    EXPECT_FALSE(files.Rename(temp.Phone("missing"), temp.Phone("x")));
    EXPECT_FALSE(files.Rename(temp.Phone("two"), u""));
}

}  // namespace
}  // namespace quivan
