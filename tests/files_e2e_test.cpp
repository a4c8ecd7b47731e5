// The file browser end to end: the real QuivanHost, phones on loopback addresses opening the
// feature connection on TCP port base + 1.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <thread>

#include "base/utf16.h"
#include "testing/child_process.h"
#include "testing/commands.h"
#include "testing/eventually.h"
#include "testing/host_process.h"
#include "testing/machine_needs.h"
#include "testing/temp_folder.h"
#include "tools/phone/feature_client.h"
#include "tools/phone/phone_client.h"

namespace quivan {
namespace {

using namespace std::chrono_literals;
using phone::FeatureClient;
using phone::ListingEntry;
using phone::PhoneClient;
namespace fs = std::filesystem;

// Drives the host process from the phone's side and compares what comes back with what the test
// put on disk. The fixture starts a host whose home is a temporary folder and admits one phone; a
// test then opens a FeatureClient on that phone to list, fetch, delete and rename, or runs the
// quivan-phone program. The host's log is the second witness: the number of its teardown lines
// tells when a channel has ended, and tests wait for that before they open the next one.
constexpr Ipv4 kPhone = MakeIpv4(127, 0, 0, 2);
// A second loopback address, so that the host can tell this client from the admitted phone by its
// source address.
constexpr Ipv4 kStranger = MakeIpv4(127, 0, 0, 3);
constexpr Ipv4 kHost = MakeIpv4(127, 0, 0, 1);

#if defined(__SANITIZE_ADDRESS__)
// GCC defines the macro tested above, while Clang answers through __has_feature. That question
// sits in a nested #if because a compiler without __has_feature could not parse the call in the
// same condition.
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// Counts direct entries; directory_iterator leaves out "." and "..". On /proc/<pid>/task this is
// the number of threads, on /proc/<pid>/fd the number of open descriptors. A folder that does not
// exist throws.
size_t CountEntries(const std::string& folder) {
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder))
        ++count;
    return count;
}

// Reads the resident size from the kernel's status text. For "VmRSS:   5120 kB" the substring
// starts after the 6 characters of the label, stoul skips the blanks and stops at the unit, giving
// 5120. The result is 0 when the process is gone or has no such line.
size_t ResidentKibibytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stoul(line.substr(6));
    }
    return 0;
}

// Steps on by one character after a match, so overlapping matches count too: "aa" occurs twice in
// "aaa". The log phrases counted here cannot overlap themselves, so for them it is a plain count.
size_t Occurrences(const std::string& text, const std::string& what) {
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++count;
    }
    return count;
}

// The same seed gives the same bytes in each run, since the standard fixes the sequence of
// mt19937; a failure can be repeated. The low 8 bits of each draw are kept.
std::vector<uint8_t> RandomBytes(size_t count, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(count);
    for (auto& byte : bytes)
        byte = static_cast<uint8_t>(random());
    return bytes;
}

class FilesEndToEnd : public ::testing::Test {
protected:
    // The folders, the files and HOME have to be in place before Start, because a running process
    // does not see later changes to the environment it was given. The phone is admitted last, so a
    // test body begins with a host that will serve it.
    void SetUp() override {
        folder = temp.Path() / "files";
        home = temp.Path() / "home";
        fs::create_directories(folder);
        fs::create_directories(home / "docs");
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // the file before the host starts.
        std::ofstream(home / "keep.txt") << "keep";
        std::ofstream(home / "docs" / "note.txt") << "note";
        // The host's home folder is one of the drives it lists.
        host.SetEnvironment("HOME", home.string());
        ASSERT_TRUE(host.Start()) << host.Log();
        phone = MakePhone(kPhone);
        Admit(*phone);
    }

    // The exit code is part of each test here: a host that crashed, hung or reported a leak fails
    // the test even when its body passed.
    void TearDown() override { EXPECT_EQ(host.Stop(), 0) << host.Log(); }

    // Uses EXPECT since ASSERT cannot return from a function that gives back a value. A failed
    // Open is reported, and the client is returned all the same.
    std::unique_ptr<PhoneClient> MakePhone(Ipv4 address) {
        auto client =
            std::make_unique<PhoneClient>(phone::PhoneOptions{address, kHost, host.PortBase()});
        std::string error;
        EXPECT_TRUE(client->Open(&error)) << error;
        return client;
    }

