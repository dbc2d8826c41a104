// The main frame's lists of the program's windows and what their items do.
#include "ui/shell/gui_ui_helpers.h"
#include "ui/doedit/doedit_frame.h"
#include "ui/doedit/doedit_view.h"
#include "ui/mainframe/main_windows.h"

#include <algorithm>

#include <QApplication>
#include <QDockWidget>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QSessionManager>
#include <QTabWidget>

#include "include/korva/host/dialogs.h"
#include "include/korva/host/doedit_windows.h"
#include "include/korva/host/prefs.h"
#include "include/korva/host/recent_files.h"
#include "include/korva/host/texts.h"
#include "include/korva/host/viewer.h"
#include "ui/mainframe/main_commands.h"
#include "ui/mainframe/main_drops.h"
#include "ui/mainframe/main_frame.h"
#include "ui/mainframe/results_frame.h"
#include "ui/services/modal_windows.h"
#include "ui/mainframe/pane_caption.h"
#include "ui/graph/graph_view.h"
#include "ui/sembuilder/sem_document.h"
#include "ui/sembuilder/sem_view.h"
#include "ui/msgbox/gui_msgbox.h"
#include "ui/panes/filtered_list_pane.h"
#include "ui/mainframe/gui_recent_files.h"
#include "ui/panes/recent_list.h"
#include "ui/services/gui_windows.h"
#include "ui/textwin/text_window.h"
#include "ui/textwin/textwin_print.h"
#include "ui/viewer/viewer_frame.h"
#include "ui/viewer/viewer_links.h"

// The windows behind the list items, as last filled. main_fill_popup stores a window each time it
// hands out an id, in the same order, and the list item functions turn an id back into an index
// here. A change to the order of the items must therefore change the order of the pushes too. The
// Print popup refills all three lists, not just one.
main_window_lists_t main_window_lists;

namespace {

QString text_of(const char *kind, const char *key)
{
    char buf[512];
    host_text(kind, key, buf, sizeof buf);
    return QString::fromUtf8(buf);
}

// The floating panes docked when the main window was minimised, and the
// windows minimised with it.
struct minimised_state {
    // QPointer turns null when its widget is destroyed, so a pane or window deleted between
    // minimising and restoring is skipped instead of being reached through a dangling pointer.
    std::vector<QPointer<QDockWidget>> panes;
    std::vector<QPointer<QWidget>> windows;
    // True while main_minimize_all has switched the docking preference on itself. main_restore_all
    // switches it off again only in that case, so a preference that was already on stays on.
    bool forced_dockable = false;
};
minimised_state minimised;

// Appends an item that carries its command id in the action's data. With group set, a separator
// comes first, but not in an empty menu, so no menu starts with a separator. The action belongs to
// the menu and goes when the menu is cleared.
QAction *add_item(QMenu *menu, const QString &caption, int id, bool enabled = true, bool group = false)
{
    if (group && !menu->isEmpty())
        menu->addSeparator();
    QAction *a = menu->addAction(caption);
    a->setData(id);
    a->setEnabled(enabled);
    // Set as built: the idle update leaves the item alone.
    a->setProperty("manual_update", true);
    return a;
}

QString window_caption(QWidget *w) { return w ? w->windowTitle() : QString(); }

// Restores a minimised top-level window, else brings it forward.
void bring_forward(QWidget *w)
{
    if (!w)
        return;
    // The widget may be a view inside a frame. It is the enclosing top-level window that has to be
    // raised and activated.
    QWidget *top = w->window();
    // showNormal is kept to minimised windows, because on a maximised one it would undo the
    // maximising.
    if (top->isMinimized())
        top->showNormal();
    top->raise();
    top->activateWindow();
}

// The graph windows' Close command.
constexpr int GRAPH_CLOSE = 32872;

}  // namespace

