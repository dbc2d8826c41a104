// The Viewer history and the page step.
#include "ui/viewer/viewer_history.h"

#include <QApplication>
#include <QCursor>

#include <cstdio>

#include "include/korva/host/session.h"
#include "include/korva/host/texts.h"
#include "include/korva/host/textwin.h"
#include "include/korva/host/viewer.h"
#include "ui/msgbox/gui_msgbox.h"
#include "ui/viewer/viewer_frame.h"
#include "ui/viewer/viewer_links.h"

namespace {

// The wait cursor for the length of a page change.
struct wait_cursor {
    // Construction puts the cursor up, and destruction takes it down on whichever return path
    // leaves the scope. off() can be called earlier so that an error box or the finished page
    // appears without the wait cursor.
    bool on = false;
    wait_cursor()
    {
        // The override cursor belongs to QApplication, so nothing is set when the program runs
        // with another kind of application object or none, and off() then has nothing to undo.
        if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            on = true;
        }
    }
    void off()
    {
        if (on) QApplication::restoreOverrideCursor();
        // Clearing the flag makes a second call harmless. Qt stacks override cursors, so restoring
        // twice would remove one that somebody else had set.
        on = false;
    }
    ~wait_cursor() { off(); }
};

// Gives nullptr for each kind not listed, the news page (20) among them, so a caller must test the
// result before building a string from it.
const char *verb_of(int kind)
{
    switch (kind) {
    case 10: return "adorm";
    case 12: return "help";
    case 14: return "search";
    case 15: return "net";
    case 16: return "ado";
    case 17: return "update";
    case 18: return "rnethelp";
    case 19: return "view";
    default: return nullptr;
    }
}

void error_box(viewer_tw *w, const std::string &text)
{
    gui_msgbox(GUI_MB_ERROR, w->frame, text.c_str(), nullptr, static_cast<const char *>(nullptr));
}

// Makes room in a full history while keeping entry 0, the first page. With 20 entries, 2 to 19
// move down to 1 to 18, slot 19 becomes empty, and both indexes drop by one so that they still
// name the same pages. The page on screen must not be entry 1, as its store is freed here.
void drop_second_entry(viewer_history *h)
{
    host_textwin_file_free(h->entries[1].store);
    h->entries[1].store = nullptr;
    for (int i = 1; i + 1 < VIEWER_HISTORY_SIZE; ++i) h->entries[i] = std::move(h->entries[i + 1]);
    // The move copies the raw store pointer, so the last slot has to be replaced by an empty
    // entry, or two entries would own the same store.
    h->entries[VIEWER_HISTORY_SIZE - 1] = viewer_history_entry();
    --h->current;
    --h->last;
}

// Copies the store pointer but not its ownership: the entry still frees the lines, and the record
// only points at them while the page is on screen.
void take_entry(viewer_tw *w, const viewer_history_entry &e)
{
    w->store = e.store;
    w->top_line = e.top_line;
    w->line_count = e.line_count;
    w->menus = e.menus;
}

}  // namespace

bool viewer_store_owned(const viewer_tw *w, const textidx *store)
{
    if (!w->history || !store) return false;
    for (const viewer_history_entry &e : w->history->entries)
        if (e.store == store) return true;
    return false;
}

void viewer_link_status(viewer_tw *w)
{
    if (!w->history || w->history->current < 0) return;
    const viewer_history_entry &e = w->history->entries[w->history->current];
    std::string t;
    // The kinds tested here are ones verb_of() knows, so no null pointer reaches std::string. As
    // an example, kind 12 with text "regress" and marker "options" gives "help regress##options",
    // which viewer_link_split() can take apart again.
    if (e.kind == 10) t = "adorm " + e.text;
    else if (e.kind == 18) t = "rnethelp " + e.text;
    else if (e.kind == 12 || (e.kind >= 14 && e.kind <= 17) || e.kind == 19) t = std::string(verb_of(e.kind)) + " " + e.text;
    else if (e.kind == 20) t = "news";
    else t = e.text;
    if (!e.marker.empty()) t += "##" + e.marker;
    viewer_cut_utf8(&t, VIEWER_COMMAND_MAX);
    w->command_text = t;
}

void viewer_set_title(viewer_tw *w)
{
    if (!w->history || w->history->current < 0) return;
    const viewer_history_entry &e = w->history->entries[w->history->current];
    // A net page's links name packages of the site it was made from, which
    // need not be the net layer's current site when the page is shown again.
    if (e.kind == 15) host_viewer_net_site(e.site);
    const char *verb = verb_of(e.kind);
    // Unlike the command text, the title leaves out the marker. A kind without a verb shows its
    // text alone, and a named window puts the name in front, as in "(main) help regress".
    std::string t = verb ? std::string(verb) + " " + e.text : e.text;
    if (!w->name.empty()) t = "(" + w->name + ") " + t;
    w->title = t;
    viewer_view_title_changed(w);
}

void viewer_page_shown(viewer_tw *w)
{
    viewer_set_title(w);
    viewer_link_status(w);
    viewer_view_page_changed(w);
}

