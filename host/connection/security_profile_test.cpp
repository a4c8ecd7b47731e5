/*
 * Checks how a security profile is read from disk, changed in memory and written back. The fixture
 * gives each test a path in a temporary folder and a fake message box. The loader tests build raw
 * bytes by hand, header first and then records, so the file layout is checked independently of the
 * class's own writer. The save tests go through SecurityProfile and then inspect the file itself:
 * its size, its mode, whether it exists and what it holds after a failed write.
 */
#include "host/connection/security_profile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>

#include "base/atomic_file.h"
#include "base/byte_order.h"
#include "base/regular_file.h"
#include "platform/fake/fake_message_box.h"
#include "testing/temp_folder.h"

namespace quivan {
namespace {

class ProfileFile : public ::testing::Test {
protected:
    void SetUp() override { path = directory / "profile"; }

    // The stream is a temporary, so it is flushed and closed when the statement ends, before a
    // test loads the file. Opening it truncates, so each table case replaces the bytes of the one
    // before.
    void WriteFile(const std::vector<uint8_t>& bytes) {
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
    }

    // Builds the fixed part by offset: flags as little-endian 32-bit values from 0, the password
    // at 40 and the record count at 57. Ten flags fill bytes 0 to 39. The password field has 17
    // bytes, so a password here may have at most 16 characters if a zero is to follow it.
    static std::vector<uint8_t> Header(std::initializer_list<int32_t> flags, const char* password,
                                       int32_t count) {
        std::vector<uint8_t> bytes(SecurityProfile::kHeaderBytes, 0);
        int i = 0;
        for (int32_t flag : flags)
            WriteLE32(bytes.data() + 4 * i++, static_cast<uint32_t>(flag));
        std::memcpy(bytes.data() + 40, password, std::strlen(password));
        WriteLE32(bytes.data() + 57, static_cast<uint32_t>(count));
        return bytes;
    }
    // A record is 8 id bytes followed by the name. Only the low byte of the letter is stored and
    // the next stays zero, which makes one little-endian UTF-16 unit for an ASCII letter.
    static void AppendRecord(std::vector<uint8_t>& bytes, uint8_t id_byte, char16_t letter) {
        std::vector<uint8_t> record(SecurityProfile::kRecordBytes, 0);
        std::memset(record.data(), id_byte, 8);
        record[8] = static_cast<uint8_t>(letter);
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    static void ExpectDefaults(const SecurityProfile& profile) {
        static constexpr int32_t kDefaults[] = {1, 0, 0, 1, 1, 0, 0, 1, 0, 0};
        for (int i = 0; i < SecurityProfile::kFlagCount; ++i) {
            EXPECT_EQ(profile.FlagValue(static_cast<SecurityProfile::Flag>(i)), kDefaults[i]) << i;
        }
        EXPECT_EQ(profile.Password().size(), 6u);
    }

    // A folder name beyond ASCII: the profile's path goes to the system as UTF-16 on
    // Windows, as UTF-8 elsewhere.
    testing::TempFolder folder{std::filesystem::path(u8"quivan-profil\u00e9-\u914d\u7f6e")};
    // Initialized from folder, so it must stay declared after it.
    const std::filesystem::path directory = folder.Path();
    std::filesystem::path path;
    FakeMessageBox messages;
};

TEST_F(ProfileFile, MissingFileGivesDefaultsAndAnEmptyAllowList) {
    SecurityProfile profile(path, messages);
    profile.LoadProfile();
    ExpectDefaults(profile);
    EXPECT_TRUE(profile.AllowList().empty());
}

TEST_F(ProfileFile, LoaderTable) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool fixed_fields_from_file;
        size_t records;
    };
    auto exact = Header({0, 0, 1, 0, 0, 1, 1, 0, 0, 1}, "secret", 0);
    // The header promises three records but only two whole ones and 100 bytes follow. The expected
    // outcome is mixed: the flags and password fall back to defaults, while the two whole records
    // are kept.
    auto truncated = Header({0, 0, 1, 0, 0, 1, 1, 0, 0, 1}, "secret", 3);
    AppendRecord(truncated, 0x11, u'A');
    AppendRecord(truncated, 0x22, u'B');
    truncated.resize(truncated.size() + 100);  // part of a third record
    auto short_header = exact;
    // One byte less than the 61-byte header, so nothing is taken from the file.
    short_header.resize(60);
    // A count below zero reads as an empty list even though a record follows, and the fixed fields
    // still count.
    auto negative = Header({0, 0, 1, 0, 0, 1, 1, 0, 0, 1}, "secret", -5);
    AppendRecord(negative, 0x11, u'A');
    const Case cases[] = {
        {"61 bytes, count 0", exact, true, 0},
        {"count 3, two records", truncated, false, 2},
        {"60 bytes", short_header, false, 0},
        {"negative count", negative, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(c.bytes);
        SecurityProfile profile(path, messages);
        profile.LoadProfile();
        if (c.fixed_fields_from_file) {
            EXPECT_TRUE(profile.IsSet(SecurityProfile::kConditional));
            EXPECT_FALSE(profile.IsSet(SecurityProfile::kAllowAny));
            EXPECT_TRUE(profile.IsSet(SecurityProfile::kDiscoveryInvisible));
            EXPECT_EQ(profile.Password(), "secret");
        } else {
            ExpectDefaults(profile);
        }
        auto list = profile.AllowList();
        // Fatal on a mismatch, because the indexing below relies on the size.
        ASSERT_EQ(list.size(), c.records);
        if (c.records == 2) {
            // The first byte of one id, the last byte of another and the name byte right after it
            // pin down where a record and its two fields begin.
            EXPECT_EQ(list[0].id[0], 0x11);
            EXPECT_EQ(list[1].id[7], 0x22);
            EXPECT_EQ(list[1].name[0], 'B');
        }
    }
}

TEST_F(ProfileFile, SaveThenLoadReproducesEverythingAndOnlyTheOwnerMayReadIt) {
    SecurityProfile saved(path, messages);
    saved.SetFlag(SecurityProfile::kAllowAny, 0);
    saved.SetFlag(SecurityProfile::kConditional, 1);
    saved.SetFlag(SecurityProfile::kNeedPassword, 1);
    saved.SetPassword("sixteen-chars-16");
    std::array<uint8_t, 256> name{};
    name[0] = 'Z';
    // Added out of numeric order, so the checks on the first and last entry after loading show
    // that the list keeps the order of adding.
    for (uint8_t n : {3, 1, 2})
        saved.AddToAllowList(PhoneId{n, n, n, n, n, n, n, n}, name);
    ASSERT_TRUE(saved.SaveProfile());

    auto bytes = ReadWholeFile(path);
    ASSERT_TRUE(bytes.has_value());
    // The header and three records of 8 + 256 bytes: 61 + 792 = 853.
    ASSERT_EQ(bytes->size(), 61u + 3 * 264);
    EXPECT_EQ((*bytes)[55], '6');
    EXPECT_EQ((*bytes)[56], 0);  // the 16-character password keeps its terminator

    SecurityProfile loaded(path, messages);
    loaded.LoadProfile();
    EXPECT_EQ(loaded.Serialize(), saved.Serialize());
    EXPECT_EQ(loaded.AllowList()[0].id[0], 3);
    EXPECT_EQ(loaded.AllowList()[2].id[0], 2);

#if !defined(_WIN32)
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner,
    // nothing for others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
#endif
    EXPECT_TRUE(messages.Messages().empty());
}

TEST_F(ProfileFile, PasswordsKeepAtMostSixteenCharacters) {
    SecurityProfile profile(path, messages);
    // Seventeen characters go in, and the final 7 is cut off.
    profile.SetPassword("seventeen-chars-7");
    EXPECT_EQ(profile.Password(), "seventeen-chars-");
}

TEST_F(ProfileFile, KnownIdIsNeitherAddedNorSaved) {
    SecurityProfile profile(path, messages);
    std::array<uint8_t, 256> name{};
    profile.AddToAllowList(PhoneId{1}, name);
    ASSERT_TRUE(std::filesystem::exists(path));
    // Adding a new id saves the profile at once. With the file removed, a second save would show
    // as the file coming back.
    std::filesystem::remove(path);
    profile.AddToAllowList(PhoneId{1}, name);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(profile.AllowList().size(), 1u);
}

TEST_F(ProfileFile, FailedSaveLeavesTheOldFileWholeAndSaysSo) {
    SecurityProfile profile(path, messages);
    ASSERT_TRUE(profile.SaveProfile());
    auto before = ReadWholeFile(path);
    // A directory where the temporary file must go: the write fails, even for root.
    std::filesystem::create_directory(TemporaryPathFor(path));
    profile.SetFlag(SecurityProfile::kBlockAll, 1);
    EXPECT_FALSE(profile.SaveProfile());
    EXPECT_EQ(ReadWholeFile(path), before);
    // Exactly one message: the successful save at the start reported nothing.
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0], u"Save profile failed!");
}

}  // namespace
}  // namespace quivan
