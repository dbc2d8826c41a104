// The engine of the exact enumeration: the weight table, the initial state,
// the step that extends every state of one generation by every admissible
// count of the next observation, and the run of the passes and steps.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "kernel/estimation/exact/exact_enum.h"
#include "kernel/estimation/exact/exact_store.h"
#include "kernel/expr/funcs/math_gamma.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_break.h"
#include "kernel/output/text/disp.h"

namespace {

// What one step's walk over the previous generation works with.
struct walk {
    // Both pointers are set to the same context: this one for reading, mctx for raising max_freq.
    const exact_ctx *ctx;
    exact_ctx *mctx;
    // Weight and exposure of the current observation. An a of 0, the value without exposure(),
    // switches the exposure scaling off in exact_extend.
    double w, a;
    const double *x;
    // Scratch space for the statistics of the state being built, reused for each state of the
    // walk.
    std::vector<double> v;
    int next;
    bool first;       // the previous generation is the initial state
    int rc;
    std::vector<std::pair<exact_node *, int32_t>> stack;
};

void kmcl_error(const std::string &text)
{
    err_print_kmcl(text);
    disp_flush();
}

// The format must use v first and i, if at all, second; printf ignores an argument the format does
// not use. Text beyond the buffer is cut off.
std::string fmt(const char *f, double v, int i = 0)
{
    char buf[320];
    std::snprintf(buf, sizeof buf, f, v, i);
    return buf;
}

// Extends one state by every admissible count into the receiving table.
int exact_extend(const exact_node *node, walk *wk)
{
    // Pass i of the loop below stands for count i of this observation, so its state is the old one
    // plus i times the covariate row. The old node is only read; the results go to the other
    // table, where equal states add up their frequencies.
    const exact_ctx *ctx = wk->ctx;
    const int k = exact_set.n_cov;
    double *v = wk->v.data();
    double c = 0;
    for (int l = 0; l < k; ++l) {
        v[l] = node->stats[l];
        c += std::fabs(v[l]);
    }
    double sg = 0, s = 0;
    if (ctx->group_mode != 0) {
        s = node->s;
        // In mode 2 a new group opens, so sg starts again at 0 while s is carried over from the
        // node.
        if (ctx->group_mode == 1) sg = node->sg;
    }
    c += sg;
    const bool poisson = exact_set.poisson != 0;
    // A Poisson count may use up the events the group has left; a logistic one is bounded by the
    // weight. A negative bound becomes -1 and the loop does not run, while 0 still carries the
    // state over with count 0.
    const double nmax_d = poisson ? std::trunc(ctx->group_sy - sg) : std::trunc(wk->w);
    const int64_t n_max = nmax_d > 0 ? static_cast<int64_t>(nmax_d) : (nmax_d < 0 ? -1 : 0);
    double h = 1, L = 0, o = 0, t = 0, u = 1;
    if (!poisson && n_max >= 2) {
        // L is ln(n!), o is ln(i!) and t is ln((n - i)!), so exp(L - o - t) is the binomial
        // coefficient. Logarithms keep the factorials from overflowing where the coefficient
        // itself would still fit.
        L = bif_lngamma(static_cast<double>(n_max) + 1);
        o = 0;
        t = L;
    }
    const double f = (wk->first && poisson && node->freq == 0) ? 1.0 : node->freq;
    const double *wt = exact_set.weight_table;
    const int32_t tl = exact_set.table_len;
    for (int64_t i = 0; i <= n_max; ++i) {
        // States that can no longer reach the observed statistics are dropped before insertion,
        // which keeps the tables small. The loop goes on, since a larger count may be feasible
        // again.
        if (exact_state_feasible(ctx, v, sg, s)) {
            int rc = 0;
            exact_node *target = exact_state_insert(v, sg, s, c, wk->next, &rc);
            if (!target) {
                wk->rc = rc ? rc : 498;
                return wk->rc;
            }
            if (poisson) {
                if (i < tl) {
                    // Here h is i!, and dividing it by u = a^i makes the term added below f * a^i
                    // / i!. With a = 2 and i = 3 that is f * 8 / 6.
                    h = wt[i];
                } else {
                    const double g = bif_lngamma(static_cast<double>(i) + 1);
                    if (g > exact_set.log_max) {
                        kmcl_error(fmt("{error}{p}total number of events (%12.8g) is too large for an exact "
                                       "Poisson model{p_end}\n",
                                       ctx->group_sy));
                        wk->rc = 459;
                        return 459;
                    }
                    if (g < exact_set.log_min) h = 0;
                    else if (g > 709) h = EXACT_DOT;
                    else if (g < -709) h = 0;
                    else h = std::exp(g);
                }
                if (wk->a != 0) {
                    h = h / u;
                    if (exact_missing(h) || !std::isfinite(h)) {
                        kmcl_error(fmt("{error}{p}frequency counter overflowed when dividing by scaled exposure "
                                       "%12.4g raised to the power of %d{p_end}\n",
                                       wk->a, static_cast<int>(i)));
                        wk->rc = 459;
                        return 459;
                    }
                    if (h <= EXACT_SMALLEST) {
                        kmcl_error(fmt("{error}{p}frequency counter underflowed when dividing by scaled exposure "
                                       "%12.4g raised to the power of %d{p_end}\n",
                                       wk->a, static_cast<int>(i)));
                        wk->rc = 459;
                        return 459;
                    }
                }
                target->freq += f / h;
            } else {
                const double nf = target->freq + h * f;
                if (exact_missing(f) || !std::isfinite(nf)) {
                    kmcl_error("{error}{p}frequency counter overflowed; computations cannot continue{p_end}\n");
                    wk->rc = 459;
                    return 459;
                }
                target->freq = nf;
                // exact_output reads this maximum to decide whether the frequencies can be scaled
                // back to counts.
                wk->mctx->max_freq = std::max(wk->mctx->max_freq, nf);
            }
        }
        if (i < n_max) {
            c = 0;
            for (int l = 0; l < k; ++l) {
                double sum = v[l] + wk->x[l];
                // Rounding can leave a tiny remainder where the sum should be 0: adding 0.1 three
                // times to -0.3 leaves about 3e-17. Setting it to 0 lets states that are equal in
                // exact arithmetic merge.
                if (sum != 0 && std::fabs(wk->x[l]) * exact_set.eps > std::fabs(sum)) sum = 0;
                v[l] = sum;
                c += std::fabs(sum);
            }
            if (ctx->group_mode != 0) {
                sg += 1;
                s += 1;
                // sg is added after its own increase, so the key matches the updated state.
                c += sg;
            }
            if (!poisson) {
                if (i < n_max - 1) {
                    // wt[i] is ln(i + 1), so o and t move on to count i + 1. For a weight of 3 the
                    // coefficients run 1, 3, 3, 1: after i = 0, o = 0 and t = ln 2, and exp(ln 6 -
                    // ln 2) = 3.
                    o += i < tl ? wt[i] : std::log(static_cast<double>(i) + 1);
                    const int64_t r = n_max - i - 1;
                    t -= r < tl ? wt[r] : std::log(static_cast<double>(n_max - i));
                    const double e = L - o - t;
                    h = e > 709 ? EXACT_DOT : (e < -709 ? 0 : std::exp(e));
                    if (exact_missing(h)) {
                        kmcl_error("{error}{p}frequency counter overflowed; computations cannot continue{p_end}\n");
                        wk->rc = 459;
                        return 459;
                    }
                } else {
                    // The last coefficient is set to exactly 1 instead of being computed with
                    // rounding.
                    h = 1;
                }
            } else if (wk->a != 0) {
                u = u * wk->a;
                if (exact_missing(u) || !std::isfinite(u)) {
                    kmcl_error(fmt("{error}{p}relative weights overflowed; scaled exposure %12.4g raised to the "
                                   "power of %d{p_end}\n",
                                   wk->a, static_cast<int>(i + 1)));
                    wk->rc = 459;
                    return 459;
                }
                if (u <= EXACT_SMALLEST) {
                    kmcl_error(fmt("{error}{p}relative weights underflowed; scaled exposure %12.4g raised to the "
                                   "power of %d{p_end}\n",
                                   wk->a, static_cast<int>(i + 1)));
                    wk->rc = 459;
                    return 459;
                }
            }
        }
    }
    return 0;
}

// Extends every state of a bucket tree: a node, then its greater-key
// subtree, then its other subtree. The walk keeps its own stack, so that
// the deepest tree allowed needs no deep recursion.
int exact_traverse(exact_node *root, walk *wk)
{
    std::vector<std::pair<exact_node *, int32_t>> &stack = wk->stack;
    stack.clear();
    if (root) stack.emplace_back(root, 1);
    while (!stack.empty()) {
        const auto [node, depth] = stack.back();
        stack.pop_back();
        exact_set.traverse_depth = depth;
        if (depth > EXACT_MAX_DEPTH) {
            kmcl_error("{error}exceeded recursive traverse stack\n");
            wk->rc = 498;
            return 498;
        }
        if (int rc = exact_extend(node, wk)) return rc;
        // The stack returns the last entry first, so le is pushed before gt to have the
        // greater-key subtree visited first.
        if (node->le) stack.emplace_back(node->le, depth + 1);
        if (node->gt) stack.emplace_back(node->gt, depth + 1);
    }
    return 0;
}

}  // namespace