    // Asks for admission and demands the one-byte answer 6. ASSERT leaves this method alone, not
    // the test that called it.
    void Admit(PhoneClient& client) {
        const uint8_t id[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        auto answer = client.Ask(
            phone::MakeAdmissionRequest(id, "Pixel", "1.0", "Android", std::nullopt), 3s);
        ASSERT_TRUE(answer.has_value()) << "no answer to the admission request\n" << host.Log();
        ASSERT_EQ(answer->bytes, std::vector<uint8_t>{6}) << host.Log();
    }

    // The phone's path for something in the test's folder, joined as phones do.
    std::u16string PhonePath(const std::string& name = {}) const {
        // Joins with a backslash although the folder's own part has slashes: for "/tmp/t/files"
        // and "a.txt" the result is "/tmp/t/files\a.txt". With no name it is the folder itself.
        std::u16string path = Utf8ToUtf16(folder.string());
        return name.empty() ? path : path + u"\\" + Utf8ToUtf16(name);
    }

    // Keeps the slashes as they are, unlike PhonePath, for paths whose length in units matters or
    // that lie outside the test's folder.
    static std::u16string Phone(const fs::path& path) { return Utf8ToUtf16(path.string()); }

    // Waits until the host has torn down `count` channels.
    bool WaitForTeardowns(size_t count) {
        // The log is counted from the host's start, so the argument is a running total and not the
        // number of new teardowns. It polls 500 times with 10 ms between, about 5 s, before it
        // gives up.
        for (int i = 0; i < 500; ++i) {
            if (Occurrences(host.Log(), "QuitMonitor exit") >= count)
                return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }

    // Sorted, so that tests compare contents without relying on the order in which the host reads
    // a folder. "." and ".." come before names that start with a letter.
    static std::vector<std::string> Names(const std::vector<ListingEntry>& entries) {
        std::vector<std::string> names;
        for (const auto& entry : entries)
            names.push_back(Utf16ToUtf8(entry.name));
        std::sort(names.begin(), names.end());
        return names;
    }

    testing::HostProcess host;
    testing::TempFolder temp{"quivan-files"};
    fs::path folder;  // where a test makes its files
    fs::path home;    // the host's home folder
    std::unique_ptr<PhoneClient> phone;
};

TEST_F(FilesEndToEnd, NonAdmittedAddressIsRefusedAtTheFeaturePort) {
    FeatureClient client(*phone);
    std::string error;
    ASSERT_TRUE(client.Open(&error)) << error << host.Log();

    // A phone that was never admitted gets no answer to its request...
    auto stranger = MakePhone(kStranger);
    stranger->Send(phone::MakeFeatureRequest(12));
    // Silence can be shown only by waiting it out; these 300 ms are spent in each passing run.
    EXPECT_FALSE(stranger->Receive(300ms).has_value());
    // ...and its connection to the feature port is closed at once.
    Socket intruder = Socket::Tcp();
    // Without this bind the system would pick the source address itself, and the host would not
    // see the stranger's.
    ASSERT_EQ(intruder.Bind(kStranger, 0), 0);
    ASSERT_EQ(intruder.Connect(kHost, static_cast<uint16_t>(host.PortBase() + 1)), 0);
    intruder.SetReceiveTimeout(3s);
    uint8_t byte;
    // 0 is the end of the stream: the host closed the connection without sending a byte. The
    // timeout set above keeps a host that holds the connection open from blocking the test.
    EXPECT_EQ(intruder.Receive(&byte, 1), 0);
    EXPECT_TRUE(host.WaitForLog("refused: not an admitted phone"));

    // The admitted phone is served all the while.
    auto entries = client.List(PhonePath());
    ASSERT_TRUE(entries.has_value());
    EXPECT_EQ(Names(*entries), (std::vector<std::string>{".", ".."}));
}

TEST_F(FilesEndToEnd, AdmittedPhoneListsFetchesDeletesAndRenames) {
    // 1 MiB with a fixed seed. Varied bytes make a lost, doubled or swapped block show in the
    // comparison, which a file of equal bytes could hide.
    const std::vector<uint8_t> content = RandomBytes(1 << 20, 7);
    std::ofstream(folder / "big.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(content.data()),
               static_cast<std::streamsize>(content.size()));
    fs::create_directories(folder / "sub" / "deeper");
    std::ofstream(folder / "sub" / "deeper" / "note.txt") << "note";

    FeatureClient client(*phone);
    std::string error;
    ASSERT_TRUE(client.Open(&error)) << error << host.Log();

    // A lone backslash asks for the drives instead of a folder.
    auto drives = client.List(u"\\");
    ASSERT_TRUE(drives.has_value());
    ASSERT_FALSE(drives->empty());
    EXPECT_TRUE((*drives)[0].IsDrive());
    EXPECT_EQ((*drives)[0].name, u"/");
    for (const auto& drive : *drives)
        EXPECT_EQ(drive.name.back(), u'/');

    auto entries = client.List(PhonePath());
    ASSERT_TRUE(entries.has_value());
    EXPECT_EQ(Names(*entries), (std::vector<std::string>{".", "..", "big.bin", "sub"}));
    for (const auto& entry : *entries) {
        if (entry.name == u"big.bin") {
            EXPECT_EQ(entry.Size(), content.size());
            EXPECT_FALSE(entry.IsFolder());
            // The file was written moments ago, so its time must be close to now. The 120 s leave
            // room for a slow machine but not for a wrong epoch or a time zone offset.
            EXPECT_NEAR(static_cast<double>(entry.write_time), static_cast<double>(time(nullptr)),
                        120);
        }
        if (entry.name == u"sub") {
            EXPECT_TRUE(entry.IsFolder());
        }
    }

    std::vector<uint8_t> fetched;
    auto result = client.Fetch(PhonePath("big.bin"), [&](const uint8_t* bytes, size_t count) {
        fetched.insert(fetched.end(), bytes, bytes + count);
        return true;
    });
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->announced, content.size());
    EXPECT_TRUE(fetched == content) << "the fetched file differs";

    // The folder still holds deeper/note.txt, so this delete has to be recursive. The optional
    // keeps two outcomes apart: an empty one is not equal to false, so a missing answer does not
    // pass for a refusal.
    EXPECT_EQ(client.Delete(PhonePath("sub")), std::optional<bool>(true));
    EXPECT_FALSE(fs::exists(folder / "sub"));
    EXPECT_EQ(client.Delete(PhonePath("sub")), std::optional<bool>(false));

    EXPECT_EQ(client.Rename(PhonePath("big.bin"), PhonePath("moved.bin")),
              std::optional<bool>(true));
    EXPECT_TRUE(fs::exists(folder / "moved.bin"));
    EXPECT_FALSE(fs::exists(folder / "big.bin"));
    // An empty target is refused, and the listing below shows that the file kept its name.
    EXPECT_EQ(client.Rename(PhonePath("moved.bin"), u""), std::optional<bool>(false));

    entries = client.List(PhonePath());
    ASSERT_TRUE(entries.has_value());
    EXPECT_EQ(Names(*entries), (std::vector<std::string>{".", "..", "moved.bin"}));
}

TEST_F(FilesEndToEnd, APathWithNoTerminatorWithinTheUnitsReadIsRefusedAndTouchesNothing) {
    const size_t base = folder.string().size();
    ASSERT_LT(base, 200u) << "the test's folder leaves no room for the long names";
    // A folder whose path is 260 units, the longest that delete and rename take, and one of
    // 250 units.
    const fs::path longest = folder / std::string(260 - base - 1, 'd');
    const fs::path shorter = folder / std::string(250 - base - 1, 'e');
    fs::create_directories(longest);
    fs::create_directories(shorter);
    std::ofstream(longest / "keep.txt") << "keep";
    std::ofstream(longest / "victim.txt") << "victim";
    std::ofstream(folder / "small.txt") << "small";
    // A file whose path of 510 units fills a fetch request to its last byte.
    fs::path endless = folder;
    // Adds folders of at most 200 letters, as a single name may not exceed 255 bytes on common
    // Linux file systems. From a base of 30 the length goes to 231, then 432, and the last name
    // gets 510 - 432 - 1 = 77 letters, which makes 510.
    while (endless.string().size() < 510)
        endless /= std::string(std::min<size_t>(200, 510 - endless.string().size() - 1), 'f');
    ASSERT_EQ(endless.string().size(), 510u);
    fs::create_directories(endless.parent_path());
    std::ofstream(endless) << "hidden";

    FeatureClient client(*phone);
    std::string error;
    ASSERT_TRUE(client.Open(&error)) << error << host.Log();
    // This path has 260 + 1 + 10 = 271 units. Cut after 260 it would name the folder that holds
    // the file, and a delete would take keep.txt along; that is why both files are checked below.
    EXPECT_EQ(client.Delete(Phone(longest / "victim.txt")), std::optional<bool>(false));
    EXPECT_EQ(client.Rename(Phone(longest / "victim.txt"), PhonePath("moved")),
              std::optional<bool>(false));
    // 250 + 1 + 49 = 300 units. Cut after 260, the target would be a name of nine letters inside
    // the 250-unit folder, so that folder is expected to stay empty.
    const std::u16string cut_target = Phone(shorter) + u"\\" + std::u16string(49, u'n');
    ASSERT_EQ(cut_target.size(), 300u);
    EXPECT_EQ(client.Rename(PhonePath("small.txt"), cut_target), std::optional<bool>(false));
    // The path takes the room where the terminator would stand. The host still answers, with a
    // size of 0, so the phone is not left waiting and the channel stays in step.
    auto fetched = client.Fetch(Phone(endless), [](const uint8_t*, size_t) { return true; });
    ASSERT_TRUE(fetched.has_value()) << host.Log();
    EXPECT_EQ(fetched->announced, 0u);
    EXPECT_EQ(fetched->received, 0u);

    EXPECT_TRUE(fs::exists(longest / "keep.txt"));
    EXPECT_TRUE(fs::exists(longest / "victim.txt"));
    EXPECT_TRUE(fs::exists(folder / "small.txt"));
    EXPECT_FALSE(fs::exists(folder / "moved"));
    EXPECT_EQ(CountEntries(shorter.string()), 0u);
    // The channel goes on, and a path of 260 units is taken whole.
    ASSERT_TRUE(client.List(PhonePath()).has_value()) << host.Log();
    EXPECT_EQ(client.Delete(Phone(longest)), std::optional<bool>(true));
    EXPECT_FALSE(fs::exists(longest));
}

TEST_F(FilesEndToEnd, FetchSendsExactlyTheAnnouncedSizeAndEndsTheChannelWhenTheFileEndsEarly) {
    // 32 MiB, large enough that most of the file is still to be read when the first bytes reach
    // the phone, so the changes made in the callback fall inside the fetch.
    const std::vector<uint8_t> content = RandomBytes(32 << 20, 11);
    for (const char* name : {"grows.bin", "shrinks.bin"}) {
        std::ofstream(folder / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(content.data()),
                   static_cast<std::streamsize>(content.size()));
    }
    FeatureClient client(*phone);
    std::string error;
    ASSERT_TRUE(client.Open(&error)) << error << host.Log();
    // Runs on_first_bytes once, from within the callback for the first block, which is the moment
    // when the size is already announced and the transfer is under way.
    auto fetch = [&](const std::u16string& path, const std::function<void()>& on_first_bytes) {
        bool first = true;
        return client.Fetch(path, [&](const uint8_t*, size_t) {
            if (first)
                on_first_bytes();
            first = false;
            return true;
        });
    };
    // A listing right after a fetch shows whether the stream is still in step. A stray byte left
    // over from the fetch would be read as the start of this reply and spoil the count or the
    // names.
    auto expect_clean_reply = [&](const char* after) {
        auto entries = client.List(PhonePath());
        ASSERT_TRUE(entries.has_value()) << after << "\n" << host.Log();
        EXPECT_EQ(Names(*entries),
                  (std::vector<std::string>{".", "..", "grows.bin", "shrinks.bin"}))
            << after;
    };

    // A file that tells no size is announced as empty, and nothing follows.
    auto result = fetch(u"/proc/version", [] {});
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->announced, 0u);
    expect_clean_reply("/proc/version");

