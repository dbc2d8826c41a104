// Hierarchical clustering by the pairwise engine: _cluster with the
// linkages average, complete, median, waverage, centroid and wards (and
// single with forcelinkclus) on the observations of the sample, and
// _clustermat with any linkage on a dissimilarity matrix. The command
// reads its four result options, creates the result variables idvar,
// ordvar, phtvar (long) and hgtvar (double) and four work variables (row
// means and height scratch, step scratch, row map, cluster sizes), marks
// the sample, and keeps the packed dissimilarity array in the named
// object "ClusterMatrix" for the length of the command. Only a successful
// run keeps its result variables.
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/estimation/cluster/cluster_hier.h"

#include "kernel/data/store/dsa_changes.h"
#include "kernel/estimation/cluster/cluster_dist.h"
#include "kernel/matrix/dissim/cluster_measure.h"
#include "kernel/estimation/cluster/cluster_merge.h"
#include "kernel/expr/vm/expr_eval.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/help/more_beep.h"
#include "kernel/data/store/varname.h"
#include "kernel/matrix/store/mat_store.h"

namespace {

// The named-object kind of the work matrix and the largest sample it may
// hold (its byte count stays below 2^31).
constexpr int CLUSTER_MATRIX_KIND = 35;
constexpr int32_t CLUSTER_MAX_ROWS = 16384;

bool hier_stop()
{
    return interp_poll_break(winpoll.pollrate[0]) != 0;
}

// D from the strictly lower triangle of the first N rows of the global
// matrix; 111 and the like from the lookup, 503 for a shape that does not
// fit the sample, 504 for a missing element.
int hier_from_matrix(const char *name, int32_t N, double *D)
{
    const int32_t saved = matst.matrix_class;
    matst.matrix_class = MAT_CLASS_GLOBAL;
    matrix_handle h;
    const int rc = mat_find_checked(name, &h);
    matst.matrix_class = saved;
    if (rc) return rc;
    if (h.rows < h.cols || h.cols != N || N == 0) return err_report(503);
    for (int32_t j = 2; j <= N; ++j)
        for (int32_t k = 1; k < j; ++k) {
            if (hier_stop()) return interp.break_flag;
            const double v = mat_el(&h, j - 1, k - 1);
            if (!(v < CL_MISSING)) return err_report(504);
            D[cl_tri(j, k)] = v;
        }
    return 0;
}

// Whether observation o has a missing value in a variable of the
// varlist: such an observation has no dissimilarity to the others and
// stays out of the sample, with every result variable missing there.
bool row_has_missing(const syntax_ctx *sc, int64_t o)
{
    for (int j = 0; j < sc->var_count; ++j)
        if (!(cl_value(sc->varlist[j], o) < CL_MISSING)) return true;
    return false;
}

}  // namespace

int cluster_sim_heights(int32_t measure, int32_t hgtvar, int32_t rowmap, int32_t N)
{
    if (measure < 1 || measure > MEASURE_ANGULAR || N <= 1) return 0;
    const dsa_store *s = dsa_sys.cur;
    for (int32_t k = 1; k < N; ++k) {
        if (hier_stop()) return interp.break_flag;
        const int64_t o = dsa_get_long(s, rowmap, static_cast<uint64_t>(k));
        const double h = cl_value(hgtvar, o);
        if (h < CL_MISSING) cl_store(hgtvar, o, 1.0 - h);
    }
    return 0;
}

int cluster_hier_run(int32_t measure, double arg, int32_t linkage, int32_t ordvar, int32_t hgtvar, int32_t phtvar,
                     int32_t idvar, int32_t meanvar, int32_t sscratch, int32_t sizevar, int32_t rowmap, int32_t N,
                     double *D, const char *matrix)
{
    if (measure != 0) {
        if (int rc = cluster_dist_fill(measure, arg, rowmap, N, D, meanvar)) return rc;
    } else if (int rc = hier_from_matrix(matrix, N, D)) {
        return rc;
    }
    if (int rc = cluster_merge_loop(linkage, ordvar, hgtvar, phtvar, idvar, meanvar, sscratch, sizevar, rowmap, N, D))
        return rc;
    if (measure != 0) {
        if (int rc = cluster_sim_heights(measure, hgtvar, rowmap, N)) return rc;
    }
    // The merge loop used idvar as scratch: the row numbers go in last.
    const syntax_ctx *sc = &syntax_global;
    const int64_t nobs = static_cast<int64_t>(dsa_sys.mirror.N);
    int32_t n = 0;
    for (int64_t o = 1; o <= nobs; ++o) {
        if (hier_stop()) return interp.break_flag;
        const bool in = o >= sc->first && o <= sc->last &&
                        n < N && dsa_get_long(dsa_sys.cur, rowmap, static_cast<uint64_t>(n + 1)) == o;
        if (in) ++n;
        cl_store(idvar, o, in ? static_cast<double>(n) : CL_MISSING);
    }
    return interp.break_flag;
}

