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
    // The kinds of frames (graph editor, path-diagram builder).
    bool (*is_graph_editor)(QWidget *w) = nullptr;
    bool (*is_sem_builder)(QWidget *w) = nullptr;
    // The import dialogs, run modally over the main window.
    void (*import_excel_dialog)() = nullptr;
    void (*import_haver_dialog)() = nullptr;
};
extern gui_frame_ops_t gui_frame_ops;

// The base title of the main window: "Korva/VX 15.1" (the edition and
// version of this build), with "2 - ", "3 - " … before it when other copies
// of the program are running.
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

// Hands the current reventries setting to the Review pane's model.
void gui_review_set_max_entries();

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
