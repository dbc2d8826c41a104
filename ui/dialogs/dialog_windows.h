// The widgets of a dialog on the desktop: the dialog window (a Qt::Dialog
// window with its owner), its pages, the tab control, and the control
// widgets, with the filter that hands their focus, clicks and keys to the
// dialog code. Tab moves along the dialog code's own focus cycle.
#pragma once
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QProxyStyle>
#include <QRadioButton>
#include <QWidget>

class QToolButton;

#include "include/korva/host/dlg_host.h"

// The top-level window of a dialog.
class DialogWindow : public QWidget {
    Q_OBJECT
public:
    explicit DialogWindow(QWidget *owner);

protected:
    void closeEvent(QCloseEvent *e) override;
    void moveEvent(QMoveEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    bool focusNextPrevChild(bool next) override;
};

// One page of a dialog: controls placed by pixel.
class DialogPage : public QWidget {
    Q_OBJECT
public:
    explicit DialogPage(QWidget *parent);

protected:
    void focusInEvent(QFocusEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
};

// A three-state check box that only the program checks: a click asks the
// dialog code, which sets the state.
class DialogCheckBox : public QCheckBox {
    Q_OBJECT
public:
    using QCheckBox::QCheckBox;

protected:
    void nextCheckState() override {}
};

// A radio button that only the program checks: a press asks the dialog
// code, which checks the group.
class DialogRadioButton : public QRadioButton {
    Q_OBJECT
public:
    DialogRadioButton(const QString &text, QWidget *parent);

protected:
    void nextCheckState() override {}
};

// A flat tile of a radio group, painted in the colours the dialog code
// computes from its state (on, pressed, disabled) with a top-to-bottom
// gradient, its label centred and cut with an ellipsis.
class DialogPaneButton : public QAbstractButton {
    Q_OBJECT
public:
    DialogPaneButton(const QString &text, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *e) override;
    void nextCheckState() override {}
};

// The arrows of a spinner: placed at the right edge of their field, they
// step the integer the field shows (or the last one they wrote, while the
// field holds no integer) within their range; Up and Down in the field
// step it too.
class DialogUpDown : public QWidget {
    Q_OBJECT
public:
    explicit DialogUpDown(QWidget *parent);
    void set_buddy(QLineEdit *edit);
    void set_range(int lo, int hi);
    void step(int delta);
    QLineEdit *buddy() const { return buddy_; }
    QToolButton *up() const { return up_; }
    QToolButton *down() const { return down_; }

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    QPointer<QLineEdit> buddy_;
    QRect shrunk_;   // the field's rectangle once it made room for the arrows
    QToolButton *up_ = nullptr, *down_ = nullptr;
    int lo_ = 0, hi_ = 100, pos_ = 0;
};

// A line of text that acts as a link: the link colour, the hand cursor,
// underlined while the mouse is over it; a click is reported.
class DialogHyperlink : public QLabel {
    Q_OBJECT
public:
    DialogHyperlink(const QString &text, QWidget *parent);

signals:
    void clicked();

protected:
    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    bool pressed_ = false;
};

// Tooltips wake after half a second.
class DialogToolTipStyle : public QProxyStyle {
    Q_OBJECT
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *ret) const override;
};
DialogToolTipStyle *dialog_tooltip_style();

// Hands a control widget's focus, clicks, keys and characters to the
// dialog code; what it consumes goes no further.
class DialogEventFilter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *e) override;
};
DialogEventFilter *dialog_event_filter();

// The field of a dialog that has the keyboard focus (a one-line or
// several-line edit, read-only ones too), or null: the Edit menu's Copy
// and Paste act on it.
QWidget *dialog_focused_edit();
// An Alt+key that no part of the dialog took goes to the main window: the
// menu of the main frame with that mnemonic opens. True when one did.
bool dialog_forward_mnemonic(int qt_key);

// The key code and modifiers of the dialog code for a Qt key (0: none).
int dialog_key_code(int qt_key);
int dialog_modifiers(Qt::KeyboardModifiers m, int qt_key);

// Makes a dialog's one-line field keep to one line: a line end pasted or
// dropped into it becomes a blank (a carriage return and line feed one
// blank), so that the field shows what the dialog's command gets and no line
// end of a pasted text starts a second command.
void dialog_one_line(QLineEdit *edit);
