#pragma once
// One plotted series of the version-7 twoway plot (and its relatives): a
// marker or text label per observation, the connecting line in the
// chosen style, rug ticks, and the median-band smoothing behind the m and
// s connections. Legacy page units (y downwards).
#include <cstdint>
#include <string>
#include <vector>

#include "kernel/graphics/legacy/gr7_opts.h"

struct gr7_series {
    double ybot = 0, ytop = 1;      // y values at the data box's bottom and top
    double xleft = 0, xright = 1;   // x values at its left and right
    double wmin = 0, wmax = 0;      // weight range (gr7_weight_range)
    double ay = 0, by = 0, ax = 0, bx = 0;   // page y = ay y + by, page x = ax x + bx
    int32_t top = 0, left = 0, bottom = 0, right = 0;
    int32_t label_h = 0, label_w = 0;
    gr7_connect connect;
    gr7_symbol symbol;
    int64_t first = 1, last = 0;
    int32_t yvar = 0, xvar = 0, y2var = 0;
    int32_t index_var = 0;   // 0: observations in their own order
    int32_t jitter = 0;
    uint8_t oneway = 0;
    int32_t rug[4] = {};     // horizontal rug bottom and top y, vertical rug left and right x
    int32_t density = 5, bands = 200, pen = 2, trim = 8, psize = 100;
    uint8_t ylog = 0, xlog = 0;
};

struct gr7_medians {
    int32_t n = 0;
    std::vector<double> x, y, b, c, d;
};

// The weight range over first..last; the Break code.
int gr7_weight_range(gr7_series *s, int64_t first, int64_t last);
// Draws the series; 0 or the Break code.
int gr7_series_draw(gr7_series *s);
int gr7_median_bands(gr7_series *s, gr7_medians *m);
// The natural cubic spline through the n knots: coefficients of
// y(x_i + t) = y_i + b_i t + c_i t^2 + d_i t^3.
void natural_spline_coefs(int n, const double *x, const double *y, double *b, double *c, double *d);
// The weighted median of the values of var at the observations listed
// (with their weights), walked in the given order.
double gr7_weighted_median(const std::vector<double> &values, const std::vector<double> &weights, double half);
// The label of a point for a text symbol.
std::string gr7_point_label(const gr7_symbol &sym, int64_t obs, int32_t trim);
