// Every dialog-type window as it is shown: its owner, and the kind of
// window the window manager is told it is.
#include "ui/services/owned_windows.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QDockWidget>
#include <QPointer>
#include <QTimer>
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

#include <algorithm>
#include <string>
#include <vector>

#include "ui/services/gui_services.h"
#include "ui/services/modal_windows.h"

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
xcb_connection_t *x_connection()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t x_atom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, (uint16_t)std::strlen(name), name), nullptr);
    const xcb_atom_t a = r ? r->atom : XCB_ATOM_NONE;
    std::free(r);
    return a;
}

xcb_window_t x_root(xcb_connection_t *c)
{
    const xcb_setup_t *setup = xcb_get_setup(c);
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
    return it.rem ? it.data->root : XCB_WINDOW_NONE;
}

// The first 32-bit value of a window's property, or fallback.
uint32_t x_cardinal(xcb_connection_t *c, xcb_window_t w, xcb_atom_t property, uint32_t fallback)
{
    xcb_get_property_reply_t *r =
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, XCB_ATOM_CARDINAL, 0, 1), nullptr);
    uint32_t v = fallback;
    if (r && r->format == 32 && xcb_get_property_value_length(r) >= 4)
        v = *static_cast<const uint32_t *>(xcb_get_property_value(r));
    std::free(r);
    return v;
}

// The window manager reads a window's type as the window is mapped, and
// again on a mapped window only when its Motif hints change: the hints are
// written again as they are (or an empty set written and removed).
void x_touch_motif_hints(xcb_connection_t *c, xcb_window_t w)
{
    const xcb_atom_t motif = x_atom(c, "_MOTIF_WM_HINTS");
    if (motif == XCB_ATOM_NONE)
        return;
    xcb_get_property_reply_t *r =
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, motif, XCB_GET_PROPERTY_TYPE_ANY, 0, 5), nullptr);
    if (r && r->type != XCB_ATOM_NONE && r->format == 32) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, motif, r->type, 32,
                            (uint32_t)xcb_get_property_value_length(r) / 4, xcb_get_property_value(r));
    } else {
        const uint32_t none[5] = {0, 0, 0, 0, 0};
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, motif, motif, 32, 5, none);
        xcb_delete_property(c, w, motif);
    }
    std::free(r);
}

// The window's type as the window manager is told it. Window managers
// differ in what they let a dialog do: some give every dialog (and every
// window) a minimise (and, when it can be resized, a maximise) button
// whatever the Motif hints or the modal state ask, and minimising a window
// that owns an open question hides both, with the owner disabled. A toolbar
// is given neither, and still its title, close box and place over its
// owner; a manager that knows no toolbars takes the type after it. Set on
// a window not yet mapped, or on a mapped one (then read again at once);
// without held the window's own type again.
void x_set_window_type(QWidget *w, bool held)
{
    xcb_connection_t *c = x_connection();
    if (!c || !w->windowHandle())
        return;
    static const xcb_atom_t property = x_atom(c, "_NET_WM_WINDOW_TYPE");
    static const xcb_atom_t toolbar = x_atom(c, "_NET_WM_WINDOW_TYPE_TOOLBAR");
    static const xcb_atom_t dialog = x_atom(c, "_NET_WM_WINDOW_TYPE_DIALOG");
    static const xcb_atom_t normal = x_atom(c, "_NET_WM_WINDOW_TYPE_NORMAL");
    if (property == XCB_ATOM_NONE || toolbar == XCB_ATOM_NONE || dialog == XCB_ATOM_NONE)
        return;
    const xcb_window_t id = (xcb_window_t)w->winId();
    std::vector<xcb_atom_t> types;
    if (held)
        types.push_back(toolbar);
    if (is_dialog_type(w))
        types.push_back(dialog);
    types.push_back(normal);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, property, XCB_ATOM_ATOM, 32, (uint32_t)types.size(),
                        types.data());
    if (w->isVisible())
        x_touch_motif_hints(c, id);
    xcb_flush(c);
}

// Asks the window manager to put the window on the desktop (the whole
// family of windows it belongs to goes with it).
void x_move_to_desktop(xcb_connection_t *c, xcb_window_t w, uint32_t desktop)
{
    xcb_client_message_event_t e {};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = w;
    e.type = x_atom(c, "_NET_WM_DESKTOP");
    e.data.data32[0] = desktop;
    e.data.data32[1] = 2;   // a request of the user's own, through the program
    xcb_send_event(c, 0, x_root(c), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&e));
    xcb_flush(c);
}
#else
void x_set_window_type(QWidget *, bool) {}
#endif

constexpr const char *HOLDS_BACK = "korva_holds_back";

