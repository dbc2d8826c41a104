// The Viewer's text-window record and its page device.
#include "ui/viewer/viewer_record.h"

#include <cstring>
#include <new>

#include "include/korva/host/textwin.h"
#include "include/korva/host/viewer.h"
#include "ui/viewer/viewer_frame.h"
#include "ui/viewer/viewer_history.h"

void viewer_cut_utf8(std::string *text, size_t max)
{
    // Past this test the text is longer than max, so the byte at index max, the first one to be
    // dropped, can be read.
    if (text->size() <= max) return;
    size_t n = max;
    // Step back over continuation bytes so that no character is split.
    while (n > 0 && (static_cast<unsigned char>((*text)[n]) & 0xC0) == 0x80) --n;
    // With max 2, "aé" (61 C3 A9) has the continuation byte A9 at index 2, so n steps back to 1
    // and only "a" is kept.
    text->resize(n);
}

viewer_tw *textwin_new_viewer()
{
    viewer_tw *w = new (std::nothrow) viewer_tw;
    if (!w) return nullptr;
    // The page gets the record as its host, which is how viewer_page_open finds its way back from
    // the page to the record.
    w->page = host_viewer_page_new(w);
    if (!w->page) {
        delete w;
        return nullptr;
    }
    int32_t top = 0;
    // Gaps are not refilled: with 1 and 3 open the new number is 4, and with none open it is 1.
    viewer_for_each([&top](viewer_tw *o) {
        if (o->number > top) top = o->number;
    });
    w->number = top + 1;
    w->line_width = viewer_pref_linewidth();
    w->force_new_window = w->force_new_tab = 0;
    w->fresh = 1;
    return w;
}

void viewer_tw_free(viewer_tw *w)
{
    if (!w) return;
    bool store_in_history = false;
    if (w->history) {
        // The store on screen may also belong to a history entry. The loop notes that before
        // freeing the entries' stores, so that the shared one is not freed a second time below.
        for (viewer_history_entry &e : w->history->entries) {
            if (e.store == w->store) store_in_history = true;
            host_textwin_file_free(e.store);
            e.store = nullptr;
        }
        delete w->history;
    }
    if (!store_in_history) host_textwin_file_free(w->store);
    host_viewer_page_free(w->page);
    delete w;
}

int32_t viewer_page_device(void *data, const void *line, int32_t event)
{
    viewer_tw *w = static_cast<viewer_tw *>(data);
    if (!w) return 0;
    switch (event) {
    case HOST_KMCL_EV_LINE: {
        const uint8_t *rec = static_cast<const uint8_t *>(line);
        w->previous_was_line = 1;
        // line_count grows only when the append reports a positive result, so a line that was not
        // stored is not counted.
        if (rec && host_textwin_file_append(w->store, rec, host_textwin_line_size(rec)) > 0) ++w->line_count;
        return 0;
    }
    case HOST_KMCL_EV_MORE:
        // A page in a Viewer is scrolled, never paused.
        return ' ';
    case HOST_KMCL_EV_VIEWER_DIALOG:
    case HOST_KMCL_EV_VIEWER_JUMPTO:
    case HOST_KMCL_EV_VIEWER_ALSOSEE: {
        const char *p = static_cast<const char *>(line);
        if (!p) return 0;
        std::vector<viewer_list_entry> &list = event == HOST_KMCL_EV_VIEWER_DIALOG  ? w->menus.dialog
                                               : event == HOST_KMCL_EV_VIEWER_JUMPTO ? w->menus.jumpto
                                                                                     : w->menus.alsosee;
        auto add = [&list](std::string label, std::string command) {
            // Entries past the limit are dropped silently; the separator and "Top" count towards
            // it too.
            if (list.size() >= static_cast<size_t>(VIEWER_LIST_MAX)) return;
            viewer_list_entry e;
            e.label = std::move(label);
            e.command = std::move(command);
            viewer_cut_utf8(&e.label, VIEWER_LABEL_MAX);
            viewer_cut_utf8(&e.command, VIEWER_COMMAND_MAX);
            list.push_back(std::move(e));
        };
        // The directive holds two strings back to back, the label and, after its terminating zero,
        // the command.
        const std::string command = p + std::strlen(p) + 1;
        // The jump-to list opens with "Top" (the first target without its
        // marker) and a separator before its first target.
        if (event == HOST_KMCL_EV_VIEWER_JUMPTO && list.empty()) {
            // "help x##opt" gives "help x"; without "##" find returns npos and the whole command
            // is kept.
            add("Top", command.substr(0, command.find("##")));
            add("", "--");
        }
        add(p, command);
        return 0;
    }
    default:
        return 0;
    }
}

kmcl_stream *viewer_page_open(term_viewer *t, int width)
{
    viewer_tw *w = static_cast<viewer_tw *>(host_viewer_page_host(t));
    // The store must be set before the page is opened, since the device appends its lines there.
    if (!w || !w->store) return nullptr;
    return host_viewer_page_stream(width, viewer_page_device, w);
}

void viewer_page_close(term_viewer *, kmcl_stream *s) { host_viewer_page_stream_free(s); }

int32_t viewer_find_marker(viewer_tw *w, const std::string &marker)
{
    if (marker.empty() || !w->store) return -1;
    const int32_t n = host_textwin_file_count(w->store);
    for (int32_t i = 1; i <= n; ++i) {
        int32_t length = 0;
        const uint8_t *rec = host_textwin_file_line(w->store, i, &length);
        if (!rec || length < 12) continue;
        for (const char *m = host_textwin_line_parts(rec).markers; *m; m += std::strlen(m) + 1)
            if (marker == m) return i - 1;
    }
    return -1;
}
