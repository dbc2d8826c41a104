// gdi lines, curves, shapes and text.
#include "kernel/graphics/gdi/gdi_draw.h"

#include <cmath>
#include <cstring>

#include "kernel/expr/funcs/math_elem.h"
#include "kernel/graphics/device/gr_arrow.h"
#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/screen/scr_device.h"
#include "kernel/graphics/dlist/dl_decode.h"
#include "kernel/graphics/dlist/dl_record.h"
#include "kernel/graphics/gdi/gdi_args.h"
#include "kernel/graphics/semcanvas/sem_signal.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/parse_ctx.h"

namespace {

constexpr double GDI_PI = 3.14159265358979323846;

// Turns a user coordinate into a whole device coordinate under the current transform. Both helpers
// need gr_current to be set; callers test it beforehand.
int mx(double x) { return gdi_round(gr_map_x(gr_current, x)); }
int my(double y) { return gdi_round(gr_map_y(gr_current, y)); }

// Reads count numbers and the end of the line. *skip when one is missing
// (or no device is current): the subcommand then records nothing.
int gdi_coords(parse_ctx *pc, double *v, int count, bool *skip)
{
    // The whole line is parsed before the device is looked at, so a malformed subcommand is an
    // error even when no graph is open.
    if (gdi_numbers(pc, v, count)) return 198;
    if (int rc = gdi_end_of_line(pc)) return rc;
    *skip = !gr_current || gdi_any_missing(v, count);
    return 0;
}

// A curve P0..P3 in user units recorded as opcode 66; 198 when a point
// lies beyond what a display list holds.
int gdi_curve_user(const double p[8])
{
    // Tested again although gdi_coords has checked the input, because the transforms can produce
    // missing values themselves, as curverotate does for a huge angle. Such a curve is dropped
    // without an error.
    if (gdi_any_missing(p, 8)) return 0;
    int32_t pts[8];
    for (int i = 0; i < 4; ++i) {
        pts[2 * i] = mx(p[2 * i]);
        pts[2 * i + 1] = my(p[2 * i + 1]);
    }
    if (!gdi_points_fit(pts, 8)) return 198;
    gr_bezier(gr_current, pts);
    return 0;
}

// The curve of a handle description: P0, P3 and the two handles.
void gdi_handles_curve(const double *h, double p[8])
{
    // h holds x0 y0 x3 y3, then the length and angle of the first handle and of the second. p
    // comes out in drawing order: start, first handle, second handle, end.
    double c[4];
    geo_ray_intersect(h[0], h[1], h[2], h[3], h[4], h[5], h[6], h[7], c);
    p[0] = h[0];
    p[1] = h[1];
    p[2] = c[0];
    p[3] = c[1];
    p[4] = c[2];
    p[5] = c[3];
    p[6] = h[2];
    p[7] = h[3];
}

// Kinds 0 and 1 take absolute positions and go through the full mapping. Kinds 2 and 3 are offsets
// in user units, so they use the scale functions instead. Kinds 4 and 5 are multiplied by gbeta
// alone: with gbeta 2 an offset of 10 becomes 20.
int gdi_moveline(parse_ctx *pc, int kind)
{
    double v[2];
    bool skip = false;
    if (int rc = gdi_coords(pc, v, 2, &skip)) return rc;
    if (skip) return 0;
    gr_device *dev = gr_current;
    switch (kind) {
    case 0: gdi_moveto_xy(v[0], v[1]); break;
    case 1: gdi_lineto_xy(v[0], v[1]); break;
    case 2: gr_rmoveto(dev, gdi_round(gr_scale_x(dev, v[0])), gdi_round(gr_scale_y(dev, v[1]))); break;
    case 3: gr_rlineto(dev, gdi_round(gr_scale_x(dev, v[0])), gdi_round(gr_scale_y(dev, v[1]))); break;
    case 4: gr_rmoveto(dev, gdi_round(v[0] * dev->st.gbeta), gdi_round(v[1] * dev->st.gbeta)); break;
    case 5: gr_rlineto(dev, gdi_round(v[0] * dev->st.gbeta), gdi_round(v[1] * dev->st.gbeta)); break;
    default: break;
    }
    return 0;
}

int gdi_four(parse_ctx *pc, int kind)
{
    double v[4];
    bool skip = false;
    if (int rc = gdi_coords(pc, v, 4, &skip)) return rc;
    if (skip) return 0;
    switch (kind) {
    case 0: gdi_line_xy(v[0], v[1], v[2], v[3]); break;
    case 1: gdi_rect_xy(v[0], v[1], v[2], v[3]); break;
    case 2:
        // An oval with no width or height records nothing and still returns 0; gdi_rect_xy applies
        // the same rule to rectangles.
        if (v[2] - v[0] == 0 || v[3] - v[1] == 0) break;
        gr_oval(gr_current, mx(v[0]), my(v[1]), mx(v[2]), my(v[3]));
        break;
    case 3: gr_line_with_arrow(v[0], v[1], v[2], v[3]); break;
    default: break;
    }
    return 0;
}

int gdi_curveto(parse_ctx *pc, int op)
{
    double v[6];
    bool skip = false;
    if (int rc = gdi_coords(pc, v, 6, &skip)) return rc;
    if (skip) return 0;
    int32_t pts[6];
    for (int i = 0; i < 3; ++i) {
        pts[2 * i] = mx(v[2 * i]);
        pts[2 * i + 1] = my(v[2 * i + 1]);
    }
    // The check covers all three points before anything is recorded, so an oversized curve leaves
    // no partial entry.
    if (!gdi_points_fit(pts, 6)) return 198;
    gr_curveto(gr_current, op, pts);
    return 0;
}

// curve, curvemove, curvescale, curverotate, curvetrans: the eight numbers
// of a curve and `extra` more.
int gdi_curve_family(parse_ctx *pc, int kind)
{
    // How many numbers follow the eight curve coordinates, indexed by kind. curvetrans needs the
    // most, 8 + 4 = 12, which is exactly the size of v; a larger entry needs a larger array.
    static const int extras[] = {0, 2, 1, 1, 4};
    double v[12];
    const int n = 8 + extras[kind];
    bool skip = false;
    if (int rc = gdi_coords(pc, v, n, &skip)) return rc;
    if (skip) return 0;
    double p[8];
    std::memcpy(p, v, sizeof p);
    // The curve's start is the fixed point for scaling and rotation and the reference for moving.
    const double x0 = v[0], y0 = v[1];
    switch (kind) {
    case 1: {
        // The two extra numbers are the new start, not an offset: a curve starting at (1, 2) and
        // sent to (4, 6) shifts every point by (3, 4).
        const double dx = v[8] - x0, dy = v[9] - y0;
        for (int i = 0; i < 4; ++i) {
            p[2 * i] += dx;
            p[2 * i + 1] += dy;
        }
        break;
    }
    case 2:
        // Starts at 1 because the start point stays put. With x0 = 1 and factor 2, a point at x =
        // 3 goes to 1 + 2 * 2 = 5.
        for (int i = 1; i < 4; ++i) {
            p[2 * i] = x0 + v[8] * (v[2 * i] - x0);
            p[2 * i + 1] = y0 + v[8] * (v[2 * i + 1] - y0);
        }
        break;
    case 3: {
        const double a = v[8] * GDI_PI / 180;
        // Angles beyond this size are not passed to cos and sin; the points become missing
        // instead, and gdi_curve_user then records nothing.
        const bool bad = std::fabs(a) > 1e18;
        const double c = bad ? MATH_MISSING : std::cos(a), s = bad ? MATH_MISSING : std::sin(a);
        for (int i = 0; i < 4; ++i) {
            const double px = v[2 * i] - x0, py = v[2 * i + 1] - y0;
            // Positive angles turn clockwise with y pointing up: at 90 degrees a point one unit to
            // the right of the start ends one unit below it.
            p[2 * i] = bad ? MATH_MISSING : x0 + px * c + py * s;
            p[2 * i + 1] = bad ? MATH_MISSING : y0 - px * s + py * c;
        }
        break;
    }
    case 4: {
        // The extra numbers are the new start and end. The handles follow by the same turn,
        // stretch and shift that carry the old chord onto the new one.
        const double n0[2] = {v[8], v[9]}, n3[2] = {v[10], v[11]};
        double c[4];
        geo_scaled_handles(&v[0], &v[2], &v[4], &v[6], n0, n3, c);
        p[0] = n0[0];
        p[1] = n0[1];
        p[2] = c[0];
        p[3] = c[1];
        p[4] = c[2];
        p[5] = c[3];
        p[6] = n3[0];
        p[7] = n3[1];
        break;
    }
    default: break;
    }
    return gdi_curve_user(p);
}

// bezier (0), beziertrans (1), bezierwitharrow (2).
int gdi_bezier_family(parse_ctx *pc, int kind)
{
    double v[12];
    const int n = kind == 1 ? 12 : 8;
    bool skip = false;
    if (int rc = gdi_coords(pc, v, n, &skip)) return rc;
    if (skip) return 0;
    if (kind == 1) {
        // beziertrans gives the old ends, the handles and then the new ends. Handle lengths grow
        // with the chord while angles are kept, since they are measured from it: a chord going
        // from 2 to 6 gives ratio 3, so a handle of 1.5 becomes 4.5. A zero old chord uses ratio 1
        // to avoid dividing by zero. h is filled before v is overwritten because it reads from v.
        const double old_chord = std::hypot(v[2] - v[0], v[3] - v[1]);
        const double new_chord = std::hypot(v[10] - v[8], v[11] - v[9]);
        const double ratio = old_chord == 0 ? 1 : new_chord / old_chord;
        const double h[8] = {v[8], v[9], v[10], v[11], v[4] * ratio, v[5], v[6] * ratio, v[7]};
        std::memcpy(v, h, sizeof h);
    }
    double p[8];
    gdi_handles_curve(v, p);
    if (int rc = gdi_curve_user(p)) return rc;
    if (kind != 2) return 0;
    // Mode 1 puts an arrow at the start, 2 at the end and 3 at both; 0 leaves the plain curve.
    const int mode = gr_current->st.arrowcurve;
    if (mode == 0) return 0;
    if (mode == 1 || mode == 3) {
        // The weights are the cubic Bezier weights at t = 0.05 (0.95 cubed is 0.857375), so (bx,
        // by) lies on the curve just past the start and gives the arrow its direction.
        const double bx = 0.857375 * p[0] + 0.135375 * p[2] + 0.007125 * p[4] + 0.000125 * p[6];
        const double by = 0.857375 * p[1] + 0.135375 * p[3] + 0.007125 * p[5] + 0.000125 * p[7];
        gr_bezier_with_arrow(p[0], p[1], bx, by);
    }
    if (mode == 2 || mode == 3) {
        // The same weights with the points taken in reverse, which gives the curve point at t =
        // 0.95, just before the end.
        const double bx = 0.857375 * p[6] + 0.135375 * p[4] + 0.007125 * p[2] + 0.000125 * p[0];
        const double by = 0.857375 * p[7] + 0.135375 * p[5] + 0.007125 * p[3] + 0.000125 * p[1];
        gr_bezier_with_arrow(p[6], p[7], bx, by);
    }
    // With a single arrow the current point is moved to the end of the curve explicitly.
    if (mode == 1 || mode == 2) gr_moveto(gr_current, mx(p[6]), my(p[7]));
    return 0;
}

int gdi_point_cmd(parse_ctx *pc)
{
    double v[2];
    bool skip = false;
    if (int rc = gdi_coords(pc, v, 2, &skip)) return rc;
    if (!skip) gdi_point_xy(v[0], v[1]);
    return 0;
}

int gdi_simple(parse_ctx *pc, int op)
{
    if (int rc = gdi_end_of_line(pc)) return rc;
    if (gr_current) gr_simple_op(gr_current, op);
    return 0;
}

int gdi_sleep(parse_ctx *pc)
{
    double t = 0;
    if (gdi_number(pc, &t)) return 198;
    if (int rc = gdi_end_of_line(pc)) return rc;
    // Checked ahead of the device test, so an out-of-range time is reported even with no graph
    // open.
    if (int rc = range_check_double("time", t, 1, GR_SLEEP_MAX_MS)) return rc;
    if (gr_current) gr_sleep(gr_current, gdi_round(t));
    return 0;
}

int gdi_pieslice(parse_ctx *pc)
{
    double v[5];
    if (gdi_numbers(pc, v, 5)) return 198;
    if (int rc = gdi_end_of_line(pc)) return rc;
    // With no device or a missing centre the command ends quietly here, so bad angles are reported
    // just for a slice that would otherwise be drawn.
    if (!gr_current || gdi_any_missing(v, 2)) return 0;
    if (!gr_pie_angle_ok(v[3]) || !gr_pie_angle_ok(v[4])) return 198;
    gdi_pieslice_xy(v[0], v[1], v[2], v[3], v[4]);
    return 0;
}

int gdi_poly(parse_ctx *pc, bool begin)
{
    if (int rc = gdi_parse_nothing(pc)) return rc;
    if (!gr_current) return 0;
    if (begin) gr_poly_begin(gr_current);
    else gr_poly_end(gr_current);
    return 0;
}

int gdi_objectbgn(parse_ctx *pc)
{
    // The position in this list is the kind number handed to gr_object_begin, so the order must
    // not change.
    static const char *const kinds[] = {"compound", "line", "curve", "rectangle", "oval", "text", "area"};
    const std::string w = tok_next(pc, TOK_SEP_COMMAND);
    if (w.empty()) return 198;
    int kind = -1;
    for (int i = 0; i < 7; ++i)
        if (w == kinds[i]) kind = i;
    if (kind < 0) return err_msg_arg(w.c_str(), 25, 101);
    int i1 = -1, i2 = -1;
    if (kind == 1 || kind == 2) {
        // Looks ahead for the two optional integers of line and curve. If a token is there it is
        // pushed back and both integers are required; if not, both stay at -1.
        const std::string t = tok_next(pc, GDI_SEP_NUMBER);
        if (!t.empty()) {
            pc->pushed_back = 1;
            if (gdi_int(pc, &i1) || gdi_int(pc, &i2)) return 198;
        }
    }
    if (int rc = gdi_end_of_line(pc)) return rc;
    if (gr_current) gr_object_begin(gr_current, kind, i1, i2);
    return 0;
}

int gdi_objectend(parse_ctx *pc)
{
    if (int rc = gdi_parse_nothing(pc)) return rc;
    if (gr_current) gr_object_end(gr_current);
    return 0;
}

// ---- text ---------------------------------------------------------------------------

int gdi_text_cmd(parse_ctx *pc, bool ext)
{
    double v[2];
    if (gdi_numbers(pc, v, 2)) return 198;
    const std::string text = gdi_text_rest(pc);
    // A missing position or empty text isn't an error; nothing is recorded.
    if (!gr_current || gdi_any_missing(v, 2) || text.empty()) return 0;
    gr_text_at(v[0], v[1], text, ext);
    return 0;
}

int gdi_ctext_cmd(parse_ctx *pc, bool ext)
{
    const std::string text = gdi_text_rest(pc);
    if (!gr_current || text.empty()) return 0;
    // This text goes at the current point, so the coordinates are passed as zeros.
    gr_text_op(gr_current, ext ? GR_OP_KMCL_TEXT_HERE : GR_OP_TEXT_HERE, 0, 0, text.c_str());
    return 0;
}

// Places text beside a line (curve false) or a curve at anchor (ax, ay)
// with direction theta (radians, or missing), offset d.
void gdi_place_text(bool curve, double ax, double ay, double theta, double d, const std::string &text)
{
    gr_device *dev = gr_current;
    gr_state &st = dev->st;
    const int o = st.textorient;
    const bool tau = st.texttangent != 0;
    // The alignment and angle are changed for this one text and put back afterwards, so the
    // drawing state the program set carries on unchanged.
    const int saved_h = st.text.texthalign, saved_v = st.text.textvalign, saved_angle = st.text.textangle;
    const bool theta_ok = theta < MATH_MISSING;
    int tangent_angle = 0;
    if (tau && theta_ok) {
        // Folds the direction into -90 up to but not including 90 so that text never runs upside
        // down, then converts it to tenths of a degree: 135 becomes -45 and is stored as -450.
        double phi = theta * 180 / GDI_PI;
        if (phi < -90) phi += 180;
        if (phi >= 90) phi -= 180;
        tangent_angle = gdi_round(phi * 10);
    }
    // Orientation 0 shifts the anchor by d at right angles, to the left of the direction of
    // travel, and keeps the program's own alignment. For a line running right with d = 5 the text
    // sits 5 higher. Without a direction there is no side to choose, so nothing is drawn.
    if (o == 0) {
        if (!theta_ok) return;
        const double px = ax + d * std::cos(theta + GDI_PI / 2), py = ay + d * std::sin(theta + GDI_PI / 2);
        if (!tau) {
            gr_text_op(dev, GR_OP_KMCL_TEXT, mx(px), my(py), text.c_str());
            return;
        }
        gr_set_i16_attr(dev, GR_ATTR_TEXTANGLE, tangent_angle);
        gr_text_change(dev);
        gr_text_op(dev, GR_OP_KMCL_TEXT, mx(px), my(py), text.c_str());
        gr_set_i16_attr(dev, GR_ATTR_TEXTANGLE, saved_angle);
        gr_text_change(dev);
        return;
    }
    // Sorts the slope into cases: 1 and 3 rise to the right, 2 and 4 fall, 5 is level and 6 is
    // upright. Near-level and near-upright lines are caught by the tolerance on sine and cosine,
    // which overrides the quadrant. If the direction is missing q stays 0, and the text is centred
    // on the anchor with no offset.
    int q = 0;
    double s_theta = MATH_MISSING, c_theta = MATH_MISSING, F = 0;
    if (theta_ok) {
        F = theta * 180 / GDI_PI;
        if (F > 0 && F < 90) q = 1;
        else if (F > 90 && F < 180) q = 2;
        else if (F > -180 && F < -90) q = 3;
        else if (F > -90 && F < 0) q = 4;
        if (std::fabs(theta) <= 1e18) {
            s_theta = std::sin(theta);
            c_theta = std::cos(theta);
        }
        if (s_theta < MATH_MISSING && std::fabs(s_theta) < 0.00001) q = 5;
        else if (c_theta < MATH_MISSING && std::fabs(c_theta) < 0.00001) q = 6;
    }
    // Opposite directions describe the same slope, so negative angles gain 180. E is then the tilt
    // away from upright: 30 and -30 degrees both give E = 60.
    const double Fp = F < 0 ? F + 180 : F;
    const double E = std::fabs(90 - Fp) * GDI_PI / 180;
    double s = d;
    // The builder's certification runs lay text out with a fixed height.
    const double text_h = sedi_cert ? 500.0 : gr_text_height();
    // Level text beside a sloping straight line is aligned by its middle, so about half its height
    // is added to clear the line. At a slope of 30 with height 4 that adds 2 * sin 60, about 1.73.
    // Curves and tangent text use d as given.
    if (!curve && !tau) s = d + std::fabs(text_h / 2 * std::sin(E));
    // Sideways and vertical parts of a shift of s at right angles to the line. At a slope of 30
    // with s = 10 they are 5 and about 8.66.
    const double a = std::fabs(std::cos(E) * s), b = std::fabs(std::sin(E) * s);
    // H: 0 left, 1 center, 2 right; V: 0 top, 1 middle, 3 bottom.
    double px = ax, py = ay;
    int H = 1, V = 1;
    const bool o24 = o == 2 || o == 4, o13 = o == 1 || o == 3;
    const bool o23 = o == 2 || o == 3, o14 = o == 1 || o == 4;
    if (q == 1 || q == 3) {
        if (o24) { px = ax + a; py = ay - b; H = 0; V = curve ? 0 : 1; }
        else if (o13) { px = ax - a; py = ay + b; H = 2; V = curve ? 3 : 1; }
        // Text turned along the line touches it with its top or bottom edge, so the middle
        // alignment chosen for level text is replaced.
        if (tau) V = o24 ? 0 : 3;
    } else if (q == 2 || q == 4) {
        if (o23) { px = ax + a; py = ay + b; H = 0; V = curve ? 3 : 1; }
        else if (o14) { px = ax - a; py = ay - b; H = 2; V = curve ? 0 : 1; }
        if (tau) V = o23 ? 3 : 0;
    } else if (q == 5) {
        if (o24) { py = ay - d; H = 1; V = 0; }
        else if (o13) { py = ay + d; H = 1; V = 3; }
    } else if (q == 6) {
        if (o24) { px = ax + d; H = 0; V = 1; }
        else if (o13) { px = ax - d; H = 2; V = 1; }
    }
    // Tangent text is centred along the line whatever side was chosen above.
    if (tau) H = 1;
    gr_set_u8_attr(dev, GR_ATTR_TEXTVALIGN, V);
    gr_set_u8_attr(dev, GR_ATTR_TEXTHALIGN, H);
    if (tau) gr_set_i16_attr(dev, GR_ATTR_TEXTANGLE, tangent_angle);
    // Needed after the attributes are set and again after they are restored, so this text gets the
    // new values and later text the old ones.
    gr_text_change(dev);
    gr_text_op(dev, GR_OP_KMCL_TEXT, mx(px), my(py), text.c_str());
    if (tau) gr_set_i16_attr(dev, GR_ATTR_TEXTANGLE, saved_angle);
    gr_set_u8_attr(dev, GR_ATTR_TEXTVALIGN, saved_v);
    gr_set_u8_attr(dev, GR_ATTR_TEXTHALIGN, saved_h);
    gr_text_change(dev);
}

// linetext (0), curvetext (1), beziertext (2).
int gdi_placed_text(parse_ctx *pc, int kind)
{
    double v[10];
    const int n = kind == 0 ? 6 : 10;
    if (gdi_numbers(pc, v, n)) return 198;
    const std::string text = gdi_text_rest(pc);
    // Comes before the range check, so a missing t or d ends quietly instead of being reported as
    // out of range.
    if (gdi_any_missing(v, n)) return 0;
    // The last two numbers are the position along the path and the distance from it: v[4] and v[5]
    // for linetext, v[8] and v[9] for the curves.
    const double t = v[n - 2], d = v[n - 1];
    if (int rc = range_check_double(kind == 0 ? "line range" : "Bezier range", t, 0, 1)) return rc;
    if (!gr_current || text.empty()) return 0;
    double ax, ay, dx, dy;
    if (kind == 0) {
        ax = (1 - t) * v[0] + t * v[2];
        ay = (1 - t) * v[1] + t * v[3];
        dx = v[2] - v[0];
        dy = v[3] - v[1];
    } else {
        double p[8];
        if (kind == 1) std::memcpy(p, v, sizeof p);
        else gdi_handles_curve(v, p);
        const double u = 1 - t;
        // Weights of the four points at t; at t = 0.5 they are 1/8, 3/8, 3/8 and 1/8. dx and dy
        // below are the curve's derivative at the same t, which gives the direction of its
        // tangent.
        const double b0 = u * u * u, b1 = 3 * u * u * t, b2 = 3 * u * t * t, b3 = t * t * t;
        ax = b0 * p[0] + b1 * p[2] + b2 * p[4] + b3 * p[6];
        ay = b0 * p[1] + b1 * p[3] + b2 * p[5] + b3 * p[7];
        dx = 3 * u * u * (p[2] - p[0]) + 6 * u * t * (p[4] - p[2]) + 3 * t * t * (p[6] - p[4]);
        dy = 3 * u * u * (p[3] - p[1]) + 6 * u * t * (p[5] - p[3]) + 3 * t * t * (p[7] - p[5]);
    }
    // A line whose ends coincide has dx and dy of 0, for which atan2 gives 0, so its text is
    // placed as beside a level line.
    const double theta = dx >= MATH_MISSING || dy >= MATH_MISSING ? MATH_MISSING : std::atan2(dy, dx);
    gdi_place_text(kind != 0, ax, ay, theta, d, text);
    return 0;
}

}  // namespace