// Collects the viewer pages of all top-level viewer frames, so one frame with three tabs can give
// three entries. Pages without a text are left out, which lets callers such as main_print_window
// use v->text of a listed page.
std::vector<QWidget *> main_viewer_windows()
{
    std::vector<QWidget *> out;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        auto *frame = qobject_cast<ViewerFrame *>(top);
        if (!frame || !frame->tabs)
            continue;
        for (int i = 0; i < frame->tabs->count(); ++i)
            if (auto *v = qobject_cast<ViewerView *>(frame->tabs->widget(i)); v && v->text)
                out.push_back(v);
    }
    return out;
}

// The record's title comes first, then the view's own doc_title if the record is missing or its
// title is empty. A null or foreign widget gives just the prefix with nothing after it.
std::string main_viewer_caption(QWidget *view)
{
    auto *v = qobject_cast<ViewerView *>(view);
    std::string title = v && v->record ? v->record->title : std::string();
    if (title.empty() && v)
        title = v->doc_title.toStdString();
    return "Viewer - " + title;
}

std::vector<QWidget *> main_doedit_frames() { return doedit_frames_topmost_first(); }

std::vector<QWidget *> main_graph_windows()
{
    // The graphs' views, then the SEM Builders' views.
    std::vector<QWidget *> out;
    // Views without a device are passed over here and in main_find_top_graph, so both agree on
    // which graphs count as open.
    for (GraphView *v : GraphView::liveViews())
        if (v->GetDevice())
            out.push_back(v);
    for (SemBuilderView *v : SemBuilderView::liveViews())
        if (v->GetDevice())
            out.push_back(v);
    return out;
}

// Takes the first graph view with a device, in the order of liveViews. SEM Builder views are not
// looked at; main_graph_list_item falls back to them itself when this gives null.
QWidget *main_find_top_graph()
{
    for (GraphView *v : GraphView::liveViews())
        if (v->GetDevice())
            return v;
    return nullptr;
}

void main_notify_graph_windows()
{
    // The Close command goes to each graph editor frame once.
    std::vector<QWidget *> frames;
    // Several views can share one frame, so the frames are gathered without duplicates before
    // anything is sent. Sending from inside this loop would run the command while the views are
    // still being walked. SEM Builder views pass through the same loop, and the test on the frame
    // decides.
    for (QWidget *g : main_graph_windows()) {
        QWidget *f = gui_editor_frame_of(g);
        if (gui_is_graph_editor(f) && std::find(frames.begin(), frames.end(), f) == frames.end())
            frames.push_back(f);
    }
    // The method is looked up by name at run time, so onCommand has to stay a slot or invokable
    // method taking an int. Renaming it would still compile, but the call would fail.
    for (QWidget *f : frames)
        QMetaObject::invokeMethod(f, "onCommand", Q_ARG(int, GRAPH_CLOSE));
}

namespace {

// A graph window's item text: "Graph" or "SEM Builder", " - ", and its
// document's title.
QString graph_item_text(QWidget *g)
{
    // A SEM Builder's title comes from its document, and is empty when the view has none. Other
    // views use their window title.
    if (auto *v = qobject_cast<SemBuilderView *>(g)) {
        const SemBuilderDoc *d = SemBuilderDoc::ofView(v);
        return text_of("ui_core", "LBL_WINDOW_SEM_BUILDER") + QStringLiteral(" - ") + (d ? d->Title() : QString());
    }
    return text_of("ui_core", "LBL_WINDOW_GRAPH") + QStringLiteral(" - ") + window_caption(g);
}

}  // namespace

void main_close_all_viewers() { host_viewer_close_all(); }

