// OsVersionPort on Windows: the extended version record (from RtlGetVersion, which reports
// the true version whatever the program's manifest says, else GetVersionExW), the native
// processor architecture, the product type of Vista and later, and the R2 flag.
#pragma once

#include "platform/os_version.h"

namespace quivan {

class Win32OsVersion : public OsVersionPort {
public:
    bool ReadOsVersion(OsVersionRecord& record) override;
};

}  // namespace quivan
