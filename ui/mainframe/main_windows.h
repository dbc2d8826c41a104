// The main frame's window management: the lists of the program's other
// windows (Viewers, do-file editors, graph windows and path-diagram
// builders) in the Window menu and the toolbar dropdowns, the commands of
// their items, printing a window, the recent lists' entries, minimising
// the program's windows with the main window, and the session manager's
// end-of-session query.
#pragma once
#include <string>
#include <vector>

#include <QPointer>
#include <QWidget>

class QDockWidget;
class QMenu;
struct main_java_record;
struct file_chooser_request;

// The handles of the last built lists: an item's id minus its list's first
// id (less one for the lists that begin with a new-window item) selects
// the window.
struct main_window_lists_t {
    std::vector<QPointer<QWidget>> doedits, graphs, viewers;
};
extern main_window_lists_t main_window_lists;

// The Viewer pages that have a text window (their tab views), in frame
// and tab order.
std::vector<QWidget *> main_viewer_windows();
// The caption of a Viewer item: "Viewer - " and the page's title.
std::string main_viewer_caption(QWidget *view);
// The do-file editor frames, topmost first; none in this build (the
// do-file editor fills it).
std::vector<QWidget *> main_doedit_frames();
// The graph windows (their views, the last shown first) and then the
// path-diagram builders (none in this build).
std::vector<QWidget *> main_graph_windows();
// The graph window on top, or null.
QWidget *main_find_top_graph();
// Sends every listed graph window its Close command.
void main_notify_graph_windows();
void main_close_all_viewers();

// Rebuilds a dynamic popup: the window lists (35400, 35499, 35599, 35699,
// 35799, 35899), the print list (35999) and the More dropdown (88). Each
// action's data is its command id (the menus route it when chosen).
// False for another popup id (the menu is left alone).
bool main_fill_popup(int popup_id, QMenu *menu);

// The commands of the list items; true when the command was handled.
bool main_doedit_list_item(int id);
bool main_viewer_list_item(int id);
bool main_graph_list_item(int id);
bool main_print_list_item(int id);

// Prints a window: a Viewer page or the Results (null: the frame's active
// window). A graph window would get its print command; none exist yet.
void main_print_window(QWidget *window, int flag);

// The Java bridge's file chooser (command 107, code 5): the kernel's
// stand-alone chooser over the main window for the request; true when
// files were chosen.
bool main_java_file_chooser(file_chooser_request *req);

// Entry index of the recent-files (datasets: the recent-datasets) list into
// path; false outside the list.
bool main_recent_entry(bool datasets, int index, std::string *path);
// Opens a recent entry by its kind (a dataset for an unknown kind) and
// moves it to the front.
void main_open_recent(const std::string &path, bool datasets);

// Minimising the main window docks the floating panes and minimises the
// graph and resource windows with it; restoring floats those panes again
// and shows the windows. Nothing while floatwindows is on.
void main_minimize_all();
void main_restore_all();

// A pane's dock as the frame makes it: floated it takes the focus and the
// window list is rebuilt, as it is when the pane docks or closes; the
// Variables and Review panes' caption menu shows or hides their filter bar.
void main_pane_connect(QDockWidget *dock);
// Whether the user may float a docked pane: docking and the undocking of
// docked panes are both on.
bool main_pane_may_float();
// The caption menu of a pane (its filter-bar item), or null for a pane
// without one; the item's data is 100 and it is checked while the bar shows.
QMenu *main_pane_caption_menu(QDockWidget *dock, QWidget *parent);

// The session manager asks whether the program may end: the message that
// the user should leave the program first, and the answer no.
bool main_query_end_session();
// Connects the session manager's query (commitDataRequest) to it.
void main_session_install();
