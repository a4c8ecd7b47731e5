// The settings dialog's state and rules, without a toolkit: which buttons are checked and
// enabled and what they say, the password edit and its masking, the working copy of the
// allow list, restore defaults, and OK storing everything into the profile. The dialog edits
// the security profile and shows (and on OK stores) the autostart setting.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "host/connection/security_profile.h"
#include "host/language/language_file.h"
#include "host/shell/password_codec.h"
#include "platform/settings_dialog.h"
#include "platform/settings_store.h"
#include "platform/ui.h"

namespace quivan {

enum SettingsControlId : int {
    kSetOk = 1,
    kSetCancel = 2,
    kSetPassword = 1038,
    kSetAutoStartup = 1044,
    kSetAllowAny = 1045,
    kSetNeedConfirm = 1046,
    kSetBlockAll = 1048,
    kSetNeedPassword = 1049,
    kSetRestoreDefaults = 1052,
    kSetShowCharacters = 1053,
    kSetPasswordLabel = 1054,
    kSetConditional = 1055,
    kSetAllowListEnabled = 1056,
    kSetSecurityGroup = 1057,
    kSetDiscoveryGroup = 1058,
    kSetStartupGroup = 1060,
    kSetAllowList = 1061,
    kSetDiscoveryAll = 1063,
    kSetDiscoveryAllowListOnly = 1064,
    kSetDiscoveryInvisible = 1065,
};
constexpr int kSetDeleteCommand = 32775;
constexpr size_t kPasswordMaxBytes = SecurityProfile::kPasswordBytes - 1;

// The dialog template: 221 x 306 dialog units in "MS Shell Dlg" 8.
const DialogTemplate& SettingsDialogTemplate();

// The phone id as the list shows it: bytes 4 to 7, then 0 to 3, each read as a little-endian
// 32-bit number, "%.2x%.2x".
std::u16string PhoneIdText(const PhoneId& id);

struct SettingsDialogPorts {
    SecurityProfile& profile;
    SettingsStorePort& settings;
    MessageBoxPort& messages;
    const PasswordCodec& codec;
};

class SettingsDialogModel : public SettingsDialogContent {
public:
    // Takes the profile's state (OnInitDialog): the allow list's working copy, the texts, the
    // buttons, the password, the autostart value, the masking and the rules.
    SettingsDialogModel(const SettingsDialogPorts& ports, const LanguageFile& language);

    const DialogTemplate& Template() const override { return SettingsDialogTemplate(); }
    std::u16string Caption() const override;
    DialogControlState State(int id) const override;
    void OnClicked(int id) override;
    std::u16string PasswordText() const override { return password_; }
    bool PasswordMasked() const override { return !Checked(kSetShowCharacters); }
    std::u16string OnPasswordEdited(const std::u16string& text) override;
    std::vector<ListColumn> Columns() const override;
    std::vector<ListRow> Rows() const override;
    std::u16string DeleteItemText() const override;
    bool DeleteEnabled(const std::vector<size_t>& selected_rows) const override;
    void DeleteRows(const std::vector<size_t>& selected_rows) override;
    // Stores the fields and saves the profile; refuses (a message, nothing stored, the
    // dialog stays) a password that the profile's encoding cannot hold.
    bool OnOk() override;

    bool Checked(int id) const;
    bool Enabled(int id) const;
    const std::vector<AllowListRecord>& WorkingAllowList() const { return allow_list_; }

private:
    std::u16string Text(std::u16string_view key) const;
    void Check(int id, bool checked);
    void ApplyDependencyRules();
    void RestoreDefaults();

    SettingsDialogPorts ports_;
    const LanguageFile& language_;
    std::map<int, DialogControlState> states_;
    std::u16string password_;
    std::vector<AllowListRecord> allow_list_;
};

}  // namespace quivan