    // A file that grows during the fetch: only the announced bytes come.
    result = fetch(PhonePath("grows.bin"), [&] {
        // Appends 1 MiB, so the file ends at 33 MiB while the announced size stays at 32 MiB. A
        // host that read to the end of the file would send the extra bytes and break the next
        // reply.
        std::ofstream(folder / "grows.bin", std::ios::binary | std::ios::app)
            .write(reinterpret_cast<const char*>(content.data()), 1 << 20);
    });
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->announced, content.size());
    EXPECT_EQ(result->received, content.size());
    expect_clean_reply("a file that grew");

    // A file that shrinks during the fetch: the connection ends short of the announced size.
    result = fetch(PhonePath("shrinks.bin"), [&] { fs::resize_file(folder / "shrinks.bin", 0); });
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->announced, content.size());
    // The size is already sent and cannot be taken back, so ending the connection is the way left
    // to tell the phone that the content is short.
    EXPECT_LT(result->received, content.size());
    // A total of one: the two fetches before this one did not end the channel.
    EXPECT_TRUE(WaitForTeardowns(1)) << host.Log();
    EXPECT_TRUE(host.WaitForLog("the file ended after")) << host.Log();
    EXPECT_TRUE(host.IsRunning());
}

TEST_F(FilesEndToEnd, OnlyRegularFilesAreFetchedAndTheChannelGoesOn) {
    // A pipe with no writer blocks a plain open for reading. The host must answer for it without
    // waiting, or the fetch below and the stop in TearDown would hang.
    ASSERT_EQ(mkfifo((folder / "pipe").c_str(), 0600), 0);
    fs::create_directory(folder / "sub");
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socket_path = (folder / "socket").string();
    // Less than, not equal: the path must leave a zero byte at the end of sun_path, which the
    // braces above have filled with zeros.
    ASSERT_LT(socket_path.size(), sizeof address.sun_path);
    std::copy(socket_path.begin(), socket_path.end(), address.sun_path);
    // Binding creates the socket's entry in the folder, which is what the phone then asks for.
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 1), 0);

    FeatureClient client(*phone);
    std::string error;
    ASSERT_TRUE(client.Open(&error)) << error << host.Log();
    // Each kind goes wrong in its own way if read like a file: /dev/zero has no end, the pipe
    // waits for a writer, and a folder or a socket cannot be read as a stream.
    const std::u16string paths[] = {PhonePath("sub"), PhonePath("socket"), u"/dev/null",
                                    u"/dev/zero", PhonePath("pipe")};
    for (const auto& path : paths) {
        auto result = client.Fetch(path, [](const uint8_t*, size_t) { return true; });
        ASSERT_TRUE(result.has_value()) << Utf16ToUtf8(path) << "\n" << host.Log();
        EXPECT_EQ(result->announced, 0u) << Utf16ToUtf8(path);
        EXPECT_EQ(result->received, 0u) << Utf16ToUtf8(path);
        // Proves after each path that the channel is alive and in step, so a failure names the
        // path that caused it.
        ASSERT_TRUE(client.List(PhonePath()).has_value()) << Utf16ToUtf8(path);
    }
    close(listener);
    // The host still ends on SIGTERM (TearDown).
}

