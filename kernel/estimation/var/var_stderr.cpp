// Sampling variances of vector-autoregression forecasts and of
// forecast-error variance decompositions: the internal commands _varfstd,
// _sfevdstd and _fevdstd that the VAR programs call. Each is a pure matrix
// engine over global matrices named in its options (step-indexed inputs
// are a base name followed by the step number); the result and accumulator
// matrices belong to the caller, the work matrices are created under the
// caller's names and dropped whenever the command ends.
//
// This file: _varfstd and _sfevdstd (fevdstd.cpp has _fevdstd).
//
// _varfstd: omh = sum over the used observations of Q_t V2 Q_t' with
// Q_t = sum_{i<s} (z_t B_{s-1-i}) (x) Theta_i.
// _sfevdstd: stdsfevdm[k][j] = sum_{l,m<=H} z_{l,r} (Q_l S0 Q_m' + G_l V2 G_m') z_{m,r}'
// with r = (j-1) n + k, Q_h = S (x) J A_h J' and z_{h,r} row r of Z_h.
#include "kernel/estimation/commands.h"

#include <string>
#include <vector>

#include "kernel/estimation/var/var_matlib.h"
#include "kernel/expr/vm/expr_vm.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/interp/parse/syn_columns.h"
#include "kernel/interp/parse/tsop.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// Builds the name of one step's matrix from its base: base "A" with step 3 gives "A3". Steps count
// from 0.
std::string step_name(const std::string &base, int h) { return base + std::to_string(h); }

// The strings hold matrix names, not matrices. stdsfevdm, bigj, svari, v2 and svarsig0 must name
// existing matrices, biga, svarg and svarz are bases completed by a step number, and the remaining
// names are for work matrices. The integers stay VAR_INT_MISSING until their options are read.
struct sfevd_opts {
    std::string stdsfevdm, biga, svari, svarmid, tempa, bigj, tempb, v2, svarg, tempc, svarq4j, svarsighb, svarq4i,
        svarsig0, svarz, tempd, tempe, worka, workb, workc;
    int eqs = VAR_INT_MISSING, im1 = VAR_INT_MISSING;
};

