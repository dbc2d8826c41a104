// _fevdstd: one step of the forecast-error variance decomposition with the
// delta-method variances of its entries.
#include <string>
#include <vector>

#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/estimation/commands.h"
#include "kernel/estimation/var/var_matlib.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// Advances a forecast-error variance decomposition by one step and attaches a delta-method
// variance to each share. cmd_fevdstd reads the matrix names and sizes from the options and passes
// them to fevdstd_run, which creates the work matrices, checks the inputs and loops over pairs of
// equation j and impulse i. The mse, z3, z6 and omegas matrices are running sums that live on by
// name between calls, so the steps have to be run once each and in order from h = 0. The omegab
// and omegaerr matrices are rewritten at each step.
struct fevd_opts {
    // Work matrices, in the order they are created.
    std::string zp2a, zp2, ftempa, ftempb, ftempc, ftempd, worka, z1, z4, zp0, ftempe, ftempf, ftempg, littled,
        dbar, workb, workc;
    // Inputs, accumulators and results.
    std::string et, phi, sigu, mse, z3, gname, dname, z6, theta, omegas, omegab, pname, hname, v2, sigsig, omegaerr;
    int n = VAR_INT_MISSING, h = VAR_INT_MISSING, p = VAR_INT_MISSING, s = VAR_INT_MISSING;
};

// Builds the numbered matrix names: base "phi" and 2 give "phi2". Step matrices count from 0,
// equation matrices from 1.
std::string idx(const std::string &base, int i) { return base + std::to_string(i); }

int item_error(const char *item) { return fevd_dim_error((std::string("internal _fevdstd error: ") + item).c_str()); }

// Looks up an input and checks its shape (and, with full, its storage).
int checked(const std::string &name, matrix_handle *m, int32_t rows, int32_t cols, const char *item,
            bool full = false)
{
    if (int rc = var_lookup(name, m)) return rc;
    // Full storage is demanded of the three n by n results because cell (1,2) and cell (2,1)
    // belong to different equation and impulse pairs and need separate values.
    if (full && m->storage != MAT_FULL) {
        disp_text_at(3, std::string("internal _fevdstd error: ") + item + " is not a GMAT\n");
        return err_report(498);
    }
    if (m->rows != rows || m->cols != cols) return item_error(item);
    return 0;
}

