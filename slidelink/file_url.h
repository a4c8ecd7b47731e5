// Conversions between local file paths and the file URLs the office application speaks.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace quivan::slidelink {

// "file://" and the absolute path with every byte outside A-Z a-z 0-9 - . _ ~ / escaped.
std::string FileUrlFromPath(const std::filesystem::path& path);

// The last path segment of a URL with its escapes decoded (as UTF-8), e.g. the file name of
// a document; empty when the URL ends in "/".
std::u16string FileNameFromUrl(std::u16string_view url);

}  // namespace quivan::slidelink
