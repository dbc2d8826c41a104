// The network algorithm of Fisher's exact test for r x c tables: set-up,
// stages, node expansion, past-value trees and record pools; see
// fisher_network.h and fisher_exact.h.
#include "kernel/estimation/fisher/fisher_network.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/estimation/fisher/fisher_exact.h"
#include "kernel/expr/vm/legacy_results.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/expr/funcs/math_gamma.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/break_poll.h"

// The single working state, also read by the bound functions for lf and no_bound. Only one test
// can run at a time; fisher_exact_setup fills it and releases its memory.
fisher_state fisher_sys;

namespace {

constexpr double MISS = 0x1p1023;
constexpr uint8_t LEVEL_TEXT = 1, LEVEL_ERROR = 3;

void log_kmcl(const std::string &k)
{
    interp.output_level = LEVEL_TEXT;
    disp_kmcl(k.c_str());
}

// Prints the message and returns 1400, so a caller can report and leave in one statement.
int overflow(const char *what)
{
    interp.output_level = LEVEL_ERROR;
    disp_kmcl("\n");
    disp_text(what);
    disp_kmcl("\n");
    return 1400;
}

// The table is sized by the largest single margin, so totals over several columns can lie beyond
// it and take the gamma function.
double lf_at(int64_t n)
{
    const std::vector<double> &t = fisher_sys.lf;
    if (n >= 0 && static_cast<size_t>(n) < t.size()) return t[static_cast<size_t>(n)];
    return bif_lngamma(static_cast<double>(n) + 1);
}

// The key of x (sorted ascending) in base B: the sum of x_i B^i. 0 or
// 1400 when it does not fit 64 bits (or would read as an empty slot).
int encode(const int32_t *x, int R, uint64_t B, uint64_t *key)
{
    // Works from the largest element down: {1, 2, 3} in base 10 gives 3, 32, 321. Sorting first
    // makes all orderings of the same totals share one key, and each element must be below B for
    // keys to be distinct.
    uint64_t k = 0;
    for (int i = R - 1; i >= 0; --i) {
        if (__builtin_mul_overflow(k, B, &k) || __builtin_add_overflow(k, static_cast<uint64_t>(x[i]), &k))
            return overflow("integer overflow due to large row margin frequencies");
    }
    if (k == UINT64_MAX) return overflow("integer overflow due to large row margin frequencies");
    *key = k;
    return 0;
}

// Inverse of encode, provided B is the base the key was built with: 321 in base 10 gives 1, 2, 3
// again. The last element takes the whole remaining quotient.
void decode(uint64_t key, int R, uint64_t B, int32_t *x)
{
    for (int i = 0; i < R - 1; ++i) {
        x[i] = static_cast<int32_t>(key % B);
        key /= B;
    }
    x[R - 1] = static_cast<int32_t>(key);
}

// Cuts off before exp would overflow, or sink into the denormal range, where 0 is returned
// instead.
double guarded_exp(double x) { return x > 709 ? MISS : x < -709 ? 0 : std::exp(x); }

// Only slots between lo and hi can be occupied. Setting lo past the end and hi to 0 marks the
// stage empty, so a second clear does nothing. The entries themselves belong to the pools.
void stage_clear(fisher_stage *s)
{
    for (int i = s->lo; i <= s->hi && i < FISHER_SLOTS; ++i) s->slot[static_cast<size_t>(i)] = nullptr;
    s->lo = FISHER_SLOTS;
    s->hi = 0;
}

// One column of the network for one node: every vector of remaining row
// totals x that the column can leave (x_i = r_i - n_i), depth by depth.
struct expansion {
    const int32_t *r;        // the node's row totals
    int R;
    int32_t c;               // the column total
    int d;                   // columns to come after this one
    int64_t w;               // total left after this column
    // Lw is ln(w!) and K the sum of lf over rest; both are the same for all nodes of a stage, so
    // they are computed once there.
    double Lw, K;
    const fisher_tnode *root;
    const std::vector<int32_t> *rest;   // totals of the columns to come
    int32_t x[FISHER_MAX_DIM];
};

// f is the log weight of this column, ln(c! / prod n_i!). g is ln(w! / prod x_i!), the log of the
// summed weights of all ways to fill the later columns, which lets a whole group of completions be
// counted without listing them.
int leaf(expansion &e)
{
    double f = lf_at(e.c), g = e.Lw;
    for (int i = 0; i < e.R; ++i) {
        f -= lf_at(e.r[i] - e.x[i]);
        g -= lf_at(e.x[i]);
    }
    fisher_visit v;
    v.f = f;
    v.g = g;
    // With one column to come, its cells must be exactly x, so the single completion has weight g
    // and both bounds are exact. No node is stored, hence no key is needed.
    if (e.d <= 1) {
        v.lp = v.sp = g;
        v.last = true;
        return fisher_visit_tree(e.root, v);
    }
    int32_t sorted[FISHER_MAX_DIM];
    std::copy(e.x, e.x + e.R, sorted);
    std::sort(sorted, sorted + e.R);
    uint64_t key;
    if (int rc = encode(sorted, e.R, fisher_sys.base_encode, &key)) return rc;
    std::vector<fisher_bound *> &cache = fisher_sys.cache;
    // The bounds depend only on the sorted totals and the columns to come, so within a stage each
    // distinct key is worked out once and then found in the chain.
    fisher_bound *b = cache[key % FISHER_SLOTS];
    while (b && b->key != key) b = b->next;
    if (!b) {
        const std::vector<int32_t> xs(sorted, sorted + e.R);
        // The shortest path is sought only with fewer than four columns to come; otherwise
        // no_bound stays and sp_test is off.
        double sp = fisher_sys.no_bound;
        const double lp = fisher_longest_path(xs, *e.rest, e.K);
        if (e.d < 4)
            if (int rc = fisher_shortest_path(xs, *e.rest, e.K, &sp)) return rc;
        // A Break raised meanwhile must not let unfinished bounds enter the cache.
        if (interp.break_flag) return 1;
        int rc = 0;
        b = static_cast<fisher_bound *>(fisher_alloc(&fisher_sys.bounds, &rc));
        if (!b) return rc;
        b->key = key;
        b->lp = lp;
        b->sp = sp;
        b->next = cache[key % FISHER_SLOTS];
        cache[key % FISHER_SLOTS] = b;
    }
    v.lp = b->lp;
    v.sp = b->sp;
    v.key = key;
    v.sp_test = e.d < 4;
    return fisher_visit_tree(e.root, v);
}

// Chooses what row i keeps after this column. placed is what earlier rows keep, and sum_r becomes
// the total of rows 0 to i.
int fisher_expand_node(expansion &e, int i, int64_t placed, int64_t sum_r)
{
    if (i == e.R) return leaf(e);
    sum_r += e.r[i];
    // Rows 0 to i can give up at most c, which sets lo; they can keep at most w, which sets hi.
    // For r = {2, 3}, c = 2 and w = 3, row 0 may keep 0 to 2, and row 1 is then forced to 3, 2 or
    // 1. In the last row lo is always w - placed.
    const int64_t lo = std::max<int64_t>(0, sum_r - placed - e.c);
    const int64_t hi = std::min<int64_t>(e.r[i], e.w - placed);
    // Records one more than the largest remainder. Totals never grow from stage to stage, so this
    // suffices as base for the next stage's keys and keeps them small.
    if (hi >= 0 && static_cast<uint64_t>(hi) >= fisher_sys.base_build) fisher_sys.base_build = static_cast<uint64_t>(hi) + 1;
    for (int64_t v = lo; v <= hi; ++v) {
        e.x[i] = static_cast<int32_t>(v);
        if (int rc = fisher_expand_node(e, i + 1, placed + v, sum_r)) return rc;
    }
    return 0;
}

void log_count()
{
    if (!fisher_sys.log) return;
    char buf[96];
    if (fisher_sys.millions)
        std::snprintf(buf, sizeof buf, "{col 11}enumerations = %lldx10^6 + %lld\n",
                      static_cast<long long>(fisher_sys.millions), static_cast<long long>(fisher_sys.enumerations));
    else std::snprintf(buf, sizeof buf, "{col 11}enumerations = %lld\n", static_cast<long long>(fisher_sys.enumerations));
    log_kmcl(buf);
    disp_flush();
}

}  // namespace

