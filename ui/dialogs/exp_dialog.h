// The expression builder for an edit box of a window that is not a
// programmed dialog (the Data Editor's filter dialog): the box and its
// window are made known to the dialog code for as long as the builder
// runs, and the builder writes the expression into the box.
#pragma once

class QLineEdit;
class QWidget;

struct exp_dialog_params {
    QWidget *owner = nullptr;      // the dialog the builder belongs to
    QLineEdit *target = nullptr;   // the box that receives the expression
};

// 1 when the builder changed the target's text, else 0 (also when another
// builder is open or the builder could not be made).
int exp_dialog(exp_dialog_params *params);
