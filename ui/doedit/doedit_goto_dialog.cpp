// The Go To Line dialog of the do-file editor view.
#include "ui/doedit/doedit_goto_dialog.h"

#include <Qsci/qsciscintilla.h>

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <climits>
#include <string>

#pragma push_macro("slots")
#undef slots
#include "include/korva/host/texts.h"
#pragma pop_macro("slots")
#include "ui/msgbox/gui_msgbox.h"

namespace {

QString ui_ex(const char *key) { return QString::fromStdString(gui_msgbox_text(key)); }

} // namespace

// The dialog is a child of the view, so it is destroyed with it. The English texts set here are
// replaced in initialise() before the dialog is shown.
CDoEditorGoToLineDlg::CDoEditorGoToLineDlg(QsciScintilla *view) : QDialog(view), view_(view)
{
    setObjectName(QStringLiteral("doeditGoToLineDlg"));
    setModal(false);
    setWindowTitle(QStringLiteral("Go To Line"));
    label_ = new QLabel(QStringLiteral("&Line number:"), this);
    label_->setObjectName(QStringLiteral("lineLabel"));
    field_ = new QLineEdit(this);
    field_->setObjectName(QStringLiteral("lineField"));
    // Numbers only, as the field of a number edit takes them.
    field_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), field_));
    label_->setBuddy(field_);
    go_ = new QPushButton(QStringLiteral("&Go"), this);
    go_->setObjectName(QStringLiteral("goButton"));
    go_->setDefault(true);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setObjectName(QStringLiteral("cancelButton"));

    auto *lay = new QVBoxLayout(this);
    lay->addWidget(label_);
    lay->addWidget(field_);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(go_);
    row->addWidget(cancel_);
    lay->addLayout(row);

    connect(go_, &QPushButton::clicked, this, &CDoEditorGoToLineDlg::go);
    connect(cancel_, &QPushButton::clicked, this, &CDoEditorGoToLineDlg::reject);
    connect(field_, &QLineEdit::textEdited, this, &CDoEditorGoToLineDlg::fieldChanged);
}

// Run only when a hidden dialog is about to appear: it reloads the texts, takes the line count
// that go() later limits against, and offers the caret's line.
void CDoEditorGoToLineDlg::initialise()
{
    setWindowTitle(ui_ex("DOEDIT_TITLE_GO_TO_LINE"));
    go_->setText(ui_ex("BTN_DOEDIT_GO"));
    cancel_->setText(ui_ex("BTN_CANCEL"));
    lineCount_ = (int)view_->SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT);
    const long caret = view_->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    // Scintilla counts lines from 0 and the user from 1, so a caret in the very first line shows
    // as 1.
    line_ = (int)view_->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, (unsigned long)caret) + 1;
    char buf[1024];
    const char *t = host_text_printf(buf, sizeof buf, "ui_ex", "DOEDIT_LBL_LINE_NUMBER_FMT", "%d", lineCount_);
    label_->setText(QString::fromUtf8(t ? t : ""));
    field_->setText(QString::number(line_));
}

void CDoEditorGoToLineDlg::showForView()
{
    if (!view_)
        return;
    closeAfterGo = true;
    reselectAfterGo = false;
    // A dialog already on screen is only brought forward, so a number half typed is not
    // overwritten by the caret's line.
    if (isVisible()) {
        showNormal();
        raise();
        activateWindow();
    } else {
        initialise();
        adjustSize();
        // (-1, -1) means no place is known yet, and the dialog is centred on the view: with a view
        // at x 100, 800 wide, and a dialog 300 wide, x becomes 100 + 500 / 2 = 350.
        if (position_.x() == -1 && position_.y() == -1) {
            const QRect v(view_->mapToGlobal(QPoint(0, 0)), view_->size());
            const QSize d = sizeHint().expandedTo(minimumSizeHint());
            position_ = QPoint(v.left() + (v.width() - d.width()) / 2, v.top() + (v.height() - d.height()) / 2);
        }
        move(position_);
        show();
    }
    field_->setFocus();
    field_->selectAll();
}

// Connected to textEdited, which setText() does not emit, so only typing arrives here, besides the
// direct call in go(). An empty field leaves line_ at its last value.
void CDoEditorGoToLineDlg::fieldChanged(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return;
    bool ok = false;
    const long long v = t.toLongLong(&ok);
    // A number beyond what an int holds is beyond every line count.
    line_ = ok ? (v > INT_MAX ? INT_MAX : (int)v) : INT_MAX;
}

// Brings the number into 1..lineCount_ and writes it back to the field: with 120 lines, 500
// becomes 120 and 0 becomes 1.
void CDoEditorGoToLineDlg::go()
{
    if (!view_)
        return;
    fieldChanged(field_->text());
    if (line_ > lineCount_)
        line_ = lineCount_;
    if (line_ <= 0)
        line_ = 1;
    field_->setText(QString::number(line_));
    // Unfolds the target line before the caret moves there; both messages take the line counted
    // from 0.
    view_->SendScintilla(QsciScintillaBase::SCI_ENSUREVISIBLEENFORCEPOLICY, (unsigned long)(line_ - 1));
    view_->SendScintilla(QsciScintillaBase::SCI_GOTOLINE, (unsigned long)(line_ - 1));
    if (closeAfterGo) {
        reject();
    } else if (!reselectAfterGo) {
        view_->setFocus();
    } else {
        field_->setFocus();
        field_->selectAll();
    }
}

void CDoEditorGoToLineDlg::remember()
{
    if (isVisible())
        position_ = pos();
}

// The position must be stored before hide(), because remember() ignores a hidden dialog.
void CDoEditorGoToLineDlg::reject()
{
    remember();
    hide();
    setResult(QDialog::Rejected);
}

void CDoEditorGoToLineDlg::closeEvent(QCloseEvent *e)
{
    remember();
    QDialog::closeEvent(e);
}

void CDoEditorGoToLineDlg::keyPressEvent(QKeyEvent *e)
{
    // Returning here keeps QDialog from also clicking the default button, which would run go() a
    // second time.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        go();
        return;
    }
    QDialog::keyPressEvent(e);
}
