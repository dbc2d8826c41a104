// The printing translators: a KMCL file (kmcl2prn), a text log (log2prn),
// a text file (txt2prn) or a window (Viewer2prn, Results2prn) printed as
// PostScript pages on a letter page with the printer record's margins,
// font size and scheme, either into a file or, for the target __PRINT,
// to the default printer. A host with text windows prints the windows and,
// for __PRINT, the files itself (tr_windows.h).
#pragma once

#include "kernel/graphics/translators/tr_settings.h"

int translate_text_prn(int fd, const char *target, int open_mode, const prn_settings *stored, int kind);
// A window (null or without a window: none) printed by the host.
struct tr_window;
int translate_viewer_prn(const tr_window *window, const char *target, int open_mode, const prn_settings *stored,
                         int kind);
int prn_options_parse(prn_settings *copy);
