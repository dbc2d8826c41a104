// The PDF graph device: page set-up, style commits, lines and dashes,
// curves, rectangles, ellipses, markers, polygons with aligned strokes,
// serset polylines, pie slices, plain and KMCL text, and the serset kinds.
#include "kernel/graphics/export/pdf_graph_device.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <hpdf_doc.h>
#include <hpdf_objects.h>
#include <hpdf_pages.h>
#include <hpdf_streams.h>

#include "kernel/expr/funcs/math_elem.h"
#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/device/gr_map.h"
#include "kernel/graphics/device/gr_serset_draw.h"
#include "kernel/graphics/export/gr_serset_walk.h"
#include "kernel/graphics/device/stroke_font.h"
#include "kernel/graphics/dlist/dl_replay.h"
#include "kernel/graphics/export/pdf_font_table.h"
#include "kernel/graphics/export/pdf_pattern.h"
#include "kernel/graphics/screen/scr_device.h"
#include "kernel/graphics/serset/serset_store.h"
#include "kernel/graphics/translators/gr_prefs.h"
#include "kernel/interp/settings/startup_prefs.h"
#include "kernel/output/kmcl/kmcl_capture.h"
#include "kernel/output/kmcl/kmcl_chars.h"
#include "kernel/output/kmcl/kmcl_stream.h"
#include "kernel/output/text/numfmt.h"
#include "kernel/programs/cls/cls_ref.h"

// pdf_device_setup fills this object from the preferences. The drawing code below doesn't name it:
// each callback gets its pdf_device through the context pointer.
pdf_device pdf_dev;

