/*
 * Decides from the raw request bytes whether the package is wanted: cuts out the target after the
 * first GET, skips scheme and host, and compares the remaining path.
 */
#include "webagent/package_request.h"

#include <algorithm>
#include <cctype>

namespace quivan::webagent {

namespace {

// Comparing sizes first keeps equal inside b; the casts are needed because tolower is undefined
// for negative char values.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Length of "http://": in absolute form the path is looked for past the scheme.
constexpr size_t kSchemeLength = 7;

}  // namespace

bool IsPackageRequest(std::string_view request) {
    size_t method = request.find("GET");
    if (method == std::string_view::npos)
        return false;
    size_t target_start = method + 4;  // "GET" and one space
    // For "xxGET" the start is 6 but the size 5.
    if (target_start > request.size())
        return false;
    size_t target_end = request.find(' ', target_start);
    if (target_end == std::string_view::npos)
        return false;
    std::string_view target = request.substr(target_start, target_end - target_start);
    if (target.size() >= kRequestTargetCapacity)
        return false;

    size_t search_from = 0;
    if (target.find("//") != std::string_view::npos) {
        if (target.size() <= kSchemeLength)
            return false;
        search_from = kSchemeLength;
    }
    // With a one-letter host, searching from 7 passes both scheme slashes and finds the path at 8.
    size_t slash = target.find('/', search_from);
    if (slash == std::string_view::npos)
        return false;
    std::string_view path = target.substr(slash);
    return path == "/" || EqualsIgnoringCase(path, kPackagePath);
}

}  // namespace quivan::webagent
