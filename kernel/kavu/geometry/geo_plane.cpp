// Plane geometry on doubles (see geo_plane.h). The elementary functions are
// the guarded forms: a missing argument gives a missing result, and so do
// the square root of a negative number and cosines and sines of angles
// beyond +-1e18.
#include "kernel/kavu/geometry/geo_plane.h"

#include <cmath>

#include "kernel/expr/funcs/math_elem.h"

namespace {

// Works out angles, line and ellipse crossings, curve handles and parallel offsets from plain
// coordinates, keeping no state between calls. Most crossings turn point pairs into slope and
// intercept with line_form and solve them with line_meet; the two share the convention that a
// missing slope means a vertical line whose intercept is an x position. The handle functions rest
// on geo_relative_angle, and geo_place_handles finishes its work through geo_scaled_handles.
// Outputs written through put may be null, while those assigned directly need valid pointers.
constexpr double M = MATH_MISSING;
constexpr double PI = 3.14159265358979323846;

// The test is a threshold, so positive infinity counts as missing too, but a NaN does not, since
// its comparison is false.
bool miss(double v) { return v >= M; }

double g_atan2(double y, double x) { return miss(y) || miss(x) ? M : std::atan2(y, x); }
double g_sqrt(double v) { return v < 0 ? M : std::sqrt(v); }
double g_cos(double t) { return t < -1e18 || t > 1e18 ? M : std::cos(t); }
double g_sin(double t) { return t < -1e18 || t > 1e18 ? M : std::sin(t); }
double g_len(double dx, double dy) { return g_sqrt(dx * dx + dy * dy); }

// A box or point with a missing coordinate has no meaningful crossing:
// the rays report missing outputs for it.
bool any_missing(double a, double b, double c, double d, double e, double f)
{
    return miss(a) || miss(b) || miss(c) || miss(d) || miss(e) || miss(f);
}

void put(double *out, double v)
{
    if (out) *out = v;
}

// Line form of the line through two points: a vertical line has a missing
// slope and its x position as intercept.
void line_form(double x1, double y1, double x2, double y2, double *m, double *b)
{
    // Two coincident points also end here and are taken as a vertical line. Points (2, 1) and (2,
    // 5) give a missing slope and intercept 2.
    if (x2 == x1) {
        *m = M;
        *b = x1;
        return;
    }
    *m = (y2 - y1) / (x2 - x1);
    *b = y1 - *m * x1;
}

// Meeting point of two lines in line form.
void line_meet(double m1, double b1, double m2, double b2, double *x, double *y)
{
    const bool v1 = miss(m1), v2 = miss(m2);
    // Two sloped lines are solved by equating them: slopes 1 and -1 with intercepts 0 and 4 give x
    // = (0 - 4) / (-1 - 1) = 2 and y = 2.
    if (!v1 && !v2) {
        if (m1 == m2) {
            // Coincident lines meet everywhere, so one point on them is chosen, the one at x = 0;
            // coincident vertical lines get y = 0 instead. Distinct parallel lines have missing
            // coordinates.
            if (b1 == b2) {
                *x = 0;
                *y = b1;
            } else {
                *x = M;
                *y = M;
            }
            return;
        }
        *x = (b1 - b2) / (m2 - m1);
        *y = *x * m1 + b1;
    } else if (v1 && !v2) {
        *x = b1;
        *y = m2 * b1 + b2;
    } else if (!v1 && v2) {
        *x = b2;
        *y = b2 * m1 + b1;
    } else if (b1 == b2) {
        *x = b1;
        *y = 0;
    } else {
        *x = M;
        *y = M;
    }
}

// Slope of a triangle side: missing when vertical, 0 when horizontal.
double side_slope(double x1, double y1, double x2, double y2)
{
    if (x1 == x2) return M;
    if (y1 == y2) return 0;
    return (y2 - y1) / (x2 - x1);
}

// Meeting of two moved sides given by slope and a point of each.
void side_meet(double m, double sx, double sy, double n, double tx, double ty, double *x, double *y)
{
    // Two vertical sides both carry the same missing value and so compare equal here, which leaves
    // at most one vertical side for the branches below.
    if (m == n) {
        *x = M;
        *y = M;
    } else if (miss(m)) {
        *x = sx;
        *y = (sx - tx) * n + ty;
    } else if (miss(n)) {
        *x = tx;
        *y = (tx - sx) * m + sy;
    } else {
        // The intercepts of both sides; x then solves m * x + bm = n * x + bn.
        const double bm = sy - sx * m, bn = ty - tx * n;
        *x = (bn - bm) / (m - n);
        *y = *x * m + bm;
    }
}

} // namespace