namespace {

constexpr double PDF_PI = 3.14159265358979323846;

// Halves go up, towards plus infinity: 2.5 gives 3 and -2.5 gives -2, where std::round would give
// -3. Neighbouring shapes therefore round the same way on both sides of zero.
double rnd(double v) { return std::floor(v + 0.5); }
// libharu takes single-precision numbers, so the arithmetic stays in double and is narrowed here
// at the call.
HPDF_REAL R(double v) { return static_cast<HPDF_REAL>(v); }

// The order matters: pdf_base14_index returns positions in this table, and its alias rows hold
// them as numbers. Courier starts at 0, Helvetica at 4 and Times at 9, each in the order regular,
// bold, italic, bold italic. Moving an entry means changing those rows and the 4 that
// pdf_base_font uses as its default.
const char *const BASE14[14] = {"Courier",        "Courier-Bold",   "Courier-Oblique",  "Courier-BoldOblique",
                                "Helvetica",      "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique",
                                "Symbol",         "Times-Roman",    "Times-Bold",       "Times-Italic",
                                "Times-BoldItalic", "ZapfDingbats"};

bool same_ci(const std::string &a, const char *b)
{
    // Different lengths are turned away first, so the loop can index both strings up to n. The
    // casts to unsigned char are needed because std::tolower is undefined for negative values,
    // which a plain char above 127 may be.
    const size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

// ---- colours, widths, opacities ----

void pdf_colour(const pdf_device *d, const gr_device *dev, const int32_t in[3], double out[3])
{
    // The colour is worked on in a copy, because gr_color_for_mode changes the components through
    // pointers and the caller's attributes have to stay as they are.
    int32_t c[3];
    if (dev->st.usepens) {
        // In pen mode the colour comes from the scheme's pen table and skips the colour-mode
        // conversion. A pen number outside 0 to 9 takes the nearest end of the table.
        const int p = std::clamp(dev->st.pen, 0, 9);
        for (int i = 0; i < 3; ++i) c[i] = d->pens[p][i];
    } else {
        for (int i = 0; i < 3; ++i) c[i] = in[i];
        gr_color_for_mode(dev, &c[0], &c[1], &c[2], perm_settings.printcolor);
    }
    // Components of 0 to 255 become the 0 to 1 that libharu expects: 51 gives 0.2.
    for (int i = 0; i < 3; ++i) out[i] = c[i] / 255.0;
}

double pdf_width_points(const pdf_device *d, const gr_device *dev)
{
    // The result is in points. With pens, the fourth entry of the pen is a thickness: 1 gives 0.1
    // point, and every step above it adds 0.05, so 3 gives 0.2.
    if (dev->st.usepens) {
        const int p = std::clamp(dev->st.pen, 0, 9);
        return (d->pens[p][3] - 1) * 0.05 + 0.1;
    }
    // The width is taken in device units and turned into points through the height of the graph. A
    // width of 10 with a ysize of 4 inches and a y_extent of 4000 gives 10 * 72 * 4 / 4000 = 0.72
    // point.
    double w = dev->st.y_extent > 0 && d->page_height > 0
                   ? dev->st.line.linewidth * 72 * dev->st.ysize / dev->st.y_extent
                   : dev->st.line.linewidth;
    // Thin lines are raised to 0.12 point, but exactly 0 is kept, because pdf_line_style tells an
    // invisible line by it.
    if (w != 0 && w < 0.12) w = 0.12;
    return w;
}

// w: the line width in device units.
double pdf_w(const pdf_device *d) { return d->line_width / d->yscale; }

void pdf_alpha_state(pdf_device *d, bool fill, bool stroke)
{
    // The state made here stays in force on the page until a restore, so callers save the graphics
    // state first. A component whose flag is false isn't put into the new state and keeps the
    // value the page has.
    HPDF_ExtGState gs = HPDF_CreateExtGState(d->doc->hdoc);
    if (!gs) return;
    if (fill) HPDF_ExtGState_SetAlphaFill(gs, R(d->fill_opacity / 100.0));
    if (stroke) HPDF_ExtGState_SetAlphaStroke(gs, R(d->line_opacity / 100.0));
    HPDF_Page_SetExtGState(d->page, gs);
}

// Saves the graphics state of the page. libharu's save on a document with
// an error pending makes the new state and then drops it unlinked, so the
// error (already recorded: the export fails) is cleared first.
void pdf_gsave(pdf_device *d)
{
    HPDF_ResetError(d->doc->hdoc);
    HPDF_Page_GSave(d->page);
}

// Stroke-only set-up; true when a GRestore is owed.
bool pdf_stroke_setup(pdf_device *d)
{
    // A save is made just when an opacity has to be undone afterwards. At full opacity the stroke
    // colour simply stays on the page, which does no harm because each later shape sets its own.
    bool saved = false;
    if (d->line_opacity != 100) {
        pdf_gsave(d);
        pdf_alpha_state(d, false, true);
        saved = true;
    }
    HPDF_Page_SetRGBStroke(d->page, R(d->line_rgb[0]), R(d->line_rgb[1]), R(d->line_rgb[2]));
    return saved;
}

void pdf_restore(pdf_device *d, bool saved)
{
    // This pairs with the flag returned by pdf_stroke_setup or pdf_fill_setup. It must run after
    // the path has been painted, since a graphics state can't be restored in the middle of a path.
    if (saved) HPDF_Page_GRestore(d->page);
}

// The fill: the selected hatch pattern in the fill colour (rectangles and
// polygons), else the solid fill colour.
void pdf_fill_colour(pdf_device *d, bool solid)
{
    // Numbers up to 8 select a hatch pattern. Higher ones, such as 9 and 100, go on to the solid
    // colour, and so does a pattern that can't be set, so the shape still gets painted.
    if (!solid && d->fill_pattern <= 8) {
        const double r = d->fill_rgb[0], g = d->fill_rgb[1], b = d->fill_rgb[2];
        if (d->cmyk) {
            // The share of black is what the three complements have in common, and it is taken out
            // of each. A grey of 0.25 gives k = 0.75 and no other ink; the colour (1, 0.5, 0)
            // gives k = 0 and inks of 0, 0.5 and 1.
            const double k = std::min({1 - r, 1 - g, 1 - b});
            const double c[4] = {1 - r - k, 1 - g - k, 1 - b - k, k};
            if (pdf_page_set_pattern_fill(d->doc->hdoc, d->page, d->fill_pattern, true, c)) return;
        } else {
            const double c[3] = {r, g, b};
            if (pdf_page_set_pattern_fill(d->doc->hdoc, d->page, d->fill_pattern, false, c)) return;
        }
    }
    HPDF_Page_SetRGBFill(d->page, R(d->fill_rgb[0]), R(d->fill_rgb[1]), R(d->fill_rgb[2]));
}

// Fill-and-stroke set-up; true when a GRestore is owed.
bool pdf_fill_setup(pdf_device *d, bool solid)
{
    // The save comes before the colours, so the restore undoes colours and opacity together. The
    // fill opacity is passed on just when the shape is really filled.
    bool saved = false;
    if (d->line_opacity != 100 || d->fill_opacity != 100) {
        pdf_gsave(d);
        pdf_alpha_state(d, d->fill_on && d->fill_opacity != 100, d->line_opacity != 100);
        saved = true;
    }
    if (d->fill_on) pdf_fill_colour(d, solid);
    HPDF_Page_SetRGBStroke(d->page, R(d->line_rgb[0]), R(d->line_rgb[1]), R(d->line_rgb[2]));
    return saved;
}

void pdf_set_current(pdf_device *d, double x, double y)
{
    // The current point is kept twice. The shared device state gets whole numbers, cut towards
    // zero (10.7 becomes 10), while cur_xf and cur_yf keep the fraction, so that a chain of dash
    // pieces continues exactly where the last one ended.
    d->device->pend.cur_x = static_cast<int32_t>(x);
    d->device->pend.cur_y = static_cast<int32_t>(y);
    d->cur_xf = x;
    d->cur_yf = y;
}

// ---- style commits ----

void pdf_line_style(pdf_device *d, gr_device *dev)
{
    // This commit copies the line attributes into the device, where the shapes read them when they
    // are drawn. The width is kept in points and converted to device units wherever it is used.
    double rgb[3];
    pdf_colour(d, dev, dev->st.line.linergb, rgb);
    const double w = pdf_width_points(d, dev);
    d->stroke_align = dev->st.line.alignstroke;
    // The first entry of the dash array decides between dashed and solid: pdf_dashed tests it for
    // being above 0.
    std::memcpy(d->dash, dev->st.line.linedash, sizeof d->dash);
    // The operator is written just when the width changes. That works because pdf_page_begin
    // writes line_width to each new page, so the cached value and the page agree.
    if (w != d->line_width) {
        d->line_width = w;
        // The page's matrix scales by yscale, so a width in points is divided by it: 0.72 point at
        // a yscale of 0.072 is written as 10 units.
        if (d->page) HPDF_Page_SetLineWidth(d->page, R(w / d->yscale));
    }
    for (int i = 0; i < 3; ++i) d->line_rgb[i] = rgb[i];
    // A line of width 0 is drawn fully transparent, not as a hairline.
    d->line_opacity = w != 0 ? dev->st.line.lineopacity : 0;
}

void pdf_fill_style(pdf_device *d, gr_device *dev)
{
    const gr_shade_attrs &sa = dev->st.shade;
    const int p = sa.shadepattern;
    d->fill_pattern = sa.shadepattern;
    // k scales the ink of the fill. Pattern 100 sets it to 0, which turns every component into 1
    // and so gives an opaque white fill, while 99 switches filling off. A number that matches none
    // of the cases leaves fill_on as it was.
    double k = 1;
    if ((p >= 0 && p <= 8) || p == 9) d->fill_on = 1;
    else if (p == 99) d->fill_on = 0;
    else if (p == 100) {
        d->fill_on = 1;
        k = 0;
    }
    double c[3];
    pdf_colour(d, dev, sa.shadergb, c);
    // The level mixes the colour with white. A component of 0.2 at level 50 becomes 1 - 0.8 * 50 /
    // 100 = 0.6; level 100 keeps the colour and level 0 gives white.
    for (int i = 0; i < 3; ++i) d->fill_rgb[i] = 1 - (1 - c[i]) * k * sa.shadelevel / 100;
    d->fill_opacity = sa.shadeopacity;
    // The hatch pattern is handed to the page when the style is set; pdf_fill_colour selects it
    // later, when a shape is drawn.
    if (p >= 0 && p <= 8 && d->page) pdf_page_add_pattern(d->doc->hdoc, d->page, p, d->cmyk != 0);
}

void pdf_text_style(pdf_device *d, gr_device *dev)
{
    const gr_text_attrs &ta = dev->st.text;
    pdf_colour(d, dev, ta.textrgb, d->text_rgb);
    // With korvafonts on, text is drawn as strokes, so the size, angle and alignment go to the
    // shared text code and the device's own text fields keep their values.
    if (d->korvafonts) {
        gr_text_size_device(dev, ta.textsize, ta.textangle, ta.texthalign, ta.textvalign);
        return;
    }
    d->text_size = ta.textsize;
    // The angle arrives in tenths of a degree and is cut to whole degrees within one turn: 455
    // gives 45 and 3700 gives 10.
    d->text_angle = (ta.textangle / 10) % 360;
    d->text_halign = ta.texthalign;
    d->text_valign = ta.textvalign;
    d->text_opacity = ta.textopacity;
}

// ---- page ----

void pdf_window_font_load(pdf_device *d)
{
    // Both fields are cleared before the early returns, so a page without a window font doesn't go
    // on using the font of an earlier page or document.
    d->window_font = nullptr;
    d->window_style = 0;
    if (!d->windowfont) return;
    const std::string &face = gr_screen_prefs.faces.fontface;
    if (face.empty()) return;
    d->window_font = pdf_font_load_face(d->doc, face, 0, d->autofont != 0);
    // The style is read from the face name, with case significant. Bit 1 stands for bold and bit 2
    // for italic, so "Arial Bold Italic" gives 3. pdf_runs_draw tests these bits for runs that are
    // not marked as just bold or just italic.
    const bool b = face.find("Bold") != std::string::npos || face.find("Demibold") != std::string::npos;
    const bool i = face.find("Italic") != std::string::npos || face.find("Oblique") != std::string::npos;
    d->window_style = b && i ? 3 : b ? 1 : i ? 2 : 0;
}

void pdf_page_begin(pdf_device *d, gr_device *dev)
{
    const gr_state &st = dev->st;
    d->path_mode = 0;
    // A component of -1 lies outside the range libharu accepts and equals no committed colour. The
    // line, fill and text styles must therefore be committed again before the first shape of a new
    // page.
    for (int i = 0; i < 3; ++i) d->text_rgb[i] = d->fill_rgb[i] = d->line_rgb[i] = -1;
    d->text_opacity = d->line_opacity = d->fill_opacity = 100;
    // Sizes are in inches: the graph's own size with usegphsize, otherwise that of the device
    // settings.
    double W = d->usegphsize ? st.xsize : d->xsize, H = d->usegphsize ? st.ysize : d->ysize;
    d->usepens = st.usepens;
    d->line_width = pdf_width_points(d, dev);
    d->stroke_align = st.line.alignstroke;
    // When one side alone was given, the other follows from the shape of the graph. A graph of 5.5
    // by 4 inches with a given width of 11 gets a height of 4 * 11 / 5.5 = 8.
    if (d->xsize_given && !d->ysize_given && st.xsize > 0) H = st.ysize * W / st.xsize;
    if (d->ysize_given && !d->xsize_given && st.ysize > 0) W = st.xsize * H / st.ysize;
    // Extents below 1 count as 1, so the scales below don't divide by zero.
    const double width = std::max(1, st.x_extent), height = std::max(1, st.y_extent);
    // The scales turn device units into points, with the magnifications applied as percentages. A
    // width of 5.5 inches over an extent of 5500 units gives 396 / 5500 = 0.072 at 100 percent.
    d->xscale = W * 72 / width * d->mag / 100.0 * d->xmag / 100.0;
    d->yscale = H * 72 / height * d->mag / 100.0 * d->ymag / 100.0;
    // With both sides given, the vertical scale is the horizontal one times the ratio of the two
    // stretches. A graph of 5.5 by 4 inches drawn at 11 by 4 has the ratio (4 / 4) / (11 / 5.5) =
    // 0.5.
    if (d->xsize_given && d->ysize_given && st.xsize > 0 && st.ysize > 0)
        d->yscale = (H / st.ysize) / (W / st.xsize) * d->xscale;
    // Written as a negation, the test also catches a NaN. Widths, text sizes and the page
    // rectangle are later divided by these scales, so neither may be zero.
    if (!(d->yscale > 0)) d->yscale = 1;
    if (!(d->xscale > 0)) d->xscale = 1;
    d->page_width = W;
    d->page_height = H;
    // A new page leaves the document's list: the states the last one left
    // saved are restored now.
    if (d->page) pdf_page_unwind(d->doc->hdoc, d->page);
    HPDF_Page page = HPDF_AddPage(d->doc->hdoc);
    d->page = page;
    // Without a page the shape functions still move the current point but write nothing, as each
    // of them tests d->page.
    if (!page) return;
    // The text functions are given the document and no page, so the document's page list, page
    // number and size are set to the new page here.
    d->doc->pages.assign(1, page);
    d->doc->cur_page = 1;
    d->doc->page_count = 1;
    HPDF_Page_SetWidth(page, R(W * 72));
    HPDF_Page_SetHeight(page, R(H * 72));
    d->doc->page_width = W * 72;
    d->doc->page_height = H * 72;
    // The rotation is a property of the page for the viewer; the coordinates of the drawing stay
    // the same.
    if (d->orientation == 1) HPDF_Page_SetRotate(page, 90);
    int32_t bg[3];
    if (st.usepens) {
        for (int i = 0; i < 3; ++i) bg[i] = d->pens[0][i];
    } else {
        bg[0] = st.bg_red;
        bg[1] = st.bg_green;
        bg[2] = st.bg_blue;
        gr_color_for_mode(dev, &bg[0], &bg[1], &bg[2], perm_settings.printcolor);
    }
    // The background is painted in points over the whole page, before the scaling matrix below is
    // added. Painted after it, the rectangle would be scaled a second time.
    HPDF_Page_SetRGBFill(page, R(bg[0] / 255.0), R(bg[1] / 255.0), R(bg[2] / 255.0));
    HPDF_Page_SetRGBStroke(page, R(bg[0] / 255.0), R(bg[1] / 255.0), R(bg[2] / 255.0));
    HPDF_Page_Rectangle(page, 0, 0, HPDF_Page_GetWidth(page), HPDF_Page_GetHeight(page));
    HPDF_Page_FillStroke(page);
    // From here on coordinates on the page are device units, with y pointing up. Line widths are
    // scaled as well, which is why they are written divided by yscale.
    HPDF_Page_Concat(page, R(d->xscale), 0, 0, R(d->yscale), 0, 0);
    HPDF_Page_SetLineWidth(page, R(d->line_width / d->yscale));
    pdf_window_font_load(d);
}

void pdf_drawing_end(pdf_device *d)
{
    // A path that the drawing left unfinished is dropped. Setting finished keeps the end callback
    // from repeating this after a close; graphics states still saved are left to pdf_page_unwind.
    d->path_mode = 0;
    d->path.clear();
    d->path_open = false;
    d->finished = 1;
}

// ---- moves and lines ----

bool pdf_dashed(const pdf_device *d) { return d->dash[0] > 0; }

void pdf_move_plain(pdf_device *d, double x, double y);
void pdf_lineto_plain(pdf_device *d, double x, double y);

// The dash stroker sends its pieces back through these three callbacks. They call the plain
// functions, since pdf_moveto and pdf_lineto would hand each piece to the stroker again without
// end.
void pdf_stroke_move(void *ctx, double x, double y) { pdf_move_plain(static_cast<pdf_device *>(ctx), x, y); }
void pdf_stroke_line(void *ctx, double x, double y) { pdf_lineto_plain(static_cast<pdf_device *>(ctx), x, y); }
void pdf_stroke_seg(void *ctx, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    auto *d = static_cast<pdf_device *>(ctx);
    pdf_move_plain(d, x1, y1);
    pdf_lineto_plain(d, x2, y2);
}

void pdf_stroker_init(pdf_device *d)
{
    // Setting up the stroker starts the dash pattern afresh. pdf_moveto and pdf_line do it for
    // each new start, but pdf_lineto doesn't, so the dashes run on across the corners of a
    // polyline.
    const gr_state &st = d->device->st;
    const double m = std::max(st.x_extent, st.y_extent);
    axis_scale_init(&d->stroker, d->dash, 0, m, m);
    d->stroker.move_cb = pdf_stroke_move;
    d->stroker.line_cb = pdf_stroke_line;
    d->stroker.seg_cb = pdf_stroke_seg;
    d->stroker.ctx = d;
}

void pdf_record(pdf_device *d, int kind, double x, double y)
{
    // The path is a flat list of triples: the kind (1 a move, 2 a line) and the rounded x and y.
    // Nothing is recorded outside a polygon.
    if (!d->path_open) return;
    d->path.push_back(kind);
    d->path.push_back(static_cast<int32_t>(rnd(x)));
    d->path.push_back(static_cast<int32_t>(rnd(y)));
}

// A move (dash pieces included): in path mode it starts a subpath.
void pdf_move_plain(pdf_device *d, double x, double y)
{
    pdf_set_current(d, x, y);
    // Outside path mode a move just updates the current point, because pdf_lineto_plain writes its
    // own MoveTo for every line.
    if (!d->path_mode || !d->page) return;
    HPDF_Page_MoveTo(d->page, R(rnd(x)), R(rnd(y)));
    pdf_record(d, 1, x, y);
    // pdf_polyline_begin sets the counter to -1, so the first move brings it to 0 and the first
    // line to 1. pdf_polyline_end tells from it whether there is anything to stroke.
    ++d->polyline_points;
}

void pdf_lineto_plain(pdf_device *d, double x, double y)
{
    // The old point is read before pdf_set_current overwrites it; it is the start of this line.
    const double px = d->cur_xf, py = d->cur_yf;
    pdf_set_current(d, x, y);
    if (!d->page) return;
    if (d->path_mode) {
        HPDF_Page_LineTo(d->page, R(x), R(y));
        pdf_record(d, 2, x, y);
        ++d->polyline_points;
        return;
    }
    // Outside path mode each line is a path of its own. Round caps hide the gaps where successive
    // lines meet, and the cap then goes back to butt, which the other shapes count on.
    const bool saved = pdf_stroke_setup(d);
    HPDF_Page_SetLineCap(d->page, HPDF_ROUND_END);
    HPDF_Page_MoveTo(d->page, R(rnd(px)), R(rnd(py)));
    HPDF_Page_LineTo(d->page, R(x), R(y));
    HPDF_Page_Stroke(d->page);
    HPDF_Page_SetLineCap(d->page, HPDF_BUTT_END);
    pdf_restore(d, saved);
}

// A dashed outline inside a polygon: the dashes are stroked apart while
// the outline itself is recorded for the fill.
bool pdf_dash_in_polygon(const pdf_device *d) { return pdf_dashed(d) && d->path_open; }

void pdf_moveto(pdf_device *d, double x, double y)
{
    if (pdf_dashed(d)) {
        if (pdf_dash_in_polygon(d)) pdf_record(d, 1, x, y);
        // Path mode is switched off while the stroker runs, so the dashes it produces are stroked
        // at once instead of joining the polygon's path. The mode is put back afterwards for the
        // polygon or polyline in progress.
        const uint8_t mode = d->path_mode;
        d->path_mode = 0;
        pdf_set_current(d, x, y);
        pdf_stroker_init(d);
        // The first call after the set-up gives the stroker its starting point. Note the order of
        // the arguments: y comes before x.
        dash_lineto(&d->stroker, y, x);
        d->path_mode = mode;
        // The callbacks move the current point to the ends of dashes, so it is set back to the
        // point asked for.
        pdf_set_current(d, x, y);
        return;
    }
    pdf_move_plain(d, x, y);
}

void pdf_lineto(pdf_device *d, double x, double y)
{
    if (pdf_dashed(d)) {
        if (pdf_dash_in_polygon(d)) pdf_record(d, 2, x, y);
        const uint8_t mode = d->path_mode;
        d->path_mode = 0;
        // The stroker isn't set up again here and carries the phase of the pattern over from the
        // last segment. A pdf_moveto must therefore have come first.
        dash_lineto(&d->stroker, y, x);
        d->path_mode = mode;
        pdf_set_current(d, x, y);
        return;
    }
    pdf_lineto_plain(d, x, y);
}

void pdf_line(pdf_device *d, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    if (pdf_dashed(d)) {
        pdf_stroker_init(d);
        // A line of its own restarts the pattern: the first dash_lineto gives the start, the
        // second draws the dashes to the end.
        pdf_set_current(d, x1, y1);
        dash_lineto(&d->stroker, y1, x1);
        dash_lineto(&d->stroker, y2, x2);
        pdf_set_current(d, x2, y2);
        return;
    }
    if (d->page) {
        const bool saved = pdf_stroke_setup(d);
        HPDF_Page_MoveTo(d->page, R(x1), R(y1));
        HPDF_Page_LineTo(d->page, R(x2), R(y2));
        HPDF_Page_Stroke(d->page);
        pdf_restore(d, saved);
    }
    pdf_set_current(d, x2, y2);
}

void pdf_curve(pdf_device *d, const int32_t p[8], bool from_current)
{
    if (d->page) {
        // Within a path the curve is added to it and is painted when the path ends. Otherwise it
        // is stroked alone, starting at the current point or, without from_current, at the first
        // pair of p.
        if (from_current && d->path_mode) {
            HPDF_Page_CurveTo(d->page, R(p[2]), R(p[3]), R(p[4]), R(p[5]), R(p[6]), R(p[7]));
        } else {
            const bool saved = pdf_stroke_setup(d);
            if (from_current)
                HPDF_Page_MoveTo(d->page, R(rnd(d->cur_xf)), R(rnd(d->cur_yf)));
            else
                HPDF_Page_MoveTo(d->page, R(p[0]), R(p[1]));
            HPDF_Page_CurveTo(d->page, R(p[2]), R(p[3]), R(p[4]), R(p[5]), R(p[6]), R(p[7]));
            HPDF_Page_Stroke(d->page);
            pdf_restore(d, saved);
        }
    }
    // The end of the curve becomes the current point even when there is no page, so that later
    // relative drawing agrees with the other devices' state.
    pdf_set_current(d, p[6], p[7]);
}

// ---- shapes ----

void pdf_rect(pdf_device *d, double x1, double y1, double x2, double y2)
{
    pdf_set_current(d, x2, y2);
    if (!d->page) return;
    const bool saved = pdf_fill_setup(d, false);
    // The corners may come in any order; they are sorted so that width and height are not
    // negative.
    const double x0 = std::min(x1, x2), y0 = std::min(y1, y2), xe = std::max(x1, x2), ye = std::max(y1, y2);
    if (d->fill_on) {
        HPDF_Page_Rectangle(d->page, R(x0), R(y0), R(xe - x0), R(ye - y0));
        HPDF_Page_Fill(d->page);
    }
    const double w = pdf_w(d);
    // f is how much the outline shrinks. For a width of 4 and a side from 0 to 100, alignment 0
    // draws it from 2 to 98, so the ink stays within 0 to 100. Alignment 1 centres it on the edge,
    // and the others draw it from -2 to 102, with the ink outside.
    const double f = d->stroke_align == 1 ? 0 : d->stroke_align == 0 ? w : -w;
    HPDF_Page_Rectangle(d->page, R(x0 + f / 2), R(y0 + f / 2), R((xe - x0) - f), R((ye - y0) - f));
    HPDF_Page_Stroke(d->page);
    pdf_restore(d, saved);
}

double pdf_d(const pdf_device *d)
{
    // The change of radius that puts an outline inside (minus half the width), on (0) or outside
    // (plus half the width) the edge. It serves ellipses, circles, diamonds and whole pies.
    const double w = pdf_w(d);
    return d->stroke_align == 1 ? 0 : d->stroke_align == 0 ? -w / 2 : w / 2;
}

void pdf_oval(pdf_device *d, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    pdf_set_current(d, x2, y2);
    if (!d->page) return;
    // The radii are whole numbers, so an odd extent loses a unit: a box from 0 to 101 gives a
    // radius of 50 and reaches from 0 to 100.
    const int32_t rx = (std::max(x1, x2) - std::min(x1, x2)) / 2, ry = (std::max(y1, y2) - std::min(y1, y2)) / 2;
    const double cx = std::min(x1, x2) + rx, cy = std::min(y1, y2) + ry;
    const bool saved = pdf_fill_setup(d, true);
    if (d->fill_on) {
        HPDF_Page_Ellipse(d->page, R(cx), R(cy), R(rx), R(ry));
        HPDF_Page_Fill(d->page);
    }
    const double dd = pdf_d(d);
    // An inside outline wider than the shape would give a negative radius, so it stops at 0.
    HPDF_Page_Ellipse(d->page, R(cx), R(cy), R(std::max(0.0, rx + dd)), R(std::max(0.0, ry + dd)));
    HPDF_Page_Stroke(d->page);
    pdf_restore(d, saved);
}

// The page's resource dictionary of kind key (XObject, Pattern, ...),
// made when missing.
HPDF_Dict pdf_page_resources(HPDF_Doc doc, HPDF_Page page, const char *key)
{
    // The resources may be inherited from the page tree, hence the lookup through the inheritable
    // item. Null tells pdf_circle_by_form to draw with paths instead.
    auto *res = static_cast<HPDF_Dict>(HPDF_Page_GetInheritableItem(page, "Resources", HPDF_OCLASS_DICT));
    if (!res) return nullptr;
    auto *sub = static_cast<HPDF_Dict>(HPDF_Dict_GetItem(res, key, HPDF_OCLASS_DICT));
    if (sub) return sub;
    sub = HPDF_Dict_New(doc->mmgr);
    if (!sub || HPDF_Dict_Add(res, key, sub) != HPDF_OK) return nullptr;
    return sub;
}

// The form of a circle marker in the document, written on first use with
// the page's own path operators (their numbers as the page would show
// them about the origin); null when it cannot be made.
const pdf_marker_form *pdf_circle_form_of(pdf_device *d, HPDF_Doc doc, bool fill, HPDF_REAL r0, HPDF_REAL r1)
{
    // Forms are objects of one document, so the list is emptied as soon as another document is
    // drawn into.
    if (d->marker_doc != doc) {
        d->marker_forms.clear();
        d->marker_doc = doc;
    }
    // Forms are matched by fill and by the two radii in single precision, the values that are
    // actually written. Colour, line width and opacity are not part of the match, because a form
    // takes them from the page that draws it.
    for (const pdf_marker_form &f : d->marker_forms)
        if (f.fill == fill && f.r0 == r0 && f.r1 == r1) return &f;
    // Made with the document's cross-reference table, the form becomes an object that every page
    // of the document can refer to.
    HPDF_Dict form = HPDF_DictStream_New(doc->mmgr, doc->xref);
    if (!form) return nullptr;
    if (doc->compression_mode & HPDF_COMP_TEXT) form->filter = HPDF_STREAM_FILTER_FLATE_DECODE;
    HPDF_Array box = HPDF_Array_New(doc->mmgr);
    if (HPDF_Dict_AddName(form, "Type", "XObject") != HPDF_OK || HPDF_Dict_AddName(form, "Subtype", "Form") != HPDF_OK ||
        !box || HPDF_Dict_Add(form, "BBox", box) != HPDF_OK ||
        HPDF_Dict_Add(form, "Resources", HPDF_Dict_New(doc->mmgr)) != HPDF_OK)
        return nullptr;
    // The box, the largest the library writes, clips nothing of the
    // markers drawn through forms.
    for (int v : {-32767, -32767, 32767, 32767}) HPDF_Array_AddNumber(box, v);
    auto *attr = static_cast<HPDF_PageAttr>(d->page->attr);
    HPDF_Stream page_stream = attr->stream;
    // The page's operators write to whatever stream its attributes hold, so the form's stream is
    // swapped in while the circle is drawn. It must be swapped back before any return, which is
    // why the error is tested only after that; otherwise the rest of the page would go into the
    // form.
    attr->stream = form->stream;
    if (fill) {
        HPDF_Page_Circle(d->page, 0, 0, r0);
        HPDF_Page_Fill(d->page);
    }
    HPDF_Page_Circle(d->page, 0, 0, r1);
    HPDF_Page_Stroke(d->page);
    attr->stream = page_stream;
    if (HPDF_GetError(doc) != HPDF_OK) return nullptr;
    pdf_marker_form f;
    f.fill = fill;
    f.r0 = r0;
    f.r1 = r1;
    f.form = form;
    // Names count up with the list, KrMk1, KrMk2 and so on. The list doesn't shrink within a
    // document, so no two of its forms share a name.
    f.name = "KrMk" + std::to_string(d->marker_forms.size() + 1);
    d->marker_forms.push_back(f);
    // The pointer leads into the list, so it is to be used before another form is added.
    return &d->marker_forms.back();
}

// Sets the stroke (and with fill the fill) colour unless the page has it.
void pdf_colours_once(pdf_device *d, bool fill)
{
    const auto *attr = static_cast<HPDF_PageAttr>(d->page->attr);
    // The comparison is with the graphics state that libharu keeps for the page, which follows
    // saves and restores. A run of equal markers then writes its colours once.
    auto same = [](HPDF_ColorSpace cs, const HPDF_RGBColor &c, const double *rgb) {
        return cs == HPDF_CS_DEVICE_RGB && c.r == R(rgb[0]) && c.g == R(rgb[1]) && c.b == R(rgb[2]);
    };
    if (fill && !same(attr->gstate->cs_fill, attr->gstate->rgb_fill, d->fill_rgb))
        HPDF_Page_SetRGBFill(d->page, R(d->fill_rgb[0]), R(d->fill_rgb[1]), R(d->fill_rgb[2]));
    if (!same(attr->gstate->cs_stroke, attr->gstate->rgb_stroke, d->line_rgb))
        HPDF_Page_SetRGBStroke(d->page, R(d->line_rgb[0]), R(d->line_rgb[1]), R(d->line_rgb[2]));
}

// A circle marker of radius r outlined at r + dd, centred at a whole
// point: drawn through its form, placed by a move of the origin. A page of
// a million markers then holds a short line for each instead of its
// paths. False when it is to be drawn as paths.
bool pdf_circle_by_form(pdf_device *d, double x, double y, double r, double dd)
{
    HPDF_Doc doc = d->doc ? d->doc->hdoc : nullptr;
    auto *attr = static_cast<HPDF_PageAttr>(d->page->attr);
    // The marker is written as raw operators, which are valid only outside a path or text object,
    // so the page has to be in its plain description mode.
    if (!doc || !attr || !attr->stream || attr->gmode != HPDF_GMODE_PAGE_DESCRIPTION) return false;
    // The position is printed without decimals, so a centre at 10.5 goes to the path version. The
    // bound of 1e9 keeps the numbers short enough for the buffer below.
    if (HPDF_GetError(doc) != HPDF_OK || x != std::trunc(x) || y != std::trunc(y) || std::fabs(x) > 1e9 ||
        std::fabs(y) > 1e9)
        return false;
    const bool fill = d->fill_on != 0;
    // Within the form's box: the outline with its width and joins.
    if (!(std::max(r, r + dd) + 2 * pdf_w(d) < 16000)) return false;
    const pdf_marker_form *f = pdf_circle_form_of(d, doc, fill, R(std::max(0.0, r)), R(std::max(0.0, r + dd)));
    if (!f) return false;
    HPDF_Dict xobjects = pdf_page_resources(doc, d->page, "XObject");
    if (!xobjects) return false;
    // A form is made once for the document, but each page that uses it needs the name in its own
    // XObject resources.
    if (!HPDF_Dict_GetItem(xobjects, f->name.c_str(), HPDF_OCLASS_DICT) &&
        HPDF_Dict_Add(xobjects, f->name.c_str(), f->form) != HPDF_OK)
        return false;
    bool saved = false;
    if (d->line_opacity != 100 || d->fill_opacity != 100) {
        pdf_gsave(d);
        pdf_alpha_state(d, fill && d->fill_opacity != 100, d->line_opacity != 100);
        saved = true;
    }
    pdf_colours_once(d, fill);
    char buf[96];
    // The matrix change sits between q and Q in a single string. libharu doesn't see it, and its
    // own record of the graphics state stays right because the pair is balanced.
    std::snprintf(buf, sizeof buf, "q 1 0 0 1 %.0f %.0f cm /%s Do Q\n", x, y, f->name.c_str());
    HPDF_Stream_WriteStr(attr->stream, buf);
    pdf_restore(d, saved);
    return true;
}

void pdf_circle_outlined(pdf_device *d, double x, double y, double r, double dd, bool by_form = false)
{
    // When the form can't be used, nothing has been drawn yet, and the circle is written as paths
    // below.
    if (by_form && pdf_circle_by_form(d, x, y, r, dd)) return;
    const bool saved = pdf_fill_setup(d, true);
    if (d->fill_on) {
        HPDF_Page_Circle(d->page, R(x), R(y), R(std::max(0.0, r)));
        HPDF_Page_Fill(d->page);
    }
    HPDF_Page_Circle(d->page, R(x), R(y), R(std::max(0.0, r + dd)));
    HPDF_Page_Stroke(d->page);
    pdf_restore(d, saved);
}

void pdf_diamond_path(pdf_device *d, double x, double y, double b)
{
    // b is half the diagonal, so the corners lie at distance b from the centre along the axes.
    HPDF_Page_MoveTo(d->page, R(x - b), R(y));
    HPDF_Page_LineTo(d->page, R(x), R(y - b));
    HPDF_Page_LineTo(d->page, R(x + b), R(y));
    HPDF_Page_LineTo(d->page, R(x), R(y + b));
    HPDF_Page_LineTo(d->page, R(x - b), R(y));
    HPDF_Page_ClosePath(d->page);
}

void pdf_diamond_outlined(pdf_device *d, double x, double y, double b, double dd)
{
    const bool saved = pdf_fill_setup(d, true);
    if (d->fill_on) {
        // Painting uses up the path, and the outline may have another size than the fill, so the
        // path is built once for each.
        pdf_diamond_path(d, x, y, b);
        HPDF_Page_Fill(d->page);
    }
    pdf_diamond_path(d, x, y, b + dd);
    HPDF_Page_Stroke(d->page);
    pdf_restore(d, saved);
}

void pdf_triangle_path(pdf_device *d, double x, double y, double u, double D)
{
    // u is the distance from the centre to a corner of an equilateral triangle. With u = 10 the
    // tip is 10 above the centre, the base 5 below it, and half the base is 8.66. The edges move
    // by only half of D, so pdf_marker passes a full line width here where circles take half of
    // one.
    const double s3 = std::sqrt(3.0);
    HPDF_Page_MoveTo(d->page, R(x), R(y + u + D));
    HPDF_Page_LineTo(d->page, R(x - s3 * u / 2 - s3 * D / 2), R(y - u / 2 - D / 2));
    HPDF_Page_LineTo(d->page, R(x + s3 * u / 2 + s3 * D / 2), R(y - u / 2 - D / 2));
    HPDF_Page_LineTo(d->page, R(x), R(y + u + D));
    HPDF_Page_ClosePath(d->page);
}

void pdf_triangle_outlined(pdf_device *d, double x, double y, double u, double D)
{
    const bool saved = pdf_fill_setup(d, true);
    if (d->fill_on) {
        pdf_triangle_path(d, x, y, u, 0);
        HPDF_Page_Fill(d->page);
    }
    pdf_triangle_path(d, x, y, u, D);
    HPDF_Page_Stroke(d->page);
    pdf_restore(d, saved);
}

// A marker drawn with lines only: the path is made by fn and stroked.
template <typename F> void pdf_line_marker(pdf_device *d, F fn)
{
    // The colour and opacity are set before fn starts the path, as libharu refuses such changes
    // inside one. fn only builds the path; the stroke follows here.
    const bool saved = pdf_stroke_setup(d);
    fn();
    HPDF_Page_Stroke(d->page);
    pdf_restore(d, saved);
}

void pdf_plus(pdf_device *d, double x, double y, double h)
{
    pdf_line_marker(d, [&] {
        HPDF_Page_MoveTo(d->page, R(x - h), R(y));
        HPDF_Page_LineTo(d->page, R(x + h), R(y));
        HPDF_Page_MoveTo(d->page, R(x), R(y - h));
        HPDF_Page_LineTo(d->page, R(x), R(y + h));
    });
}

void pdf_x(pdf_device *d, double x, double y, double h)
{
    pdf_line_marker(d, [&] {
        HPDF_Page_MoveTo(d->page, R(x - h), R(y - h));
        HPDF_Page_LineTo(d->page, R(x + h), R(y + h));
        HPDF_Page_MoveTo(d->page, R(x + h), R(y - h));
        HPDF_Page_LineTo(d->page, R(x - h), R(y + h));
    });
}

void pdf_v(pdf_device *d, double x, double y, double u)
{
    const double s3 = std::sqrt(3.0);
    pdf_line_marker(d, [&] {
        // The arms end at height u and the tip lies u / 2 below the centre. For u = 10 the mark is
        // 17.3 wide and 15 high.
        HPDF_Page_MoveTo(d->page, R(x - s3 * u / 2), R(y + u));
        HPDF_Page_LineTo(d->page, R(x), R(y - u / 2));
        HPDF_Page_LineTo(d->page, R(x + s3 * u / 2), R(y + u));
    });
}

void pdf_marker(pdf_device *d, int32_t x, int32_t y, int32_t s, int32_t a, int k)
{
    pdf_set_current(d, x, y);
    if (!d->page) return;
    // Kinds 4 to 7 are drawn at two thirds of the size, cut to a whole number: 100 becomes 66. No
    // marker is smaller than 2 units.
    if (k >= 4 && k <= 7) s = (2 * s) / 3;
    s = std::max(s, 2);
    // Kind 255 draws nothing but has already set the current point. The return stands before the
    // save below, so no restore is owed.
    if (k == 255) return;
    if (a != 0) {
        pdf_gsave(d);
        // The angle is in tenths of a degree. The minus sign makes positive angles turn clockwise,
        // as y points up on the page.
        const double t = -a / 10.0 * PDF_PI / 180;
        // The matrix added last acts first on the coordinates: the centre is moved to the origin,
        // turned there and moved back. In any other order the marker would swing away from its
        // point.
        HPDF_Page_Concat(d->page, 1, 0, 0, 1, R(x), R(y));
        HPDF_Page_Concat(d->page, R(std::cos(t)), R(std::sin(t)), R(-std::sin(t)), R(std::cos(t)), 0, 0);
        HPDF_Page_Concat(d->page, 1, 0, 0, 1, R(-x), R(-y));
    }
    const double w = pdf_w(d);
    const auto M = [&](int32_t m) { return static_cast<double>(gr_mag_product(m, s)); };
    // These three allow for the outline in the size of the marker: c for diamonds, e for half a
    // line width and v for a whole one. A width of 10 gives c = 4 (from 3.54), e = 5 and v = 10.
    const double c = std::trunc(rnd(std::sqrt((w / 2) * (w / 2) / 2)));
    const double e = std::trunc(rnd(w / 2));
    const double v = std::trunc(rnd(w));
    // Four thirds of the size, rounded in whole numbers: s = 60 gives 160, then 161 / 2 = 80.
    const double u4 = ((8 * s) / 3 + 1) / 2;
    const double dd = pdf_d(d);
    const double D = d->stroke_align == 1 ? 0 : d->stroke_align == 0 ? -w : w;
    // Half the side of a square whose half diagonal is s: a size of 100 gives 70.7, rounded to 71.
    const double half = rnd(s * std::sqrt(2.0) * 0.5);
    auto square = [&](double h) {
        pdf_rect(d, x - h, y - h, x + h, y + h);
        // pdf_rect leaves the current point at a corner, so it is set back to the centre of the
        // marker.
        pdf_set_current(d, x, y);
    };
    const double X = x, Y = y;
    switch (k) {
    case 0: pdf_line_marker(d, [&] { HPDF_Page_Circle(d->page, R(X), R(Y), 0.5f); }); break;
    case 1: pdf_circle_outlined(d, X, Y, M(d->symmag[0]) + e, dd, a == 0); break;
    case 2: square(M(d->symmag[2]) + e); break;
    case 3: {
        const double Rr = M(d->symmag[3]) + v;
        const bool saved = pdf_fill_setup(d, true);
        auto path = [&](double r) {
            HPDF_Page_MoveTo(d->page, R(X - r), R(Y - r));
            HPDF_Page_LineTo(d->page, R(X + r), R(Y - r));
            HPDF_Page_LineTo(d->page, R(X), R(Y + r));
            HPDF_Page_ClosePath(d->page);
        };
        if (d->fill_on) {
            path(Rr);
            HPDF_Page_Fill(d->page);
        }
        path(Rr + D);
        HPDF_Page_Stroke(d->page);
        pdf_restore(d, saved);
        break;
    }
    case 4: pdf_circle_outlined(d, X, Y, M(d->symmag[1]), dd, a == 0); break;
    case 5: pdf_diamond_outlined(d, X, Y, M(d->symmag[4]) + c, dd); break;
    case 6: pdf_plus(d, X, Y, M(d->symmag[5])); break;
    case 7: pdf_x(d, X, Y, M(d->symmag[6])); break;
    case 8: pdf_diamond_outlined(d, X, Y, std::trunc(rnd(std::sqrt(2.0 * s * s))) + c, dd); break;
    case 9: pdf_triangle_outlined(d, X, Y, u4 + v, D); break;
    case 10: pdf_plus(d, X, Y, s); break;
    case 11: pdf_x(d, X, Y, half); break;
    case 12: pdf_diamond_outlined(d, X, Y, s + c, dd); break;
    case 13: square(half + e); break;
    // The offset of 0 centres this outline on the edge, whatever the stroke alignment. As with the
    // other circles, the form is used just for a marker that isn't turned.
    case 14: pdf_circle_outlined(d, X, Y, half + e, 0, a == 0); break;
    case 15: pdf_triangle_outlined(d, X, Y, s + v, D); break;
    case 16: pdf_plus(d, X, Y, half); break;
    case 17: pdf_x(d, X, Y, rnd(half * std::sqrt(2.0) * 0.5)); break;
    case 18: pdf_x(d, X, Y, s); break;
    case 19:
        pdf_line_marker(d, [&] {
            // Cap and join are set before the first MoveTo, since libharu doesn't take them inside
            // a path. They are put back after the marker, because without a saved state they would
            // stay on the page.
            HPDF_Page_SetLineCap(d->page, HPDF_ROUND_END);
            HPDF_Page_SetLineJoin(d->page, HPDF_ROUND_JOIN);
            HPDF_Page_MoveTo(d->page, R(X), R(Y + s));
            HPDF_Page_LineTo(d->page, R(X - 2.0 * s / 3), R(Y));
            HPDF_Page_LineTo(d->page, R(X), R(Y + s));
            HPDF_Page_LineTo(d->page, R(X + 2.0 * s / 3), R(Y));
            HPDF_Page_MoveTo(d->page, R(X), R(Y + s));
            HPDF_Page_LineTo(d->page, R(X), R(Y - s));
        });
        HPDF_Page_SetLineCap(d->page, HPDF_BUTT_END);
        HPDF_Page_SetLineJoin(d->page, HPDF_MITER_JOIN);
        break;
    case 20: {
        const bool saved = pdf_stroke_setup(d);
        // The arrowhead is filled in the line colour, whatever the fill settings. The fill colour
        // may stay on the page afterwards; the shapes that fill set their own first.
        HPDF_Page_SetRGBFill(d->page, R(d->line_rgb[0]), R(d->line_rgb[1]), R(d->line_rgb[2]));
        HPDF_Page_MoveTo(d->page, R(X), R(Y + s));
        HPDF_Page_LineTo(d->page, R(X - s / 2.0), R(Y));
        HPDF_Page_LineTo(d->page, R(X), R(Y + s));
        HPDF_Page_LineTo(d->page, R(X + s / 2.0), R(Y));
        HPDF_Page_LineTo(d->page, R(X - s / 2.0), R(Y));
        HPDF_Page_ClosePath(d->page);
        HPDF_Page_MoveTo(d->page, R(X), R(Y));
        HPDF_Page_LineTo(d->page, R(X), R(Y - s));
        HPDF_Page_FillStroke(d->page);
        pdf_restore(d, saved);
        break;
    }
    case 21:
        pdf_line_marker(d, [&] {
            HPDF_Page_MoveTo(d->page, R(X), R(Y + s));
            HPDF_Page_LineTo(d->page, R(X), R(Y - s));
        });
        break;
    case 22: pdf_v(d, X, Y, u4); break;
    case 23: pdf_v(d, X, Y, s); break;
    default: break;   // kinds 24 to 254 draw nothing
    }
    if (a != 0) HPDF_Page_GRestore(d->page);
}

// ---- polygons and polylines ----

void pdf_path_replay(pdf_device *d)
{
    // Builds the recorded outline again as a new path. Filling, stroking and ending a path all use
    // it up, so pdf_poly_end calls this before each further use.
    for (size_t i = 0; i + 2 < d->path.size(); i += 3) {
        if (d->path[i] == 1) HPDF_Page_MoveTo(d->page, R(d->path[i + 1]), R(d->path[i + 2]));
        else HPDF_Page_LineTo(d->page, R(d->path[i + 1]), R(d->path[i + 2]));
    }
}

void pdf_poly_begin(pdf_device *d)
{
    d->path_mode = 1;
    if (!d->page) return;
    // A polygon saves the state even at full opacity, because pdf_poly_end may set a clip, and a
    // clip can be undone only by a restore.
    pdf_gsave(d);
    if (d->line_opacity != 100 || d->fill_opacity != 100)
        pdf_alpha_state(d, d->fill_on && d->fill_opacity != 100, d->line_opacity != 100);
    if (d->fill_on) pdf_fill_colour(d, false);
    HPDF_Page_SetRGBStroke(d->page, R(d->line_rgb[0]), R(d->line_rgb[1]), R(d->line_rgb[2]));
    HPDF_Page_SetLineCap(d->page, HPDF_ROUND_END);
    HPDF_Page_SetLineJoin(d->page, HPDF_ROUND_JOIN);
    d->path.clear();
    d->path_open = true;
    // The polygon starts at the current point, so the caller moves to the first corner before
    // beginning it.
    const double x = rnd(d->cur_xf), y = rnd(d->cur_yf);
    // With dashes no path is opened on the page, because each dash is stroked as a path of its own
    // while the corners come in. The start is still recorded for the fill.
    if (!pdf_dashed(d)) HPDF_Page_MoveTo(d->page, R(x), R(y));
    pdf_record(d, 1, x, y);
}

void pdf_poly_end(pdf_device *d)
{
    if (!d->page) {
        d->path_mode = 0;
        d->path_open = false;
        return;
    }
    HPDF_Page p = d->page;
    const double w = pdf_w(d);
    if (pdf_dashed(d)) {
        // The dashes were stroked as they came: the recorded outline is
        // only filled.
        if (d->fill_on) {
            pdf_path_replay(d);
            HPDF_Page_Fill(p);
        }
    } else if (d->stroke_align == 1) {
        // The path drawn so far is still open here. Filling uses it up, so it is replayed for the
        // stroke; without a fill it is stroked directly.
        if (d->fill_on) {
            HPDF_Page_Fill(p);
            pdf_path_replay(d);
        }
        HPDF_Page_Stroke(p);
    } else {
        // For an inside outline the polygon becomes the clip and is then stroked at twice the
        // width: of 8 units for a width of 4, the inner 4 remain. The clip takes effect with the
        // operator that ends the path, so Fill or EndPath has to follow it.
        if (d->stroke_align == 0) {
            HPDF_Page_ClosePath(p);
            HPDF_Page_Clip(p);
            if (d->fill_on) HPDF_Page_Fill(p);
            else HPDF_Page_EndPath(p);
        } else {
            // For an outside outline the fill comes first, because the clip set next shuts out the
            // interior.
            if (d->fill_on) HPDF_Page_Fill(p);
            else HPDF_Page_EndPath(p);
            pdf_path_replay(d);
            // The whole page, in device units, is added to the path. Under the even-odd rule the
            // clip is then the area outside the polygon, so just the outer half of the
            // double-width stroke shows.
            HPDF_Page_Rectangle(p, 0, 0, R(d->page_width * 72 / d->xscale), R(d->page_height * 72 / d->yscale));
            HPDF_Page_Eoclip(p);
            HPDF_Page_EndPath(p);
        }
        HPDF_Page_SetLineWidth(p, R(2 * w));
        pdf_path_replay(d);
        HPDF_Page_Stroke(p);
        HPDF_Page_SetLineWidth(p, R(w));
    }
    d->path.clear();
    d->path_open = false;
    HPDF_Page_SetLineJoin(p, HPDF_MITER_JOIN);
    HPDF_Page_SetLineCap(p, HPDF_BUTT_END);
    d->path_mode = 0;
    HPDF_Page_GRestore(p);
}

void pdf_polyline_begin(pdf_device *d)
{
    // A dashed polyline is stroked piece by piece and needs no common path. The end makes the same
    // test, so the dash setting must not change between the two calls.
    if (pdf_dashed(d) || !d->page) return;
    d->path_mode = 1;
    // pdf_polyline_end restores on the same condition, so the line opacity also has to stay the
    // same until then.
    if (d->line_opacity != 100) {
        pdf_gsave(d);
        pdf_alpha_state(d, false, true);
    }
    HPDF_Page_SetLineCap(d->page, HPDF_ROUND_END);
    HPDF_Page_SetLineJoin(d->page, HPDF_ROUND_JOIN);
    HPDF_Page_SetRGBStroke(d->page, R(d->line_rgb[0]), R(d->line_rgb[1]), R(d->line_rgb[2]));
    d->polyline_points = -1;
}

void pdf_polyline_end(pdf_device *d)
{
    if (pdf_dashed(d) || !d->page) return;
    d->path_mode = 0;
    // A count of 0 means a move without a line: the path is open and has to be closed off, but
    // nothing is to be seen. At -1 no path was opened, and no operator is written.
    if (d->polyline_points > 0) {
        HPDF_Page_Stroke(d->page);
    } else if (d->polyline_points == 0) {
        HPDF_Page_LineTo(d->page, R(rnd(d->cur_xf)), R(rnd(d->cur_yf)));
        HPDF_Page_EndPath(d->page);
    }
    d->polyline_points = -1;
    HPDF_Page_SetLineCap(d->page, HPDF_BUTT_END);
    HPDF_Page_SetLineJoin(d->page, HPDF_MITER_JOIN);
    if (d->line_opacity != 100) HPDF_Page_GRestore(d->page);
}

// ---- pies ----

void pdf_pie(pdf_device *d, int32_t x, int32_t y, int32_t r, double a1, double a2)
{
    pdf_set_current(d, x, y);
    if (!d->page) return;
    HPDF_Page p = d->page;
    // The angles are rounded to whole degrees within one turn. libharu measures arcs clockwise
    // from the top, so each angle becomes 450 minus itself, modulo 360, and the end of the slice
    // becomes the start of the arc. From 0 to 90 degrees gives A = 0 and B = 90.
    const int t = static_cast<int>(std::trunc(rnd(a1))) % 360, v = static_cast<int>(std::trunc(rnd(a2))) % 360;
    double A = static_cast<int>(std::trunc(rnd(std::fabs(450.0 - v)))) % 360;
    double B = static_cast<int>(std::trunc(rnd(std::fabs(450.0 - t)))) % 360;
    // An arc ending at the top is to end at 360, not 0: a slice from 90 to 180 degrees gives A =
    // 270 and B = 360.
    if (B == 0) B = 360;
    const double C = a2 - a1;
    const double Cr = std::trunc(rnd(C));
    // A sweep of more than one turn is reduced to what exceeds whole turns: from 0 to 450 degrees,
    // B is 90 and A = 90 - 450 % 360 = 0.
    if (std::fabs(C) > 360) A = B - (static_cast<int64_t>(Cr) % 360);
    if (std::fabs(C - 360) == 0) A = B - 360;
    // An arc that crosses the top needs an end above its start: from 45 to 135 degrees, A is 315
    // and B goes from 45 to 405, which keeps the sweep at 90.
    if (A < 360 && B < 360 && B < A) B += 360;
    // The point on the rim where the arc starts. It uses the same rounded angle as A, so the
    // radius line meets the arc.
    const double px = x + r * std::cos(v * PDF_PI / 180), py = y + r * std::sin(v * PDF_PI / 180);
    const double w = pdf_w(d);
    pdf_gsave(d);
    if (d->line_opacity != 100 || d->fill_opacity != 100)
        pdf_alpha_state(d, d->fill_on && d->fill_opacity != 100, d->line_opacity != 100);
    // Slices are filled as rectangles and polygons are: with the hatch
    // pattern in force, in the fill colour.
    if (d->fill_on) pdf_fill_colour(d, false);
    HPDF_Page_SetRGBStroke(p, R(d->line_rgb[0]), R(d->line_rgb[1]), R(d->line_rgb[2]));
    HPDF_Page_SetLineCap(p, HPDF_ROUND_END);
    HPDF_Page_SetLineJoin(p, HPDF_ROUND_JOIN);
    // True for full turns and also for a sweep that rounds to 0. The latter draws nothing, because
    // the branch for the disc asks for a Cr other than 0.
    const bool whole = static_cast<int64_t>(Cr) % 360 == 0;
    if (!whole) {
        auto slice = [&] {
            HPDF_Page_MoveTo(p, R(x), R(y));
            HPDF_Page_LineTo(p, R(px), R(py));
            HPDF_Page_Arc(p, R(x), R(y), R(r), R(A), R(B));
            HPDF_Page_LineTo(p, R(x), R(y));
        };
        // Fill and inside clip share one path. When the outline lies elsewhere and there is no
        // fill, this path isn't needed.
        if (d->fill_on || d->stroke_align == 0) {
            slice();
            if (d->stroke_align == 0) HPDF_Page_Clip(p);
            if (d->fill_on) HPDF_Page_Fill(p);
            else HPDF_Page_EndPath(p);
        }
        if (d->stroke_align == 1) {
            slice();
            HPDF_Page_Stroke(p);
        } else {
            if (d->stroke_align != 0) {
                slice();
                // As for polygons, an enclosing rectangle and the even-odd rule leave the area
                // outside the slice. The margin of w makes room for the outer half of the
                // double-width stroke.
                HPDF_Page_Rectangle(p, R(x - r - w), R(y - r - w), R(2 * (r + w)), R(2 * (r + w)));
                HPDF_Page_Eoclip(p);
                HPDF_Page_EndPath(p);
            }
            HPDF_Page_SetLineWidth(p, R(2 * w));
            slice();
            HPDF_Page_Stroke(p);
            HPDF_Page_SetLineWidth(p, R(w));
        }
    } else if (Cr != 0) {
        // A sweep of whole turns is the disc, whatever the angles modulo
        // 360 are.
        if (d->fill_on) {
            HPDF_Page_Circle(p, R(x), R(y), R(r));
            HPDF_Page_Fill(p);
        }
        HPDF_Page_Circle(p, R(x), R(y), R(std::max(0.0, r + pdf_d(d))));
        HPDF_Page_Stroke(p);
    }
    HPDF_Page_SetLineCap(p, HPDF_BUTT_END);
    HPDF_Page_SetLineJoin(p, HPDF_MITER_JOIN);
    HPDF_Page_GRestore(p);
}

// ---- text ----

struct pdf_run {
    // A piece of text in one face and one style. via_alias records that the face came from one of
    // the kr names; pdf_runs_draw then takes the standard font of that face itself rather than the
    // window font.
    std::string text, face;
    uint16_t style;
    bool via_alias;
};

std::string pdf_face_alias(const pdf_device *d, const std::string &f, bool *alias)
{
    *alias = true;
    // The four kr names stand for the faces of the settings and are reported as aliases. "default"
    // is replaced too but not reported, and other names pass unchanged.
    if (f == "krSans") return d->fontfacesans;
    if (f == "krSerif") return d->fontfaceserif;
    if (f == "krMono") return d->fontfacemono;
    if (f == "krSymbol") return d->fontfacesymbol;
    *alias = false;
    if (f == "default") return d->fontface;
    return f;
}

std::string pdf_clean_name(const std::string &s)
{
    std::string out;
    bool blank = false;
    for (unsigned char c : s) {
        if (c == ' ' || c == '\t' || c == '\n') {
            // A blank is remembered rather than written and comes out just before the next kept
            // character. Leading and trailing blanks thus vanish and inner ones shrink to one: "
            // Times \t New " becomes "Times New". Bytes outside printable ASCII are dropped.
            blank = !out.empty();
            continue;
        }
        if (c < 33 || c > 126) continue;
        if (blank) out.push_back(' ');
        blank = false;
        out.push_back(static_cast<char>(c));
    }
    return out;
}

// Stroke-font text: the strokes come back as moves and lines.
void pdf_stroke_text(pdf_device *d, gr_device *dev, int32_t x, int32_t y, const std::string &text)
{
    int32_t saved[1 + 20];
    std::memcpy(saved, d->dash, sizeof saved);
    // The strokes come back through pdf_device_entry as ordinary moves and lines, so dashing is
    // switched off or it would break up the letters. The user's pattern is put back afterwards.
    std::memset(d->dash, 0, sizeof d->dash);
    gr_text_aligned(dev, x, y, static_cast<int>(text.size()), text.c_str(), d, pdf_device_entry);
    std::memcpy(d->dash, saved, sizeof saved);
    pdf_set_current(d, x, y);
}

// The base font of a run.
HPDF_Font pdf_base_font(pdf_device *d, int i, uint16_t style)
{
    const bool bold_only = (style & KMCL_ST_FONT) == KMCL_ST_BOLD, italic_only = (style & KMCL_ST_FONT) == KMCL_ST_ITALIC;
    // The choice goes from the bold or italic cut of the window face, through the window font of
    // the page, to a standard font. An index of -1, a face that isn't standard, takes entry 4,
    // Helvetica.
    if ((bold_only || italic_only) && d->windowfont && !gr_screen_prefs.faces.fontface.empty()) {
        HPDF_Font f = pdf_font_load_face(d->doc, gr_screen_prefs.faces.fontface, style & KMCL_ST_FONT, false);
        if (f) return f;
    }
    if (d->window_font) return d->window_font;
    return HPDF_GetFont(d->doc->hdoc, BASE14[i < 0 ? 4 : i], "WinAnsiEncoding");
}

void pdf_runs_draw(pdf_device *d, gr_device *dev, int32_t x, int32_t y, const std::vector<pdf_run> &runs)
{
    pdf_set_current(d, x, y);
    if (!d->page || runs.empty() || !(dev->st.ysize > 0)) return;
    // The text height in device units. 12 points on a graph 4 inches high with a y_extent of 4000
    // give 4000 * 12 / 288 = 166.7, rounded to 167. A height of 0 or a NaN draws nothing.
    const double Y = std::trunc(rnd(dev->st.y_extent * d->text_size / (dev->st.ysize * 72)));
    if (!(Y > 0)) return;
    const double t = d->text_angle * PDF_PI / 180, ct = std::cos(t), stt = std::sin(t);
    // The offsets are taken in 64 bits from the height rounded into the
    // 32-bit range: a text size from an extreme page exceeds it.
    const int64_t Yi = static_cast<int64_t>(std::min(Y, 2147483647.0));
    // V moves the baseline across the direction of the text, up when positive. For a height of
    // 167, alignment 0 gives 50 - 167 = -117, alignment 1 gives -58.5 and alignment 3 gives 50;
    // other values leave the baseline at the point.
    double V = 0;
    switch (d->text_valign) {
    case 0: V = static_cast<double>(((6 * Yi) / 10 + 1) / 2 - Yi); break;
    case 1: V = -static_cast<double>(((14 * Yi) / 10 + 1) / 2) * 0.5; break;
    case 3: V = static_cast<double>(((6 * Yi) / 10 + 1) / 2); break;
    default: V = 0;
    }
    const double ax = x + std::trunc(rnd(-stt * V)), ay = y + std::trunc(rnd(ct * V));
    struct shown {
        HPDF_Font font;
        HPDF_Font base;   // tried first for what a run's own font lacks
        double size;
        int style;
        std::string text;
    };
    std::vector<shown> list;
    for (const pdf_run &r : runs) {
        const bool script = r.style & (KMCL_ST_SUP | KMCL_ST_SUB);
        // Superscripts and subscripts are drawn at 0.583 of the height, 97 for 167, and no run
        // gets smaller than 1 unit.
        const double size = std::max(1.0, script ? std::trunc(Y * 0.583) : Y);
        const int i = pdf_base14_index(r.face, r.style & KMCL_ST_FONT);
        HPDF_Font base = pdf_base_font(d, i, r.style);
        // A font of the run's own is set for a face that isn't standard, for Symbol and for an
        // alias. For other standard faces it stays null and the base font is used, which may be
        // the window font.
        HPDF_Font named = nullptr;
        if (i < 0) named = pdf_font_load_face(d->doc, r.face, r.style & KMCL_ST_FONT, false);
        else if (r.face == "Symbol") named = HPDF_GetFont(d->doc->hdoc, "Symbol", nullptr);
        else if (r.via_alias) named = HPDF_GetFont(d->doc->hdoc, BASE14[i], "WinAnsiEncoding");
        const bool bold_only = (r.style & KMCL_ST_FONT) == KMCL_ST_BOLD;
        const bool italic_only = (r.style & KMCL_ST_FONT) == KMCL_ST_ITALIC;
        bool bold = bold_only, italic = italic_only;
        if (!bold_only && !italic_only && d->window_style > 0) {
            bold = d->window_style & 1;
            italic = d->window_style & 2;
        }
        std::string text = r.text;
        if (r.face == "Symbol") {
            // Symbol shows single bytes: code points up to 255 only.
            std::string b;
            for (size_t k = 0, n = 0; k < text.size() && b.size() < 3215; k += n) {
                const unsigned char c = static_cast<unsigned char>(text[k]);
                // Two-byte UTF-8 sequences are joined into a code point: C3 A9 gives 0xE9.
                // Sequences of three or four bytes are marked 0x100 and so skipped whole.
                uint32_t cp = c;
                n = 1;
                if (c >= 0xC0 && c < 0xE0 && k + 1 < text.size()) {
                    cp = (c & 0x1F) << 6 | (static_cast<unsigned char>(text[k + 1]) & 0x3F);
                    n = 2;
                } else if (c >= 0xE0) {
                    n = c >= 0xF0 ? 4 : 3;
                    cp = 0x100;
                }
                if (cp <= 0xFF) b.push_back(static_cast<char>(cp));
            }
            text = b;
        }
        // Each run adds one entry, so list and runs share their index in the drawing loop below.
        // The base is kept as second font just when the run has a font of its own.
        list.push_back({named ? named : base, named ? base : nullptr, size, (italic ? 2 : 0) + (bold ? 1 : 0), text});
    }
    double S = 0;
    if (d->text_halign != 0)
        for (const shown &s : list) {
            // The second font is set here exactly as for the drawing below. If it differed,
            // characters taken from it would be measured wrongly and the aligned text would be
            // shifted. Left-aligned text needs no width and skips the loop.
            d->doc->second_font = s.base;
            S += pdfd_text_width(d->doc, s.font, s.size * d->yscale, s.text) / d->yscale;
        }
    d->doc->second_font = nullptr;
    double X = ax, Y0 = ay;
    // The start is moved back along the direction of the text, by half the width for alignment 1
    // and by all of it for the other non-zero ones. A width of 300 at angle 0 moves it by 150 or
    // 300 units.
    if (d->text_halign == 1) {
        X -= ct * S / 2;
        Y0 -= stt * S / 2;
    } else if (d->text_halign != 0) {
        X -= ct * S;
        Y0 -= stt * S;
    }
    for (size_t k = 0; k < list.size(); ++k) {
        const shown &s = list[k];
        // The shift of a superscript or subscript goes into a copy of the position. X and Y0 stay
        // on the baseline, so the next run returns to it. A height of 167 raises by 87 and lowers
        // by 23 units.
        double ox = X, oy = Y0;
        if (runs[k].style & KMCL_ST_SUP) {
            const double kk = std::trunc(Y * 11 / 21);
            ox -= kk * stt;
            oy += kk * ct;
        } else if (runs[k].style & KMCL_ST_SUB) {
            const double j = std::trunc(Y / 7);
            ox += j * stt;
            oy -= j * ct;
        }
        pdf_gsave(d);
        if (d->text_opacity != 100) {
            HPDF_ExtGState gs = HPDF_CreateExtGState(d->doc->hdoc);
            if (gs) {
                HPDF_ExtGState_SetAlphaFill(gs, R(d->text_opacity / 100.0));
                HPDF_Page_SetExtGState(d->page, gs);
            }
        }
        double adv = 0;
        // The library takes sizes in points (at most 600): the size is given
        // in points and the text matrix scales it back to device units.
        const double ys = d->yscale;
        d->doc->second_font = s.base;
        pdfd_text_show(d->doc, s.font, s.size * ys, d->text_rgb, s.style, ct / ys, stt / ys, ox, oy, s.text, 0, &adv);
        d->doc->second_font = nullptr;
        // The advance comes back in points, like the size passed in, and is turned into device
        // units before the position moves on.
        adv /= ys;
        X += ct * adv;
        Y0 += stt * adv;
        HPDF_Page_GRestore(d->page);
    }
}

void pdf_plain_text(pdf_device *d, gr_device *dev, int32_t x, int32_t y, const std::string &text)
{
    if (d->korvafonts) {
        // Stroke-font text consists of lines, so the text size and the pending line style are
        // committed before the strokes are drawn.
        gr_text_size_device(dev, dev->st.text.textsize, dev->st.text.textangle, dev->st.text.texthalign,
                            dev->st.text.textvalign);
        const double saved = d->line_width;
        pdf_line_style(d, dev);
        pdf_stroke_text(d, dev, x, y, text);
        (void)saved;
        return;
    }
    // Plain text is one run of the base font, without markup.
    pdf_runs_draw(d, dev, x, y, {{text, d->fontface, 0, false}});
}

void pdf_kmcl_text(pdf_device *d, gr_device *dev, int32_t x, int32_t y, const char *text, int length)
{
    kmcl_capture cap;
    // The marked-up text is first rendered by the KMCL writer into captured line records, from
    // which the plain text, the style runs and the face names are read below.
    kmcl_stream *ks = kmcl_capture_stream(&cap, 254, 1, 0);
    if (!ks) return;
    uint8_t crs = 0;
    kmcl_write_lines(&crs, ks, text, length);
    // The newline ends the line, and the flush and the release of the stream come before the
    // records are read.
    kmcl_write_lines(&crs, ks, "\n", 1);
    kmcl_flush(ks);
    kmcl_stream_free(ks);
    if (cap.records.empty()) {
        pdf_set_current(d, x, y);
        return;
    }
    // The last rendered line, copied whole.
    const std::vector<uint8_t> recv = cap.records.back();
    const uint8_t *rec = recv.data();
    const std::string plain(kmcl_line_text(rec), static_cast<size_t>(std::max(0, kmcl_line_text_length(rec))));
    if (d->korvafonts) {
        pdf_plain_text(d, dev, x, y, plain);
        return;
    }
    const uint8_t *runs = kmcl_line_runs(rec);
    std::vector<std::string> faces;
    {
        const char *f = kmcl_line_faces(rec);
        // The face names follow each other, each ended by a zero byte, with an empty name as the
        // end of the list. The scan is also bounded by the size of the record and of its copy, so
        // a list without that end stays within the buffer.
        const char *end = reinterpret_cast<const char *>(rec) + std::min<size_t>(kmcl_line_size(rec), recv.size());
        while (f < end && *f) {
            const size_t n = strnlen(f, static_cast<size_t>(end - f));
            faces.emplace_back(f, n);
            f += n + 1;
        }
    }
    std::vector<pdf_run> rs;
    size_t next_face = 0;
    std::string face = d->fontface;
    bool alias = false;
    uint16_t prev = 0;
    int pos = 0;
    const int plen = static_cast<int>(plain.size());
    while (pos < plen) {
        uint16_t style = 0;
        // The lookup gives the end of the run that holds pos, and 0 ends the loop. An end that
        // doesn't lie beyond pos would keep the loop in place, so the run is then stretched to the
        // end of the text.
        int end = xlit_lookup(runs, pos, &style);
        if (end == 0) break;
        if (end <= pos) end = plen;
        end = std::min(end, plen);
        // A change of the face bit against the previous run means a new face, and the next name of
        // the list is taken. Runs without a change keep the face they had. When the names are used
        // up, an empty name is taken.
        if ((style ^ prev) & KMCL_ST_FACE)
            face = pdf_clean_name(pdf_face_alias(d, next_face < faces.size() ? faces[next_face++] : "", &alias));
        prev = style;
        rs.push_back({plain.substr(pos, end - pos), face, style, alias});
        pos = end;
    }
    pdf_runs_draw(d, dev, x, y, rs);
}

// ---- serset kinds ----

void pdf_pointcloud(pdf_device *d, gr_device *dev, int serset, int v1, int v2, const int32_t box[4])
{
    const gr_state &st = dev->st;
    // The walk works out the positions and calls back for each point, which is then drawn as a
    // marker with the symbol settings in force.
    gr_walk_pointcloud(serset, v1, v2, box,
                       [&](int32_t X, int32_t Y) { pdf_marker(d, X, Y, st.symbolsize, st.symbolangle, st.symbol); });
}

void pdf_scatter(pdf_device *d, gr_device *dev, int serset, int xv, int yv, int wv, double scale)
{
    const gr_state &st = dev->st;
    // The size comes from the walk for every point. The unweighted callback passes -1 for the
    // weight variable and 0 for the scale.
    gr_walk_scatter(dev, serset, xv, yv, wv, scale,
                    [&](int32_t X, int32_t Y, int32_t size) { pdf_marker(d, X, Y, size, st.symbolangle, st.symbol); });
}

void pdf_scatter_line(pdf_device *d, gr_device *dev, int serset, int xv, int yv)
{
    if (!gr_serset_ready(serset)) return;
    const int64_t n = serset_sys.hdr.N;
    // One observation makes no line, so no path is opened for it.
    const bool open = n > 1;
    if (open) pdf_polyline_begin(d);
    const int type = dev->st.scatterline_connect_type;
    bool pen_up = true;
    for (int64_t i = 0; i < n; ++i) {
        const double x = serset_value(xv, i), y = serset_value(yv, i);
        if (gr_serset_missing(x) || gr_serset_missing(y)) {
            // A missing value lifts the pen, which leaves a gap, unless missing values are to be
            // bridged; then the next valid point is joined to the last valid one.
            if (!dev->st.scatterline_connect_missing) pen_up = true;
            continue;
        }
        const int32_t X = static_cast<int32_t>(gr_map_x(dev, x)), Y = static_cast<int32_t>(gr_map_y(dev, y));
        // With type 4 a point to the left of the last one ends the polyline and begins another, so
        // no line runs backwards.
        if (type == 4 && !pen_up && X < dev->pend.cur_x) {
            pdf_polyline_end(d);
            pdf_polyline_begin(d);
            pdf_moveto(d, X, Y);
        } else if (pen_up) {
            pdf_moveto(d, X, Y);
            pen_up = false;
        } else if (type == 2) {
            // The step goes across first and then up or down: from (10, 5) to (20, 9) by way of
            // (20, 5). The height comes from the current point, which every move and line keeps up
            // to date.
            pdf_lineto(d, X, dev->pend.cur_y);
            pdf_lineto(d, X, Y);
        } else if (type == 3) {
            // The step goes up or down first and then across: from (10, 5) to (20, 9) by way of
            // (10, 9).
            pdf_lineto(d, dev->pend.cur_x, Y);
            pdf_lineto(d, X, Y);
        } else {
            pdf_lineto(d, X, Y);
        }
    }
    if (open) pdf_polyline_end(d);
}

void pdf_serset_values(pdf_device *d, gr_device *dev, int serset, int xv, int yv, int zv, const char *fmt, bool ext)
{
    gr_walk_values(dev, serset, xv, yv, zv, fmt, [&](int32_t X, int32_t Y, const std::string &label) {
        // ext decides whether a label goes through the KMCL markup or is shown character by
        // character as it is.
        if (ext) pdf_kmcl_text(d, dev, X, Y, label.c_str(), static_cast<int>(label.size()));
        else pdf_plain_text(d, dev, X, Y, label);
    });
}

void pdf_serset_labels(pdf_device *d, gr_device *dev, int serset, int xv, int yv, int zv, int64_t handle, bool ext)
{
    gr_walk_labels(dev, serset, xv, yv, zv, handle, [&](int32_t X, int32_t Y, const std::string &label) {
        if (ext) pdf_kmcl_text(d, dev, X, Y, label.c_str(), static_cast<int>(label.size()));
        else pdf_plain_text(d, dev, X, Y, label);
    });
}

// libharu keeps a content stream's length in 32 bits and seeks in it with
// a signed 32-bit offset: a page whose drawing passes 2 GiB (some
// 6,000,000 markers) cannot be saved, and its list of 4 KiB buffers grows
// by 20 entries at a time, each growth a copy of the whole list. The
// drawing of a page is therefore spread over content streams of at most
// this many bytes, which the page shows as one.
constexpr HPDF_UINT PDF_CONTENT_STREAM_MAX = 64u << 20;

// Starts a new content stream of the page once the one drawn into holds
// PDF_CONTENT_STREAM_MAX bytes.
void pdf_content_split(pdf_device *d)
{
    // This runs after a command and not within one, so a stream can pass the limit by what its
    // last command wrote.
    if (!d->page) return;
    const HPDF_PageAttr attr = static_cast<HPDF_PageAttr>(d->page->attr);
    if (attr && attr->stream && attr->stream->size >= PDF_CONTENT_STREAM_MAX)
        HPDF_Page_New_Content_Stream(d->page, nullptr);
}

}  // namespace

const char *pdf_base14_name(int i) { return i >= 0 && i < 14 ? BASE14[i] : ""; }

int pdf_base14_index(const std::string &name, int flags)
{
    // The columns are regular, bold, italic and bold italic. Symbol and ZapfDingbats have one cut
    // and repeat it.
    static const struct {
        const char *name;
        int idx[4];
    } aliases[] = {
        {"Arial", {4, 5, 6, 7}},          {"Courier", {0, 1, 2, 3}},         {"Courier New", {0, 1, 2, 3}},
        {"Helvetica", {4, 5, 6, 7}},      {"Symbol", {8, 8, 8, 8}},          {"Times", {9, 10, 11, 12}},
        {"Times New", {9, 10, 11, 12}},   {"Times New Roman", {9, 10, 11, 12}}, {"Times Roman", {9, 10, 11, 12}},
        {"ZapfDingbats", {13, 13, 13, 13}},
    };
    const std::string n = name == "default" ? "Helvetica" : name;
    // Flag 0x10 is bold and 0x08 is italic. "arial" with both, 0x18, takes column 3 and gives 7,
    // Helvetica-BoldOblique.
    const int col = (flags & 0x18) == 0x18 ? 3 : flags & 0x10 ? 1 : flags & 0x08 ? 2 : 0;
    for (const auto &a : aliases)
        if (same_ci(n, a.name)) return a.idx[col];
    // A full standard name such as "Helvetica-Bold" is matched here, and the flags have no effect
    // on it. -1 tells the caller that the face has to be found as a font file.
    for (int i = 0; i < 14; ++i)
        if (same_ci(n, BASE14[i])) return i;
    return -1;
}

void pdf_device_setup()
{
    pdf_device &d = pdf_dev;
    // The forms belong to the document they were written into.
    d.marker_doc = nullptr;
    d.marker_forms.clear();
    // The settings are copied, so later changes to the device leave the preferences as they are.
    const gr_ps_settings &g = gr_pdf_prefs;
    d.xsize = g.head.xsize;
    d.ysize = g.head.ysize;
    d.usegphsize = g.head.usegphsize;
    d.lmargin = g.head.lmargin;
    d.tmargin = g.head.tmargin;
    d.mag = g.head.mag;
    d.xmag = g.head.xmag;
    d.ymag = g.head.ymag;
    d.prlogo = g.head.prlogo;
    d.korvafonts = g.head.korvafonts;
    d.cmyk = g.prcmyk;
    d.orientation = g.orientation;
    d.pagesize = g.pagesize;
    d.pageheight = g.pageheight;
    d.pagewidth = g.pagewidth;
    d.fontdir = g.fontdir;
    d.fontface = g.faces.fontface;
    d.fontfacemono = g.faces.fontfacemono;
    d.fontfacesans = g.faces.fontfacesans;
    d.fontfaceserif = g.faces.fontfaceserif;
    d.fontfacesymbol = g.faces.fontfacesymbol;
    d.addfonts = g.addfonts;
    d.windowfont = g.windowfont;
    d.autofont = g.autofont;
    // A scheme number outside the table falls back to scheme 0 instead of reading past the array.
    const int sc = g.head.scheme >= 0 && g.head.scheme < GR_SCHEMES ? g.head.scheme : 0;
    const gr_scheme &s = gr_schemes[sc];
    gr_scheme_pens(s, d.pens, &d.symmag_all, d.symmag);
    // Sizes taken from the preferences don't count as given. pdf_page_begin derives a missing side
    // from the graph's shape just for a side marked as given after this set-up.
    d.xsize_given = d.ysize_given = 0;
}

void pdf_page_unwind(HPDF_Doc doc, HPDF_Page page)
{
    if (!doc || !page) return;
    // With an error pending, libharu would refuse the operators below, so it is cleared before
    // they are written and once more at the end.
    HPDF_ResetError(doc);
    // A state is restored only outside a text object and outside a path
    // left open (the drawing may have stopped in either).
    const HPDF_UINT16 mode = HPDF_Page_GetGMode(page);
    if (mode == HPDF_GMODE_TEXT_OBJECT) HPDF_Page_EndText(page);
    else if (mode == HPDF_GMODE_PATH_OBJECT || mode == HPDF_GMODE_CLIPPING_PATH) HPDF_Page_EndPath(page);
    // The depth is 1 when nothing is saved. The loop stops at the first restore that fails, since
    // the depth would then no longer fall and the loop would not end.
    while (HPDF_Page_GetGStateDepth(page) > 1)
        if (HPDF_Page_GRestore(page) != HPDF_OK) break;
    HPDF_ResetError(doc);
}

namespace {

pdf_device *pdf_of(void *ctx) { return static_cast<pdf_device *>(ctx); }

// The PDF device's drawing: a page's content stream is split into a new
// one when it grows long (after every command but the close).
const gr_device_ops pdf_ops = {
    .ready = [](void *c, gr_device *dev) {
        // Without a document the device refuses to draw. Otherwise the graph device is stored
        // here, before any drawing, because pdf_set_current writes the current point through it.
        if (!c || !pdf_of(c)->doc) return false;
        pdf_of(c)->device = dev;
        return true;
    },
    .begin = [](void *c, gr_device *) { pdf_of(c)->finished = 0; },
    .end = [](void *c, gr_device *) {
        // After a close, finished is already set and the clean-up isn't repeated; a drawing that
        // ends without a close gets it here.
        if (!pdf_of(c)->finished) pdf_drawing_end(pdf_of(c));
    },
    .page = [](void *c, gr_device *dev, int) { pdf_page_begin(pdf_of(c), dev); },
    .close = [](void *c, gr_device *) { pdf_drawing_end(pdf_of(c)); },
    .pen = [](void *c, gr_device *dev) { pdf_line_style(pdf_of(c), dev); },
    .fill = [](void *c, gr_device *dev) { pdf_fill_style(pdf_of(c), dev); },
    .font = [](void *c, gr_device *dev) { pdf_text_style(pdf_of(c), dev); },
    .antialias = nullptr,
    .line = [](void *c, gr_device *, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        pdf_line(pdf_of(c), x1, y1, x2, y2);
    },
    .lineto = [](void *c, gr_device *, int32_t x, int32_t y) { pdf_lineto(pdf_of(c), x, y); },
    .moveto = [](void *c, gr_device *, int32_t x, int32_t y) { pdf_moveto(pdf_of(c), x, y); },
    .rect = [](void *c, gr_device *, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        pdf_rect(pdf_of(c), x1, y1, x2, y2);
    },
    .oval = [](void *c, gr_device *, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        pdf_oval(pdf_of(c), x1, y1, x2, y2);
    },
    .marker = [](void *c, gr_device *, int32_t x, int32_t y, int32_t size, int32_t angle, int symbol) {
        pdf_marker(pdf_of(c), x, y, size, angle, symbol);
    },
    .text = [](void *c, gr_device *dev, int32_t x, int32_t y, const char *text, int len) {
        // The length decides where the text ends, so the string is built from both arguments and
        // needs no closing zero byte.
        pdf_plain_text(pdf_of(c), dev, x, y, std::string(text, static_cast<size_t>(len)));
    },
    .kmcl_text = [](void *c, gr_device *dev, int32_t x, int32_t y, const char *text, int len) {
        pdf_kmcl_text(pdf_of(c), dev, x, y, text, len);
    },
    .pie = [](void *c, gr_device *, int32_t x, int32_t y, int32_t r, double a1, double a2) {
        pdf_pie(pdf_of(c), x, y, r, a1, a2);
    },
    .poly_begin = [](void *c, gr_device *) { pdf_poly_begin(pdf_of(c)); },
    .poly_end = [](void *c, gr_device *) { pdf_poly_end(pdf_of(c)); },
    .path_begin = [](void *c, gr_device *) { pdf_polyline_begin(pdf_of(c)); },
    .path_end = [](void *c, gr_device *) { pdf_polyline_end(pdf_of(c)); },
    .bezier = [](void *c, gr_device *, const int32_t pts[8]) { pdf_curve(pdf_of(c), pts, false); },
    .curveto = [](void *c, gr_device *, const int32_t pts[8]) { pdf_curve(pdf_of(c), pts, true); },
    .sleep = nullptr,
    .update = nullptr,
    .object_begin = nullptr,
    .object_end = nullptr,
    .pointcloud = [](void *c, gr_device *dev, int s, int xv, int yv, const int32_t box[4]) {
        pdf_pointcloud(pdf_of(c), dev, s, xv, yv, box);
    },
    .scatter = [](void *c, gr_device *dev, int s, int xv, int yv) { pdf_scatter(pdf_of(c), dev, s, xv, yv, -1, 0); },
    .scatter_weighted = [](void *c, gr_device *dev, int s, int xv, int yv, int wv, double scale) {
        pdf_scatter(pdf_of(c), dev, s, xv, yv, wv, scale);
    },
    .scatter_line = [](void *c, gr_device *dev, int s, int xv, int yv) { pdf_scatter_line(pdf_of(c), dev, s, xv, yv); },
    .values = [](void *c, gr_device *dev, int s, int xv, int yv, int zv, const char *fmt, bool kmcl) {
        pdf_serset_values(pdf_of(c), dev, s, xv, yv, zv, fmt, kmcl);
    },
    .labels = [](void *c, gr_device *dev, int s, int xv, int yv, int zv, int64_t handle, bool kmcl) {
        pdf_serset_labels(pdf_of(c), dev, s, xv, yv, zv, handle, kmcl);
    },
    .after = [](void *c, gr_device *) { pdf_content_split(pdf_of(c)); },
    .lines_keep_serset = true,
};

}  // namespace

// Each drawing code is passed on to the matching callback of pdf_ops. pdf_stroke_text also hands
// this function to the shared text code, so the strokes of letters come in here again while a text
// command is still running.
bool pdf_device_entry(void *ctx, gr_device *dev, int code) { return gr_device_call(pdf_ops, ctx, dev, code); }
