// Presentation control end to end: the real QuivanHost loads slidelink beside it and drives a
// real LibreOffice on a private X display; the phone is quivan-phone's slides command and the
// slides client, several sessions in a row on one host. The office's side is read back
// through the observer's own connection.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include "base/utf16.h"
#include "host/features/presentation/presentation_office_test_support.h"
#include "slidelink/jpeg_size.h"
#include "testing/commands.h"
#include "testing/eventually.h"
#include "testing/host_process.h"
#include "testing/temp_folder.h"
#include "tools/phone/feature_client.h"
#include "tools/phone/phone_client.h"
#include "tools/phone/slides_command.h"

namespace quivan {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr Ipv4 kPhone = MakeIpv4(127, 0, 0, 2);
constexpr Ipv4 kHost = MakeIpv4(127, 0, 0, 1);

std::string Quoted(const std::string& text) {
    return "'" + text + "'";
}

// Runs a shell command; its exit code, and its output (with errors) in output.
int RunShell(const std::string& command, std::string* output) {
    testing::CommandResult result = testing::RunCommand(command);
    *output = result.output;
    return result.exit_code;
}

using testing::Eventually;

class PresentationEndToEnd : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        root_folder_ = new testing::TempFolder("quivan-presentation-e2e");
        root_ = root_folder_->Path();
        pipe_ = "quivan_presentation_e2e_" + std::to_string(getpid());
        office_ = new TestOffice;
        std::string error;
        ASSERT_TRUE(office_->Start(root_, pipe_, QUIVAN_OFFICE_OBSERVER, error)) << error;
        // Its show runs full screen, as a presenter's does (drawn black on this display, which
        // nothing here looks at); the office then holds a second frame for the deck.
        TestDeck deck = FourByThreeDeck();
        deck.full_screen = true;
        deck_ = office_->Open(deck);
        ASSERT_FALSE(deck_.empty());
        ASSERT_FALSE(office_->Open(WideDeck()).empty());
    }

    static void TearDownTestSuite() {
        EXPECT_TRUE(office_->Stop()) << "soffice is still running";
        delete office_;
        office_ = nullptr;
        delete root_folder_;
        root_folder_ = nullptr;
    }

    void SetUp() override {
        ASSERT_FALSE(deck_.empty()) << "the office did not start";
        host.SetEnvironment("QUIVAN_SLIDELINK_PIPE", pipe_);
        // Under LeakSanitizer: the UNO runtime that slidelink starts keeps a few bootstrap
        // records for the life of the process, reached only from the presentation thread that
        // first started it, which has ended by the time of the check.
        const fs::path suppressions = root_ / "lsan.supp";
        std::ofstream(suppressions) << "leak:libuno_sal.so\n";
        host.SetEnvironment("LSAN_OPTIONS", "suppressions=" + suppressions.string());
        ASSERT_TRUE(host.Start()) << host.Log();
        std::string output;
        ASSERT_EQ(RunPhone("connect", &output), 0) << output << host.Log();
    }

    void TearDown() override { EXPECT_EQ(host.Stop(), 0) << host.Log(); }

    // quivan-phone against the host from the phone's address; its exit code and its output.
    int RunPhone(const std::string& words, std::string* output) {
        return RunShell(std::string(QUIVAN_BIN_DIR) +
                            "/quivan-phone --host 127.0.0.1 --bind 127.0.0.2 --port " +
                            std::to_string(host.PortBase()) + " " + words,
                        output);
    }

    // The deck's index in a `slides --steps list` output, or -1.
    static int IndexIn(const std::string& listing, const std::string& name) {
        const std::regex line("  ([0-9]+): (.*)");
        std::istringstream in(listing);
        for (std::string text; std::getline(in, text);) {
            std::smatch match;
            if (std::regex_match(text, match, line) && match[2] == name)
                return std::stoi(match[1]);
        }
        return -1;
    }

    fs::path PictureFolder() const { return host.Directory() / "bin" / "ppt_pictures"; }

    static inline testing::TempFolder* root_folder_ = nullptr;
    static inline fs::path root_;
    static inline std::string pipe_;
    static inline TestOffice* office_ = nullptr;
    static inline std::string deck_;  // the 4:3 deck's path
    testing::HostProcess host;
};

