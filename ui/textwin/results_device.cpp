// The Results device.
#include "ui/textwin/results_device.h"

#include "include/korva/host/textwin.h"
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
    if (!w || !host_textwin_results_attach(TextWindow::device, w)) return false;
    results_dev.window = w;
    // The table copy's bar handling as last saved.
    textwin_copying.bar_mode = textwin_read_bar_mode();
    host_textwin_results_hooks(
        [] {
            if (results_dev.window) results_dev.window->clearResults();
        },
        [](int32_t gap) {
            if (results_dev.window) results_dev.window->setLineGap(gap);
        });
    // The stream's width and page length follow the window's size.
    w->setLineGap(w->record()->line_gap);
    return true;
}

void results_device_detach()
{
    host_textwin_results_detach(results_dev.window);
    results_dev.window = nullptr;
    host_textwin_results_hooks(nullptr, nullptr);
}

TextWindow *results_text_window() { return results_dev.window; }
