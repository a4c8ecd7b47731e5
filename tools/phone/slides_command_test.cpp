#include "tools/phone/slides_command.h"

#include <gtest/gtest.h>

namespace quivan::phone {
namespace {

TEST(SlidesSessionDecksTest, WarnsOfDecksAndSlidesTheSessionWasNotGiven) {
    SlidesSessionDecks decks;
    EXPECT_EQ(decks.Warning(0, std::nullopt),
              "deck 0 is named before any list step (decks are positions in the listing)");

    decks.Listed(2);
    EXPECT_EQ(decks.Warning(0, std::nullopt), "");
    EXPECT_EQ(decks.Warning(1, 40), "");  // no slide count known yet
    EXPECT_EQ(decks.Warning(2, 0), "deck 2 is not in the listing, which returned 2 decks");

    decks.Counted(1, 3);
    EXPECT_EQ(decks.Warning(1, 2), "");
    EXPECT_EQ(decks.Warning(1, 3), "slide 3 is past the 3 slides of deck 1 (slides count from 0)");
    EXPECT_EQ(decks.Warning(0, 3), "");

    // A new listing may order the decks anew: the counts of the one before go.
    decks.Listed(1);
    EXPECT_EQ(decks.Warning(1, 0), "deck 1 is not in the listing, which returned 1 deck");
    EXPECT_EQ(decks.Warning(0, 9), "");
    decks.Listed(0);
    EXPECT_EQ(decks.Warning(0, std::nullopt),
              "deck 0 is not in the listing, which returned 0 decks");
}

}  // namespace
}  // namespace quivan::phone
