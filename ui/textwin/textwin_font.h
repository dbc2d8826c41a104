// The text windows' fonts between QFont and the saved font record of the
// settings (kernel/winhost/window/win_fonts.h).
#pragma once
#include <QFont>

#include "kernel/winhost/window/win_fonts.h"

QFont textwin_qfont(const win_logfont &f);
win_logfont textwin_logfont(const QFont &font);

class TextWindow;
// Reads the font saved under the window's section into it; false when
// one was there (the window keeps its default font otherwise).
bool textwin_read_font(TextWindow *w);
// Saves the window's font under its section.
void textwin_save_font(const TextWindow *w);
