// The k-means assignment step: every selected observation to its nearest
// centre, with the tallies of the pass (members and farthest member of
// each cluster) and the repair of a cluster left without members. The
// parallel form splits the rows into contiguous blocks, one per thread,
// each with records of its own, combined afterwards in thread order, so
// that assignments, tallies and repairs equal the serial ones.
#include <string>
#include <vector>

#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/estimation/cluster/cluster_data.h"
#include "kernel/estimation/cluster/kmeans.h"
#include "kernel/estimation/cluster/kmeans_distance.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/mem_block.h"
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
};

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
// *repaired tells whether a cluster was repaired. 0, 198 or the Break code.
int repair(const pass_args &A, const kmeans_cluster_stat *stat, bool *repaired)
{
    *repaired = false;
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
        if (e == 0) {
            err_print("not enough unique observations\n");
            return 198;
        }
        const int64_t obs = cl_row(A.obs_list, e);
        for (int j = 0; j < syntax_global.var_count; ++j) {
            if (interp_poll_break(winpoll.pollrate[1])) return interp.break_flag;
            const int v = syntax_global.varlist[j];
            const double x = cl_value(v, obs);
            cl_store(v, A.centre[i], A.binary ? (x != 0.0 ? 1.0 : 0.0) : x);
        }
        dsa_put_long(s, A.assign, static_cast<uint64_t>(obs), 0);
        *repaired = true;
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

// One serial pass: 0 or a code; *repaired when it repaired a cluster.
int serial_pass(pass_args A, int32_t tally, int32_t spread, uint8_t *changed, bool *repaired)
{
    const std::vector<double> Y = centre_values(A);
    A.Y = Y.data();
    std::vector<double> x(static_cast<size_t>(A.p) + 1);
    std::vector<kmeans_cluster_stat> stat(static_cast<size_t>(A.k) + 1, STAT_EMPTY);
    *changed = 0;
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
                  bool *repaired)
{
    const std::vector<double> Y = centre_values(A);
    A.Y = Y.data();
    // Each thread's row values and records on cache lines of its own.
    const size_t xstride = cl_padded(static_cast<size_t>(A.p) + 1, sizeof(double));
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
    const pass_args A{code, arg, binary, k, n, assign, obs_list, centre.data(), syntax_global.var_count, nullptr};
    for (;;) {
        bool repaired = false;
        if (int rc = serial_pass(A, tally, spread, changed, &repaired)) return rc;
        if (!repaired) return interp.break_flag;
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
    const pass_args A{code, arg, binary, k, n, assign, obs_list, centre.data(), syntax_global.var_count, nullptr};
    for (;;) {
        bool repaired = false;
        if (int rc = parallel_pass(A, T, chunk, tally, spread, changed, &repaired)) return rc;
        if (!repaired) return interp.break_flag;
    }
}
