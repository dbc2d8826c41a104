// The main frame's command routing, the Java UI natives' requests and the
// window layer's window commands.
#include "ui/mainframe/main_commands.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPalette>
#include <QPointer>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "include/korva/host/app_link.h"
#include "include/korva/host/dialogs.h"
#include "include/korva/host/host_services.h"
#include "include/korva/host/java.h"
#include "include/korva/host/prefs.h"
#include "include/korva/host/session.h"
#include "include/korva/host/viewer.h"
#include "ui/dialogs/dialog_windows.h"
#include "ui/filedlg/file_dialogs.h"
#include "ui/filedlg/log_dialogs.h"
#include "ui/mainframe/about_box.h"
#include "ui/mainframe/cmd_edit.h"
#include "ui/mainframe/general_prefs.h"
#include "ui/mainframe/gui_recent_files.h"
#include "ui/mainframe/main_frame.h"
#include "ui/mainframe/main_manage.h"
#include "ui/mainframe/main_menu.h"
#include "ui/mainframe/main_windows.h"
#include "ui/mainframe/prefs_sets.h"
#include "ui/mainframe/results_frame.h"
#include "ui/msgbox/gui_msgbox.h"
#include "ui/panes/property_pane.h"
#include "ui/services/gui_services.h"
#include "ui/services/gui_windows.h"
#include "ui/services/owned_windows.h"
#include "ui/textwin/table_copy_dialog.h"
#include "ui/textwin/text_findbar.h"
#include "ui/textwin/text_window.h"
#include "ui/viewer/viewer_links.h"

namespace {

bool in_range(int id, int first, int last) { return id >= first && id <= last; }

// Shows a pane and gives its view the keyboard focus.
void activate_pane(int id)
{
    CMainFrame *f = main_frame();
    QDockWidget *d = f ? f->Pane(id, true) : nullptr;
    if (!d)
        return;
    d->show();
    d->raise();
    if (d->widget())
        d->widget()->setFocus(Qt::OtherFocusReason);
}

// The Results text window, or null.
TextWindow *results_text()
{
    CMainFrame *f = main_frame();
    CResultsView *v = f ? f->GetResultsView() : nullptr;
    return v ? qobject_cast<TextWindow *>(v->TextWindow()) : nullptr;
}

// The Command window when it has the keyboard focus.
CCmdEdit *focused_command_window()
{
    CCmdEdit *c = gui_command_window();
    QWidget *focus = CMainFrame::CommandFocusWidget();
    return c && focus && (focus == c || c->isAncestorOf(focus)) ? c : nullptr;
}

// The text window the frame's active target is, or null.
TextWindow *active_text_window()
{
    CMainFrame *f = main_frame();
    return f ? qobject_cast<TextWindow *>(f->FocusedPaneWindow()) : nullptr;
}

// Brings the Results window forward and gives it the focus.
void results_to_front()
{
    CMainFrame *f = main_frame();
    if (!f)
        return;
    // The Results float in a frame of their own, or are the MDI child.
    QWidget *top = f->GetResultsView() ? f->GetResultsView()->window() : f;
    if (top == f && f->ResultsChild() && f->MdiArea())
        f->MdiArea()->setActiveSubWindow(f->ResultsChild());
    if (top->isMinimized())
        top->showNormal();
    top->raise();
    top->activateWindow();
    if (TextWindow *t = results_text())
        t->setFocus(Qt::OtherFocusReason);
}

// The program's document windows on the screen, the main window (whose
// document area holds the Results) first: the Results floating in a frame
// of their own, then the graph windows, Viewers, Data Editor, do-file
// editors, Variables Manager and path-diagram builders, in the Window
// menu's order (windows of one kind by their titles); minimised and hidden
// ones are left where they are.
std::vector<QWidget *> document_windows(CMainFrame *f)
{
    const auto rank = [](const QWidget *w) {
        static const char *const kinds[] = {"GraphFrame", "ViewerFrame", "CDataEditor",
                                            "CDoEditor",  "CVariableEditor", "SemBuilderFrame"};
        if (w->objectName() == QLatin1String("floatingResults"))
            return 0;
        for (int k = 0; k < 6; ++k)
            if (w->inherits(kinds[k]))
                return k + 1;
        return 7;
    };
    std::vector<QWidget *> out;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w == f || !w->isVisible() || w->isMinimized())
            continue;
        if (w->objectName() == QLatin1String("floatingResults") ||
            (qobject_cast<QMainWindow *>(w) && w->windowType() == Qt::Window))
            out.push_back(w);
    }
    std::sort(out.begin(), out.end(), [&](QWidget *a, QWidget *b) {
        if (rank(a) != rank(b))
            return rank(a) < rank(b);
        return a->windowTitle() < b->windowTitle();
    });
    out.insert(out.begin(), f);
    return out;
}

