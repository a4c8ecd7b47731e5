/*
 * Tests the search for a program with real files in a temporary folder, the port parsing with a
 * table of texts, and the server query with a small TCP server on the loopback address. That
 * server runs on its own thread, so the query under test can block in the test's thread while it
 * is being answered.
 */
#include "host/controls/adb_programs.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "base/socket.h"
#include "testing/temp_folder.h"

namespace quivan {
namespace {

// Where a file's name says whether it runs (Windows), a program's ends so.
#if defined(_WIN32)
constexpr char kProgramEnding[] = ".exe";
#else
// Elsewhere the permission bits decide, so the name needs no ending.
constexpr char kProgramEnding[] = "";
#endif

TEST(AdbPrograms, TheFirstExecutableFileIsTaken) {
    const testing::TempFolder folder{"quivan-adb"};
    const auto plain = folder / "plain";
    const auto program = folder / (std::string("program") + kProgramEnding);
    const auto directory = folder / "directory";
    std::ofstream(plain) << "";
    std::ofstream(program) << "";
    // A newly written file has no execute bits on POSIX systems, so they are added here; "plain"
    // stays without them.
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    std::filesystem::create_directories(directory);
    // Each candidate before the last fails for a different reason: it is missing, it is a
    // directory, or it is not executable.
    EXPECT_EQ(FirstPresentProgram({folder / "missing", directory, plain, program}), program);
    EXPECT_EQ(FirstPresentProgram({folder / "missing"}), std::filesystem::path());
    EXPECT_EQ(FirstPresentProgram({}), std::filesystem::path());
}

TEST(AdbPrograms, TheServerPortIsTheVariablesWhenItIsAPort) {
    struct Case {
        const char* variable;
        uint16_t port;
    } cases[] = {{nullptr, 5037}, {"", 5037},      {"45037", 45037}, {"65535", 65535},
                 {"0", 5037},     {"65536", 5037}, {"12ab", 5037},   {"-1", 5037}};
    // 65535 is the largest port and is taken, while 65536 is one too many and gives the default,
    // as do zero, a sign, trailing letters and empty text.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variable ? c.variable : "(unset)");
        EXPECT_EQ(AdbServerPort(c.variable), c.port);
    }
}

// A listener that answers one query with `answer` and records what it was asked.
class OneAnswer {
public:
    explicit OneAnswer(std::string answer) {
        StartSocketLibrary();
        listener_ = Socket::Tcp();
        // Port 0 lets the system choose a free port, which LocalPort then reports.
        EXPECT_EQ(listener_.Bind(MakeIpv4(127, 0, 0, 1), 0), 0);
        EXPECT_EQ(listener_.Listen(1), 0);
        port_ = listener_.LocalPort();
        // The listener is already listening when the thread starts, so a client may connect before
        // Accept is reached. The answer is captured by value because the constructor's parameter
        // is gone by the time it is sent.
        thread_ = std::thread([this, answer] {
            Socket client = listener_.Accept();
            if (!client.IsOpen())
                return;
            client.SetReceiveTimeout(std::chrono::seconds(5));
            char buffer[64];
            int count = client.Receive(buffer, sizeof buffer);
            if (count > 0)
                asked_.assign(buffer, static_cast<size_t>(count));
            client.Send(answer.data(), answer.size());
        });
    }
    ~OneAnswer() {
        // Comes before the join, which could otherwise wait without end for a thread still in
        // Accept when no client came. The thread is no longer joinable if Asked has joined it.
        listener_.Shutdown();
        if (thread_.joinable())
            thread_.join();
    }
    uint16_t Port() const { return port_; }
    // What the one client asked, once it was answered.
    std::string Asked() {
        // The join makes the thread's write to asked_ complete before it is read. A thread can be
        // joined once, so call this at most once for each server.
        thread_.join();
        return asked_;
    }

private:
    Socket listener_;
    uint16_t port_ = 0;
    std::string asked_;
    std::thread thread_;
};

TEST(AdbPrograms, AServerAnswersOnlyWithOkayToItsVersionQuery) {
    {
        // Only the first four bytes are compared, so what follows OKAY does not matter.
        OneAnswer server("OKAY00040029");
        EXPECT_TRUE(AdbServerAnswers(server.Port(), std::chrono::seconds(5)));
        EXPECT_EQ(server.Asked(), "000chost:version");
    }
    {
        OneAnswer other("HTTP/1.1 400 Bad Request\r\n\r\n");
        EXPECT_FALSE(AdbServerAnswers(other.Port(), std::chrono::seconds(5)));
    }
    // Nothing listens on a port just freed.
    uint16_t free_port = 0;
    {
        Socket probe = Socket::Tcp();
        ASSERT_EQ(probe.Bind(MakeIpv4(127, 0, 0, 1), 0), 0);
        free_port = probe.LocalPort();
    }
    // The probe was closed at the end of its block, so the connection itself has to fail.
    EXPECT_FALSE(AdbServerAnswers(free_port, std::chrono::seconds(5)));
}

}  // namespace
}  // namespace quivan
