// A moment as calendar time in the machine's own time zone; safe from any thread.
#pragma once

#include <ctime>

namespace quivan {

std::tm LocalTime(std::time_t seconds);

}  // namespace quivan