// ---- pools -----------------------------------------------------------------------------

int fisher_pool_grow(fisher_pool *p)
{
    // The block list grows in steps of ten up to 10 x workspace; with workspace 1 an eleventh
    // block ends in 910.
    if (p->blocks.size() >= p->list_cap) {
        if (p->list_cap >= 10 * static_cast<size_t>(fisher_sys.workspace)) {
            interp.output_level = LEVEL_ERROR;
            disp_set_style();
            char buf[64];
            std::snprintf(buf, sizeof buf, "{cmd:exact(%d)};\n", fisher_sys.workspace);
            disp_kmcl("{p}\nexceeded memory limits using\n");
            disp_kmcl(buf);
            disp_kmcl("try again with larger {it:#}; see\n{cmd:help} {help tabulate} for details\n{p_end}\n");
            return 910;
        }
        p->list_cap += 10;
    }
    char *b = static_cast<char *>(std::calloc(p->per_block, p->size));
    if (!b) return err_report(909);
    p->blocks.push_back(b);
    return 0;
}

// Hands out records in sequence and never frees one singly. Blocks do not move, so pointers to
// records stay valid until the pool is reset. A reused block keeps its old contents, so the caller
// must set every field. rc is written only on failure.
void *fisher_alloc(fisher_pool *p, int *rc)
{
    if (p->blocks.empty() || p->used == p->per_block) {
        if (p->block + 1 < p->blocks.size()) {
            ++p->block;
        } else {
            if ((*rc = fisher_pool_grow(p))) return nullptr;
            p->block = p->blocks.size() - 1;
        }
        p->used = 0;
    }
    return p->blocks[p->block] + p->size * p->used++;
}

