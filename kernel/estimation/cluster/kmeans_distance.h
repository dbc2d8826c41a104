// The dissimilarity of an observation to a k-means centre over values
// already read, for every measure code, always as a dissimilarity (smaller
// is closer): the binary measures as one minus their similarity
// (Kulczynski twice and Anderberg four times that), with the centre's
// values used as proportions; correlation and angular as one minus the
// correlation or cosine; L(#), Lpower(#), L2 and L2squared without their
// roots, which orders the centres the same way. Missing values are not
// tested: they take part as the large doubles they are. Inline, so that
// the assignment step's loop over the centres compiles it in place.
#pragma once
#include <cmath>
#include <cstdint>

#include "kernel/estimation/cluster/cluster_data.h"
#include "kernel/matrix/dissim/cluster_measure.h"
#include "kernel/estimation/cluster/kmeans.h"
#include "kernel/expr/funcs/math_elem.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/break_poll.h"


namespace kmeans_detail {

// A square root of a product that is not negative; "." in place of the
// root of a negative one.
inline double root_of(double v) { return v < 0 ? CL_MISSING : std::sqrt(v); }

inline double binary_dissimilarity(int32_t code, double a, double b, double c, double d, double p)
{
    switch (code) {
    case MEASURE_KULCZYNSKI:
        if (d == p) return 0;
        if (a == 0) return 2;
        return (2 - a / (b + a)) - a / (c + a);
    case MEASURE_ANDERBERG:
        if (c + b == 0) return 0;
        if (b + a == 0 || c + a == 0 || d + b == 0 || d + c == 0) return 4;
        return 4 - (((a / (c + a) + a / (b + a)) + d / (d + c)) + d / (d + b));
    case MEASURE_HAMANN: return 1 - ((d + a) - (c + b)) / p;
    case MEASURE_MATCHING: return 1 - (d + a) / p;
    case MEASURE_JACCARD:
        if (a + b + c == 0) return 0;
        return 1 - a / ((b + a) + c);
    case MEASURE_RUSSELL: return 1 - a / p;
    case MEASURE_DICE:
        if (d == p) return 0;
        return 1 - (a + a) / (((a + a) + b) + c);
    case MEASURE_ANTIDICE: {
        if (d == p) return 0;
        const double s = c + b;
        return 1 - a / ((s + s) + a);
    }
    case MEASURE_ROGERS: {
        const double s = c + b, m = d + a;
        return 1 - m / ((s + s) + m);
    }
    case MEASURE_SNEATH: {
        const double m = d + a;
        return 1 - (m + m) / (((m + m) + b) + c);
    }
    case MEASURE_OCHIAI:
        if (d == p) return 0;
        if (a == 0) return 1;
        return 1 - a / kmeans_detail::root_of((c + a) * (b + a));
    case MEASURE_YULE: {
        if (c + b == 0) return 0;
        if (d + a == 0) return 2;
        const double n = d * a - c * b;
        if (n == 0) return 1;
        return 1 - n / (c * b + d * a);
    }
    case MEASURE_GOWER2:
        if (c + b == 0) return 0;
        if (d * a == 0) return 1;
        return 1 - (d * a) / kmeans_detail::root_of((((c + a) * (b + a)) * (d + b)) * (d + c));
    default: {  // Pearson
        if (c + b == 0) return 0;
        if (d + a == 0) return 2;
        const double n = d * a - c * b;
        if (n == 0) return 1;
        return 1 - n / kmeans_detail::root_of((((c + a) * (b + a)) * (d + b)) * (d + c));
    }
    }
}

}  // namespace kmeans_detail

inline int kmeans_distance_values(double *out, int32_t code, double arg, const double *x, const double *y, int p,
                           uint8_t binary, int poll, int32_t thread)
{
    if (code < 1 || code > 24) return KMEANS_RC_BAD_CODE;
    const double P = p;
    // The serial form polls before each variable (ten times pollrate); the
    // polls of one loop are made in one call, which pumps at the same
    // variable count as the calls one by one, and Break is tested before the
    // loop starts.
    auto poll_loop = [&]() {
        if (poll != 1 || p <= 0) return false;
        win_poll_n(winpoll.pollrate[1], p);
        return interp.break_flag != 0;
    };

    if (code <= MEASURE_PEARSON) {
        double a = 0, b = 0, c = 0, d = 0;
        if (binary) {
            if (poll_loop()) return interp.break_flag;
            for (int j = 0; j < p; ++j) {
                if (x[j] != 0.0) {
                    a += y[j];
                    b += 1 - y[j];
                } else {
                    c += y[j];
                    d += 1 - y[j];
                }
            }
        }
        *out = kmeans_detail::binary_dissimilarity(code, a, b, c, d, P);
        return 0;
    }
    if (code == MEASURE_GOWER) {
        int32_t counter = 0;
        double S = 0;
        for (int j = 0; j < p; ++j) {
            if (poll == 1) win_poll(winpoll.pollrate[0]);
            else if (poll == 2 && thread == 0) win_poll_counter(&counter, winpoll.pollrate[0]);
            if (poll && interp.break_flag) return interp.break_flag;
            if (kmeans.gower_binary[j]) {
                if ((y[j] == 0.0 && x[j] == 1.0) || (y[j] != 0.0 && x[j] == 0.0)) S += 1;
            } else if (kmeans.gower_range[j] != 0.0) {
                S += std::fabs(y[j] - x[j]) / kmeans.gower_range[j];
            }
        }
        *out = S / P;
        return 0;
    }
    if (poll_loop()) return interp.break_flag;
    double S = 0;
    switch (code) {
    case MEASURE_CORRELATION:
    case MEASURE_ANGULAR: {
        double sx = 0, sy = 0, sxy = 0, sxx = 0, syy = 0;
        for (int j = 0; j < p; ++j) {
            sx += x[j];
            sy += y[j];
            sxy += x[j] * y[j];
            if (code == MEASURE_CORRELATION) {
                sxx += x[j] * x[j];
                syy += y[j] * y[j];
            } else {
                sxx += bif_pow(x[j], 2);
                syy += bif_pow(y[j], 2);
            }
        }
        if (code == MEASURE_CORRELATION) {
            if (P * syy == sy * sy || P * sxx == sx * sx) S = 1;
            else S = 1 - (sxy - (sx * sy) / P) / kmeans_detail::root_of((syy - (sy * sy) / P) * (sxx - (sx * sx) / P));
        } else {
            if (syy == 0 || sxx == 0) S = 1;
            else S = 1 - sxy / kmeans_detail::root_of(sxx * syy);
        }
        break;
    }
    case MEASURE_MINKOWSKI:
    case MEASURE_LPOWER:
        for (int j = 0; j < p; ++j) S += bif_pow(std::fabs(y[j] - x[j]), arg);
        break;
    case MEASURE_L1:
        for (int j = 0; j < p; ++j) S += std::fabs(y[j] - x[j]);
        break;
    case MEASURE_L2:
    case MEASURE_L2SQUARED:
        for (int j = 0; j < p; ++j) S += cl_square(y[j] - x[j]);
        break;
    case MEASURE_LINFINITY:
        S = -1;
        for (int j = 0; j < p; ++j) {
            const double d = std::fabs(y[j] - x[j]);
            if (d > S) S = d;
        }
        break;
    default:  // Canberra
        for (int j = 0; j < p; ++j)
            if (y[j] != x[j]) S += std::fabs(y[j] - x[j]) / (std::fabs(y[j]) + std::fabs(x[j]));
        break;
    }
    *out = S;
    return 0;
}

