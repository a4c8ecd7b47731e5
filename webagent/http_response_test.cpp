#include "webagent/http_response.h"

#include <gtest/gtest.h>

#include <string>

namespace quivan::webagent {
namespace {

constexpr size_t kCapacity = 8192;

struct BodyResult {
    bool ok = false;
    std::string body;
    // What the stream still holds after the body.
    std::string rest;
};

// Reads a whole response (header, then body) from bytes that arrive in pieces of max_piece.
BodyResult ReadResponse(const std::string& response, size_t max_piece = SIZE_MAX,
                        size_t capacity = kCapacity) {
    MemoryByteStream stream(response, max_piece);
    ResponseHeader header;
    BodyResult result;
    if (!ReadResponseHeader(stream, header))
        return result;
    std::string buffer(capacity + 16, '\xEE');
    size_t received = 0;
    result.ok = ReadResponseBody(stream, header.Text(), buffer.data(), capacity, &received);
    EXPECT_LE(received, capacity);
    EXPECT_EQ(buffer.substr(capacity), std::string(16, '\xEE')) << "wrote past the capacity";
    result.body = buffer.substr(0, received);
    char c;
    while (stream.Read(&c, 1) == 1)
        result.rest += c;
    return result;
}

TEST(ResponseHeader, StopsAtTheEmptyLineAndTakesNothingOfTheBody) {
    MemoryByteStream stream("HTTP/1.1 200 OK\r\nA: b\r\n\r\nBODY");
    ResponseHeader header;
    ASSERT_TRUE(ReadResponseHeader(stream, header));
    EXPECT_EQ(header.Text(), "HTTP/1.1 200 OK\r\nA: b\r\n\r\n");
    char rest[8] = {};
    EXPECT_EQ(stream.Read(rest, sizeof rest), 4);
}

TEST(ResponseHeader, A8192ByteBlockWithoutEndIsCutAndTerminated) {
    std::string endless(9000, 'x');
    MemoryByteStream stream(endless);
    ResponseHeader header;
    ASSERT_TRUE(ReadResponseHeader(stream, header));
    EXPECT_EQ(header.length, kResponseHeaderCapacity);
    EXPECT_EQ(header.bytes[kResponseHeaderCapacity], '\0');

    MemoryByteStream cut("HTTP/1.1 200 OK\r\n");
    EXPECT_FALSE(ReadResponseHeader(cut, header));
}

TEST(HeaderValue, TakesTheTextAfterTheNameUpToTheLineEnd) {
    std::string header = "HTTP/1.1 200 OK\r\nContent-Length: 12\r\nX:1\r\n\r\n";
    EXPECT_EQ(FindHeaderValue(header, "Content-Length"), "12");
    EXPECT_EQ(FindHeaderValue("A:\t 7\r\n", "A"), "7");
    EXPECT_EQ(FindHeaderValue("A:7\r\n", "A"), "7");
    EXPECT_FALSE(FindHeaderValue("A: 7", "A"));  // no line end
    EXPECT_FALSE(FindHeaderValue(header, "content-length"));
}

TEST(ResponseBody, ContentLengthBodyInManySegmentsIsReadWhole) {
    std::string body(5000, '\0');
    for (size_t i = 0; i < body.size(); ++i)
        body[i] = static_cast<char>(i * 7);
    auto result =
        ReadResponse("HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n" + body + "tail", 333);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.body, body);
    EXPECT_EQ(result.rest, "tail");
}

TEST(ResponseBody, ContentLengthCases) {
    struct Case {
        const char* name;
        std::string response;
        bool ok;
        size_t body_length;
    };
    const std::string big(kCapacity + 100, 'b');
    const Case cases[] = {
        {"no blank after colon", "HTTP/1.1 200 OK\r\nContent-Length:3\r\n\r\nabc", true, 3},
        {"zero", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", true, 0},
        {"longer than the buffer: buffer full",
         "HTTP/1.1 200 OK\r\nContent-Length: 8292\r\n\r\n" + big, true, kCapacity},
        {"absurd length: buffer full",
         "HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999999\r\n\r\n" + big, true,
         kCapacity},
        {"ends early", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc", false, 0},
        {"not a number", "HTTP/1.1 200 OK\r\nContent-Length: x\r\n\r\nabc", false, 0},
        {"negative", "HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\nabc", false, 0},
        {"neither header", "HTTP/1.1 200 OK\r\nServer: x\r\n\r\nabc", false, 0},
        {"other coding", "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\n\r\nabc", false, 0},
    };
    for (const auto& c : cases) {
        auto result = ReadResponse(c.response);
        EXPECT_EQ(result.ok, c.ok) << c.name;
        if (c.ok) {
            EXPECT_EQ(result.body.size(), c.body_length) << c.name;
        }
    }
}

TEST(ResponseBody, ChunksAreJoinedInOrder) {
    std::string response =
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
        "5\r\nHello\r\n"
        "1;name=value\r\n,\r\n"
        "0007\r\n world!\r\n"
        "A\r\n0123456789\r\n"
        "0\r\n\r\n";
    for (size_t piece : {size_t{1}, size_t{3}, SIZE_MAX}) {
        auto result = ReadResponse(response, piece);
        EXPECT_TRUE(result.ok) << piece;
        EXPECT_EQ(result.body, "Hello, world!0123456789") << piece;
    }
}

TEST(ResponseBody, ChunkFramingErrors) {
    const std::string head = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    struct Case {
        const char* name;
        std::string chunks;
        bool ok;
    };
    const std::string just_below(kCapacity - 1, 'x');
    const Case cases[] = {
        {"empty body", "0\r\n\r\n", true},
        {"total one below the capacity", "1FFF\r\n" + just_below + "\r\n0\r\n\r\n", true},
        {"total reaching the capacity", "2000\r\n" + just_below + "x\r\n0\r\n\r\n", false},
        {"two chunks reaching the capacity",
         "1000\r\n" + std::string(4096, 'a') + "\r\n1000\r\n" + std::string(4096, 'a') +
             "\r\n0\r\n\r\n",
         false},
        {"huge size", "FFFFFFFFFFFFFFFFFFFFFFFF\r\nabc\r\n0\r\n\r\n", false},
        {"size line of 30 characters", std::string(29, '0') + "A\r\n0123456789\r\n0\r\n\r\n", true},
        {"size line of 31 characters", std::string(30, '0') + "A\r\n0123456789\r\n0\r\n\r\n",
         false},
        {"CR without LF", "5\rHello\r\n0\r\n\r\n", false},
        {"no digits", "zz\r\nHello\r\n0\r\n\r\n", false},
        {"data cut short", "10\r\nHello", false},
        {"no CRLF after the data", "5\r\nHelloXX0\r\n\r\n", false},
        {"stream ends before the last chunk", "5\r\nHello\r\n", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadResponse(head + c.chunks).ok, c.ok) << c.name;
    }
}

TEST(ResponseBody, ChunkedNeedsTheExactValue) {
    EXPECT_FALSE(
        ReadResponse("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked, gzip\r\n\r\n0\r\n\r\n").ok);
    EXPECT_TRUE(ReadResponse("HTTP/1.1 200 OK\r\nTransfer-Encoding:chunked\r\n\r\n0\r\n\r\n").ok);
}

}  // namespace
}  // namespace quivan::webagent