void gdi_moveto_xy(double x, double y)
{
    if (gr_current) gr_moveto(gr_current, mx(x), my(y));
}

void gdi_lineto_xy(double x, double y)
{
    if (gr_current) gr_lineto(gr_current, mx(x), my(y));
}

void gdi_line_xy(double x0, double y0, double x1, double y1)
{
    if (gr_current) gr_line(gr_current, mx(x0), my(y0), mx(x1), my(y1));
}

void gdi_rect_xy(double x0, double y0, double x1, double y1)
{
    // The test uses user units, before rounding; a very small rectangle can still pass it and end
    // with equal device corners.
    if (!gr_current || x1 - x0 == 0 || y1 - y0 == 0) return;
    gr_rectangle(gr_current, mx(x0), my(y0), mx(x1), my(y1));
}

void gdi_point_xy(double x, double y)
{
    if (gr_current) gr_point(gr_current, mx(x), my(y));
}

void gdi_pieslice_xy(double cx, double cy, double r, double a1, double a2)
{
    if (!gr_current) return;
    // The radius is scaled by the x scale alone, so one radius is recorded even where the x and y
    // scales differ.
    gr_pieslice(gr_current, mx(cx), my(cy), gdi_round(gr_scale_x(gr_current, r)), a1, a2);
}

