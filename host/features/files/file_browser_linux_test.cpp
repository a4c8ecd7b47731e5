/*
 * Checks how a FileBrowser answers the phone's file commands, and how listing records are laid out
 * byte by byte. Most tests share a fixture with an in-memory file system, a browser over it and a
 * link that records what is sent: a test builds a request packet, calls one browser method, then
 * compares the recorded sends and what is left in the file system. The return value is a separate
 * matter from the reply: true keeps the channel going even after a refused request, false ends it.
 * Sends pile up in the link, so tests clear it between requests or look only at the last send.
 */
#include "host/features/files/file_browser.h"

#include <gtest/gtest.h>
#if defined(__linux__)
#include <stdlib.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <fstream>

#include "base/utf16.h"
#include "host/features/channel/feature_test_support.h"
#include "platform/fake/fake_file_system.h"
#if defined(__linux__)
#include "platform/linux/linux_file_system.h"
#include "testing/temp_folder.h"
#endif

namespace quivan {
namespace {

// Spells a word high byte first, as the record fields and size words are sent: 0x123 becomes 00 00
// 01 23.
std::vector<uint8_t> Be32(uint32_t value) {
    return {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
            static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
}

// The name field: UTF-16LE units, then zeros to the end of the 548-byte record.
std::vector<uint8_t> NameField(std::u16string_view name) {
    std::vector<uint8_t> field;
    AppendUnits(field, name, false);
    // Seven words, 28 bytes, stand before the name, so 520 bytes (260 units) complete the 548-byte
    // record. A longer name would be cut here without a zero unit, so expected names must stay
    // below 260 units.
    field.resize(520, 0);
    return field;
}

std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST(ListingRecord, EntryRecordFieldByField) {
    FolderEntry entry;
    // The accented letter takes a whole unit, sent as E9 00: names are little-endian while the
    // words before them are big-endian.
    entry.name = u"Report \u00e9.txt";
    entry.attributes = kAttributeReadOnly | kAttributeHidden;
    // The three times differ by 100 seconds, so that two swapped fields cannot pass unnoticed.
    entry.creation_time = 1700000000;
    entry.access_time = 1700000100;
    entry.write_time = 1700000200;
    // A size that needs both words: it splits into 0x123 and 0x456789AB, which shows up swapped
    // halves as well as a lost high part.
    entry.size = 0x123456789ABull;
    ListingRecord record = MakeEntryRecord(entry);
    std::vector<uint8_t> expected = Concat({
        Be32(0),           // kind: folder entry
        Be32(0x03),        // attributes
        Be32(1700000000),  // creation time
        Be32(1700000100),  // last access
        Be32(1700000200),  // last write
        Be32(0x123),       // size, high word
        Be32(0x456789AB),  // size, low word
        NameField(u"Report \u00e9.txt"),
    });
    EXPECT_EQ(std::vector<uint8_t>(record.begin(), record.end()), expected);
}

TEST(ListingRecord, DriveRecordFieldByField) {
    DriveInfo drive;
    drive.root = u"/home/ann/";
    drive.type = kDriveFixed;
    drive.space_known = true;
    drive.free_bytes = 1536ull * 1048576 + 1000;  // the fraction of a MiB is dropped
    drive.total_bytes = 5000ull * 1048576;
    ListingRecord record = MakeDriveRecord(drive);
    std::vector<uint8_t> expected = Concat({
        Be32(1),
        Be32(3),
        Be32(0),
        Be32(0),
        Be32(0),  // kind, type, three zero words
        Be32(1536),
        Be32(5000),  // free and total MiB
        NameField(u"/home/ann/"),
    });
    EXPECT_EQ(std::vector<uint8_t>(record.begin(), record.end()), expected);

    // The byte counts stay set in the drive info. Only the flag changes, and bytes 20 to 27, the
    // free and total words, must then be zero.
    drive.space_known = false;
    record = MakeDriveRecord(drive);
    EXPECT_EQ(std::vector<uint8_t>(record.begin() + 20, record.begin() + 28),
              std::vector<uint8_t>(8, 0));
}

TEST(ListingRecord, LongNamesKeepTheirTerminator) {
    FolderEntry entry;
    // 300 units do not fit the 260-unit field. Unit 258, at byte 544, is the last one kept, and
    // unit 259, at bytes 546 and 547, must stay zero, so a name is cut to 259 units.
    entry.name = std::u16string(300, u'n');
    ListingRecord record = MakeEntryRecord(entry);
    EXPECT_EQ(record[28 + 2 * 258], 'n');
    EXPECT_EQ(record[28 + 2 * 259], 0);
    EXPECT_EQ(record[28 + 2 * 259 + 1], 0);
}

class FileBrowserTest : public ::testing::Test {
protected:
    void SetUp() override {
        // 10 GiB free and 100 GiB in all, which a drive record shows as 10240 and 102400 MiB.
        files.AddDrive({u"C:\\", kDriveFixed, true, 10ull << 30, 100ull << 30});
        files.AddDrive({u"D:\\", kDriveCdRom, false, 0, 0});
        files.AddFolder(u"C:\\Users\\ann");
        files.AddFile(u"C:\\Users\\notes.txt", {'h', 'i'});
    }

    // Sends of a listing: the count, then one send per record.
    std::vector<ListingRecord> Listing() {
        std::vector<ListingRecord> records;
        // The ASSERT macros return without a value and so cannot be used in a function that
        // returns one. EXPECT with an early return keeps sends[0] from being read when nothing was
        // sent.
        EXPECT_FALSE(link.sends.empty());
        if (link.sends.empty())
            return records;
        EXPECT_EQ(link.sends[0].size(), 4u);
        uint32_t count = ReadBE32(link.sends[0].data());
        // The announced count must match the records that follow: a count of 4 makes 5 sends.
        EXPECT_EQ(link.sends.size(), count + 1);
        for (size_t i = 1; i < link.sends.size(); ++i) {
            EXPECT_EQ(link.sends[i].size(), kListingRecordSize);
            ListingRecord record{};
            // The copy is held to the smaller of the two sizes, so a send of the wrong length
            // fails the check above without running past either buffer. After a short one the rest
            // of the record stays zero.
            std::copy_n(link.sends[i].begin(), std::min(link.sends[i].size(), kListingRecordSize),
                        record.begin());
            records.push_back(record);
        }
        return records;
    }

    // A file command, by its first byte.
    bool Serve(const std::vector<uint8_t>& request) {
        CommandPacket packet = MakePacket(request);
        // The request must hold at least one byte. Rename is the default branch, so a code other
        // than 0, 1 or 2 lands there.
        switch (request[0]) {
            case 0:
                return browser.List(packet, link);
            case 1:
                return browser.Fetch(packet, link);
            case 2:
                return browser.Delete(packet, link);
            default:
                return browser.Rename(packet, link);
        }
    }

    static std::u16string NameOf(const ListingRecord& record) {
        // Passing c_str() ends the name at its first zero unit, so the padding of the field does
        // not take part in comparisons.
        return Utf16LeBytesToString(record.data() + 28, 520).c_str();
    }

    // The browser is built from the file system, so files must be declared before it: members are
    // initialized in this order and destroyed in the reverse one.
    FakeFileSystem files;
    FileBrowser browser{files};
    RecordingLink link;
};

// A path of one backslash asks for the drives instead of a folder, and they are listed in the
// order they were added. A drive record carries its type at byte 4 and the free and total MiB at
// bytes 20 and 24.
TEST_F(FileBrowserTest, BackslashListsTheDrivesWithTheirRoots) {
    ASSERT_TRUE(browser.List(MakePacket(ListRequest(u"\\")), link));
    auto records = Listing();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(ReadBE32(records[0].data()), 1u);
    EXPECT_EQ(ReadBE32(records[0].data() + 4), kDriveFixed);
    EXPECT_EQ(ReadBE32(records[0].data() + 20), 10240u);
    EXPECT_EQ(ReadBE32(records[0].data() + 24), 102400u);
    EXPECT_EQ(NameOf(records[0]), u"C:\\");
    EXPECT_EQ(ReadBE32(records[1].data() + 4), kDriveCdRom);
    EXPECT_EQ(NameOf(records[1]), u"D:\\");
}

TEST_F(FileBrowserTest, FolderListingWithOrWithoutTrailingSeparatorIncludesTheDots) {
    for (std::u16string path : {u"C:\\Users", u"C:\\Users\\"}) {
        // Without this the second round would still find the first listing at sends[0].
        link.sends.clear();
        ASSERT_TRUE(browser.List(MakePacket(ListRequest(path)), link));
        auto records = Listing();
        // Two dot entries, then the folder and the file that the fixture put in Users.
        ASSERT_EQ(records.size(), 4u);
        EXPECT_EQ(NameOf(records[0]), u".");
        EXPECT_EQ(NameOf(records[1]), u"..");
        EXPECT_EQ(NameOf(records[2]), u"ann");
        EXPECT_EQ(ReadBE32(records[2].data() + 4), kAttributeFolder);
        EXPECT_EQ(NameOf(records[3]), u"notes.txt");
        // Byte 24 is the low word of the size: the file holds the two bytes of "hi".
        EXPECT_EQ(ReadBE32(records[3].data() + 24), 2u);
    }
}

// Whatever keeps a folder from being listed, the reply is a lone count of zero and the channel
// goes on. The phone gets no reason.
TEST_F(FileBrowserTest, EmptyListings) {
    struct Case {
        const char* what;
        std::vector<uint8_t> request;
    };
    // The long path is 3 units for the drive and 256 more, 259 in all, one above what a listing
    // takes.
    std::vector<Case> cases = {
        {"a zero placeholder unit names no path", ListRequest(u"C:\\Users", u'\0')},
        {"a path of 259 units", ListRequest(u"C:\\" + std::u16string(256, u'x'))},
        {"a folder that does not exist", ListRequest(u"C:\\Nowhere")},
        {"a file is not a folder", ListRequest(u"C:\\Users\\notes.txt")},
        {"an empty path", ListRequest(u"")},
    };
    for (const auto& c : cases) {
        link.sends.clear();
        ASSERT_TRUE(browser.List(MakePacket(c.request), link)) << c.what;
        ASSERT_EQ(link.sends.size(), 1u) << c.what;
        EXPECT_EQ(link.sends[0], Be32(0)) << c.what;
    }
    // A path of 258 units still lists (here: nothing, as it does not exist, but it is
    // looked up).
    files.AddFolder(u"C:\\" + std::u16string(255, u'y'));
    link.sends.clear();
    ASSERT_TRUE(browser.List(MakePacket(ListRequest(u"C:\\" + std::u16string(255, u'y'))), link));
    // The folder is empty, so the two records are its dots. A refused path would have given no
    // record at all.
    EXPECT_EQ(Listing().size(), 2u);

    // A drive list that cannot be read is answered like a missing folder, with a count of zero.
    files.FailDriveList(true);
    link.sends.clear();
    ASSERT_TRUE(browser.List(MakePacket(ListRequest(u"\\")), link));
    EXPECT_EQ(link.sends[0], Be32(0));
}

// Sends are numbered from 0, so the third one fails. It carries the second of the four records,
// and List must report it by returning false.
TEST_F(FileBrowserTest, AFailedRecordSendEndsTheChannel) {
    link.fail_from = 2;  // the count and the first record go out
    EXPECT_FALSE(browser.List(MakePacket(ListRequest(u"C:\\Users")), link));
}

TEST_F(FileBrowserTest, FetchSendsTheSizeWordsThenPiecesOfTenKibibytes) {
    std::vector<uint8_t> content(25000);
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<uint8_t>(i * 7);
    files.AddFile(u"C:\\big.bin", content);
    ASSERT_TRUE(browser.Fetch(MakePacket(PathRequest(1, u"C:\\big.bin")), link));
    ASSERT_EQ(link.sends.size(), 4u);
    // The size goes out as two big-endian words, the low one first: 25000, then 0. The pieces
    // follow without headers of their own, as 10240 + 10240 + 4520 bytes.
    EXPECT_EQ(link.sends[0], Concat({Be32(25000), Be32(0)}));
    EXPECT_EQ(link.sends[1].size(), 10240u);
    EXPECT_EQ(link.sends[2].size(), 10240u);
    EXPECT_EQ(link.sends[3].size(), 4520u);
    std::vector<uint8_t> all = link.Bytes();
    // The first 8 bytes are the size words. What follows must be the file itself.
    EXPECT_EQ(std::vector<uint8_t>(all.begin() + 8, all.end()), content);

    link.sends.clear();
    // A file of exactly one piece must not be followed by an empty send, so there are two sends:
    // the size and the piece.
    files.AddFile(u"C:\\exact.bin", std::vector<uint8_t>(10240, 1));
    ASSERT_TRUE(browser.Fetch(MakePacket(PathRequest(1, u"C:\\exact.bin")), link));
    ASSERT_EQ(link.sends.size(), 2u);
    EXPECT_EQ(link.sends[1].size(), 10240u);
}

// A missing file, a folder and an empty path get the same 8 zero bytes as an empty file, and in
// each case the channel goes on.
TEST_F(FileBrowserTest, FetchOfAnEmptyOrMissingFileSendsSizeZeroOnly) {
    files.AddFile(u"C:\\empty", {});
    for (std::u16string path : {u"C:\\empty", u"C:\\missing", u"C:\\Users", u""}) {
        link.sends.clear();
        ASSERT_TRUE(browser.Fetch(MakePacket(PathRequest(1, path)), link));
        ASSERT_EQ(link.sends.size(), 1u);
        EXPECT_EQ(link.sends[0], std::vector<uint8_t>(8, 0));
    }
}

#if defined(__linux__)
TEST(FileBrowserOnLinux, FiveGibibyteSparseFileHasLowWordFirstAndEndsOnAFailedSend) {
    const testing::TempFolder temp{"quivan-fetch"};
    const std::filesystem::path folder = temp.Path();
    std::filesystem::path file = folder / "five.bin";
    // resize_file needs a file that exists, so an empty one is created and closed first. Growing
    // it writes no data, and the added bytes read as zeros.
    std::ofstream(file).close();
    std::filesystem::resize_file(file, 5ull << 30);

    LinuxFileSystem files;
    FileBrowser browser(files);
    RecordingLink link;
    link.fail_from = 2;  // the size and one piece, then the phone is gone
    // The phone joins with '\'.
    std::u16string path = Utf8ToUtf16(folder.string()) + u"\\five.bin";
    // The path mixes '/' from the folder with '\' before the name. It is found only if the file
    // system takes both as separators.
    EXPECT_FALSE(browser.Fetch(MakePacket(PathRequest(1, path)), link));
    ASSERT_EQ(link.sends.size(), 2u);
    // 5 GiB is 4 GiB + 1 GiB: the low word is 2^30 and the high word 1.
    EXPECT_EQ(link.sends[0], Concat({Be32(1u << 30), Be32(1)}));
    EXPECT_EQ(link.sends[1], std::vector<uint8_t>(10240, 0));
    // Fetch must stop at the first failed send and not go on trying with the rest of the 5 GiB.
    EXPECT_EQ(link.failed, 1);
}
#endif

// Delete answers with one status byte: 3 when the path was removed, 4 when it was not. A folder
// goes with its whole tree, while its neighbours stay.
TEST_F(FileBrowserTest, DeleteRemovesAFolderWithEverythingInIt) {
    files.AddFile(u"C:\\Users\\ann\\deep\\f.txt", {'x'});
    ASSERT_TRUE(browser.Delete(MakePacket(PathRequest(2, u"C:\\Users\\ann")), link));
    EXPECT_EQ(link.sends.back(), std::vector<uint8_t>{3});
    EXPECT_FALSE(files.Exists(u"C:\\Users\\ann\\deep\\f.txt"));
    EXPECT_FALSE(files.Exists(u"C:\\Users\\ann"));
    EXPECT_TRUE(files.Exists(u"C:\\Users\\notes.txt"));
    // The same request again now names a missing folder: status 4, but still true, as a failed
    // delete does not end the channel.
    ASSERT_TRUE(browser.Delete(MakePacket(PathRequest(2, u"C:\\Users\\ann")), link));
    EXPECT_EQ(link.sends.back(), std::vector<uint8_t>{4});
    ASSERT_TRUE(browser.Delete(MakePacket(PathRequest(2, u"")), link));
    EXPECT_EQ(link.sends.back(), std::vector<uint8_t>{4});
}

// Rename uses the same status bytes as delete and may move a file into another folder, as the
// first request does.
TEST_F(FileBrowserTest, RenameAndItsFailures) {
    ASSERT_TRUE(browser.Rename(
        MakePacket(RenameRequest(u"C:\\Users\\notes.txt", u"C:\\Users\\ann\\moved.txt")), link));
    EXPECT_EQ(link.sends.back(), std::vector<uint8_t>{3});
    EXPECT_TRUE(files.Exists(u"C:\\Users\\ann\\moved.txt"));
    EXPECT_FALSE(files.Exists(u"C:\\Users\\notes.txt"));

    files.AddFile(u"C:\\a", {'a'});
    files.AddFile(u"C:\\b", {'b'});
    struct Case {
        const char* what;
        std::vector<uint8_t> request;
    };
    std::vector<Case> cases = {
        {"an empty target", RenameRequest(u"C:\\a", u"")},
        {"a zero placeholder gives an empty target", RenameRequest(u"C:\\a", u"C:\\c", u'\0')},
        {"an existing target is never replaced", RenameRequest(u"C:\\a", u"C:\\b")},
        {"a missing source", RenameRequest(u"C:\\zz", u"C:\\c")},
        {"an empty source", RenameRequest(u"", u"C:\\c")},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(browser.Rename(MakePacket(c.request), link)) << c.what;
        EXPECT_EQ(link.sends.back(), std::vector<uint8_t>{4}) << c.what;
    }
    // The refused requests must leave no trace: the source is still there, and the target that
    // three of them aimed at was not created.
    EXPECT_TRUE(files.Exists(u"C:\\a"));
    EXPECT_FALSE(files.Exists(u"C:\\c"));

    // A source with no terminator inside the packet names no target at all.
    std::vector<uint8_t> endless = {5, 0, 0};
    AppendUnits(endless, std::u16string(600, u'q'), false);
    ASSERT_TRUE(browser.Rename(MakePacket(endless), link));
    EXPECT_EQ(link.sends.back(), std::vector<uint8_t>{4});
}

// A path that is too long must be refused and not cut, since the cut path may name something else.
// The files are laid out so that cutting at 260 units would hit an existing folder or create a
// name that is checked for.
TEST_F(FileBrowserTest, APathWithNoTerminatorWithinTheUnitsReadIsRefusedAndTouchesNothing) {
    // A folder whose path is 260 units, the longest that delete and rename take.
    const std::u16string longest = u"C:\\" + std::u16string(257, u'd');
    files.AddFile(longest + u"\\keep.txt", {'k'});
    files.AddFile(longest + u"\\victim.txt", {'v'});
    // A file whose path fills a fetch request to its last byte.
    const std::u16string endless = u"C:\\" + std::u16string(507, u'f');
    files.AddFile(endless, {'f'});
    // 9 + 251 units, 260 in all. The 300-unit target below is this name with 40 more, so a rename
    // that cut it would create exactly this file.
    const std::u16string cut_target = u"C:\\Users\\" + std::u16string(251, u'n');
    struct Case {
        const char* what;
        std::vector<uint8_t> request;
        std::vector<uint8_t> reply;
    };
    const std::vector<Case> cases = {
        {"delete, 271 units", PathRequest(2, longest + u"\\victim.txt"), {4}},
        {"rename, a source of 271 units",
         RenameRequest(longest + u"\\victim.txt", u"C:\\moved"),
         {4}},
        {"rename, a target of 300 units",
         RenameRequest(u"C:\\Users\\notes.txt", cut_target + std::u16string(40, u'n')),
         {4}},
        {"fetch, no terminator in the packet", PathRequest(1, endless), std::vector<uint8_t>(8)},
        {"list, no terminator in the packet", ListRequest(u"C:\\" + std::u16string(600, u'l')),
         Be32(0)},
    };
    for (const auto& c : cases) {
        link.sends.clear();
        // Clears away what a wrong rename may have left, so that one failing case does not make
        // the later ones fail too.
        files.DeleteTree(u"C:\\moved");
        ASSERT_TRUE(Serve(c.request)) << c.what;
        EXPECT_EQ(link.Bytes(), c.reply) << c.what;
        EXPECT_TRUE(files.Exists(longest + u"\\keep.txt")) << c.what;
        EXPECT_TRUE(files.Exists(longest + u"\\victim.txt")) << c.what;
        EXPECT_FALSE(files.Exists(u"C:\\moved")) << c.what;
        EXPECT_TRUE(files.Exists(u"C:\\Users\\notes.txt")) << c.what;
        EXPECT_FALSE(files.Exists(cut_target)) << c.what;
    }

    // Paths of 260 units are taken whole.
    ASSERT_TRUE(
        browser.Rename(MakePacket(RenameRequest(u"C:\\Users\\notes.txt", cut_target)), link));
    EXPECT_EQ(link.sends.back(), std::vector<uint8_t>{3});
    // The name that was just the target now serves as the source, so the limit of 260 units is
    // tried on both sides of a rename.
    ASSERT_TRUE(browser.Rename(MakePacket(RenameRequest(cut_target, u"C:\\notes.txt")), link));
    EXPECT_EQ(link.sends.back(), std::vector<uint8_t>{3});
    ASSERT_TRUE(browser.Delete(MakePacket(PathRequest(2, longest)), link));
    EXPECT_EQ(link.sends.back(), std::vector<uint8_t>{3});
    EXPECT_FALSE(files.Exists(longest + u"\\keep.txt"));
}

TEST_F(FileBrowserTest, FetchSendsExactlyTheAnnouncedSize) {
    std::vector<uint8_t> content(30000);
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<uint8_t>(i * 13 + 1);
    // size is what the file claims when it is opened, readable how many bytes can be read from it.
    // Setting them apart imitates a file that changed in between.
    auto node = [&](uint64_t size, uint64_t readable) {
        FakeFileSystem::Node made;
        made.content.assign(content.begin(), content.begin() + static_cast<long>(readable));
        made.size = size;
        made.readable = readable;
        return made;
    };
    // The high word is fixed at zero, so this suits announced sizes below 4 GiB only.
    auto expected = [&](uint64_t announced, size_t count) {
        std::vector<uint8_t> bytes = Concat({Be32(static_cast<uint32_t>(announced)), Be32(0)});
        bytes.insert(bytes.end(), content.begin(), content.begin() + static_cast<long>(count));
        return bytes;
    };
    // A file that grew after it was opened: the rest is not sent, the channel goes on.
    files.AddNode(u"C:\\grew", node(15000, 30000));
    // 15000 bytes go out as 10240 + 4760: the last piece is limited by the announced size, not by
    // what the file could still give.
    EXPECT_TRUE(browser.Fetch(MakePacket(PathRequest(1, u"C:\\grew")), link));
    EXPECT_EQ(link.Bytes(), expected(15000, 15000));
    // A file that shrank: what there is goes out, nothing is made up, the channel ends.
    link.sends.clear();
    files.AddNode(u"C:\\shrank", node(25000, 12000));
    // 13000 of the announced bytes are missing. The phone would count whatever came next as file
    // content, so the channel has to end.
    EXPECT_FALSE(browser.Fetch(MakePacket(PathRequest(1, u"C:\\shrank")), link));
    EXPECT_EQ(link.Bytes(), expected(25000, 12000));
}

TEST_F(FileBrowserTest, DrivesAndFoldersHoldingADriveAreNeitherDeletedNorRenamed) {
    // A drive whose root lies inside a folder of another drive, so Users now holds a drive as well
    // as plain files.
    files.AddDrive({u"C:\\Users\\ann\\", kDriveFixed, true, 1ull << 30, 2ull << 30});
    files.AddFile(u"C:\\Users\\ann\\keep.txt", {'k'});
    files.AddFile(u"C:\\Users\\ann\\sub\\f", {'f'});
    files.AddFolder(u"C:\\Users\\annex");
    // The first six spell the drive at ann in different ways, the next two name Users, which holds
    // it, then come three forms of the root of C: and last the root of D:. Separators, '.' and
    // '..' must be resolved before a path is compared with the drive roots.
    const std::u16string refused[] = {
        u"C:\\Users\\ann",
        u"C:\\Users\\ann\\",
        u"C:/Users/ann/",
        u"C:\\Users\\\\ann\\\\",
        u"C:\\Users\\.\\ann",
        u"C:\\Users\\ann\\sub\\..",
        u"C:\\Users",
        u"C:\\Users\\..\\Users\\",
        u"C:\\",
        u"C:",
        u"C:\\..",
        u"D:\\",
    };
    for (const auto& path : refused) {
        ASSERT_TRUE(browser.Delete(MakePacket(PathRequest(2, path)), link));
        EXPECT_EQ(link.sends.back(), std::vector<uint8_t>{4}) << Utf16ToUtf8(path);
        ASSERT_TRUE(browser.Rename(MakePacket(RenameRequest(path, u"C:\\elsewhere")), link));
        EXPECT_EQ(link.sends.back(), std::vector<uint8_t>{4}) << Utf16ToUtf8(path);
    }
    EXPECT_TRUE(files.Exists(u"C:\\Users\\ann\\keep.txt"));
    EXPECT_TRUE(files.Exists(u"C:\\Users\\ann\\sub\\f"));
    EXPECT_FALSE(files.Exists(u"C:\\elsewhere"));

    // What a drive holds, and a name that merely starts like one, are served.
    ASSERT_TRUE(browser.Delete(MakePacket(PathRequest(2, u"C:\\Users\\ann\\sub")), link));
    EXPECT_EQ(link.sends.back(), std::vector<uint8_t>{3});
    // The name annex begins with ann but is no drive. A comparison by prefix has to end at a
    // separator, or this rename would be refused.
    ASSERT_TRUE(
        browser.Rename(MakePacket(RenameRequest(u"C:\\Users\\annex", u"C:\\Users\\annex2")), link));
    EXPECT_EQ(link.sends.back(), std::vector<uint8_t>{3});
    // Without the drive list nothing tells a drive apart: nothing is touched.
    files.FailDriveList(true);
    ASSERT_TRUE(browser.Delete(MakePacket(PathRequest(2, u"C:\\Users\\annex2")), link));
    EXPECT_EQ(link.sends.back(), std::vector<uint8_t>{4});
    EXPECT_TRUE(files.Exists(u"C:\\Users\\annex2"));
}

TEST_F(FileBrowserTest, AFailedStatusSendEndsTheChannel) {
    // Even the first send fails. Delete has a success to report here and Rename, with a missing
    // source, a failure: the lost reply ends the channel either way.
    link.fail_from = 0;
    EXPECT_FALSE(browser.Delete(MakePacket(PathRequest(2, u"C:\\Users\\ann")), link));
    EXPECT_FALSE(browser.Rename(MakePacket(RenameRequest(u"C:\\x", u"C:\\y")), link));
    EXPECT_FALSE(browser.Fetch(MakePacket(PathRequest(1, u"C:\\Users\\notes.txt")), link));
}

}  // namespace
}  // namespace quivan
