/*
 * Fills one version record from several system calls. The version numbers are read first, and a
 * failure there ends the read; architecture, product and R2 flag are added afterwards. Functions
 * that may be absent are looked up by name at run time, so a missing one leads to a fallback or a
 * default value, not to a program that fails to load.
 */
#include "platform/win32/win32_os_version.h"

#include <windows.h>

#include "platform/win32/wide_text.h"

namespace quivan {

namespace {

using RtlGetVersionFunction = LONG(WINAPI*)(OSVERSIONINFOEXW*);
using GetProductInfoFunction = BOOL(WINAPI*)(DWORD, DWORD, DWORD, DWORD, DWORD*);

// A function of a system library that older Windows versions may lack.
template <typename Function>
Function SystemFunction(const wchar_t* module_name, const char* name) {
    HMODULE module = GetModuleHandleW(module_name);
    if (module == nullptr)
        return nullptr;
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

bool ReadVersionRecord(OSVERSIONINFOEXW& info) {
    info = {};
    // The size must be set before the call: it tells the system that the longer record, with suite
    // mask and product type, is wanted.
    info.dwOSVersionInfoSize = sizeof info;
    if (auto rtl_get_version =
            SystemFunction<RtlGetVersionFunction>(L"ntdll.dll", "RtlGetVersion")) {
        // Zero means success here, while GetVersionExW below reports success with a nonzero value.
        if (rtl_get_version(&info) == 0)
            return true;
    }
    info = {};
    info.dwOSVersionInfoSize = sizeof info;
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#endif
    return GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&info)) != 0;
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
}

}  // namespace

bool Win32OsVersion::ReadOsVersion(OsVersionRecord& record) {
    OSVERSIONINFOEXW info;
    if (!ReadVersionRecord(info))
        return false;
    // Reset after the read has succeeded, so on failure the caller's record keeps its former
    // contents.
    record = {};
    record.family = OsFamily::kWindows;
    WindowsVersionFacts& facts = record.windows;
    facts.major = info.dwMajorVersion;
    facts.minor = info.dwMinorVersion;
    facts.build = info.dwBuildNumber;
    facts.platform_id = info.dwPlatformId;
    facts.service_pack = FromWide(info.szCSDVersion);
    facts.suite_mask = info.wSuiteMask;
    facts.product_type = info.wProductType;

    SYSTEM_INFO system{};
    // In a 32-bit process on 64-bit Windows, GetSystemInfo would report an x86 processor instead.
    GetNativeSystemInfo(&system);
    facts.processor_architecture = system.wProcessorArchitecture;

    if (auto get_product_info =
            SystemFunction<GetProductInfoFunction>(L"kernel32.dll", "GetProductInfo")) {
        DWORD product = 0;
        // When the function is missing or fails, product_info keeps its default from the reset
        // above.
        if (get_product_info(info.dwMajorVersion, info.dwMinorVersion, 0, 0, &product)) {
            facts.product_info = product;
        }
    }
    facts.server_r2 = GetSystemMetrics(SM_SERVERR2) != 0;
    return true;
}

}  // namespace quivan
