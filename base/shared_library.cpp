/*
 * Keeps one owner per loaded library and builds library paths. Moving empties the source's handle,
 * so its destructor frees nothing; assignment first frees what the target held. BesideProgram goes
 * through PathIn, which takes the file name from the platform's FileName.
 */
#include "base/shared_library.h"

#include <utility>

#include "base/program_dir.h"

namespace quivan {

SharedLibrary::~SharedLibrary() {
    Free();
}

SharedLibrary::SharedLibrary(SharedLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), error_(std::move(other.error_)) {}

SharedLibrary& SharedLibrary::operator=(SharedLibrary&& other) noexcept {
    if (this != &other) {
        Free();
        handle_ = std::exchange(other.handle_, nullptr);
        error_ = std::move(other.error_);
    }
    return *this;
}

std::filesystem::path SharedLibrary::PathIn(const std::filesystem::path& directory,
                                            const std::string& name) {
    return directory / FileName(name);
}

std::filesystem::path SharedLibrary::BesideProgram(const std::string& name) {
    return PathIn(ProgramDirectory(), name);
}

}  // namespace quivan
