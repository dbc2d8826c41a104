// Series drawing of the version-7 plots: valid points, markers and
// labels, weights, jitter, the connection styles, rugs, and median bands
// with their spline.
#include "kernel/graphics/legacy/gr7_series.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_types.h"
#include "kernel/data/store/vlab.h"
#include "kernel/data/store/vlab_format.h"
#include "kernel/expr/funcs/math_elem.h"
#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/device/line_stroker.h"
#include "kernel/graphics/dlist/dl_record.h"
#include "kernel/graphics/gdi/gdi_draw.h"
#include "kernel/graphics/legacy/gr7_frame.h"
#include "kernel/graphics/legacy/gr7_page.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/output/text/numfmt.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// Draws one series of a plot: it collects the usable points, maps them to page rows and columns,
// draws markers or labels, then connecting lines and finally the rug. gr7_series_draw runs these
// steps in that order and stores the scale in the series, where the median curve reads it. For
// weighted data gr7_weight_range must have set wmin and wmax beforehand, since marker sizes and
// jitter copies are scaled by them. gr7_median_bands computes the band medians without drawing,
// from the same point selection. The loops poll for a break and pass its code up.
const double G7_MISSING = 0x1p1023;

// x and y are data values, in logs on a log axis. px and py are page positions and stay 0 until
// gr7_series_draw fills them. w remains 1 for unweighted data.
struct g7_point {
    int64_t obs = 0;
    int32_t px = 0, py = 0;
    double x = 0, y = 0, w = 1;
};

// With an index variable, k is a position in sorted order and the variable's value there is the
// observation number; without one, k is the observation itself.
int64_t g7_obs_at(const gr7_series *s, int64_t k)
{
    if (!s->index_var) return k;
    return static_cast<int64_t>(dsa_get_double(dsa_sys.cur, s->index_var, static_cast<uint64_t>(k)));
}

// Fills x, y and w as it tests them, so a rejected point may be partly filled and must be
// discarded.
bool g7_point_valid(const gr7_series *s, g7_point *p)
{
    if (!gr7_if_holds(p->obs)) return false;
    if (gr7_value_at(&p->x, s->xvar, p->obs, s->xlog)) return false;
    if (gr7_value_at(&p->y, s->yvar, p->obs, s->ylog)) return false;
    if (gr7_weighted()) {
        p->w = gr7_weight_at(p->obs);
        if (!(p->w > 0 && p->w < G7_MISSING)) return false;
    }
    return true;
}

int32_t g7_trunc(double v) { return gr7_unit(v); }

// Axis limits go through the same log as the point values, so that the scale and the points agree.
// A limit of zero or below has no log and comes back as G7_MISSING.
double g7_log_end(double v, bool log)
{
    if (!log) return v;
    return v > 0 ? std::log(v) : G7_MISSING;
}

// Uses the same points-per-row formula as gr7_text but takes its height as an argument. The text
// is centred on x and its angle reset, in case earlier text was turned.
void g7_label_at(gr_device *dev, const std::string &text, int32_t x, int32_t y, int32_t th)
{
    gr_set_u8_attr(dev, GR_ATTR_TEXTVALIGN, 2);
    gr_set_u8_attr(dev, GR_ATTR_TEXTHALIGN, 1);
    gr_set_i16_attr(dev, GR_ATTR_TEXTANGLE, 0);
    gr_set_double_attr(dev, GR_ATTR_TEXTSIZE, th * 1.2 * dev->st.ysize * 72 / GR7_ROWS);
    gr_text_change(dev);
    gr_text_at(x, y, text, false);
}

