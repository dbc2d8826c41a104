// The table copy dialog.
#include "ui/textwin/table_copy_dialog.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cstring>

#include "include/korva/host/prefs.h"
#include "include/korva/host/texts.h"
#include "ui/textwin/textwin_copy.h"

namespace {

QString ex_text(const char *key)
{
    char buf[1024];
    return QString::fromUtf8(host_text("ui_ex", key, buf, sizeof buf));
}

}  // namespace

TableCopyDialog::TableCopyDialog(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(ex_text("TABLE_COPY_TITLE"));
    auto *layout = new QVBoxLayout(this);
    auto *group = new QGroupBox(ex_text("TABLE_COPY_LBL_VERTICAL_BARS"), this);
    auto *inner = new QVBoxLayout(group);
    const char *keys[3] = {"TABLE_COPY_RAD_REMOVE_ALL", "TABLE_COPY_RAD_REMOVE_NONE", "TABLE_COPY_RAD_SMART_REMOVE"};
    const int mode = textwin_copying.bar_mode;
    // Taken before any button can be clicked, since a click changes the shared mode at once;
    // reject needs the old value.
    opened_with_ = mode;
    for (int k = 0; k < 3; ++k) {
        radios_[k] = new QRadioButton(ex_text(keys[k]), group);
        inner->addWidget(radios_[k]);
        // Button k stands for mode k + 1. The clicked signal is not sent by setChecked, so marking
        // the first choice below leaves the mode untouched.
        connect(radios_[k], &QRadioButton::clicked, this, [k] { textwin_copying.bar_mode = k + 1; });
    }
    // Modes 2 and 3 mark buttons 1 and 2; any other value marks the first, remove all.
    radios_[(mode == 2 || mode == 3) ? mode - 1 : 0]->setChecked(true);
    layout->addWidget(group);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(ex_text("BTN_OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(ex_text("BTN_CANCEL"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

QRadioButton *TableCopyDialog::button(int bar_mode) const
{
    return bar_mode >= 1 && bar_mode <= 3 ? radios_[bar_mode - 1] : nullptr;
}

// Escape arrives here as well as Cancel, so both undo the choice.
void TableCopyDialog::reject()
{
    textwin_copying.bar_mode = opened_with_;
    QDialog::reject();
}

int textwin_read_bar_mode()
{
    char buf[32];
    // The default covers a missing setting; a word not known here falls through to 1.
    host_pref_get("Table", "Barflag", "RmAll", buf, sizeof buf);
    if (std::strcmp(buf, "RmNone") == 0) return 2;
    if (std::strcmp(buf, "RmSel") == 0) return 3;
    return 1;
}

void textwin_save_bar_mode(int bar_mode)
{
    // The reverse of textwin_read_bar_mode. A mode other than 2 or 3 is saved as RmAll and so
    // reads back as 1.
    host_pref_set("Table", "Barflag", bar_mode == 2 ? "RmNone" : bar_mode == 3 ? "RmSel" : "RmAll");
}
