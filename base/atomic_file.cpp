/*
 * Appends .tmp to the full name, so the temporary stays in the target's folder.
 */
#include "base/atomic_file.h"

namespace quivan {

std::filesystem::path TemporaryPathFor(const std::filesystem::path& path) {
    std::filesystem::path temporary = path;
    temporary += ".tmp";
    return temporary;
}

}  // namespace quivan
