// The Data Editor's grid: one record per document, read straight from the
// dataset store (no copy of the data), changed only by command lines handed
// to the kernel. The frame, view and document drive it through the table
// of entry points kept at the end of the record. Rows count from 1 (row r
// is observation r unless the observation filter maps it); columns count
// from 1 over the shown variables. Main thread only.
//
// The grid runs without windows as well: it lays out for the client size
// it is given and paints into whatever QPainter the caller points `hdc` at.
#pragma once
#include <cstdint>
#include <string>

#include <QRgb>

class QFont;
class QPainter;
struct GridColumnMap;
struct GridSelection;
struct DataGrid;

// The most variables a dataset may hold.
constexpr int DATAED_VAR_LIMIT = 120000;
// Entries of the column-width table: every variable, the empty columns to
// the right of the last one that a layout may reach (100), and two spare.
// The document allocates exactly this many and the grid writes no further.
constexpr int DATAED_WIDTH_ENTRIES = DATAED_VAR_LIMIT + 102;
constexpr int DATAED_CELL_TEXT = 10001;
constexpr int DATAED_MAX_PENDING = 20;
constexpr int DATAED_VISIBLE_COLS_MAX = 100;
constexpr int DATAED_IF_TEXT = 4096;
// "in " and a range: two observation numbers of at most 14 digits, signs,
// "/" and the letters f and l fit with room to spare.
constexpr int DATAED_IN_TEXT = 64;
constexpr int DATAED_FILTER_TEXT = DATAED_IF_TEXT + DATAED_IN_TEXT;
constexpr int DATAED_STATUS_TEXT = 234;

// Move codes kept in pending_moves.
enum : int32_t { DATAED_MOVE_LEFT = 0, DATAED_MOVE_RIGHT = 1, DATAED_MOVE_UP = 2, DATAED_MOVE_DOWN = 3 };

// Display-format classes of a column (dataed_format_class).
enum : int {
    DATAED_FMT_NONE = 0, DATAED_FMT_STRING = 1, DATAED_FMT_FIXED = 2, DATAED_FMT_GENERAL = 3,
    DATAED_FMT_EXP = 4, DATAED_FMT_TC_LEAP = 5, DATAED_FMT_TC = 6, DATAED_FMT_TD = 7, DATAED_FMT_TW = 8,
    DATAED_FMT_TM = 9, DATAED_FMT_TQ = 10, DATAED_FMT_TH = 11, DATAED_FMT_TY = 12, DATAED_FMT_TB = 13,
};

// The colours of the grid's cells.
struct grid_palette {
    QRgb cell_bg;
    QRgb num_text;
    QRgb sel_bg;
    QRgb sel_text;
    QRgb long_text;
    QRgb header_shade;
    QRgb string_text;   // from the Data Editor preferences
    QRgb vlabel_text;   // from the Data Editor preferences
};

