/*
 * Checks PresentationCommands one packet at a time, without a thread or a socket. Each test sets
 * results in the shared FakeSlideState, passes raw bytes to Handle, then looks at three places:
 * the calls the fake library recorded, the sends RecordingLink kept, and the packets the input
 * callbacks copied. The HandlerResult tells whether the session would go on. The fixture is built
 * for a width of 1024, which is why pictures are asked for at 1024 x 768.
 */
#include "host/features/presentation/presentation_commands.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "base/byte_order.h"
#include "host/features/channel/feature_test_support.h"
#include "host/features/presentation/presentation_test_fakes.h"
#include "slidelink/result_codes.h"
#include "testing/temp_folder.h"

namespace quivan {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

class PresentationCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        state->folder = folder.Path();
        // The commands object already exists when SetUp assigns these callbacks, so it has to
        // refer to this same input and not to a copy taken at construction.
        input.keyboard_report = [this](const uint8_t* packet, int length) {
            keys.emplace_back(packet, packet + length);
        };
        input.pointer_command = [this](const uint8_t* packet, int length) {
            pointers.emplace_back(packet, packet + length);
        };
    }

    HandlerResult Handle(const Bytes& packet) {
        return commands.Handle(packet.data(), static_cast<int>(packet.size()), link);
    }

    testing::TempFolder folder{"quivan-presentation"};
    std::shared_ptr<FakeSlideState> state = std::make_shared<FakeSlideState>();
    FakeSlideAutomation slides{state};
    PresentationInput input;
    PresentationCommands commands{slides, input, 1024};
    RecordingLink link;
    std::vector<Bytes> keys;
    std::vector<Bytes> pointers;
};

TEST_F(PresentationCommandsTest, CommandsReachTheLibraryWithOneBasedSlideNumbers) {
    struct Case {
        Bytes packet;
        std::string call;  // "" for none
    };
    // Slides arrive as four big-endian bytes counted from 0 and go to the library counted from 1:
    // {0, 0, 1, 0} is 256 and becomes 257, while 0xFFFFFFFF plus one wraps to 0. The 102400 in the
    // detail calls is the size of the reply buffer.
    for (const Case& c : {
             Case{{2, 4}, "select 4 1"},
             Case{{4, 1, 0, 0, 0, 2}, "select 1 3"},
             Case{{5, 0, 0, 0, 0, 0}, "run 0 1"},
             Case{{5, 3, 0, 0, 1, 0}, "run 3 257"},
             Case{{5, 0, 0xFF, 0xFF, 0xFF, 0xFF}, "run 0 0"},  // wraps, never overflows
             Case{{5}, "run 0 1"},                             // bytes past the packet read as zero
             Case{{6}, "exit"},
             Case{{3, 5, 0}, "detail 0 102400"},  // the deck index is byte 2
             Case{{3, 0, 2}, "detail 2 102400"},
             Case{{10, 1, 2}, ""},
             Case{{255}, ""},
         }) {
        // The fake adds to one list, so without this each case would also see the calls of the
        // cases before it.
        state->calls.clear();
        EXPECT_EQ(Handle(c.packet), HandlerResult::kGoOn);
        EXPECT_EQ(state->Calls(),
                  c.call.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.call})
            << "command " << int(c.packet[0]) << ", " << c.packet.size() << " bytes";
    }
    // Only the detail answered (with the fake's empty-buffer result of 0 bytes: nothing).
    EXPECT_TRUE(link.Bytes().empty());
}

TEST_F(PresentationCommandsTest, ListingAndDetailSendExactlyWhatTheLibraryWrote) {
    // One deck count byte, then a big-endian length and UTF-16LE text for each name: 1 + 4 + 2 + 4
    // + 2 = 13 bytes. The 0xEE bytes mark what must not be sent.
    state->titles = {2, 0, 0, 0, 2, 'a', 0, 0, 0, 0, 2, 'b', 0, 0xEE, 0xEE};
    state->titles_result = 13;  // the last two bytes were not written
    state->detail = {0, 0, 4, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0xEE};
    state->detail_result = 12;
    EXPECT_EQ(Handle({0}), HandlerResult::kGoOn);
    EXPECT_EQ(Handle({3, 0, 0}), HandlerResult::kGoOn);
    ASSERT_EQ(link.sends.size(), 2u);
    EXPECT_EQ(link.sends[0], Bytes(state->titles.begin(), state->titles.begin() + 13));
    EXPECT_EQ(link.sends[1], Bytes(state->detail.begin(), state->detail.begin() + 12));

    // A result beyond the buffer never sends more than the buffer holds.
    state->titles_result = 200000;
    EXPECT_EQ(Handle({0}), HandlerResult::kGoOn);
    EXPECT_EQ(link.sends.back().size(), 102400u);
}

TEST_F(PresentationCommandsTest, AFailedListingOrDetailSendsNothingAndEnds) {
    // Neither code means that the office has gone, so both commands end with kEnd while OfficeGone
    // stays false.
    state->titles_result = slidelink::kSlideMissing;
    state->detail_result = slidelink::kSlideAutomationFailed;
    EXPECT_EQ(Handle({0}), HandlerResult::kEnd);
    EXPECT_EQ(Handle({3, 0, 1}), HandlerResult::kEnd);
    EXPECT_TRUE(link.sends.empty());
    EXPECT_FALSE(commands.OfficeGone());
}

