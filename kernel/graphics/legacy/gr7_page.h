#pragma once
// The legacy graph page: a page of 23063 rows by 32000 columns (row 0 at
// the top) with ten numbered pens, shading codes 0 to 4 and angles in
// 32767ths of a turn, drawn through the current graph device; its save
// file; and the graph and data boxes of the bbox() option.
#include <cstdint>
#include <string>

#include "kernel/interp/core/files/file_open.h"

struct parse_ctx;
struct syntax_ctx;

constexpr int GR7_ROWS = 23063;
constexpr int GR7_COLS = 32000;

struct gr7_legacy_state {
    uint8_t open = 0;            // a legacy page is open
    int32_t pen = 1;             // the current legacy pen
    int32_t font_h = 570;        // character height in rows
    int32_t font_w = 290;        // character width in columns
    int32_t saving = 0;          // 0 none, 1 saving(), 2 saving() with replace
    // The save file, written to a temporary file beside it that replaces
    // it once the page has ended whole (fd -1 when none is open).
    file_out save;
    int32_t level = 0;           // the program level that opened a gph page
};
extern gr7_legacy_state gr7_legacy;

// Seven numbers of a legacy box: top, left, bottom, right, two sizes and
// a flag.
struct gr7_box_rec {
    int32_t top, left, bottom, right, size1, size2, flag;
};

// Opens the device for a legacy page of xsize by ysize inches and records
// the legacy transforms; *already is set (and nothing done) when a legacy
// page is open.
void gr7_begin(bool *already, double xsize, double ysize);
// Ends the page and finishes the save file. failed: the caller's drawing
// failed; the page is ended all the same and the save file dropped.
// Returns 0, or 699 after "insufficient disk space" when a write to the
// save file failed (the file is then dropped) or the display list's
// temporary file could not be made or written (the drawing is lost). A
// dropped save file leaves a file of its name as it was.
int gph_save_finish(bool failed);
// Opens the save file name (extension .gph added when it has none), which
// may replace an existing one when replace; 0 or the open's code after its
// message.
int gr7_save_open(const char *name, bool replace);
// Closes the save file: kept, it replaces a file of its name (0, or 699
// after "insufficient disk space" when it could not be completed); else it
// is removed and the old file left as it was (0). Nothing when none is open.
int gr7_save_close(bool keep);

void gr_select_pen(int n);
void gr7_plain_box(int r1, int c1, int r2, int c2);
void gr7_box(int r1, int c1, int r2, int c2, int shading);
void gr7_marker(int r, int c, int size, int symbol);
void gr7_pie(int r, int c, int radius, double a1, double a2, int shading);
void gr7_text(const std::string &text, int r, int c, int orientation, int alignment);

// The width of text in page columns at the legacy character width, as the
// stroke font spaces it.
int32_t gr7_text_width(const std::string &text);

// ysize(), xsize() and the like: one number of the option (4 letters
// needed) into *value; outside .5 to 20 "<name>() must be between .5 and
// 20.0" and 198.
int gr7_mag_option(parse_ctx *tok, syntax_ctx *opts, const char *name, double *value);

// The bbox() option: 0 when absent (or a plain switch), 198 unless seven
// valid numbers, which fill first and second (split at the row s) and set
// *given.
int gr7_bbox_option(parse_ctx *tok, syntax_ctx *opts, gr7_box_rec *first, gr7_box_rec *second, bool *given);
// The opening of a version-7 plot command: the note that the command is
// outdated, then the bbox() option into *gbox and *dbox (*bbox set when
// given). 0 or the code.
int gr7_command_open(const char *name, gr7_box_rec *gbox, gr7_box_rec *dbox, bool *bbox);
// The close of a plot command whose drawing ended with rc: the page is
// ended and the save file finished unless an enclosing drawing opened the
// page (already); with rc 0 the r() results are cleared and the graph box
// stored. rc, else the finisher's code.
int gr7_command_close(int rc, bool already, const gr7_box_rec &gbox);
// The box as r(gbox) and $S_G1, or r(dbox) and $S_G2.
void gr7_store_gbox(const gr7_box_rec &b);
void gr7_store_dbox(const gr7_box_rec &b);

// The text cut to at most max bytes at a character boundary.
std::string gr7_cut_utf8(const std::string &text, size_t max);
