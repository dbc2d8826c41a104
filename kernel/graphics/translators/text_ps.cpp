// PostScript pages of text.
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/graphics/translators/text_ps.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/graphics/translators/tr_options.h"
#include "kernel/graphics/translators/tr_page_size.h"
#include "kernel/graphics/translators/tr_pager.h"
#include "kernel/graphics/translators/tr_windows.h"
#include "kernel/graphics/translators/translate_cmd.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/help/print_pager.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/kmcl/kmcl_stream.h"
#include "kernel/programs/log/translate_feed.h"
#include "kernel/interp/core/files/file_open.h"

namespace {

// Turns text into PostScript pages by reading options into a working copy of the stored settings,
// turning that copy into a character grid, and running the source through a pager whose device is
// ps_page. File sources go through ps_render_source, while a window is fed to a pager set up by
// hand. Both paths share one ps_writer, which holds the settings, the buffered output and the
// failure flag. The order matters: options are parsed before the output file is opened, the grid
// is computed once, and the buffer is flushed before the file is committed.
constexpr uint8_t LEVEL_ERROR = 3;

}  // namespace

// Takes the word by value because it is folded in place; the error message therefore shows the
// lower-case form.
int ps_scheme_word(std::string w)
{
    for (char &c : w)
        if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
    // Abbreviations of four letters or more match as a prefix, so "mono" and "monoch" give 0 but
    // "mon" falls through to the error. Without the minimum, an empty word would match too.
    if (w.size() >= 4 && w.size() <= 10 && std::strncmp(w.c_str(), "monochrome", w.size()) == 0) return 0;
    if (w == "color") return 1;
    if (w == "custom1") return 2;
    if (w == "custom2") return 3;
    disp_text_at(LEVEL_ERROR, "scheme \"" + w + "\" invalid \n");
    return -1;
}

int ps_scheme_option(tr_opt_ctx *o, int32_t *scheme)
{
    char word[129];
    parse_ctx tok{};
    if (opt_string_arg(&tok, o->sc, "scheme", 5, word, sizeof word, 1) && word[0]) {
        const int s = ps_scheme_word(word);
        if (s < 0) return 198;
        *scheme = s;
    }
    return 0;
}

int ps_fontsize_check(int fontsize)
{
    // The page grid divides by the font size.
    return int_range_check("fontsize", fontsize, 1, INT_MAX);
}

int ps_text_options_parse(ps_text_settings *c, int mode)
{
    tr_opt_ctx o;
    o.sc = &syntax_global;
    if (int rc = tr_opt_header(&o, &c->cmdnumber, &c->header, &c->logo, c->headertext, c->projecttext, c->user))
        return rc;
    {
        char word[129];
        parse_ctx tok{};
        if (opt_string_arg(&tok, o.sc, "pagesize", 8, word, sizeof word, 1) && word[0])
            if (int rc = page_size_parse(word, &c->pagesize, &c->pagewidth, &c->pageheight)) return rc;
    }
    int32_t fs = 0;
    if (tr_opt_int(&o, "fontsize", 4, &fs)) c->fontsize = fs;
    // Page size has to be settled before this point, because the margin limits come from it. Each
    // second margin is limited by what the first leaves: on a page 8.5 wide with lmargin 1,
    // rmargin gets the limit 7.5.
    if (int rc = tr_opt_margin(&o, "lmargin", 2, &c->lmargin, c->pagewidth)) return rc;
    if (int rc = tr_opt_margin(&o, "rmargin", 2, &c->rmargin, c->pagewidth - c->lmargin)) return rc;
    if (int rc = tr_opt_margin(&o, "tmargin", 2, &c->tmargin, c->pageheight)) return rc;
    if (int rc = tr_opt_margin(&o, "bmargin", 2, &c->bmargin, c->pageheight - c->tmargin)) return rc;
    if (mode == 3)
        if (int rc = ps_scheme_option(&o, &c->schemes.scheme)) return rc;
    if (int rc = opt_report_leftover(&o.tok, o.sc)) return rc;
    return ps_fontsize_check(c->fontsize);
}

