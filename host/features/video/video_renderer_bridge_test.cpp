/*
 * Drives the bridge against in-memory shared objects and a fake process port, and reads its
 * commands back by opening the same names, as a renderer would. The fake renderer ends only when
 * its ends_when condition holds or it is killed, so a test that expects a clean exit installs that
 * condition before the quit is waited for. Bridges are locals of the tests and go before the
 * fixture's fakes, which they refer to.
 */
#include "host/features/video/video_renderer_bridge.h"

#include <gtest/gtest.h>

#include "host/features/video/video_test_fakes.h"
#include "protocol/video_bridge_layout.h"

namespace quivan {
namespace {

using namespace std::chrono_literals;

// The helpers look under the names of base 29000, so they see only the objects of a bridge made on
// that base.
class RendererBridgeTest : public ::testing::Test {
protected:
    std::unique_ptr<VideoRendererBridge> MakeBridge(uint16_t port_base,
                                                    std::chrono::milliseconds exit_wait = 5s) {
        VideoRendererSettings settings = RendererSettingsFor("/opt/quivan", port_base);
        settings.exit_wait = exit_wait;
        return std::make_unique<VideoRendererBridge>(objects, processes, settings);
    }

    // The renderer ends once it has seen the quit command, as glview does.
    void RendererFollowsQuit() {
        // WaitForExit copies ends_when under this lock from whichever thread waits. The condition
        // opens the area anew on each poll, and as that handle is not the creator's, closing it
        // leaves the name in place.
        std::lock_guard lock(processes.log->lock);
        processes.log->ends_when = [this] {
            auto commands = objects.OpenSharedMemory(names.command_area, kRendererCommandAreaSize);
            return commands &&
                   ReadRendererCommand(commands->Data()).command == kRendererCommandQuit;
        };
    }

    // Command 99 reports that the area could not be opened, which is how a test sees that it is
    // gone.
    RendererCommand ReadCommands() {
        auto commands = objects.OpenSharedMemory(names.command_area, kRendererCommandAreaSize);
        return commands ? ReadRendererCommand(commands->Data()) : RendererCommand{99, 0, 0, 0};
    }
    bool EventIsSet() {
        auto event = objects.OpenNamedEvent(names.command_event);
        return event && event->IsSet();
    }
    void ResetEvent() {
        auto event = objects.OpenNamedEvent(names.command_event);
        ASSERT_TRUE(event);
        event->Reset();
    }

