// The file a download is written to. The bytes go to a temporary file beside the target, which
// is renamed to the target's name only once the download is whole; a download that fails or is
// cut short leaves nothing under the target's name (and an older file there untouched).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace quivan::phone {

class DownloadFile {
public:
    DownloadFile() = default;
    // Removes the temporary file unless the download was kept.
    ~DownloadFile();
    DownloadFile(const DownloadFile&) = delete;
    DownloadFile& operator=(const DownloadFile&) = delete;

    // Creates the temporary file for target; false with the reason.
    bool Open(const std::filesystem::path& target, std::string* error);
    // False (with the reason in Error) once a write failed.
    bool Write(const uint8_t* bytes, size_t count);
    // Closes the file and renames it to the target; false with the reason.
    bool Keep(std::string* error);
    // Closes and removes the temporary file.
    void Discard();

    const std::string& Error() const { return error_; }

private:
    std::filesystem::path target_;
    std::filesystem::path temporary_;
    int fd_ = -1;
    std::string error_;
};

}  // namespace quivan::phone
