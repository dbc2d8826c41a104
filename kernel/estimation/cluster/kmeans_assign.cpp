// The k-means assignment step: every selected observation to its nearest
// centre, with the tallies of the pass (members and farthest member of
// each cluster) and the repair of a cluster left without members. The
// parallel form splits the rows into contiguous blocks, one per thread,
// each with records of its own, combined afterwards in thread order, so
// that assignments, tallies and repairs equal the serial ones.
//
// Under L1, L2, L2squared and Linfinity a row's k distances are made
// together: the centres are laid out variable by variable, so that one
// sweep over the row's values adds each variable's term to every centre's
// sum (each sum still takes the variables in varlist order, with the
// terms of the measure's own formula), and the sweep runs on 4-wide
// vectors where the processor has them. The other measures take the
// centres one by one.
#include <cmath>
#include <cstring>
#include <immintrin.h>
#include <string>
#include <vector>

#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/estimation/cluster/cluster_data.h"
#include "kernel/estimation/cluster/kmeans.h"
#include "kernel/estimation/cluster/kmeans_distance.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/interp/core/neumaier.h"
#include "kernel/interp/core/settings_parallel.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// Per cluster: members, row of the farthest member (0 none) and its
// distance (-"." none).
struct kmeans_cluster_stat {
    int32_t count;
    int32_t far_row;
    double far_dist;
};
constexpr kmeans_cluster_stat STAT_EMPTY = {0, 0, -CL_MISSING};

// A row for which no centre lies below ".": no cluster can take it.
constexpr int RC_NO_CENTRE = -1;

struct pass_args {
    int32_t code;
    double arg;
    uint8_t binary;
    int32_t k, n, assign, obs_list;
    const int64_t *centre;  // centre observation of cluster c at [c]
    int p;                  // clustering variables
    const double *Y;        // the centres' values, centre c at Y + (c - 1) * p
    const double *Yt;       // the same by variable: centre c's value of variable j at Yt[j * k + c - 1]
};

// Whether the measure's distances are made for all centres at once.
bool sweep_measure(int32_t code)
{
    return code == MEASURE_L1 || code == MEASURE_L2 || code == MEASURE_L2SQUARED || code == MEASURE_LINFINITY;
}

// The number of values a variable takes in the centres by variable: k
// rounded up to a multiple of 4 (the lanes past k hold 0 and their sums
// are not looked at).
int32_t sweep_stride(int32_t k) { return (k + 3) / 4 * 4; }

// The centres by variable, for the sweep.
std::vector<double> centres_by_variable(const pass_args &A, const std::vector<double> &Y)
{
    const size_t ks = static_cast<size_t>(sweep_stride(A.k));
    std::vector<double> Yt(ks * A.p + 1, 0.0);
    for (int32_t c = 0; c < A.k; ++c)
        for (int j = 0; j < A.p; ++j) Yt[static_cast<size_t>(j) * ks + c] = Y[static_cast<size_t>(c) * A.p + j];
    return Yt;
}

// The distances d[0 .. k-1] of the row x to every centre by the measure
// CODE, as kmeans_distance_values gives them: each centre's sum over the
// variables in varlist order of |y - x| (L1), the square of y - x
// (L2, L2squared), or the largest |y - x| from -1 (Linfinity). Yt holds
// the centres by variable, ks values a variable (k rounded up to 4).
template <int32_t CODE>
inline double sweep_term(double acc, double y, double xj)
{
    const double t = y - xj;
    if constexpr (CODE == MEASURE_L1) {
        return acc + std::fabs(t);
    } else if constexpr (CODE == MEASURE_LINFINITY) {
        const double a = std::fabs(t);
        return a > acc ? a : acc;
    } else {
        return acc + cl_square(t);
    }
}

// KS centres at a time (KS a multiple of 4, at least k): the sums stay in
// registers for the whole row.
template <int32_t CODE, int32_t KS>
inline void sweep_fixed(const double *__restrict x, const double *__restrict Yt, int p, double *__restrict d)
{
    double acc[KS];
    for (int32_t c = 0; c < KS; ++c) acc[c] = CODE == MEASURE_LINFINITY ? -1.0 : 0.0;
    for (int j = 0; j < p; ++j) {
        const double xj = x[j];
        const double *y = Yt + static_cast<size_t>(j) * KS;
        for (int32_t c = 0; c < KS; ++c) acc[c] = sweep_term<CODE>(acc[c], y[c], xj);
    }
    for (int32_t c = 0; c < KS; ++c) d[c] = acc[c];
}

