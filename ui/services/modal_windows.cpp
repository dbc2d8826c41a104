// The window list and the modal bracket.
#include "ui/services/modal_windows.h"

#include <QApplication>
#include <QDockWidget>
#include <QMainWindow>
#include <QPointer>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "include/korva/host/prefs.h"
#include "include/korva/host/session.h"
#include "ui/services/gui_windows.h"
#include "ui/services/owned_windows.h"

main_modal_state main_modal;

namespace {

bool saved_dockable_init = false;

enum class kind { main, data_editor, mini_frame, viewer, pane_view, floating_results, other };

kind kind_of(const QWidget *w)
{
    if (w->inherits("CMainFrame"))
        return kind::main;
    if (w->inherits("CDataEditor"))
        return kind::data_editor;
    // The Viewer's frame (its class is ViewerFrame): disabled only when the
    // caller includes the Viewers.
    if (w->inherits("ViewerFrame"))
        return kind::viewer;
    if (qobject_cast<const QDockWidget *>(w) && w->isWindow())
        return kind::mini_frame;
    if (w->inherits("CReviewView") || w->inherits("CVariableView") || w->inherits("CDataPropertyPane") ||
        w->inherits("CCmdEdit"))
        return kind::pane_view;
    if (w->objectName() == QLatin1String("floatingResults"))
        return kind::floating_results;
    return kind::other;
}

// Whether the bracket disables the window w (not the modal window).
bool takes_part(QWidget *w, bool include_viewers, bool disable_main)
{
    switch (kind_of(w)) {
    case kind::main: return disable_main;
    case kind::data_editor: return !host_session_busy();
    case kind::mini_frame: {
        if (disable_main && host_pref_windows().floatwindows)
            return false;
        const QByteArray caption = w->windowTitle().toUtf8().left(127);
        return caption == "Command" || caption == "Review" || caption == "Variables";
    }
    case kind::viewer: return include_viewers;
    case kind::pane_view: return !disable_main;
    case kind::floating_results: return false;
    case kind::other: return true;
    }
    return true;
}

QPointer<QWidget> current_modal;

// The window as the main frame (a CMainFrame, which is a QMainWindow), or
// null for any other.
QMainWindow *as_main_frame(QWidget *w) { return w->inherits("CMainFrame") ? static_cast<QMainWindow *>(w) : nullptr; }

// The main frame is disabled through its contents (menu bar, bars, the
// Results area, docked panes), never as a whole: Qt would pass that on to
// every dialog it owns, the modal one included. The part that holds the
// modal window stays usable, and so do dialogs made over it.
bool window_enabled(QWidget *w)
{
    if (QMainWindow *f = as_main_frame(w))
        return f->centralWidget() ? f->centralWidget()->isEnabled() : f->isEnabled();
    return w->isEnabled();
}

// The widget of each disabled window that had the keyboard focus: disabling
// clears a window's focus, and the window system would give it back to the
// first widget in the tab order (a filter box, a tool bar's field) when the
// window is active again; the bracket gives it back to where the user was.
std::vector<std::pair<QPointer<QWidget>, QPointer<QWidget>>> kept_focus;

void keep_focus(QWidget *w)
{
    std::erase_if(kept_focus, [w](const auto &k) { return !k.first || k.first == w; });
    if (QWidget *f = w->focusWidget(); f && f != w)
        kept_focus.emplace_back(w, f);
}

void give_focus_back(QWidget *w)
{
    for (auto it = kept_focus.begin(); it != kept_focus.end(); ++it) {
        if (it->first != w)
            continue;
        QPointer<QWidget> f = it->second;
        kept_focus.erase(it);
        QWidget *now = w->focusWidget();
        if (f && f->window() == w && f->isEnabled() && f->isVisible() && (!now || !now->isEnabled()))
            f->setFocus(Qt::OtherFocusReason);
        return;
    }
}

// Disabling the window that owns the modal one disables the modal one too,
// which clears the focus it has set for its start (a list, a value box);
// the modal window is made usable again with that focus.
void keep_modal_usable(QWidget *modal, const QPointer<QWidget> &focus)
{
    modal->setEnabled(true);
    if (focus && focus->window() == modal && focus->isEnabled() && modal->focusWidget() != focus)
        focus->setFocus(Qt::OtherFocusReason);
}

void window_set_enabled(QWidget *w, bool on)
{
    if (!on)
        keep_focus(w);
    QMainWindow *f = as_main_frame(w);
    if (!f) {
        w->setEnabled(on);
    } else {
        for (QObject *o : f->children()) {
            auto *c = qobject_cast<QWidget *>(o);
            if (!c || c->isWindow())
                continue;
            if (on || !current_modal || (c != current_modal && !c->isAncestorOf(current_modal)))
                c->setEnabled(on);
        }
    }
    if (on)
        give_focus_back(w);
}

void disable(main_window_record &r)
{
    if (window_enabled(r.window)) {
        window_set_enabled(r.window, false);
        r.count = 0;
    } else {
        ++r.count;
    }
}

void enable(main_window_record &r)
{
    if (r.count == 0)
        window_set_enabled(r.window, true);
    else
        --r.count;
}

void add_window(std::vector<main_window_record> &list, QWidget *w)
{
    if (!w)
        return;
    for (const main_window_record &r : list)
        if (r.window == w)
            return;
    main_window_record rec;
    rec.window = w;
    if (main_window_record *old = main_window_record_of(w))
        rec.count = old->count;
    list.push_back(rec);
}

// The dialogs the bracket marked as holding the program back: a dialog that
// disables the other windows without being modal to the toolkit (the Notes
// dialog, the value-label manager) is, to the window manager, a modal
// window: it offers no minimise, and it and its owner stay on the screen.
std::vector<QPointer<QWidget>> marked;

void mark_held(QWidget *modal, bool begin)
{
    std::erase_if(marked, [](const QPointer<QWidget> &w) { return !w; });
    if (!modal || !modal->isWindow())
        return;
    const auto it = std::find(marked.begin(), marked.end(), QPointer<QWidget>(modal));
    if (!begin) {
        if (it != marked.end()) {
            marked.erase(it);
            gui_window_offers_no_minimise(modal, false);
        }
        return;
    }
    const Qt::WindowType type = modal->windowType();
    if (it != marked.end() || (type != Qt::Dialog && type != Qt::Sheet) ||
        (modal->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)) ||
        gui_window_marked_held(modal))
        return;
    marked.emplace_back(modal);
    gui_window_offers_no_minimise(modal, true);
}

