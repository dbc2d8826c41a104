// Serset drawings.
#include "kernel/graphics/device/gr_serset_draw.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "kernel/expr/funcs/math_elem.h"
#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/device/gr_map.h"
#include "kernel/graphics/dlist/dl_record.h"
#include "kernel/graphics/serset/serset_store.h"
#include "kernel/interp/core/text_trim.h"
#include "kernel/output/text/numfmt.h"
#include "kernel/programs/cls/cls_ref.h"

namespace {

// Draws the observations of a serset as points, texts, lines, contours and areas. Each drawing
// routine selects its serset with serset_use, returns 1 if that fails and 0 otherwise, and then
// walks the rows of the shared serset_sys. Rows with a missing coordinate are screened out before
// mapping, the rest become integer device units and go to the recording calls. The contour
// routines change line or shade attributes on the way and put them back at the end, since later
// commands share the same state.
bool missing(double v) { return v >= MATH_MISSING; }

// Truncated device coordinates of an observation; false when x or y is
// missing.
bool gr_obs_point(gr_device *dev, int xv, int yv, int64_t i, double *px, double *py)
{
    // The raw values are tested because the map holds its results within 32 bits, after which a
    // missing value would look like an ordinary far coordinate. The mapped results keep their
    // fraction; the callers cut it off when they cast.
    const double x = serset_value(xv, i), y = serset_value(yv, i);
    if (missing(x) || missing(y)) return false;
    *px = gr_map_x(dev, x);
    *py = gr_map_y(dev, y);
    return true;
}

void gr_jitter(gr_device *dev, double *px, double *py)
{
    gr_state &st = dev->st;
    if (st.jitter == 0) return;
    // The state's own seed is passed and updated, so successive points get successive random
    // numbers and the same starting seed repeats the same offsets. The bounds are mapped because
    // the point is already in device units.
    jitter_point(px, py, &st.jitterseed, gr_map_x(dev, st.xbounds[0]), gr_map_x(dev, st.xbounds[1]),
                 gr_map_y(dev, st.ybounds[0]), gr_map_y(dev, st.ybounds[1]), st.jitter);
}

// This relies on the numeric storage types lying side by side from ST_DOUBLE to ST_BYTE; a type
// outside that range is handled as a string.
bool gr_is_numeric(storage_type t) { return t >= ST_DOUBLE && t <= ST_BYTE; }

// The level of observation i truncated to an integer, kept as a double so
// that levels beyond any integer type stay apart; every missing value gives
// one level of its own (minus infinity).
double gr_level(int lv, int64_t i)
{
    const double v = serset_value(lv, i);
    // A value of 2.7 gives level 2. Minus infinity fails the callers' test for levels from 0 up,
    // so missing levels never index the contour tables.
    return missing(v) ? -HUGE_VAL : std::trunc(v);
}

}  // namespace

void jitter_point(double *x, double *y, double *seed, double xlo, double xhi, double ylo, double yhi,
                  double diameter)
{
    // Written as a negation, the test also stops a NaN diameter. The point and the seed then stay
    // as they were, and the point is not held to the bounds either.
    if (!(diameter > 0)) return;
    // The generator works on a 32-bit word: a seed beyond it is taken
    // modulo 2^32, one that is no number as 0.
    uint32_t s = 0;
    if (std::isfinite(*seed)) {
        // fmod keeps the sign, so a negative seed is lifted by 2^32: -1 becomes 4294967295.
        double t = std::fmod(std::trunc(*seed), 4294967296.0);
        if (t < 0) t += 4294967296.0;
        s = static_cast<uint32_t>(t);
    }
    // One step: the product wraps modulo 2^32 and bit 31 is cleared.
    auto draw = [&s]() {
        // A word of 1 becomes 68969 and yields about 0.000032.
        s = (s * 68969u) & 0x7fffffffu;
        return static_cast<double>(s) / 2147483646.0;
    };
    // The offset stays in a circle of the given diameter: dx is drawn across the full width, then
    // dy within the half chord at that dx. With diameter 10 and dx 3 the half chord is sqrt(25 -
    // 9) = 4, so dy lies between -4 and 4.
    const double dx = draw() * diameter - diameter / 2;
    // The largest word divided by 2147483646 is slightly above 1, so dx can pass the radius by a
    // hair; fmax keeps the root from a negative argument.
    const double half = std::sqrt(std::fmax(0.0, diameter * diameter / 4 - dx * dx));
    const double dy = draw() * 2 * half - half;
    // An axis with a negative beta maps its bounds in reverse order. Without the swap the clamp
    // below would put all points on one edge.
    if (xlo > xhi) std::swap(xlo, xhi);
    if (ylo > yhi) std::swap(ylo, yhi);
    *x = std::fmin(std::fmax(*x + dx, xlo), xhi);
    *y = std::fmin(std::fmax(*y + dy, ylo), yhi);
    *seed = static_cast<double>(s);
}

