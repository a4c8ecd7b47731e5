// For tests: how many descriptors this process holds open (on Windows its kernel handles,
// sockets among them), to show that something closes what it opened.
#pragma once

#include <cstddef>

namespace quivan::testing {

size_t OpenDescriptorCount();

}  // namespace quivan::testing
