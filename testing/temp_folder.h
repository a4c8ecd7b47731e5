// For tests: a fresh folder under the system's temporary folder.
#pragma once

#include <filesystem>

namespace quivan::testing {

// A folder of its own, readable only by its owner, removed with everything in it when the
// object goes. Its name begins with prefix (any characters the file system takes) and ends
// with a random part.
class TempFolder {
public:
    explicit TempFolder(const std::filesystem::path& prefix = "quivan");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // Empty when no folder could be made.
    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& relative) const {
        return path_ / relative;
    }

private:
    std::filesystem::path path_;
};

}  // namespace quivan::testing
