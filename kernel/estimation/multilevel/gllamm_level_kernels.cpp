// The parallel steps of the level recursion: cluster sums of the level
// below, the division of the moment sums by the level below's integral, the
// prior routine "lzprobg", the scaled integration of the current point and
// the moment and point-weight updates. Each runs serially with processors 1
// or when its range is too small for the partitioner, and otherwise on one
// block of observations per thread.
//
// Several steps need, at every observation, values taken at the last
// observation of its cluster. The serial forms walk backwards and read them
// afresh at each cluster end. The parallel forms find the first cluster end
// of every block first; each block then walks backwards on its own, starting
// from the values at the first cluster end after it, so the blocks do not
// wait for one another and the values are those of the serial walk.
#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/estimation/multilevel/gllamm.h"
#include "kernel/estimation/multilevel/gllamm_internal.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_break.h"
#include "kernel/output/text/disp.h"

namespace {

// Cluster ends of a list of cluster variables over first .. last.
struct cluster_walk {
    gll_key key;
    int64_t last;
    cluster_walk(const int32_t *vars, int n, int64_t l) : key(vars, n), last(l) {}
    // o ends its cluster: the range's last observation, or a change to o + 1.
    bool ends_at(int64_t o, const char *rec, gll_cursor *cur) const
    {
        return o == last || (key.n > 0 && key.differs(rec, cur->rec(o + 1)));
    }
};

// The observation of the cluster end that serves the last observation of
// every block: for block t, the first cluster end at or after its end (the
// range's last observation at the latest). Parallel over the blocks.
std::vector<int64_t> block_tails(const gllamm_plan *p, int64_t first, int64_t last, const cluster_walk &cw)
{
    const int32_t T = p->threads;
    std::vector<int64_t> fe(static_cast<size_t>(T), -1), tail(static_cast<size_t>(T), last);
    gllamm_team(T, [&](int32_t t) {
        int64_t lo, hi;
        gllamm_block(p, first, last, t, &lo, &hi);
        gll_cursor cur, next;
        for (int64_t o = lo; o < hi; ++o)
            if (cw.ends_at(o, cur.rec(o), &next)) {
                fe[static_cast<size_t>(t)] = o;
                break;
            }
    });
    int64_t next_end = last;
    gll_cursor cur, nx;
    for (int32_t t = T - 1; t >= 0; --t) {
        int64_t lo, hi;
        gllamm_block(p, first, last, t, &lo, &hi);
        // The last observation of block t is served by its own end when it
        // is one, else by the first end of the blocks after it.
        tail[static_cast<size_t>(t)] = (hi - 1 >= lo && cw.ends_at(hi - 1, cur.rec(hi - 1), &nx)) ? hi - 1 : next_end;
        if (fe[static_cast<size_t>(t)] >= 0) next_end = fe[static_cast<size_t>(t)];
    }
    return tail;
}

// Walks lo .. hi - 1 backwards calling apply(o, rec, end_rec) with the
// records of o and of o's cluster end; the walk starts from tail_obs for
// the observations after the block's last cluster end. Serial walks poll
// at every observation below the last; the walk runs to the end.
template <typename F>
void walk_back(const cluster_walk &cw, int64_t lo, int64_t hi, int64_t tail_obs, bool poll, F apply)
{
    gll_cursor cur, nx, tc;
    gll_poller polls;
    const char *end_rec = tc.rec(tail_obs);
    for (int64_t o = hi - 1; o >= lo; --o) {
        if (poll && o < cw.last) polls.tick();
        char *rec = cur.rec(o);
        if (o == tail_obs || cw.ends_at(o, rec, &nx)) end_rec = rec;
        apply(o, rec, end_rec);
    }
}

}  // namespace

