// The record's defaults and its line store, which is a ring for the
// Results window and a file for a Viewer.
#include "ui/textwin/textwin_record.h"

#include <cstring>

#include "include/korva/host/prefs.h"
#include "kernel/output/text/linelist.h"
#include "kernel/output/text/textidx.h"
#include "ui/textwin/textwin_schemes.h"

void textwin_defaults(textwin *w)
{
    linelist *ring = w->ring;
    textidx *file = w->file;
    *w = textwin{};
    w->ring = ring;
    w->file = file;
}

void textwin_setup_kind(textwin *w, int32_t kind)
{
    w->kind = kind;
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

const uint8_t *textwin_line(textwin *w, int32_t n)
{
    if (w->store_kind == TEXTWIN_STORE_RING) return linelist_nth(w->ring, n);
    return textidx_line(w->file, n);
}

int32_t textwin_store_append(textwin *w, const uint8_t *rec, int32_t length)
{
    if (w->store_kind == TEXTWIN_STORE_RING) return linelist_append(w->ring, rec, length);
    return textidx_append(w->file, rec, length);
}

void textwin_store_remove_last(textwin *w)
{
    if (w->store_kind == TEXTWIN_STORE_RING)
        linelist_remove_last(w->ring);
    else if (w->file)
        textidx_remove_last(w->file);
}

bool textwin_new_ring(textwin *w)
{
    linelist *fresh = scrollback_new(host_pref_scrollback());
    if (!fresh) fresh = scrollback_new(LINELIST_FALLBACK_SIZE);
    if (!fresh) return true;
    linelist_free(w->ring);
    w->ring = fresh;
    return false;
}

void textwin_free_store(textwin *w)
{
    linelist_free(w->ring);
    w->ring = nullptr;
    textidx_free(w->file);
    w->file = nullptr;
}
