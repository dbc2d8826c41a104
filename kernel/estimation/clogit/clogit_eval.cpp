// The group loops of the conditional logit evaluation; see clogit_eval.h.
#include "kernel/estimation/clogit/clogit_eval.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <string>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/estimation/clogit/clogit_kernels.h"
#include "kernel/estimation/ml/ml_threads.h"
#include "kernel/expr/funcs/math_elem.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/line_alloc.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/interp/parse/syn_columns.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// Evaluates the conditional logit by copying one group at a time from the dataset into a dense
// buffer and handing that buffer to the group kernels. clogit_plan_groups or clogit_plan_serial
// must fill a plan first, since clogit_evaluate reads its block boundaries. Within a block, gather
// loads a group and eval_group then adds its terms to the running sums of the thread's slot.
// Threads share the source, layout and plan read-only. The caller's lnf, g and H are touched after
// the join, once error codes and Break have been checked.
constexpr double MISSING = 0x1p1023;
constexpr uint8_t LEVEL_ERROR = 3;

// One thread's storage and sums. The slot starts on a cache line of its
// own, and its vectors (written at every group) lie on lines of their own.
struct alignas(CACHE_LINE_BYTES) thread_slot {
    double lnf = 0;
    int code = 0;
    int64_t fail = -1;  // the group that failed
    line_vector<double> x, off, odds, cells, means, expected, dev, diag, g, H;
    line_vector<uint8_t> y;
};

// Sizes the buffers for the largest group in the layout, so one allocation serves every group of
// the thread's block. g and H start at zero because eval_group accumulates into them. A failure is
// only returned as a code, as this runs inside worker threads and the message is left to
// clogit_evaluate.
int alloc_slot(thread_slot *s, const clogit_source *src, const clogit_layout *lay, int order)
{
    const size_t K = static_cast<size_t>(src->K), n = static_cast<size_t>(lay->max_n);
    const size_t k1 = static_cast<size_t>(lay->max_k) + 1;
    try {
        // At least one element, so that data() points to storage even when K is 0; the + 1 in the
        // sizes below has the same effect.
        s->x.assign(std::max<size_t>(1, n * K), 0.0);
        if (src->offset_var) s->off.assign(n, 0.0);
        s->y.assign(n, 0);
        s->odds.assign(n, 0.0);
        // Four work arrays of max_k + 1 elements, which eval_group cuts out of this one block.
        s->cells.assign(4 * k1, 0.0);
        s->means.assign(K + 1, 0.0);
        s->expected.assign(K + 1, 0.0);
        s->dev.assign(static_cast<size_t>(clogit_hess1_scratch(lay->max_n, src->K)) + 1, 0.0);
        s->diag.assign(K + 1, 0.0);
        // A lower order leaves one-element placeholders here and in H, which saves K * K doubles
        // per thread when no information is wanted.
        s->g.assign(order >= 1 ? K + 1 : 1, 0.0);
        s->H.assign(order == 2 ? K * K + 1 : 1, 0.0);
    } catch (const std::bad_alloc &) {
        return 909;
    }
    return 0;
}

// Where gather finds the members' values in a record: every covariate's
// offset and storage type (without a syntax context), whether they are all
// doubles (read as they lie), and the outcome's and offset's cells.
struct row_layout {
    std::vector<uint32_t> off;
    std::vector<storage_type> typ;
    bool doubles = true;
    // Byte positions within a record; off_off belongs to the offset variable and stays 0 when
    // there is none.
    uint32_t y_off = 0, off_off = 0;
    storage_type y_typ = ST_DOUBLE, off_typ = ST_DOUBLE;
};

int row_layout_make(const clogit_source *src, row_layout *rl)
{
    const dsa_store *ds = dsa_sys.cur;
    try {
        if (!src->sc)
            for (int j = 0; j < src->K; ++j) {
                // Variables are numbered from 1 while the store's arrays start at 0, hence v - 1.
                const int v = src->vars[static_cast<size_t>(j)];
                rl->off.push_back(ds->off[v - 1]);
                rl->typ.push_back(ds->typ[v - 1]);
                if (ds->typ[v - 1] != ST_DOUBLE) rl->doubles = false;
            }
    } catch (const std::bad_alloc &) {
        return 909;
    }
    rl->y_off = ds->off[src->y_var - 1];
    rl->y_typ = ds->typ[src->y_var - 1];
    if (src->offset_var) {
        rl->off_off = ds->off[src->offset_var - 1];
        rl->off_typ = ds->typ[src->offset_var - 1];
    }
    return 0;
}

