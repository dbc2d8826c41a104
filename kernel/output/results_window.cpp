// The hooks of the Results window (set by a host that shows one) and the
// wiring of its window as the Results stream's device.
#include "kernel/output/results_window.h"

#include "kernel/output/kmcl/kmcl_stream.h"
#include "kernel/output/kmcl/kmcl_terminal.h"
#include "kernel/output/output_state.h"

// Switches the Results stream between a window and the terminal by replacing its two callbacks and
// device data. The data pointer marks the owner: detach, release and resize touch a stream only
// while its device_data matches.
results_window_hooks results_window;

bool results_window_attach(kmcl_device_fn fn, void *data)
{
    kmcl_stream *s = out_state.results_stream;
    if (!s || !data) return false;
    // Must precede the swap, so that held output still reaches the old device.
    kmcl_flush(s);
    s->line_callback = fn;
    s->event_callback = fn;
    s->device_data = data;
    return true;
}

void results_window_detach(void *data)
{
    kmcl_stream *s = out_state.results_stream;
    if (s && s->device_data == data) {
        s->line_callback = kmcl_terminal_device;
        s->event_callback = kmcl_terminal_device;
        s->device_data = nullptr;
    }
}

void results_window_release(void *data)
{
    // When both pointers name one stream, the second pass finds nothing left to clear.
    for (kmcl_stream *s : {out_state.results_stream, out_state.current_stream})
        if (s && s->device_data == data) {
            s->line_callback = nullptr;
            s->event_callback = nullptr;
            s->device_data = nullptr;
        }
}

void results_window_size(void *data, int32_t linesize, int32_t pagesize)
{
    // The shared settings change even when data is not the stream's device.
    out_state.linesize = linesize;
    out_state.pagesize = pagesize;
    kmcl_stream *s = out_state.results_stream;
    if (s && s->device_data == data) {
        s->line_width = linesize;
        s->page_length = pagesize;
    }
}