// Rebuilds the popup from the windows open now and returns true, or returns false and leaves the
// menu alone for a null menu or an id not handled here. In the window lists the popup's own id is
// the base: the first window gets popup_id + 1, the second popup_id + 2, and the list item
// functions subtract the base and 1 to get the index.
bool main_fill_popup(int popup_id, QMenu *menu)
{
    if (!menu)
        return false;
    const QString none = text_of("menu", "ITEM_NONE");
    switch (popup_id) {
    case CMD_POPUP_DOEDIT_WINDOW:
    case CMD_POPUP_DOEDIT_TOOLBAR: {
        menu->clear();
        main_window_lists.doedits.clear();
        const bool bar = popup_id == CMD_POPUP_DOEDIT_TOOLBAR;
        int items = 0;
        if (!bar) {
            add_item(menu, text_of("ui_core", "WINDOW_DOEDIT_NEW"), CMD_POPUP_DOEDIT_WINDOW);
            ++items;
        }
        int id = popup_id + 1;
        bool first = true;
        for (QWidget *w : main_doedit_frames()) {
            main_window_lists.doedits.push_back(w);
            add_item(menu, gui_menu_item_text(window_caption(w)), id++, true, first && !bar);
            first = false;
            ++items;
        }
        // In the Window menu the count includes the New item, so with no window open it is 1 and
        // Close All is left out, and with one window it is 2 and Close All appears. On the toolbar
        // it starts at 0, and an empty list shows a single disabled entry.
        if (bar && items == 0)
            add_item(menu, none, CMD_POPUP_DOEDIT_TOOLBAR + 1, false);
        else if (bar || items > 1)
            add_item(menu, text_of("ui_core", "WINDOW_DOEDIT_CLOSE_ALL"), CMD_CLOSE_ALL_DOEDITORS, true, true);
        return true;
    }
    case CMD_POPUP_VIEWER_WINDOW:
    case CMD_POPUP_VIEWER_TOOLBAR: {
        menu->clear();
        main_window_lists.viewers.clear();
        const bool bar = popup_id == CMD_POPUP_VIEWER_TOOLBAR;
        int items = 0;
        if (!bar) {
            add_item(menu, text_of("ui_core", "WINDOW_VIEWER_NEW"), CMD_POPUP_VIEWER_WINDOW);
            ++items;
        }
        int id = popup_id + 1;
        for (QWidget *v : main_viewer_windows()) {
            main_window_lists.viewers.push_back(v);
            add_item(menu, gui_menu_item_text(QString::fromStdString(main_viewer_caption(v))), id++);
            ++items;
        }
        if (bar && items == 0)
            add_item(menu, none, CMD_POPUP_VIEWER_TOOLBAR + 1, false);
        else if (bar || items > 1)
            add_item(menu, text_of("ui_core", "WINDOW_VIEWER_CLOSE_ALL"), CMD_CLOSE_ALL_VIEWERS, true, true);
        return true;
    }
    case CMD_POPUP_GRAPH_WINDOW:
    case CMD_POPUP_GRAPH_TOOLBAR: {
        menu->clear();
        main_window_lists.graphs.clear();
        const bool bar = popup_id == CMD_POPUP_GRAPH_TOOLBAR;
        // Added before it is known whether a graph window exists, as it has to stand first. If the
        // loop below finds none, the item is disabled at the end.
        QAction *top = bar ? nullptr : add_item(menu, text_of("ui_core", "WINDOW_GRAPH_TOP_GRAPH"), CMD_WINDOW_TOP_GRAPH);
        int id = popup_id + 1, items = 0;
        for (QWidget *g : main_graph_windows()) {
            main_window_lists.graphs.push_back(g);
            add_item(menu, gui_menu_item_text(graph_item_text(g)), id++);
            ++items;
        }
        if (bar) {
            if (items == 0)
                add_item(menu, none, CMD_POPUP_GRAPH_TOOLBAR + 1, false);
            else
                add_item(menu, text_of("ui_core", "WINDOW_GRAPH_CLOSE_ALL"), CMD_CLOSE_ALL_GRAPHS, true, true);
        } else if (items > 0) {
            add_item(menu, text_of("ui_core", "WINDOW_GRAPH_CLOSE_ALL"), CMD_CLOSE_ALL_GRAPHS, true, true);
        } else if (top) {
            top->setEnabled(false);
        }
        return true;
    }
    case CMD_POPUP_PRINT: {
        menu->clear();
        main_window_lists.viewers.clear();
        main_window_lists.graphs.clear();
        main_window_lists.doedits.clear();
        add_item(menu, text_of("ui_core", "LBL_WINDOW_RESULTS"), CMD_POPUP_PRINT);
        // The ids run on through viewers, graphs and do-file editors without a gap, and
        // main_print_list_item depends on this order of the three groups. With two viewers and one
        // graph, the graph gets CMD_POPUP_PRINT + 3 and the first editor CMD_POPUP_PRINT + 4.
        int id = CMD_POPUP_PRINT + 1;
        for (QWidget *v : main_viewer_windows()) {
            main_window_lists.viewers.push_back(v);
            add_item(menu, gui_menu_item_text(QString::fromStdString(main_viewer_caption(v))), id++)->setProperty("kind", "VIEWER");
        }
        for (QWidget *g : main_graph_windows()) {
            main_window_lists.graphs.push_back(g);
            add_item(menu, gui_menu_item_text(graph_item_text(g)), id++)->setProperty("kind", "GRAPH");
        }
        for (QWidget *d : main_doedit_frames()) {
            main_window_lists.doedits.push_back(d);
            add_item(menu, gui_menu_item_text(window_caption(d)), id++)->setProperty("kind", "DOEDITOR");
        }
        return true;
    }
    case CMD_TB_MORE:
        menu->clear();
        add_item(menu, text_of("ui_core", "TB_MAIN_SHOW_MORE"), CMD_MORE_SHOW);
        add_item(menu, text_of("ui_core", "TB_MAIN_CLEAR_MORE"), CMD_MORE_CLEAR);
        return true;
    default:
        return false;
    }
}

