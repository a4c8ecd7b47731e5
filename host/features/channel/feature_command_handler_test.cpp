/*
 * Feeds hand-built back-channel packets to the handler and checks what comes out: the requests
 * recorded by the input sink, the packets sent on the recording link and the result. One TextPaste
 * serves a whole test, so chunks gather across calls to Handle. Several cases announce more than
 * they carry, because the handler must go by the bytes that arrived.
 */
#include "host/features/channel/feature_command_handler.h"

#include <gtest/gtest.h>

#include "host/features/channel/feature_test_support.h"
#include "platform/fake/fake_file_system.h"

namespace quivan {
namespace {

class FeatureCommandHandlerTest : public ::testing::Test {
protected:
    HandlerResult Handle(const std::vector<uint8_t>& bytes) {
        return handler.Handle(MakePacket(bytes), link);
    }

    FakeFileSystem files;
    FileBrowser browser{files};
    TextPaste paste;
    RecordingInputSink input;
    // The handler keeps references to browser, paste and input, so they have to be declared before
    // it and outlive it.
    FeatureCommandHandler handler{browser, paste, input};
    RecordingLink link;
};

// UTF-16LE bytes of a text of count units: 'A', 'B', ... repeating.
std::vector<uint8_t> TextBytes(size_t units) {
    // No terminator is added; a test that wants one supplies the two zero bytes itself.
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < units; ++i) {
        bytes.push_back(static_cast<uint8_t>('A' + i % 26));
        bytes.push_back(0);
    }
    return bytes;
}

std::u16string TextOf(const std::vector<uint8_t>& bytes) {
    std::u16string text;
    // Joins each pair with the low byte first, so 0x41 0x00 gives 'A'; an odd last byte is left
    // out.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        text += static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8);
    }
    return text;
}

TEST_F(FeatureCommandHandlerTest, TextOfThreeThousandBytesInThreePacketsIsPastedOnceAfterTheLast) {
    const std::vector<uint8_t> text = TextBytes(1500);
    // The announced total includes two terminator bytes that are never sent: 1017 + 1017 + 966 =
    // 3000 already completes a total of 3002.
    const uint32_t total = 3000 + 2;
    // 1017 is odd, so the cut falls inside a character; the bytes have to be joined before they
    // are decoded.
    EXPECT_EQ(Handle(PasteChunk(total, text.data(), 1017)), HandlerResult::kGoOn);
    EXPECT_TRUE(input.pasted.empty());
    EXPECT_EQ(Handle(PasteChunk(total, text.data() + 1017, 1017)), HandlerResult::kGoOn);
    EXPECT_TRUE(input.pasted.empty());
    EXPECT_EQ(Handle(PasteChunk(total, text.data() + 2034, 966)), HandlerResult::kGoOn);
    ASSERT_EQ(input.pasted.size(), 1u);
    EXPECT_EQ(input.pasted[0], TextOf(text));
    EXPECT_EQ(paste.Accumulated(), 0u);

    // The next text starts afresh.
    std::vector<uint8_t> hello = {'h', 0, 'i', 0, 0, 0};
    // Here the terminator is sent and counted in the 6, but it does not become part of the text.
    Handle(PasteChunk(6, hello.data(), hello.size()));
    ASSERT_EQ(input.pasted.size(), 2u);
    EXPECT_EQ(input.pasted[1], u"hi");
}

TEST_F(FeatureCommandHandlerTest, OneChunkTextStopsAtItsTerminatorOrAtFiveHundredEightUnits) {
    // The 'x' lies behind the terminator and must not be pasted.
    std::vector<uint8_t> hello = {'o', 0, 'k', 0, 0, 0, 'x', 0};
    Handle(PasteChunk(8, hello.data(), hello.size()));
    // 1017 / 2 gives 508 units, or 1016 bytes. With an announced total of 1019 the text is still
    // pasted from this one packet and ends with its data.
    std::vector<uint8_t> full = TextBytes(1017 / 2);  // no terminator in the packet
    Handle(PasteChunk(1017 + 2, full.data(), full.size()));
    ASSERT_EQ(input.pasted.size(), 2u);
    EXPECT_EQ(input.pasted[0], u"ok");
    EXPECT_EQ(input.pasted[1].size(), 508u);
}

TEST_F(FeatureCommandHandlerTest, BadTextChunksAreDroppedAndTheAccumulationStartsOver) {
    const std::vector<uint8_t> text = TextBytes(1500);
    struct Case {
        const char* what;
        uint32_t bad_total;
    };
    for (const Case& c :
         {Case{"L below 2", 1}, Case{"L of 0", 0}, Case{"a total beyond the announced one", 100000},
          Case{"a smaller total than the one being gathered", 1500}}) {
        // Each round begins with a good first chunk; the count of 1017 shows that the bad case
        // before it left nothing behind.
        Handle(PasteChunk(3002, text.data(), 1017));
        EXPECT_EQ(paste.Accumulated(), 1017u) << c.what;
        Handle(PasteChunk(c.bad_total, text.data() + 1017, 1017));
        // The bad chunk is dropped together with the bytes gathered so far, and it does not count
        // as the start of a new text.
        EXPECT_EQ(paste.Accumulated(), 0u) << c.what;
        EXPECT_TRUE(input.pasted.empty()) << c.what;
    }
    // Alone, a packet with L below 2 pastes nothing.
    Handle(PasteChunk(1, text.data(), 10));
    EXPECT_TRUE(input.pasted.empty());
}