double exact_predict_size(int32_t size_prev, int32_t size_next, int64_t count_prev, int64_t count_next)
{
    // Otherwise the growth of the last step is assumed to repeat. The receiving table still holds
    // the generation before the previous one: with 100 states there and 300 in the previous one,
    // the prediction is 300 / 100 * 300 = 900. Without growth the previous count is used, and an
    // empty receiving table counts as 1 to avoid dividing by 0.
    if (size_prev > size_next) return size_prev;
    const double cp = static_cast<double>(count_prev);
    const double cn = static_cast<double>(std::max<int64_t>(1, count_next));
    double x = cp;
    if (cp > cn) x = std::floor(cp / cn * cp);
    return std::min(x, EXACT_PREDICT_CAP);
}

int exact_weight_table(exact_ctx *ctx, double wmax)
{
    exact_weight_table_free();
    auto *tab = static_cast<double *>(std::calloc(EXACT_TABLE_MAX, sizeof(double)));
    if (!tab) return 909;
    exact_set.weight_table = tab;
    if (!exact_set.poisson) {
        const double n = std::min(std::trunc(wmax), static_cast<double>(EXACT_TABLE_MAX));
        exact_set.table_len = n > 0 ? static_cast<int32_t>(n) : 0;
        // Entry i holds ln(i + 1), the step from ln(i!) to ln((i + 1)!). exact_extend calls
        // std::log itself for indexes past the table.
        for (int32_t i = 0; i < exact_set.table_len; ++i) tab[i] = i == 0 ? 0 : std::log(static_cast<double>(i) + 1);
        return 0;
    }
    exact_set.log_max = std::log(EXACT_MAXDOUBLE);
    exact_set.log_min = std::log(EXACT_SMALLEST);
    // The test compares ln(y_max!) with the log of the largest non-missing double, about 709.09,
    // so a total of 170 passes and 171 is refused.
    if (bif_lngamma(ctx->y_max + 1) > exact_set.log_max) {
        kmcl_error(fmt("{error}{p}total number of events, %12.8g, is too large for an exact Poisson "
                       "model{p_end}\n",
                       ctx->y_max));
        return 459;
    }
    const double n = std::min(std::trunc(ctx->y_max + 1), static_cast<double>(EXACT_TABLE_MAX));
    exact_set.table_len = n > 0 ? static_cast<int32_t>(n) : 0;
    double lg = 0;
    for (int32_t i = 0; i < exact_set.table_len; ++i) {
        // lg accumulates ln(i!), so entry i becomes i!. A y_max of 4 gives the five entries 1, 1,
        // 2, 6, 24.
        if (i >= 2) lg += std::log(static_cast<double>(i));
        tab[i] = i < 2 ? 1 : std::exp(lg);
    }
    return 0;
}

