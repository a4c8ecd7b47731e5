/*
 * Checks the os-release parser, the choice of distribution name and the 64-bit test on fixed
 * inputs, then the whole read against the running kernel. That last test passes unusable
 * os-release paths, so its expected distribution is the same on every host.
 */
#include "platform/linux/linux_os_version.h"

#include <gtest/gtest.h>
#include <sys/utsname.h>

#include "base/utf16.h"

namespace quivan {
namespace {

TEST(ParseOsRelease, HandlesQuotesEscapesCommentsAndBlanks) {
    auto variables = ParseOsRelease(
        "# a comment\n"
        "\n"
        "NAME=\"Debian GNU/Linux\"\n"
        "VERSION_ID='12'\n"
        "ID=debian\n"
        "PRETTY_NAME=\"Say \\\"hi\\\" \\\\ \\$HOME \\n\"\r\n"
        "BARE=a\\ b\n"
        "UNTERMINATED=\"open\n"
        "not a variable line\n"
        "BAD-NAME=x\n"
        "  SPACED = \"v\"  \n");
    EXPECT_EQ(variables["NAME"], "Debian GNU/Linux");
    EXPECT_EQ(variables["VERSION_ID"], "12");
    EXPECT_EQ(variables["ID"], "debian");
    // The file holds a backslash and an "n" here, not a newline, and both survive because \n is no
    // escape in double quotes. The trailing CR is gone.
    EXPECT_EQ(variables["PRETTY_NAME"], "Say \"hi\" \\ $HOME \\n");
    EXPECT_EQ(variables["BARE"], "a b");
    EXPECT_EQ(variables["UNTERMINATED"], "open");
    EXPECT_EQ(variables["SPACED"], "v");
    // count() is used because operator[] would insert the missing name and spoil the size check
    // below. The seven names looked up above are the seven expected, so those lookups added
    // nothing.
    EXPECT_EQ(variables.count("BAD-NAME"), 0u);
    EXPECT_EQ(variables.size(), 7u);
}

// An empty PRETTY_NAME must count as absent, and VERSION wins over VERSION_ID when both are there.
TEST(DistributionFromOsRelease, PrefersPrettyNameThenNameAndVersionThenLinux) {
    struct Case {
        std::map<std::string, std::string> variables;
        std::string expected;
    } cases[] = {
        {{{"PRETTY_NAME", "Ubuntu 22.04.3 LTS"}, {"NAME", "Ubuntu"}}, "Ubuntu 22.04.3 LTS"},
        {{{"NAME", "Fedora Linux"}, {"VERSION", "39 (Workstation Edition)"}, {"VERSION_ID", "39"}},
         "Fedora Linux 39 (Workstation Edition)"},
        {{{"NAME", "Alpine Linux"}, {"VERSION_ID", "3.19.1"}}, "Alpine Linux 3.19.1"},
        {{{"NAME", "Arch Linux"}}, "Arch Linux"},
        {{{"PRETTY_NAME", ""}, {"ID", "x"}}, "Linux"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DistributionFromOsRelease(c.variables), c.expected);
}

TEST(IsSixtyFourBitMachine, FollowsTheArchitectureName) {
    for (const char* machine : {"x86_64", "aarch64", "ppc64le", "riscv64", "s390x", "mips64"})
        EXPECT_TRUE(IsSixtyFourBitMachine(machine)) << machine;
    // "s390" is one letter short of the 64-bit "s390x", so that name has to match whole, not by
    // its beginning.
    for (const char* machine : {"i686", "i386", "armv7l", "mips", "s390", ""})
        EXPECT_FALSE(IsSixtyFourBitMachine(machine)) << machine;
}

TEST(LinuxOsVersion, WithoutOsReleaseNamesLinuxAndTheRunningKernel) {
    // Neither a missing file nor a folder in its place is an os-release file.
    LinuxOsVersion os({"/nonexistent/os-release", "/"});
    OsVersionRecord record;
    ASSERT_TRUE(os.ReadOsVersion(record));
    // The test asks uname itself, so the expected values follow whatever kernel it runs on.
    utsname names{};
    ASSERT_EQ(uname(&names), 0);
    EXPECT_EQ(record.family, OsFamily::kPosix);
    EXPECT_EQ(record.posix.distribution, u"Linux");
    EXPECT_EQ(Utf16ToUtf8(record.posix.kernel_release), names.release);
    EXPECT_EQ(Utf16ToUtf8(record.posix.machine), names.machine);
    EXPECT_EQ(record.posix.is_64_bit, IsSixtyFourBitMachine(names.machine));
}

}  // namespace
}  // namespace quivan