// Keeps the first block for reuse and frees the rest. Every pointer into the pool is dead
// afterwards, so the stage slots or the cache must be cleared along with it.
void fisher_pool_reset(fisher_pool *p)
{
    for (size_t i = 1; i < p->blocks.size(); ++i) std::free(p->blocks[i]);
    if (p->blocks.size() > 1) p->blocks.resize(1);
    p->block = 0;
    p->used = 0;
}

void fisher_pool_free(fisher_pool *p)
{
    for (char *b : p->blocks) std::free(b);
    p->blocks.clear();
    p->list_cap = 0;
    p->block = 0;
    p->used = 0;
}

// Starts by releasing what an earlier run left. A failed allocation returns with some pools
// filled, and fisher_exact_setup then frees them.
int fisher_workspace_init(int workspace, bool log)
{
    fisher_free();
    fisher_state &f = fisher_sys;
    f.workspace = workspace < 1 ? 1 : workspace;
    f.log = log;
    // Two sets of pools and slots: one stage is read while the next is built, and they swap roles
    // after each column.
    for (int k = 0; k < 2; ++k) {
        f.nodes[k].size = sizeof(fisher_tnode);
        f.nodes[k].per_block = FISHER_TREE_BLOCK;
        f.entries[k].size = sizeof(fisher_entry);
        f.entries[k].per_block = FISHER_ENTRY_BLOCK;
        f.stage[k].slot.assign(FISHER_SLOTS, nullptr);
        f.stage[k].lo = FISHER_SLOTS;
        f.stage[k].hi = 0;
    }
    f.bounds.size = sizeof(fisher_bound);
    f.bounds.per_block = FISHER_BOUND_BLOCK;
    f.cache.assign(FISHER_SLOTS, nullptr);
    f.p = neumaier_sum{};
    f.enumerations = f.millions = 0;
    f.fill = 0;
    for (fisher_pool *p : {&f.nodes[0], &f.nodes[1], &f.entries[0], &f.entries[1], &f.bounds})
        if (int rc = fisher_pool_grow(p)) return rc;
    win_pump_pending(winpoll.pollrate[0]);
    return 0;
}