double geo_relative_angle(double dx1, double dy1, double dx2, double dy2)
{
    // The second vector is turned back by the angle of the first and its direction is read afresh,
    // so the result needs no wrapping into -pi to pi. Counter-clockwise is positive: (0, 1) then
    // (-1, 0) gives f = pi/2, g = pi and a result of pi/2.
    if (miss(dx1) || miss(dy1)) return M;
    double c = dx2, d = dy2;
    const double f = g_atan2(dy1, dx1);
    // With f at 0 the second vector already stands relative to the first. A first vector of zero
    // length lands here as well, because atan2(0, 0) is 0.
    if (f != 0) {
        const double l = g_len(dx2, dy2);
        if (l != 0) {
            const double g = g_atan2(dy2, dx2);
            // On a missing g the original components stay in c and d, and the test below turns
            // them into a missing result.
            if (!miss(g)) {
                const double r = g - f;
                const double cr = g_cos(r), sr = g_sin(r);
                c = miss(cr) ? M : l * cr;
                d = miss(sr) ? M : l * sr;
            }
        }
    }
    if (miss(c) || miss(d)) return M;
    return std::atan2(d, c);
}

void geo_line_intersect(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                        double y4, double *x, double *y, double *angle)
{
    double m1, b1, m2, b2, mx, my;
    line_form(x1, y1, x2, y2, &m1, &b1);
    line_form(x3, y3, x4, y4, &m2, &b2);
    line_meet(m1, b1, m2, b2, &mx, &my);
    put(x, mx);
    put(y, my);
    // Seen from the crossing, the angle runs from the first point of one line to the first point
    // of the other.
    if (angle)
        *angle = !miss(mx) && !miss(my) ? geo_relative_angle(x1 - mx, y1 - my, x3 - mx, y3 - my) : M;
}

double geo_lineprop_nearpt(double px, double py, double x1, double y1, double x2, double y2)
{
    const double dx = x2 - x1, dy = y2 - y1;
    const double s = dx * dx + dy * dy;
    // A segment without length has no direction to project on and reports its end, which also
    // avoids a division by zero.
    if (s == 0) return 1;
    // The foot of the perpendicular as a share of the segment: from (0, 0) to (10, 0), the point
    // (3, 4) gives 30 / 100 = 0.3. Feet beyond either end are clamped to 0 or 1.
    const double t = ((px - x1) * dx + (py - y1) * dy) / s;
    if (t > 1) return 1;
    if (t < 0) return 0;
    return t;
}

void geo_segment_line_intersect(double x1, double y1, double x2, double y2, double x3, double y3,
                                double x4, double y4, double *x, double *y, double *t)
{
    double m1, b1, m2, b2, mx, my;
    line_form(x1, y1, x2, y2, &m1, &b1);
    line_form(x3, y3, x4, y4, &m2, &b2);
    line_meet(m1, b1, m2, b2, &mx, &my);
    if (!miss(mx) && !miss(my)) {
        // This is the crossing of the unbounded lines and may lie outside the segment; only t is
        // clamped to it.
        put(x, mx);
        put(y, my);
        // No crossing was found, as with distinct parallel lines, so the sign of the dot product
        // picks an end: the segment's second point when both run the same way, otherwise its
        // first.
        put(t, geo_lineprop_nearpt(mx, my, x1, y1, x2, y2));
    } else if ((x2 - x1) * (x4 - x3) + (y2 - y1) * (y4 - y3) > 0) {
        put(x, x2);
        put(y, y2);
        put(t, 1);
    } else {
        put(x, x1);
        put(y, y1);
        put(t, 0);
    }
}