// The members' rows of one group into the slot.
void gather(const clogit_source *src, const row_layout &rl, const clogit_layout *lay, const clogit_group_rec &gr,
            thread_slot *s)
{
    const dsa_store *ds = dsa_sys.cur;
    const int K = src->K;
    const int64_t *obs = lay->obs.data() + gr.first;
    const uint32_t *off = rl.off.data();
    for (int64_t m = 0; m < gr.n; ++m) {
        const int64_t o = obs[m];
        const char *rec = dsa_record(ds, static_cast<uint64_t>(o));
        // Rows are packed by member with stride K: with K = 3, member 2 fills elements 6 to 8.
        // What an earlier, larger group left beyond n rows stays there, so readers must stop at
        // gr.n.
        double *x = s->x.data() + m * K;
        if (src->sc) {
            for (int j = 0; j < K; ++j) x[j] = syn_value(src->sc, j + 1, o);
        } else if (rl.doubles) {
            // memcpy places no alignment demand on the covariate's position in the record.
            for (int j = 0; j < K; ++j) std::memcpy(x + j, rec + off[j], sizeof(double));
        } else {
            for (int j = 0; j < K; ++j) x[j] = dsa_cell_number(rl.typ[static_cast<size_t>(j)], rec + off[j]);
        }
        // Any nonzero outcome counts as positive, the same test the group set-up uses to count k,
        // so the two counts agree and k stays within max_k.
        s->y[static_cast<size_t>(m)] = dsa_cell_number(rl.y_typ, rec + rl.y_off) != 0 ? 1 : 0;
        if (src->offset_var) s->off[static_cast<size_t>(m)] = dsa_cell_number(rl.off_typ, rec + rl.off_off);
    }
}

// One group into the slot: its log likelihood, gradient, information and
// scores by the order. 0 or 1400.
int eval_group(const clogit_source *src, const clogit_group_rec &gr, const double *b, int order, thread_slot *s,
               double *scores)
{
    const int K = src->K;
    clogit_group_view v;
    v.n = gr.n;
    v.K = K;
    v.x = s->x.data();
    // A null pointer tells the kernels that there is no offset; s->off is left empty in that case.
    v.off = src->offset_var ? s->off.data() : nullptr;
    v.y = s->y.data();
    double om = 0;
    // The means must come first, since the odds and the derivative kernels below take them as
    // input.
    clogit_group_means(&v, s->means.data(), &om);
    int64_t k = 0;
    double S = 0, W = 0;
    double *odds = s->odds.data();
    clogit_group_odds(&v, b, s->means.data(), om, odds, &k, &S, &W);
    const double w = gr.weight;
    double den = 0;
    if (k == 1) {
        // With a single positive the denominator is a plain sum, so the combination recursions and
        // their overflow code are not needed on this path.
        den = 1 + W;
        if (order >= 1) clogit_group_grad1(&v, odds, w, W, s->means.data(), s->expected.data(), s->g.data(), scores);
        if (order == 2)
            clogit_group_hess1(&v, odds, w, den, s->means.data(), s->expected.data(), s->dev.data(), s->diag.data(),
                               s->H.data(), K);
    } else if (order >= 1) {
        const size_t k1 = static_cast<size_t>(k) + 1;
        // The block is cut by this group's k, not by max_k: with k = 2 the arrays start at 0, 3, 6
        // and 9.
        clogit_cells c{s->cells.data(), s->cells.data() + k1, s->cells.data() + 2 * k1, s->cells.data() + 3 * k1};
        // This loop also yields den and the expected values. It has to finish before the scores,
        // which use den, and before the pairs, which need expected for both i and j.
        for (int p = 0; p < K; ++p) {
            double element = 0;
            if (int rc = clogit_subset_grad(&v, p, odds, k, s->means[static_cast<size_t>(p)], &c,
                                            &s->expected[static_cast<size_t>(p)], &den, &element))
                return rc;
            s->g[static_cast<size_t>(p)] -= element * w;
        }
        if (scores)
            if (int rc = clogit_subset_scores(&v, odds, k, den, c.B, scores)) return rc;
        if (order == 2) {
            double *H = s->H.data();
            for (int i = 0; i < K; ++i)
                for (int j = 0; j <= i; ++j) {
                    double h = 0;
                    if (int rc = clogit_hess_pair(&v, i, j, odds, k, s->means[static_cast<size_t>(i)],
                                                  s->means[static_cast<size_t>(j)], s->expected[static_cast<size_t>(i)],
                                                  s->expected[static_cast<size_t>(j)], &c, &h))
                        return rc;
                    H[i * K + j] = H[i * K + j] + w * h;
                }
        }
    } else {
        if (int rc = clogit_subset_denom(odds, v.n, k, -1, s->cells.data(), &den)) return rc;
    }
    // The test is also false for a NaN, so a zero, negative or NaN denominator gives MISSING and
    // log is not called on it.
    const double L = den > 0 ? std::log(den) : MISSING;
    s->lnf = s->lnf - w * (L - S);
    return 0;
}

}  // namespace

