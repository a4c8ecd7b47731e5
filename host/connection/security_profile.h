// The security profile: who may connect, whether the user confirms or a password is needed,
// to whom discovery answers, and the allow list of known phones. Kept in the binary file
// "profile" beside the program, or in the user's folder for an installed package (ProfileFile
// of base/host_files.h); integers little-endian:
//   0   ten 32-bit flags in the order of the Flag enum
//   40  password, 17 bytes, zero-terminated
//   57  allow-list count, signed 32-bit
//   61  records of 264 bytes: phone id (8), phone name (256, UTF-16LE, zero-padded)
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ui.h"
#include "protocol/phone_id.h"

namespace quivan {

struct AllowListRecord {
    PhoneId id{};
    std::array<uint8_t, 256> name{};  // UTF-16LE bytes as the phone sent them, zero-padded
};

class SecurityProfile {
public:
    enum Flag {
        kAllowAny,
        kBlockAll,
        kConditional,
        kAllowListEnabled,
        kNeedConfirm,
        kNeedPassword,
        kShowPassword,
        kDiscoveryAll,
        kDiscoveryAllowListOnly,
        kDiscoveryInvisible,
        kFlagCount
    };
    static constexpr size_t kPasswordBytes = 17;
    static constexpr size_t kHeaderBytes = 61;
    static constexpr size_t kRecordBytes = 264;

    // path: the profile file; messages: where "Save profile failed!" is shown.
    SecurityProfile(std::filesystem::path path, MessageBoxPort& messages);

    const std::filesystem::path& Path() const { return path_; }

    void LoadProfile();
    // False when the file could not be written (the message was shown; the old file stays).
    bool SaveProfile();
    void SetProfileDefaults();
    // Appends and saves when the id is new; does nothing for a known id.
    void AddToAllowList(const PhoneId& id, const std::array<uint8_t, 256>& name);
    bool IsInAllowList(const PhoneId& id) const;
    std::vector<AllowListRecord> AllowList() const;
    void SetAllowList(std::vector<AllowListRecord> records);

    bool IsSet(Flag flag) const { return flags_[flag].load() != 0; }
    int32_t FlagValue(Flag flag) const { return flags_[flag].load(); }
    void SetFlag(Flag flag, int32_t value) { flags_[flag].store(value); }

    // The stored password up to its first zero byte (at most 16 bytes).
    std::string Password() const;
    // Stores at most 16 bytes; the rest of the 17 bytes are zero.
    void SetPassword(const std::string& password);

    // The profile's list lock: the allow list, and the admission decision lists beside it.
    std::mutex& ListLock() const { return list_lock_; }

    // The file image of the current fields and allow list.
    std::vector<uint8_t> Serialize() const;
    // Loads from a file image, with the rules of LoadProfile.
    void LoadFromBytes(const std::vector<uint8_t>& bytes);

private:
    std::filesystem::path path_;
    MessageBoxPort& messages_;
    std::array<std::atomic<int32_t>, kFlagCount> flags_{};
    std::array<uint8_t, kPasswordBytes> password_{};
    mutable std::mutex list_lock_;  // guards password_ and allow_list_
    std::mutex save_lock_;          // one save at a time: they share the temporary file
    std::vector<AllowListRecord> allow_list_;
};

}  // namespace quivan
