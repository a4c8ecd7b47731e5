/*
 * Counts the entries of /proc/self/fd, among them the descriptor the listing itself opens, so
 * compare two counts.
 */
#include "testing/open_descriptors.h"

#include <filesystem>

namespace quivan::testing {

size_t OpenDescriptorCount() {
    size_t count = 0;
    for ([[maybe_unused]] auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
}

}  // namespace quivan::testing
