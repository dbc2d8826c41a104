// Varimax and promax rotation: the engine, rotate_cmd8 and _rotate_mat.
#include "kernel/estimation/factor/rotate.h"

#include "kernel/estimation/factor/factor_dense.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/data/store/dsa_types.h"
#include "kernel/estimation/commands.h"
#include "kernel/data/store/est_state.h"
#include "kernel/expr/vm/legacy_results.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/matrix/ops/mat_ops.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/matfn/mat_eigen.h"
#include "kernel/matrix/matfn/mat_sweep.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/matrix/stripe/ms_build.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/text/numfmt.h"
#include "kernel/interp/core/break_poll.h"

// Rotates factor loadings by varimax, with promax as an optional second stage, for two commands.
// Each command copies its input into a row-major array, reads the shared options into a
// factor_results, runs rotate_engine and stores the outcome through store_result. cmd_rotate8
// takes Ld from the estimation class, writes the updated record back and prints the rotated table,
// while cmd_rotate_mat reads one global matrix and creates two others. The engine touches no
// stored matrix, so an error or Break inside it reaches the commands before they store a result.
// The matrix class is shared state and is set again before stores.
rotate_state rotst;

namespace {

constexpr uint8_t LEVEL_RESULT = 0, LEVEL_TEXT = 1, LEVEL_ERROR = 3;
constexpr double MISSING = 0x1p1023;
using mat = factor_mat;

mat identity(int k)
{
    mat I(static_cast<size_t>(k) * k, 0.0);
    for (int i = 0; i < k; ++i) I[i * k + i] = 1;
    return I;
}

// Work arrays of one rotation. Ld has row stride r throughout, while L, T, B, A and V are laid out
// with stride k, and k can fall below r; an index that mixes the two strides reads the wrong
// element.
struct engine {
    int p, r, k;
    mat Ld;  // p x r, normalised while the rotation runs
    mat T, L, B, A, V;

    // L = first k columns of Ld times T.
    void make_L()
    {
        // Assigned afresh on each call because k, and with it the row stride, may have changed
        // since the last one.
        L.assign(static_cast<size_t>(p) * k, 0.0);
        for (int i = 0; i < p; ++i)
            for (int j = 0; j < k; ++j) {
                double s = 0;
                for (int t = 0; t < k; ++t) s += Ld[i * r + t] * T[t * k + j];
                L[i * k + j] = s;
            }
    }

    // One pass of plane rotations over adjacent column pairs.
    void pairwise_sweep()
    {
        // With three columns the pairs are (0,1) and then (1,2); columns 0 and 2 meet only through
        // column 1 and through repeated sweeps.
        for (int j = 1; j < k; ++j) {
            double sa = 0, sb = 0, suv2 = 0, suv = 0;
            for (int i = 0; i < p; ++i) {
                const double x = L[i * k + j - 1], y = L[i * k + j];
                const double u = x * x - y * y, v = 2 * x * y;
                sa += u;
                sb += v;
                suv2 += u * u - v * v;
                suv += u * v;
            }
            // C and D are the sums corrected for their means over the p rows; D / C is the tangent
            // of four times the angle that maximises the varimax criterion for this pair.
            const double C = suv2 - (sa * sa - sb * sb) / p;
            const double D = 2 * suv - 2 * sa * sb / p;
            double phi;
            if (C != 0) {
                phi = std::atan(D / C);
                // atan cannot tell opposite quadrants apart, so a negative C moves the angle by
                // pi: C = -1 and D = 1 give -pi/4 - pi = -5pi/4, and the columns turn by a quarter
                // of that.
                if (C < 0) phi -= M_PI;
            } else {
                phi = D >= 0 ? M_PI : -M_PI;
            }
            // phi stays above -3pi/2 and at most pi, so phi / 4 lies within a quarter turn of 0
            // and the positive root is the right cosine.
            const double s = std::sin(phi / 4), c = std::sqrt(1 - s * s);
            for (int a = 0; a < k; ++a) {
                // Both old values are saved first, since each new column needs both of them. A
                // plane rotation applied to T keeps it orthogonal.
                const double t1 = T[a * k + j - 1], t2 = T[a * k + j];
                T[a * k + j - 1] = t1 * c + t2 * s;
                T[a * k + j] = t2 * c - t1 * s;
            }
            // The next pair shares column j, so L must already show this turn before that pair's
            // sums are taken.
            make_L();
        }
    }
};

int print_criterion(double d)
{
    char num[64];
    dfmt_number_into(num, "%12.7f", d, 0);
    disp_text_at(LEVEL_TEXT, "criterion = ");
    return disp_text_at(LEVEL_RESULT, std::string(num) + "\n");
}

}  // namespace

