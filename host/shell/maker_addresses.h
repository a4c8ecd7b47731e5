// The maker's addresses shown and opened by the main window and its about box. They are
// build settings (QUIVAN_MAKER_* cache variables).
#pragma once

#include <string>

namespace quivan {

struct MakerAddresses {
    std::u16string site;       // home page, opened by F1 and the about box
    std::u16string help_host;  // the help page is this with "/misc.php?mod=faq"
    std::u16string mail;       // e-mail address (shown; opened as mailto:)
    std::u16string weibo;
    std::u16string twitter;

    std::u16string HelpPage() const { return help_host + u"/misc.php?mod=faq"; }
};

// The addresses the build was configured with.
MakerAddresses ConfiguredMakerAddresses();

}  // namespace quivan
