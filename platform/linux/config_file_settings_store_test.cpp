#include "platform/linux/config_file_settings_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "testing/temp_folder.h"

namespace quivan {
namespace {

class ConfigFileSettingsStoreTest : public ::testing::Test {
protected:
    std::string FileText() const {
        std::ifstream in(dir_ / "Quivan" / "QuivanServer.conf");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    void WriteFile(const std::string& text) {
        std::filesystem::create_directories(dir_ / "Quivan");
        std::ofstream(dir_ / "Quivan" / "QuivanServer.conf") << text;
    }
    testing::TempFolder folder_{"quivan-settings"};
    const std::filesystem::path dir_ = folder_.Path();
};

TEST_F(ConfigFileSettingsStoreTest, FirstReadCreatesTheSettingWithOne) {
    ConfigFileSettingsStore store(dir_);
    EXPECT_EQ(store.ReadAutoStartup(), 1u);
    EXPECT_EQ(FileText(), "AutoStartup=1\n");
}

TEST_F(ConfigFileSettingsStoreTest, ReadsTheStoredValueAndOneWithoutTheLine) {
    ConfigFileSettingsStore store(dir_);
    WriteFile("Other=5\nAutoStartup=0\n");
    EXPECT_EQ(store.ReadAutoStartup(), 0u);
    WriteFile("Other=5\n");
    EXPECT_EQ(store.ReadAutoStartup(), 1u);
}

TEST_F(ConfigFileSettingsStoreTest, WriteReplacesTheLineAndKeepsOthers) {
    ConfigFileSettingsStore store(dir_);
    WriteFile("Other=5\r\nAutoStartup=1\n");
    ASSERT_TRUE(store.WriteAutoStartup(0));
    EXPECT_EQ(FileText(), "Other=5\nAutoStartup=0\n");
    EXPECT_EQ(store.ReadAutoStartup(), 0u);
    ASSERT_TRUE(store.WriteAutoStartup(1));
    EXPECT_EQ(store.ReadAutoStartup(), 1u);
}

TEST_F(ConfigFileSettingsStoreTest, UnreadableDirectoryGivesZero) {
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    std::filesystem::create_directories(dir_ / "Quivan");
    chmod((dir_ / "Quivan").c_str(), 0);
    ConfigFileSettingsStore store(dir_);
    EXPECT_EQ(store.ReadAutoStartup(), 0u);
    EXPECT_FALSE(store.WriteAutoStartup(1));
    chmod((dir_ / "Quivan").c_str(), 0700);
}

TEST(UserConfigDirectoryTest, PrefersAbsoluteXdgConfigHome) {
    const char* old_xdg = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = old_xdg ? old_xdg : "";
    const std::string saved_home = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("XDG_CONFIG_HOME", "/x/conf", 1);
    EXPECT_EQ(UserConfigDirectory(), "/x/conf");
    setenv("XDG_CONFIG_HOME", "relative", 1);
    setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(UserConfigDirectory(), "/home/someone/.config");
    setenv("HOME", saved_home.c_str(), 1);
    if (old_xdg)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace quivan
