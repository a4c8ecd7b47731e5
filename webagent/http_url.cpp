#include "webagent/http_url.h"

#include <algorithm>
#include <cctype>

namespace quivan::webagent {

namespace {

constexpr size_t kHostCapacity = 256;
constexpr size_t kPathCapacity = 2048;
constexpr size_t kUserCapacity = 128;
constexpr size_t kPasswordCapacity = 128;

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

bool IsHostCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_';
}

// Bytes that may not stand in a request line as they are.
bool NeedsEscape(unsigned char c) {
    return c <= 0x20 || c >= 0x7F || c == '"' || c == '<' || c == '>' || c == '\\' || c == '^' ||
           c == '`' || c == '{' || c == '|' || c == '}';
}

std::string Escape(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string result;
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (NeedsEscape(byte)) {
            result += '%';
            result += kHex[byte >> 4];
            result += kHex[byte & 0xF];
        } else {
            result += c;
        }
    }
    return result;
}

// The authority of a URL after its "scheme://" prefix, and the rest.
void SplitAuthority(std::string_view rest, std::string_view* authority,
                    std::string_view* remainder) {
    size_t end = rest.find_first_of("/?#");
    if (end == std::string_view::npos)
        end = rest.size();
    *authority = rest.substr(0, end);
    *remainder = rest.substr(end);
}

}  // namespace

std::optional<HttpUrl> CrackHttpUrl(std::string_view url) {
    constexpr std::string_view kScheme = "http://";
    if (!StartsWithIgnoringCase(url, kScheme))
        return std::nullopt;
    std::string_view authority;
    std::string_view remainder;
    SplitAuthority(url.substr(kScheme.size()), &authority, &remainder);

    HttpUrl result;
    if (size_t at = authority.rfind('@'); at != std::string_view::npos) {
        std::string_view user_info = authority.substr(0, at);
        authority = authority.substr(at + 1);
        size_t colon = user_info.find(':');
        result.user = std::string(user_info.substr(0, colon));
        if (colon != std::string_view::npos)
            result.password = user_info.substr(colon + 1);
    }
    std::string_view host = authority;
    if (size_t colon = authority.find(':'); colon != std::string_view::npos) {
        host = authority.substr(0, colon);
        std::string_view port = authority.substr(colon + 1);
        if (!port.empty()) {
            if (port.size() > 5)
                return std::nullopt;
            uint32_t value = 0;
            for (char c : port) {
                if (c < '0' || c > '9')
                    return std::nullopt;
                value = value * 10 + static_cast<uint32_t>(c - '0');
            }
            if (value == 0 || value > 65535)
                return std::nullopt;
            result.port = static_cast<uint16_t>(value);
        }
    }
    if (host.empty() || !std::all_of(host.begin(), host.end(), IsHostCharacter)) {
        return std::nullopt;
    }
    result.host = std::string(host);

    remainder = remainder.substr(0, remainder.find('#'));
    result.path = Escape(remainder);
    if (result.path.empty() || result.path.front() != '/')
        result.path = "/" + result.path;

    if (result.host.size() >= kHostCapacity || result.path.size() >= kPathCapacity ||
        result.user.size() >= kUserCapacity || result.password.size() >= kPasswordCapacity) {
        return std::nullopt;
    }
    return result;
}

bool IsWebAddress(std::string_view url) {
    for (std::string_view scheme : {std::string_view("http://"), std::string_view("https://")}) {
        if (!StartsWithIgnoringCase(url, scheme))
            continue;
        std::string_view authority;
        std::string_view remainder;
        SplitAuthority(url.substr(scheme.size()), &authority, &remainder);
        if (size_t at = authority.rfind('@'); at != std::string_view::npos) {
            authority = authority.substr(at + 1);
        }
        return !authority.empty() && authority.front() != ':' &&
               std::none_of(url.begin(), url.end(),
                            [](char c) { return static_cast<unsigned char>(c) <= 0x20; });
    }
    return false;
}

}  // namespace quivan::webagent
