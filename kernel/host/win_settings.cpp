// The desktop's entries to the window layer's saved settings.
#include "include/korva/host/win_settings.h"

#include "kernel/winhost/window/win_fonts.h"
#include "kernel/winhost/window/win_host.h"

// Passes window rectangles, placements and fonts between the desktop and the window layer's
// settings routines. Reads fill storage the caller supplies and report through the return value.
// Saving a font returns nothing, so its caller gets no result to test.
int host_win_read_rect(int16_t *numbers, int count, const char *name) { return win_read_rect(numbers, count, name); }

int host_win_read_placement(win_placement *rect, int *maximised) { return win_read_placement(rect, maximised); }

bool host_win_read_font(const char *section, win_logfont *out) { return win_read_logfont(section, out); }

void host_win_save_font(const char *section, const win_logfont *font) { win_save_logfont(section, font); }

win_default_rect host_win_default_placement(int screen_width, int screen_height, double dpi, int results_width,
                                            int results_height)
{
    return win_default_placement(screen_width, screen_height, dpi, results_width, results_height);
}
