// SettingsDialogPort: shows the settings dialog, a standard modal dialog laid out from a
// template in dialog units, whose state and rules live in core (SettingsDialogContent). The
// adapter builds the native controls, shows the content's states, and reports clicks, edits,
// the list's context menu and OK back to it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace quivan {

enum class DialogItemKind {
    kGroupBox,
    kRadioButton,  // first_in_group starts a new group of radio buttons
    kCheckBox,
    kStaticText,
    kPasswordEdit,
    kListView,  // report style, whole-row and multiple selection
    kPushButton,
    kDefaultPushButton,
};

struct DialogItem {
    int id = 0;  // 0 for an item without an id
    DialogItemKind kind = DialogItemKind::kStaticText;
    // Position in dialog units.
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool first_in_group = false;
};

struct DialogTemplate {
    int width = 0;  // dialog units
    int height = 0;
    std::u16string font_family;
    int font_points = 8;
    std::vector<DialogItem> items;
};

struct DialogControlState {
    std::u16string text;
    bool checked = false;
    bool enabled = true;
};

struct ListColumn {
    std::u16string title;
    int width_pixels = 0;
};

struct ListRow {
    std::u16string name;
    std::u16string id_text;
};

class SettingsDialogContent {
public:
    virtual ~SettingsDialogContent() = default;
    virtual const DialogTemplate& Template() const = 0;
    virtual std::u16string Caption() const = 0;
    virtual DialogControlState State(int id) const = 0;
    // A button, radio button or check box was clicked (its state is the content's to change).
    virtual void OnClicked(int id) = 0;
    // The password edit's text.
    virtual std::u16string PasswordText() const = 0;
    virtual bool PasswordMasked() const = 0;
    // The user changed the edit: the content keeps what fits and answers what the edit shows.
    virtual std::u16string OnPasswordEdited(const std::u16string& text) = 0;
    virtual std::vector<ListColumn> Columns() const = 0;
    virtual std::vector<ListRow> Rows() const = 0;
    // The list's context menu: its delete item's text, and whether it is enabled for the
    // selection.
    virtual std::u16string DeleteItemText() const = 0;
    virtual bool DeleteEnabled(const std::vector<size_t>& selected_rows) const = 0;
    virtual void DeleteRows(const std::vector<size_t>& selected_rows) = 0;
    // OK: true when the dialog closes.
    virtual bool OnOk() = 0;
};

class SettingsDialogPort {
public:
    virtual ~SettingsDialogPort() = default;
    // Shows the dialog modally (UI thread); true when it was closed with OK.
    virtual bool RunModal(SettingsDialogContent& content) = 0;
};

}  // namespace quivan
