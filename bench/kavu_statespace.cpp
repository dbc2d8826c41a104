// Benchmark of the state-space filter and the DCC likelihood, each against
// a hand loop in the same run:
//   _ss_evalfilter_u() with scores on 10,000 observations of a model with
//     4 states and 2 series (4 score parameters), against a hand-written
//     square-root filter (Householder QR of the same pre-array) carrying the
//     same derivative recursions;
//   _ss_hessian_u() over 2 x 10 model copies of that model (10 score
//     parameters): 8 processors against 1;
//   _mgarch_ll_dcc_u() on 100,000 observations of 3 series against a hand
//     loop of the same recursion and normal log density.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_kavu.h"
#include "bench/bench_util.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/kavu/vm/kv_value.h"
#include "kernel/kavu/vm/kv_vm.h"

namespace {

// The model sizes: M states and K observed series. Several places write the same sizes as
// literals, such as the "J(4, ..." strings in model() and filter() and the two-term sums over Fi
// in the hand filter, so changing a constant here means changing those too.
constexpr int M = 4, K = 2;
// Observations per model copy. main() settles it before any matrix is created, because named(),
// model() and hand_filter::run() all size or bound their work by it.
int64_t N = 10000;

// Returns the data of a new global, stored by rows: element (i, j) is at i * c + j. Statements
// refer to the same matrix by its name, so filling the returned array is how main() hands inputs
// to the built-ins.
double *named(const char *name, int64_t r, int64_t c)
{
    return kv_real(kv_new_named(name, KV_REAL, static_cast<uint64_t>(r), static_cast<uint64_t>(c)));
}

// A negative return from the timed statement counts as failure; otherwise the return is the
// elapsed time that main() uses directly for its ratios.
bool run(const std::string &s) { return kavu_bench_statement(s) >= 0; }

// A struct value whose pointer column has n fresh members.
void blank(const std::string &v, int n)
{
    // The struct type ssm must already be declared, which main() does before its first call of
    // model() or filter().
    run(v + " = ssm()");
    run(v + ".p = J(" + std::to_string(n) + ", 1, NULL)");
    // Each member gets a cell of its own, so a later assignment through one pointer leaves the
    // others alone.
    for (int j = 1; j <= n; ++j) run(v + ".p[" + std::to_string(j) + "] = &J(1, 1, 0)");
    // The last member holds -99 instead of 0: member 57 of a model and member 19 of a filter.
    run("*" + v + ".p[" + std::to_string(n) + "] = -99");
}

// Assigns through the pointer, so blank() must have given v its cells first. For example set("Mb",
// 3, "4") runs *Mb.p[3] = 4.
void set(const std::string &v, int j, const std::string &e) { run("*" + v + ".p[" + std::to_string(j) + "] = " + e); }

// The model column v over the globals T, Z, Q, H, WU, WV, y and the
// parameter table tabname.
void model(const std::string &v, const std::string &tab, int np)
{
    // Starting from blank() means that a member not set below stays a 1 x 1 zero.
    blank(v, 57);
    const std::string n = std::to_string(N), p = std::to_string(np);
    // Pairs of member number and the expression it receives. Member 4 is k ln(2 pi) with k = 2,
    // the constant that the hand filter also adds per observation. Members 18, 21, 24, 25 and 34
    // come from globals that main() must have created before.
    const char *sets[][2] = {{"1", "0"},  {"4", "2 * 1.8378770664093453"}, {"5", "0"}, {"7", "4"},  {"8", "2"},
                             {"10", "4"}, {"11", "2"},  {"12", "1"},  {"16", "J(10, 1, 0)"}, {"17", "J(10, 1, 3)"},
                             {"18", "T"}, {"19", "J(0, 0, 0)"}, {"20", "I(4)"}, {"21", "Z"}, {"22", "J(0, 0, 0)"},
                             {"23", "I(2)"}, {"24", "Q"}, {"25", "H"}, {"27", "WU"}, {"28", "WV"},
                             {"29", "Q"}, {"30", "H"}, {"34", "y"}, {"36", "J(0, 0, 0)"}};
    for (auto &s : sets) set(v, std::atoi(s[0]), s[1]);
    set(v, 3, p);
    set(v, 6, n);
    set(v, 31, tab);
    // The derivative stores: pointer columns of named matrices, one per
    // parameter.
    for (int j : {37, 38, 52}) {
        std::string list;
        for (int i = 1; i <= np; ++i) {
            const std::string g = "d" + std::to_string(j) + v + "_" + std::to_string(i);
            run(g + " = J(4, " + (j == 37 ? "1" : "4") + ", 0)");
            list += (i > 1 ? " \\ &" : "&") + g;
        }
        // The member points to a column of pointers, so a derivative matrix is reached through two
        // dereferences.
        run(v + ".p[" + std::to_string(j) + "] = &(" + list + ")");
    }
}

// Builds the working storage that goes with one model. The shapes follow from 4 states and 2
// series: member 7, for one, is 10 x 6, the (2m + k) x (m + k) shape of the hand filter's
// pre-array.
void filter(const std::string &v)
{
    blank(v, 19);
    const char *sets[][2] = {{"4", "J(2, 2, 0)"}, {"5", "I(4)"},        {"6", "J(4, 2, 0)"}, {"7", "J(10, 6, 0)"},
                             {"8", "J(6, 6, 0)"}, {"9", "J(2, 4, 0)"},  {"10", "J(2, 2, 0)"}, {"11", "J(4, 4, 0)"},
                             {"12", "I(4)"},      {"13", "J(2, 1, 0)"}, {"14", "J(2, 1, 0)"}, {"15", "J(4, 1, 0)"},
                             {"16", "J(4, 1, 0)"}, {"17", "J(2, 1, 0)"}};
    for (auto &s : sets) set(v, std::atoi(s[0]), s[1]);
}

// The hand-written filter: the pre-array's Householder QR, the likelihood
// and the derivative recursions of four parameters (T_11, Z_12, Q_11,
// H_22), all dense on fixed sizes.
struct hand_filter {
    // WU and WV are square roots of the noise covariances, WU WU' = H and WV WV' = Q. Here both
    // are diagonal.
    double T[M][M], Z[K][M], WU[K][K], WV[M][M];
    const double *y;
    // Returns the log likelihood and writes row t of the N x 4 array scores, which the caller
    // owns. Each call starts again from the same state, so repeated timings do identical work.
    // Within a period the order matters: the scores need the old a and P, so these are replaced
    // last.
    double run(double *scores)
    {
        // P and its square root Ps both start at the identity, which keeps P = Ps Ps'. The
        // derivatives start at zero because this start does not depend on the parameters.
        double a[M] = {0}, P[M][M] = {}, Ps[M][M] = {}, dA[4][M] = {}, dP[4][M][M] = {};
        for (int i = 0; i < M; ++i) P[i][i] = Ps[i][i] = 1;
        double tot = 0;
        for (int64_t t = 0; t < N; ++t) {
            // Pre-array (2m + k) x (m + k), column-major in A.
            constexpr int R = 2 * M + K, C = M + K;
            // The first index is the column. The row blocks are (Ps'Z', Ps'T'), (WU', 0) and (0,
            // WV'), so that A'A holds ZPZ' + H, TPZ' and TPT' + Q without forming them. The two
            // zero blocks rely on this initializer.
            double A[C][R] = {};
            for (int i = 0; i < M; ++i) {
                for (int j = 0; j < K; ++j) {
                    double s = 0;
                    for (int l = 0; l < M; ++l) s += Z[j][l] * Ps[l][i];
                    A[j][i] = s;
                }
                for (int j = 0; j < M; ++j) {
                    double s = 0;
                    for (int l = 0; l < M; ++l) s += T[j][l] * Ps[l][i];
                    A[K + j][i] = s;
                }
            }
            for (int i = 0; i < K; ++i)
                for (int j = 0; j < K; ++j) A[j][M + i] = WU[j][i];
            for (int i = 0; i < M; ++i)
                for (int j = 0; j < M; ++j) A[K + j][M + K + i] = WV[j][i];
            // Householder QR.
            for (int c = 0; c < C; ++c) {
                double nrm = 0;
                for (int r = c; r < R; ++r) nrm += A[c][r] * A[c][r];
                nrm = std::sqrt(nrm);
                // A zero column needs no reflection, and going on would divide by vv = 0 below.
                if (nrm == 0) continue;
                // The sign is opposite to the diagonal's, so the subtraction below adds magnitudes
                // and cannot cancel: with a diagonal of 3 and a norm of 5, alpha is -5 and v[c]
                // becomes 8. The diagonal of the factor can therefore be negative.
                const double alpha = A[c][c] > 0 ? -nrm : nrm;
                double v[R];
                for (int r = c; r < R; ++r) v[r] = A[c][r];
                v[c] -= alpha;
                double vv = 0;
                for (int r = c; r < R; ++r) vv += v[r] * v[r];
                // Applies I - 2vv'/(v'v) to this column and those to its right. Entries below the
                // diagonal end up at rounding level and are not read when the factor is unpacked.
                for (int cc = c; cc < C; ++cc) {
                    double s = 0;
                    for (int r = c; r < R; ++r) s += v[r] * A[cc][r];
                    s *= 2 / vv;
                    for (int r = c; r < R; ++r) A[cc][r] -= s * v[r];
                }
            }
            // The transposed triangular factor splits into F12, Kb and Pn, with F12 F12' = F, Kb
            // F12' = TPZ' and Pn Pn' equal to the next P. Entries above the diagonals of F12 and
            // Pn must be zero, since later products run over full rows.
            double F12[K][K] = {}, Kb[M][K], Pn[M][M] = {};
            for (int i = 0; i < K; ++i)
                for (int j = 0; j <= i; ++j) F12[i][j] = A[i][j];
            for (int i = 0; i < M; ++i) {
                for (int j = 0; j < K; ++j) Kb[i][j] = A[K + i][j];
                for (int j = 0; j <= i; ++j) Pn[i][j] = A[K + i][K + j];
            }
            // F itself is formed again because the derivative of P below needs it.
            double F[K][K], Li[K][K] = {}, Fi[K][K];
            for (int i = 0; i < K; ++i)
                for (int j = 0; j < K; ++j) {
                    double s = 0;
                    for (int l = 0; l < K; ++l) s += F12[i][l] * F12[j][l];
                    F[i][j] = s;
                }
            // F^-1 from the triangular factor.
            Li[0][0] = 1 / F12[0][0];
            Li[1][1] = 1 / F12[1][1];
            Li[1][0] = -F12[1][0] * Li[0][0] / F12[1][1];
            for (int i = 0; i < K; ++i)
                for (int j = 0; j < K; ++j) {
                    double s = 0;
                    // F = F12 F12' gives F^-1 = Li'Li, hence the sum over the rows of Li.
                    for (int l = 0; l < K; ++l) s += Li[l][i] * Li[l][j];
                    Fi[i][j] = s;
                }
            double v[K], Fv[K];
            for (int i = 0; i < K; ++i) {
                // The innovation v = y - Za, with a the state predicted from earlier periods.
                double s = y[t * K + i];
                for (int l = 0; l < M; ++l) s -= Z[i][l] * a[l];
                v[i] = s;
            }
            for (int i = 0; i < K; ++i) Fv[i] = Fi[i][0] * v[0] + Fi[i][1] * v[1];
            // ln|F| is twice the sum of the logs of the factor's diagonal. The absolute values are
            // needed because the QR may leave negative diagonal entries.
            const double ld = 2 * (std::log(std::fabs(F12[0][0])) + std::log(std::fabs(F12[1][1])));
            tot += -0.5 * (2 * 1.8378770664093453 + ld + v[0] * Fv[0] + v[1] * Fv[1]);
            // Gain K = T P Z' F^-1, with P Z', Z P and T P Z'.
            double TP[M][M], PZt[M][K], ZP[K][M], TPZ[M][K], Kg[M][K];
            // The explicit gain serves only the derivative recursions; the state update further
            // down works from Kb.
            for (int i = 0; i < M; ++i)
                for (int j = 0; j < M; ++j) {
                    double s = 0;
                    for (int l = 0; l < M; ++l) s += T[i][l] * P[l][j];
                    TP[i][j] = s;
                }
            for (int i = 0; i < M; ++i)
                for (int j = 0; j < K; ++j) {
                    double s = 0, r = 0;
                    for (int l = 0; l < M; ++l) {
                        s += P[i][l] * Z[j][l];
                        r += TP[i][l] * Z[j][l];
                    }
                    PZt[i][j] = s;
                    // ZP is the transpose of PZ', which holds because P is symmetric.
                    ZP[j][i] = s;
                    TPZ[i][j] = r;
                }
            for (int i = 0; i < M; ++i)
                for (int j = 0; j < K; ++j) Kg[i][j] = TPZ[i][0] * Fi[0][j] + TPZ[i][1] * Fi[1][j];
            // Scores.
            for (int p = 0; p < 4; ++p) {
                // Each parameter is a single matrix element, so its derivative matrix has a single
                // 1. The order must match the columns of tab4 in main(). For Q and H the
                // derivative is with respect to the variance, not its square root.
                double dZ[K][M] = {}, dT[M][M] = {}, dV[M][M] = {}, dU[K][K] = {};
                if (p == 0) dT[0][0] = 1;
                if (p == 1) dZ[0][1] = 1;
                if (p == 2) dV[0][0] = 1;
                if (p == 3) dU[1][1] = 1;
                double dv[K], dF[K][K], ZdP[K][M], dPZ[M][K];
                for (int i = 0; i < K; ++i) {
                    double s = 0;
                    for (int l = 0; l < M; ++l) s += Z[i][l] * dA[p][l] + dZ[i][l] * a[l];
                    // y is fixed, so dv = -(Z da + dZ a).
                    dv[i] = -s;
                }
                for (int i = 0; i < K; ++i)
                    for (int j = 0; j < M; ++j) {
                        double s = 0;
                        for (int l = 0; l < M; ++l) s += Z[i][l] * dP[p][l][j];
                        ZdP[i][j] = s;
                        dPZ[j][i] = s;  // dP Z' (dP symmetric)
                    }
                for (int i = 0; i < K; ++i)
                    for (int j = 0; j < K; ++j) {
                        // dF = dH + Z dP Z' + dZ P Z' + Z P dZ'.
                        double s = dU[i][j];
                        for (int l = 0; l < M; ++l) s += ZdP[i][l] * Z[j][l] + dZ[i][l] * PZt[l][j] + ZP[i][l] * dZ[j][l];
                        dF[i][j] = s;
                    }
                double FdF[K][K];
                for (int i = 0; i < K; ++i)
                    for (int j = 0; j < K; ++j) FdF[i][j] = Fi[i][0] * dF[0][j] + Fi[i][1] * dF[1][j];
                double tr = 0;
                // Accumulates tr(F^-1 dF) - v'F^-1 dF F^-1 v, the derivative of ln|F| and of the
                // quadratic form through F. The part through v is the dv term of the score.
                for (int i = 0; i < K; ++i)
                    for (int j = 0; j < K; ++j) tr += FdF[i][j] * ((i == j ? 1 : 0) - Fv[j] * v[i]);
                scores[t * 4 + p] = -0.5 * tr - (dv[0] * Fv[0] + dv[1] * Fv[1]);
                // dK = (dT P Z' + T dP Z' + T P dZ' - T P Z' F^-1 dF) F^-1.
                double X1[M][K], dK[M][K];
                for (int i = 0; i < M; ++i)
                    for (int j = 0; j < K; ++j) {
                        double s = 0;
                        for (int l = 0; l < M; ++l)
                            s += dT[i][l] * PZt[l][j] + T[i][l] * dPZ[l][j] + TP[i][l] * dZ[j][l];
                        X1[i][j] = s - (TPZ[i][0] * FdF[0][j] + TPZ[i][1] * FdF[1][j]);
                    }
                for (int i = 0; i < M; ++i)
                    for (int j = 0; j < K; ++j) dK[i][j] = X1[i][0] * Fi[0][j] + X1[i][1] * Fi[1][j];
                // The new derivatives go to temporaries because every row of the update reads the
                // old dA[p] and dP[p].
                double dAn[M], dPn[M][M], dTP[M][M], TdP[M][M];
                for (int i = 0; i < M; ++i) {
                    double s = 0;
                    for (int l = 0; l < M; ++l) s += T[i][l] * dA[p][l] + dT[i][l] * a[l];
                    for (int j = 0; j < K; ++j) s += dK[i][j] * v[j] + Kg[i][j] * dv[j];
                    dAn[i] = s;
                }
                for (int i = 0; i < M; ++i)
                    for (int j = 0; j < M; ++j) {
                        double s1 = 0, s2 = 0;
                        for (int l = 0; l < M; ++l) {
                            s1 += T[i][l] * dP[p][l][j];
                            s2 += dT[i][l] * P[l][j];
                        }
                        TdP[i][j] = s1;
                        dTP[i][j] = s2;
                    }
                for (int i = 0; i < M; ++i)
                    for (int j = 0; j < M; ++j) {
                        // Differentiates TPT' + Q - KFK' by the product rule, three terms for each
                        // of the two products.
                        double s = dV[i][j];
                        for (int l = 0; l < M; ++l)
                            s += TdP[i][l] * T[j][l] + dTP[i][l] * T[j][l] + TP[i][l] * dT[j][l];
                        for (int l = 0; l < K; ++l)
                            for (int q = 0; q < K; ++q)
                                s -= dK[i][l] * F[l][q] * Kg[j][q] + Kg[i][l] * F[l][q] * dK[j][q] +
                                     Kg[i][l] * dF[l][q] * Kg[j][q];
                        dPn[i][j] = s;
                    }
                for (int i = 0; i < M; ++i) {
                    dA[p][i] = dAn[i];
                    // Averaging with the transpose removes rounding asymmetry; the dPZ shortcut
                    // above takes dP to be symmetric.
                    for (int j = 0; j < M; ++j) dP[p][i][j] = (dPn[i][j] + dPn[j][i]) / 2;
                }
            }
            // Next state and covariance.
            double e[K];
            // The standardized innovation e = F12^-1 v. As Kb = TPZ' F12^-T, Kb e equals Kg v, so
            // the update agrees with the gain used in the scores.
            e[0] = Li[0][0] * v[0];
            e[1] = Li[1][0] * v[0] + Li[1][1] * v[1];
            double an[M];
            for (int i = 0; i < M; ++i) {
                double s = 0;
                for (int l = 0; l < M; ++l) s += T[i][l] * a[l];
                an[i] = s + Kb[i][0] * e[0] + Kb[i][1] * e[1];
            }
            // Only now can a be overwritten, since every element of an was computed from the whole
            // old a. P is rebuilt as Pn Pn', which keeps it symmetric and consistent with Ps.
            for (int i = 0; i < M; ++i) {
                a[i] = an[i];
                for (int j = 0; j < M; ++j) {
                    Ps[i][j] = Pn[i][j];
                    double s = 0;
                    for (int l = 0; l < M; ++l) s += Pn[i][l] * Pn[j][l];
                    P[i][j] = s;
                }
            }
        }
        return tot;
    }
};

}  // namespace

