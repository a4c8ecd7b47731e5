// The presentation feature against a real LibreOffice on a private X display: slidelink.so is
// loaded by the feature as the host loads it, the phone's commands go through the feature
// connection or a stream standing in for the Bluetooth link, and the office's side is read
// back through the observer's own connection.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <thread>

#include "base/byte_order.h"
#include "base/program_dir.h"
#include "base/utf16.h"
#include "host/features/presentation/presentation_office_test_support.h"
#include "host/features/presentation/presentation_test_harness.h"
#include "slidelink/jpeg_size.h"
#include "slidelink/office_pipe.h"
#include "testing/temp_folder.h"

namespace quivan {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using testing::Eventually;
using Harness = PresentationHarness;

// The titles buffer as names, or nothing when it is malformed.
std::optional<std::vector<std::u16string>> ParseTitles(const Bytes& buffer) {
    if (buffer.empty())
        return std::nullopt;
    std::vector<std::u16string> names;
    size_t at = 1;
    for (int i = 0; i < buffer[0]; ++i) {
        if (at + 4 > buffer.size())
            return std::nullopt;
        const uint32_t length = ReadBE32(&buffer[at]);
        if (at + 4 + length > buffer.size())
            return std::nullopt;
        names.push_back(Utf16LeBytesToString(&buffer[at + 4], length));
        at += 4 + length;
    }
    if (at != buffer.size())
        return std::nullopt;
    return names;
}

struct Detail {
    uint32_t screen_width = 0;
    uint32_t screen_height = 0;
    std::vector<std::u16string> notes;
};

// Receives a detail reply whole: its fixed part, then each slide's notes.
std::optional<Detail> ReceiveDetail(Socket& socket) {
    const Bytes head = Harness::Receive(socket, 12);
    if (head.size() != 12)
        return std::nullopt;
    Detail detail{ReadBE32(&head[0]), ReadBE32(&head[4]), {}};
    for (uint32_t i = 0; i < ReadBE32(&head[8]); ++i) {
        const Bytes length = Harness::Receive(socket, 4);
        if (length.size() != 4)
            return std::nullopt;
        const Bytes text = Harness::Receive(socket, ReadBE32(length.data()));
        if (text.size() != ReadBE32(length.data()))
            return std::nullopt;
        detail.notes.push_back(Utf16LeBytesToString(text.data(), text.size()));
    }
    return detail;
}

// Receives a titles reply: the count, then each length-prefixed name.
Bytes ReceiveTitles(Socket& socket) {
    Bytes buffer = Harness::Receive(socket, 1);
    if (buffer.empty())
        return {};
    for (int i = 0; i < buffer[0]; ++i) {
        const Bytes length = Harness::Receive(socket, 4);
        const Bytes name =
            length.size() == 4 ? Harness::Receive(socket, ReadBE32(length.data())) : Bytes{};
        buffer.insert(buffer.end(), length.begin(), length.end());
        buffer.insert(buffer.end(), name.begin(), name.end());
    }
    return buffer;
}

Bytes PictureRequest(int deck, int slide) {
    Bytes packet(9, 1);
    WriteBE32(&packet[1], static_cast<uint32_t>(deck));
    WriteBE32(&packet[5], static_cast<uint32_t>(slide));
    return packet;
}

// deck (1 byte) and a 0-based slide (4 bytes) after the command byte: 4 select, 5 show.
Bytes SlideRequest(uint8_t command, int deck, int slide) {
    Bytes packet = {command, static_cast<uint8_t>(deck), 0, 0, 0, 0};
    WriteBE32(&packet[2], static_cast<uint32_t>(slide));
    return packet;
}

slidelink::JpegSize SizeOf(const Bytes& jpeg, const fs::path& scratch) {
    std::ofstream(scratch, std::ios::binary)
        .write(reinterpret_cast<const char*>(jpeg.data()),
               static_cast<std::streamsize>(jpeg.size()));
    slidelink::JpegSize size;
    EXPECT_TRUE(ReadJpegSize(scratch, size));
    return size;
}

int ThreadCount() {
    int count = 0;
    for ([[maybe_unused]] const auto& task : fs::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

// The thread count once it has stayed the same for 300 ms, waiting at most 5 s.
int SettledThreadCount() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int count = ThreadCount();
    int stable = 0;
    while (stable < 15 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const int now = ThreadCount();
        stable = now == count ? stable + 1 : 0;
        count = now;
    }
    return count;
}

class PresentationOfficeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        root_folder_ = new testing::TempFolder("quivan-presentation");
        root_ = root_folder_->Path();
        const std::string pipe = "quivan_presentation_test_" + std::to_string(getpid());
        setenv(slidelink::kOfficePipeVariable, pipe.c_str(), 1);
        fs::remove_all(PictureFolder());
        office_ = new TestOffice;
        std::string error;
        ASSERT_TRUE(office_->Start(root_, pipe, QUIVAN_OFFICE_OBSERVER, error)) << error;
        const TestDeck decks[] = {FourByThreeDeck(), WideDeck()};
        for (const TestDeck& deck : decks) {
            const std::string path = office_->Open(deck);
            ASSERT_FALSE(path.empty());
            paths_[deck.file_name] = path;
        }
    }

