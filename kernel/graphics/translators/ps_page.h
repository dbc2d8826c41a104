// The PostScript page writer of translated text: the pager's device that
// writes a prolog of procedures and re-encoded Courier fonts, then for
// every page a page start, the lines as PostScript drawing commands (box
// characters as strokes, styles as colours, bold, italic and underline),
// and a trailer. Also the logo resource written into graph files.
#pragma once
#include <cstdint>
#include <string>

#include "kernel/graphics/translators/tr_settings.h"

// The writer: the working copy of the translator's settings (margins in
// points), the output buffer and the page state.
struct ps_writer {
    ps_text_settings rec;
    std::string out;         // written to rec.fd in large pieces
    int32_t page_counter = 1;
    uint8_t page_open = 0;   // a page start was written and its end not yet
    uint8_t failed = 0;      // a write failed
    uint8_t short_pages = 0; // pages opened by lines: the pager makes none
    int32_t short_lines = 0; // lines on such a page
};

// The pager's device callback (user: a ps_writer); always 0.
int ps_page(void *user, const uint8_t *line, int code);
// Writes what is buffered; false when a write failed.
bool ps_writer_flush(ps_writer *w);

// A text as a PostScript string body: UTF-8 to ISO-8859-1 ("?" for
// characters without a code; empty when the text is not valid UTF-8), "(",
// ")" and "\" escaped, bytes from 128 as "\" and three octal digits.
std::string ps_string_text(const char *text, size_t n);

// The logo resource of graph files: the logo font and procedures, among
// them Zizad, the name graph trailers call the logo by.
std::string ps_prolog_text();
void ps_write_prolog(int fd);
