// The Results device.
#include "ui/textwin/results_device.h"

#include "kernel/output/kmcl/kmcl_stream.h"
#include "kernel/output/kmcl/kmcl_terminal.h"
#include "kernel/output/output_state.h"
#include "kernel/output/results_window.h"
#include "ui/textwin/table_copy_dialog.h"
#include "ui/textwin/text_window.h"
#include "ui/textwin/textwin_copy.h"

namespace {

struct results_device_state {
    TextWindow *window = nullptr;
};
results_device_state results_dev;

}  // namespace

bool results_device_attach(TextWindow *w)
{
    kmcl_stream *s = out_state.results_stream;
    if (!s || !w) return false;
    kmcl_flush(s);
    s->line_callback = TextWindow::device;
    s->event_callback = TextWindow::device;
    s->device_data = w;
    results_dev.window = w;
    // The table copy's bar handling as last saved.
    textwin_copying.bar_mode = textwin_read_bar_mode();
    results_window.clear = [] {
        if (results_dev.window) results_dev.window->clearResults();
    };
    results_window.line_gap = [](int32_t gap) {
        if (results_dev.window) results_dev.window->setLineGap(gap);
    };
    // The stream's width and page length follow the window's size.
    w->setLineGap(w->record()->line_gap);
    return true;
}

void results_device_detach()
{
    kmcl_stream *s = out_state.results_stream;
    if (s && s->device_data == results_dev.window) {
        s->line_callback = kmcl_terminal_device;
        s->event_callback = kmcl_terminal_device;
        s->device_data = nullptr;
    }
    results_dev.window = nullptr;
    results_window.clear = nullptr;
    results_window.line_gap = nullptr;
}

TextWindow *results_text_window() { return results_dev.window; }
