// The desktop's entries to the graph preferences its sheets edit.
#include "include/korva/host/graph_prefs.h"

#include "kernel/graphics/translators/gr_prefs.h"
#include "kernel/graphics/translators/gr_prefs_edit.h"
#include "kernel/interp/settings/startup_prefs.h"
#include "kernel/winhost/window/oldgprefs_cmd.h"

// Opens the kernel's live graph preferences to the sheets that edit them. The getters that return
// references lead straight to kernel globals, so an assignment through one takes effect in memory
// at once, while writing the settings and redrawing the windows are separate calls. A sheet that
// can be cancelled should call host_graph_prefs_take before its first edit and
// host_graph_prefs_restore to undo.
gr_screen_settings &host_graph_prefs_screen() { return gr_screen_prefs; }

gr_page_settings &host_graph_prefs_printer() { return gr_print_prefs; }

gr_wmf_settings &host_graph_prefs_clipboard() { return gr_wmf_prefs; }

// k indexes the scheme table directly and must lie inside it. The result is the table's own entry,
// so an edit changes the scheme itself.
gr_scheme &host_graph_prefs_scheme(int k) { return gr_schemes[k]; }

int32_t &host_graph_prefs_print_color() { return perm_settings.printcolor; }

int32_t &host_graph_prefs_copy_color() { return perm_settings.copycolor; }

int32_t &host_graph_prefs_emf_type() { return perm_settings.emftype; }

uint8_t &host_graph_prefs_autotab() { return perm_settings.autotabgraphs; }

// k must lie inside the name table. The text belongs to the kernel and is not for the caller to
// free.
const char *host_graph_prefs_color_mapping(int k) { return gr_color_mapping_names[k]; }

void host_graph_prefs_take(gr_prefs_copy *c) { gr_prefs_copy_take(c); }

void host_graph_prefs_restore(const gr_prefs_copy &c) { gr_prefs_copy_restore(c); }

std::string host_graph_prefs_new_scheme() { return gr_new_graph_scheme(); }

void host_graph_prefs_set_new_scheme(const std::string &name) { gr_new_graph_scheme_set(name); }

// This check and the two below report through their result whether the typed text was accepted, so
// value should be used only after true.
bool host_graph_prefs_magnification(const char *text, int32_t *value) { return gr_prefs_magnification(text, value); }

bool host_graph_prefs_resolution(const char *text, int32_t *value) { return gr_prefs_resolution(text, value); }

bool host_graph_prefs_inches(const char *text, double *value) { return gr_prefs_inches(text, value); }

std::string host_graph_prefs_inches_text(double v) { return gr_prefs_inches_text(v); }

bool host_graph_prefs_scheme_files(std::vector<std::string> *files, std::vector<std::string> *labels)
{
    return gr_scheme_files(files, labels);
}

// The row counts within the files list passed in, so use the same list, in the same order, that
// filled the control.
int host_graph_prefs_scheme_row(const std::vector<std::string> &files, const std::string &current)
{
    return gr_scheme_row(files, current);
}

void host_graph_prefs_write() { gr_prefs_write_set_w(); }

void host_graph_prefs_redraw() { gr_prefs_redraw_windows(); }

// A plain function pointer carries no data of its own, so show must find its window by itself. A
// later call replaces it.
void host_graph_prefs_set_old_sheet(void (*show)()) { gui_oldgprefs_sheet = show; }