template <int32_t CODE>
inline void sweep_distances(const double *__restrict x, const double *__restrict Yt, int p, int32_t ks,
                            double *__restrict d)
{
    switch (ks) {
    case 4: sweep_fixed<CODE, 4>(x, Yt, p, d); return;
    case 8: sweep_fixed<CODE, 8>(x, Yt, p, d); return;
    case 12: sweep_fixed<CODE, 12>(x, Yt, p, d); return;
    case 16: sweep_fixed<CODE, 16>(x, Yt, p, d); return;
    default: break;
    }
    for (int32_t c = 0; c < ks; ++c) d[c] = CODE == MEASURE_LINFINITY ? -1.0 : 0.0;
    for (int j = 0; j < p; ++j) {
        const double xj = x[j];
        const double *y = Yt + static_cast<size_t>(j) * ks;
        for (int32_t c = 0; c < ks; ++c) d[c] = sweep_term<CODE>(d[c], y[c], xj);
    }
}

// The 4-wide form: for each block of up to 16 centres, the block's sums in
// up to four registers over the whole row. The vector minimum, maximum
// and sign mask give exactly the scalar terms: min(r, ".") is r < "." ? r
// : "." (NaN included), max(a, s) is a > s ? a : s, and clearing the sign
// bit is fabs.
template <int32_t CODE, int NV>
__attribute__((target("avx2"))) inline void sweep_block_avx2(const double *x, const double *Y, int p, int32_t ks,
                                                               double *d)
{
    __m256d acc[NV];
    const __m256d start = _mm256_set1_pd(CODE == MEASURE_LINFINITY ? -1.0 : 0.0);
    const __m256d dot = _mm256_set1_pd(CL_MISSING), sign = _mm256_set1_pd(-0.0);
    for (int v = 0; v < NV; ++v) acc[v] = start;
    for (int j = 0; j < p; ++j) {
        const __m256d xj = _mm256_set1_pd(x[j]);
        const double *y = Y + static_cast<size_t>(j) * ks;
        for (int v = 0; v < NV; ++v) {
            const __m256d t = _mm256_sub_pd(_mm256_loadu_pd(y + 4 * v), xj);
            if constexpr (CODE == MEASURE_L1) {
                acc[v] = _mm256_add_pd(acc[v], _mm256_andnot_pd(sign, t));
            } else if constexpr (CODE == MEASURE_LINFINITY) {
                acc[v] = _mm256_max_pd(_mm256_andnot_pd(sign, t), acc[v]);
            } else {
                acc[v] = _mm256_add_pd(acc[v], _mm256_min_pd(_mm256_mul_pd(t, t), dot));
            }
        }
    }
    for (int v = 0; v < NV; ++v) _mm256_storeu_pd(d + 4 * v, acc[v]);
}

template <int32_t CODE>
__attribute__((target("avx2"))) void sweep_avx2(const double *x, const double *Yt, int p, int32_t ks, double *d)
{
    for (int32_t c0 = 0; c0 < ks; c0 += 16) {
        const double *Y = Yt + c0;
        switch ((ks - c0 >= 16 ? 16 : ks - c0) / 4) {
        case 1: sweep_block_avx2<CODE, 1>(x, Y, p, ks, d + c0); break;
        case 2: sweep_block_avx2<CODE, 2>(x, Y, p, ks, d + c0); break;
        case 3: sweep_block_avx2<CODE, 3>(x, Y, p, ks, d + c0); break;
        default: sweep_block_avx2<CODE, 4>(x, Y, p, ks, d + c0); break;
        }
    }
}
// The centres' values at the start of a pass (a repair changes one
// between passes).
std::vector<double> centre_values(const pass_args &A)
{
    std::vector<double> Y(static_cast<size_t>(A.k) * A.p + 1);
    for (int32_t c = 1; c <= A.k; ++c) kmeans_read_row(A.centre[c], Y.data() + static_cast<size_t>(c - 1) * A.p);
    return Y;
}

