// The family step of _gllamm_fl: the log density of y given the mean into
// the log-density variable, one pass per word of family(). With fv() a word
// writes only the observations whose rounded fv() value is its position;
// with comp() only those whose rounded HG_ind value is positive. Unlike the
// link step this one honours the if condition.
#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/estimation/multilevel/gllamm.h"
#include "kernel/estimation/multilevel/gllamm_internal.h"
#include "kernel/expr/vm/expr_eval.h"
#include "kernel/expr/vm/expr_storage.h"
#include "kernel/expr/funcs/math_elem.h"
#include "kernel/expr/funcs/math_gamma.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_break.h"
#include "kernel/output/text/disp.h"

namespace {

enum class family_kind { binom, poiss, gauss, gamma };

bool family_of_word(const std::string &w, family_kind *k)
{
    static const char *const words[] = {"binom", "poiss", "gauss", "gamma"};
    for (int i = 0; i < 4; ++i)
        if (w == words[i]) {
            *k = static_cast<family_kind>(i);
            return true;
        }
    return false;
}

inline double lng(double x) { return bif_lngamma(x); }
inline double log_or_miss(double x) { return x > 0 ? std::log(x) : GLL_MISS; }

struct family_job {
    const gllamm_fl_args *a;
    int32_t index;      // 1-based position of the word
    int32_t indicator;  // the HG_ind variable when comp is positive
};

// The columns one word reads, found once per block.
struct family_cols {
    gll_col y, mean, lnf, st, denom, fv, ind;
};

template <family_kind K>
inline void family_obs(const family_job &job, const family_cols &c, char *rec)
{
    const gllamm_fl_args *a = job.a;
    if (a->comp > 0 && !(sf_round_to_int(gll_get(rec, c.ind)) > 0)) return;
    if (a->fv_given && sf_round_to_int(gll_get(rec, c.fv)) != job.index) return;
    const double y = gll_get(rec, c.y);
    double ll;
    if constexpr (K == family_kind::binom) {
        const double mu = gll_get(rec, c.mean), n = gll_get(rec, c.denom);
        const double r = n - y;
        const double A = y > 0 ? log_or_miss(mu) : 0;
        const double B = r > 0 ? log_or_miss(1 - mu) : 0;
        if (gll_missing(A) || gll_missing(B) || gll_missing(mu)) {
            ll = -100;
        } else {
            const double C = n > 1 ? (lng(n + 1) - lng(y + 1)) - lng(r + 1) : 0;
            ll = (B * r + A * y) + C;
        }
    } else if constexpr (K == family_kind::poiss) {
        const double mu = gll_get(rec, c.mean);
        const double L = log_or_miss(mu);
        ll = (L * y - mu) - lng(y + 1);
    } else if constexpr (K == family_kind::gauss) {
        const double mu = gll_get(rec, c.mean), s = gll_get(rec, c.st);
        if (s == 0) {
            ll = GLL_MISS;
        } else {
            const double S = log_or_miss(bif_pow(s, 2) * GLL_2PI);
            const double z = bif_pow((y - mu) / s, 2);
            ll = (z + S) * -0.5;
        }
    } else {
        double mu = gll_get(rec, c.mean);
        if (mu < 0) {
            gll_put(rec, c.mean, 0.0001);
            mu = gll_get(rec, c.mean);
        }
        const double s = gll_get(rec, c.st);
        if (mu == 0) {
            ll = GLL_MISS;
        } else {
            const double nu = 1 / (s * s);
            const double la = log_or_miss(nu), lb = log_or_miss(mu), lc = log_or_miss(y);
            ll = (((la - lb) * nu - lng(nu)) + (nu - 1) * lc) - (y * nu) / mu;
        }
    }
    gll_put(rec, c.lnf, ll);
}

family_cols columns_of(const family_job &job)
{
    const gllamm_fl_args *a = job.a;
    family_cols c;
    c.y = gll_column(a->y);
    c.mean = gll_column(a->mean);
    c.lnf = gll_column(a->lnf);
    if (a->st) c.st = gll_column(a->st);
    if (a->denom) c.denom = gll_column(a->denom);
    if (a->fv_given) c.fv = gll_column(a->fv);
    if (a->comp > 0) c.ind = gll_column(job.indicator);
    return c;
}

bool if_holds(int64_t obs)
{
    syntax_ctx *sc = &syntax_global;
    return !sc->has_if || expr_eval_obs(sc, sc->if_expr, obs) != 0;
}

// The serial pass over first .. last; false when it stopped at a Break.
template <family_kind K>
bool family_serial(const family_job &job, int64_t first, int64_t last)
{
    const family_cols c = columns_of(job);
    gll_cursor cur;
    for (int64_t j = first; j <= last; ++j) {
        if (interp_poll_break(gll_poll_rate())) return false;
        if (!if_holds(j)) continue;
        family_obs<K>(job, c, cur.rec(j));
    }
    return true;
}

// The parallel pass over the n selected observations: list[i] when there
// is a list, else first + i.
template <family_kind K>
void family_parallel(const family_job &job, const gllamm_plan *p, int64_t n, const int64_t *list, int64_t first)
{
    gllamm_team(p->threads, [&](int32_t t) {
        const int64_t lo = t * p->chunk, hi = (t + 1) * p->chunk < n ? (t + 1) * p->chunk : n;
        if (lo >= hi) return;
        const family_cols c = columns_of(job);
        int32_t counter = 0;
        gll_cursor cur;
        for (int64_t i = lo; i < hi; ++i) {
            if (t == 0) win_poll_counter(&counter, gll_poll_rate());
            if (gll_break()) continue;
            family_obs<K>(job, c, cur.rec(list ? list[i] : first + i));
        }
    });
}

template <family_kind K>
bool family_word(const family_job &job, const gllamm_plan *p, int64_t n, const int64_t *list, int64_t first,
                 int64_t last)
{
    if (!p->parallel) return family_serial<K>(job, first, last);
    family_parallel<K>(job, p, n, list, first);
    return true;
}

bool run_word(family_kind k, const family_job &job, const gllamm_plan *p, int64_t n, const int64_t *list,
              int64_t first, int64_t last)
{
    switch (k) {
    case family_kind::binom: return family_word<family_kind::binom>(job, p, n, list, first, last);
    case family_kind::poiss: return family_word<family_kind::poiss>(job, p, n, list, first, last);
    case family_kind::gauss: return family_word<family_kind::gauss>(job, p, n, list, first, last);
    case family_kind::gamma: return family_word<family_kind::gamma>(job, p, n, list, first, last);
    }
    return true;
}

}  // namespace

