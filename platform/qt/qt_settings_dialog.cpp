/*
 * Builds a modal dialog from a content object's template and keeps the controls in step with that
 * object. The constructor creates each template item at its pixel rectangle, then fills the list
 * and copies the states in. Clicks and edits go to the content first, and the controls then show
 * what it answers, so the settings themselves are not kept here. Refresh does not touch the list's
 * rows; FillList rebuilds them and has to run after rows change.
 */
#include "platform/qt/qt_settings_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <map>

namespace quivan {

namespace {

QString ToQString(const std::u16string& text) {
    // The length is passed along, so a zero inside the text does not cut it short.
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

std::u16string FromQString(const QString& text) {
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                          static_cast<size_t>(text.size()));
}

// Masks the password edit with "*".
class StarMaskStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override {
        if (hint == QStyle::SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }
};

// One for the application, owned by it, so that it outlives every edit that uses it.
QStyle* MaskStyle() {
    // The application deletes the style as its child, and the QPointer then turns null, so a later
    // call builds a new style instead of returning a dangling pointer.
    static QPointer<StarMaskStyle> style;
    if (!style) {
        style = new StarMaskStyle;
        style->setParent(QCoreApplication::instance());
    }
    return style;
}

class SettingsDialogWidget : public QDialog {
public:
    SettingsDialogWidget(SettingsDialogContent& content, QWidget* parent)
        : QDialog(parent), content_(content) {
        const DialogTemplate& layout = content_.Template();
        QFont font = QApplication::font();
        font.setPointSize(layout.font_points);
        setFont(font);
        const QFontMetrics metrics(font);
        setWindowTitle(ToQString(content_.Caption()));
        setFixedSize(DialogUnitsToPixels(metrics, 0, 0, layout.width, layout.height).size());
        for (const DialogItem& item : layout.items)
            Create(item, DialogUnitsToPixels(metrics, item.x, item.y, item.width, item.height));
        // Both calls need the controls made by the loop above: FillList looks for list_, Refresh
        // walks widgets_.
        FillList();
        Refresh();
    }

private:
    void Create(const DialogItem& item, const QRect& rect) {
        QWidget* widget = nullptr;
        const int id = item.id;
        switch (item.kind) {
            case DialogItemKind::kGroupBox: {
                auto* box = new QGroupBox(this);
                // At the bottom of the stack the box does not cover sibling controls inside its
                // frame, even those the template lists before it.
                box->lower();
                widget = box;
                break;
            }
            case DialogItemKind::kRadioButton:
            case DialogItemKind::kCheckBox: {
                QAbstractButton* button =
                    item.kind == DialogItemKind::kRadioButton
                        ? static_cast<QAbstractButton*>(new QRadioButton(this))
                        : new QCheckBox(this);
                // The content decides what is checked; the button only reports the click.
                button->setAutoExclusive(false);
                connect(button, &QAbstractButton::clicked, this, [this, id] {
                    content_.OnClicked(id);
                    Refresh();
                });
                widget = button;
                break;
            }
            case DialogItemKind::kStaticText:
                widget = new QLabel(this);
                break;
            case DialogItemKind::kPasswordEdit: {
                password_ = new QLineEdit(this);
                password_->setStyle(MaskStyle());
                connect(password_, &QLineEdit::textEdited, this, [this](const QString& text) {
                    // The content may alter the typed text. Its answer is written back only when
                    // it differs, which otherwise leaves the cursor where it is. setText does not
                    // emit textEdited, so this handler is not entered again.
                    const QString kept = ToQString(content_.OnPasswordEdited(FromQString(text)));
                    if (kept != text)
                        password_->setText(kept);
                });
                widget = password_;
                break;
            }
            case DialogItemKind::kListView: {
                list_ = new QTreeWidget(this);
                list_->setRootIsDecorated(false);
                list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
                list_->setSelectionBehavior(QAbstractItemView::SelectRows);
                list_->setContextMenuPolicy(Qt::CustomContextMenu);
                const std::vector<ListColumn> columns = content_.Columns();
                list_->setColumnCount(static_cast<int>(columns.size()));
                QStringList titles;
                for (const ListColumn& column : columns)
                    titles << ToQString(column.title);
                list_->setHeaderLabels(titles);
                list_->header()->setDefaultAlignment(Qt::AlignCenter);
                for (size_t i = 0; i < columns.size(); ++i)
                    list_->setColumnWidth(static_cast<int>(i), columns[i].width_pixels);
                connect(list_, &QWidget::customContextMenuRequested, this,
                        [this](const QPoint&) { ShowListMenu(); });
                widget = list_;
                break;
            }
            case DialogItemKind::kPushButton:
            case DialogItemKind::kDefaultPushButton: {
                auto* button = new QPushButton(this);
                // Push buttons in a QDialog are auto-default, and one with the focus would take
                // over the Enter key. Turned off, Enter stays with the template's default button.
                button->setAutoDefault(false);
                button->setDefault(item.kind == DialogItemKind::kDefaultPushButton);
                connect(button, &QPushButton::clicked, this, [this, id] { OnPush(id); });
                widget = button;
                break;
            }
        }
        widget->setGeometry(rect);
        // Items with id 0 are placed but not recorded, so Refresh does not ask the content for
        // their state. Ids should be unique: a second item with the same id replaces the first in
        // the map.
        if (id != 0) {
            widget->setObjectName(QString::number(id));
            widgets_[id] = widget;
        }
    }

