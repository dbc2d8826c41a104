// Characters by name and code: {char} and {c}, windows-1252 codes written
// as UTF-8, line-drawing codes, their plain-text forms, the plain-text
// expansion of character names, and text widths for graphs.
#pragma once
#include <cstdint>

struct kmcl_stream;
struct kmcl_args;

// The module's state: the cached converters and the code-page switch that
// the interpreter holds at 1 while {c} and {char} run.
struct kmcl_chars_state {
    void *cp1252 = nullptr;     // ICU converter "windows-1252", opened on first use
    void *latin1 = nullptr;     // ICU converter "ISO-8859-1"
    uint8_t cp1252_failed = 0;  // opening failed once; codes are written as bytes
    uint8_t latin1_failed = 0;
    int32_t codepage_switch = 0;
};
extern kmcl_chars_state kmcl_chars;

constexpr int KMCL_CP1252 = 1252;
constexpr int XLIT_MAX = 5291;

int kmcl_char(kmcl_args *a, int);
void kmcl_put_cp1252_char(kmcl_stream *s, int code, int selector);
void kmcl_line_char(kmcl_stream *s, int code);
// In a rendered line's text, line-drawing codes 1..8 inside line-drawing
// runs become their ASCII form. runs is the record's run block.
void kmcl_line_ascii(const uint8_t *runs, char *text);
// End of the run that covers position (0 past the last run); its style in
// *style_out.
int xlit_lookup(const uint8_t *runs, int position, uint16_t *style_out);
// Plain-text code of a character name; 0 for a name outside the table.
int kmcl_char_name_table(const char *name, int length);
// Copy text replacing "{c name}" by its character; out holds XLIT_MAX+1.
void xlit_to_cp1252(char *out, const char *text);
double kmcl_font_metrics(const char *text);
int kmcl_width_estimate(const char *text);
double kmcl_measure_text(const char *text);
// windows-1252 code to UTF-8 (at most 4 bytes); the byte count, 0 on failure.
int kmcl_cp1252_to_utf8(int code, char out[4]);
