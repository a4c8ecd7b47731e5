/*
 * Serves the test's version record; refused reads are counted too and leave out untouched.
 */
#include "platform/fake/fake_os_version.h"

namespace quivan {

bool FakeOsVersion::ReadOsVersion(OsVersionRecord& out) {
    ++reads;
    if (!readable)
        return false;
    out = record;
    return true;
}

}  // namespace quivan
