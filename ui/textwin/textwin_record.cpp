// The record's defaults and its line store, which is a ring for the
// Results window and a file for a Viewer.
#include "ui/textwin/textwin_record.h"

#include <cstring>

#include "include/korva/host/prefs.h"
#include "ui/textwin/textwin_schemes.h"

// Sets up a window's record and routes line operations to a ring or a file, as store_kind says.
// The defaults must come first, since they also reset what the kind sets; textwin_new_ring then
// supplies a Results ring. Line numbers are 1-based, the first-line index 0-based.
void textwin_defaults(textwin *w)
{
    // The assignment below nulls both store pointers, so they are carried across it; otherwise the
    // stores would leak.
    linelist *ring = w->ring;
    textidx *file = w->file;
    *w = textwin{};
    w->ring = ring;
    w->file = file;
}

void textwin_setup_kind(textwin *w, int32_t kind)
{
    w->kind = kind;
    // Any kind other than TEXTWIN_RESULTS takes the Viewer values.
    if (kind == TEXTWIN_RESULTS) {
        std::strcpy(w->section, "Results");
        w->store_kind = TEXTWIN_STORE_RING;
        w->follow_end = 1;
        w->left_margin = 3;
        w->top_margin = 0;
        w->line_gap = 1;
    } else {
        std::strcpy(w->section, "Viewer");
        w->store_kind = TEXTWIN_STORE_FILE;
        w->follow_end = 0;
        w->left_margin = 10;
        w->top_margin = 3;
        w->line_gap = 0;
    }
    for (int n = 0; n < 10; ++n) textwin_init_schemes(w, n);
}

int32_t textwin_first_index(const textwin *w)
{
    // If the ring's oldest line is number 5, this gives index 4; printing adds the 1 back.
    return w->store_kind == TEXTWIN_STORE_RING && w->ring ? host_textwin_ring_first(w->ring) - 1 : 0;
}

const uint8_t *textwin_line(textwin *w, int32_t n)
{
    if (w->store_kind == TEXTWIN_STORE_RING) return w->ring ? host_textwin_ring_line(w->ring, n) : nullptr;
    return host_textwin_file_line(w->file, n, nullptr);
}

int32_t textwin_store_append(textwin *w, const uint8_t *rec, int32_t length)
{
    if (w->store_kind == TEXTWIN_STORE_RING) return w->ring ? host_textwin_ring_append(w->ring, rec, length) : 0;
    return host_textwin_file_append(w->file, rec, length);
}

void textwin_store_remove_last(textwin *w)
{
    if (w->store_kind == TEXTWIN_STORE_RING) {
        if (w->ring) host_textwin_ring_remove_last(w->ring);
    } else if (w->file) {
        host_textwin_file_remove_last(w->file);
    }
}

int32_t textwin_store_total(const textwin *w)
{
    if (w->store_kind == TEXTWIN_STORE_RING) return w->ring ? host_textwin_ring_next(w->ring) - 1 : 0;
    return host_textwin_file_count(w->file);
}

bool textwin_new_ring(textwin *w)
{
    linelist *fresh = host_textwin_ring_new(host_pref_scrollback());
    // True means failure: the old ring is still in place with its lines, as it is freed only once
    // a new one exists.
    if (!fresh) return true;
    host_textwin_ring_free(w->ring);
    w->ring = fresh;
    return false;
}

void textwin_free_store(textwin *w)
{
    host_textwin_ring_free(w->ring);
    // Nulled so that later ring calls find no store instead of freed memory.
    w->ring = nullptr;
    host_textwin_file_free(w->file);
    w->file = nullptr;
}
