// Plain text and logs from KMCL.
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/graphics/translators/text_txt.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/graphics/translators/tr_options.h"
#include "kernel/graphics/translators/tr_pager.h"
#include "kernel/graphics/translators/tr_windows.h"
#include "kernel/graphics/translators/translate_cmd.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/utilities.h"
#include "kernel/interp/help/print_pager.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/kmcl/kmcl_stream.h"
#include "kernel/programs/log/translate_feed.h"
#include "kernel/programs/log/translate_markup.h"
#include "kernel/interp/core/files/file_open.h"

namespace {

// Renders KMCL or a window's lines as plain text through a pager that calls txt_page_callback for
// each line and command number. The callback builds output in a txt_writer, whose buffer is
// written in large pieces and whose failure flag, once set, stops further writes. A command number
// is written ahead of its line and sets margin_done, so that the line leaves out its own margin.
// Both front ends parse options, open the output file, run the pager, flush, and only then commit
// or abandon.
constexpr uint8_t LEVEL_ERROR = 3;
constexpr char LINE_END[] = "\r\n";

constexpr size_t TXT_FLUSH_AT = 1 << 20;

// Output is gathered and written in pieces of about 1 MiB.
void txt_flush(txt_writer *w)
{
    // A short write counts as a failure. The buffer is cleared either way, and later calls skip
    // the write once failed is set, so nothing is appended after a gap.
    if (!w->out.empty() && !w->failed && fd_write_all(w->rec.fd, w->out.data(), (int)w->out.size()) != (int)w->out.size())
        w->failed = 1;
    w->out.clear();
}

void txt_write(txt_writer *w, const char *bytes, int n)
{
    if (n <= 0 || w->failed) return;
    w->out.append(bytes, (size_t)n);
    if (w->out.size() >= TXT_FLUSH_AT) txt_flush(w);
}

// Only adds to the buffer; the size test is left to the txt_write that follows with the text.
void txt_write_blanks(txt_writer *w, int n)
{
    if (n > 0) w->out.append((size_t)n, ' ');
}

// The end of a run that failed after the output was made: the new file
// dropped (the target as it was), the code passed on.
int txt_abandon(file_out *out, int rc)
{
    file_out_abandon(out);
    return rc;
}

}  // namespace

int txt_options_parse(txt_settings *c)
{
    tr_opt_ctx o;
    o.sc = &syntax_global;
    if (int rc = tr_opt_header(&o, &c->cmdnumber, &c->header, &c->logo, c->headertext, c->projecttext, c->user))
        return rc;
    int32_t v = 0;
    // The line size is read before the left margin because it is that margin's upper bound: with a
    // line size of 80, lmargin may be 0 to 80.
    if (tr_opt_int(&o, "linesize", 4, &v)) {
        if (int rc = int_range_check("linesize", v, TXT_LINESIZE_MIN, TXT_LINESIZE_MAX)) return rc;
        c->linesize = v;
    }
    if (tr_opt_int(&o, "lmargin", 2, &v)) {
        if (int rc = int_range_check("lmargin", v, 0, c->linesize)) return rc;
        c->lmargin = v;
    }
    if (tr_opt_int(&o, "pagelines", 4, &v)) c->pagelines = v;
    return opt_report_leftover(&o.tok, o.sc);
}

// Builds the whole line in w->line, a member reused from line to line, and then hands it to
// txt_write in one piece.
void txt_write_line(txt_writer *w, const uint8_t *line)
{
    if (!w->margin_done) txt_write_blanks(w, w->rec.lmargin);
    const char *text = kmcl_line_text(line);
    std::string &out = w->line;
    out.clear();
    // Runs in line-drawing style hold codes for box characters, so each byte is replaced by its
    // plain-text form from markup_graphic. Other runs are copied byte for byte. The return inside
    // the lambda ends only the current run.
    markup_each_run(line, [&](const markup_run &r) {
        if (r.style & KMCL_ST_LINE) {
            for (int i = r.start; i < r.end; ++i) out += markup_graphic((unsigned char)text[i], 1, TRANSLATE_TEXT, false);
            return;
        }
        out.append(text + r.start, (size_t)(r.end - r.start));
    });
    out += LINE_END;
    txt_write(w, out.data(), (int)out.size());
    // The flag covers one line only; without this reset, the lines after a numbered command would
    // lose their margin.
    w->margin_done = 0;
}