// For each pair (j, k) and each l, the column mid collects the sum over m of the middle matrix for
// (l, m) times z_m'; its inner product with z_l is then that l's share of the cell. Each pair
// therefore takes (H+1)^2 middle matrices: with n = 2 and H = 1, four pairs of four. The caller
// must have checked n >= 1 and H >= 0. Work names must differ from the input names and from one
// another, because create replaces a matrix that already has the name.
int sfevdstd_run(const sfevd_opts &o)
{
    const int n = o.eqs, H = o.im1;
    matrix_handle J, S, V2, S0, A0, G0, Z0, out;
    if (int rc = var_lookup(o.bigj, &J)) return rc;
    if (int rc = var_lookup(o.svari, &S)) return rc;
    if (int rc = var_lookup(o.v2, &V2)) return rc;
    if (int rc = var_lookup(o.svarsig0, &S0)) return rc;
    if (int rc = var_lookup(step_name(o.biga, 0), &A0)) return rc;
    if (int rc = var_lookup(step_name(o.svarg, 0), &G0)) return rc;
    if (int rc = var_lookup(step_name(o.svarz, 0), &Z0)) return rc;
    if (int rc = var_lookup(o.stdsfevdm, &out)) return rc;
    // The result is cleared as soon as all inputs of step 0 are known to exist. A failure further
    // down therefore leaves zeros, or the pairs finished so far, in the caller's matrix.
    var_fill(&out, 0);

    // D and qc are the rows and columns of S (x) J A_h J': a J of 2 rows and a 2 by 2 S give 4 by
    // 4. M is the order of G_l V2 G_m'.
    const int32_t t = J.rows, M = G0.rows, D = S.rows * t, qc = t * S.cols;
    // These counts are copied out before anything is created, since the step 0 handles are not
    // refreshed later. They size the work matrices for all steps, so the matrices of later steps
    // must have the row counts of step 0.
    const int32_t a0rows = A0.rows, v2rows = V2.rows, s0rows = S0.rows;
    var_workset ws;
    if (int rc = ws.create(o.tempa, t, t)) return rc;
    if (int rc = ws.create(o.worka, a0rows, t)) return rc;
    if (int rc = ws.create(o.tempb, t, t)) return rc;
    // A Kronecker product without rows or columns cannot be allocated. The four equal zeros make
    // the message leave out its expected and received shapes.
    if (D < 1 || qc < 1) return var_alloc_error("svarq4i", 0, 0, 0, 0);
    if (int rc = ws.create(o.svarq4i, D, qc)) return rc;
    if (int rc = ws.create(o.svarq4j, D, qc)) return rc;
    // mid has n * n rows, one for each (j, k) pair, while the vectors added to it have D rows. The
    // two must agree, for example n = 2 with D = 4, or var_add answers with the dimension error.
    if (int rc = ws.create(o.svarmid, n * n, 1)) return rc;
    if (int rc = ws.create(o.tempc, M, M)) return rc;
    if (int rc = ws.create(o.workb, v2rows, M)) return rc;
    if (int rc = ws.create(o.tempd, D, D)) return rc;
    if (int rc = ws.create(o.workc, s0rows, D)) return rc;
    if (int rc = ws.create(o.svarsighb, D, D)) return rc;
    // The two parts of the middle matrix, D by D and M by M, are added element by element and so
    // need the same order. Returning here still drops the matrices created above, through the
    // destructor of ws.
    if (D != M) return var_error_line("svarq4j has different number of rows than svargi", 503);
    if (int rc = ws.create(o.tempe, D, 1)) return rc;

    // Creation may have moved the store: every handle is taken again.
    matrix_handle tempa, worka, tempb, q4i, q4j, mid, tempc, workb, tempd, workc, sighb, tempe;
    // The table pairs each name with the handle to refresh, inputs and result included. A matrix
    // added to this function needs an entry here if its handle is used below.
    const std::pair<const std::string *, matrix_handle *> all[] = {
        {&o.bigj, &J},       {&o.svari, &S},    {&o.v2, &V2},       {&o.svarsig0, &S0},   {&o.stdsfevdm, &out},
        {&o.tempa, &tempa},  {&o.worka, &worka}, {&o.tempb, &tempb}, {&o.svarq4i, &q4i},  {&o.svarq4j, &q4j},
        {&o.svarmid, &mid},  {&o.tempc, &tempc}, {&o.workb, &workb}, {&o.tempd, &tempd},  {&o.workc, &workc},
        {&o.svarsighb, &sighb}, {&o.tempe, &tempe}};
    for (const auto &p : all)
        if (int rc = var_lookup(*p.first, p.second)) return rc;
    // The step matrices, looked up once.
    std::vector<matrix_handle> A(H + 1), G(H + 1), Z(H + 1);
    // Steps run from 0 to H inclusive, so im1 = 2 reads three matrices of each kind. The handles
    // are taken after the last create in this function, which keeps them usable through the loops.
    for (int h = 0; h <= H; ++h) {
        if (int rc = var_lookup(step_name(o.biga, h), &A[h])) return rc;
        if (int rc = var_lookup(step_name(o.svarg, h), &G[h])) return rc;
        if (int rc = var_lookup(step_name(o.svarz, h), &Z[h])) return rc;
    }

    for (int j = 1; j <= n; ++j)
        for (int k = 1; k <= n; ++k) {
            // k runs fastest: with n = 3, the pair j = 2, k = 1 reads row 3, and the last pair j =
            // 3, k = 3 reads row 8.
            const int32_t r = (j - 1) * n + k - 1;  // 0-based row of the Z matrices
            // The pair's sum over l, written once: a result in symmetric
            // storage keeps in its shared cell the later of (k, j) and
            // (j, k), never their sum.
            double pair = 0;
            for (int l = 0; l <= H; ++l) {
                // tempa becomes J A_l J' by way of worka = A_l J', and q4i becomes Q_l. Both must
                // stay untouched during the loop over m, which is why Q_m is built in tempb and
                // q4j.
                if (int rc = var_quadform(&J, &A[l], &J, &worka, &tempa)) return rc;
                if (int rc = var_kron(&S, &tempa, &q4i)) return rc;
                // mid holds the sum over m for one l only; without this reset the terms of earlier
                // l would be counted again.
                var_fill(&mid, 0);
                for (int m = 0; m <= H; ++m) {
                    if (int rc = var_quadform(&J, &A[m], &J, &worka, &tempb)) return rc;
                    if (int rc = var_kron(&S, &tempb, &q4j)) return rc;
                    // tempc receives G_l V2 G_m' and tempd receives Q_l S0 Q_m'; their sum is the
                    // middle matrix for (l, m). That matrix need not be symmetric when l and m
                    // differ, so m runs over all steps instead of stopping at l.
                    if (int rc = var_quadform(&G[l], &V2, &G[m], &workb, &tempc)) return rc;
                    if (int rc = var_quadform(&q4i, &S0, &q4j, &workc, &tempd)) return rc;
                    if (int rc = var_add(&tempd, &tempc, &sighb, 1, "second matrix for addition",
                                         "output matrix for addition"))
                        return rc;
                    const matrix_handle &Zm = Z[m];
                    // The shapes of the Z matrices are not examined before the loops, so the row
                    // and the column count are checked here, ahead of any element read.
                    if (r >= Zm.rows) return var_error_line("the row specified in the matrix product is out of range", 503);
                    if (Zm.cols != sighb.cols)
                        return var_error_line("the second matrix does not have the correct number of columns", 503);
                    if (tempe.rows != sighb.rows || tempe.cols != 1) return fevd_dim_error("output vector");
                    // tempe = sighb z_m', with z_m taken directly from row r of Z_m.
                    for (int32_t a = 0; a < sighb.rows; ++a) {
                        double s = 0;
                        for (int32_t b = 0; b < sighb.cols; ++b) s += mat_el(&sighb, a, b) * mat_el(&Zm, r, b);
                        mat_put_el(&tempe, a, 0, s);
                    }
                    if (int rc = var_add(&mid, &tempe, &mid, 1, "second matrix", "second matrix")) return rc;
                    // The inner loop only tests the flag; the poll itself comes once per pair
                    // below.
                    if (interp.break_flag) return 1;
                }
                const matrix_handle &Zl = Z[l];
                if (r >= Zl.rows) return var_error_line("the row specified in the inner product is out of range", 503);
                if (Zl.cols != mid.rows || mid.cols != 1) return fevd_dim_error("column vector");
                double x = 0;
                for (int32_t b = 0; b < mid.rows; ++b) x += mat_el(&Zl, r, b) * mat_el(&mid, b, 0);
                pair += x;
            }
            // Row k and column j receive the pair, so with n = 3 row 3 of the Z matrices lands in
            // row 0, column 1. If the result matrix is smaller than n by n, the pairs outside it
            // are computed but not stored.
            if (k - 1 < out.rows && j - 1 < out.cols) mat_put_el(&out, k - 1, j - 1, pair);
            if (interp_poll_break(winpoll.pollrate[0])) return 1;
        }
    return 0;
}