void fisher_free()
{
    fisher_state &f = fisher_sys;
    for (fisher_pool *p : {&f.nodes[0], &f.nodes[1], &f.entries[0], &f.entries[1], &f.bounds}) fisher_pool_free(p);
    for (fisher_stage &s : f.stage) {
        s.slot.clear();
        s.slot.shrink_to_fit();
        s.lo = FISHER_SLOTS;
        s.hi = 0;
    }
    f.cache.clear();
    f.cache.shrink_to_fit();
    f.lf.clear();
    f.lf.shrink_to_fit();
}

// ---- nodes and trees -------------------------------------------------------------------------

int fisher_put_node(uint64_t key, double x, uint64_t n)
{
    // Files past value x, reached in n ways, under the node key in the stage being filled. Each
    // key has one entry in its slot's chain, with a binary tree of the distinct past values.
    fisher_state &f = fisher_sys;
    fisher_stage &s = f.stage[f.fill];
    const int slot = static_cast<int>(key % FISHER_SLOTS);
    fisher_entry **link = &s.slot[static_cast<size_t>(slot)];
    while (*link && (*link)->key != key) link = &(*link)->next;
    int rc = 0;
    fisher_tnode **place;
    if (!*link) {
        auto *e = static_cast<fisher_entry *>(fisher_alloc(&f.entries[f.fill], &rc));
        if (!e) return rc;
        e->key = key;
        e->root = nullptr;
        e->next = nullptr;
        *link = e;
        if (slot < s.lo) s.lo = slot;
        if (slot > s.hi) s.hi = slot;
        place = &e->root;
    } else {
        place = &(*link)->root;
        while (fisher_tnode *t = *place) {
            const double v = t->value;
            // Values are compared relatively, except near zero, where dividing would blow up the
            // difference. Paths that agree within tol are merged by adding their counts, and the
            // first value is kept.
            const double diff = std::fabs(v) > DBL_EPSILON ? std::fabs(v - x) / std::fabs(v) : std::fabs(v - x);
            if (diff < f.tol) {
                if (__builtin_add_overflow(t->mult, n, &t->mult)) return overflow("integer overflow due to large frequencies");
                return 0;
            }
            // Larger values go left and smaller ones right, the reverse of the usual order;
            // fisher_visit_tree depends on this.
            place = v < x ? &t->left : &t->right;
        }
    }
    auto *t = static_cast<fisher_tnode *>(fisher_alloc(&f.nodes[f.fill], &rc));
    if (!t) return rc;
    *t = fisher_tnode{x, n, nullptr, nullptr};
    *place = t;
    // Counts new tree nodes only, not merged paths, and carries into millions so the remainder
    // stays below 1,000,000.
    if (f.log && ++f.enumerations == 1000000) {
        f.enumerations = 0;
        ++f.millions;
        char buf[64];
        std::snprintf(buf, sizeof buf, "{col 11}exceeding %lldx10^6 enumerations\n", static_cast<long long>(f.millions));
        log_kmcl(buf);
        disp_flush();
    }
    return 0;
}

