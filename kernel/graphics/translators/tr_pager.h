// The run of a text translator's source through the pager: the source fed
// block by block into a KMCL stream whose lines the pager lays out on the
// translator's page device.
#pragma once
#include "kernel/interp/help/print_pager.h"
#include "kernel/programs/log/translate_feed.h"

struct tr_pager_layout {
    pager_device device = nullptr;
    void *user = nullptr;   // the device's writer
    int width = 0, page_length = 0, left_margin = 0, top_margin = 0, logo = 0;
    // The stream shows underlining itself (titles underlined rather than
    // ruled, abbreviations underlined): devices that draw underlines.
    int underline_capable = 0;
    const char *headertext = "", *user_text = "", *projecttext = "";
};

// Feeds src through writer (with the feed flags) into the pager laid out as
// given, then finishes the pages. 0, the Break flag's value (the run ended
// without its last pages), or 9813 without an output stream. The device's
// own output is neither flushed nor closed.
int tr_pager_run(int src, const tr_pager_layout &layout, translate_feed_writer writer, int feed_flags);
