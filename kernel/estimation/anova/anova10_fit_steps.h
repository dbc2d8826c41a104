// Steps of the version-10 fits that _anova10 and _manova10 share: the
// term-language token reader, cell reads, the Break poll, the e(sample)
// marks, the design column of an observation in one term, the mean weight
// and the walk over the sample.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/estimation/anova/anova10_model.h"
#include "kernel/estimation/anova/anova_model.h"
#include "kernel/matrix/xpx/xpx_accum.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/data/store/varname.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/core/break_poll.h"

namespace anova10_steps {

// The separators of the term language; "~" is not one, so that a name may
// be a "~" pattern.
constexpr char SEPS[] = " \\\"'`:;,<>/?!@|#$%^&*()-+=[]{}";

inline parse_ctx *tok() { return &interp.parse; }

// The words that end a term list.
inline bool list_end(const std::string &t)
{
    return t.empty() || t == "[" || t == "with" || t == "using" || t == "if" || t == "in" || t == "%" || t == "=" ||
           t == ",";
}

// The next word of the line; *before the position it starts at.
inline std::string next(char **before)
{
    *before = tok()->position;
    const char *t = tok_next(tok(), SEPS);
    return t ? t : "";
}

inline double cell(int v, int64_t obs)
{
    const dsa_store *s = dsa_sys.cur;
    return dsa_cell_number(s->typ[v - 1], dsa_cell_at(s, v, (uint64_t)obs));
}

inline bool broke()
{
    return interp_poll_break(winpoll.pollrate[0]) != 0;
}

inline void mark_sample(int esv, int64_t obs, bool on)
{
    dsa_store *ds = dsa_sys.cur;
    switch (ds->typ[esv - 1]) {
    case ST_BYTE: dsa_store_val(ds, esv, (uint64_t)obs, (int8_t)on); break;
    case ST_INT: dsa_store_val(ds, esv, (uint64_t)obs, (int16_t)on); break;
    case ST_LONG: dsa_store_val(ds, esv, (uint64_t)obs, (int32_t)on); break;
    case ST_FLOAT: dsa_store_val(ds, esv, (uint64_t)obs, on ? 1.0f : 0.0f); break;
    case ST_DOUBLE: dsa_store_val(ds, esv, (uint64_t)obs, on ? 1.0 : 0.0); break;
    default: break;
    }
}

// The design column of observation i in term t of m: the cell of its
// level codes (continuous variables give the missing code and multiply
// *cont), made by add(vals) when the term has no such cell yet (*added
// then set). add returns the new column or minus a code.
template <class Add>
int32_t obs_cell(const anova10_model *m, int32_t t, int64_t i, double *cont, bool *added, Add add)
{
    const int nv = anova10_term_nv(m, t);
    float vals[ANOVA_MAX_VARS];
    const float fmiss = anova_missing_f32();
    double x = 1;
    for (int j = 0; j < nv; ++j) {
        const int32_t pos = anova10_term_pos(m, t, j);
        const double v = cell(m->vars[(size_t)pos], i);
        if (m->kinds[(size_t)pos] == 1) {
            vals[j] = fmiss;
            x *= v;
        } else {
            vals[j] = (float)v;
        }
    }
    *cont = x;
    *added = false;
    const int32_t nc = anova10_term_ncells(m, t);
    for (int32_t c = 0; c < nc; ++c) {
        bool same = true;
        for (int j = 0; j < nv && same; ++j) same = anova10_cell_value(m, t, c, j) == vals[j];
        if (same) return anova10_cell_col(m, t, c);
    }
    *added = true;
    return add(vals);
}

// The mean weight of the observations first..last that usable(i, &wt)
// takes, their sum of weights shown: 0, 1 on Break, 2000 when the weights
// sum to zero.
template <class Usable>
int mean_weight(int64_t first, int64_t last, Usable usable, double *mean_w)
{
    double total = 0, count = 0, wt;
    for (int64_t i = first; i <= last; ++i) {
        if (broke()) return 1;
        if (usable(i, &wt)) {
            total += wt;
            count += 1;
        }
    }
    print_sum_of_wgt(total);
    if (total == 0) return 2000;
    *mean_w = total / count;
    return 0;
}

// The walk of a fit over the sample of a's terms: e(sample) off outside
// first..last and for the observations that usable(i, &wt) refuses; for
// the others on, and row(i, wt, cols, prods) with the design column and
// the product of continuous values of the observation in each term, in
// walk order. A level combination a term has no cell for yet is added by
// add(t, vals) (the new column, or minus a code), then fresh(col) makes
// room for it (0 or a code). 0, 1 on Break, or the code.
template <class Usable, class Add, class Fresh, class Row>
int walk_sample(const anova10_model *a, int64_t first, int64_t last, int64_t nobs, Usable usable, Add add,
                Fresh fresh, Row row)
{
    const int esv = varname_find_last_e();
    if (esv <= 0) return err_report(301);
    for (int64_t i = 1; i < first; ++i) mark_sample(esv, i, false);
    for (int64_t i = last + 1; i <= nobs; ++i) mark_sample(esv, i, false);
    std::vector<int32_t> offs, cols((size_t)a->nterms);
    std::vector<double> prods((size_t)a->nterms);
    auto terms = [&]() {
        offs.clear();
        for (int32_t t = anova10_model_term_next(a, -1); t >= 0; t = anova10_model_term_next(a, t)) offs.push_back(t);
    };
    terms();
    double wt;
    for (int64_t i = first; i <= last; ++i) {
        if (broke()) return 1;
        if (!usable(i, &wt)) {
            mark_sample(esv, i, false);
            continue;
        }
        mark_sample(esv, i, true);
        for (size_t k = 0; k < offs.size(); ++k) {
            const int32_t t = offs[k];
            double x = 1;
            bool added = false;
            const int32_t col = obs_cell(a, t, i, &x, &added, [&](const float *vals) { return add(t, vals); });
            if (col < 0) return -col;
            if (added) {
                if (int rc = fresh(col)) return rc;
                // A cell lengthens its term's record: the later terms move.
                terms();
            }
            cols[k] = col;
            prods[k] = x;
        }
        row(i, wt, offs.size(), cols.data(), prods.data());
    }
    return 0;
}

// Whether a model variable enters as continuous: only then can raw cross
// products lose digits to cancellation.
inline bool has_continuous(const anova10_model *a)
{
    for (int32_t k = 0; k < a->nvars; ++k)
        if (a->kinds[(size_t)k] == 1) return true;
    return false;
}

// The second data pass of a fit with a constant: C (n x n, n = p + 1 +
// ncols, the constant at p and design column col at col + p - 1) about
// the column means m_c = (p, c) / (p, p) of the cross products w already
// formed and numbered.
// With u = v - m for the cells an observation falls in, the sum over all
// observations of t (v_c - m_c)(v_d - m_d) is taken apart by where the
// observation lies: in both cells (P), in one only (Q - R), in neither
// (N - N_c - N_d + N_cd), so that each of these sums adds deviations.
// The responses' rows hold their cross products with the centred design
// columns, response(i, r) being response r at observation i as the first
// pass took it (less its mean): sum t y (v_c - m_c) is the sum over the
// cell's observations of t y u less m_c times the sum of t y outside the
// cell; column p holds the sum of t y. Formed from the raw sums, a
// covariate near 1e7 cost the coefficients, and a term's sum of squares
// with them, a few digits.
template <class Work, class Usable, class Weights, class Response>
int centred_pass(const anova10_model *m, int p, Work *w, int64_t first, int64_t last, int64_t nobs, Usable usable,
                 Weights weights, Response response, std::vector<double> *out)
{
    const int64_t n = p + 1 + m->ncols;
    const double N = w->at(p, p);
    std::vector<double> mean, Q, Nc, P, R, Nn, u, Y, Yin, yv;
    try {
        Y.assign((size_t)p, 0.0);
        Yin.assign((size_t)(p * n), 0.0);
        yv.assign((size_t)p, 0.0);
        mean.assign((size_t)n, 0.0);
        Q.assign((size_t)n, 0.0);
        Nc.assign((size_t)n, 0.0);
        P.assign((size_t)(n * n), 0.0);
        R.assign((size_t)(n * n), 0.0);
        Nn.assign((size_t)(n * n), 0.0);
        u.reserve((size_t)m->nterms);
        out->assign((size_t)(n * n), 0.0);
    } catch (...) {
        return err_report(909);
    }
    for (int64_t c = p + 1; c < n; ++c) mean[(size_t)c] = w->at(p, c) / N;
    double Nt = 0;
    auto add = [](int32_t, const float *) { return -909; };
    auto fresh = [](int32_t) { return 909; };
    auto row = [&](int64_t i, double wt, size_t nt, const int32_t *cols, const double *prod) {
        double t, s;
        weights(wt, &t, &s);
        Nt += t;
        u.resize(nt);
        for (size_t j = 0; j < nt; ++j) u[j] = prod[j] - mean[(size_t)(cols[j] + p - 1)];
        for (int r = 0; r < p; ++r) {
            yv[(size_t)r] = t * response(i, r);
            Y[(size_t)r] += yv[(size_t)r];
        }
        for (size_t j = 0; j < nt; ++j) {
            const int64_t cj = cols[j] + p - 1;
            Q[(size_t)cj] += t * u[j];
            Nc[(size_t)cj] += t;
            for (int r = 0; r < p; ++r) {
                P[(size_t)(r * n + cj)] += yv[(size_t)r] * u[j];
                Yin[(size_t)(r * n + cj)] += yv[(size_t)r];
            }
            for (size_t k = 0; k < nt; ++k) {
                const int64_t ck = cols[k] + p - 1;
                P[(size_t)(cj * n + ck)] += t * u[j] * u[k];
                R[(size_t)(cj * n + ck)] += t * u[j];
                Nn[(size_t)(cj * n + ck)] += t;
            }
        }
    };
    if (int rc = walk_sample(m, first, last, nobs, usable, add, fresh, row)) return rc;
    for (int64_t c = p + 1; c < n; ++c)
        for (int64_t d = p + 1; d < n; ++d) {
            const size_t cd = (size_t)(c * n + d), dc = (size_t)(d * n + c);
            (*out)[cd] = P[cd] - mean[(size_t)d] * (Q[(size_t)c] - R[cd]) - mean[(size_t)c] * (Q[(size_t)d] - R[dc]) +
                         mean[(size_t)c] * mean[(size_t)d] * (Nt - Nc[(size_t)c] - Nc[(size_t)d] + Nn[cd]);
        }
    for (int r = 0; r < p; ++r) {
        for (int64_t c = p + 1; c < n; ++c) {
            const size_t rc = (size_t)(r * n + c);
            (*out)[rc] = P[rc] - mean[(size_t)c] * (Y[(size_t)r] - Yin[rc]);
        }
        (*out)[(size_t)(r * n + p)] = Y[(size_t)r];
    }
    (*out)[(size_t)(p * n + p)] = N;
    return 0;
}

// New numbers from 2 for a's design columns, terms in rank order and the
// cells of a term in their order, written into the cells; the cross
// products w follow (p responses at 0 .. p - 1, the constant at p, design
// column c at c + p - 1). 0, or 909 for a column out of place.
template <class Work>
int renumber_columns(anova10_model *a, int p, Work *w)
{
    const int64_t n = p + 1 + a->ncols;
    std::vector<int64_t> newof((size_t)n);
    for (int64_t i = 0; i <= p; ++i) newof[(size_t)i] = i;
    int32_t next_col = 2;
    for (int32_t r = 0; r < a->nterms; ++r)
        for (int32_t t = anova10_model_term_next(a, -1); t >= 0; t = anova10_model_term_next(a, t)) {
            if (anova10_term_rank(a, t) != r) continue;
            for (int32_t c = 0; c < anova10_term_ncells(a, t); ++c) {
                const int64_t old = anova10_cell_col(a, t, c) + p - 1;
                if (old <= p || old >= n) return err_report(909);
                newof[(size_t)old] = next_col + p - 1;
                anova_wr32(&a->terms[(size_t)anova10_cell_offset(a, t, c)], next_col);
                ++next_col;
            }
        }
    std::vector<double> B;
    try {
        B.assign((size_t)(n * n), 0.0);
    } catch (...) {
        return err_report(909);
    }
    for (int64_t r = 0; r < n; ++r)
        for (int64_t c = 0; c < n; ++c) B[(size_t)(newof[(size_t)r] * n + newof[(size_t)c])] = w->at(r, c);
    for (int64_t r = 0; r < n; ++r)
        for (int64_t c = 0; c < n; ++c) w->at(r, c) = B[(size_t)(r * n + c)];
    return 0;
}

}  // namespace anova10_steps