// Varimax runs first, then promax if asked for. Ld0 must hold nvars x k_f values and nrotate must
// not exceed k_f, because the first nrotate columns are read. Besides 0 and 1 it can return 909 or
// 9802 from the eigenvalue step, or the code of a failed inversion; on those returns the matrices
// in out, apart from M2, have not been filled.
int rotate_engine(const factor_results &rec, const double *Ld0, bool display, rotation_out *out)
{
    engine e;
    e.p = rec.nvars;
    e.r = rec.k_f;
    e.k = rec.nrotate;
    const int p = e.p, r = e.r;
    e.Ld.assign(Ld0, Ld0 + static_cast<size_t>(p) * r);
    // Horst weights: the length of each variable's loading row. A row of
    // zeros has nothing to normalise and keeps the weight 1.
    std::vector<double> h(p, 1.0);
    if (rec.horst)
        for (int i = 0; i < p; ++i) {
            double s = 0;
            for (int j = 0; j < r; ++j) s += e.Ld[i * r + j] * e.Ld[i * r + j];
            s = std::sqrt(s);
            // A row (0.3, 0.4) has length 0.5 and becomes (0.6, 0.8); the weight 0.5 is kept to
            // restore the scale after the rotation.
            if (s > 0) h[i] = s;
            for (int j = 0; j < r; ++j) e.Ld[i * r + j] /= h[i];
        }

    double d0 = -1, d = 0;
    // Each turn is one attempt with a fixed number of factors, started again from the identity. An
    // attempt can fail only with three or more factors, so retries never go below two and the loop
    // ends.
    for (;;) {
        const int k = e.k;
        e.T = identity(k);
        e.B.assign(static_cast<size_t>(k) * k, 0.0);
        e.make_L();
        bool failed = false;
        if (k >= 2) {
            int it = 0;
            d = 0;
            mat c(k), Q, lam(k), sq(k);
            for (;;) {
                // At least three passes run. Then the loop stops once the criterion's gain is
                // below ltolerance times its value: from 5 to 5.00000004 at 1e-8 the gain 4e-8 is
                // under 5e-8. The limit of 1000 passes and Break also end it without marking the
                // attempt as failed.
                if ((it > 2 && d - d0 < d * rec.ltolerance) || it >= 1000 || interp.break_flag) break;
                win_poll(winpoll.pollrate[0]);
                for (int j = 0; j < k; ++j) {
                    double s = 0;
                    for (int i = 0; i < p; ++i) s += e.L[i * k + j] * e.L[i * k + j];
                    c[j] = s;
                }
                // B = Ld'(L * (L^2 - c/p)) element by element, the varimax gradient. It is formed
                // from the unrotated Ld, so the T derived from it is the whole rotation and not a
                // step on top of the previous T.
                for (int a = 0; a < k; ++a)
                    for (int j = 0; j < k; ++j) {
                        double s = 0;
                        for (int i = 0; i < p; ++i) {
                            const double l = e.L[i * k + j];
                            s += e.Ld[i * r + a] * l * (l * l - c[j] / p);
                        }
                        e.B[a * k + j] = s;
                    }
                // B'B has the squared singular values of B as its eigenvalues, which is what the
                // polar factor below needs.
                e.A = factor_tmul(e.B, e.B, k, k, k);
                // The eigenvalue routine works in place, so it gets a copy; the eigenvectors are
                // then put back in A, and they are what out->A carries after varimax.
                Q = e.A;
                // 909 passes through unchanged; any other failure is reported as 1 when Break is
                // set and as 9802 otherwise.
                if (int rc = mat_symeigen_stride(k, Q.data(), k, lam.data())) return rc == 909 ? rc : interp.break_flag ? 1 : 9802;
                e.A = Q;
                ++it;
                // The polar step divides by roots of the eigenvalues, which a gradient of zeros
                // rules out, so plane rotations move the loadings on instead. One or two factors
                // also come this way: two columns form a single pair.
                if (lam[0] <= 0 || k < 3) {
                    e.pairwise_sweep();
                    // Equal values make the gain 0, so with a positive ltolerance the loop stops
                    // after three sweeps. For two factors the reported criterion is therefore the
                    // constant 1.
                    if (k == 2) d = d0 = 1;
                    continue;
                }
                bool miss = false;
                for (int j = 0; j < k; ++j) {
                    // A negative eigenvalue has no real root; marking it missing makes the whole
                    // criterion missing instead of leaving a NaN in the sum.
                    sq[j] = lam[j] >= 0 ? std::sqrt(lam[j]) : MISSING;
                    if (double_is_missing(sq[j])) miss = true;
                }
                double dn = 0;
                if (miss) {
                    dn = MISSING;
                } else {
                    // This is the trace of Q diag(sq) Q'. With orthonormal eigenvectors it equals
                    // the sum of the roots: 3, 2 and 1 give 6.
                    for (int i = 0; i < k; ++i)
                        for (int j = 0; j < k; ++j) dn += Q[i * k + j] * sq[j] * Q[i * k + j];
                }
                if (rec.trace)
                    if (int rc = print_criterion(dn)) return rc;
                // The negated comparison rejects NaN as well as 0. Without a positive last root
                // the reciprocals below do not exist, so the attempt is given up.
                if (!(sq[k - 1] > 0) || double_is_missing(sq[k - 1])) {
                    failed = true;
                    break;
                }
                // T = B Q diag(1/sqrt(lambda)) Q', the orthogonal polar factor of B.
                e.V.assign(static_cast<size_t>(k) * k, 0.0);
                for (int j = 0; j < k; ++j) e.V[j * k + j] = 1 / sq[j];
                mat QV = factor_mul(Q, e.V, k, k, k);
                mat QVQ(static_cast<size_t>(k) * k, 0.0);
                for (int i = 0; i < k; ++i)
                    for (int j = 0; j < k; ++j) {
                        double s = 0;
                        // Q is indexed by j first, which multiplies by its transpose without
                        // forming it.
                        for (int t = 0; t < k; ++t) s += QV[i * k + t] * Q[j * k + t];
                        QVQ[i * k + j] = s;
                    }
                e.T = factor_mul(e.B, QVQ, k, k, k);
                e.make_L();
                // d0 must take the old criterion before d is overwritten, or the gain tested at
                // the top of the loop would be 0 every time.
                d0 = d;
                d = dn;
            }
        }
        if (!failed) break;
        e.k = k - 1;
        if (display) {
            disp_text_at(LEVEL_TEXT, "cannot rotate; attempting fewer factors\n");
            disp_flush();
        }
        d0 = d;
    }

    const int k = e.k;
    out->M2.clear();
    if (rec.rotation == ROTATE_PROMAX) {
        // The target: each loading raised to the power, its sign kept
        // (from the normalised loadings when they are normalised).
        mat P(static_cast<size_t>(p) * k);
        // With power 3 a loading of -0.5 becomes -0.5 * 0.25 = -0.125, so small loadings shrink
        // towards 0 faster than large ones.
        for (size_t i = 0; i < P.size(); ++i) P[i] = e.L[i] * std::pow(std::fabs(e.L[i]), rec.power - 1);
        // The weights come off only after the target is taken, so the fit below uses loadings on
        // their original scale. Without horst each weight is 1 and nothing changes.
        for (int i = 0; i < p; ++i)
            for (int j = 0; j < k; ++j) e.L[i * k + j] *= h[i];
        mat LtP = factor_tmul(e.L, P, p, k, k);
        e.A = factor_tmul(e.L, e.L, p, k, k);
        if (int rc = factor_invsym(&e.A, k)) return rc;
        // U = (L'L)^-1 L'P, the least-squares transformation that brings L closest to the target.
        mat U = factor_mul(e.A, LtP, k, k, k);
        e.B = U;
        e.A = factor_tmul(U, U, k, k, k);
        if (int rc = factor_invsym(&e.A, k)) return rc;
        mat S(static_cast<size_t>(k) * k, 0.0);
        // Scaling column j of U by the root of the j-th diagonal of (U'U)^-1 gives the factors
        // unit variance: a diagonal of 4 doubles the column, and the inverse product then has 4 /
        // 4 = 1 there.
        for (int j = 0; j < k; ++j) S[j * k + j] = std::sqrt(e.A[j * k + j]);
        e.A = S;
        out->M2 = factor_mul(U, S, k, k, k);
        // Only L becomes oblique; T still holds the orthogonal varimax rotation that M2 is applied
        // after.
        e.L = factor_mul(e.L, out->M2, p, k, k);
    } else {
        for (int i = 0; i < p; ++i)
            for (int j = 0; j < k; ++j) e.L[i * k + j] *= h[i];
    }
    // V is filled only by the polar step, so a rotation done purely by sweeps, or one with a
    // single factor, would otherwise have no V to store.
    if (e.V.empty()) e.V = identity(k);
    // A single factor is not iterated on: its work matrix is the k x k zero
    // matrix, so that every result of the rotation can be stored.
    if (e.A.empty()) e.A.assign(static_cast<size_t>(k) * k, 0.0);
    out->k = k;
    out->criterion = d;
    out->L = std::move(e.L);
    out->T = std::move(e.T);
    out->B = std::move(e.B);
    out->A = std::move(e.A);
    out->V = std::move(e.V);
    // Break leaves the iteration early but out is still filled; both commands stop on the 1 before
    // they store it.
    return interp.break_flag ? 1 : 0;
}

