/*
 * Tests conversion, checking and encoding of language content, mostly with a small key list of its
 * own, and then the real key list. Most sources pass through Check, which converts and checks in
 * one go and returns the messages of both steps. The fault cases are built so that each breaks a
 * single rule, which shows that one fault does not set off further messages.
 */
#include "lang/language_source.h"

#include <gtest/gtest.h>

#include <set>

namespace quivan {
namespace {

using namespace std::string_literals;

// The first key begins the second, which makes their order in a source matter. The small capacity
// of IDS_DELETE keeps the texts for the length limit short.
constexpr LanguageKey kKeys[] = {
    {u"IDS_NEEDPSW", 256},
    {u"IDS_NEEDPSW_ENABLEALLOWLIST", 256},
    {u"IDS_DELETE", 32},
};

// Conversion messages come first. The content is checked even when conversion reported something.
std::vector<std::string> Check(std::string_view source) {
    std::vector<std::string> errors;
    std::u16string content = ConvertLanguageSource(source, errors);
    for (auto& error : CheckLanguageContent(content, kKeys, std::size(kKeys))) {
        errors.push_back(error);
    }
    return errors;
}

// Lets a failed assertion print all messages; an empty result means there were none.
std::string Joined(const std::vector<std::string>& errors) {
    std::string all;
    for (const auto& error : errors)
        all += error + "\n";
    return all;
}

// The source mixes a CR LF line, an LF line and a last line without an end; all three must come
// out with CR LF.
TEST(LanguageSource, ConvertsToCrLfLinesAndEncodesAsUtf16LeWithByteOrderMark) {
    std::vector<std::string> errors;
    std::u16string content =
        ConvertLanguageSource("\xEF\xBB\xBFIDS_A=x=y\r\n# note\nIDS_B=\xE5\x85\xB3", errors);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(content, u"IDS_A=x=y\r\n# note\r\nIDS_B=\u5173\r\n");
    // The s suffix makes a std::string that keeps the zero bytes, where a plain literal would be
    // cut at the first one.
    EXPECT_EQ(EncodeLanguageFile(u"A=\u5173\r\n"),
              "\xFF\xFE"
              "A\0=\0\x73\x51\r\0\n\0"s);
}

TEST(LanguageSource, AcceptsASoundFile) {
    // Covers the edges that must pass: an empty line, a text containing "=", and 31 characters for
    // a capacity of 32.
    EXPECT_EQ(Joined(Check("# Texts of a test.\n"
                           "\n"
                           "IDS_NEEDPSW=Give the password\n"
                           "IDS_NEEDPSW_ENABLEALLOWLIST=a=b\n"
                           "IDS_DELETE=" +
                           std::string(31, 'd') + "\n")),
              "");
}

TEST(LanguageSource, ReportsEachFault) {
    struct Case {
        const char* name;
        // A std::string, not a char pointer, so that the zero character case keeps what follows
        // its zero.
        std::string source;
        const char* expected;  // part of the one message expected
    } cases[] = {
        {"longer key first", "IDS_NEEDPSW_ENABLEALLOWLIST=b\nIDS_NEEDPSW=a\nIDS_DELETE=d\n",
         "line 1: key IDS_NEEDPSW must stand before the longer key IDS_NEEDPSW_ENABLEALLOWLIST"},
        {"comment quotes a key",
         "# IDS_DELETE is the menu item\nIDS_NEEDPSW=a\nIDS_NEEDPSW_ENABLEALLOWLIST=b\n"
         "IDS_DELETE=d\n",
         "line 1: key IDS_DELETE occurs here before its own line 4"},
        {"text quotes a key",
         "IDS_NEEDPSW=see IDS_DELETE\nIDS_NEEDPSW_ENABLEALLOWLIST=b\nIDS_DELETE=d\n",
         "line 1: key IDS_DELETE occurs here before its own line 3"},
        {"missing key", "IDS_NEEDPSW=a\nIDS_NEEDPSW_ENABLEALLOWLIST=b\n",
         "key IDS_DELETE is missing"},
        {"text at capacity",
         "IDS_NEEDPSW=a\nIDS_NEEDPSW_ENABLEALLOWLIST=b\nIDS_DELETE=" + std::string(32, 'd') + "\n",
         "line 3: text of IDS_DELETE has 32 characters; it must be shorter than 32"},
        {"unknown key", "IDS_NEEDPSW=a\nIDS_NEEDPSW_ENABLEALLOWLIST=b\nIDS_DELETE=d\nIDS_DELTE=e\n",
         "line 4: unknown key \"IDS_DELTE\""},
        {"duplicate key",
         "IDS_NEEDPSW=a\nIDS_NEEDPSW_ENABLEALLOWLIST=b\nIDS_DELETE=d\nIDS_DELETE=e\n",
         "line 4: key IDS_DELETE already stands on line 3"},
        {"stray text", "IDS_NEEDPSW=a\nIDS_NEEDPSW_ENABLEALLOWLIST=b\nIDS_DELETE=d\nhello\n",
         "line 4: neither a \"#\" comment nor KEY=text"},
        {"ill-formed UTF-8", "IDS_NEEDPSW=a\nIDS_NEEDPSW_ENABLEALLOWLIST=\xC3(\nIDS_DELETE=d\n",
         "line 2: ill-formed UTF-8"},
        {"lone carriage return", "IDS_NEEDPSW=a\rb\nIDS_NEEDPSW_ENABLEALLOWLIST=b\nIDS_DELETE=d\n",
         "line 1: carriage return inside the line"},
        {"zero character", "IDS_NEEDPSW=a\0b\nIDS_NEEDPSW_ENABLEALLOWLIST=b\nIDS_DELETE=d\n"s,
         "line 1: zero character"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> errors = Check(c.source);
        // The count must hold before errors[0] is read, so a wrong count ends the whole test. A
        // wrong message below only fails its own case and the loop goes on.
        ASSERT_EQ(errors.size(), 1u) << c.name << "\n" << Joined(errors);
        EXPECT_NE(errors[0].find(c.expected), std::string::npos) << c.name << "\n" << errors[0];
    }
}

// Calls CheckLanguageContent directly, because ConvertLanguageSource ends every line in CR LF. The
// unfinished line is still parsed, so IDS_DELETE is not reported missing as well.
TEST(LanguageSource, ContentWithoutFinalLineEndIsReported) {
    std::u16string content = u"IDS_NEEDPSW=a\r\nIDS_NEEDPSW_ENABLEALLOWLIST=b\r\nIDS_DELETE=d";
    std::vector<std::string> errors = CheckLanguageContent(content, kKeys, std::size(kKeys));
    ASSERT_EQ(errors.size(), 1u) << Joined(errors);
    EXPECT_EQ(errors[0], "the last line does not end in CR LF");
}

TEST(LanguageSource, KeyListHoldsEveryKeyOnceWithTheCallersCapacities) {
    std::set<std::u16string_view> seen;
    for (const auto& key : kLanguageKeys)
        EXPECT_TRUE(seen.insert(key.key).second);
    // Adding or removing a key in kLanguageKeys means changing this number too.
    EXPECT_EQ(seen.size(), 71u);
    auto capacity = [](std::u16string_view name) {
        for (const auto& key : kLanguageKeys) {
            if (key.key == name)
                return key.capacity;
        }
        // An unlisted name gives 0, which fails the expectations below.
        return size_t{0};
    };
    EXPECT_EQ(capacity(u"ID_POPUP_OPEN"), 32u);
    EXPECT_EQ(capacity(u"IDS_POPUP_ABOUT"), 32u);
    EXPECT_EQ(capacity(u"IDS_POPUP_QUIT"), 32u);
    EXPECT_EQ(capacity(u"IDS_DELETE"), 32u);
    EXPECT_EQ(capacity(u"IDS_X360CE_HELP"), 512u);
    EXPECT_EQ(capacity(u"IDS_NOTSUPPORT"), 256u);
}

}  // namespace
}  // namespace quivan