void gr_text_at(double x, double y, const std::string &text, bool ext)
{
    if (gr_current) gr_text_op(gr_current, ext ? GR_OP_KMCL_TEXT : GR_OP_TEXT, mx(x), my(y), text.c_str());
}

// Finds the two inner curve points from handle lengths and angles in degrees, measured from the
// chord. The handles are built on a level chord and then carried onto the real one; both chords
// have length L, so that step turns and shifts without stretching. For a chord of 10 with both
// handles 2 long at 90 degrees, the level points are (0, 2) and (10, 2).
void geo_ray_intersect(double x0, double y0, double x3, double y3, double l1, double a1, double l2,
                       double a2, double out[4])
{
    // On the chord laid along the x axis from (0, 0) to (L, 0), both
    // handles turn to the same side for angles of the same sign.
    const double L = std::hypot(x3 - x0, y3 - y0);
    const double r1 = a1 * GDI_PI / 180, r2 = a2 * GDI_PI / 180;
    const double c1[2] = {l1 * std::cos(r1), l1 * std::sin(r1)};
    const double c2[2] = {L - l2 * std::cos(r2), l2 * std::sin(r2)};
    const double p0[2] = {0, 0}, p3[2] = {L, 0};
    const double n0[2] = {x0, y0}, n3[2] = {x3, y3};
    if (L == 0) {
        out[0] = x0 + c1[0];
        out[1] = y0 + c1[1];
        out[2] = x3 + c2[0];
        out[3] = y3 + c2[1];
        return;
    }
    geo_scaled_handles(p0, c1, c2, p3, n0, n3, out);
}