bool same_row(const double *x, const double *y, int p)
{
    for (int j = 0; j < p; ++j)
        if (!(x[j] == y[j])) return false;
    return true;
}

// True when observation a equals observation b in every clustering
// variable (compared exactly; no variables: true).
bool same_values(int64_t a, int64_t b)
{
    const dsa_store *s = dsa_sys.cur;
    const char *ra = dsa_record(s, static_cast<uint64_t>(a)), *rb = dsa_record(s, static_cast<uint64_t>(b));
    for (int j = 0; j < syntax_global.var_count; ++j) {
        const int v = syntax_global.varlist[j];
        if (!(cl_read(s, ra, v) == cl_read(s, rb, v))) return false;
    }
    return true;
}

// The nearest-centre rule for row i, the tallies kept in stat (indexed by
// cluster); x: room for the row's values. thread < 0: the serial form. 0, a
// code, or RC_NO_CENTRE.
int assign_row(const pass_args &A, int32_t i, kmeans_cluster_stat *stat, uint8_t *moved, int32_t thread,
               double *x)
{
    dsa_store *s = dsa_sys.cur;
    const int64_t obs = cl_row(A.obs_list, i);
    kmeans_read_row(obs, x);
    const int32_t cur = dsa_get_long(s, A.assign, static_cast<uint64_t>(obs));
    double best = CL_MISSING;
    int32_t m = 0;
    int32_t counter = 0;
    const bool serial = thread < 0;
    // The serial form's polls of the row in two calls: one per centre and,
    // outside Gower (which polls per variable itself), one per variable of
    // each distance; each pumps where the calls one by one would.
    if (serial) {
        win_poll_n(winpoll.pollrate[0], A.k);
        if (A.code != 24) win_poll_n(winpoll.pollrate[1], A.k * A.p);
        if (interp.break_flag) return interp.break_flag;
    }
    for (int32_t c = 1; c <= A.k; ++c) {
        if (!serial) {
            if (thread == 0) win_poll_counter(&counter, winpoll.pollrate[0]);
            if (interp.break_flag) return interp.break_flag;
        }
        double d = 0;
        const double *y = A.Y + static_cast<size_t>(c - 1) * A.p;
        if (int rc = kmeans_distance_values(&d, A.code, A.arg, x, y, A.p, A.binary,
                                            serial ? (A.code == 24 ? 1 : 0) : 2, serial ? 0 : thread))
            return rc;
        if (best > d) {
            m = c;
            best = d;
        } else if (d == best) {
            // A tie: the current cluster, or a centre the observation
            // coincides with, wins over the lower-numbered one.
            if (c == cur || A.p == 0 || same_row(x, y, A.p)) {
                m = c;
                best = d;
            }
        }
    }
    if (m == 0) return RC_NO_CENTRE;
    *moved = m != cur;
    if (*moved) dsa_put_long(s, A.assign, static_cast<uint64_t>(obs), m);
    kmeans_cluster_stat &st = stat[m];
    st.count += 1;
    if (best > st.far_dist) {
        st.far_dist = best;
        st.far_row = i;
    }
    return 0;
}

