// For tests: ports on this machine that nothing holds.
#pragma once

#include <cstdint>

namespace quivan::testing {

// A port base N whose UDP N, TCP N and TCP N + 1 are free now (the ports a host started with
// --port-base N takes); 0 when none was found.
uint16_t FindFreePortBase();

}  // namespace quivan::testing