int gllamm_group_sum(gllamm_lnu_ctx *ctx)
{
    const int64_t first = syntax_global.first, last = syntax_global.last;
    if (last < first) return interp.break_flag;
    const gll_col s = gll_column(ctx->lintprv), tg = gll_column(ctx->lprodlv);
    const gll_key key(ctx->sortlst, ctx->sortlst_n);
    auto src = [&](const char *rec) {
        const double v = gll_get(rec, s);
        return gll_missing(v) ? 0.0 : v;
    };
    gllamm_plan_scope plan(last - first + 1);
    const gllamm_plan *p = &plan.p;
    if (!p->parallel) {
        gll_cursor cur;
        gll_poller polls;
        char *prev = cur.rec(first);
        double acc = src(prev);
        for (int64_t o = first + 1; o <= last; ++o) {
            polls.tick();
            char *rec = cur.rec(o);
            if (key.differs(prev, rec)) {
                gll_put(prev, tg, acc);
                acc = 0;
            } else {
                gll_put(prev, tg, GLL_MISS);
            }
            acc += src(rec);
            prev = rec;
        }
        gll_put(prev, tg, acc);
        return interp.break_flag;
    }
    const int32_t T = p->threads;
    std::vector<double> partial;
    std::vector<int64_t> first_end;
    try {
        partial.assign(static_cast<size_t>(T), 0.0);
        first_end.assign(static_cast<size_t>(T), -1);
    } catch (const std::bad_alloc &) {
        return err_report(909);
    }
    gllamm_team(T, [&](int32_t j) {
        int64_t b, e;
        gllamm_block(p, first, last, j, &b, &e);
        gll_cursor cur;
        double acc = 0;
        int64_t o = b;
        char *prev;
        if (j == 0) {
            prev = cur.rec(first);
            acc = src(prev);
            o = first + 1;
        } else {
            prev = cur.rec(b - 1);
        }
        int32_t counter = 0;
        for (; o < e; ++o) {
            if (j == 0) win_poll_counter(&counter, gll_poll_rate());
            char *rec = cur.rec(o);
            if (key.differs(prev, rec)) {
                if (j > 0 && first_end[static_cast<size_t>(j)] < 0) first_end[static_cast<size_t>(j)] = o - 1;
                gll_put(prev, tg, acc);
                acc = 0;
            } else {
                gll_put(prev, tg, GLL_MISS);
            }
            acc += src(rec);
            prev = rec;
        }
        partial[static_cast<size_t>(j)] = acc;
        if (j == T - 1) gll_put(cur.rec(e - 1), tg, acc);
    });
    // Carries in thread order: a cluster that began in an earlier block
    // receives that block's trailing sum at its end.
    for (int32_t j = 1; j < T; ++j) {
        const size_t k = static_cast<size_t>(j);
        if (first_end[k] < 0) {
            partial[k] = partial[k - 1] + partial[k];
            if (j == T - 1) gll_put(gll_rec(last), tg, partial[k]);
        } else {
            char *rec = gll_rec(first_end[k]);
            gll_put(rec, tg, gll_get(rec, tg) + partial[k - 1]);
        }
    }
    return interp.break_flag;
}

int gllamm_moments_scale(gllamm_lnu_ctx *ctx)
{
    const int64_t first = syntax_global.first, last = syntax_global.last;
    if (last < first || ctx->moments.empty()) return interp.break_flag;
    const cluster_walk cw(ctx->prvsort, ctx->prvsort_n, last);
    const gll_col den = gll_column(ctx->lintprv);
    std::vector<gll_col> cols;
    for (int32_t v : ctx->moments) cols.push_back(gll_column(v));
    auto apply = [&](int64_t, char *rec, const char *end_rec) {
        const double d = gll_get(end_rec, den);
        for (const gll_col &c : cols) gll_put(rec, c, d != 0 ? gll_get(rec, c) / d : GLL_MISS);
    };
    gllamm_plan_scope plan(last - first + 1);
    const gllamm_plan *p = &plan.p;
    if (!p->parallel) {
        walk_back(cw, first, last + 1, last, true, apply);
        return interp.break_flag;
    }
    std::vector<int64_t> tail;
    try {
        tail = block_tails(p, first, last, cw);
    } catch (const std::bad_alloc &) {
        return err_report(909);
    }
    gllamm_team(p->threads, [&](int32_t t) {
        int64_t lo, hi;
        gllamm_block(p, first, last, t, &lo, &hi);
        if (lo < hi) walk_back(cw, lo, hi, tail[static_cast<size_t>(t)], false, apply);
    });
    return interp.break_flag;
}