TEST_F(FilesEndToEnd, TheHomeFolderAndWhatHoldsItAreNeitherDeletedNorRenamed) {
    FeatureClient client(*phone);
    std::string error;
    ASSERT_TRUE(client.Open(&error)) << error << host.Log();
    auto drives = client.List(u"\\");
    ASSERT_TRUE(drives.has_value());
    // Drives are listed with a slash at the end, so the home folder has to be compared in that
    // form.
    const std::u16string home_root = Phone(home) + u"/";
    EXPECT_TRUE(std::any_of(drives->begin(), drives->end(), [&](const ListingEntry& drive) {
        return drive.name == home_root;
    })) << "the home folder is not a drive";

    // Different spellings of the home folder, the folder above it, and the root. Trailing
    // separators, "/." and "docs\.." lead to the same places, so a host that compared the text
    // alone would miss some of them.
    const std::u16string refused[] = {
        Phone(home),
        home_root,
        Phone(home) + u"\\",
        Phone(home) + u"\\\\",
        Phone(home) + u"/.",
        Phone(home / "docs") + u"\\..",
        Phone(temp.Path()),
        Phone(temp.Path()) + u"\\",
        u"/",
        u"\\",
    };
    for (const auto& path : refused) {
        EXPECT_EQ(client.Delete(path), std::optional<bool>(false)) << Utf16ToUtf8(path);
        EXPECT_EQ(client.Rename(path, PhonePath("moved")), std::optional<bool>(false))
            << Utf16ToUtf8(path);
        // Stops at the first path that was acted on; going on would blame the later paths for
        // files that are gone already.
        ASSERT_TRUE(fs::exists(home / "docs" / "note.txt")) << Utf16ToUtf8(path);
    }
    EXPECT_TRUE(fs::exists(home / "keep.txt"));
    EXPECT_FALSE(fs::exists(folder / "moved"));
    // What the home folder holds is served.
    EXPECT_EQ(client.Delete(Phone(home / "docs")), std::optional<bool>(true));
    EXPECT_FALSE(fs::exists(home / "docs"));
}

