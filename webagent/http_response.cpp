#include "webagent/http_response.h"

#include <cstdint>

namespace quivan::webagent {

namespace {

bool ReadExactly(ByteStream& stream, char* buffer, size_t length) {
    size_t done = 0;
    while (done < length) {
        int count = stream.Read(buffer + done, length - done);
        if (count <= 0)
            return false;
        done += static_cast<size_t>(count);
    }
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Leading digits of text in the given base, saturating at limit; nothing without a digit.
std::optional<size_t> ParseLeadingNumber(std::string_view text, int base, size_t limit) {
    size_t value = 0;
    size_t digits = 0;
    for (char c : text) {
        int digit = HexDigit(c);
        if (digit < 0 || digit >= base)
            break;
        auto d = static_cast<size_t>(digit);
        value = d > limit || value > (limit - d) / static_cast<size_t>(base)
                    ? limit
                    : value * static_cast<size_t>(base) + d;
        ++digits;
    }
    if (digits == 0)
        return std::nullopt;
    return value;
}

// A chunk-size line up to its CR LF, at most kChunkSizeLineLimit characters.
bool ReadChunkSizeLine(ByteStream& stream, std::array<char, kChunkSizeLineLimit>& line,
                       size_t* length) {
    *length = 0;
    for (;;) {
        char c;
        if (!ReadExactly(stream, &c, 1))
            return false;
        if (c == '\r') {
            return ReadExactly(stream, &c, 1) && c == '\n';
        }
        if (*length == line.size())
            return false;
        line[(*length)++] = c;
    }
}

}  // namespace

bool ReadResponseHeader(ByteStream& stream, ResponseHeader& header) {
    header.length = 0;
    while (header.length < kResponseHeaderCapacity) {
        if (!ReadExactly(stream, &header.bytes[header.length], 1))
            return false;
        ++header.length;
        if (header.length >= 4 && header.Text().substr(header.length - 4) == "\r\n\r\n")
            break;
    }
    header.bytes[header.length] = 0;
    return true;
}

std::optional<std::string_view> FindHeaderValue(std::string_view header, std::string_view name) {
    size_t at = header.find(name);
    if (at == std::string_view::npos)
        return std::nullopt;
    size_t start = at + name.size();
    if (start < header.size() && header[start] == ':')
        ++start;
    while (start < header.size() && (header[start] == ' ' || header[start] == '\t'))
        ++start;
    size_t end = header.find("\r\n", start);
    if (end == std::string_view::npos)
        return std::nullopt;
    return header.substr(start, end - start);
}

bool ReadChunkedBody(ByteStream& stream, char* buffer, size_t capacity, size_t* received) {
    size_t total = 0;
    *received = 0;
    std::array<char, kChunkSizeLineLimit> line;
    for (;;) {
        size_t line_length = 0;
        if (!ReadChunkSizeLine(stream, line, &line_length))
            return false;
        // Leading hexadecimal digits; an extension after them is ignored.
        auto size = ParseLeadingNumber({line.data(), line_length}, 16, capacity);
        if (!size)
            return false;
        if (*size == 0)
            break;
        if (*size >= capacity - total)
            return false;
        if (!ReadExactly(stream, buffer + total, *size))
            return false;
        total += *size;
        char end[2];
        if (!ReadExactly(stream, end, 2) || end[0] != '\r' || end[1] != '\n')
            return false;
    }
    *received = total;
    return true;
}

bool ReadResponseBody(ByteStream& stream, std::string_view header, char* buffer, size_t capacity,
                      size_t* received) {
    *received = 0;
    if (auto length = FindHeaderValue(header, "Content-Length")) {
        auto count = ParseLeadingNumber(*length, 10, capacity);
        if (!count)
            return false;
        if (!ReadExactly(stream, buffer, *count))
            return false;
        *received = *count;
        return true;
    }
    if (auto coding = FindHeaderValue(header, "Transfer-Encoding");
        coding && *coding == "chunked") {
        return ReadChunkedBody(stream, buffer, capacity, received);
    }
    return false;
}

}  // namespace quivan::webagent