// The nearest-centre rule for rows lo .. hi under a sweep measure, with
// the tallies kept in stat: the same choices, ties and tallies as
// assign_row. x: room for a row's values, d: for its k distances.
// *moved: 1 when a row moved; *bad: the row of a failure. The serial
// form (thread < 0) polls as assign_row's calls would, once per block of
// rows; thread 0 of the parallel form polls once per row.
template <int32_t CODE, bool AVX2>
__attribute__((always_inline)) inline int sweep_rows_body(const pass_args &A, int32_t lo, int32_t hi,
                                                          kmeans_cluster_stat *stat, uint8_t *moved, int32_t thread,
                                                          double *x, double *d, int32_t *bad, kmeans_mean_acc *sums)
{
    const size_t per = static_cast<size_t>(A.k) + 1;
    dsa_store *s = dsa_sys.cur;
    const int p = A.p;
    const int32_t k = A.k, ks = sweep_stride(A.k);
    const int *var = syntax_global.varlist;
    const size_t aoff = s->off[A.assign - 1];
    // Every clustering variable a double: the values are copied straight
    // from the record.
    bool doubles = true;
    for (int j = 0; j < p; ++j) doubles = doubles && s->typ[var[j] - 1] == ST_DOUBLE;
    int32_t counter = 0;
    constexpr int32_t BLOCK = 64;
    for (int32_t b = lo; b <= hi; b += BLOCK) {
        const int32_t e = hi - b < BLOCK ? hi : b + BLOCK - 1;
        if (thread < 0) {
            const int32_t rows = e - b + 1;
            win_poll_n(winpoll.pollrate[0], k * rows);
            win_poll_n(winpoll.pollrate[1], k * p * rows);
        }
        for (int32_t i = b; i <= e; ++i) {
            if (thread == 0) win_poll_counter(&counter, winpoll.pollrate[0]);
            if (interp.break_flag) {
                *bad = i;
                return interp.break_flag;
            }
            char *rec = kmeans_row_record(A.obs_list, i);
            if (doubles)
                for (int j = 0; j < p; ++j) std::memcpy(&x[j], rec + s->off[var[j] - 1], sizeof(double));
            else
                for (int j = 0; j < p; ++j) x[j] = cl_read(s, rec, var[j]);
            int32_t cur;
            std::memcpy(&cur, rec + aoff, sizeof cur);
            if constexpr (AVX2) sweep_avx2<CODE>(x, A.Yt, p, ks, d);
            else sweep_distances<CODE>(x, A.Yt, p, ks, d);
            double best = CL_MISSING;
            int32_t m = 0;
            for (int32_t c = 1; c <= k; ++c) {
                const double dc = d[c - 1];
                if (best > dc) {
                    m = c;
                    best = dc;
                } else if (dc == best) {
                    const double *y = A.Y + static_cast<size_t>(c - 1) * p;
                    if (c == cur || p == 0 || same_row(x, y, p)) {
                        m = c;
                        best = dc;
                    }
                }
            }
            if (m == 0) {
                *bad = i;
                return RC_NO_CENTRE;
            }
            if (m != cur) {
                *moved = 1;
                std::memcpy(rec + aoff, &m, sizeof m);
            }
            kmeans_cluster_stat &st = stat[m];
            st.count += 1;
            if (best > st.far_dist) {
                st.far_dist = best;
                st.far_row = i;
            }
            if (sums) {
                kmeans_mean_acc *acc = sums + m;
                for (int j = 0; j < p; ++j) {
                    kmeans_mean_acc &a = acc[j * per];
                    a.count += 1;
                    neumaier_add(a.sum, a.comp, x[j]);
                }
            }
        }
    }
    return 0;
}

template <int32_t CODE>
__attribute__((target("avx2"))) int sweep_rows_avx2(const pass_args &A, int32_t lo, int32_t hi,
                                                    kmeans_cluster_stat *stat, uint8_t *moved, int32_t thread,
                                                    double *x, double *d, int32_t *bad, kmeans_mean_acc *sums)
{
    return sweep_rows_body<CODE, true>(A, lo, hi, stat, moved, thread, x, d, bad, sums);
}
template <int32_t CODE>
int sweep_rows_plain(const pass_args &A, int32_t lo, int32_t hi, kmeans_cluster_stat *stat, uint8_t *moved,
                     int32_t thread, double *x, double *d, int32_t *bad, kmeans_mean_acc *sums)
{
    return sweep_rows_body<CODE, false>(A, lo, hi, stat, moved, thread, x, d, bad, sums);
}

using sweep_rows_fn = int (*)(const pass_args &, int32_t, int32_t, kmeans_cluster_stat *, uint8_t *, int32_t,
                              double *, double *, int32_t *, kmeans_mean_acc *);

template <int32_t CODE>
sweep_rows_fn sweep_for_cpu()
{
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2 ? sweep_rows_avx2<CODE> : sweep_rows_plain<CODE>;
}

// The row loop of a sweep measure (L2squared shares L2's terms).
sweep_rows_fn sweep_of(int32_t code)
{
    switch (code) {
    case MEASURE_L1: return sweep_for_cpu<MEASURE_L1>();
    case MEASURE_LINFINITY: return sweep_for_cpu<MEASURE_LINFINITY>();
    default: return sweep_for_cpu<MEASURE_L2>();
    }
}

