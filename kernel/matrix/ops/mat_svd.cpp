// matrix svd: see the header. The kernel itself works on a column-major
// copy of U and on V's storage read as column-major; both are put back in
// row order before the results are published.
#include "kernel/matrix/ops/mat_svd.h"

#include <cstring>
#include <string>

#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/matrix/ops/mat_ops.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/matfn/mat_eigen.h"
#include "kernel/matrix/matfn/mat_kernels.h"
#include "kernel/matrix/matfn/svd_kernel.h"
#include "kernel/matrix/cmds/matrix_cmd.h"
#include "kernel/matrix/stripe/ms_build.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// A single row stripe "r1" for the 1 x n values.
int name_single_row(const char *name)
{
    ms_stripe *ms = ms_create_for_matrix(name, MAT_CLASS_GLOBAL, 0, 1);
    if (!ms) return 950;
    return ms_append(ms, nullptr, 0, "", "r1");
}

}  // namespace

int svd_copy_input(const char *A)
{
    matst.matrix_class = MAT_CLASS_GLOBAL;
    matrix_handle h;
    mat_lookup(A, &h);
    const int32_t m = h.rows, n = h.cols;
    matrix_handle u;
    if (!mat_create(&u, MAT_SCRATCH1, MAT_FULL, m, n)) return 950;
    // The store may have moved A while it made "<mat1>".
    mat_lookup(A, &h);
    for (int32_t i = 0; i < m; ++i)
        for (int32_t j = 0; j < n; ++j) u.data[static_cast<int64_t>(i) * n + j] = mat_el(&h, i, j);
    if (int rc = ms_copy_named(MAT_SCRATCH1, 10, A, 10, 1)) return rc;
    return ms_copy_named(MAT_SCRATCH1, 11, A, 11, 1);
}

int mat_svd_kernel(double *work)
{
    matst.matrix_class = MAT_CLASS_GLOBAL;
    matrix_handle u, w, v;
    mat_lookup(MAT_SCRATCH1, &u);
    mat_lookup(MAT_SCRATCH2, &w);
    mat_lookup(MAT_SCRATCH3, &v);
    const int32_t m = u.rows, n = u.cols;
    if (!u.data || !w.data || !v.data || n < 1 || m < n) return err_report(503);
    // U column by column, and m doubles of scratch for the row sums.
    const int64_t cells = static_cast<int64_t>(m) * n;
    double *a = static_cast<double *>(mem_alloc(static_cast<size_t>(cells + m) * sizeof(double)));
    if (!a) return err_report(909);
    for (int32_t i = 0; i < m; ++i)
        for (int32_t j = 0; j < n; ++j) a[static_cast<int64_t>(j) * m + i] = u.data[static_cast<int64_t>(i) * n + j];
    int rc = svd_golub_reinsch(m, n, a, m, w.data, v.data, n, work, a + cells);
    if (rc == 0) {
        for (int32_t i = 0; i < m; ++i)
            for (int32_t j = 0; j < n; ++j) u.data[static_cast<int64_t>(i) * n + j] = a[static_cast<int64_t>(j) * m + i];
        mat_transpose_square(v.data, n, n);
    }
    mem_free(a);
    if (rc == 430) err_report(430);
    return rc;
}

int mat_svd_cmd(double *work)
{
    std::string targets[3], A;
    matrix_handle h;
    if (int rc = mat_parse_results_from(3, targets, &A, &h)) return rc;
    const std::string &U = targets[0], &w = targets[1], &V = targets[2];
    const int32_t m = h.rows, n = h.cols;
    if (m < n || m == 0) return err_report(503);
    if (n >= ksettings.matsize) return err_report(908);
    for (int32_t i = 0; i < m; ++i) {
        const int32_t jend = h.storage == MAT_SYMMETRIC ? i + 1 : n;
        for (int32_t j = 0; j < jend; ++j)
            if (mat_is_missing(mat_el(&h, i, j))) return err_report_with_prefix("matrix svd", 504, true);
    }
    // The targets stay as they are until the decomposition has succeeded:
    // a failure or a Break leaves the user's U, w and V in place.
    if (int rc = svd_copy_input(A.c_str())) return rc;
    matrix_handle t;
    if (int rc = mat_create_global(&t, MAT_SCRATCH2, MAT_FULL, 1, n)) return rc;
    if (int rc = ms_copy_named(MAT_SCRATCH2, 11, A.c_str(), 11, 1)) return rc;
    if (int rc = name_single_row(MAT_SCRATCH2)) return rc;
    if (int rc = mat_create_global(&t, MAT_SCRATCH3, MAT_FULL, n, n)) return rc;
    if (int rc = ms_copy_named(MAT_SCRATCH3, 10, A.c_str(), 11, 1)) return rc;
    if (int rc = ms_copy_named(MAT_SCRATCH3, 11, A.c_str(), 11, 1)) return rc;
    if (int rc = mat_svd_kernel(work)) return rc;
    // Publish in the order U, w, V: of two equal target names the later wins.
    const std::string m1 = std::string("m") + MAT_SCRATCH1, m2 = std::string("m") + MAT_SCRATCH2,
                      m3 = std::string("m") + MAT_SCRATCH3;
    if (int rc = mat_move(("m" + U).c_str(), m1.c_str(), 1)) return rc;
    if (int rc = mat_move(("m" + w).c_str(), m2.c_str(), 1)) return rc;
    if (int rc = mat_move(("m" + V).c_str(), m3.c_str(), 1)) return rc;
    matst.matrix_class = MAT_CLASS_GLOBAL;
    return interp_poll_break(winpoll.pollrate[0]);
}
