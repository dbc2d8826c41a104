// The interface's services for the kernel: lines handed to the kernel as
// if typed, the refresh of the views after each command, the main window's
// title, status text and busy indicator. They reach the main window through
// app_link.main_frame (a QWidget, normally a QMainWindow) and do nothing
// while it is null, so the kernel may call them before the interface is up.
#pragma once
#include <string>

struct gui_refresh_plan;
class QLabel;
class QMainWindow;
class QWidget;

// Hands a line to the kernel through the keyboard ring: unless to_review,
// first the byte 255, which marks a line that is neither echoed nor
// recorded in the Review; then the text and a carriage return. A full ring
// drops what does not fit, with a beep for each byte.
void gui_submit_command(const std::string &command, bool to_review);
// The same without the marker byte.
void gui_submit_command_text(const std::string &command);

// The views that the refresh after a command brings up to date; each is
// set by the window that owns it while that window exists (null: none).
struct gui_refresh_views_t {
    void (*variables_reread)() = nullptr;                  // the Variables list model re-reads
    void (*variables_pane)(bool rebuild) = nullptr;         // rebuilt, or refreshed keeping its selection
    void (*data_dialogs)() = nullptr;                       // Properties, value-label manager, notes dialog
    void (*data_editor)(bool structure, bool values) = nullptr;
    void (*properties)() = nullptr;
    void (*variables_manager)() = nullptr;                  // with its notes dialog and value-label manager
    void (*value_label_manager)() = nullptr;                // the main frame's own
    void (*notes_dialog)() = nullptr;                       // the main frame's own
};
extern gui_refresh_views_t gui_refresh_views;

// The interface's part of the refresh after a command (the kernel compared
// the counters): the views in the order the plan gives them.
void gui_refresh_apply(const gui_refresh_plan *plan);

// The status bar's message pane of a main window (made when it has none):
// the working folder and the kernel's status texts. It is a widget of the
// bar, not a temporary message, so the tips of a hovered menu pass over it.
QLabel *gui_status_message_pane(QMainWindow *w);

// The main window's caption: the base title, " - " and the name; with
// null the base title alone and the kept name is emptied.
void gui_set_main_title(const char *name);
// The base title ("Korva" unless set) and the name kept by the last call.
const std::string &gui_main_base_title();
const std::string &gui_main_title_name();
void gui_set_main_base_title(const std::string &base);

// The busy indicator in the main window's status bar.
void gui_main_set_busy(bool busy);
bool gui_main_busy_shown();

// True while a graph editor window is in edit mode; many commands are
// unavailable then.
bool gui_graph_editor_editing();

// The main window, or null.
QWidget *gui_main_frame();

// The Data Editor's window while one is open (a shown top-level window of
// the class CDataEditor), or null.
QWidget *gui_find_data_editor();

// Fills the kernel's hooks that these services answer (the refresh, the
// status text, the idle processing) and the message boxes.
void gui_services_install();
