// The widgets of a dialog on the desktop: the dialog window (a Qt::Dialog
// window with its owner), its pages, the tab control, and the control
// widgets, with the filter that hands their focus, clicks and keys to the
// dialog code. Tab moves along the dialog code's own focus cycle.
#pragma once
#include <QCheckBox>
#include <QObject>
#include <QProxyStyle>
#include <QWidget>

#include "kernel/dialogs/dlg_host.h"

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

// The key code and modifiers of the dialog code for a Qt key (0: none).
int dialog_key_code(int qt_key);
int dialog_modifiers(Qt::KeyboardModifiers m, int qt_key);
