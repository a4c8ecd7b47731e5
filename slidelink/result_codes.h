// Results of the library's exports. Zero or more is success; every failure is negative.
#pragma once

namespace quivan::slidelink {

inline constexpr int kSlideOk = 0;
// A presentation index outside the current list, a slide number outside the deck, a buffer
// too small for its fixed part, or an object the presentation does not have.
inline constexpr int kSlideMissing = -1;
// A call into the office application raised an error.
inline constexpr int kSlideAutomationFailed = -2;
// The connection to the office application was lost during the call.
inline constexpr int kSlideOfficeGone = -3;
// The slide show was asked for but did not come up in time.
inline constexpr int kSlideShowNotStarted = -4;
// Anything else that went wrong inside the library.
inline constexpr int kSlideInternalError = -5;

}  // namespace quivan::slidelink
