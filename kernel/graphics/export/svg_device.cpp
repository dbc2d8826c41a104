// The SVG export device: document head and tail, style commits with fill
// patterns, lines, curves, paths and polygons (with clip-path strokes for
// inner and outer alignment), closed shapes, markers, pie slices and text.
#include "kernel/graphics/export/svg_device.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>
#include <vector>

#include "kernel/expr/funcs/math_elem.h"
#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/device/gr_map.h"
#include "kernel/graphics/device/gr_serset_draw.h"
#include "kernel/graphics/export/gr_serset_walk.h"
#include "kernel/graphics/device/stroke_font.h"
#include "kernel/graphics/dlist/dl_replay.h"
#include "kernel/graphics/screen/scr_device.h"
#include "kernel/graphics/serset/serset_store.h"
#include "kernel/graphics/translators/gr_prefs.h"
#include "kernel/interp/core/utilities.h"
#include "kernel/interp/settings/startup_prefs.h"
#include "kernel/output/kmcl/kmcl_capture.h"
#include "kernel/output/kmcl/kmcl_chars.h"
#include "kernel/output/kmcl/kmcl_stream.h"
#include "kernel/output/text/numfmt.h"
#include "kernel/programs/cls/cls_ref.h"

// Turns replayed drawing operations into the text of an SVG document. The table svg_ops connects
// the replay to the functions here: the page entry writes the head, the pen, fill and font entries
// copy the drawing state into the device record, and the shape entries read that record to write
// styled elements. Coordinates come in device units with y growing upward and leave in view box
// units with y growing downward. Output gathers in a buffer emptied by svg_flush, while path data
// can be held apart until its path ends, since an outer clip needs it twice. Settings must be
// copied into the record before the head is written.
svg_device svg_dev;

