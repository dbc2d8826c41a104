// The choosers of dialog controls on the desktop: the file chooser (open,
// save, several files) and the folder chooser of BROWSE controls and of
// the kernel's stand-alone chooser, the colour chooser of COLOR controls
// with its 16 custom colours, and the COLOR control's swatch button, which
// the dialog code paints.
#pragma once
#include <QAbstractButton>

// A push button whose face the dialog code paints (dlg_draw_control): the
// frame raised, sunk while pressed, and the control's colour inside.
class DialogSwatch : public QAbstractButton {
    Q_OBJECT
public:
    explicit DialogSwatch(QWidget *parent);
    QSize sizeHint() const override { return QSize(40, 22); }

protected:
    void paintEvent(QPaintEvent *e) override;
};

// Fills the chooser hooks of the dialog code.
void dialog_choosers_install();