namespace {

// One result matrix in the current class, full storage; the test countdown
// may refuse it.
int store_result(const char *name, const mat &m, int rows, int cols)
{
    // A countdown of 3 lets two stores through and refuses the third, after which it rests at 0
    // and refuses nothing more.
    if (rotst.store_fail_countdown > 0 && --rotst.store_fail_countdown == 0) return 950;
    // An array shorter than rows x cols is refused here, so mat_store is not given a shape the
    // data cannot fill.
    if (rows < 1 || cols < 1 || m.size() < static_cast<size_t>(rows) * cols) return 950;
    // The bounds are zero-based and inclusive, hence the - 1; cols is also the row stride of the
    // data.
    return mat_store(name, MAT_FULL, m.data(), cols, 0, rows - 1, 0, cols - 1) ? 0 : 950;
}

// Options shared by both commands into rec: varimax, promax[(#)], horst
// (kaiser too when allow_kaiser), ltolerance(#), trace.
void read_rotation_options(parse_ctx *tok, syntax_ctx *sc, factor_results *rec, bool allow_kaiser)
{
    rec->rotation = ROTATE_VARIMAX;
    rec->power = 3;
    if (opt_find(tok, sc, "varimax", 1, false)) rec->rotation = ROTATE_VARIMAX;
    double num[1];
    // The form with a number is tried before the bare word. promax(.) falls back to 3, and promax
    // given together with varimax wins because it is read later.
    if (opt_number_args(tok, sc, "promax", 1, num, 1, false) == 1) {
        rec->rotation = ROTATE_PROMAX;
        rec->power = double_is_missing(num[0]) ? 3 : num[0];
    } else if (opt_find(tok, sc, "promax", 1, false)) {
        rec->rotation = ROTATE_PROMAX;
    }
    // promax(0.5) is raised to 1. A power below 1 would give a zero loading a negative exponent,
    // and 0 times infinity is NaN in the target.
    if (rec->power < 1) rec->power = 1;
    rec->horst = opt_find(tok, sc, "horst", 1, false) != 0;
    if (allow_kaiser && opt_find(tok, sc, "kaiser", 4, false)) rec->horst = 1;
    rec->ltolerance = 1e-8;
    if (opt_number_args(tok, sc, "ltolerance", 1, num, 1, false) == 1) rec->ltolerance = num[0];
    rec->trace = opt_find(tok, sc, "trace", 1, false) != 0;
}

// Always returns 301, so a caller can print the explanation and leave in one statement.
int pc_paragraph()
{
    err_report(301);
    disp_kmcl_at(LEVEL_ERROR,
                 "\n{p 3 4 4}(You previously estimated using -factor, pc-, but you probably\n"
                 "intended to use -factor, pcf-.  -factor, pc- means principal\n"
                 "component analysis and -factor, pcf- means principal component\n"
                 "FACTOR analysis.  You need to reestimate the model.){p_end}\n");
    return 301;
}

// The rotated loadings table: blocks of at most six factors, the uniqueness
// column in the last block when it has room, else in a block of its own.
int display_rotated(const factor_results &rec)
{
    const char *what = rec.rotation == ROTATE_PROMAX ? "promax" : "varimax";
    if (int rc = disp_text_at(LEVEL_TEXT, std::string("\n            (") + what + " rotation)\n")) return rc;
    const bool uniq = rec.method != FACTOR_PC;
    const int k = rec.nrotate;
    for (int first = 0; first < k; first += 6) {
        const int end = first + 6 < k ? first + 6 : k;
        const bool last = end == k;
        // Five factors take one block with the uniqueness beside them; six fill the block, so the
        // uniqueness follows alone; eight give a block of six, then two factors with the
        // uniqueness.
        const bool here = last && uniq && end - first < 6;
        if (int rc = factor_display_loadings(&rec, 1, first, end, here)) return rc;
        if (last && uniq && !here)
            if (int rc = factor_display_loadings(&rec, 1, end, end, true)) return rc;
    }
    return interp_poll_break(winpoll.pollrate[0]);
}

}  // namespace

