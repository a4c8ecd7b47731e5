/*
 * Picks the package path from the major version first, then the minor; 10.0 matches no branch and
 * gets the empty string.
 */
#include "install/driver_package.h"

namespace quivan::install {

std::u16string DriverPackageFor(const SystemVersion& version) {
    if (version.major == 6) {
        // Both conditions must hold for win7: 6.1 as a server falls through to vista, as does 6.0.
        if (version.minor != 0 && version.workstation)
            return u"driver\\win7\\quivandevices.inf";
        return u"driver\\vista\\quivandevices.inf";
    }
    if (version.major == 5 && version.minor == 1)
        return u"driver\\winxp\\quivandevices.inf";
    if (version.major == 5 && version.minor == 2)
        return u"driver\\win2003\\quivandevices.inf";
    return {};
}

}  // namespace quivan::install
