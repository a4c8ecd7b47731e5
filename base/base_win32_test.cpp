// The Windows side of base/: UTF-16 paths for whole-file writes and library loading, the
// program's own folder, and the Winsock behaviour the transports rely on (a blocked accept or
// receive ends at Shutdown, accept keeps the receive time-out, an ICMP answer is no failure).
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <future>

#include "base/atomic_file.h"
#include "base/program_dir.h"
#include "base/regular_file.h"
#include "base/shared_library.h"
#include "base/socket.h"
#include "testing/temp_folder.h"

namespace quivan {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Gives each test a folder whose name holds spaces and letters outside ASCII, so that code which
// narrows a path on its way to a system call can be caught.
class UnicodeFolder : public ::testing::Test {
protected:
    testing::TempFolder temp_{fs::path(u8"quivan \u00fcnic\u00f8de \u76ee\u5f55 ")};
    // Initialised from temp_, so it has to be declared after it.
    const fs::path folder_ = temp_.Path();
};

TEST_F(UnicodeFolder, AtomicWriteReplacesTheFileAndLeavesNoTemporary) {
    const fs::path file = folder_ / fs::path(u8"\u914d\u7f6e");
    ASSERT_TRUE(WriteFileAtomically(file, {1, 2, 3}));
    std::string error;
    // Shorter than the first write, so a third byte left over from the old contents would show in
    // the comparison.
    ASSERT_TRUE(WriteFileAtomically(file, {4, 5}, &error)) << error;
    EXPECT_EQ(ReadWholeFile(file), (std::vector<uint8_t>{4, 5}));
    EXPECT_FALSE(fs::exists(TemporaryPathFor(file)));
    // A folder where the temporary file goes: the write fails and the file stays whole.
    fs::create_directory(TemporaryPathFor(file));
    // CreateFileW cannot create a file where a folder stands, so the write ends before the target
    // is touched.
    EXPECT_FALSE(WriteFileAtomically(file, {9}, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(ReadWholeFile(file), (std::vector<uint8_t>{4, 5}));
}

TEST_F(UnicodeFolder, LibraryLoadsFromAFolderBeyondAscii) {
    const fs::path copy = folder_ / "qrforge.dll";
    // The library is copied out of the build's folder so that the path given to Load has the
    // fixture's non-ASCII name in it.
    fs::copy_file(fs::path(QUIVAN_BIN_DIR) / "qrforge.dll", copy);
    SharedLibrary library;
    ASSERT_TRUE(library.Load(copy)) << library.Error();
    EXPECT_NE(library.Find("GenQRCode2Bitmap"), nullptr);
    EXPECT_EQ(library.Find("NoSuchExport"), nullptr);
    SharedLibrary missing;
    EXPECT_FALSE(missing.Load(folder_ / "absent.dll"));
    EXPECT_FALSE(missing.Error().empty());
}

TEST(ProgramDirectory, IsTheFolderOfThisProgram) {
    // equivalent compares the folders themselves rather than their spelling, so separators and
    // letter case do not matter.
    EXPECT_TRUE(fs::equivalent(ProgramDirectory(), fs::path(QUIVAN_TEST_PROGRAM_DIR)));
}

TEST(WinsockListener, AcceptEndsAtItsTimeOutAndAtShutdown) {
    Socket listener = Socket::Tcp();
    ASSERT_TRUE(listener.SetReuseAddress());
    // Port 0 lets the system pick a free port, so test runs do not collide on a fixed number.
    ASSERT_EQ(listener.Bind(MakeIpv4(127, 0, 0, 1), 0), 0);
    ASSERT_EQ(listener.Listen(1), 0);
    // No client ever connects, so this Accept can end only through the limit.
    listener.SetReceiveTimeout(200ms);
    EXPECT_FALSE(listener.Accept().IsOpen());

    // Zero takes the limit off again: the next Accept must still be waiting after 200 ms and end
    // only at Shutdown.
    listener.SetReceiveTimeout(0ms);
    auto waiting = std::async(std::launch::async, [&] { return listener.Accept().IsOpen(); });
    EXPECT_EQ(waiting.wait_for(200ms), std::future_status::timeout);
    listener.Shutdown();
    ASSERT_EQ(waiting.wait_for(5s), std::future_status::ready);
    EXPECT_FALSE(waiting.get());
    EXPECT_FALSE(listener.Accept().IsOpen());  // for good
}

TEST(WinsockListener, AcceptedConnectionIsBlockingAndShutdownEndsItsReceive) {
    Socket listener = Socket::Tcp();
    ASSERT_EQ(listener.Bind(MakeIpv4(127, 0, 0, 1), 0), 0);
    ASSERT_EQ(listener.Listen(1), 0);
    Socket client = Socket::Tcp();
    // The connection completes in the listener's backlog, so one thread can connect first and
    // accept afterwards.
    ASSERT_EQ(client.Connect(MakeIpv4(127, 0, 0, 1), listener.LocalPort()), 0);
    Socket accepted = listener.Accept();
    ASSERT_TRUE(accepted.IsOpen());
    // The task uses accepted by reference. receiving is declared later and so destroyed first, and
    // the destructor of a std::async future waits for the task.
    auto receiving = std::async(std::launch::async, [&] {
        char byte;
        return accepted.Receive(&byte, 1);
    });
    // Blocking: the receive waits for data rather than failing at once.
    EXPECT_EQ(receiving.wait_for(200ms), std::future_status::timeout);
    accepted.Shutdown();
    ASSERT_EQ(receiving.wait_for(5s), std::future_status::ready);
    // Zero or a negative result passes; only a received byte would fail.
    EXPECT_LE(receiving.get(), 0);
}

TEST(WinsockListener, AStreamPortIsHeldExclusively) {
    Socket first = Socket::Tcp();
    ASSERT_TRUE(first.SetReuseAddress());
    ASSERT_EQ(first.Bind(0, 0), 0);
    ASSERT_EQ(first.Listen(1), 0);
    Socket second = Socket::Tcp();
    ASSERT_TRUE(second.SetReuseAddress());
    // Both sockets asked for address reuse, yet the second bind to the same port has to be
    // refused; either of the two errors will do.
    const int error = second.Bind(0, first.LocalPort());
    EXPECT_TRUE(IsAccessDenied(error) || IsAddressInUse(error)) << error;
}

TEST(WinsockDatagram, AnIcmpAnswerToAnEarlierSendIsNoReceiveFailure) {
    Socket closed = Socket::Udp();
    ASSERT_EQ(closed.Bind(MakeIpv4(127, 0, 0, 1), 0), 0);
    // Binding and closing a socket yields a port number on which very likely nobody listens, so
    // the send below draws an ICMP port-unreachable answer. Winsock by default reports such an
    // answer as the failure of a later receive on the sending socket.
    const uint16_t nobody = closed.LocalPort();
    closed.Close();
    Socket udp = Socket::Udp();
    ASSERT_EQ(udp.Bind(MakeIpv4(127, 0, 0, 1), 0), 0);
    ASSERT_EQ(udp.SendTo("x", 1, MakeIpv4(127, 0, 0, 1), nobody), 1);
    // Gives the ICMP answer time to arrive ahead of the real datagram.
    Sleep(100);
    // The socket sends to its own port, so the receive must return these 5 bytes.
    ASSERT_EQ(udp.SendTo("hello", 5, MakeIpv4(127, 0, 0, 1), udp.LocalPort()), 5);
    // Bounds the wait, so a lost datagram fails the test instead of hanging it.
    udp.SetReceiveTimeout(5s);
    char buffer[16];
    Ipv4 from = 0;
    EXPECT_EQ(udp.ReceiveFrom(buffer, sizeof buffer, &from, nullptr), 5);
    EXPECT_EQ(from, MakeIpv4(127, 0, 0, 1));
}

TEST(WinsockDatagram, ADatagramLongerThanTheBufferReportsMoreThanTheCapacity) {
    Socket udp = Socket::Udp();
    ASSERT_EQ(udp.Bind(MakeIpv4(127, 0, 0, 1), 0), 0);
    // One byte more than the buffer, the smallest datagram that does not fit. A result above 1024
    // lets a caller tell a cut datagram from one that fills the buffer exactly.
    const std::string big(1025, 'b');
    ASSERT_EQ(udp.SendTo(big.data(), big.size(), MakeIpv4(127, 0, 0, 1), udp.LocalPort()), 1025);
    char buffer[1024];
    EXPECT_GT(udp.ReceiveFrom(buffer, sizeof buffer, nullptr, nullptr), 1024);
}

}  // namespace
}  // namespace quivan
