/*
 * Uses localtime_s, which here takes the result first, then the time.
 */
#include "base/local_time.h"

namespace quivan {

std::tm LocalTime(std::time_t seconds) {
    std::tm local{};
    localtime_s(&local, &seconds);
    return local;
}

}  // namespace quivan
