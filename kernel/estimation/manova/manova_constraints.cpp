// Constraint matrices of the multivariate tests.
#include "kernel/estimation/manova/manova_constraints.h"

#include <cstring>

#include "kernel/estimation/anova/anova10_hyp.h"
#include "kernel/estimation/manova/manova10_model.h"

#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// The non-zero rows of the estimable-function matrix `basis` as the
// constraints `out`, but for the constant's own row (the only one with an
// entry in its column cons_col; -1 none). With the responses about their
// means that row's estimate and its variance are those of the constant,
// whose part of the test is 0 but is formed as the difference of terms
// of a covariate's level squared: kept, a covariate near 1e4 cost Wilks'
// lambda nine digits.
int overall_constraints_as(const char *basis, const char *out, double *work, int32_t ms, int32_t *rows,
                           int32_t cons_col)
{
    if (void *old = nobj_find_payload(out, MAT_CLASS_EST)) nobj_free(old);
    matrix_handle hH;
    mat_lookup(basis, &hH);
    const int32_t r = hH.rows, c = hH.cols;
    if (r > ms || c > ms || mat_copy_out(basis, work, ms)) return err_report(908);
    int32_t n = 0;
    for (int32_t i = 0; i < r; ++i) {
        const double *row = work + (int64_t)i * ms;
        bool nonzero = false;
        for (int32_t j = 0; j < c && !nonzero; ++j) nonzero = row[j] != 0.0;
        if (cons_col >= 0 && cons_col < c && row[cons_col] != 0.0) nonzero = false;
        win_poll_n(100, c);
        if (interp.break_flag) return interp.break_flag;
        if (nonzero) rows[n++] = i;
    }
    for (int32_t i = 0; i < n; ++i)
        if (rows[i] != i) std::memmove(work + (int64_t)i * ms, work + (int64_t)rows[i] * ms, (size_t)c * sizeof(double));
    // A failed store leaves no constraints: the hypothesis build then finds nothing
    // to test and the caller reports the failure.
    if (n > 0) mat_store(out, MAT_SPARSE, work, ms, 0, n - 1, 0, c - 1);
    return interp_poll_break(100);
}

}  // namespace

int manova_overall_constraints(double *work, int32_t ms, int32_t *rows, bool constant)
{
    matrix_handle h;
    mat_lookup("H", &h);
    return overall_constraints_as("H", "L", work, ms, rows, constant && h.payload ? h.cols - 1 : -1);
}

int manova10_overall_constraints(double *work, int32_t ms, int32_t *rows, bool constant)
{
    return overall_constraints_as("mL", "mH", work, ms, rows, constant ? 0 : -1);
}

int manova10_term_constraints(const manova10_model *m, const anova_terms *list, int32_t *n, int32_t *cols,
                              double *work)
{
    // The record's columns count as the version-10 anova ones (constant
    // first), so the anova builder serves under the manova names.
    return anova10_term_test_matrices_as(&m->am, list, "mL", "mH", n, cols, work);
}