void frame_modal_windows(QWidget *w, int disable, int include_viewers)
{
    main_enable_other_windows(w, disable != 0, include_viewers != 0, true);
}

void frame_disable_window_of(QWidget *w, int disable) { main_disable_window_of(w, disable != 0); }

}  // namespace

main_window_record *main_window_record_of(const QWidget *w)
{
    for (main_window_record &r : main_modal.windows)
        if (r.window == w)
            return &r;
    return nullptr;
}

void main_refresh_window_list()
{
    std::vector<main_window_record> list;
    QMainWindow *f = gui_main_frame_made();
    if (f) {
        if (QWidget *fr = f->findChild<QWidget *>(QStringLiteral("floatingResults")); fr && fr->isWindow())
            add_window(list, fr);
        add_window(list, f);
    }
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (!w->isWindow() || w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip)
            continue;
        if (w->inherits("QMenu") || w->objectName() == QLatin1String("qt_scrollarea_viewport"))
            continue;
        // Windows that show nothing yet take no part.
        if (!w->isVisible() && kind_of(w) == kind::other)
            continue;
        add_window(list, w);
    }
    if (f) {
        for (QWidget *w : f->findChildren<QWidget *>())
            if (kind_of(w) == kind::pane_view || kind_of(w) == kind::mini_frame)
                add_window(list, w);
    }
    main_modal.windows = std::move(list);
}

void main_enable_other_windows(QWidget *modal, bool begin, bool include_viewers, bool disable_main)
{
    if (!saved_dockable_init) {
        main_modal.saved_dockable = host_pref_dockable();
        saved_dockable_init = true;
    }
    main_modal.stack.erase(std::remove(main_modal.stack.begin(), main_modal.stack.end(), QPointer<QWidget>()),
                           main_modal.stack.end());
    mark_held(modal, begin);
    if (begin) {
        const QPointer<QWidget> modal_focus = modal ? modal->focusWidget() : nullptr;
        if (!main_modal.stack.empty()) {
            if (QWidget *top = main_modal.stack.back()) {
                if (main_window_record *r = main_window_record_of(top))
                    disable(*r);
                else
                    top->setEnabled(false);
            }
            // A window made over a disabled one starts disabled itself.
            if (modal)
                keep_modal_usable(modal, modal_focus);
            main_modal.stack.push_back(modal);
            return;
        }
        main_refresh_window_list();
        current_modal = modal;
        main_modal.saved_dockable = host_pref_dockable();
        host_pref_set_dockable(0);
        for (main_window_record &r : main_modal.windows) {
            if (!r.window || r.window == modal)
                continue;
            if (kind_of(r.window) == kind::data_editor && host_session_busy()) {
                r.count = 0;
                continue;
            }
            if (takes_part(r.window, include_viewers, disable_main))
                disable(r);
        }
        // A modal window owned by a disabled one stays usable.
        if (modal)
            keep_modal_usable(modal, modal_focus);
        main_modal.modal_dialog = 1;
        main_modal.stack.push_back(modal);
        return;
    }
    if (!main_modal.stack.empty())
        main_modal.stack.pop_back();
    if (main_modal.stack.empty()) {
        host_pref_set_dockable(main_modal.saved_dockable);
        for (main_window_record &r : main_modal.windows) {
            if (!r.window || r.window == modal)
                continue;
            if (kind_of(r.window) == kind::data_editor && host_session_busy())
                continue;
            if (takes_part(r.window, include_viewers, disable_main))
                enable(r);
        }
        main_modal.modal_dialog = 0;
        return;
    }
    if (QWidget *top = main_modal.stack.back()) {
        if (main_window_record *r = main_window_record_of(top))
            enable(*r);
        else
            top->setEnabled(true);
    }
}

void main_disable_window_of(QWidget *w, bool disable_it)
{
    if (!w || !w->parentWidget())
        return;
    // A parent shown since the list was last made joins it first.
    if (!main_window_record_of(w->parentWidget()))
        main_refresh_window_list();
    for (main_window_record &r : main_modal.windows) {
        if (!r.window || r.window != w->parentWidget())
            continue;
        if (disable_it) {
            ++r.count;
            window_set_enabled(r.window, false);
        } else {
            --r.count;
            window_set_enabled(r.window, true);
        }
    }
}

void modal_windows_install()
{
    gui_frame_ops.modal_windows = frame_modal_windows;
    gui_frame_ops.disable_window_of = frame_disable_window_of;
}

void modal_windows_remove()
{
    gui_frame_ops.modal_windows = nullptr;
    gui_frame_ops.disable_window_of = nullptr;
    main_modal = main_modal_state{};
    saved_dockable_init = false;
}