// Returns 0, 1 on a break, or an error code. The accumulators are updated in place as the loop
// goes, so a return partway through leaves the equations done so far already advanced.
int fevdstd_run(const fevd_opts &o)
{
    const int n = o.n, h = o.h, p = o.p, s = o.s, n2 = n * n;
    // Owns the work matrices: whichever return is taken, its destructor drops those it created.
    var_workset ws;
    const std::pair<const std::string *, std::pair<int, int>> work[] = {
        {&o.zp2a, {1, n}},    {&o.zp2, {1, n}},     {&o.ftempa, {1, n2}}, {&o.ftempb, {1, p}}, {&o.ftempc, {1, n2}},
        {&o.ftempd, {1, s}},  {&o.worka, {n, 1}},   {&o.z1, {1, p}},      {&o.z4, {1, s}},     {&o.zp0, {1, n}},
        {&o.ftempe, {1, n}},  {&o.ftempf, {1, n2}}, {&o.ftempg, {1, p}},  {&o.littled, {1, p}}, {&o.dbar, {1, s}},
        {&o.workb, {p, 1}},   {&o.workc, {s, 1}}};
    for (const auto &w : work)
        if (int rc = ws.create(*w.first, w.second.first, w.second.second)) return rc;
    matrix_handle zp2a, zp2, ftempa, ftempb, ftempc, ftempd, worka, z1, z4, zp0, ftempe, ftempf, ftempg, littled, dbar,
        workb, workc;
    // Matched to the work table by position, so an entry added or moved in one list has to be
    // added or moved in the other.
    matrix_handle *wh[] = {&zp2a,   &zp2,    &ftempa, &ftempb, &ftempc,  &ftempd, &worka, &z1,   &z4,
                           &zp0,    &ftempe, &ftempf, &ftempg, &littled, &dbar,   &workb, &workc};
    for (size_t i = 0; i < sizeof wh / sizeof wh[0]; ++i)
        if (int rc = var_lookup(*work[i].first, wh[i])) return rc;

    matrix_handle Phih, Su, mse, Gh, D, Thh, Os, Om, P, Hm, V2, Ss, Oerr;
    if (int rc = checked(idx(o.phi, h), &Phih, n, n, "phi_im1")) return rc;
    if (int rc = checked(o.sigu, &Su, n, n, "sigu")) return rc;
    if (int rc = checked(o.mse, &mse, n, 1, "mse matrix")) return rc;
    if (int rc = checked(idx(o.gname, h), &Gh, n2, p, "g_im1")) return rc;
    if (int rc = checked(o.dname, &D, n2, s, "D")) return rc;
    if (int rc = checked(idx(o.theta, h), &Thh, n, n, "theta_im1")) return rc;
    if (int rc = checked(o.omegas, &Os, n, n, "omega_s", true)) return rc;
    if (int rc = checked(o.omegab, &Om, n, n, "omega", true)) return rc;
    if (int rc = checked(o.pname, &P, n, n, "P matrix")) return rc;
    if (int rc = checked(o.hname, &Hm, n2, s, "H matrix")) return rc;
    if (int rc = checked(o.v2, &V2, p, p, "V2 matrix")) return rc;
    if (int rc = checked(o.sigsig, &Ss, s, s, "sigisg matrix")) return rc;
    if (int rc = checked(o.omegaerr, &Oerr, n, n, "omegaerr  matrix", true)) return rc;
    // The moving-average and derivative matrices of the earlier steps.
    std::vector<matrix_handle> Phi(h + 1), G(h + 1);
    // Only step h had its shape checked above. Earlier steps are caught by the matrix routines,
    // which return an error when a shape does not fit.
    for (int k = 0; k <= h; ++k) {
        if (int rc = var_lookup(idx(o.phi, k), &Phi[k])) return rc;
        if (int rc = var_lookup(idx(o.gname, k), &G[k])) return rc;
    }

    for (int j = 1; j <= n; ++j) {
        matrix_handle ej, z3j, z6j;
        if (int rc = checked(idx(o.et, j), &ej, 1, n, "et_j3")) return rc;
        if (int rc = checked(idx(o.z3, j), &z3j, 1, p, "z3_j3")) return rc;
        if (int rc = checked(idx(o.z6, j), &z6j, 1, s, "z6_j3")) return rc;
        // mse_j += e_j Phi_h Su Phi_h' e_j'.
        if (int rc = var_matmul(&ej, &Phih, &zp2a)) return rc;
        if (int rc = var_matmul(&zp2a, &Su, &zp2)) return rc;
        // zp2a holds e_j Phi_h and zp2 holds that times Su, so their inner product completes the
        // quadratic form without another work matrix.
        double ip = 0;
        for (int32_t l = 0; l < n; ++l) ip += mat_el(&zp2, 0, l) * mat_el(&zp2a, 0, l);
        mat_put_el(&mse, j - 1, 0, mat_el(&mse, j - 1, 0) + ip);
        // z3_j += (e_j Phi_h Su (x) e_j) G_h; z6_j += (e_j Phi_h (x) e_j Phi_h) D.
        if (int rc = var_kron(&zp2, &ej, &ftempa)) return rc;
        if (int rc = var_matmul(&ftempa, &Gh, &ftempb)) return rc;
        // Adding into z3j itself is fine because var_add reads each cell before it writes that
        // same cell.
        if (int rc = var_add(&z3j, &ftempb, &z3j, 1, "second matrix", "second matrix")) return rc;
        if (int rc = var_kron(&zp2a, &zp2a, &ftempc)) return rc;
        if (int rc = var_matmul(&ftempc, &D, &ftempd)) return rc;
        if (int rc = var_add(&z6j, &ftempd, &z6j, 1, "second matrix", "second matrix")) return rc;

        for (int i = 1; i <= n; ++i) {
            matrix_handle ei;
            if (int rc = checked(idx(o.et, i), &ei, 1, n, "et_i3")) return rc;
            double v = 0;
            // v is the entry of theta_h for equation j and impulse i when the et matrices are unit
            // rows. Its square joins the running numerator of the share.
            if (int rc = var_scalar_quadform(&ej, &Thh, &ei, &worka, &v)) return rc;
            mat_put_el(&Os, j - 1, i - 1, mat_el(&Os, j - 1, i - 1) + v * v);
            const double m = mat_el(&mse, j - 1, 0);
            // The negated test also stops NaN. m divides the share here and appears squared in the
            // derivatives below.
            if (!(m > 0)) {
                disp_text_at(3, "internal _fevdstd error: mse is not greater than zero\n");
                return err_report(498);
            }
            // The share is the summed squares over the forecast error variance: 9 over 12 gives
            // 0.75.
            mat_put_el(&Om, j - 1, i - 1, mat_el(&Os, j - 1, i - 1) / m);

            // Unlike z3 and z6, these sums are rebuilt from step 0 for each pair, which is why the
            // phi and g matrices of all steps up to h have to exist.
            var_fill(&z1, 0);
            var_fill(&z4, 0);
            double e = 0;
            for (int k = 0; k <= h; ++k) {
                if (int rc = var_matmul(&ej, &Phi[k], &zp0)) return rc;
                double r = 0;
                // r is e_j Phi_k P e_i', the response at step k. The derivative of r squared is 2r
                // times that of r, so each row vector is scaled by r here and the factor 2 is
                // applied after the loop.
                if (int rc = var_scalar_quadform(&zp0, &P, &ei, &worka, &r)) return rc;
                if (int rc = var_mul_transpose(&ei, &P, &ftempe)) return rc;
                if (int rc = var_kron(&ftempe, &ej, &ftempf)) return rc;
                if (int rc = var_scale(&ftempf, r, &ftempf)) return rc;
                if (int rc = var_matmul(&ftempf, &G[k], &ftempg)) return rc;
                if (int rc = var_add(&z1, &ftempg, &z1, 1, "second matrix", "second matrix")) return rc;
                // e rebuilds the numerator of the share from Phi_k and P; it agrees with omega_s
                // when theta_k equals Phi_k P.
                e += r * r;
                // ftempf is reused: the first product served the derivative through Phi_k, this
                // one serves the derivative through P.
                if (int rc = var_kron(&ei, &zp0, &ftempf)) return rc;
                if (int rc = var_scale(&ftempf, r, &ftempf)) return rc;
                if (int rc = var_matmul(&ftempf, &Hm, &ftempd)) return rc;
                if (int rc = var_add(&z4, &ftempd, &z4, 1, "second matrix", "second matrix")) return rc;
            }
            // littled = (m z1 - e z3_j) 2/m^2; dbar = (2m z4 - e z6_j) / m^2.
            if (int rc = var_scale(&z1, m, &z1)) return rc;
            // The quotient rule for e / m. Both e and m are quadratic in the Phi matrices, so the
            // 2 stands outside littled, while m is linear in sigu, so in dbar only z4 carries it.
            // With m = 4 and e = 1, littled is (4 z1 - z3) / 8 and dbar is (8 z4 - z6) / 16.
            if (int rc = var_scale(&z3j, e, &ftempg)) return rc;
            if (int rc = var_add(&z1, &ftempg, &littled, -1, "subtraction matrix", "output matrix for subtraction"))
                return rc;
            if (int rc = var_scale(&littled, 2 / (m * m), &littled)) return rc;
            if (int rc = var_scale(&z4, 2 * m, &z4)) return rc;
            if (int rc = var_scale(&z6j, e, &ftempd)) return rc;
            if (int rc = var_add(&z4, &ftempd, &dbar, -1, "subtraction matrix", "output matrix for subtraction"))
                return rc;
            if (int rc = var_scale(&dbar, 1 / (m * m), &dbar)) return rc;
            double q1 = 0, q2 = 0;
            if (int rc = var_scalar_quadform(&dbar, &Ss, &dbar, &workc, &q1)) return rc;
            if (int rc = var_scalar_quadform(&littled, &V2, &littled, &workb, &q2)) return rc;
            // The sum has no cross term, so the two sets of estimates are taken as uncorrelated.
            // What is stored is a variance, not a standard error.
            mat_put_el(&Oerr, j - 1, i - 1, q1 + q2);
        }
        // Polled once per equation, after all impulses of row j are finished.
        if (interp_poll_break(winpoll.pollrate[0])) return 1;
    }
    return 0;
}

}  // namespace

