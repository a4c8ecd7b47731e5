// Test doubles for the video feature: a stream link that plays a scripted byte stream in
// pieces, shared objects in this process's memory, a renderer process that ends when the test
// says, and a picture decoder that reports scripted sizes.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/byte_order.h"
#include "host/connection/phone_link.h"
#include "host/features/video/video_picture_decoder.h"
#include "platform/process.h"
#include "platform/shared_objects.h"
#include "protocol/link_kind.h"

namespace quivan {

// The phone's chunks as they go on the wire: each a 4-byte big-endian length and its bytes.
inline std::vector<uint8_t> ChunkStream(const std::vector<std::vector<uint8_t>>& chunks) {
    std::vector<uint8_t> stream;
    // A chunk of bytes 1, 2, 3 becomes 0, 0, 0, 3, 1, 2, 3; an empty chunk becomes four zero
    // bytes.
    for (const auto& chunk : chunks) {
        uint8_t prefix[4];
        WriteBE32(prefix, static_cast<uint32_t>(chunk.size()));
        stream.insert(stream.end(), prefix, prefix + 4);
        stream.insert(stream.end(), chunk.begin(), chunk.end());
    }
    return stream;
}

// Each byte is 7 more than the last, modulo 256: seed 250 gives 250, 1, 8. The pattern repeats
// only after 256 bytes, so lost or shifted bytes show up in a comparison.
inline std::vector<uint8_t> Bytes(size_t count, uint8_t seed) {
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<uint8_t>(seed + i * 7);
    return bytes;
}

// Delivers `stream` in receives of at most the next piece size (cycling through `pieces`;
// a receive also never gives more than asked). At the end of the stream the phone closes the
// connection, or, with hold_open, the receive waits until Shutdown.
class ScriptedStreamLink : public PhoneLink {
public:
    ScriptedStreamLink(std::vector<uint8_t> stream, std::vector<size_t> pieces,
                       bool hold_open = false)
        : stream_(std::move(stream)), pieces_(std::move(pieces)), hold_open_(hold_open) {}

    // Returns 0 in every case; the end of the connection is told by *received being 0. Shutdown
    // matters only once the script is used up: bytes still left are delivered first.
    int Receive(uint8_t* buffer, int capacity, int* received, Ipv4* sender) override {
        *sender = 0;
        std::unique_lock lock(lock_);
        if (position_ >= stream_.size()) {
            // The wait releases the lock, so Shutdown can get in, and the condition makes a
            // Shutdown that came earlier count as well.
            if (hold_open_)
                shut_.wait(lock, [this] { return shut_down_; });
            *received = 0;
            return 0;
        }
        // Ten bytes with pieces {4, 3} and a capacity of 5 arrive as 4, 3 and 3, the last cut to
        // what is left. No pieces means as much as the capacity allows. A piece size of 0 would
        // look like the phone closing.
        size_t piece = pieces_.empty() ? stream_.size() : pieces_[piece_index_++ % pieces_.size()];
        size_t count = std::min({piece, static_cast<size_t>(capacity), stream_.size() - position_});
        std::memcpy(buffer, stream_.data() + position_, count);
        position_ += count;
        *received = static_cast<int>(count);
        ++receives_;
        return 0;
    }
    void Shutdown() override {
        std::lock_guard lock(lock_);
        shut_down_ = true;
        shut_.notify_all();
    }
    // Bytes handed out so far; locked because a test may ask while another thread is receiving.
    size_t Position() const {
        std::lock_guard lock(lock_);
        return position_;
    }

    int Send(const uint8_t*, int, int*) override { return -1; }
    int SendBytes(const uint8_t*, int) override { return -1; }
    int GetLinkKind() override { return kLinkWifiStream; }

private:
    const std::vector<uint8_t> stream_;
    const std::vector<size_t> pieces_;
    const bool hold_open_;
    mutable std::mutex lock_;
    std::condition_variable shut_;
    bool shut_down_ = false;
    size_t position_ = 0;
    size_t piece_index_ = 0;
    size_t receives_ = 0;
};

// Named objects as plain memory of this process: creating a name replaces it, the creator's
// handle going removes it, opening an absent name fails.
class InMemorySharedObjects : public SharedObjectsPort {
public:
    std::unique_ptr<SharedMemory> CreateSharedMemory(std::string_view name, size_t size,
                                                     std::string* why = nullptr) override {
        if (std::find(refused_.begin(), refused_.end(), std::string(name)) != refused_.end()) {
            if (why)
                *why = "refused " + std::string(name);
            return nullptr;
        }
        // Fresh zeroed bytes for each creation: handles to an earlier object of this name keep the
        // old bytes and do not see the new ones.
        auto bytes = std::make_shared<std::vector<uint8_t>>(size);
        std::lock_guard lock(state_->lock);
        state_->objects[std::string(name)] = bytes;
        return std::make_unique<Memory>(state_, std::string(name), bytes, true);
    }
    std::unique_ptr<SharedMemory> OpenSharedMemory(std::string_view name, size_t size,
                                                   std::string* why = nullptr) override {
        std::lock_guard lock(state_->lock);
        auto found = state_->objects.find(std::string(name));
        // An object smaller than asked for counts as absent; a larger one opens.
        if (found == state_->objects.end() || found->second->size() < size) {
            if (why)
                *why = "no " + std::string(name);
            return nullptr;
        }
        return std::make_unique<Memory>(state_, std::string(name), found->second, false);
    }
    std::unique_ptr<NamedEvent> CreateNamedEvent(std::string_view name,
                                                 std::string* why = nullptr) override {
        // An event is a 4-byte area among the other objects, so Names lists it, Refuse can block
        // it, and it disappears with its creator's handle.
        auto memory = CreateSharedMemory(name, sizeof(uint32_t), why);
        return memory ? std::make_unique<Event>(std::move(memory)) : nullptr;
    }
    std::unique_ptr<NamedEvent> OpenNamedEvent(std::string_view name,
                                               std::string* why = nullptr) override {
        auto memory = OpenSharedMemory(name, sizeof(uint32_t), why);
        return memory ? std::make_unique<Event>(std::move(memory)) : nullptr;
    }

