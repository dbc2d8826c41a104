// The square-root Kalman filter of the state-space built-ins: the model and
// filter records loaded from their Kavu pointer columns, the working storage
// of a run, one filter step, the observation loop, the diffuse collapse and
// the finishing of the likelihood, and the score recursion.
//
// Model: y_t = Z a_t + D x_t + e_t, Var(e_t) = U = G H G'; a_(t+1) = T a_t
// + C x_(t+1) + w_t, Var(w_t) = V = R Q R'. Every matrix is a dense real Kavu
// value stored row by row; the square root of a covariance is its lower
// triangular factor. Members are numbered from 1 as the Kavu caller lays
// them out (the model column has 57 members, the filter column 19).
#pragma once
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

struct KavuValue;

constexpr int SS_MODEL_MEMBERS = 57;
constexpr int SS_FILTER_MEMBERS = 19;

// The model record: the member values, the scalar members and the outputs
// of the collapse. Copied by value for each parallel evaluation; the member
// values are shared and changed in place.
struct ss_model {
    KavuValue *col = nullptr;                      // the model column
    KavuValue *mem[SS_MODEL_MEMBERS + 1] = {};     // mem[j]: member j
    int64_t method = 0, ps = 0, n = 0, m = 0, k = 0, ne = 0, r = 0, q = 0, alt = 0, d = 0;
    int64_t coll_obs = 0;                          // collapse observation (member 53)
    double c0 = 0, tol = 0;
    int64_t np = 0;                                // parameter table columns
    // Active diffuse structures: methods 1 and 2, method 0 with member 12 = 0.
    bool diffuse() const { return method == 1 || method == 2 || (method == 0 && alt == 0); }
};

// The filter record: the member values and the state column count.
struct ss_filter {
    KavuValue *col = nullptr;
    KavuValue *mem[SS_FILTER_MEMBERS + 1] = {};
    int64_t I = 1;
};

// The unpivoted Householder QR of the filter's arrays: DGEQP3 with every
// column fixed, on private column-major buffers. With every column fixed
// DGEQP3 hands the whole array to DGEQRF, which factors it with the
// unblocked DGEQR2 while it has no more columns than its block size nb:
// such arrays (every filter step's) go to DGEQR2 directly, the same
// factorisation without the pivot bookkeeping and block-size queries of
// each call.
struct ss_qr {
    using dgeqp3_fn = void (*)(const int *, const int *, double *, const int *, int *, double *, double *,
                               const int *, int *);
    using dgeqr2_fn = void (*)(const int *, const int *, double *, const int *, double *, double *, int *);
    dgeqp3_fn fn = nullptr;
    dgeqr2_fn fn2 = nullptr;
    int64_t nb = 0;
    std::vector<double> a, tau, work;
    std::vector<int> jpvt;
};

// A score parameter's entries in the parameter table: code, 0-based row
// and column, block count.
struct ss_param {
    int64_t code = 0, r = 0, c = 0, b = 0;
};

// The derivative matrices of the system matrices for one score parameter.
// The system matrices do not change during a run, so they are formed once
// for each parameter at its first observation and kept.
struct ss_dmat {
    std::vector<double> T, Z, D, C, R, G, Q, U;
    bool hasT = false, hasZ = false, hasD = false, hasC = false, hasR = false, hasG = false, hasQ = false,
         hasU = false;
};

// The filter quantities one score step reads: the state's covariance P_t
// (m x m), the state a_t (m x I), the innovations v_t (k x I), the gain
// (m x k), the innovation covariance F_t and its square root (k x k), the
// exogenous pairs; last marks the run's last observation.
struct ss_step_in {
    const double *P = nullptr, *a = nullptr, *v = nullptr, *K = nullptr, *F = nullptr, *F12 = nullptr,
                 *xb = nullptr;
    int64_t I = 1;
    bool last = false;
};

