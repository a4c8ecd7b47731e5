// OutputDialogPort: a standard captioned modal dialog whose only control is a read-only,
// multi-line text box with a vertical scroll bar, in which the content shows what programs
// it runs write. The caption's close box, Alt+F4, Escape and Enter all ask the content to
// close; the content ends the dialog once it has stopped what it runs.
#pragma once

#include <string>

namespace quivan {

class OutputDialogContent {
public:
    virtual ~OutputDialogContent() = default;
    // The user asked to close the dialog (UI thread).
    virtual void OnCloseRequest() = 0;
};

class OutputDialogPort {
public:
    virtual ~OutputDialogPort() = default;
    // Shows the dialog with this caption, centred on the main window, which takes no input
    // while it is up; returns once EndModal was called or the program's loop ended. UI
    // thread.
    virtual void RunModal(const std::u16string& caption, OutputDialogContent& content) = 0;
    // Puts the text in the box, with the caret at its end scrolled into view. Safe from any
    // thread (queued to the UI thread); nothing happens when no dialog is up.
    virtual void SetText(const std::u16string& text) = 0;
    // Ends the dialog that is up. Safe from any thread.
    virtual void EndModal() = 0;
};

}  // namespace quivan
