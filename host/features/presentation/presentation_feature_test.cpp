// The presentation thread in both variants, over real loopback connections, with a recording
// stand-in for the automation library: what is loaded, served, released and freed when.
#include "host/features/presentation/presentation_feature.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "host/features/presentation/presentation_test_fakes.h"
#include "host/features/presentation/presentation_test_harness.h"
#include "slidelink/result_codes.h"
#include "testing/temp_folder.h"

namespace quivan {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using testing::Eventually;

// Runs the whole feature with a fake loader. The fake state is shared by all sessions of a test,
// so its calls and its count of freed libraries add up across sessions and harnesses.
class PresentationFeatureTest : public ::testing::Test {
protected:
    void SetUp() override {
        state->folder = folder.Path();
        state->titles = {1, 0, 0, 0, 2, 'D', 0};
    }

    std::unique_ptr<PresentationHarness> MakeHarness(bool load_fails = false) {
        PresentationFeatureParts parts;
        parts.load = FakeSlideLoader(state, load_fails);
        parts.input.keyboard_report = [this](const uint8_t* packet, int length) {
            // The callback runs on the presentation thread while the test reads keys, so both take
            // the state's lock.
            std::lock_guard guard(state->lock);
            keys.emplace_back(packet, packet + length);
        };
        return std::make_unique<PresentationHarness>(std::move(parts));
    }

    // Polls, because the library is freed on the host's side some time after the phone closes.
    bool Freed(int count) {
        return Eventually([&] { return state->libraries_freed == count; });
    }