TEST_F(PresentationEndToEnd, PhoneListsFetchesReadsNotesRunsTheShowAndEndsIt) {
    const TestDeck four = FourByThreeDeck();
    std::string output;
    // A step that names a deck the listing did not return is warned about (and sent).
    ASSERT_EQ(RunPhone("slides --pace 100 --steps 'list; select 7'", &output), 0)
        << output << host.Log();
    EXPECT_NE(output.find("2 decks"), std::string::npos) << output;
    EXPECT_NE(output.find("quivan-phone: warning: deck 7 is not in the listing, which returned 2 "
                          "decks\n"),
              std::string::npos)
        << output;
    int deck = IndexIn(output, four.file_name);
    ASSERT_GE(deck, 0) << output;

    // A second session (which lists the decks first, as every session must): slide 2 (index
    // 1) as a picture, the notes, the show at slide 3.
    const fs::path picture = root_ / "slide2.jpg";
    const std::string d = std::to_string(deck);
    ASSERT_EQ(RunPhone("slides --pace 200 --steps " +
                           Quoted("list; picture " + d + " 1 " + picture.string() + "; notes " + d +
                                  "; show " + d + " 2"),
                       &output),
              0)
        << output << host.Log();
    EXPECT_NE(output.find("picture of deck " + d + " slide 1: "), std::string::npos) << output;
    EXPECT_NE(output.find("deck " + d + ": screen 1152 x 864, 3 slides"), std::string::npos)
        << output;
    EXPECT_NE(output.find("  slide 1: Zweite Folie\n   " + four.slides[1].notes[1]),
              std::string::npos)
        << output;
    slidelink::JpegSize size;
    ASSERT_TRUE(slidelink::ReadJpegSize(picture, size));
    EXPECT_EQ(size.width, 720);
    EXPECT_EQ(size.height, 540);
    std::string decoded;
    EXPECT_EQ(RunShell("ffmpeg -v error -xerror -i " + picture.string() + " -f null -", &decoded),
              0)
        << decoded;
    EXPECT_EQ(office_->WaitForShownSlide(deck_, 2), 2);
    // The session has ended: its pictures went with it.
    ASSERT_TRUE(Eventually([&] { return !fs::exists(PictureFolder()); }));

    // A third session through the slides client: every note, moving the show, and its end.
    phone::PhoneClient client(phone::PhoneOptions{kPhone, kHost, host.PortBase()});
    std::string error;
    ASSERT_TRUE(client.Open(&error)) << error;
    phone::FeatureClient feature(client, 10s);
    ASSERT_TRUE(feature.Open(&error, phone::MakeSlidesRequest(640))) << error;
    phone::SlidesClient slides(feature, 10s, 300ms);
    const auto names = slides.List();
    ASSERT_TRUE(names.has_value());
    ASSERT_EQ(names->size(), 2u);  // the running show's frame is no deck of its own
    // Positions hold for one listing only (a running show can reorder them).
    deck = static_cast<int>(std::find(names->begin(), names->end(), Utf8ToUtf16(four.file_name)) -
                            names->begin());
    ASSERT_LT(deck, 2);
    const auto detail = slides.Notes(deck);
    ASSERT_TRUE(detail.has_value());
    std::vector<std::u16string> expected;
    for (const TestSlide& slide : four.slides)
        expected.push_back(slide.NotesText());
    EXPECT_EQ(detail->notes, expected);
    const auto third = slides.Picture(deck, 2);
    ASSERT_TRUE(third.has_value());
    EXPECT_NE(*third, std::vector<uint8_t>{});
    // Past the end: no answer at all, and the next request is answered as usual.
    phone::SlidesClient impatient(feature, 1500ms, 300ms);
    EXPECT_FALSE(impatient.Picture(deck, 3).has_value());
    EXPECT_EQ(slides.List(), names);

    ASSERT_TRUE(slides.Show(deck, 1));
    EXPECT_EQ(office_->WaitForShownSlide(deck_, 1), 1);
    ASSERT_TRUE(slides.EndShow());
    EXPECT_EQ(office_->WaitForShownSlide(deck_, -1), -1);
    feature.Close();
    EXPECT_TRUE(Eventually([&] { return !fs::exists(PictureFolder()); }));
}

