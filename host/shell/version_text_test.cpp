/*
 * Checks the text made from the built-in version, then the comma rules and the length limit on
 * both sides of its edge.
 */
#include "host/shell/version_text.h"

#include <gtest/gtest.h>

namespace quivan {
namespace {

TEST(VersionText, StoredVersionReadsWithDotsAndBuild) {
    std::u16string text;
    ASSERT_TRUE(FormatVersionText(text));
    EXPECT_EQ(text, u"3.0.0 Build 88");
}

TEST(VersionText, RewritesOnlyTheFirstThreeCommasAndRefusesTooLongVersions) {
    struct Case {
        std::u16string stored;
        bool ok;
        std::u16string text;
    } cases[] = {
        {u"1,2,3,4,5", true, u"1.2.3 Build 4,5"},
        {u"1,2", true, u"1.2"},
        {u"", true, u""},
        {std::u16string(56, u'9'), true, std::u16string(56, u'9')},  // 56 + 7 < 64
        {std::u16string(57, u'9'), false, u"unchanged"},             // 57 + 7 = 64
    };
    for (const auto& c : cases) {
        // A refused version must leave this value in place, while the empty version must replace
        // it with an empty text.
        std::u16string text = u"unchanged";
        EXPECT_EQ(FormatVersionText(c.stored, text), c.ok);
        EXPECT_EQ(text, c.text);
        // The strict comparison leaves room for the terminator.
        EXPECT_LT(text.size(), kVersionTextCapacity);
    }
}

}  // namespace
}  // namespace quivan