TEST_F(FilesEndToEnd, ClosingTheConnectionLetsANewRequestOpenANewChannel) {
    {
        // The inner block ends the first client's life, and with it the connection, before the
        // wait below.
        FeatureClient first(*phone);
        std::string error;
        ASSERT_TRUE(first.Open(&error)) << error;
        ASSERT_TRUE(first.List(PhonePath()).has_value());
        // A second start command while the channel runs is only answered.
        auto answer = phone->Ask(phone::MakeFeatureRequest(19), 2s);
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->bytes, std::vector<uint8_t>{0x04});
        EXPECT_TRUE(host.WaitForLog("a Wi-Fi feature runs already"));
        // The running channel has to survive the second start command, so the same client lists
        // once more.
        ASSERT_TRUE(first.List(PhonePath()).has_value());
    }
    // The host runs one feature at a time, as the log line above shows, so a new start has to wait
    // until the old channel is down.
    ASSERT_TRUE(WaitForTeardowns(1)) << host.Log();
    FeatureClient second(*phone);
    std::string error;
    ASSERT_TRUE(second.Open(&error)) << error << host.Log();
    EXPECT_TRUE(second.List(PhonePath()).has_value());
}

TEST_F(FilesEndToEnd, FiftyOpenCloseCyclesLeaveNoThreadDescriptorOrMemoryBehind) {
    const std::string proc = "/proc/" + std::to_string(host.Pid());
    // The number is also the total of teardowns expected in the log, so cycles count from 1 and go
    // on without a gap: 1 to 5, then 6 to 55.
    auto cycle = [&](size_t number) {
        FeatureClient client(*phone);
        std::string error;
        ASSERT_TRUE(client.Open(&error)) << error << " (cycle " << number << ")";
        ASSERT_TRUE(client.List(PhonePath()).has_value()) << "cycle " << number;
        client.Close();
        ASSERT_TRUE(WaitForTeardowns(number)) << "cycle " << number;
    };
    // The first cycles warm the allocator and the thread stack cache up.
    for (size_t i = 1; i <= 5; ++i)
        cycle(i);
    // The baseline is taken when cycle 5 is torn down and no channel runs, so the counts after the
    // fifty cycles are compared in the same state.
    const size_t threads = CountEntries(proc + "/task");
    const size_t descriptors = CountEntries(proc + "/fd");
    const size_t resident = ResidentKibibytes(host.Pid());
    for (size_t i = 6; i <= 55; ++i)
        cycle(i);
    // Threads and descriptors must match exactly; one left behind per cycle would add fifty.
    EXPECT_EQ(CountEntries(proc + "/task"), threads);
    EXPECT_EQ(CountEntries(proc + "/fd"), descriptors);
    // Under AddressSanitizer freed memory stays in quarantine; its leak check at the host's
    // exit (TearDown expects exit code 0) stands in for this one.
    if (!kSanitized) {
        // 1024 KiB over fifty cycles is about 20 KiB for each. Small changes in the allocator
        // pass, while a buffer of more than that kept in each cycle does not.
        EXPECT_LT(ResidentKibibytes(host.Pid()), resident + 1024) << "from " << resident << " KiB";
    }
}