// touse is a variable number, with 0 meaning that none was given; the integers start as missing in
// the same way as in sfevd_opts.
struct varf_opts {
    std::string qt, zt, btp, theta, omh, v2, tempa, tempb, tempc, work;
    int touse = 0;
    int constant = VAR_INT_MISSING, step = VAR_INT_MISSING, eqs = VAR_INT_MISSING, vcols = VAR_INT_MISSING;
};

// Each used observation gets its own n by c matrix Q_t, summed over the steps in qt, and adds Q_t
// V2 Q_t' to omh. The sum is not divided by the number of observations, and if none is used omh is
// returned as zeros with code 0. The caller must have checked that n, c and s are at least 1.
int varfstd_run(syntax_ctx *sc, const varf_opts &o)
{
    const int n = o.eqs, c = o.vcols, s = o.step;
    const int nx = sc->var_count;
    // K is the length of z_t. Each B must be K by K, since z_t B is written to a row of K
    // elements, and c must be K times the columns of Theta: K = 3 with 2 by 2 Thetas needs vcols =
    // 6.
    const int K = nx + (o.constant == 1 ? 1 : 0);
    var_workset ws;
    if (int rc = ws.create(o.tempa, 1, K)) return rc;
    if (int rc = ws.create(o.tempb, n, c)) return rc;
    if (int rc = ws.create(o.tempc, n, n)) return rc;
    if (int rc = ws.create(o.work, c, n)) return rc;
    if (int rc = ws.create(o.zt, 1, K)) return rc;
    if (int rc = ws.create(o.qt, n, c)) return rc;
    matrix_handle tempa, tempb, tempc, work, zt, qt, V2, omh;
    // Handles are taken only after the last creation, inputs included, so none has to be looked up
    // a second time.
    if (int rc = var_lookup(o.tempa, &tempa)) return rc;
    if (int rc = var_lookup(o.tempb, &tempb)) return rc;
    if (int rc = var_lookup(o.tempc, &tempc)) return rc;
    if (int rc = var_lookup(o.work, &work)) return rc;
    if (int rc = var_lookup(o.zt, &zt)) return rc;
    if (int rc = var_lookup(o.qt, &qt)) return rc;
    if (int rc = var_lookup(o.v2, &V2)) return rc;
    var_fill(&zt, 0);
    var_fill(&qt, 0);
    if (int rc = var_lookup(o.omh, &omh)) return rc;
    // The storage is tested before the first write, so a matrix of another kind is refused with
    // its contents intact.
    if (omh.storage != MAT_FULL && omh.storage != MAT_SYMMETRIC) {
        disp_text_at(3, "(internal _varfstd error) matrix OMh is not a GMAT\n");
        return err_report(498);
    }
    // The sum starts from zero on every call; whatever omh held before is lost.
    var_fill(&omh, 0);
    std::vector<matrix_handle> B(s), Th(s);
    // Steps run from 0 to s - 1 here, whereas _sfevdstd includes its upper step.
    for (int h = 0; h < s; ++h) {
        if (int rc = var_lookup(step_name(o.btp, h), &B[h])) return rc;
        if (int rc = var_lookup(step_name(o.theta, h), &Th[h])) return rc;
    }

    // Every observation of the range whose marker is non-zero, the range's
    // last observation included.
    for (int64_t obs = sc->first; obs <= sc->last; ++obs) {
        if (interp_poll_break(winpoll.pollrate[0])) return 1;
        // Within the range the marker alone decides whether an observation counts.
        if (expr_cell_number(o.touse, obs) == 0) continue;
        var_fill(&qt, 0);
        int32_t col = 0;
        // The constant takes the first column and the regressors follow in varlist order; the rows
        // of the B matrices must be in that same order. Regressor values are used as read, with no
        // test for missing values, so the marker has to be zero where one is missing.
        if (o.constant == 1) mat_put_el(&zt, 0, col++, 1.0);
        for (int v = 0; v < nx; ++v) mat_put_el(&zt, 0, col++, syn_value_ts(sc, v, obs));
        for (int i = 0; i < s; ++i) {
            // The B steps run backwards while the Theta steps run forwards: with s = 3 the
            // products are B2 with Theta0, B1 with Theta1 and B0 with Theta2.
            const matrix_handle &Bi = B[s - 1 - i];
            if (int rc = var_matmul(&zt, &Bi, &tempa)) return rc;
            // tempa has one row, so the product has the rows of Theta and K times its columns;
            // this must be exactly the n by c of tempb and qt.
            if (Th[i].rows != n || Th[i].cols * Bi.cols != c) return fevd_dim_error("tempb matrix");
            if (int rc = var_kron(&tempa, &Th[i], &tempb)) return rc;
            if (int rc = var_add(&qt, &tempb, &qt, 1, "second matrix", "second matrix")) return rc;
        }
        if (int rc = var_quadform(&qt, &V2, &qt, &work, &tempc)) return rc;
        // omh must be n by n like tempc, or var_add stops the command at the first used
        // observation.
        if (int rc = var_add(&omh, &tempc, &omh, 1, "second matrix", "second matrix")) return rc;
    }
    return 0;
}

}  // namespace