void g7_jitter_point(const gr7_series *s, int32_t R, const g7_point &p)
{
    // Two random numbers are drawn for each copy, so the number of copies affects later draws from
    // the same generator.
    const double u1 = bif_uniform0(), u2 = bif_uniform0();
    // dx is a whole number from -R to R, and dy is limited to the half chord at dx, so the copy
    // lands in a circle of radius R. With R = 10 and u1 = 0.8, dx is 6 and m is 8; u2 = 0.5 then
    // gives dy 0.
    const int32_t dx = g7_trunc((2.0 * R + 1) * u1) - R;
    const int32_t m = g7_trunc(std::sqrt(static_cast<double>(R) * R - static_cast<double>(dx) * dx));
    const int32_t dy = g7_trunc((2.0 * m + 1) * u2) - m;
    // Keeps a copy of a point near the edge inside the plot region.
    const int32_t x = std::clamp(p.px + dx, s->left, s->right);
    const int32_t y = std::clamp(p.py + dy, s->top, s->bottom);
    if (s->symbol.is_text) {
        if (gr_current) g7_label_at(gr_current, gr7_point_label(s->symbol, p.obs, s->trim), x, y, s->label_h);
    } else {
        gr7_marker(y, x, 166, s->symbol.code);
    }
}

// Runs a polyline through the stroker with the series' pattern.
struct g7_line {
    line_stroker st{};
    explicit g7_line(const char *pattern) { dash_pattern_parse(&st, pattern); }
    // Parsing the pattern again makes the next point the start of a new line, which the
    // GR7_CN_BIGL style uses to leave a gap.
    void restart(const char *pattern) { dash_pattern_parse(&st, pattern); }
    // dash_lineto takes the row first, so the arguments are swapped here.
    void to(int32_t x, int32_t y) { dash_lineto(&st, y, x); }
};

// The medians of one band's run of valid points (in x order): the
// weighted median of x over the run, and of y over the run sorted by y.
void g7_band_medians(const std::vector<g7_point> &run, gr7_medians *m)
{
    double W = 0;
    std::vector<double> xs, ws;
    std::vector<std::pair<double, double>> yw;
    for (const g7_point &p : run) {
        W += p.w;
        xs.push_back(p.x);
        ws.push_back(p.w);
        yw.emplace_back(p.y, p.w);
    }
    const double mx = gr7_weighted_median(xs, ws, W / 2);
    // The run arrives in x order, so x needs no sorting, but y does. Its weights travel along in
    // the pairs.
    std::stable_sort(yw.begin(), yw.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    std::vector<double> ys, wy;
    for (const auto &v : yw) {
        ys.push_back(v.first);
        wy.push_back(v.second);
    }
    m->x.push_back(mx);
    m->y.push_back(gr7_weighted_median(ys, wy, W / 2));
    ++m->n;
}

// The median bands over the valid points, walked in x order.
int g7_median_bands_of(const gr7_series *s, const std::vector<g7_point> &pts, gr7_medians *m)
{
    m->n = 0;
    m->x.clear();
    m->y.clear();
    // m stays empty for fewer than three observations, no index variable, an axis of zero width or
    // fewer than two bands. The index variable is required because the walk below relies on x
    // order.
    if (s->last - s->first + 1 < 3 || !s->index_var || s->xleft == s->xright || s->bands <= 1) return 0;
    const double e1 = g7_log_end(s->xleft, s->xlog), e2 = g7_log_end(s->xright, s->xlog);
    const double lo = std::min(e1, e2), hi = std::max(e1, e2);
    // Maps lo to 1 and hi to bands + 1. For 4 bands over 0 to 100, h is 0.04 and g is 1, so x = 30
    // falls in band 2; x = 100 gives 5, which the minimum below brings back to 4.
    const double h = s->bands / (hi - lo), g = 1 - h * lo;
    std::vector<g7_point> run;
    int band = -1;
    for (const g7_point &p : pts) {
        if (interp_poll_break(winpoll.pollrate[0])) return interp.break_flag;
        int b = static_cast<int>(std::min<double>(s->bands, std::trunc(h * p.x + g)));
        if (b <= 0) b = 1;
        // A change of band closes the current run. Bands without points produce no median, so m->n
        // can be smaller than bands.
        if (b != band && !run.empty()) {
            g7_band_medians(run, m);
            run.clear();
        }
        band = b;
        run.push_back(p);
    }
    // The last run has no following band to close it.
    if (!run.empty()) g7_band_medians(run, m);
    return interp.break_flag;
}

// The valid points of the series in drawing order.
int g7_valid_points(const gr7_series *s, std::vector<g7_point> *pts)
{
    pts->clear();
    for (int64_t k = s->first; k <= s->last; ++k) {
        if (interp_poll_break(winpoll.pollrate[0])) return interp.break_flag;
        g7_point p;
        p.obs = g7_obs_at(s, k);
        if (g7_point_valid(s, &p)) pts->push_back(p);
    }
    return 0;
}

int g7_median_curve(gr7_series *s, gr7_medians *m)
{
    g7_line line(s->connect.pattern);
    // Scales a data point to the page with the ax, bx, ay and by of the series, so gr7_series_draw
    // must have set them, and returns the poll's code so that a break ends the curve.
    auto put = [&](double x, double y) {
        line.to(g7_trunc(s->ax * x + s->bx), g7_trunc(s->ay * y + s->by));
        return interp_poll_break(winpoll.pollrate[0]);
    };
    const int n = m->n;
    // GR7_CN_M joins the medians by straight lines. A single median comes this way too, as a
    // spline needs two knots.
    if (s->connect.style == GR7_CN_M || n < 2) {
        for (int i = 0; i < n; ++i)
            if (int rc = put(m->x[size_t(i)], m->y[size_t(i)])) return rc;
        return 0;
    }
    m->b.assign(size_t(n), 0);
    m->c.assign(size_t(n), 0);
    m->d.assign(size_t(n), 0);
    natural_spline_coefs(n, m->x.data(), m->y.data(), m->b.data(), m->c.data(), m->d.data());
    for (int i = 0; i + 1 < n; ++i) {
        const size_t k = size_t(i);
        const double H = m->x[k + 1] - m->x[k];
        if (int rc = put(m->x[k], m->y[k])) return rc;
        // Each interval is cut into density steps: H = 10 with density 5 evaluates t at 2, 4, 6, 8
        // and 10. The knots themselves are drawn as well, so the curve passes through them
        // exactly.
        for (int j = 1; j <= s->density; ++j) {
            const double t = H * j / s->density;
            if (int rc = put(m->x[k] + t, m->y[k] + m->b[k] * t + m->c[k] * t * t + m->d[k] * t * t * t)) return rc;
        }
        if (int rc = put(m->x[k + 1], m->y[k + 1])) return rc;
    }
    return 0;
}

}  // namespace