// The records for the sums of a pass of T threads (see kmeans_state):
// null, when the caller does not want them or they cannot be had.
kmeans_mean_acc *pass_sums(const pass_args &A, int32_t T)
{
    kmeans.sums_ready = false;
    if (!kmeans.want_sums || A.p == 0) return nullptr;
    const size_t per = static_cast<size_t>(A.k) + 1;
    const size_t block = cl_padded(per * A.p, sizeof(kmeans_mean_acc)), need = block * T;
    if (need > kmeans.sums_cap) {
        mem_free(kmeans.sums);
        kmeans.sums = static_cast<kmeans_mean_acc *>(mem_alloc(need * sizeof(kmeans_mean_acc)));
        kmeans.sums_cap = kmeans.sums ? need : 0;
        if (!kmeans.sums) return nullptr;
    }
    kmeans.sums_block = block;
    return kmeans.sums;
}

// The sums of a finished pass left for the centre update.
void sums_left(const pass_args &A, int32_t T, int32_t chunk)
{
    kmeans.sums_ready = true;
    kmeans.sums_T = T;
    kmeans.sums_chunk = chunk;
    kmeans.sums_n = A.n;
    kmeans.sums_k = A.k;
}

// Thread t's sums records cleared.
void clear_sums(kmeans_mean_acc *sums, const pass_args &A, int32_t t)
{
    const size_t used = (static_cast<size_t>(A.k) + 1) * A.p;
    kmeans_mean_acc *mine = sums + kmeans.sums_block * t;
    for (size_t x = 0; x < used; ++x) mine[x] = kmeans_mean_acc{0, 0.0, 0.0};
}

int no_centre_message(const pass_args &A, int32_t row)
{
    err_print("observation " + std::to_string(cl_row(A.obs_list, row)) +
              " has a missing dissimilarity to every cluster center\n");
    return 459;
}

void write_tallies(const pass_args &A, const kmeans_cluster_stat *stat, int32_t tally, int32_t spread)
{
    for (int32_t c = 1; c <= A.k; ++c) {
        cl_set_row(tally, c, stat[c].count);
        cl_set_row(tally, int64_t(A.k) + c, stat[c].far_row);
        cl_store(spread, c, stat[c].far_dist);
    }
}

// The repair of the first empty cluster: its centre becomes the farthest
// member of the donor, the cluster with two or more members whose farthest
// member lies farthest from (and does not coincide with) its centre; that
// member's assignment becomes 0 so that the next pass counts it as moved.
// *repaired: on entry the previous repair of the step, on return this
// one (cluster 0: none). The same cluster refilled from the same member
// as last time means that the pass between them gave the member back to
// its donor (a nearer centre, as centres outside 0..1 under a binary
// measure or a present value other than 1 under Russell can make): the
// passes and repairs would then repeat for ever, so the step fails as when
// no cluster can donate. 0, 198 or the Break code.
struct repair_mark {
    int32_t cluster = 0, row = 0;
};
int repair(const pass_args &A, const kmeans_cluster_stat *stat, repair_mark *repaired)
{
    const repair_mark last = *repaired;
    *repaired = repair_mark{};
    dsa_store *s = dsa_sys.cur;
    for (int32_t i = 1; i <= A.k; ++i) {
        if (interp_poll_break(winpoll.pollrate[0])) return interp.break_flag;
        if (stat[i].count != 0) continue;
        int32_t e = 0;
        double H = -CL_MISSING;
        for (int32_t j = 1; j <= A.k; ++j) {
            if (interp_poll_break(winpoll.pollrate[0])) return interp.break_flag;
            if (stat[j].count < 2) continue;
            const double o = stat[j].far_dist;
            if (o > H && syntax_global.var_count > 0) {
                if (same_values(cl_row(A.obs_list, stat[j].far_row), A.centre[j])) continue;
                e = stat[j].far_row;
                H = o;
            }
        }
        if (e == 0 || (i == last.cluster && e == last.row)) {
            err_print("not enough unique observations\n");
            return 198;
        }
        const int64_t obs = cl_row(A.obs_list, e);
        for (int j = 0; j < syntax_global.var_count; ++j) {
            if (interp_poll_break(winpoll.pollrate[1])) return interp.break_flag;
            const int v = syntax_global.varlist[j];
            const double x = cl_value(v, obs);
            kmeans_store_centre(v, A.centre[i], A.binary ? (x != 0.0 ? 1.0 : 0.0) : x);
        }
        dsa_put_long(s, A.assign, static_cast<uint64_t>(obs), 0);
        *repaired = repair_mark{i, e};
        return 0;
    }
    return 0;
}

