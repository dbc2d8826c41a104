// The about command, the Unicode data check, and digit grouping.
#pragma once
#include <string>

// What the About box shows, whose shape the desktop's door holds.
#include "include/korva/host/about.h"

// What identifies this program (shown by `about` and the About box): the
// product, its edition, release and revision, and the machine's physical
// memory in kilobytes (memory_known false when the system tells none).
about_info about_read();

// Points ICU at the "utilities" folder of the installation, once.
void icu_data_dir_init();
// The locale of the Unicode string functions from section "icu".
void icu_locale_init();
// True when ICU's common data opens (Debian builds carry it inside the library).
bool icu_data_check();
void icu_data_report(const char *dir, const char *file);
// Groups the integer text t (at least 80 bytes) with thousands separators,
// right-aligned in width w; unchanged when it does not fit.
char *num_commas(char *t, int w, bool decimal_comma);
