// Help-text layout: the argument cursor that every renderer operation
// shares, the display width of KMCL text, the assembly of the rendered line
// record, and the layout directives (paragraphs, two-column tables,
// alignment, rules, titles, tab boxes).
#pragma once
#include <cstdint>

struct kmcl_stream;

// Cursor over one directive's arguments: from just after its name to its
// closing brace. Tokens are copied into the stream's argument buffer.
struct kmcl_args {
    kmcl_stream *stream;
    const char *pos;
    const char *end;
};

// Next token with ":" or blank as separator (see the source for quotes);
// NUL-terminated, valid until the next token is read. Empty at the end.
const char *kmcl_args_next(kmcl_args *a, char separator);
// A link target or name: a quoted text's content, or the text up to the
// next ":" (the position stays at the ":").
const char *kmcl_args_target(kmcl_args *a);
// True when anything other than blanks is left.
bool kmcl_args_rest_blank(const kmcl_args *a);
// The no-argument check: false when nothing follows the name.
bool kmcl_args_none(const kmcl_args *a);

// Display width of KMCL text in columns.
int kmcl_text_width(const char *text, const char *end, int graph_flag);
// Display width of the first word of rendered KMCL text.
int kmcl_first_word_width(const char *text, const char *end);

// Builds the `kmcl_line` record of the stream's current line into record
// (at least KMCL_LINE_MAX bytes); returns its size.
int kmcl_render_line(const kmcl_stream *s, uint8_t *record);

// Paragraph set-up behind {p}, the presets and the two-column rows.
int kmcl_set_paragraph(kmcl_stream *s, int first, int rest, int right, int width);
// Rule under a two-column table.
int kmcl_space_hline(kmcl_stream *s, int left, int right);

// Layout directive operations (0 valid, 1 invalid).
int kmcl_dir_p(kmcl_args *a, int);
int kmcl_dir_preset(kmcl_args *a, int which);
int kmcl_dir_p2colset(kmcl_args *a, int);
int kmcl_dir_p2colreset(kmcl_args *a, int);
int kmcl_dir_p2col(kmcl_args *a, int);
int kmcl_dir_p2coldent(kmcl_args *a, int);
int kmcl_dir_p2line(kmcl_args *a, int);
int kmcl_dir_p2linedent(kmcl_args *a, int);
int kmcl_dir_synoptset(kmcl_args *a, int);
int kmcl_dir_synopthdr(kmcl_args *a, int);
int kmcl_dir_syntab(kmcl_args *a, int);
int kmcl_dir_title(kmcl_args *a, int);
int kmcl_dir_center(kmcl_args *a, int right_leaning);
int kmcl_dir_right(kmcl_args *a, int);
int kmcl_dir_align(kmcl_args *a, int ralign);
int kmcl_dir_col(kmcl_args *a, int);
int kmcl_dir_dup(kmcl_args *a, int);
int kmcl_dir_hline(kmcl_args *a, int);
int kmcl_dir_rule_line(kmcl_args *a, int);
int kmcl_dir_space(kmcl_args *a, int);
int kmcl_dir_tab(kmcl_args *a, int);
int kmcl_dir_break(kmcl_args *a, int);
int kmcl_dir_bind(kmcl_args *a, int);
int kmcl_dir_dlgtab(kmcl_args *a, int);
