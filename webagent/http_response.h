// Reading an HTTP/1.1 response: the header block, then a body framed by Content-Length or by
// chunked transfer coding. Every length from the peer is checked against the buffer.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "webagent/byte_stream.h"

namespace quivan::webagent {

inline constexpr size_t kResponseHeaderCapacity = 8192;
// A chunk-size line longer than this (without its CR LF) is refused.
inline constexpr size_t kChunkSizeLineLimit = 30;

// The header block: read one byte at a time (nothing of the body is taken) until it ends with
// an empty line or holds 8192 bytes. Zero-terminated.
struct ResponseHeader {
    std::array<char, kResponseHeaderCapacity + 1> bytes{};
    size_t length = 0;
    std::string_view Text() const { return {bytes.data(), length}; }
};

// False when the stream ends or fails before the block is complete.
bool ReadResponseHeader(ByteStream& stream, ResponseHeader& header);

// The value of the first occurrence of name anywhere in the header block (case-sensitive):
// after the name, its colon and blanks, up to the next CR LF. Nothing without a CR LF.
std::optional<std::string_view> FindHeaderValue(std::string_view header, std::string_view name);

// Reads the body into buffer: Content-Length bytes (at most capacity), else the chunks when
// Transfer-Encoding is "chunked" (their total must stay below capacity). False on a framing
// error, a short body, or a header with neither.
bool ReadResponseBody(ByteStream& stream, std::string_view header, char* buffer, size_t capacity,
                      size_t* received);

// The chunked decoder on its own.
bool ReadChunkedBody(ByteStream& stream, char* buffer, size_t capacity, size_t* received);

}  // namespace quivan::webagent
