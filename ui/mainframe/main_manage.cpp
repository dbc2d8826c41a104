// window manage's requests in the desktop program.
#include "ui/mainframe/main_manage.h"

#include <string>

#include <QDockWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <QWidget>

#include "include/korva/host/app_link.h"
#include "include/korva/host/doedit_windows.h"
#include "include/korva/host/files.h"
#include "include/korva/host/texts.h"
#include "ui/doedit/doedit_frame.h"
#include "ui/mainframe/main_commands.h"
#include "ui/mainframe/main_frame.h"
#include "ui/mainframe/prefs_sets.h"
#include "ui/mainframe/results_frame.h"
#include "ui/msgbox/gui_msgbox.h"
#include "ui/progdlg/prog_dialog.h"
#include "ui/services/gui_services.h"
#include "ui/services/gui_windows.h"
#include "ui/services/window_layouts.h"
#include "ui/shell/gui_ui_helpers.h"
#include "ui/textwin/text_window.h"
#include "ui/textwin/textwin_print.h"
#include "ui/viewer/viewer_frame.h"
#include "ui/viewer/viewer_record.h"

namespace {

// The title the program started with, noted before the first maintitle.
struct start_title_t {
    // Tells "not noted yet" apart from a base title that happens to be empty.
    bool noted = false;
    std::string base;
};
start_title_t start_title;

// Restored when minimised, else brought to the top; activated.
void bring_forward(QWidget *w)
{
    if (!w)
        return;
    if (w->isMinimized())
        w->showNormal();
    else
        w->raise();
    // Raising only changes the stacking order; the keyboard goes to the window through this
    // activation.
    w->activateWindow();
}

// The frame the Results live in: their own floating frame, or their MDI
// child in the main window.
QWidget *results_frame(CMainFrame *f)
{
    CResultsView *v = f->GetResultsView();
    if (!v)
        return nullptr;
    // While the Results are docked, window() climbs through the MDI child to the main frame
    // itself; a floating view ends at another top-level window, which is the one to move.
    QWidget *top = v->window();
    if (top != f)
        return top;
    return f->ResultsChild() ? static_cast<QWidget *>(f->ResultsChild()) : static_cast<QWidget *>(v);
}

// The named Viewer's view (its title equal to name without regard to
// case), or null.
ViewerView *named_view(const char *name)
{
    // A std::string must not be built from a null pointer, so null becomes the empty name, which
    // finds nothing.
    const std::string n = name ? name : "";
    ViewerView *v = n.empty() ? nullptr : viewer_find_doc(n);
    // A view without a frame counts as not found, so callers use v->frame() without testing it
    // again.
    if (!v || !v->frame())
        return nullptr;
    return v;
}

// Without a name, the frame viewer_find_frame gives comes forward. A name that matches no view
// does nothing; it does not fall back to that frame.
void forward_viewer(const char *name)
{
    if (name && *name) {
        ViewerView *v = named_view(name);
        if (!v)
            return;
        ViewerFrame *frame = v->frame();
        if (frame->tabs)
            frame->tabs->setCurrentWidget(v);
        bring_forward(frame);
        return;
    }
    if (ViewerFrame *frame = viewer_find_frame())
        bring_forward(frame);
}

// Without a name the whole frame closes, with all its tabs; with one, just that document goes, as
// long as others remain.
void close_viewer(const char *name)
{
    if (!name || !*name) {
        if (ViewerFrame *frame = viewer_find_frame())
            frame->close();
        return;
    }
    ViewerView *v = named_view(name);
    if (!v)
        return;
    ViewerFrame *frame = v->frame();
    // The document goes; a frame left without one closes.
    if (frame->tabs) {
        const int at = frame->tabs->indexOf(v);
        if (at >= 0)
            frame->tabs->removeTab(at);
        // removeTab takes the page out of the tabs but does not delete it, so the view is deleted
        // here, and not until control is back in the event loop, in case one of its own handlers
        // is still running.
        v->deleteLater();
        // Counted after the removal: of two documents one is left and the frame stays; of one,
        // none is left and the frame closes below.
        if (frame->tabs->count() > 0)
            return;
    }
    frame->close();
}

// A name without a matching Viewer leaves t null and prints nothing; the active view is used just
// when no name is given.
void print_viewer(const char *name)
{
    TextWindow *t = nullptr;
    if (name && *name) {
        if (viewer_tw *w = viewer_window_by_name(name))
            if (auto *v = qobject_cast<ViewerView *>(w->view))
                t = v->text;
    } else if (ViewerFrame *frame = viewer_find_frame()) {
        if (ViewerView *v = frame->active_view())
            t = v->text;
    }
    if (t)
        textwin_print_contents(t);
}

// A pane of the main window hidden (the window leaves the screen).
void close_pane(CMainFrame *f, int id)
{
    // Asked for without creating it, so closing a pane that was never made does not bring it into
    // being.
    if (QDockWidget *d = f->Pane(id, false))
        d->close();
}

void main_title(const char *title)
{
    // Must run before the title is set below. With a start title "A", a request for "B" notes "A"
    // and shows "B"; a second for "C" leaves the note alone, and a null title brings back "A". An
    // empty string is not null and is set as the title.
    if (!start_title.noted) {
        start_title.base = gui_main_base_title();
        start_title.noted = true;
    }
    gui_set_main_base_title(title ? std::string(title) : start_title.base);
}

}  // namespace