    testing::TempFolder folder{"quivan-presentation-feature"};
    std::shared_ptr<FakeSlideState> state = std::make_shared<FakeSlideState>();
    std::vector<Bytes> keys;
};

TEST_F(PresentationFeatureTest, WifiServesEachReceiveUntilThePhoneLeavesThenDisposes) {
    auto host = MakeHarness();
    Socket phone = host->OpenWifi(800);
    ASSERT_TRUE(PresentationHarness::Send(phone, {0}));
    // One deck with a two-byte name: 1 + 4 + 2 = 7 bytes.
    EXPECT_EQ(PresentationHarness::Receive(phone, 7), state->titles);
    // The end command does not end this variant.
    ASSERT_TRUE(PresentationHarness::SendUnanswered(phone, {7}));
    // Also proves that the session outlived command 7. Slide 1 counted from 0 is the library's
    // slide 2, and a width of 800 gives a height of 600, hence "image 0 2 800 600" below.
    ASSERT_TRUE(PresentationHarness::Send(phone, {1, 0, 0, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(PresentationHarness::ReceivePicture(phone), FakePicture(0, 1000));
    ASSERT_TRUE(PresentationHarness::Send(phone, {8, 0, 0, 0x4F, 0, 0, 0, 0, 0}));
    // A key command sends no reply to wait for, so the test polls for its effect.
    ASSERT_TRUE(Eventually([&] {
        std::lock_guard guard(state->lock);
        return keys.size() == 1;
    }));
    EXPECT_EQ(state->libraries_freed, 0);

    phone.Close();
    ASSERT_TRUE(Eventually([&] { return !host->service.HasWifiChannel(); }));
    // Checked without polling: by the time the channel is gone, its worker must have been joined
    // and the library freed.
    EXPECT_EQ(state->libraries_freed, 1);
    // Commands 7 and 8 leave no entry here, since neither reaches the library.
    EXPECT_EQ(state->Calls(),
              (std::vector<std::string>{"init", "titles 102400", "image 0 2 800 600", "dispos"}));

    // A second session loads the library afresh.
    Socket again = host->OpenWifi(640);
    ASSERT_TRUE(PresentationHarness::Send(again, {0}));
    EXPECT_EQ(PresentationHarness::Receive(again, 7), state->titles);
    again.Close();
    EXPECT_TRUE(Freed(2));
}

TEST_F(PresentationFeatureTest, WifiEndsWhenTheLibraryCannotBeLoadedOrTheOfficeHasGone) {
    auto host = MakeHarness(/*load_fails=*/true);
    Socket phone = host->OpenWifi(640);
    uint8_t byte = 0;
    EXPECT_EQ(phone.Receive(&byte, 1), 0);  // the host closed the connection
    ASSERT_TRUE(Eventually([&] { return !host->service.HasWifiChannel(); }));
    // Not even "init" is recorded, because a failed load yields no library to call.
    EXPECT_TRUE(state->Calls().empty());

    auto second = MakeHarness();
    // Set before any command is sent. The run command then reports that the office has gone, and
    // the worker leaves its loop although the phone is still connected.
    state->run_result = slidelink::kSlideOfficeGone;
    Socket other = second->OpenWifi(640);
    ASSERT_TRUE(PresentationHarness::Send(other, {5, 0, 0, 0, 0, 0}));
    EXPECT_EQ(other.Receive(&byte, 1), 0);
    // The count is 1 and not 2, as the first harness never had a library to free.
    EXPECT_TRUE(Freed(1));
    EXPECT_TRUE(state->Called("dispos"));
}

TEST_F(PresentationFeatureTest, MainLinkServesTheQueueUntilEndThenReleasesWithoutDisposing) {
    auto host = MakeHarness();
    host->ConnectMainLink();
    ASSERT_TRUE(host->OpenMainLink(1024));
    ASSERT_TRUE(PresentationHarness::Send(host->main_phone, {0}));
    EXPECT_EQ(PresentationHarness::Receive(host->main_phone, 7), state->titles);
    ASSERT_TRUE(PresentationHarness::Send(host->main_phone, {1, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(PresentationHarness::ReceivePicture(host->main_phone), FakePicture(0, 1000));
    // Codes the dispatcher would take as a ping (8) or a pointer command (6) are the
    // presentation's own now.
    ASSERT_TRUE(PresentationHarness::Send(host->main_phone, {6}));
    // Waiting for the call keeps command 7 from being sent before this one has been served.
    ASSERT_TRUE(Eventually([&] { return state->Called("exit"); }));

    ASSERT_TRUE(PresentationHarness::Send(host->main_phone, {7}));
    ASSERT_TRUE(Eventually([&] { return !host->service.HasMainLinkChannel(); }));
    EXPECT_EQ(state->libraries_freed, 1);
    // The list ends in "release" with no "dispos", so the picture folder is left for a later
    // session.
    EXPECT_EQ(state->Calls(), (std::vector<std::string>{"init", "titles 102400",
                                                        "image 0 1 1024 768", "exit", "release"}));
    EXPECT_TRUE(host->PingMainLink());  // the dispatcher has the link back

    // Again, then the link drops in the middle: released all the same.
    ASSERT_TRUE(host->OpenMainLink(640));
    ASSERT_TRUE(PresentationHarness::Send(host->main_phone, {0}));
    EXPECT_EQ(PresentationHarness::Receive(host->main_phone, 7), state->titles);
    // No command 7 is sent this time; the release has to come from the destruction of the
    // channel's feature.
    host->main_phone.Close();
    EXPECT_TRUE(Freed(2));
    // Safe to read once the second library is freed, because ReleasePPT is called before that.
    EXPECT_EQ(state->Calls().back(), "release");
    EXPECT_FALSE(state->Called("dispos"));
}

TEST_F(PresentationFeatureTest, MainLinkWithoutTheLibraryEndsAtOnce) {
    auto host = MakeHarness(/*load_fails=*/true);
    host->ConnectMainLink();
    // Opening still succeeds. The failed load shows only afterwards, when the channel goes away
    // and the link answers pings again.
    ASSERT_TRUE(host->OpenMainLink(640));
    ASSERT_TRUE(Eventually([&] { return !host->service.HasMainLinkChannel(); }));
    EXPECT_TRUE(host->PingMainLink());
}

}  // namespace
}  // namespace quivan
