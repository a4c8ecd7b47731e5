// Feeds arbitrary bytes to the package server's request parser and, as a response stream, to
// the HTTP client's header, Content-Length and chunked-body readers.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "webagent/byte_stream.h"
#include "webagent/http_response.h"
#include "webagent/package_request.h"

namespace {

constexpr size_t kBodyCapacity = 8192;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // The server receives at most 8192 bytes in its one receive.
    quivan::webagent::IsPackageRequest(bytes.substr(0, 8192));

    // The first byte picks the segment size, so split reads are covered too.
    size_t piece = size > 0 ? 1 + data[0] % 64 : 1;
    std::string_view response = size > 0 ? bytes.substr(1) : bytes;
    std::vector<char> body(kBodyCapacity);
    {
        quivan::webagent::MemoryByteStream stream(response, piece);
        quivan::webagent::ResponseHeader header;
        if (quivan::webagent::ReadResponseHeader(stream, header)) {
            size_t received = 0;
            if (quivan::webagent::ReadResponseBody(stream, header.Text(), body.data(), body.size(),
                                                   &received) &&
                received > body.size()) {
                __builtin_trap();
            }
        }
    }
    {
        // The same bytes as a bare chunked body.
        quivan::webagent::MemoryByteStream stream(response, piece);
        size_t received = 0;
        if (quivan::webagent::ReadChunkedBody(stream, body.data(), body.size(), &received) &&
            received >= body.size()) {
            __builtin_trap();
        }
    }
    return 0;
}
