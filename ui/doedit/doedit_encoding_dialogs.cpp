// The encoding dialogs of the do-file editor and the flows that show them.
#include "ui/doedit/doedit_encoding_dialogs.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>
#include <new>
#include <string>

// Qt's "slots" keyword would rename a field of the text tables.
#pragma push_macro("slots")
#undef slots
#include "include/korva/host/texts.h"
#pragma pop_macro("slots")
#include "include/korva/host/doedit.h"
#include "ui/doedit/doedit_view.h"
#include "ui/msgbox/gui_msgbox.h"
#include "ui/services/gui_windows.h"

namespace {

// Lets the user name the encoding of editor text that is not valid UTF-8, then rewrites the text
// from that encoding. Both flows copy the whole text out, test it, ask for an encoding, convert
// the copy and put the result back as one undoable edit. Asking goes to a view hook when one is
// set, otherwise to a dialog run through run_modal. The last choices live in host strings: the
// open dialog writes its own on OK, while the convert flow updates the other after its table is
// answered.
QString ui_ex(const char *key) { return QString::fromStdString(gui_msgbox_text(key)); }

QString ui_core(const char *key)
{
    // The buffer only has to last until fromUtf8 has copied the text into the QString.
    char buf[1024];
    return QString::fromUtf8(host_text("ui_core", key, buf, sizeof buf));
}

// The editor's whole text, every byte of it, into s; false when there is
// no memory for it (the flow then stops without a dialog).
bool whole_text(QsciScintilla *view, std::string &s)
{
    const long n = view->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    try {
        // One byte more than the text, because SCI_GETTEXT also writes a terminating NUL: a text
        // of 5 bytes gets a buffer of 6, which the resize below cuts back to 5. Only this
        // allocation can fail, since the resize just shrinks.
        s.assign((size_t)(n > 0 ? n : 0) + 1, '\0');
    } catch (const std::bad_alloc &) {
        s.clear();
        return false;
    }
    view->SendScintilla(QsciScintillaBase::SCI_GETTEXT, (unsigned long)(n + 1), (void *)s.data());
    s.resize((size_t)(n > 0 ? n : 0));
    return true;
}

// The report's cells with a solid vertical grid line on their right and no
// horizontal ones.
class VerticalGridDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *p, const QStyleOptionViewItem &opt, const QModelIndex &index) const override
    {
        // The base class paints the cell first, otherwise its background would cover the line. The
        // right edge of a QRect is its last pixel column, so the line stays inside the cell.
        QStyledItemDelegate::paint(p, opt, index);
        p->save();
        p->setPen(opt.palette.color(QPalette::Mid));
        p->drawLine(opt.rect.topRight(), opt.rect.bottomRight());
        p->restore();
    }
};

// A dialog run modal with the program's other windows disabled around it.
int run_modal(QDialog &d)
{
    // The calls with 1 and 0 form a pair around exec(); a return between them would leave the
    // other windows disabled.
    gui_modal_windows(&d, 1, 1);
    const int rc = d.exec();
    gui_modal_windows(&d, 0, 1);
    return rc;
}

} // namespace

