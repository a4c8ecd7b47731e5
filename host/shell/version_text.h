// The host's version as it is shown: the stored "3,0,0,88" reads "3.0.0 Build 88".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quivan {

// The host's version in its stored form: major, minor, patch and build, comma separated.
inline constexpr std::u16string_view kStoredVersion = u"3,0,0,88";
// Size of the output buffer the version text is formatted for, terminator included.
constexpr size_t kVersionTextCapacity = 64;

// Rewrites the stored version: the first two commas become ".", the third " Build ".
// Fails, leaving text unchanged, when the stored text is too long for the output buffer
// (its length plus 7 reaches kVersionTextCapacity).
bool FormatVersionText(std::u16string_view stored, std::u16string& text);
// The same for kStoredVersion.
bool FormatVersionText(std::u16string& text);

}  // namespace quivan
