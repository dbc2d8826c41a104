// The link step of _gllamm_fl: mu = g^-1(xb + zu) into the mean variable,
// one pass over the in range per word of link(). With lv() a word writes
// only the observations whose rounded lv() value equals its code in row 1
// of oth(). The if condition is not applied here.
#include <cmath>
#include <string>
#include <vector>

#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/estimation/multilevel/gllamm.h"
#include "kernel/estimation/multilevel/gllamm_internal.h"
#include "kernel/expr/vm/expr_storage.h"
#include "kernel/expr/mathfn/dist_normal.h"
#include "kernel/interp/core/interp_break.h"
#include "kernel/output/text/disp.h"

namespace {

// Turns the linear predictor xb + zu into a mean, one pass over the observations for each word of
// the link list. gllamm_link parses the words and pairs each with its code, run_word picks the
// matching template instance, and link_word runs link_block either serially or over one block per
// thread. The passes write the same mean variable in word order, so without lv() a later word
// overwrites an earlier one. Break ends the work between words or inside a pass, and means already
// written stay.
enum class link_kind { logit, probit, sprobit, log, recip, cll, ll, ident };

bool link_of_word(const std::string &w, link_kind *k)
{
    // The position in this table is cast straight to link_kind, so the words must keep the order
    // of the enum and the loop bound must match their number. On false, *k is left unset.
    static const char *const words[] = {"logit", "probit", "sprobit", "log", "recip", "cll", "ll", "ident"};
    for (int i = 0; i < 8; ++i)
        if (w == words[i]) {
            *k = static_cast<link_kind>(i);
            return true;
        }
    return false;
}

// K is fixed at compile time, so the choice of link costs nothing per observation. The final else
// serves ident and would also catch a new enum value that has no branch of its own.
template <link_kind K>
inline double link_mean(double eta, double s)
{
    if constexpr (K == link_kind::logit) {
        const double t = gll_exp(-eta);
        // Without this test a missing t would give 1 / (1 + t), a tiny number that looks like a
        // valid probability. For eta = 0, t is 1 and the mean 0.5.
        return gll_missing(t) ? GLL_MISS : 1 / (1 + t);
    } else if constexpr (K == link_kind::probit) {
        return normal_cdf(eta);
    } else if constexpr (K == link_kind::sprobit) {
        return s == 0 ? GLL_MISS : normal_cdf(eta / s);
    } else if constexpr (K == link_kind::log) {
        return gll_exp(eta);
    } else if constexpr (K == link_kind::recip) {
        return eta == 0 ? GLL_MISS : 1 / eta;
    } else if constexpr (K == link_kind::cll) {
        const double v = gll_exp(-gll_exp(eta));
        // The missing value must be caught before the subtraction, which would turn it into a huge
        // negative number. The ll branch subtracts nothing and can return its value as it is. At
        // eta = 0 cll gives about 0.632 and ll about 0.368.
        return gll_missing(v) ? GLL_MISS : 1 - v;
    } else if constexpr (K == link_kind::ll) {
        return gll_exp(-gll_exp(eta));
    } else {
        return eta;
    }
}

struct link_job {
    const gllamm_fl_args *a;
    int32_t code;
};

// Observations lo .. hi - 1; thread 0 (poll true) polls at each one; every
// thread passes over the rest of its block once Break is set. Returns false
// when a serial pass stopped at a Break.
template <link_kind K>
bool link_block(const link_job &job, int64_t lo, int64_t hi, bool poll, bool serial)
{
    const gllamm_fl_args *a = job.a;
    const gll_col xb = gll_column(a->xb), zu = gll_column(a->zu), mean = gll_column(a->mean);
    // The column stays empty when lv() is absent; the test in the loop checks lv_given first and
    // so never reads it.
    const gll_col lv = a->lv_given ? gll_column(a->lv) : gll_col{};
    const gll_col st = K == link_kind::sprobit ? gll_column(a->st) : gll_col{};
    // The counter and the cursor are local, so each thread has its own.
    int32_t counter = 0;
    gll_cursor cur;
    for (int64_t j = lo; j < hi; ++j) {
        if (serial) {
            if (interp_poll_break(gll_poll_rate())) return false;
        } else {
            if (poll) win_poll_counter(&counter, gll_poll_rate());
            if (gll_break()) continue;
        }
        char *rec = cur.rec(j);
        // An observation whose lv() matches no word's code keeps whatever the mean variable held
        // before. With codes 1 and 2 for logit and probit, a value of 2 is skipped in the first
        // pass and written in the second.
        if (a->lv_given && sf_round_to_int(gll_get(rec, lv)) != job.code) continue;
        const double eta = gll_get(rec, xb) + gll_get(rec, zu);
        const double s = K == link_kind::sprobit ? gll_get(rec, st) : 0;
        gll_put(rec, mean, link_mean<K>(eta, s));
    }
    return true;
}

template <link_kind K>
void link_word(const link_job &job, const gllamm_plan *p, int64_t first, int64_t last)
{
    if (!p->parallel) {
        // link_block takes a half-open range, hence last + 1. Its result is dropped because
        // gllamm_link looks at the Break flag itself.
        link_block<K>(job, first, last + 1, false, true);
        return;
    }
    gllamm_team(p->threads, [&](int32_t t) {
        int64_t lo, hi;
        gllamm_block(p, first, last, t, &lo, &hi);
        if (lo < hi) link_block<K>(job, lo, hi, t == 0, false);
    });
}

// Maps the run-time link to its template instance. A new link needs a case here, a word in
// link_of_word and a branch in link_mean.
void run_word(link_kind k, const link_job &job, const gllamm_plan *p, int64_t first, int64_t last)
{
    switch (k) {
    case link_kind::logit: link_word<link_kind::logit>(job, p, first, last); break;
    case link_kind::probit: link_word<link_kind::probit>(job, p, first, last); break;
    case link_kind::sprobit: link_word<link_kind::sprobit>(job, p, first, last); break;
    case link_kind::log: link_word<link_kind::log>(job, p, first, last); break;
    case link_kind::recip: link_word<link_kind::recip>(job, p, first, last); break;
    case link_kind::cll: link_word<link_kind::cll>(job, p, first, last); break;
    case link_kind::ll: link_word<link_kind::ll>(job, p, first, last); break;
    case link_kind::ident: link_word<link_kind::ident>(job, p, first, last); break;
    }
}

}  // namespace

int gllamm_link(const gllamm_fl_args *a)
{
    const int64_t first = syntax_global.first, last = syntax_global.last;
    // One plan, sized by the length of the in range, serves all the words.
    gllamm_plan_scope plan(last - first + 1);
    const std::vector<std::string> words = gllamm_words(a->link);
    for (size_t i = 0; i < words.size(); ++i) {
        link_kind k;
        // Words are checked as they are reached, so an invalid second word gives 198 after the
        // first has already written its means.
        if (!link_of_word(words[i], &k)) {
            gllamm_plan_end(&plan.p);
            interp.output_level = 3;
            disp_text("invalid link\n");
            return 198;
        }
        // Word i, counted from 0, takes its code from column i + 1 of row 1. The 0 used without
        // oth() has an effect only when lv() is given.
        link_job job{a, a->oth_given ? gllamm_mat_int(&a->oth, 1, static_cast<int64_t>(i) + 1) : 0};
        run_word(k, job, &plan.p, first, last);
        if (!plan.p.parallel && interp.break_flag) return interp.break_flag;
        if (interp_poll_break(gll_poll_rate())) break;
    }
    return interp.break_flag;
}
