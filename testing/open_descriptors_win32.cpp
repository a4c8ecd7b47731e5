/*
 * Asks the kernel for this process's handle count, which covers handles of every kind, not files
 * alone.
 */
#include "testing/open_descriptors.h"

#include <windows.h>

namespace quivan::testing {

size_t OpenDescriptorCount() {
    DWORD handles = 0;
    GetProcessHandleCount(GetCurrentProcess(), &handles);
    return handles;
}

}  // namespace quivan::testing