int gllamm_lzprobg(gllamm_lnu_ctx *ctx)
{
    const int64_t first = syntax_global.first, last = syntax_global.last;
    const int L = ctx->levno;
    const int64_t lo = gllamm_mat_int(&ctx->nrfc, 1, static_cast<int64_t>(L) - 1);
    const int64_t hi = gllamm_mat_int(&ctx->nrfc, 1, L);
    matrix_handle znow;
    matst.matrix_class = MAT_CLASS_GLOBAL;
    if (ctx->adapt)
        if (int rc = mat_find_checked("M_znow", &znow)) return rc;
    // Every latent variable's point weight and, adaptively, its location,
    // scale and variables, found before the pass; the pass then adds the
    // terms of all of them at each observation in turn, which gives each
    // observation the sum that one pass per latent variable gives it.
    struct term {
        double w, a2;
        gll_col sd, loc;
    };
    std::vector<term> terms;
    int rc = 0;
    for (int64_t k = lo + 1; k <= hi; ++k) {
        const int32_t s = gllamm_mat_int(&ctx->nip, 2, k);
        const int32_t m = gllamm_mat_int(&ctx->ip, 1, k);
        const std::string name = "M_zps" + std::to_string(s);
        matrix_handle zps;
        matst.matrix_class = MAT_CLASS_GLOBAL;
        if (!mat_lookup(name.c_str(), &zps)) {
            interp.output_level = 3;
            disp_text(("matrix " + name + " not found\n").c_str());
            rc = 111;
            break;
        }
        term t{gllamm_mat_at(&zps, 1, m), 0, gll_col{}, gll_col{}};
        if (ctx->adapt) {
            const double a = gllamm_mat_at(&znow, 1, k - 1);
            t.a2 = a * a;
            const int sv = gllamm_macro_var_n("HG_SD", static_cast<int>(k - 1), -1, -1);
            if (sv < 0) {
                rc = -sv;
                break;
            }
            const int ev = gllamm_macro_var_n("HG_E", static_cast<int>(k - 1), L - 1, -1);
            if (ev < 0) {
                rc = -ev;
                break;
            }
            t.sd = gll_column(sv);
            t.loc = gll_column(ev);
        }
        terms.push_back(t);
    }
    const bool adapt = ctx->adapt != 0;
    const gll_col lz = gll_column(ctx->scratch);
    auto value = [&](const char *rec) {
        double v = 0;
        for (const term &t : terms) {
            v = v + t.w;
            if (adapt) {
                const double sdv = gll_get(rec, t.sd), e = gll_get(rec, t.loc);
                v = sdv > 0 ? v + (t.a2 - e * e) / 2 + std::log(sdv) : GLL_MISS;
            }
        }
        return v;
    };
    const int64_t n = last >= first ? last - first + 1 : 0;
    gllamm_plan_scope plan(n);
    const gllamm_plan *p = &plan.p;
    if (!p->parallel) {
        // A failure leaves the zeros and the terms of the latent variables
        // before the one that failed.
        gll_cursor cur;
        gll_poller polls;
        for (int64_t o = first; o <= last; ++o) {
            polls.tick();
            char *rec = cur.rec(o);
            gll_put(rec, lz, value(rec));
        }
        return rc ? rc : interp.break_flag;
    }
    // In parallel a failure leaves the variable as it was.
    if (rc) return rc;
    gllamm_team(p->threads, [&](int32_t t) {
        int64_t b, e;
        gllamm_block(p, first, last, t, &b, &e);
        int32_t counter = 0;
        gll_cursor cur;
        for (int64_t o = b; o < e; ++o) {
            if (t == 0) win_poll_counter(&counter, gll_poll_rate());
            if (gll_break()) continue;
            char *rec = cur.rec(o);
            gll_put(rec, lz, value(rec));
        }
    });
    return interp.break_flag;
}

int gllamm_accumulate(gllamm_lnu_ctx *ctx)
{
    const int64_t first = syntax_global.first, last = syntax_global.last;
    if (last < first) return interp.break_flag;
    const gll_col Lc = gll_column(ctx->lprodlv), Zc = gll_column(ctx->scratch), Fc = gll_column(ctx->lfaclv),
                  Ic = gll_column(ctx->lintlv), Xc = gll_column(ctx->extra);
    const bool start = ctx->first != 0;
    auto block = [&](int64_t b, int64_t e) {
        gll_cursor cur;
        for (int64_t o = b; o < e; ++o) {
            char *rec = cur.rec(o);
            const double L = gll_get(rec, Lc), Z = gll_get(rec, Zc);
            if (start) {
                gll_put(rec, Xc, 0);
                gll_put(rec, Fc, -(L + Z));
                gll_put(rec, Ic, 1);
                continue;
            }
            const double S = L + Z + gll_get(rec, Fc);
            const double x = S > 500 ? 500 - S : 0;
            gll_put(rec, Xc, x);
            gll_put(rec, Fc, gll_get(rec, Fc) + x);
            const double F = gll_get(rec, Fc);
            gll_put(rec, Ic, gll_get(rec, Ic) * gll_exp(x) + gll_exp(L + Z + F));
        }
    };
    gllamm_plan_scope plan(last - first + 1);
    const gllamm_plan *p = &plan.p;
    if (!p->parallel) {
        block(first, last + 1);
        return interp.break_flag;
    }
    gllamm_team(p->threads, [&](int32_t t) {
        int64_t b, e;
        gllamm_block(p, first, last, t, &b, &e);
        block(b, e);
    });
    return interp.break_flag;
}