// A window that holds the program back: a modal window of the toolkit's
// that asks for no minimise and no maximise button (a question, a chooser,
// a modal dialog), or a window marked so (a modal programmed dialog, a
// dialog or window of the modal bracket).
bool wants_no_minimise(const QWidget *w)
{
    if (w->property(HOLDS_BACK).toBool())
        return true;
    return w->windowModality() != Qt::NonModal &&
           !(w->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
}

// The windows on the screen that the program waits on, the innermost
// last: the windows of the modal bracket, the marked windows, then the
// modal windows of the toolkit's, the active one last.
std::vector<QWidget *> waited_windows()
{
    std::vector<QWidget *> out;
    const auto add = [&out](QWidget *w) {
        w = w ? w->window() : nullptr;
        if (w && w->isVisible() && std::find(out.begin(), out.end(), w) == out.end())
            out.push_back(w);
    };
    for (const QPointer<QWidget> &w : main_modal.stack)
        add(w);
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isWindow() && (w->property(HOLDS_BACK).toBool() || w->windowModality() != Qt::NonModal))
            add(w);
    if (QWidget *modal = QApplication::activeModalWidget()) {
        add(modal);
        // The active one goes last.
        QWidget *m = modal->window();
        if (auto it = std::find(out.begin(), out.end(), m); it != out.end()) {
            out.erase(it);
            out.push_back(m);
        }
    }
    return out;
}

// The windows that stay on the screen while the program waits: each
// waited window and the windows it belongs to.
std::vector<QWidget *> kept_windows()
{
    std::vector<QWidget *> out;
    for (QWidget *w : waited_windows()) {
        QWidget *at = w;
        for (int depth = 0; at && depth < 64; ++depth) {
            if (std::find(out.begin(), out.end(), at) == out.end())
                out.push_back(at);
            QWindow *owner = at->windowHandle() ? at->windowHandle()->transientParent() : nullptr;
            QWidget *next = nullptr;
            for (QWidget *t : QApplication::topLevelWidgets())
                if (owner && t->windowHandle() == owner)
                    next = t;
            at = next;
        }
    }
    return out;
}

bool is_kept(const QWidget *w)
{
    const std::vector<QWidget *> kept = kept_windows();
    return std::find(kept.begin(), kept.end(), w) != kept.end();
}

// The waited windows and their owners back on the screen: minimised ones
// shown again (a maximised one stays maximised), on the current desktop,
// and the innermost waited window raised and active. Asked for once per
// turn of the event loop however many windows went.
void bring_back()
{
    static bool queued = false;
    if (queued)
        return;
    queued = true;
    QTimer::singleShot(0, qApp, [] {
        queued = false;
        const std::vector<QWidget *> kept = kept_windows();
        if (kept.empty())
            return;
        bool moved = false;
        // Owners first: the window manager shows a window's family with it.
        for (auto it = kept.rbegin(); it != kept.rend(); ++it)
            if ((*it)->isMinimized()) {
                (*it)->setWindowState((*it)->windowState() & ~Qt::WindowMinimized);
                moved = true;
            }
#if defined(KORVA_HAVE_XCB)
        if (xcb_connection_t *c = x_connection()) {
            const xcb_atom_t current = x_atom(c, "_NET_CURRENT_DESKTOP"), desktop = x_atom(c, "_NET_WM_DESKTOP");
            const uint32_t here = x_cardinal(c, x_root(c), current, 0xffffffffu);
            for (QWidget *w : kept) {
                if (here == 0xffffffffu || !w->windowHandle())
                    break;
                const uint32_t on = x_cardinal(c, (xcb_window_t)w->winId(), desktop, here);
                if (on != here && on != 0xffffffffu) {
                    x_move_to_desktop(c, (xcb_window_t)w->winId(), here);
                    moved = true;
                }
            }
        }
#endif
        if (!moved)
            return;
        QWidget *top = waited_windows().back();
        top->raise();
        top->activateWindow();
    });
}

#if defined(KORVA_HAVE_XCB)
// A window of the program that the window manager put on another desktop
// (its window menu's "Send to desktop", which no hint takes away): one the
// program waits on, or its owner, comes back.
class desktop_watch : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t" || !message)
            return false;
        const auto *e = static_cast<const xcb_generic_event_t *>(message);
        if ((e->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto *p = reinterpret_cast<const xcb_property_notify_event_t *>(e);
        xcb_connection_t *c = x_connection();
        static const xcb_atom_t desktop = c ? x_atom(c, "_NET_WM_DESKTOP") : XCB_ATOM_NONE;
        if (p->atom != desktop || desktop == XCB_ATOM_NONE)
            return false;
        for (QWidget *w : kept_windows())
            if (w->windowHandle() && (xcb_window_t)w->winId() == p->window) {
                bring_back();
                break;
            }
        return false;
    }
};
#endif