// Codes other than a line or a number are ignored, and numbers count only when cmdnumber is on. A
// number has to arrive before the line it belongs to, because margin_done acts on the next line
// written.
int txt_page_callback(void *user, const uint8_t *line, int code)
{
    auto *w = static_cast<txt_writer *>(user);
    if (!w) return 0;
    if (code == PAGER_LINE && line) {
        txt_write_line(w, line);
    } else if (code == PAGER_NUMBER && line && w->rec.cmdnumber) {
        // The number stands in the left margin, one blank before the
        // command line, which then starts right after it.
        std::string number(kmcl_line_text(line), (size_t)std::max(0, kmcl_line_text_length(line)));
        while (!number.empty() && (number.back() == ' ' || number.back() == '\n')) number.pop_back();
        const int len = (int)number.size();
        // A number that does not fit the margin with one blank is left out, and its line then gets
        // the ordinary margin. With lmargin 4, a three-character number is written and a
        // four-character one is not.
        if (w->rec.lmargin >= len + 1) {
            txt_write_blanks(w, w->rec.lmargin - len);
            number += ' ';
            txt_write(w, number.data(), (int)number.size());
            w->margin_done = 1;
        }
    }
    return 0;
}

// The source is read as KMCL whatever the kind, which only chooses the name used in the closing
// report.
int translate_text_txt(int fd, const char *target, int open_mode, const txt_settings *stored, int kind)
{
    txt_writer w;
    w.rec = *stored;
    if (int rc = txt_options_parse(&w.rec)) return rc;
    // The text goes to a new file beside the target, which replaces it only
    // once it is complete.
    file_out out;
    if (int rc = file_out_open(&out, target, (open_mode & FOPEN_REPLACE) != 0)) return rc;
    w.rec.fd = out.fd;
    tr_pager_layout lay;
    lay.device = txt_page_callback;
    lay.user = &w;
    lay.width = w.rec.linesize;
    lay.page_length = w.rec.pagelines;
    lay.left_margin = w.rec.lmargin;
    lay.logo = w.rec.logo;
    lay.headertext = w.rec.headertext;
    lay.user_text = w.rec.user;
    lay.projecttext = w.rec.projecttext;
    if (int rc = tr_pager_run(fd, lay, translate_feed_kmcl, FEED_KEEP_UTF8)) return txt_abandon(&out, rc);
    // Writes the last piece, which is below the flush size. It must come before the test of
    // w.failed, since this write can fail too.
    txt_flush(&w);
    if (w.failed || file_out_commit(&out) != 0) {
        file_out_abandon(&out);
        return file_error_rc(693, target);
    }
    return report_file_written(target, kind == 2 ? ".log" : ".txt");
}

// The window check comes first, so a missing viewer gives 601 before options are parsed or a file
// is opened.
int translate_viewer_txt(const tr_window *window, const char *target, int open_mode, const txt_settings *stored)
{
    if (!window || !window->window) {
        disp_text_at(LEVEL_ERROR, "Viewer not open\n");
        return 601;
    }
    txt_writer w;
    w.rec = *stored;
    if (int rc = txt_options_parse(&w.rec)) return rc;
    file_out out;
    if (int rc = file_out_open(&out, target, (open_mode & FOPEN_REPLACE) != 0)) return rc;
    w.rec.fd = out.fd;
    pager p;
    // The texts are copied into the pager's own arrays, and snprintf cuts a longer one to fit and
    // keeps it terminated. They are set before pager_start, together with the same device and
    // writer that the file path uses.
    std::snprintf(p.header_text, sizeof p.header_text, "%s", w.rec.headertext);
    std::snprintf(p.user_text, sizeof p.user_text, "%s", w.rec.user);
    std::snprintf(p.project_text, sizeof p.project_text, "%s", w.rec.projecttext);
    pager_start(nullptr, &p, txt_page_callback, &w, w.rec.linesize, w.rec.pagelines, w.rec.lmargin, 0, w.rec.logo);
    const int rc = tr_window_feed(window, &p);
    pager_free(&p);
    // A feed that stops with an error, such as a break, skips the flush and leaves the target as
    // it was.
    if (rc) return txt_abandon(&out, rc);
    txt_flush(&w);
    if (w.failed || file_out_commit(&out) != 0) {
        file_out_abandon(&out);
        return file_error_rc(693, target);
    }
    return report_file_written(target, ".txt");
}
