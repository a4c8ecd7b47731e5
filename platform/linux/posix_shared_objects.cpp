/*
 * Shares memory and on/off events between processes of one user through named POSIX objects.
 * CreateMapping and OpenMapping do the work for both kinds: they turn the name into a system name,
 * open the object, check or size it, map it and close the descriptor. A PosixSharedMemory then
 * owns the mapping, and a PosixNamedEvent is a flag word on top of one. Memory and events draw on
 * the same names, so creating either replaces an object of the same name.
 */
#include "platform/linux/posix_shared_objects.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace quivan {

namespace {

// An error of 0 means there is no system reason to add. Callers save errno before cleaning up,
// since close and shm_unlink can overwrite it.
void SetWhy(std::string* why, const std::string& what, const std::string& system_name, int error) {
    if (!why)
        return;
    *why = what + " \"" + system_name + "\"";
    if (error != 0)
        *why += std::string(": ") + std::strerror(error);
}

// One mapping of a POSIX shared memory object. The creator's mapping removes the name when
// it goes, provided the name still refers to the object it created.
class PosixSharedMemory : public SharedMemory {
public:
    PosixSharedMemory(std::string system_name, void* data, size_t size, bool creator, dev_t dev,
                      ino_t ino)
        : system_name_(std::move(system_name)),
          data_(data),
          size_(size),
          creator_(creator),
          dev_(dev),
          ino_(ino) {}
    PosixSharedMemory(const PosixSharedMemory&) = delete;
    PosixSharedMemory& operator=(const PosixSharedMemory&) = delete;

    // Unmapping frees only this view; other processes keep theirs even after the name is removed.
    ~PosixSharedMemory() override {
        munmap(data_, size_);
        if (creator_ && StillNamesOurObject())
            shm_unlink(system_name_.c_str());
    }

    uint8_t* Data() override { return static_cast<uint8_t*>(data_); }
    size_t Size() const override { return size_; }

private:
    // A later CreateMapping may have put a new object under the same name. Device and inode tell
    // the two apart, so an older creator leaves its successor's name alone.
    bool StillNamesOurObject() const {
        int fd = shm_open(system_name_.c_str(), O_RDONLY | O_CLOEXEC, 0);
        if (fd < 0)
            return false;
        struct stat status {};
        bool same = fstat(fd, &status) == 0 && status.st_dev == dev_ && status.st_ino == ino_;
        close(fd);
        return same;
    }

    std::string system_name_;
    void* data_;
    size_t size_;
    bool creator_;
    dev_t dev_;
    ino_t ino_;
};

// Makes a fresh object of exactly the given size, zero-filled and private to this user. From the
// moment the object exists, each failure path removes its name again, so no half-made object is
// left for an opener to find.
std::unique_ptr<PosixSharedMemory> CreateMapping(std::string_view name, size_t size,
                                                 std::string* why) {
    std::string system_name = PosixSharedObjects::SystemName(name);
    if (system_name.empty() || size == 0) {
        SetWhy(why, "unusable shared object name or size for", std::string(name), 0);
        return nullptr;
    }
    // A name left behind by a process that crashed is removed first. In the sticky /dev/shm an
    // object of another user cannot be removed, and the exclusive create below then fails
    // instead of sharing it.
    if (shm_unlink(system_name.c_str()) != 0 && errno != ENOENT) {
        SetWhy(why, "cannot replace the stale shared object", system_name, errno);
        return nullptr;
    }
    int fd = shm_open(system_name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        SetWhy(why, "cannot create the shared object", system_name, errno);
        return nullptr;
    }
    // A new object has size 0; ftruncate grows it with zero bytes. The fstat fills in the device
    // and inode that the destructor compares later.
    struct stat status {};
    // The umask may have taken bits away; the other process of this user must open it
    // read/write.
    if (fchmod(fd, 0600) != 0 || ftruncate(fd, static_cast<off_t>(size)) != 0 ||
        fstat(fd, &status) != 0) {
        int error = errno;
        close(fd);
        shm_unlink(system_name.c_str());
        SetWhy(why, "cannot size the shared object", system_name, error);
        return nullptr;
    }
    // The mapping keeps the object alive by itself, so the descriptor can be closed on success as
    // well as on failure.
    void* data = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    int error = errno;
    close(fd);
    if (data == MAP_FAILED) {
        shm_unlink(system_name.c_str());
        SetWhy(why, "cannot map the shared object", system_name, error);
        return nullptr;
    }
    return std::make_unique<PosixSharedMemory>(std::move(system_name), data, size, true,
                                               status.st_dev, status.st_ino);
}

// Maps an existing object after checking it. The checks use the open descriptor rather than the
// name, so the object that was checked is the one that gets mapped, even if the name is replaced
// in between.
std::unique_ptr<PosixSharedMemory> OpenMapping(std::string_view name, size_t size,
                                               std::string* why) {
    std::string system_name = PosixSharedObjects::SystemName(name);
    if (system_name.empty() || size == 0) {
        SetWhy(why, "unusable shared object name or size for", std::string(name), 0);
        return nullptr;
    }
    int fd = shm_open(system_name.c_str(), O_RDWR | O_CLOEXEC, 0);
    if (fd < 0) {
        SetWhy(why, "cannot open the shared object", system_name, errno);
        return nullptr;
    }
    struct stat status {};
    if (fstat(fd, &status) != 0) {
        int error = errno;
        close(fd);
        SetWhy(why, "cannot inspect the shared object", system_name, error);
        return nullptr;
    }
    // The first check that fails gives the reason. A mode of 0644 leaves 044 under the mask 077
    // and is refused, while 0600 leaves 0. An object larger than asked for is accepted, but only
    // the requested size is mapped.
    const char* refusal = nullptr;
    if (status.st_uid != geteuid()) {
        refusal = "the shared object belongs to another user:";
    } else if ((status.st_mode & 077) != 0) {
        refusal = "the shared object is open to other users:";
    } else if (static_cast<unsigned long long>(status.st_size) < size) {
        // Touching a mapping beyond the object's end would raise SIGBUS.
        refusal = "the shared object is smaller than expected:";
    }
    if (refusal) {
        close(fd);
        SetWhy(why, refusal, system_name, 0);
        return nullptr;
    }
    void* data = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    int error = errno;
    close(fd);
    if (data == MAP_FAILED) {
        SetWhy(why, "cannot map the shared object", system_name, error);
        return nullptr;
    }
    // The false marks a mapping that did not create the object, so releasing it leaves the name in
    // place.
    return std::make_unique<PosixSharedMemory>(std::move(system_name), data, size, false,
                                               status.st_dev, status.st_ino);
}

// The event's flag word lives at the start of its own shared memory object.
class PosixNamedEvent : public NamedEvent {
public:
    // An atomic that fell back on a lock would keep that lock in each process's own memory, where
    // the other process could not see it.
    static_assert(std::atomic_ref<uint32_t>::is_always_lock_free,
                  "a flag shared between processes must be lock-free");
    explicit PosixNamedEvent(std::unique_ptr<PosixSharedMemory> memory)
        : memory_(std::move(memory)) {}

