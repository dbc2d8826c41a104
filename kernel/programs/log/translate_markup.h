// The line emitters of the KMCL translators: each rendered line of a
// scratch output stream becomes HTML (optionally with help and search links
// pointing at web scripts) or TeX, written to the destination file.
#pragma once
#include <cstdint>
#include <string>

// Translation kinds.
enum : int { TRANSLATE_TEXT = 1, TRANSLATE_TEX = 2, TRANSLATE_HTML = 3, TRANSLATE_WEBHTML = 4 };

// Per style code (the low three bits of a run's style word): bold and
// underline.
struct translation_style {
    uint8_t bold = 0;
    uint8_t underline = 0;
};
struct translation_styles_table {
    translation_style entry[8];
};
extern translation_styles_table translation_styles;
// Fills the table: bold for result text with yebf, for command text with
// whbf, underlined link text with links, and bold highlight text always.
void translation_styles_fill(bool yebf, bool whbf, bool links);

// One style run of a rendered line: [start, end) of its text and the
// run's style word.
struct markup_run {
    int start, end;
    uint16_t style;
};
// Calls f for every non-empty run of the line record in order; text past
// the last run is a run of the standard style.
template <class F>
void markup_each_run(const uint8_t *rec, F f);

// Where an emitter writes: the destination and, for web HTML, the script
// paths; failed is set once a write fails.
struct markup_device {
    int fd = -1;
    int kind = TRANSLATE_HTML;
    std::string help_script;
    std::string search_script;
    bool book = false;     // TeX for a book
    bool failed = false;
};

// Writes bytes to the destination in pieces of at most 1 MiB; a failing
// write marks the device failed.
void markup_write(markup_device *d, const std::string &bytes);

// Text escaped for HTML ("&", "<", ">") or TeX ("#", "%", "&", "\", "^",
// "{", "}", "~"); verbatim for a TeX book.
std::string markup_text(const std::string &text, int kind, bool book);
// A text in an HTML attribute: "&", "<", ">", the double quote and the
// apostrophe as entities.
std::string html_attribute(const std::string &text);
// n line-drawing codes of one kind as HTML characters or TeX macros.
std::string markup_graphic(int code, int n, int kind, bool book);

// The emitters, device callbacks of the scratch stream (device data: the
// markup_device); they act on rendered lines (event 1) only.
int32_t html_emit_line(void *data, const void *line, int32_t event);
int32_t tex_emit_line(void *data, const void *line, int32_t event);
int32_t tex_emit_line_book(void *data, const void *line, int32_t event);

// ---- template body ----
#include "kernel/output/kmcl/kmcl_stream.h"
template <class F>
void markup_each_run(const uint8_t *rec, F f)
{
    const uint8_t *runs = kmcl_line_runs(rec);
    const int len = kmcl_line_text_length(rec);
    const int n = kmcl_u16(runs);
    int start = 0;
    for (int i = 0; i <= n && start < len; ++i) {
        int end = kmcl_u16(runs + 4 + 4 * i + 2);
        if (end > len) end = len;
        if (end > start) f(markup_run{start, end, kmcl_u16(runs + 4 + 4 * i)});
        if (end > start) start = end;
    }
    if (start < len) f(markup_run{start, len, 2});
}