// The centre observations of the run.
std::vector<int64_t> centre_list(int32_t obs_list, int32_t n, int32_t k)
{
    std::vector<int64_t> c(static_cast<size_t>(k) + 1, 0);
    for (int32_t j = 1; j <= k; ++j) c[j] = cl_row(obs_list, int64_t(n) + j);
    return c;
}

// One serial pass: 0 or a code; *repaired as for repair.
int serial_pass(pass_args A, int32_t tally, int32_t spread, uint8_t *changed, repair_mark *repaired)
{
    const std::vector<double> Y = centre_values(A);
    A.Y = Y.data();
    std::vector<double> x(static_cast<size_t>(A.p) + 1);
    std::vector<kmeans_cluster_stat> stat(static_cast<size_t>(A.k) + 1, STAT_EMPTY);
    *changed = 0;
    if (sweep_measure(A.code)) {
        const std::vector<double> Yt = centres_by_variable(A, Y);
        A.Yt = Yt.data();
        std::vector<double> d(static_cast<size_t>(sweep_stride(A.k)) + 1);
        int32_t bad = 0;
        kmeans_mean_acc *sums = pass_sums(A, 1);
        if (sums) clear_sums(sums, A, 0);
        const int rc =
            sweep_of(A.code)(A, 1, A.n, stat.data(), changed, -1, x.data(), d.data(), &bad, sums);
        if (rc == RC_NO_CENTRE) return no_centre_message(A, bad);
        if (rc) return rc;
        if (sums) sums_left(A, 1, A.n);
        write_tallies(A, stat.data(), tally, spread);
        return repair(A, stat.data(), repaired);
    }
    for (int32_t i = 1; i <= A.n; ++i) {
        uint8_t moved = 0;
        const int rc = assign_row(A, i, stat.data(), &moved, -1, x.data());
        if (rc == RC_NO_CENTRE) return no_centre_message(A, i);
        if (rc) return rc;
        if (moved) *changed = 1;
    }
    write_tallies(A, stat.data(), tally, spread);
    return repair(A, stat.data(), repaired);
}

