// The SEM Builder's text dialog and the bridge's hook that opens it.
// The localised texts first: Qt defines "slots" as a word of its own.
#include "include/korva/host/graph.h"
#include "include/korva/host/sem.h"
#include "include/korva/host/sem_host.h"

#include "ui/sembuilder/sem_text_dialog.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstring>

#include "ui/sembuilder/sem_document.h"
#include "ui/sembuilder/sem_frame.h"
#include "ui/sembuilder/sem_view.h"

// Lets the user type a diagram text and sends it to the model as a signal. semgui_text_dialog,
// reached through the bridge's hook, runs a modal SemTextDialog; its constructor fills the editor
// through sem_text_from_model when modifying, and accept converts the text back with this
// function. The two conversions must agree on SEM_LINE_BREAK, or an edited text would come back
// with other line breaks.
std::string sem_text_to_model(const QString &text)
{
    QString t = text;
    if (t.size() > SEM_TEXT_MAX) {
        // A surrogate pair is never split.
        qsizetype n = SEM_TEXT_MAX;
        // If the last unit kept, at index 31999, is the first half of a pair, only 31999 units
        // remain.
        if (t[n - 1].isHighSurrogate()) --n;
        t.truncate(n);
    }
    const QString brk = QString(QChar(SEM_LINE_BREAK));
    // The pair goes first; otherwise "a\r\nb" would get two breaks instead of one.
    t.replace(QStringLiteral("\r\n"), brk);
    t.replace(QChar('\r'), brk);
    t.replace(QChar('\n'), brk);
    return t.toStdString();
}

QString sem_text_from_model(const std::string &utf8)
{
    QString t = QString::fromStdString(utf8);
    t.replace(QChar(SEM_LINE_BREAK), QChar('\n'));
    return t;
}

SemTextDialog::SemTextDialog(gr_device *dev, bool modify, int x, int y, QWidget *parent)
    : QDialog(parent), x_(x), y_(y), modify_(modify)
{
    setObjectName(QStringLiteral("sem_text_dialog"));
    setModal(true);
    // The name is copied, at most 128 bytes of it, so accept needs no device pointer.
    if (dev) name_.assign(host_graph_name(dev), strnlen(host_graph_name(dev), 128));
    edit_ = new QPlainTextEdit(this);
    edit_->setObjectName(QStringLiteral("sem_text_edit"));
    // Lines scroll sideways rather than wrap.
    edit_->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tab moves on to the buttons, so it cannot be typed into the text.
    edit_->setTabChangesFocus(true);
    ok_ = new QPushButton(SemBuilderFrame::Text("ui_ex", "BTN_OK"), this);
    ok_->setObjectName(QStringLiteral("sem_text_ok"));
    ok_->setDefault(true);
    ok_->setAutoDefault(false);
    cancel_ = new QPushButton(SemBuilderFrame::Text("ui_ex", "BTN_CANCEL"), this);
    cancel_->setObjectName(QStringLiteral("sem_text_cancel"));
    // Without this, Cancel would become the default button whenever it has the focus.
    cancel_->setAutoDefault(false);
    connect(ok_, &QPushButton::clicked, this, &SemTextDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &SemTextDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(edit_, 1);
    layout->addLayout(buttons);
    // At 144 DPI this gives 522 by 256, the half pixel being dropped by the integer division.
    resize(348 * logicalDpiX() / 96, 171 * logicalDpiX() / 96);
    if (modify_) {
        setWindowTitle(SemBuilderFrame::Text("ui_ex", "SEM_TITLE_MODIFY_TEXT"));
        // A null setting leaves the editor empty.
        if (const char *t = host_sem_setting(".__SEMG.dbsettings.text"))
            edit_->setPlainText(sem_text_from_model(t));
    } else {
        setWindowTitle(SemBuilderFrame::Text("ui_ex", "SEM_TITLE_ADD_TEXT"));
    }
    edit_->setFocus();
}

void SemTextDialog::accept()
{
    const std::string text = sem_text_to_model(edit_->toPlainText());
    int rc;
    if (modify_) {
        rc = host_sem_signal(name_.c_str(), "SetTextSelected", text.c_str(), "modify text", true);
    } else {
        // At point (120, 80) the text Error is sent as 120 80 "Error".
        const std::string arg = std::to_string(x_) + " " + std::to_string(y_) + " \"" + text + "\"";
        rc = host_sem_signal(name_.c_str(), "AddText", arg.c_str(), "add text", true);
    }
    // A refused text stays in the dialog for the user to mend.
    if (rc == SEM_REFUSED) return;
    // Sent only once the text has been taken, and before the dialog closes.
    host_sem_signal(name_.c_str(), "UpdateDlg", "text", "");
    QDialog::accept();
}

void semgui_text_dialog(gr_device *dev, int modify, int x, int y)
{
    if (!dev) return;
    SemBuilderView *v = gui_sem_view_by_handle(dev);
    // The view only supplies the parent window; without a view the dialog opens with no parent.
    SemTextDialog dlg(dev, modify != 0, x, y, v ? v->window() : nullptr);
    dlg.exec();
}

void sem_text_dialog_install() { host_sem_hooks().text_dialog = semgui_text_dialog; }
