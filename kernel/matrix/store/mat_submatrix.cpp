// Subscripts and submatrices.
#include "kernel/matrix/store/mat_submatrix.h"

#include <cmath>
#include <cstring>
#include <string>

#include "kernel/data/store/dsa_types.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/matrix/ops/mat_ops.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/stripe/ms_build.h"
#include "kernel/matrix/stripe/ms_find.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/matrix/stripe/ms_parse.h"

namespace {

// Half up, clamped to the 32-bit range.
int32_t int_argument(double x)
{
    const double r = std::floor(x + 0.5);
    // The negated test also catches NaN, which becomes INT32_MIN and so fails the bounds check in
    // mat_submatrix with 503.
    if (!(r > -2147483648.0)) return INT32_MIN;
    if (r > 2147483647.0) return INT32_MAX;
    return static_cast<int32_t>(r);
}

}  // namespace

int mat_stripe_index(double *first, double *last, const char *matrix, int which, const char *text)
{
    // The first character of the reference is the class letter and picks the stripe kinds; the
    // name starts at the second.
    const mat_kinds k = mat_kinds_of(matrix[0]);
    const ms_stripe *ms = ms_find_stripe(matrix + 1, which == 1 ? k.rows : k.cols);
    if (!ms) return err_report(503);
    ms_eldesc *desc = ms_desc_new();
    if (!desc) return err_report(950);
    int f = 0, e = 0;
    int rc = ms_eq_lookup_text(ms, text, 0, &f, &e, desc);
    ms_desc_free(desc);
    if (rc) return rc;
    const int one = f + 1;
    // The lookup gives a 0-based first position and an exclusive end, which equals the 1-based
    // last index: f = 2, e = 5 names elements 3 to 5. A negative end means a single element, so
    // last equals first.
    const int end = e < 0 ? one : e;
    if (!last) {
        if (one != end) return err_report(198);
        *first = one;
        return 0;
    }
    *first = one;
    *last = end;
    return 0;
}

int mat_subscript_bounds(const char *dst, const char *src, double r1, double r2, double c1, double c2)
{
    int32_t b[4];
    // Starts sit at 0 and 1 and ends at 2 and 3, so given[k + 2] is the end that belongs to start
    // k.
    const double given[4] = {r1, c1, r2, c2};
    for (int k = 2; k < 4; ++k) b[k] = double_is_missing(given[k]) ? MAT_TO_END : int_argument(given[k]);
    for (int k = 0; k < 2; ++k) {
        if (double_is_missing(given[k])) {
            // A missing start is accepted only together with a missing end and then means the
            // whole range: (., .) gives 1 to the end, (2, .) gives 2 to the end, and (., 3) is
            // refused.
            if (!double_is_missing(given[k + 2])) return err_report(503);
            b[k] = 1;
        } else {
            b[k] = int_argument(given[k]);
        }
    }
    const int64_t ms = ksettings.matsize;
    double *buffer = static_cast<double *>(mem_alloc(static_cast<size_t>(ms * ms) * sizeof(double)));
    if (!buffer) return err_report(909);
    int rc = mat_submatrix(dst, src, b[0], b[1], b[2], b[3], buffer);
    mem_free(buffer);
    return rc;
}

int mat_submatrix(const char *dst, const char *src, int32_t first_row, int32_t first_col, int32_t last_row,
                  int32_t last_col, double *buffer)
{
    const mat_kinds sk = mat_kinds_of(src[0]), dk = mat_kinds_of(dst[0]);
    const std::string sname = src + 1, dname = dst + 1;
    matst.matrix_class = sk.matrix;
    matrix_handle h;
    if (!mat_lookup(sname.c_str(), &h) || h.rows == 0 || h.cols == 0) return mat_not_found(sname.c_str());
    if (first_row == MAT_TO_END) first_row = h.rows;
    if (last_row == MAT_TO_END) last_row = h.rows;
    if (first_col == MAT_TO_END) first_col = h.cols;
    if (last_col == MAT_TO_END) last_col = h.cols;
    if (first_row < 1 || last_row > h.rows || last_row < first_row || first_col < 1 || last_col > h.cols ||
        last_col < first_col)
        return err_report(503);
    const int32_t nr = last_row - first_row + 1, nc = last_col - first_col + 1;
    const int64_t ms = ksettings.matsize;
    if (nr > ms || nc > ms) return err_report(908);
    // The block is read out in full before the target is touched, since the target may be the
    // source itself. Buffer rows are matsize apart, whatever the width of the block.
    for (int32_t i = 0; i < nr; ++i)
        for (int32_t j = 0; j < nc; ++j) buffer[i * ms + j] = mat_el(&h, first_row - 1 + i, first_col - 1 + j);
    const bool same = std::strcmp(dst, src) == 0;
    // When target and source are the same matrix its stripes must survive until the loop below has
    // read the names from them, so nothing is dropped here.
    if (!same) {
        // The old target goes with its names and with a scalar of its name
        // in its class: a name holds a matrix or a scalar, never both. Its
        // kinds may be the source's when only the names differ.
        matst.matrix_class = dk.matrix;
        mat_drop_with_stripes(dname.c_str(), dk.matrix);
    }
    matst.matrix_class = dk.matrix;
    if (!mat_store(dname.c_str(), MAT_FULL, buffer, ms, 0, nr - 1, 0, nc - 1)) {
        mat_drop_with_stripes(dname.c_str(), dk.matrix);
        return 950;
    }
    struct part {
        int dkind, skind, first, last;
    } parts[2] = {{dk.rows, sk.rows, first_row, last_row}, {dk.cols, sk.cols, first_col, last_col}};
    for (const part &p : parts) {
        // Each new stripe is built under the scratch name and takes the target's name only after
        // its old stripe is dropped, so a block can be cut out of a matrix in place.
        ms_drop(MAT_SCRATCH_NAME, p.dkind, 0);
        ms_stripe *scratch = ms_create(MAT_SCRATCH_NAME, p.dkind, p.last - p.first + 1);
        if (!scratch) {
            mat_drop_with_stripes(dname.c_str(), dk.matrix);
            return 950;
        }
        const ms_stripe *from = ms_find_stripe(sname.c_str(), p.skind);
        // The 1-based inclusive bounds become a 0-based half-open range: 3 to 5 is passed as 2, 5
        // and copies three elements. A missing source stripe or a Break also comes back nonzero,
        // and the target is then dropped.
        int rc = ms_copy_range(scratch, from, p.first - 1, p.last, 0);
        if (rc) {
            ms_drop(MAT_SCRATCH_NAME, p.dkind, 0);
            mat_drop_with_stripes(dname.c_str(), dk.matrix);
            return rc;
        }
        ms_drop(dname.c_str(), p.dkind, 0);
        if (int r2 = ms_rename(scratch, dname.c_str())) return r2;
    }
    return interp.break_flag;
}