// Code 0 labels a point with its observation number; another code is a variable number counted
// from 1. Strings and value labels are cut to trim bytes, but plain numbers stay whole, since
// losing digits would show a different value.
std::string gr7_point_label(const gr7_symbol &sym, int64_t obs, int32_t trim)
{
    std::string t;
    bool cut = true;
    if (sym.code == 0) {
        t = std::to_string(obs);
        cut = false;
    } else {
        const int32_t v = sym.code;
        const dsa_store *s = dsa_sys.cur;
        const storage_type ty = s->typ[v - 1];
        if (!storage_type_is_numeric(ty)) {
            int64_t len = 0;
            bool binary = false;
            const char *b = dsa_str_cell_bytes(s, v, static_cast<uint64_t>(obs), &len, &binary);
            t.assign(b, static_cast<size_t>(len));
        } else {
            const double x = dsa_cell_number(ty, dsa_cell_at(s, v, static_cast<uint64_t>(obs)));
            char out[DISPLAY_BUFFER_SIZE];
            dfmt_value_labeled_to(out, dsa_sys.mirror.fmt + static_cast<size_t>(v - 1) * DSA_FMT_SLOT, x,
                                  sym.labels);
            t = out;
            cut = sym.labels != nullptr;
        }
    }
    // Blanks are stripped before the cut so that they do not use up the trim bytes. Text made only
    // of blanks becomes empty.
    const size_t a = t.find_first_not_of(' ');
    t = a == std::string::npos ? "" : t.substr(a, t.find_last_not_of(' ') - a + 1);
    if (cut) t = gr7_cut_utf8(t, static_cast<size_t>(trim));
    return t;
}