bool geo_point_on_segment(double x1, double y1, double x2, double y2, double px, double py)
{
    if (px == x1 && py == y1) return true;
    if (px == x2 && py == y2) return true;
    // Only the x range is compared, so the point must already lie on the line through the segment.
    // The product is negative just when px is strictly between the ends: for 1 and 5, px = 3 gives
    // 2 * -2 = -4. A vertical segment falls back on y.
    if ((px - x1) * (px - x2) < 0) return true;
    return x1 == x2 && (py - y1) * (py - y2) < 0;
}

void geo_box_line_intersect(double x1, double y1, double x2, double y2, double px, double py, double *x,
                            double *y, double *direction)
{
    if (any_missing(x1, y1, x2, y2, px, py)) {
        put(x, M);
        put(y, M);
        put(direction, M);
        return;
    }
    const double L = std::fmin(x1, x2), R = std::fmax(x1, x2);
    const double B = std::fmin(y1, y2), T = std::fmax(y1, y2);
    const double cx = (L + R) * 0.5, cy = (B + T) * 0.5;
    // The angle from the centre to the top right corner. It marks where one side ends and the next
    // begins, by symmetry for the other three corners too.
    const double alpha = g_atan2(T - cy, R - cx);
    if (!(alpha >= 0 && alpha <= PI / 2)) {
        put(x, M);
        put(y, M);
        put(direction, M);
        return;
    }
    double phi = g_atan2(py - cy, px - cx);
    // Moves the angle into 0 to 2 pi so that the tests below can go round the box in rising order.
    if (phi < 0) phi += 2 * PI;
    put(direction, phi);
    double sx1, sy1, sx2, sy2;
    // In a square box alpha is pi/4: the right side takes 7pi/4 round through 0 to pi/4, the top
    // runs to 3pi/4, the left to 5pi/4 and the bottom takes the rest. Each test relies on the
    // earlier ones having failed.
    if (phi >= 2 * PI - alpha || phi < alpha) { // right; a missing phi falls here
        sx1 = R, sy1 = B, sx2 = R, sy2 = T;
    } else if (phi < PI - alpha) { // top
        sx1 = L, sy1 = T, sx2 = R, sy2 = T;
    } else if (phi < PI + alpha) { // left
        sx1 = L, sy1 = B, sx2 = L, sy2 = T;
    } else { // bottom
        sx1 = L, sy1 = B, sx2 = R, sy2 = B;
    }
    double m1, b1, m2, b2, mx, my;
    line_form(sx1, sy1, sx2, sy2, &m1, &b1);
    // The line is unbounded, so a point inside the box is carried outwards to the side it faces. A
    // point at the centre gives a vertical line, which never meets the right side of a box with
    // width and height, so x and y come out missing.
    line_form(px, py, cx, cy, &m2, &b2);
    line_meet(m1, b1, m2, b2, &mx, &my);
    put(x, mx);
    put(y, my);
}

void geo_ellipse_line_intersect(double x1, double y1, double x2, double y2, double px, double py,
                                double *x, double *y, double *direction)
{
    if (any_missing(x1, y1, x2, y2, px, py)) {
        put(x, M);
        put(y, M);
        put(direction, M);
        return;
    }
    const double L = std::fmin(x1, x2), R = std::fmax(x1, x2);
    const double B = std::fmin(y1, y2), T = std::fmax(y1, y2);
    const double cx = (L + R) * 0.5, cy = (B + T) * 0.5;
    const double a = (R - L) * 0.5, b = (T - B) * 0.5;
    // A flat box leaves no ellipse, and the squared radii are divisors below.
    if (a == 0 || b == 0) {
        put(x, M);
        put(y, M);
        put(direction, M);
        return;
    }
    const double dx = px - cx, dy = py - cy;
    const double phi = g_atan2(dy, dx);
    // Straight above or below the centre the slope would divide by zero. The centre itself also
    // comes here and gets the bottom point.
    if (px == cx) {
        put(x, cx);
        put(y, py > cy ? cy + b : cy - b);
    } else {
        const double s = dy / dx;
        // Putting y = s * x into the ellipse equation centred on 0 gives this x. With a = 2, b = 1
        // and s = 0 it is sqrt(1 / (1/4)) = 2.
        double X = g_sqrt(1 / (s * s / (b * b) + 1 / (a * a)));
        double Y = s * X;
        const double psi = g_atan2(Y, X);
        // The root is the crossing on the right. Its angle either agrees with phi or is half a
        // turn away, so pi/2 separates the two cases and the flip puts the crossing on the point's
        // side.
        if (std::fabs(psi - phi) > PI / 2) {
            X = -X;
            Y = -Y;
        }
        put(x, cx + X);
        put(y, cy + Y);
    }
    put(direction, phi < 0 ? phi + 2 * PI : phi);
}