// Applies to both handles the turn, stretch and shift that take chord p0-p3 to n0-n3. Moving (0,
// 0)-(1, 0) to (0, 0)-(0, 2) gives scale 2 and a quarter turn, so a handle at (1, 1) lands at (-2,
// 2). A zero old chord has no direction, so the handles are just shifted; a zero new chord gives
// scale 0 and puts both on n0.
void geo_scaled_handles(const double p0[2], const double c1[2], const double c2[2], const double p3[2],
                        const double n0[2], const double n3[2], double out[4])
{
    const double ox = p3[0] - p0[0], oy = p3[1] - p0[1];
    const double nx = n3[0] - n0[0], ny = n3[1] - n0[1];
    const double olen = std::hypot(ox, oy);
    double scale = 1, rot = 0;
    if (olen != 0) {
        scale = std::hypot(nx, ny) / olen;
        rot = std::atan2(ny, nx) - std::atan2(oy, ox);
    }
    const double c = std::cos(rot) * scale, s = std::sin(rot) * scale;
    const double *pts[2] = {c1, c2};
    for (int i = 0; i < 2; ++i) {
        const double dx = pts[i][0] - p0[0], dy = pts[i][1] - p0[1];
        out[2 * i] = n0[0] + dx * c - dy * s;
        out[2 * i + 1] = n0[1] + dx * s + dy * c;
    }
}

