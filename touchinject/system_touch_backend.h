// The touch backend of the system the library is built for: InjectTouchInput on Windows,
// UnsupportedTouchBackend elsewhere. One instance for the process.
#pragma once

#include "touchinject/touch_backend.h"

namespace quivan::touchinject {

TouchBackend& SystemTouchBackend();

}  // namespace quivan::touchinject