// The result is 0 whether or not the request found its window. The move requests read n[0] to n[3]
// and the main command reads n[0], none of them testing n, so the caller must supply those
// numbers; other requests leave n alone.
int main_window_manage(int op, const char *text, const int32_t *n)
{
    CMainFrame *f = main_frame();
    // Until the main frame exists every request is dropped, including those for Viewers, dialogs
    // and the do-file editor that make no use of f.
    if (!f)
        return 0;
    switch (op) {
    case WM_FORWARD_RESULTS:
        main_window_command(nullptr, CMD_WINDOW_RESULTS_FRONT, 0);
        break;
    case WM_FORWARD_REVIEW:
        main_window_command(nullptr, CMD_WINDOW_REVIEW, 0);
        break;
    case WM_FORWARD_VARIABLES:
        main_window_command(nullptr, CMD_WINDOW_VARIABLES, 0);
        break;
    case WM_FORWARD_VIEWER:
        forward_viewer(text);
        break;
    case WM_FORWARD_DIALOG:
        if (QWidget *d = prog_dialog_current()) {
            bring_forward(d);
            // focusWidget() is the child that last had the focus within the dialog; giving it back
            // lets the user go on in the same control.
            if (QWidget *c = d->focusWidget())
                c->setFocus(Qt::OtherFocusReason);
        }
        break;
    case WM_FORWARD_DOEDITOR:
        if (QWidget *w = gui_last_doedit_window()) {
            bring_forward(w);
            w->setFocus(Qt::OtherFocusReason);
        }
        break;
    case WM_CLOSE_REVIEW:
        close_pane(f, GUI_PANE_REVIEW);
        break;
    case WM_CLOSE_VARIABLES:
        close_pane(f, GUI_PANE_VARIABLES);
        break;
    case WM_CLOSE_DOEDITOR:
        // close() sends a close event, which the window may refuse, so it can still be open
        // afterwards.
        if (QWidget *w = gui_last_doedit_window())
            w->close();
        break;
    case WM_CLOSE_VIEWER:
        close_viewer(text);
        break;
    case WM_PRINT_VIEWER:
        print_viewer(text);
        break;
    case WM_MINIMIZE:
        f->showMinimized();
        break;
    case WM_RESTORE:
        f->showNormal();
        break;
    case WM_MAINTITLE:
        main_title(text);
        break;
    case WM_UPDATE_VARIABLES:
        // update() only schedules a repaint of the pane's content, so several requests in a row
        // can end in one paint; a pane not yet made is left unmade.
        if (QDockWidget *d = f->Pane(GUI_PANE_VARIABLES, false))
            if (QWidget *w = d->widget())
                w->update();
        break;
    case WM_MOVE_RESULTS:
        if (QWidget *w = results_frame(f))
            win_move(w, n[0], n[1], n[2], n[3]);
        break;
    case WM_MOVE_VIEWER:
        if (ViewerFrame *frame = viewer_find_frame())
            win_move(frame, n[0], n[1], n[2], n[3]);
        break;
    case WM_MAIN_COMMAND:
        main_frame_command(n[0]);
        break;
    case WM_PREFS_LOAD:
        gui_window_prefs_load(text);
        break;
    case WM_PREFS_SAVE:
        // Saving needs a name, so null or empty text is ignored here, while loading hands its text
        // on as it came.
        if (text && *text)
            prefs_set_save(text);
        break;
    default:
        break;
    }
    return 0;
}

void main_reset_file_assoc()
{
    char text[1024];
    host_text("ui_ex", "MSGBOX_RESET_FILETYPES_CONFIRM.WIN", text, sizeof text);
    // An answer of 0 is the yes; any other result leaves the associations untouched.
    if (gui_msgbox(GUI_MB_QUESTION, nullptr, text, nullptr, nullptr) != 0)
        return;
    // The tool is waited for with a limit, the interface's events running.
    const bool ok = host_file_assoc_reset();
    // The buffer that held the question is reused, which works because its box has already been
    // answered.
    host_text("ui_ex", ok ? "MSGBOX_RESET_FILETYPES_SUCCESS.WIN" : "MSGBOX_RESET_FILETYPES_FAIL.WIN", text, sizeof text);
    gui_msgbox(ok ? GUI_MB_INFO : GUI_MB_ERROR, nullptr, text, nullptr, nullptr);
}

// Pairs with main_manage_remove, which clears the same two links; a link added here needs its
// clearing there.
void main_manage_install()
{
    host_app_link().window_manage = main_window_manage;
    // projmanager's project reaches the do-file editor's project manager.
    host_doedit_windows().open_file = [](const char *project, const char *folder) -> void * {
        return gui_doedit_open_file(project, folder, 0);
    };
}

void main_manage_remove()
{
    // From here on the kernel's links no longer lead to these handlers. The noted start title is
    // kept, so a later install still restores the first one.
    host_app_link().window_manage = nullptr;
    host_doedit_windows().open_file = nullptr;
}
