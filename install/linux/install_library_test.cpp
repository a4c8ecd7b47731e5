/*
 * Tests the built library through its exported names, then the autostart check directly. The first
 * test loads the library as the host does and calls what it finds. The fixture points the
 * desktop's configuration folders into a temporary tree, where each step of the second test
 * rewrites an entry or the program file and checks the code returned.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>

#include "base/shared_library.h"
#include "install/component_exports.h"
#include "install/linux/autostart_check.h"
#include "service/linux/autostart_entry.h"
#include "testing/scoped_environment.h"
#include "testing/temp_folder.h"

namespace quivan::install {
namespace {

namespace fs = std::filesystem;

TEST(InstallLibraryTest, ExportsTheChecksByName) {
    SharedLibrary library;
    ASSERT_TRUE(library.Load(QUIVAN_INSTALL_LIBRARY)) << library.Error();
    auto* verify_driver = library.FindFunction<VerifyDriverFunction>("VerifyDriver");
    auto* uninstall_driver = library.FindFunction<UninstallDriverFunction>("UninstallDriver");
    auto* verify_certificate = library.FindFunction<VerifyCACertFunction>("VerifyCACert");
    auto* verify_service = library.FindFunction<VerifyServiceFunction>("VerifyService");
    // These assertions stop the test before a null function pointer could be called below.
    ASSERT_NE(verify_driver, nullptr);
    ASSERT_NE(uninstall_driver, nullptr);
    ASSERT_NE(verify_certificate, nullptr);
    ASSERT_NE(verify_service, nullptr);
    EXPECT_NE(library.Find("VerifyFont"), nullptr);
    // Nothing to install on Linux: each reports success.
    EXPECT_EQ(verify_driver(), 1);
    EXPECT_EQ(uninstall_driver(), 1);
    EXPECT_EQ(verify_certificate(), 1);
    // A file name without its terminator within the length given is refused, never read on.
    const char16_t name[] = u"QuivanServerServiceXYZ";
    // 38 bytes are 19 units, exactly the letters of "QuivanServerService"; the XYZ after them
    // keeps the terminator outside the range, so the name is refused.
    EXPECT_EQ(verify_service(u"QuivanServerService", name, 38), EINVAL);
    // Zero bytes leave no unit to look at, which is refused as well.
    EXPECT_EQ(verify_service(u"QuivanServerService", name, 0), EINVAL);
}

class AutostartCheckTest : public ::testing::Test {
protected:
    // Both variables must be set before any check, or the lookup would find the entries of the
    // account running the tests.
    void SetUp() override {
        ASSERT_FALSE(root_.Path().empty());
        fs::create_directories(root_ / "tree");
        environment_.Set("XDG_CONFIG_HOME", root_ / "user");
        environment_.Set("XDG_CONFIG_DIRS", root_ / "system");
        std::ofstream(program_) << "#!/bin/sh\n";
        fs::permissions(program_, fs::perms::owner_all);
    }
    // Replaces the whole entry in "user" or "system", so a later call for the same folder undoes
    // the earlier one.
    void Put(const char* folder, const std::string& text) {
        fs::create_directories(root_ / folder / "autostart");
        std::ofstream(root_ / folder / "autostart" / service::kAutostartEntryName) << text;
    }

    // Must stay declared before program_, whose initializer uses it.
    testing::TempFolder root_{"autostart-check"};
    const fs::path program_ = root_ / "tree" / service::kStartupProgramName;
    testing::ScopedEnvironment environment_;
};

// The steps build on each other: the system entry from the second step stays in place to the end.
TEST_F(AutostartCheckTest, TellsWhetherTheSessionsEntryRunsThisProgram) {
    EXPECT_EQ(CheckAutostartEntry(program_), ENOENT);
    Put("system", service::AutostartEntryText("/elsewhere/QuivanServerService"));
    EXPECT_EQ(CheckAutostartEntry(program_), ENOEXEC);
    // The user's entry hides the system's.
    Put("user", service::AutostartEntryText(program_));
    EXPECT_EQ(CheckAutostartEntry(program_), 0);
    EXPECT_EQ(CheckAutostartEntry(root_ / "tree" / "." / service::kStartupProgramName), 0);
    // The hidden user entry gives ENOENT; falling back to the system's entry would have given
    // ENOEXEC instead.
    Put("user", service::AutostartEntryText(program_) + "Hidden=true\n");
    EXPECT_EQ(CheckAutostartEntry(program_), ENOENT);
    Put("user", service::AutostartEntryText(program_));
    // The entry is right again, so the missing execute permission alone decides the result.
    fs::permissions(program_, fs::perms::owner_read);
    EXPECT_EQ(CheckAutostartEntry(program_), EACCES);
    // Here ENOENT comes from the access check on the program, not from a missing entry.
    fs::remove(program_);
    EXPECT_EQ(CheckAutostartEntry(program_), ENOENT);
    // Nothing was written by the checks.
    EXPECT_FALSE(fs::exists(root_ / "user" / "autostart" / "quivan-host-autostart.desktop.tmp"));
}

}  // namespace
}  // namespace quivan::install
