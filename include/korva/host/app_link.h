// The hooks through which the kernel reaches the desktop's main window and
// application shell. The desktop fills them in at start; with a hook unset
// the kernel behaves as without a main window (a terminal host has none).
// The desktop reaches the table through host_app_link(), the kernel through
// its own app_link (kernel/winhost/window/app_link.h).
#pragma once
#include <cstdint>

// Message-box kinds: 0 stop, 1 and 2 note, 3 and 5 question, 4 abort.
enum : int {
    MSGBOX_STOP = 0,
    MSGBOX_NOTE = 1,
    MSGBOX_NOTE2 = 2,
    MSGBOX_QUESTION = 3,
    MSGBOX_ABORT = 4,
    MSGBOX_QUESTION2 = 5,
};

struct gui_refresh_plan;

// The requests the desktop program's window_manage hook receives: op, a
// text (a Viewer name, or the title; null with WM_MAINTITLE for the title
// the program started with) and four numbers (x, y, width and height, -1
// keeping a value; for WM_MAIN_COMMAND the main window's command number
// first).
enum winmanage_op : int {
    WM_FORWARD_RESULTS = 1,
    WM_FORWARD_REVIEW,
    WM_FORWARD_VARIABLES,
    WM_FORWARD_VIEWER,      // text: the Viewer's title ("" the first Viewer)
    WM_FORWARD_DIALOG,
    WM_FORWARD_DOEDITOR,
    WM_CLOSE_REVIEW,
    WM_CLOSE_VARIABLES,
    WM_CLOSE_DOEDITOR,
    WM_CLOSE_VIEWER,        // text: the Viewer's title, "_all" every Viewer
    WM_PRINT_VIEWER,        // text: the Viewer's title ("" the active one)
    WM_MINIMIZE,
    WM_RESTORE,
    WM_MAINTITLE,
    WM_UPDATE_VARIABLES,
    WM_MOVE_RESULTS,
    WM_MOVE_VIEWER,
    WM_MAIN_COMMAND,        // numbers[0]: 299 to 302, the window layouts
    WM_PREFS_LOAD,          // text: the name of a set of window preferences
    WM_PREFS_SAVE,          // text: the name the current ones are saved as
};

struct gr_device;