// Puts a window's frame (its title bar and borders, as the window manager
// draws them) on the rectangle of the screen.
void place_frame(QWidget *w, const QRect &r)
{
    if (w->isMaximized() || w->isFullScreen())
        w->showNormal();
    const QRect inner = w->geometry(), outer = w->frameGeometry();
    const int dw = std::max(0, outer.width() - inner.width()), dh = std::max(0, outer.height() - inner.height());
    w->move(r.topLeft());
    w->resize(std::max(1, r.width() - dw), std::max(1, r.height() - dh));
}

// The program's top-level windows in the order they last took the focus,
// the latest last. Most window managers stack a window over the others as
// it takes the focus (and may ignore a program's own raise), so this is
// how they stand from the back, as far as the program can tell.
std::vector<QPointer<QWidget>> &focus_order()
{
    static std::vector<QPointer<QWidget>> order;
    return order;
}

void note_focus(QWindow *window)
{
    std::vector<QPointer<QWidget>> &order = focus_order();
    order.erase(std::remove_if(order.begin(), order.end(),
                               [window](const QPointer<QWidget> &w) { return !w || w->windowHandle() == window; }),
                order.end());
    for (QWidget *w : QApplication::topLevelWidgets())
        if (window && w->windowHandle() == window)
            order.push_back(w);
}

int focus_rank(QWidget *w)
{
    const std::vector<QPointer<QWidget>> &order = focus_order();
    const auto at = std::find(order.begin(), order.end(), w);
    return at == order.end() ? -1 : (int)(at - order.begin());
}

// Window > Tile and Cascade lay the document windows out over the main
// window's screen (its part that panels leave free): Tile side by side in
// rows, filling it, the main window at the top left; Cascade overlapping
// from its top-left corner, each a title bar lower and further right and
// all of one size that reaches the opposite corner, in the order the
// windows stand, the main window in front. The Results stay in their tab
// of the main window, which keeps the focus.
void arrange_documents(bool cascade)
{
    CMainFrame *f = main_frame();
    QScreen *screen = f ? f->screen() : nullptr;
    if (!f || !screen)
        return;
    const QRect area = screen->availableGeometry();
    std::vector<QWidget *> windows = document_windows(f);
    const int n = (int)windows.size();
    if (!cascade) {
        const int cols = (int)std::ceil(std::sqrt((double)n));
        const int rows = (n + cols - 1) / cols;
        for (int i = 0; i < n; ++i) {
            const int row = i / cols;
            // The last row's windows share its width.
            const int in_row = row == rows - 1 ? n - row * cols : cols;
            const int col = i - row * cols;
            const int x0 = area.x() + col * area.width() / in_row, x1 = area.x() + (col + 1) * area.width() / in_row;
            const int y0 = area.y() + row * area.height() / rows, y1 = area.y() + (row + 1) * area.height() / rows;
            place_frame(windows[i], QRect(x0, y0, x1 - x0, y1 - y0));
        }
    } else {
        // The step is the title bar's height the window manager gives the
        // main window, at least 25 pixels at 96 dots per inch.
        const int title = f->geometry().y() - f->frameGeometry().y();
        const int step = std::max(title, (int)(25 * f->logicalDpiY() / 96.0 + 0.5));
        // From the back to the front as the windows stand (the one that
        // took the focus last, the main window whose menu was used, in
        // front), so that every title bar shows above the window before it.
        std::stable_sort(windows.begin(), windows.end(),
                         [](QWidget *a, QWidget *b) { return focus_rank(a) < focus_rank(b); });
        const QSize size(std::max(1, area.width() - (n - 1) * step), std::max(1, area.height() - (n - 1) * step));
        for (int i = 0; i < n; ++i)
            place_frame(windows[i], QRect(area.topLeft() + QPoint(i * step, i * step), size));
    }
    // The others keep their places in the stack (the window manager may
    // ignore a raise, or honour only some): the cascade follows the stack
    // as it stands; the main window, whose menu was used, stays in front.
    f->raise();
    f->activateWindow();
}

