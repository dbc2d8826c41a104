// The expression builder that a dialog's "..." button opens for an edit
// box: it lets the user put an expression together and writes it into the
// target box. Until the builder's window lands this entry opens nothing and
// leaves the target as it is.
#pragma once

class QLineEdit;
class QWidget;

struct exp_dialog_params {
    QWidget *owner = nullptr;      // the dialog the builder belongs to
    QLineEdit *target = nullptr;   // the box that receives the expression
};

// 1 when an expression was written into the target, else 0.
int exp_dialog(exp_dialog_params *params);
