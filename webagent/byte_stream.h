// Where the HTTP client reads a response from: a socket in use, bytes in memory in tests.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "base/socket.h"

namespace quivan::webagent {

class ByteStream {
public:
    virtual ~ByteStream() = default;
    // One read of at most capacity bytes: the count, 0 at the end, -1 on failure or time-out.
    virtual int Read(void* buffer, size_t capacity) = 0;
};

class SocketByteStream : public ByteStream {
public:
    explicit SocketByteStream(Socket& socket) : socket_(socket) {}
    int Read(void* buffer, size_t capacity) override { return socket_.Receive(buffer, capacity); }

private:
    Socket& socket_;
};

// Serves the bytes it was given, at most max_piece at a time (to mimic segments).
class MemoryByteStream : public ByteStream {
public:
    explicit MemoryByteStream(std::string_view bytes, size_t max_piece = SIZE_MAX)
        : bytes_(bytes), max_piece_(max_piece) {}
    int Read(void* buffer, size_t capacity) override {
        size_t count = std::min({capacity, bytes_.size(), max_piece_});
        std::memcpy(buffer, bytes_.data(), count);
        bytes_.remove_prefix(count);
        return static_cast<int>(count);
    }

private:
    std::string_view bytes_;
    size_t max_piece_;
};

}  // namespace quivan::webagent