// Handles the items of both the Window menu and the toolbar list. Every path returns true, also
// for an index outside the list, where nothing is opened or raised.
bool main_doedit_list_item(int id)
{
    if (id == CMD_POPUP_DOEDIT_WINDOW || id == CMD_POPUP_DOEDIT_TOOLBAR) {
        host_doedit_open(nullptr);
        return true;
    }
    // Tells the two id ranges apart, which needs the toolbar's ids to lie above those of the
    // Window menu. For CMD_POPUP_DOEDIT_TOOLBAR + 2 the base is the toolbar's id and the index is
    // 1, the second editor.
    const int first = id > CMD_POPUP_DOEDIT_TOOLBAR ? CMD_POPUP_DOEDIT_TOOLBAR : CMD_POPUP_DOEDIT_WINDOW;
    const int at = id - first - 1;
    if (at < 0 || at >= (int)main_window_lists.doedits.size())
        return true;
    bring_forward(main_window_lists.doedits[at]);
    return true;
}

bool main_viewer_list_item(int id)
{
    // The first id of either list (the Window menu's New Viewer, the
    // toolbar button's face) opens a new Viewer.
    if (id == CMD_POPUP_VIEWER_WINDOW || id == CMD_POPUP_VIEWER_TOOLBAR) {
        viewer_tw *w = textwin_new_viewer();
        if (!w)
            return true;
        // The view is tested after the topic has opened, so a window is made only if w still has
        // no view by then.
        if (viewer_open_topic(w, "advice", -1) && !w->view)
            viewer_new_window(w);
        return true;
    }
    const int first = id > CMD_POPUP_VIEWER_TOOLBAR ? CMD_POPUP_VIEWER_TOOLBAR : CMD_POPUP_VIEWER_WINDOW;
    const int at = id - first - 1;
    if (at < 0 || at >= (int)main_window_lists.viewers.size())
        return true;
    auto *v = qobject_cast<ViewerView *>(main_window_lists.viewers[at].data());
    ViewerFrame *frame = v ? v->frame() : nullptr;
    if (!frame)
        return true;
    // Raising the frame is not enough, since it can hold several viewers as tabs; the chosen page
    // is made the current one as well.
    bring_forward(frame);
    if (frame->tabs)
        frame->tabs->setCurrentWidget(v);
    return true;
}

