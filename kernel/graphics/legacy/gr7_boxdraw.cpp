// Margin box plots and the box cross of the version-7 plots.
#include "kernel/graphics/legacy/gr7_boxdraw.h"
#include "kernel/graphics/legacy/gr7_frame.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "kernel/graphics/gdi/gdi_draw.h"
#include "kernel/graphics/legacy/gr7_opts.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// Reduces the observations of a plot to five-number summaries and draws those as line segments.
// gr7_margin_box gathers a summary with gr7_box_summary and passes it to gr7_draw_box, which also
// takes a summary made elsewhere. Summaries stay in data units until gr7_box_log; bx_axis then
// fits the straight line with which bx_at places a value between the two ends of the axis.
// gr7_box_cross takes the same two steps for both axes.
const double BX_MISSING = 0x1p1023;

struct bx_map {
    double a = 0, b = 0;
};

// Carries the axis's data ends onto its two legacy ends.
bx_map bx_axis(double lo, double hi, bool log, int32_t e0, int32_t e1)
{
    if (log) {
        lo = lo > 0 ? std::log(lo) : BX_MISSING;
        hi = hi > 0 ? std::log(hi) : BX_MISSING;
    }
    // The line meets both ends: data 0 to 10 on ends 20000 and 1000 give a = -1900 and b = 20000,
    // so 5 lands on 10500.
    bx_map m;
    m.a = (e1 - e0) / (hi - lo);
    m.b = e0 - m.a * lo;
    return m;
}

int32_t bx_at(const bx_map &m, double v) { return gr7_unit(m.a * v + m.b); }

}  // namespace

bool gr7_box_summary(const gr7_box_scale *s, int32_t var, boxplot_summary *out)
{
    std::vector<std::pair<double, double>> vw;
    const bool weighted = gr7_weighted();
    for (int64_t i = s->first; i <= s->last; ++i) {
        // A break gives the same true as having no data, so a caller that must tell them apart
        // looks at interp.break_flag.
        if (interp_poll_break(winpoll.pollrate[0])) return true;
        if (!gr7_if_holds(i)) continue;
        double v = 0;
        if (gr7_value_at(&v, var, i, false)) continue;
        double w = 1;
        if (weighted) {
            w = gr7_weight_at(i);
            if (!(w > 0 && w < BX_MISSING)) continue;
        }
        vw.emplace_back(v, w);
    }
    std::stable_sort(vw.begin(), vw.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    std::vector<double> v(vw.size()), w(vw.size());
    for (size_t k = 0; k < vw.size(); ++k) {
        v[k] = vw[k].first;
        w[k] = vw[k].second;
    }
    // Without weights the null pointer selects the rank rule in box_quartiles. boxplot_whiskers
    // answers true on success, hence the negation.
    return !boxplot_whiskers(v.data(), weighted ? w.data() : nullptr, static_cast<int64_t>(v.size()), out);
}

void gr7_box_log(boxplot_summary *out, const boxplot_summary &in, bool log)
{
    *out = in;
    if (!log) return;
    // The quartiles were taken in data units, so the logarithm is applied to the finished summary
    // and not to the observations.
    for (double &v : out->v) v = v > 0 && v < BX_MISSING ? std::log(v) : BX_MISSING;
}

void gr7_margin_box(const gr7_box_scale *s, int which, int32_t g, int32_t h)
{
    boxplot_summary raw;
    const int32_t var = which == 1 ? s->xvar : s->yvar;
    if (gr7_box_summary(s, var, &raw)) return;
    gr7_draw_box(s, which, g, h, raw);
}

void gr7_draw_box(const gr7_box_scale *s, int which, int32_t g, int32_t h, const boxplot_summary &raw)
{
    boxplot_summary b;
    const bool log = which == 1 ? s->xlog : s->ylog;
    gr7_box_log(&b, raw, log);
    const bx_map m = which == 1 ? bx_axis(s->xlo, s->xhi, s->xlog, s->x_ends[0], s->x_ends[1])
                                : bx_axis(s->ylo, s->yhi, s->ylog, s->y_ends[0], s->y_ends[1]);
    // For a band from 1000 to 1400, c is 1200 and q is 100: the whisker caps run from 1100 to
    // 1300, half the band.
    const int32_t c = g / 2 + h / 2, q = (h - g) / 4;
    // along: position on the axis; across: position across the band.
    auto line = [&](int32_t a1, int32_t c1, int32_t a2, int32_t c2) {
        if (which == 1)
            gdi_line_xy(a1, c1, a2, c2);
        else
            gdi_line_xy(c1, a1, c2, a2);
    };
    const int32_t lav = bx_at(m, b.v[0]), q1 = bx_at(m, b.v[1]), md = bx_at(m, b.v[2]), q3 = bx_at(m, b.v[3]),
                  uav = bx_at(m, b.v[4]);
    line(lav, c - q, lav, c + q);
    line(lav, c, q1, c);
    line(q1, g, q3, g);
    line(q3, g, q3, h);
    line(q3, h, q1, h);
    line(q1, h, q1, g);
    line(md, g, md, h);
    line(q3, c, uav, c);
    line(uav, c - q, uav, c + q);
}

void gr7_box_cross(const gr7_box_scale *s, const boxplot_summary &yr, const boxplot_summary &xr)
{
    boxplot_summary y, x;
    gr7_box_log(&y, yr, s->ylog);
    gr7_box_log(&x, xr, s->xlog);
    const bx_map my = bx_axis(s->ylo, s->yhi, s->ylog, s->y_ends[0], s->y_ends[1]);
    const bx_map mx = bx_axis(s->xlo, s->xhi, s->xlog, s->x_ends[0], s->x_ends[1]);
    const int32_t xq1 = bx_at(mx, x.v[1]), xq3 = bx_at(mx, x.v[3]), yq1 = bx_at(my, y.v[1]), yq3 = bx_at(my, y.v[3]);
    // Three pairs follow, for the medians, the upper and the lower adjacent values: a horizontal
    // line spanning the x quartiles and a vertical one spanning the y quartiles.
    gdi_line_xy(xq1, bx_at(my, y.v[2]), xq3, bx_at(my, y.v[2]));
    gdi_line_xy(bx_at(mx, x.v[2]), yq1, bx_at(mx, x.v[2]), yq3);
    gdi_line_xy(xq1, bx_at(my, y.v[4]), xq3, bx_at(my, y.v[4]));
    gdi_line_xy(bx_at(mx, x.v[4]), yq1, bx_at(mx, x.v[4]), yq3);
    gdi_line_xy(xq1, bx_at(my, y.v[0]), xq3, bx_at(my, y.v[0]));
    gdi_line_xy(bx_at(mx, x.v[0]), yq1, bx_at(mx, x.v[0]), yq3);
}