    // Id 1 closes the dialog as accepted, but only if the content agrees in OnOk; otherwise it
    // stays open. Id 2 rejects without telling the content. Other ids are plain clicks, after
    // which the controls are read again.
    void OnPush(int id) {
        if (id == 1) {
            if (content_.OnOk())
                accept();
        } else if (id == 2) {
            reject();
        } else {
            content_.OnClicked(id);
            Refresh();
        }
    }

    // Gives row indexes in ascending order, matching the order of Rows() in FillList: with the
    // first and third rows selected, the result is 0 and 2. It needs list_ to be set.
    std::vector<size_t> SelectedRows() const {
        std::vector<size_t> rows;
        for (int row = 0; row < list_->topLevelItemCount(); ++row) {
            if (list_->topLevelItem(row)->isSelected())
                rows.push_back(static_cast<size_t>(row));
        }
        return rows;
    }

    void ShowListMenu() {
        const std::vector<size_t> selected = SelectedRows();
        QMenu menu(this);
        QAction* remove = menu.addAction(ToQString(content_.DeleteItemText()));
        remove->setEnabled(content_.DeleteEnabled(selected));
        // A dismissed menu returns null, which is not the delete action. The indexes taken before
        // the menu opened are still those of the shown rows; deleting shifts them, so the list is
        // rebuilt at once.
        if (menu.exec(QCursor::pos()) == remove) {
            content_.DeleteRows(selected);
            FillList();
        }
    }

    void FillList() {
        if (!list_)
            return;
        list_->clear();
        for (const ListRow& row : content_.Rows()) {
            auto* item = new QTreeWidgetItem(list_, {ToQString(row.name), ToQString(row.id_text)});
            item->setTextAlignment(0, Qt::AlignCenter);
            item->setTextAlignment(1, Qt::AlignCenter);
        }
    }

    // Reads the state of every recorded control again, because one click may change others, such
    // as the rest of a radio group. setChecked does not emit clicked, so this does not call back
    // into OnClicked.
    void Refresh() {
        for (auto& [id, widget] : widgets_) {
            const DialogControlState state = content_.State(id);
            widget->setEnabled(state.enabled);
            if (auto* button = dynamic_cast<QAbstractButton*>(widget)) {
                button->setText(ToQString(state.text));
                if (button->isCheckable())
                    button->setChecked(state.checked);
            } else if (auto* box = dynamic_cast<QGroupBox*>(widget)) {
                box->setTitle(ToQString(state.text));
            } else if (auto* label = dynamic_cast<QLabel*>(widget)) {
                label->setText(ToQString(state.text));
            }
        }
        if (password_) {
            const QString text = ToQString(content_.PasswordText());
            // Setting equal text would still move the cursor to the end.
            if (password_->text() != text)
                password_->setText(text);
            password_->setEchoMode(content_.PasswordMasked() ? QLineEdit::Password
                                                             : QLineEdit::Normal);
            password_->update();
        }
    }

    SettingsDialogContent& content_;
    std::map<int, QWidget*> widgets_;
    QLineEdit* password_ = nullptr;
    QTreeWidget* list_ = nullptr;
};

}  // namespace

QRect DialogUnitsToPixels(const QFontMetrics& metrics, int x, int y, int width, int height) {
    // The average width of the Latin letters, as the dialog manager measures it.
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // Halves the advance of the 52 letters per 26, rounding to nearest: 364 pixels give 14, then
    // (14 + 1) / 2 = 7. With a font height of 16, an item of 200 by 100 units becomes 200 * 7 / 4
    // = 350 by 100 * 16 / 8 = 200 pixels.
    const int base_x = (metrics.horizontalAdvance(letters) / 26 + 1) / 2;
    const int base_y = metrics.height();
    return QRect(x * base_x / 4, y * base_y / 8, width * base_x / 4, height * base_y / 8);
}

QWidget* CreateSettingsDialogWidget(SettingsDialogContent& content, QWidget* parent) {
    return new SettingsDialogWidget(content, parent);
}

bool QtSettingsDialog::RunModal(SettingsDialogContent& content) {
    SettingsDialogWidget dialog(content, parent_);
    // Closing the dialog any other way than through accept() gives false.
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace quivan