// One parallel pass on T threads of chunk rows each.
int parallel_pass(pass_args A, int32_t T, int32_t chunk, int32_t tally, int32_t spread, uint8_t *changed,
                  repair_mark *repaired)
{
    const std::vector<double> Y = centre_values(A);
    A.Y = Y.data();
    const bool sweep = sweep_measure(A.code);
    std::vector<double> Yt;
    if (sweep) {
        Yt = centres_by_variable(A, Y);
        A.Yt = Yt.data();
    }
    const sweep_rows_fn fn = sweep ? sweep_of(A.code) : nullptr;
    kmeans_mean_acc *sums = sweep ? pass_sums(A, T) : nullptr;
    // Each thread's row values (and distances) and records on cache lines
    // of its own.
    const size_t xstride = cl_padded(static_cast<size_t>(A.p) + sweep_stride(A.k) + 2, sizeof(double));
    std::vector<double> xs(xstride * T);
    const size_t per = cl_padded(static_cast<size_t>(A.k) + 1, sizeof(kmeans_cluster_stat));
    auto *stat = static_cast<kmeans_cluster_stat *>(mem_alloc(per * T * sizeof(kmeans_cluster_stat)));
    auto *rcs = static_cast<int *>(mem_alloc(sizeof(int) * T));
    auto *moved_t = static_cast<uint8_t *>(mem_alloc(T));
    auto *bad_row = static_cast<int32_t *>(mem_alloc(sizeof(int32_t) * T));
    auto release = [&]() {
        mem_free(stat);
        mem_free(rcs);
        mem_free(moved_t);
        mem_free(bad_row);
    };
    if (!stat || !rcs || !moved_t || !bad_row) {
        release();
        return err_report(909);
    }
    for (size_t x = 0; x < per * T; ++x) stat[x] = STAT_EMPTY;
    for (int32_t t = 0; t < T; ++t) rcs[t] = 0, moved_t[t] = 0, bad_row[t] = 0;
    *changed = 0;
    cl_run_threads(T, [&](int32_t t) {
        const int32_t lo = chunk * t + 1;
        const int32_t hi = std::min<int64_t>(int64_t(chunk) * (t + 1), A.n);
        kmeans_cluster_stat *mine = stat + per * t;
        uint8_t any = 0;
        if (sweep) {
            double *x = xs.data() + xstride * t;
            int32_t bad = 0;
            if (sums) clear_sums(sums, A, t);
            if (lo <= hi)
                rcs[t] = fn(A, lo, hi, mine, &any, t, x, x + A.p + 1, &bad,
                                    sums ? sums + kmeans.sums_block * t : nullptr);
            bad_row[t] = bad;
            moved_t[t] = any;
            return;
        }
        for (int32_t i = lo; i <= hi; ++i) {
            uint8_t moved = 0;
            const int rc = assign_row(A, i, mine, &moved, t, xs.data() + xstride * t);
            if (rc) {
                // A failing row ends the thread's block: every later row
                // would fail the same way or stop for Break.
                rcs[t] = rc;
                bad_row[t] = i;
                break;
            }
            any |= moved;
        }
        moved_t[t] = any;
    });
    for (int32_t t = 0; t < T; ++t) {
        if (rcs[t] == 0) continue;
        const int rc = rcs[t] == RC_NO_CENTRE ? no_centre_message(A, bad_row[t]) : rcs[t];
        release();
        return rc;
    }
    for (int32_t t = 0; t < T; ++t)
        if (moved_t[t]) *changed = 1;
    if (sums) sums_left(A, T, chunk);
    for (int32_t t = 1; t < T; ++t) {
        for (int32_t c = 1; c <= A.k; ++c) {
            kmeans_cluster_stat &z = stat[c];
            const kmeans_cluster_stat &o = stat[per * t + c];
            z.count += o.count;
            if (o.far_dist > z.far_dist) {
                z.far_dist = o.far_dist;
                z.far_row = o.far_row;
            }
        }
    }
    write_tallies(A, stat, tally, spread);
    std::vector<kmeans_cluster_stat> combined(stat, stat + static_cast<size_t>(A.k) + 1);
    release();
    return repair(A, combined.data(), repaired);
}

}  // namespace

int kmeans_assign_serial(int32_t code, double arg, uint8_t binary, int32_t k, int32_t n, int32_t assign,
                         int32_t obs_list, int32_t tally, int32_t spread, uint8_t *changed)
{
    const std::vector<int64_t> centre = centre_list(obs_list, n, k);
    const pass_args A{code, arg, binary, k, n, assign, obs_list, centre.data(), syntax_global.var_count, nullptr, nullptr};
    repair_mark repaired;
    for (;;) {
        if (int rc = serial_pass(A, tally, spread, changed, &repaired)) return rc;
        if (!repaired.cluster) return interp.break_flag;
    }
}

int kmeans_assign(int32_t code, double arg, uint8_t binary, int32_t k, int32_t n, int32_t assign, int32_t obs_list,
                  int32_t tally, int32_t spread, uint8_t *changed)
{
    if (par_processors() == 1)
        return kmeans_assign_serial(code, arg, binary, k, n, assign, obs_list, tally, spread, changed);
    int32_t chunk = 0;
    bool parallel = false;
    par_partition32(n, static_cast<int32_t>(par_thresholds.MIN_KMEANS), &chunk, &parallel);
    const int32_t T = par.threads;
    if (!parallel || T <= 1)
        return kmeans_assign_serial(code, arg, binary, k, n, assign, obs_list, tally, spread, changed);
    const std::vector<int64_t> centre = centre_list(obs_list, n, k);
    const pass_args A{code, arg, binary, k, n, assign, obs_list, centre.data(), syntax_global.var_count, nullptr, nullptr};
    repair_mark repaired;
    for (;;) {
        if (int rc = parallel_pass(A, T, chunk, tally, spread, changed, &repaired)) return rc;
        if (!repaired.cluster) return interp.break_flag;
    }
}
