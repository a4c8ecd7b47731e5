/*
 * Checks exact, rounded and out-of-range rates against fixed intervals.
 */
#include "host/features/screen/frame_interval.h"

#include <gtest/gtest.h>

namespace quivan {
namespace {

TEST(FrameInterval, IsOneThousandDivRateMillisecondsAndARateBelowOneCountsAsOne) {
    struct Case {
        int rate;
        long long milliseconds;
    };
    // 1000 / 7 rounds down to 142 and 1000 / 1001 to 0; 0 and -5 count as 1.
    for (const Case& c : {Case{10, 100}, Case{3, 333}, Case{1, 1000}, Case{25, 40}, Case{7, 142},
                          Case{1000, 1}, Case{1001, 0}, Case{0, 1000}, Case{-5, 1000}}) {
        EXPECT_EQ(FrameIntervalFor(c.rate).count(), c.milliseconds) << "rate " << c.rate;
    }
}

}  // namespace
}  // namespace quivan