// Must run exactly once per working copy, since it overwrites the inch margins with points; a
// second call would multiply them by 72 again. The font size must be at least 1, which
// ps_fontsize_check ensures.
void ps_page_grid(ps_text_settings *r, int *left_columns, int *top_lines)
{
    r->lmargin *= 72;
    r->tmargin *= 72;
    r->rmargin *= 72;
    r->bmargin *= 72;
    // A Courier character is 0.6 of the font size wide. For a letter page with one-inch margins
    // and size 10, cw is 6, giving (612 - 144) / 6 = 78 characters and 648 / 10 = 64 lines, with
    // 12 left columns and 7 top lines. The casts drop the fraction, so a partial column or line is
    // not counted.
    const double cw = 0.6 * r->fontsize;
    r->chars_per_line = (int)((r->pagewidth * 72 - r->lmargin - r->rmargin) / cw);
    r->lines_per_page = (int)((r->pageheight * 72 - r->tmargin - r->bmargin) / r->fontsize);
    r->lines_used = 0;
    *left_columns = (int)(r->lmargin / cw);
    *top_lines = (int)(r->tmargin / r->fontsize);
}

// A return of 0 does not prove that the output was written: write failures show only in w->failed,
// which the caller must test as well.
int ps_render_source(int src, ps_writer *w, bool kmcl, const char *headertext, const char *user,
                     const char *projecttext)
{
    ps_text_settings &r = w->rec;
    int left = 0, top = 0;
    ps_page_grid(&r, &left, &top);
    tr_pager_layout lay;
    lay.device = ps_page;
    lay.user = w;
    lay.width = r.chars_per_line;
    lay.page_length = r.lines_per_page;
    lay.left_margin = left;
    lay.top_margin = top;
    lay.headertext = headertext;
    lay.user_text = user;
    lay.projecttext = projecttext;
    lay.underline_capable = 1;
    // On an error the remaining buffer is not flushed, as the callers drop the output file in that
    // case.
    if (int rc = tr_pager_run(src, lay, kmcl ? translate_feed_kmcl : translate_feed_plain, 0)) return rc;
    ps_writer_flush(w);
    return 0;
}

// Kind 3 is the KMCL source: it alone accepts scheme(), gets its pens from the scheme and uses the
// KMCL feed. Other kinds keep the stored pens and are read as plain text.
int translate_text_ps(int fd, const char *target, int open_mode, const ps_text_settings *stored, int kind)
{
    ps_writer w;
    w.rec = *stored;
    if (int rc = ps_text_options_parse(&w.rec, kind)) return rc;
    if (kind == 3) tr_scheme_apply(w.rec.pens, w.rec.schemes);
    // The pages go to a new file beside the target, which replaces it only
    // once it is complete.
    file_out out;
    if (int rc = file_out_open(&out, target, (open_mode & FOPEN_REPLACE) != 0)) return rc;
    w.rec.fd = out.fd;
    const int rc = ps_render_source(fd, &w, kind == 3, w.rec.headertext, w.rec.user, w.rec.projecttext);
    if (rc) {
        file_out_abandon(&out);
        return rc;
    }
    // The failure flag is tested first, so a file with a failed write is never committed over the
    // target.
    if (w.failed || file_out_commit(&out) != 0) {
        file_out_abandon(&out);
        return file_error_rc(693, target);
    }
    return report_file_written(target, "PostScript");
}

int translate_viewer_ps(const tr_window *window, const char *target, int open_mode, const ps_text_settings *stored)
{
    if (!window || !window->window) {
        disp_text_at(LEVEL_ERROR, "Viewer not open\n");
        return 601;
    }
    ps_writer w;
    w.rec = *stored;
    if (int rc = ps_text_options_parse(&w.rec, 3)) return rc;
    tr_scheme_apply(w.rec.pens, w.rec.schemes);
    file_out out;
    if (int rc = file_out_open(&out, target, (open_mode & FOPEN_REPLACE) != 0)) return rc;
    w.rec.fd = out.fd;
    ps_text_settings &r = w.rec;
    int left = 0, top = 0;
    // From here the margins in w.rec are in points, which is how ps_page expects them, while the
    // pager gets whole columns and lines.
    ps_page_grid(&r, &left, &top);
    pager p;
    std::snprintf(p.header_text, sizeof p.header_text, "%s", r.headertext);
    std::snprintf(p.user_text, sizeof p.user_text, "%s", r.user);
    std::snprintf(p.project_text, sizeof p.project_text, "%s", r.projecttext);
    pager_start(nullptr, &p, ps_page, &w, r.chars_per_line, r.lines_per_page, left, top, 0);
    const int rc = tr_window_feed(window, &p);
    pager_free(&p);
    if (rc) {
        file_out_abandon(&out);
        return rc;
    }
    ps_writer_flush(&w);
    if (w.failed || file_out_commit(&out) != 0) {
        file_out_abandon(&out);
        return file_error_rc(693, target);
    }
    return report_file_written(target, "PostScript");
}
