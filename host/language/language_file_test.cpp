/*
 * Tests the language texts against real files on disk. Apart from the pure file-name choice, the
 * tests build a temporary program directory, write exact UTF-16LE bytes under its lang folder,
 * load one file by UI language id and compare the texts looked up. A fake message box records what
 * a load shows, so a test can demand the exact message or none at all. A load has to come before
 * the lookups, which read only the content it kept.
 */
#include "host/language/language_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "platform/fake/fake_message_box.h"
#include "testing/temp_folder.h"

namespace quivan {
namespace {

// A program directory of its own with lang/<name> holding the given bytes.
class LanguageDirectory {
public:
    // Makes lang without a file in it, so a language a test writes nothing for is the missing-file
    // case.
    LanguageDirectory() { std::filesystem::create_directories(root_ / "lang"); }
    const std::filesystem::path& Root() const { return root_; }

    // Replaces a file of the same name, so a test can change the content and load again. The
    // stream is a temporary, closed at the end of the statement and so before a load reads the
    // file. Binary mode keeps CR LF and zero bytes as given.
    void WriteBytes(const char* name, const std::string& bytes) const {
        std::ofstream(root_ / "lang" / name, std::ios::binary) << bytes;
    }
    // Writes the two leading bytes and the text as UTF-16LE.
    void Write(const char* name, std::u16string_view text, std::string leading = "\xFF\xFE") const {
        for (char16_t c : text) {
            leading += static_cast<char>(c & 0xFF);
            leading += static_cast<char>(c >> 8);
        }
        WriteBytes(name, leading);
    }

private:
    testing::TempFolder folder_{"quivan-language"};
    // Initialised from folder_, so it must stay declared after it: members are built in
    // declaration order.
    const std::filesystem::path root_ = folder_.Path();
};

// "lang/en_us.lg is missing!", with the system's own directory separator.
std::u16string MissingMessage(const char* name) {
    std::u16string text = u"lang";
    text += static_cast<char16_t>(std::filesystem::path::preferred_separator);
    // Widening one char at a time is right only for ASCII names, which the callers pass.
    for (const char* c = name; *c; ++c)
        text += static_cast<char16_t>(*c);
    return text + u" is missing!";
}

// 0x0C04 and 0x1004 share their low ten bits with the Chinese ids above them, and 0x8804 differs
// from 0x0804 only in the top bit, so a choice made on part of the id would fail here.
TEST(LanguageFileChoice, FollowsTheUiLanguageIdAsAWholeValue) {
    struct Case {
        uint16_t id;
        const char* file;
    } cases[] = {
        {0x0404, "lang/zh_tw.lg"}, {0x7C04, "lang/zh_tw.lg"}, {0x0804, "lang/zh_cn.lg"},
        {0x0C04, "lang/en_us.lg"}, {0x1004, "lang/en_us.lg"}, {0x0409, "lang/en_us.lg"},
        {0x0407, "lang/en_us.lg"}, {0x0000, "lang/en_us.lg"}, {0x8804, "lang/en_us.lg"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LanguageFileRelativePath(c.id), std::filesystem::path(c.file)) << c.id;
    }
}

TEST(LanguageFile, LookupFollowsTheSubstringSearchAndTheCapacityRule) {
    // The two sides of the usual capacity of 256: 255 is the longest text that fits, 256 the
    // shortest that does not.
    const std::u16string t255(255, u'a');
    const std::u16string t256(256, u'b');
    LanguageDirectory directory;
    // The order of lines matters. The line after IDS_NOEQUALS has an equals sign, so a search for
    // one that ran past the line end would return the Chinese text instead of nothing.
    directory.Write("en_us.lg",
                    u"IDS_NEEDPSW_ENABLEALLOWLIST=Allow list or password\r\n"
                    u"IDS_NEEDPSW=Password\r\n"
                    u"IDS_EQUALS=a = b == c\r\n"
                    u"IDS_FULL=" +
                        t255 +
                        u"\r\n"
                        u"IDS_OVER=" +
                        t256 +
                        u"\r\n"
                        u"IDS_EMPTY=\r\n"
                        u"IDS_NOEQUALS\r\n"
                        u"IDS_CHINESE=\u5173\u95ed\r\n"
                        u"IDS_LAST=no line end");
    LanguageFile texts;
    FakeMessageBox box;
    ASSERT_TRUE(texts.LoadLanguageFile(directory.Root(), 0x0409, box));
    EXPECT_TRUE(box.Messages().empty());

    struct Case {
        const char16_t* key;
        size_t capacity;
        bool found;
        std::u16string text;
        // Tells the two kinds of failure apart: a text that is too long leaves the capacity as
        // given, an absent one sets it to 0. A present but empty text also gives 0, but returns
        // true.
        size_t capacity_after;
    } cases[] = {
        // The longer key stands first, so the shorter one finds its text.
        {u"IDS_NEEDPSW", 256, true, u"Allow list or password", 22},
        {u"IDS_NEEDPSW_ENABLEALLOWLIST", 256, true, u"Allow list or password", 22},
        {u"IDS_EQUALS", 256, true, u"a = b == c", 10},
        {u"IDS_FULL", 256, true, t255, 255},
        {u"IDS_FULL", 255, false, u"", 255},  // at the capacity: left empty
        {u"IDS_OVER", 256, false, u"", 256},
        {u"IDS_OVER", 257, true, t256, 256},
        {u"IDS_EMPTY", 32, true, u"", 0},
        {u"IDS_CHINESE", 32, true, u"\u5173\u95ed", 2},
        {u"IDS_LAST", 256, true, u"no line end", 11},
        {u"IDS_ABSENT", 256, false, u"", 0},
        {u"IDS_NOEQUALS", 256, false, u"", 0},
        {u"ids_equals", 256, false, u"", 0},  // keys are case-sensitive
    };
    for (const auto& c : cases) {
        // Zero-filled, as the lookup adds no terminator, and longer than the longest text here,
        // 256 characters.
        std::u16string destination(1024, u'\0');
        // For a refused or absent text the mark stands at index 0, so a partial copy would show as
        // well.
        destination[c.text.size()] = u'#';  // nothing is written past the text
        // A fresh copy for each case, since the lookup overwrites it.
        size_t capacity = c.capacity;
        EXPECT_EQ(texts.LookupLangText(c.key, destination.data(), capacity), c.found);
        EXPECT_EQ(destination.substr(0, c.text.size()), c.text);
        EXPECT_EQ(destination[c.text.size()], u'#');
        EXPECT_EQ(capacity, c.capacity_after);
        EXPECT_EQ(texts.LangText(c.key, c.capacity), c.text);
    }
}

// The English file is present while the Chinese ones are asked for, so this also shows that a
// missing file is not replaced by the English one.
TEST(LanguageFile, MissingFileNamesItAndAsksTheCallerToQuit) {
    LanguageDirectory directory;
    directory.Write("en_us.lg", u"IDS_HELP=Help\r\n");
    struct Case {
        uint16_t id;
        std::u16string message;
    } cases[] = {
        {0x0804, MissingMessage("zh_cn.lg")},
        {0x7C04, MissingMessage("zh_tw.lg")},
    };
    for (const auto& c : cases) {
        LanguageFile texts;
        FakeMessageBox box;
        EXPECT_FALSE(texts.LoadLanguageFile(directory.Root(), c.id, box));
        EXPECT_EQ(box.Messages(), std::vector<std::u16string>{c.message});
    }
    // Removed, or a folder in its place: missing either way.
    std::filesystem::remove(directory.Root() / "lang" / "en_us.lg");
    // The pass without a folder must run first, as the folder made in the second pass stays. Linux
    // lets a directory be opened for reading and fails only the read, so a check of the open alone
    // could miss it.
    for (bool folder : {false, true}) {
        if (folder)
            std::filesystem::create_directory(directory.Root() / "lang" / "en_us.lg");
        LanguageFile texts;
        FakeMessageBox box;
        EXPECT_FALSE(texts.LoadLanguageFile(directory.Root(), 0x0409, box));
        EXPECT_EQ(box.Messages(), std::vector<std::u16string>{MissingMessage("en_us.lg")});
    }
}

TEST(LanguageFile, LeadingBytesAreSkippedUnexaminedAndAReloadReplacesTheTexts) {
    LanguageDirectory directory;
    // The bytes 3F 3F stand where the byte-order mark would be.
    directory.Write("zh_cn.lg", u"IDS_HELP=\u5e2e\u52a9\r\n", "??");
    directory.Write("zh_tw.lg", u"IDS_HELP=\u8aaa\u660e\r\n");
    LanguageFile texts;
    FakeMessageBox box;
    ASSERT_TRUE(texts.LoadLanguageFile(directory.Root(), 0x0804, box));
    EXPECT_EQ(texts.LangText(u"IDS_HELP"), u"\u5e2e\u52a9");
    ASSERT_TRUE(texts.LoadLanguageFile(directory.Root(), 0x0404, box));
    EXPECT_EQ(texts.LangText(u"IDS_HELP"), u"\u8aaa\u660e");
    // The whole content is compared, so neither the first file's texts nor the leading bytes may
    // remain.
    EXPECT_EQ(texts.Content(), u"IDS_HELP=\u8aaa\u660e\r\n");
}

TEST(LanguageFile, TextsEndAtAZeroCharacterAndShortFilesAreEmpty) {
    LanguageDirectory directory;
    // The explicit length is 9 + 1 + 9 characters; without it the literal would end at the zero
    // and the second line would never reach the file.
    directory.Write("en_us.lg", std::u16string(u"IDS_A=a\r\n\0IDS_B=b\r\n", 19));
    LanguageFile texts;
    FakeMessageBox box;
    ASSERT_TRUE(texts.LoadLanguageFile(directory.Root(), 0x0409, box));
    EXPECT_EQ(texts.LangText(u"IDS_A"), u"a");
    EXPECT_EQ(texts.LangText(u"IDS_B"), u"");

    // Files of 0, 1 and 2 bytes hold no character after the skipped ones; they load as empty and
    // do not count as missing. The object still held IDS_A from the load above, so old content
    // must go too.
    for (const char* bytes : {"", "\xFF", "\xFF\xFE"}) {
        directory.WriteBytes("en_us.lg", bytes);
        ASSERT_TRUE(texts.LoadLanguageFile(directory.Root(), 0x0409, box));
        EXPECT_TRUE(texts.Content().empty());
        size_t capacity = 256;
        char16_t destination[4] = {};
        EXPECT_FALSE(texts.LookupLangText(u"IDS_A", destination, capacity));
        EXPECT_EQ(capacity, 0u);
    }
    EXPECT_TRUE(box.Messages().empty());
}

}  // namespace
}  // namespace quivan