namespace {

constexpr double SVG_PI = 3.14159265358979323846;

// Rounds halves upward on both sides of zero, so 2.5 becomes 3 and -2.5 becomes -2.
double svg_round(double v) { return std::floor(v + 0.5); }

// ---- output ----

void svg_put(svg_device *d, const char *s, size_t n)
{
    // After a failed write the text is discarded, so drawing can run on to its end without a check
    // at the call sites.
    if (d->write_failed) return;
    d->out.append(s, n);
    // What stays below the limit remains pending. Writing the tail does not flush, so svg_flush
    // must be called once more after the drawing ends.
    if (d->out.size() >= SVG_OUT_BUFFER) svg_flush(d);
}
void svg_put(svg_device *d, const std::string &s) { svg_put(d, s.data(), s.size()); }

std::string svg_fmt(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
std::string svg_fmt(const char *fmt, ...)
{
    char buf[1024];
    va_list ap;
    va_start(ap, fmt);
    const int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    if (n < 0) return std::string();
    // vsnprintf returns the full length even when it had to cut the text. A result of 1024 or more
    // is therefore formatted again into a string of the right size, and the argument list has to
    // be started anew because the first pass used it up.
    if (n < static_cast<int>(sizeof buf)) return std::string(buf, n);
    std::string big(static_cast<size_t>(n) + 1, '\0');
    va_start(ap, fmt);
    std::vsnprintf(big.data(), big.size(), fmt, ap);
    va_end(ap);
    big.resize(n);
    return big;
}

// Control characters other than tab, line feed and carriage return may not
// appear in an XML document at all, not even as character references: a
// text holding one would leave a file that no SVG reader opens, so such
// bytes are dropped from what is written.
static bool svg_xml_forbidden(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 && u != '\t' && u != '\n' && u != '\r';
}

std::string svg_valid_utf8(const std::string &s, size_t bound);

// Text for attribute values and content: &, <, > and the double quote
// become entities, and bytes that are no UTF-8 are dropped, so the
// document stays well-formed. Used for names that come from the user
// (faces, the graph name, ids).
std::string svg_attr_escape(const std::string &in)
{
    // The bound is one more than the length, which can't cut anything: svg_valid_utf8 allows bound
    // - 1 bytes and dropping bytes makes the text no longer. The call is there just to drop
    // invalid bytes.
    const std::string s = svg_valid_utf8(in, in.size() + 1);
    std::string r;
    r.reserve(s.size());
    for (char c : s) {
        switch (c) {
        case '&': r += "&amp;"; break;
        case '<': r += "&lt;"; break;
        case '>': r += "&gt;"; break;
        case '"': r += "&quot;"; break;
        case '\'': r += "&apos;"; break;
        default:
            if (!svg_xml_forbidden(c)) r += c;
        }
    }
    return r;
}

// ---- geometry ----

double svg_x(const svg_device *d, double x) { return x * d->vw / d->dev_w; }
// Flips the vertical axis, since device y grows upward and SVG y downward. With vh 2880 and dev_h
// 1000, device y 0 maps to 2880 at the bottom and 1000 maps to 0 at the top.
double svg_y(const svg_device *d, double y) { return d->vh - y * d->vh / d->dev_h; }
// The horizontal scale serves for lengths without a direction, such as radii and font sizes. When
// the user gives both width and height, the vertical scale can differ from it.
double svg_k(const svg_device *d) { return static_cast<double>(d->vw) / d->dev_w; }

// Keeps the current point in two forms that must change together: whole device units in the
// drawing device, which svg_scatter_line reads back, and unrounded view box units in the record,
// from which lines and curves start.
void svg_set_current(svg_device *d, int32_t x, int32_t y)
{
    d->device->pend.cur_x = x;
    d->device->pend.cur_y = y;
    d->cur_x = svg_x(d, x);
    d->cur_y = svg_y(d, y);
}

// ---- ids ----

std::string svg_make_id(svg_device *d, int32_t count)
{
    // With a prefix the ids are predictable: prefix abc and count 2 give abc2. Patterns, paths and
    // clip paths count separately, so their ids can share a number, and the callers keep them
    // apart by putting a different word in front.
    if (!d->pathprefix.empty()) return d->pathprefix + std::to_string(count);
    // Without a prefix eight random letters are drawn. The generator is static and seeded once, so
    // later calls continue the sequence instead of repeating the same id within one second.
    static std::mt19937 gen(static_cast<uint32_t>(std::time(nullptr)));
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string id;
    for (int i = 0; i < 8; ++i) id += letters[gen() % 52];
    return id;
}

// ---- style fragments ----

std::string svg_crisp(const svg_device *d)
{
    return d->device->st.antialias == 0 ? "shape-rendering=\"crispEdges\" " : "";
}
std::string svg_opacity_frag(const svg_device *d, const char *what, int32_t opacity)
{
    // Full opacity is the SVG default and is written just in verbose mode. The fragment starts
    // with its own semicolon because callers append it straight after a colour: 50 percent gives
    // ;stroke-opacity:0.50 and full opacity adds nothing.
    if (d->verbose || opacity < 100) return svg_fmt(";%s:%.2lf", what, opacity / 100.0);
    return "";
}
std::string svg_stroke_opacity(const svg_device *d) { return svg_opacity_frag(d, "stroke-opacity", d->line_opacity); }
std::string svg_fill_opacity(const svg_device *d) { return svg_opacity_frag(d, "fill-opacity", d->fill_opacity); }
std::string svg_text_opacity(const svg_device *d) { return svg_opacity_frag(d, "opacity", d->text_opacity); }

std::string svg_fill_paint(const svg_device *d)
{
    // A pattern replaces the plain colour by a reference. The text returned is the value of the
    // fill property, and for a plain colour the opacity property follows in the same string, so
    // callers put it directly after "fill:".
    if (!d->pattern_id.empty()) return "url(#" + d->pattern_id + ")";
    return svg_fmt("#%02X%02X%02X", d->fill_rgb[0], d->fill_rgb[1], d->fill_rgb[2]) + svg_fill_opacity(d);
}

std::string svg_style_unfilled(const svg_device *d);

// Returns the end of an element, including the closing slash and bracket. The caller must have
// written the attributes before it, and svg_group_open relies on these being the last two
// characters.
std::string svg_style_close(const svg_device *d, bool fill)
{
    if (fill)
        return svg_fmt(" %sstyle=\"fill:%s;stroke:#%02X%02X%02X%s;stroke-width:%.2lf\"/>", svg_crisp(d).c_str(),
                       svg_fill_paint(d).c_str(), d->line_rgb[0], d->line_rgb[1], d->line_rgb[2],
                       svg_stroke_opacity(d).c_str(), d->line_width);
    return svg_style_unfilled(d);
}

std::string svg_style_unfilled(const svg_device *d)
{
    return svg_fmt(" %sstyle=\"fill:none;stroke:#%02X%02X%02X%s;stroke-width:%.2lf\"/>", svg_crisp(d).c_str(),
                   d->line_rgb[0], d->line_rgb[1], d->line_rgb[2], svg_stroke_opacity(d).c_str(), d->line_width);
}


// Used where fill and outline are separate elements. No stroke property is written, and SVG draws
// no stroke by default.
std::string svg_fill_only(const svg_device *d)
{
    return svg_fmt(" %sstyle=\"fill:%s\"/>", svg_crisp(d).c_str(), svg_fill_paint(d).c_str());
}

void svg_style_clipped(svg_device *d, const std::string &start, const std::string &clip_id)
{
    // The fill goes out as an element of its own, before the stroke, so that the stroke lies on
    // top of it and the clip path affects the stroke alone.
    if (d->fill_on)
        svg_put(d, start + svg_fmt(" %sstyle=\"stroke:none;fill:%s\"/>\r\n", svg_crisp(d).c_str(),
                                   svg_fill_paint(d).c_str()));
    // The stroke is centred on the outline and the clip path removes one side of it. Drawing it at
    // twice the width leaves the wanted width visible: a width of 5 is drawn as 10, of which 5
    // remains.
    std::string tail = svg_fmt(" %sstyle=\"fill:none;stroke:#%02X%02X%02X%s;stroke-width:%.2lf\"", svg_crisp(d).c_str(),
                               d->line_rgb[0], d->line_rgb[1], d->line_rgb[2], svg_stroke_opacity(d).c_str(),
                               2 * d->line_width);
    // Without a clip path (its data could not be kept) the stroke is drawn
    // unclipped rather than through an empty reference.
    if (!clip_id.empty()) tail += " clip-path=\"url(#" + clip_id + ")\"";
    svg_put(d, start + tail + "/>\r\n");
}

// ---- head and tail ----

double svg_pen_width(const svg_device *d, const gr_device *dev, int32_t pen);

void svg_header(svg_device *d, gr_device *dev)
{
    d->path_mode = 0;
    d->path.clear();
    // Reserving the whole limit at once spares the buffer from growing while a path is collected
    // piece by piece.
    d->path.reserve(SVG_PATH_LIMIT + 1);
    d->path_buffered = true;
    d->clip_mode = 0;
    d->clip_count = d->path_count = d->pattern_count = 0;
    d->path_id.clear();
    d->pattern_id.clear();
    // These are values no real colour has. The pen, fill and font commits put the actual colours
    // in before shapes and texts print them.
    for (int i = 0; i < 3; ++i) d->fill_rgb[i] = d->text_rgb[i] = d->line_rgb[i] = -1;
    d->text_opacity = d->line_opacity = d->fill_opacity = 100;
    double W = d->xsize, H = d->ysize;
    if (d->usegphsize) {
        W = dev->st.xsize;
        H = dev->st.ysize;
    }
    d->pic_w = W;
    d->pic_h = H;
    // An extent of zero is raised to one because the coordinate mapping divides by these two
    // values. They and vw must also be in place before the initial line width is computed below,
    // which uses both.
    d->dev_w = std::max(1, dev->pend.x_extent);
    d->dev_h = std::max(1, dev->pend.y_extent);
    // The view box has ten units to the point. A drawing of 6 by 4 inches gets 6 * 72 * 10 = 4320
    // by 2880 units, which leaves two decimals in the output far finer than a pixel.
    d->vw = static_cast<int32_t>(svg_round(W * 72 * 10));
    d->vh = static_cast<int32_t>(svg_round(H * 72 * 10));
    // The width of pen 0 with the page's line width, until the first
    // line commit.
    d->line_width = svg_pen_width(d, dev, 0);
    d->stroke_align = dev->st.line.alignstroke;
    svg_put(d, "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\r\n");
    svg_put(d, svg_fmt("<!-- This is a Korva %2.1f generated SVG file (https://korva.example.org) -->\r\n\r\n", 15.1));
    std::string wa = svg_fmt("width=\"%.2lfin\"", W), ha = svg_fmt("height=\"%.2lfin\"", H);
    auto attr = [](const char *name, double v, int unit) {
        return unit == 1 ? svg_fmt("%s=\"%dpx\"", name, static_cast<int>(svg_round(v)))
                         : svg_fmt("%s=\"%.2lfin\"", name, v);
    };
    const bool wgiven = d->width_unit > 0, hgiven = d->height_unit > 0;
    // With one size given the other follows from the drawing's proportions and takes the same
    // unit. A 6 by 4 inch drawing at width 600 pixels gets the height 600 * 4 / 6 = 400 pixels,
    // and the view box is left alone.
    if (wgiven && !hgiven) {
        const double h = d->width_opt * H / W + 0.0005;
        wa = attr("width", d->width_opt, d->width_unit);
        ha = attr("height", h, d->width_unit);
    } else if (hgiven && !wgiven) {
        const double w = d->height_opt * W / H + 0.0005;
        wa = attr("width", w, d->height_unit);
        ha = attr("height", d->height_opt, d->height_unit);
    } else if (wgiven && hgiven) {
        d->free_aspect = 1;
        wa = attr("width", d->width_opt, d->width_unit);
        ha = attr("height", d->height_opt, d->height_unit);
        // Both sizes are brought to inches, counting 72 pixels to the inch, so that a width in
        // pixels can be compared with a height in inches.
        const double w = d->width_unit == 2 ? d->width_opt : d->width_opt / 72;
        const double h = d->height_unit == 2 ? d->height_opt : d->height_opt / 72;
        // The view box takes the requested proportions, so the drawing is stretched to fill it
        // rather than centred with empty margins. With vw 4320 and a request of 6 by 6 inches, vh
        // changes from 2880 to 4320. This has to happen before the head prints the view box and
        // before shapes use svg_y.
        if (w > 0) d->vh = static_cast<int32_t>(svg_round(d->vw * h / w));
    }
    svg_put(d, svg_fmt("<svg version=\"1.1\" %s %s viewBox=\"0 0 %d %d\" xmlns=\"http://www.w3.org/2000/svg\" "
                       "xmlns:xlink=\"http://www.w3.org/1999/xlink\">\r\n",
                       wa.c_str(), ha.c_str(), d->vw, d->vh));
    if (dev->name[0]) svg_put(d, "\t<desc>Korva Graph - " + svg_attr_escape(dev->name) + "</desc>\r\n");
    if (d->bgfill) {
        // The background of the export's own scheme (pen 0) when the
        // drawing takes its colours from the pens, else the drawing's
        // background in the colour mode: never the window's scheme.
        int32_t bg[3];
        if (dev->st.usepens) {
            for (int i = 0; i < 3; ++i) bg[i] = d->pens[0][i];
        } else {
            bg[0] = dev->pend.red;
            bg[1] = dev->pend.green;
            bg[2] = dev->pend.blue;
            gr_color_for_mode(dev, &bg[0], &bg[1], &bg[2], d->color_mode);
        }
        svg_put(d, svg_fmt("\t<rect x=\"0\" y=\"0\" width=\"%d\" height=\"%d\" style=\"fill:#%02X%02X%02X;stroke:none\"/>\r\n",
                           d->vw, d->vh, bg[0] & 255, bg[1] & 255, bg[2] & 255));
    }
}

void svg_tail(svg_device *d)
{
    // The record is reused by later exports, so the aspect flag and path state are reset and the
    // memory reserved for path data is given back.
    d->free_aspect = 0;
    d->path_mode = 0;
    d->path.clear();
    d->path.shrink_to_fit();
    svg_put(d, "</svg>\r\n");
}

// ---- style commits ----

void svg_colour(const svg_device *d, const gr_device *dev, const int32_t in[3], int32_t out[3])
{
    // In pen mode the colour passed in is ignored, and the current pen's colour from the export's
    // own scheme is used as it stands, without the colour mode conversion. The pen number is
    // clamped because the table has ten rows.
    if (dev->st.usepens) {
        const int p = std::clamp(dev->st.pen, 0, 9);
        out[0] = d->pens[p][0];
        out[1] = d->pens[p][1];
        out[2] = d->pens[p][2];
        return;
    }
    out[0] = in[0];
    out[1] = in[1];
    out[2] = in[2];
    gr_color_for_mode(dev, &out[0], &out[1], &out[2], d->color_mode);
}

double svg_pen_width(const svg_device *d, const gr_device *dev, int32_t pen)
{
    // A pen's width class is a width in points, as the PostScript and PDF
    // devices draw it; the picture has ten units to the point. Those
    // devices' renderers draw a thinner line than a pixel as a pixel's
    // hairline, an SVG renderer by its coverage: every width below 3
    // units is drawn as 3, as the drawing's own widths are.
    double w;
    if (dev->st.usepens) {
        const int p = std::clamp(pen, 0, 9);
        // Thickness 1 gives 0.1 point or 1 unit, raised to 3 below. Thickness 5 gives 0.3 point or
        // 3 units, and thickness 9 gives 0.5 point or 5 units.
        w = ((d->pens[p][3] - 1) * 0.05 + 0.1) * 10;
    } else {
        double width = dev->st.line.linewidth;
        // Here the stored width is taken as points and turned into device units through the
        // drawing's height. With 4 inches on 2880 units, a stored width of 1 becomes 4 / 2880 * 72
        // = 0.1. The next statement scales that to the view box.
        if (d->scalestrokewidth && dev->st.y_extent > 0) width = dev->st.ysize / dev->st.y_extent * (width * 72);
        w = d->vw * width / d->dev_w;
    }
    // A width of exactly zero stays zero.
    if (w != 0 && w < 3) w = 3;
    return w;
}

// Copies the line state into the record, where it holds until the next commit. Strokes, markers
// and dashes read the record and not the drawing state, so a changed pen has no effect on them
// before this runs.
void svg_line_commit(svg_device *d, gr_device *dev)
{
    svg_colour(d, dev, dev->st.line.linergb, d->line_rgb);
    d->line_width = svg_pen_width(d, dev, dev->st.pen);
    d->stroke_align = dev->st.line.alignstroke;
    std::memcpy(d->dash, dev->st.line.linedash, sizeof d->dash);
    d->line_opacity = dev->st.line.lineopacity;
}

void svg_tile_square(svg_device *d, int x, int y, const std::string &c)
{
    svg_put(d, svg_fmt("\t\t\t<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"#%s\"/>\r\n", x, y, 8, 8, c.c_str()));
}
void svg_tile_line(svg_device *d, int x1, int y1, int x2, int y2, const std::string &c)
{
    svg_put(d, svg_fmt("\t\t\t<line x1=\"%d\" y1=\"%d\" x2=\"%d\" y2=\"%d\" stroke-width=\"%d\" stroke-linecap=\"square\" "
                       "stroke=\"#%s\"/>\r\n",
                       x1, y1, x2, y2, 8, c.c_str()));
}

// Draws one of the nine shade patterns into a tile of 96 by 96 units, using squares of side 8 or
// lines of width 8. Renderers cut what leaves the tile and repeat the rest, so lines that cross an
// edge have to meet their copies in the neighbouring tile.
void svg_tiles(svg_device *d, int p, const std::string &c)
{
    auto lines3 = [&] {
        svg_tile_line(d, 0, 0, 96, 96, c);
        // These two short strokes run across the corners (0, 96) and (96, 0). The main diagonal of
        // the adjoining tiles passes there, and without them the line would show notches where
        // tiles meet.
        svg_tile_line(d, -8, 88, 8, 104, c);
        svg_tile_line(d, 88, -8, 104, 8, c);
    };
    auto lines7 = [&] {
        svg_tile_line(d, 96, 0, 0, 96, c);
        svg_tile_line(d, -8, 8, 8, -8, c);
        svg_tile_line(d, 88, 104, 104, 88, c);
        // Two further lines halfway between the corner diagonals double the density. They end at
        // the middle of the tile edges, where the next tile's lines continue them.
        svg_tile_line(d, 48, 0, 0, 48, c);
        svg_tile_line(d, 96, 48, 48, 96, c);
    };
    auto lines6 = [&] {
        lines3();
        svg_tile_line(d, 0, 48, 48, 96, c);
        svg_tile_line(d, 48, 0, 96, 48, c);
    };
    switch (p) {
    case 0: svg_tile_square(d, 0, 0, c); svg_tile_square(d, 48, 48, c); break;
    case 1:
        svg_tile_square(d, 0, 0, c); svg_tile_square(d, 48, 24, c);
        svg_tile_square(d, 0, 48, c); svg_tile_square(d, 48, 72, c);
        break;
    case 2: {
        const int pts[8][2] = {{0, 0}, {48, 0}, {24, 24}, {72, 24}, {0, 48}, {48, 48}, {24, 72}, {72, 72}};
        for (const auto &q : pts) svg_tile_square(d, q[0], q[1], c);
        break;
    }
    case 3: lines3(); break;
    case 4:
        svg_tile_line(d, 96, 0, 0, 96, c);
        svg_tile_line(d, -8, 8, 8, -8, c);
        svg_tile_line(d, 88, 104, 104, 88, c);
        break;
    case 5: svg_tile_line(d, 0, 0, 96, 96, c); svg_tile_line(d, 96, 0, 0, 96, c); break;
    case 6: lines6(); break;
    case 7: lines7(); break;
    // The crossed pattern is both sets of dense diagonals drawn over each other in the same tile.
    case 8: lines6(); lines7(); break;
    default: break;
    }
}

void svg_fill_commit(svg_device *d, gr_device *dev)
{
    const gr_shade_attrs &sa = dev->st.shade;
    // The old pattern reference must go first. If it stayed, svg_fill_paint would keep using the
    // previous pattern after a change to a plain fill.
    d->pattern_id.clear();
    d->fill_pattern = sa.shadepattern;
    const int p = sa.shadepattern;
    double k = 1;
    // Codes 0 to 8 are patterns, 9 is a plain fill, 99 is no fill and 100 is white. Other codes
    // leave fill_on as the previous commit set it.
    if (p == 9 || (p >= 0 && p <= 8)) d->fill_on = 1;
    else if (p == 99) d->fill_on = 0;
    else if (p == 100) {
        d->fill_on = 1;
        k = 0;
    }
    int32_t rgb[3];
    svg_colour(d, dev, sa.shadergb, rgb);
    // Levels are percents (-1 when unset): a graph file's level beyond them
    // is taken as the nearest, keeping the channels within their range.
    const double s = std::clamp(sa.shadelevel, -1.0, 100.0);
    // Blends each channel toward white by the shade level. A channel of 0 at level 50 gives (1 -
    // 0.5) * 255 = 127.5, rounded to 128, and at level 100 the colour stays as it is. For code 100
    // the factor k is 0, which makes the channels 255.
    for (int i = 0; i < 3; ++i)
        d->fill_rgb[i] = static_cast<int32_t>(svg_round((1 - (1 - rgb[i] / 255.0) * k * s / 100) * 255));
    d->fill_opacity = sa.shadeopacity;
    // A pattern carries its colour inside the tile, so a new definition is written at each pattern
    // commit, ahead of the shapes that refer to it. The shaded colour must be ready before this
    // point.
    if (p >= 0 && p <= 8) {
        ++d->pattern_count;
        d->pattern_id = "pattern_" + svg_make_id(d, d->pattern_count);
        svg_put(d, "\t<defs>\r\n");
        svg_put(d, svg_fmt("\t\t<pattern id=\"%s\" patternUnits=\"userSpaceOnUse\" width=\"%d\" height=\"%d\">\r\n",
                           d->pattern_id.c_str(), 96, 96));
        svg_tiles(d, p, svg_fmt("%02X%02X%02X", d->fill_rgb[0], d->fill_rgb[1], d->fill_rgb[2]));
        svg_put(d, "\t\t</pattern>\r\n\t</defs>\r\n");
    }
}

void svg_text_commit(svg_device *d, gr_device *dev)
{
    const gr_text_attrs &ta = dev->st.text;
    svg_colour(d, dev, ta.textrgb, d->text_rgb);
    d->text_size = ta.textsize;
    const int32_t t = ta.textangle;
    // Angles come in tenths of a degree and are reduced to less than one full turn. For 4500 the
    // result is 450 - 1 * 360 = 90 degrees. Integer division drops a fraction of a degree.
    d->text_angle = t / 10 - (t / 3600) * 360;
    d->text_halign = ta.texthalign;
    d->text_valign = ta.textvalign;
    d->text_opacity = ta.textopacity;
}

// ---- paths ----

void svg_path_piece(svg_device *d, const std::string &piece)
{
    // Path data is held back as long as it fits, so that svg_poly_end can write it again inside an
    // outer clip path.
    if (d->path_buffered) {
        if (d->path.size() + piece.size() <= SVG_PATH_LIMIT) {
            d->path += piece;
            return;
        }
        // Overflow: what is held goes out, the rest of this path streams.
        svg_put(d, d->path);
        d->path.clear();
        d->path_buffered = false;
    }
    // Reached once a path has overflowed. The held part has already gone out, so further pieces
    // join the output in the right order. This works because the caller wrote the element's
    // opening, up to the open data attribute, before the first piece.
    svg_put(d, piece);
}

void svg_path_start(svg_device *d)
{
    d->path.clear();
    d->path_buffered = true;
}

// The first number of the dash array is positive when a dash pattern is set. Zero or less means a
// solid line, drawn without the stroker.
bool svg_dashed(const svg_device *d) { return d->dash[0] > 0; }

void svg_move_plain(svg_device *d, int32_t x, int32_t y);
void svg_lineto_plain(svg_device *d, int32_t x, int32_t y);

// The three callbacks receive the pieces of a dashed line from the stroker. They go to the plain
// functions, because svg_moveto and svg_lineto would send the pieces back into the stroker.
// Fractions are cut off in the conversion to whole device units.
void svg_stroke_move(void *ctx, double x, double y)
{
    svg_move_plain(static_cast<svg_device *>(ctx), static_cast<int32_t>(x), static_cast<int32_t>(y));
}
void svg_stroke_line(void *ctx, double x, double y)
{
    svg_lineto_plain(static_cast<svg_device *>(ctx), static_cast<int32_t>(x), static_cast<int32_t>(y));
}
void svg_stroke_seg(void *ctx, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    auto *d = static_cast<svg_device *>(ctx);
    svg_move_plain(d, x1, y1);
    svg_lineto_plain(d, x2, y2);
}

// Prepares the stroker for a new dashed line, so the dash pattern begins afresh at each move and
// at each separate line. The larger extent is passed for both axes, which keeps the two directions
// on the same scale.
void svg_stroker_init(svg_device *d)
{
    const gr_state &st = d->device->st;
    const double m = std::max(st.x_extent, st.y_extent);
    axis_scale_init(&d->stroker, d->dash, 0, m, m);
    d->stroker.move_cb = svg_stroke_move;
    d->stroker.line_cb = svg_stroke_line;
    d->stroker.seg_cb = svg_stroke_seg;
    d->stroker.ctx = d;
}

void svg_move_plain(svg_device *d, int32_t x, int32_t y)
{
    svg_set_current(d, x, y);
    // Outside a path a move writes nothing. It just changes the point from which the next line
    // element starts.
    if (d->path_mode) svg_path_piece(d, svg_fmt(" M%.2lf %.2lf", d->cur_x, d->cur_y));
}

void svg_line_element(svg_device *d, double x1, double y1, double x2, double y2, bool cap)
{
    svg_put(d, svg_fmt("\t<line x1=\"%.2lf\" y1=\"%.2lf\" x2=\"%.2lf\" y2=\"%.2lf\" %s%sstyle=\"stroke:#%02X%02X%02X%s;"
                       "stroke-width:%.2lf\"/>\r\n",
                       x1, y1, x2, y2, cap ? "stroke-linecap=\"round\" " : "", svg_crisp(d).c_str(), d->line_rgb[0],
                       d->line_rgb[1], d->line_rgb[2], svg_stroke_opacity(d).c_str(), d->line_width));
}

void svg_lineto_plain(svg_device *d, int32_t x, int32_t y)
{
    // The starting point is saved before svg_set_current replaces it. A line outside a path is an
    // element of its own and needs both ends, whereas inside a path the new end is enough.
    const double px = d->cur_x, py = d->cur_y;
    svg_set_current(d, x, y);
    if (d->path_mode) svg_path_piece(d, svg_fmt(" L%.2lf %.2lf", d->cur_x, d->cur_y));
    else svg_line_element(d, px, py, d->cur_x, d->cur_y, true);
}

void svg_moveto(svg_device *d, int32_t x, int32_t y)
{
    if (svg_dashed(d)) {
        svg_set_current(d, x, y);
        svg_stroker_init(d);
        // The first dash_lineto after the stroker's setup passes the starting point, as in
        // svg_line below. Note that the stroker takes y before x.
        dash_lineto(&d->stroker, y, x);
        return;
    }
    svg_move_plain(d, x, y);
}

void svg_lineto(svg_device *d, int32_t x, int32_t y)
{
    if (svg_dashed(d)) {
        // The order matters: the stroker's line callback starts from the current point, so that
        // point may not jump to the line's end beforehand. Setting it afterwards makes the
        // position right even when the line ends in a gap between dashes.
        dash_lineto(&d->stroker, y, x);
        svg_set_current(d, x, y);
        return;
    }
    svg_lineto_plain(d, x, y);
}

void svg_line(svg_device *d, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    // A separate line is complete in itself: the stroker is set up, given both ends and left. The
    // solid form is written with plain ends, unlike the round caps of pieces drawn by
    // svg_lineto_plain.
    if (svg_dashed(d)) {
        svg_stroker_init(d);
        dash_lineto(&d->stroker, y1, x1);
        dash_lineto(&d->stroker, y2, x2);
        svg_set_current(d, x2, y2);
        return;
    }
    svg_line_element(d, svg_x(d, x1), svg_y(d, y1), svg_x(d, x2), svg_y(d, y2), false);
    svg_set_current(d, x2, y2);
}

// Writes a cubic curve from four points, stored as x and y in turn. Curves don't pass through the
// stroker, so a dash pattern has no effect on them.
void svg_curve(svg_device *d, const int32_t p[8], bool from_current)
{
    double m[8];
    for (int i = 0; i < 4; ++i) {
        m[2 * i] = svg_x(d, p[2 * i]);
        m[2 * i + 1] = svg_y(d, p[2 * i + 1]);
    }
    // The current point replaces the first control point, so the curve joins the previous piece at
    // the position already written.
    if (from_current) {
        m[0] = d->cur_x;
        m[1] = d->cur_y;
    }
    // Inside a path the curve becomes another segment of it. Otherwise it is an unfilled path
    // element with its own style.
    if (from_current && d->path_mode) {
        svg_path_piece(d, svg_fmt(" C%.2lf,%.2lf %.2lf,%.2lf %.2lf,%.2lf", m[2], m[3], m[4], m[5], m[6], m[7]));
    } else {
        svg_put(d, svg_fmt("<path d=\"M%.2lf,%.2lf C%.2lf,%.2lf %.2lf,%.2lf %.2lf,%.2lf\" %sstyle=\"fill:none;"
                           "stroke:#%02X%02X%02X%s;stroke-width:%.2lf\"/>\r\n",
                           m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], svg_crisp(d).c_str(), d->line_rgb[0],
                           d->line_rgb[1], d->line_rgb[2], svg_stroke_opacity(d).c_str(), d->line_width));
    }
    svg_set_current(d, p[6], p[7]);
}

void svg_poly_begin(svg_device *d)
{
    d->path_mode = 1;
    svg_path_start(d);
    // With clipping wanted and a visible line, the outline is written once as a definition with an
    // id, to be referred to by fill, stroke and clip path. Otherwise the opening of an ordinary
    // path element goes out. In both cases the data attribute is left open for svg_poly_end to
    // close.
    d->clip_mode = d->clipstroke && d->line_width >= 0.25;
    if (d->clip_mode) {
        ++d->path_count;
        d->path_id = svg_make_id(d, d->path_count);
        svg_put(d, "\t<defs>\r\n\t\t<path id=\"path_" + d->path_id + "\" d=\"");
    } else {
        svg_put(d, "\t<path d=\"\r\n");
    }
    // A polygon starts at the current point, so the replay must have moved there before the
    // polygon begins.
    svg_path_piece(d, svg_fmt("M%.2lf %.2lf", d->cur_x, d->cur_y));
}

void svg_poly_end(svg_device *d)
{
    // The flag is read now because it is reset at the end. False means that the data has already
    // been streamed out and no copy exists.
    const bool held = d->path_buffered;
    if (held) svg_put(d, d->path);
    if (!d->clip_mode) {
        std::string z = " Z\" stroke-linecap=\"round\"";
        // Without clipping, the wish for an inner or outer stroke is recorded as an attribute on
        // the element. A renderer that doesn't know the attribute draws a centred stroke.
        if (d->line_width >= 0.25) {
            if (d->stroke_align == 0) z += " stroke-alignment=\"inner\"";
            else if (d->stroke_align == 2) z += " stroke-alignment=\"outer\"";
            else if (d->verbose) z += " stroke-alignment=\"center\"";
        }
        svg_put(d, z + svg_style_close(d, d->fill_on) + "\r\n");
    } else {
        svg_put(d, " Z\" stroke-linecap=\"round\"/>\r\n\t</defs>\r\n");
        std::string clip_id;
        const bool inner = d->stroke_align == 0, outer = d->stroke_align == 2;
        // An inner clip refers to the path by its id and works even after an overflow. An outer
        // clip has to repeat the data, so it needs a path that was held. If that is missing, the
        // clip id stays empty and svg_style_clipped leaves the stroke unclipped.
        if (inner || (outer && held)) {
            ++d->clip_count;
            clip_id = "clipPath_" + svg_make_id(d, d->clip_count);
            svg_put(d, "\t<defs>\r\n\t\t<clipPath id=\"" + clip_id + "\">\r\n");
            // For an outer stroke the clip region is the whole view box plus the outline under the
            // even-odd rule. A point inside the outline is enclosed twice and drops out, a point
            // outside it once and stays.
            if (inner) svg_put(d, "\t\t\t<use xlink:href=\"#path_" + d->path_id + "\"/>");
            else
                svg_put(d, svg_fmt("\t\t\t<path clip-rule=\"evenodd\" d=\"M0.00 0.00 h%.2lf v%.2lf h-%.2lf Z ",
                                   static_cast<double>(d->vw), static_cast<double>(d->vh), static_cast<double>(d->vw)) +
                               d->path + " Z\"/>");
            svg_put(d, "\r\n\t\t</clipPath>\r\n\t</defs>\r\n");
        }
        const std::string start = "\t<use xlink:href=\"#path_" + d->path_id + "\"";
        // A centred stroke needs no clip, so one reference to the path carries both fill and
        // stroke.
        if (!inner && !outer) svg_put(d, start + svg_style_close(d, d->fill_on) + "\r\n");
        else svg_style_clipped(d, start, clip_id);
    }
    d->path_mode = 0;
    d->clip_mode = 0;
    d->path.clear();
    d->path_buffered = true;
}

// Opens an unfilled path. The element's opening goes into the same buffer as the data, and
// svg_polyline_end writes the rest. No starting point is written here, so a move must come before
// the first line.
void svg_polyline_begin(svg_device *d)
{
    d->path_mode = 1;
    svg_path_start(d);
    svg_path_piece(d, "\t<path d=\"");
}

void svg_polyline_end(svg_device *d)
{
    if (d->path_buffered) svg_put(d, d->path);
    svg_put(d, "\" stroke-linecap=\"round\" stroke-linejoin=\"round\"" + svg_style_unfilled(d) + "\r\n");
    d->path_mode = 0;
    d->path.clear();
    d->path_buffered = true;
}

// ---- shapes with stroke alignment ----

enum svg_shape_kind { SVG_RECT, SVG_ELLIPSE, SVG_CIRCLE, SVG_DIAMOND, SVG_TRIANGLE };

// One record for five kinds of shape, whose four numbers change meaning with the kind. They are in
// view box units and describe the outline before it is shifted for stroke alignment.
struct svg_shape {
    svg_shape_kind kind;
    double a, b, c, e;   // rect x, y, w, h; ellipse cx, cy, rx, ry; circle/diamond/triangle X, Y, r
};

std::string svg_class_attr(const svg_device *d, const char *cls)
{
    if (d->verbose && cls && *cls) return svg_fmt("class=\"%s\" ", cls);
    return "";
}

// Writes the element without its closing, so the caller can add a transform and a style. A
// positive adj shrinks the outline by that distance and a negative one enlarges it, measured at
// right angles to the edges.
std::string svg_shape_start(const svg_device *d, const svg_shape &s, double adj, const char *cls)
{
    const std::string ca = svg_class_attr(d, cls);
    switch (s.kind) {
    case SVG_RECT: {
        double x = s.a, y = s.b, w = s.c, h = s.e;
        const double r = adj;
        if (r != 0) {
            // When the inset is larger than half the width the two edges pass each other. The
            // result is described from the new left edge, so the width doesn't turn negative: x 0,
            // width 4 and inset 3 give x 1 and width 2. The height is treated alike.
            if (w < 2 * r) {
                x = x + w - r;
                w = 2 * r - w;
            } else {
                x += r;
                w -= 2 * r;
            }
            if (h < 2 * r) {
                y = y + h - r;
                h = 2 * r - h;
            } else {
                y += r;
                h -= 2 * r;
            }
        }
        return svg_fmt("\t<rect %sx=\"%.2lf\" y=\"%.2lf\" width=\"%.2lf\" height=\"%.2lf\"", ca.c_str(), x, y, w, h);
    }
    case SVG_ELLIPSE:
        return svg_fmt("\t<ellipse %scx=\"%.2lf\" cy=\"%.2lf\" rx=\"%.2lf\" ry=\"%.2lf\"", "", s.a, s.b, s.c - adj,
                       s.e - adj);
    case SVG_CIRCLE:
        return svg_fmt("\t<circle %scx=\"%.2lf\" cy=\"%.2lf\" r=\"%.2lf\"", ca.c_str(), s.a, s.b, s.c - adj);
    case SVG_DIAMOND: {
        // The edges of a diamond run at 45 degrees, so moving them by adj moves the corners by the
        // square root of 2 times adj. The root loses the sign, which is put back in front. An
        // inset of 10 takes about 14.14 off the radius.
        const double b = s.c - (adj == 0 ? 0 : (adj > 0 ? 1 : -1) * std::sqrt(2 * adj * adj));
        return svg_fmt("\t<polygon %spoints=\"%.2lf,%.2lf %.2lf,%.2lf %.2lf,%.2lf %.2lf,%.2lf\"", ca.c_str(), s.a - b,
                       s.b, s.a, s.b - b, s.a + b, s.b, s.a, s.b + b);
    }
    case SVG_TRIANGLE: {
        // Moving the three edges of an equilateral triangle by t moves its
        // circumradius by 2t.
        const double R = s.c - 2 * adj, q = std::sqrt(3.0) * R / 2;
        return svg_fmt("\t<polygon %spoints=\"%.2lf,%.2lf %.2lf,%.2lf %.2lf,%.2lf\"", ca.c_str(), s.a, s.b - R, s.a - q,
                       s.b + R / 2, s.a + q, s.b + R / 2);
    }
    }
    return std::string();
}

void svg_shape_draw(svg_device *d, const svg_shape &s, bool fill, bool bare, const char *cls, const std::string &extra)
{
    // Bare shapes stand in a group that already carries the style. They are written with the plain
    // outline, without an adjustment for stroke alignment.
    if (bare) {
        svg_put(d, svg_shape_start(d, s, 0, cls) + extra + "/>\r\n");
        return;
    }
    if (d->stroke_align != 0 && d->stroke_align != 2) {
        svg_put(d, svg_shape_start(d, s, 0, cls) + extra + svg_style_close(d, fill) + "\r\n");
        return;
    }
    // The fill uses the original outline and is written first, so the outline drawn afterwards
    // lies over it.
    if (fill) svg_put(d, svg_shape_start(d, s, 0, cls) + extra + svg_fill_only(d) + "\r\n");
    const double half = d->line_width / 2;
    // Moving the outline by half the line width puts the whole stroke on one side of the original
    // edge. With a width of 10, an inner stroke is drawn on an outline 5 units further in and
    // covers the 10 units within the edge. This needs no clip path, unlike polygons and pie
    // slices.
    svg_put(d, svg_shape_start(d, s, d->stroke_align == 0 ? half : -half, cls) + extra + svg_style_unfilled(d) + "\r\n");
}

void svg_box(svg_device *d, int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool oval)
{
    svg_set_current(d, x2, y2);
    const double X1 = svg_x(d, x1), Y1 = svg_y(d, y1), X2 = svg_x(d, x2), Y2 = svg_y(d, y2);
    svg_shape s{};
    // The corners may come in either order, and the vertical flip swaps top and bottom. Taking the
    // minimum and the absolute difference gives SVG the upper left corner and a size that isn't
    // negative.
    if (oval) s = {SVG_ELLIPSE, (X1 + X2) / 2, (Y1 + Y2) / 2, std::fabs(X2 - X1) / 2, std::fabs(Y2 - Y1) / 2};
    else s = {SVG_RECT, std::min(X1, X2), std::min(Y1, Y2), std::fabs(X2 - X1), std::fabs(Y2 - Y1)};
    svg_shape_draw(d, s, d->fill_on, false, nullptr, "");
}

// ---- markers ----

void svg_bar(svg_device *d, double x1, double y1, double x2, double y2, const char *cls, const std::string &extra,
             bool bare)
{
    svg_put(d, svg_fmt("\t<line %sx1=\"%.2lf\" y1=\"%.2lf\" x2=\"%.2lf\" y2=\"%.2lf\" stroke-linecap=\"round\"",
                       svg_class_attr(d, cls).c_str(), x1, y1, x2, y2) +
                   extra + (bare ? std::string("/>") : svg_style_unfilled(d)) + "\r\n");
}

void svg_plus(svg_device *d, double X, double Y, double c, const char *cls, const std::string &extra, bool bare)
{
    svg_bar(d, X - c, Y, X + c, Y, cls, extra, bare);
    svg_bar(d, X, Y + c, X, Y - c, cls, extra, bare);
}
void svg_x_mark(svg_device *d, double X, double Y, double c, const char *cls, const std::string &extra, bool bare)
{
    svg_bar(d, X - c, Y + c, X + c, Y - c, cls, extra, bare);
    svg_bar(d, X + c, Y + c, X - c, Y - c, cls, extra, bare);
}

void svg_marker(svg_device *d, int32_t x, int32_t y, int32_t size, int32_t angle, int kind, bool bare)
{
    // The current point moves even for a symbol number outside 0 to 23, which draws nothing.
    svg_set_current(d, x, y);
    if (kind > 23 || kind < 0) return;
    const double X = d->cur_x, Y = d->cur_y, k = svg_k(d), w = d->line_width;
    std::string extra;
    // The symbols left out here are circles and the point, which look the same at any angle. The
    // sign is reversed because device angles run counterclockwise and SVG rotation runs clockwise,
    // so an angle of 450 becomes a rotation of -45 degrees about the marker's centre.
    if (angle != 0 && kind != 0 && kind != 1 && kind != 4 && kind != 14)
        extra = svg_fmt(" transform=\"rotate(%.2lf %.2lf %.2lf)\"", -angle / 10.0, X, Y);
    // Symbols 4 to 7 are drawn at two thirds of the size, in whole units: 100 becomes 66. Sizes
    // below 2 are raised to 2 afterwards, so a marker doesn't vanish.
    if (kind >= 4 && kind <= 7) size = (2 * size) / 3;
    const int64_t u = std::max<int64_t>(size, 2);
    auto M = [u](int32_t p) { return static_cast<double>(gr_mag_product(u, p)); };
    // Four thirds of the size, rounded in integer arithmetic. For u = 30 this is (80 + 1) / 2 =
    // 40.
    const int64_t e8 = ((8 * u) / 3 + 1) / 2;
    const double small = svg_round(u * std::sqrt(2.0) / 2);
    const bool fill = d->fill_on;
    // symmag order: O o S T d p x
    auto square = [&](double F, const char *cls) {
        double X1 = svg_x(d, x - F), Y1 = svg_y(d, y - F), X2 = svg_x(d, x + F), Y2 = svg_y(d, y + F);
        // The square grows by half the line width on each side, so a centred stroke lies outside
        // the nominal area instead of eating into it. The other outlined symbols add to their
        // radius for the same purpose.
        const double xl = std::min(X1, X2) - w / 2, yt = std::min(Y1, Y2) - w / 2;
        svg_shape s{SVG_RECT, xl, yt, std::fabs(X2 - X1) + w, std::fabs(Y2 - Y1) + w};
        svg_shape_draw(d, s, fill, bare, cls, extra);
    };
    auto circle = [&](double r, const char *cls) { svg_shape_draw(d, {SVG_CIRCLE, X, Y, r, 0}, fill, bare, cls, extra); };
    auto diamond = [&](double b, const char *cls) { svg_shape_draw(d, {SVG_DIAMOND, X, Y, b, 0}, fill, bare, cls, extra); };
    auto triangle = [&](double R, const char *cls) {
        svg_shape_draw(d, {SVG_TRIANGLE, X, Y, R, 0}, fill, bare, cls, extra);
    };
    switch (kind) {
    case 0:
        svg_put(d, svg_fmt("\t<circle %scx=\"%.2lf\" cy=\"%.2lf\" r=\"%.2lf\"", svg_class_attr(d, "symPoint").c_str(), X,
                           Y, 1.0) +
                       (bare ? std::string("/>")
                             : svg_fmt(" %sstyle=\"fill:#%02X%02X%02X%s;stroke:none\"/>", svg_crisp(d).c_str(),
                                       d->fill_rgb[0], d->fill_rgb[1], d->fill_rgb[2], svg_fill_opacity(d).c_str())) +
                       "\r\n");
        break;
    case 1: circle(M(d->symmag[0]) * k + w / 2, "symCircle"); break;
    case 2: square(M(d->symmag[2]), "symSquare"); break;
    case 3: {
        const double C = M(d->symmag[3]) * k;
        svg_put(d, svg_fmt("\t<polygon %spoints=\"%.2lf,%.2lf %.2lf,%.2lf %.2lf,%.2lf\"",
                           svg_class_attr(d, "symOldTriangle").c_str(), X - C, Y + C, X + C, Y + C, X, Y - C) +
                       extra + (bare ? std::string("/>") : svg_style_close(d, fill)) + "\r\n");
        break;
    }
    case 4: circle(M(d->symmag[1]) * k, "symOldCircle"); break;
    case 5: diamond(M(d->symmag[4]) * k, "symOldSmallDiamond"); break;
    case 6: svg_plus(d, X, Y, M(d->symmag[5]) * k, "symOldSmallPlus", extra, bare); break;
    case 7: svg_x_mark(d, X, Y, M(d->symmag[6]) * k, "symOldSmallX", extra, bare); break;
    // Moving the edges outward by w / 2 moves a diamond's corners by the square root of w * w / 2.
    // For a triangle the same shift adds w to the radius, as the next case does.
    case 8: diamond(svg_round(std::sqrt(2.0 * u * u)) * k + std::sqrt(w * w / 2), "symDiamond"); break;
    case 9: triangle(e8 * k + w, "symTriangle"); break;
    case 10: svg_plus(d, X, Y, u * k, "symPlus", extra, bare); break;
    case 11: svg_x_mark(d, X, Y, std::sqrt(2.0) * u * k / 2, "symX", extra, bare); break;
    case 12: diamond(u * k + std::sqrt(w * w / 2), "symSmallDiamond"); break;
    case 13: square(small, "symSmallSquare"); break;
    case 14: circle(small * k + w / 2, "symSmallCircle"); break;
    case 15: triangle(u * k + w, "symSmallTriangle"); break;
    case 16: svg_plus(d, X, Y, small * k, "symSmallPlus", extra, bare); break;
    case 17: svg_x_mark(d, X, Y, std::sqrt(2.0) * small * k / 2, "symSmallX", extra, bare); break;
    case 18: svg_x_mark(d, X, Y, u * k, "symLargeX", extra, bare); break;
    case 19: {
        const double b = u * k, g = 2 * b / 3;
        svg_put(d, svg_fmt("\t<path %sd=\"M%.2lf %.2lf L%.2lf %.2lf L%.2lf %.2lf M%.2lf %.2lf L%.2lf %.2lf\" "
                           "stroke-linecap=\"round\" stroke-linejoin=\"round\"",
                           svg_class_attr(d, "symArrow").c_str(), X - g, Y, X, Y - b, X + g, Y, X, Y - b, X, Y + b) +
                       extra + (bare ? std::string("/>") : svg_style_unfilled(d)) + "\r\n");
        break;
    }
    case 20: {
        const double b = u * k, g = b / 2;
        svg_put(d, svg_fmt("\t<path %sd=\"M%.2lf %.2lf L%.2lf %.2lf L%.2lf %.2lf Z M%.2lf %.2lf L%.2lf %.2lf\"",
                           svg_class_attr(d, "symArrowF").c_str(), X - g, Y, X, Y - b, X + g, Y, X, Y, X, Y + b) +
                       extra +
                       (bare ? std::string("/>")
                             : svg_fmt(" %sstyle=\"fill:#%02X%02X%02X%s;stroke:#%02X%02X%02X%s;stroke-width:%.2lf\"/>",
                                       svg_crisp(d).c_str(), d->line_rgb[0], d->line_rgb[1], d->line_rgb[2],
                                       svg_stroke_opacity(d).c_str(), d->line_rgb[0], d->line_rgb[1], d->line_rgb[2],
                                       svg_stroke_opacity(d).c_str(), w)) +
                       "\r\n");
        break;
    }
    case 21: svg_bar(d, X, Y + u * k, X, Y - u * k, "symPipe", extra, bare); break;
    // Both kinds are the same open V and differ in size: 22 uses the enlarged e8 and 23 the plain
    // size.
    case 22: case 23: {
        const double C = (kind == 22 ? static_cast<double>(e8) : static_cast<double>(u)) * k;
        const double q = std::sqrt(3.0) * C / 2;
        svg_put(d, svg_fmt("\t<path %sd=\"M%.2lf %.2lf L%.2lf %.2lf L%.2lf %.2lf\"",
                           svg_class_attr(d, kind == 22 ? "symX" : "symSmallX").c_str(), X - q, Y - C, X, Y + C / 2,
                           X + q, Y - C) +
                       extra + (bare ? std::string("/>") : svg_style_unfilled(d)) + "\r\n");
        break;
    }
    default: break;
    }
}

// ---- pie slices ----

void svg_pie(svg_device *d, int32_t x, int32_t y, int32_t r, double a1, double a2)
{
    svg_set_current(d, x, y);
    // These values are refused before the conversion to integers, where a missing angle or one
    // beyond the range of int64_t would be undefined behaviour.
    if (std::isnan(a1) || std::isnan(a2) || std::fabs(a1) > 1e15 || std::fabs(a2) > 1e15) return;
    const int64_t r1 = static_cast<int64_t>(svg_round(a1)), r2 = static_cast<int64_t>(svg_round(a2));
    const double R = r * svg_k(d);
    // A non-zero sweep of whole turns is the full disc, whatever the
    // angles are after the reduction.
    if (r1 != r2 && (r2 - r1) % 360 == 0) {
        svg_shape_draw(d, {SVG_CIRCLE, d->cur_x, d->cur_y, R, 0}, d->fill_on, false, nullptr, "");
        return;
    }
    const int64_t i1 = r1 % 360, i2 = r2 % 360;
    const double t1 = i1 * SVG_PI / 180, t2 = i2 * SVG_PI / 180;
    const double p1x = (std::cos(t1) * r + x) * d->vw / d->dev_w, p1y = d->vh - (std::sin(t1) * r + y) * d->vh / d->dev_h;
    const double p2x = (std::cos(t2) * r + x) * d->vw / d->dev_w, p2y = d->vh - (std::sin(t2) * r + y) * d->vh / d->dev_h;
    // The sweep runs from the first angle up to the second, through zero if needed. From 300 to
    // 420 the reduced angles are 300 and 60, giving 360 - 300 + 60 = 120 degrees. From 0 to 270 it
    // is 270, which is over 180 and sets the large arc flag.
    const int64_t sweep = i2 > i1 ? i2 - i1 : 360 - i1 + i2;
    const int large = sweep > 180 ? 1 : 0;
    // The path goes from the centre to the first edge point, along the arc and back. The sweep
    // flag is 0 because rising angles turn counterclockwise on the screen.
    const std::string slice = svg_fmt("M%.2lf %.2lf L%.2lf %.2lf A%.2lf %.2lf 0 %d 0 %.2lf %.2lf Z", d->cur_x, d->cur_y,
                                      p1x, p1y, R, R, large, p2x, p2y);
    const std::string start = "\t<path d=\"" + slice + "\"";
    if (d->stroke_align != 0 && d->stroke_align != 2) {
        svg_put(d, start + svg_style_close(d, d->fill_on) + "\r\n");
        return;
    }
    ++d->clip_count;
    const std::string clip_id = "clipPath_" + svg_make_id(d, d->clip_count);
    svg_put(d, "\t<defs>\r\n\t\t<clipPath id=\"" + clip_id + "\">\r\n");
    if (d->stroke_align == 2)
        svg_put(d, svg_fmt("\t\t\t<path d=\"M%.2lf %.2lf H%.2lf V%.2lf H-%.2lfz ", 0.0, 0.0, static_cast<double>(d->vw),
                           static_cast<double>(d->vh), static_cast<double>(d->vw)) +
                       slice + "\"/>\r\n");
    else svg_put(d, "\t\t\t<path d=\"" + slice + "\"/>\r\n");
    svg_put(d, "\t\t</clipPath>\r\n\t</defs>\r\n");
    svg_style_clipped(d, start, clip_id);
}

// ---- text ----

// The bytes of s with invalid UTF-8 sequences dropped, at most bound - 1
// bytes (never cutting a character).
std::string svg_valid_utf8(const std::string &s, size_t bound)
{
    std::string r;
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The leading bits of the first byte tell the length of the character: one to four bytes,
        // or zero for a byte that can't begin one. Such a byte is skipped alone, so reading
        // resumes at the next byte and the valid text after it is kept.
        size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        bool ok = n > 0 && i + n <= s.size();
        for (size_t j = 1; ok && j < n; ++j) ok = (static_cast<unsigned char>(s[i + j]) & 0xC0) == 0x80;
        if (ok && n >= 2 && c < 0xC2) ok = false;   // overlong two-byte form
        if (!ok) {
            ++i;
            continue;
        }
        // Stops before a character that would pass the limit, so the result ends on a whole
        // character.
        if (r.size() + n > bound - 1) break;
        r.append(s, i, n);
        i += n;
    }
    return r;
}

void svg_text_escape(svg_device *d, bool nbsp, const std::string &text, size_t bound)
{
    size_t from = 0;
    std::string outp;
    // Collects the text in stretches: at each character with a replacement, the stretch before it
    // is copied and the replacement added. A forbidden control character has an empty replacement,
    // which differs from a null one and so removes it. An ordinary character just lengthens the
    // current stretch.
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const char *rep = nullptr;
        if (c == '&') rep = "&amp;";
        else if (c == '<') rep = "&lt;";
        else if (c == '>') rep = "&gt;";
        else if (c == ' ' && nbsp) rep = "\xC2\xA0";
        else if (svg_xml_forbidden(c)) rep = "";
        if (!rep) continue;
        outp.append(text, from, i - from);
        outp += rep;
        from = i + 1;
    }
    outp += svg_valid_utf8(text.substr(from), bound);
    svg_put(d, outp);
}

void svg_text_write(svg_device *d, bool symbol, bool nbsp, const std::string &text)
{
    if (!symbol) {
        svg_text_escape(d, nbsp, text, 2047);
        return;
    }
    uint16_t codes[256];
    // The text is cut to 255 bytes to match the array of 256 codes, which leaves room for a final
    // zero. The loop below stops at that zero or at the array's end.
    std::string t = text.substr(0, 255);
    text_glyph_codes(codes, t.c_str());
    std::string u8;
    for (int i = 0; i < 256 && codes[i]; ++i) {
        uint32_t cp = codes[i];
        // Surrogate values have no valid UTF-8 form and are replaced by U+FFFD. Codes have 16
        // bits, so three bytes are enough for the rest and no four-byte case is needed.
        if (cp >= 0xD800 && cp <= 0xDFFF) cp = 0xFFFD;
        if (cp < 0x80) u8 += static_cast<char>(cp);
        else if (cp < 0x800) {
            u8 += static_cast<char>(0xC0 | (cp >> 6));
            u8 += static_cast<char>(0x80 | (cp & 63));
        } else {
            u8 += static_cast<char>(0xE0 | (cp >> 12));
            u8 += static_cast<char>(0x80 | ((cp >> 6) & 63));
            u8 += static_cast<char>(0x80 | (cp & 63));
        }
        if (u8.size() > 510) break;
    }
    if (u8.empty()) return;
    svg_text_escape(d, nbsp, u8, 510);
}

// A face name as a quoted CSS string: the quote and the backslash are
// escaped, and a line end (which would end the string) is written as its
// code, so the name can never close the string and add declarations.
std::string svg_css_string(const std::string &s)
{
    std::string r = "'";
    for (char c : s) {
        if (c == '\\' || c == '\'') {
            r += '\\';
            r += c;
        } else if (c == '\n' || c == '\r' || c == '\f') {
            char b[8];
            // The space after the hexadecimal code ends the escape. Without it a following
            // character such as b or 4 would be read as another digit of the code.
            std::snprintf(b, sizeof b, "\\%x ", static_cast<unsigned>(static_cast<unsigned char>(c)));
            r += b;
        } else {
            r += c;
        }
    }
    return r + "'";
}

std::string svg_font_style(const svg_device *d, std::string *name, int flags)
{
    // The name is changed in the caller's variable as well, so the test for the Symbol face
    // afterwards sees the face really used.
    if (*name == "default") *name = "Helvetica";
    std::string r;
    // The name is quoted for CSS first and for XML second, because a reader undoes them in the
    // reverse order: the attribute is decoded before its style text is parsed.
    if (!d->ignorefont) r = "font-family:" + svg_attr_escape(svg_css_string(*name)) + ";";
    if (flags & KMCL_ST_BOLD) r += "font-weight:bold;";
    if (flags & KMCL_ST_ITALIC) r += "font-style:italic;";
    return r;
}

// A text whose blanks would be dropped or merged by the default white-space
// handling. Such a text is marked xml:space="preserve" also when its blanks
// are written as no-break spaces: renderers strip leading and trailing
// no-break spaces too, which would draw a key's label against its symbol.
bool svg_blanks_need_keeping(const std::string &t)
{
    if (t.empty()) return false;
    return t.front() == ' ' || t.back() == ' ' || t.find("  ") != std::string::npos;
}

// Size of text in device units before rounding.
double svg_text_device_size(const svg_device *d, const gr_device *dev)
{
    if (dev->st.ysize <= 0) return 0;
    // Converts points to device units through the drawing's height. With 2880 units on 4 inches, a
    // 12 point text is 2880 * 12 / 288 = 120 units high.
    return dev->st.y_extent * d->text_size / (dev->st.ysize * 72);
}

struct svg_place {
    double x, y;
    std::string rotate;
};

svg_place svg_text_place(svg_device *d, int32_t x, int32_t y, double S)
{
    svg_set_current(d, x, y);
    const double X = d->cur_x, Y = d->cur_y;
    const int a = -d->text_angle;
    double h = 0;
    // The offset h is the distance, in device units, by which the baseline is raised above the
    // given point. For S = 100, value 0 gives 30.5 - 100 = -69.5 and hangs the text below the
    // point, 1 gives -35.25 and centres it, and 3 gives 30.5 and lifts it. Other values put the
    // baseline on the point.
    switch (d->text_valign) {
    case 0: h = (2 * S * 3 / 10 + 1) * 0.5 - S; break;
    case 1: h = -((2 * S * 7 / 10 + 1) * 0.5 * 0.5); break;
    case 3: h = (2 * S * 3 / 10 + 1) * 0.5; break;
    default: h = 0;
    }
    const double ar = a * SVG_PI / 180;
    // The offset is turned along with the text, so a label at an angle is shifted at right angles
    // to its own baseline. The rotation is then taken about the shifted point, which has to be the
    // same point as the text's x and y.
    svg_place p{X + d->vw * std::sin(ar) * h / d->dev_w, Y - std::cos(ar) * h * d->vh / d->dev_h, ""};
    if (a != 0) p.rotate = svg_fmt(" transform=\"rotate(%d %.2lf,%.2lf)\"", a, p.x, p.y);
    return p;
}

std::string svg_anchor(const svg_device *d)
{
    if (d->text_halign == 1) return " text-anchor=\"middle\"";
    if (d->text_halign == 2) return " text-anchor=\"end\"";
    return d->verbose ? " text-anchor=\"start\"" : "";
}

void svg_text(svg_device *d, gr_device *dev, int32_t x, int32_t y, const std::string &text)
{
    const double raw = svg_text_device_size(d, dev);
    // Written as a negation so that a size that is not a number is caught too. Nothing is drawn
    // then, but the current point still moves.
    if (!(raw > 0)) {
        svg_set_current(d, x, y);
        return;
    }
    const double S = std::max(svg_round(raw), 1.0);
    const svg_place p = svg_text_place(d, x, y, S);
    std::string face = d->fontface;
    const std::string fs = svg_font_style(d, &face, 0);
    std::string s = svg_fmt("\t<text x=\"%.2lf\" y=\"%.2lf\" style=\"%sfont-size:%.2lfpx;%sfill:#%02X%02X%02x%s\"%s", p.x,
                            p.y, fs.c_str(), S * svg_k(d), d->verbose ? "writing-mode:lr-tb;" : "", d->text_rgb[0] & 255,
                            d->text_rgb[1] & 255, d->text_rgb[2] & 255, svg_text_opacity(d).c_str(), p.rotate.c_str());
    s += svg_anchor(d);
    const bool keep = svg_blanks_need_keeping(text);
    if (keep) s += " xml:space=\"preserve\"";
    svg_put(d, s + ">");
    // The face is compared after svg_font_style has resolved it. No-break spaces are used when the
    // text has blanks to protect and the nbsp setting is on.
    svg_text_write(d, face == "Symbol", keep && d->nbsp, text);
    svg_put(d, "</text>\r\n");
}

std::string svg_face_alias(const svg_device *d, const std::string &f)
{
    // Replaces the generic face names by the faces chosen for this export. Other names, including
    // an empty one, pass through unchanged.
    if (f == "default") return d->fontface;
    if (f == "krSans") return d->fontfacesans;
    if (f == "krSerif") return d->fontfaceserif;
    if (f == "krMono") return d->fontfacemono;
    if (f == "krSymbol") return d->fontfacesymbol;
    return f;
}

void svg_kmcl_text(svg_device *d, gr_device *dev, int32_t x, int32_t y, const char *text, int length)
{
    kmcl_capture cap;
    kmcl_stream *ks = kmcl_capture_stream(&cap, 254, 1, 0);
    if (!ks) return;
    uint8_t crs = 0;
    kmcl_write_lines(&crs, ks, text, length);
    // The line end completes the line, so the stream delivers it as a record. The last record
    // captured is the one drawn, and without a record the current point alone moves.
    kmcl_write_lines(&crs, ks, "\n", 1);
    kmcl_flush(ks);
    kmcl_stream_free(ks);
    if (cap.records.empty()) {
        svg_set_current(d, x, y);
        return;
    }
    const std::vector<uint8_t> &recv = cap.records.back();
    const uint8_t *rec = recv.data();
    const std::string plain(kmcl_line_text(rec), static_cast<size_t>(std::max(0, kmcl_line_text_length(rec))));
    const uint8_t *runs = kmcl_line_runs(rec);
    std::vector<std::string> faces;
    {
        const char *f = kmcl_line_faces(rec);
        // The end is the smaller of the record's stated size and the bytes really received, which
        // keeps the search for face names inside the buffer. The names follow each other, each
        // ended by a zero byte, until an empty one.
        const char *end = reinterpret_cast<const char *>(rec) + std::min<size_t>(kmcl_line_size(rec), recv.size());
        while (f < end && *f) {
            const size_t n = strnlen(f, static_cast<size_t>(end - f));
            faces.emplace_back(f, n);
            f += n + 1;
        }
    }
    struct run {
        std::string text, face;
        uint16_t style;
    };
    std::vector<run> rs;
    {
        size_t next_face = 0;
        std::string face = d->fontface;
        uint16_t prev = 0;
        int pos = 0;
        const int plen = static_cast<int>(plain.size());
        while (pos < plen) {
            uint16_t style = 0;
            int end = xlit_lookup(runs, pos, &style);
            if (end == 0) break;
            // An end that doesn't lie beyond the start is taken as the end of the text. This
            // guarantees that the loop moves forward, and the next statement keeps the cut within
            // the text.
            if (end <= pos) end = plen;
            end = std::min(end, plen);
            // The face bit changes its value each time a new face begins, so it's the change and
            // not the value that fetches the next name. Runs with the bit unchanged keep the
            // current face.
            if ((style ^ prev) & KMCL_ST_FACE) face = svg_face_alias(d, next_face < faces.size() ? faces[next_face++] : "");
            prev = style;
            rs.push_back({plain.substr(pos, end - pos), face, style});
            pos = end;
        }
    }
    const double R = svg_round(svg_text_device_size(d, dev));
    const svg_place p = svg_text_place(d, x, y, R);
    bool keep = false, scripts = false;
    for (const run &r : rs) {
        keep = keep || svg_blanks_need_keeping(r.text);
        scripts = scripts || (r.style & (KMCL_ST_SUP | KMCL_ST_SUB));
    }
    // A single run without superscript or subscript is styled on the text element itself.
    // Otherwise the text element has just position, colour and anchor, and face and size go to one
    // tspan per run.
    const bool tspans = rs.size() > 1 || scripts;
    const double k = svg_k(d);
    std::string head1, head2;
    if (!tspans && !rs.empty()) {
        std::string f = rs[0].face;
        head1 = svg_font_style(d, &f, rs[0].style);
        head2 = svg_fmt("font-size:%.2lfpx;", R * k);
    }
    std::string s = svg_fmt("\t<text x=\"%.2lf\" y=\"%.2lf\" style=\"%s%s%sfill:#%02X%02X%02x%s\"%s", p.x, p.y,
                            head1.c_str(), head2.c_str(), d->verbose ? "writing-mode:lr-tb;" : "", d->text_rgb[0] & 255,
                            d->text_rgb[1] & 255, d->text_rgb[2] & 255, svg_text_opacity(d).c_str(), p.rotate.c_str());
    s += svg_anchor(d);
    if (!tspans) {
        if (keep) s += " xml:space=\"preserve\"";
        svg_put(d, s + ">");
        if (!rs.empty()) svg_text_write(d, rs[0].face == "Symbol", keep && d->nbsp, rs[0].text);
        svg_put(d, "</text>\r\n");
        return;
    }
    svg_put(d, s + ">\r\n");
    double dy = 0;
    for (const run &r : rs) {
        const bool sup = r.style & KMCL_ST_SUP, sub = r.style & KMCL_ST_SUB;
        const double size = (sup || sub ? R * 0.583 : R) * k;
        std::string shift;
        if (d->baselineshift) {
            if (sup) shift = "baseline-shift=\"super\" ";
            else if (sub) shift = "baseline-shift=\"sub\" ";
        } else {
            // SVG shifts each tspan relative to the one before it, so the previous shift has to be
            // undone. With R = 21 a superscript gets -11, that is upward, and the normal run after
            // it +11, which returns to the baseline.
            if (sup) dy = -11 * R / 21 - dy;
            else if (sub) dy = R / 7 - dy;
            else dy = -dy;
            if (dy != 0) shift = svg_fmt("dy=\"%.2lfpx\" ", d->vh * dy / d->dev_h);
        }
        std::string f = r.face;
        const std::string fs = svg_font_style(d, &f, r.style);
        std::string t = svg_fmt("\t\t<tspan %sstyle=\"%sfont-size:%.2lfpx\"", shift.c_str(), fs.c_str(), size);
        const bool rk = svg_blanks_need_keeping(r.text);
        if (rk) t += " xml:space=\"preserve\"";
        svg_put(d, t + ">");
        svg_text_write(d, f == "Symbol", rk && d->nbsp, r.text);
        svg_put(d, "</tspan>\r\n");
        // Back on the baseline nothing is left to undo. Without this reset the next normal run
        // would reverse the shift once more.
        if (!d->baselineshift && !sup && !sub) dy = 0;
    }
    svg_put(d, "\t</text>\r\n");
}

// ---- serset kinds ----

// The start of a group of markers styled once for all of them.
void svg_group_open(svg_device *d, const char *id)
{
    // The style text is borrowed from a closed element and its slash removed, so the group stays
    // open. Markers inside are written bare and inherit fill, stroke and width, which keeps the
    // file small when there are thousands of them.
    std::string style = svg_style_close(d, d->fill_on);
    style.erase(style.size() - 2, 1);   // "/>" becomes ">"
    svg_put(d, std::string(id && d->verbose ? svg_fmt("<g id=\"%s\"", id) : std::string("<g")) + style + "\r\n");
}

void svg_pointcloud(svg_device *d, gr_device *dev, int serset, int v1, int v2, const int32_t box[4])
{
    bool open = false;
    const gr_state &st = dev->st;
    gr_walk_pointcloud(serset, v1, v2, box, [&](int32_t X, int32_t Y) {
        // The group is opened at the first marker, so a walk that yields no points leaves no empty
        // group behind.
        if (!open) {
            svg_group_open(d, "pointCloud");
            open = true;
        }
        svg_marker(d, X, Y, st.symbolsize, st.symbolangle, st.symbol, true);
    });
    if (open) svg_put(d, "</g>\r\n");
}

void svg_scatter(svg_device *d, gr_device *dev, int serset, int xv, int yv, int wv, double scale)
{
    bool open = false;
    const gr_state &st = dev->st;
    gr_walk_scatter(dev, serset, xv, yv, wv, scale, [&](int32_t X, int32_t Y, int32_t size) {
        if (!open) {
            // Weighted markers get a group without an id, since a plot may hold several such
            // groups and the id would repeat the name of the unweighted kind.
            svg_group_open(d, wv >= 0 ? nullptr : "scatter");
            open = true;
        }
        svg_marker(d, X, Y, size, st.symbolangle, st.symbol, true);
    });
    if (open) svg_put(d, "</g>\r\n");
}

void svg_scatter_line(svg_device *d, gr_device *dev, int serset, int xv, int yv)
{
    if (!gr_serset_ready(serset)) return;
    const int64_t n = serset_sys.hdr.N;
    // A line needs two observations, so with fewer not even an empty path is written.
    if (n < 2) return;
    auto open_group = [&] {
        if (d->verbose) svg_group_open(d, "scatterLine");
    };
    auto close_group = [&] {
        if (d->verbose) svg_put(d, "</g>\r\n");
    };
    open_group();
    svg_polyline_begin(d);
    const int type = dev->st.scatterline_connect_type;
    bool pen_up = true;
    for (int64_t i = 0; i < n; ++i) {
        const double x = serset_value(xv, i), y = serset_value(yv, i);
        if (gr_serset_missing(x) || gr_serset_missing(y)) {
            // By default a missing value lifts the pen, and the next valid point starts a new
            // piece. With the connect setting the pen stays down and the line runs straight across
            // the gap.
            if (!dev->st.scatterline_connect_missing) pen_up = true;
            continue;
        }
        const int32_t X = static_cast<int32_t>(gr_map_x(dev, x)), Y = static_cast<int32_t>(gr_map_y(dev, y));
        // In this mode a point to the left of the previous one ends the line and starts another
        // there, so no stroke runs backward. The comparison uses device positions, which
        // svg_set_current keeps up to date.
        if (type == 4 && !pen_up && X < dev->pend.cur_x) {
            svg_polyline_end(d);
            close_group();
            open_group();
            svg_polyline_begin(d);
            svg_moveto(d, X, Y);
        } else if (pen_up) {
            svg_moveto(d, X, Y);
            pen_up = false;
        } else if (type == 2) {
            // Type 2 draws a step with the horizontal part first, at the old height. Type 3 below
            // goes vertically first. From (0, 0) to (10, 5) the corners are (10, 0) and (0, 5).
            svg_lineto(d, X, dev->pend.cur_y);
            svg_lineto(d, X, Y);
        } else if (type == 3) {
            svg_lineto(d, dev->pend.cur_x, Y);
            svg_lineto(d, X, Y);
        } else {
            svg_lineto(d, X, Y);
        }
    }
    svg_polyline_end(d);
    close_group();
}

void svg_serset_values(svg_device *d, gr_device *dev, int serset, int xv, int yv, int zv, const char *fmt, bool ext)
{
    // The walker works out position and label text, and the flag chooses between the formatted and
    // the plain writer for the result.
    gr_walk_values(dev, serset, xv, yv, zv, fmt, [&](int32_t X, int32_t Y, const std::string &label) {
        if (ext) svg_kmcl_text(d, dev, X, Y, label.c_str(), static_cast<int>(label.size()));
        else svg_text(d, dev, X, Y, label);
    });
}

void svg_serset_labels(svg_device *d, gr_device *dev, int serset, int xv, int yv, int zv, int64_t handle, bool ext)
{
    gr_walk_labels(dev, serset, xv, yv, zv, handle, [&](int32_t X, int32_t Y, const std::string &label) {
        if (ext) svg_kmcl_text(d, dev, X, Y, label.c_str(), static_cast<int>(label.size()));
        else svg_text(d, dev, X, Y, label);
    });
}

}  // namespace

