// A minimal HTTP/1.1 client: one GET per call over plain TCP, blocking, with time-outs.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace quivan::webagent {

struct HttpTimeouts {
    std::chrono::milliseconds connect{10000};
    std::chrono::milliseconds receive{30000};
};

// The request text, byte for byte.
std::string BuildGetRequest(std::string_view host, std::string_view path);

class HttpClient {
public:
    explicit HttpClient(HttpTimeouts timeouts = {}) : timeouts_(timeouts) {}

    // GETs an http:// address and stores the body (at most capacity bytes) in buffer. False
    // when the address is not usable, the host cannot be reached, the response has no body
    // framing or ends early, or a wait runs out.
    bool Get(std::string_view url, char* buffer, size_t capacity, size_t* received);

private:
    HttpTimeouts timeouts_;
};

}  // namespace quivan::webagent
