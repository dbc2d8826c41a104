// What the two graph preferences sheets edit, without their windows: the
// copy taken when a sheet opens and put back when it is cancelled, the
// reading of the typed numbers (a value that does not parse or lies
// outside its range leaves the setting as it was), the scheme list of new
// graphs, and what OK writes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "kernel/graphics/translators/gr_prefs.h"

// The names of the colour mappings (GR_COLOR_MAPPINGS of them).
extern const char *const gr_color_mapping_names[GR_COLOR_MAPPINGS];

// Takes the copy from the settings in memory.
void gr_prefs_copy_take(gr_prefs_copy *c);
// Puts every value of the copy back.
void gr_prefs_copy_restore(const gr_prefs_copy &c);

// The scheme of new graphs, its text as kept (at most 128 bytes).
std::string gr_new_graph_scheme();
void gr_new_graph_scheme_set(const std::string &name);

// The typed numbers: true with the value set when the text is a number in
// range, false with the value untouched otherwise.
bool gr_prefs_magnification(const char *text, int32_t *value);   // 1 to 500
bool gr_prefs_resolution(const char *text, int32_t *value);      // 1 to 9999
// A margin or a size in inches: a decimal number or the kernel's
// hexadecimal form.
bool gr_prefs_inches(const char *text, double *value);
// "%.3f" of an inch value, as the sheets show it.
std::string gr_prefs_inches_text(double v);

// The scheme files of new graphs: file names and labels index for index
// (from the graph style system's catalogue). False, with both empty, when
// the catalogue cannot be listed. The command-line varlist is kept across
// the listing, which runs kernel code that reuses it.
bool gr_scheme_files(std::vector<std::string> *files, std::vector<std::string> *labels);
// The row of the current scheme among the files, 0 when it is not listed.
int gr_scheme_row(const std::vector<std::string> &files, const std::string &current);

// OK of the Graph Preferences dialog: "scheme", "printcolor", "copycolor",
// "autotabgraphs" and "emftype" written to section "set_w".
void gr_prefs_write_set_w();
// Marks every graph window's device for a full redraw and repaints it.
void gr_prefs_redraw_windows();