// Expects the full word, as cmd_gdi passes it. *handled tells an unknown word from a failing one:
// it stays true when a subcommand returns an error and turns false when no word matches. The
// number passed to each shared routine picks the variant, so it must agree with that routine's
// cases.
int gdi_draw_cmd(const std::string &w, bool *handled)
{
    parse_ctx *pc = &interp.parse;
    *handled = true;
    if (w == "moveto") return gdi_moveline(pc, 0);
    if (w == "lineto") return gdi_moveline(pc, 1);
    if (w == "rmoveto") return gdi_moveline(pc, 2);
    if (w == "rlineto") return gdi_moveline(pc, 3);
    if (w == "gm_rmoveto") return gdi_moveline(pc, 4);
    if (w == "gm_rlineto") return gdi_moveline(pc, 5);
    if (w == "line") return gdi_four(pc, 0);
    if (w == "curveto") return gdi_curveto(pc, GR_OP_CURVETO);
    if (w == "rcurveto") return gdi_curveto(pc, GR_OP_RCURVETO);
    if (w == "curve") return gdi_curve_family(pc, 0);
    if (w == "rectangle" || w == "area") return gdi_four(pc, 1);
    if (w == "oval") return gdi_four(pc, 2);
    if (w == "point") return gdi_point_cmd(pc);
    if (w == "cpoint") return gdi_simple(pc, GR_OP_POINT_HERE);
    if (w == "sleep") return gdi_sleep(pc);
    if (w == "text") return gdi_text_cmd(pc, false);
    if (w == "ctext") return gdi_ctext_cmd(pc, false);
    if (w == "exttext") return gdi_text_cmd(pc, true);
    if (w == "extctext") return gdi_ctext_cmd(pc, true);
    if (w == "pieslice") return gdi_pieslice(pc);
    if (w == "polybegin") return gdi_poly(pc, true);
    if (w == "polyend") return gdi_poly(pc, false);
    if (w == "objectbgn") return gdi_objectbgn(pc);
    if (w == "objectend") return gdi_objectend(pc);
    if (w == "linetext") return gdi_placed_text(pc, 0);
    if (w == "curvetext") return gdi_placed_text(pc, 1);
    if (w == "beziertext") return gdi_placed_text(pc, 2);
    if (w == "curvemove") return gdi_curve_family(pc, 1);
    if (w == "curvescale") return gdi_curve_family(pc, 2);
    if (w == "curverotate") return gdi_curve_family(pc, 3);
    if (w == "curvetrans") return gdi_curve_family(pc, 4);
    if (w == "bezier") return gdi_bezier_family(pc, 0);
    if (w == "beziertrans") return gdi_bezier_family(pc, 1);
    if (w == "linewitharrow") return gdi_four(pc, 3);
    if (w == "bezierwitharrow") return gdi_bezier_family(pc, 2);
    *handled = false;
    return 0;
}
