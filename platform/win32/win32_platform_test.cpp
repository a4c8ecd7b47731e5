// The Windows adapters against the real system calls (under Wine in CI).
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "base/ipv4.h"
#include "platform/win32/console_termination.h"
#include "platform/win32/win32_address_watch.h"
#include "platform/win32/win32_os_version.h"
#include "platform/win32/win32_system.h"

namespace quivan {
namespace {

using namespace std::chrono_literals;

TEST(Win32System, ComputerNameAndAddressTableWithLoopback) {
    Win32System system;
    EXPECT_FALSE(system.HostName().empty());
    std::vector<Ipv4AddressRow> rows;
    ASSERT_TRUE(system.ReadIpv4Addresses(rows));
    bool loopback = false;
    for (const Ipv4AddressRow& row : rows)
        loopback = loopback || row.address == MakeIpv4(127, 0, 0, 1);
    EXPECT_TRUE(loopback);
}

TEST(Win32OsVersion, WindowsRecordOfTheRunningSystem) {
    Win32OsVersion os_version;
    OsVersionRecord record;
    ASSERT_TRUE(os_version.ReadOsVersion(record));
    EXPECT_EQ(record.family, OsFamily::kWindows);
    EXPECT_EQ(record.windows.platform_id, kVerPlatformWin32Nt);
    EXPECT_GE(record.windows.major, 5u);
    // Workstation, domain controller and server are the consecutive values 1 to 3, so two bounds
    // cover them.
    EXPECT_GE(record.windows.product_type, kVerNtWorkstation);
    EXPECT_LE(record.windows.product_type, kVerNtServer);
#if defined(_WIN64)
    EXPECT_EQ(record.windows.processor_architecture, kProcessorArchitectureAmd64);
#endif
}

TEST(Win32AddressWatch, CancelWakesAWaitingThreadForGood) {
    Win32AddressWatch watch;
    ASSERT_TRUE(watch.IsOpen());
    // The future is declared after the watch and so destroyed first; its destructor waits for the
    // thread, which uses the watch by reference.
    auto waiting = std::async(std::launch::async, [&] { return watch.WaitForChange(); });
    // A timeout shows that the thread is still blocked, so the later wake-up comes from Cancel.
    EXPECT_EQ(waiting.wait_for(200ms), std::future_status::timeout);
    watch.Cancel();
    ASSERT_EQ(waiting.wait_for(5s), std::future_status::ready);
    EXPECT_FALSE(waiting.get());
    // Cancelling is permanent: a wait begun afterwards also returns false instead of blocking.
    EXPECT_FALSE(watch.WaitForChange());
}

TEST(ConsoleTermination, RequestWakesTheWaiter) {
    WatchConsoleTermination();
    // No object is passed between the three calls, so the request must reach the waiter through
    // state they share.
    auto waiting = std::async(std::launch::async, [] { return WaitForTermination(); });
    EXPECT_EQ(waiting.wait_for(100ms), std::future_status::timeout);
    RequestTermination();
    ASSERT_EQ(waiting.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(waiting.get(), 0);
}

}  // namespace
}  // namespace quivan
