// The interface's services for the kernel: lines handed to the kernel as
// if typed, the refresh of the views after each command, the main window's
// title, status text and busy indicator. They reach the main window through
// app_link.main_frame (a QWidget, normally a QMainWindow) and do nothing
// while it is null, so the kernel may call them before the interface is up.
#pragma once
#include <cstddef>
#include <string>

struct gui_refresh_plan;
class QLabel;
class QMainWindow;
class QWidget;

// Whether lines go into the keyboard ring whole, as the kernel reads them:
// GUI_LINE_TOO_LONG when one is longer than the kernel's command line
// holds (the line reader would cut it, and the rest would run as typed by
// nobody), GUI_RING_FULL when the ring has no room now for all of them,
// each with its carriage return and, when hidden, its marker byte.
enum gui_line_fit : int { GUI_LINE_FITS = 0, GUI_LINE_TOO_LONG = 1, GUI_RING_FULL = 2 };
gui_line_fit gui_lines_fit(const std::string *lines, size_t count, bool hidden);
// What a refused line is told: "command too long" (r(1004)) in the Results
// for a line too long, and the beep of a full ring.
void gui_line_refused(gui_line_fit why);

// Hands a line to the kernel through the keyboard ring: unless to_review,
// first the byte 255, which marks a line that is neither echoed nor
// recorded in the Review; then the text and a carriage return. A line that
// does not go in whole (gui_lines_fit) is refused with gui_line_refused
// and nothing is queued: false then.
bool gui_submit_command(const std::string &command, bool to_review);
// The same without the marker byte.
bool gui_submit_command_text(const std::string &command);

// A character typed while the "more" pause waits for its key. The pause's
// own keys (space, Enter, l, q, b) answer it, unless a line is being typed
// already (line_begun); any other character starts or goes on with the next
// command line: it is kept for the prompt (the caller puts it into the
// Command window's line, as a terminal keeps keys typed ahead) and the
// output goes on. True when the character answered the pause.
bool gui_pause_key(unsigned char c, bool line_begun = false);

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

// True while the kernel cannot take a command from a window: a graph editor
// is in edit mode or a programmed `window dialog` is on screen.
bool gui_kernel_held_by_window();

// The main window, or null.
QWidget *gui_main_frame();

// The Data Editor's window while one is open (a shown top-level window of
// the class CDataEditor), or null.
QWidget *gui_find_data_editor();

// Fills the kernel's hooks that these services answer (the refresh, the
// status text, the idle processing) and the message boxes.
void gui_services_install();
