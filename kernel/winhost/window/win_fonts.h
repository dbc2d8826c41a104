// The saved fonts of the windows: a font record kept value by value in a
// window's own settings section ("Results", "Viewer", "Command", ...), and
// the first-run placement of the main window from the screen's size.
#pragma once
#include <cstdint>
#include <string>

// The font record and the first-run rectangle, whose shape the desktop's
// door holds.
#include "include/korva/host/win_settings.h"

// Reads the font saved in a section: false when it was read into out,
// true when the section holds no "Exists" marker (out untouched). Values
// missing beside the marker take the record's defaults (win_settings.h),
// and so does a value that is not a whole number in its field's range
// (bytes 0 to 255, weight 0 to 1000, a character height of 1 to 2,048
// pixels either way).
bool win_read_logfont(const char *section, win_logfont *out);
// Writes every value, "Exists" first; nothing for a null record.
void win_save_logfont(const char *section, const win_logfont *font);

// The first-run size and position of the main window, at a screen size
// and dots per inch, around the default Results size (w, h).
win_default_rect win_default_placement(int screen_width, int screen_height, double dpi, int results_width,
                                       int results_height);
