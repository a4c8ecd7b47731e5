// SharedObjectsPort on Linux: POSIX shared memory objects named "/NAME.<user id>", mode 0600.
// The event is a 32-bit flag word in a shared memory object of its own: set stores 1, reset
// stores 0, the test is a plain atomic load. Nobody ever waits on it, so no kernel wait object
// is needed, and unlike a semaphore's count the flag keeps the manual-reset meaning exactly
// (setting twice and resetting once leaves it clear).
#pragma once

#include <string>
#include <string_view>

#include "platform/shared_objects.h"

namespace quivan {

class PosixSharedObjects : public SharedObjectsPort {
public:
    // The name passed to shm_open for NAME; empty when NAME cannot be used (empty, or holding
    // a slash or a character that is not a letter, digit, '_', '-' or '.').
    static std::string SystemName(std::string_view name);

    std::unique_ptr<SharedMemory> CreateSharedMemory(std::string_view name, size_t size,
                                                     std::string* why = nullptr) override;
    std::unique_ptr<SharedMemory> OpenSharedMemory(std::string_view name, size_t size,
                                                   std::string* why = nullptr) override;
    std::unique_ptr<NamedEvent> CreateNamedEvent(std::string_view name,
                                                 std::string* why = nullptr) override;
    std::unique_ptr<NamedEvent> OpenNamedEvent(std::string_view name,
                                               std::string* why = nullptr) override;
};

}  // namespace quivan