int fisher_visit_tree(const fisher_tnode *root, const fisher_visit &v)
{
    fisher_state &f = fisher_sys;
    // The trees are not balanced and may be deep, so an explicit stack replaces recursion.
    std::vector<const fisher_tnode *> stack;
    if (root) stack.push_back(root);
    while (!stack.empty()) {
        const fisher_tnode *t = stack.back();
        stack.pop_back();
        if (interp_poll_break(winpoll.pollrate[1])) return 1;
        // m is the log weight of the path through this column. With obs = 2.0, m = 0.5 and lp =
        // 1.2 every completion is less probable than the observed table and all are counted at
        // once; with lp = 1.8 and sp = 1.6 none counts and the path is dropped; with sp = 1.0 it
        // goes on to the next stage.
        const double m = v.f + t->value;
        if (f.obs > m + v.lp) {
            // Adding g covers all completions together, subtracting D turns the weight into a
            // probability, and mult accounts for the merged paths.
            f.p.add(static_cast<double>(t->mult) * guarded_exp(m + v.g - f.D));
        } else if (v.last) {
            // This node and its larger values complete to tables at least
            // as probable as the observed one.
            if (t->right) stack.push_back(t->right);
            continue;
        } else if (!(v.sp_test && f.obs <= m + v.sp)) {
            if (int rc = fisher_put_node(v.key, m, t->mult)) return rc;
        }
        // The left child is pushed last and so visited first, which takes larger values first and
        // fixes the order of insertion and summation.
        if (t->right) stack.push_back(t->right);
        if (t->left) stack.push_back(t->left);
    }
    return 0;
}

// ---- the network -------------------------------------------------------------------------------

