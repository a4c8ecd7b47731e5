// The feature channels' input with touch handed to an attached injection.
#include "host/features/screen/touch_injection_route.h"

#include <gtest/gtest.h>

#include <vector>

#include "host/features/channel/feature_test_support.h"

namespace quivan {
namespace {

TEST(TouchInjectionRoute, TouchGoesToTheInjectionOnlyWhileAttachedAndTheRestAlwaysToTheInput) {
    RecordingInputSink input;
    TouchInjectionRoute route(input);
    // Two contact records, told apart by the byte at offset 3, which is 7 in the first and 8 in
    // the second.
    std::vector<uint8_t> records(2 * kContactRecordSize, 0);
    records[3] = 7;
    records[kContactRecordSize + 3] = 8;

    route.Touch(records.data(), 1);
    std::vector<int> injected_counts;
    std::vector<uint8_t> first_ids;
    // The lambda holds references to the two vectors above, so it is detached before they go out
    // of scope.
    route.Attach([&](int count, const uint8_t* bytes) {
        injected_counts.push_back(count);
        first_ids.push_back(bytes[3]);
        return true;
    });
    EXPECT_TRUE(route.IsAttached());
    route.Touch(records.data(), 2);
    // Typed while the injection is attached, to show that only touch is diverted.
    route.TypeCharacter('x');
    route.Detach();
    EXPECT_FALSE(route.IsAttached());
    // Passes the second record alone, so that its 8 distinguishes this touch from the one made
    // before attaching.
    route.Touch(records.data() + kContactRecordSize, 1);

    EXPECT_EQ(injected_counts, std::vector<int>{2});
    EXPECT_EQ(first_ids, std::vector<uint8_t>{7});
    ASSERT_EQ(input.touches.size(), 2u);  // before attaching and after detaching
    EXPECT_EQ(input.touches[0][3], 7);
    EXPECT_EQ(input.touches[1][3], 8);
    EXPECT_EQ(input.typed, "x");
}

}  // namespace
}  // namespace quivan