bool main_graph_list_item(int id)
{
    if (id == CMD_POPUP_GRAPH_WINDOW)
        return true;
    // The button's face brings the first graph forward or, with no graph open, the first view
    // whose frame is a SEM Builder. If neither exists, g stays null and bring_forward does
    // nothing.
    if (id == CMD_POPUP_GRAPH_TOOLBAR) {
        QWidget *g = main_find_top_graph();
        if (!g)
            for (QWidget *w : main_graph_windows())
                if (gui_is_sem_builder(gui_editor_frame_of(w))) {
                    g = w;
                    break;
                }
        bring_forward(g);
        return true;
    }
    const int first = id > CMD_POPUP_GRAPH_TOOLBAR ? CMD_POPUP_GRAPH_TOOLBAR : CMD_POPUP_GRAPH_WINDOW;
    const int at = id - first - 1;
    if (at < 0 || at >= (int)main_window_lists.graphs.size())
        return true;
    // The stored entry can be null by now, so it is tested before its frame is asked for.
    QWidget *g = main_window_lists.graphs[at];
    if (g && (gui_is_graph_editor(gui_editor_frame_of(g)) || gui_is_sem_builder(gui_editor_frame_of(g))))
        bring_forward(gui_editor_frame_of(g));
    return true;
}

bool main_print_list_item(int id)
{
    CMainFrame *f = main_frame();
    if (id == CMD_POPUP_PRINT) {
        CResultsView *v = f ? f->GetResultsView() : nullptr;
        // Without a results view this passes null, which main_print_window reads as the window in
        // front.
        main_print_window(v ? v->TextWindow() : nullptr, 0);
        return true;
    }
    // Walks the three groups in the order main_fill_popup numbered them, taking off the size of
    // each group passed. With two viewers, one graph and one editor, CMD_POPUP_PRINT + 4 gives 3,
    // then 1 after the viewers, then 0 after the graphs: the first editor.
    int at = id - CMD_POPUP_PRINT - 1;
    if (at < 0)
        return true;
    if (at < (int)main_window_lists.viewers.size()) {
        main_print_window(main_window_lists.viewers[at], 0);
        return true;
    }
    at -= (int)main_window_lists.viewers.size();
    if (at < (int)main_window_lists.graphs.size()) {
        // The listed view prints its graph or diagram (command 149).
        QWidget *g = main_window_lists.graphs[at];
        if (auto *gv = qobject_cast<GraphView *>(g))
            gv->OnCommand(GRAPH_CMD_PRINT);
        else if (auto *sv = qobject_cast<SemBuilderView *>(g))
            sv->OnCommand(GRAPH_CMD_PRINT);
        return true;
    }
    at -= (int)main_window_lists.graphs.size();
    if (at < (int)main_window_lists.doedits.size())
        if (QWidget *d = main_window_lists.doedits[at])
            QMetaObject::invokeMethod(d, "onCommand", Q_ARG(int, DOEDIT_CMD_PRINT));
    return true;
}

// Prints a Viewer's page or the Results; null stands for the active window. Any other widget is
// ignored, which is why graphs and do-file editors get their print commands directly from
// main_print_list_item.
void main_print_window(QWidget *window, int flag)
{
    (void)flag;
    CMainFrame *f = main_frame();
    if (!window) {
        // The active window: the Viewer in front, else the Results.
        QWidget *active = QApplication::activeWindow();
        if (auto *vf = qobject_cast<ViewerFrame *>(active))
            window = vf->active_view();
        else if (f && f->GetResultsView())
            window = f->GetResultsView()->TextWindow();
    }
    if (!window)
        return;
    if (auto *v = qobject_cast<ViewerView *>(window)) {
        textwin_print_contents(v->text);
        return;
    }
    // The results view and the text window inside it are both accepted, and either one prints the
    // text window.
    if (f && f->GetResultsView() && (window == f->GetResultsView() || window == f->GetResultsView()->TextWindow()))
        textwin_print_contents(qobject_cast<TextWindow *>(f->GetResultsView()->TextWindow()));
}

