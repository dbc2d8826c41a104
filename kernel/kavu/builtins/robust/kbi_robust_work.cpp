// _robust_work(): the middle matrix of robust, clustered and stratified
// multi-stage survey variances from a model's equation-level scores, the
// SRS variances of the whole sample and of the subpopulation, and the
// nine-entry design summary. Groups are runs in the caller's order; the
// passes run over ranges of positions, on several threads when the
// processors setting and the sample size call for it, and their private
// results are added in thread order. Data conditions come back as a
// status (1 to 9); argument faults are run-time errors.
#include <cmath>
#include <new>
#include <vector>

#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/builtins/robust/rwk.h"
#include "kernel/kavu/builtins/robust/svy_common.h"
#include "kernel/kavu/builtins/robust/svy_vec.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_builtins.h"

namespace {

// The checks of one argument: plain array or view allowed, the element
// type wanted (KV_REAL or KV_POINTER), exactly one column,
// 1 x 1.
int rwk_check(const KavuValue *v, bool view_ok, int16_t type, bool one_col, bool scalar)
{
    // Returns the first failing code, or 0. The order (presence, view, type, shape) decides which
    // error a caller sees when several apply; a pointer argument must also be a row vector.
    if (int rc = kbi_need_value(v)) return rc;
    if (!view_ok && v->view) return 3103;
    if (type == KV_POINTER) {
        if (v->eltype != KV_POINTER) return 3257;
        if (v->rows != 1) return 3202;
    } else if (v->eltype != type) {
        return 3253;
    }
    if (one_col && v->cols != 1) return 3203;
    if (scalar && (v->rows != 1 || v->cols != 1)) return 3204;
    return 0;
}

bool rwk_break()
{
    if (!kbi_break_pending()) return false;
    return true;
}

// Works in phases over one shared rwk_ctx: check the arguments and fill c, plan the threads, then
// run the poststratum, weight total, centre, stage and SRS passes, and last write the summary.
// Matrices go back through the caller's arguments: 1 the variance, 2 and 3 the SRS variances, 4
// the summary, 5 and 6 the poststratum sizes and weight sums, 7 to 9 the counts per stage. The
// return value is only the status.
void kbi_robust_work(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_robust_work()";
    if (rwk_break()) return;
    // Slot 0 stays unused so that an index is the argument's number.
    KavuValue *a[26] = {nullptr};
    for (int q = 1; q <= 25; ++q) a[q] = kv_arg(n, q);
    // Argument checks in their documented order.
    struct arg_rule {
        int arg;
        bool view_ok;
        int16_t type;
        bool one_col, scalar;
    };
    // The order of the rows is the order in which faults are reported, so 25 comes before 24 on
    // purpose of that order. Arguments 5 and 6 are absent because they matter only with poststrata
    // and are checked there.
    const arg_rule checks[] = {
        {1, false, KV_REAL, false, false},  {2, false, KV_REAL, false, false},  {3, false, KV_REAL, false, false},
        {4, false, KV_REAL, false, false},  {7, false, KV_REAL, false, false},  {8, false, KV_REAL, false, false},
        {9, false, KV_REAL, false, false},  {10, true, KV_REAL, true, false},   {11, true, KV_REAL, false, false},
        {12, true, KV_REAL, false, false},  {13, true, KV_POINTER, false, false}, {14, false, KV_REAL, false, false},
        {15, true, KV_REAL, false, false},  {16, true, KV_REAL, false, false},  {17, true, KV_REAL, true, false},
        {18, false, KV_REAL, false, true},  {19, false, KV_REAL, false, true},  {20, true, KV_REAL, false, false},
        {21, true, KV_REAL, false, false},  {22, true, KV_REAL, false, false},  {23, true, KV_REAL, false, false},
        {25, false, KV_REAL, false, true},  {24, false, KV_REAL, false, true},
    };
    for (const arg_rule &c : checks)
        if (int rc = rwk_check(a[c.arg], c.view_ok, c.type, c.one_col, c.scalar)) return kbi_fail(rc);
    // This second loop starts only after every row of the table has passed, so a wrong type or
    // shape is reported before a view that is not plain.
    for (int q : {11, 12, 15, 16, 20, 21, 22, 23})
        if (int rc = kbi_need_plain_view(a[q])) return kbi_fail(rc);
    kv_vm.error_word = 0;
    const double minus = kbi_scalar_value(a[25]), mode = kbi_scalar_value(a[24]);
    // A whole number from 0 up, below the missing value; written as a negated condition so that
    // NaN fails too.
    if (!(minus >= 0 && minus < MATH_MISSING && minus == std::trunc(minus))) return kbi_fail(3300);
    if (!(mode >= 0 && mode <= 3)) return kbi_fail(3300);

    rwk_ctx c;
    KavuValue *scores = a[11];
    c.N = scores->rows;
    // An empty sample is a data condition, status 1, answered before any output is reshaped.
    if (c.N == 0) return kbi_return_real(n, 1);
    c.P = scores->cols;
    const KavuValue *alt = a[12], *cons = a[14], *cov = a[13];
    // The alternative scores may be empty, else they match the scores in shape; the constant flags
    // and the covariate pointers need one entry per equation.
    if ((alt->rows && (alt->rows != c.N || alt->cols != c.P)) || cons->rows != 1 || cons->cols != c.P ||
        cov->cols != c.P)
        return kbi_fail(3200);
    c.scores = scores;
    c.has_alt = alt->rows > 0;
    c.scores_alt = alt;
    c.order = a[10];
    for (int64_t j = 0; j < c.P; ++j) {
        const KavuValue *X = static_cast<KavuValue *const *>(cov->data)[j];
        // An equation without covariates has a null or function pointer. It still gets an entry in
        // c.cov, so that index j stays the equation number.
        if (X && kv_is_function(X)) X = nullptr;
        c.cov.push_back(X);
        if (!X) continue;
        if (X->rows != c.N) return kbi_return_real(n, 2);
        if (X->eltype != KV_REAL) return kbi_fail(3253);
        // k ends as the number of parameters: all covariate columns plus one for each constant.
        // Two equations with 3 and 2 covariates, both with a constant, give k = 7.
        c.k += X->cols;
        if (int rc = kbi_prepare(const_cast<KavuValue *>(X))) return kbi_fail(rc);
    }
    for (int64_t j = 0; j < c.P; ++j) {
        const bool on = kbi_real_flat(cons, j) != 0;
        c.cons.push_back(on);
        if (on) c.k += 1;
    }
    if (c.k == 0) return kbi_fail(100);
    KavuValue *inuse = a[15], *subpop = a[16], *weight = a[17];
    if ((inuse->rows && (inuse->rows != c.N || inuse->cols != 1)) || subpop->rows != c.N || subpop->cols != 1)
        return kbi_fail(3200);
    c.has_inuse = inuse->rows > 0;
    c.inuse = inuse;
    c.subpop = subpop;
    // The positions of the order must name observations.
    if (c.order->rows) {
        if (c.order->rows != c.N) return kbi_fail(3200);
        for (int64_t p = 0; p < c.N; ++p) {
            const double x = kbi_real_flat(c.order, p);
            // Accepts values from 1 up to but not including N + 1, fractions included: with N =
            // 10, 10.5 passes and 11 fails. The negated form rejects NaN.
            if (!(x >= 1 && x < static_cast<double>(c.N) + 1)) return kbi_fail(3300);
        }
    }
    const int64_t k = c.k;
    try {
        c.T.assign(static_cast<size_t>(k), 0.0);
    } catch (const std::bad_alloc &) {
        return kbi_fail(3900);
    }
    // Rows in argument 2 on entry are the caller's request for the SRS variances; that one test
    // covers argument 3 as well. Both become outputs, so the request is noted in c first.
    c.has_srs = a[2]->rows > 0;
    if (c.has_srs) {
        c.v_srs = a[2];
        c.v_srs_sub = a[3];
        if (svy_shape(a[2], k, k) || svy_shape(a[3], k, k)) return;
    }
    // In the same way, rows in argument 1 request the variance. Without them the centre, stage and
    // SRS passes below are all skipped.
    c.has_v = a[1]->rows > 0;
    if (c.has_v) {
        c.v = a[1];
        if (svy_shape(a[1], k, k)) return;
    }
    if (weight->rows != c.N || weight->cols != 1) return kbi_fail(3200);
    c.weight = weight;
    const double wt = kbi_scalar_value(a[18]);
    // An unknown weight type is a data condition, status 4. Type 1 is frequency weights and type 2
    // gets a mean weight in weigh().
    if (!(wt == 0 || wt == 1 || wt == 2)) return kbi_return_real(n, 4);
    c.wtype = static_cast<int32_t>(wt);
    const double stages = kbi_scalar_value(a[19]);
    c.m = svy_stage_count(stages);
    const KavuValue *strata = a[21], *units = a[22], *fpc = a[20];
    // Units and FPC may leave out the last stage, while strata may have any number of columns up
    // to the stage count: with 3 stages, units need 2 or 3 columns and strata at most 3.
    auto stage_cols_ok = [&](int64_t cols) { return cols == c.m || cols == c.m - 1; };
    if (strata->rows && (strata->rows != c.N || strata->cols > c.m)) return kbi_return_real(n, 2);
    if (units->rows && (units->rows != c.N || !stage_cols_ok(units->cols))) return kbi_return_real(n, 2);
    if (fpc->rows && (fpc->rows != c.N || !stage_cols_ok(fpc->cols))) return kbi_return_real(n, 2);
    c.has_strata = strata->rows > 0;
    c.strata = strata;
    c.has_units = units->rows > 0;
    c.units = units;
    c.has_fpc = fpc->rows > 0;
    c.fpc = fpc;
    c.single_mode = mode;
    c.minus = static_cast<int64_t>(minus);
    std::vector<double> A, B;
    try {
        if (c.has_v) {
            // Clamped so that a negative stage count cannot turn into a huge size_t in the
            // allocations below.
            const int64_t mm = c.m > 0 ? c.m : 0;
            for (int q : {7, 8, 9})
                if (svy_shape(a[q], 1, mm)) return;
            c.strata_n.assign(static_cast<size_t>(mm), 0.0);
            c.single_n.assign(static_cast<size_t>(mm), 0.0);
            c.certain_n.assign(static_cast<size_t>(mm), 0.0);
            // The centre is needed in mode 3 or when there are no strata; this also rules out the
            // single sweep further down.
            c.has_centre = mode == 3 || !c.has_strata;
            c.centre.assign(static_cast<size_t>(k), 0.0);
        }
    } catch (const std::bad_alloc &) {
        return kbi_fail(3900);
    }
    const KavuValue *post = a[23];
    if (post->rows) {
        if (post->rows != c.N || post->cols != 2) return kbi_fail(3200);
        // The largest number in the first column fixes the length of every poststratum vector, so
        // numbers that are not used still take a slot.
        c.L = col_max(post, 0);
        // A poststratum number below 1 names no poststratum.
        for (int64_t i = 0; i < c.N; ++i)
            if (!(kbi_real_at(post, i, 0) >= 1)) return kbi_fail(3300);
        // The cap comes before the allocations, since c.L sizes two vectors directly and Z by c.L
        // * k.
        if (c.L > 100000000) return kbi_fail(3900);
        // Arguments 5 and 6 are first looked at here, so a caller without poststrata is not held
        // to any rule for them.
        for (int q : {5, 6}) {
            if (int rc = kbi_need_value(a[q])) return kbi_fail(rc);
            if (svy_shape(a[q], 1, c.L)) return;
        }
        try {
            c.post_size.assign(static_cast<size_t>(c.L), 0.0);
            c.post_wsum.assign(static_cast<size_t>(c.L), 0.0);
            c.Z.assign(static_cast<size_t>(c.L * k), 0.0);
        } catch (const std::bad_alloc &) {
            return kbi_fail(3900);
        }
        c.has_post = true;
        c.post = post;
    }
    KavuValue *info = a[4];
    if (svy_shape(info, 1, 9)) return;

    // The thread plan.
    struct {
        int64_t n = 0, chunk = 0, pieces = 1;
        int32_t threads = 1;
    } plan;
    plan.n = c.N;
    bool parallel = false;
    // The partition is asked for only with more than one processor; otherwise the flag stays false
    // and the serial plan below applies.
    if (par_processors() > 1) par_partition_long(c.N, par_thresholds.MIN_SVY, &plan.chunk, &parallel);
    plan.threads = parallel ? par.threads : 1;
    // The serial plan is a single chunk of all N positions, so the same pass code serves both
    // cases.
    if (!parallel || plan.threads < 2) {
        plan.threads = 1;
        plan.chunk = c.N;
    }
    // Rounds up so that a short last chunk counts: N = 10 with chunk 4 gives 13 / 4 = 3 pieces, of
    // 4, 4 and 2 positions.
    plan.pieces = (c.N + plan.chunk - 1) / plan.chunk;
    const size_t pieces = static_cast<size_t>(plan.pieces);
    auto finish = [&](double status) { kbi_return_real(n, status); };

    // A plain design's one sweep over all the stages also adds up the
    // weight totals and tests for a census; otherwise (and when the sweep
    // leaves the work to the stage kernels) they have passes of their own.
    const bool one_sweep = c.has_v && !c.has_post && !c.has_centre && rwk_fused_fits(c);
    // A census: every first-stage FPC 1.
    auto census = [&] {
        // Without an FPC column the flag keeps the value it has.
        if (c.has_fpc && fpc->cols > 0) c.census = svy_census(fpc, plan.n, plan.chunk, plan.threads);
    };
    if (!one_sweep) census();

    // Poststrata: sizes, weight sums and the scale W.
    if (c.has_post) {
        std::vector<std::vector<double>> sz(pieces, std::vector<double>(static_cast<size_t>(c.L), 0.0)),
            ws(pieces, std::vector<double>(static_cast<size_t>(c.L), 0.0));
        // These flags are char and not bool because the elements of a std::vector<bool> share
        // words, and pieces on different threads would then write to the same memory.
        std::vector<std::vector<char>> zero(pieces, std::vector<char>(static_cast<size_t>(c.L), 0));
        std::vector<char> ones(pieces, 1);
        std::vector<int> st(pieces, 0);
        svy_run(plan.n, plan.chunk, plan.threads, [&](int64_t lo, int64_t hi, int32_t piece) {
            bool all = true;
            st[piece] = rwk_post_pass(c, lo, hi, sz[piece].data(), zero[piece].data(), ws[piece].data(), &all);
            ones[piece] = all;
        });
        // A break is tested on the calling thread once the pass is over, before any private result
        // is merged.
        if (rwk_break()) return;
        // A size that differs from an earlier piece's by more than a relative
        // 1e-7 stops the work with 6.
        auto agree = [](double *slot, double s) {
            // A slot of 0 means no size seen yet. After that, 1000 against 1000.00005 differs by
            // 5e-8 and agrees, while 1000 against 1001 differs by 1e-3 and does not. The 1 + s
            // keeps the division defined for s = 0.
            if (*slot == 0) {
                *slot = s;
                return true;
            }
            return !(std::fabs(s - *slot) / (1 + s) > 1e-7);
        };
        if (int rc = svy_post_merge(sz, zero, ws, ones, &st, c.N, c.post_size, c.post_wsum, &c.W, agree, 6))
            return finish(rc);
        // Copied out at once, so the caller has the sizes and sums even if a later stage ends the
        // call with a status.
        std::copy(c.post_size.begin(), c.post_size.end(), kv_real(a[5]));
        std::copy(c.post_wsum.begin(), c.post_wsum.end(), kv_real(a[6]));
    }
    // Weight totals.
    auto totals = [&]() -> bool {
        std::vector<double> D(pieces, 0.0), ns(pieces, 0.0), E(pieces, 0.0);
        std::vector<std::vector<double>> T(pieces), Z(pieces);
        svy_run(plan.n, plan.chunk, plan.threads, [&](int64_t lo, int64_t hi, int32_t piece) {
            if (c.has_post) {
                // Only poststrata need private T and Z vectors; their size is k and c.L * k for
                // each piece.
                T[piece].assign(static_cast<size_t>(k), 0.0);
                Z[piece].assign(c.Z.size(), 0.0);
                rwk_totals_pass_post(c, lo, hi, T[piece].data(), &D[piece], &ns[piece], &E[piece], Z[piece].data());
            } else {
                rwk_totals_pass(c, lo, hi, &D[piece], &ns[piece], &E[piece]);
            }
        });
        if (rwk_break()) return false;
        // Floating-point sums depend on order, so pieces are added by index and not as they
        // finish; the same plan then adds them in the same order.
        for (size_t t = 0; t < pieces; ++t) {
            c.D += D[t];
            c.n_sub += ns[t];
            c.E += E[t];
            if (c.has_post) {
                vec_axpy(c.T.data(), T[t].data(), 1, k);
                vec_axpy(c.Z.data(), Z[t].data(), 1, static_cast<int64_t>(c.Z.size()));
            }
        }
        return true;
    };
    // Reads c.D and c.E, so it must run after the totals, whether these come from totals() or from
    // the single sweep.
    auto weigh = [&] {
        c.Np = c.N;
        if (c.wtype == 1) {
            // The frequency total is a whole number that the adjusted
            // weights (poststrata) reach only up to rounding, in an order
            // that depends on the threads: a total within a relative 1e-9
            // of a whole number is that number before it is truncated.
            double D = c.D;
            const double whole = std::nearbyint(D);
            // A total of 2999.9999999999 becomes 3000 here; plain truncation would give 2999. The
            // fmax keeps the tolerance at 1e-9 or more for totals near zero.
            if (std::fabs(D - whole) <= 1e-9 * std::fmax(1.0, std::fabs(whole))) D = whole;
            // The bound keeps the cast inside the int64_t range; a larger total or NaN gives 0 in
            // place of an undefined conversion.
            c.Np = std::fabs(D) < 9e18 ? static_cast<int64_t>(D) : 0;
            c.n_sub = c.E;
        } else if (c.wtype == 2) {
            c.mean_w = c.D / static_cast<double>(c.N);
        }
    };
    if (!one_sweep) {
        if (!totals()) return;
        weigh();
    }
    double status = 0;
    if (c.has_v) {
        c.post_rows = c.has_post;
        // With no strata or units the last stage is -1, so the test s <= last is false at every
        // stage.
        const int64_t last_strata = c.has_strata ? strata->cols - 1 : -1;
        const int64_t last_units = c.has_units ? units->cols - 1 : -1;
        if (c.has_centre) {
            std::vector<std::vector<double>> cen(pieces, std::vector<double>(static_cast<size_t>(k), 0.0));
            svy_run(plan.n, plan.chunk, plan.threads, [&](int64_t lo, int64_t hi, int32_t piece) {
                std::vector<double> work(static_cast<size_t>(k));
                rwk_centre_pass(c, lo, hi, work.data(), cen[piece].data());
            });
            if (rwk_break()) return;
            for (size_t t = 0; t < pieces; ++t) vec_axpy(c.centre.data(), cen[t].data(), 1, k);
            // With a zero weight total there is no mean, so the centre is set to 0 instead of
            // dividing by 0.
            if (c.D == 0)
                vec_fill(c.centre.data(), 0, k);
            else
                for (double &x : c.centre) x /= c.D;
        }
        if (one_sweep) c.census = c.has_fpc && fpc->cols > 0;
        // A result of 1 ends the call through error_word, and 2 leaves the variance to the stage
        // loop below. Any other value skips that loop.
        const int fused = rwk_fused_stages(c, plan.n, plan.chunk, plan.threads, one_sweep);
        if (fused == 1) {
            kv_vm.error_word = 1;
            return;
        }
        if (one_sweep) {
            // The sweep was meant to deliver the census flag and the totals as well. When it hands
            // the work back, the flag is reset and both are computed by their own passes before
            // weigh() uses them.
            if (fused == 2) {
                c.census = false;
                census();
                if (!totals()) return;
            }
            weigh();
        }
        if (fused == 2) {
            // The stage-by-stage kernels: the unit numbers of the stage
            // before and the fractions the earlier stages leave.
            try {
                // The fractions start at 1, and the unit number buffers exist only with more than
                // one stage, since a single stage has none before it.
                if (c.has_fpc) c.fractions.assign(static_cast<size_t>(c.N), 1.0);
                if (c.m > 1) {
                    A.assign(static_cast<size_t>(c.N), 0.0);
                    B.assign(static_cast<size_t>(c.N), 0.0);
                }
            } catch (const std::bad_alloc &) {
                return kbi_fail(3900);
            }
        }
        std::vector<double> acc(static_cast<size_t>(k * k));
        for (int64_t s = 0; s < c.m && fused == 2; ++s) {
            double *cur = nullptr;
            const double *prev = nullptr;
            if (c.m > 1) {
                // A and B swap roles at each stage: stage 0 writes B, stage 1 reads B and writes
                // A, stage 2 reads A again. Each stage thus sees the unit numbers of the one
                // before, and stage 0 sees zeros.
                cur = s % 2 == 0 ? B.data() : A.data();
                prev = s % 2 == 0 ? A.data() : B.data();
            }
            const bool with_strata = s <= last_strata, with_units = s <= last_units;
            std::vector<rwk_stage_out> out(pieces);
            svy_run(plan.n, plan.chunk, plan.threads, [&](int64_t lo, int64_t hi, int32_t piece) {
                rwk_var_stage_kernel(c, s, with_strata, with_units, lo, hi, lo == 0, prev, cur, out[piece]);
            });
            // Scanned in piece order, so with several failures the lowest piece decides. Status 1
            // becomes an error word with no return value; the others are returned as the status.
            for (size_t t = 0; t < pieces; ++t)
                if (out[t].status) {
                    if (out[t].status == 1) {
                        kv_vm.error_word = 1;
                        return;
                    }
                    return finish(out[t].status);
                }
            if (rwk_break()) return;
            std::fill(acc.begin(), acc.end(), 0.0);
            bool single = false;
            for (size_t t = 0; t < pieces; ++t) {
                const rwk_stage_out &o = out[t];
                svy_add_upper(k, o.acc.data(), acc.data());
                c.strata_n[static_cast<size_t>(s)] += o.strata_n;
                c.certain_n[static_cast<size_t>(s)] += o.certain_n;
                c.single_n[static_cast<size_t>(s)] += o.single_n;
                single = single || o.single_flag;
                // The summary counts describe the first stage only, so later stages must not add
                // to them.
                if (s == 0) {
                    c.unit_count += o.unit_count;
                    c.strata_count += o.strata_count;
                    c.omit_strata += o.omit_strata;
                    c.omit_obs += o.omit_obs;
                    c.omit_w += o.omit_w;
                }
            }
            c.single_flag = c.single_flag || single;
            // Written after every stage, so the counts so far reach the caller even if a later
            // stage stops with a status.
            std::copy(c.strata_n.begin(), c.strata_n.end(), kv_real(a[7]));
            std::copy(c.single_n.begin(), c.single_n.end(), kv_real(a[8]));
            std::copy(c.certain_n.begin(), c.certain_n.end(), kv_real(a[9]));
            // In mode 0 a stage with a single flag adds nothing to the variance. The flag is never
            // cleared in this loop, so the stages after it are left out too.
            if (!(c.single_mode == 0 && c.single_flag)) rwk_add_stage(c, s, acc.data());
        }
        // Repeated because the loop above does not run when the fused stages did the work.
        std::copy(c.strata_n.begin(), c.strata_n.end(), kv_real(a[7]));
        std::copy(c.single_n.begin(), c.single_n.end(), kv_real(a[8]));
        std::copy(c.certain_n.begin(), c.certain_n.end(), kv_real(a[9]));
        if (c.has_srs) {
            std::vector<std::vector<double>> s1(pieces), s2(pieces);
            svy_run(plan.n, plan.chunk, plan.threads, [&](int64_t lo, int64_t hi, int32_t piece) {
                std::vector<double> work(static_cast<size_t>(k));
                s1[piece].assign(static_cast<size_t>(k * k), 0.0);
                s2[piece].assign(static_cast<size_t>(k * k), 0.0);
                rwk_srs_pass(c, lo, hi, work.data(), s1[piece].data(), s2[piece].data());
            });
            if (rwk_break()) return;
            // The pieces are added straight into the caller's matrices, so these have to start
            // from zero.
            std::fill(kv_real(c.v_srs), kv_real(c.v_srs) + k * k, 0.0);
            std::fill(kv_real(c.v_srs_sub), kv_real(c.v_srs_sub) + k * k, 0.0);
            for (size_t t = 0; t < pieces; ++t) {
                svy_add_upper(k, s1[t].data(), kv_real(c.v_srs));
                svy_add_upper(k, s2[t].data(), kv_real(c.v_srs_sub));
            }
        }
        // Runs last, once all stage and SRS contributions are in.
        rwk_finish_variance(c);
    }
    // The design summary.
    double *in = kv_real(info);
    if (c.has_v) {
        // The sample size leaves out omitted strata: by weight for frequency weights, by
        // observations otherwise. N = 100 with 3 omitted observations gives 97.
        in[0] = c.wtype == 1 ? static_cast<double>(c.Np) - c.omit_w : static_cast<double>(c.N) - c.omit_obs;
        in[1] = static_cast<double>(c.strata_count);
        in[2] = static_cast<double>(c.unit_count);
        in[3] = c.D - c.omit_w;
        in[7] = c.single_flag ? 1 : 0;
        in[8] = static_cast<double>(c.omit_strata);
    } else {
        // With no variance requested no strata were omitted, so the size and the weight total go
        // out unreduced.
        in[0] = static_cast<double>(c.Np);
        in[3] = c.D;
    }
    in[4] = c.n_sub;
    in[5] = c.E;
    in[6] = c.census ? 1 : 0;
    finish(status);
}

}  // namespace

// The 25 matches a[1] to a[25] in the handler, which reads every one of them; a change in the
// argument count has to be made in both places.
const KavuBuiltinImpl kbi_family_robust[] = {
    {"_robust_work", kbi_robust_work, 25, 25},
    {nullptr, nullptr},
};
