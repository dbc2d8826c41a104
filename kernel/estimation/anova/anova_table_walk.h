// The parts of the ANOVA table the current and the version-10 tables share:
// the output shorthands, the per-term values, the walk that computes them
// and the posting of the per-term e() results. A table passes a generation
// G that gives the model type, its stripe name and its term routines
// (next, errterm, at, partial_ss, seq_hyp, ss_table, seq_ss, text_of) and
// says whether e(rank) is posted (posts_rank).
//
// Only the table files include this header.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "kernel/matrix/eresults/reg_results.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/text/numfmt.h"
#include "kernel/interp/core/break_poll.h"

namespace anova_tab {

constexpr double MISSING = 0x1p1023;

inline int text(const std::string &s) { return disp_kmcl_at(1, s); }
inline int result(const std::string &s) { return disp_kmcl_at(0, s); }
inline int raw(const std::string &s) { return disp_kmcl(s.c_str()); }
inline std::string num(const char *fmt, double x) { return dfmt_number(fmt, x, 0); }
inline std::string blanks(int n) { return n > 0 ? std::string((size_t)n, ' ') : std::string(); }
inline bool present(double x) { return std::isfinite(x) && x < MISSING; }

// The values of one term.
struct term_values {
    double ss = MISSING, F = MISSING;
    int64_t df = 0;
    double ess = MISSING;   // error term's SS and df (link 0 or more)
    int64_t edf = 0;
};

// Walks the terms in order and computes each one's values; each(t, k,
// link, v) receives them (k the term's number from 1) and returns a code
// that stops the walk when non-zero.
template <class G, class F>
int term_results(const typename G::model *m, const reg_results &r, F each)
{
    const double mse = r.df_r > 0 ? r.rss / (double)r.df_r : 0.0;
    double cum_ss = 0;
    int64_t cum_df = 0;
    int idx = 0;
    for (int32_t t = G::next(m, -1); t >= 0; t = G::next(m, t), ++idx) {
        term_values v;
        const int32_t link = G::errterm(m, t);
        if (m->sstype == 1) {
            int32_t df = 0;
            if (int rc = G::partial_ss(m, t, mse, &v.ss, &v.F, &df)) return rc;
            v.df = df;
            if (df == 0) v.ss = 0;
        } else {
            const int n = G::seq_hyp(m, t);
            double ssh = 0, Fh;
            int32_t dfh = 0;
            if (n < 0) return -n;
            if (n > 0) {
                if (int rc = G::ss_table(mse, &ssh, &Fh, &dfh)) return rc;
                if (dfh == 0) ssh = 0;
            } else {
                if (interp_poll_break(winpoll.pollrate[1])) return 1;
            }
            const int64_t cdf = (int64_t)r.df_m - dfh;
            const double css = r.mss - ssh;
            v.df = cdf - cum_df;
            v.ss = css - cum_ss;
            cum_df = cdf;
            cum_ss = css;
            v.F = v.df > 0 && mse > 0 ? v.ss / (double)v.df / mse : MISSING;
        }
        if (link >= 0) {
            const int32_t e = G::at(m, link);
            if (e >= 0) {
                if (m->sstype == 1) {
                    int32_t edf = 0;
                    double eF;
                    if (int rc = G::partial_ss(m, e, mse, &v.ess, &eF, &edf)) return rc;
                    v.edf = edf;
                } else {
                    if (int rc = G::seq_ss(m, t, e, r.mss, r.df_m, cum_ss, cum_df, &v.ess, &v.edf)) return rc;
                }
            }
            v.F = v.df != 0 && v.edf != 0 && v.ess != 0 && present(v.ess)
                      ? (v.ss / (double)v.df) / (v.ess / (double)v.edf)
                      : MISSING;
        } else if (link == -2) {
            v.F = MISSING;
        }
        if (int rc = each(t, idx + 1, link, v)) return rc;
    }
    return 0;
}

template <class G>
int post(const typename G::model *m, const reg_results &r)
{
    if (int rc = eret_set_macro("sstype", m->sstype == 1 ? "partial" : "sequential", -1)) return rc;
    if constexpr (G::posts_rank)
        if (int rc = eret_set_scalar("rank", r.rank, -1)) return rc;
    const ms_stripe *vns = ms_find_stripe(G::stripe, MAT_EST_STRIPE_KIND);
    int rc = term_results<G>(m, r, [&](int32_t t, int k, int32_t link, const term_values &v) {
        char name[32];
        std::snprintf(name, sizeof name, "term_%d", k);
        const std::string tt = G::text_of(m, t, vns);
        if (!tt.empty()) eret_set_macro(name, tt.c_str(), -1);
        const int32_t e = link >= 0 ? G::at(m, link) : -1;
        if (e >= 0) {
            std::snprintf(name, sizeof name, "errorterm_%d", k);
            const std::string et = G::text_of(m, e, vns);
            if (!et.empty()) eret_set_macro(name, et.c_str(), -1);
        }
        std::snprintf(name, sizeof name, "ss_%d", k);
        if (int c = eret_set_scalar(name, std::max(v.ss, 0.0), -1)) return c;
        std::snprintf(name, sizeof name, "df_%d", k);
        if (int c = eret_set_scalar(name, (double)v.df, -1)) return c;
        if (e >= 0) {
            std::snprintf(name, sizeof name, "ssdenom_%d", k);
            if (int c = eret_set_scalar(name, present(v.ess) ? std::max(v.ess, 0.0) : v.ess, -1)) return c;
            std::snprintf(name, sizeof name, "dfdenom_%d", k);
            if (int c = eret_set_scalar(name, (double)v.edf, -1)) return c;
        }
        if (link != -2) {
            std::snprintf(name, sizeof name, "F_%d", k);
            if (int c = eret_set_scalar(name, v.F, -1)) return c;
        }
        return 0;
    });
    if (rc) return rc;
    return interp_poll_break(winpoll.pollrate[1]) ? 1 : 0;
}

}  // namespace anova_tab