bool svg_flush(svg_device *d)
{
    if (d->write_failed) return false;
    size_t at = 0;
    while (at < d->out.size()) {
        // Writes pieces of at most 1 MiB, which keeps the count within the range of int however
        // much is pending.
        const int n = static_cast<int>(std::min<size_t>(d->out.size() - at, 1 << 20));
        const int w = fd_write_all(d->output, d->out.data() + at, n);
        if (w != n) {
            // The failure is remembered and the pending text dropped, so later output is refused
            // and the buffer doesn't grow.
            d->write_failed = true;
            d->out.clear();
            return false;
        }
        at += static_cast<size_t>(n);
    }
    d->out.clear();
    return true;
}

void svg_settings_copy()
{
    // Loads the saved preferences into the shared record. It overwrites the values of an earlier
    // export, so options of the current call have to be applied after it.
    svg_device &d = svg_dev;
    const gr_svg_settings &g = gr_svg_prefs;
    d.xsize = g.xsize;
    d.ysize = g.ysize;
    d.usegphsize = g.usegphsize;
    d.fontface = g.faces.fontface;
    d.fontfacemono = g.faces.fontfacemono;
    d.fontfacesans = g.faces.fontfacesans;
    d.fontfaceserif = g.faces.fontfaceserif;
    d.fontfacesymbol = g.faces.fontfacesymbol;
    d.ignorefont = g.ignorefont;
    d.bgfill = g.bgfill;
    d.scalestrokewidth = g.scalestrokewidth;
    d.baselineshift = g.baselineshift;
    d.nbsp = g.nbsp;
    d.clipstroke = g.clipstroke;
    d.color_mode = perm_settings.printcolor;
    // A scheme number outside the table falls back to the first scheme instead of reading past the
    // array.
    const int sc = g.scheme >= 0 && g.scheme < GR_SCHEMES ? g.scheme : 0;
    const gr_scheme &s = gr_schemes[sc];
    gr_scheme_pens(s, d.pens, &d.symmag_all, d.symmag);
    // These options belong to a single call and have no saved setting. A unit of 0 means that the
    // size was not given, which is what svg_header tests.
    d.width_opt = d.height_opt = -1;
    d.width_unit = d.height_unit = 0;
    d.verbose = 0;
    d.pathprefix.clear();
}

