// OsVersionPort: the facts about the running operating system that its one-line description
// and the process-wide 64-bit, pre-Vista and touch flags are built from. Windows facts carry
// the values of the Windows version records; other systems fill the POSIX facts.
#pragma once

#include <cstdint>
#include <string>

namespace quivan {

// Platform of the Windows version record.
constexpr uint32_t kVerPlatformWin32Windows = 1;
constexpr uint32_t kVerPlatformWin32Nt = 2;

// Product type of the Windows version record.
constexpr uint8_t kVerNtWorkstation = 1;
constexpr uint8_t kVerNtDomainController = 2;
constexpr uint8_t kVerNtServer = 3;

// Suite mask bits of the Windows version record.
enum VerSuite : uint16_t {
    kVerSuiteEnterprise = 0x0002,
    kVerSuiteDatacenter = 0x0080,
    kVerSuitePersonal = 0x0200,
    kVerSuiteBlade = 0x0400,
    kVerSuiteStorageServer = 0x2000,
    kVerSuiteComputeServer = 0x4000,
    kVerSuiteWhServer = 0x8000,
};

// Processor architecture of the native system information.
constexpr uint16_t kProcessorArchitectureIntel = 0;
constexpr uint16_t kProcessorArchitectureArm = 5;
constexpr uint16_t kProcessorArchitectureIa64 = 6;
constexpr uint16_t kProcessorArchitectureAmd64 = 9;
constexpr uint16_t kProcessorArchitectureArm64 = 12;
constexpr uint16_t kProcessorArchitectureUnknown = 0xFFFF;

// What GetVersionExW (extended record), GetNativeSystemInfo, GetProductInfo and
// GetSystemMetrics(SM_SERVERR2) report.
struct WindowsVersionFacts {
    uint32_t major = 0;
    uint32_t minor = 0;
    uint32_t build = 0;
    uint32_t platform_id = 0;
    std::u16string service_pack;  // e.g. "Service Pack 1"; empty without one
    uint16_t suite_mask = 0;
    uint8_t product_type = 0;
    uint16_t processor_architecture = kProcessorArchitectureUnknown;
    // GetProductInfo for (major, minor, 0, 0); 0 when the call is not available.
    uint32_t product_info = 0;
    bool server_r2 = false;
};

// What a POSIX system reports: the distribution from os-release and uname.
struct PosixVersionFacts {
    std::u16string distribution;    // e.g. "Debian GNU/Linux 12 (bookworm)"
    std::u16string kernel_release;  // uname release, e.g. "6.1.0-18-amd64"
    std::u16string machine;         // uname machine, e.g. "x86_64"
    bool is_64_bit = false;         // the machine architecture is a 64-bit one
};

enum class OsFamily { kWindows, kPosix };

struct OsVersionRecord {
    OsFamily family = OsFamily::kWindows;
    WindowsVersionFacts windows;  // used when family is kWindows
    PosixVersionFacts posix;      // used when family is kPosix
};

class OsVersionPort {
public:
    virtual ~OsVersionPort() = default;
    // Fills the record; false when the version cannot be read.
    virtual bool ReadOsVersion(OsVersionRecord& record) = 0;
};

}  // namespace quivan
