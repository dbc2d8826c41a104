// The interface's window services for the kernel.
#include "ui/services/gui_windows.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "include/korva/host/app_link.h"
#include "include/korva/host/session.h"
#include "ui/services/gui_services.h"
#include "ui/services/owned_windows.h"
#include "ui/shell/gui_file_helpers.h"

#include <QDockWidget>
#include <QMainWindow>
#include <QString>
#include <QWidget>

// Forwards window requests to the functions held in the gui_frame_ops table and answers with a
// fixed fallback while a hook is null. Three things are worked out here instead: the numbered base
// title, the lookup of docking panes by object name, and the kept copy of the target record. Some
// forwarders also require a main window, which is looked up afresh at each call, while others test
// only their hook. A hook can therefore be set or cleared at run time, and the next call follows
// it.
gui_frame_ops_t gui_frame_ops;

namespace {

// The flag is kept apart from the bytes, so that a record of zeros still differs from no record at
// all.
struct vw_target_state {
    bool kept = false;
    unsigned char record[GUI_VW_TARGET_BYTES] = {};
};
vw_target_state vw_target;

QMainWindow *main_window() { return qobject_cast<QMainWindow *>(gui_main_frame()); }

// The lookup goes by object name, so id 60001 finds "pane60001". Null when the main frame is
// missing or is not a QMainWindow, or when it has no such pane.
QDockWidget *pane(int id)
{
    QMainWindow *w = main_window();
    return w ? w->findChild<QDockWidget *>(QStringLiteral("pane%1").arg(id)) : nullptr;
}

// Raising brings a dock that shares a tab group to the front; the activation applies to the
// top-level window that holds the dock, be it the main window or the dock's own floating one.
void show_pane(QDockWidget *d)
{
    d->show();
    d->raise();
    d->activateWindow();
}

}  // namespace

void gui_init_main_title()
{
    char base[5292];
    std::snprintf(base, sizeof base, "Korva/%s 15.1", host_session_edition());
    std::vector<std::string> captions;
    if (!gui_x_window_captions(&captions)) {
        // No display to read: each other running copy of the program has
        // taken the next number.
        const int copies = gui_count_running_copies(nullptr);
        if (copies >= 2) {
            char numbered[5292];
            std::snprintf(numbered, sizeof numbered, "%i - %s", copies, base);
            gui_set_main_base_title(numbered);
        } else {
            gui_set_main_base_title(base);
        }
        return;
    }
    // A window whose caption begins with the title taken so far belongs to
    // another copy: this one takes the next number, and the windows are
    // looked at again for that title. Each round takes one caption more, so
    // the walk ends within as many rounds as there are windows.
    std::string title = base;
    // With the captions "B - x" and "2 - B" for a base B, the round n = 2 finds B taken and tries
    // "2 - B", and n = 3 finds that taken and leaves "3 - B". An empty list skips the loop and
    // keeps the base.
    for (size_t n = 2; n <= captions.size() + 1; ++n) {
        // A prefix test, because a caption may carry " - " and a name after its base title. A
        // caption shorter than the title never matches.
        const bool taken = std::any_of(captions.begin(), captions.end(),
                                       [&](const std::string &c) { return c.compare(0, title.size(), title) == 0; });
        if (!taken)
            break;
        char numbered[5292];
        std::snprintf(numbered, sizeof numbered, "%zu - %s", n, base);
        title = numbered;
    }
    gui_set_main_base_title(title);
}

void gui_focus_command_window()
{
    QDockWidget *d = pane(GUI_PANE_COMMAND);
    if (!d)
        return;
    if (!d->isVisible()) {
        show_pane(d);
    }
    if (QWidget *edit = gui_command_window_edit()) {
        // The Command window's frame comes to the front, so that the keys
        // typed next reach the edit control by themselves.
        edit->window()->activateWindow();
        edit->setFocus(Qt::OtherFocusReason);
    }
}

QWidget *gui_command_window_edit()
{
    QDockWidget *d = pane(GUI_PANE_COMMAND);
    QWidget *inner = d ? d->widget() : nullptr;
    if (!inner)
        return nullptr;
    // The pane's widget may be a container that passes its focus on; the proxy is then the control
    // that takes the keys.
    return inner->focusProxy() ? inner->focusProxy() : inner;
}

void gui_show_pane_of(QWidget *w)
{
    for (QWidget *p = w; p; p = p->parentWidget()) {
        if (auto *d = qobject_cast<QDockWidget *>(p)) {
            for (int id : {GUI_PANE_COMMAND, GUI_PANE_VARIABLES, GUI_PANE_REVIEW})
                if (d == pane(id)) {
                    show_pane(d);
                    return;
                }
            // The walk ends at the nearest dock, even when it is none of the three panes.
            return;
        }
    }
}

void gui_modal_windows(QWidget *w, int disable, int include_viewers)
{
    if (main_window() && gui_frame_ops.modal_windows)
        gui_frame_ops.modal_windows(w, disable, include_viewers);
}

void gui_disable_dialog_parent(QWidget *w, int disable)
{
    if (!main_window() || !gui_frame_ops.disable_window_of || !w)
        return;
    gui_frame_ops.disable_window_of(w, disable);
    // Disabling the parent disables the windows it owns, w among them: w
    // itself stays usable.
    if (disable)
        w->setEnabled(true);
}

