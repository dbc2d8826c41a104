// Generated pages.
#include "kernel/winhost/viewer/viewer_pages.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/interp/help/help_lookup.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/flow/prefix_cmds.h"
#include "kernel/interp/help/search_cmd.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/kmcl/kmcl_stream.h"
#include "kernel/programs/net/ado_cmd.h"
#include "kernel/programs/net/net_cmd.h"
#include "kernel/programs/net/net_search.h"
#include "kernel/interp/core/files/temp_names.h"
#include "kernel/programs/update/update_cmd.h"
#include "platform/console.h"

// Makes a page by running the command code that prints it while interp.current_stream points at
// the window's page stream. viewer_generate_page checks the kind, opens the stream through the
// host's hook or the terminal's pager, switches the output state, lets run_producer pick the
// command, then closes the stream and puts the state back. The saved state sits in the single
// viewer_gen record, so one page at a time owns it: a request made while a page is in progress
// writes into that page and saves nothing there.
viewer_gen_state viewer_gen;

namespace {

constexpr uint8_t LEVEL_RESULT = 0, LEVEL_TEXT = 1;
constexpr size_t LINK_TEXT_MAX = 255;
constexpr const char BACK_LINE[] = "({back:click here to return to the previous screen})\n";

// The update page: update run on the text as its arguments, its code
// shown, and the back line.
void update_page(const std::string &text)
{
    // The parse context will point into this copy, so it must outlive update_run and the restore
    // of the context below.
    std::string line = text.size() > static_cast<size_t>(PARSE_TOKEN_MAX) ? text.substr(0, PARSE_TOKEN_MAX) : text;
    parse_ctx saved;
    std::memcpy(&saved, &interp.parse, sizeof saved);
    parse_ctx_point(&interp.parse, line.data());
    syntax_ctx_reset(&syntax_global);
    interp.output_level = LEVEL_RESULT;
    // Temporary files counted above this level belong to the update run and are dropped after it,
    // leaving the caller's own.
    const int32_t temp_level = interp.tempfile_count;
    const int rc = update_run();
    std::memcpy(&interp.parse, &saved, sizeof saved);
    syntax_ctx_reset(&syntax_global);
    interp.output_level = LEVEL_RESULT;
    temp_files_drop(temp_level);
    // A failing update still makes a page: a return code of 601 adds the line "r(601);" and a rule
    // before the back line.
    if (rc) {
        disp_newline();
        char code[32];
        std::snprintf(code, sizeof code, "r(%d);\n", rc);
        disp_text_nostyle(code);
        disp_kmcl("{.-}\n");
    }
    disp_kmcl(BACK_LINE);
}

int run_producer(int kind, std::string text, int flag)
{
    switch (kind) {
    case PAGE_ADO_UNINSTALL:
        ado_show_page(text.c_str(), 1, flag);
        return 1;
    case PAGE_HELP: {
        // A topic given as one string token is the token's text.
        std::string topic, head, rest;
        search_page_split(text, &topic, &head, &rest);
        if (help_find_topic((head == topic ? text : topic).c_str(), 0) >= 0)
            return 1;
        // No file holds the topic: the page says so (the not-found line
        // above) and lists what the help index here knows of its words.
        // A help topic is not looked for on the web.
        search_page((head + ", local").c_str());
        return 1;
    }
    case PAGE_SEARCH:
        return search_page(text.c_str());
    case PAGE_NEWS:
        text = "news";
        [[fallthrough]];
    case PAGE_NET: {
        const int site = net_link_page(text.c_str(), flag);
        // A result below 1 becomes 1, because 0 is kept for "no page"; site 3 stays 3.
        return site < 1 ? 1 : site;
    }
    case PAGE_ADO:
        ado_show_page(text.c_str(), 0, flag);
        return 1;
    case PAGE_UPDATE:
        update_page(text);
        return 1;
    case PAGE_NET_HELP:
        net_show_page(text.c_str());
        return 1;
    case PAGE_FILE:
        help_file_find(text.c_str());
        return 1;
    default:
        return 0;
    }
}

// Kinds 11 and 13 fall in the gaps and are refused. A new page kind needs both this test and a
// case in run_producer.
bool is_page_kind(int kind)
{
    return kind == PAGE_ADO_UNINSTALL || kind == PAGE_HELP || (kind >= PAGE_SEARCH && kind <= PAGE_NEWS);
}

}  // namespace

