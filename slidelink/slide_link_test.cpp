/*
 * Drives SlideLink against a fake backend that holds two decks and records the calls it receives,
 * so the tests can compare both the returned codes and what reached the backend. Most tests list
 * the decks first, since indexes are refused until then; the detail tests leave that step out on
 * purpose. Expected buffer sizes are worked out from the deck names and notes set up in the
 * fixture.
 */
#include "slidelink/slide_link.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "base/utf16.h"
#include "slidelink/fake_presentation_backend.h"
#include "testing/temp_folder.h"

namespace quivan::slidelink {
namespace {

namespace fs = std::filesystem;

class SlideLinkTest : public ::testing::Test {
protected:
    // Deck 0 has three slides, the last with empty notes, on a 4:3 page; deck 1 has one slide on a
    // 16:9 page. The tests' expected counts, sizes and bytes follow from these values.
    SlideLinkTest() : link_(backend_, root_ / "ppt_pictures") {
        backend_.open_decks = {
            {u"a.pptx", 720, 540, {u"first", u"second", u""}, {}},
            {u"Deck", 960, 540, {u"only"}, {}},
        };
    }

    void List() {
        std::vector<uint8_t> titles(1024);
        // A fatal assertion leaves only this helper; the calling test runs on after it.
        ASSERT_GT(link_.GetOpenedTitles(titles.data(), 1024), 0);
    }
    int Export(int index, int slide, int width, int height, std::u16string* path = nullptr) {
        // Filled with a non-zero character, so the path read back ends correctly only if
        // GetSlideImage wrote the terminator.
        std::vector<char16_t> buffer(260, u'#');
        const int result = link_.GetSlideImage(index, slide, width, height, buffer.data(), 260);
        if (path)
            *path = buffer.data();
        return result;
    }

