// Programmed dialogs: wdctl lists controls, each tied to a macro; wdlg shows
// a dialog made of them and returns when it closes; wdupdate sets every
// control from its macro. The kernel keeps the control list, the layout
// arithmetic and the rules that turn macro values into control states and
// user actions into macro values; the host builds the windows from the
// list, runs the dialog's own event loop and reports the user's actions
// back through the wdlg_on_* routines below.
//
// A macro whose name begins with "_" is a local of the caller, any other a
// global one.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr int WDLG_MAX_CONTROLS = 300;
constexpr size_t WDLG_NAME_MAX = 39;        // bytes of a label, name or list name
constexpr size_t WDLG_TITLE_MAX = 254;      // bytes of a dialog's title
constexpr size_t WDLG_VALUE_MAX = 5400;     // bytes of a macro value read
constexpr size_t WDLG_EDIT_MAX = 5399;      // bytes of an edit's text written back
constexpr int WDLG_DECORATION_ID = 300;     // a decoration's id: its control's + 300

enum wdlg_type : int32_t {
    WDLG_CHECK = 1,
    WDLG_STATIC = 2,
    WDLG_BUTTON = 3,
    WDLG_EDIT = 4,
    WDLG_SCOMBO = 5,
    WDLG_SSIMPLE = 6,
    WDLG_MSIMPLE = 7,
    WDLG_MCOMBO = 8,
    WDLG_RADBEGIN = 9,
    WDLG_RADIO = 10,
    WDLG_RADEND = 11,
    WDLG_PASSWORD = 12,
};

// Alignment codes of a static.
enum wdlg_align : int32_t {
    WDLG_ALIGN_LEFT = 0,
    WDLG_ALIGN_CENTER = 1,
    WDLG_ALIGN_RIGHT = 2,
    WDLG_ALIGN_FILL = 5,        // drawn as centred text
    WDLG_ALIGN_BLACKFRAME = 7,
    WDLG_ALIGN_GRAYFRAME = 8,
    WDLG_ALIGN_WHITEFRAME = 9,
};

// Option bits of a push button, and of a check box or radio button.
constexpr int32_t WDLG_OPT_DEFAULT = 1, WDLG_OPT_HELP = 2, WDLG_OPT_ESCAPE = 4;
constexpr int32_t WDLG_OPT_LABEL_LEFT = 1;

// One control of the list. options: the alignment of a static, the bits
// above for a button, check box or radio button, the maximum length of an
// edit (0 none), the list separator of a combo.
struct wdlg_control {
    int32_t options = 0;
    int32_t type = 0;
    int32_t x = 0, y = 0, width = 0, height = 0;   // dialog layout units
    char macro[WDLG_NAME_MAX + 1] = {};            // the macro holding the value
    char text[WDLG_NAME_MAX + 1] = {};             // label, or a combo's list macro
};

// What a control shows, as the last refresh or user action left it.
struct wdlg_view {
    int checked = 0;                 // check box and radio button
    std::string text;                // static, edit, combo edit part
    std::vector<std::string> items;  // combo list
};

struct wdlg_state {
    wdlg_control controls[WDLG_MAX_CONTROLS];
    int count = 0;
    std::vector<wdlg_view> views;    // by index, while a dialog is on screen
    int on_screen = 0;
    // The default, help and escape buttons: defined flag and index.
    int default_defined = 0, help_defined = 0, escape_defined = 0;
    int default_index = -1, help_index = -1, escape_index = -1;
    int result = 0;                  // return code of the last button command
    int last_x = 0, last_y = 0;      // the last dialog's place in its parent
    int first_dialog = 1;
    int base_width = 8, base_height = 16;   // the dialog font's average character size
};
extern wdlg_state wdlg_st;

// The host's side. Without show the host has no windows: a dialog closes
// as soon as it is shown (as a box with nobody to answer it).
struct wdlg_host_hooks {
    // The dialog font's average character width and height in pixels.
    void (*base_units)(int *width, int *height) = nullptr;
    // The client size of the dialog's parent (the main window) in pixels.
    void (*parent_size)(int *width, int *height) = nullptr;
    // Creates the dialog from wdlg_st (placed at x, y with the pixel size
    // width by height in the parent's client coordinates, titled), shows it
    // and runs its loop until it is destroyed. Returns when it has closed.
    void (*show)(const char *title, int x, int y, int width, int height) = nullptr;
    // Sets every control window from wdlg_st.views.
    void (*refresh)() = nullptr;
    // Closes the dialog on screen (a button command's result asked so).
    void (*close)() = nullptr;
};
extern wdlg_host_hooks wdlg_host;

// The commands (also window control, window dialog, window dialog update).
int wdctl();
int wdlg();
int wdupdate();

// Pixels of a length in layout units: horizontal x * base width / 5,
// vertical y * base height / 8 (integer arithmetic).
int wdlg_px_x(int units);
int wdlg_px_y(int units);

// A label, name or list name as a control keeps it: cut to 39 bytes at a
// character boundary, double quotes dropped, a single "&" dropped and "&&"
// made "&".
std::string wdlg_clean_text(const char *text);
// A title: the opening double quote dropped (only when there is one) and
// cut to 254 bytes at a character boundary.
std::string wdlg_title_text(const char *token);

// The items of a combo's list text split at sep: each separator ends an
// item, text after the last one is the last item.
std::vector<std::string> wdlg_split_list(const std::string &list, char sep);

// Sets every view from its macro and hands the views to the host. With
// messages, and no dialog on screen, "There is no dialog to update." and
// 651.
int wdlg_refresh(bool messages);

// The user's actions, reported by the host. Each writes the macro and the
// view and returns what the control now shows where that may differ from
// what the window has. wdlg_on_button returns 1 when the dialog must close.
void wdlg_on_check(int index);
void wdlg_on_radio(int index);
void wdlg_on_edit(int index, const char *text);
std::string wdlg_on_combo_choice(int index, const char *item);
int wdlg_on_button(int index);
// The dialog moved: its top-left corner in the parent's client coordinates.
void wdlg_on_move(int x, int y);

// The macro's value (at most 5,400 bytes), empty when undefined.
std::string wdlg_macro_value(const char *name);