// The pointer is reset so that a second call does nothing. table_len keeps its value, so the table
// must be built again before exact_extend may run.
void exact_weight_table_free()
{
    std::free(exact_set.weight_table);
    exact_set.weight_table = nullptr;
}

// The node is hung directly into bucket 0 and listed as used, without a search. The tables must be
// set up and n_cov set beforehand.
int exact_initial_state(exact_ctx *ctx)
{
    const int t = exact_table_of(-1);
    exact_table &tab = exact_set.tables[t];
    std::vector<double> zero(static_cast<size_t>(std::max(1, exact_set.n_cov)), 0.0);
    int rc = 0;
    exact_node *n = exact_node_new(t, zero.data(), 0, 0, 0, &rc);
    if (!n) return rc ? rc : 498;
    // Starting at the smallest normal double instead of 1 gives logistic counts about twice the
    // exponent range before they overflow; exact_output undoes the scale.
    n->freq = exact_set.poisson ? 0 : EXACT_SMALLEST;
    tab.bucket[0] = n;
    tab.used_list[0] = 0;
    tab.n_used = 1;
    exact_set.tables[0].collisions = 0;
    exact_set.tables[1].collisions = 0;
    (void)ctx;
    return 0;
}

int exact_step(const exact_data &d, int64_t j, exact_ctx *ctx)
{
    if (interp_poll_break()) return interp_break_flag();
    const size_t jj = static_cast<size_t>(j);
    const double w = d.w[jj];
    double a = 0;
    if (d.has_exposure) {
        a = d.a[jj];
        if (exact_missing(a)) {
            err_print("exposure() has missing values\n");
            return 416;
        }
    }
    if (exact_set.n_groups > 0) {
        ctx->group_mode = 1;
        if (exact_set.n_groups >= 2) {
            const double v = d.g[jj];
            // A group is a run of neighbouring observations with equal values, up to the relative
            // tolerance eps. The index only moves up, so more changes of value than there are
            // groups end in 498.
            if (ctx->group_index < 0 || std::fabs(v - ctx->group_last) > std::fabs(v) * exact_set.eps) {
                ctx->group_mode = 2;
                if (++ctx->group_index >= exact_set.n_groups) return 498;
                ctx->group_n = ctx->g_n[static_cast<size_t>(ctx->group_index)];
                ctx->group_sy = ctx->g_sy[static_cast<size_t>(ctx->group_index)];
                ctx->group_done = 0;
            }
            ctx->group_last = v;
        } else {
            ctx->group_n = ctx->sum_w;
            ctx->group_sy = ctx->sum_wy;
        }
        ctx->group_done += w;
    }
    // The bounds must move on to observation j before the walk, because exact_state_feasible
    // judges the new states against them.
    exact_bounds_advance(d, j, ctx, w);
    // The two tables swap roles by parity: observation 0 reads table 0, where the initial state
    // lies, and fills table 1; observation 1 reads table 1 and fills table 0.
    const int next = exact_table_of(j), prev = 1 - next;
    exact_table &tn = exact_set.tables[next];
    exact_table &tp = exact_set.tables[prev];
    // Computed before the receiving table is reset, since the prediction needs the count of the
    // older generation in it.
    const double X = exact_predict_size(tp.size, tn.size, exact_table_count(prev), exact_table_count(next));
    exact_blocks_reset(next, 0);
    if (tp.collisions > tp.threshold || tn.size < X) {
        if (int rc = exact_table_resize(next, X)) return rc;
    } else {
        exact_table_clear(next);
    }
    tn.n_used = 0;
    tn.collisions = 0;
    walk wk{ctx, ctx, w, a, d.row(j), std::vector<double>(static_cast<size_t>(std::max(1, exact_set.n_cov))), next,
            j == 0, 0, {}};
    for (int32_t u = 0; u < tp.n_used; ++u) {
        const int32_t b = tp.used_list[u];
        // A used-list entry must point to a filled bucket inside the table; anything else means
        // the table is inconsistent and stops the run.
        if (b < 0 || b >= tp.size || !tp.bucket[b]) return 498;
        exact_set.traverse_depth = 0;
        if (int rc = exact_traverse(tp.bucket[b], &wk)) {
            if (rc == 909) {
                char line[160];
                std::snprintf(line, sizeof line, ", number of enumerations %lld\n",
                              static_cast<long long>(exact_table_count(next)));
                err_print("out of memory on observation " + std::to_string(d.obs[jj]) + line);
            }
            return rc;
        }
    }
    return 0;
}