TEST_F(FilesEndToEnd, PhoneLeavingInTheMiddleOfAFetchEndsTheChannelAndTheHostLivesOn) {
    {
        // 64 blocks of 1 MiB. The inner block closes the stream, so the file has its full size
        // before it is asked for.
        std::ofstream big(folder / "large.bin", std::ios::binary);
        std::vector<char> block(1 << 20, 'q');
        for (int i = 0; i < 64; ++i)
            big.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
    {
        FeatureClient client(*phone);
        std::string error;
        ASSERT_TRUE(client.Open(&error)) << error;
        ASSERT_TRUE(client.SendPacket(phone::MakeFetchRequest(PhonePath("large.bin"))));
        // The 8 bytes of the size and the first 10240 of the content. The client then goes out of
        // scope with almost all of the 64 MiB unread, which leaves the host in the middle of
        // sending.
        uint8_t head[8 + 10240];
        ASSERT_TRUE(client.ReceiveExactly(head, sizeof head));
        EXPECT_EQ(head[3], 0);  // 64 MiB: low word 0x04000000
        EXPECT_EQ(head[0], 0x04);
    }
    ASSERT_TRUE(WaitForTeardowns(1)) << host.Log();
    EXPECT_TRUE(host.IsRunning());
    // The phone's own exchange with the host still works, apart from the feature channel that has
    // just ended.
    auto answer = phone->Ask(phone::MakePing(), 2s);
    ASSERT_TRUE(answer.has_value());
    FeatureClient again(*phone);
    std::string error;
    ASSERT_TRUE(again.Open(&error)) << error;
    EXPECT_TRUE(again.List(PhonePath()).has_value());
}

TEST_F(FilesEndToEnd, PastedTextOfThreeThousandBytesReachesTheHostAsOneText) {
    FeatureClient client(*phone);
    std::string error;
    ASSERT_TRUE(client.Open(&error)) << error;
    // 1500 units of two bytes each make the 3000 bytes.
    ASSERT_TRUE(client.PasteText(std::u16string(1500, u'z')));
    // One paste of the whole text: pasted where the host has a display, refused (and said
    // so) where it has none.
    EXPECT_TRUE(host.WaitForLog("1500 characters")) << host.Log();
    // The two phrases belong to different ways of pasting, so their sum is 1 whichever way the
    // machine allows. A text handled in pieces would be logged more than once.
    EXPECT_EQ(Occurrences(host.Log(), "characters on the clipboard") +
                  Occurrences(host.Log(), "characters through the clipboard"),
              1u)
        << host.Log();
}

TEST_F(FilesEndToEnd, CommandLineListsAndFetches) {
    std::ofstream(folder / "hello.txt") << "hello from the host";
    const std::string phone_tool = std::string(QUIVAN_BIN_DIR) + "/quivan-phone";
    const std::string base = phone_tool + " --host 127.0.0.1 --bind 127.0.0.2 --port " +
                             std::to_string(host.PortBase()) + " files ";
    // Gives back the output and stores the exit code through the pointer. The quotes in the
    // commands keep the backslash in the path from being read by the shell.
    auto run = [](const std::string& command, int* status) {
        testing::CommandResult result = testing::RunCommand(command);
        *status = result.exit_code;
        return result.output;
    };
    int status = -1;
    std::string listing = run(base + "ls '" + folder.string() + "'", &status);
    EXPECT_EQ(status, 0) << listing;
    EXPECT_NE(listing.find("hello.txt"), std::string::npos) << listing;
    // Each run of the tool opens a channel of its own, so the first must be down before the second
    // starts.
    ASSERT_TRUE(WaitForTeardowns(1)) << host.Log();
    const fs::path out = folder / "copy.txt";
    std::string fetched =
        run(base + "get '" + folder.string() + "\\hello.txt' '" + out.string() + "'", &status);
    EXPECT_EQ(status, 0) << fetched;
    std::ifstream copy(out);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copy), {}), "hello from the host");
    // Its output is no terminal: no progress is drawn.
    EXPECT_EQ(fetched, "19 of 19 bytes written to " + out.string() + "\n");
}

