// The description of the running Linux system, from an os-release fixture and uname.
#include <gtest/gtest.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <fstream>

#include "base/utf16.h"
#include "host/shell/system_description.h"
#include "platform/linux/linux_os_version.h"
#include "testing/temp_folder.h"

namespace quivan {
namespace {

TEST(DescribeOperatingSystem, LinuxDescriptionFromAnOsReleaseFile) {
    testing::TempFolder folder{"quivan-os-release"};
    const auto path = folder / "os-release";
    // The temporary stream is closed at the end of this statement, so the text is in the file
    // before LinuxOsVersion is asked for it. NAME and VERSION stand beside PRETTY_NAME with
    // different values, so the expected text shows which entry was used.
    std::ofstream(path) << "# fixture\n"
                           "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"
                           "NAME=\"Debian GNU/Linux\"\n"
                           "VERSION_ID=\"12\"\n"
                           "VERSION=\"12 (bookworm)\"\n"
                           "ID=debian\n";
    LinuxOsVersion os({path});
    std::u16string text;
    bool is_64_bit = false;
    OsFlags flags;
    // Both flags start true, so finding them false below proves that the call wrote them.
    flags.pre_vista = true;
    flags.touch_injection = true;
    ASSERT_TRUE(DescribeOperatingSystem(os, text, is_64_bit, flags));
    std::filesystem::remove(path);

    utsname names{};
    ASSERT_EQ(uname(&names), 0);
    // The expected bitness comes from the running machine, so the test holds on 32-bit and 64-bit
    // systems alike.
    bool machine_64 = IsSixtyFourBitMachine(names.machine);
    EXPECT_EQ(Utf16ToUtf8(text), std::string("Debian GNU/Linux 12 (bookworm)") +
                                     (machine_64 ? ", 64-bit" : ", 32-bit"));
    EXPECT_EQ(is_64_bit, machine_64);
    EXPECT_FALSE(flags.pre_vista);
    EXPECT_FALSE(flags.touch_injection);
}

}  // namespace
}  // namespace quivan
