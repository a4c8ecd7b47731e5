/*
 * Builds a modal dialog from the content record and blocks until it is dismissed. The link lines
 * open nothing themselves: activating one hands its id and href to the caller's on_link, which
 * decides what happens. Those lines are rich text, so labels and addresses are HTML-escaped before
 * they go in.
 */
#include "platform/qt/qt_about_box.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

namespace quivan {

namespace {

QString ToQString(const std::u16string& text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

QString Link(const QString& target, const QString& shown) {
    // Both values go through one arg() call; with two chained calls an address containing "%2F"
    // would have its "%2" replaced by the shown text.
    return QStringLiteral("<a href=\"%1\">%2</a>")
        .arg(target.toHtmlEscaped(), shown.toHtmlEscaped());
}

}  // namespace

void QtAboutBox::ShowAbout(
    const AboutBoxContent& content,
    const std::function<void(int id, const std::u16string& target)>& on_link) {
    QDialog dialog;
    dialog.setWindowTitle(ToQString(content.caption));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(ToQString(content.version_line)));

    auto add_link_line = [&](int id, const QString& html) {
        auto* label = new QLabel(html);
        label->setTextFormat(Qt::RichText);
        label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        label->setOpenExternalLinks(false);
        // Holding on_link by reference is sound because exec() below keeps this call, and so the
        // reference, alive while links can be activated.
        QObject::connect(
            label, &QLabel::linkActivated, &dialog,
            [id, &on_link](const QString& href) { on_link(id, href.toStdU16String()); });
        layout->addWidget(label);
    };
    const QString site = ToQString(content.site_address);
    const QString mail = ToQString(content.mail_address);
    const QString weibo = ToQString(content.weibo_address);
    const QString twitter = ToQString(content.twitter_address);
    add_link_line(kAboutSiteLink,
                  ToQString(content.site_label).toHtmlEscaped() + " " + Link(site, site));
    // on_link receives the address with the mailto: prefix, while the user sees it without.
    add_link_line(kAboutMailLink, ToQString(content.mail_label).toHtmlEscaped() + " " +
                                      Link("mailto:" + mail, mail));
    add_link_line(kAboutWeiboLink,
                  ToQString(content.weibo_label).toHtmlEscaped() + " " + Link(weibo, weibo));
    add_link_line(kAboutTwitterLink, QStringLiteral("Twitter: %1").arg(Link(twitter, twitter)));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    layout->addWidget(buttons);
    dialog.exec();
}

}  // namespace quivan
