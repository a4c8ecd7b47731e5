/*
 * Drives TouchInjector against a fake backend that stores the frames it is given and can be told
 * to refuse, so no real touch input is produced. Contacts are packed into bytes first, so each
 * accepted frame has passed through the record parser and the pixel conversion.
 */
#include "touchinject/touch_injector.h"

#include <gtest/gtest.h>

#include <bit>
#include <vector>

#include "base/byte_order.h"

namespace quivan::touchinject {
namespace {

// The supported and accepts members choose what Initialize and Inject answer. Inject stores the
// frame before it answers, so a refused frame is still recorded.
class RecordingBackend : public TouchBackend {
public:
    int width = 1920;
    int height = 1080;
    bool supported = true;
    bool accepts = true;
    int initialized_with = 0;
    std::vector<std::vector<TouchPoint>> frames;

    void ReadScreenSize(int& w, int& h) override {
        w = width;
        h = height;
    }
    bool Initialize(int max_count) override {
        initialized_with = max_count;
        return supported;
    }
    bool Inject(const TouchPoint* points, size_t count) override {
        // Copies the points, because the injector overwrites its one buffer with the next frame.
        frames.emplace_back(points, points + count);
        return accepts;
    }
};

// Packs each contact into 16 big-endian bytes: id at 0, flags at 4, x at 8 and y at 12, with the
// floats as their bit patterns. The second contact's x therefore starts at byte 24.
std::vector<uint8_t> Records(const std::vector<ContactRecord>& contacts) {
    std::vector<uint8_t> bytes(contacts.size() * 16);
    for (size_t i = 0; i < contacts.size(); ++i) {
        WriteBE32(&bytes[i * 16], contacts[i].pointer_id);
        WriteBE32(&bytes[i * 16 + 4], contacts[i].pointer_flags);
        WriteBE32(&bytes[i * 16 + 8], std::bit_cast<uint32_t>(contacts[i].x));
        WriteBE32(&bytes[i * 16 + 12], std::bit_cast<uint32_t>(contacts[i].y));
    }
    return bytes;
}

TEST(TouchInjector, TwoRecordsAreOneFrameOfTwoContacts) {
    RecordingBackend backend;
    TouchInjector injector(backend);
    ASSERT_TRUE(injector.Initialize(20));
    EXPECT_EQ(backend.initialized_with, 20);
    const auto bytes = Records({{0, 0x10006, 0.5f, 0.25f}, {1, 0x20004, 0.9999f, 1.0f}});
    EXPECT_TRUE(injector.Send(2, bytes.data()));
    ASSERT_EQ(backend.frames.size(), 1u);
    ASSERT_EQ(backend.frames[0].size(), 2u);
    EXPECT_EQ(backend.frames[0][0].pointer_id, 0u);
    EXPECT_EQ(backend.frames[0][0].pointer_flags, 0x10006u);
    EXPECT_EQ(backend.frames[0][0].pixel_x, 960);
    EXPECT_EQ(backend.frames[0][0].pixel_y, 270);
    EXPECT_EQ(backend.frames[0][1].pointer_id, 1u);
    EXPECT_EQ(backend.frames[0][1].pointer_flags, 0x20004u);
    // 0.9999 x 1920 is about 1919.8 and is cut to 1919, whereas a fraction of 1.0 reaches the full
    // height of 1080.
    EXPECT_EQ(backend.frames[0][1].pixel_x, 1919);
    EXPECT_EQ(backend.frames[0][1].pixel_y, 1080);
}

TEST(TouchInjector, ScreenSizeIsReadOnceAtInitialization) {
    RecordingBackend backend;
    backend.width = 1366;
    backend.height = 768;
    TouchInjector injector(backend);
    ASSERT_TRUE(injector.Initialize(20));
    backend.width = 800;  // a display change during the stream is not picked up
    const auto bytes = Records({{3, 1, 0.9999f, 0.5f}});
    ASSERT_TRUE(injector.Send(1, bytes.data()));
    // The width of 800 would have given 799; 1365 shows that the 1366 read by Initialize is still
    // in use.
    EXPECT_EQ(backend.frames.at(0).at(0).pixel_x, 1365);
    EXPECT_EQ(backend.frames.at(0).at(0).pixel_y, 384);
}

TEST(TouchInjector, RefusesWhatCannotBeInjected) {
    RecordingBackend backend;
    TouchInjector injector(backend);
    const auto one = Records({{0, 1, 0.1f, 0.1f}});
    EXPECT_FALSE(injector.Send(1, one.data())) << "not initialised";
    ASSERT_TRUE(injector.Initialize(2));
    EXPECT_FALSE(injector.Send(0, one.data())) << "a count of 0 injects nothing";
    EXPECT_FALSE(injector.Send(-1, one.data()));
    const auto three = Records({{0, 1, 0.1f, 0.1f}, {1, 1, 0.2f, 0.2f}, {2, 1, 0.3f, 0.3f}});
    EXPECT_FALSE(injector.Send(3, three.data())) << "more contacts than set up";
    // Covers the four refusals above: none of them reached the backend.
    EXPECT_TRUE(backend.frames.empty());
    backend.accepts = false;
    EXPECT_FALSE(injector.Send(1, one.data())) << "the system refused the frame";
    // The one stored frame shows that this call did reach the backend and that the false is the
    // backend's own answer.
    EXPECT_EQ(backend.frames.size(), 1u);
}

TEST(TouchInjector, UnsupportedSystemFailsInitialization) {
    RecordingBackend backend;
    backend.supported = false;
    TouchInjector injector(backend);
    EXPECT_FALSE(injector.Initialize(20));
    const auto one = Records({{0, 1, 0.1f, 0.1f}});
    // The injector has already sized its buffer for 20 contacts when the backend refuses, so it is
    // the initialised state, not the contact limit, that stops this call.
    EXPECT_FALSE(injector.Send(1, one.data()));
    EXPECT_TRUE(backend.frames.empty());
}

}  // namespace
}  // namespace quivan::touchinject
