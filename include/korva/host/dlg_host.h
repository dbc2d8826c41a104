// The hooks through which the dialog code reaches windows: message boxes,
// the mouse cursor, the main window and its menu commands, the dialogs'
// windows and controls, and the few questions about other windows that
// opening a dialog asks; with the handles, requests and kinds they take.
// The desktop fills them in through host_dlg_hooks() when it registers;
// with a hook unset the kernel answers as the terminal host, which has no
// windows (kernel/dialogs/dlg_host.h).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct cls_item;

// A window handle of the host; null is no window.
using dlg_window = void *;

// Icons of a message box.
enum dlg_icon : int {
    DLG_ICON_INFO = 0,
    DLG_ICON_QUESTION = 1,
    DLG_ICON_WARNING = 2,
    DLG_ICON_ERROR = 3,
};

// The cursor shown while the dialog code works.
enum dlg_cursor : int {
    DLG_CURSOR_ARROW = 0,
    DLG_CURSOR_WAIT = 1,
};

// Commands of the main window that dialogs send it: the About box and the
// do-file, search, log, save and use dialogs of the window layer.
enum dlg_main_command : int {
    DLG_MAIN_ABOUT = 146,
    DLG_MAIN_DO = 143,
    DLG_MAIN_SEARCH = 121,
    DLG_MAIN_LOG = 79,
    DLG_MAIN_SAVE = 162,
    DLG_MAIN_USE = 160,
};

// A rectangle of the screen in pixels.
struct dlg_rect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// Style bits of a dialog window.
enum dlg_window_style : uint32_t {
    DLG_STYLE_MINIMIZE_BOX = 1u << 0,   // a minimize box (top-level dialogs)
    DLG_STYLE_MODAL_FRAME = 1u << 1,    // the modal-frame look of a child dialog
    DLG_STYLE_MINIMIZED = 1u << 2,      // shown minimized
    DLG_STYLE_MODAL = 1u << 3,          // holds the other windows (or its parent) back while up
};

// What a dialog's top-level window is made of: the title, the style, the
// place and size in pixels, the owner (null: none) and the dialog object
// the window belongs to.
struct dlg_window_request {
    const char *title = "";
    uint32_t style = 0;
    int32_t x = 0, y = 0, width = 0, height = 0;
    dlg_window owner = nullptr;
    cls_item *object = nullptr;
};

// The system sizes the dialog window's frame is made of.
enum dlg_metric : int {
    DLG_METRIC_CXBORDER = 0,
    DLG_METRIC_CYBORDER = 1,
    DLG_METRIC_CYCAPTION = 2,
    DLG_METRIC_CXEDGE = 3,        // the edge beside a check box's label
    DLG_METRIC_CXMENUCHECK = 4,   // a check box's box with its gap to the label
};

// The child windows of a dialog window: the tab control, a page, a bar
// button and the windows of the controls.
enum dlg_child_kind : int {
    DLG_CHILD_TABS = 0,
    DLG_CHILD_PAGE = 1,
    DLG_CHILD_BARBUTTON = 2,
    DLG_CHILD_PUSHBUTTON = 3,
    DLG_CHILD_CHECKBOX = 4,     // three states, set only by the program
    DLG_CHILD_GROUPBOX = 5,
    DLG_CHILD_EDIT = 6,
    DLG_CHILD_LABEL = 7,
    DLG_CHILD_TEXTBOX = 8,      // read-only text of several lines
    DLG_CHILD_FRAME = 9,
    DLG_CHILD_SPACER = 10,      // an invisible empty window
    DLG_CHILD_RADIO = 11,       // a radio button set only by the program
    DLG_CHILD_PANEBUTTON = 12,  // a flat tile the dialog code's colours paint
    DLG_CHILD_UPDOWN = 13,      // the arrows of a spinner beside their edit
    DLG_CHILD_HYPERLINK = 14,   // a link-coloured label, underlined under the mouse
    DLG_CHILD_SWATCH = 30,      // a push button the dialog code paints (dlg_draw_control)
    DLG_CHILD_LISTBOX = 15,     // a list of texts (DLG_CHILD_MULTISELECT: several chosen)
    DLG_CHILD_COMBO = 16,       // an edit field with its list always shown under it
    DLG_CHILD_COMBO_DROPDOWN = 17,      // an edit field whose list drops down
    DLG_CHILD_COMBO_DROPDOWNLIST = 18,  // a list that drops down, without an edit field
    DLG_CHILD_TREE = 19,        // a tree of texts, one chosen
    DLG_CHILD_VARFRAME = 20,    // a variable field's frame: its edit and the button of the variables list
};

