// The installed package end to end (make test-package installs it first and sets
// QUIVAN_PACKAGE_INSTALLED=1; skipped otherwise): the installed quivan-host, run as an
// unprivileged user and as root with their own XDG folders, asks on its terminal for a new
// phone, keeps the phone in the allow list of the user's profile, serves a file, and writes
// nothing in its program tree.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "base/utf16.h"
#include "testing/child_process.h"
#include "testing/eventually.h"
#include "testing/host_process.h"
#include "testing/profile_file.h"
#include "testing/temp_folder.h"
#include "tools/phone/feature_client.h"
#include "tools/phone/phone_client.h"

namespace quivan {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

const fs::path kProgramTree = "/usr/lib/quivan-host";
constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;
constexpr Ipv4 kPhone = MakeIpv4(127, 0, 0, 2);
const uint8_t kPhoneId[8] = {0x51, 0x75, 0x69, 0x76, 0x61, 0x6e, 0x01, 0x02};

std::string ReadText(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Every entry of the tree with its kind, mode, size, change time and content.
std::map<std::string, std::string> Snapshot(const fs::path& tree) {
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(tree)) {
        struct stat info {};
        lstat(entry.path().c_str(), &info);
        std::string facts = std::to_string(info.st_mode) + " " + std::to_string(info.st_size) +
                            " " + std::to_string(info.st_mtim.tv_sec) + "." +
                            std::to_string(info.st_mtim.tv_nsec) + " " +
                            std::to_string(info.st_ctim.tv_sec);
        if (S_ISREG(info.st_mode))
            facts += " " + std::to_string(std::hash<std::string>()(ReadText(entry.path())));
        entries[entry.path().string()] = facts;
    }
    return entries;
}

class InstalledPackage : public ::testing::Test {
protected:
    void SetUp() override {
        const char* installed = std::getenv("QUIVAN_PACKAGE_INSTALLED");
        if (!installed || std::string(installed) != "1")
            GTEST_SKIP() << "the package is not installed by make test-package";
        ASSERT_EQ(geteuid(), 0u) << "the package test runs as root";
        ASSERT_FALSE(root_.Path().empty());
        // The unprivileged user reaches its home and the shared file.
        fs::permissions(root_.Path(), fs::perms::owner_all | fs::perms::group_read |
                                          fs::perms::group_exec | fs::perms::others_read |
                                          fs::perms::others_exec);
        // A file anyone may read, for the phone to fetch.
        std::mt19937 random(26);
        shared_.resize(200000);
        for (auto& c : shared_)
            c = static_cast<char>(random());
        std::ofstream(root_ / "shared.bin", std::ios::binary) << shared_;
        fs::permissions(root_ / "shared.bin", fs::perms::owner_read | fs::perms::owner_write |
                                                  fs::perms::group_read | fs::perms::others_read);
        before_ = Snapshot(kProgramTree);
    }

    // A home of the user's own with its XDG folders; the environment that points at them.
    std::vector<std::string> MakeHome(const std::string& name, uid_t uid, gid_t gid) {
        const fs::path home = root_ / name;
        for (const fs::path& folder : {home, home / ".config" / "Quivan", home / ".cache",
                                       home / ".local" / "share", home / "runtime"}) {
            fs::create_directories(folder);
        }
        testing::WriteProfile(home / ".config" / "Quivan" / "profile",
                              {0, 0, 1, 1, 1, 0, 0, 1, 0, 0}, "s3cret");
        for (const auto& entry : fs::recursive_directory_iterator(home))
            EXPECT_EQ(lchown(entry.path().c_str(), uid, gid), 0) << entry.path();
        EXPECT_EQ(chown(home.c_str(), uid, gid), 0);
        fs::permissions(home, fs::perms::owner_all);
        fs::permissions(home / "runtime", fs::perms::owner_all);
        return {"HOME=" + home.string(),
                "XDG_CONFIG_HOME=" + (home / ".config").string(),
                "XDG_CACHE_HOME=" + (home / ".cache").string(),
                "XDG_DATA_HOME=" + (home / ".local" / "share").string(),
                "XDG_RUNTIME_DIR=" + (home / "runtime").string(),
                "XDG_CONFIG_DIRS=/etc/xdg"};
    }

