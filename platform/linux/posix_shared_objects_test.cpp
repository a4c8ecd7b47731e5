/*
 * Checks the naming, creation, opening and removal of shared objects against the real system. Each
 * test derives names from the process id and mostly plays both sides, creator and opener, through
 * two mappings in one process. LeaveRawObject and SystemObjectExists go around the class under
 * test: one plants objects that it would not make itself, the other looks at what is really there.
 */
#include "platform/linux/posix_shared_objects.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace quivan {
namespace {

// Names private to this test process, so parallel runs never meet.
std::string UniqueName(const char* what) {
    return std::string("QUIVAN_TEST_") + what + "_" + std::to_string(getpid());
}

// Leaves an object behind the way a crashed process would: no handle, odd size and mode.
void LeaveRawObject(const std::string& system_name, off_t size, mode_t mode, uint8_t fill) {
    // Clears any earlier object first, because the exclusive create fails on an existing name.
    shm_unlink(system_name.c_str());
    int fd = shm_open(system_name.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, size), 0);
    std::string bytes(static_cast<size_t>(size), static_cast<char>(fill));
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    // The mode is set afterwards with fchmod, which the umask does not affect, so 0644 arrives as
    // 0644.
    ASSERT_EQ(fchmod(fd, mode), 0);
    close(fd);
}

bool SystemObjectExists(const std::string& system_name, struct stat* status = nullptr) {
    int fd = shm_open(system_name.c_str(), O_RDONLY, 0);
    if (fd < 0)
        return false;
    struct stat ignored {};
    // The caller gets the size, mode and owner only if it passed a status to fill.
    fstat(fd, status ? status : &ignored);
    close(fd);
    return true;
}

TEST(PosixSharedObjects, SystemNameCarriesTheUserAndRefusesOddNames) {
    EXPECT_EQ(PosixSharedObjects::SystemName("QUIVAN_SHAREMEMORY_VIDEOPICTURE"),
              "/QUIVAN_SHAREMEMORY_VIDEOPICTURE." + std::to_string(geteuid()));
    EXPECT_EQ(PosixSharedObjects::SystemName(""), "");
    EXPECT_EQ(PosixSharedObjects::SystemName("a/b"), "");
    // This one is refused for its slash; dots alone are usable characters.
    EXPECT_EQ(PosixSharedObjects::SystemName("../x"), "");
    // With 300 characters the name is over the limit of 255 even before the user id is added.
    EXPECT_EQ(PosixSharedObjects::SystemName(std::string(300, 'a')), "");
}

TEST(PosixSharedObjects, CreatedMemoryIsZeroPrivateAndSharedWithTheOpener) {
    PosixSharedObjects objects;
    std::string name = UniqueName("memory");
    std::string why;
    auto created = objects.CreateSharedMemory(name, 516, &why);
    ASSERT_TRUE(created) << why;
    ASSERT_EQ(created->Size(), 516u);
    for (size_t i = 0; i < 516; ++i)
        ASSERT_EQ(created->Data()[i], 0) << i;

    struct stat status {};
    ASSERT_TRUE(SystemObjectExists(PosixSharedObjects::SystemName(name), &status));
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(status.st_uid, geteuid());

    auto opened = objects.OpenSharedMemory(name, 516, &why);
    ASSERT_TRUE(opened) << why;
    // The last byte is written through one mapping and the first through the other, so sharing is
    // tested in both directions and at both ends of the 516 bytes.
    created->Data()[515] = 0xA5;
    EXPECT_EQ(opened->Data()[515], 0xA5);
    opened->Data()[0] = 0x5A;
    EXPECT_EQ(created->Data()[0], 0x5A);
}

TEST(PosixSharedObjects, CreateReplacesAStaleObject) {
    PosixSharedObjects objects;
    std::string name = UniqueName("stale");
    std::string system_name = PosixSharedObjects::SystemName(name);
    // Size, mode and fill all differ from what a create makes. Had the old object been reused, the
    // first byte would be 0xEE and not 0.
    LeaveRawObject(system_name, 100, 0644, 0xEE);

    std::string why;
    auto created = objects.CreateSharedMemory(name, 4096, &why);
    ASSERT_TRUE(created) << why;
    EXPECT_EQ(created->Data()[0], 0);
    struct stat status {};
    ASSERT_TRUE(SystemObjectExists(system_name, &status));
    EXPECT_EQ(status.st_size, 4096);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}

