// For tests: a touchinject library that agrees to everything and counts what it was given.
// The test opens the same file to read the counts.
#include <atomic>
#include <cstdint>

#include "base/library_export.h"

namespace {
std::atomic<int> init_calls{0};
std::atomic<int> injected_frames{0};
std::atomic<int> injected_contacts{0};
}  // namespace

extern "C" {

QUIVAN_EXPORT bool Init(int max_count) {
    ++init_calls;
    return max_count > 0;
}

QUIVAN_EXPORT bool Sendtouchinject(int count, const unsigned char* records) {
    if (count < 1 || records == nullptr)
        return false;
    ++injected_frames;
    injected_contacts += count;
    return true;
}

// What the library was asked so far: Init calls, frames, contacts.
QUIVAN_EXPORT void FakeTouchinjectCounts(int* inits, int* frames, int* contacts) {
    *inits = init_calls.load();
    *frames = injected_frames.load();
    *contacts = injected_contacts.load();
}

}  // extern "C"