int main(int argc, char **argv)
{
    // An argument below 100, or one that is not a number and so reads as 0, gives 100. The DCC
    // part keeps its own fixed length.
    if (argc > 1) N = std::atoll(argv[1]);
    if (N < 100) N = 100;
    if (!bench_store_start(1) || !kv_stack_init()) return 1;
    bench_uniform u;
    hand_filter hf{};
    // The absolute values in each row sum to at most 0.7, so the transition is stable and the
    // covariance recursion stays bounded over long samples.
    const double Tm[M][M] = {{0.6, 0.1, 0, 0}, {0.1, 0.5, 0.1, 0}, {0, 0.1, 0.4, 0.1}, {0, 0, 0.1, 0.3}};
    const double Zm[K][M] = {{1, 0.5, 0.2, 0}, {0, 0.3, 1, 0.4}};
    const double q[M] = {0.5, 0.4, 0.3, 0.2}, h[K] = {0.6, 0.7};
    double *T = named("T", M, M), *Z = named("Z", K, M), *Q = named("Q", M, M), *H = named("H", K, K);
    double *WU = named("WU", K, K), *WV = named("WV", M, M), *y = named("y", N, K);
    for (int i = 0; i < M; ++i)
        for (int j = 0; j < M; ++j) {
            // The global and the hand filter's copy are filled in one assignment, so both sides
            // run the same model.
            T[i * M + j] = hf.T[i][j] = Tm[i][j];
            Q[i * M + j] = i == j ? q[i] : 0;
            WV[i * M + j] = hf.WV[i][j] = i == j ? std::sqrt(q[i]) : 0;
        }
    for (int i = 0; i < K; ++i) {
        for (int j = 0; j < M; ++j) Z[i * M + j] = hf.Z[i][j] = Zm[i][j];
        for (int j = 0; j < K; ++j) {
            H[i * K + j] = i == j ? h[i] : 0;
            WU[i * K + j] = hf.WU[i][j] = i == j ? std::sqrt(h[i]) : 0;
        }
    }
    for (int64_t i = 0; i < N * K; ++i) y[i] = 2 * u();
    hf.y = y;
    run("struct ssm { pointer colvector p }");
    // One column per score parameter: matrix code, row, column. (4, 1, 2) is Z_12, and the four
    // columns match p = 0 to 3 in the hand filter.
    run("tab4 = (1, 4, 7, 8 \\ 1, 1, 1, 2 \\ 1, 2, 1, 2)");
    model("Mb", "tab4", 4);
    filter("Fb");
    run("llb = J(" + std::to_string(N) + ", 1, 0)");
    run("scb = J(" + std::to_string(N) + ", 4, 0)");
    // Puts the filter members and derivative stores back to the values that blank(), filter() and
    // model() gave them, so that every round starts alike. It is called outside the timed
    // statement and does not count in the times.
    const auto reset = [](const std::string &m, const std::string &f, int np) {
        run("*" + f + ".p[2] = 0");
        run("*" + f + ".p[5] = I(4)");
        run("*" + f + ".p[12] = I(4)");
        run("*" + f + ".p[16] = J(4, 1, 0)");
        for (int i = 1; i <= np; ++i) {
            run("d37" + m + "_" + std::to_string(i) + " = J(4, 1, 0)");
            run("d38" + m + "_" + std::to_string(i) + " = J(4, 4, 0)");
        }
    };
    std::vector<double> hs(static_cast<size_t>(N * 4));
    // The volatile store keeps the compiler from dropping the hand loops, and carries their
    // likelihoods to the printed comparison.
    volatile double sink = 0;
    const double hand = best_time(3, [&] { sink = hf.run(hs.data()); });
    double ours = 1e30;
    for (int r = 0; r < 3; ++r) {
        reset("Mb", "Fb", 4);
        ours = std::min(ours, kavu_bench_statement("rc = _ss_evalfilter_u(Mb, Fb, 1, llb, scb)"));
    }
    const KavuValue *ll = kv_find_global("llb");
    // Summing the per-observation values gives a figure to set beside the hand filter's total,
    // showing whether the two timings cover the same computation.
    double sum = 0;
    for (int64_t i = 0; i < N; ++i) sum += kv_real(const_cast<KavuValue *>(ll))[i];
    std::printf("_ss_evalfilter_u with scores, %lld obs, m = 4, k = 2: log likelihood %.6f (hand %.6f)\n",
                static_cast<long long>(N), sum, static_cast<double>(sink));
    print_ratio("_ss_evalfilter_u against the hand filter", ours, hand, "hand filter");
    std::printf("target: ratio <= 2\n");

    // _ss_hessian_u over 2 x 10 copies with 10 score parameters.
    run("tab10 = (1, 1, 1, 1, 4, 4, 7, 7, 8, 8 \\ 1, 2, 3, 4, 1, 2, 1, 2, 1, 2 \\ 1, 2, 3, 4, 2, 3, 1, 2, 1, 2)");
    run("L = J(20, 1, NULL)");
    // The copies read the same data but have their own model, filter, likelihood and score
    // storage. Element c of L points to a column of four pointers in that order.
    for (int c = 1; c <= 20; ++c) {
        const std::string s = std::to_string(c);
        model("Mh" + s, "tab10", 10);
        filter("Fh" + s);
        run("llh" + s + " = J(" + std::to_string(N) + ", 1, 0)");
        run("sch" + s + " = J(" + std::to_string(N) + ", 10, 0)");
        run("L[" + s + "] = &(&Mh" + s + " \\ &Fh" + s + " \\ &llh" + s + " \\ &sch" + s + ")");
    }
    double t1 = 1e30, t8 = 1e30;
    for (int procs : {1, 8})
        for (int r = 0; r < 2; ++r) {
            // All 20 copies are reset before each run, so both processor counts start from the
            // same state.
            for (int c = 1; c <= 20; ++c) reset("Mh" + std::to_string(c), "Fh" + std::to_string(c), 10);
            par_set_processors(procs);
            const double t = kavu_bench_statement("rc = _ss_hessian_u(L, 10)");
            (procs == 1 ? t1 : t8) = std::min(procs == 1 ? t1 : t8, t);
        }
    // Back to one processor, so the DCC comparison below is against a single-threaded loop.
    par_set_processors(1);
    std::printf("_ss_hessian_u, 20 copies, %lld obs, 10 scores: 1 proc %.3f s, 8 procs %.3f s, speed-up %.2f "
                "(target >= 5)\n",
                static_cast<long long>(N), t1, t8, t1 / t8);

    // _mgarch_ll_dcc_u on 100,000 x 3.
    const int64_t TT = 100000, n = 3;
    double *hv = named("hv", TT, n), *zv = named("zv", TT, n);
    for (int64_t i = 0; i < TT * n; ++i) {
        hv[i] = 1 + u();
        zv[i] = 2 * u();
    }
    run("Rb = I(3)");
    run("Rt = Qd = J(3, 3, 0)");
    // One element fewer than there are observations: the recursion needs the previous row, so the
    // first one gives no likelihood value.
    run("lld = J(" + std::to_string(TT - 1) + ", 1, 0)");
    const std::string dcc = "_mgarch_ll_dcc_u((0.2, -0.1, 0.3), 0, 3, " + std::to_string(TT) +
                            ", 1, hv, zv, Rb, Rt, Qd, 0.05, 0.9, 1, 0, 0, lld)";
    const double dcc_ours = best_time(3, [&] { kavu_bench_statement(dcc); });
    const double dcc_hand = best_time(3, [&] {
        // The same correlations as the vector (0.2, -0.1, 0.3) passed to the built-in, in the
        // order 12, 13, 23.
        const double Rbar[3][3] = {{1, 0.2, -0.1}, {0.2, 1, 0.3}, {-0.1, 0.3, 1}};
        const double l1 = 0.05, l2 = 0.9;
        double Qm[3][3] = {}, S[3][3] = {};
        for (int64_t t = 1; t < TT; ++t)
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) S[i][j] += zv[t * n + i] * zv[t * n + j];
        // With l1 = 0.05 and l2 = 0.9 both weights come to 0.5.
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) Qm[i][j] = l1 / (1 - l2) * S[i][j] + (1 - l1 - l2) / (1 - l2) * Rbar[i][j];
        double tot = 0;
        for (int64_t t = 1; t < TT; ++t) {
            const double *x = zv + (t - 1) * n, *z = zv + t * n, *hh = hv + t * n;
            double R[3][3], d[3];
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) Qm[i][j] = (1 - l1 - l2) * Rbar[i][j] + l2 * Qm[i][j] + l1 * x[i] * x[j];
            for (int i = 0; i < 3; ++i) d[i] = std::sqrt(Qm[i][i]);
            // Rescales to a unit diagonal: Q_11 = 4, Q_22 = 9 and Q_12 = 3 give 3 / (2 * 3) = 0.5.
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) R[i][j] = Qm[i][j] / (d[i] * d[j]);
            // Cholesky, forward solve, log determinant.
            double L[3][3] = {};
            for (int j = 0; j < 3; ++j) {
                // The pivot stays positive because R is positive definite: Q adds a positive
                // multiple of the positive definite Rbar to terms that are at least semidefinite.
                double p = R[j][j];
                for (int l = 0; l < j; ++l) p -= L[j][l] * L[j][l];
                L[j][j] = std::sqrt(p);
                for (int i = j + 1; i < 3; ++i) {
                    double s = R[i][j];
                    for (int l = 0; l < j; ++l) s -= L[i][l] * L[j][l];
                    L[i][j] = s / L[j][j];
                }
            }
            // Solving L yv = z makes qf = z'R^-1 z without an inverse. D sums the logs of L's
            // diagonal and is already half of ln|R|, so it enters the density unhalved, while Hs,
            // the sum of log variances, is halved.
            double yv[3], qf = 0, D = 0, Hs = 0;
            for (int i = 0; i < 3; ++i) {
                double s = z[i];
                for (int l = 0; l < i; ++l) s -= L[i][l] * yv[l];
                yv[i] = s / L[i][i];
                qf += yv[i] * yv[i];
                D += std::log(L[i][i]);
                Hs += std::log(hh[i]);
            }
            tot += -qf / 2 - Hs / 2 - 1.5 * 1.8378770664093453 - D;
        }
        sink = tot;
    });
    double dsum = 0;
    for (int64_t i = 0; i < TT - 1; ++i) dsum += kv_real(kv_find_global("lld"))[i];
    std::printf("_mgarch_ll_dcc_u, %lld obs x 3: sum %.6f (hand %.6f)\n", static_cast<long long>(TT), dsum,
                static_cast<double>(sink));
    print_ratio("_mgarch_ll_dcc_u against the hand loop", dcc_ours, dcc_hand, "hand loop");
    std::printf("target: ratio <= 1.5\n");
    return 0;
}
