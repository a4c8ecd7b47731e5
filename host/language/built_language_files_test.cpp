// The language files the build wrote beside the host: each loads and answers every key.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "host/language/language_file.h"
#include "lang/language_keys.h"
#include "platform/fake/fake_message_box.h"

namespace quivan {
namespace {

TEST(BuiltLanguageFiles, EachLoadsAndAnswersEveryKeyWithinItsCapacity) {
    struct Case {
        uint16_t id;
        const char* file;
        // The expected text of one key, which tells the three languages apart and so shows that
        // the id picked the right file.
        std::u16string close;
    } cases[] = {
        {0x0409, "en_us.lg", u"Close"},
        {0x0804, "zh_cn.lg", u"\u5173\u95ed"},
        {0x0404, "zh_tw.lg", u"\u95dc\u9589"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::ifstream file(std::filesystem::path(QUIVAN_BIN_DIR) / "lang" / c.file,
                           std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // A file that cannot be opened reads as empty and stops here; with fewer than 4 bytes,
        // size() - 4 below would wrap around.
        ASSERT_GE(bytes.size(), 4u);
        // The loader skips these two bytes without examining them, so the byte-order mark is
        // checked here.
        EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
        // The length is given because the literal contains zero bytes.
        EXPECT_EQ(bytes.substr(bytes.size() - 4), std::string("\r\0\n\0", 4));

        LanguageFile texts;
        FakeMessageBox box;
        ASSERT_TRUE(texts.LoadLanguageFile(QUIVAN_BIN_DIR, c.id, box));
        EXPECT_TRUE(box.Messages().empty());
        EXPECT_EQ(texts.LangText(u"IDS_BUTTON_CLOSE"), c.close);
        for (const auto& key : kLanguageKeys) {
            std::u16string destination(key.capacity, u'\0');
            // A copy, since the call replaces it with the text's length. The text must be shorter
            // than the capacity: "Close" needs 6.
            size_t capacity = key.capacity;
            EXPECT_TRUE(texts.LookupLangText(key.key, destination.data(), capacity))
                << std::string(key.key.begin(), key.key.end());
            // A key with nothing after its "=" is still found, with length 0.
            EXPECT_GT(capacity, 0u) << std::string(key.key.begin(), key.key.end());
            EXPECT_EQ(destination.find(u'\r'), std::u16string::npos);
        }
    }
}

}  // namespace
}  // namespace quivan
