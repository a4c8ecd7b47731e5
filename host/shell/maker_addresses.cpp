/*
 * Converts the build's UTF-8 address macros to UTF-16; compiling stops if the site macro is
 * undefined.
 */
#include "host/shell/maker_addresses.h"

#include "base/utf16.h"

#ifndef QUIVAN_MAKER_SITE
#error "QUIVAN_MAKER_SITE and the other maker addresses come from the build"
#endif

namespace quivan {

MakerAddresses ConfiguredMakerAddresses() {
    // Filled by position: all five are strings, so a swapped pair would still compile.
    return {Utf8ToUtf16(QUIVAN_MAKER_SITE), Utf8ToUtf16(QUIVAN_MAKER_HELP_HOST),
            Utf8ToUtf16(QUIVAN_MAKER_MAIL), Utf8ToUtf16(QUIVAN_MAKER_WEIBO),
            Utf8ToUtf16(QUIVAN_MAKER_TWITTER)};
}

}  // namespace quivan
