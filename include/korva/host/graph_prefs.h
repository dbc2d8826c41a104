// The graph preferences the desktop's two graph preferences sheets edit:
// the colour schemes and the graph window's, the printer's and the
// clipboard's settings records in memory, the settings kept with them
// ("set_w"), the copy a sheet takes when it opens and puts back when it is
// cancelled, the reading of typed numbers, the schemes of new graphs, and
// what OK writes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr int GR_SCHEMES = 6;   // blackbg, whitebg, monochrome, custom1, custom2, custom3
constexpr int GR_PENS = 10;
constexpr int GR_SYMMAGS = 8;

struct gr_pen {
    int32_t red = 0, green = 0, blue = 0, thick = 0;
};

struct gr_scheme {
    int32_t kind = 0;
    gr_pen pens[GR_PENS];
    int32_t symmag[GR_SYMMAGS] = {100, 100, 100, 100, 100, 100, 100, 100};   // all, O, o, S, T, d, p, x
    uint8_t usepens = 1;
    std::string name;
};

struct gr_font_faces {
    std::string fontface, fontfacemono, fontfacesans, fontfaceserif, fontfacesymbol;
};

// The head of every print and export record; the printer record is the
// head alone.
struct gr_page_settings {
    int32_t scheme = 2;
    double xsize = 6.0, ysize = 4.0;
    uint8_t usegphsize = 1;
    double tmargin = 1.0, lmargin = 1.0;
    int32_t mag = 100, xmag = 100, ymag = 100;
    uint8_t prlogo = 1;
    uint8_t preview = 0;
    uint8_t korvafonts = 0;
};

struct gr_screen_settings {
    int32_t scheme = 0;
    double xsize = 6.0, ysize = 4.0;
    uint8_t usegphsize = 1;
    uint8_t dithick = 0;
    uint8_t korvafonts = 0;
    gr_font_faces faces;
};

struct gr_wmf_settings {
    int32_t scheme = 2;
    double xsize = 6.0, ysize = 4.0;
    int32_t resx = 300, resy = 300;
    uint8_t copyasemf = 1;
    uint8_t usegphsize = 1;
    int32_t mag = 100, xmag = 100, ymag = 100;
    uint8_t korvafonts = 0;
};

// The colour mappings of printing and copying, shown as they stand.
constexpr int GR_COLOR_MAPPINGS = 5;

// Everything a sheet can change, as it was when the sheet opened.
struct gr_prefs_copy {
    std::string scheme;   // scheme of new graphs
    int32_t printcolor = 0, copycolor = 0;
    int32_t emftype = 2;   // the metafile kind, written with the rest on OK
    uint8_t autotabgraphs = 0;
    uint8_t copyasemf = 1;
    gr_screen_settings screen;
    gr_page_settings printer;
    gr_wmf_settings clipboard;
    gr_scheme schemes[GR_SCHEMES];
};

// The settings records in memory, for the sheets to change: the graph
// window's, the printer's, the clipboard's, and scheme k (0 to
// GR_SCHEMES - 1).
gr_screen_settings &host_graph_prefs_screen();
gr_page_settings &host_graph_prefs_printer();
gr_wmf_settings &host_graph_prefs_clipboard();
gr_scheme &host_graph_prefs_scheme(int k);
// The settings of "set_w" kept with them: the colour mappings of printing
// and copying (0 to GR_COLOR_MAPPINGS - 1), the metafile kind (0 or 2), and
// whether new graphs open as tabs.
int32_t &host_graph_prefs_print_color();
int32_t &host_graph_prefs_copy_color();
int32_t &host_graph_prefs_emf_type();
uint8_t &host_graph_prefs_autotab();
// The name of colour mapping k.
const char *host_graph_prefs_color_mapping(int k);

// Takes the copy from the settings in memory; puts every value back.
void host_graph_prefs_take(gr_prefs_copy *c);
void host_graph_prefs_restore(const gr_prefs_copy &c);
// The scheme of new graphs, its text as kept (at most 128 bytes).
std::string host_graph_prefs_new_scheme();
void host_graph_prefs_set_new_scheme(const std::string &name);
// The typed numbers: true with the value set when the text is a number in
// range, false with the value untouched otherwise: a magnification (1 to
// 500), a resolution (1 to 9999), a margin or a size in inches (a decimal
// number or the kernel's hexadecimal form).
bool host_graph_prefs_magnification(const char *text, int32_t *value);
bool host_graph_prefs_resolution(const char *text, int32_t *value);
bool host_graph_prefs_inches(const char *text, double *value);
// An inch value as the sheets show it.
std::string host_graph_prefs_inches_text(double v);
// The scheme files of new graphs: file names and labels index for index.
// False, with both empty, when the catalogue cannot be listed.
bool host_graph_prefs_scheme_files(std::vector<std::string> *files, std::vector<std::string> *labels);
// The row of the current scheme among the files, 0 when it is not listed.
int host_graph_prefs_scheme_row(const std::vector<std::string> &files, const std::string &current);
// OK of the Graph Preferences dialog: "scheme", "printcolor", "copycolor",
// "autotabgraphs" and "emftype" written to section "set_w".
void host_graph_prefs_write();
// Marks every graph window's device for a full redraw and repaints it.
void host_graph_prefs_redraw();
// The oldgprefs command's sheet, installed once by the desktop.
void host_graph_prefs_set_old_sheet(void (*show)());
