// Estimation matrices and constraint matrices: see the header.
#include "kernel/matrix/eresults/emat.h"

#include <cstring>
#include <string>
#include <vector>

#include "kernel/matrix/eresults/eclass_check.h"
#include "kernel/data/store/est_state.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/expr/compile/compiled_expr.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/matrix/store/mat_labels.h"
#include "kernel/matrix/ops/mat_ops.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/cmds/matrix_cmd.h"
#include "kernel/interp/parse/numlist.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/matrix/stripe/ms_build.h"
#include "kernel/matrix/stripe/ms_find.h"
#include "kernel/matrix/stripe/ms_object.h"

namespace {

const char *mat1() { return MAT_SCRATCH1; }

// Looked up afresh at each call and null when there is no such stripe, so callers test the result
// before use.
const ms_stripe *colnames_stripe() { return ms_find_stripe("colnames", MAT_EST_STRIPE_KIND); }

// "<mat1>" from the block of work in the global class.
int store_mat1(uint32_t storage, const double *work, int32_t rows, int32_t cols)
{
    // The class setting is shared state. emat_materialise sets it to the estimation class for its
    // lookups, and it is global from here on, so the source matrix must be read before this call.
    matst.matrix_class = MAT_CLASS_GLOBAL;
    mat_drop_global(mat1());
    // The bounds are inclusive, and element (i, j) is read from work[i * matsize + j].
    if (!mat_store(mat1(), storage, work, ksettings.matsize, 0, rows - 1, 0, cols - 1)) return 950;
    return 0;
}

// A stripe of "<mat1>" (which 0 rows, 1 columns) holding the first n
// elements of "colnames" with their equations.
int stripe_from_colnames(int which, int32_t n)
{
    ms_stripe *s = ms_create_for_matrix(mat1(), MAT_CLASS_GLOBAL, which, n);
    if (!s) return 950;
    const ms_stripe *cn = colnames_stripe();
    if (!cn) return 950;
    return ms_copy_range(s, cn, 0, n, 0);
}

}  // namespace

// Takes the sixth double of the "regress" object, after checking that the object holds at least
// six. On false, out is left untouched.
bool reg_residual_variance(double *out)
{
    int32_t attr = 0;
    const void *p = nobj_find("regress", MAT_CLASS_EST, &attr);
    if (!p) return false;
    const nobj_rec *r = nobj_record(const_cast<void *>(p));
    if (r->length < 6 * sizeof(double)) return false;
    std::memcpy(out, static_cast<const char *>(p) + 5 * sizeof(double), sizeof(double));
    return true;
}

bool reg_residual_df(int64_t *out)
{
    const void *p = nobj_find("regress", MAT_CLASS_EST, nullptr);
    if (!p) return false;
    const nobj_rec *r = nobj_record(const_cast<void *>(p));
    // The degrees of freedom are a 64-bit integer behind 14 doubles, at byte 112, so the object
    // must be at least 120 bytes long.
    constexpr size_t OFFSET = 14 * sizeof(double);
    if (r->length < OFFSET + sizeof(int64_t)) return false;
    std::memcpy(out, static_cast<const char *>(p) + OFFSET, sizeof(int64_t));
    return true;
}

// Names the rows, the columns or both of the scratch matrix from the first n elements of
// "colnames". Without that stripe, default names go on both sides whatever was asked for; in state
// 25 the default is not used, and a requested stripe then ends in 950.
int emat_stripes(bool rows, bool cols, int32_t n)
{
    if (!colnames_stripe() && est.est_state != 25) return ms_set_default_both(mat1(), MAT_CLASS_GLOBAL);
    if (cols)
        if (int rc = stripe_from_colnames(1, n)) return rc;
    if (rows)
        if (int rc = stripe_from_colnames(0, n)) return rc;
    return 0;
}

// Names a constraint matrix already stored as the scratch matrix: rows are numbered from the stem
// "r", columns take "colnames" plus a final "_r". Three coefficient names thus give four column
// elements.
int cns_apply_colnames()
{
    const ms_stripe *cn = colnames_stripe();
    if (!cn && est.est_state != 25) return ms_set_default_both(mat1(), MAT_CLASS_GLOBAL);
    matst.matrix_class = MAT_CLASS_GLOBAL;
    matrix_handle h;
    mat_lookup(mat1(), &h);
    ms_stripe *rs = ms_create_for_matrix(mat1(), MAT_CLASS_GLOBAL, 0, h.rows);
    if (!rs) return 950;
    if (int rc = ms_fill_numbered(rs, "r")) return rc;
    const int32_t c = cn ? cn->nel : 0;
    ms_stripe *cs = ms_create_for_matrix(mat1(), MAT_CLASS_GLOBAL, 1, c + 1);
    if (!cs) return 950;
    if (cn)
        if (int rc = ms_copy_range(cs, cn, 0, c, 0)) return rc;
    // The last column gets an equation only when the coefficient names have them, so the stripe
    // does not mix elements with and without equations.
    const bool eqs = cn && ms_has_equations(cn);
    if (ms_append(cs, eqs ? "_Cns" : nullptr, 0, "", "_r")) return 950;
    return 0;
}