// values must be in ascending order with weights parallel, and half is half the weight sum. Values
// 1, 2, 3, 4 with unit weights reach exactly 2 after the second value, so the result is 2.5; with
// three unit weights the middle value is returned. Empty input gives 0.
double gr7_weighted_median(const std::vector<double> &values, const std::vector<double> &weights, double half)
{
    double C = 0, last = 0;
    for (size_t k = 0; k < values.size(); ++k) {
        // When the split falls exactly between two values, they are averaged by their own weights.
        if (k > 0 && C == half)
            return (weights[k - 1] * values[k - 1] + weights[k] * values[k]) / (weights[k - 1] + weights[k]);
        C += weights[k];
        last = values[k];
        if (C > half) return values[k];
    }
    return last;
}

// Finds the cubic y + b t + c t^2 + d t^3 for each interval, with t measured from its left knot
// and zero curvature at both ends. x must strictly increase because the slopes divide by the knot
// distances. For x 0, 1, 2 and y 0, 1, 0, c[1] is -1.5, b[0] is 1.5 and d[0] is -0.5, which gives
// 1 at t = 1. Fewer than two knots leave the outputs untouched.
void natural_spline_coefs(int n, const double *x, const double *y, double *b, double *c, double *d)
{
    if (n < 2) return;
    std::vector<double> H(size_t(n - 1)), S(size_t(n - 1));
    for (int i = 0; i + 1 < n; ++i) {
        H[size_t(i)] = x[i + 1] - x[i];
        S[size_t(i)] = (y[i + 1] - y[i]) / H[size_t(i)];
    }
    // The ends keep this zero, and with two knots all of c does, which leaves a straight line.
    for (int i = 0; i < n; ++i) c[i] = 0;
    // Thomas algorithm over the inner knots 1 .. n-2.
    const int m = n - 2;
    if (m > 0) {
        const size_t ms = static_cast<size_t>(m);
        std::vector<double> diag(ms), up(ms), rhs(ms);
        for (int i = 1; i <= m; ++i) {
            const size_t k = size_t(i - 1);
            diag[k] = 2 * (H[size_t(i - 1)] + H[size_t(i)]);
            up[k] = H[size_t(i)];
            rhs[k] = 3 * (S[size_t(i)] - S[size_t(i - 1)]);
        }
        // Forward elimination. The matrix is symmetric, so H[k] serves as the entry below the
        // diagonal in row k.
        for (int k = 1; k < m; ++k) {
            const double f = H[size_t(k)] / diag[size_t(k - 1)];
            diag[size_t(k)] -= f * up[size_t(k - 1)];
            rhs[size_t(k)] -= f * rhs[size_t(k - 1)];
        }
        c[m] = rhs[size_t(m - 1)] / diag[size_t(m - 1)];
        // Row k belongs to knot k + 1, hence the shifted index. Going downward ensures that c[k +
        // 2] is already solved.
        for (int k = m - 2; k >= 0; --k) c[k + 1] = (rhs[size_t(k)] - up[size_t(k)] * c[k + 2]) / diag[size_t(k)];
    }
    for (int i = 0; i + 1 < n; ++i) {
        const double h = H[size_t(i)];
        b[i] = S[size_t(i)] - h * (2 * c[i] + c[i + 1]) / 3;
        d[i] = (c[i + 1] - c[i]) / (3 * h);
    }
    // No interval starts at the last knot, so its coefficients are set to zero rather than left
    // undefined.
    b[n - 1] = 0;
    d[n - 1] = 0;
}

int gr7_weight_range(gr7_series *s, int64_t first, int64_t last)
{
    if (!gr7_weighted()) return 0;
    // If no weight is usable, wmin keeps this value, and gr7_series_draw takes that as a sign to
    // draw nothing.
    s->wmin = G7_MISSING;
    s->wmax = -G7_MISSING;
    for (int64_t i = first; i <= last; ++i) {
        if (interp_poll_break(winpoll.pollrate[0])) return interp.break_flag;
        if (!gr7_if_holds(i)) continue;
        const double w = gr7_weight_at(i);
        if (!(w > 0 && w < G7_MISSING)) continue;
        s->wmin = std::min(s->wmin, w);
        s->wmax = std::max(s->wmax, w);
    }
    return 0;
}

