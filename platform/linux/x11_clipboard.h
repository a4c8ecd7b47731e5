// ClipboardPort on X11: the host owns the CLIPBOARD selection and serves its text from a
// thread of its own, as UTF8_STRING, text/plain;charset=utf-8 and STRING (Latin-1, "?" for
// other characters), and lists those targets under TARGETS. The thread ends when another
// program takes the selection, when new text replaces it, or when the object goes.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/clipboard.h"

namespace quivan {

// Latin-1 bytes of a UTF-16 text; characters beyond U+00FF become "?".
std::string Utf16ToLatin1(std::u16string_view text);

class X11Clipboard : public ClipboardPort {
public:
    // The display to own the selection on; empty: $DISPLAY. Nothing connects until SetText.
    explicit X11Clipboard(std::string display_name = {});
    ~X11Clipboard() override;
    X11Clipboard(const X11Clipboard&) = delete;
    X11Clipboard& operator=(const X11Clipboard&) = delete;

    // Takes the selection with the new text (stopping the previous owner); false when the
    // display cannot be reached, the text is larger than one X request can carry, or the
    // selection could not be taken.
    bool SetText(std::u16string_view text) override;
    // True while the host owns the selection.
    bool IsServing() const { return serving_.load(); }

    struct Owner;  // one ownership: its display connection, window and texts

private:
    void StopOwner();
    void Serve(Owner& owner);

    std::string display_name_;
    std::mutex mutex_;  // one SetText at a time
    std::unique_ptr<Owner> owner_;
    std::thread thread_;
    std::atomic<bool> serving_{false};
};

}  // namespace quivan
