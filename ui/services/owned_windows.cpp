// Every dialog-type window as it is shown: its owner, and the kind of
// window the window manager is told it is.
#include "ui/services/owned_windows.h"

#include <QApplication>
#include <QDockWidget>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#if defined(KORVA_HAVE_XCB)
#include <cstdlib>
#include <cstring>

#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#endif

#include "ui/services/gui_services.h"

namespace {

// Whether base is w or lies below it in the chain of owners: w may not be
// given base as owner then (a window owned by itself, through any number of
// windows, is a circle the window manager cannot stack).
bool owned_by(const QWindow *base, const QWindow *w)
{
    for (int depth = 0; base && depth < 64; ++depth, base = base->transientParent())
        if (base == w)
            return true;
    return false;
}

bool is_dialog_type(const QWidget *w)
{
    const Qt::WindowType type = w->windowType();
    return type == Qt::Dialog || type == Qt::Sheet;
}

#if defined(KORVA_HAVE_XCB)
xcb_atom_t x_atom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, (uint16_t)std::strlen(name), name), nullptr);
    const xcb_atom_t a = r ? r->atom : XCB_ATOM_NONE;
    std::free(r);
    return a;
}

// The window's type, before the window is mapped, as a torn-off toolbar
// first and a dialog after it. Window managers differ in what they let a
// dialog do: some give every dialog a minimise (and, when it can be
// resized, a maximise) button whatever the Motif hints ask, and minimising
// a window that owns an open question hides both, with the owner disabled.
// A toolbar is given neither, and still its title, close box and place
// over its owner; a manager that knows no toolbars takes the dialog type.
void show_without_minimise(QWidget *w)
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *c = x11 ? x11->connection() : nullptr;
    if (!c)
        return;
    static const xcb_atom_t property = x_atom(c, "_NET_WM_WINDOW_TYPE");
    static const xcb_atom_t types[3] = {x_atom(c, "_NET_WM_WINDOW_TYPE_TOOLBAR"),
                                        x_atom(c, "_NET_WM_WINDOW_TYPE_DIALOG"),
                                        x_atom(c, "_NET_WM_WINDOW_TYPE_NORMAL")};
    if (property == XCB_ATOM_NONE || types[0] == XCB_ATOM_NONE || types[1] == XCB_ATOM_NONE)
        return;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, (xcb_window_t)w->winId(), property, XCB_ATOM_ATOM, 32, 3, types);
    xcb_flush(c);
}
#else
void show_without_minimise(QWidget *) {}
#endif

constexpr const char *HOLDS_BACK = "korva_holds_back";

// A modal window that asks for no minimise and no maximise button: a
// question, a chooser, a modal dialog.
bool wants_no_minimise(const QWidget *w)
{
    return (w->windowModality() != Qt::NonModal || w->property(HOLDS_BACK).toBool()) &&
           !(w->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
}

class owned_windows_filter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        // The show event comes before the window is mapped: what is set
        // here is what the window manager reads when it takes the window.
        if (e->type() != QEvent::Show || !o->isWidgetType())
            return false;
        auto *w = static_cast<QWidget *>(o);
        QWindow *handle = w->isWindow() ? w->windowHandle() : nullptr;
        if (!handle || !is_dialog_type(w))
            return false;
        // A dialog of no window would be placed for the program's hidden
        // leader window, which the window manager does not stack: the
        // first click in the window it came from would cover it.
        if (!handle->transientParent()) {
            QWidget *owner = gui_asking_window();
            QWindow *owner_handle = owner && owner != w ? owner->windowHandle() : nullptr;
            if (owner_handle && !owned_by(owner_handle, handle))
                handle->setTransientParent(owner_handle);
        }
        if (wants_no_minimise(w))
            show_without_minimise(w);
        return false;
    }
};

}  // namespace

QWidget *gui_asking_window()
{
    QWidget *w = QApplication::activeWindow();
    // A floating pane asks for the frame it is a pane of.
    if (auto *pane = qobject_cast<QDockWidget *>(w); pane && pane->parentWidget())
        w = pane->parentWidget()->window();
    if (w && w->isVisible())
        return w;
    return gui_main_frame();
}

void gui_window_offers_no_minimise(QWidget *w)
{
    if (w)
        w->setProperty(HOLDS_BACK, true);
}

void gui_owned_windows_install()
{
    static owned_windows_filter *filter = nullptr;
    if (filter || !qApp)
        return;
    filter = new owned_windows_filter(qApp);
    qApp->installEventFilter(filter);
}