struct app_link_state {
    // The application's idle processing; returns non-zero while it has more to do.
    int (*idle)(int count) = nullptr;
    // The window layer's message box in the desktop program: kind as
    // message_box takes it, the box text (lines joined by CR LF); returns
    // message_box's answer. Null: the text in the Results and y/n at the
    // keyboard, as on a terminal.
    int (*message_box)(int kind, void *owner, const char *text) = nullptr;
    // Shows a text in the main frame's status bar.
    void (*status_text)(const char *text) = nullptr;
    // Opens (or shows again) the notes dialog of the named variable.
    void (*notes_dialog)(const char *varname) = nullptr;
    // The main frame, null when the host has no main window.
    void *main_frame = nullptr;
    // Builds the main window's menus at start-up.
    void (*build_main_menu)(void *frame) = nullptr;
    // Appends a menu to its parent menu as a submenu with the UTF-8 text
    // (the menu table's user_menu_append).
    void (*menu_append_popup)(void *parent, void *menu, const char *text) = nullptr;
    // The main frame's start-up operations.
    void (*allow_restore)(void *frame) = nullptr;
    void (*prepare_startup)(void *frame) = nullptr;
    void (*focus_startup)(void *frame) = nullptr;
    // Show mode from the start options: 0 normal, 1 hidden, 2 minimised.
    int32_t main_show_mode = 0;
    // Refreshes the interface at a prompt from what the comparison of the
    // kernel's change counters found (gui_refresh.h).
    void (*refresh_after_command)(const gui_refresh_plan *plan) = nullptr;
    // The program was started as an automation server.
    uint8_t automation_server = 0;
    // The request to end that SIGTERM makes, taken once the session waits
    // for a line: a host with a window ends as its close box would (its
    // questions asked; nothing saved without an answer). 1 when the end
    // has begun, 0 when it was refused or cancelled, 2 when it waits for
    // an open dialog or question to close first (the request stays and is
    // taken at the next wait). Unset: the session ends as at the end of
    // its input.
    int (*terminate_request)() = nullptr;
    // Before an update closes the program: the project manager offers to
    // save its modified projects, the path-diagram builder asks its open
    // documents whether they may close; each 0 when the user cancels.
    int (*projects_query_save)() = nullptr;
    int (*sem_query_close_all)() = nullptr;
    // The host's event pump. Runs the host's pending events and, with
    // a positive timeout_ms, waits at most that long for one when the
    // keyboard ring is empty. Returns as kbd_pump_terminal does: 1 when input
    // is queued, 0 when none, -1 when the input has ended. Null on the
    // terminal host, whose input waits pump the terminal instead.
    int (*pump)(int timeout_ms) = nullptr;
    // 1 when the main window is minimised while no graph editor is
    // editing and no Data Editor window is open: the wait at the prompt
    // then asks for the user's attention. Unset: never (a terminal has no
    // window to minimise).
    int (*main_needs_attention)() = nullptr;
    // A wait for a key shows its prompt as the main window's title and the
    // window asks for attention (the window manager flashes it); null at
    // the end of the wait gives the normal title back. Unset: the prompt is
    // written where the terminal shows it.
    void (*wait_title)(const char *title) = nullptr;
    // The browse (mode 0) and edit (mode 1) commands: opens the Data
    // Editor in that mode, or switches the open one and hands it the
    // command's arguments (has_args: the line carries any). Unset on a host
    // without a Data Editor.
    int (*data_editor)(int mode, int has_args) = nullptr;
    // The window layer's Data Editor menu items: mode 0 (Browse) or 1
    // (Edit) raises an open Data Editor and asks it for that mode, giving
    // 1, or gives 0 when none is open (the item then types its command);
    // mode -1 (the Window menu's entry) raises the open one or opens one in
    // edit mode. Unset on a host without a Data Editor.
    int (*data_editor_menu)(int mode) = nullptr;
    // The window layer's commands that need a window (a file dialog, a
    // pane, the active view, the Results): number the command number,
    // target and lparam as win_command got them. Unset: nothing is done.
    int (*window_command)(void *target, uint32_t number, intptr_t lparam) = nullptr;
    // Prints a window (null: the main frame's active one); flag as
    // win_print_window takes it. Unset: nothing is printed.
    void (*print_window)(void *window, int flag) = nullptr;
    // The main frame's Command window (a command it received itself is not
    // the window layer's), or null.
    void *command_window = nullptr;
    // varmanage: opens the Variables Manager or brings the open one to the
    // front; 0, or 111 when the window cannot be created. Unset on a host
    // without the window.
    int (*varmanage)() = nullptr;
    // The user menus of the menu-definition files and `window menu`
    // (menu_table.h). A new empty menu (popup set: one shown by track);
    // null when none can be made.
    void *(*menu_create)(int popup) = nullptr;
    // Appends an item with the command number and UTF-8 label; the item,
    // or null.
    void *(*menu_append_item)(void *menu, int id, const char *label) = nullptr;
    void (*menu_append_separator)(void *menu) = nullptr;
    // Takes the item out of its menu and drops it.
    void (*menu_remove_item)(void *menu, void *item) = nullptr;
    // Removes the menu's items from position from on (0: all).
    void (*menu_remove_items)(void *menu, int from) = nullptr;
    // Destroys a menu made by menu_create (its items go with it).
    void (*menu_destroy)(void *menu) = nullptr;
    // Sets or clears the item's check mark.
    void (*menu_check)(void *item, int checked) = nullptr;
    // Shows the popup at the screen position, x the left edge (align 0),
    // the centre (1) or the right edge (2); a picked item runs its command.
    void (*menu_track)(void *menu, int x, int y, int align) = nullptr;
    // Makes the menu (null: the built bar) the main window's menu.
    void (*menu_set_main)(void *menu) = nullptr;
    // Reloads and redraws the main window's menu bar.
    void (*menu_refresh)() = nullptr;
    // The menu that becomes the Data Editor's user menu.
    void (*menu_data_editor)(void *menu) = nullptr;
    // Runs a command number of the main window's menus as if its item were
    // picked (the Open, Save, About ... actions of user-menu items).
    void (*menu_command)(int id) = nullptr;
    // window manage's requests for the desktop program's windows: op of
    // winmanage_op (above), its text and four numbers (x, y, width,
    // height); 0. Unset: there are no such windows and nothing is done.
    int (*window_manage)(int op, const char *text, const int32_t *numbers) = nullptr;
    // Graph windows of the desktop program (all unset on the terminal host,
    // where a graph window is a kept graph). graph_open opens a window (a
    // tab of the graph frame) for the device and binds the two; 0, else
    // non-zero when none could be made. graph_title sets the window's title
    // from the device (its name, file and dirty mark). graph_activate brings
    // the device's window to the front. graph_fit lays the graph out in its
    // window again at the proportions of the page that starts and sizes the
    // back buffer to the view. graph_frame reads (set 0) or moves
    // and sizes (set 1, -1 keeping a value) the frame that holds the window:
    // left, top, width, height in pixels; 0 when done. graph_repaint has the
    // window render its graph again and repaint. graph_blit copies the
    // device's back buffer to the window at once. graph_close closes the
    // window and lets go of the device, which the kernel then frees.
    // graph_pump runs the window events for ms milliseconds (a wait of the
    // drawing that keeps the windows responsive); graph_pump_pending runs
    // the events already waiting and returns how many there were.
    int (*graph_open)(struct gr_device *dev) = nullptr;
    void (*graph_title)(struct gr_device *dev) = nullptr;
    void (*graph_activate)(struct gr_device *dev) = nullptr;
    void (*graph_fit)(struct gr_device *dev) = nullptr;
    int (*graph_frame)(struct gr_device *dev, int set, int32_t rect[4]) = nullptr;
    void (*graph_repaint)(struct gr_device *dev) = nullptr;
    void (*graph_blit)(struct gr_device *dev) = nullptr;
    void (*graph_close)(struct gr_device *dev) = nullptr;
    void (*graph_pump)(int ms) = nullptr;
    int (*graph_pump_pending)() = nullptr;
};

// The table the kernel calls, for the desktop to install its handlers in
// and to read the main frame and the start options from.
app_link_state &host_app_link();
// The project manager and the path-diagram builders asked whether they may
// close (app_link.projects_query_save, .sem_query_close_all): 0 when the
// user cancels, 1 (go on) without such a window.
int host_app_projects_query_save();
int host_app_sem_query_close_all();
// The interface catches up with what a command run at once changed, as
// after every command at the prompt.
void host_app_refresh_after_command();
// Runs a command number of the window layer (the window-preference saves
// and loads, the menus' commands) with its target window and argument, as
// the kernel's window layer takes it; its answer.
int host_app_window_command(void *target, uint32_t number, intptr_t lparam);
