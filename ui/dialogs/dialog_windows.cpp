// The dialog widgets: close box, move, focus, the focus cycle, clicks and
// the hand-over of keys to the dialog code.
#include "ui/dialogs/dialog_windows.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>

#include "kernel/dialogs/windows/dlg_ctl_window.h"
#include "kernel/dialogs/windows/dlg_windows.h"
#include "ui/dialogs/dialog_registry.h"

DialogWindow::DialogWindow(QWidget *owner) : QWidget(owner, Qt::Dialog)
{
    setFocusPolicy(Qt::StrongFocus);
}

void DialogWindow::closeEvent(QCloseEvent *e)
{
    // The close box is the dialog code's: it closes (or keeps) the window.
    e->ignore();
    if (dlg_window self = dialog_id_of(this))
        dlg_on_close_box(self);
}

void DialogWindow::moveEvent(QMoveEvent *e)
{
    QWidget::moveEvent(e);
    if (dlg_window self = dialog_id_of(this))
        dlg_on_move(self);
}

void DialogWindow::focusInEvent(QFocusEvent *e)
{
    QWidget::focusInEvent(e);
    if (dlg_window self = dialog_id_of(this))
        dlg_focus_page(self);
}

bool DialogWindow::focusNextPrevChild(bool next)
{
    dlg_window self = dialog_id_of(this);
    if (!self)
        return QWidget::focusNextPrevChild(next);
    dlg_window from = dialog_id_of(QApplication::focusWidget(), true);
    if (from && from != self && dialog_entry_of(from)->kind != DLG_CHILD_PAGE)
        dlg_ctl_keydown(from, DLG_KEY_TAB, next ? 0 : DLG_MOD_SHIFT);
    else
        dlg_focus_page(self);
    return true;
}

DialogPage::DialogPage(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::ClickFocus);
    setAutoFillBackground(true);
}

void DialogPage::focusInEvent(QFocusEvent *e)
{
    QWidget::focusInEvent(e);
    if (dlg_window self = dialog_id_of(this))
        dlg_page_on_focus(self);
}

void DialogPage::mousePressEvent(QMouseEvent *e)
{
    QWidget::mousePressEvent(e);
    if (QWidget *top = window()) {
        top->raise();
        top->activateWindow();
    }
}

int DialogToolTipStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                                  QStyleHintReturn *ret) const
{
    if (hint == QStyle::SH_ToolTip_WakeUpDelay)
        return 500;
    return QProxyStyle::styleHint(hint, option, widget, ret);
}

DialogToolTipStyle *dialog_tooltip_style()
{
    static QPointer<DialogToolTipStyle> style;
    if (!style) {
        style = new DialogToolTipStyle();
        style->setParent(qApp);
    }
    return style;
}

DialogEventFilter *dialog_event_filter()
{
    static QPointer<DialogEventFilter> filter;
    if (!filter)
        filter = new DialogEventFilter(qApp);
    return filter;
}

int dialog_key_code(int qt_key)
{
    switch (qt_key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return DLG_KEY_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return DLG_KEY_RETURN;
    case Qt::Key_Escape:
        return DLG_KEY_ESCAPE;
    case Qt::Key_Backspace:
        return DLG_KEY_BACK;
    case Qt::Key_Space:
        return DLG_KEY_SPACE;
    case Qt::Key_PageUp:
        return DLG_KEY_PRIOR;
    case Qt::Key_PageDown:
        return DLG_KEY_NEXT;
    case Qt::Key_Left:
        return DLG_KEY_LEFT;
    case Qt::Key_Up:
        return DLG_KEY_UP;
    case Qt::Key_Right:
        return DLG_KEY_RIGHT;
    case Qt::Key_Down:
        return DLG_KEY_DOWN;
    default:
        return 0;
    }
}

int dialog_modifiers(Qt::KeyboardModifiers m, int qt_key)
{
    int mods = 0;
    if ((m & Qt::ShiftModifier) || qt_key == Qt::Key_Backtab)
        mods |= DLG_MOD_SHIFT;
    if (m & Qt::ControlModifier)
        mods |= DLG_MOD_CTRL;
    if (m & Qt::AltModifier)
        mods |= DLG_MOD_ALT;
    return mods;
}

bool DialogEventFilter::eventFilter(QObject *watched, QEvent *e)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    dlg_window w = dialog_id_of(widget, true);
    if (!w)
        return false;
    switch (e->type()) {
    case QEvent::FocusIn:
        dlg_control_event(w, DLG_EVENT_FOCUS_IN, 0, 0);
        return false;
    case QEvent::FocusOut:
        dlg_control_event(w, DLG_EVENT_FOCUS_OUT, 0, 0);
        return false;
    case QEvent::MouseButtonPress:
        dlg_control_event(w, DLG_EVENT_MOUSE_DOWN, 0, 0);
        return false;
    case QEvent::KeyPress: {
        // The key, then the character it types, as the dialog code expects
        // both: a key it consumed still types its character (Enter after a
        // field's own Enter action still presses OK).
        auto *k = static_cast<QKeyEvent *>(e);
        const int mods = dialog_modifiers(k->modifiers(), k->key());
        bool consumed = false;
        if (const int key = dialog_key_code(k->key()))
            consumed = dlg_control_event(w, DLG_EVENT_KEY_DOWN, key, mods);
        // Shortcuts with Ctrl or Alt type no character.
        if (mods & (DLG_MOD_CTRL | DLG_MOD_ALT))
            return consumed;
        int ch = 0;
        switch (k->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            ch = DLG_KEY_RETURN;
            break;
        case Qt::Key_Escape:
            ch = DLG_KEY_ESCAPE;
            break;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            ch = DLG_KEY_TAB;
            break;
        case Qt::Key_Backspace:
            ch = DLG_KEY_BACK;
            break;
        default:
            if (!k->text().isEmpty())
                ch = (int)k->text().toUcs4().value(0);
            break;
        }
        if (ch && dlg_control_event(w, DLG_EVENT_CHAR, ch, mods))
            consumed = true;
        return consumed;
    }
    default:
        return false;
    }
}