    // Declaration order matters: root_ is taken from folder_, and link_ is built from root_ and
    // keeps a reference to backend_, so link_ has to come last.
    testing::TempFolder folder_{"quivan-slidelink"};
    const fs::path root_ = folder_.Path();
    FakePresentationBackend backend_;
    SlideLink link_;
};

TEST_F(SlideLinkTest, ListingWritesTheTitlesOfTheOpenDecks) {
    std::vector<uint8_t> titles(102400);
    // One count byte, then 4 length bytes and 2 bytes per character for each name: 1 + (4 + 12) +
    // (4 + 8) = 29.
    EXPECT_EQ(link_.GetOpenedTitles(titles.data(), 102400), 29);
    EXPECT_EQ(titles[0], 2);
    // The length of "a.pptx", 6 characters or 12 bytes, fills bytes 1 to 4 with the lowest byte
    // last.
    EXPECT_EQ(titles[4], 0x0C);

    backend_.list_result = kSlideAutomationFailed;
    EXPECT_EQ(link_.GetOpenedTitles(titles.data(), 102400), kSlideAutomationFailed);
}

TEST_F(SlideLinkTest, IndexesOutsideTheLastListingAreRefused) {
    std::u16string unused;
    // The first pass runs before any listing, when even index 0 is refused; the second tries
    // indexes on both sides of the two listed decks.
    for (int pass = 0; pass < 2; ++pass) {
        for (int index : pass == 0 ? std::vector<int>{0} : std::vector<int>{-1, 2, 1000}) {
            EXPECT_EQ(link_.GetSlideCount(index), kSlideMissing) << index;
            EXPECT_EQ(Export(index, 1, 640, 480), kSlideMissing) << index;
            EXPECT_EQ(link_.SelectSlide(index, 1), kSlideMissing) << index;
            EXPECT_EQ(link_.Run(index, 1), kSlideMissing) << index;
        }
        List();
    }
    EXPECT_TRUE(backend_.exports.empty());
    EXPECT_TRUE(backend_.selected.empty());
    EXPECT_TRUE(backend_.shown.empty());
    EXPECT_EQ(link_.GetSlideCount(0), 3);
    EXPECT_EQ(link_.GetSlideCount(1), 1);
}

TEST_F(SlideLinkTest, ExportsGetNumberedFilesInThePictureFolderAtTheFittedSize) {
    List();
    std::u16string path;
    // 1024 is wider than the 720 point slide, so the width drops to 720 and the height becomes 720
    // * 540 / 720 = 540.
    ASSERT_EQ(Export(0, 2, 1024, 768, &path), kSlideOk);
    EXPECT_EQ(path, Utf8ToUtf16((root_ / "ppt_pictures" / "0.jpg").string()));
    // Takes number 1 although its path is not asked for, which is why the next export is 2.jpg.
    ASSERT_EQ(Export(0, 2, 480, 360), kSlideOk);
    ASSERT_EQ(Export(1, 1, 640, 480, &path), kSlideOk);
    EXPECT_EQ(path, Utf8ToUtf16((root_ / "ppt_pictures" / "2.jpg").string()));

    ASSERT_EQ(backend_.exports.size(), 3u);
    EXPECT_EQ(backend_.exports[0].file, root_ / "ppt_pictures" / "0.jpg");
    EXPECT_EQ(backend_.exports[0].slide, 2);
    EXPECT_EQ(backend_.exports[0].width, 720);
    EXPECT_EQ(backend_.exports[0].height, 540);
    EXPECT_EQ(backend_.exports[1].width, 480);
    EXPECT_EQ(backend_.exports[1].height, 360);
    EXPECT_EQ(backend_.exports[2].file, root_ / "ppt_pictures" / "2.jpg");
    EXPECT_EQ(backend_.exports[2].width, 640);
    // The asked 480 gives way to the slide's shape: 640 * 540 / 960 = 360.
    EXPECT_EQ(backend_.exports[2].height, 360);

    backend_.size_result = kSlideAutomationFailed;  // no page size: exported as asked
    ASSERT_EQ(Export(1, 1, 640, 480), kSlideOk);
    EXPECT_EQ(backend_.exports[3].height, 480);
}

TEST_F(SlideLinkTest, ImpossibleExportsWriteNothing) {
    List();
    EXPECT_EQ(Export(0, 4, 640, 480), kSlideMissing);  // above the slide count
    EXPECT_EQ(Export(0, 0, 640, 480), kSlideMissing);
    EXPECT_EQ(Export(0, 1, 0, 480), kSlideMissing);

    // A path buffer too small for the path and its terminator is not written past.
    std::vector<char16_t> small(8, u'#');
    // The buffer really holds 8 units but only 4 are declared, so a write past the declared
    // capacity would show in small[4].
    EXPECT_EQ(link_.GetSlideImage(0, 1, 640, 480, small.data(), 4), kSlideMissing);
    EXPECT_EQ(small[4], u'#');
    EXPECT_TRUE(backend_.exports.empty());

    std::u16string path;
    ASSERT_EQ(Export(0, 1, 640, 480, &path), kSlideOk);
    // The first successful export is still number 0, so the refused calls before it used up no
    // number.
    EXPECT_EQ(fs::path(Utf16ToUtf8(path)).filename(), "0.jpg");
}

TEST_F(SlideLinkTest, DetailListsTheDecksItselfAndHoldsEveryNotesText) {
    std::vector<uint8_t> detail(102400);
    const int written = link_.GetPresentationDetail(0, detail.data(), 102400);
    EXPECT_EQ(backend_.list_calls, 1);
    // A 12 byte head, then for each slide 4 length bytes and the text: "first" takes 10 bytes,
    // "second" 12 and the empty notes none.
    ASSERT_EQ(written, 12 + 4 + 10 + 4 + 12 + 4);
    // The width is stored with the highest byte first: 0x0780 is 7 * 256 + 128 = 1920.
    EXPECT_EQ(detail[2], 0x07);  // 1920
    EXPECT_EQ(detail[3], 0x80);
    EXPECT_EQ(detail[11], 3);
    EXPECT_EQ(detail[15], 10);
    EXPECT_EQ(Utf16LeBytesToString(detail.data() + 16, 10), u"first");

    EXPECT_EQ(link_.GetPresentationDetail(1, detail.data(), 102400), 12 + 4 + 8);
    EXPECT_EQ(backend_.list_calls, 1);  // the listing stays
    EXPECT_EQ(link_.GetPresentationDetail(2, detail.data(), 102400), kSlideMissing);
}

TEST_F(SlideLinkTest, DetailFailsWholeWhenASlideHasNoNotesBody) {
    backend_.open_decks[0].missing_notes = {2};
    // Added before the first listing, so this deck is listed too, at index 2. Having no slides, it
    // yields just the 12 byte head.
    backend_.open_decks.push_back({u"Empty", 720, 540, {}, {}});
    std::vector<uint8_t> detail(64, 0);
    EXPECT_EQ(link_.GetPresentationDetail(0, detail.data(), 64), kSlideMissing);
    EXPECT_EQ(link_.GetPresentationDetail(2, detail.data(), 64), 12);

    backend_.screen_result = kSlideAutomationFailed;  // unknown screen: reported as 0 x 0
    EXPECT_EQ(link_.GetPresentationDetail(1, detail.data(), 64), 12 + 4 + 8);
    // The call for deck 2 left a screen size in these bytes, so zeros here show that the head was
    // written anew.
    EXPECT_EQ(detail[3], 0);
    EXPECT_EQ(detail[7], 0);
}

TEST_F(SlideLinkTest, ShowAndSelectionReachTheBackendForSlidesOfTheDeck) {
    List();
    EXPECT_EQ(link_.Run(0, 2), kSlideOk);
    EXPECT_EQ(link_.Run(0, 3), kSlideOk);
    // Deck 0 has three slides, so this call is stopped by the slide check and is missing from
    // backend_.shown below.
    EXPECT_EQ(link_.Run(0, 4), kSlideMissing);
    EXPECT_EQ(link_.SelectSlide(1, 1), kSlideOk);
    EXPECT_EQ(link_.SelectSlide(1, 2), kSlideMissing);
    EXPECT_EQ(link_.ExitRun(), kSlideOk);
    EXPECT_EQ(backend_.shown, (std::vector<std::pair<int, int>>{{0, 2}, {0, 3}}));
    EXPECT_EQ(backend_.selected, (std::vector<std::pair<int, int>>{{1, 1}}));
    EXPECT_EQ(backend_.end_calls, 1);
}

TEST_F(SlideLinkTest, InitCreatesThePrivateFolderAndDisposeDeletesItWithItsPictures) {
    EXPECT_EQ(link_.Init(), 1);
    EXPECT_EQ(link_.Init(), 0);  // already there
    // The mask drops bits outside the owner, group and others permissions; equality then shows
    // that group and others have none.
    EXPECT_EQ(fs::status(link_.PictureFolder()).permissions() & fs::perms::all,
              fs::perms::owner_all);
    std::ofstream(link_.PictureFolder() / "0.jpg") << "picture";
    // A folder inside the picture folder makes the removal recurse.
    fs::create_directory(link_.PictureFolder() / "nested");
    std::ofstream(link_.PictureFolder() / "nested" / "1.jpg") << "picture";

    EXPECT_EQ(link_.Dispose(), 0);
    EXPECT_EQ(backend_.release_calls, 1);
    EXPECT_FALSE(fs::exists(link_.PictureFolder()));
    EXPECT_EQ(link_.Dispose(), 0);  // nothing left to delete
}

}  // namespace
}  // namespace quivan::slidelink