int gr7_median_bands(gr7_series *s, gr7_medians *m)
{
    std::vector<g7_point> pts;
    if (int rc = g7_valid_points(s, &pts)) return rc;
    return g7_median_bands_of(s, pts, m);
}

int gr7_series_draw(gr7_series *s)
{
    gr_select_pen(s->pen);
    if (s->symbol.is_text) {
        gr7_legacy.font_h = s->label_h;
        gr7_legacy.font_w = s->label_w;
    }
    const int32_t width = s->right - s->left;
    // The jitter radius is a percentage of the plot width: jitter 2 on 20000 columns gives 400. It
    // is off for GR7_CN_L.
    const int32_t R = s->jitter != 0 && s->connect.style != GR7_CN_L
                          ? static_cast<int32_t>(std::lround(static_cast<double>(s->jitter) * width / 100))
                          : 0;
    const bool weighted = gr7_weighted();
    double f = 1;
    if (weighted) {
        if (s->wmin >= G7_MISSING) return 0;
        if (R) {
            // With jitter, weight is shown by the number of copies, w / f, so the lightest point
            // gets one. When the heaviest would get 2 * lim or more, f is raised to give it about
            // lim. For jitter 2, lim is 41, so weights from 1 to 100 exceed the limit of 82 and
            // the heaviest gets about 41.
            const double lim = 10.0 * s->jitter * s->jitter + 1;
            f = s->wmin;
            if (s->wmax / f >= 2 * lim) f = s->wmax / lim;
        } else {
            // Without jitter, size grows with the square root of the weight, and the lightest
            // marker is width / 120. If the heaviest would exceed width / 20, it is set to that
            // instead. On 24000 columns, weights 1 and 100 would give 200 and 2000, so they become
            // 120 and 1200.
            f = std::sqrt(s->wmin) / (width / 120.0);
            if (std::sqrt(s->wmax) / f > width / 20.0) f = std::sqrt(s->wmax) / (width / 20.0);
        }
    }
    // Solves row = ay * y + by from the two ends of the axis. With values 0 to 100 on rows 20000
    // (bottom) to 1000 (top), ay is -190 and by is 20000, so y = 100 lands on row 1000.
    s->ay = (s->bottom - s->top) / (g7_log_end(s->ybot, s->ylog) - g7_log_end(s->ytop, s->ylog));
    s->by = s->bottom - s->ay * g7_log_end(s->ybot, s->ylog);
    s->ax = (s->left - s->right) / (g7_log_end(s->xleft, s->xlog) - g7_log_end(s->xright, s->xlog));
    s->bx = s->left - s->ax * g7_log_end(s->xleft, s->xlog);
    int32_t cap = 0;
    gr7_medians med;
    if (s->connect.style == GR7_CN_CAPS) cap = gr7_near(gr7_near(width, 1, 100), s->psize, 100);
    std::vector<g7_point> pts;
    if (int rc = g7_valid_points(s, &pts)) return rc;
    if (s->connect.style == GR7_CN_M || s->connect.style == GR7_CN_S)
        if (int rc = g7_median_bands_of(s, pts, &med)) return rc;
    gr_device *dev = gr_current;
    for (g7_point &p : pts) {
        if (interp_poll_break(winpoll.pollrate[0])) return interp.break_flag;
        p.px = g7_trunc(s->ax * p.x + s->bx);
        p.py = g7_trunc(s->ay * p.y + s->by);
        // Code 255 means no marker, but for text it is an ordinary variable number. The skip comes
        // after px and py are set, because the lines and the rug still need them.
        if (s->symbol.code == 255 && !s->symbol.is_text) continue;
        if (R) {
            // After f has been raised, a light point can fall below one copy; the maximum keeps it
            // visible.
            const int64_t n = weighted ? std::max<int64_t>(1, static_cast<int64_t>(std::trunc(p.w / f))) : 1;
            for (int64_t c = 0; c < n; ++c) g7_jitter_point(s, R, p);
        } else if (weighted) {
            const int32_t sz = gr7_near(g7_trunc(std::sqrt(p.w) / f), s->psize, 100);
            if (s->symbol.is_text) {
                if (!dev) continue;
                // M serves as a percentage for the label's height and width. It is derived from
                // the marker size and the width of trim characters, so a heavier point gets larger
                // text.
                const int32_t M = gr7_near((3 * sz + 1) / 2, 100, static_cast<int64_t>(s->label_w) * s->trim);
                const int32_t th = gr7_near(s->label_h, M, 100);
                gr7_legacy.font_h = th;
                gr7_legacy.font_w = gr7_near(s->label_w, M, 100);
                g7_label_at(dev, gr7_point_label(s->symbol, p.obs, s->trim), p.px, p.py + gr7_near(39, th, 100),
                            th);
            } else {
                gr7_marker(p.py, p.px, sz, s->symbol.code);
            }
        } else if (s->symbol.is_text) {
            if (dev) g7_label_at(dev, gr7_point_label(s->symbol, p.obs, s->trim), p.px, p.py, s->label_h);
        } else {
            gr7_marker(p.py, p.px, 166, s->symbol.code);
        }
    }
    if (pts.empty()) return 0;
    auto poll = [] {
        return interp_poll_break(winpoll.pollrate[0]);
    };
    switch (s->connect.style) {
    case GR7_CN_M:
    case GR7_CN_S:
        if (int rc = g7_median_curve(s, &med)) return rc;
        break;
    case GR7_CN_L: {
        g7_line line(s->connect.pattern);
        for (const g7_point &p : pts) {
            line.to(p.px, p.py);
            if (int rc = poll()) return rc;
        }
        break;
    }
    case GR7_CN_BIGL: {
        g7_line line(s->connect.pattern);
        line.to(pts[0].px, pts[0].py);
        for (size_t k = 1; k < pts.size(); ++k) {
            // A line breaks wherever x falls: x values 1, 3, 2, 5 give one stroke from 1 to 3 and
            // another from 2 to 5.
            if (pts[k - 1].x <= pts[k].x) {
                line.to(pts[k].px, pts[k].py);
            } else {
                line.restart(s->connect.pattern);
                line.to(pts[k].px, pts[k].py);
            }
            if (int rc = poll()) return rc;
        }
        break;
    }
    case GR7_CN_J: {
        g7_line line(s->connect.pattern);
        line.to(pts[0].px, pts[0].py);
        for (size_t k = 1; k < pts.size(); ++k) {
            // Draws a step: across to the new column at the old row, then vertically to the new
            // point.
            line.to(pts[k].px, pts[k - 1].py);
            line.to(pts[k].px, pts[k].py);
            if (int rc = poll()) return rc;
        }
        break;
    }
    case GR7_CN_BARS:
    case GR7_CN_CAPS:
        for (const g7_point &p : pts) {
            double y2 = 0;
            // A point whose second y value is unusable gets no bar, while the others are still
            // drawn.
            if (!s->y2var || gr7_value_at(&y2, s->y2var, p.obs, s->ylog)) continue;
            const int32_t py2 = g7_trunc(s->ay * y2 + s->by);
            gdi_line_xy(p.px, p.py, p.px, py2);
            if (s->connect.style == GR7_CN_CAPS) {
                // cap is the half length of the end strokes, so they reach equally far on both
                // sides of the bar.
                gdi_line_xy(p.px - cap, p.py, p.px + cap, p.py);
                gdi_line_xy(p.px - cap, py2, p.px + cap, py2);
            }
            if (int rc = poll()) return rc;
        }
        break;
    default: break;
    }
    if (s->oneway)
        for (const g7_point &p : pts) {
            // rug[2] and rug[3] are the columns between which the y ticks run; rug[0] and rug[1]
            // are the rows for the x ticks.
            gdi_line_xy(s->rug[2], p.py, s->rug[3], p.py);
            gdi_line_xy(p.px, s->rug[0], p.px, s->rug[1]);
            if (int rc = poll()) return rc;
        }
    return interp.break_flag;
}