int geo_line_ellipse_roots(double a, double b, double cx, double cy, double slope, double intercept,
                           double *x1, double *y1, double *x2, double *y2)
{
    const double a2 = a * a, b2 = b * b;
    // The -1 sets a flat ellipse apart from a count of crossings; both points are then its centre.
    if (a2 == 0 || b2 == 0) {
        put(x1, cx);
        put(y1, cy);
        put(x2, cx);
        put(y2, cy);
        return -1;
    }
    if (miss(slope)) {
        const double u = intercept - cx;
        // What the horizontal offset leaves of the ellipse equation: with a = 5, b = 3 and u = 3,
        // w = 1 - 9/25 = 0.64 and the crossings lie 3 * 0.8 = 2.4 above and below the centre.
        const double w = 1 - u * u / a2;
        if (w < 0) return 0;
        if (w == 0) {
            put(x1, cx + u);
            put(y1, cy);
            put(x2, cx + u);
            put(y2, cy);
            return 1;
        }
        const double h = b * std::sqrt(w);
        put(x1, cx + u);
        put(y1, cy + h);
        put(x2, cx + u);
        put(y2, cy - h);
        return 2;
    }
    // Moving the origin to the centre makes the line y = slope * x + K, and A, Bq and C are the
    // quadratic in x that follows. A circle of radius 5 at the origin and the line y = 3 give A =
    // 1/25, Bq = 0, C = -16/25 and roots 4 and -4.
    const double K = slope * cx + intercept - cy;
    const double A = slope * slope / b2 + 1 / a2;
    const double Bq = 2 * slope * K / b2;
    const double C = K * K / b2 - 1;
    const double disc = Bq * Bq - 4 * A * C;
    if (disc < 0) return 0;
    double r1, r2;
    int n;
    if (disc == 0) {
        r1 = r2 = -Bq / (2 * A);
        n = 1;
    } else {
        const double s = std::sqrt(disc);
        // A is positive, so the first root is the one further right, whichever way the caller's
        // line runs.
        r1 = (s - Bq) * 0.5 / A;
        r2 = (Bq + s) * (-0.5) / A;
        n = 2;
    }
    put(x1, r1 + cx);
    put(y1, slope * r1 + K + cy);
    put(x2, r2 + cx);
    put(y2, slope * r2 + K + cy);
    return n;
}

int geo_ellipse_line_intersect2(double x1, double y1, double x2, double y2, double x3, double y3,
                                double x4, double y4, double *xa, double *ya, double *xb, double *yb)
{
    double m, c;
    line_form(x3, y3, x4, y4, &m, &c);
    const double L = std::fmin(x1, x2), R = std::fmax(x1, x2);
    const double B = std::fmin(y1, y2), T = std::fmax(y1, y2);
    const double cx = (L + R) * 0.5, cy = (B + T) * 0.5;
    const double a = (R - L) * 0.5, b = (T - B) * 0.5;
    double r1x = M, r1y = M, r2x = M, r2y = M;
    const int roots = geo_line_ellipse_roots(a, b, cx, cy, m, c, &r1x, &r1y, &r2x, &r2y);
    // Set before any return, so that a result without crossings does not leave the caller's values
    // in place.
    put(xa, M);
    put(ya, M);
    put(xb, M);
    put(yb, M);
    if (roots == 0) return 0;
    if (roots == 1) {
        if (!geo_point_on_segment(x3, y3, x4, y4, r1x, r1y)) return 0;
        put(xa, r1x);
        put(ya, r1y);
        return 1;
    }
    const bool on1 = geo_point_on_segment(x3, y3, x4, y4, r1x, r1y);
    const bool on2 = geo_point_on_segment(x3, y3, x4, y4, r2x, r2y);
    bool first1 = true;
    int count = 0;
    if (on1 && on2) {
        // The crossing nearer to the segment's start goes first. For a circle of radius 5 at the
        // origin and a segment from (-10, 0) to (10, 0), the roots arrive as 5 then -5 and are
        // swapped.
        first1 = geo_point_on_segment(x3, y3, r2x, r2y, r1x, r1y);
        count = 2;
    } else if (on1 || on2) {
        first1 = on1;
        count = 1;
    }
    // When one root is on the segment it takes the first slot and the other root of the unbounded
    // line the second; the returned count tells how many lie on the segment.
    put(xa, first1 ? r1x : r2x);
    put(ya, first1 ? r1y : r2y);
    put(xb, first1 ? r2x : r1x);
    put(yb, first1 ? r2y : r1y);
    return count;
}

