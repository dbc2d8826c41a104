// The translators to PostScript pages: a KMCL file (kmcl2ps), a text log
// (log2ps), a text file (txt2ps) or a window's lines (Viewer2ps,
// Results2ps), laid out on the page by the settings and written by the
// PostScript page writer.
#pragma once

#include "kernel/graphics/translators/ps_page.h"
#include "kernel/graphics/translators/tr_options.h"
#include "kernel/graphics/translators/tr_settings.h"

int translate_text_ps(int fd, const char *target, int open_mode, const ps_text_settings *stored, int kind);
struct tr_window;
int translate_viewer_ps(const tr_window *window, const char *target, int open_mode, const ps_text_settings *stored);

// The options of these translators (mode 3 allows scheme()).
int ps_text_options_parse(ps_text_settings *copy, int mode);
// A scheme() word: folded to lower case; 0-3, or -1 after its message.
int ps_scheme_word(std::string word);
// The scheme() option: 0 with *scheme set when given as a scheme word, 0
// untouched when absent, 198 after the message for another word.
int ps_scheme_option(tr_opt_ctx *o, int32_t *scheme);
// A font size the page grid can use; 0, or 198 after the range message.
int ps_fontsize_check(int fontsize);

// The page grid of a run: the margins become points, the characters per
// line and lines per page are worked out, and the pager's left margin
// (columns) and fourth value (lines of the top margin) are returned.
void ps_page_grid(ps_text_settings *r, int *left_columns, int *top_lines);

// Renders the source (KMCL, or plain text when kmcl is false) through the
// pager into the writer's output: the page grid is worked out from the
// writer's settings (margins become points). 0, the Break flag's value,
// or 9813 without an output stream; the output is not closed.
int ps_render_source(int src, ps_writer *w, bool kmcl, const char *headertext, const char *user,
                     const char *projecttext);