std::string gr_format_string_value(const char *fmt, const std::string &text)
{
    // A format without a leading percent sign counts as empty, so the width is 0 and the text
    // comes back unchanged. "%5s" turns "abc" into two blanks and "abc"; "%-5s" puts the blanks
    // after it.
    const char *p = fmt && fmt[0] == '%' ? fmt + 1 : "";
    bool left = false;
    if (*p == '-') {
        left = true;
        ++p;
    }
    size_t width = 0;
    while (*p >= '0' && *p <= '9' && width < 10000) width = width * 10 + static_cast<size_t>(*p++ - '0');
    // The width is counted in bytes and never cuts a longer text.
    if (text.size() >= width) return text;
    const std::string pad(width - text.size(), ' ');
    return left ? text + pad : pad + text;
}

int gr_serset_points(gr_device *dev, int serset, int xv, int yv)
{
    if (serset_use(serset)) return 1;
    // The device is tested after serset_use, so a failed selection is reported even when there is
    // nothing to draw on.
    if (!dev) return 0;
    for (int64_t i = 0; i < serset_sys.hdr.N; ++i) {
        double px, py;
        if (!gr_obs_point(dev, xv, yv, i, &px, &py)) continue;
        gr_jitter(dev, &px, &py);
        // The casts stay in range because the map holds coordinates within 32 bits and the jitter
        // holds them between mapped bounds.
        gr_point(dev, static_cast<int>(px), static_cast<int>(py));
    }
    return 0;
}

int gr_serset_values(gr_device *dev, int serset, int xv, int yv, int zv, const char *fmt, bool ext)
{
    if (serset_use(serset)) return 1;
    if (!dev) return 0;
    const bool numeric = gr_is_numeric(serset_var_type(zv));
    char buf[DISPLAY_BUFFER_SIZE];
    for (int64_t i = 0; i < serset_sys.hdr.N; ++i) {
        double px, py;
        if (!gr_obs_point(dev, xv, yv, i, &px, &py)) continue;
        std::string text;
        // Formatted numbers pass through text_trim, whereas strings keep the padding that their
        // format asks for.
        if (numeric) text = text_trim(dfmt_number_to(buf, fmt, serset_value(zv, i)));
        else text = gr_format_string_value(fmt, serset_string(zv, i));
        gr_text_op(dev, ext ? GR_OP_KMCL_TEXT : GR_OP_TEXT, static_cast<int>(px), static_cast<int>(py), text.c_str());
    }
    return 0;
}

// Builds the member name under which a value's label is looked up: 3.9 gives __D_3 and -2.7 gives
// __D_N2, the N standing in for the minus sign. A missing value uses its formatted text after
// __D_M.
std::string gr_label_member(double v)
{
    // Room for the digits of the largest double.
    char member[400];
    if (missing(v)) {
        char buf[DISPLAY_BUFFER_SIZE];
        std::snprintf(member, sizeof member, "__D_M%s", text_trim(dfmt_number_to(buf, "%2.0g", v)).c_str());
    } else {
        // The whole part of the magnitude, all of its digits: a value past
        // the range of an int keeps its own name instead of wrapping.
        std::snprintf(member, sizeof member, v >= 0 ? "__D_%.0f" : "__D_N%.0f", std::trunc(std::fabs(v)));
    }
    return member;
}

int gr_serset_labels_draw(gr_device *dev, int serset, int xv, int yv, int zv, cls_item *labels, bool ext)
{
    if (serset_use(serset)) return 1;
    if (!dev || !labels) return 0;
    for (int64_t i = 0; i < serset_sys.hdr.N; ++i) {
        double px, py;
        if (!gr_obs_point(dev, xv, yv, i, &px, &py)) continue;
        cls_item *it = cls_member(labels, gr_label_member(serset_value(zv, i)).c_str());
        if (it) it = cls_follow_quiet(it);
        // An observation whose value has no string label is left blank; the number is not drawn in
        // its place.
        if (cls_kind_of(it) != CLS_STRING) continue;
        const char *s = cls_get_string(it);
        if (!s || !*s) continue;
        gr_text_op(dev, ext ? GR_OP_KMCL_TEXT : GR_OP_TEXT, static_cast<int>(px), static_cast<int>(py), s);
    }
    return 0;
}

