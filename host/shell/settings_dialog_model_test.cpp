// The settings dialog's rules over a real profile file and the built English texts.
#include "host/shell/settings_dialog_model.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>

#include "base/utf16.h"
#include "platform/fake/fake_message_box.h"
#include "platform/fake/fake_settings_store.h"
#include "testing/machine_needs.h"
#include "testing/temp_folder.h"

namespace quivan {
namespace {

// UTF-8 as the profile's encoding, whatever locale the test runs in.
class Utf8Codec : public PasswordCodec {
public:
    // Rejects a surrogate half without its partner before converting, so the refusal does not
    // depend on how Utf16ToUtf8 treats one. A valid pair is stepped over whole, which means a low
    // half met by the loop is always a stray one.
    std::optional<std::string> Encode(const std::u16string& text) const override {
        for (size_t i = 0; i < text.size(); ++i) {
            const bool high = text[i] >= 0xD800 && text[i] <= 0xDBFF;
            const bool low = text[i] >= 0xDC00 && text[i] <= 0xDFFF;
            if (low ||
                (high && (i + 1 == text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF)))
                return std::nullopt;
            if (high)
                ++i;
        }
        return Utf16ToUtf8(text);
    }
    std::u16string Decode(const std::string& bytes) const override { return Utf8ToUtf16(bytes); }
};

// Writes the name as little-endian UTF-16, the layout NameOf reads. There is no length check: the
// name must take no more than half as many characters as the field has bytes. The first id byte
// tells the records apart.
AllowListRecord Record(uint8_t first_byte, std::u16string_view name) {
    AllowListRecord record;
    record.id = {first_byte, 0, 0, 0, 0, 0, 0, 0};
    for (size_t i = 0; i < name.size(); ++i) {
        record.name[2 * i] = static_cast<uint8_t>(name[i] & 0xFF);
        record.name[2 * i + 1] = static_cast<uint8_t>(name[i] >> 8);
    }
    return record;
}

class SettingsDialogModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // 0x0409 is the language id of US English, which the literal texts in the tests depend on.
        // If loading fails, the test body does not run, so it never meets an empty profile_.
        ASSERT_TRUE(language_.LoadLanguageFile(QUIVAN_BIN_DIR, 0x0409, messages_));
        profile_.emplace(dir_ / "profile", messages_);
    }
    SettingsDialogModel Open() {
        return SettingsDialogModel({*profile_, settings_, messages_, codec_}, language_);
    }
    // Reads the file back through a second profile object, so the tests compare what was saved and
    // not what profile_ holds in memory.
    std::vector<uint8_t> FileBytes() {
        SecurityProfile loaded(dir_ / "profile", messages_);
        loaded.LoadProfile();
        return loaded.Serialize();
    }

    FakeMessageBox messages_;
    LanguageFile language_;
    FakeSettingsStore settings_;
    Utf8Codec codec_;
    testing::TempFolder folder_{"quivan-settings-model"};
    // Has to stand after folder_, since members are initialised in the order of declaration.
    const std::filesystem::path dir_ = folder_.Path();
    std::optional<SecurityProfile> profile_;
};

