// The table copy's choice of what becomes of vertical bars ("Tabcopy"):
// remove all, remove none, or remove those between blanks. The choice
// takes effect at once; Cancel restores the one in force when the dialog
// opened. The window layer keeps it as "Barflag" of section "Table".
#pragma once
#include <QDialog>

class QRadioButton;

class TableCopyDialog : public QDialog {
    Q_OBJECT
public:
    explicit TableCopyDialog(QWidget *parent = nullptr);
    QRadioButton *button(int bar_mode) const;
    // Restores the bar handling in force when the dialog opened.
    void reject() override;

private:
    int opened_with_ = 1;
    QRadioButton *radios_[3] = {};
};

// "Barflag" of "Table": RmAll 1, RmNone 2, RmSel 3 (1 for anything else).
int textwin_read_bar_mode();
void textwin_save_bar_mode(int bar_mode);