// The root makes the marker's area, not its width, grow in step with the weight. Size 166, weight
// 2 and scale 1 give 234.76, rounded to 235.
bool gr_weighted_marker_size(double symbolsize, double w, double scale, int32_t *size)
{
    // The negated comparison refuses a NaN weight along with missing ones, and a negative weight
    // has no real root.
    if (!(w < MATH_MISSING) || w < 0) return false;
    const double s = std::floor(symbolsize * std::sqrt(w) * scale + 0.5);
    // Infinite, NaN or outsized results are refused before the cast, and size keeps its old value.
    if (!(std::fabs(s) < 2147483647.0)) return false;
    *size = static_cast<int32_t>(s);
    return true;
}

// Finds the scale and offset that take lo to b0 and hi to b1. With 10 to 20 onto 0 to 1000 the
// scale is 100 and the offset -1000, so 15 lands on 500. Equal lo and hi would divide by zero, so
// scale 0 puts all values on b0. The bounds become doubles before subtracting so that the
// difference cannot overflow.
void gr_pointcloud_axis(double lo, double hi, int32_t b0, int32_t b1, double *scale, double *offset)
{
    *scale = lo == hi ? 0 : (static_cast<double>(b1) - static_cast<double>(b0)) / (hi - lo);
    *offset = lo == hi ? b0 : b0 - lo * *scale;
}

// Cuts v toward zero, so -2.7 gives -2. A NaN or a value too large for 32 bits returns false and
// leaves out untouched.
bool gr_point_unit(double v, int32_t *out)
{
    if (!(std::fabs(v) < 2147483647.0)) return false;
    *out = static_cast<int32_t>(v);
    return true;
}

int gr_serset_weighted(gr_device *dev, int serset, int xv, int yv, int wv, double scale)
{
    if (serset_use(serset)) return 1;
    if (!dev) return 0;
    for (int64_t i = 0; i < serset_sys.hdr.N; ++i) {
        double px, py;
        if (!gr_obs_point(dev, xv, yv, i, &px, &py)) continue;
        int32_t size = 0;
        if (!gr_weighted_marker_size(dev->st.symbolsize, serset_value(wv, i), scale, &size)) continue;
        // Jitter follows the weight test, so an observation with an unusable weight uses up no
        // random numbers and does not shift the offsets of later ones.
        gr_jitter(dev, &px, &py);
        // The record keeps the point and the size in 16 bits, which read
        // back as coordinates from -16000 to 49535: a point beyond them
        // lies far off the drawing and is left out (it would come back
        // wrapped onto it), a larger size is the largest, a marker wider
        // than the drawing either way.
        if (!(px >= -16000 && px < 49536 && py >= -16000 && py < 49536)) continue;
        size = std::clamp(size, -32768, 32767);
        // The record is the opcode, then x, y and size, and a reader must take them in that order.
        // The pending fields below get the same values so that gr_exec_op acts on what was
        // recorded.
        gr_put_u8(dev, GR_OP_POINT_SIZED);
        gr_put_i16(dev, static_cast<int>(px));
        gr_put_i16(dev, static_cast<int>(py));
        gr_put_i16(dev, size);
        dev->pend.op = GR_OP_POINT_SIZED;
        dev->pend.x1 = static_cast<int>(px);
        dev->pend.y1 = static_cast<int>(py);
        dev->pend.size = size;
        gr_exec_op(dev);
    }
    return 0;
}

