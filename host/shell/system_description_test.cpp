/*
 * Checks DescribeOperatingSystem against made-up version records, with no need for the systems
 * they describe. Windows() fills a record, Describe() feeds it through a FakeOsVersion and returns
 * the results as one Described value, and the tests compare that with the expected text and flags.
 * Outputs and flags are mostly given a starting value that differs from the expected one, so a
 * value the call failed to write shows up. Further tests cover refusals, repeated calls on the
 * same flags, the length limit and POSIX records.
 */
#include "host/shell/system_description.h"

#include <gtest/gtest.h>

#include "base/utf16.h"
#include "platform/fake/fake_os_version.h"

namespace quivan {
namespace {

constexpr uint16_t kX86 = kProcessorArchitectureIntel;
constexpr uint16_t kX64 = kProcessorArchitectureAmd64;
constexpr uint16_t kIa64 = kProcessorArchitectureIa64;
constexpr uint16_t kArm = kProcessorArchitectureArm;
constexpr uint8_t kWorkstation = kVerNtWorkstation;
constexpr uint8_t kServer = kVerNtServer;

// Builds a record that passes the platform check; a test for another platform overwrites
// platform_id afterwards. The defaults mean no service pack, no suite bits, an edition number
// EditionText does not know, and no R2 mark, so a row names only what matters to it.
OsVersionRecord Windows(uint32_t major, uint32_t minor, uint32_t build, uint8_t product_type,
                        uint16_t cpu, std::u16string service_pack = u"", uint16_t suite = 0,
                        uint32_t product_info = 0, bool server_r2 = false) {
    OsVersionRecord record;
    record.family = OsFamily::kWindows;
    record.windows.major = major;
    record.windows.minor = minor;
    record.windows.build = build;
    record.windows.platform_id = kVerPlatformWin32Nt;
    record.windows.service_pack = std::move(service_pack);
    record.windows.suite_mask = suite;
    record.windows.product_type = product_type;
    record.windows.processor_architecture = cpu;
    record.windows.product_info = product_info;
    record.windows.server_r2 = server_r2;
    return record;
}

// What one call left behind. The flags are copied into plain bools, which lets the value be
// returned and assigned; the atomics in OsFlags allow neither.
struct Described {
    bool ok;
    std::u16string text;
    bool is_64_bit;
    bool pre_vista;
    bool touch;
};

// The flags belong to the caller, so a test can choose their starting values or carry them from
// one call to the next. The text starts as "caller's", which a refused call must leave in place.
Described Describe(const OsVersionRecord& record, OsFlags& flags) {
    FakeOsVersion os;
    os.record = record;
    Described out{};
    out.text = u"caller's";
    out.is_64_bit = true;  // cleared by every call
    out.ok = DescribeOperatingSystem(os, out.text, out.is_64_bit, flags);
    out.pre_vista = flags.pre_vista;
    out.touch = flags.touch_injection;
    return out;
}

TEST(DescribeOperatingSystem, WindowsVersionsTable) {
    const std::u16string sp1 = u"Service Pack 1";
    const std::u16string sp2 = u"Service Pack 2";
    const std::u16string sp3 = u"Service Pack 3";
    // Several rows pin down the order of the tests in the code. Datacenter and enterprise bits
    // together must read as Datacenter, and compute cluster and enterprise bits together as
    // Compute Cluster. Product type 101 has no edition text, which leaves two spaces before the
    // service pack. The ARM row ends at the build number, since only AMD64 and Intel processors
    // get a bitness suffix.
    struct Case {
        const char* name;
        OsVersionRecord record;
        std::u16string text;
        bool is_64_bit;
        bool pre_vista;
        bool touch;
    } cases[] = {
        {"Windows 7 Ultimate SP1 64-bit", Windows(6, 1, 7601, kWorkstation, kX64, sp1, 0, 1),
         u"Windows 7 Ultimate Edition Service Pack 1 (build 7601), 64-bit", true, false, false},
        {"XP Professional SP3 32-bit", Windows(5, 1, 2600, kWorkstation, kX86, sp3),
         u"Windows XP Professional Service Pack 3 (build 2600)", false, true, false},
        {"XP Professional x64", Windows(5, 2, 3790, kWorkstation, kX64, sp2),
         u"Windows XP Professional x64 Edition Service Pack 2 (build 3790)", true, true, false},
        {"unknown product type 101", Windows(6, 1, 7601, kWorkstation, kX86, sp1, 0, 101),
         u"Windows 7  Service Pack 1 (build 7601), 32-bit", false, false, false},
        {"Vista Home Premium", Windows(6, 0, 6002, kWorkstation, kX86, sp2, 0, 3),
         u"Windows Vista Home Premium Edition Service Pack 2 (build 6002), 32-bit", false, false,
         false},
        {"Server 2008 core", Windows(6, 0, 6001, kServer, kX86, sp1, 0, 13),
         u"Windows Server 2008 Standard Edition (core installation) Service Pack 1 (build 6001),"
         u" 32-bit",
         false, false, false},
        {"Server 2008 R2 Enterprise", Windows(6, 1, 7600, kServer, kX64, u"", 0, 10),
         u"Windows Server 2008 R2 Enterprise Edition (build 7600), 64-bit", true, false, false},
        {"Windows 8 Professional", Windows(6, 2, 9200, kWorkstation, kX64, u"", 0, 48),
         u"Windows 8 Professional (build 9200), 64-bit", true, false, true},
        {"6.2 server", Windows(6, 2, 9200, kServer, kX64, u"", 0, 8),
         u"Windows Server 2012 R2 Datacenter Edition (build 9200), 64-bit", true, false, true},
        {"Windows 7 on ARM", Windows(6, 1, 7601, kWorkstation, kArm, u"", 0, 1),
         u"Windows 7 Ultimate Edition (build 7601)", false, false, false},
        {"Server 2003 R2 Enterprise x64",
         Windows(5, 2, 3790, kServer, kX64, sp2, kVerSuiteEnterprise, 0, true),
         u"Windows Server 2003 R2, Enterprise x64 Edition Service Pack 2 (build 3790)", true, true,
         false},
        {"Server 2003 Datacenter x64", Windows(5, 2, 3790, kServer, kX64, u"", kVerSuiteDatacenter),
         u"Windows Server 2003, Datacenter x64 Edition (build 3790)", true, true, false},
        {"Server 2003 Standard x64", Windows(5, 2, 3790, kServer, kX64),
         u"Windows Server 2003, Standard x64 Edition (build 3790)", true, true, false},
        {"Server 2003 Itanium Datacenter",
         Windows(5, 2, 3790, kServer, kIa64, u"", kVerSuiteDatacenter | kVerSuiteEnterprise),
         u"Windows Server 2003, Datacenter Edition for Itanium-based Systems (build 3790)", false,
         true, false},
        {"Server 2003 Itanium Enterprise",
         Windows(5, 2, 3790, kServer, kIa64, u"", kVerSuiteEnterprise),
         u"Windows Server 2003, Enterprise Edition for Itanium-based Systems (build 3790)", false,
         true, false},
        {"Server 2003 Web", Windows(5, 2, 3790, kServer, kX86, sp1, kVerSuiteBlade),
         u"Windows Server 2003, Web Edition Service Pack 1 (build 3790)", false, true, false},
        {"Server 2003 Compute Cluster",
         Windows(5, 2, 3790, kServer, kX86, u"", kVerSuiteComputeServer | kVerSuiteEnterprise),
         u"Windows Server 2003, Compute Cluster Edition (build 3790)", false, true, false},
        {"Server 2003 Standard", Windows(5, 2, 3790, kServer, kX86),
         u"Windows Server 2003, Standard Edition (build 3790)", false, true, false},
        {"Storage Server 2003",
         Windows(5, 2, 3790, kServer, kX86, u"", kVerSuiteStorageServer | kVerSuiteEnterprise),
         u"Windows Storage Server 2003Enterprise Edition (build 3790)", false, true, false},
        {"XP Home", Windows(5, 1, 2600, kWorkstation, kX86, sp2, kVerSuitePersonal),
         u"Windows XP Home Edition Service Pack 2 (build 2600)", false, true, false},
        {"2000 Professional", Windows(5, 0, 2195, kWorkstation, kX86, u"Service Pack 4"),
         u"Windows 2000 Professional Service Pack 4 (build 2195)", false, true, false},
        {"2000 Advanced Server", Windows(5, 0, 2195, kServer, kX86, u"", kVerSuiteEnterprise),
         u"Windows 2000 Advanced Server (build 2195)", false, true, false},
        {"2000 Datacenter Server",
         Windows(5, 0, 2195, kServer, kX86, u"", kVerSuiteDatacenter | kVerSuiteEnterprise),
         u"Windows 2000 Datacenter Server (build 2195)", false, true, false},
        {"2000 Server", Windows(5, 0, 2195, kServer, kX86), u"Windows 2000 Server (build 2195)",
         false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OsFlags flags;
        // Both flags start as the opposite of what the row expects, so each must be written by the
        // call. The Windows 7 Ultimate row, for example, expects false for both and starts with
        // true.
        flags.pre_vista = !c.pre_vista;
        flags.touch_injection = !c.touch;
        Described out = Describe(c.record, flags);
        EXPECT_TRUE(out.ok);
        // Compared as UTF-8, so a failure prints ordinary narrow strings.
        EXPECT_EQ(Utf16ToUtf8(out.text), Utf16ToUtf8(c.text));
        EXPECT_EQ(out.is_64_bit, c.is_64_bit);
        EXPECT_EQ(out.pre_vista, c.pre_vista);
        EXPECT_EQ(out.touch, c.touch);
    }
}

TEST(DescribeOperatingSystem, RefusesOtherPlatformsOldVersionsAndUnreadableVersions) {
    // Both records have major version 4. The second keeps the NT platform id, so the version check
    // alone refuses it.
    OsVersionRecord not_nt = Windows(4, 10, 2222, kWorkstation, kX86);
    not_nt.windows.platform_id = kVerPlatformWin32Windows;
    OsVersionRecord nt4 = Windows(4, 0, 1381, kWorkstation, kX86, u"Service Pack 6");
    for (const OsVersionRecord& record : {not_nt, nt4}) {
        OsFlags flags;
        flags.pre_vista = true;
        flags.touch_injection = true;
        Described out = Describe(record, flags);
        EXPECT_FALSE(out.ok);
        // A refusal happens after is_64_bit and touch_injection are cleared but before the text or
        // pre_vista is written. So two outputs change and two keep their starting values.
        EXPECT_EQ(out.text, u"caller's");
        EXPECT_FALSE(out.is_64_bit);
        EXPECT_TRUE(out.pre_vista);  // not reached
        EXPECT_FALSE(out.touch);     // cleared first
    }

    // An unreadable version is refused before the record's family is looked at. Describe() offers
    // no way to set readable on its own port, so this case calls DescribeOperatingSystem directly.
    FakeOsVersion os;
    os.readable = false;
    OsFlags flags;
    flags.touch_injection = true;
    std::u16string text = u"caller's";
    bool is_64_bit = true;
    EXPECT_FALSE(DescribeOperatingSystem(os, text, is_64_bit, flags));
    EXPECT_EQ(text, u"caller's");
    EXPECT_FALSE(is_64_bit);
    EXPECT_FALSE(flags.touch_injection);
}

// One OsFlags goes through four calls. Version 6.2 turns touch on and 6.1 must turn it off again,
// which works through the clearing at the start of the call; version 5.1 turns pre_vista on and
// 6.0 writes it back to false.
TEST(DescribeOperatingSystem, FlagsFollowTheLatestCall) {
    OsFlags flags;
    EXPECT_TRUE(Describe(Windows(6, 2, 9200, kWorkstation, kX64), flags).touch);
    EXPECT_FALSE(Describe(Windows(6, 1, 7601, kWorkstation, kX64), flags).touch);
    EXPECT_TRUE(Describe(Windows(5, 1, 2600, kWorkstation, kX86), flags).pre_vista);
    EXPECT_FALSE(Describe(Windows(6, 0, 6000, kWorkstation, kX86), flags).pre_vista);
}

TEST(DescribeOperatingSystem, DescriptionIsCutAt255Characters) {
    // The head "Windows 7 Ultimate Edition " takes 27 characters, so 255 - 27 = 228 of the 300
    // letters fit. The build number and ", 64-bit" come after the text is full and add nothing.
    const std::u16string long_pack(300, u'p');
    OsFlags flags;
    Described out = Describe(Windows(6, 1, 7601, kWorkstation, kX64, long_pack, 0, 1), flags);
    ASSERT_TRUE(out.ok);
    const std::u16string head = u"Windows 7 Ultimate Edition ";
    EXPECT_EQ(out.text.size(), kOsDescriptionMaxLength);
    EXPECT_EQ(out.text, head + long_pack.substr(0, kOsDescriptionMaxLength - head.size()));
    EXPECT_TRUE(out.is_64_bit);  // the flags do not depend on what fits

    OsVersionRecord posix;
    posix.family = OsFamily::kPosix;
    // With 254 characters used there is room for one more, so just the comma of the bitness suffix
    // remains. Both suffixes begin with it, so the bitness of the record does not matter here.
    posix.posix.distribution = std::u16string(254, u'd');
    out = Describe(posix, flags);
    EXPECT_EQ(out.text, std::u16string(254, u'd') + u",");
}

// The kernel release is left out: it would not fit the window's field.
TEST(DescribeOperatingSystem, PosixNamesDistributionAndBitness) {
    // The two rows differ only in bitness, which must change both the suffix and is_64_bit.
    struct Case {
        bool is_64_bit;
        std::u16string text;
    } cases[] = {
        {true, u"Alpine Linux v3.19, 64-bit"},
        {false, u"Alpine Linux v3.19, 32-bit"},
    };
    for (const auto& c : cases) {
        OsVersionRecord record;
        record.family = OsFamily::kPosix;
        record.posix.distribution = u"Alpine Linux v3.19";
        // Filled in so that its absence from the expected text proves something.
        record.posix.kernel_release = u"6.6.14-0-lts";
        record.posix.is_64_bit = c.is_64_bit;
        OsFlags flags;
        // Both must end false: DescribePosix writes pre_vista, while touch_injection goes false
        // through the clearing at the start of the call.
        flags.pre_vista = true;
        flags.touch_injection = true;
        Described out = Describe(record, flags);
        EXPECT_TRUE(out.ok);
        EXPECT_EQ(out.text, c.text);
        EXPECT_EQ(out.is_64_bit, c.is_64_bit);
        EXPECT_FALSE(out.pre_vista);
        EXPECT_FALSE(out.touch);
    }
}

}  // namespace
}  // namespace quivan
