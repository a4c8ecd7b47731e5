// OsVersionPort for tests: answers with the record the test put in.
#pragma once

#include "platform/os_version.h"

namespace quivan {

class FakeOsVersion : public OsVersionPort {
public:
    OsVersionRecord record;
    bool readable = true;
    int reads = 0;

    bool ReadOsVersion(OsVersionRecord& out) override;
};

}  // namespace quivan
