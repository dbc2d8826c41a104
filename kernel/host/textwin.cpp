// The desktop's entries to the text windows' line stores, the rendered
// line record, the Results stream and the printed-output pager.
#include "include/korva/host/textwin.h"

#include <cstdio>
#include <new>

#include "kernel/graphics/translators/tr_pager.h"
#include "kernel/graphics/translators/tr_settings.h"
#include "kernel/graphics/translators/tr_windows.h"
#include "kernel/interp/help/print_pager.h"
#include "kernel/output/kmcl/kmcl_chars.h"
#include "kernel/output/kmcl/kmcl_stream.h"
#include "kernel/output/output_state.h"
#include "kernel/output/results_window.h"
#include "kernel/output/text/linelist.h"
#include "kernel/output/text/textidx.h"
#include "kernel/programs/log/translate_feed.h"
#include "kernel/programs/store/program_lookup.h"
#include "kernel/winhost/console/kbd_ring.h"

static_assert(HOST_KMCL_EV_LINE == KMCL_EV_LINE && HOST_KMCL_EV_PARTIAL == KMCL_EV_PARTIAL &&
              HOST_KMCL_EV_MORE == KMCL_EV_MORE && HOST_KMCL_EV_VIEWER_DIALOG == KMCL_EV_VIEWER_DIALOG &&
              HOST_KMCL_EV_VIEWER_JUMPTO == KMCL_EV_VIEWER_JUMPTO &&
              HOST_KMCL_EV_VIEWER_ALSOSEE == KMCL_EV_VIEWER_ALSOSEE);
static_assert(HOST_KMCL_ST_CLASS == KMCL_ST_CLASS && HOST_KMCL_ST_ITALIC == KMCL_ST_ITALIC &&
              HOST_KMCL_ST_BOLD == KMCL_ST_BOLD && HOST_KMCL_ST_FONT == KMCL_ST_FONT && HOST_KMCL_ST_UL == KMCL_ST_UL &&
              HOST_KMCL_ST_LINE == KMCL_ST_LINE);
static_assert(HOST_PAGER_LINE == PAGER_LINE && HOST_PAGER_FIRST_PAGE == PAGER_FIRST_PAGE &&
              HOST_PAGER_HEADER == PAGER_HEADER && HOST_PAGER_NUMBER == PAGER_NUMBER &&
              HOST_PAGER_END_PAGE == PAGER_END_PAGE && HOST_PAGER_END_DOC == PAGER_END_DOC &&
              HOST_PAGER_STOP == PAGER_STOP);
static_assert(sizeof(host_print_settings::pens) / sizeof(host_print_pen) == 4 * 8);

host_kmcl_line host_textwin_line_parts(const uint8_t *rec)
{
    host_kmcl_line l;
    l.size = kmcl_line_size(rec);
    l.text = kmcl_line_text(rec);
    l.text_length = kmcl_line_text_length(rec);
    l.runs = kmcl_line_runs(rec);
    l.links = kmcl_line_links(rec);
    l.markers = kmcl_line_markers(rec);
    return l;
}

int host_textwin_line_size(const uint8_t *rec) { return kmcl_line_size(rec); }

int host_textwin_run_end(const uint8_t *runs, int position, uint16_t *style)
{
    return xlit_lookup(runs, position, style);
}

int host_textwin_bytes_for_columns(const char *text, int length, int columns)
{
    return kmcl_bytes_for_columns(text, length, columns);
}

linelist *host_textwin_ring_new(int32_t bytes) { return scrollback_new_or_fallback(bytes); }

void host_textwin_ring_free(linelist *ring) { linelist_free(ring); }

const uint8_t *host_textwin_ring_line(linelist *ring, int32_t n) { return linelist_nth(ring, n); }

int32_t host_textwin_ring_append(linelist *ring, const uint8_t *rec, int32_t length)
{
    return linelist_append(ring, rec, length);
}

int32_t host_textwin_ring_append_short(linelist *ring, const uint8_t *rec, int32_t *first)
{
    const int32_t size = kmcl_line_size(rec);
    if (!linelist_short_record(static_cast<uint32_t>(size)) || !linelist_fits_ahead(ring, size)) return 0;
    const int32_t n = linelist_append_ahead(ring, rec, size);
    *first = ring->first_line;
    return n;
}