// An Edit item in a docked pane: the pane's own key (Ctrl and the letter)
// sent to the control in it that has the focus, its list or its filter
// box, as the user's key would go.
void key_to_pane(QWidget *pane, Qt::Key key, const char *letter)
{
    QWidget *w = CMainFrame::CommandFocusWidget();
    if (!pane || !w || !(w == pane || pane->isAncestorOf(w)))
        return;
    QKeyEvent press(QEvent::KeyPress, key, Qt::ControlModifier, QString::fromLatin1(letter));
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::ControlModifier, QString::fromLatin1(letter));
    QApplication::sendEvent(w, &release);
}

// The Properties pane while one of its values is being edited.
QWidget *editing_properties(QWidget *pane)
{
    auto *p = pane ? (qobject_cast<CDataPropertyPane *>(pane) ? qobject_cast<CDataPropertyPane *>(pane)
                                                                : pane->findChild<CDataPropertyPane *>())
                   : nullptr;
    return p && p->IsEditing() ? pane : nullptr;
}

// Entry index of a recent list: opened by its kind, moved to the front.
void open_recent(int index, bool datasets)
{
    std::string path;
    if (!main_recent_entry(datasets, index, &path))
        return;
    main_open_recent(path, datasets);
}

int frame_geometry(int which)
{
    CMainFrame *f = main_frame();
    if (!f)
        return 0;
    const QRect g = f->frameGeometry();
    switch (which) {
    case 0: return g.x();
    case 1: return g.y();
    case 2: return g.width();
    case 3: return g.height();
    default: return 0;
    }
}

int frame_background()
{
    CMainFrame *f = main_frame();
    if (!f)
        return -1;
    const QColor c = f->palette().color(QPalette::Window);
    return (c.red() << 16) | (c.green() << 8) | c.blue();
}

void frame_title(const char *name)
{
    gui_set_main_title(name);
    if (gui_refresh_views.properties)
        gui_refresh_views.properties();
}

// set pinnable, dockingguides and locksplitters reach the panes at once.
void frame_window_flags()
{
    CMainFrame *f = main_frame();
    if (!f)
        return;
    const gui_prefs_state &w = host_pref_windows();
    f->SetDockingGuides(w.dockingguides && w.dockable);
    f->SetLockSplitters(w.locksplitters != 0);
    f->SetPinnable(w.pinnable != 0);
}

}  // namespace

void (*main_customize_hook)() = nullptr;

long main_java_request(int code, const main_java_record *r)
{
    if (!r)
        return 0;
    switch (code) {
    case 1: {
        void *stored = nullptr;
        const int rc = host_dialog_open_by_name(r->first ? r->first : "", r->second, false, r->third, main_frame(), 0,
                                        &stored);
        // The dialog's stored window handle.
        QWidget *w = stored ? static_cast<QWidget *>(*static_cast<void **>(stored)) : nullptr;
        if (rc != 0)
            return 0;
        if (w) {
            w->raise();
            w->activateWindow();
            w->setFocus(Qt::OtherFocusReason);
        }
        return 1;
    }
    case 2:
    case 3: {
        if (!r->first || !r->print)
            return 1;
        std::vector<char> text(r->first, r->first + std::strlen(r->first) + 1);
        host_java_print_lines(code == 2 ? 0 : 3, text.data(), r->print);
        return 1;
    }
    case 4:
        host_viewer_help(r->first ? r->first : "");
        return 1;
    default:
        return 0;
    }
}

