// The text windows' fonts between QFont and the saved font record of the
// settings (include/korva/host/win_settings.h).
#pragma once
#include <QFont>

#include "include/korva/host/win_settings.h"

QFont textwin_qfont(const win_logfont &f);
win_logfont textwin_logfont(const QFont &font);

class TextWindow;
// Reads the font saved under the window's section into it; false when
// one was there (the window keeps its default font otherwise).
bool textwin_read_font(TextWindow *w);
// Saves the window's font under its section.
void textwin_save_font(const TextWindow *w);

// The default sizes of the text windows for a font preset (size choice):
// the Results width and height (80 columns, 95 with a Consolas fixed face,
// by 29 rows and the status bar), the Viewer width (24 pixels more) and
// the status bar's height; outputs may be null.
void textwin_default_size(int *results_width, int *results_height, int *viewer_width, int *status_height,
                          int preset);
// The default text font of a kind for a size choice on this screen.
QFont textwin_default_font(int size_choice);
