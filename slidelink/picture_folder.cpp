/*
 * Makes and deletes a folder through system calls that report failures as codes, emptying it depth
 * first because a directory can only be removed once it is empty.
 */
#include "slidelink/picture_folder.h"

#include <sys/stat.h>

#include <cerrno>
#include <system_error>

namespace quivan::slidelink {

namespace fs = std::filesystem;

namespace {

int RemoveContents(const fs::path& folder) {
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    if (error)
        return error.value();
    for (; entries != fs::directory_iterator(); entries.increment(error)) {
        const fs::path& entry = entries->path();
        // symlink_status describes the link itself, so a link to a directory is removed below like
        // a file and the recursion stays inside the folder.
        const fs::file_status status = fs::symlink_status(entry, error);
        if (error)
            return error.value();
        if (fs::is_directory(status)) {
            if (int failure = RemoveContents(entry))
                return failure;
        }
        // remove gives false without an error when the entry has already vanished, which counts as
        // done.
        if (!fs::remove(entry, error) && error)
            return error.value();
    }
    return error ? error.value() : 0;
}

}  // namespace

int CreatePictureFolder(const fs::path& folder) {
    // mkdir also fails when a file or link has the name, so 1 means this very call made the
    // folder.
    return ::mkdir(folder.c_str(), 0700) == 0 ? 1 : 0;
}

int RemovePictureFolder(const fs::path& folder) {
    std::error_code error;
    const fs::file_status status = fs::symlink_status(folder, error);
    if (!fs::exists(status))
        return 0;
    if (!fs::is_directory(status))
        return ENOTDIR;
    if (int failure = RemoveContents(folder))
        return failure;
    if (!fs::remove(folder, error) && error)
        return error.value();
    return 0;
}

}  // namespace quivan::slidelink