    std::set<std::string> Names() const {
        std::lock_guard lock(state_->lock);
        std::set<std::string> names;
        for (const auto& entry : state_->objects)
            names.insert(entry.first);
        return names;
    }
    // Creating this name fails.
    void Refuse(const std::string& name) { refused_.push_back(name); }

private:
    // Held by the port and by each memory handle, so a handle that outlives the port can still
    // remove its name.
    struct State {
        mutable std::mutex lock;
        std::map<std::string, std::shared_ptr<std::vector<uint8_t>>> objects;
    };
    class Memory : public SharedMemory {
    public:
        Memory(std::shared_ptr<State> state, std::string name,
               std::shared_ptr<std::vector<uint8_t>> bytes, bool creator)
            : state_(std::move(state)),
              name_(std::move(name)),
              bytes_(std::move(bytes)),
              creator_(creator) {}
        ~Memory() override {
            if (!creator_)
                return;
            std::lock_guard lock(state_->lock);
            auto found = state_->objects.find(name_);
            // The name may have been created again since. If A creates a name and B then replaces
            // it, A's going must leave B's object in place, so the bytes are compared and not just
            // the name. Only the name is removed; other open handles keep the bytes alive.
            if (found != state_->objects.end() && found->second == bytes_)
                state_->objects.erase(found);
        }
        uint8_t* Data() override { return bytes_->data(); }
        size_t Size() const override { return bytes_->size(); }

    private:
        std::shared_ptr<State> state_;
        std::string name_;
        std::shared_ptr<std::vector<uint8_t>> bytes_;
        bool creator_;
    };
    class Event : public NamedEvent {
    public:
        explicit Event(std::unique_ptr<SharedMemory> memory) : memory_(std::move(memory)) {}
        // The flag stays set until Reset, and looking at it does not clear it.
        void Set() override { Flag().store(1); }
        bool IsSet() const override { return Flag().load() != 0; }
        void Reset() override { Flag().store(0); }

    private:
        // Handles opened separately on one name reach the same four bytes, perhaps from different
        // threads, so the flag is accessed atomically in place and not kept in the handle.
        std::atomic_ref<uint32_t> Flag() const {
            return std::atomic_ref<uint32_t>(*reinterpret_cast<uint32_t*>(memory_->Data()));
        }
        std::unique_ptr<SharedMemory> memory_;
    };