    InMemorySharedObjects objects;
    FakeProcessPort processes;
    VideoBridgeNames names = VideoBridgeNamesFor(29000);
};

TEST_F(RendererBridgeTest, NamesAndRendererWordsFollowThePortBase) {
    VideoRendererSettings plain = RendererSettingsFor("/opt/quivan", 28451);
    EXPECT_EQ(plain.program, std::filesystem::path("/opt/quivan/glview"));
    EXPECT_EQ(plain.arguments, std::vector<std::string>{"-quivan"});
    EXPECT_EQ(plain.names.picture_area, "QUIVAN_SHAREMEMORY_VIDEOPICTURE");
    EXPECT_EQ(plain.names.command_area, "QUIVAN_SHAREMEMORY_COMMANDDATA");
    EXPECT_EQ(plain.names.command_event, "QUIVAN_INTRAPROCESS_EVENT_COMMAND");

    VideoRendererSettings other = RendererSettingsFor("/opt/quivan", 29000);
    EXPECT_EQ(other.arguments, (std::vector<std::string>{"-quivan", "--port-base", "29000"}));
    EXPECT_EQ(other.names.picture_area, "QUIVAN_SHAREMEMORY_VIDEOPICTURE_29000");
    EXPECT_EQ(other.names.command_area, "QUIVAN_SHAREMEMORY_COMMANDDATA_29000");
    EXPECT_EQ(other.names.command_event, "QUIVAN_INTRAPROCESS_EVENT_COMMAND_29000");
}

TEST_F(RendererBridgeTest, StartMakesTheObjectsBeforeTheRendererAndShutdownRemovesThem) {
    auto bridge = MakeBridge(29000);
    std::string why;
    ASSERT_TRUE(bridge->Start(&why)) << why;
    EXPECT_EQ(objects.Names(),
              (std::set<std::string>{names.picture_area, names.command_area, names.command_event}));
    ASSERT_EQ(processes.log->programs.size(), 1u);
    EXPECT_EQ(processes.log->programs[0], std::filesystem::path("/opt/quivan/glview"));
    auto picture = objects.OpenSharedMemory(names.picture_area, kVideoPictureAreaSize);
    ASSERT_TRUE(picture);
    // Both handles share one block of bytes, so even the pointers match.
    EXPECT_EQ(bridge->PictureArea(), picture->Data());

    EXPECT_TRUE(bridge->SendPictureSize(1280, 720));
    RendererCommand command = ReadCommands();
    EXPECT_EQ(command.command, kRendererCommandPictureSize);
    EXPECT_EQ(command.width, 1280u);
    EXPECT_EQ(command.height, 720u);
    EXPECT_TRUE(EventIsSet());
    // Cleared so that the next check shows SendControl setting the event itself, not the picture
    // size's signal left over.
    ResetEvent();
    EXPECT_TRUE(bridge->SendControl(kControlRotatePlus90));
    EXPECT_EQ(ReadCommands().command, kRendererCommandControl);
    EXPECT_EQ(ReadCommands().control, kControlRotatePlus90);
    EXPECT_TRUE(EventIsSet());

    // Without this the shutdown would wait the full 5 s and then kill, and the count of kills
    // below would be 1.
    RendererFollowsQuit();
    picture.reset();
    bridge->Shutdown();
    EXPECT_EQ(processes.log->kills, 0);
    EXPECT_EQ(processes.log->ended, 1);
    EXPECT_TRUE(objects.Names().empty());
    EXPECT_FALSE(bridge->SendControl(kControlUpright));
    bridge->Shutdown();  // once is enough
    EXPECT_EQ(processes.log->ended, 1);
}

TEST_F(RendererBridgeTest, QuitStaysAgainstLaterCommands) {
    auto bridge = MakeBridge(29000);
    ASSERT_TRUE(bridge->Start(nullptr));
    RendererFollowsQuit();
    bridge->SendQuit();
    EXPECT_FALSE(bridge->SendPictureSize(640, 480));
    // Refused for another reason than the picture size: the zero wait asks ends_when, which now
    // sees the quit, so the renderer counts as ended before the command area is touched.
    EXPECT_FALSE(bridge->SendControl(kControlRotateMinus90));
    EXPECT_EQ(ReadCommands().command, kRendererCommandQuit);
}

// With ends_when unset, only the kill after 60 ms can end this renderer.
TEST_F(RendererBridgeTest, RendererThatNeverEndsIsEndedAfterTheWait) {
    auto bridge = MakeBridge(29000, 60ms);
    ASSERT_TRUE(bridge->Start(nullptr));
    const auto started = std::chrono::steady_clock::now();
    bridge->Shutdown();
    EXPECT_GE(std::chrono::steady_clock::now() - started, 60ms);
    EXPECT_EQ(ReadCommands().command, 99u) << "the objects are gone";
    EXPECT_EQ(processes.log->kills, 1);
    EXPECT_TRUE(objects.Names().empty());
}

// The first Start fails at the last step, with all three objects already made; the second fails at
// the event, with both memory areas made. Using one bridge for both shows that a failed Start can
// be tried again.
TEST_F(RendererBridgeTest, FailedStartLeavesNothingBehind) {
    auto bridge = MakeBridge(29000);
    processes.fail = true;
    std::string why;
    EXPECT_FALSE(bridge->Start(&why));
    EXPECT_NE(why.find("/opt/quivan/glview"), std::string::npos) << why;
    EXPECT_TRUE(objects.Names().empty());
    EXPECT_EQ(bridge->PictureArea(), nullptr);
    EXPECT_FALSE(bridge->SendControl(kControlUpright));

    processes.fail = false;
    objects.Refuse(names.command_event);
    EXPECT_FALSE(bridge->Start(&why));
    EXPECT_TRUE(objects.Names().empty());
    // The first attempt left no entry either, because the fake port refuses before it records the
    // program.
    EXPECT_TRUE(processes.log->programs.empty()) << "no renderer without its objects";
}

}  // namespace
}  // namespace quivan