int cmd_rotate8(int)
{
    result_clear_all();
    parse_ctx *pc = &interp.parse;
    syntax_ctx *sc = &syntax_global;
    if (int rc = syntax_parse_options(pc, SYNTAX_NOT_ALLOWED)) return rc;
    if (est.est_state != EST_STATE_FACTOR) return err_report(301);
    factor_results rec;
    // The method is looked at only once the record has been read; a failed read gives the same
    // message as principal components.
    if (!factor_results_read(&rec) || rec.method == FACTOR_PC) return pc_paragraph();

    parse_ctx tok{};
    read_rotation_options(&tok, sc, &rec, false);
    int nf = 0;
    const bool nf_given = opt_int_arg_given(&tok, sc, "factors", 1, &nf);
    // Has to follow every option lookup, since whatever has not been asked for by now counts as an
    // error.
    if (int rc = opt_report_leftover(&tok, sc)) return rc;
    if (nf_given && nf <= 0) {
        disp_kmcl_at(LEVEL_ERROR, "{p}factors() must be greater than 0{p_end}\n");
        return 198;
    }
    // factors(10) on a fit with 4 factors rotates 4. The cap also keeps the engine inside the
    // columns of Ld.
    rec.nrotate = !nf_given || nf > rec.k_f ? rec.k_f : nf;
    rec.rotated = 0;

    matst.matrix_class = MAT_CLASS_EST;
    matrix_handle ld;
    // Ld may have more columns than k_f; only the first k_f are copied.
    if (!mat_lookup("Ld", &ld) || ld.rows != rec.nvars || ld.cols < rec.k_f) return err_report(301);
    mat Ld(static_cast<size_t>(rec.nvars) * rec.k_f);
    for (int i = 0; i < rec.nvars; ++i)
        for (int j = 0; j < rec.k_f; ++j) Ld[i * rec.k_f + j] = mat_el(&ld, i, j);

    rotation_out out;
    if (int rc = rotate_engine(rec, Ld.data(), true, &out)) return rc;
    // The engine may have dropped factors, so the record takes the count reached and not the one
    // asked for.
    rec.nrotate = out.k;
    const int k = out.k, p = rec.nvars;
    matst.matrix_class = MAT_CLASS_EST;
    if (int rc = store_result("L", out.L, p, k)) return rc;
    if (int rc = store_result("M", out.T, k, k)) return rc;
    if (int rc = store_result("B", out.B, k, k)) return rc;
    if (int rc = store_result("A", out.A, k, k)) return rc;
    if (int rc = store_result("V", out.V, k, k)) return rc;
    // After varimax no M2 is written here; readers must look at the record's rotation before they
    // use that matrix, as the scoring command does.
    if (rec.rotation == ROTATE_PROMAX)
        if (int rc = store_result("M2", out.M2, k, k)) return rc;
    rec.rotated = 1;
    // The record goes last, so rotated is set in the stored results only after every matrix has
    // been accepted.
    if (int rc = factor_results_write(rec)) return rc;
    return display_rotated(rec);
}