// What `files get` says and leaves behind when the host announces nothing or ends the stream
// short of the size it announced: never a partial file under the target's name.
TEST_F(FilesEndToEnd, CommandLineFetchesThatComeShortLeaveNoFile) {
    const fs::path out = temp.Path() / "out";
    fs::create_directories(out);
    std::ofstream(folder / "empty.txt").close();
    size_t runs = 0;
    // One fetch with quivan-phone, once the host has ended the channel of the one before.
    auto get = [&](const std::string& path, const std::string& name) {
        // Waits for the number of runs so far and then counts this one: the first call asks for 0
        // teardowns and goes on at once, the second asks for 1.
        EXPECT_TRUE(WaitForTeardowns(runs++)) << host.Log();
        return testing::RunToEnd({std::string(QUIVAN_BIN_DIR) + "/quivan-phone", "files", "get",
                                  path, (out / name).string(), "--port",
                                  std::to_string(host.PortBase())});
    };
    // Lists whatever lies in the target folder, so a partial file left under another name would
    // show as well.
    auto written = [&] {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(out))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };

    // Nothing there: 0 bytes announced, and the listing does not show the file.
    const std::string missing = folder.string() + "\\missing.bin";
    auto result = get(missing, "missing.bin");
    // The tool reports failure with exit code 1, and the listing is what tells this case from the
    // empty files below.
    EXPECT_EQ(result.exit_code, 1) << result.output;
    EXPECT_EQ(result.output, "quivan-phone: the host announced 0 bytes for " + missing +
                                 ": the file may be missing or unreadable; nothing written\n");
    EXPECT_EQ(written(), std::vector<std::string>{});

    // Files that the listing shows as empty are written empty, with the same warning: one that
    // is empty, and one that tells no size.
    for (const std::string& path :
         {folder.string() + "\\empty.txt", std::string("/proc/version")}) {
        result = get(path, "empty");
        EXPECT_EQ(result.exit_code, 0) << result.output;
        EXPECT_EQ(result.output,
                  "quivan-phone: the host announced 0 bytes for " + path +
                      " and lists it as an empty file; a file that is unreadable or tells no "
                      "size (as under /proc) comes as 0 bytes too\n"
                      "0 of 0 bytes written to " +
                      (out / "empty").string() + "\n");
        EXPECT_EQ(written(), std::vector<std::string>{"empty"});
        EXPECT_EQ(fs::file_size(out / "empty"), 0u);
        // Both passes write to the same name, so the file is removed to let the second one prove
        // that it wrote its own.
        fs::remove(out / "empty");
    }

    // A kernel file that names a size it does not hold: the host ends the channel when it ends.
    const fs::path kernel_file = "/sys/class/net/lo/mtu";
    QUIVAN_NEEDS(fs::exists(kernel_file), kernel_file.string());
    // Size and content are read from this machine, as they can differ between kernels; the
    // expected message is built from them.
    const auto announced = fs::file_size(kernel_file);
    std::ifstream kernel(kernel_file);
    const std::string held{std::istreambuf_iterator<char>(kernel), {}};
    // The case needs a file that holds less than it names. Without that the fetch would succeed
    // and the checks below would mean nothing.
    ASSERT_LT(held.size(), announced);
    result = get(kernel_file.string(), "mtu");
    EXPECT_EQ(result.exit_code, 1) << result.output;
    EXPECT_EQ(result.output, "quivan-phone: the host ended the transfer after " +
                                 std::to_string(held.size()) + " of " + std::to_string(announced) +
                                 " bytes; nothing written\n");
    EXPECT_EQ(written(), std::vector<std::string>{});

    // A file that shrinks while it is fetched: cut once the first bytes have been written.
    ASSERT_TRUE(WaitForTeardowns(runs)) << host.Log();
    const fs::path shrinks = folder / "shrinks.bin";
    std::ofstream(shrinks).close();
    fs::resize_file(shrinks, uintmax_t{1} << 30);  // sparse: takes no room on the disk
    testing::ChildProcess phone_tool;
    ASSERT_TRUE(phone_tool.Start(
        {std::string(QUIVAN_BIN_DIR) + "/quivan-phone", "--port", std::to_string(host.PortBase()),
         "files", "get", folder.string() + "\\shrinks.bin", (out / "shrinks.bin").string()}));
    // Looks for a name that contains shrinks.bin, because the tool may write under a different
    // name until the file is complete. A size above 0 shows that the transfer is under way.
    ASSERT_TRUE(testing::Eventually([&] {
        for (const auto& entry : fs::directory_iterator(out)) {
            std::error_code error;
            if (entry.path().filename().string().find("shrinks.bin") != std::string::npos &&
                fs::file_size(entry.path(), error) > 0)
                return true;
        }
        return false;
    })) << phone_tool.Output();
    fs::resize_file(shrinks, 0);
    EXPECT_EQ(phone_tool.WaitForExit(20s), std::optional<int>(1)) << phone_tool.Output();
    // How many bytes arrive before the cut differs from run to run, so only the start and the end
    // of the message are compared. rfind with position 0 tests for a prefix.
    EXPECT_EQ(phone_tool.Output().rfind("quivan-phone: the host ended the transfer after ", 0), 0u)
        << phone_tool.Output();
    EXPECT_NE(phone_tool.Output().find(" of 1073741824 bytes; nothing written\n"),
              std::string::npos)
        << phone_tool.Output();
    // Something was written, as the wait above saw, so an empty folder here means that the tool
    // removed its partial file.
    EXPECT_EQ(written(), std::vector<std::string>{});
}

// UTF-16LE bytes of an ASCII text, for the requests and records spelled out below.
std::vector<uint8_t> AsciiUnits(const std::string& text) {
    // Low byte first, then a zero: "a.txt" becomes ten bytes. This holds for ASCII only, which the
    // test below checks for its folder's path.
    std::vector<uint8_t> bytes;
    for (char c : text) {
        bytes.push_back(static_cast<uint8_t>(c));
        bytes.push_back(0);
    }
    return bytes;
}