bool main_java_file_chooser(file_chooser_request *req)
{
    if (!req)
        return false;
    return host_dialog_file_chooser(req);
}

// Gives the path at a zero-based index of the recent datasets or the recent files. On false, path
// is left as it was. It must not be null.
bool main_recent_entry(bool datasets, int index, std::string *path)
{
    // Reloaded before the lookup, so the index is checked against the current entries.
    gui_recent_lists_reload();
    if (CKrRecentFileList *list = gui_recent_list_of(datasets ? CMD_RECENT_DATA_FIRST : CMD_RECENT_FILE_FIRST)) {
        if (index < 0 || index >= (int)list->entries().size())
            return false;
        *path = list->entries()[index].toStdString();
        return true;
    }
    // Without the application's list, the one kept in the settings file.
    std::string entries[RECENT_FILES_MAX];
    // Stays 0 unless the read sets it, and then every index is refused by the range check below.
    int n = 0;
    host_recent_files_read(datasets ? RECENT_DATASETS_KEY : RECENT_FILES_KEY, entries, &n);
    if (index < 0 || index >= n)
        return false;
    *path = entries[index];
    return true;
}

void main_open_recent(const std::string &path, bool datasets)
{
    // A dataset entry is kind 2 without a look at the file. For other files gui_file_kinds
    // decides, and its 0 is turned into 2 as well, so the open call below does not get a 0.
    int kind = datasets ? 2 : gui_file_kinds(path.c_str());
    if (kind == 0)
        kind = 2;
    // The entry moves to the front of its list.
    if (gui_recent_list(GUI_RECENT_FILES))
        gui_recent_files_add(path.c_str());
    else if (CKrRecentFileList *list = gui_recent_list_of(datasets ? CMD_RECENT_DATA_FIRST : CMD_RECENT_FILE_FIRST))
        list->Add(QString::fromStdString(path));
    else
        host_recent_file_note(path.c_str(), -1);
    gui_open_file_by_kind(path.c_str(), kind, nullptr);
}

// Docks the floating panes and minimises the graph windows, noting which ones it touched so that
// main_restore_all can undo just that. Both functions do nothing while the floatwindows preference
// is on.
void main_minimize_all()
{
    CMainFrame *f = main_frame();
    if (!f || host_pref_windows().floatwindows)
        return;
    // Docking has to be allowed before the panes can be docked, so the preference is switched on
    // and applied ahead of the loop.
    if (!host_pref_dockable()) {
        host_pref_set_dockable(1);
        minimised.forced_dockable = true;
        f->ApplyDockingSettings();
    }
    minimised.panes.clear();
    minimised.windows.clear();
    for (int id : MAIN_PANE_IDS)
        if (QDockWidget *d = f->Pane(id); d && d->isFloating()) {
            minimised.panes.push_back(d);
            d->setFloating(false);
        }
    // Windows already minimised are not noted, so restoring does not open what was minimised
    // before. A view that sits inside another window is not a window of its own and is skipped.
    for (QWidget *w : main_graph_windows())
        if (w && w->isWindow() && !w->isMinimized()) {
            w->showMinimized();
            minimised.windows.push_back(w);
        }
}

void main_restore_all()
{
    CMainFrame *f = main_frame();
    if (!f || host_pref_windows().floatwindows)
        return;
    // The panes are floated before a forced docking preference is taken back and applied, the
    // reverse of the order used when minimising.
    for (const QPointer<QDockWidget> &d : minimised.panes)
        if (d)
            d->setFloating(true);
    minimised.panes.clear();
    if (minimised.forced_dockable) {
        host_pref_set_dockable(0);
        minimised.forced_dockable = false;
        f->ApplyDockingSettings();
    }
    for (const QPointer<QWidget> &w : minimised.windows)
        if (w)
            w->showNormal();
    minimised.windows.clear();
}

bool main_pane_may_float() { return host_pref_dockable() && host_pref_windows().dock_undockable; }

