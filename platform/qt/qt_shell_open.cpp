/*
 * Hands web and mail addresses and local folders to the desktop's default handlers; a refusal or
 * failure is only logged, so the caller does not learn of it.
 */
#include "platform/qt/qt_shell_open.h"

#include <QDesktopServices>
#include <QUrl>

#include "base/log.h"
#include "base/utf16.h"

namespace quivan {

void QtShellOpen::OpenAddress(const std::u16string& address) {
    const QUrl url(QString::fromUtf16(address.data(), static_cast<qsizetype>(address.size())));
    const QString scheme = url.scheme();
    // Only addresses of the web and of mail are opened from here.
    if (!url.isValid() || (scheme != "http" && scheme != "https" && scheme != "mailto")) {
        Log("open: %s is not a web or mail address; not opened", Utf16ToUtf8(address).c_str());
        return;
    }
    if (!QDesktopServices::openUrl(url))
        Log("open: %s failed", Utf16ToUtf8(address).c_str());
}

void QtShellOpen::OpenFolder(const std::filesystem::path& folder) {
    const QUrl url = QUrl::fromLocalFile(QString::fromStdString(folder.string()));
    if (!QDesktopServices::openUrl(url))
        Log("open: folder %s failed", folder.string().c_str());
}

}  // namespace quivan
