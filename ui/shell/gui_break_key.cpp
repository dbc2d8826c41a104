// The Break key of the desktop's windows: one filter on the application
// sees the key before the widget with the focus, whose own handling (a
// shortcut, the editor's key bindings) would otherwise swallow it.
#include "ui/shell/gui_break_key.h"

#include "include/korva/host/cmdwin.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <QWidget>

namespace {

// The X keysym Break (XK_Break).
constexpr quint32 KEYSYM_BREAK = 0xff6b;
constexpr const char *TAKES_BREAK = "korva_takes_break";

class BreakKeyFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() != QEvent::KeyPress && e->type() != QEvent::ShortcutOverride)
            return false;
        auto *k = static_cast<QKeyEvent *>(e);
        auto *w = qobject_cast<QWidget *>(o);
        if (!w || !gui_is_break_key(k) || !w->window()->property(TAKES_BREAK).toBool())
            return false;
        if (e->type() == QEvent::ShortcutOverride) {
            // The key is this filter's, not a shortcut's: it comes back as
            // a key press.
            e->accept();
            return true;
        }
        if (!k->isAutoRepeat())
            host_cmdwin_keydown(CMDWIN_VK_CANCEL, 0);
        return true;
    }
};

}  // namespace

bool gui_is_break_key(const QKeyEvent *e)
{
    if (!e)
        return false;
    const bool ctrl = (e->modifiers() & Qt::ControlModifier) != 0;
    switch (e->key()) {
    case Qt::Key_Pause:
    case Qt::Key_Cancel: return ctrl;
    case 0:
    case Qt::Key_unknown: return e->nativeVirtualKey() == KEYSYM_BREAK;
    default: return false;
    }
}

void gui_break_key_take(QWidget *window)
{
    static BreakKeyFilter *filter = nullptr;
    if (!window)
        return;
    window->setProperty(TAKES_BREAK, true);
    if (!filter && qApp) {
        filter = new BreakKeyFilter(qApp);
        qApp->installEventFilter(filter);
    }
}
