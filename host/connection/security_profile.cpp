/*
 * Holds the connection settings in memory and converts them to and from the profile file's binary
 * image. Construction only sets defaults; the file is read when LoadProfile is called. Serialize
 * and LoadFromBytes use the same offsets, so a layout change must be made in both. Flags are
 * atomics read without a lock, while list_lock_ guards the password and allow list. That mutex is
 * not recursive, so a caller holding ListLock must not call a method that takes it.
 */
#include "host/connection/security_profile.h"

#include <algorithm>
#include <cstring>

#include "base/atomic_file.h"
#include "base/byte_order.h"
#include "base/log.h"
#include "base/regular_file.h"

#ifndef QUIVAN_DEFAULT_PASSWORD
#error "QUIVAN_DEFAULT_PASSWORD must be set by the build"
#endif

namespace quivan {

namespace {
constexpr char kDefaultPassword[] = QUIVAN_DEFAULT_PASSWORD;
// sizeof counts the ending zero, hence the minus one.
static_assert(sizeof kDefaultPassword - 1 == 6, "the default password has six characters");
}  // namespace

SecurityProfile::SecurityProfile(std::filesystem::path path, MessageBoxPort& messages)
    : path_(std::move(path)), messages_(messages) {
    SetProfileDefaults();
}

// Resets flags and password but leaves the allow list alone, which LoadFromBytes relies on for
// short files.
void SecurityProfile::SetProfileDefaults() {
    // In Flag order. The ten flags fill bytes 0 to 39 of the file, right up to the password at 40,
    // so an eleventh would run into it.
    static constexpr int32_t kDefaults[kFlagCount] = {1, 0, 0, 1, 1, 0, 0, 1, 0, 0};
    for (int i = 0; i < kFlagCount; ++i)
        flags_[i].store(kDefaults[i]);
    SetPassword(kDefaultPassword);
}

std::string SecurityProfile::Password() const {
    std::lock_guard lock(list_lock_);
    const char* text = reinterpret_cast<const char*>(password_.data());
    // strnlen keeps the scan inside the array even when a loaded file has no zero in its 17 bytes.
    return std::string(text, strnlen(text, kPasswordBytes));
}

void SecurityProfile::SetPassword(const std::string& password) {
    std::lock_guard lock(list_lock_);
    // Clearing first removes the tail of a longer old password and keeps the last byte zero.
    password_.fill(0);
    std::memcpy(password_.data(), password.data(), std::min(password.size(), kPasswordBytes - 1));
}

void SecurityProfile::LoadProfile() {
    auto bytes = ReadWholeFile(path_);
    if (!bytes) {
        SetProfileDefaults();
        return;
    }
    LoadFromBytes(*bytes);
}

void SecurityProfile::LoadFromBytes(const std::vector<uint8_t>& bytes) {
    if (bytes.size() < kHeaderBytes) {
        SetProfileDefaults();
        return;
    }
    for (int i = 0; i < kFlagCount; ++i) {
        flags_[i].store(static_cast<int32_t>(ReadLE32(bytes.data() + 4 * i)));
    }
    {
        // This hold must end before SetProfileDefaults can run below, since its SetPassword takes
        // the same mutex.
        std::lock_guard lock(list_lock_);
        std::memcpy(password_.data(), bytes.data() + 40, kPasswordBytes);
    }
    const auto count = static_cast<int32_t>(ReadLE32(bytes.data() + 57));
    // Loading only adds records, so a zero or negative count leaves the list in memory as it was.
    if (count <= 0)
        return;
    size_t offset = kHeaderBytes;
    std::vector<AllowListRecord> records;
    for (int32_t i = 0; i < count; ++i) {
        // offset never passes the size, so the subtraction cannot wrap. If 425 bytes claim two
        // records, the first ends at 325 and the 100 bytes left stop the loop.
        if (bytes.size() - offset < kRecordBytes) {
            // Short file: the records read so far stay, the fixed fields take their defaults.
            SetProfileDefaults();
            break;
        }
        AllowListRecord record;
        std::memcpy(record.id.data(), bytes.data() + offset, 8);
        std::memcpy(record.name.data(), bytes.data() + offset + 8, 256);
        records.push_back(record);
        offset += kRecordBytes;
    }
    std::lock_guard lock(list_lock_);
    for (const auto& record : records) {
        // Compares ids only: a phone already listed keeps its present name, and of duplicates in
        // the file the first wins.
        bool known = std::any_of(allow_list_.begin(), allow_list_.end(),
                                 [&](const AllowListRecord& r) { return r.id == record.id; });
        if (!known)
            allow_list_.push_back(record);
    }
}

std::vector<uint8_t> SecurityProfile::Serialize() const {
    // One hold over the whole image keeps the count in step with the records written after it.
    std::lock_guard lock(list_lock_);
    std::vector<uint8_t> bytes(kHeaderBytes + allow_list_.size() * kRecordBytes, 0);
    for (int i = 0; i < kFlagCount; ++i) {
        WriteLE32(bytes.data() + 4 * i, static_cast<uint32_t>(flags_[i].load()));
    }
    std::memcpy(bytes.data() + 40, password_.data(), kPasswordBytes);
    WriteLE32(bytes.data() + 57, static_cast<uint32_t>(allow_list_.size()));
    size_t offset = kHeaderBytes;
    for (const auto& record : allow_list_) {
        std::memcpy(bytes.data() + offset, record.id.data(), 8);
        std::memcpy(bytes.data() + offset + 8, record.name.data(), 256);
        offset += kRecordBytes;
    }
    return bytes;
}

bool SecurityProfile::SaveProfile() {
    // Taken before Serialize takes list_lock_, so of two saves in a row the later one writes the
    // newer list.
    std::lock_guard lock(save_lock_);
    std::string error;
    if (WriteFileAtomically(path_, Serialize(), &error))
        return true;
    Log("profile: %s", error.c_str());
    messages_.ShowMessage(u"Save profile failed!", MessageIcon::kInformation);
    return false;
}

void SecurityProfile::AddToAllowList(const PhoneId& id, const std::array<uint8_t, 256>& name) {
    {
        // Released before SaveProfile, because Serialize locks the same mutex again.
        std::lock_guard lock(list_lock_);
        for (const auto& record : allow_list_) {
            if (record.id == id)
                return;
        }
        allow_list_.push_back({id, name});
    }
    // The result is not passed on: if the write fails, the phone stays listed in memory.
    SaveProfile();
}

bool SecurityProfile::IsInAllowList(const PhoneId& id) const {
    std::lock_guard lock(list_lock_);
    return std::any_of(allow_list_.begin(), allow_list_.end(),
                       [&](const AllowListRecord& r) { return r.id == id; });
}

std::vector<AllowListRecord> SecurityProfile::AllowList() const {
    std::lock_guard lock(list_lock_);
    // A copy, so the caller can walk it without the lock.
    return allow_list_;
}

// Replaces the list in memory only, duplicates included; writing it to the file takes a separate
// SaveProfile.
void SecurityProfile::SetAllowList(std::vector<AllowListRecord> records) {
    std::lock_guard lock(list_lock_);
    allow_list_ = std::move(records);
}

}  // namespace quivan
