// The record of one text window: the Results window or a Viewer page. It
// holds what the window shows (the line store), how it draws (pens, schemes,
// cell metrics), where it stands (rows, columns, top line), the selection,
// the Find state and, for a Viewer, the three link menus that its pages
// fill. The widget (text_window.h) owns one record and works on it; the
// scheme, copy and find routines take the record alone, so they run the
// same without a window.
#pragma once
#include <cstdint>

#include "include/korva/host/textwin.h"

enum : int32_t { TEXTWIN_RESULTS = 0, TEXTWIN_VIEWER = 1 };
enum : uint8_t { TEXTWIN_STORE_RING = 0, TEXTWIN_STORE_FILE = 1 };

// One pen of a scheme: colour components and two flags.
struct textwin_pen {
    int32_t red = 0, blue = 0, green = 0;
    uint8_t bold = 0, underline = 0;
};

// A working pen: the pen and its colour as 0xBBGGRR.
struct textwin_work_pen {
    int32_t red = 0, blue = 0, green = 0;
    uint8_t bold = 0, underline = 0;
    uint32_t color = 0;
};

struct textwin_scheme {
    textwin_pen pen[8];
};

// Viewer link menus: at most 30 entries of a label and a target each.
constexpr int TEXTWIN_MENU_MAX = 30;
constexpr int TEXTWIN_LABEL_SLOT = 85;    // label bytes plus the NUL
constexpr int TEXTWIN_TARGET_SLOT = 255;  // target bytes plus the NUL
struct textwin_menu {
    int32_t count = 0;
    char label[TEXTWIN_MENU_MAX][TEXTWIN_LABEL_SLOT] = {};
    char target[TEXTWIN_MENU_MAX][TEXTWIN_TARGET_SLOT] = {};
};

struct textwin {
    // Kind and settings section ("Results" or "Viewer").
    int32_t kind = -1;
    char section[131] = "";
    // Geometry.
    int32_t rows = 25;         // rows per page
    int32_t total = 0;         // number of the last line
    int32_t top = 0;           // index of the first visible line
    int32_t columns = 80;
    int32_t line_gap = 0;
    int32_t cell_height = 0;
    int32_t font_height = 0;
    int32_t cell_width = 0;
    int32_t left_margin = 0;
    int32_t top_margin = 0;
    // Line store: a ring (Results) or a file (Viewer).
    uint8_t store_kind = TEXTWIN_STORE_FILE;
    linelist *ring = nullptr;
    textidx *file = nullptr;
    // Output following.
    uint8_t follow_end = 0;
    uint8_t last_whole = 1;    // the last device event was a whole line
    int32_t pending_scroll = 0;  // lines scrolled while the fast-scroll timer runs
    // Selection: 0-based line indexes and display columns; anchor line -1
    // means none.
    uint8_t sel_shown = 0;
    int32_t anchor_line = -1, current_line = -1, current_row = 0;
    int32_t anchor_col = -1, current_col = -1, previous_col = -1;
    int32_t link_line = -1, link_index = -1;   // link under the press
    uint8_t button_down = 0;
    uint8_t autoscrolling = 0;
    uint8_t open_new_tab = 0, open_new_window = 0;
    // Find state.
    uint8_t find_visible = 0;
    uint8_t highlight = 1, match_case = 0, not_found = 0;
    char find_text[256] = "";
    int32_t last_match_col = 0;
    // Colours: working pens, ten screen schemes and the chosen number.
    textwin_work_pen pens[8];
    textwin_scheme schemes[10];
    int32_t scheme = 0;
    // Viewer menus: dialog, jump-to and also-see lists.
    textwin_menu dialogs, jumpto, alsosee;
};

// The printer colours: four schemes (two built in, two custom), the chosen
// one and its working pens.
struct textwin_prn_scheme {
    textwin_work_pen pens[8];
    textwin_scheme schemes[4];
    int32_t scheme = 0;
    char section[16] = "kmclprn";
};

// The defaults of a record before its kind is set; then the kind's own
// values (margins, line gap, store kind, follow end, section).
void textwin_defaults(textwin *w);
void textwin_setup_kind(textwin *w, int32_t kind);

// The line store: the number of the first kept line index (0-based) and
// line n (1-based) as a kmcl_line record, null when it is not held.
int32_t textwin_first_index(const textwin *w);
const uint8_t *textwin_line(textwin *w, int32_t n);
// Appends a record (returns the new total, 0 when not taken) and removes
// the last line.
int32_t textwin_store_append(textwin *w, const uint8_t *rec, int32_t length);
void textwin_store_remove_last(textwin *w);
// The number of the last line the store holds (0 without one).
int32_t textwin_store_total(const textwin *w);
// Replaces a Results ring by a new empty one of the scrollbufsize setting
// (10,240 bytes when that cannot be had); false on success.
bool textwin_new_ring(textwin *w);
void textwin_free_store(textwin *w);
