// ClipboardPort for tests: keeps every text it was given; on_set runs inside SetText, so a
// test can see what else had happened by then.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/clipboard.h"

namespace quivan {

class FakeClipboard : public ClipboardPort {
public:
    bool available = true;  // false: the clipboard cannot be taken
    std::function<void(std::u16string_view)> on_set;

    bool SetText(std::u16string_view text) override;

    std::vector<std::u16string> texts;  // every text set, in order
};

}  // namespace quivan
