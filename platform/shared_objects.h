// SharedObjectsPort: named objects that two processes of the same user share — shared memory
// and a manual-reset event. One process creates an object, the other opens it by the same name;
// names are plain words (no slashes), the adapter turns them into the system's own names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace quivan {

// A mapped view of a named shared memory object. Releasing the creator's handle removes the
// name (processes that opened it keep their view until they release theirs).
class SharedMemory {
public:
    virtual ~SharedMemory() = default;
    virtual uint8_t* Data() = 0;
    // The size the view was created or opened with; bytes from Data() to Data() + Size() exist.
    virtual size_t Size() const = 0;
};

// A named event with manual-reset meaning: it stays set until someone resets it. Setting and
// testing never wait.
class NamedEvent {
public:
    virtual ~NamedEvent() = default;
    virtual void Set() = 0;
    virtual bool IsSet() const = 0;
    virtual void Reset() = 0;
};

class SharedObjectsPort {
public:
    virtual ~SharedObjectsPort() = default;
    // Creates the shared memory NAME of SIZE bytes, all zero, readable and writable only by
    // this user. An object of that name left by an earlier process is replaced. On failure
    // returns null and, when `why` is given, a readable reason.
    virtual std::unique_ptr<SharedMemory> CreateSharedMemory(std::string_view name, size_t size,
                                                             std::string* why = nullptr) = 0;
    // Opens the existing shared memory NAME and maps its first SIZE bytes; fails when it does
    // not exist, is smaller than SIZE or does not belong to this user.
    virtual std::unique_ptr<SharedMemory> OpenSharedMemory(std::string_view name, size_t size,
                                                           std::string* why = nullptr) = 0;
    // Creates the event NAME, initially clear, replacing a stale one.
    virtual std::unique_ptr<NamedEvent> CreateNamedEvent(std::string_view name,
                                                         std::string* why = nullptr) = 0;
    // Opens the existing event NAME.
    virtual std::unique_ptr<NamedEvent> OpenNamedEvent(std::string_view name,
                                                       std::string* why = nullptr) = 0;
};

}  // namespace quivan
