// Every key the host looks a language text up by, with the smallest capacity any caller
// uses for it: a text must be shorter than that to be shown.
#pragma once

#include <cstddef>
#include <iterator>
#include <string_view>

namespace quivan {

// One row of the table below. The key is a view, so it must refer to text that outlives the row,
// as the string literals here do.
struct LanguageKey {
    std::u16string_view key;
    // An exclusive limit in characters: with 32 the longest text that can be shown has 31, with
    // 256 it has 255.
    size_t capacity;
};

// A key used in several places has a single row, which must carry the smallest capacity among
// them. IDS_POPUP_ABOUT stands with the main window but has 32 because the tray menu shows it too.
// Raising such a number would let a text through that one of the callers cannot show. Most rows
// use 256; the exceptions are 32 for the tray items and IDS_DELETE, and 512 for IDS_X360CE_HELP.
// Keys are lookup names, so their spelling must stay exactly as the callers write it.
inline constexpr LanguageKey kLanguageKeys[] = {
    // Main window.
    {u"IDS_BUTTON_CLOSE", 256},
    {u"IDS_SERVER_TITLE", 256},
    {u"IDS_SERVER_NAME", 256},
    {u"IDS_SERVER_OS", 256},
    {u"IDS_SERVER_BTHINFO", 256},
    {u"IDS_NOTSUPPORT", 256},
    {u"IDS_CLIENT_TITLE", 256},
    {u"IDS_CLIENT_NAME", 256},
    {u"IDS_CLIENT_CLIENTVER", 256},
    {u"IDS_CLIENT_OS", 256},
    {u"IDS_CLIENT_ADDR", 256},
    {u"IDS_NOTCONNECTED", 256},
    {u"IDS_BUTTON_INSTALLCLIENT", 256},
    {u"IDS_BUTTON_INSTALLCLIENT_WIFI", 256},
    {u"IDS_LINK_TESTMODE_SWITCH_TURNON", 256},
    {u"IDS_LINK_TESTMODE_SWITCH_TURNOFF", 256},
    {u"IDS_SETTING_TITLE", 256},
    {u"IDS_POPUP_ABOUT", 32},  // also a tray-menu item
    {u"IDS_X360CE", 256},
    {u"IDS_HELP", 256},
    {u"IDS_X360CE_HELP", 512},
    // Tray menu.
    {u"IDS_POPUP_QUIT", 32},
    {u"ID_POPUP_OPEN", 32},
    // About box.
    {u"IDS_ABOUT_VERSION", 256},
    {u"IDS_ABOUT_VERSIONFOR", 256},
    {u"IDS_ABOUT_MOREINFO", 256},
    {u"IDS_ABOUT_MAIL", 256},
    {u"IDS_ABOUT_WEIBO", 256},
    // Test-mode popups.
    {u"IDS_POPUP_TITLE_WARN", 256},
    {u"IDS_POPUP_MSG_TESTTURNOFF_WARNING", 256},
    {u"IDS_POPUP_TITLE_NORMAL", 256},
    {u"IDS_POPUP_TURNOFF_SUCC", 256},
    {u"IDS_POPUP_TURNON_SUCC", 256},
    {u"IDS_POPUP_BTN_OK", 256},
    {u"IDS_POPUP_BTN_CANCEL", 256},
    // Update prompt.
    {u"IDS_UPDATE_IFUPDATE", 256},
    // Settings dialog.
    {u"IDS_SETTING_AUTOSTARTUP", 256},
    {u"IDS_RESTOREDEFAULT", 256},
    {u"IDS_SECURITY", 256},
    {u"IDS_ALLOWANY", 256},
    {u"IDS_CONNDITIONALCONNECT", 256},
    {u"IDS_NEEDCONFIRM", 256},
    {u"IDS_NEEDPSW", 256},
    {u"IDS_PSW", 256},
    {u"IDS_SHOWCHARACTERS", 256},
    {u"IDS_ENABLEALLOWLIST", 256},
    {u"IDS_BLOCKANYCONNECTION", 256},
    {u"IDS_DISCOVERY", 256},
    {u"IDS_DISCOVERYITEM_ALL", 256},
    {u"IDS_DISCOVERYITEM_ONLYALLOWLIST", 256},
    {u"IDS_DISCOVERYITEM_INSIVIBLE", 256},
    {u"IDS_STARTUP", 256},
    {u"IDS_ALLOWLIST_NAME", 256},
    {u"IDS_ALLOWLIST_ID", 256},
    {u"IDS_NEEDCONFIRM_ENABLEALLOWLIST", 256},
    {u"IDS_NEEDPSW_ENABLEALLOWLIST", 256},
    {u"IDS_BLOCKANYCONNECTION_ENABLEALLOWLIST", 256},
    {u"IDS_DELETE", 32},
    // Connection confirmation.
    {u"IDS_CONNECTIONCONFIRM_TITLE", 256},
    {u"IDS_CONNECTIONCONFIRM_MSG", 256},
    {u"IDS_CONFIRM_YES", 256},
    {u"IDS_CONFIRM_NO", 256},
    {u"IDS_CONFIRM_ADDTOALLOWLIST_TITLE", 256},
    {u"IDS_CONFIRM_ADDTOALLOWLIST_MSG1", 256},
    {u"IDS_CONFIRM_ADDTOALLOWLIST_MSG2", 256},
    // Client installation dialogs.
    {u"IDS_INSTALLCLIENT_TITLE", 256},
    {u"IDS_INSTALLCLIENT_ADB_MISSING", 256},
    {u"IDS_INSTALLCLIENT_ADB_USED", 256},
    {u"IDS_INSTALLCLIENT_PACKAGE_MISSING", 256},
    {u"IDS_INSTALLCLIENT_SERVER_RUNNING", 256},
    {u"IDS_INSTALL_WIFI_INFO", 256},
};

// Taken from the array itself, so it follows the table without being kept by hand.
inline constexpr size_t kLanguageKeyCount = std::size(kLanguageKeys);
// Stops the build when a row is added or dropped until the number is changed on purpose, which
// catches a row lost in an edit. It checks the count alone: swapping one key for another, or
// repeating one in place of another, still gives 71 and passes.
static_assert(kLanguageKeyCount == 71);

}  // namespace quivan
