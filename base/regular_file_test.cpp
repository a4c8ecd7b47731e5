#include "base/regular_file.h"

#include <gtest/gtest.h>

#include <fstream>

#include "testing/temp_folder.h"

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

namespace quivan {
namespace {

namespace fs = std::filesystem;

class FileFolder : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(folder_.empty());
        std::ofstream(folder_ / "bytes", std::ios::binary) << "abcdef";
        std::ofstream(folder_ / "empty", std::ios::binary).flush();
        fs::create_directory(folder_ / "folder");
#if !defined(_WIN32)
        // Nobody writes to it: opening it to read would wait for a writer for ever.
        ASSERT_EQ(mkfifo((folder_ / "fifo").c_str(), 0600), 0);
#endif
    }
    quivan::testing::TempFolder temp_{"quivan-regular-file"};
    const fs::path folder_ = temp_.Path();
};

// Whatever stands where a file should be, a reader gets the file's bytes or nothing; it is
// never stopped by an exception or kept waiting.
TEST_F(FileFolder, OnlyARegularFileIsRead) {
    struct Case {
        const char* name;
        std::optional<std::vector<uint8_t>> bytes;
    };
    std::vector<Case> cases = {
        {"bytes", std::vector<uint8_t>{'a', 'b', 'c', 'd', 'e', 'f'}},
        {"empty", std::vector<uint8_t>{}},
        {"absent", std::nullopt},
        {"folder", std::nullopt},
    };
#if !defined(_WIN32)
    cases.push_back({"fifo", std::nullopt});
#endif
    for (const Case& c : cases) {
        EXPECT_EQ(ReadWholeFile(folder_ / c.name), c.bytes) << c.name;
    }
}

TEST_F(FileFolder, OpenFileTellsItsSizeAndReadsToItsEnd) {
    RegularFile file;
    EXPECT_FALSE(file.Open(folder_ / "folder"));
    EXPECT_FALSE(file.IsOpen());
    ASSERT_TRUE(file.Open(folder_ / "bytes"));
    EXPECT_EQ(file.Size(), 6u);
    char piece[4] = {};
    EXPECT_EQ(file.Read(piece, sizeof piece), 4);
    EXPECT_EQ(std::string(piece, 4), "abcd");
    EXPECT_EQ(file.Read(piece, sizeof piece), 2);
    EXPECT_EQ(file.Read(piece, sizeof piece), 0);
    file.Close();
    EXPECT_EQ(file.Read(piece, sizeof piece), -1);
}

}  // namespace
}  // namespace quivan
