/*
 * Reads the variable CI; unset, empty or another spelling such as "1" or "TRUE" counts as no.
 */
#include "testing/machine_needs.h"

#include <cstdlib>
#include <string_view>

namespace quivan::testing {

bool InContinuousIntegration() {
    const char* ci = std::getenv("CI");
    return ci && std::string_view(ci) == "true";
}

}  // namespace quivan::testing
