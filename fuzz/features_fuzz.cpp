// Arbitrary back-channel packets through the feature command handler, over an in-memory
// file system: listing, fetch, delete, rename, text paste, typing, keys and touch. The seeds
// in corpus/features_fuzz/ hold each command, and paths too long to be taken.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "host/features/channel/feature_command_handler.h"
#include "host/features/channel/feature_test_support.h"
#include "platform/fake/fake_file_system.h"

namespace {

struct Harness {
    quivan::FakeFileSystem files;
    quivan::FileBrowser browser{files};
    quivan::TextPaste paste;
    quivan::RecordingInputSink input;
    quivan::FeatureCommandHandler handler{browser, paste, input};
    quivan::RecordingLink link;

    Harness() {
        files.AddDrive({u"C:\\", quivan::kDriveFixed, true, 1ull << 30, 8ull << 30});
        files.AddDrive({u"C:\\home\\ann\\", quivan::kDriveFixed, true, 1ull << 30, 8ull << 30});
        files.AddFile(u"C:\\home\\ann\\keep.txt", {'k'});
        files.AddFolder(u"C:\\a\\b");
        files.AddFile(u"C:\\a\\f.txt", {'x', 'y'});
        files.AddFile(u"C:\\z", std::vector<uint8_t>(30000, 1));
        // A folder whose path is the longest that delete and rename take (260 units).
        files.AddFile(u"C:\\" + std::u16string(257, u'd') + u"\\victim.txt", {'v'});
        // A file that shrank after it was opened.
        quivan::FakeFileSystem::Node shrank;
        shrank.size = 25000;
        shrank.readable = 12000;
        files.AddNode(u"C:\\shrank", shrank);
    }

    // What the drive listing shows is never deleted or moved.
    void CheckDrivesRemain() const {
        if (!files.Exists(u"C:\\") || !files.Exists(u"C:\\home\\ann"))
            __builtin_trap();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The input is a sequence of packets, each a 2-byte length (up to 1024) and its bytes,
    // so that chunked texts and listings after deletes are reached. The first byte decides
    // whether sends fail part way.
    if (size < 1)
        return 0;
    Harness harness;
    if (data[0] & 0x80)
        harness.link.fail_from = data[0] & 0x0F;
    size_t at = 1;
    while (at + 2 <= size) {
        size_t length = ((size_t{data[at]} << 8 | data[at + 1]) % quivan::CommandPacket::kSize) + 1;
        at += 2;
        length = std::min(length, size - at);
        if (length == 0)
            break;
        quivan::CommandPacket packet;
        std::memcpy(packet.bytes.data(), data + at, length);
        packet.length = static_cast<int>(length);
        at += length;
        const auto result = harness.handler.Handle(packet, harness.link);
        harness.CheckDrivesRemain();
        if (result == quivan::HandlerResult::kEnd)
            break;
    }
    return 0;
}
