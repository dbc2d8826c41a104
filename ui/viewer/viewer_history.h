// The Viewer history: the last 20 pages of a Viewer window, so that Back,
// Forward and Refresh show them again, and the page step of the link
// executor, which makes a new page, falls back from help to search,
// scrolls to a marker and puts the previous page back when nothing was
// found. Also the texts that name the page on screen (title, command).
#pragma once
#include <cstdint>
#include <string>

#include "ui/viewer/viewer_record.h"

constexpr int VIEWER_HISTORY_SIZE = 20;

struct viewer_history_entry {
    int32_t top_line = -1;     // -1: an empty entry
    int32_t line_count = 0;
    int32_t site = 0;          // net pages: the generator's site number
    textidx *store = nullptr;  // the page's lines, owned by the entry
    uint8_t kind = 0;
    std::string text;          // the link text without its marker part
    std::string marker;
    viewer_menu_block menus;
};

struct viewer_history {
    viewer_history_entry entries[VIEWER_HISTORY_SIZE];
    int32_t current = -1;
    int32_t last = -1;
};

// The page step of the link executor for the page kinds 10, 12, 14 to 20:
// true when a page was shown.
bool viewer_show_page(viewer_tw *w, int kind, const std::string &text, const std::string &marker);
// After a link that showed a page and was no reload: Forward is no longer
// possible (the entries after the current one are freed).
void viewer_history_truncate(viewer_tw *w);

int viewer_history_back(viewer_tw *w);
int viewer_history_forward(viewer_tw *w);
// Shows the current entry again, at its top line; 0, or 1 when it could
// not be opened ("Could not refresh.").
int viewer_refresh(viewer_tw *w);
// After the window's width changed: a help page is made again for the new
// width (a refresh). True when nothing was started (no history, the kernel
// busy, a link or a refresh running, not a help page), false after the
// refresh. viewer_rewrapping is set while it runs.
bool textwin_rewrap_page(viewer_tw *w);
extern bool viewer_rewrapping;

// Shows entry n (the current index) again; nothing for a negative n.
void viewer_history_restore(viewer_tw *w, int32_t n);

// True when the store is held by one of the record's history entries.
bool viewer_store_owned(const viewer_tw *w, const textidx *store);

// The page's command text from the current entry, and the title.
void viewer_link_status(viewer_tw *w);
void viewer_set_title(viewer_tw *w);
// After a page change: title, command text, repaint, frame to the top.
void viewer_page_shown(viewer_tw *w);