int fisher_network(const int32_t *table, int R, int C)
{
    fisher_state &f = fisher_sys;
    std::vector<int32_t> r(static_cast<size_t>(R)), c(static_cast<size_t>(C));
    int64_t N = 0;
    for (int i = 0; i < R; ++i) r[static_cast<size_t>(i)] = table[i * FISHER_STRIDE + C];
    for (int j = 0; j < C; ++j) {
        c[static_cast<size_t>(j)] = table[R * FISHER_STRIDE + j];
        N += c[static_cast<size_t>(j)];
    }
    for (int32_t v : r)
        if (v == 0) return 2001;
    for (int32_t v : c)
        if (v == 0) return 2001;
    // Ascending rows are what encode expects. Ascending columns leave the largest column to the
    // end, where it is forced instead of enumerated.
    std::sort(r.begin(), r.end());
    std::sort(c.begin(), c.end());

    const uint64_t B0 = static_cast<uint64_t>(r.back()) + 1;
    f.base_decode = f.base_encode = B0;
    uint64_t key;
    if (int rc = encode(r.data(), R, B0, &key)) return rc;
    const int32_t M = std::max(r.back(), c.back());
    f.lf.assign(static_cast<size_t>(M) + 11, 0.0);
    // Entries 0 and 1 stay 0, since 0! = 1! = 1.
    for (size_t n = 2; n < f.lf.size(); ++n) f.lf[n] = f.lf[n - 1] + std::log(static_cast<double>(n));
    f.fill = 0;
    const bool log = f.log;
    // Logging is off for the starting node so that it is not counted as an enumeration.
    f.log = false;
    if (int rc = fisher_put_node(key, 0, 1)) return rc;
    f.log = log;
    f.tol = 100 * DBL_EPSILON;
    // Very low, yet far enough from the limit that adding a log weight keeps it finite.
    f.no_bound = -DBL_MAX / 1000;
    // A table's probability is exp(obs - D). For a 2 x 2 table of ones, obs = ln 4 and D = ln 24 -
    // ln 4 = ln 6, giving 4/6. The small starting amount, about 1.5e-8, makes tables equal to the
    // observed one but for rounding count as no more probable.
    double obs = std::sqrt(DBL_EPSILON), D = bif_lngamma(static_cast<double>(N) + 1);
    for (int32_t v : c) obs += lf_at(v);
    for (int i = 0; i < R; ++i)
        for (int j = 0; j < C; ++j) obs -= lf_at(table[i * FISHER_STRIDE + j]);
    for (int32_t v : r) D -= lf_at(v);
    f.obs = obs;
    f.D = D;
    if (f.log) {
        char buf[80];
        std::snprintf(buf, sizeof buf, "{text}stage %d:{col 11}enumerations = %d\n", C, 1);
        log_kmcl("\n{text}Enumerating sample-space combinations:\n");
        log_kmcl(buf);
        disp_flush();
    }

    int64_t w = N;
    std::vector<int32_t> x(static_cast<size_t>(R));
    // One pass per column except the last, whose cells are whatever the rows still have.
    for (int j = 0; j + 1 < C; ++j) {
        w -= c[static_cast<size_t>(j)];
        const int d = C - 1 - j;
        const std::vector<int32_t> rest(c.begin() + j + 1, c.end());
        double K = 0;
        for (int32_t v : rest) K += lf_at(v);
        const int cur = f.fill, next = 1 - f.fill;
        // The target stage is emptied before use: pools, slots and cache go together, or old
        // pointers would reach freed blocks. Cached bounds cannot be kept because they hold for
        // one set of columns to come.
        fisher_pool_reset(&f.nodes[next]);
        fisher_pool_reset(&f.entries[next]);
        fisher_pool_reset(&f.bounds);
        stage_clear(&f.stage[next]);
        std::fill(f.cache.begin(), f.cache.end(), nullptr);
        f.fill = next;
        f.base_build = 0;
        if (f.log) {
            char buf[48];
            std::snprintf(buf, sizeof buf, "{text}stage %d:", d);
            log_kmcl(buf);
            disp_flush();
        }
        f.enumerations = f.millions = 0;
        fisher_stage &st = f.stage[cur];
        expansion e{};
        e.R = R;
        e.c = c[static_cast<size_t>(j)];
        e.d = d;
        e.w = w;
        e.Lw = lf_at(w);
        e.K = K;
        e.rest = &rest;
        for (int s = st.lo; s <= st.hi && s < FISHER_SLOTS; ++s)
            for (const fisher_entry *en = st.slot[static_cast<size_t>(s)]; en; en = en->next) {
                if (interp_poll_break(winpoll.pollrate[0])) return 1;
                // The decoded totals go to a buffer shared by all entries; the expansion writes
                // its choices to its own x, so e.r stays intact during the recursion.
                decode(en->key, R, f.base_decode, x.data());
                e.r = x.data();
                e.root = en->root;
                if (int rc = fisher_expand_node(e, 0, 0, 0)) return rc;
            }
        log_count();
        // The keys just written used base_encode, so the next pass decodes with it, while its own
        // keys use the base gathered during this pass.
        f.base_decode = f.base_encode;
        f.base_encode = f.base_build;
    }
    const double p = f.p.value();
    legacy_result_set(8, p);
    ret_set_scalar("p_exact", p, RESULT_VISIBLE);
    return interp.break_flag;
}

// Memory is released on success and failure alike, and a pending Break overrides any other return
// code.
int fisher_exact_setup(int32_t *table, int rows, int cols, int workspace, bool nolog)
{
    if (std::max(rows, cols) > FISHER_MAX_DIM) {
        interp.output_level = LEVEL_ERROR;
        disp_kmcl("\n");
        char buf[96];
        std::snprintf(buf, sizeof buf, "exceeded the maximum dimension, %d, for Fisher's exact test", FISHER_MAX_DIM);
        disp_text(buf);
        disp_kmcl("\n");
        return 149;
    }
    if (cols < rows) {
        // Transposed in place, margins included, so that the rows are the
        // smaller dimension.
        const int n = std::max(rows, cols) + 1;
        for (int i = 0; i < n; ++i)
            for (int j = i + 1; j < n; ++j) std::swap(table[i * FISHER_STRIDE + j], table[j * FISHER_STRIDE + i]);
        std::swap(rows, cols);
    }
    int rc = fisher_workspace_init(workspace, !nolog);
    if (rc == 0) rc = fisher_network(table, rows, cols);
    fisher_free();
    return interp.break_flag ? 1 : rc;
}
