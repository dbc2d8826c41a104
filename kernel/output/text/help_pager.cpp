// The help pager.
#include "kernel/output/text/help_pager.h"

#include "kernel/output/output_state.h"
#include "kernel/output/kmcl/kmcl_stream.h"
#include "kernel/output/text/textidx.h"

namespace {

// Shows lines again from two pages before line n up to n, after two empty
// lines; a "b" answered on the way steps back from the line it came at.
// Returns the last key answered ('q' ends at once).
int32_t step_back(help_pager *p, int32_t n)
{
    kmcl_stream *out = p->out;
    for (;;) {
        const int32_t page = out->page_length;
        if (page <= 0 || n < 1) return 0;
        for (int k = 0; k < 2; ++k) {
            out->lines_since_pause = 0;
            kmcl_write(out, "\n", 1);
        }
        int32_t from = n - 2 * page;
        if (from < 1) from = 1;
        int32_t again = 0;
        for (int32_t i = from; i <= n; ++i) {
            const uint8_t *rec = textidx_line(p->store, i);
            if (!rec || p->store->line_length <= 0) continue;
            const int32_t key = kmcl_replay_line(out, rec, p->log_lines);
            if (key == 'q' || out_state.break_flag) return 'q';
            if (key == 'b') {
                again = i;
                break;
            }
        }
        if (!again) return 0;
        n = again;
    }
}

}  // namespace

int32_t help_pager_device(void *data, const void *line, int32_t event)
{
    help_pager *p = static_cast<help_pager *>(data);
    if (!p || !p->out) return 0;
    const uint8_t *rec = static_cast<const uint8_t *>(line);
    if (event == KMCL_EV_LINE && rec) {
        const int32_t n = textidx_append(p->store, rec, kmcl_line_size(rec));
        // After "q" the rest of the text is not shown.
        if (out_state.break_flag) return 0;
        const int32_t key = kmcl_replay_line(p->out, rec, p->log_lines);
        if (key == 'b' && n > 0) step_back(p, n);
        return 0;
    }
    if (event == KMCL_EV_HELP_END) {
        if (p->ended || out_state.break_flag) return 0;
        p->ended = 1;
        int32_t key = kmcl_more_wait(p->out);
        while (key == 'b' && !out_state.break_flag) {
            if (step_back(p, textidx_count(p->store)) == 'q') break;
            key = kmcl_more_wait(p->out);
        }
        return 0;
    }
    return 0;
}

kmcl_stream *help_pager_open(help_pager *p, kmcl_stream *out, int width, bool log_lines)
{
    p->store = textidx_new();
    p->out = out;
    p->ended = 0;
    p->log_lines = log_lines ? 1 : 0;
    kmcl_stream *s = p->store ? kmcl_stream_new(0) : nullptr;
    if (!s) {
        textidx_free(p->store);
        p->store = nullptr;
        return nullptr;
    }
    s->line_width = width < 40 ? 40 : width > 255 ? 255 : width;
    s->underline_capable = out ? out->underline_capable : 0;
    s->line_callback = help_pager_device;
    s->event_callback = help_pager_device;
    s->device_data = p;
    if (log_lines && out && out->kmcl_logs.count > 0) {
        // The raw text goes to the same KMCL logs; what out still holds
        // for them is written first, so the order in the files is kept.
        kmcl_log_buffer_out(&out->kmcl_logs, out->kmcl_log_buffer);
        s->kmcl_logs = out->kmcl_logs;
    }
    return s;
}

void help_pager_close(help_pager *p, kmcl_stream *s)
{
    if (s) kmcl_log_buffer_out(&s->kmcl_logs, s->kmcl_log_buffer);
    if (s) s->kmcl_logs.count = 0;
    kmcl_stream_free(s);
    textidx_free(p->store);
    p->store = nullptr;
}

void kmcl_text_complete(kmcl_stream *s)
{
    if (!s) return;
    kmcl_device_fn fn = s->event_callback ? s->event_callback : s->line_callback;
    if (fn) fn(s->device_data, nullptr, KMCL_EV_HELP_END);
}