    static void TearDownTestSuite() {
        EXPECT_TRUE(office_->Stop()) << "soffice is still running";
        delete office_;
        office_ = nullptr;
        delete root_folder_;
        root_folder_ = nullptr;
        fs::remove_all(PictureFolder());
    }

    void SetUp() override { ASSERT_EQ(paths_.size(), 2u) << "the office did not start"; }

    static fs::path PictureFolder() { return ProgramDirectory() / "ppt_pictures"; }

    static PresentationFeatureParts Parts() {
        PresentationFeatureParts parts;
        parts.load = [](std::string* why) { return LoadSlidelink(QUIVAN_SLIDELINK_LIBRARY, why); };
        return parts;
    }

    // Lists the decks on the connection; each test deck's index in the listing.
    std::map<std::string, int> List(Socket& phone) {
        EXPECT_TRUE(Harness::Send(phone, {0}));
        const auto names = ParseTitles(ReceiveTitles(phone));
        EXPECT_TRUE(names.has_value());
        std::map<std::string, int> indexes;
        for (size_t i = 0; names && i < names->size(); ++i)
            indexes[Utf16ToUtf8((*names)[i])] = static_cast<int>(i);
        return indexes;
    }

    static inline testing::TempFolder* root_folder_ = nullptr;
    static inline fs::path root_;
    static inline TestOffice* office_ = nullptr;
    static inline std::map<std::string, std::string> paths_;  // deck file name -> path
};