namespace {

// Runs the backward rule of the moment and point-weight updates over the
// range, serially or on the plan's blocks: apply(rec, E, F, P) with the
// cluster-end values of extra, lfaclv and lprodlv over sortlst.
template <typename F>
int cluster_end_pass(gllamm_lnu_ctx *ctx, F apply)
{
    const int64_t first = syntax_global.first, last = syntax_global.last;
    if (last < first) return interp.break_flag;
    const cluster_walk cw(ctx->sortlst, ctx->sortlst_n, last);
    const gll_col Ec = gll_column(ctx->extra), Fc = gll_column(ctx->lfaclv), Pc = gll_column(ctx->lprodlv);
    auto rule = [&](int64_t, char *rec, const char *end_rec) {
        apply(rec, gll_get(end_rec, Ec), gll_get(end_rec, Fc), gll_get(end_rec, Pc));
    };
    gllamm_plan_scope plan(last - first + 1);
    const gllamm_plan *p = &plan.p;
    if (!p->parallel) {
        walk_back(cw, first, last + 1, last, true, rule);
        return interp.break_flag;
    }
    std::vector<int64_t> tail;
    try {
        tail = block_tails(p, first, last, cw);
    } catch (const std::bad_alloc &) {
        return err_report(909);
    }
    gllamm_team(p->threads, [&](int32_t t) {
        int64_t lo, hi;
        gllamm_block(p, first, last, t, &lo, &hi);
        if (lo < hi) walk_back(cw, lo, hi, tail[static_cast<size_t>(t)], false, rule);
    });
    return interp.break_flag;
}

}  // namespace

int gllamm_moments_update(gllamm_lnu_ctx *ctx, std::vector<int32_t> *acc, std::vector<int32_t> *src)
{
    const int L = ctx->levno;
    const int32_t n = gllamm_mat_int(&ctx->nrfc, 2, L);
    acc->clear();
    src->clear();
    auto add = [&](const char *stem, int a, int b) {
        const int v = gllamm_macro_var_n(stem, a, b, L);
        if (v < 0) return -v;
        const int w = gllamm_macro_var_n(stem, a, b, L - 1);
        if (w < 0) return -w;
        acc->push_back(v);
        src->push_back(w);
        return 0;
    };
    for (int32_t k = 1; k <= n - 1; ++k) {
        if (int rc = add("HG_E", k, -1)) return rc;
        if (int rc = add("HG_V", k, k)) return rc;
        for (int32_t j = k + 1; j < ctx->tprf; ++j)
            if (int rc = add("HG_V", j, k)) return rc;
    }
    const gll_col lz = gll_column(ctx->scratch);
    std::vector<gll_col> ac, sc;
    for (size_t t = 0; t < acc->size(); ++t) {
        ac.push_back(gll_column((*acc)[t]));
        sc.push_back(gll_column((*src)[t]));
    }
    const size_t m = ac.size();
    return cluster_end_pass(ctx, [&](char *rec, double E, double F, double P) {
        const double gnew = gll_exp((F + P) + gll_get(rec, lz));
        const double gold = gll_exp(E);
        for (size_t t = 0; t < m; ++t) gll_put(rec, ac[t], gll_get(rec, sc[t]) * gnew + gll_get(rec, ac[t]) * gold);
    });
}

int gllamm_prob_update(gllamm_lnu_ctx *ctx, std::vector<int32_t> *probs, int32_t n)
{
    // Without a point there is no weight variable to write.
    probs->clear();
    if (n < 1) return interp.break_flag;
    for (int32_t i = 1; i <= n; ++i) {
        const int v = gllamm_macro_var_n("HG_p", i, -1, -1);
        if (v < 0) return -v;
        probs->push_back(v);
    }
    const gll_col lz = gll_column(ctx->scratch);
    std::vector<gll_col> pc;
    for (int32_t v : *probs) pc.push_back(gll_column(v));
    const size_t c = pc.size();
    return cluster_end_pass(ctx, [&](char *rec, double E, double F, double P) {
        const double gold = gll_exp(E);
        for (size_t i = 0; i + 1 < c; ++i) gll_put(rec, pc[i], gll_get(rec, pc[i]) * gold);
        gll_put(rec, pc[c - 1], gll_exp((gll_get(rec, lz) + P) + F));
    });
}