// Copies an estimation matrix into work, then stores it as the global scratch matrix with its
// stripes. work needs room for matsize x matsize doubles. VCE, _b and Cns have their own naming
// rules; other names take the path at the end. Returns 301 without usable results, 908 when the
// matrix exceeds matsize, and passes on codes from storing and naming.
int emat_materialise(const char *name, double *work)
{
    matst.matrix_class = MAT_CLASS_EST;
    if (est.est_state == 0) return err_report(301);
    const int eclass = _check_eclass();
    const int32_t ms = ksettings.matsize;
    matrix_handle h;
    if (std::strcmp(name, "VCE") == 0) {
        mat_lookup(name, &h);
        if (h.rows > ms || h.cols > ms) return err_report(908);
        if (!h.payload || mat_copy_out(name, work, ms)) return err_report(301);
        const int32_t k = h.rows;
        // For these classes the stored matrix is multiplied by the residual variance: an entry of
        // 0.5 with s2 = 4 becomes 2. Without that variance the request fails with 301.
        if (eclass == 1 || eclass == 2 || eclass == 10) {
            double s2;
            if (!reg_residual_variance(&s2)) return err_report(301);
            for (int32_t i = 0; i < k; ++i)
                for (int32_t j = 0; j < k; ++j) work[i * ms + j] *= s2;
        }
        if (int rc = store_mat1(MAT_SYMMETRIC, work, k, k)) return rc;
        return emat_stripes(true, true, k);
    }
    if (std::strcmp(name, "_b") == 0) {
        mat_lookup(name, &h);
        if (h.rows > ms || h.cols > ms) return err_report(908);
        if (!h.payload) return err_report(301);
        int32_t rows = h.rows, cols = h.cols;
        // Class 4 coefficients are flattened from version 600 on: a 3 x 4 matrix becomes one row
        // of 12. Its length needs a second size check, since 3 and 4 fit a matsize of 10 but 12
        // does not.
        const bool one_row = eclass == 4 && interp.version >= 600;
        if (one_row) {
            if (mat_copy_full(name, work)) return err_report(301);
            cols = h.rows * h.cols;
            rows = 1;
            // The copy is contiguous: one row of rows x columns values.
            if (cols > ms) return err_report(908);
        } else if (mat_copy_out(name, work, ms)) {
            return err_report(301);
        }
        if (int rc = store_mat1(MAT_FULL, work, rows, cols)) return rc;
        if (int rc = emat_stripes(false, true, cols)) return rc;
        // Older versions keep the matrix shape, and the equations copied from "colnames" are
        // removed from the columns.
        if (eclass == 4 && interp.version < 600)
            if (ms_stripe *cs = ms_find_stripe(mat1(), 11)) ms_clear_equations(cs);
        // emat_stripes was asked for columns only, because the rows here are numbered from the
        // stem "y" instead of named after coefficients.
        ms_stripe *rs = ms_create_for_matrix(mat1(), MAT_CLASS_GLOBAL, 0, rows);
        if (!rs) return 950;
        return ms_fill_numbered(rs, "y");
    }
    // Below version 1100 this name falls through to the general path, which gives default names
    // instead of those from cns_apply_colnames.
    if (std::strcmp(name, "Cns") == 0 && interp.version >= 1100) {
        mat_lookup(name, &h);
        if (h.rows > ms || h.cols > ms) return err_report(908);
        if (!h.payload) {
            err_print("matrix ");
            return err_not_found("e(Cns)");
        }
        if (mat_copy_out(name, work, ms)) return err_report(301);
        if (int rc = store_mat1(MAT_FULL, work, h.rows, h.cols)) return rc;
        return cns_apply_colnames();
    }
    if (!mat_lookup(name, &h)) {
        err_print("matrix ");
        return err_not_found(name);
    }
    // Checked before the copy because work has only matsize places per row and matsize rows.
    if (h.rows > ms || h.cols > ms) return err_report(908);
    if (mat_copy_out(name, work, ms)) return err_report(301);
    if (int rc = store_mat1(MAT_FULL, work, h.rows, h.cols)) return rc;
    return ms_set_default_both(mat1(), MAT_CLASS_GLOBAL);
}