    // The release store pairs with the acquire load in IsSet: a process that sees the flag set
    // also sees what the setter wrote to shared memory before it.
    void Set() override { Flag().store(1, std::memory_order_release); }
    bool IsSet() const override { return Flag().load(std::memory_order_acquire) != 0; }
    void Reset() override { Flag().store(0, std::memory_order_release); }

private:
    std::atomic_ref<uint32_t> Flag() const {
        // A mapping starts on a page boundary, so the word is aligned for atomic access.
        return std::atomic_ref<uint32_t>(*reinterpret_cast<uint32_t*>(memory_->Data()));
    }

    // Releasing the creator's event also removes its name, through this mapping.
    std::unique_ptr<PosixSharedMemory> memory_;
};

}  // namespace

std::string PosixSharedObjects::SystemName(std::string_view name) {
    if (name.empty())
        return {};
    for (char c : name) {
        bool usable = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '_' || c == '-' || c == '.';
        if (!usable)
            return {};
    }
    // For user 1000, "a" becomes "/a.1000". The suffix counts towards the limit: 250 characters
    // plus ".1000" make 255 and pass, while 251 are refused.
    std::string system_name = "/" + std::string(name) + "." + std::to_string(geteuid());
    // shm_open names live in one directory: at most NAME_MAX characters after the slash.
    if (system_name.size() - 1 > 255)
        return {};
    return system_name;
}

std::unique_ptr<SharedMemory> PosixSharedObjects::CreateSharedMemory(std::string_view name,
                                                                     size_t size,
                                                                     std::string* why) {
    return CreateMapping(name, size, why);
}

std::unique_ptr<SharedMemory> PosixSharedObjects::OpenSharedMemory(std::string_view name,
                                                                   size_t size, std::string* why) {
    return OpenMapping(name, size, why);
}

std::unique_ptr<NamedEvent> PosixSharedObjects::CreateNamedEvent(std::string_view name,
                                                                 std::string* why) {
    // The new object is zero-filled, so the event starts out clear.
    auto memory = CreateMapping(name, sizeof(uint32_t), why);
    if (!memory)
        return nullptr;
    return std::make_unique<PosixNamedEvent>(std::move(memory));
}

std::unique_ptr<NamedEvent> PosixSharedObjects::OpenNamedEvent(std::string_view name,
                                                               std::string* why) {
    // Opening leaves the flag as it is, so an event set earlier is seen as set.
    auto memory = OpenMapping(name, sizeof(uint32_t), why);
    if (!memory)
        return nullptr;
    return std::make_unique<PosixNamedEvent>(std::move(memory));
}

}  // namespace quivan