// How a child window looks and acts.
enum dlg_child_flag : uint32_t {
    DLG_CHILD_DEFAULT_BUTTON = 1u << 0,
    DLG_CHILD_MULTILINE = 1u << 1,
    DLG_CHILD_PASSWORD = 1u << 2,
    DLG_CHILD_INVISIBLE = 1u << 3,
    DLG_CHILD_ALIGN_CENTER = 1u << 4,
    DLG_CHILD_ALIGN_RIGHT = 1u << 5,
    DLG_CHILD_MULTISELECT = 1u << 6,
    DLG_CHILD_READONLY = 1u << 7,   // a combo box whose edit field takes no typing
    DLG_CHILD_ONE_NAME = 1u << 8,   // a variable field that takes one name
};

// Icons of the small bar buttons.
enum dlg_bar_icon : int {
    DLG_BAR_ICON_NONE = 0,
    DLG_BAR_ICON_HELP = 370,
    DLG_BAR_ICON_RESET = 369,
    DLG_BAR_ICON_COPY = 351,
};

// What a child window is made of: its kind, parent, identifier, place and
// size in pixels within the parent, text (UTF-8), flags, icon and the
// object kept in its user data.
struct dlg_child_request {
    int kind = DLG_CHILD_PAGE;
    dlg_window parent = nullptr;
    int32_t id = 0;
    int32_t x = 0, y = 0, width = 0, height = 0;
    const char *text = "";
    uint32_t flags = 0;
    int icon = DLG_BAR_ICON_NONE;
    cls_item *object = nullptr;
    // A variable field's storage type: 0 all variables, 1 numeric, 2 string.
    int vtype = 0;
};

// The states of a check box.
enum dlg_check_state : int {
    DLG_UNCHECKED = 0,
    DLG_CHECKED = 1,
    DLG_INDETERMINATE = 2,
};

// What a file chooser is asked: the owner, the title (null: the
// system's), the filter in "desc|pattern|" form, the extension added to a
// name typed without one, the starting directory (or a path in it) and
// file name, a save dialog, several files.
struct dlg_file_request {
    dlg_window owner = nullptr;
    const char *title = nullptr;
    const char *filter = "";
    const char *defext = "";
    const char *initial_dir = "";
    const char *initial_name = "";
    bool save = false;
    bool multiselect = false;
};

// The answers of a folder chooser.
enum dlg_folder_answer : int {
    DLG_FOLDER_UNAVAILABLE = -1,   // the chooser could not be shown
    DLG_FOLDER_CANCELLED = 0,
    DLG_FOLDER_CHOSEN = 1,         // a folder with a path in the file system
    DLG_FOLDER_NOT_LOCAL = 2,      // a folder with no file-system path
};