TEST_F(PresentationOfficeTest, ListsDecksExportsFittedPicturesAndReadsEveryNote) {
    Harness host(Parts());
    Socket phone = host.OpenWifi(1024);
    const TestDeck four = FourByThreeDeck();
    const TestDeck wide = WideDeck();
    std::map<std::string, int> decks = List(phone);
    ASSERT_EQ(decks.size(), 2u);
    ASSERT_TRUE(decks.count(four.file_name));
    ASSERT_TRUE(decks.count(wide.file_name));

    // 1024 wide asks for 1024 x 768: the 720 x 540 deck comes out at its own size.
    ASSERT_TRUE(Harness::Send(phone, PictureRequest(decks[four.file_name], 1)));
    const Bytes first = Harness::ReceivePicture(phone);
    slidelink::JpegSize size = SizeOf(first, root_ / "first.jpg");
    EXPECT_EQ(size.width, 720);
    EXPECT_EQ(size.height, 540);
    ASSERT_TRUE(Harness::Send(phone, PictureRequest(decks[four.file_name], 0)));
    const Bytes second = Harness::ReceivePicture(phone);
    size = SizeOf(second, root_ / "second.jpg");
    EXPECT_EQ(size.width, 720);
    EXPECT_EQ(size.height, 540);
    EXPECT_NE(first, second);
    // Successive exports are new files, and each is the one that was sent.
    auto content = [](const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_EQ(content(PictureFolder() / "0.jpg"), first);
    EXPECT_EQ(content(PictureFolder() / "1.jpg"), second);

    // A slide past the end exports nothing: the next reply is the listing asked next.
    ASSERT_TRUE(Harness::SendUnanswered(phone, PictureRequest(decks[four.file_name], 3)));
    EXPECT_EQ(List(phone).size(), 2u);
    EXPECT_FALSE(fs::exists(PictureFolder() / "2.jpg"));

    for (const TestDeck* deck : {&four, &wide}) {
        ASSERT_TRUE(Harness::Send(phone, {3, 0xFF, static_cast<uint8_t>(decks[deck->file_name])}));
        const auto detail = ReceiveDetail(phone);
        ASSERT_TRUE(detail.has_value()) << deck->file_name;
        EXPECT_EQ(detail->screen_width, static_cast<uint32_t>(TestOffice::kScreenWidth));
        EXPECT_EQ(detail->screen_height, static_cast<uint32_t>(TestOffice::kScreenHeight));
        std::vector<std::u16string> expected;
        for (const TestSlide& slide : deck->slides)
            expected.push_back(slide.NotesText());
        EXPECT_EQ(detail->notes, expected) << deck->file_name;
    }

    // The phone leaves: the library's state and its picture folder go with the session.
    phone.Close();
    ASSERT_TRUE(Eventually([&] { return !host.service.HasWifiChannel(); }));
    EXPECT_FALSE(fs::exists(PictureFolder()));

    // The next session starts afresh, here 640 wide on the 16:9 deck: 640 x 360.
    Socket again = host.OpenWifi(640);
    decks = List(again);
    ASSERT_TRUE(Harness::Send(again, PictureRequest(decks[wide.file_name], 1)));
    size = SizeOf(Harness::ReceivePicture(again), root_ / "third.jpg");
    EXPECT_EQ(size.width, 640);
    EXPECT_EQ(size.height, 360);
    EXPECT_TRUE(fs::exists(PictureFolder() / "0.jpg"));
}

TEST_F(PresentationOfficeTest, RunsTheShowAtASlideMovesItSelectsAndEndsIt) {
    Harness host(Parts());
    Socket phone = host.OpenWifi(640);
    const TestDeck four = FourByThreeDeck();
    const TestDeck wide = WideDeck();
    std::map<std::string, int> decks = List(phone);
    const std::string& deck = paths_[four.file_name];

    ASSERT_TRUE(Harness::SendUnanswered(phone, SlideRequest(5, decks[four.file_name], 1)));
    EXPECT_EQ(office_->WaitForShownSlide(deck, 1), 1);
    ASSERT_TRUE(Harness::SendUnanswered(phone, SlideRequest(5, decks[four.file_name], 2)));
    EXPECT_EQ(office_->WaitForShownSlide(deck, 2), 2);
    ASSERT_TRUE(Harness::SendUnanswered(phone, SlideRequest(5, decks[four.file_name], 0)));
    EXPECT_EQ(office_->WaitForShownSlide(deck, 0), 0);
    ASSERT_TRUE(Harness::SendUnanswered(phone, {6}));
    EXPECT_EQ(office_->WaitForShownSlide(deck, -1), -1);

    // Selecting in the editing window: a slide, then the first one (command 2).
    const std::string& other = paths_[wide.file_name];
    ASSERT_TRUE(Harness::SendUnanswered(phone, SlideRequest(4, decks[wide.file_name], 3)));
    ASSERT_TRUE(Eventually([&] { return office_->SelectedSlide(other) == 3; }));
    ASSERT_TRUE(Harness::SendUnanswered(phone, {2, static_cast<uint8_t>(decks[wide.file_name])}));
    ASSERT_TRUE(Eventually([&] { return office_->SelectedSlide(other) == 0; }));
}

TEST_F(PresentationOfficeTest, MainLinkKeepsThePicturesButLeavesNoThreadOfTheOffice) {
    Harness host(Parts());
    host.ConnectMainLink();
    const TestDeck four = FourByThreeDeck();
    // One session first: the office runtime's own lasting threads start with the first one.
    ASSERT_TRUE(host.OpenMainLink(1024));
    std::map<std::string, int> decks = List(host.main_phone);
    ASSERT_TRUE(Harness::Send(host.main_phone, {7}));
    ASSERT_TRUE(Eventually([&] { return !host.service.HasMainLinkChannel(); }));
    const int before = SettledThreadCount();

    ASSERT_TRUE(host.OpenMainLink(1024));
    decks = List(host.main_phone);
    ASSERT_TRUE(decks.count(four.file_name));
    ASSERT_TRUE(Harness::Send(host.main_phone, PictureRequest(decks[four.file_name], 2)));
    const slidelink::JpegSize size =
        SizeOf(Harness::ReceivePicture(host.main_phone), root_ / "main.jpg");
    EXPECT_EQ(size.width, 720);
    EXPECT_EQ(size.height, 540);
    ASSERT_TRUE(
        Harness::Send(host.main_phone, {3, 0, static_cast<uint8_t>(decks[four.file_name])}));
    const auto detail = ReceiveDetail(host.main_phone);
    ASSERT_TRUE(detail.has_value());
    EXPECT_EQ(detail->notes.size(), four.slides.size());
    EXPECT_GT(ThreadCount(), before);
    ASSERT_TRUE(Harness::Send(host.main_phone, {7}));
    ASSERT_TRUE(Eventually([&] { return !host.service.HasMainLinkChannel(); }));
    EXPECT_TRUE(host.PingMainLink());
    EXPECT_EQ(SettledThreadCount(), before);
    EXPECT_TRUE(fs::exists(PictureFolder() / "0.jpg"));

    // A later Wi-Fi session ends with the folder's removal, and leaves no thread either.
    Socket phone = host.OpenWifi(640);
    EXPECT_EQ(List(phone).size(), 2u);
    phone.Close();
    ASSERT_TRUE(Eventually([&] { return !host.service.HasWifiChannel(); }));
    EXPECT_FALSE(fs::exists(PictureFolder()));
    EXPECT_EQ(SettledThreadCount(), before);
}

// No office on the pipe: the listing is one zero byte, and the session goes on.
TEST(PresentationNoOfficeTest, TheListingIsEmpty) {
    const char* previous = getenv(slidelink::kOfficePipeVariable);
    const std::string kept = previous ? previous : "";
    setenv(slidelink::kOfficePipeVariable,
           ("quivan_presentation_absent_" + std::to_string(getpid())).c_str(), 1);
    {
        PresentationFeatureParts parts;
        parts.load = [](std::string* why) { return LoadSlidelink(QUIVAN_SLIDELINK_LIBRARY, why); };
        Harness host(std::move(parts));
        Socket phone = host.OpenWifi(640);
        for (int round = 0; round < 2; ++round) {
            ASSERT_TRUE(Harness::Send(phone, {0}));
            EXPECT_EQ(Harness::Receive(phone, 1), Bytes{0});
        }
    }
    if (previous)
        setenv(slidelink::kOfficePipeVariable, kept.c_str(), 1);
    else
        unsetenv(slidelink::kOfficePipeVariable);
}

// An office that goes away in the middle of a session ends the presentation: the phone sees
// its connection closed rather than waiting for a reply.
TEST(PresentationOfficeGoneTest, TheChannelEndsWhenTheOfficeHasGone) {
    const testing::TempFolder folder{"quivan-presentation-gone"};
    const fs::path root = folder.Path();
    const std::string pipe = "quivan_presentation_gone_" + std::to_string(getpid());
    setenv(slidelink::kOfficePipeVariable, pipe.c_str(), 1);
    TestOffice office;
    std::string error;
    ASSERT_TRUE(office.Start(root, pipe, QUIVAN_OFFICE_OBSERVER, error)) << error;
    ASSERT_FALSE(office.Open(WideDeck()).empty());

    PresentationFeatureParts parts;
    parts.load = [](std::string* why) { return LoadSlidelink(QUIVAN_SLIDELINK_LIBRARY, why); };
    Harness host(std::move(parts));
    Socket phone = host.OpenWifi(640);
    ASSERT_TRUE(Harness::Send(phone, {0}));
    EXPECT_EQ(ParseTitles(ReceiveTitles(phone)), std::vector<std::u16string>{u"Wide.odp"});

    ASSERT_TRUE(office.Stop());
    ASSERT_TRUE(Harness::Send(phone, PictureRequest(0, 0)));
    uint8_t byte = 0;
    EXPECT_EQ(phone.Receive(&byte, 1), 0);
    EXPECT_TRUE(Eventually([&] { return !host.service.HasWifiChannel(); }));
}

}  // namespace
}  // namespace quivan

// Under LeakSanitizer: the UNO runtime keeps a few bootstrap records for the life of the
// process, reached only from the thread that first started it, and a presentation thread has
// ended long before the check.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
    return "leak:libuno_sal.so\n";
}
