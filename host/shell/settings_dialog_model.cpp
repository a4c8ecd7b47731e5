/*
 * Keeps the settings dialog's working state from opening until OK: the control states by id, the
 * password text and a copy of the allow list. The constructor fills them from the profile and the
 * autostart setting, and clicks, edits and row deletions then change these copies alone. After a
 * click or a restore, ApplyDependencyRules derives the enabled states and the changing labels from
 * the check marks. OnOk is where the profile's setters are called, so dropping the model without
 * it acts as Cancel. The ports and the language file are held by reference and must outlive the
 * model.
 */
#include "host/shell/settings_dialog_model.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <set>

#include "base/log.h"
#include "base/utf16.h"

#ifndef QUIVAN_DEFAULT_PASSWORD
#error "QUIVAN_DEFAULT_PASSWORD must be set by the build"
#endif

namespace quivan {

namespace {

constexpr char kDefaultPassword[] = QUIVAN_DEFAULT_PASSWORD;
constexpr size_t kDeleteTextCapacity = 32;
constexpr size_t kPasswordMaxCharacters = 16;
constexpr int kNameColumnPixels = 120;
constexpr int kIdColumnPixels = 130;
constexpr char16_t kPasswordNotStorable[] =
    u"The password has characters that cannot be stored. Nothing was saved.";

using Group = std::array<int, 3>;
constexpr Group kAccessGroup = {kSetAllowAny, kSetConditional, kSetBlockAll};
// This group has two radios; the 0 fills the array, and OnClicked skips it because id 0 is the
// template's unnamed frame, not a button.
constexpr Group kConditionGroup = {kSetNeedConfirm, kSetNeedPassword, 0};
constexpr Group kDiscoveryGroup = {kSetDiscoveryAll, kSetDiscoveryAllowListOnly,
                                   kSetDiscoveryInvisible};

// Groups go by id because the template does not keep the access radios together: kSetBlockAll
// comes after the condition radios and the allow list. Null means the control belongs to no group.
const Group* RadioGroupOf(int id) {
    for (const Group* group : {&kAccessGroup, &kConditionGroup, &kDiscoveryGroup}) {
        if (std::find(group->begin(), group->end(), id) != group->end())
            return group;
    }
    return nullptr;
}

// The fixed texts by control; the three that change with the allow list are set by the rules.
struct FixedText {
    int id;
    std::u16string_view key;
};
constexpr FixedText kFixedTexts[] = {
    {kSetSecurityGroup, u"IDS_SECURITY"},
    {kSetAllowAny, u"IDS_ALLOWANY"},
    {kSetConditional, u"IDS_CONNDITIONALCONNECT"},
    {kSetPasswordLabel, u"IDS_PSW"},
    {kSetShowCharacters, u"IDS_SHOWCHARACTERS"},
    {kSetAllowListEnabled, u"IDS_ENABLEALLOWLIST"},
    {kSetDiscoveryGroup, u"IDS_DISCOVERY"},
    {kSetDiscoveryAll, u"IDS_DISCOVERYITEM_ALL"},
    {kSetDiscoveryAllowListOnly, u"IDS_DISCOVERYITEM_ONLYALLOWLIST"},
    {kSetDiscoveryInvisible, u"IDS_DISCOVERYITEM_INSIVIBLE"},
    {kSetStartupGroup, u"IDS_STARTUP"},
    {kSetAutoStartup, u"IDS_SETTING_AUTOSTARTUP"},
    {kSetRestoreDefaults, u"IDS_RESTOREDEFAULT"},
    {kSetOk, u"IDS_POPUP_BTN_OK"},
    {kSetCancel, u"IDS_POPUP_BTN_CANCEL"},
};

// The buttons whose state is a profile flag, in the order OK stores them.
struct FlagButton {
    int id;
    SecurityProfile::Flag flag;
};
constexpr FlagButton kFlagButtons[] = {
    {kSetAllowAny, SecurityProfile::kAllowAny},
    {kSetConditional, SecurityProfile::kConditional},
    {kSetNeedConfirm, SecurityProfile::kNeedConfirm},
    {kSetNeedPassword, SecurityProfile::kNeedPassword},
    {kSetShowCharacters, SecurityProfile::kShowPassword},
    {kSetAllowListEnabled, SecurityProfile::kAllowListEnabled},
    {kSetBlockAll, SecurityProfile::kBlockAll},
    {kSetDiscoveryAll, SecurityProfile::kDiscoveryAll},
    {kSetDiscoveryAllowListOnly, SecurityProfile::kDiscoveryAllowListOnly},
    {kSetDiscoveryInvisible, SecurityProfile::kDiscoveryInvisible},
};

// Each byte is widened to unsigned before the shift, so a top byte of 0x80 or more does not land
// in the sign bit of an int. Needs at + 3 to be inside the id.
uint32_t ReadLe32(const PhoneId& id, size_t at) {
    return static_cast<uint32_t>(id[at]) | static_cast<uint32_t>(id[at + 1]) << 8 |
           static_cast<uint32_t>(id[at + 2]) << 16 | static_cast<uint32_t>(id[at + 3]) << 24;
}

// The name ends at the first pair of zero bytes or at the end of the field, so a name that fills
// it needs no terminator. Both bytes must be zero: a Latin letter such as "a" is stored as 61 00.
std::u16string NameOf(const AllowListRecord& record) {
    size_t length = 0;
    while (length + 1 < record.name.size() &&
           (record.name[length] != 0 || record.name[length + 1] != 0))
        length += 2;
    return Utf16LeBytesToString(record.name.data(), length);
}

// The number of bytes the text takes in the profile's encoding; a character without an
// encoding counts one byte (OK refuses it later).
size_t EncodedBytes(const PasswordCodec& codec, std::u16string_view text) {
    size_t bytes = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // A surrogate pair is encoded as one character, because its halves have no encoding alone:
        // U+1F600 counts 4 bytes in UTF-8, not 1 + 1.
        size_t units = 1;
        if (text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size() &&
            text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
            units = 2;
        const auto encoded = codec.Encode(std::u16string(text.substr(i, units)));
        bytes += encoded ? encoded->size() : 1;
        i += units - 1;
    }
    return bytes;
}

}  // namespace

const DialogTemplate& SettingsDialogTemplate() {
    using K = DialogItemKind;
    // Built on the first call and kept, so the returned reference stays valid. The item with id 0
    // is a frame from y 34 to 107 around the condition radios and the password controls.
    static const DialogTemplate kTemplate{
        221,
        306,
        u"MS Shell Dlg",
        8,
        {
            {kSetSecurityGroup, K::kGroupBox, 7, 7, 207, 185},
            {kSetAllowAny, K::kRadioButton, 19, 22, 175, 10, true},
            {kSetConditional, K::kRadioButton, 19, 33, 88, 10},
            {0, K::kGroupBox, 16, 34, 191, 73},
            {kSetNeedConfirm, K::kRadioButton, 28, 45, 162, 10, true},
            {kSetNeedPassword, K::kRadioButton, 28, 59, 171, 17},
            {kSetPasswordLabel, K::kStaticText, 38, 79, 34, 8},
            {kSetPassword, K::kPasswordEdit, 76, 77, 106, 14},
            {kSetShowCharacters, K::kCheckBox, 76, 94, 74, 12},
            {kSetAllowListEnabled, K::kCheckBox, 19, 109, 123, 10},
            {kSetAllowList, K::kListView, 16, 120, 191, 53},
            {kSetBlockAll, K::kRadioButton, 19, 177, 195, 10},
            {kSetDiscoveryGroup, K::kGroupBox, 7, 195, 207, 49},
            {kSetDiscoveryAll, K::kRadioButton, 19, 206, 171, 10, true},
            {kSetDiscoveryAllowListOnly, K::kRadioButton, 19, 219, 171, 10},
            {kSetDiscoveryInvisible, K::kRadioButton, 19, 233, 171, 10},
            {kSetStartupGroup, K::kGroupBox, 7, 247, 207, 32},
            {kSetAutoStartup, K::kCheckBox, 19, 258, 181, 12},
            {kSetRestoreDefaults, K::kPushButton, 29, 281, 68, 14},
            {kSetOk, K::kDefaultPushButton, 100, 281, 50, 14},
            {kSetCancel, K::kPushButton, 153, 281, 50, 14},
        }};
    return kTemplate;
}

std::u16string PhoneIdText(const PhoneId& id) {
    char text[24];
    // The precision is a minimum, not a width: 0x0F prints as "0f" but 0x01020304 as "1020304",
    // without padding to eight digits. Two numbers need at most 16 digits and the terminator,
    // which fits the buffer.
    std::snprintf(text, sizeof text, "%.2x%.2x", ReadLe32(id, 4), ReadLe32(id, 0));
    return Utf8ToUtf16(text);
}

SettingsDialogModel::SettingsDialogModel(const SettingsDialogPorts& ports,
                                         const LanguageFile& language)
    : ports_(ports), language_(language) {
    allow_list_ = ports_.profile.AllowList();
    for (const DialogItem& item : SettingsDialogTemplate().items) {
        if (item.id != 0)
            states_[item.id] = {};
    }
    for (const FixedText& fixed : kFixedTexts)
        states_[fixed.id].text = Text(fixed.key);
    for (const FlagButton& button : kFlagButtons)
        Check(button.id, ports_.profile.IsSet(button.flag));
    password_ = ports_.codec.Decode(ports_.profile.Password()).substr(0, kPasswordMaxCharacters);
    Check(kSetAutoStartup, ports_.settings.ReadAutoStartup() != 0);
    // Comes after the check marks, which the rules read; it also supplies the three texts that
    // kFixedTexts leaves out.
    ApplyDependencyRules();
}

std::u16string SettingsDialogModel::Text(std::u16string_view key) const {
    return language_.LangText(key);
}

std::u16string SettingsDialogModel::Caption() const {
    return Text(u"IDS_SETTING_TITLE");
}

DialogControlState SettingsDialogModel::State(int id) const {
    auto found = states_.find(id);
    return found == states_.end() ? DialogControlState{} : found->second;
}

bool SettingsDialogModel::Checked(int id) const {
    return State(id).checked;
}

bool SettingsDialogModel::Enabled(int id) const {
    return State(id).enabled;
}

void SettingsDialogModel::Check(int id, bool checked) {
    states_[id].checked = checked;
}

void SettingsDialogModel::OnClicked(int id) {
    // A disabled control ignores clicks, so a condition radio can be chosen only while the rules
    // have it enabled.
    if (!Enabled(id))
        return;
    if (const Group* group = RadioGroupOf(id)) {
        for (int member : *group) {
            if (member != 0)
                Check(member, member == id);
        }
    } else if (id == kSetShowCharacters || id == kSetAllowListEnabled || id == kSetAutoStartup) {
        Check(id, !Checked(id));
    } else if (id == kSetRestoreDefaults) {
        RestoreDefaults();
        return;
    } else {
        return;
    }
    ApplyDependencyRules();
}

// Changes texts and enabled states but no check marks, so a condition chosen under kSetConditional
// is still there after a detour through kSetAllowAny. The order matters: the password controls
// first follow kSetNeedPassword, then kSetAllowAny or kSetBlockAll overrides that. With
// kSetConditional the first result stands, so the edit is enabled only if the password radio is
// checked as well.
void SettingsDialogModel::ApplyDependencyRules() {
    const bool allow_list = Checked(kSetAllowListEnabled);
    states_[kSetNeedConfirm].text =
        Text(allow_list ? u"IDS_NEEDCONFIRM_ENABLEALLOWLIST" : u"IDS_NEEDCONFIRM");
    states_[kSetNeedPassword].text =
        Text(allow_list ? u"IDS_NEEDPSW_ENABLEALLOWLIST" : u"IDS_NEEDPSW");
    states_[kSetBlockAll].text =
        Text(allow_list ? u"IDS_BLOCKANYCONNECTION_ENABLEALLOWLIST" : u"IDS_BLOCKANYCONNECTION");

    auto enable = [this](std::initializer_list<int> ids, bool enabled) {
        for (int id : ids)
            states_[id].enabled = enabled;
    };
    enable({kSetPassword, kSetShowCharacters}, Checked(kSetNeedPassword));
    if (Checked(kSetAllowAny)) {
        enable({kSetNeedConfirm, kSetNeedPassword, kSetPassword, kSetShowCharacters,
                kSetAllowListEnabled},
               false);
    }
    if (Checked(kSetConditional))
        enable({kSetNeedConfirm, kSetNeedPassword, kSetAllowListEnabled}, true);
    if (Checked(kSetBlockAll)) {
        enable({kSetNeedConfirm, kSetNeedPassword, kSetPassword, kSetShowCharacters}, false);
        enable({kSetAllowListEnabled}, true);
    }
}

void SettingsDialogModel::RestoreDefaults() {
    // Sets the marks directly rather than through OnClicked, which would ignore controls that are
    // disabled at the moment. The working allow list is left as it is.
    for (int id :
         {kSetAllowAny, kSetNeedConfirm, kSetAllowListEnabled, kSetDiscoveryAll, kSetAutoStartup})
        Check(id, true);
    for (int id : {kSetConditional, kSetNeedPassword, kSetShowCharacters, kSetBlockAll,
                   kSetDiscoveryAllowListOnly, kSetDiscoveryInvisible})
        Check(id, false);
    password_ = ports_.codec.Decode(kDefaultPassword);
    ApplyDependencyRules();
}

std::u16string SettingsDialogModel::OnPasswordEdited(const std::u16string& text) {
    // Keep the longest start of the text that the profile's field holds whole.
    std::u16string kept = text.substr(0, kPasswordMaxCharacters);
    // Drops characters from the end until the bytes fit. When the low half of a pair goes, its
    // high half must follow: 13 ASCII characters and U+1F600 take 17 UTF-8 bytes, so with a limit
    // of 16 both halves go and 13 characters remain.
    while (!kept.empty() && EncodedBytes(ports_.codec, kept) > kPasswordMaxBytes) {
        kept.pop_back();
        if (!kept.empty() && kept.back() >= 0xD800 && kept.back() <= 0xDBFF)
            kept.pop_back();
    }
    password_ = kept;
    return password_;
}

std::vector<ListColumn> SettingsDialogModel::Columns() const {
    return {{Text(u"IDS_ALLOWLIST_NAME"), kNameColumnPixels},
            {Text(u"IDS_ALLOWLIST_ID"), kIdColumnPixels}};
}

std::vector<ListRow> SettingsDialogModel::Rows() const {
    std::vector<ListRow> rows;
    rows.reserve(allow_list_.size());
    for (const AllowListRecord& record : allow_list_)
        rows.push_back({NameOf(record), PhoneIdText(record.id)});
    return rows;
}

std::u16string SettingsDialogModel::DeleteItemText() const {
    return language_.LangText(u"IDS_DELETE", kDeleteTextCapacity);
}

bool SettingsDialogModel::DeleteEnabled(const std::vector<size_t>& selected_rows) const {
    return std::any_of(selected_rows.begin(), selected_rows.end(),
                       [this](size_t row) { return row < allow_list_.size(); });
}

void SettingsDialogModel::DeleteRows(const std::vector<size_t>& selected_rows) {
    // Row numbers are indexes into allow_list_, in the order Rows gives them. The set makes order
    // and duplicates harmless, and numbers past the end match nothing. Later rows move up, so a
    // selection made before the call no longer fits.
    const std::set<size_t> selected(selected_rows.begin(), selected_rows.end());
    std::vector<AllowListRecord> kept;
    for (size_t row = 0; row < allow_list_.size(); ++row) {
        if (!selected.count(row))
            kept.push_back(allow_list_[row]);
    }
    allow_list_ = std::move(kept);
}

bool SettingsDialogModel::OnOk() {
    // The password is encoded and measured before the first setter runs; a refusal further down
    // would leave the profile half changed.
    const auto encoded = ports_.codec.Encode(password_);
    if (!encoded || encoded->size() > kPasswordMaxBytes) {
        ports_.messages.ShowMessage(kPasswordNotStorable, MessageIcon::kWarning);
        return false;
    }
    for (const FlagButton& button : kFlagButtons)
        ports_.profile.SetFlag(button.flag, Checked(button.id) ? 1 : 0);
    ports_.profile.SetPassword(*encoded);
    ports_.profile.SetAllowList(allow_list_);
    ports_.profile.SaveProfile();  // shows "Save profile failed!" itself
    // A failed autostart write is only logged and does not keep the dialog open, as the profile's
    // fields are already set by now.
    if (!ports_.settings.WriteAutoStartup(Checked(kSetAutoStartup) ? 1 : 0))
        Log("settings: the autostart setting could not be stored");
    Log("settings: stored");
    return true;
}

}  // namespace quivan