long main_frame_command(int id, int code, intptr_t param, const QString &caption)
{
    CMainFrame *f = main_frame();
    // File > Open is answered here alone: handed on to the window command
    // as well (which opens it for the kernel's use_dlg), the chooser would
    // come up a second time after the first was answered.
    // The chooser belongs to the window the command came from (the Data
    // Editor's File > Open sends it too).
    if (id == CMD_FILE_OPEN) {
        gui_file_open(gui_asking_window());
        return 1;
    }
    // New Viewer too: the window layer shows the advice topic for the same
    // number in a new Viewer of its own, and the list's handler below then
    // opened a second one.
    if (id == CMD_POPUP_VIEWER_WINDOW)
        return main_viewer_list_item(id) ? 1 : 0;
    if (host_session_progress() > 18) {
        switch (id) {
        case CMD_JAVA_REQUEST:
            if (code == 5)
                return main_java_file_chooser(reinterpret_cast<file_chooser_request *>(param)) ? 1 : 0;
            return main_java_request(code, reinterpret_cast<const main_java_record *>(param));
        case CMD_WINDOW_COMMAND: activate_pane(GUI_PANE_COMMAND); break;
        case CMD_WINDOW_REVIEW: activate_pane(GUI_PANE_REVIEW); break;
        case CMD_WINDOW_VARIABLES: activate_pane(GUI_PANE_VARIABLES); break;
        case CMD_SAVE_WINDOW_PREFS: save_window_prefs(); break;
        case CMD_LOAD_WINDOW_PREFS: load_window_prefs(); break;
        case CMD_CHOOSE_FONT:
            if (TextWindow *t = active_text_window())
                t->command(TextWindow::CmdFont);
            else if (CCmdEdit *c = focused_command_window())
                c->OnCommand(CMD_CHOOSE_FONT);
            break;
        default:
            host_app_window_command(f, (uint32_t)id, param);
            break;
        }
    }
    // The frame's own handlers.
    if (id == CMD_HELP_ANNOUNCEMENTS) {
        if (host_java_announcements_installed())
            host_java_startup_job(1);
        else
            gui_msgbox(GUI_MB_INFO, f, gui_msgbox_text("MSGBOX_ANNOUNCEMENTS_NOT_INSTALLED").c_str(), nullptr,
                       (const char *)nullptr);
        return 1;
    }
    if (id == CMD_UI_LANGUAGE) {
        // Its definition file may be missing: the box says so.
        if (const int rc = host_dialog_open_by_name("_langp", "", false, nullptr, f, 0, nullptr))
            host_dialog_open_error_box(rc, "_langp");
        return 1;
    }
    if (in_range(id, CMD_LAYOUT_WIDESCREEN, CMD_LAYOUT_1080P) || id == CMD_SAVE_NEW_SET ||
        in_range(id, CMD_LOAD_SET_FIRST, CMD_DELETE_SET_FIRST + 49))
        return prefs_sets_command(id, caption.toStdString()) ? 1 : 0;
    if (id == CMD_CUSTOMIZE) {
        if (main_customize_hook)
            main_customize_hook();
        return 1;
    }
    if (id == CMD_EDIT_FIND || id == CMD_EDIT_FIND_NEXT) {
        TextWindow *t = results_text();
        if (!t)
            return 1;
        const TextFindBar *bar = t->findChild<TextFindBar *>();
        const QString text = bar ? bar->text() : QString();
        if (id == CMD_EDIT_FIND || text.isEmpty()) {
            t->showFind(true);
            return 1;
        }
        const bool back = QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier;
        t->find(text, back ? 1 : 0);
        return 1;
    }
    if (id == CMD_WINDOW_PROPERTIES) {
        activate_pane(GUI_PANE_PROPERTIES);
        return 1;
    }
    if (id == CMD_WINDOW_CASCADE || id == CMD_WINDOW_TILE) {
        arrange_documents(id == CMD_WINDOW_CASCADE);
        return 1;
    }
    if (in_range(id, CMD_RECENT_DATA_FIRST, CMD_RECENT_DATA_LAST)) {
        if (!gui_open_recent(id))
            open_recent(id - CMD_RECENT_DATA_FIRST, true);
        return 1;
    }
    if (in_range(id, CMD_RECENT_FILE_FIRST, CMD_RECENT_FILE_LAST)) {
        open_recent(id - CMD_RECENT_FILE_FIRST, false);
        return 1;
    }
    if (in_range(id, CMD_POPUP_DOEDIT_WINDOW, CMD_POPUP_DOEDIT_WINDOW + 15) || in_range(id, CMD_POPUP_DOEDIT_TOOLBAR, CMD_POPUP_DOEDIT_TOOLBAR + 15))
        return main_doedit_list_item(id) ? 1 : 0;
    if (in_range(id, CMD_POPUP_VIEWER_WINDOW, CMD_POPUP_VIEWER_WINDOW + 99) || in_range(id, CMD_POPUP_VIEWER_TOOLBAR, CMD_POPUP_VIEWER_TOOLBAR + 99))
        return main_viewer_list_item(id) ? 1 : 0;
    if (in_range(id, CMD_POPUP_GRAPH_WINDOW, CMD_POPUP_GRAPH_WINDOW + 99) || in_range(id, CMD_POPUP_GRAPH_TOOLBAR, CMD_POPUP_GRAPH_TOOLBAR + 99))
        return main_graph_list_item(id) ? 1 : 0;
    if (in_range(id, CMD_POPUP_PRINT, CMD_POPUP_PRINT + 99))
        return main_print_list_item(id) ? 1 : 0;
    if (id == CMD_CLOSE_ALL_VIEWERS) {
        main_close_all_viewers();
        return 1;
    }
    if (id == CMD_CLOSE_ALL_GRAPHS) {
        host_app_sem_query_close_all();
        main_notify_graph_windows();
        return 1;
    }
    if (id == CMD_CLOSE_ALL_DOEDITORS) {
        // The projects' question first (answered projects are closed), then
        // each frame closes after its documents' questions; a frame the
        // user keeps stops the rest.
        if (host_app_projects_query_save())
            for (QWidget *w : main_doedit_frames())
                if (!w->close())
                    break;
        return 1;
    }
    return 0;
}

