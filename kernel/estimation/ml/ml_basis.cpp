// The centred basis of a fit's parameters; see ml_basis.h.
#include "kernel/estimation/ml/ml_basis.h"

#include <cmath>
#include <new>

#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_break.h"
#include "kernel/interp/parse/esample.h"
#include "kernel/interp/parse/syn_columns.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/expr/vm/expr_vm.h"

void mlk_basis::to_raw(const double *c, double *b, int32_t k) const
{
    for (int32_t i = 0; i < k; ++i) b[i] = c[i];
    for (const term &t : terms) b[t.to] += t.by * c[t.from];
}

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
    for (const term &t : terms)
        for (int32_t i = 0; i < k; ++i) V[i * stride + t.to] += t.by * V[i * stride + t.from];
}

int mlk_sample_means(int32_t kx, std::vector<double> *means)
{
    const syntax_ctx *sc = &syntax_global;
    try {
        means->assign(static_cast<size_t>(kx > 0 ? kx : 0), 0.0);
    } catch (const std::bad_alloc &) {
        return err_report(909);
    }
    if (kx <= 0) return 0;
    std::vector<double> sum, comp;
    try {
        sum.assign(static_cast<size_t>(kx), 0.0);
        comp.assign(static_cast<size_t>(kx), 0.0);
    } catch (const std::bad_alloc &) {
        return err_report(909);
    }
    int64_t n = 0;
    const int marker = touse.touse_outcome_var;
    for (int64_t obs = sc->first; obs <= sc->last; ++obs) {
        if (int rc = interp_poll_break()) return rc;
        if (!(expr_cell_number(marker, obs) > 0)) continue;
        ++n;
        for (int32_t j = 0; j < kx; ++j) {
            // Neumaier's sum: the mean of values far from zero keeps its digits.
            const double x = syn_value_ts(sc, j + 1, obs);
            double &s = sum[static_cast<size_t>(j)];
            const double t = s + x;
            comp[static_cast<size_t>(j)] += std::fabs(s) >= std::fabs(x) ? (s - t) + x : (x - t) + s;
            s = t;
        }
    }
    for (int32_t j = 0; j < kx && n > 0; ++j) {
        const double m = (sum[static_cast<size_t>(j)] + comp[static_cast<size_t>(j)]) / static_cast<double>(n);
        (*means)[static_cast<size_t>(j)] = std::isfinite(m) && std::fabs(m) < 0x1p1000 ? m : 0.0;
    }
    return 0;
}

int mlk_basis_constant(mlk_basis *basis, const std::vector<double> &means, int32_t kx, bool has_cons)
{
    basis->means.clear();
    basis->terms.clear();
    if (!has_cons || kx <= 0) return 0;
    try {
        basis->means = means;
        for (int32_t j = 0; j < kx; ++j)
            if (means[static_cast<size_t>(j)] != 0.0) basis->terms.push_back({kx, j, -means[static_cast<size_t>(j)]});
    } catch (const std::bad_alloc &) {
        return err_report(909);
    }
    return 0;
}