// Runs parse, option lookups, leftover check, value checks and computation in that order, so a
// wrong call is refused before any matrix is created or changed.
int cmd_fevdstd(int)
{
    if (int rc = var_parse_line(false)) return rc;
    syntax_ctx *sc = &syntax_global;
    parse_ctx tok{};
    fevd_opts o;
    o.zp2a = var_name_opt(&tok, sc, "zp2a", 4);
    o.et = var_name_opt(&tok, sc, "et", 2);
    o.phi = var_name_opt(&tok, sc, "phi", 3);
    o.ftempa = var_name_opt(&tok, sc, "ftempa", 6);
    o.n = var_int_opt(&tok, sc, "eqs", 3);
    // im1 is the step h itself and counts from 0.
    o.h = var_int_opt(&tok, sc, "im1", 3);
    o.zp2 = var_name_opt(&tok, sc, "zp2", 3);
    o.sigu = var_name_opt(&tok, sc, "sigu", 4);
    o.mse = var_name_opt(&tok, sc, "mse", 3);
    o.z3 = var_name_opt(&tok, sc, "z3", 2);
    o.gname = var_name_opt(&tok, sc, "gname", 5);
    o.p = var_int_opt(&tok, sc, "k2p", 3);
    o.ftempb = var_name_opt(&tok, sc, "ftempb", 6);
    o.ftempc = var_name_opt(&tok, sc, "ftempc", 6);
    o.ftempd = var_name_opt(&tok, sc, "ftempd", 6);
    o.s = var_int_opt(&tok, sc, "ksum", 4);
    o.dname = var_name_opt(&tok, sc, "dname", 5);
    o.z6 = var_name_opt(&tok, sc, "z6", 2);
    o.worka = var_name_opt(&tok, sc, "worka", 5);
    o.theta = var_name_opt(&tok, sc, "theta", 5);
    o.omegas = var_name_opt(&tok, sc, "omegas", 6);
    o.omegab = var_name_opt(&tok, sc, "omegab", 6);
    o.z1 = var_name_opt(&tok, sc, "z1name", 6);
    o.z4 = var_name_opt(&tok, sc, "z4name", 6);
    o.zp0 = var_name_opt(&tok, sc, "zp0name", 7);
    o.pname = var_name_opt(&tok, sc, "pname", 5);
    o.ftempe = var_name_opt(&tok, sc, "ftempe", 6);
    o.ftempf = var_name_opt(&tok, sc, "ftempf", 6);
    o.ftempg = var_name_opt(&tok, sc, "ftempg", 6);
    o.hname = var_name_opt(&tok, sc, "hname", 5);
    o.littled = var_name_opt(&tok, sc, "littled", 7);
    o.dbar = var_name_opt(&tok, sc, "dbar", 4);
    o.v2 = var_name_opt(&tok, sc, "v2", 2);
    o.sigsig = var_name_opt(&tok, sc, "sigsig", 6);
    o.omegaerr = var_name_opt(&tok, sc, "omegaerr", 8);
    o.workb = var_name_opt(&tok, sc, "workb", 5);
    o.workc = var_name_opt(&tok, sc, "workc", 5);
    // Has to follow the last lookup, since an option not yet asked for would still count as left
    // over.
    if (int rc = opt_report_leftover(&tok, sc)) return rc;
    // An absent option comes back as an empty name, so this one test makes all the names required.
    for (const std::string *s :
         {&o.zp2a, &o.zp2, &o.ftempa, &o.ftempb, &o.ftempc, &o.ftempd, &o.worka, &o.z1, &o.z4, &o.zp0, &o.ftempe,
          &o.ftempf, &o.ftempg, &o.littled, &o.dbar, &o.workb, &o.workc, &o.et, &o.phi, &o.sigu, &o.mse, &o.z3,
          &o.gname, &o.dname, &o.z6, &o.theta, &o.omegas, &o.omegab, &o.pname, &o.hname, &o.v2, &o.sigsig,
          &o.omegaerr})
        if (s->empty()) return err_report(198);
    // Missing is tested by itself because a plain comparison with the lower bound need not catch
    // it. The step may be 0, while the three sizes start at 1.
    auto bad = [](int v, int low) { return v == VAR_INT_MISSING || v < low; };
    if (bad(o.n, 1) || bad(o.h, 0) || bad(o.p, 1) || bad(o.s, 1)) return err_report(198);
    const int rc = fevdstd_run(o);
    // Sets the class to global on success and failure alike, so the state left behind does not
    // depend on where the run stopped.
    matst.matrix_class = MAT_CLASS_GLOBAL;
    return rc;
}