// The entry points, in the order the frame, view and document rely on.
struct dataed_entries {
    void (*redraw)(DataGrid *g);                                              // 1
    void (*cur_var_name)(DataGrid *g, char *buf);                             // 2
    void (*cur_var_label)(DataGrid *g, char *buf);                            // 3
    void (*cur_var_format)(DataGrid *g, char *buf);                           // 4
    void (*cur_var_type)(DataGrid *g, char *buf);                             // 5
    void (*cur_var_vlabel)(DataGrid *g, char *buf);                           // 6
    bool (*sel_varlist)(DataGrid *g, char *buf, int size, int *count, int any);   // 7
    bool (*sel_var_count)(DataGrid *g, int *count, int any);                  // 8
    int (*sel_var_kinds)(DataGrid *g);                                        // 9
    bool (*sel_obs_text)(DataGrid *g, char *buf, int64_t *count, int any);    // 10
    bool (*sel_obs_range)(DataGrid *g, int64_t *first, int64_t *last, int64_t *count);   // 11
    int64_t (*sel_col_count)(DataGrid *g, int any);                           // 12
    int64_t (*sel_row_count)(DataGrid *g, int any);                           // 13
    void (*hide_selected_vars)(DataGrid *g);                                  // 14
    void (*set_var_filter)(DataGrid *g, const char *names, int count);        // 15
    void (*keep_selected_vars)(DataGrid *g);                                  // 16
    bool (*var_passes_filter)(DataGrid *g, const char *name);                 // 17
    void (*clear_filters)(DataGrid *g, const char *unused);                   // 18
    bool (*first_var_name)(DataGrid *g, char *buf);                           // 19
    bool (*last_var_name)(DataGrid *g, char *buf);                            // 20
    bool (*var_before_sel)(DataGrid *g, char *buf);                           // 21
    bool (*var_after_sel)(DataGrid *g, char *buf);                            // 22
    bool (*first_col_selected)(DataGrid *g);                                  // 23
    bool (*last_col_selected)(DataGrid *g);                                   // 24
    void *unused25, *unused26, *unused27;                                     // 25-27
    void (*key_up)(DataGrid *g);                                              // 28
    void (*key_down)(DataGrid *g);                                            // 29
    void (*key_left)(DataGrid *g);                                            // 30
    void (*key_right)(DataGrid *g);                                           // 31
    void (*show_current)(DataGrid *g);                                        // 32
    int (*paste)(DataGrid *g, const void *options);                           // 33
    void (*status_cell)(DataGrid *g);                                         // 34
    void (*set_editing)(DataGrid *g, int on);                                 // 35
    void (*set_editing2)(DataGrid *g, int on);                                // 36
    bool (*cur_locked)(DataGrid *g);                                          // 37
    void (*resize)(DataGrid *g, int width, int height);                       // 38
    QRgb (*col_text_colour)(DataGrid *g, int screen_col);                     // 39
    QRgb (*header_colour)(DataGrid *g);                                       // 40
    void (*place_editor)(DataGrid *g);                                        // 41
    void (*enter)(DataGrid *g, const char *text);                             // 42
    void (*set_obs_filter)(DataGrid *g, const char *if_text, const char *in_text);   // 43
    void (*refresh)(DataGrid *g, int flags, const int64_t *old_top_left, int focus);   // 44
    bool (*submit)(DataGrid *g, const char *command);                         // 45
    bool (*goto_var)(DataGrid *g, const char *name);                          // 46
    void (*goto_obs)(DataGrid *g, int64_t obs);                               // 47
    void (*select_all)(DataGrid *g);                                          // 48
    void (*focus)(DataGrid *g);                                               // 49
    void (*apply_font)(DataGrid *g);                                          // 50
    int (*parse_command)(DataGrid *g);                                        // 51
    int64_t (*row_obs)(DataGrid *g, int64_t row);                             // 52
    int (*digits)(DataGrid *g, int64_t n);                                    // 53
    bool (*print_cell_text)(DataGrid *g, int64_t row, int64_t col, std::string *text, int64_t *obs,
                            int32_t *var, bool *left);                        // 54
    bool (*print_possible)(DataGrid *g);                                      // 55
    int64_t (*print_rows)(DataGrid *g);                                       // 56
    int64_t (*print_cols)(DataGrid *g);                                       // 57
    int64_t (*print_last_row)(DataGrid *g);                                   // 58
    int64_t (*print_rows_per_page)(DataGrid *g, double height_mm);            // 59
    int64_t (*print_pages_down)(DataGrid *g, double height_mm, int selection_only);   // 60
    int64_t (*print_chars_per_page)(DataGrid *g, double width_mm);            // 61
    int64_t (*print_pages_across)(DataGrid *g, double width_mm, int selection_only);  // 62
    int64_t (*print_page_count)(DataGrid *g, double height_mm, double width_mm, int selection_only);   // 63
    bool (*print_page_columns)(DataGrid *g, double width_mm, int64_t strip, std::string *out,
                               int selection_only);                           // 64
    void (*print_fit_text)(DataGrid *g, double width_mm, std::string *text); // 65
    bool (*find)(DataGrid *g, const char *text, int forward, int whole_cell, int match_case,
                 int ignore_diacritics);                                      // 66
};

struct DataGrid {
    int32_t client_height;
    int32_t client_width;
    int32_t text_height;      // font height + 1
    int32_t char_width;       // average character width
    int32_t rowhead_width;
    int32_t col_right[DATAED_VISIBLE_COLS_MAX + 1];   // [0] is rowhead_width
    int32_t header_top;
    int32_t cell_pad;
    int32_t visible_rows;
    int32_t row_height;
    int32_t row_pitch;
    int64_t top_row;
    int32_t left_col;
    int32_t visible_cols;
    uint32_t text_offset;
    int64_t vscroll_pos;
    int64_t laid_out_rows;
    QPainter *hdc;            // where the cell painter draws
    void *hwnd_frame;
    void *hwnd_cells;
    void *hwnd_edit;
    const QFont *logfont;     // the grid font, owned by the preferences
    double vscroll_scale;
    uint8_t edit_dirty;
    int32_t cur_col;
    int64_t cur_row;
    GridSelection *sel;
    int32_t sel_first_col;
    int64_t sel_first_row;
    int32_t sel_last_col;
    int64_t sel_last_row;
    uint32_t sel_kind_seen;
    int32_t prev_col;
    int64_t prev_row;
    int32_t anchor_col;
    int64_t anchor_row;
    int32_t *col_width;       // DATAED_WIDTH_ENTRIES entries, owned by the document
    uint8_t edit_mode;        // 1 edit, 0 browse
    uint8_t obs_filtered;
    uint8_t vars_filtered;
    uint8_t show_labels;
    uint8_t all_vars_shown;
    void *edit_proc;
    QFont *font;
    int64_t n_rows;
    char in_text[DATAED_IN_TEXT];
    char if_text[DATAED_IF_TEXT];
    char filter_text[DATAED_FILTER_TEXT];
    int64_t *row_obs;
    int64_t row_obs_cap;
    // The observation count when row_obs was made: the rows below the
    // filtered data stand for the observations after it.
    int64_t row_obs_nobs;
    uint8_t filtering;
    uint8_t live_filter;
    uint8_t filter_stale;
    int32_t pending_moves[DATAED_MAX_PENDING];
    int32_t pending_top;
    int64_t remembered_obs;
    void *back_dc, *back_bitmap;
    GridColumnMap *colmap;
    uint8_t creating;
    char cell_text[DATAED_CELL_TEXT];
    uint8_t cmd_pending;
    uint8_t editing;
    int32_t cur_capacity;
    uint8_t cur_binary;
    uint8_t cur_locked;
    uint8_t cur_is_strl;
    uint8_t find_stopped, find_busy;
    int32_t find_result;
    uint8_t find_option;
    char shown_text[DATAED_CELL_TEXT];
    // The cell editor's text held a NUL, which shown_text (a C string)
    // ends at: an edit from it would store the text cut there.
    uint8_t shown_nul;
    char status_text[DATAED_STATUS_TEXT];
    grid_palette palette;
    dataed_entries ep;
};

