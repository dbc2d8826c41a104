// Derived series: the median-band line (create_xmedians) and the natural
// cubic spline (create_cspline) built from the current serset as a new
// serset of two float variables, y then x.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_types.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/graphics/serset/serset_cmd.h"
#include "kernel/graphics/serset/serset_store.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_break.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/parse/std_syntax.h"

namespace {

// Reads up to max servars before the comma, then parses the options into
// the global syntax context. 0 or a return code.
int read_vars_and_options(int min, int max, std::vector<int> *vars)
{
    parse_ctx *pc = &interp.parse;
    for (;;) {
        while (*pc->position == ' ') ++pc->position;
        if (*pc->position == ',' || *pc->position == '\0') break;
        const char *w = tok_next(pc, TOK_SEP_COMMAND);
        if (static_cast<int>(vars->size()) >= max) return err_report(103);
        const int j = serset_var_find(w);
        if (j < 0) return -j;
        vars->push_back(j);
    }
    if (static_cast<int>(vars->size()) < min) return err_report(102);
    syntax_ctx *sc = &syntax_global;
    sc->varlist_setting = sc->if_setting = sc->in_setting = SYNTAX_NOT_ALLOWED;
    sc->using_setting = sc->weight_setting = sc->exp_setting = SYNTAX_NOT_ALLOWED;
    sc->options_setting = SYNTAX_ALLOWED;
    return syntax_parse(pc, sc);
}

// The start of every creator: the stored results cleared, a current
// serset required, then its servars and options read.
int derived_start(int min, int max, std::vector<int> *vars)
{
    ret_clear();
    if (!serset_sys.in_use) {
        err_print("no serset in use\n");
        return 198;
    }
    return read_vars_and_options(min, max, vars);
}

// The new serset (y name, x name; float; "%9.0g"), the current one
// released first.
int make_pair_serset(const std::string &yname, const std::string &xname)
{
    serset_header_clear();
    serset_add_var(yname.c_str(), "%9.0g", ST_FLOAT);
    serset_add_var(xname.c_str(), "%9.0g", ST_FLOAT);
    return serset_new();
}

void append_pair(double y, double x)
{
    char *r = serset_append();
    serset_put_value(r, 0, y);
    serset_put_value(r, 1, x);
}

int finish_new()
{
    if (int rc = serset_flush(true)) {
        serset_drop_current();
        return serset_io_check(rc);
    }
    serset_fix_empty_max();
    serset_post_r();
    return 0;
}

// Natural log, or missing for a value at or below 0 or missing.
double log_or_missing(double v)
{
    if (double_is_missing(v) || !(v > 0)) return missing_double(0);
    return std::log(v);
}

struct obs_xyw {
    double x, y, w;
};

// Weighted median of the values in order (weights w): the weighted mean of
// the two middle values when the cumulated weight meets half exactly.
double weighted_median(const std::vector<std::pair<double, double>> &vw, double W)
{
    const double T = W / 2;
    double C = 0;
    for (size_t k = 0; k < vw.size(); ++k) {
        if (C == T && k > 0) {
            const double vp = vw[k - 1].first, wp = vw[k - 1].second;
            return (wp * vp + vw[k].second * vw[k].first) / (wp + vw[k].second);
        }
        C += vw[k].second;
        if (C > T) return vw[k].first;
    }
    return vw.empty() ? missing_double(0) : vw.back().first;
}

}  // namespace