// One step of painting a control the dialog code draws: a line from
// (x1, y1) up to, not including, (x2, y2), or the rectangle x1, y1 (in)
// to x2, y2 (out) filled, in a colour of the system or the given one.
enum dlg_paint_kind : int {
    DLG_PAINT_LINE = 0,
    DLG_PAINT_FILL = 1,
};
enum dlg_paint_colour : int {
    DLG_COLOUR_RGB = 0,          // rgb below (0xRRGGBB)
    DLG_COLOUR_HIGHLIGHT = 1,    // the light edge of a raised button
    DLG_COLOUR_SHADOW = 2,       // the dark edge of a raised button
    DLG_COLOUR_FACE = 3,         // a button's face
};
struct dlg_paint_op {
    int kind = DLG_PAINT_LINE;
    int colour = DLG_COLOUR_RGB;
    uint32_t rgb = 0;
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

struct dlg_host_hooks {
    // A message box over owner (null: no owner) with the icon, the main
    // text, the detail (null: none; without one the text is split at its
    // first line end) and the button labels (a null-terminated list; null
    // for the icon's standard buttons: Yes and No for a question, else
    // OK). The index of the button chosen.
    int (*msgbox)(int icon, dlg_window owner, const char *text, const char *detail,
                  const char *const *labels) = nullptr;
    void (*set_cursor)(int cursor) = nullptr;
    // The main window, null when the host has none.
    dlg_window (*main_window)() = nullptr;
    // Carries out a menu command of the main window (synchronously).
    void (*main_command)(int command) = nullptr;
    dlg_window (*foreground_window)() = nullptr;
    // Whether the handle is a window that still exists.
    bool (*window_alive)(dlg_window w) = nullptr;
    // Brings the window to the top and gives it the focus.
    void (*bring_to_top)(dlg_window w) = nullptr;
    // Whether the window belongs to a graph editor, a path-diagram builder
    // or a data editor frame.
    bool (*is_graph_editor)(dlg_window w) = nullptr;
    bool (*is_sem_builder)(dlg_window w) = nullptr;
    bool (*is_data_editor)(dlg_window w) = nullptr;
    // Disables (begin 1) or re-enables (begin 0) the program's other
    // top-level windows around the modal dialog window w.
    void (*modal_windows)(dlg_window w, int begin, int include_viewers) = nullptr;
    // Disables (1) or re-enables (0) the top-level window that owns w.
    void (*disable_dialog_parent)(dlg_window w, int disable) = nullptr;
    // The interface's own dialogs: the value-label manager (made on first
    // use, centred over the main frame, then shown and brought to the
    // top) and the Haver and Excel import dialogs.
    void (*value_label_manager)() = nullptr;
    void (*import_haver)() = nullptr;
    void (*import_excel)() = nullptr;
    // The debug levels (0 to 4) of the graph-editor and path-diagram
    // builder bridges, which decide whether a modal dialog owned by one of
    // them holds back the other windows.
    int (*graph_editor_debug_level)() = nullptr;
    int (*sem_builder_debug_level)() = nullptr;
    // A dialog window's object (the one in its user-data slot), its parent
    // window and its identifier.
    cls_item *(*window_object)(dlg_window w) = nullptr;
    dlg_window (*window_parent)(dlg_window w) = nullptr;
    int32_t (*window_id)(dlg_window w) = nullptr;
    // The dialog windows of a dialog's life: the top-level window made
    // from req (null when it cannot be made), destroyed, and a bar
    // button's window clicked as the mouse would. A window the kernel
    // destroys is settled by the kernel; the host reports only the
    // destructions it makes itself (dlg_resource_on_destroy).
    dlg_window (*create_dialog_window)(const dlg_window_request *req) = nullptr;
    void (*destroy_window)(dlg_window w) = nullptr;
    void (*click_button)(dlg_window w) = nullptr;
    // The screen's scale factor (horizontal 1, vertical 0).
    double (*screen_scale)(int horizontal) = nullptr;
    // A window's rectangle on the screen; false when there is none.
    bool (*window_rect)(dlg_window w, dlg_rect *out) = nullptr;
    // The work area of the monitor nearest to the rectangle.
    bool (*work_area)(const dlg_rect *near, dlg_rect *out) = nullptr;
    int (*system_metric)(int which) = nullptr;
    // Marks a window with a named value; the next window in the window
    // manager's order.
    void (*set_window_prop)(dlg_window w, const char *name, uintptr_t value) = nullptr;
    dlg_window (*next_window)(dlg_window w) = nullptr;
    // The set of top-level windows changed (the main window rebuilds its
    // list of them).
    void (*top_windows_changed)() = nullptr;
    // Whether w is the top window; brings the next visible window to the
    // top and focuses it.
    bool (*is_top_window)(dlg_window w) = nullptr;
    void (*activate_next)(dlg_window w) = nullptr;
    // A tab control: the text of tab index, and the active tab.
    void (*set_tab_text)(dlg_window tabs, int index, const char *text) = nullptr;
    void (*activate_tab)(dlg_window tabs, int index) = nullptr;
    // Hands the main window's variables-window target record back (null:
    // the record is cleared).
    void (*store_dialog_state)(const void *record, uint32_t length) = nullptr;
    // A control's window: gives it the focus; enables or disables it;
    // shows or hides it; selects its characters start to end and scrolls
    // the caret into view; moves it to x, y with
    // the size cx, cy in pixels within its parent.
    void (*set_focus)(dlg_window w) = nullptr;
    void (*enable_window)(dlg_window w, int enable) = nullptr;
    void (*show_window)(dlg_window w, int show) = nullptr;
    void (*set_selection)(dlg_window w, int start, int end) = nullptr;
    void (*move_control)(dlg_window w, int x, int y, int cx, int cy) = nullptr;
    // The Command window: its text replaced, and what it holds submitted
    // as Enter would. The window layer's own routines fill these.
    void (*cmdwin_put_text)(const char *text) = nullptr;
    void (*cmdwin_submit)() = nullptr;
    // The keyboard ring buffer: a text or one byte appended.
    void (*kbd_push_text)(const char *text) = nullptr;
    void (*kbd_push_char)(unsigned char c) = nullptr;
    // Puts the text (UTF-8) on the clipboard as Unicode text; 0 when the
    // clipboard took it.
    int (*clipboard_set_text)(const char *text) = nullptr;
    // The interface's review levels (which 0 or 1; 0 to 4). Levels 3 and
    // 4 make commands the interface submits appear as typed ones.
    int (*review_level)(int which) = nullptr;
    // Replaces the text of a window (UTF-8; the host converts it).
    void (*set_window_text)(dlg_window w, const char *text) = nullptr;
    // Asks a dialog window to close, as its close box would; the host then
    // destroys it, and the destruction's teardown settles the snapshot.
    void (*close_window)(dlg_window w) = nullptr;
    // The data editor: marked changed after a dialog ran a command from
    // it, and told to redraw from the dataset.
    void (*data_editor_changed)() = nullptr;
    void (*data_editor_refresh)() = nullptr;
    // The child windows: made from req (null when it cannot be made); a
    // page added as tab index of a tab control; the client size of a
    // window; a window moved to x, y with the size cx, cy in pixels within
    // its parent, and its rectangle there.
    dlg_window (*create_child)(const dlg_child_request *req) = nullptr;
    void (*add_tab)(dlg_window tabs, int index, const char *text, dlg_window page) = nullptr;
    bool (*client_size)(dlg_window w, int32_t *cx, int32_t *cy) = nullptr;
    bool (*rect_in_parent)(dlg_window w, dlg_rect *out) = nullptr;
    // A check box's state (dlg_check_state) set and read.
    void (*set_check)(dlg_window w, int state) = nullptr;
    int (*get_check)(dlg_window w) = nullptr;
    // A window's text (UTF-8).
    bool (*get_window_text)(dlg_window w, std::string *out) = nullptr;
    // An edit window's selection in characters, and the longest text its
    // user can type in characters.
    bool (*get_selection)(dlg_window w, int *start, int *end) = nullptr;
    void (*limit_text)(dlg_window w, int chars) = nullptr;
    // The tooltip of a window (empty: none), shown after half a second.
    void (*set_tooltip)(dlg_window w, const char *text) = nullptr;
    // The width and height of a text in the dialog font, in pixels.
    bool (*text_extent)(const char *text, int32_t *cx, int32_t *cy) = nullptr;
    // The platform's simple beep.
    void (*beep)() = nullptr;
    // The window with the keyboard focus, or null.
    dlg_window (*focus_window)() = nullptr;
    // A spinner's arrows: placed at the right edge of their edit (which
    // gives them its width), and the integers they step between.
    void (*set_buddy)(dlg_window updown, dlg_window edit) = nullptr;
    void (*set_range)(dlg_window updown, int lo, int hi) = nullptr;
    // Repaints a window (a pane button after its state changed).
    void (*invalidate)(dlg_window w) = nullptr;
    // The choosers of BROWSE and COLOR controls, modal over their owner.
    // A file chooser: true when the user chose, with the full paths chosen
    // (UTF-8) in paths.
    bool (*file_dialog)(const dlg_file_request *req, std::vector<std::string> *paths) = nullptr;
    // A folder chooser starting in start: a dlg_folder_answer, the chosen
    // folder's path (or the name the chooser gave) in path.
    int (*folder_dialog)(dlg_window owner, const char *start, std::string *path) = nullptr;
    // The colour chooser starting at *rgb (0xRRGGBB) with the 16 custom
    // colours, which it reads and updates: true with *rgb when chosen.
    bool (*choose_color)(dlg_window owner, uint32_t *rgb, uint32_t custom[16]) = nullptr;
    // Repaints a window at once (before the call returns).
    void (*repaint)(dlg_window w) = nullptr;
    // The items of a list box or a combo box: one added at the end (its
    // index; -1 when the list refuses it, -2 when there is no room),
    // deleted, all removed, counted and read. The current item (-1 none)
    // set (-1 clears the selection; false when refused: a list of several
    // selections has no current item to set) and read; the chosen items of
    // a list of several selections (false for a list of one). Changes made
    // through these calls send no notification.
    int (*list_add)(dlg_window w, const char *text) = nullptr;
    bool (*list_delete)(dlg_window w, int index) = nullptr;
    void (*list_clear)(dlg_window w) = nullptr;
    int (*list_count)(dlg_window w) = nullptr;
    bool (*list_text)(dlg_window w, int index, std::string *out) = nullptr;
    bool (*list_set_current)(dlg_window w, int index) = nullptr;
    int (*list_current)(dlg_window w) = nullptr;
    bool (*list_selected)(dlg_window w, std::vector<int> *out) = nullptr;
    // A combo box: whether its list is dropped down, the width of that
    // list in pixels, and the window of its edit field (null: none).
    bool (*combo_dropped)(dlg_window w) = nullptr;
    void (*combo_set_drop_width)(dlg_window w, int pixels) = nullptr;
    dlg_window (*combo_edit)(dlg_window w) = nullptr;
    // A tree whose items are known by their data (a number each item has
    // of its own): one inserted as the last child of the item parent (-1:
    // the top level), expanded (1) or collapsed (0), selected, the current
    // one (-1 none), its text, its parent, first child and next sibling
    // (-1 none), and all removed. Selecting sends no notification.
    bool (*tree_insert)(dlg_window w, int parent, const char *text, int data) = nullptr;
    void (*tree_expand)(dlg_window w, int data, int expand) = nullptr;
    bool (*tree_select)(dlg_window w, int data) = nullptr;
    int (*tree_current)(dlg_window w) = nullptr;
    bool (*tree_text)(dlg_window w, int data, std::string *out) = nullptr;
    int (*tree_parent)(dlg_window w, int data) = nullptr;
    int (*tree_first_child)(dlg_window w, int data) = nullptr;
    int (*tree_next_sibling)(dlg_window w, int data) = nullptr;
    void (*tree_clear)(dlg_window w) = nullptr;
    // A variable field: the edit box inside its frame; the edit box made
    // the target of the names the Variables pane sends (name: the target's
    // name; replace 1: a name replaces the text, 0: it goes in at the
    // caret); and an edit box's selection replaced by a text.
    dlg_window (*varlist_edit)(dlg_window frame) = nullptr;
    void (*set_insert_target)(dlg_window edit, const char *name, int replace) = nullptr;
    void (*replace_selection)(dlg_window w, const char *text) = nullptr;
    // The variables list opened under a variable field's frame (false when
    // it does not open: no variables, or the kernel busy).
    bool (*varlist_dropdown_open)(dlg_window frame) = nullptr;
};

// The table the kernel calls, for the desktop to install its handlers in.
dlg_host_hooks &host_dlg_hooks();