int exact_enumerate(const exact_data &d, exact_ctx *ctx, const exact_options &opt)
{
    exact_set.n_cov = d.k;
    if (int rc = exact_condvars_parse(ctx, opt.condvars, d.k)) return rc;
    if (int rc = exact_group_pass(d, ctx, opt)) return rc;
    if (int rc = exact_totals_pass(d, ctx)) return rc;
    // Pair sums are needed only when a binary covariate has a partner: another binary one, or the
    // groups.
    if (ctx->n_binary > 1 || (ctx->n_binary >= 1 && exact_set.n_groups > 0)) exact_pair_pass(d, ctx);
    if (int rc = exact_tables_setup()) return rc;
    double wmax = 0;
    for (double w : d.w) wmax = std::max(wmax, w);
    int rc = exact_weight_table(ctx, wmax);
    if (rc == 909) return rc;
    // A 459 from the weight table is held back until the initial state is stored, so a failure
    // there is returned in its place; 909 returns at once.
    if (int r = exact_initial_state(ctx)) return r;
    if (rc) return rc;
    if (opt.log) {
        if (!exact_set.poisson) disp_kmcl_at(1, "\n");
        disp_kmcl_at(1, "{text}Enumerating sample-space combinations:\n");
        disp_flush();
    }
    for (int64_t j = 0; j < d.n(); ++j) {
        if (int r = exact_step(d, j, ctx)) return r;
        if (opt.log) {
            char line[96];
            std::snprintf(line, sizeof line, ":{col 18}enumerations = %10lld\n",
                          static_cast<long long>(exact_table_count(exact_table_of(j))));
            disp_kmcl_at(1, "observation ");
            disp_text_at(1, std::to_string(d.obs[static_cast<size_t>(j)]));
            disp_kmcl_at(1, line);
            disp_flush();
        }
    }
    return 0;
}

// Runs after the cleanup and gets the raw code, because only EXACT_RC_BLOCKS, not 909, brings the
// line about the memory limits.
void exact_final_messages(int rc)
{
    if (rc == EXACT_RC_BLOCKS) {
        kmcl_error("{error}{p}exceeded exact logistic/Poisson memory limits{p_end}\n");
        kmcl_error("{error}{p}the operating system refuses to provide the requested memory{p_end}\n");
    } else if (rc == 909) {
        kmcl_error("{error}{p}the operating system refuses to provide the requested memory{p_end}\n");
    } else if (rc == 498) {
        err_print("computations aborted unexpectedly\n");
    }
    disp_flush();
}

void exact_cleanup(exact_ctx *ctx)
{
    exact_tables_free();
    exact_condvars_free(ctx);
    exact_weight_table_free();
}