// The index must be below VIEWER_HISTORY_SIZE, as only negative values are tested. A negative one
// occurs when the very first page of a window fails and there is no earlier page to return to.
void viewer_history_restore(viewer_tw *w, int32_t n)
{
    if (n < 0 || !w->history) return;
    take_entry(w, w->history->entries[n]);
    host_textwin_file_open(w->store);
    viewer_page_shown(w);
}

// A new page takes the slot after the current one; a reload fills the current slot again. The page
// is built into a fresh store first, so on failure the old store, position and index can be put
// back. The entries ahead stay until viewer_history_truncate() runs after success.
bool viewer_show_page(viewer_tw *w, int kind, const std::string &text_in, const std::string &marker)
{
    wait_cursor cursor;
    viewer_view_sync(w);
    viewer_history *h = w->history;
    const bool reloading = w->reload != 0;
    // The index is about to grow by one, so it must not already stand on the last slot. From 19 it
    // drops to 18 here and returns to 19 below.
    if (h && w->view && !reloading && h->current == VIEWER_HISTORY_SIZE - 1) drop_second_entry(h);
    // The reader's position and the menus of the page being left go into its entry, which is where
    // Back and the failure path below take them from.
    if (h && w->view && !reloading && h->current >= 0) {
        viewer_history_entry &e = h->entries[h->current];
        e.top_line = w->top_line;
        e.line_count = w->line_count;
        e.menus = w->menus;
    } else if (!w->view) {
        // With no view there is no window width to go by, so the preferred line width is used.
        w->line_width = viewer_pref_linewidth();
    }
    if (!h) {
        h = w->history = new (std::nothrow) viewer_history;
        if (!h) {
            cursor.off();
            error_box(w, "Unable to allocate memory necessary for Viewer.");
            return false;
        }
    }
    if (!reloading) ++h->current;
    // The page on screen stays in its entry; the new page gets a store of
    // its own, which becomes the entry's only when a page was made.
    textidx *old_store = w->store;
    const int32_t old_top = w->top_line, old_count = w->line_count;
    w->store = host_textwin_file_new();
    w->top_line = 0;
    w->line_count = 0;
    w->menus.clear();
    std::string text = text_in;
    viewer_cut_utf8(&text, VIEWER_LINK_MAX);
    const viewer_history_entry *prev = h->current >= 1 ? &h->entries[h->current - 1] : nullptr;
    // The generator is told when a net page follows a net page, or an adorm page follows an ado
    // page. On a reload the entry before the current one is still the one compared.
    const int flag = prev && ((kind == 15 && prev->kind == 15) || (kind == 10 && prev->kind == 16)) ? 1 : 0;
    // Starting at 0 sends a store that could not be made down the same path as a page with no
    // entries.
    int result = 0;
    if (w->store) {
        // A help topic that no file holds gets a page that says so.
        result = host_viewer_generate_page(w->page, w->line_width, kind, text.c_str(), flag);
    }
    if (result == 0 || result == -601) {
        // The wait cursor goes before the box, which waits for the user.
        cursor.off();
        if (result == -601) {
            error_box(w, "Could not find korva.key file.");
        } else {
            char msg[1024];
            host_text_printf(msg, sizeof msg, "ui_ex", "VIEWER_MSGBOX_NO_ENTRIES_FOUND_FMT", "%s", text.c_str());
            error_box(w, msg);
        }
        host_textwin_file_free(w->store);
        // These fields are put back by hand because the restore below does nothing when the index
        // has returned to -1.
        w->store = old_store;
        w->top_line = old_top;
        w->line_count = old_count;
        if (!reloading) --h->current;
        viewer_history_restore(w, h->current);
        return false;
    }
    viewer_history_entry &e = h->entries[h->current];
    // The slot may still hold a page: the one being reloaded, or one left ahead by Back. With last
    // at 4 and Back gone to 2, a new page lands in slot 3 and its former store is freed here;
    // entry 4 is left for viewer_history_truncate().
    if ((reloading || (h->current >= 1 && h->current <= h->last)) && e.store && e.store != w->store) {
        if (e.store == old_store) old_store = nullptr;
        host_textwin_file_free(e.store);
    }
    e.store = w->store;
    e.kind = static_cast<uint8_t>(kind);
    e.text = text;
    e.marker = marker;
    // For a net page the generator's positive result doubles as the site number, which
    // viewer_set_title() hands back to the net layer when the page is shown again.
    e.site = kind == 15 ? result : 0;
    e.line_count = w->line_count;
    e.top_line = 0;
    e.menus = w->menus;
    if (!reloading) {
        w->back_enabled = true;
        w->forward_enabled = false;
    }
    cursor.off();
    int32_t top = 0;
    // A reload returns to the line saved by viewer_refresh(), even if the entry has a marker.
    // Otherwise the marker decides, and one that is not found leaves the page at its top.
    if (reloading) {
        top = w->saved_top;
        w->reload = 0;
        w->saved_top = 0;
    } else if (!marker.empty()) {
        top = viewer_find_marker(w, marker);
        if (top < 0) top = 0;
    }
    w->top_line = top;
    e.top_line = top;
    viewer_page_shown(w);
    // The window is made only once there is a page for it, so a link that fails on a new record
    // never flashes an empty frame.
    if (!w->view && !w->frame) viewer_new_window(w);
    return true;
}