int gui_window_prefs_load(const char *name)
{
    // These cases answer 1 without reaching the hook; otherwise its result is passed on unchanged.
    if (!name || !*name || !main_window() || !gui_frame_ops.load_prefs_set)
        return 1;
    return gui_frame_ops.load_prefs_set(name);
}

void gui_main_set_vw_target(const void *record)
{
    if (!main_window())
        return;
    // The caller must supply GUI_VW_TARGET_BYTES readable bytes. They are copied flat, so the
    // caller's buffer may go afterwards, but whatever the record points to is not copied.
    vw_target.kept = record != nullptr;
    if (record)
        std::memcpy(vw_target.record, record, GUI_VW_TARGET_BYTES);
    else
        std::memset(vw_target.record, 0, GUI_VW_TARGET_BYTES);
}

// The pointer leads into static storage that the next gui_main_set_vw_target overwrites. A kept
// record is withheld while there is no main window.
const void *gui_main_vw_target() { return vw_target.kept && main_window() ? vw_target.record : nullptr; }

QWidget *gui_doedit_open_file(const char *project, const char *folder, int flags)
{
    return gui_frame_ops.doedit_open_file ? gui_frame_ops.doedit_open_file(project, folder, flags) : nullptr;
}

void gui_doedit_apply_settings()
{
    if (gui_frame_ops.doedit_apply_settings)
        gui_frame_ops.doedit_apply_settings();
}

int gui_doedit_query_close_all()
{
    // Without the hook the answer is 1, since 0 would tell the caller that the user had cancelled.
    return gui_frame_ops.doedit_query_close_all ? gui_frame_ops.doedit_query_close_all() : 1;
}

void gui_doedit_reapply_all()
{
    if (gui_frame_ops.doedit_reapply_all)
        gui_frame_ops.doedit_reapply_all();
}

QWidget *gui_graph_window_open(int new_frame, gr_device *device, const char *name, char *title)
{
    if (!main_window() || !gui_frame_ops.graph_window_open)
        return nullptr;
    return gui_frame_ops.graph_window_open(new_frame, device, name, title);
}

void gui_graph_window_title(gr_device *device, const char *name)
{
    if (gui_frame_ops.graph_window_title)
        gui_frame_ops.graph_window_title(device, name);
}

void gui_graph_activate(gr_device *device)
{
    if (gui_frame_ops.graph_activate)
        gui_frame_ops.graph_activate(device);
}

QWidget *gui_graph_frame_next_view(QWidget *frame, int next)
{
    return frame && gui_frame_ops.graph_frame_next_view ? gui_frame_ops.graph_frame_next_view(frame, next) : nullptr;
}

bool gui_is_graph_editor(QWidget *w) { return w && gui_frame_ops.is_graph_editor && gui_frame_ops.is_graph_editor(w); }
bool gui_is_sem_builder(QWidget *w) { return w && gui_frame_ops.is_sem_builder && gui_frame_ops.is_sem_builder(w); }

QWidget *gui_editor_frame_of(QWidget *w)
{
    // Two separate walks, both starting at w itself: a graph editor anywhere above w wins over a
    // builder frame that lies nearer.
    for (QWidget *p = w; p; p = p->parentWidget())
        if (gui_is_graph_editor(p))
            return p;
    for (QWidget *p = w; p; p = p->parentWidget())
        if (gui_is_sem_builder(p))
            return p;
    return nullptr;
}

void gui_import_excel_dialog()
{
    if (main_window() && gui_frame_ops.import_excel_dialog)
        gui_frame_ops.import_excel_dialog();
}

void gui_import_haver_dialog()
{
    if (main_window() && gui_frame_ops.import_haver_dialog)
        gui_frame_ops.import_haver_dialog();
}

int gui_general_prefs(int page)
{
    return gui_frame_ops.general_prefs_open ? gui_frame_ops.general_prefs_open(page) : 1;
}

QMainWindow *gui_main_frame_made() { return gui_frame_ops.main_frame ? gui_frame_ops.main_frame() : nullptr; }

void gui_main_command(int id)
{
    if (gui_frame_ops.command_run)
        gui_frame_ops.command_run(id, QString());
}

bool gui_open_recent_dataset(int id) { return gui_frame_ops.open_recent && gui_frame_ops.open_recent(id); }

bool gui_open_by_kind(const char *path, int kind, QWidget **out)
{
    // Cleared before the hook is tried, so the caller reads null, not an old value, when the hook
    // is unset.
    if (out)
        *out = nullptr;
    return gui_frame_ops.open_file_by_kind && gui_frame_ops.open_file_by_kind(path, kind, out);
}

void gui_repaint_results()
{
    if (gui_frame_ops.repaint_results)
        gui_frame_ops.repaint_results();
}

void gui_results_status_text(const QString &text, int pane)
{
    if (gui_frame_ops.results_status_text)
        gui_frame_ops.results_status_text(text, pane);
}

// Asks the hook for the control, whereas gui_command_window_edit finds it through the docking
// pane.
QWidget *gui_command_edit() { return gui_frame_ops.command_edit ? gui_frame_ops.command_edit() : nullptr; }

bool gui_command_replace_selection(const QString &text)
{
    return gui_frame_ops.command_replace_selection && gui_frame_ops.command_replace_selection(text);
}
