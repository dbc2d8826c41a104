// The single value editor.
#include "ui/vallabels/vl_value_edit_dlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>

#include "include/korva/host/dataset.h"
#include "ui/filedlg/file_dialogs.h"
#include "ui/msgbox/gui_msgbox.h"
#include "ui/services/gui_services.h"
#include "ui/services/gui_windows.h"
#include "ui/shell/gui_text_conv.h"
#include "ui/shell/gui_ui_helpers.h"
#include "ui/vallabels/vl_commands.h"

// Takes one value and its text from the user and turns them into one command on OK. The
// constructor settles add or edit mode in adding_, and that flag decides whether the value box can
// be typed in, which title shows and whether accept checks the value and asks about an existing
// one. showEvent opens a gui_modal_windows bracket, and accept and reject each close it before the
// dialog ends. A refused input returns from accept early, with the dialog and its texts left as
// they were.
CVLabelValueEditDlg::CVLabelValueEditDlg(const std::string &label_name, const std::string &value,
                                         const std::string &text, QWidget *owner)
    : QDialog(owner), name_(label_name)
{
    setObjectName(QStringLiteral("vlabel_value_editor"));
    setSizeGripEnabled(true);
    // Must be set before the read-only state and the title are chosen below. A value "3" with an
    // empty text is still an edit, since both have to be empty for add mode.
    adding_ = value.empty() && text.empty();

    auto *value_caption = new QLabel(gui_text_ui_ex("LABEL_LBL_VALUE"), this);
    value_ = new QLineEdit(QString::fromUtf8(value.c_str()), this);
    value_->setReadOnly(!adding_);
    value_->setMaximumWidth(140);
    auto *text_caption = new QLabel(gui_text_ui_ex("LABEL_LBL_LABEL"), this);
    text_ = new QPlainTextEdit(QString::fromUtf8(text.c_str()), this);
    text_->setTabChangesFocus(true);
    ok_ = new QPushButton(gui_text_ui_ex("BTN_OK"), this);
    cancel_ = new QPushButton(gui_text_ui_ex("BTN_CANCEL"), this);
    ok_->setDefault(true);
    cancel_->setAutoDefault(false);

    auto *grid = new QGridLayout(this);
    grid->addWidget(value_caption, 0, 0);
    grid->addWidget(value_, 1, 0);
    grid->addWidget(text_caption, 2, 0);
    grid->addWidget(text_, 3, 0);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    grid->addLayout(buttons, 4, 0);
    grid->setRowStretch(3, 1);
    resize(340, 220);

    setWindowTitle(gui_text_ui_ex(adding_ ? "LABEL_LBL_ADD_VALUE" : "LABEL_LBL_EDIT_VALUE"));
    connect(ok_, &QPushButton::clicked, this, &CVLabelValueEditDlg::accept);
    connect(cancel_, &QPushButton::clicked, this, &CVLabelValueEditDlg::reject);
}

void CVLabelValueEditDlg::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (adding_)
        value_->setFocus();
    // A dialog can be shown more than once, so bracketed_ keeps the opening call to one. Without a
    // main frame it stays false, and the closing paths then skip their call.
    if (!bracketed_ && gui_main_frame()) {
        gui_modal_windows(this, 1, 1);
        bracketed_ = true;
    }
}

void CVLabelValueEditDlg::accept()
{
    const std::string text = text_->toPlainText().toUtf8().toStdString();
    std::string value = value_->text().toUtf8().toStdString();
    bool add = false;
    if (adding_) {
        // The cut and trimmed text is the one checked, looked up and put into the command, so the
        // three can't disagree.
        value = gui_utf8_cut(vl_trim(value), 128);
        if (!vl_value_form_ok(value)) {
            const QByteArray t = gui_text_ui_ex("LABEL_MSGBOX_INVALID_VALUE").toUtf8();
            const QByteArray d = gui_text_ui_ex("LABEL_MSGBOX_ONLY_INTEGERS_OR_MISSVAL_ALLOWED").toUtf8();
            gui_msgbox(GUI_MB_ERROR, this, t.constData(), d.constData(), (const char *)nullptr);
            return;
        }
        std::vector<host_vallab_entry> entries;
        host_data_vallab(gui_utf8_cut(name_, 128).c_str(), &entries);
        const int32_t code = vl_value_code(value);
        // The binary search needs the entries in ascending code order. With codes 1, 3 and 5, code
        // 3 is found, while code 4 stops at 5 and the comparison below makes it a new value.
        const auto at = std::lower_bound(entries.begin(), entries.end(), code,
                                         [](const host_vallab_entry &e, int32_t c) { return e.code < c; });
        const bool has = at != entries.end() && at->code == code;
        if (has) {
            const QByteArray t = gui_format_ui_ex("LABEL_MSGBOX_VALUE_EXISTS_MSGFMT", "%s", value.c_str()).toUtf8();
            const QByteArray d = gui_text_ui_ex("LABEL_MSGBOX_CONFIRM_MODIFY_VALUE").toUtf8();
            const std::string yes = gui_text_ui_ex("BTN_YES").toUtf8().toStdString();
            const std::string no = gui_text_ui_ex("BTN_NO").toUtf8().toStdString();
            // Yes is the first button and gives 0; any other answer returns to the open editor.
            if (gui_msgbox(GUI_MB_QUESTION, this, t.constData(), d.constData(), yes.c_str(), no.c_str(),
                           (const char *)nullptr) != 0)
                return;
        }
        // Stays false in edit mode and after a confirmed overwrite.
        add = !has;
    }
    std::string command;
    if (vl_cmd_value(name_, value, text, add, &command) != 0) {
        gui_unquotable_text_box(this, text);
        return;
    }
    gui_submit_command(command, true);
    if (bracketed_) {
        gui_modal_windows(this, 0, 1);
        bracketed_ = false;
    }
    QDialog::accept();
}

void CVLabelValueEditDlg::reject()
{
    if (bracketed_) {
        gui_modal_windows(this, 0, 1);
        bracketed_ = false;
    }
    QDialog::reject();
}