// A run's filter quantities kept observation by observation, for score
// steps taken afterwards (and by other threads) instead of during the run:
// set on, the observation loop records each step where it would take the
// score step. Kept only for one state column without diffuse structures,
// where the scores feed nothing back into the filter.
struct ss_record {
    bool on = false;
    int64_t stride = 0;             // doubles a step: P, a, v, K, F, F^1/2, exogenous pairs
    int64_t steps = 0;              // steps recorded
    // steps x stride, left unset until written: a run fills it in order, so
    // its pages are first touched by the thread that runs the filter.
    std::unique_ptr<double[]> data;
    int64_t cap = 0;                // steps it has room for
    std::vector<int64_t> t;         // the observation (0-based) of each step
};

// The working storage of one run, allocated once and reused by every
// observation.
struct ss_work {
    std::vector<double> y, xb;      // observation vector; exogenous pairs (x_t, x_(t+1))
    std::vector<double> E, Q;       // e_t' e_t and its accumulation (I x I)
    std::vector<double> tmp;        // general work of the step, the collapse and the finishing
    std::vector<double> sc;         // score work
    std::vector<double> finv;       // (I + Phi E)^-1 of the alternative determinant (m x m)
    ss_qr qr;
    std::vector<ss_param> par;      // the score parameters' table entries
    std::vector<ss_dmat> dm;        // and their derivative matrices (formed at the first score step)
    ss_record rec;                  // recorded steps (rec.on) instead of score steps
    std::vector<double> cw, cL;     // the collapse's w (d) and L (d x d) as the finishing steps read them
    double mss = 0;                 // accumulated sum of squares (method 2)
    int64_t info = 0;               // information count of the diffuse phase
};

// The lock of the parallel evaluations: while ss_lock_used is set, every
// creation, resizing and release of a Kavu value in the filter takes it.
void ss_lock();
void ss_unlock();
extern bool ss_lock_used;
void ss_lock_begin();
void ss_lock_end();

// Member j of a pointer column (1-based), or null.
KavuValue *ss_member(KavuValue *col, int j);
// The model column of a model struct argument: 3259, 3257, 3200 as the
// argument checks give them.
int ss_struct_column(KavuValue *arg, int min_rows, KavuValue **col);
// Fills the record from the model column and checks it (with the data
// members y and X when data is set). 0 or the Kavu error code.
int ss_model_load(KavuValue *col, bool data, ss_model *mo);
// Fills the filter record; m and k of the model. 0 or the error code.
int ss_filter_load(KavuValue *col, int64_t m, int64_t k, ss_filter *f);
// Checks the derivative stores of a run with scores (members 37, 38, 52,
// 39, 32 and 56). 0 or 3200.
int ss_check_deriv_stores(const ss_model &mo);
// Checks the stores that depend on the filter's state column count I: the
// state derivatives (member 37, m x I each) and, for a diffuse start
// without the diffuse structures, members 39 and 32. 0 or 3200.
int ss_check_state_stores(const ss_model &mo, int64_t I);
// Every value of the model column that the built-ins read (with the
// matrices of its pointer columns 37, 38, 39 and 52) and of the filter
// column (f may be null).
void ss_member_values(const ss_model &mo, const ss_filter *f, std::vector<const KavuValue *> *out);
// The non-empty values a run writes in place or replaces: the filter's
// members, the derivative stores and the outputs of the collapse and of
// the concentrated likelihood.
void ss_written_values(const ss_model &mo, const ss_filter &f, std::vector<const KavuValue *> *out);
// 3002 when an output (null ones skipped) is one of the values or another
// output, else 0: a result written in place must not be a value the run
// reads, writes or frees.
int ss_outputs_apart(const std::vector<const KavuValue *> &values, std::initializer_list<const KavuValue *> outputs);
// Replaces model members 15 and 33 by fresh copies of member 36 (in the
// column when store is set, else in the record only). 0 or 3900.
int ss_fresh_collapse_members(ss_model *mo, bool store);
// Allocates the working storage of a run (with scores when scores is set)
// and resolves the QR routine; 0 or the error code (3900, 3930).
int ss_work_alloc(const ss_model &mo, const ss_filter &f, bool scores, ss_work *w);

