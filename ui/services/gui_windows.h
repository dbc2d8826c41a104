// The interface's window services for the kernel: the main window's base
// title, focus and panes, the modal-window bracket, window-preference sets,
// the Review pane's capacity, the variables-window target, and the windows
// the kernel opens (do-file editors, graph windows, the import dialogs).
//
// Each reaches the main window (app_link.main_frame) and, for what only the
// main window or a later window knows how to do, the hook that window sets
// in gui_frame_ops; without a main frame, or while the hook is unset, each
// answers as the program does without that window: nothing happens, and the
// result is null, 0, 1 or 111 as written below.
#pragma once
#include <cstdint>
#include <functional>

class QMainWindow;
class QMenu;
class QMenuBar;
class QString;
class QWidget;
struct gr_device;

// Docking panes of the main window, by identifier: a QDockWidget whose
// object name is "pane<id>" (for example "pane60001").
constexpr int GUI_PANE_COMMAND = 60001;
constexpr int GUI_PANE_VARIABLES = 60002;
constexpr int GUI_PANE_REVIEW = 60003;

// The size of the variables-window target record a dialog hands the main
// window (its title, insertion routine and window).
constexpr int GUI_VW_TARGET_BYTES = 344;

// What the main window and the later windows fill in while they exist.
struct gui_frame_ops_t {
    // Disables (1) or re-enables (0) the program's other top-level windows
    // around the modal window w (viewers too with include_viewers).
    void (*modal_windows)(QWidget *w, int disable, int include_viewers) = nullptr;
    // Disables or re-enables the program window that owns w.
    void (*disable_window_of)(QWidget *w, int disable) = nullptr;
    // The window-preference set of that name: switched to (0), or, when no
    // layout is stored under it, deleted (111).
    int (*load_prefs_set)(const char *name) = nullptr;
    // The do-file editor: a frame on a file (null: a new document), a frame
    // on a project, and the settings applied again to every open view.
    QWidget *(*doedit_open_file)(const char *project, const char *folder, int flags) = nullptr;
    void (*doedit_apply_settings)() = nullptr;
    void (*doedit_reapply_all)() = nullptr;
    // The save question of every changed document of every do-file editor
    // before the program ends: 0 when the user cancelled one.
    int (*doedit_query_close_all)() = nullptr;
    // Graph windows: a window for the device (Part of the graph windows),
    // its title, its activation, and the iteration over a frame's views.
    QWidget *(*graph_window_open)(int new_frame, gr_device *device, const char *name, char *title) = nullptr;
    void (*graph_window_title)(gr_device *device, const char *name) = nullptr;
    void (*graph_activate)(gr_device *device) = nullptr;
    QWidget *(*graph_frame_next_view)(QWidget *frame, int next) = nullptr;
    // Whether a graph frame is in edit mode (set by the first graph frame
    // made: without one nothing is edited).
    bool (*graph_editing)() = nullptr;
    // The kinds of frames (graph editor, path-diagram builder).
    bool (*is_graph_editor)(QWidget *w) = nullptr;
    bool (*is_sem_builder)(QWidget *w) = nullptr;
    // The import dialogs, run modally over the main window.
    void (*import_excel_dialog)() = nullptr;
    void (*import_haver_dialog)() = nullptr;
    // General Preferences, opened modally at a page (GUI_PREFS_PAGE_*).
    int (*general_prefs_open)(int page) = nullptr;

    // The main frame's services to the windows below it, which the main
    // frame's module puts in at start-up (main_frame_services_install, from
    // the application's set-up and when the main frame is made).
    // The main frame (a CMainFrame) while one exists, else null.
    QMainWindow *(*main_frame)() = nullptr;
    // The main window's command routing: a command id as its menus and
    // toolbar hand it on.
    void (*command_run)(int id, const QString &caption) = nullptr;
    // Entry id - 8100 of the recent datasets opened as a dataset: false for
    // an id out of range or an entry that is not there.
    bool (*open_recent)(int id) = nullptr;
    // A file opened by its kind (1 to 6 as ui/mainframe/main_drops.h writes);
    // the window opened into *out when there is one; true when something
    // was done.
    bool (*open_file_by_kind)(const char *path, int kind, QWidget **out) = nullptr;
    // The Results repainted while they float in a frame of their own.
    void (*repaint_results)() = nullptr;
    // The text of one of the Results window's status panes (1 or 2).
    void (*results_status_text)(const QString &text, int pane) = nullptr;
    // The Command window's edit control (a CCmdEdit), or null; and its
    // selection replaced by a text: false without a Command window.
    QWidget *(*command_edit)() = nullptr;
    bool (*command_replace_selection)(const QString &text) = nullptr;
    // The Data Editor's menu bar built into bar from the main window's
    // Data Editor menu (its own items to run): false while the main window
    // has built none.
    bool (*data_editor_menu)(QMenuBar *bar, const std::function<void(int id)> &run) = nullptr;
    // For the Customize sheet over the main frame: the menu whose actions
    // the main bar shows (null before it is built), and the frame's
    // standard toolbar: a command added as a button (once), the buttons
    // reset, and the icons sized by the large-icons option.
    QMenu *(*main_menu_root)() = nullptr;
    void (*toolbar_add)(QMainWindow *frame, int id, const QString &text) = nullptr;
    void (*toolbar_reset)(QMainWindow *frame) = nullptr;
    void (*toolbar_icon_size)(QMainWindow *frame) = nullptr;
};
extern gui_frame_ops_t gui_frame_ops;