    std::shared_ptr<State> state_ = std::make_shared<State>();
    std::vector<std::string> refused_;
};

// What the fake renderer processes went through; shared with the test.
struct FakeRendererLog {
    std::mutex lock;
    std::vector<std::filesystem::path> programs;
    std::vector<std::vector<std::string>> arguments;
    // Counts kills of a renderer that was still running, including the one made by dropping its
    // handle.
    int kills = 0;
    int ended = 0;
    // Asked on every wait: true once the renderer has ended by itself. Unset: it never ends.
    std::function<bool()> ends_when;
};

class FakeRendererProcess : public ChildProcess {
public:
    explicit FakeRendererProcess(std::shared_ptr<FakeRendererLog> log) : log_(std::move(log)) {}
    // Dropping a process that has not ended counts as a kill, so a test expecting no kills also
    // notices an owner that lets go without waiting.
    ~FakeRendererProcess() override {
        if (!ended_)
            Kill();
    }
    int Id() const override { return 4242; }
    bool WaitForExit(std::chrono::milliseconds timeout) override {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        // The condition is asked before the deadline is checked, so a timeout of 0 still asks
        // once; a poll for "has it ended" depends on that. Otherwise it is asked about every 2 ms
        // until the deadline.
        while (!ended_) {
            std::function<bool()> ends_when;
            {
                std::lock_guard lock(log_->lock);
                // Copied under the lock but called outside it, so the condition may take other
                // locks, such as that of the shared objects, without holding up this one.
                ends_when = log_->ends_when;
            }
            if (ends_when && ends_when()) {
                End();
                break;
            }
            if (std::chrono::steady_clock::now() >= deadline)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return ended_;
    }
    void Kill() override {
        if (ended_)
            return;
        {
            // The lock is released before End, which takes the same non-recursive mutex and would
            // otherwise deadlock.
            std::lock_guard lock(log_->lock);
            ++log_->kills;
        }
        End();
    }

private:
    // Both callers look at ended_ first, so a renderer that has already ended is not counted
    // again.
    void End() {
        ended_ = true;
        std::lock_guard lock(log_->lock);
        ++log_->ended;
    }
    std::shared_ptr<FakeRendererLog> log_;
    // Atomic because it is read and set outside the log's lock, while waits may come from several
    // threads.
    std::atomic<bool> ended_{false};
};

class FakeProcessPort : public ProcessPort {
public:
    std::unique_ptr<ChildProcess> Start(const std::filesystem::path& program,
                                        const std::vector<std::string>& arguments,
                                        std::string* why = nullptr) override {
        // Refuses before recording, so the log's programs and arguments list only renderers that
        // were started, with matching indexes.
        if (fail) {
            if (why)
                *why = "cannot start " + program.string();
            return nullptr;
        }
        std::lock_guard lock(log->lock);
        log->programs.push_back(program);
        log->arguments.push_back(arguments);
        return std::make_unique<FakeRendererProcess>(log);
    }
    ProcessWithOutput StartWithOutput(const std::filesystem::path& program,
                                      const std::vector<std::string>&,
                                      std::string* why = nullptr) override {
        if (why)
            *why = "the renderer is never started with its output read: " + program.string();
        return {};
    }

    bool fail = false;
    // Shared with each process made, so the counts can still be written and read whichever goes
    // first.
    std::shared_ptr<FakeRendererLog> log = std::make_shared<FakeRendererLog>();
};

// Reports one scripted size for each chunk (0 x 0: no picture in that chunk) and records the
// chunks; shared with the test through its record.
struct FakeDecoderRecord {
    // Guards the fields below: the decoder writes them on its own thread while the test reads
    // them. The condition variable announces each added chunk.
    std::mutex lock;
    std::condition_variable changed;
    uint8_t* picture_area = nullptr;
    std::vector<std::pair<int, int>> sizes;  // one per chunk; beyond them: no picture
    std::vector<std::vector<uint8_t>> chunks;
    int inits = 0;
    int releases = 0;
    int destroyed = 0;
    bool init_result = true;
    std::chrono::milliseconds decode_time{0};  // how long each Decode takes

    // Waits until `count` chunks were decoded.
    bool WaitForChunks(size_t count) {
        // Gives up after 5 s with false, so a stuck decoder fails the test instead of hanging it.
        // Chunks decoded before the call count too. The caller must not hold the lock, which is
        // taken here.
        std::unique_lock held(lock);
        return changed.wait_for(held, std::chrono::seconds(5),
                                [&] { return chunks.size() >= count; });
    }
};

class FakePictureDecoder : public VideoPictureDecoder {
public:
    explicit FakePictureDecoder(std::shared_ptr<FakeDecoderRecord> record)
        : record_(std::move(record)) {}
    ~FakePictureDecoder() override {
        std::lock_guard lock(record_->lock);
        ++record_->destroyed;
    }
    bool Init(uint8_t* picture_area) override {
        std::lock_guard lock(record_->lock);
        ++record_->inits;
        // Recorded even when init_result makes Init fail.
        record_->picture_area = picture_area;
        return record_->init_result;
    }
    bool Decode(const uint8_t* data, int length, int* width, int* height) override {
        std::chrono::milliseconds decode_time;
        {
            // The time is copied so that the sleep runs without the lock; the test can read or
            // change the record during a slow decode.
            std::lock_guard lock(record_->lock);
            decode_time = record_->decode_time;
        }
        std::this_thread::sleep_for(decode_time);
        std::lock_guard lock(record_->lock);
        // Taken before the chunk is added, so the first chunk uses sizes[0]. With sizes {0 x 0,
        // 640 x 480}, the first chunk gives no picture, the second 640 x 480 and the third none.
        const size_t index = record_->chunks.size();
        // The bytes are copied, so the record does not depend on the caller's buffer. A chunk
        // without a picture is recorded and announced as well, which lets WaitForChunks count it.
        record_->chunks.emplace_back(data, data + length);
        record_->changed.notify_all();
        if (index >= record_->sizes.size() || record_->sizes[index].first == 0)
            return false;
        *width = record_->sizes[index].first;
        *height = record_->sizes[index].second;
        return true;
    }
    void Release() override {
        std::lock_guard lock(record_->lock);
        // Counted apart from destroyed, so a test can tell a Release call from the decoder merely
        // being deleted.
        ++record_->releases;
    }

private:
    std::shared_ptr<FakeDecoderRecord> record_;
};

}  // namespace quivan