int cluster_hier(int32_t code, double arg, int32_t linkage, const char *matrix)
{
    if (int rc = limit_note_2billion("cluster completelinkage, averagelinkage, ...")) return rc;
    static const struct {
        const char *word;
        int min;
        const char *message;
    } opts[4] = {
        {"idvar", 5, "idvar() option required\n"},
        {"ordvar", 6, "ordvar() option required\n"},
        {"hgtvar", 6, "hgtvar() option required\n"},
        {"phtvar", 6, "phtvar() option required\n"},
    };
    char names[4][129];
    for (int k = 0; k < 4; ++k) {
        const char *got = opt_string_arg(&interp.parse, &syntax_global, opts[k].word, opts[k].min, names[k], 129, 1);
        if (!got || !*got) {
            err_print(opts[k].message);
            return 198;
        }
    }
    if (int rc = opt_report_leftover(&interp.parse, &syntax_global)) return rc;

    // idvar, ordvar, phtvar, hgtvar in that order, then the work variables.
    const char *const order[4] = {names[0], names[1], names[3], names[2]};
    const storage_type types[4] = {ST_LONG, ST_LONG, ST_LONG, ST_DOUBLE};
    int32_t vars[4];
    for (int k = 0; k < 4; ++k) {
        if (int rc = varname_check_new(order[k], types[k])) return rc;
        vars[k] = static_cast<int32_t>(dsa_sys.cur->K);
    }
    const int32_t idvar = vars[0], ordvar = vars[1], phtvar = vars[2], hgtvar = vars[3];
    const int32_t meanvar = varname_error_pending(ST_DOUBLE, true);
    const int32_t sscratch = varname_error_pending(ST_LONG, false);
    const int32_t rowmap = varname_error_pending(ST_LONG, false);
    const int32_t sizevar = varname_error_pending(ST_LONG, false);
    if (sizevar < 0) return -sizevar;

    dsa_store *s = dsa_sys.cur;
    syntax_ctx *sc = &syntax_global;
    const int64_t nobs = static_cast<int64_t>(dsa_sys.mirror.N);
    for (int64_t o = 1; o <= nobs; ++o) {
        if (hier_stop()) return interp.break_flag;
        cl_store(hgtvar, o, CL_MISSING);
        cl_store(phtvar, o, CL_MISSING);
    }
    // The sample: ordvar starts as each sample observation's row number.
    int64_t N = 0;
    for (int64_t o = 1; o <= nobs; ++o) {
        if (hier_stop()) return interp.break_flag;
        if (o >= sc->first && o <= sc->last && (!sc->has_if || expr_eval_obs(sc, sc->if_expr, o) != 0.0) &&
            (code == 0 || !row_has_missing(sc, o))) {
            ++N;
            cl_store(ordvar, o, static_cast<double>(N));
            dsa_put_long(s, rowmap, static_cast<uint64_t>(N), static_cast<int32_t>(o));
        } else {
            cl_store(ordvar, o, CL_MISSING);
        }
    }
    // An empty sample has no hierarchy (its finish would address
    // observation 0). The matrix input leaves it to the matrix checks,
    // which refuse an unknown matrix by its lookup and any other, since
    // none has 0 columns, as nonconformable.
    if (N == 0 && code != 0) {
        err_report(2000);
        return 2000;
    }
    if (N > CLUSTER_MAX_ROWS) {
        err_print("insufficient memory for ClusterMatrix\n");
        return 950;
    }
    const int32_t n = static_cast<int32_t>(N);
    for (int32_t r = 1; r <= n; ++r) {
        if (hier_stop()) return interp.break_flag;
        dsa_put_long(s, sizevar, static_cast<uint64_t>(r), 1);
    }
    const int32_t bytes = 4 * n * (n - 1) + 8;
    auto *D = static_cast<double *>(nobj_alloc("ClusterMatrix", CLUSTER_MATRIX_KIND, 0, static_cast<uint64_t>(bytes)));
    if (!D) return 950;
    const int rc = cluster_hier_run(code, arg, linkage, ordvar, hgtvar, phtvar, idvar, meanvar, sscratch, sizevar,
                                    rowmap, n, D, matrix);
    nobj_free_kind(CLUSTER_MATRIX_KIND);
    if (rc == 0 && interp.break_flag == 0) {
        interp.committed_vars = hgtvar;
        data_changed_advance();
    }
    return interp.break_flag ? interp.break_flag : rc;
}
