// matrix eigenvalues: see the header. A is copied into the scratch matrix
// "<mat2>" (with its column names) before re and im are created, so either
// may carry A's name; DGEEV reads the row-major copy as A', whose
// eigenvalues are A's.
#include "kernel/matrix/ops/mat_eigenvalues.h"

#include <cstring>
#include <string>
#include <vector>

#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/matrix/ops/lapack_glue.h"
#include "kernel/matrix/ops/mat_ops.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/matfn/mat_kernels.h"
#include "kernel/matrix/cmds/matrix_cmd.h"
#include "kernel/matrix/stripe/ms_build.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// A 1 x n result with the column names of "<mat2>" (A's) and one row name.
int make_result(const char *name, int32_t n, const char *row)
{
    matrix_handle h;
    if (int rc = mat_create_global(&h, name, MAT_FULL, 1, n)) return rc;
    int rc = ms_copy_named(name, 11, MAT_SCRATCH2, 11, 1);
    if (rc == 0) {
        ms_stripe *ms = ms_create_for_matrix(name, MAT_CLASS_GLOBAL, 0, 1);
        rc = ms ? ms_append(ms, nullptr, 0, "", row) : 950;
    }
    if (rc) mat_drop_global(name);
    return rc;
}

void drop_results(const std::string &re, const std::string &im)
{
    mat_drop_global(re.c_str());
    mat_drop_global(im.c_str());
}

}  // namespace

int matrix_eigenvalues()
{
    std::string targets[2], A;
    matrix_handle h;
    if (int rc = mat_parse_results_from(2, targets, &A, &h)) return rc;
    const std::string &re = targets[0], &im = targets[1];
    if (interp_poll_break(winpoll.pollrate[0])) return interp.break_flag;
    const int32_t n = h.rows;
    if (n != h.cols || n == 0) return err_report(503);
    if (h.storage == MAT_SPARSE) {
        const mat_sparse_entry *e = reinterpret_cast<const mat_sparse_entry *>(h.data);
        for (int32_t k = 0; k < h.entries; ++k)
            if (mat_is_missing(e[k].value)) return err_report_with_prefix("eigenvalues", 504, true);
    } else {
        for (int32_t i = 0; i < n; ++i) {
            const int32_t jend = h.storage == MAT_SYMMETRIC ? i + 1 : n;
            for (int32_t j = 0; j < jend; ++j)
                if (mat_is_missing(mat_el(&h, i, j))) return err_report_with_prefix("eigenvalues", 504, true);
        }
    }
    // The copy of A comes first, then the results.
    matrix_handle copy, work;
    if (int rc = mat_create_global(&copy, MAT_SCRATCH2, MAT_FULL, n, n)) return rc;
    if (int rc = ms_copy_named(MAT_SCRATCH2, 11, A.c_str(), 11, 1)) return rc;
    mat_lookup(MAT_SCRATCH2, &copy);
    mat_lookup(A.c_str(), &h);
    for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j < n; ++j) copy.data[static_cast<int64_t>(i) * n + j] = mat_el(&h, i, j);
    if (int rc = mat_create_global(&work, MAT_SCRATCH1, MAT_FULL, 5 * n, 1)) return rc;
    if (int rc = make_result(re.c_str(), n, "real")) return rc;
    if (int rc = make_result(im.c_str(), n, "complex")) {
        mat_drop_global(re.c_str());
        return rc;
    }
    matrix_handle hre, him;
    mat_lookup(re.c_str(), &hre);
    mat_lookup(im.c_str(), &him);
    mat_lookup(MAT_SCRATCH1, &work);
    mat_lookup(MAT_SCRATCH2, &copy);
    // With one name for both results the later (im) is kept: the real parts
    // then go to a vector of their own instead of into the same storage.
    std::vector<double> real_parts;
    double *wr = hre.data;
    if (re == im) {
        real_parts.resize(static_cast<size_t>(n));
        wr = real_parts.data();
    }
    const int rc = lapack_eigenvalues(n, copy.data, n, wr, him.data, work.data, 5 * n);
    mat_drop_global(MAT_SCRATCH2);
    mat_drop_global(MAT_SCRATCH1);
    if (interp.break_flag) {
        drop_results(re, im);
        return interp.break_flag;
    }
    if (rc) return rc;
    win_pump_pending(winpoll.pollrate[0]);
    if (interp.break_flag) {
        drop_results(re, im);
        return interp.break_flag;
    }
    return 0;
}