int main_window_command(void *target, uint32_t number, intptr_t lparam)
{
    (void)target;
    (void)lparam;
    CMainFrame *f = main_frame();
    if (!f)
        return 0;
    switch (number) {
    case CMD_TB_LOG:
    case CMD_LOG_BEGIN:
    case CMD_LOG_CLOSE:
    case CMD_LOG_SUSPEND:
    case CMD_LOG_RESUME:
    case CMD_LOG_TRANSLATE: log_menu_action((char)number); break;
    case CMD_FILE_SAVE: save_as_prompt(f, nullptr); break;
    case CMD_FILE_SAVEAS: file_save_dialog(f, nullptr); break;
    case CMD_WINDOW_VIEWER_NEW: main_viewer_list_item(CMD_POPUP_VIEWER_WINDOW); break;
    case CMD_WINDOW_RESULTS_FRONT:
    case CMD_WINDOW_RESULTS:
        results_to_front();
        break;
    case CMD_FILE_FILENAME: win_insert_file_name(); break;
    case CMD_FILE_CWD: win_choose_folder(); break;
    case CMD_FILE_DO: win_do_dialog(); break;
    // File > Open, as the menu's item opens it (the use_dlg command sends it).
    case CMD_FILE_OPEN: gui_file_open(gui_asking_window()); break;
    case CMD_FILE_EXIT: f->close(); break;
    case CMD_EDIT_COPY_TABLE:
    case CMD_EDIT_COPY_PICTURE:
    case CMD_EDIT_COPY_HTML:
        if (TextWindow *t = active_text_window())
            t->command((int)number);
        break;
    case CMD_EDIT_COPY:
        if (QWidget *e = dialog_focused_edit())
            QMetaObject::invokeMethod(e, "copy");
        else if (CCmdEdit *c = focused_command_window())
            c->OnCommand(CMD_EDIT_COPY);
        else if (TextWindow *t = active_text_window())
            t->command(TextWindow::CmdCopy);
        else
            key_to_pane(f->FocusedPaneWindow(), Qt::Key_C, "c");
        break;
    case CMD_EDIT_PASTE:
        if (QWidget *e = dialog_focused_edit())
            QMetaObject::invokeMethod(e, "paste");
        else if (CCmdEdit *c = focused_command_window())
            c->OnCommand(CMD_CMDWIN_PASTE);
        else if (active_text_window() && gui_command_window()) {
            gui_command_window()->setFocus(Qt::OtherFocusReason);
            gui_command_window()->OnCommand(CMD_CMDWIN_PASTE);
        } else if (QWidget *p = editing_properties(f->FocusedPaneWindow())) {
            key_to_pane(p, Qt::Key_V, "v");
        }
        break;
    case CMD_EDIT_SELECT_ALL:
        if (QWidget *e = dialog_focused_edit())
            QMetaObject::invokeMethod(e, "selectAll");
        else if (CCmdEdit *c = focused_command_window())
            c->OnCommand(CMD_EDIT_SELECT_ALL);
        else if (TextWindow *t = active_text_window())
            t->selectAll();
        else
            key_to_pane(f->FocusedPaneWindow(), Qt::Key_A, "a");
        break;
    case CMD_EDIT_TABLE_COPY_OPTIONS: {
        TableCopyDialog box(f);
        gui_modal_windows(&box, 1, 1);
        box.exec();
        gui_modal_windows(&box, 0, 1);
        break;
    }
    case CMD_HELP_ABOUT: about_box_show(f); break;
    case CMD_WINDOW_TOP_GRAPH: main_graph_list_item(CMD_POPUP_GRAPH_TOOLBAR); break;
    case CMD_WINDOW_REVIEW: activate_pane(GUI_PANE_REVIEW); break;
    case CMD_WINDOW_VARIABLES: activate_pane(GUI_PANE_VARIABLES); break;
    case CMD_SAVE_WINDOW_PREFS: save_window_prefs(); break;
    case CMD_RESET_FILE_ASSOC: main_reset_file_assoc(); break;
    case CMD_PANE_NEXT: f->FocusNextPane(true); break;
    case CMD_PANE_PREVIOUS: f->FocusNextPane(false); break;
    case CMD_PREFS_GENERAL: gui_general_prefs_open(GUI_PREFS_PAGE_RESULTS); break;
    default: viewer_special_topic((int)number); break;
    }
    return 0;
}