CDoEditOpenEncodingDlg::CDoEditOpenEncodingDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("doeditOpenEncodingDlg"));
    setWindowTitle(QString());
    auto *main = new QLabel(ui_ex("DOEDIT_MSGBOX_NOT_UTF8_ENCODING_1"), this);
    main->setObjectName(QStringLiteral("mainText"));
    main->setWordWrap(true);
    // The main text in the message font at one and a half times its size,
    // truncated to tenths of a point.
    QFont big = QApplication::font("QMessageBox");
    // pointSizeF() is -1 for a font sized in pixels, so 9 points stand in then.
    const double pt = big.pointSizeF() > 0 ? big.pointSizeF() : 9.0;
    // A size of 8.25 gives 12.375, then 123.75 tenths, cut to 123, so 12.3 points; a size of 9
    // gives 13.5 exactly.
    big.setPointSizeF(std::floor(pt * 1.5 * 10.0) / 10.0);
    main->setFont(big);
    auto *detail = new QLabel(ui_ex("DOEDIT_MSGBOX_NOT_UTF8_ENCODING_2"), this);
    detail->setObjectName(QStringLiteral("detailText"));
    detail->setWordWrap(true);
    auto *label = new QLabel(ui_ex("OPEN_LBL_ENCODING"), this);
    list_ = new QComboBox(this);
    list_->setObjectName(QStringLiteral("encodingList"));
    label->setBuddy(list_);
    int open_count = 0;
    const doedit_open_encoding *open_rows = host_doedit_open_encodings(&open_count);
    for (int i = 0; i < open_count; ++i)
        list_->addItem(ui_ex(open_rows[i].label_key), QString::fromLatin1(open_rows[i].encoding));
    // Sorts by the shown label; the converter name is stored as item data and travels with its
    // row.
    list_->model()->sort(0);
    // A combo box makes its first added item current, so this clears it. When no row matches the
    // remembered name, nothing is selected and accept() can tell that apart from a choice.
    list_->setCurrentIndex(-1);
    const QString last = QString::fromStdString(host_doedit_last_open_encoding());
    for (int i = 0; i < list_->count(); ++i)
        if (list_->itemData(i).toString() == last) {
            list_->setCurrentIndex(i);
            break;
        }
    silence_ = new QCheckBox(ui_ex("CHK_DO_NOT_SHOW_THIS_MESSAGE_AGAIN"), this);
    silence_->setObjectName(QStringLiteral("silenceBox"));
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(ui_ex("BTN_OK"), QDialogButtonBox::AcceptRole)->setObjectName(QStringLiteral("okButton"));
    buttons->addButton(ui_ex("BTN_CANCEL"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("cancelButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *lay = new QVBoxLayout(this);
    lay->addWidget(main);
    lay->addWidget(detail);
    auto *inner = new QVBoxLayout;
    inner->setContentsMargins(24, 6, 24, 6);
    inner->addWidget(label);
    inner->addWidget(list_);
    lay->addLayout(inner);
    lay->addWidget(silence_);
    lay->addWidget(buttons);
    setMinimumWidth(420);
}

// Reached on OK only, so Cancel neither remembers an encoding nor silences the check. With no row
// selected, chosen_ stays empty and the remembered encoding keeps its old value, but the dialog
// still closes as accepted.
void CDoEditOpenEncodingDlg::accept()
{
    if (list_->currentIndex() >= 0) {
        chosen_ = list_->currentData().toString();
        host_doedit_last_open_encoding() = chosen_.toStdString();
    }
    if (silence_->isChecked())
        host_doedit_open_check_silence(1);
    QDialog::accept();
}

CEncodingsDlg::CEncodingsDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("encodingsDlg"));
    setWindowTitle(ui_ex("ENCODINGS_DLG_TITLE"));
    // The filter toolbar sits at the top, the rest of the dialog below it.
    auto *bar = new QToolBar(QStringLiteral("Filter"), this);
    bar->setObjectName(QStringLiteral("Filter"));
    bar->setMovable(false);
    bar->addWidget(new QLabel(ui_ex("ENCODINGS_DLG_LBL_FILTER") + QLatin1Char(' '), bar));
    filter_ = new QLineEdit(bar);
    filter_->setObjectName(QStringLiteral("filterEdit"));
    bar->addWidget(filter_);

    auto *select = new QLabel(ui_ex("ENCODINGS_DLG_LBL_SELECT_ENCODING"), this);
    report_ = new QTreeWidget(this);
    report_->setObjectName(QStringLiteral("encodingReport"));
    report_->setRootIsDecorated(false);
    report_->setUniformRowHeights(true);
    report_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Focus comes by the Tab key and not by a click, so picking a row with the mouse leaves the
    // keyboard in the filter field.
    report_->setFocusPolicy(Qt::TabFocus);
    // A view does not take ownership of its delegate; the parent given here deletes it.
    report_->setItemDelegate(new VerticalGridDelegate(report_));
    report_->setHeaderLabels({ui_ex("ENCODINGS_DLG_HEADER_NAME"), ui_ex("ENCODINGS_DLG_HEADER_ENCODING"),
                              ui_ex("ENCODINGS_DLG_HEADER_ALIASES")});
    report_->setColumnWidth(0, 200);
    report_->setColumnWidth(1, 170);
    report_->setColumnWidth(2, 200);
    int row_count = 0;
    const doedit_encoding_row *rows = host_doedit_encoding_rows(&row_count);
    // The rows are created once, in table order. Filtering later hides them and never removes
    // them, so setEncoding and applyFilter can walk the same items by index.
    for (int i = 0; i < row_count; ++i) {
        const doedit_encoding_row &r = rows[i];
        auto *item = new QTreeWidgetItem(report_);
        item->setText(0, QString::fromUtf8(r.name));
        item->setText(1, QString::fromUtf8(r.encoding));
        item->setText(2, QString::fromUtf8(r.aliases));
    }
    // Sortable by every column, but in table order until a header is clicked.
    report_->header()->setSortIndicator(-1, Qt::AscendingOrder);
    // Enabling sorting sorts at once by the header's indicator, so the indicator has to be cleared
    // before this call.
    report_->setSortingEnabled(true);
    // The text shown while no row is visible.
    empty_ = new QLabel(ui_core("LBL_REPORT_EMPTY"), report_->viewport());
    empty_->setObjectName(QStringLiteral("emptyText"));
    empty_->setAlignment(Qt::AlignCenter);
    empty_->hide();

    message_ = new QLabel(this);
    message_->setObjectName(QStringLiteral("messageLine"));
    auto *buttons = new QDialogButtonBox(this);
    ok_ = buttons->addButton(ui_ex("BTN_OK"), QDialogButtonBox::AcceptRole);
    ok_->setObjectName(QStringLiteral("okButton"));
    buttons->addButton(ui_ex("BTN_CANCEL"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("cancelButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(bar);
    auto *body = new QVBoxLayout;
    body->setContentsMargins(11, 6, 11, 11);
    body->addWidget(select);
    body->addWidget(report_, 1);
    body->addWidget(message_);
    body->addWidget(buttons);
    lay->addLayout(body);
    resize(600, 420);

    connect(filter_, &QLineEdit::textChanged, this, &CEncodingsDlg::applyFilter);
    connect(report_, &QTreeWidget::itemSelectionChanged, this, &CEncodingsDlg::updateMessage);
    connect(report_, &QTreeWidget::itemDoubleClicked, this, [this] { accept(); });
    // Must come after message_ and ok_ exist. No row is selected yet, so the dialog starts with OK
    // disabled.
    updateMessage();
}

// Matches the converter name exactly, case included. When several rows carry the same name the
// last one wins; when none does, both selection and current row are cleared and OK is disabled.
// current_ holds the given name either way.
void CEncodingsDlg::setEncoding(const QString &encoding)
{
    current_ = encoding;
    QTreeWidgetItem *found = nullptr;
    for (int i = 0; i < report_->topLevelItemCount(); ++i)
        if (report_->topLevelItem(i)->text(1) == encoding)
            found = report_->topLevelItem(i);   // the last such row
    report_->clearSelection();
    if (found) {
        report_->setCurrentItem(found);
        report_->scrollToItem(found);
    } else {
        report_->setCurrentItem(nullptr, 0, QItemSelectionModel::Clear);
    }
    updateMessage();
}

// Keeps a row when any of its three columns contains the trimmed text, ignoring case: " 1252 "
// keeps a row whose encoding is windows-1252. A filter of blanks only shows every row.
void CEncodingsDlg::applyFilter(const QString &text)
{
    const QString needle = text.trimmed();
    int shown = 0;
    for (int i = 0; i < report_->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = report_->topLevelItem(i);
        bool keep = needle.isEmpty();
        for (int c = 0; c < 3 && !keep; ++c)
            keep = item->text(c).contains(needle, Qt::CaseInsensitive);
        item->setHidden(!keep);
        // A row that gets hidden also loses selection and focus, because accept() takes the
        // current row and the user could no longer see what OK would choose. It is not selected
        // again when the filter is widened.
        if (!keep && item->isSelected())
            item->setSelected(false);
        if (!keep && report_->currentItem() == item)
            report_->setCurrentItem(nullptr, 0, QItemSelectionModel::Clear);
        shown += keep;
    }
    empty_->setVisible(shown == 0);
    // The viewport may have changed size since the last call, and the label needs its full size to
    // centre the text.
    empty_->resize(report_->viewport()->size());
    updateMessage();
}

// Ties the OK button to a visible selected row. It runs on each selection change and after each
// filtering, so message and button follow the report.
void CEncodingsDlg::updateMessage()
{
    const QList<QTreeWidgetItem *> sel = report_->selectedItems();
    QTreeWidgetItem *item = sel.isEmpty() ? nullptr : sel.first();
    if (item && !item->isHidden()) {
        char buf[1024];
        const std::string enc = item->text(1).toStdString();
        const char *t = host_text_printf(buf, sizeof buf, "ui_ex", "ENCODINGS_DLG_MSG_FMT", "%s", enc.c_str());
        // A null result shows as an empty line; setText copies, so buf may go out of scope.
        message_->setText(QString::fromUtf8(t ? t : ""));
        ok_->setEnabled(true);
    } else {
        message_->clear();
        ok_->setEnabled(false);
    }
}

// Takes the focused row's converter name. Without a visible current row, current_ keeps what
// setEncoding stored.
void CEncodingsDlg::accept()
{
    QTreeWidgetItem *item = report_->currentItem();
    if (item && !item->isHidden())
        current_ = item->text(1);
    QDialog::accept();
}

void doedit_replace_text(QsciScintilla *view, const std::string &text)
{
    // Groups clearing and inserting, so one undo brings the old text back and not an empty
    // document.
    view->SendScintilla(QsciScintillaBase::SCI_BEGINUNDOACTION);
    view->SendScintilla(QsciScintillaBase::SCI_CLEARALL);
    // Takes an explicit length, unlike SCI_SETTEXT, which would stop at the first zero byte. It
    // inserts at the caret, which is at 0 after the clearing.
    view->SendScintilla(QsciScintillaBase::SCI_ADDTEXT, (unsigned long)text.size(), text.data());
    view->SendScintilla(QsciScintillaBase::SCI_ENDUNDOACTION);
    view->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, 0UL);
}

bool doedit_ask_open_encoding(QsciScintilla *view, const std::string &message, bool hide_check,
                              std::string *encoding)
{
    // A hook replaces the dialog completely: its answer is returned as it is.
    if (doedit_view_hooks.open_encoding) return doedit_view_hooks.open_encoding(view, message, hide_check, encoding);
    CDoEditOpenEncodingDlg dlg(view->window());
    if (!message.empty())
        if (auto *main = dlg.findChild<QLabel *>(QStringLiteral("mainText"))) main->setText(QString::fromStdString(message));
    // The box starts unchecked, so once hidden it cannot silence the check on OK.
    if (hide_check) dlg.silenceBox()->hide();
    // On Cancel *encoding is left untouched.
    if (run_modal(dlg) != QDialog::Accepted)
        return false;
    *encoding = dlg.encoding().toStdString();
    return true;
}

bool doedit_ask_encoding(QsciScintilla *view, const std::string &preselect, std::string *choice)
{
    if (doedit_view_hooks.encodings) return doedit_view_hooks.encodings(view, preselect, choice);
    CEncodingsDlg dlg(view->window());
    // Has to come before the dialog runs, as it sets the focused row and the state of OK.
    dlg.setEncoding(QString::fromStdString(preselect));
    if (run_modal(dlg) != QDialog::Accepted)
        return false;
    *choice = dlg.encoding().toStdString();
    return true;
}

bool doedit_check_utf8_after_open(QsciScintilla *view)
{
    // The silence flag is tested before the text is copied, so a silenced check costs nothing on a
    // large file.
    if (!view || host_doedit_open_check_silenced())
        return false;
    std::string text;
    if (!whole_text(view, text))
        return false;
    // A negative position means that no invalid byte was found.
    if (host_doedit_utf8_invalid_at(text.data(), text.size()) < 0)
        return false;
    std::string enc, utf8;
    if (!doedit_ask_open_encoding(view, std::string(), false, &enc))
        return false;
    // With no encoding chosen or a failed conversion the text stays as it is, yet the result is
    // still true: it reports the OK, not a conversion.
    if (!enc.empty() && host_doedit_convert_to_utf8(text.data(), (int64_t)text.size(), enc.c_str(), utf8))
        doedit_replace_text(view, utf8);
    return true;
}

void doedit_convert_view_to_utf8(QsciScintilla *view)
{
    if (!view)
        return;
    std::string text;
    if (!whole_text(view, text))
        return;
    if (host_doedit_utf8_invalid_at(text.data(), text.size()) < 0) {
        const std::string main = gui_msgbox_text("ENCODINGS_MSGBOX_ALREADY_UTF8_1");
        const std::string detail = gui_msgbox_text("ENCODINGS_MSGBOX_ALREADY_UTF8_2");
        gui_msgbox(GUI_MB_WARNING, view->window(), main.c_str(), detail.c_str(), (const char *)nullptr);
        return;
    }
    // A reference to the host's own string, so the assignments below are what the next call sees.
    // The default is stored too, even if the user then cancels.
    std::string &last = host_doedit_last_convert_encoding();
    if (last.empty())
        last = "windows-1252";
    std::string choice;
    if (!doedit_ask_encoding(view, last, &choice))
        return;
    // An empty choice falls back to the remembered encoding and still converts, whereas the open
    // check converts nothing then.
    if (!choice.empty())
        last = choice;
    std::string utf8;
    // The choice is already remembered here, so it is offered again even when this conversion
    // fails and leaves the text alone.
    if (host_doedit_convert_to_utf8(text.data(), (int64_t)text.size(), last.c_str(), utf8))
        doedit_replace_text(view, utf8);
}