kmcl_stream *viewer_page_stream_new(int width, int32_t (*device)(void *data, const void *line, int32_t event),
                                    void *data)
{
    kmcl_stream *s = kmcl_stream_new(0);
    if (!s) return nullptr;
    s->line_width = width;
    s->underline_capable = 1;
    s->line_callback = device;
    s->event_callback = device;
    s->device_data = data;
    s->more_enabled = 0;
    return s;
}

int viewer_page_width(int columns)
{
    // 80 columns give 79, 30 give 40 and 300 give 255.
    const int w = columns - 1;
    return w < 40 ? 40 : w > 255 ? 255 : w;
}

int viewer_window_columns(const term_viewer *w)
{
    if (w && w->columns > 0) return w->columns;
    const int tty = console_columns();
    if (tty > 0) return tty;
    const kmcl_stream *r = interp.results_stream;
    // The added 1 cancels the one viewer_page_width takes off: a Results width of 80 gives 81
    // columns and again an 80-wide page.
    return (r ? r->line_width : interp.linesize) + 1;
}

int viewer_generate_page(term_viewer *w, int kind, const char *text_in, int flag)
{
    // Refused before any interpreter state is touched, so there is nothing to put back.
    if (!is_page_kind(kind)) return 0;
    std::string text = text_in ? text_in : "";
    if (text.size() > LINK_TEXT_MAX) text.resize(LINK_TEXT_MAX);
    const uint8_t busy = interp.busy;
    interp.busy = 1;
    kmcl_stream *page = nullptr;
    // Without a window, inside another page, or when the open fails, page stays null and the
    // producer writes to the current stream.
    if (!viewer_gen.in_progress && w) {
        const int width = viewer_page_width(viewer_window_columns(w));
        page = viewer_gen.page_open ? viewer_gen.page_open(w, width)
                                    : help_pager_open(&w->pager, interp.results_stream, width, true);
        if (page) {
            viewer_gen.saved_stream = interp.current_stream;
            viewer_gen.quiet_level = interp.quiet_level;
            viewer_gen.output_level = interp.output_level;
            viewer_gen.break_flag = interp.break_flag;
            interp.current_stream = page;
            interp.quiet_level = 0;
            interp.output_level = LEVEL_TEXT;
            interp.pending_break = 0;
            interp.break_flag = 0;
            kmcl_write(page, "{txt}", 5);
            viewer_gen.in_progress = page;
        }
    }
    // Break is honoured while the page is made.
    const int breaks = break_enable(1);
    if (page) viewer_gen.breaks_enabled = breaks;
    const int result = run_producer(kind, text, flag);
    if (page) {
        // The text is completed while the stream is still open and current; closing comes after.
        kmcl_text_complete(page);
        if (viewer_gen.page_close) viewer_gen.page_close(w, page);
        else help_pager_close(&w->pager, page);
        interp.current_stream = viewer_gen.saved_stream;
        viewer_gen.in_progress = nullptr;
        interp.quiet_level = viewer_gen.quiet_level;
        interp.output_level = viewer_gen.output_level;
        // A Break that ended the page must not also stop the caller, so it is cleared here; the
        // caller's own break_flag returns last, once the break setting is back.
        interp.pending_break = 0;
        interp.break_flag = 0;
        break_enable(viewer_gen.breaks_enabled);
        interp.break_flag = viewer_gen.break_flag;
    } else {
        break_enable(breaks);
    }
    interp.busy = busy;
    return result;
}