int serset_create_xmedians()
{
    std::vector<int> vars;
    if (int rc = derived_start(2, 3, &vars)) return rc;
    serset_store &ss = serset_sys;
    syntax_ctx *sc = &syntax_global;
    parse_ctx tok{};
    const bool logx = opt_find(&tok, sc, "logx", 4, false) != 0;
    const bool logy = opt_find(&tok, sc, "logy", 4, false) != 0;
    char text[PARSE_TOKEN_SIZE];
    double xmin = missing_double(0), xmax = missing_double(0);
    opt_string_arg(&tok, sc, "xmin", 4, text, 64, 1);
    if (text[0] && num_text_to_double_opt(text, &xmin, true)) return err_report(198);
    opt_string_arg(&tok, sc, "xmax", 4, text, 64, 1);
    if (text[0] && num_text_to_double_opt(text, &xmax, true)) return err_report(198);
    const int bands = opt_int_arg(&tok, sc, "bands", 5, 200);
    if (int rc = opt_report_leftover(&tok, sc)) return rc;
    if (int rc = int_range_check("bands", bands, 1, 200)) return rc;
    const int jy = vars[0], jx = vars[1], jw = vars.size() > 2 ? vars[2] : -1;
    if (double_is_missing(xmin)) xmin = ss.hdr.min[jx];
    if (double_is_missing(xmax)) xmax = ss.hdr.max[jx];
    const std::string yname = ss.hdr.name[jy], xname = ss.hdr.name[jx];

    // The observations in x order and, within equal x, y order; those with
    // a missing x or y (including a value with no logarithm) or a weight
    // that is not positive are passed over.
    std::vector<obs_xyw> pts;
    for (int64_t i = 0; i < ss.hdr.N; ++i) {
        if (interp_poll_break(winpoll.pollrate[0])) return 1;
        double x = serset_value(jx, i), y = serset_value(jy, i);
        const double w = jw >= 0 ? serset_value(jw, i) : 1.0;
        if (logx) x = log_or_missing(x);
        if (logy) y = log_or_missing(y);
        if (double_is_missing(x) || double_is_missing(y) || double_is_missing(w) || !(w > 0)) continue;
        pts.push_back({x, y, w});
    }
    if (int rc = serset_io_check(0)) return rc;
    std::stable_sort(pts.begin(), pts.end(), [](const obs_xyw &a, const obs_xyw &b) {
        return a.x < b.x || (a.x == b.x && a.y < b.y);
    });

    std::vector<std::pair<double, double>> result;   // (y median, x median)
    double lo = std::min(xmin, xmax), hi = std::max(xmin, xmax);
    bool compute = !double_is_missing(lo) && !double_is_missing(hi);
    if (compute && logx) {
        if (!(lo > 0)) compute = false;
        else {
            lo = std::log(lo);
            hi = std::log(hi);
        }
    }
    if (compute) {
        const double g = bands / (hi - lo);
        const double f = 1 - g * lo;
        const auto band_of = [&](double x) {
            double b = std::trunc(g * x + f);
            if (!(b <= bands)) b = bands;
            if (b < 1) b = 1;
            return static_cast<int>(b);
        };
        size_t start = 0;
        while (start < pts.size()) {
            if (interp_poll_break(winpoll.pollrate[0])) return 1;
            const int band = band_of(pts[start].x);
            size_t end = start;
            double W = 0;
            while (end < pts.size() && band_of(pts[end].x) == band) W += pts[end++].w;
            std::vector<std::pair<double, double>> xv, yv;
            for (size_t k = start; k < end; ++k) {
                xv.push_back({pts[k].x, pts[k].w});
                yv.push_back({pts[k].y, pts[k].w});
            }
            std::stable_sort(yv.begin(), yv.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
            result.push_back({weighted_median(yv, W), weighted_median(xv, W)});
            start = end;
        }
    }
    if (int rc = make_pair_serset(yname, xname)) return rc;
    for (const auto &p : result) append_pair(p.first, p.second);
    return finish_new();
}

int serset_create_cspline()
{
    std::vector<int> vars;
    if (int rc = derived_start(2, 2, &vars)) return rc;
    serset_store &ss = serset_sys;
    syntax_ctx *sc = &syntax_global;
    parse_ctx tok{};
    const int n = opt_int_arg(&tok, sc, "n", 1, 5);
    if (int rc = opt_report_leftover(&tok, sc)) return rc;
    if (int rc = int_range_check("n", n, 1, 300)) return rc;
    if (ss.hdr.N > 200) {
        err_print("too many knots\n");
        return 134;
    }
    const int jy = vars[0], jx = vars[1];
    const std::string yname = ss.hdr.name[jy], xname = ss.hdr.name[jx];
    std::vector<double> X, Y;
    for (int64_t i = 0; i < ss.hdr.N; ++i) {
        const double x = serset_value(jx, i), y = serset_value(jy, i);
        if (double_is_missing(x) || double_is_missing(y)) continue;
        X.push_back(x);
        Y.push_back(y);
    }
    if (int rc = serset_io_check(0)) return rc;
    if (int rc = make_pair_serset(yname, xname)) return rc;
    const size_t m = X.size();
    if (m <= 2) {
        for (size_t k = 0; k < m; ++k) append_pair(Y[k], X[k]);
        return finish_new();
    }
    std::vector<double> h(m - 1), d(m - 1), sig(m, 0.0);
    for (size_t k = 0; k + 1 < m; ++k) {
        h[k] = X[k + 1] - X[k];
        d[k] = (Y[k + 1] - Y[k]) / h[k];
    }
    // Tridiagonal system for sigma_1 .. sigma_{m-2}: forward elimination,
    // back substitution.
    const size_t q = m - 2;
    std::vector<double> diag(q), rhs(q), up(q);
    for (size_t r = 0; r < q; ++r) {
        const size_t k = r + 1;
        diag[r] = 2 * (h[k - 1] + h[k]);
        rhs[r] = d[k] - d[k - 1];
        up[r] = h[k];
        if (r > 0) {
            const double lo = h[k - 1];
            const double f = lo / diag[r - 1];
            diag[r] -= f * up[r - 1];
            rhs[r] -= f * rhs[r - 1];
        }
    }
    for (size_t r = q; r-- > 0;) {
        double v = rhs[r];
        if (r + 1 < q) v -= up[r] * sig[r + 2];
        sig[r + 1] = v / diag[r];
    }
    // Equal neighbouring knots leave the spline undefined: such values are
    // stored as missing, never as a NaN.
    const auto finite_or_missing = [](double v) { return std::isfinite(v) ? v : missing_double(0); };
    for (size_t k = 0; k + 1 < m; ++k) {
        append_pair(Y[k], X[k]);
        const double b = d[k] - h[k] * (2 * sig[k] + sig[k + 1]);
        const double c = 3 * sig[k];
        const double dd = (sig[k + 1] - sig[k]) / h[k];
        const double s = h[k] / (n + 1);
        double t = 0;
        for (int p = 0; p < n; ++p) {
            if (interp_poll_break(winpoll.pollrate[0])) {
                serset_drop_current();
                return 1;
            }
            t += s;
            const double y = Y[k] + b * t + c * t * t + dd * t * t * t;
            append_pair(finite_or_missing(y), finite_or_missing(X[k] + t));
        }
    }
    append_pair(Y[m - 1], X[m - 1]);
    return finish_new();
}
