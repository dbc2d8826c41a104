// The graph colour schemes and the settings records that say how a graph
// is laid out for each destination (graph window, printer, metafiles,
// PostScript, EPS, PDF, SVG), with their defaults and their sections in
// the settings file.
#pragma once
#include <cstdint>
#include <string>

// The schemes and the records of the graph window, the printer and the
// clipboard are the door's types: the desktop's sheets edit them.
#include "include/korva/host/graph_prefs.h"

extern gr_scheme gr_schemes[GR_SCHEMES];

// A device's pens and marker magnifications from scheme sc: the ten pens
// (red, green, blue, thickness; 0 the background), the overall
// magnification, and the seven kinds (O o S T d p x) each as the product of
// its own and the overall one, rounded half up.
void gr_scheme_pens(const gr_scheme &sc, int32_t pens[GR_PENS][4], int32_t *symmag_all, int32_t symmag[7]);

// A magnification taken of another, R(a * b / 100): the nearest integer,
// halves upward. Worked in 64 bits (2ab/100 is ab/50 under truncation), so
// no pair of 32-bit values wraps; a product beyond 32 bits is held at the
// nearest 32-bit value.
inline int32_t gr_mag_product(int64_t a, int64_t b)
{
    const int64_t r = (a * b / 50 + 1) / 2;
    return r > INT32_MAX ? INT32_MAX : r < INT32_MIN ? INT32_MIN : static_cast<int32_t>(r);
}

// The gprefs word of a scheme code ("blackbg" ... "custom3"), null outside
// 0-5.
const char *gr_scheme_word(int32_t code);

struct gr_ps_settings {
    gr_page_settings head;
    int32_t orientation = 0;
    int32_t pagesize = 0;
    double pageheight = 11.0, pagewidth = 8.5;
    uint8_t prcmyk = 0;
    std::string fontdir;
    gr_font_faces faces;
    std::string addfonts;
    uint8_t windowfont = 1, autofont = 1;
};

struct gr_svg_settings {
    int32_t scheme = 2;
    double xsize = 6.0, ysize = 4.0;
    uint8_t usegphsize = 1;
    uint8_t ignorefont = 0, bgfill = 1, scalestrokewidth = 0, baselineshift = 0, nbsp = 1, clipstroke = 1;
    gr_font_faces faces;
};

extern gr_screen_settings gr_screen_prefs;
extern gr_page_settings gr_print_prefs;
extern gr_wmf_settings gr_wmf_prefs;
extern gr_ps_settings gr_ps_prefs, gr_eps_prefs, gr_pdf_prefs;
extern gr_svg_settings gr_svg_prefs;

// Defaults.
void gr_scheme_defaults(gr_scheme *s);
void gr_screen_defaults();
void gr_print_defaults();
void gr_wmf_defaults();
void gr_export_defaults(gr_ps_settings *r);
void gr_export_defaults_eps();
void gr_export_defaults_svg();

// Load and save of one custom scheme (kinds 3-5) in gschemecustom_1..3.
void gr_scheme_load(gr_scheme *s);
void gr_scheme_save(const gr_scheme *s);

// Every graph record and scheme: defaults, load and save in the store's
// order.
void gr_prefs_defaults();
void gr_prefs_load();
void gr_prefs_save();
