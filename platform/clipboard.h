// ClipboardPort: puts text on the system clipboard, where other programs paste it from.
#pragma once

#include <string_view>

namespace quivan {

class ClipboardPort {
public:
    virtual ~ClipboardPort() = default;
    // Replaces the clipboard's content with the text (which may be empty); true once other
    // programs can paste it.
    virtual bool SetText(std::u16string_view text) = 0;
};

}  // namespace quivan
