/*
 * Checks the progress line's exact text, then the timing of its redraws. The timing tests use a
 * fixture whose clock moves only when a test advances it and whose writer collects the pieces, so
 * no test sleeps or needs a terminal.
 */
#include "tools/phone/transfer_progress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quivan::phone {
namespace {

using namespace std::chrono_literals;

TEST(TransferProgressTest, LineShowsBytesTotalRateBarAndPercent) {
    // 3 << 19 is 1.5 MiB; over half a second that makes 3.0 MiB/s, and 15% of 24 marks is 3.6, cut
    // to 3.
    EXPECT_EQ(FormatTransferProgress(3 << 19, 10 << 20, 0.5s),
              "   1.5 MiB of 10.0 MiB     3.0 MiB/s  [###---------------------]  15%");
    EXPECT_EQ(FormatTransferProgress(0, 4096, 0s),
              "       0 B of 4.0 KiB         0 B/s  [------------------------]   0%");
    // The ull suffix is needed: 5 << 30 does not fit an int.
    EXPECT_EQ(FormatTransferProgress(5ull << 30, 5ull << 30, 2s),
              "   5.0 GiB of 5.0 GiB     2.5 GiB/s  [########################] 100%");
    // Nothing announced counts as done; more than announced stays at the whole.
    EXPECT_EQ(FormatTransferProgress(0, 0, 1s),
              "       0 B of 0 B         0 B/s  [########################] 100%");
    EXPECT_EQ(FormatTransferProgress(2048, 1024, 1s),
              "   2.0 KiB of 1.0 KiB     2.0 KiB/s  [########################] 100%");
}

class ProgressOnAFakeTerminal : public ::testing::Test {
protected:
    // Both lambdas capture the fixture, so the progress must not outlive it. The start time is
    // whatever now holds at this call.
    TransferProgress Make(bool terminal) {
        return TransferProgress(
            1 << 20, terminal, [this](const std::string& text) { written.push_back(text); },
            [this] { return now; });
    }

    std::chrono::steady_clock::time_point now{};
    std::vector<std::string> written;
};

TEST_F(ProgressOnAFakeTerminal, RedrawsAtMostFourTimesASecondAndEndsItsLine) {
    TransferProgress progress = Make(true);
    progress.Update(1000);  // at once: too early
    now += 200ms;
    progress.Update(2000);
    EXPECT_TRUE(written.empty());
    now += 100ms;  // 300 ms
    progress.Update(3 << 18);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0], "\r" + FormatTransferProgress(3 << 18, 1 << 20, 300ms));
    now += 200ms;  // 500 ms: 200 ms after the last drawing
    progress.Update(1 << 19);
    EXPECT_EQ(written.size(), 1u);
    // Exactly 250 ms after the drawing at 300 ms: the interval's end counts as old enough.
    now += 50ms;  // 550 ms
    progress.Update(1 << 19);
    EXPECT_EQ(written.size(), 2u);
    now += 10ms;
    // Only 10 ms after the last drawing, so this draws nothing itself; Finish then shows its
    // count.
    progress.Update(1 << 20);
    progress.Finish();
    ASSERT_EQ(written.size(), 4u);
    EXPECT_EQ(written[2], "\r" + FormatTransferProgress(1 << 20, 1 << 20, 560ms));
    EXPECT_EQ(written[3], "\n");
    progress.Finish();
    progress.Update(1 << 20);
    EXPECT_EQ(written.size(), 4u);
}

TEST_F(ProgressOnAFakeTerminal, AShortTransferDrawsNothing) {
    TransferProgress progress = Make(true);
    now += 100ms;
    progress.Update(1 << 20);
    progress.Finish();
    EXPECT_TRUE(written.empty());
}

TEST_F(ProgressOnAFakeTerminal, NothingIsDrawnWhereThereIsNoTerminal) {
    TransferProgress progress = Make(false);
    for (int i = 1; i <= 10; ++i) {
        // Each step is well past the interval, so only the terminal flag can hold the drawing
        // back.
        now += 1s;
        progress.Update(static_cast<uint64_t>(i) << 16);
    }
    progress.Finish();
    EXPECT_TRUE(written.empty());
}

}  // namespace
}  // namespace quivan::phone
