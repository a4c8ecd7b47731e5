/*
 * Runs on_set before testing available, so it sees refused texts too.
 */
#include "platform/fake/fake_clipboard.h"

namespace quivan {

bool FakeClipboard::SetText(std::u16string_view text) {
    if (on_set)
        on_set(text);
    if (!available)
        return false;
    texts.emplace_back(text);
    return true;
}

}  // namespace quivan