void host_textwin_ring_remove_last(linelist *ring) { linelist_remove_last(ring); }

int32_t host_textwin_ring_first(const linelist *ring) { return ring->first_line; }

int32_t host_textwin_ring_next(const linelist *ring) { return ring->next_line; }

textidx *host_textwin_file_new() { return textidx_new(); }

void host_textwin_file_free(textidx *file) { textidx_free(file); }

bool host_textwin_file_reset(textidx *file) { return textidx_reset(file); }

bool host_textwin_file_open(textidx *file) { return textidx_open(file); }

const uint8_t *host_textwin_file_line(textidx *file, int32_t n, int32_t *length)
{
    const uint8_t *rec = textidx_line(file, n);
    if (length) *length = rec ? file->line_length : 0;
    return rec;
}

int32_t host_textwin_file_append(textidx *file, const uint8_t *rec, int32_t length)
{
    return textidx_append(file, rec, length);
}

void host_textwin_file_remove_last(textidx *file) { textidx_remove_last(file); }

int32_t host_textwin_file_count(const textidx *file) { return textidx_count(file); }

bool host_textwin_results_attach(host_text_device fn, void *data) { return results_window_attach(fn, data); }

void host_textwin_results_detach(void *data) { results_window_detach(data); }

void host_textwin_device_release(void *data) { results_window_release(data); }

void host_textwin_results_hooks(void (*clear)(), void (*line_gap)(int32_t gap))
{
    results_window.clear = clear;
    results_window.line_gap = line_gap;
}

void host_textwin_results_size(void *data, int linesize, int pagesize)
{
    results_window_size(data, linesize, pagesize);
}

void host_textwin_flush_current()
{
    if (out_state.current_stream) kmcl_flush(out_state.current_stream);
}

int host_textwin_read_key() { return kbd_read_key(); }

void host_textwin_title_update(int force) { window_title_update(force); }


pager *host_textwin_pager_new() { return new (std::nothrow) pager; }

void host_textwin_pager_free(pager *p)
{
    if (!p) return;
    pager_free(p);
    delete p;
}

int32_t host_textwin_pager_print(pager *p, const host_pager_layout &layout, host_text_lines line, void *window,
                                 int32_t first, int32_t last)
{
    std::snprintf(p->header_text, sizeof p->header_text, "%s", layout.header);
    std::snprintf(p->user_text, sizeof p->user_text, "%s", layout.user_text);
    std::snprintf(p->project_text, sizeof p->project_text, "%s", layout.project);
    return pager_print_lines(p, layout.device, layout.user, layout.width, layout.page_length, layout.left_margin,
                             layout.top_margin, layout.logo, line, window, first, last);
}

int host_textwin_pager_print_file(int fd, const host_pager_layout &layout, int plain)
{
    tr_pager_layout lay;
    lay.device = layout.device;
    lay.user = layout.user;
    lay.width = layout.width;
    lay.page_length = layout.page_length;
    lay.left_margin = layout.left_margin;
    lay.top_margin = layout.top_margin;
    lay.logo = layout.logo;
    lay.headertext = layout.header;
    lay.user_text = layout.user_text;
    lay.projecttext = layout.project;
    return tr_pager_run(fd, lay, plain ? translate_feed_plain : translate_feed_kmcl, 0);
}

host_print_settings host_textwin_print_settings(const prn_settings *c)
{
    host_print_settings h;
    h.section = c->section.c_str();
    for (int s = 0; s < 4; ++s)
        for (int k = 0; k < 8; ++k) {
            const tr_pen &t = c->schemes.pens[s][k];
            h.pens[s][k] = host_print_pen{t.red, t.green, t.blue, t.bold, t.underline};
        }
    h.scheme = c->schemes.scheme;
    h.header = c->headertext;
    h.user = c->user;
    h.project = c->projecttext;
    h.logo = c->logo;
    h.print_header = c->header;
    h.line_numbers = c->cmdnumber;
    h.left = c->lmargin, h.top = c->tmargin, h.right = c->rmargin, h.bottom = c->bmargin;
    h.font_size = c->fontsize;
    h.to_file = c->to_file;
    h.print_path = c->print_path.c_str();
    return h;
}

tr_windows_hooks &host_textwin_translators() { return tr_windows; }