// The unpivoted QR of the rows x cols column-major array in w->qr.a (R in
// its upper triangle); 0, or 1 with the error word 3930.
int ss_qr_upper(ss_work *w, int64_t rows, int64_t cols);
// One filter step for the observation w->y and the exogenous pairs w->xb.
// 0, or 1 with the error word set.
int ss_kalman_step(const ss_model &mo, ss_filter *f, ss_work *w);
// The observation loop: 0 or 1 (1 with the error word set when a Kavu value
// could not be made). ll is the log-likelihood vector, sc the score matrix
// (null without scores).
int ss_filter_run(ss_model *mo, ss_filter *f, bool scores, KavuValue *ll, KavuValue *sc, ss_work *w);
// The finishing step of the method after a run that returned 0 with the
// diffuse structures active; ps the score parameters (0 without scores).
int ss_finish(ss_model *mo, KavuValue *ll, int64_t ps, KavuValue *sc, ss_work *w);

// The diffuse collapse with the accumulated Q; 0 or 1.
int ss_collapse(ss_model *mo, ss_filter *f, ss_work *w);
// The switch to one state column; 0 or 1.
int ss_plain_filter(ss_model *mo, ss_filter *f);

// The score step of the observation just filtered (row t of the scores).
void ss_scores_step(const ss_model &mo, const ss_filter &f, ss_work *w, double *score_row);
// Forms the score parameters' table entries and system-matrix derivatives
// in w (once a run).
void ss_scores_prepare(const ss_model &mo, ss_work *w);
// Sizes w->rec for recording every observation of a run of one state
// column and turns recording on: 0 or 3900. ss_record_release frees it and
// turns recording off; ss_record_stride is the doubles of one step.
int ss_record_alloc(const ss_model &mo, ss_work *w);
void ss_record_release(ss_work *w);
int64_t ss_record_stride(const ss_model &mo);
// Records the step of the observation just filtered (observation t).
void ss_scores_record(const ss_model &mo, const ss_filter &f, int64_t t, ss_work *w);
// The score steps of the recorded run w->rec for parameters p0 to p1 - 1
// (0-based), in the order of the run; w->par and w->dm formed (only read
// here, so the parameter ranges of one run may go to different threads).
// score holds a row of p1 - p0 values for every recorded step (added to, as
// the score rows of the run); S is the caller's scratch. The parameters'
// state derivative stores must be m x 1 (the callers check them).
void ss_scores_replay(const ss_model &mo, const ss_work &w, int64_t p0, int64_t p1, double *score,
                      std::vector<double> *S);
// The derivatives of the collapsed state and covariance; L the factor of
// S (d x d), s the diffuse vector (d), A_d taken from filter member 16.
void ss_collapse_derivs(const ss_model &mo, const ss_filter &f, const double *L, const double *s, ss_work *w);
// The score parts of the finishing steps.
void ss_scores_finish_concentrated(const ss_model &mo, int64_t ps, double sigma2, double *score, const ss_work &w);
int ss_scores_finish_diffuse(const ss_model &mo, int64_t ps, double *scores, int64_t stride, const ss_work &w);
// The inverse of the d x d lower-triangular L by forward substitution with
// the model tolerance into Linv (d x d).
void ss_lower_inverse(int64_t d, const double *L, double tol, double *Linv);
// C (r x c) = alpha op(A) op(B) + beta C for row-major strided matrices,
// op(A) r x n; t transposes.
void ss_gemm(bool ta, bool tb, int64_t r, int64_t c, int64_t n, double alpha, const double *A, int64_t lda,
             const double *B, int64_t ldb, double beta, double *C, int64_t ldc);

// The moment residuals of the model from observation f + 1 on, starting
// from the state a (m values, overwritten); out has nr elements. Returns
// 1 when m < 1 or r < 1, else 0. work holds ne + 4 mx (mx + 1) doubles.
int ss_moment_residuals(const ss_model &mo, int64_t nr, double *out, int64_t first, double *a, double *work);
// The length of the moment residual vector.
int64_t ss_moment_count(const ss_model &mo);