namespace {

int rotate_mat_body()
{
    parse_ctx *pc = &interp.parse;
    syntax_ctx *sc = &syntax_global;
    std::string names[3];
    // In order: the input, the name for the rotated loadings, the name for the rotation matrix.
    for (std::string &n : names) n = tok_next(pc, TOK_SEP_COMMAND);
    // The input: an existing global matrix that fits matsize, no wider
    // than long, without missing values.
    matst.matrix_class = MAT_CLASS_GLOBAL;
    matrix_handle ain;
    if (int rc = mat_find_checked(names[0].c_str(), &ain)) return rc;
    const int32_t ms = setting_matsize();
    // Each dimension must be below the setting, not equal to it: a value of 40 admits 39 rows.
    if (ain.rows >= ms || ain.cols >= ms) return err_report(908);
    if (ain.rows < ain.cols) return err_report(503);
    const int p = ain.rows, k = ain.cols;
    mat Ld(static_cast<size_t>(p) * k);
    for (int i = 0; i < p; ++i)
        for (int j = 0; j < k; ++j) {
            const double v = mat_el(&ain, i, j);
            if (double_is_missing(v)) {
                err_prefix(nullptr);
                disp_text_at(LEVEL_ERROR, "_rotate_mat: ");
                return err_report(504);
            }
            Ld[i * k + j] = v;
        }
    for (int i = 1; i < 3; ++i) {
        if (int rc = mat_name_check(names[i].c_str(), true)) return rc;
        if (int rc = name_check_reserved(names[i].c_str())) return rc;
    }
    // The output names are dropped next, so a name shared with the input would delete the user's
    // matrix.
    if (names[0] == names[1] || names[0] == names[2] || names[1] == names[2]) return err_report(198);
    mat_drop_global(names[1].c_str());
    mat_drop_global(names[2].c_str());
    if (int rc = syntax_parse_options(pc, SYNTAX_NOT_ALLOWED)) return rc;
    factor_results rec;
    parse_ctx tok{};
    read_rotation_options(&tok, sc, &rec, true);
    if (int rc = opt_report_leftover(&tok, sc)) return rc;
    rec.nvars = p;
    // There is no factors() option here: every column of the input takes part.
    rec.k_f = rec.nrotate = k;
    rec.rotated = 0;

    // The rotation works on its own copies: the current estimation results
    // and their matrices are not touched, whatever the outcome.
    rotation_out out;
    if (int rc = rotate_engine(rec, Ld.data(), false, &out)) return rc;
    matst.matrix_class = MAT_CLASS_GLOBAL;
    const int kk = out.k;
    int rc = store_result(names[2].c_str(), out.T, kk, kk);
    if (rc == 0) rc = ms_set_default_both(names[2].c_str(), MAT_CLASS_GLOBAL);
    if (rc == 0) {
        // Set again so that this store does not depend on what the call before it left in the
        // shared class.
        matst.matrix_class = MAT_CLASS_GLOBAL;
        rc = store_result(names[1].c_str(), out.L, p, kk);
    }
    if (rc == 0) rc = ms_set_default_both(names[1].c_str(), MAT_CLASS_GLOBAL);
    // A failure at any step removes both outputs, so the caller never finds one without the other.
    // Only 950 still needs its message, as store_result returns the bare code.
    if (rc) {
        mat_drop_global(names[1].c_str());
        mat_drop_global(names[2].c_str());
        if (rc == 950) return err_report(950);
        return rc;
    }
    matst.matrix_class = MAT_CLASS_GLOBAL;
    return 0;
}

}  // namespace

// The r() results of the caller stand when the rotation succeeds; a failure
// clears them.
int cmd_rotate_mat(int)
{
    const int rc = rotate_mat_body();
    if (rc) result_clear_all();
    return rc;
}