void main_commands_install()
{
    static bool tracking = false;
    if (!tracking && qApp) {
        tracking = true;
        QObject::connect(qApp, &QGuiApplication::focusWindowChanged, qApp, [](QWindow *w) {
            if (w)
                note_focus(w);
        });
    }
    main_command_hooks.command = [](int id, const QString &caption) {
        return main_frame_command(id, 0, 0, caption) != 0;
    };
    main_command_hooks.fill_popup = [](QMenu *menu, int popup_id) { return main_fill_popup(popup_id, menu); };
    app_link_state &link = host_app_link();
    link.window_command = main_window_command;
    link.print_window = [](void *window, int flag) { main_print_window(static_cast<QWidget *>(window), flag); };
    link.command_window = gui_command_window();
    host_service_hooks().main_title = frame_title;
    host_service_hooks().window_flags_changed = frame_window_flags;
    host_java_window_hooks(frame_geometry, frame_background, [](file_chooser_request *req) {
        return main_frame_command(CMD_JAVA_REQUEST, 5, reinterpret_cast<intptr_t>(req)) != 0;
    });
}

void main_commands_remove()
{
    main_command_hooks.command = nullptr;
    main_command_hooks.fill_popup = nullptr;
    app_link_state &link = host_app_link();
    link.window_command = nullptr;
    link.print_window = nullptr;
    link.command_window = nullptr;
    host_service_hooks().main_title = nullptr;
    host_service_hooks().window_flags_changed = nullptr;
    host_java_window_hooks(nullptr, nullptr, nullptr);
}