TEST_F(PresentationCommandsTest, PictureGoesOutAsItsSizeThenPiecesOf10240) {
    state->picture_size = 25600;  // 2.5 x 10240
    EXPECT_EQ(Handle({1, 0, 0, 0, 1, 0, 0, 0, 2}), HandlerResult::kGoOn);
    EXPECT_EQ(state->Calls(), std::vector<std::string>{"image 1 3 1024 768"});
    ASSERT_EQ(link.sends.size(), 4u);
    // The size goes first in four big-endian bytes: 25600 is 0x6400.
    EXPECT_EQ(link.sends[0], (Bytes{0, 0, 0x64, 0}));
    EXPECT_EQ(link.sends[1].size(), 10240u);
    EXPECT_EQ(link.sends[2].size(), 10240u);
    EXPECT_EQ(link.sends[3].size(), 5120u);
    const Bytes all = link.Bytes();
    EXPECT_EQ(Bytes(all.begin() + 4, all.end()), FakePicture(0, 25600));
    EXPECT_TRUE(fs::exists(state->folder / "0.jpg"));  // the file stays
}

TEST_F(PresentationCommandsTest, HeightAskedIsThreeQuartersOfTheWidth) {
    // The division rounds down: 333 * 3 / 4 is 249.75 and gives 249.
    for (const auto& [width, height] : {std::pair{640, 480}, {1024, 768}, {333, 249}, {0, 0}}) {
        PresentationCommands sized(slides, input, width);
        EXPECT_EQ(sized.Height(), height) << width;
    }
    // Three times this width is 6442450941, too large for a 32-bit int, so the product needs a
    // wider type before it is divided by 4.
    PresentationCommands huge(slides, input, 0x7FFFFFFF);
    EXPECT_EQ(huge.Height(), 1610612735);
}

TEST_F(PresentationCommandsTest, AFailedExportSendsNothingAndAnUnreadablePictureIsEmpty) {
    // Unlike a failed listing, a failed export lets the session go on.
    state->image_result = slidelink::kSlideMissing;
    EXPECT_EQ(Handle({1, 0, 0, 0, 0, 0, 0, 0, 9}), HandlerResult::kGoOn);
    EXPECT_TRUE(link.sends.empty());

    state->image_result = 0;
    // The export now reports success but leaves no file, so the phone gets a size of 0 and no
    // pieces.
    state->write_picture = false;
    EXPECT_EQ(Handle({1, 0, 0, 0, 0, 0, 0, 0, 0}), HandlerResult::kGoOn);
    EXPECT_EQ(link.Bytes(), (Bytes{0, 0, 0, 0}));
}

TEST_F(PresentationCommandsTest, AFailedSendEnds) {
    // The failure falls on the size, the first piece or the second piece. The count of recorded
    // sends shows that nothing more goes out after it.
    for (int fail_from : {0, 1, 2}) {
        RecordingLink failing;
        failing.fail_from = fail_from;
        state->picture_size = 20481;  // size, two whole pieces and one byte
        const Bytes picture = {1, 0, 0, 0, 0, 0, 0, 0, 0};
        EXPECT_EQ(commands.Handle(picture.data(), 9, failing), HandlerResult::kEnd) << fail_from;
        EXPECT_EQ(failing.sends.size(), static_cast<size_t>(fail_from));
    }
    RecordingLink failing;
    failing.fail_from = 0;
    const Bytes list = {0};
    EXPECT_EQ(commands.Handle(list.data(), 1, failing), HandlerResult::kEnd);
}

TEST_F(PresentationCommandsTest, KeysAndPointerGetTheWholePacketAndSevenEnds) {
    // The callbacks get the command byte too, not only the bytes behind it.
    const Bytes key = {8, 0, 0, 0x4F, 0, 0, 0, 0, 0};
    const Bytes pointer = {9, 1, 0, 10, 0, 20, 0};
    EXPECT_EQ(Handle(key), HandlerResult::kGoOn);
    EXPECT_EQ(Handle(pointer), HandlerResult::kGoOn);
    EXPECT_EQ(keys, std::vector<Bytes>{key});
    EXPECT_EQ(pointers, std::vector<Bytes>{pointer});
    EXPECT_EQ(Handle({7}), HandlerResult::kEnd);
    EXPECT_TRUE(state->Calls().empty());
    EXPECT_TRUE(link.sends.empty());
}

TEST_F(PresentationCommandsTest, AnOfficeThatHasGoneEndsThePresentation) {
    // The Wi-Fi worker ignores kEnd and asks OfficeGone instead, so both have to report this.
    state->run_result = slidelink::kSlideOfficeGone;
    EXPECT_EQ(Handle({5, 0, 0, 0, 0, 1}), HandlerResult::kEnd);
    EXPECT_TRUE(commands.OfficeGone());
}

}  // namespace
}  // namespace quivan
