// The translators' window hooks over the Results window and the Viewers.
#include "ui/viewer/textwin_translate.h"

#include <cstdlib>
#include <string>

#include "include/korva/host/textwin.h"
#include "ui/textwin/results_device.h"
#include "ui/textwin/text_window.h"
#include "ui/textwin/textwin_print.h"
#include "ui/viewer/viewer_frame.h"

namespace {

// The window pointer is the TextWindow that find_window stored in out->window.
const uint8_t *window_line(void *window, int32_t n)
{
    return textwin_line(static_cast<TextWindow *>(window)->record(), n);
}

TextWindow *text_of(viewer_tw *w)
{
    auto *v = w ? static_cast<ViewerView *>(w->view) : nullptr;
    return v ? v->text : nullptr;
}

// "#n": the number n (above 0), else 0.
int unnamed_number(const std::string &name)
{
    // "#12" gives 12, while "#", "#0", "#12a" and "#1000000" give 0. The upper bound keeps the
    // cast to int from overflowing.
    if (name.size() < 2 || name[0] != '#') return 0;
    char *end = nullptr;
    const long n = std::strtol(name.c_str() + 1, &end, 10);
    return *end == '\0' && n > 0 && n < 1000000 ? (int)n : 0;
}

// An empty name means the active tab of the front frame. Otherwise a record's own name or its "#n"
// number is tried first, and the tab titles after that.
TextWindow *viewer_text(const std::string &name)
{
    if (name.empty()) {
        ViewerFrame *f = viewer_find_frame();
        ViewerView *v = f ? f->active_view() : nullptr;
        return v ? v->text : nullptr;
    }
    const int number = unnamed_number(name);
    TextWindow *found = nullptr;
    viewer_for_each([&](viewer_tw *w) {
        // viewer_for_each cannot be stopped early, so later records are passed over and the first
        // match wins.
        if (found) return;
        if ((!w->name.empty() && w->name == name) || (w->name.empty() && number && w->number == number))
            found = text_of(w);
    });
    return found ? found : text_of(viewer_window_by_name(name));
}

bool find_window(int viewer, const char *name, tr_window *out)
{
    // viewer_text takes a std::string, so name must not be null when viewer is set.
    TextWindow *t = viewer ? viewer_text(name) : results_text_window();
    if (!t) return false;
    out->window = t;
    out->viewer = viewer ? 1 : 0;
    // Lines are counted from 1 here and end is one past the last: a first index of 0 and a total
    // of 10 give 1 and 11.
    out->first = textwin_first_index(t->record()) + 1;
    out->end = t->record()->total + 1;
    out->line = window_line;
    return true;
}

int print_window(const tr_window *w, const prn_settings *copy)
{
    print_job job;
    print_job_from_settings(&job, copy);
    return textwin_print_setup(&job, static_cast<TextWindow *>(w->window), true);
}

int print_file(int fd, const prn_settings *copy, int plain)
{
    print_job job;
    print_job_from_settings(&job, copy);
    return textwin_print(fd, &job, plain != 0);
}

}  // namespace

void textwin_translate_install()
{
    tr_windows_hooks &hooks = host_textwin_translators();
    hooks.find = find_window;
    hooks.print_window = print_window;
    hooks.print_file = print_file;
}
