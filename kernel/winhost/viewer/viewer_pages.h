// Generated pages: a help topic, a search result, a package site, the
// installed packages, an update report, the news or a file, made by running
// the kernel code that writes them with the output switched, for the
// length of the page, to a page stream of the window that shows it. On the
// terminal the window is a page device: its lines are kept in a line store
// and shown on the Results stream (and so reach its logs), paged with the
// "more" prompt, "q" ending the page and "b" stepping back.
#pragma once
#include <cstdint>

#include "kernel/output/text/help_pager.h"

// Page kinds (the link kinds that make pages).
enum : int {
    PAGE_ADO_UNINSTALL = 10,
    PAGE_HELP = 12,
    PAGE_SEARCH = 14,
    PAGE_NET = 15,
    PAGE_ADO = 16,
    PAGE_UPDATE = 17,
    PAGE_NET_HELP = 18,
    PAGE_FILE = 19,
    PAGE_NEWS = 20,
};

// The terminal's stand-in for a Viewer text window.
struct term_viewer {
    int columns = 0;     // 0: the terminal's width, else the Results width + 1
    help_pager pager;
    void *host = nullptr;   // the host's Viewer record holding this one (desktop)
};

// The output state saved while a page is made.
struct viewer_gen_state {
    kmcl_stream *saved_stream = nullptr;
    uint8_t quiet_level = 0;
    uint8_t output_level = 0;
    int32_t breaks_enabled = 1;
    int32_t break_flag = 0;
    kmcl_stream *in_progress = nullptr;   // the page stream while a generation runs
    // A host with Viewer windows makes the page stream itself: page_open
    // gives the stream whose device is the window's text window (null when
    // it cannot be made), page_close ends it. Unset: the terminal's pager.
    kmcl_stream *(*page_open)(term_viewer *w, int width) = nullptr;
    void (*page_close)(term_viewer *w, kmcl_stream *s) = nullptr;
};
extern viewer_gen_state viewer_gen;

// A page stream of a host's Viewer window: the lines at that width go to
// the device (device data: data), with underlining and no "more" pause;
// null without memory.
kmcl_stream *viewer_page_stream_new(int width, int32_t (*device)(void *data, const void *line, int32_t event),
                                    void *data);

// The width of the pages of a window of that many columns: one less,
// kept within 40 and 255.
int viewer_page_width(int columns);
// The columns of the terminal window: its width, or the Results width + 1
// when the output is no terminal.
int viewer_window_columns(const term_viewer *w);

// Makes a page of the kind from the link text (at most 255 bytes used)
// into the window: 1 or more when a page was made (for net pages the site
// number), 0 when nothing was found (a help topic without help, a search
// without matches) or for a kind that makes no page.
int viewer_generate_page(term_viewer *w, int kind, const char *text, int flag);