// Highest byte first: 0x80 becomes 0, 0, 0, 0x80. Numbers go in this order while text units go low
// byte first.
std::vector<uint8_t> BigEndian32(uint32_t value) {
    return {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
            static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
}

// A listing and a fetch spelled in the bytes a phone sends and reads, without the phone's own
// code: the request layouts, the count, the 548-byte record field by field, the size words.
TEST_F(FilesEndToEnd, ListingRecordAndFetchSizeInLiteralBytes) {
    ASSERT_TRUE(folder.string().find_first_not_of("/-_.abcdefghijklmnopqrstuvwxyz"
                                                  "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789") ==
                std::string::npos)
        << "the test spells ASCII paths only";
    std::ofstream(folder / "a.txt") << "hello";
    // Two different times, so that a record with access and write swapped does not pass.
    const timespec times[2] = {{1700000100, 0}, {1700000200, 0}};  // access, write
    ASSERT_EQ(utimensat(AT_FDCWD, (folder / "a.txt").c_str(), times, 0), 0);
    // The word struct is needed here, since statx is also the name of the function called below.
    struct statx facts {};
    ASSERT_EQ(statx(AT_FDCWD, (folder / "a.txt").c_str(), 0, STATX_BTIME, &facts), 0);
    // Not every file system keeps a creation time. Where the mask lacks it, the record is expected
    // to carry the write time instead.
    const uint32_t creation = (facts.stx_mask & STATX_BTIME)
                                  ? static_cast<uint32_t>(facts.stx_btime.tv_sec)
                                  : 1700000200u;
    // A sparse file of 5 GiB and 3 bytes: both size words are in use.
    const uint64_t huge = (uint64_t{5} << 30) + 3;
    std::ofstream(folder / "huge.bin").close();
    fs::resize_file(folder / "huge.bin", huge);

    FeatureClient client(*phone);
    std::string error;
    std::vector<uint8_t> start(16, 0);
    start[0] = 12;  // the file browser
    start[1] = 3;   // link kind: the feature connection
    ASSERT_TRUE(client.Open(&error, start)) << error << host.Log();

    std::vector<uint8_t> list = {0,             // list
                                 0,   0, 0, 0,  // not read
                                 '*', 0};       // one non-zero unit before the path
    const std::vector<uint8_t> path = AsciiUnits(folder.string());
    list.insert(list.end(), path.begin(), path.end());
    list.insert(list.end(), {0, 0});  // the path's terminator
    ASSERT_TRUE(client.SendPacket(list));
    uint8_t count[4];
    ASSERT_TRUE(client.ReceiveExactly(count, sizeof count));
    EXPECT_EQ(std::vector<uint8_t>(count, count + 4), (std::vector<uint8_t>{0, 0, 0, 4}))
        << "., .., a.txt and huge.bin";
    std::vector<uint8_t> name_field = AsciiUnits("a.txt");
    // 520 bytes are 260 units. With the seven numbers of 4 bytes before it, the record comes to 28
    // + 520 = 548 bytes.
    name_field.resize(520, 0);  // zero-terminated and zero-filled
    std::vector<uint8_t> expected;
    for (const auto& field : {
             BigEndian32(0),           // kind: folder entry
             BigEndian32(0x80),        // attributes: a plain file
             BigEndian32(creation),    // creation time
             BigEndian32(1700000100),  // last access
             BigEndian32(1700000200),  // last write
             BigEndian32(0),           // size, high word
             BigEndian32(5),           // size, low word
             name_field,               // name
         }) {
        expected.insert(expected.end(), field.begin(), field.end());
    }
    int found = 0;
    for (int i = 0; i < 4; ++i) {
        std::vector<uint8_t> record(548);
        ASSERT_TRUE(client.ReceiveExactly(record.data(), record.size()));
        // The name starts at byte 28, after the seven numbers. Twelve bytes are the five units of
        // "a.txt" and its terminator, so a longer name with the same start does not match.
        if (std::equal(name_field.begin(), name_field.begin() + 12, record.begin() + 28)) {
            EXPECT_EQ(record, expected);
            ++found;
        }
    }
    // The order of the records is left open, but the file has to appear exactly once.
    EXPECT_EQ(found, 1);

    std::vector<uint8_t> fetch = {1,      // fetch
                                  0, 0};  // not read
    const std::vector<uint8_t> huge_path = AsciiUnits((folder / "huge.bin").string());
    fetch.insert(fetch.end(), huge_path.begin(), huge_path.end());
    fetch.insert(fetch.end(), {0, 0});  // the path's terminator
    ASSERT_TRUE(client.SendPacket(fetch));
    uint8_t size[8];
    ASSERT_TRUE(client.ReceiveExactly(size, sizeof size));
    // The reply puts the low word first, while the listing record above puts the high word first;
    // in both, the bytes within a word go from high to low.
    EXPECT_EQ(std::vector<uint8_t>(size, size + 8),
              (std::vector<uint8_t>{0x40, 0x00, 0x00, 0x03,    // low word first, big-endian
                                    0x00, 0x00, 0x00, 0x01}))  // then the high word
        << host.Log();
    // Closes with the 5 GiB unread. The host has to notice that and end the channel instead of
    // sending the rest.
    client.Close();
    EXPECT_TRUE(WaitForTeardowns(1)) << host.Log();
}

}  // namespace
}  // namespace quivan