namespace {

svg_device *svg_of(void *ctx) { return static_cast<svg_device *>(ctx); }

// Connects the replay's operations to the functions of this device. The entries without a capture
// recover the record from the context pointer through svg_of. Operations that have no counterpart
// in a still SVG picture, such as sleep and update, are null.
const gr_device_ops svg_ops = {
    .ready = [](void *c, gr_device *dev) {
        if (!c) return false;
        // The drawing device is stored here because svg_set_current, svg_crisp and the stroker
        // setup reach it through the record. No drawing operation may run before this.
        svg_of(c)->device = dev;
        return true;
    },
    .begin = [](void *c, gr_device *) { svg_of(c)->finished = 0; },
    .end = [](void *c, gr_device *) {
        svg_device *d = svg_of(c);
        // The flag lets the tail be written once when a close has come before the end. A second
        // closing tag would make the document invalid.
        if (!d->finished) {
            d->finished = 1;
            svg_tail(d);
        }
    },
    .page = [](void *c, gr_device *dev, int) { svg_header(svg_of(c), dev); },
    .close = [](void *c, gr_device *) {
        svg_tail(svg_of(c));
        svg_of(c)->finished = 1;
    },
    .pen = [](void *c, gr_device *dev) { svg_line_commit(svg_of(c), dev); },
    .fill = [](void *c, gr_device *dev) { svg_fill_commit(svg_of(c), dev); },
    .font = [](void *c, gr_device *dev) { svg_text_commit(svg_of(c), dev); },
    .antialias = nullptr,
    .line = [](void *c, gr_device *, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        svg_line(svg_of(c), x1, y1, x2, y2);
    },
    .lineto = [](void *c, gr_device *, int32_t x, int32_t y) { svg_lineto(svg_of(c), x, y); },
    .moveto = [](void *c, gr_device *, int32_t x, int32_t y) { svg_moveto(svg_of(c), x, y); },
    .rect = [](void *c, gr_device *, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        svg_box(svg_of(c), x1, y1, x2, y2, false);
    },
    .oval = [](void *c, gr_device *, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        svg_box(svg_of(c), x1, y1, x2, y2, true);
    },
    .marker = [](void *c, gr_device *, int32_t x, int32_t y, int32_t size, int32_t angle, int symbol) {
        svg_marker(svg_of(c), x, y, size, angle, symbol, false);
    },
    .text = [](void *c, gr_device *dev, int32_t x, int32_t y, const char *text, int len) {
        svg_text(svg_of(c), dev, x, y, std::string(text, static_cast<size_t>(len)));
    },
    .kmcl_text = [](void *c, gr_device *dev, int32_t x, int32_t y, const char *text, int len) {
        svg_kmcl_text(svg_of(c), dev, x, y, text, len);
    },
    .pie = [](void *c, gr_device *, int32_t x, int32_t y, int32_t r, double a1, double a2) {
        svg_pie(svg_of(c), x, y, r, a1, a2);
    },
    .poly_begin = [](void *c, gr_device *) { svg_poly_begin(svg_of(c)); },
    .poly_end = [](void *c, gr_device *) { svg_poly_end(svg_of(c)); },
    .path_begin = [](void *c, gr_device *) { svg_polyline_begin(svg_of(c)); },
    .path_end = [](void *c, gr_device *) { svg_polyline_end(svg_of(c)); },
    .bezier = [](void *c, gr_device *, const int32_t pts[8]) { svg_curve(svg_of(c), pts, false); },
    .curveto = [](void *c, gr_device *, const int32_t pts[8]) { svg_curve(svg_of(c), pts, true); },
    .sleep = nullptr,
    .update = nullptr,
    .object_begin = nullptr,
    .object_end = nullptr,
    .pointcloud = [](void *c, gr_device *dev, int s, int xv, int yv, const int32_t box[4]) {
        svg_pointcloud(svg_of(c), dev, s, xv, yv, box);
    },
    .scatter = [](void *c, gr_device *dev, int s, int xv, int yv) { svg_scatter(svg_of(c), dev, s, xv, yv, -1, 0); },
    .scatter_weighted = [](void *c, gr_device *dev, int s, int xv, int yv, int wv, double scale) {
        svg_scatter(svg_of(c), dev, s, xv, yv, wv, scale);
    },
    .scatter_line = [](void *c, gr_device *dev, int s, int xv, int yv) { svg_scatter_line(svg_of(c), dev, s, xv, yv); },
    .values = [](void *c, gr_device *dev, int s, int xv, int yv, int zv, const char *fmt, bool kmcl) {
        svg_serset_values(svg_of(c), dev, s, xv, yv, zv, fmt, kmcl);
    },
    .labels = [](void *c, gr_device *dev, int s, int xv, int yv, int zv, int64_t handle, bool kmcl) {
        svg_serset_labels(svg_of(c), dev, s, xv, yv, zv, handle, kmcl);
    },
    .after = nullptr,
    .lines_keep_serset = true,
};

}  // namespace

// The context must be an svg_device, since the entries cast it without a check. A null context is
// refused by the ready entry.
bool svg_device_entry(void *ctx, gr_device *dev, int code) { return gr_device_call(svg_ops, ctx, dev, code); }