// This is where last catches up with a new page. With current at 3 and last at 4, entry 4 is freed
// and last becomes 3; after a plain new page nothing is freed and last just moves up to current.
void viewer_history_truncate(viewer_tw *w)
{
    viewer_history *h = w->history;
    if (!h) return;
    for (int i = h->current + 1; i <= h->last && i < VIEWER_HISTORY_SIZE; ++i) {
        if (i < 0) continue;
        // The store on screen is never freed here, even if one of the dropped entries points at
        // it.
        if (h->entries[i].store != w->store) host_textwin_file_free(h->entries[i].store);
        h->entries[i] = viewer_history_entry();
    }
    h->last = h->current;
}

namespace {

// Moves by one entry, -1 or 1, and shows the stored page without making it again, except for kind
// 16. The result is 0 whether or not it moved.
int step(viewer_tw *w, int by)
{
    viewer_history *h = w->history;
    // While a link is followed the history is the page step's (its entry
    // on top is being made); Back and Forward from any control wait.
    if (!h || host_viewer_link_running()) return 0;
    viewer_view_sync(w);
    const int32_t to = h->current + by;
    if (to < 0 || to > h->last) return 0;
    // An ado page is generated again when shown, which needs an idle kernel. The test comes before
    // anything is changed, so a refusal leaves the current page as it was.
    if (host_session_busy() && h->entries[to].kind == 16) {
        viewer_busy_box(w);
        return 0;
    }
    // The page being left is saved before the index moves, so that coming back finds the same top
    // line.
    viewer_history_entry &cur = h->entries[h->current];
    cur.menus = w->menus;
    cur.top_line = w->top_line;
    cur.line_count = w->line_count;
    h->current = to;
    if (h->entries[to].top_line < 0) return 0;
    if (by < 0) {
        if (to == 0) w->back_enabled = false;
        if (h->last > to) w->forward_enabled = true;
    } else {
        if (to == h->last) w->forward_enabled = false;
        w->back_enabled = true;
    }
    wait_cursor cursor;
    viewer_history_entry &e = h->entries[to];
    take_entry(w, e);
    host_textwin_file_open(w->store);
    if (e.kind == 16) {
        // The installed packages are listed again: they may have changed.
        host_textwin_file_reset(w->store);
        w->line_count = 0;
        w->menus.clear();
        // The page is made again in the store its entry already owns, so only the line count and
        // the menus have to be copied back into the entry.
        host_viewer_generate_page(w->page, w->line_width, 16, e.text.c_str(), 0);
        e.line_count = w->line_count;
        e.menus = w->menus;
        // The list may have become shorter: a saved top line of 40 is kept with 60 lines, but goes
        // to 0 with 30.
        w->top_line = e.top_line < w->line_count ? e.top_line : 0;
    }
    cursor.off();
    viewer_page_shown(w);
    return 0;
}

}  // namespace

int viewer_history_back(viewer_tw *w) { return step(w, -1); }
int viewer_history_forward(viewer_tw *w) { return step(w, 1); }

bool viewer_rewrapping = false;

bool textwin_rewrap_page(viewer_tw *w)
{
    viewer_history *h = w->history;
    if (!h || h->current < 0 || host_session_busy() || host_viewer_link_running() || viewer_rewrapping ||
        w->reload || h->entries[h->current].kind != 12)
        return true;
    // The refresh shows the page again, and a width change reported during that would lead back
    // here; the flag makes the inner call return at once.
    viewer_rewrapping = true;
    viewer_refresh(w);
    viewer_rewrapping = false;
    return false;
}

// Rebuilds the link from the entry and sends it through viewer_open_topic() with reload set. That
// makes viewer_show_page() reuse the current slot and keeps the entries ahead, so Forward still
// works afterwards.
int viewer_refresh(viewer_tw *w)
{
    viewer_history *h = w->history;
    if (!h || h->current < 0) return 1;
    const viewer_history_entry &e = h->entries[h->current];
    // A copy is needed, because the page step overwrites this entry while the link text is still
    // in use.
    std::string text = e.text;
    if (!e.marker.empty()) text += "##" + e.marker;
    viewer_view_sync(w);
    w->saved_top = w->top_line;
    w->reload = 1;
    const bool ok = viewer_open_topic(w, text.c_str(), e.kind);
    // viewer_show_page() clears the flag only on success. A link that was refused or failed would
    // otherwise leave it set, and the next ordinary link would replace the current entry instead
    // of adding one.
    w->reload = 0;
    if (!ok) {
        gui_msgbox(GUI_MB_ERROR, w->frame, "Could not refresh.", nullptr, static_cast<const char *>(nullptr));
        return 1;
    }
    if (h->current == 0) w->back_enabled = false;
    return 0;
}