// The standard syntax of the three commands: options only, or (with
// varlist) a varlist of regressors with if and in.
int var_parse_line(bool varlist)
{
    syntax_ctx *sc = &syntax_global;
    if (int rc = syntax_ctx_ensure(sc)) return rc;
    sc->varlist_setting = varlist ? SYNTAX_REQUIRED : SYNTAX_NOT_ALLOWED;
    // Lagged regressors are read through their operators.
    sc->tsops_setting = SYNTAX_ALLOWED;
    sc->weight_setting = SYNTAX_NOT_ALLOWED;
    sc->options_setting = SYNTAX_ALLOWED;
    // With a varlist, the if and in settings are left as syntax_ctx_ensure set them.
    if (!varlist) {
        sc->if_setting = SYNTAX_NOT_ALLOWED;
        sc->in_setting = SYNTAX_NOT_ALLOWED;
    }
    if (int rc = syntax_parse(&interp.parse, sc)) return rc;
    // The time settings are loaded only when the parsed line contains an operator, so a line
    // without one cannot fail here.
    if (sc->tsop_count > 0)
        if (int rc = ts_load_tsset()) return rc;
    return 0;
}

int cmd_sfevdstd(int)
{
    if (int rc = var_parse_line(false)) return rc;
    syntax_ctx *sc = &syntax_global;
    parse_ctx tok{};
    sfevd_opts o;
    o.stdsfevdm = var_name_opt(&tok, sc, "stdsfevdm", 9);
    o.biga = var_name_opt(&tok, sc, "biga", 4);
    o.svari = var_name_opt(&tok, sc, "svari", 5);
    o.svarmid = var_name_opt(&tok, sc, "svarmid", 7);
    o.tempa = var_name_opt(&tok, sc, "tempa", 5);
    o.bigj = var_name_opt(&tok, sc, "bigj", 4);
    o.tempb = var_name_opt(&tok, sc, "tempb", 5);
    o.v2 = var_name_opt(&tok, sc, "v2", 2);
    o.svarg = var_name_opt(&tok, sc, "svarg", 5);
    o.tempc = var_name_opt(&tok, sc, "tempc", 5);
    o.svarq4j = var_name_opt(&tok, sc, "svarq4j", 7);
    o.svarsighb = var_name_opt(&tok, sc, "svarsighb", 9);
    o.svarq4i = var_name_opt(&tok, sc, "svarq4i", 7);
    o.svarsig0 = var_name_opt(&tok, sc, "svarsig0", 8);
    o.svarz = var_name_opt(&tok, sc, "svarz", 5);
    o.tempd = var_name_opt(&tok, sc, "tempd", 5);
    o.tempe = var_name_opt(&tok, sc, "tempe", 5);
    o.worka = var_name_opt(&tok, sc, "worka", 5);
    o.workb = var_name_opt(&tok, sc, "workb", 5);
    o.workc = var_name_opt(&tok, sc, "workc", 5);
    o.eqs = var_int_opt(&tok, sc, "eqs", 3);
    o.im1 = var_int_opt(&tok, sc, "im1", 3);
    if (int rc = opt_report_leftover(&tok, sc)) return rc;
    // An empty name stands for an absent or a bad option, and all twenty are required. Checking
    // them here keeps the run from creating or looking up a matrix without a name.
    for (const std::string *s : {&o.stdsfevdm, &o.biga, &o.svari, &o.svarmid, &o.tempa, &o.bigj, &o.tempb, &o.v2,
                                 &o.svarg, &o.tempc, &o.svarq4j, &o.svarsighb, &o.svarq4i, &o.svarsig0, &o.svarz,
                                 &o.tempd, &o.tempe, &o.worka, &o.workb, &o.workc})
        if (s->empty()) return err_report(198);
    // im1 = 0 is valid and leaves the single term l = m = 0; eqs must be at least 1.
    if (o.eqs == VAR_INT_MISSING || o.eqs <= 0 || o.im1 == VAR_INT_MISSING || o.im1 < 0) return err_report(198);
    const int rc = sfevdstd_run(o);
    // Reached after success and failure of the run alike, and after its work matrices are dropped,
    // since ws ends with sfevdstd_run.
    matst.matrix_class = MAT_CLASS_GLOBAL;
    return rc;
}