int gr_serset_line_draw(gr_device *dev, int serset, int xv, int yv)
{
    if (serset_use(serset)) return 1;
    if (!dev) return 0;
    const int c = dev->st.scatterline_connect_type;
    const bool across = dev->st.scatterline_connect_missing != 0;
    const int64_t n = serset_sys.hdr.N;
    // A single observation gives just a move, without a path around it.
    const bool path = n > 1;
    if (path) gr_simple_op(dev, GR_OP_PATH_BEGIN);
    bool in_run = false;
    int lx = 0, ly = 0;
    for (int64_t i = 0; i < n; ++i) {
        double px, py;
        if (!gr_obs_point(dev, xv, yv, i, &px, &py)) {
            // A gap ends the run, so the next valid point starts with a move; with the setting on,
            // the line is carried straight across the gap.
            if (!across) in_run = false;
            continue;
        }
        const int x = static_cast<int>(px), y = static_cast<int>(py);
        if (!in_run) {
            gr_moveto(dev, x, y);
            in_run = true;
        } else if (c == 4 && x < lx) {
            // Type 4 connects points only while device x does not fall: x of 5, 8, 3 joins 5 to 8
            // and starts a new path at 3. A previous point implies n > 1, so a path is open to be
            // ended here.
            gr_simple_op(dev, GR_OP_PATH_END);
            gr_simple_op(dev, GR_OP_PATH_BEGIN);
            gr_moveto(dev, x, y);
        } else if (c == 2) {
            // Type 2 goes along x first: (0, 0) to (10, 5) passes through (10, 0).
            gr_lineto(dev, x, ly);
            gr_lineto(dev, x, y);
        } else if (c == 3) {
            // Type 3 goes along y first: the same step passes through (0, 5).
            gr_lineto(dev, lx, y);
            gr_lineto(dev, x, y);
        } else {
            gr_lineto(dev, x, y);
        }
        lx = x;
        ly = y;
    }
    if (path) gr_simple_op(dev, GR_OP_PATH_END);
    return 0;
}

int gr_filled_contour(gr_device *dev, int serset, int xv, int yv, int lv)
{
    if (serset_use(serset)) return 1;
    if (!dev) return 0;
    gr_state &st = dev->st;
    const int antialias = st.antialias;
    int32_t line[3], shade[3];
    // Copies are needed because the colour commands below overwrite these arrays in the state.
    std::memcpy(line, st.line.linergb, sizeof line);
    std::memcpy(shade, st.shade.shadergb, sizeof shade);
    const int64_t n = serset_sys.hdr.N;
    bool open = false;
    double level = 0;
    for (int64_t i = 0; i < n; ++i) {
        const double lev = gr_level(lv, i);
        // Rows of one polygon must be adjacent, as a change of level closes it. The open test is
        // needed because level starts at 0, which is a valid level.
        if (!open || lev != level) {
            if (open) {
                gr_poly_end(dev);
                gr_set_u8_attr(dev, GR_ATTR_ANTIALIAS, antialias);
            }
            level = lev;
            // A level outside the table sets no colours, so its polygon is drawn with those in
            // force.
            if (lev >= 0 && lev < GR_CONTOUR_LEVELS) {
                const int32_t *rgb = st.contour_shades[static_cast<int>(lev)].shadergb;
                const int r = rgb[0], g = rgb[1], b = rgb[2];
                gr_set_rgb(dev, GR_ATTR_LINERGB, r, g, b);
                gr_set_rgb(dev, GR_ATTR_SHADERGB, r, g, b);
                gr_line_commit(dev);
                gr_shade_commit(dev);
            }
            gr_set_u8_attr(dev, GR_ATTR_ANTIALIAS, 0);
            gr_poly_begin(dev);
            open = true;
            double px, py;
            if (gr_obs_point(dev, xv, yv, i, &px, &py)) gr_moveto(dev, static_cast<int>(px), static_cast<int>(py));
        }
        double px, py;
        if (gr_obs_point(dev, xv, yv, i, &px, &py)) gr_lineto(dev, static_cast<int>(px), static_cast<int>(py));
    }
    if (open) gr_poly_end(dev);
    // st refers to the live state, so this compares the current setting with the saved one and
    // records a command only if they differ or force_attrs is set.
    if (st.antialias != antialias || st.force_attrs) gr_set_u8_attr(dev, GR_ATTR_ANTIALIAS, antialias);
    gr_set_rgb(dev, GR_ATTR_LINERGB, line[0], line[1], line[2]);
    gr_line_commit(dev);
    gr_set_rgb(dev, GR_ATTR_SHADERGB, shade[0], shade[1], shade[2]);
    gr_shade_commit(dev);
    return 0;
}