// What the grid asks of the Data Editor frame. The frame sets the hooks
// when it is built; a grid without a frame gets the answers of none: the
// value box and status pane take nothing, the date mask is "".
struct dataed_frame_hooks {
    void (*show_value)(DataGrid *g, const char *text, int locked, int binary, int format_class, int focus);
    void (*set_status)(DataGrid *g, const char *text);
    const char *(*date_mask)(DataGrid *g);
    void (*select_all_notice)(DataGrid *g);
    // 6 to apply the typed change before the mouse moves the cursor.
    int (*ask_cell_change)(DataGrid *g);
    // The Data Browser's grid refused a change: the frame says that its
    // cells cannot be changed in browse mode.
    void (*read_only_notice)(DataGrid *g);
};
extern dataed_frame_hooks dataed_frame;

// The date mask chosen in the frame's value box, "" without one.
const char *dataed_date_mask(DataGrid *g);

// Creates the grid's state over the current dataset (the document has
// filled sel, colmap, col_width and logfont): the entry points, the
// palette, the columns (from the browse or edit command's arguments when
// parse_args is set), the cursor at (1, 1) and the column widths. 0, or the
// parse's return code.
int dataed_create_window(int mode, void *parent, DataGrid *g, int parse_args);

// Releases what the grid made for itself (its font); the document frees
// the rest.
void dataed_destroy_window(DataGrid *g);

// The operations of the record (also reached through g->ep).
// Takes the selection and the current cell as they are now and has the
// cell window repaint the whole grid.
void dataed_redraw(DataGrid *g);
// Has the cell window repaint the whole grid (nothing without a window):
// every change of what the grid shows ends in it, also the ones the
// kernel's refresh makes while no key or click of the window's own runs.
void dataed_invalidate(DataGrid *g);
void dataed_cur_var_name(DataGrid *g, char *buf);
void dataed_cur_var_label(DataGrid *g, char *buf);
void dataed_cur_var_format(DataGrid *g, char *buf);
void dataed_cur_var_type(DataGrid *g, char *buf);
void dataed_cur_var_vlabel(DataGrid *g, char *buf);
bool dataed_sel_varlist(DataGrid *g, char *buf, int size, int *count, int any);
bool dataed_sel_var_count(DataGrid *g, int *count, int any);
int dataed_sel_var_kinds(DataGrid *g);
bool dataed_sel_obs_text(DataGrid *g, char *buf, int64_t *count, int any);
bool dataed_sel_obs_range(DataGrid *g, int64_t *first, int64_t *last, int64_t *count);
int64_t dataed_sel_col_count(DataGrid *g, int any);
int64_t dataed_sel_row_count(DataGrid *g, int any);
bool dataed_first_var_name(DataGrid *g, char *buf);
bool dataed_last_var_name(DataGrid *g, char *buf);
bool dataed_var_before_sel(DataGrid *g, char *buf);
bool dataed_var_after_sel(DataGrid *g, char *buf);
bool dataed_first_col_selected(DataGrid *g);
bool dataed_last_col_selected(DataGrid *g);
void dataed_status_cell(DataGrid *g);
void dataed_status_size(DataGrid *g);
void dataed_resize(DataGrid *g, int width, int height);
void dataed_refresh(DataGrid *g, int flags, const int64_t *old_top_left, int focus);
void dataed_refresh_now(DataGrid *g, int flags, const int64_t *old_top_left, int focus);
bool dataed_submit(DataGrid *g, const char *command);
void dataed_focus(DataGrid *g);
void dataed_apply_font(DataGrid *g);
int dataed_digits(DataGrid *g, int64_t n);

// The cursor-update step after every change of cur_col or cur_row.
void dataed_cursor_moved(DataGrid *g, int focus);
// Puts a text into the value box (and shown_text).
void dataed_show_value(DataGrid *g, const char *text, int focus);
// The display-format class of the current column (classes above).
int dataed_format_class(DataGrid *g);
// The class of a format text.
int dataed_format_class_of(const char *format);

// The dataset variable of grid column c (1-based), 0 beyond the columns.
int32_t dataed_col_var(const DataGrid *g, int64_t c);
int32_t dataed_col_count(const DataGrid *g);