// Builds a new menu for the caption of the Variables or Review pane and returns null for other
// docks. The pane is recognised by its object name, "pane" followed by its id, so docks must keep
// that naming.
QMenu *main_pane_caption_menu(QDockWidget *dock, QWidget *parent)
{
    auto *view = dock ? qobject_cast<FilteredListPane *>(dock->widget()) : nullptr;
    const QString name = dock ? dock->objectName() : QString();
    if (!view || (name != QStringLiteral("pane%1").arg(GUI_PANE_VARIABLES) &&
                  name != QStringLiteral("pane%1").arg(GUI_PANE_REVIEW)))
        return nullptr;
    auto *menu = new QMenu(parent);
    QAction *a = menu->addAction(text_of("ui_core", "LBL_DOCKINGPANE_FILTERBAR"));
    a->setData(CMD_PANE_FILTERBAR);
    a->setCheckable(true);
    a->setChecked(view->FilterBarShown());
    // Drops the four letters of "pane": "pane12" would give 12. The handler keeps this number
    // rather than the view, and asks for the main frame when it runs.
    const int pane_id = name.mid(4).toInt();
    QObject::connect(a, &QAction::triggered, menu, [pane_id](bool) { pane_toggle_filter_bar(main_frame(), pane_id); });
    return menu;
}

// Call it once per dock; a second call would connect the handlers again and run them twice. The
// dock is the context of the connections, so they end with it.
void main_pane_connect(QDockWidget *dock)
{
    if (!dock)
        return;
    QObject::connect(dock, &QDockWidget::topLevelChanged, dock, [dock](bool floating) {
        if (floating && dock->widget())
            dock->widget()->setFocus(Qt::OtherFocusReason);
        // A pane docked again floats only by the switches.
        if (CMainFrame *f = main_frame())
            f->ApplyDockingSettings();
        main_refresh_window_list();
    });
    // A dock tabbed behind another also reports that it is not visible. isHidden is true only when
    // it was really hidden, so switching tabs does not refresh the window list.
    QObject::connect(dock, &QDockWidget::visibilityChanged, dock, [dock](bool visible) {
        if (!visible && dock->isHidden())
            main_refresh_window_list();
    });
    // The caption's context menu: the title bar is the dock's own area
    // above its widget.
    dock->setContextMenuPolicy(Qt::CustomContextMenu);
    // The point and the widget's geometry are both in the dock's coordinates, so they compare
    // directly. A click inside the widget gets no caption menu.
    QObject::connect(dock, &QWidget::customContextMenuRequested, dock, [dock](const QPoint &at) {
        if (dock->widget() && dock->widget()->geometry().contains(at))
            return;
        if (QMenu *menu = main_pane_caption_menu(dock, dock)) {
            // Each click builds a new menu. popup returns at once, so the menu has to delete
            // itself when it closes.
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(dock->mapToGlobal(at));
        }
    });
}

// Tells the user to leave the program first, and returns false: the session may not end yet.
bool main_query_end_session()
{
    const QString text = text_of("ui_ex", "EXIT_MSGBOX_PLEASE_EXIT_KORVA_BEFORE_WIN.WIN");
    gui_msgbox(GUI_MB_INFO, main_frame(), text.toUtf8().constData(), nullptr, nullptr);
    return false;
}

// Safe to call repeatedly, since the static flag allows one connection. The flag is set after the
// check for a GUI application, so a call made too early can be repeated later.
void main_session_install()
{
    static bool installed = false;
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!app || installed)
        return;
    installed = true;
    QObject::connect(app, &QGuiApplication::commitDataRequest, app, [](QSessionManager &manager) {
        if (!main_frame())
            return;
        // A dialog may be shown only if the session manager allows interaction, and release hands
        // that permission back afterwards. The shutdown is cancelled in either case while a main
        // frame exists; without one the handler does not interfere.
        if (manager.allowsInteraction()) {
            main_query_end_session();
            manager.release();
        }
        manager.cancel();
    });
}