TEST(PosixSharedObjects, OpenRefusesMissingSmallAndOpenObjects) {
    PosixSharedObjects objects;
    std::string name = UniqueName("refused");
    std::string system_name = PosixSharedObjects::SystemName(name);
    std::string why;

    // Makes sure that nothing has the name, so the refusals below are about a missing object.
    shm_unlink(system_name.c_str());
    EXPECT_FALSE(objects.OpenSharedMemory(name, 16, &why));
    EXPECT_NE(why.find(system_name), std::string::npos) << why;
    EXPECT_FALSE(objects.OpenNamedEvent(name, &why));

    LeaveRawObject(system_name, 100, 0600, 0);
    // One byte more than the object holds is refused, while the exact size below is accepted.
    EXPECT_FALSE(objects.OpenSharedMemory(name, 101, &why));
    EXPECT_NE(why.find("smaller"), std::string::npos) << why;
    // The mapping is released at once, but it is not the creator's, so the name stays.
    EXPECT_TRUE(objects.OpenSharedMemory(name, 100, &why)) << why;

    // Size and owner are right this time, so only the mode can be the reason for the refusal.
    LeaveRawObject(system_name, 100, 0644, 0);
    EXPECT_FALSE(objects.OpenSharedMemory(name, 100, &why));
    EXPECT_NE(why.find("other users"), std::string::npos) << why;
    // No creator's mapping exists here to remove the name, so the test does it.
    shm_unlink(system_name.c_str());
}

TEST(PosixSharedObjects, ReleasingTheCreatorRemovesTheNameButNotTheOpenersView) {
    PosixSharedObjects objects;
    std::string name = UniqueName("release");
    auto created = objects.CreateSharedMemory(name, 64);
    ASSERT_TRUE(created);
    auto opened = objects.OpenSharedMemory(name, 64);
    ASSERT_TRUE(opened);
    created->Data()[10] = 7;
    // The name goes with the creator, so new opens fail, but the opener's mapping still holds the
    // memory and its contents.
    created.reset();
    EXPECT_FALSE(SystemObjectExists(PosixSharedObjects::SystemName(name)));
    EXPECT_EQ(opened->Data()[10], 7);
    EXPECT_FALSE(objects.OpenSharedMemory(name, 64));
}

TEST(PosixSharedObjects, ReleasingAReplacedCreatorLeavesTheNewObject) {
    PosixSharedObjects objects;
    std::string name = UniqueName("replaced");
    auto first = objects.CreateSharedMemory(name, 64);
    ASSERT_TRUE(first);
    // The second create removes the first object's name and puts a new object there; the first
    // mapping remains valid but has no name.
    auto second = objects.CreateSharedMemory(name, 64);
    ASSERT_TRUE(second);
    // The first creator finds another inode under its name and must not remove it, or the open
    // below would fail.
    first.reset();
    auto opened = objects.OpenSharedMemory(name, 64);
    ASSERT_TRUE(opened);
    second->Data()[3] = 9;
    EXPECT_EQ(opened->Data()[3], 9);
}

TEST(PosixSharedObjects, EventHasManualResetMeaningAcrossHandles) {
    PosixSharedObjects objects;
    std::string name = UniqueName("event");
    std::string why;
    auto host = objects.CreateNamedEvent(name, &why);
    ASSERT_TRUE(host) << why;
    // This is a second mapping of the same flag word, as another process would have.
    auto renderer = objects.OpenNamedEvent(name, &why);
    ASSERT_TRUE(renderer) << why;

    EXPECT_FALSE(renderer->IsSet());
    host->Set();
    EXPECT_TRUE(renderer->IsSet());
    EXPECT_TRUE(renderer->IsSet()) << "testing does not consume the event";
    renderer->Reset();
    EXPECT_FALSE(host->IsSet());
    // Setting stores 1 and does not count up, so the second call changes nothing and one reset
    // clears the flag.
    host->Set();
    host->Set();
    renderer->Reset();
    EXPECT_FALSE(renderer->IsSet()) << "two sets are undone by one reset";
}

}  // namespace
}  // namespace quivan