// UTF-16LE bytes of a text.
std::vector<uint8_t> Utf16LeBytes(const std::u16string& text) {
    std::vector<uint8_t> bytes;
    for (char16_t unit : text) {
        bytes.push_back(static_cast<uint8_t>(unit));
        bytes.push_back(static_cast<uint8_t>(unit >> 8));
    }
    return bytes;
}

// The presentation's replies spelled in the bytes a phone sends and reads, without the phone's
// own code: the start request, the titles and detail buffers, and the picture reply.
TEST_F(PresentationEndToEnd, RepliesInLiteralBytes) {
    phone::PhoneClient client(phone::PhoneOptions{kPhone, kHost, host.PortBase()});
    std::string error;
    ASSERT_TRUE(client.Open(&error)) << error;
    phone::FeatureClient feature(client, 10s);
    std::vector<uint8_t> start = {23,               // presentation
                                  3,                // link kind: the feature connection
                                  0,  0, 2, 0x80,   // picture width 640
                                  0,  0, 1, 0xE0};  // height 480
    start.resize(16, 0);
    ASSERT_TRUE(feature.Open(&error, start)) << error << host.Log();
    auto receive = [&feature](size_t count) {
        std::vector<uint8_t> bytes(count);
        EXPECT_TRUE(feature.WaitReadable(10s));
        EXPECT_TRUE(feature.ReceiveExactly(bytes.data(), bytes.size()));
        return bytes;
    };
    auto big_endian = [](const std::vector<uint8_t>& bytes) {
        return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 |
               bytes[3];
    };

    ASSERT_TRUE(feature.SendPacket({0}));            // list the decks
    EXPECT_EQ(receive(1), std::vector<uint8_t>{2});  // two entries
    std::vector<std::vector<uint8_t>> names;
    for (int i = 0; i < 2; ++i) {
        const uint32_t length = big_endian(receive(4));  // name length in bytes
        names.push_back(receive(length));                // the name, UTF-16LE
    }
    const TestDeck four = FourByThreeDeck();
    const auto at =
        std::find(names.begin(), names.end(), Utf16LeBytes(Utf8ToUtf16(four.file_name)));
    ASSERT_NE(at, names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), Utf16LeBytes(u"Wide.odp")), names.end());
    const uint8_t deck = static_cast<uint8_t>(at - names.begin());

    ASSERT_TRUE(feature.SendPacket({3,                              // the deck's detail
                                    0,                              // not read
                                    deck}));                        // deck index
    EXPECT_EQ(receive(12), (std::vector<uint8_t>{0, 0, 0x04, 0x80,  // screen width 1152
                                                 0, 0, 0x03, 0x60,  // screen height 864
                                                 0, 0, 0, 3}));     // three slides
    for (const TestSlide& slide : four.slides) {
        const std::vector<uint8_t> notes = Utf16LeBytes(slide.NotesText());
        EXPECT_EQ(big_endian(receive(4)), notes.size());  // notes length in bytes
        EXPECT_EQ(receive(notes.size()), notes);          // the notes, UTF-16LE
    }

    ASSERT_TRUE(feature.SendPacket({1,              // a slide's picture
                                    0, 0, 0, deck,  // deck index, big-endian
                                    0, 0, 0, 1}));  // slide index 1: the second slide
    const uint32_t size = big_endian(receive(4));   // the picture's size, big-endian
    ASSERT_GT(size, 4u);
    const std::vector<uint8_t> picture = receive(size);
    EXPECT_EQ(std::vector<uint8_t>(picture.begin(), picture.begin() + 2),
              (std::vector<uint8_t>{0xFF, 0xD8}));  // a JPEG's start
    EXPECT_EQ(std::vector<uint8_t>(picture.end() - 2, picture.end()),
              (std::vector<uint8_t>{0xFF, 0xD9}));  // and its end
    const fs::path file = root_ / "literal.jpg";
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(picture.data()),
               static_cast<std::streamsize>(picture.size()));
    slidelink::JpegSize jpeg;
    ASSERT_TRUE(slidelink::ReadJpegSize(file, jpeg));
    EXPECT_EQ(jpeg.width, 640);  // the width asked for, the deck's 4:3
    EXPECT_EQ(jpeg.height, 480);
    feature.Close();
    EXPECT_TRUE(Eventually([&] { return !fs::exists(PictureFolder()); }));
}

}  // namespace
}  // namespace quivan
