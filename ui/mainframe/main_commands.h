// The main frame's commands: the routing of every command the menus, the
// toolbar and the kernel hand it, the enabled states and tooltips the idle
// update gives the bars, the requests of the Java UI natives (command 107)
// and the window layer's commands that need one of the frame's windows.
#pragma once
#include <cstdint>
#include <string>

class QAction;

// The command ids the frame routes itself (the menus and toolbar carry the
// same numbers).
namespace main_cmd {
constexpr int JAVA_REQUEST = 107;
constexpr int JAVA_STARTUP = 116;
constexpr int PANE_COMMAND = 154, PANE_REVIEW = 155, PANE_VARIABLES = 156;
constexpr int SAVE_WINDOW_PREFS = 157, LOAD_WINDOW_PREFS = 158;
constexpr int FILE_OPEN = 160;
constexpr int LANGUAGE_DIALOG = 297;
constexpr int CUSTOMIZE = 35001;
constexpr int FIND = 57636, FIND_NEXT = 57640;
constexpr int PANE_PROPERTIES = 60042;
constexpr int FONT = 61952;
constexpr int RECENT_DATA_FIRST = 8100, RECENT_DATA_LAST = 8115;
constexpr int RECENT_FILE_FIRST = 8200, RECENT_FILE_LAST = 8215;
// The window lists: the Window menu's list and the toolbar dropdown's.
constexpr int DOEDIT_MENU = 35400, DOEDIT_BAR = 35499;
constexpr int VIEWER_MENU = 35599, VIEWER_BAR = 35699;
constexpr int GRAPH_MENU = 35799, GRAPH_BAR = 35899;
constexpr int PRINT_LIST = 35999;
constexpr int CLOSE_ALL_VIEWERS = 38807, CLOSE_ALL_GRAPHS = 38808, CLOSE_ALL_DOEDITS = 38809;
constexpr int MORE_CLEAR = 38812, MORE_SHOW = 38813;
constexpr int MORE_MENU = 88;
constexpr int TOP_GRAPH = 153;
}  // namespace main_cmd

// A request record of command 107: the first text (or, for the print
// requests, the print function), the second and third texts.
struct main_java_record {
    const char *first = nullptr;
    const char *second = nullptr;
    const char *third = nullptr;
    int (*print)(const char *) = nullptr;
};

// Routes a command of the frame: id the command id, code the high word (the
// request code of 107), param its parameter. Before the kernel's start-up
// is past step 18 only the frame's own handlers run. The result of 107 is
// its request's; otherwise 1 when a handler of the frame took the command,
// 0 when it is left to the bars.
long main_frame_command(int id, int code = 0, intptr_t param = 0);

// The requests of the Java UI natives: 1 open a dialog by name (raised and
// focused), 2 and 3 print the text in the result or error style, 4 a help
// topic, 5 the file chooser; an unknown code is ignored (0).
long main_java_request(int code, const main_java_record *record);

// The idle update of a command: 1 enabled, 0 disabled, -1 when the frame
// leaves its state unchanged (or does not know the id).
int main_command_state(int id);
// The "ui_core" key of the tooltip and description of a toolbar command,
// or null.
const char *main_command_tip_key(int id);
// Sets an action's enabled state and tooltip by the rules above.
void main_update_action(QAction *action, int id);

// The window layer's commands that need a window (app_link.window_command).
int main_window_command(void *target, uint32_t number, intptr_t lparam);

// The customisation of the bars (command 35001), set by the menus; null:
// nothing to customise.
extern void (*main_customize_hook)();

// Installs the kernel's hooks of the frame (commands, printing, title,
// the Java natives' window geometry) and takes them out again.
void main_commands_install();
void main_commands_remove();
