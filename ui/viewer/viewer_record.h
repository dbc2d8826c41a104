// The Viewer's text-window record: what the link executor, the history
// and the Viewer frame share about one Viewer page window (its name and
// number, its history, the line store of the page on screen, the three
// list menus of the page, the Back/Forward/Refresh states), and the page
// device through which the page generator writes a page into it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "include/korva/host/textwin.h"
#include "include/korva/host/viewer.h"

class QWidget;
struct viewer_history;

constexpr int VIEWER_LIST_MAX = 30;          // entries of one list menu
constexpr size_t VIEWER_LABEL_MAX = 84;      // bytes of an entry's label
constexpr size_t VIEWER_COMMAND_MAX = 254;   // bytes of an entry's command, of the page command text
constexpr size_t VIEWER_NAME_MAX = 128;      // bytes of a Viewer name and of a marker
constexpr size_t VIEWER_LINK_MAX = 255;      // bytes of a link text

struct viewer_list_entry {
    std::string label, command;   // command "--": a separator
};
// The Dialog, Also See and Jump To lists of a page.
struct viewer_menu_block {
    std::vector<viewer_list_entry> dialog, alsosee, jumpto;
    void clear() { dialog.clear(), alsosee.clear(), jumpto.clear(); }
};

struct viewer_tw {
    term_viewer *page = nullptr;   // what the page generator writes through (its host: this record)
    QWidget *frame = nullptr;      // the Viewer frame holding the window
    QWidget *view = nullptr;       // the tab's view; null while the record has no window
    std::string name;              // empty: an unnamed Viewer
    int32_t number = 0;            // number among the unnamed Viewers
    uint8_t fresh = 1;             // made and not yet used by a link
    uint8_t force_new_window = 0;  // for the next window only: a new frame
    uint8_t force_new_tab = 0;     // for the next window only: a tab
    uint8_t reload = 0;            // a Refresh is running
    uint8_t previous_was_line = 0; // the device's last event was a line
    int32_t saved_top = 0;         // the top line a Refresh puts back
    bool back_enabled = false, forward_enabled = false, refresh_enabled = true;
    textidx *store = nullptr;      // the lines of the page on screen
    int32_t top_line = 0;          // 0-based first line shown
    int32_t line_count = 0;
    int32_t line_width = 80;       // columns the pages are made for
    int32_t page_rows = 25;        // rows the window shows
    std::string command_text;      // the page's command (at most 254 bytes)
    std::string title;             // the tab's title
    viewer_history *history = nullptr;
    viewer_menu_block menus;
    int32_t last_search_scope = 0;
};

// Cuts a UTF-8 text to at most max bytes on a character boundary.
void viewer_cut_utf8(std::string *text, size_t max);

// A new Viewer record without a window: numbered one above the largest
// number of the open Viewers, fresh, both force flags clear. Null when
// the memory cannot be had.
viewer_tw *textwin_new_viewer();
// Frees the record with its history and line stores.
void viewer_tw_free(viewer_tw *w);

// The page device: the stream whose lines go into the record's line
// store (installed as the page generator's hook by viewer_install).
kmcl_stream *viewer_page_open(term_viewer *t, int width);
void viewer_page_close(term_viewer *t, kmcl_stream *s);
// The device callback (device data: the record): lines into the store,
// the list directives into the list menus, a space for the "more" pause.
int32_t viewer_page_device(void *data, const void *line, int32_t event);

// The first line (0-based) whose marker names include marker; -1 none.
int32_t viewer_find_marker(viewer_tw *w, const std::string &marker);
