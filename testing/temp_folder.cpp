#include "testing/temp_folder.h"

#include <cstdio>
#include <random>
#include <system_error>

namespace quivan::testing {

namespace fs = std::filesystem;

TempFolder::TempFolder(const fs::path& prefix) {
    std::error_code error;
    const fs::path parent = fs::temp_directory_path(error);
    if (error)
        return;
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "-%08x", static_cast<unsigned>(random()));
        fs::path name = prefix;
        name += suffix;
        // create_directory is false without an error when the name is taken.
        if (fs::create_directory(parent / name, error)) {
            path_ = parent / name;
            fs::permissions(path_, fs::perms::owner_all, fs::perm_options::replace, error);
            return;
        }
        if (error)
            return;
    }
}

TempFolder::~TempFolder() {
    if (path_.empty())
        return;
    std::error_code ignored;
    // A test may have taken the owner's rights away to see a failure.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
}

}  // namespace quivan::testing
