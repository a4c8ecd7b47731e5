// The library's exports against a real LibreOffice: a headless office with a private profile
// holds a three-slide deck written by the test; slidelink.so is loaded by name as the host
// loads it and talks to the office over its pipe. What the office does is checked through
// the observer, a program of its own with its own connection.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "base/byte_order.h"
#include "base/program_dir.h"
#include "base/shared_library.h"
#include "base/utf16.h"
#include "slidelink/jpeg_size.h"
#include "slidelink/observer_process.h"
#include "slidelink/office_pipe.h"
#include "slidelink/office_process.h"
#include "slidelink/result_codes.h"
#include "slidelink/slidelink.h"
#include "slidelink/uno_presentation_backend.h"
#include "testing/temp_folder.h"

namespace quivan::slidelink {
namespace {

namespace fs = std::filesystem;

// The literal is split because a hex escape takes in every hex digit that follows: unsplit, the
// "b" of "bersicht" would become part of \x9C.
const std::string kDeckFile =
    "\xC3\x9C"
    "bersicht Q3.odp";  // "Übersicht Q3.odp"
// In slide order, as the deck below holds them: the second note is two paragraphs there, expected
// back joined by one line feed, and the third is an empty text box.
const std::u16string kNotes[] = {u"Notes one", u"Zwei f\u00FCr dich\nsecond line", u""};

// 25.4 cm x 19.05 cm is 720 x 540 points. The show runs in the document's window, as a
// headless office cannot run one full screen.
constexpr const char* kFlatDeck = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 xmlns:presentation="urn:oasis:names:tc:opendocument:xmlns:presentation:1.0"
 office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.presentation">
 <office:styles/>
 <office:automatic-styles>
  <style:style style:name="pr1" style:family="presentation"/>
  <style:page-layout style:name="PM1"><style:page-layout-properties fo:margin-top="0cm"
   fo:margin-bottom="0cm" fo:margin-left="0cm" fo:margin-right="0cm" fo:page-width="25.4cm"
   fo:page-height="19.05cm" style:print-orientation="landscape"/></style:page-layout>
 </office:automatic-styles>
 <office:master-styles>
  <style:master-page style:name="Default" style:page-layout-name="PM1"/>
 </office:master-styles>
 <office:body><office:presentation>
  <draw:page draw:name="First" draw:master-page-name="Default">
   <draw:frame presentation:style-name="pr1" presentation:class="title" svg:x="2cm" svg:y="1cm"
    svg:width="20cm" svg:height="3cm"><draw:text-box><text:p>Alpha</text:p></draw:text-box></draw:frame>
   <presentation:notes><draw:frame presentation:style-name="pr1" presentation:class="notes"
    svg:x="2cm" svg:y="14cm" svg:width="17cm" svg:height="10cm"><draw:text-box><text:p>Notes one</text:p></draw:text-box></draw:frame></presentation:notes>
  </draw:page>
  <draw:page draw:name="Second" draw:master-page-name="Default">
   <draw:frame presentation:style-name="pr1" presentation:class="title" svg:x="2cm" svg:y="1cm"
    svg:width="20cm" svg:height="3cm"><draw:text-box><text:p>Beta</text:p></draw:text-box></draw:frame>
   <presentation:notes><draw:frame presentation:style-name="pr1" presentation:class="notes"
    svg:x="2cm" svg:y="14cm" svg:width="17cm" svg:height="10cm"><draw:text-box><text:p>Zwei für dich</text:p><text:p>second line</text:p></draw:text-box></draw:frame></presentation:notes>
  </draw:page>
  <draw:page draw:name="Third" draw:master-page-name="Default">
   <draw:frame presentation:style-name="pr1" presentation:class="title" svg:x="2cm" svg:y="1cm"
    svg:width="20cm" svg:height="3cm"><draw:text-box><text:p>Gamma</text:p></draw:text-box></draw:frame>
   <presentation:notes><draw:frame presentation:style-name="pr1" presentation:class="notes"
    svg:x="2cm" svg:y="14cm" svg:width="17cm" svg:height="10cm"><draw:text-box/></draw:frame></presentation:notes>
  </draw:page>
  <presentation:settings presentation:full-screen="false"/>
 </office:presentation></office:body>
</office:document>
)";

// The exports of slidelink.so, bound by name.
struct Exports {
    // Looks up every export before judging, and returns false if one of them is missing. The
    // pointers lead into the library, so they must not be called after it is freed.
    bool Bind(const SharedLibrary& library) {
        init = library.FindFunction<InitPPTFunction>("InitPPT");
        dispos = library.FindFunction<DisposFunction>("Dispos");
        release = library.FindFunction<ReleasePPTFunction>("ReleasePPT");
        titles = library.FindFunction<GetOpenedPPTTitlesFunction>("GetOpenedPPTTitles");
        slide_count = library.FindFunction<GetSlideCountFunction>("GetSlideCount");
        slide_image = library.FindFunction<GetSlideImageFunction>("GetSlideImage");
        select = library.FindFunction<SelectSlideFunction>("SelectSlide");
        run = library.FindFunction<RunPPTFunction>("RunPPT");
        exit_run = library.FindFunction<ExitRunPPTFunction>("ExitRunPPT");
        detail = library.FindFunction<GetPresentationDetailFunction>("GetPresentationDetail");
        return init && dispos && release && titles && slide_count && slide_image && select && run &&
               exit_run && detail;
    }
    InitPPTFunction* init = nullptr;
    DisposFunction* dispos = nullptr;
    ReleasePPTFunction* release = nullptr;
    GetOpenedPPTTitlesFunction* titles = nullptr;
    GetSlideCountFunction* slide_count = nullptr;
    GetSlideImageFunction* slide_image = nullptr;
    SelectSlideFunction* select = nullptr;
    RunPPTFunction* run = nullptr;
    ExitRunPPTFunction* exit_run = nullptr;
    GetPresentationDetailFunction* detail = nullptr;
};

// Reads a listing: one byte with the number of names, then for each name a big-endian 32-bit byte
// count and that many bytes of UTF-16LE. "Übersicht Q3.odp" has 16 characters, so a listing of it
// alone is 1 + 4 + 32 = 37 bytes. A malformed listing gives an empty vector, which the tests'
// comparisons then report.
std::vector<std::u16string> ParseTitles(const std::vector<uint8_t>& buffer, int length) {
    std::vector<std::u16string> names;
    size_t at = 1;
    for (int i = 0; i < buffer[0]; ++i) {
        // The length field must lie inside the listing before it is read, and the text it
        // announces is checked the same way before it is decoded.
        if (at + 4 > static_cast<size_t>(length))
            return {};
        const uint32_t bytes = ReadBE32(&buffer[at]);
        if (at + 4 + bytes > static_cast<size_t>(length))
            return {};
        names.push_back(Utf16LeBytesToString(&buffer[at + 4], bytes));
        at += 4 + bytes;
    }
    // The entries must end exactly at the reported length; bytes left over count as malformed too.
    return at == static_cast<size_t>(length) ? names : std::vector<std::u16string>{};
}

// Linux keeps one directory per thread of the process under /proc/self/task, so counting the
// entries counts the threads, including those the loaded library started.
int ThreadCount() {
    int count = 0;
    for ([[maybe_unused]] const auto& task : fs::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

// The number of threads once it has stayed the same for 200 ms (threads of a closed bridge
// may take a moment to end), waiting at most 3 s.
int SettledThreadCount() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    int count = ThreadCount();
    int stable_rounds = 0;
    // Ten equal readings 20 ms apart make the 200 ms, and one differing reading starts the count
    // again. At the deadline the last reading is returned even if it has not settled.
    while (stable_rounds < 10 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const int now = ThreadCount();
        stable_rounds = now == count ? stable_rounds + 1 : 0;
        count = now;
    }
    return count;
}

// The tests share one office, one observer and one loaded library, since starting an office may
// take many seconds. What is fresh for each test is the library's own state, through init in SetUp
// and dispos in TearDown.
class OfficeTest : public ::testing::Test {
protected:
    // The order matters: the variable naming the pipe is set before the library is loaded, the
    // office accepts before the observer connects to it, and the observer must run before it can
    // be asked to open the deck. A failed ASSERT returns from here at once, so a failure before
    // the deck is open leaves deck_ empty.
    static void SetUpTestSuite() {
        root_folder_ = new testing::TempFolder("quivan-slidelink-office");
        root_ = root_folder_->Path();
        // The process id keeps test runs that go on at the same time from meeting on one pipe.
        const std::string pipe = "quivan_slidelink_test_" + std::to_string(getpid());
        setenv(kOfficePipeVariable, pipe.c_str(), 1);
        // Pictures left behind by a run that broke off would otherwise be there when the first
        // test starts.
        fs::remove_all(PictureFolder());

        std::string error;
        ASSERT_TRUE(office_.Start(root_, {pipe}, error)) << error;
        ASSERT_TRUE(observer_.Start(ProgramDirectory() / "slidelink_office_observer", pipe, error))
            << error << "; see " << root_ / "soffice.log";
        deck_ = OpenDeck(kDeckFile);
        ASSERT_FALSE(deck_.empty());

        ASSERT_TRUE(library_.Load(fs::path(QUIVAN_BIN_DIR) / "slidelink.so")) << library_.Error();
        ASSERT_TRUE(exports_.Bind(library_));
    }

    // The library goes first, then the observer passes on the request to terminate, so that Stop
    // normally just waits for the office to end by itself. The folder is deleted last because the
    // office's profile and log lie in it.
    static void TearDownTestSuite() {
        library_.Free();
        observer_.Ask("terminate");
        observer_.Stop();
        EXPECT_TRUE(office_.Stop()) << "soffice is still running";
        delete root_folder_;
        root_folder_ = nullptr;
    }

    void SetUp() override {
        // Stops a test early when the suite's setup did not get as far as an open deck.
        ASSERT_FALSE(deck_.empty());
        ASSERT_EQ(exports_.init(), 1);  // the picture folder is new each time
    }

    // Runs after tests that called dispos or release themselves as well, so such a test may have
    // to call init again. The pictures a test exported must be gone afterwards.
    void TearDown() override {
        EXPECT_EQ(exports_.dispos(), 0);
        EXPECT_FALSE(fs::exists(PictureFolder()));
    }

    static fs::path PictureFolder() { return ProgramDirectory() / "ppt_pictures"; }

    // Writes the flat deck, has the office convert it to a .odp file of the given name and
    // open that; returns its path, or "" on failure.
    static std::string OpenDeck(const std::string& name) {
        const fs::path flat = root_ / "deck.fodp";
        // The stream is a temporary, so the file is written out and closed at the end of this
        // statement, before the observer is asked to read it. A second call writes the same
        // content again; only the name of the converted deck differs.
        std::ofstream(flat) << kFlatDeck;
        const std::string deck = (root_ / name).string();
        const std::string answer = observer_.Ask("deck\t" + flat.string() + "\t" + deck);
        EXPECT_EQ(answer, "ok");
        return answer == "ok" ? deck : "";
    }

    // The observer's answer to a request for a number; -100 when it has none.
    static int AskNumber(const std::string& request) {
        const std::string answer = observer_.Ask(request);
        try {
            // stoi throws when the answer does not begin with a number, such as an error text. The
            // test then fails with that text, and -100 cannot be mistaken for the -1 that stands
            // for no running show.
            return std::stoi(answer);
        } catch (const std::exception&) {
            ADD_FAILURE() << request << ": " << answer;
            return -100;
        }
    }
    // The 0-based slide the deck's show displays, or -1 when no show runs.
    static int ShownSlide() { return AskNumber("shown\t" + deck_); }
    // The 0-based slide selected in the deck's window.
    static int SelectedSlide() { return AskNumber("page\t" + deck_); }

    // Returns the length of a fresh listing in bytes. A listing without names is the count byte
    // alone, so the tests ask for more than 1 to be sure a deck is there. The deck numbers passed
    // to the other exports are positions in the latest listing, so a test lists before it uses
    // them.
    int List() {
        std::vector<uint8_t> titles(102400);
        return exports_.titles(titles.data(), 102400);
    }

    static inline testing::TempFolder* root_folder_ = nullptr;
    static inline fs::path root_;
    static inline OfficeProcess office_;
    static inline ObserverProcess observer_;
    static inline std::string deck_;
    static inline SharedLibrary library_;
    static inline Exports exports_;
};

TEST_F(OfficeTest, ListsTheDeckWithItsNameSlidesAndNotes) {
    // The filler shows where writing stopped: the byte just after the reported length must still
    // be 0xEE.
    std::vector<uint8_t> titles(102400, 0xEE);
    const int length = exports_.titles(titles.data(), 102400);
    ASSERT_GT(length, 1);
    EXPECT_EQ(ParseTitles(titles, length), std::vector<std::u16string>{u"\u00DCbersicht Q3.odp"});
    EXPECT_EQ(titles[length], 0xEE);
    EXPECT_EQ(exports_.slide_count(0), 3);
    // Decks are numbered from 0, so with one deck open, number 1 is the first that does not exist.
    EXPECT_EQ(exports_.slide_count(1), kSlideMissing);

    std::vector<uint8_t> detail(102400, 0xEE);
    // The detail starts with three big-endian 32-bit numbers, screen width, screen height and
    // number of slides, followed by a length and UTF-16LE text for each note. For this deck that
    // is 12 + (4 + 18) + (4 + 50) + (4 + 0) = 92 bytes.
    const int written = exports_.detail(0, detail.data(), 102400);
    ASSERT_GE(written, 12);
    EXPECT_EQ(ReadBE32(&detail[0]), 1024u);  // the screen of a headless office
    EXPECT_EQ(ReadBE32(&detail[4]), 768u);
    ASSERT_EQ(ReadBE32(&detail[8]), 3u);
    size_t at = 12;
    for (const std::u16string& expected : kNotes) {
        ASSERT_LE(at + 4, static_cast<size_t>(written));
        const uint32_t bytes = ReadBE32(&detail[at]);
        ASSERT_LE(at + 4 + bytes, static_cast<size_t>(written));
        EXPECT_EQ(Utf16LeBytesToString(&detail[at + 4], bytes), expected);
        at += 4 + bytes;
    }
    EXPECT_EQ(at, static_cast<size_t>(written));
    EXPECT_EQ(detail[written], 0xEE);

    // A buffer too small for every text keeps its bound and its shape.
    std::vector<uint8_t> small(40, 0xEE);
    // The limit passed is 32 although the vector has 40 bytes, so an overrun lands in the filler.
    // The header and three length fields take 24 bytes, which leaves 8 for texts that need 68.
    EXPECT_EQ(exports_.detail(0, small.data(), 32), 32);
    EXPECT_EQ(small[32], 0xEE);
}

TEST_F(OfficeTest, ExportsSlidePicturesNeverWiderThanTheSlide) {
    ASSERT_GT(List(), 1);
    struct Case {
        int slide, width, height;
        const char* file;
        int expected_width, expected_height;
    };
    // The slide is 720 x 540 points, so the request for 1024 x 768 is held to that size while 480
    // x 360 is met as asked. The file number counts exports, not slides: slide 2 is exported first
    // and becomes 0.jpg.
    for (const Case& c :
         {Case{2, 1024, 768, "0.jpg", 720, 540}, Case{1, 480, 360, "1.jpg", 480, 360}}) {
        // Filled with '#' so that a path written without its closing null would run on into the
        // filler and fail the comparison.
        std::vector<char16_t> path(260, u'#');
        ASSERT_EQ(exports_.slide_image(0, c.slide, c.width, c.height, path.data(), 260), 0);
        const fs::path file = Utf16ToUtf8(path.data());
        EXPECT_EQ(file, PictureFolder() / c.file);
        JpegSize size;
        ASSERT_TRUE(ReadJpegSize(file, size)) << file;
        EXPECT_EQ(size.width, c.expected_width) << file;
        EXPECT_EQ(size.height, c.expected_height) << file;
    }
    std::vector<char16_t> path(260);
    // Slides are numbered from 1, so 4 is one past the end. Two pictures exist by now, and 2.jpg
    // is the name a third would have taken.
    EXPECT_EQ(exports_.slide_image(0, 4, 640, 480, path.data(), 260), kSlideMissing);
    EXPECT_FALSE(fs::exists(PictureFolder() / "2.jpg"));
}

TEST_F(OfficeTest, StartsTheShowAtASlideMovesItAndEndsIt) {
    ASSERT_GT(List(), 1);
    // The exports count slides from 1 and the observer from 0, so starting at slide 2 is seen as
    // 1.
    ASSERT_EQ(exports_.run(0, 2), 0);
    EXPECT_EQ(ShownSlide(), 1);
    ASSERT_EQ(exports_.run(0, 3), 0);  // next
    EXPECT_EQ(ShownSlide(), 2);
    ASSERT_EQ(exports_.run(0, 2), 0);  // previous
    EXPECT_EQ(ShownSlide(), 1);
    // A slide that does not exist is refused without disturbing the show, which stays where it
    // was.
    EXPECT_EQ(exports_.run(0, 4), kSlideMissing);
    EXPECT_EQ(ShownSlide(), 1);

    EXPECT_EQ(exports_.exit_run(), 0);
    EXPECT_EQ(ShownSlide(), -1);
    EXPECT_EQ(exports_.exit_run(), 0);  // no show held any more

    // With no show running, the selection is read from the document's window instead, again one
    // lower than the number passed.
    ASSERT_EQ(exports_.select(0, 3), 0);
    EXPECT_EQ(SelectedSlide(), 2);
    ASSERT_EQ(exports_.select(0, 1), 0);
    EXPECT_EQ(SelectedSlide(), 0);
}

TEST_F(OfficeTest, ADeckClosedAfterTheListingIsMissing) {
    const std::string second = OpenDeck("second.odp");
    ASSERT_FALSE(second.empty());
    std::vector<uint8_t> titles(1024);
    // With both decks open the listing is 1 + (4 + 32) + (4 + 20) = 61 bytes, well within the
    // buffer.
    const int length = exports_.titles(titles.data(), 1024);
    const std::vector<std::u16string> names = ParseTitles(titles, length);
    ASSERT_EQ(names.size(), 2u) << "length " << length;
    ASSERT_EQ(observer_.Ask("close\t" + second), "ok");
    // The order in which the office names its decks is not relied on: the closed deck's position
    // is looked up, and with two names the other one is 1 minus it.
    const int closed = names[0] == u"second.odp" ? 0 : 1;
    // No new listing is made in between, so the positions still refer to the old one: the closed
    // deck is reported missing and the other keeps its number.
    EXPECT_EQ(exports_.slide_count(closed), kSlideMissing);
    EXPECT_EQ(exports_.slide_count(1 - closed), 3);
    // The entry of "second.odp" takes 4 bytes of length and 20 of text, so the listing shrinks
    // from 61 to 37 bytes.
    EXPECT_EQ(List(), length - 4 - 20);  // relisted: without the entry of 10 characters
}

TEST_F(OfficeTest, ReleaseClosesTheConnectionAndItsThreads) {
    // Taken after init but before the first listing, so the count does not include the threads of
    // this test's own connection. Settling first keeps threads still ending from an earlier test
    // out of the baseline.
    const int before = SettledThreadCount();
    ASSERT_GT(List(), 1);
    EXPECT_EQ(exports_.slide_count(0), 3);
    EXPECT_GT(ThreadCount(), before);  // the bridge's reader and writer
    EXPECT_EQ(exports_.dispos(), 0);
    // Waits for the count to settle because threads may end a little after dispos returns; a
    // single reading could be too high.
    EXPECT_EQ(SettledThreadCount(), before);
    EXPECT_EQ(exports_.slide_count(0), kSlideMissing);  // nothing held after the release
    ASSERT_EQ(exports_.init(), 1);                      // and everything works again
    ASSERT_GT(List(), 1);
    EXPECT_EQ(exports_.slide_count(0), 3);
}

TEST_F(OfficeTest, ReleaseKeepsThePicturesButEndsTheConnection) {
    const int before = SettledThreadCount();
    ASSERT_GT(List(), 1);
    std::vector<char16_t> path(260);
    // Exports a picture before the release, so that there is a file whose survival can be checked.
    ASSERT_EQ(exports_.slide_image(0, 1, 320, 240, path.data(), 260), 0);
    EXPECT_GT(ThreadCount(), before);
    EXPECT_EQ(exports_.release(), 0);
    EXPECT_EQ(SettledThreadCount(), before);
    // Here release differs from dispos: the connection and the held decks are gone but the file
    // stays, until the dispos in TearDown removes the folder.
    EXPECT_TRUE(fs::exists(PictureFolder() / "0.jpg"));
    EXPECT_EQ(exports_.slide_count(0), kSlideMissing);  // no deck held any more

    ASSERT_GT(List(), 1);  // connects again; the counter goes on
    // The same slide is exported again under the next number, so a path handed out before the
    // release still leads to its own picture.
    ASSERT_EQ(exports_.slide_image(0, 1, 320, 240, path.data(), 260), 0);
    EXPECT_EQ(fs::path(Utf16ToUtf8(path.data())), PictureFolder() / "1.jpg");
    EXPECT_TRUE(fs::exists(PictureFolder() / "0.jpg"));
}

// Needs no fixture, as the point is that nothing listens on this pipe. The stale entry proves that
// the list is emptied rather than left alone, and an absent office counts as success with no
// decks, not as an error.
TEST(OfficeAbsentTest, NoOfficeOnThePipeIsAnEmptyListing) {
    UnoPresentationBackend backend("quivan_slidelink_absent_" + std::to_string(getpid()));
    std::vector<std::u16string> names{u"stale"};
    EXPECT_EQ(backend.ListDecks(names), kSlideOk);
    EXPECT_TRUE(names.empty());
    EXPECT_EQ(backend.DeckCount(), 0);
}

}  // namespace
}  // namespace quivan::slidelink