void geo_scaled_handles(double ax, double ay, double h1x, double h1y, double h2x, double h2y, double bx,
                        double by, double nax, double nay, double nbx, double nby, double *o1x,
                        double *o1y, double *o2x, double *o2y)
{
    const double F = g_len(bx - ax, by - ay);
    // Without an old length there is no scale, so the handles are passed through as given.
    if (F == 0) {
        *o1x = h1x;
        *o1y = h1y;
        *o2x = h2x;
        *o2y = h2y;
        return;
    }
    const double t = g_len(nbx - nax, nby - nay) / F;
    // Offsets from the new start after the move and the scaling.
    const double u1 = (h1x + (nax - ax) - nax) * t, v1 = (h1y + (nay - ay) - nay) * t;
    const double u2 = (h2x + (nax - ax) - nax) * t, v2 = (h2y + (nay - ay) - nay) * t;
    const double ue = (bx + (nax - ax) - nax) * t, ve = (by + (nay - ay) - nay) * t;
    // The angle from the new direction to the old one; rotating by its negative lays the old chord
    // on the new. With the chord (0, 0) to (1, 0) becoming (0, 0) to (0, 2), a handle at (0.5, 0)
    // is scaled to (1, 0), theta is -pi/2, and the handle ends at (0, 1).
    const double theta = geo_relative_angle(nbx - nax, nby - nay, ue, ve);
    const double c = g_cos(theta), s = g_sin(theta);
    *o1x = nax + (u1 * c + v1 * s);
    *o1y = nay + (v1 * c - u1 * s);
    *o2x = nax + (u2 * c + v2 * s);
    *o2y = nay + (v2 * c - u2 * s);
}

void geo_project_handles(double p0x, double p0y, double h1x, double h1y, double h2x, double h2y,
                         double p3x, double p3y, double *angle1, double *prop1, double *angle2,
                         double *prop2)
{
    // Zeros are the answer for coincident end points, where the chord has no direction or length
    // to divide by.
    put(angle1, 0);
    put(prop1, 0);
    put(angle2, 0);
    put(prop2, 0);
    const double L = g_len(p0x - p3x, p0y - p3y);
    if (L == 0) return;
    const double L1 = g_len(h1x - p0x, h1y - p0y), L2 = g_len(h2x - p3x, h2y - p3y);
    const double a1 = geo_relative_angle(p3x - p0x, p3y - p0y, h1x - p0x, h1y - p0y);
    // The arguments are in the opposite order to the first angle, so handles on the same side of
    // the chord get the same sign. Ends (0, 0) and (10, 0) with handles (2, 2) and (8, 2) give
    // pi/4 twice, and both proportions are 0.2.
    const double a2 = geo_relative_angle(h2x - p3x, h2y - p3y, p0x - p3x, p0y - p3y);
    put(angle1, a1);
    put(angle2, a2);
    // The handle's length along the chord as a share of it. The absolute value drops the sign, so
    // only the angle tells a handle that points backwards.
    put(prop1, std::fabs(L1 * g_cos(a1)) / L);
    put(prop2, std::fabs(L2 * g_cos(a2)) / L);
}

