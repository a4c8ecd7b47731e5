/*
 * Uses localtime_r, which fills the caller's structure instead of shared storage.
 */
#include "base/local_time.h"

namespace quivan {

std::tm LocalTime(std::time_t seconds) {
    std::tm local{};
    localtime_r(&seconds, &local);
    return local;
}

}  // namespace quivan