int cmd_varfstd(int)
{
    if (int rc = var_parse_line(true)) return rc;
    syntax_ctx *sc = &syntax_global;
    parse_ctx tok{};
    varf_opts o;
    o.qt = var_name_opt(&tok, sc, "qt", 2);
    o.zt = var_name_opt(&tok, sc, "zt", 2);
    o.btp = var_name_opt(&tok, sc, "btp", 3);
    o.theta = var_name_opt(&tok, sc, "theta", 5);
    o.omh = var_name_opt(&tok, sc, "omh", 3);
    o.v2 = var_name_opt(&tok, sc, "v2", 2);
    o.tempa = var_name_opt(&tok, sc, "tempa", 5);
    o.tempb = var_name_opt(&tok, sc, "tempb", 5);
    o.tempc = var_name_opt(&tok, sc, "tempc", 5);
    o.work = var_name_opt(&tok, sc, "work", 4);
    o.touse = opt_one_var(&tok, sc, "touse", 5);
    o.constant = var_int_opt(&tok, sc, "constant", 8);
    o.step = var_int_opt(&tok, sc, "step", 4);
    o.eqs = var_int_opt(&tok, sc, "eqs", 3);
    o.vcols = var_int_opt(&tok, sc, "vcols", 4);
    if (int rc = opt_report_leftover(&tok, sc)) return rc;
    for (const std::string *s : {&o.qt, &o.zt, &o.btp, &o.theta, &o.omh, &o.v2, &o.tempa, &o.tempb, &o.tempc, &o.work})
        if (s->empty()) return err_report(198);
    if (o.touse <= 0) return err_report(198);
    // constant may be 0, but the others start at 1: step = 1 gives the single product of B0 and
    // Theta0, while step = 0 would leave no term to sum.
    auto bad = [](int v, int low) { return v == VAR_INT_MISSING || v < low; };
    if (bad(o.constant, 0) || bad(o.step, 1) || bad(o.eqs, 1) || bad(o.vcols, 1)) return err_report(198);
    const int rc = varfstd_run(sc, o);
    matst.matrix_class = MAT_CLASS_GLOBAL;
    return rc;
}