void geo_place_handles(double sx, double sy, double ex, double ey, double len1, double angle1_deg,
                       double len2, double angle2_deg, double *h1x, double *h1y, double *h2x, double *h2y)
{
    // The handles are first laid out on a chord from (0, 0) to (L, 0), and the last step carries
    // them to the real ends.
    const double L = g_len(ex - sx, ey - sy);
    const double t1 = angle1_deg * PI / 180, c1 = g_cos(t1);
    double ax, ay;
    // len1 is measured along the chord, not along the handle: 2 at 45 degrees gives (2, 2). Past
    // 90 degrees both signs turn, so 135 degrees gives (-2, 2).
    if (c1 < 0) {
        ax = -len1;
        ay = -len1 * bif_tan(t1);
    } else if (c1 > 0) { // a missing cosine counts here
        ax = len1;
        ay = len1 * bif_tan(t1);
    } else {
        ax = 0;
        ay = len1 * g_sin(t1);
    }
    // Taking the angle from 180 mirrors the second handle. With L = 10, len2 = 2 and 45 degrees,
    // t2 is 135 degrees and the handle is (8, 2).
    const double t2 = (180 - angle2_deg) * PI / 180, c2 = g_cos(t2);
    double bx, by;
    if (c2 < 0) {
        bx = L - len2;
        by = -len2 * bif_tan(t2);
    } else if (c2 > 0) {
        bx = L + len2;
        by = len2 * bif_tan(t2);
    } else {
        bx = L;
        by = len2 * g_sin(t2);
    }
    double o1x, o1y, o2x, o2y;
    geo_scaled_handles(0, 0, ax, ay, bx, by, L, 0, sx, sy, ex, ey, &o1x, &o1y, &o2x, &o2y);
    put(h1x, o1x);
    put(h1y, o1y);
    put(h2x, o2x);
    put(h2y, o2y);
}

void geo_offset_line_point(double slope, double x0, double y0, double rx, double ry, double distance,
                           int outward, double *x, double *y)
{
    if (distance == 0) {
        *x = x0;
        *y = y0;
        return;
    }
    if (slope == 0) {
        // The reference point picks the side and outward reverses it: with y0 = 0, ry = 5 and
        // distance 2 the result is y = 2, or -2 when outward is set.
        const bool up = (ry > y0) != (outward != 0);
        *x = x0;
        *y = up ? y0 + distance : y0 - distance;
        return;
    }
    // Horizontal and vertical lines must be settled before the general case, which divides by the
    // slope and multiplies with it.
    if (miss(slope)) {
        const bool right = (rx > x0) != (outward != 0);
        *y = y0;
        *x = right ? x0 + distance : x0 - distance;
        return;
    }
    const double b = y0 - slope * x0;
    // The foot of the perpendicular from the reference point. For slope 1 through the origin and
    // the point (0, 2) it is (1, 1).
    const double fx = (rx / slope + ry - b) / (slope + 1 / slope);
    const double fy = fx * slope + b;
    // The x part of a step of the given distance along the perpendicular; y follows from the slope
    // -1 / slope. The point found lies beside the foot, not beside (x0, y0), which suffices to fix
    // the parallel line.
    const double e = std::fabs(slope * distance) / std::sqrt(slope * slope + 1);
    const bool right = (rx > fx) != (outward != 0);
    *x = right ? fx + e : fx - e;
    *y = (*x - fx) * (-1 / slope) + fy;
}

void geo_offset_triangle(double x1, double y1, double x2, double y2, double x3, double y3, double distance,
                         int outward, double out[6])
{
    const double m23 = side_slope(x2, y2, x3, y3);
    const double m13 = side_slope(x1, y1, x3, y3);
    const double m12 = side_slope(x1, y1, x2, y2);
    double s23x, s23y, s13x, s13y, s12x, s12y;
    // Each side takes the opposite corner as its reference, so it moves into the triangle unless
    // outward is set.
    geo_offset_line_point(m23, x2, y2, x1, y1, distance, outward, &s23x, &s23y);
    geo_offset_line_point(m13, x1, y1, x2, y2, distance, outward, &s13x, &s13y);
    geo_offset_line_point(m12, x1, y1, x3, y3, distance, outward, &s12x, &s12y);
    // Each new corner is where the two moved sides next to it meet, stored in the order of corners
    // 1, 2 and 3. For (0, 0), (4, 0), (0, 3) and distance 0.5 inwards, the first becomes (0.5,
    // 0.5).
    side_meet(m13, s13x, s13y, m12, s12x, s12y, &out[0], &out[1]);
    side_meet(m23, s23x, s23y, m12, s12x, s12y, &out[2], &out[3]);
    side_meet(m13, s13x, s13y, m23, s23x, s23y, &out[4], &out[5]);
}