void clogit_plan_serial(const clogit_layout *lay, clogit_plan *plan)
{
    plan->T = 1;
    plan->start.assign({0, static_cast<int64_t>(lay->groups.size())});
}

void clogit_split_groups(int32_t T, const clogit_group_rec *groups, int64_t G, int64_t *counts)
{
    std::vector<double> cost(static_cast<size_t>(G));
    bool out_of_range = false, alike = true;
    double target = 0;
    for (int64_t g = 0; g < G; ++g) {
        const clogit_group_rec &r = groups[g];
        // Comparing neighbours is enough: if every adjacent pair agrees in n and k, all the groups
        // do.
        if (g > 0 && (r.n != groups[g - 1].n || r.k != groups[g - 1].k)) alike = false;
        double c;
        if (r.k == 1) {
            c = static_cast<double>(r.n);
        } else {
            // Works in logs because the factorials overflow long before their ratio does. For n =
            // 5 and k = 2 this is ln 120 - ln 6 - ln 2 = ln 10, a cost of 10.
            const double l = bif_lnfactorial(static_cast<double>(r.n)) - bif_lnfactorial(static_cast<double>(r.n - r.k)) -
                             bif_lnfactorial(static_cast<double>(r.k));
            // exp(709) is still finite and below MISSING, while exp(710) would overflow a double.
            c = l < -709 ? 0.0 : l > 709 ? MISSING : std::exp(l);
        }
        if (c >= MISSING) {
            out_of_range = true;
            cost[static_cast<size_t>(g)] = MISSING;
            continue;
        }
        cost[static_cast<size_t>(g)] = c;
        // target ends as the average cost per thread; dividing before adding keeps the running
        // value smaller than the full total.
        target += c / T;
    }
    if (out_of_range || target >= MISSING || alike) {
        const int64_t b = (G + T - 1) / T;
        for (int t = 0; t < T - 1; ++t) counts[t] = b;
        counts[T - 1] = G - (T - 1) * b;
        return;
    }
    int64_t taken = 0;
    for (int t = 0; t < T - 1; ++t) {
        // Holds back one group for each later thread: with G = 10 and T = 4 the first thread stops
        // at 7 at the latest.
        const int64_t limit = G - (T - 1 - t);
        int64_t g = taken;
        double sum = 0;
        while (g < limit) {
            sum += cost[static_cast<size_t>(g)];
            ++g;
            // The group that reaches the target stays with this thread. Costs 10, 3, 3, 4 on two
            // threads give target 10, so the first thread takes one group and the last takes the
            // other three.
            if (sum >= target) break;
        }
        counts[t] = g - taken;
        taken = g;
    }
    counts[T - 1] = G - taken;
}

