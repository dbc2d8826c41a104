// The printing translators: a KMCL file (kmcl2prn), a text log (log2prn),
// a text file (txt2prn) or a window (Viewer2prn, Results2prn) printed as
// PostScript pages on a letter page with the printer record's margins,
// font size and scheme, either into a file or, for the target __PRINT,
// to the default printer.
#pragma once

#include "kernel/graphics/translators/tr_settings.h"

int translate_text_prn(int fd, const char *target, int open_mode, const prn_settings *stored, int kind);
int translate_viewer_prn(const char *target, int open_mode, const prn_settings *stored, int kind);
int prn_options_parse(prn_settings *copy);