class owned_windows_filter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (!o->isWidgetType())
            return false;
        auto *w = static_cast<QWidget *>(o);
        // A window the program waits on, or its owner, minimised by the
        // window manager (its owner's minimise takes a box with it) or by
        // the program (the main window takes the graph windows down): it
        // comes back at once, and the box with it.
        if (e->type() == QEvent::WindowStateChange) {
            if (w->isWindow() && w->isMinimized() && is_kept(w))
                bring_back();
            return false;
        }
        // A box over the window the program waits on has closed: the window
        // manager gives the focus back to a window of its own kind only, and
        // the waited window (which it offers no minimise, and so treats as
        // a helper window) would be passed over for a window it disables.
        if (e->type() == QEvent::Hide) {
            if (w->isWindow() && is_dialog_type(w))
                if (QWidget *top = gui_waited_window(); top && top != w && w->windowHandle() &&
                                                        top->windowHandle() &&
                                                        owned_by(w->windowHandle(), top->windowHandle())) {
                    const QPointer<QWidget> back(top);
                    QTimer::singleShot(0, qApp, [back] {
                        if (back && back->isVisible() && back == gui_waited_window() && !back->isActiveWindow())
                            back->activateWindow();
                    });
                }
            return false;
        }
        // The show event comes before the window is mapped: what is set
        // here is what the window manager reads when it takes the window.
        if (e->type() != QEvent::Show)
            return false;
        QWindow *handle = w->isWindow() ? w->windowHandle() : nullptr;
        if (!handle)
            return false;
        if (!is_dialog_type(w)) {
            // A marked window of another kind (a graph window being edited)
            // shown again keeps its type.
            if (w->property(HOLDS_BACK).toBool())
                x_set_window_type(w, true);
            return false;
        }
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
            x_set_window_type(w, true);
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

void gui_window_offers_no_minimise(QWidget *w, bool on)
{
    w = w ? w->window() : nullptr;
    if (!w || w->property(HOLDS_BACK).toBool() == on)
        return;
    w->setProperty(HOLDS_BACK, on);
    // A window on the screen is told at once; one not yet shown is told as
    // it is shown.
    if (w->isVisible() && w->windowHandle())
        x_set_window_type(w, on || wants_no_minimise(w));
}

bool gui_window_marked_held(const QWidget *w) { return w && w->property(HOLDS_BACK).toBool(); }

QWidget *gui_waited_window()
{
    const std::vector<QWidget *> w = waited_windows();
    return w.empty() ? nullptr : w.back();
}

void gui_bring_back_waited_window()
{
    QWidget *w = gui_waited_window();
    if (!w)
        return;
    const std::vector<QWidget *> kept = kept_windows();
    for (auto it = kept.rbegin(); it != kept.rend(); ++it)
        if ((*it)->isMinimized())
            (*it)->setWindowState((*it)->windowState() & ~Qt::WindowMinimized);
    bring_back();
    w->raise();
    w->activateWindow();
}

bool gui_x_window_captions(std::vector<std::string> *captions)
{
    captions->clear();
#if defined(KORVA_HAVE_XCB)
    xcb_connection_t *c = x_connection();
    if (!c)
        return false;
    const xcb_window_t root = x_root(c);
    if (root == XCB_WINDOW_NONE)
        return false;
    // The program's own windows are no other copy's.
    std::vector<xcb_window_t> own;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->testAttribute(Qt::WA_WState_Created))
            own.push_back((xcb_window_t)w->winId());
    // The windows the window manager manages, else (none runs) the
    // children of the root window.
    std::vector<xcb_window_t> windows;
    const xcb_atom_t client_list = x_atom(c, "_NET_CLIENT_LIST");
    if (xcb_get_property_reply_t *r = xcb_get_property_reply(
            c, xcb_get_property(c, 0, root, client_list, XCB_ATOM_WINDOW, 0, 65536), nullptr)) {
        if (r->format == 32) {
            const auto *ids = static_cast<const xcb_window_t *>(xcb_get_property_value(r));
            windows.assign(ids, ids + xcb_get_property_value_length(r) / 4);
        }
        std::free(r);
    }
    if (windows.empty())
        if (xcb_query_tree_reply_t *t = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr)) {
            const xcb_window_t *ids = xcb_query_tree_children(t);
            windows.assign(ids, ids + xcb_query_tree_children_length(t));
            std::free(t);
        }
    const xcb_atom_t net_name = x_atom(c, "_NET_WM_NAME"), utf8 = x_atom(c, "UTF8_STRING");
    for (xcb_window_t w : windows) {
        if (std::find(own.begin(), own.end(), w) != own.end())
            continue;
        std::string caption;
        for (const auto &[property, type] : {std::pair{net_name, utf8}, std::pair<xcb_atom_t, xcb_atom_t>{
                                                                              XCB_ATOM_WM_NAME, XCB_ATOM_STRING}}) {
            xcb_get_property_reply_t *r =
                xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, type, 0, 4096), nullptr);
            if (r && r->format == 8 && xcb_get_property_value_length(r) > 0)
                caption.assign(static_cast<const char *>(xcb_get_property_value(r)),
                               (size_t)xcb_get_property_value_length(r));
            std::free(r);
            if (!caption.empty())
                break;
        }
        if (!caption.empty())
            captions->push_back(caption);
    }
    return true;
#else
    return false;
#endif
}

void gui_owned_windows_install()
{
    static owned_windows_filter *filter = nullptr;
    if (filter || !qApp)
        return;
    filter = new owned_windows_filter(qApp);
    qApp->installEventFilter(filter);
#if defined(KORVA_HAVE_XCB)
    // One watch for the program's life, kept here so that it stays ours.
    static desktop_watch *watch = nullptr;
    if (x_connection()) {
        if (!watch)
            watch = new desktop_watch;
        qApp->installNativeEventFilter(watch);
    }
#endif
}
