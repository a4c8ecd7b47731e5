// The one question the package server asks of a request: is it a GET for the package?
#pragma once

#include <cstddef>
#include <string_view>

namespace quivan::webagent {

// The name the package is served under; "/" serves it too.
inline constexpr std::string_view kPackagePath = "/QuivanPortable.apk";
// Request targets this long or longer are refused.
inline constexpr size_t kRequestTargetCapacity = 260;

// True when the received bytes ask for the package: the target after the first "GET" (origin
// form, or absolute form with scheme and host before the path) is "/" or the package path in
// any letter case. Anything else, a query string included, is false.
bool IsPackageRequest(std::string_view request);

}  // namespace quivan::webagent