    // The installed host asks about a new phone on its terminal; yes, and yes to the allow
    // list. The phone is then in the profile in the user's configuration folder, and a file
    // fetch brings the shared file whole.
    void ConfirmAndFetch(testing::HostProcess& host, const fs::path& home, uid_t user) {
        ASSERT_TRUE(host.StartWithTerminal()) << host.Log();
        // The package's autostart entry is the one the session uses.
        EXPECT_TRUE(
            host.WaitForLog("/etc/xdg/autostart/quivan-host-autostart.desktop starts "
                            "/usr/lib/quivan-host/QuivanServerService at log-on"))
            << host.Log();
        phone::PhoneClient phone(
            phone::PhoneOptions{kPhone, MakeIpv4(127, 0, 0, 1), host.PortBase()});
        std::string error;
        ASSERT_TRUE(phone.Open(&error)) << error;
        ASSERT_TRUE(phone.Send(
            phone::MakeAdmissionRequest(kPhoneId, "Pixel", "2.0", "Android 14", std::nullopt)));
        auto first = phone.Receive(3s);
        ASSERT_TRUE(first && first->bytes == std::vector<uint8_t>{10}) << host.Log();
        ASSERT_TRUE(host.WaitForLog("wants to connect to this computer")) << host.Log();
        host.Type("y\n");
        auto admitted = phone.Receive(5s);
        ASSERT_TRUE(admitted && admitted->bytes == std::vector<uint8_t>{6}) << host.Log();
        ASSERT_TRUE(host.WaitForLog("to the allow list")) << host.Log();
        host.Type("y\n");
        ASSERT_TRUE(host.WaitForLog("accepted")) << host.Log();

        const fs::path profile = home / ".config" / "Quivan" / "profile";
        // The allow list is saved after the answer; the size below tells whether it was.
        testing::Eventually([&] {
            std::error_code error;
            return fs::file_size(profile, error) > 61 && !error;
        });
        const std::string saved = ReadText(profile);
        EXPECT_EQ(saved.size(), 61u + 264) << host.Log();
        struct stat info {};
        ASSERT_EQ(stat(profile.c_str(), &info), 0);
        EXPECT_EQ(info.st_uid, user) << "the host ran as another user";
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        EXPECT_NE(saved.find(std::string(reinterpret_cast<const char*>(kPhoneId), 8)),
                  std::string::npos);

        phone::FeatureClient files(phone);
        ASSERT_TRUE(files.Open(&error)) << error << host.Log();
        std::string fetched;
        auto result = files.Fetch(Utf8ToUtf16((root_ / "shared.bin").string()),
                                  [&](const uint8_t* bytes, size_t count) {
                                      fetched.append(reinterpret_cast<const char*>(bytes), count);
                                      return true;
                                  });
        ASSERT_TRUE(result.has_value()) << host.Log();
        EXPECT_EQ(result->announced, shared_.size());
        EXPECT_TRUE(fetched == shared_) << "the fetched file differs";
        files.Close();
        EXPECT_EQ(host.Stop(), 0) << host.Log();
    }

    testing::TempFolder root_{"quivan-package"};
    std::string shared_;
    std::map<std::string, std::string> before_;
};

TEST_F(InstalledPackage, AnUnprivilegedUserConfirmsAPhoneAndNothingChangesInTheProgramTree) {
    const std::vector<std::string> environment = MakeHome("user", kNobody, kNoGroup);
    testing::HostProcess host("/usr/bin/quivan-host", {"/usr/bin/setpriv", "--reuid=65534",
                                                       "--regid=65534", "--clear-groups"});
    for (const std::string& variable : environment) {
        const size_t at = variable.find('=');
        host.SetEnvironment(variable.substr(0, at), variable.substr(at + 1));
    }
    ConfirmAndFetch(host, root_ / "user", kNobody);
    EXPECT_NE(host.Log().find("QuivanHost listening"), std::string::npos);

    // The startup program of a package leaves the start at log-on to the package's entry.
    std::vector<std::string> command = {"/usr/bin/setpriv",
                                        "--reuid=65534",
                                        "--regid=65534",
                                        "--clear-groups",
                                        "/usr/lib/quivan-host/QuivanServerService",
                                        "install"};
    testing::ChildProcess::Options options;
    options.environment = testing::ChildEnvironment(environment);
    const testing::CommandResult install = testing::RunToEnd(command, options);
    EXPECT_EQ(install.exit_code, 0) << install.output;
    EXPECT_NE(install.output.find("nothing to change"), std::string::npos) << install.output;
    EXPECT_FALSE(fs::exists(root_ / "user" / ".config" / "autostart"));

    EXPECT_EQ(Snapshot(kProgramTree), before_);
}

TEST_F(InstalledPackage, RootTooWritesOnlyInItsOwnFolders) {
    const std::vector<std::string> environment = MakeHome("root", 0, 0);
    testing::HostProcess host("/usr/bin/quivan-host", {});
    for (const std::string& variable : environment) {
        const size_t at = variable.find('=');
        host.SetEnvironment(variable.substr(0, at), variable.substr(at + 1));
    }
    ConfirmAndFetch(host, root_ / "root", 0);
    EXPECT_EQ(Snapshot(kProgramTree), before_);
    EXPECT_FALSE(fs::exists(kProgramTree / "profile"));
}

}  // namespace
}  // namespace quivan