// The base title of the main window: "Korva/VX 15.1" (the edition and
// version of this build); when a window of the display is captioned with
// it, "2 - " before it, when one is captioned with that, "3 - ", and so on.
// Without a display that can be read, the number of running copies of the
// program is put before it when there are others.
void gui_init_main_title();

// Gives the keyboard focus to the Command window (showing its pane when it
// is hidden); nothing without a Command pane.
void gui_focus_command_window();
// The Command window's edit control (to which other windows send the keys
// typed into them), or null without a main frame.
QWidget *gui_command_window_edit();
// When w lies in the Command, Variables or Review pane, that pane is shown
// and activated; other windows are ignored.
void gui_show_pane_of(QWidget *w);

// The modal bracket around dialogs and message boxes.
void gui_modal_windows(QWidget *w, int disable, int include_viewers);
void gui_disable_dialog_parent(QWidget *w, int disable);

// Switches to the named window-preference set: 0; 111 when no layout is
// stored under the name (what is stored is deleted); 1 without a name or a
// main frame.
int gui_window_prefs_load(const char *name);

// The variables-window target of the dialog that has just become active (a
// copy of its GUI_VW_TARGET_BYTES record), or none (null). The Variables
// pane sends the names it is asked to send to that target.
void gui_main_set_vw_target(const void *record);
// The record kept, or null.
const void *gui_main_vw_target();

// The do-file editor on a project (activated when one already holds it);
// the frame, or null. With flags GUI_DOEDIT_OPEN_ITEM the path is a file
// of a project that the editor opens as a document (or brings forward).
constexpr int GUI_DOEDIT_OPEN_ITEM = 1;
QWidget *gui_doedit_open_file(const char *project, const char *folder, int flags);
void gui_doedit_apply_settings();
void gui_doedit_reapply_all();
// Before the program ends: every changed do-file editor document asked
// about (saved or not as answered); 0 when the user cancelled, else 1 (also
// without do-file editors).
int gui_doedit_query_close_all();

// Graph windows (null without a main frame).
QWidget *gui_graph_window_open(int new_frame, gr_device *device, const char *name, char *title);
void gui_graph_window_title(gr_device *device, const char *name);
void gui_graph_activate(gr_device *device);
QWidget *gui_graph_frame_next_view(QWidget *frame, int next);
bool gui_is_graph_editor(QWidget *w);
bool gui_is_sem_builder(QWidget *w);
// The graph editor frame that holds w (walking up its parents), else the
// path-diagram builder frame that holds it, else null.
QWidget *gui_editor_frame_of(QWidget *w);

// The import dialogs, modal over the main window with the other windows
// disabled around them.
void gui_import_excel_dialog();
void gui_import_haver_dialog();

// The pages of General Preferences.
enum : int {
    GUI_PREFS_PAGE_RESULTS = 0,
    GUI_PREFS_PAGE_VIEWER = 1,
    GUI_PREFS_PAGE_DATAEDITOR = 2,
    GUI_PREFS_PAGE_INTERNET = 3,
    GUI_PREFS_PAGE_COUNT = 4,
};
// General Preferences at the page, as the windows' Preferences commands
// open it: 0 once shown; 1 while no dialog is installed.
int gui_general_prefs(int page);

// The main frame's services (gui_frame_ops) as the windows call them;
// while a service is not put in, each does nothing and answers null or
// false.
// The main frame the main frame's module made (a CMainFrame), unlike
// gui_main_frame never a stand-in window that app_link was handed.
QMainWindow *gui_main_frame_made();
// A command id handed to the main window's routing.
void gui_main_command(int id);
bool gui_open_recent_dataset(int id);
bool gui_open_by_kind(const char *path, int kind, QWidget **out);
void gui_repaint_results();
void gui_results_status_text(const QString &text, int pane);
QWidget *gui_command_edit();
bool gui_command_replace_selection(const QString &text);