TEST_F(FeatureCommandHandlerTest, TypedCharactersAreOnlyThoseThatArrived) {
    // The four bytes after the code are a big-endian count, here 3, so 'd' is left out.
    Handle({8, 0, 0, 0, 3, 'a', 'b', 'c', 'd'});
    EXPECT_EQ(input.typed, "abc");
    input.typed.clear();
    Handle({8, 0xFF, 0xFF, 0xFF, 0xFF, 'x', 'y'});  // announces 4 billion
    EXPECT_EQ(input.typed, "xy");
}

TEST_F(FeatureCommandHandlerTest, KeyboardReportCarriesBytesOneToEight) {
    Handle({9, 0x02, 0, 0x04, 0x05, 0, 0, 0, 0x2A, 0x77});
    ASSERT_EQ(input.reports.size(), 1u);
    // 0x2A at index 8 is the last byte taken; 0x77 at index 9 stays out.
    EXPECT_EQ(input.reports[0], (std::array<uint8_t, 8>{0x02, 0, 0x04, 0x05, 0, 0, 0, 0x2A}));
}

TEST_F(FeatureCommandHandlerTest, TouchUsesTheContactsPresentAtMostTwenty) {
    auto touch = [](int announced, int records) {
        std::vector<uint8_t> bytes = {10, static_cast<uint8_t>(announced)};
        for (int i = 0; i < records; ++i) {
            // Every byte of a contact holds its number, counted from 1, so the last byte handed on
            // tells which contact came last.
            std::vector<uint8_t> contact(16, static_cast<uint8_t>(i + 1));
            bytes.insert(bytes.end(), contact.begin(), contact.end());
        }
        return bytes;
    };
    struct Case {
        int announced;
        int records;
        int expected;  // 0: nothing handed on
    };
    // 63 contacts take 2 + 63 * 16 = 1010 bytes, the most whole ones that fit in 1024. The smaller
    // of the announced and the present count applies, then the limit of 20.
    for (const Case& c : {Case{2, 2, 2}, Case{5, 2, 2}, Case{30, 30, 20}, Case{255, 63, 20},
                          Case{0, 3, 0}, Case{1, 0, 0}}) {
        input.touches.clear();
        std::vector<uint8_t> bytes = touch(c.announced, c.records);
        bytes.resize(std::min<size_t>(bytes.size(), 1024));
        Handle(bytes);
        if (c.expected == 0) {
            EXPECT_TRUE(input.touches.empty()) << c.announced << "/" << c.records;
            continue;
        }
        ASSERT_EQ(input.touches.size(), 1u) << c.announced << "/" << c.records;
        EXPECT_EQ(input.touches[0].size(), static_cast<size_t>(c.expected) * 16);
        // With 20 expected the last byte is 20, which shows that contacts are taken from the
        // front.
        EXPECT_EQ(input.touches[0].back(), c.expected);
    }
    // Half a record does not count.
    input.touches.clear();
    std::vector<uint8_t> bytes = touch(2, 2);
    // Cuts 34 bytes to 26: the two-byte head, one whole contact and 8 bytes of the second.
    bytes.resize(bytes.size() - 8);
    Handle(bytes);
    ASSERT_EQ(input.touches.size(), 1u);
    EXPECT_EQ(input.touches[0].size(), 16u);
}

TEST_F(FeatureCommandHandlerTest, CloseEndsOtherCodesAreIgnored) {
    EXPECT_EQ(Handle({6}), HandlerResult::kEnd);
    // None of these codes has a command, so they neither end the channel nor send anything.
    for (uint8_t code : {3, 4, 11, 12, 200, 255}) {
        EXPECT_EQ(Handle({code, 1, 2, 3}), HandlerResult::kGoOn) << int{code};
    }
    EXPECT_TRUE(link.sends.empty());
}

TEST_F(FeatureCommandHandlerTest, FileCommandsAnswerOnTheLinkAndAFailedSendEnds) {
    EXPECT_EQ(Handle(ListRequest(u"\\")), HandlerResult::kGoOn);
    // No file was added, so the path and rename requests have nothing to act on. Each still gets
    // an answer and the channel goes on: a failed file operation is not a failed send.
    EXPECT_EQ(Handle(PathRequest(1, u"/nothing")), HandlerResult::kGoOn);
    EXPECT_EQ(Handle(PathRequest(2, u"/nothing")), HandlerResult::kGoOn);
    EXPECT_EQ(Handle(RenameRequest(u"/a", u"/b")), HandlerResult::kGoOn);
    EXPECT_EQ(link.sends.size(), 4u);
    // Four sends have succeeded, so the fifth is the first to fail.
    link.fail_from = 4;
    EXPECT_EQ(Handle(PathRequest(2, u"/nothing")), HandlerResult::kEnd);
}

}  // namespace
}  // namespace quivan
