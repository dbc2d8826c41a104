// The translators' reach to the host's text windows.
#include "kernel/graphics/translators/tr_windows.h"

#include "kernel/interp/help/print_pager.h"
#include "kernel/output/output_state.h"

tr_windows_hooks tr_windows;

bool tr_window_find(int viewer, const char *name, tr_window *out)
{
    *out = tr_window{};
    if (!tr_windows.find || !tr_windows.find(viewer, name ? name : "", out)) return false;
    return out->window != nullptr && out->line != nullptr;
}

int tr_window_feed(const tr_window *w, pager *p)
{
    for (int32_t n = w->first; n < w->end; ++n) {
        if (out_state.break_flag) return out_state.break_flag;
        if (const uint8_t *rec = w->line(w->window, n)) pager_put_line(p, rec, PAGER_LINE);
    }
    // The held lines, then the end of the document.
    pager_put_line(p, nullptr, PAGER_END_DOC);
    return 0;
}