int gr_line_contour(gr_device *dev, int serset, int xv, int yv, int lv, bool colours)
{
    if (serset_use(serset)) return 1;
    if (!dev) return 0;
    gr_state &st = dev->st;
    const double width = st.line.linewidth;
    int32_t line[3];
    std::memcpy(line, st.line.linergb, sizeof line);
    const int64_t n = serset_sys.hdr.N;
    bool started = false;
    double level = 0;
    for (int64_t i = 0; i < n; ++i) {
        const double lev = gr_level(lv, i);
        double px, py;
        const bool ok = gr_obs_point(dev, xv, yv, i, &px, &py);
        if (!started || lev != level) {
            started = true;
            level = lev;
            if (lev >= 0 && lev < GR_CONTOUR_LEVELS) {
                const gr_line_attrs &pen = st.contour_pens[static_cast<int>(lev)];
                // The fallback is the width saved at entry, because the state's own width may by
                // now be that of the previous level's pen.
                gr_set_double_attr(dev, GR_ATTR_LINEWIDTH, pen.linewidth < 0 ? width : pen.linewidth);
                if (colours) {
                    // A red component of -1 marks a pen without a colour of its own, which gets
                    // the line colour saved at entry.
                    if (pen.linergb[0] == -1) gr_set_rgb(dev, GR_ATTR_LINERGB, line[0], line[1], line[2]);
                    else gr_set_rgb(dev, GR_ATTR_LINERGB, pen.linergb[0], pen.linergb[1], pen.linergb[2]);
                }
                gr_line_commit(dev);
            }
            // The first row of a level moves instead of drawing, so no line joins two levels.
            if (ok) gr_moveto(dev, static_cast<int>(px), static_cast<int>(py));
            continue;
        }
        // A missing point inside a level is skipped and its neighbours are joined directly.
        if (ok) gr_lineto(dev, static_cast<int>(px), static_cast<int>(py));
    }
    gr_set_double_attr(dev, GR_ATTR_LINEWIDTH, width);
    if (colours) gr_set_rgb(dev, GR_ATTR_LINERGB, line[0], line[1], line[2]);
    gr_line_commit(dev);
    return 0;
}

// Draws rows first to last as closed shapes, filled unless outline is set. With vertical set,
// positions run along x and values along y; otherwise the two are exchanged.
int gr_areas(gr_device *dev, int serset, int posv, int valv, int first, int last, bool vertical,
             bool breaks, bool with_base, double base, bool outline)
{
    if (serset_use(serset)) return 1;
    if (!dev) return 0;
    const int64_t n = serset_sys.hdr.N;
    // The requested range is cut to existing rows; an empty serset gives hi = -1 and ends at the
    // lo > hi test.
    int64_t lo = first < 0 ? 0 : first;
    int64_t hi = last > n - 1 ? n - 1 : last;
    // The device point of observation i; false when a value is missing.
    auto point = [&](int64_t i, int *x, int *y) {
        const double p = serset_value(posv, i), v = serset_value(valv, i);
        if (missing(p) || missing(v)) return false;
        *x = static_cast<int>(vertical ? gr_map_x(dev, p) : gr_map_x(dev, v));
        *y = static_cast<int>(vertical ? gr_map_y(dev, v) : gr_map_y(dev, p));
        return true;
    };
    int x = 0, y = 0;
    while (lo <= hi && !point(lo, &x, &y)) ++lo;
    while (hi >= lo && !point(hi, &x, &y)) --hi;
    if (lo > hi) return 0;
    const double base_dev = with_base ? (vertical ? gr_map_y(dev, base) : gr_map_x(dev, base)) : 0;
    const int b = static_cast<int>(base_dev);
    bool run = false;
    int fx = 0, fy = 0, lx = 0, ly = 0;
    auto start = [&](int px, int py) {
        gr_moveto(dev, px, py);
        if (!outline) gr_poly_begin(dev);
        gr_lineto(dev, px, py);
        run = true;
        fx = lx = px;
        fy = ly = py;
    };
    auto close = [&]() {
        // With a base, the shape goes from the last point to the base, along it and back to the
        // first point. A run from (10, 40) to (50, 60) with base 0 adds (50, 0), (10, 0) and (10,
        // 40). Without one, the last point joins the first directly.
        if (with_base) {
            if (vertical) {
                gr_lineto(dev, lx, b);
                gr_lineto(dev, fx, b);
            } else {
                gr_lineto(dev, b, ly);
                gr_lineto(dev, b, fy);
            }
        }
        gr_lineto(dev, fx, fy);
        if (!outline) gr_poly_end(dev);
        run = false;
    };
    // The search from the far end left the coordinates of hi in x and y, so those of lo are
    // fetched again.
    point(lo, &x, &y);
    start(x, y);
    for (int64_t i = lo + 1; i <= hi; ++i) {
        if (!point(i, &x, &y)) {
            // The run test keeps several missing rows in succession from closing the same shape
            // twice. Without breaks, the outline goes straight on to the next valid point.
            if (breaks && run) close();
            continue;
        }
        if (!run) {
            start(x, y);
            continue;
        }
        gr_lineto(dev, x, y);
        lx = x;
        ly = y;
    }
    if (run) close();
    return 0;
}
