// Selection and copying of a text window's lines: the normalised
// selection, the text of a line as copied (line drawing in ASCII), and the
// texts of the three text copies (plain, table with tab-separated cells,
// HTML clipboard text). The widget puts them on the clipboard; the picture
// copy is drawn by the widget.
#pragma once
#include <cstdint>
#include <string>

#include "ui/textwin/textwin_record.h"

enum : int { TEXTWIN_COPY_TEXT = 0, TEXTWIN_COPY_TABLE = 1, TEXTWIN_COPY_HTML = 2, TEXTWIN_COPY_PICTURE = 3 };

// How the table copy treats vertical bars: 1 removes all, 2 none, 3 those
// between blanks. Saved by the window layer as "Barflag" of "Table".
struct textwin_copy_state {
    int32_t bar_mode = 1;
    uint8_t busy = 0;
};
extern textwin_copy_state textwin_copying;

struct textwin_sel {
    int32_t first_line = -1, first_col = 0, last_line = -1, last_col = -1;
};

// The shown selection with its first position first; false without one.
bool textwin_selection(const textwin *w, textwin_sel *out);
// Select all lines.
void textwin_invalidate(textwin *w);

// The text of a line record as copied and searched: line-drawing bytes 1
// and 2 become "-", 3 and 4 "|", 5 to 8 "+" when the line holds any
// line-drawing run.
std::string textwin_line_copy_text(const uint8_t *rec);
// Byte offset of the character at display column col (0-based); the text
// length past the end. And the byte after the character covering col.
int textwin_col_to_byte(const std::string &text, int col);
int textwin_col_end_byte(const std::string &text, int col);
// Byte offset of the first character that starts at display column col or
// after it (the text length when none does): a character two columns wide
// that covers col from the column before is passed over.
int textwin_col_start_byte(const std::string &text, int col);
// Display width of a character's bytes and of a text.
int textwin_char_width(const char *p, int nbytes);
int textwin_text_width(const char *p, int nbytes);
// Display column of a byte offset.
int textwin_byte_to_col(const char *text, int length, int byte);

// The table copy's column mask (257 bytes, blank for an unmarked column)
// and the rewrite of one line into tab-separated cells.
void textwin_table_mask(char *mask, const char *text, int length, int bar_mode);
std::string textwin_table_line(const uint8_t *map, const std::string &text, int bar_mode);

// The copied text of the selection in mode 0 (text) or 1 (table), UTF-8,
// lines ended with CR LF when the selection spans more than one line.
std::string textwin_copy_text(textwin *w, int mode, int bar_mode);
// The HTML clipboard text of a table text (UTF-8), with its header of
// offsets; "<", ">" and "&" are escaped.
std::string textwin_copy_html(const std::string &table_text);
