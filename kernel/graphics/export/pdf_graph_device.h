// The PDF graph device: a replayed display list becomes the content of one
// page of a libharu document, drawn in device units under a scaling of the
// page. Text goes through the package's PDF document layer (its UTF-8
// CMaps, fallback fonts and emulated bold and italic): each run in its
// named or base font, characters the font lacks from the added fonts and,
// with autofont, from installed fonts that cover them. With korvafonts on,
// text is drawn as strokes of the package's stroke font.
#pragma once
#include <hpdf.h>

#include <cstdint>
#include <string>
#include <vector>

#include "kernel/docs/pdf/pdf_doc.h"
#include "kernel/graphics/device/line_stroker.h"

struct gr_device;

// A marker written once into a document as a form XObject: a circle's
// fill (when fill is set) and outline about the origin, of radii r0 and
// r1, drawn in the graphics state of the page that uses it.
struct pdf_marker_form {
    bool fill = false;
    float r0 = 0, r1 = 0;
    HPDF_Dict form = nullptr;
    std::string name;
};

struct pdf_device {
    gr_device *device = nullptr;
    PdfDocument *doc = nullptr;          // the document of the run (owned by the front end)
    HPDF_Page page = nullptr;
    double page_width = 6, page_height = 4;   // inches
    double xscale = 1, yscale = 1;
    double text_rgb[3] = {-1, -1, -1};
    double text_size = 0;
    int32_t text_angle = 0;
    uint8_t text_halign = 0, text_valign = 0;
    int32_t text_opacity = 100;
    double fill_rgb[3] = {-1, -1, -1};
    uint8_t fill_pattern = 9;
    int32_t fill_opacity = 100;
    double line_rgb[3] = {-1, -1, -1};
    double line_width = 0;               // points
    int32_t stroke_align = 1;
    int32_t dash[1 + 20] = {0};
    line_stroker stroker{};
    bool from_stroker = false;
    int32_t line_opacity = 100;
    uint8_t finished = 0;
    int32_t pens[10][4] = {};
    int32_t symmag_all = 100;
    int32_t symmag[7] = {100, 100, 100, 100, 100, 100, 100};   // O o S T d p x
    uint8_t usepens = 0;
    uint8_t korvafonts = 0;
    std::string fontdir, fontface, fontfacemono, fontfacesans, fontfaceserif, fontfacesymbol;
    double xsize = 6, ysize = 4;
    uint8_t usegphsize = 1;
    double lmargin = 1, tmargin = 1;
    int32_t mag = 100, xmag = 100, ymag = 100;
    uint8_t prlogo = 1, cmyk = 0;
    int32_t orientation = 0, pagesize = 0;
    double pageheight = 11, pagewidth = 8.5;
    std::string addfonts;
    uint8_t windowfont = 1, autofont = 1;
    uint8_t xsize_given = 0, ysize_given = 0;
    uint8_t fill_on = 0, path_mode = 0;
    // The open polygon's outline as moves (1) and lines (2), for the fill
    // and the aligned strokes.
    bool path_open = false;
    std::vector<int32_t> path;           // triples kind, x, y
    int32_t polyline_points = -1;
    double cur_xf = 0, cur_yf = 0;       // the current point before rounding
    HPDF_Font window_font = nullptr;
    int32_t window_style = 0;
    // The marker forms of the document marker_doc.
    HPDF_Doc marker_doc = nullptr;
    std::vector<pdf_marker_form> marker_forms;
};

extern pdf_device pdf_dev;

// Fills the record from the saved graph PDF settings and their scheme.
void pdf_device_setup();
// The device entry; true at the end of the drawing.
bool pdf_device_entry(void *ctx, gr_device *dev, int code);
// Closes an open text object of page and restores the graphics states a
// failed or hostile drawing left saved: libharu frees only the innermost
// state of a page with the document, the others would be lost.
void pdf_page_unwind(HPDF_Doc doc, HPDF_Page page);

// The standard-font index of a name and style flags (0x10 bold, 0x08
// italic), or -1: the aliases Arial, Courier, Courier New, Helvetica,
// Symbol, Times, Times New, Times New Roman, Times Roman, ZapfDingbats and
// the 14 standard names, without regard to case.
int pdf_base14_index(const std::string &name, int flags);
// The PDF name of standard font i (0-13).
const char *pdf_base14_name(int i);