// The "allow any" and "block all" rows have the password radio checked on purpose: that alone
// would enable the edit, so they show that the access choice overrides it. The two differ in the
// allow list box, which stays usable when everything else is blocked.
TEST_F(SettingsDialogModelTest, DependencyRulesTable) {
    struct Case {
        const char* what;
        int access;  // the access radio clicked
        bool need_password;
        // Enabled states of 1046, 1049, 1038, 1053, 1056.
        bool confirm, password_radio, edit, show, allow_list;
    } cases[] = {
        {"allow any", kSetAllowAny, true, false, false, false, false, false},
        {"conditional, confirm", kSetConditional, false, true, true, false, false, true},
        {"conditional, password", kSetConditional, true, true, true, true, true, true},
        {"block all", kSetBlockAll, true, false, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SettingsDialogModel model = Open();
        // The condition radios react only while kSetConditional is checked, so it is clicked
        // first, whatever access the case ends with.
        model.OnClicked(kSetConditional);
        model.OnClicked(c.need_password ? kSetNeedPassword : kSetNeedConfirm);
        model.OnClicked(c.access);
        EXPECT_TRUE(model.Checked(c.access));
        for (int other : {kSetAllowAny, kSetConditional, kSetBlockAll}) {
            if (other != c.access) {
                EXPECT_FALSE(model.Checked(other)) << other;
            }
        }
        EXPECT_EQ(model.Enabled(kSetNeedConfirm), c.confirm);
        EXPECT_EQ(model.Enabled(kSetNeedPassword), c.password_radio);
        EXPECT_EQ(model.Enabled(kSetPassword), c.edit);
        EXPECT_EQ(model.Enabled(kSetShowCharacters), c.show);
        EXPECT_EQ(model.Enabled(kSetAllowListEnabled), c.allow_list);
    }
}

// Starts in conditional mode because "allow any" disables the allow list box and the clicks would
// be ignored. The second click shows that the texts also change back, while the text of
// kSetAllowAny is a fixed one.
TEST_F(SettingsDialogModelTest, AllowListBoxSwapsTheThreeTexts) {
    profile_->SetFlag(SecurityProfile::kAllowAny, 0);
    profile_->SetFlag(SecurityProfile::kConditional, 1);
    profile_->SetFlag(SecurityProfile::kAllowListEnabled, 0);
    SettingsDialogModel model = Open();
    EXPECT_EQ(model.State(kSetNeedConfirm).text, u"Are confirmed by me");
    EXPECT_EQ(model.State(kSetNeedPassword).text, u"Give the password");
    EXPECT_EQ(model.State(kSetBlockAll).text, u"Block every connection");
    model.OnClicked(kSetAllowListEnabled);
    EXPECT_EQ(model.State(kSetNeedConfirm).text, u"Are in the allow list, or are confirmed by me");
    EXPECT_EQ(model.State(kSetNeedPassword).text, u"Are in the allow list, or give the password");
    EXPECT_EQ(model.State(kSetBlockAll).text, u"Block every phone that is not in the allow list");
    model.OnClicked(kSetAllowListEnabled);
    EXPECT_EQ(model.State(kSetNeedConfirm).text, u"Are confirmed by me");
    EXPECT_EQ(model.State(kSetAllowAny).text, u"Allow any phone to connect");
    EXPECT_EQ(model.Caption(), u"Settings");
}

// The access choice, discovery, masking and autostart begin opposite to the defaults, so each of
// them visibly changes on restore.
TEST_F(SettingsDialogModelTest, RestoreDefaultsThenCancelLeavesTheProfileUnchanged) {
    profile_->SetFlag(SecurityProfile::kAllowAny, 0);
    profile_->SetFlag(SecurityProfile::kBlockAll, 1);
    profile_->SetFlag(SecurityProfile::kShowPassword, 1);
    profile_->SetFlag(SecurityProfile::kDiscoveryAll, 0);
    profile_->SetFlag(SecurityProfile::kDiscoveryInvisible, 1);
    profile_->SetPassword("secret");
    profile_->SetAllowList({Record(1, u"a")});
    ASSERT_TRUE(profile_->SaveProfile());
    settings_.value = 0;
    const std::vector<uint8_t> before = profile_->Serialize();
    {
        SettingsDialogModel model = Open();
        EXPECT_EQ(model.PasswordText(), u"secret");
        EXPECT_FALSE(model.PasswordMasked());
        EXPECT_FALSE(model.Checked(kSetAutoStartup));
        model.OnClicked(kSetRestoreDefaults);
        EXPECT_TRUE(model.Checked(kSetAllowAny));
        EXPECT_FALSE(model.Checked(kSetBlockAll));
        EXPECT_TRUE(model.Checked(kSetNeedConfirm));
        EXPECT_TRUE(model.Checked(kSetAllowListEnabled));
        EXPECT_TRUE(model.Checked(kSetDiscoveryAll));
        EXPECT_FALSE(model.Checked(kSetDiscoveryInvisible));
        EXPECT_TRUE(model.Checked(kSetAutoStartup));
        EXPECT_TRUE(model.PasswordMasked());
        EXPECT_EQ(model.PasswordText(), Utf8ToUtf16(QUIVAN_DEFAULT_PASSWORD));
        EXPECT_EQ(model.Rows().size(), 1u);  // the allow list is not restored
        // Cancel: the model goes without OK.
    }
    // Cancel must leave three places alone: the profile in memory, its file and the autostart
    // setting.
    EXPECT_EQ(profile_->Serialize(), before);
    EXPECT_EQ(FileBytes(), before);
    EXPECT_EQ(settings_.value, 0u);
    EXPECT_EQ(settings_.writes, 0);
}

// The order of the clicks counts: kSetConditional enables the password radio, and that enables the
// show characters box. Clicked the other way round, the later controls would still be disabled and
// ignore the click.
TEST_F(SettingsDialogModelTest, OkStoresEveryFieldSavesTheFileAndTheAutostart) {
    profile_->SetAllowList({Record(1, u"one"), Record(2, u"two")});
    SettingsDialogModel model = Open();
    EXPECT_TRUE(model.Checked(kSetAutoStartup));  // first read creates it with 1
    model.OnClicked(kSetConditional);
    model.OnClicked(kSetNeedPassword);
    model.OnClicked(kSetShowCharacters);
    model.OnClicked(kSetDiscoveryAllowListOnly);
    model.OnClicked(kSetAutoStartup);
    EXPECT_EQ(model.OnPasswordEdited(u"p\u00e4ss"), u"p\u00e4ss");
    model.DeleteRows({0});
    ASSERT_TRUE(model.OnOk());

    const std::vector<uint8_t> bytes = FileBytes();
    EXPECT_EQ(bytes, profile_->Serialize());
    // The five ones are conditional, need password, show password, allow list enabled and
    // discovery by allow list only. The allow list flag is not clicked here; it comes from the new
    // profile's own state.
    const int32_t expected[SecurityProfile::kFlagCount] = {0, 0, 1, 1, 0, 1, 1, 0, 1, 0};
    for (int flag = 0; flag < SecurityProfile::kFlagCount; ++flag)
        EXPECT_EQ(profile_->FlagValue(static_cast<SecurityProfile::Flag>(flag)), expected[flag])
            << flag;
    EXPECT_EQ(profile_->Password(), "p\xc3\xa4ss");
    ASSERT_EQ(profile_->AllowList().size(), 1u);
    EXPECT_EQ(profile_->AllowList()[0].id[0], 2);
    EXPECT_EQ(settings_.value, 0u);
    EXPECT_TRUE(messages_.Messages().empty());
}

// The first pair of cases meets the limit of 16 characters, the others the limit of 16 bytes. Nine
// two-byte characters take 18 bytes, so one goes; twelve ASCII characters and a four-byte one take
// exactly 16 and stay.
TEST_F(SettingsDialogModelTest, PasswordEditKeepsWhatTheSeventeenByteFieldHolds) {
    SettingsDialogModel model = Open();
    struct Case {
        std::u16string typed;
        std::u16string kept;
    } cases[] = {
        {u"0123456789abcdef", u"0123456789abcdef"},
        {u"0123456789abcdefg", u"0123456789abcdef"},
        // Two-byte characters: eight of them fill the field.
        {u"\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4",
         u"\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4"},
        // Three-byte characters: five (15 bytes), not half of a sixth.
        {u"\u4e2d\u4e2d\u4e2d\u4e2d\u4e2d\u4e2d", u"\u4e2d\u4e2d\u4e2d\u4e2d\u4e2d"},
        // A four-byte character is kept or dropped whole.
        {u"0123456789ab\U0001F600", u"0123456789ab\U0001F600"},
        {u"0123456789abc\U0001F600", u"0123456789abc"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(model.OnPasswordEdited(c.typed), c.kept);
        EXPECT_EQ(model.PasswordText(), c.kept);
    }
}

// The profile is saved first so that there is a file to compare. The lone surrogate counts as one
// byte in the edit and is therefore kept; only OnOk refuses it. Block all is clicked so that a
// flag stored too early would show up in the comparison.
TEST_F(SettingsDialogModelTest, UnencodablePasswordIsRefusedAndNothingIsStored) {
    ASSERT_TRUE(profile_->SaveProfile());
    const std::vector<uint8_t> before = profile_->Serialize();
    SettingsDialogModel model = Open();
    model.OnClicked(kSetBlockAll);
    model.OnPasswordEdited(std::u16string(u"ab") + char16_t(0xD800));
    EXPECT_FALSE(model.OnOk());
    EXPECT_EQ(messages_.Messages().size(), 1u);
    EXPECT_EQ(profile_->Serialize(), before);
    EXPECT_EQ(FileBytes(), before);
    EXPECT_EQ(settings_.writes, 0);
}

// The rows are passed in descending order to show that order does not matter: of rows 0 to 3,
// deleting 3 and 1 leaves 0 and 2.
TEST_F(SettingsDialogModelTest, DeletingSelectedRowsRemovesExactlyThose) {
    profile_->SetAllowList(
        {Record(1, u"one"), Record(2, u"two"), Record(3, u"three"), Record(4, u"four")});
    SettingsDialogModel model = Open();
    EXPECT_FALSE(model.DeleteEnabled({}));
    EXPECT_EQ(model.DeleteItemText(), u"Delete");
    EXPECT_TRUE(model.DeleteEnabled({1, 3}));
    model.DeleteRows({3, 1});
    const std::vector<ListRow> rows = model.Rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, u"one");
    EXPECT_EQ(rows[1].name, u"three");
    EXPECT_EQ(profile_->AllowList().size(), 4u);  // only the working copy changed
}

// The last case shows both sides of the two-digit minimum: 0x0F is padded to "0f", while 0x105
// keeps its three digits. Zero in both halves gives "00" twice.
TEST(PhoneIdTextTest, BytesFourToSevenThenZeroToThree) {
    struct Case {
        PhoneId id;
        std::u16string text;
    } cases[] = {
        {{0x1A, 0, 0, 0, 0x2B, 0, 0, 0}, u"2b1a"},
        {{0, 0, 0, 0, 0, 0, 0, 0}, u"0000"},
        {{0x04, 0x03, 0x02, 0x01, 0xEF, 0xBE, 0xAD, 0xDE}, u"deadbeef1020304"},
        {{0x05, 0x01, 0, 0, 0x0F, 0, 0, 0}, u"0f105"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PhoneIdText(c.id), c.text);
}

// setlocale changes the whole process, so the codec follows the locale set at the time of each
// call: the same object is used before and after the switch to "C". Plain ASCII must encode in
// both.
TEST(LocalePasswordCodecTest, UsesTheLocaleEncoding) {
    QUIVAN_NEEDS(std::setlocale(LC_ALL, "C.UTF-8") != nullptr, "the C.UTF-8 locale");
    LocalePasswordCodec codec;
    EXPECT_EQ(codec.Encode(u"a\u00e4\U0001F600"),
              std::optional<std::string>("a\xc3\xa4\xf0\x9f\x98\x80"));
    EXPECT_EQ(codec.Decode("a\xc3\xa4\xf0\x9f\x98\x80"), u"a\u00e4\U0001F600");
    EXPECT_EQ(codec.Encode(std::u16string(1, char16_t(0xDC00))), std::nullopt);
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(codec.Encode(u"abc"), std::optional<std::string>("abc"));
}

}  // namespace
}  // namespace quivan
