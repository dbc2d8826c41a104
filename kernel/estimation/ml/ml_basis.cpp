// The centred basis of a fit's parameters; see ml_basis.h.
#include "kernel/estimation/ml/ml_basis.h"

#include <cmath>
#include <new>

#include "kernel/estimation/results/est_centred.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_break.h"
#include "kernel/interp/parse/esample.h"
#include "kernel/interp/parse/syn_columns.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/dsa_store.h"

// Copies all k values first, then adds the terms, so one target can collect several of them. With
// a covariate mean of 10 the term is to 1, from 0, by -10, and c = (2, 25) gives b[1] = 25 - 10 *
// 2 = 5.
void mlk_basis::to_raw(const double *c, double *b, int32_t k) const
{
    for (int32_t i = 0; i < k; ++i) b[i] = c[i];
    for (const term &t : terms) b[t.to] += t.by * c[t.from];
}

// Undoes to_raw by subtracting the same terms. A source is never a target, so it has the same
// value in b and c and can be read from b: b = (2, 5) gives c[1] = 5 + 20 = 25.
void mlk_basis::to_basis(const double *b, double *c, int32_t k) const
{
    for (int32_t i = 0; i < k; ++i) c[i] = b[i];
    for (const term &t : terms) c[t.to] -= t.by * b[t.from];
}

void mlk_basis::cov_to_raw(double *V, int32_t k, int64_t stride) const
{
    if (terms.empty()) return;
    // Rows: W = A V; then columns: W A'. The sources are never targets, so
    // each pass reads only rows (columns) it does not write.
    for (const term &t : terms)
        for (int32_t j = 0; j < k; ++j) V[t.to * stride + j] += t.by * V[t.from * stride + j];
    // Has to run on the result of the row pass, which is how a target's variance gets its by * by
    // part: V = diag(4, 1) with by = -10 has V[1][0] = -40 after the rows and V[1][1] = 1 + 400 =
    // 401 after the columns.
    for (const term &t : terms)
        for (int32_t i = 0; i < k; ++i) V[i * stride + t.to] += t.by * V[i * stride + t.from];
}

int mlk_basis_centring(const mlk_basis &basis, const double *V, int32_t k, int64_t stride, const double *c,
                       est_centring *out)
{
    // The centring is begun before coefficients or terms are put into it; a null c skips the
    // coefficients.
    if (est_centring_begin(out, V, k, stride) || (c && est_centring_coef(out, c))) return 909;
    for (const mlk_basis::term &t : basis.terms) est_centring_term(out, t.to, t.from, t.by, 0.0);
    return 0;
}

int mlk_sample_means(int32_t kx, std::vector<double> *means)
{
    const syntax_ctx *sc = &syntax_global;
    try {
        // Zeros first: the early returns below then leave means from which mlk_basis_constant
        // makes no terms.
        means->assign(static_cast<size_t>(kx > 0 ? kx : 0), 0.0);
    } catch (const std::bad_alloc &) {
        return err_report(909);
    }
    if (kx <= 0) return 0;
    const dsa_store *s = dsa_sys.cur;
    const int marker = touse.touse_outcome_var;
    const int K = static_cast<int>(s->K);
    if (marker < 1 || marker > K) return 0;
    // Plain columns are read from the records by their offsets; a column
    // with a time-series operator through the context.
    std::vector<double> sum, comp;
    std::vector<uint32_t> off;
    std::vector<storage_type> typ;
    std::vector<uint8_t> plain;
    try {
        sum.assign(static_cast<size_t>(kx), 0.0);
        comp.assign(static_cast<size_t>(kx), 0.0);
        off.assign(static_cast<size_t>(kx), 0);
        typ.assign(static_cast<size_t>(kx), ST_DOUBLE);
        plain.assign(static_cast<size_t>(kx), 0);
    } catch (const std::bad_alloc &) {
        return err_report(909);
    }
    for (int32_t j = 0; j < kx; ++j) {
        // Covariate j sits at varlist[j + 1]. A position past the list gives 0, which fails the
        // range test below and leaves the column to syn_value_ts.
        const int v = j + 1 < sc->var_count ? sc->varlist[j + 1] : 0;
        const bool op = sc->var_refs && sc->tsop_count > 0 && sc->var_refs[j + 1].op;
        if (v >= 1 && v <= K && !op && !(sc->virtual_columns && sc->fvlist)) {
            plain[static_cast<size_t>(j)] = 1;
            off[static_cast<size_t>(j)] = s->off[v - 1];
            typ[static_cast<size_t>(j)] = s->typ[v - 1];
        }
    }
    const uint32_t m_off = s->off[marker - 1];
    const storage_type m_typ = s->typ[marker - 1];
    int64_t n = 0;
    for (int64_t obs = sc->first; obs <= sc->last; ++obs) {
        if ((obs & 4095) == 0)
            if (int rc = interp_poll_break()) return rc;
        const char *rec = dsa_record(s, static_cast<uint64_t>(obs));
        // The negated test also skips a marker that is NaN.
        if (!(dsa_cell_number(m_typ, rec + m_off) > 0)) continue;
        ++n;
        for (int32_t j = 0; j < kx; ++j) {
            const size_t jj = static_cast<size_t>(j);
            const double x = plain[jj] ? dsa_cell_number(typ[jj], rec + off[jj]) : syn_value_ts(sc, j + 1, obs);
            // Neumaier's sum: the mean of values far from zero keeps its digits.
            const double t = sum[jj] + x;
            // Collects the low digits that t lost, taken from the smaller operand: sum 1e16 and x
            // = 1 give t = 1e16 and put 1 into comp.
            comp[jj] += std::fabs(sum[jj]) >= std::fabs(x) ? (sum[jj] - t) + x : (x - t) + sum[jj];
            sum[jj] = t;
        }
    }
    // The loop polls only at multiples of 4096, so a short sample may not have polled at all.
    if (int rc = interp_poll_break()) return rc;
    // With no marked observation the means stay 0 and nothing is divided by n = 0. A mean of
    // 2^1000 or more in size is also replaced by 0, like one that is not finite.
    for (int32_t j = 0; j < kx && n > 0; ++j) {
        const double m = (sum[static_cast<size_t>(j)] + comp[static_cast<size_t>(j)]) / static_cast<double>(n);
        (*means)[static_cast<size_t>(j)] = std::isfinite(m) && std::fabs(m) < 0x1p1000 ? m : 0.0;
    }
    return 0;
}

int mlk_basis_constant(mlk_basis *basis, const std::vector<double> &means, int32_t kx, bool has_cons)
{
    // Cleared before the early return, so a reused basis without a constant is truly raw.
    basis->means.clear();
    basis->terms.clear();
    if (!has_cons || kx <= 0) return 0;
    try {
        basis->means = means;
        // A zero mean needs no term: means (3, 0) with kx = 2 give the single term to 2, from 0,
        // by -3.
        for (int32_t j = 0; j < kx; ++j)
            if (means[static_cast<size_t>(j)] != 0.0) basis->terms.push_back({kx, j, -means[static_cast<size_t>(j)]});
    } catch (const std::bad_alloc &) {
        return err_report(909);
    }
    return 0;
}
