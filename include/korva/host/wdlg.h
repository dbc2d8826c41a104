// Programmed dialogs (window control, window dialog, window dialog update)
// as the desktop shows them: the kernel keeps the control list, the layout
// arithmetic and the macros; the desktop builds the windows from the list,
// runs the dialog's loop and reports the user's actions back through the
// entries below. Also the file boxes of window fopen and window fsave. The
// desktop installs its windows through host_wdlg_hooks() and
// host_file_box_hooks() (kernel/winhost/window/wdlg_dialog.h,
// win_file_dialog.h).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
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
// The table the kernel calls, for the desktop to install its windows in.
wdlg_host_hooks &host_wdlg_hooks();
// The control list and what each control shows, for the windows to read.
const wdlg_state &host_wdlg_state();

// Pixels of a length in layout units.
int host_wdlg_px_x(int units);
int host_wdlg_px_y(int units);

// The user's actions. Each writes the macro and the view and returns what
// the control now shows where that may differ from what the window has;
// host_wdlg_on_button returns 1 when the dialog must close. The dialog
// moved: its top-left corner in the parent's client coordinates.
void host_wdlg_on_check(int index);
void host_wdlg_on_radio(int index);
void host_wdlg_on_edit(int index, const char *text);
std::string host_wdlg_on_combo_choice(int index, const char *item);
int host_wdlg_on_button(int index);
void host_wdlg_on_move(int x, int y);

// window fopen and window fsave.
constexpr size_t WIN_FILE_NAME_MAX = 5287;   // characters of a chosen file name

// One filter of the box: its description and its patterns ("*.do;*.ado").
using win_file_filter = std::pair<std::string, std::string>;

struct win_file_box_hooks {
    // Shows the box (save 0 open, 1 save) with the title, the filters (the
    // first selected), the default extension ("" none) and the initial file
    // name; a file to open must exist. True with the chosen path (UTF-8) in
    // *path, false when cancelled.
    bool (*choose)(int save, const char *title, const std::vector<win_file_filter> &filters,
                   const char *extension, const char *initial, std::string *path) = nullptr;
};
// The table the kernel calls, for the desktop to install its box in.
win_file_box_hooks &host_file_box_hooks();