int gllamm_family(const gllamm_fl_args *a)
{
    family_job job{a, 0, 0};
    if (a->comp > 0) {
        const int v = gllamm_global_missing("HG_ind");
        if (v < 0) return -v;
        job.indicator = v;
    }
    const syntax_ctx *sc = &syntax_global;
    const int64_t first = sc->first, last = sc->last;
    // The observations the if condition keeps, evaluated once per call on
    // the calling thread for the parallel passes; without a condition they
    // are the whole range and need no list.
    int64_t n = last >= first ? last - first + 1 : 0;
    std::vector<int64_t> list;
    if (sc->has_if && par_processors() > 1 && n > 0) {
        try {
            list.reserve(static_cast<size_t>(n));
        } catch (const std::bad_alloc &) {
            return err_report(909);
        }
        for (int64_t j = first; j <= last; ++j)
            if (if_holds(j)) list.push_back(j);
        n = static_cast<int64_t>(list.size());
    }
    gllamm_plan_scope plan(n);
    if (!plan.p.parallel) std::vector<int64_t>().swap(list);
    const int64_t *lp = sc->has_if ? list.data() : nullptr;

    const std::vector<std::string> words = gllamm_words(a->family);
    for (size_t i = 0; i < words.size(); ++i) {
        family_kind k;
        if (!family_of_word(words[i], &k)) {
            gllamm_plan_end(&plan.p);
            interp.output_level = 3;
            disp_text("invalid family\n");
            return 198;
        }
        job.index = static_cast<int32_t>(i) + 1;
        if (!run_word(k, job, &plan.p, n, lp, first, last)) return interp.break_flag;
        if (interp_poll_break(gll_poll_rate())) break;
    }
    return interp.break_flag;
}