int clogit_plan_groups(const clogit_layout *lay, clogit_plan *plan)
{
    const int64_t G = static_cast<int64_t>(lay->groups.size());
    // Starting from the serial plan means the early returns below leave a complete plan behind.
    clogit_plan_serial(lay, plan);
    if (par_processors() == 1) return 0;
    int64_t chunk = 0;
    bool parallel = false;
    par_partition(G, par_thresholds.MIN_CLOGIT, &chunk, &parallel);
    // The thread count is read from par.threads after the partitioner has run, and must be saved
    // before the next line resets that shared setting.
    const int32_t T = par.threads;
    par.threads = par_processors();
    if (!parallel || T <= 1) return 0;
    try {
        plan->start.assign(static_cast<size_t>(T) + 1, 0);
        if (lay->multi) {
            std::vector<int64_t> counts(static_cast<size_t>(T));
            clogit_split_groups(T, lay->groups.data(), G, counts.data());
            // Running sums turn counts into boundaries: counts 1 and 3 give starts 0, 1, 4.
            for (int t = 0; t < T; ++t) plan->start[static_cast<size_t>(t) + 1] = plan->start[static_cast<size_t>(t)] + counts[static_cast<size_t>(t)];
        } else {
            // Clipping at G closes the last block and leaves surplus threads empty: G = 10, chunk
            // 4 and T = 4 give 0, 4, 8, 10, 10.
            for (int t = 0; t <= T; ++t) plan->start[static_cast<size_t>(t)] = std::min<int64_t>(G, t * chunk);
        }
    } catch (const std::bad_alloc &) {
        // start may already have been resized, so the serial plan is put back and stays usable
        // despite the error.
        clogit_plan_serial(lay, plan);
        return err_report(909);
    }
    // Set last, so T exceeds 1 only once start holds T + 1 boundaries.
    plan->T = T;
    return 0;
}

void clogit_overflow_msg(int64_t n, int64_t k)
{
    const std::string t = "{p}" + std::to_string(n) + " (group size) take\n" + std::to_string(k) +
                          " (# positives)\ncombinations results in numeric overflow; computations cannot proceed\n"
                          "{p_end}\n";
    disp_kmcl_at(LEVEL_ERROR, t);
}

int clogit_evaluate(const clogit_source *src, const clogit_layout *lay, const clogit_plan *plan, const double *b,
                    int order, double *lnf, double *g, double *H, int64_t hs, double *scores)
{
    const int T = plan->T;
    const int K = src->K;
    // Without covariates the gradient loop that produces the denominator would not run, so only
    // the likelihood path is valid.
    if (K == 0) order = 0;
    std::vector<thread_slot> slots;
    try {
        slots.resize(static_cast<size_t>(T));
    } catch (const std::bad_alloc &) {
        return err_report(909);
    }
    row_layout rl;
    if (row_layout_make(src, &rl)) return err_report(909);
    const bool with_scores = scores && order >= 1;
    auto body = [&](int t) {
        thread_slot &s = slots[static_cast<size_t>(t)];
        // Each thread allocates its own storage: the slots' sums then lie
        // apart, never on a cache line another thread writes.
        if (alloc_slot(&s, src, lay, order)) {
            // Recorded here and reported after the join, from the calling thread.
            s.code = 909;
            return;
        }
        int32_t polls = 0;
        for (int64_t gi = plan->start[static_cast<size_t>(t)]; gi < plan->start[static_cast<size_t>(t) + 1]; ++gi) {
            // Only thread 0 polls for Break; the others just read the flag before each group.
            if (t == 0) win_poll_counter(&polls, winpoll.pollrate[0]);
            if (interp.break_flag) break;
            const clogit_group_rec &gr = lay->groups[static_cast<size_t>(gi)];
            gather(src, rl, lay, gr, &s);
            // gr.first is the group's first position, so threads write to disjoint parts of
            // scores.
            if (int rc = eval_group(src, gr, b, order, &s, with_scores ? scores + gr.first : nullptr)) {
                s.code = rc;
                s.fail = gi;
                break;
            }
        }
    };
    if (T == 1) body(0);
    else ml_run_threads(T, body);
    for (const thread_slot &s : slots) {
        // Codes are examined before the Break flag, so an error found by a thread takes precedence
        // over a Break.
        if (!s.code) continue;
        if (s.code == 909) return err_report(909);
        if (s.code == CLOGIT_OVERFLOW) {
            const clogit_group_rec &gr = lay->groups[static_cast<size_t>(s.fail)];
            clogit_overflow_msg(gr.n, gr.k);
        }
        return s.code;
    }
    // A Break ends the loops without setting a code, leaving partial sums in the slots; returning
    // here keeps them out of the caller's results.
    if (interp.break_flag) return interp.break_flag;
    double total = 0;
    for (const thread_slot &s : slots) {
        total += s.lnf;
        if (order >= 1)
            for (int j = 0; j < K; ++j) g[j] += s.g[static_cast<size_t>(j)];
        if (order == 2)
            for (int i = 0; i < K; ++i)
                for (int j = 0; j < K; ++j) H[i * hs + j] += s.H[static_cast<size_t>(i) * K + j];
    }
    *lnf = total;
    return 0;
}
