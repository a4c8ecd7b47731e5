// The exports of the touchinject library, bound by name at run time.
#pragma once

#include <cstdint>

#include "base/library_export.h"

namespace quivan::touchinject {

extern "C" {

// Prepares touch injection for up to max_count simultaneous contacts; true when the system
// supports it and agreed.
QUIVAN_EXPORT bool Init(int max_count);
// Injects `count` 16-byte contact records as one frame; true when the system took it.
QUIVAN_EXPORT bool Sendtouchinject(int count, const unsigned char* records);

}  // extern "C"

using TouchInitFunction = bool(int);
using SendtouchinjectFunction = bool(int, const unsigned char*);

}  // namespace quivan::touchinject
