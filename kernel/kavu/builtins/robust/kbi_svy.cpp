// _svy(): totals, means and ratios of survey data in groups, with their
// linearized variance over the sampling stages, two SRS variances and the
// design counts. Every pass runs over ranges of observations, on several
// threads when the processors setting and the sample call for it, and the
// ranges' results are combined in range order. Data faults are return
// codes (460-467) in the error word; argument faults run-time errors.
#include <cmath>
#include <new>
#include <vector>

#include "kernel/interp/core/parallel.h"
#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/builtins/robust/svy_common.h"
#include "kernel/kavu/builtins/robust/svy_vec.h"
#include "kernel/kavu/builtins/robust/svyk.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_builtins.h"

namespace {

// The context c is filled in a fixed order, since each step reads what earlier ones left in it:
// checks and shapes, poststratum sizes, group totals, the score choice and centre, the stage
// variances, the SRS variances, then the final scaling. Each parallel piece writes only its own
// slot, and the slots are merged on this thread. Results go into arguments 1 to 15 in place; the
// builtin itself returns nothing.
void kbi_svy(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_svy()";
    if (kbi_break_pending()) return;
    // Slot 0 stays null so that the indexes match the argument numbers.
    KavuValue *a[31] = {nullptr};
    for (int q = 1; q <= 30; ++q) a[q] = kv_arg(n, q);
    // Results and scalars. The five that kbi_scalar_value reads later must be 1 x 1.
    for (int q : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 22, 24, 29, 30}) {
        if (int rc = kbi_need_value(a[q])) return kbi_fail(rc);
        if (int rc = kbi_need_array(a[q])) return kbi_fail(rc);
        if (int rc = kbi_need_real(a[q])) return kbi_fail(rc);
        if ((q == 16 || q == 22 || q == 24 || q == 29 || q == 30) && (a[q]->rows != 1 || a[q]->cols != 1))
            return kbi_fail(3204);
    }
    // The data arguments skip the array test made above; the two loops that follow prepare them or
    // check their views instead.
    for (int q : {17, 18, 19, 20, 21, 23, 25, 26, 27, 28}) {
        if (int rc = kbi_need_value(a[q])) return kbi_fail(rc);
        if (int rc = kbi_need_real(a[q])) return kbi_fail(rc);
        if (q == 23 && a[q]->cols != 1) return kbi_fail(3203);
    }
    for (int q : {17, 18})
        if (int rc = kbi_prepare(a[q])) return kbi_fail(rc);
    for (int q : {19, 20, 21, 23, 25, 26, 27, 28})
        if (int rc = kbi_need_plain_view(a[q])) return kbi_fail(rc);
    const double mode = kbi_scalar_value(a[29]), kind = kbi_scalar_value(a[16]);
    // Written as a negated condition so that a NaN, for which every comparison is false, is
    // refused too. A mode of 2.5 fails the whole-number test.
    if (!(mode >= 0 && mode <= 3 && mode == std::trunc(mode))) return kbi_fail(3300);
    if (!(kind == 1 || kind == 2 || kind == 3)) return kbi_fail(198);

    svyk_ctx c;
    c.kind = static_cast<int32_t>(kind);
    c.X = a[17];
    c.N = c.X->rows;
    if (c.N == 0) return kbi_fail(2000);
    c.p = c.X->cols;
    if (c.p == 0) return kbi_fail(100);
    KavuValue *marker = a[19], *group = a[20];
    // A marker without rows means that none was given; the group column is required and must be N
    // x 1.
    if ((marker->rows && (marker->rows != c.N || marker->cols != 1)) || group->rows != c.N || group->cols != 1)
        return kbi_fail(3200);
    c.has_marker = marker->rows > 0;
    c.marker = marker;
    c.group = group;
    // The thread plan.
    int64_t chunk = c.N;
    // One thread over the whole sample is the starting plan; the partition call replaces it only
    // when more than one processor is set.
    int32_t threads = 1;
    bool parallel = false;
    if (par_processors() > 1) {
        par_partition_long(c.N, par_thresholds.MIN_SVY, &chunk, &parallel);
        threads = par.threads;
    }
    // Chunk is reset together with the thread count, so a serial run has exactly one piece
    // covering all N observations.
    if (!parallel || threads < 2) {
        threads = 1;
        chunk = c.N;
    }
    // The largest group code sets the table width, so a code that no observation uses still gets
    // its cells.
    c.G = col_max_pieces(group, 0, chunk, threads);
    if (c.G < 1) return kbi_fail(2000);
    // Dividing the limit keeps the test itself from overflowing: with p = 4, up to 25,000,000
    // groups pass, and G * p is then small enough to form.
    if (c.G > 100000000 / c.p) return kbi_fail(3900);
    // A ratio takes its variables in pairs.
    if (c.kind == 3 && c.p % 2) return kbi_fail(3200);
    // k0 counts totals and k counts estimates. With 2 groups and 6 variables k0 is 12; a ratio
    // uses two totals for each estimate, so its k is 6, while the other kinds have k = 12.
    c.k0 = c.G * c.p;
    c.k = c.kind == 3 ? c.k0 / 2 : c.k0;
    const int64_t k = c.k, k0 = c.k0;
    const KavuValue *pre = a[18];
    // Kind 2 needs two precomputed columns for each total: with k0 = 6 it must bring 12 columns,
    // the other kinds 6. No columns at all means none were precomputed.
    if (pre->cols && (pre->rows != c.N || pre->cols != (c.kind == 2 ? 2 * k0 : k0))) return kbi_fail(3200);
    c.has_pre = pre->cols > 0;
    c.pre = pre;
    for (int q : {1, 6, 7, 8})
        if (svy_shape(a[q], 1, k)) return;
    // Must be read before the shaping below: rows in arguments 2 and 3 on entry are how the caller
    // asks for the variances, and svy_shape changes those arguments. Asking for the SRS variances
    // also turns on the design variance.
    const bool srs = a[3]->rows > 0, variance = a[2]->rows > 0 || srs;
    try {
        c.T.assign(static_cast<size_t>(k0), 0.0);
        c.counts.assign(static_cast<size_t>(k), 0.0);
        c.wsums.assign(static_cast<size_t>(k), 0.0);
        c.status.assign(static_cast<size_t>(k), 0.0);
    } catch (const std::bad_alloc &) {
        return kbi_fail(3900);
    }
    if (srs && (svy_shape(a[3], k, k) || svy_shape(a[4], k, k))) return;
    if (variance && svy_shape(a[2], k, k)) return;
    const KavuValue *stdd = a[21];
    if (stdd->rows) {
        if (stdd->rows != c.N || stdd->cols != 2) return kbi_fail(3200);
        c.has_std = true;
        c.stdd = stdd;
        c.std_pergroup = kbi_scalar_value(a[22]) != 0;
        c.S = col_max(stdd, 0);
        // Codes index tables from 1, so one below 1 would reach in front of them. The negated test
        // also refuses a NaN.
        for (int64_t i = 0; i < c.N; ++i)
            if (!(kbi_real_at(stdd, i, 0) >= 1)) return kbi_fail(3300);
        // Bounds S * G by division, again without overflow: 1,000 groups allow 10,000 strata.
        if (c.S > 10000000 / c.G) return kbi_fail(3900);
        if (svy_shape(a[11], c.S, c.G) || svy_shape(a[12], c.S, c.G)) return;
    }
    c.weight = a[23];
    if (c.weight->rows != c.N) return kbi_fail(3200);
    const double hv = kbi_scalar_value(a[24]);
    c.h = svy_stage_count(hv);
    const KavuValue *fpc = a[25], *strata = a[26], *units = a[27], *post = a[28];
    // The last stage may go without a column: with h = 3, two or three columns pass. Strata are
    // looser and may have any number up to h.
    auto stage_cols = [&](int64_t cols) { return cols == c.h || cols == c.h - 1; };
    if (strata->rows && (strata->rows != c.N || strata->cols > c.h)) return kbi_fail(3200);
    if (units->rows && (units->rows != c.N || !stage_cols(units->cols))) return kbi_fail(3200);
    if (fpc->rows && (fpc->rows != c.N || !stage_cols(fpc->cols))) return kbi_fail(3200);
    c.has_strata = strata->rows > 0;
    c.strata = strata;
    c.has_units = units->rows > 0;
    c.units = units;
    c.has_fpc = fpc->rows > 0;
    c.fpc = fpc;
    c.single_mode = mode;
    // The two unit-id buffers the stage loops swap between. They stay empty unless the stage
    // kernels run on more than one stage.
    std::vector<double> A, B;
    try {
        if (variance) {
            // The stage count can be below 1; clamping it at 0 keeps the cast to size_t from
            // turning a negative count into a huge size.
            const int64_t hh = c.h > 0 ? c.h : 0;
            for (int q : {13, 14, 15})
                if (svy_shape(a[q], 1, hh)) return;
            c.strata_n.assign(static_cast<size_t>(hh), 0.0);
            c.single_n.assign(static_cast<size_t>(hh), 0.0);
            c.certain_n.assign(static_cast<size_t>(hh), 0.0);
            c.centre.assign(static_cast<size_t>(k), 0.0);
        }
        if (post->rows) {
            if (post->rows != c.N || post->cols != 2) return kbi_fail(3200);
            c.L = col_max(post, 0);
            for (int64_t i = 0; i < c.N; ++i)
                if (!(kbi_real_at(post, i, 0) >= 1)) return kbi_fail(3300);
            if (c.L > 10000000) return kbi_fail(3900);
            c.has_post = true;
            c.post = post;
            if (svy_shape(a[9], 1, c.L) || svy_shape(a[10], 1, c.L)) return;
            c.post_size.assign(static_cast<size_t>(c.L), 0.0);
            c.post_wsum.assign(static_cast<size_t>(c.L), 0.0);
            // With standardization each poststratum is split by standard stratum: L = 4 and S = 3
            // give 12 rows, each with k0 totals and G weight sums.
            const int64_t rows = c.has_std ? c.L * c.S : c.L;
            c.PT.assign(static_cast<size_t>(rows * k0), 0.0);
            c.PW.assign(static_cast<size_t>(rows * c.G), 0.0);
        }
        if (c.has_std) {
            c.sw.assign(static_cast<size_t>(c.S * c.G), 0.0);
            c.SWs.assign(static_cast<size_t>(c.S * c.G), 0.0);
            c.U.assign(static_cast<size_t>(c.S * k0), 0.0);
        }
    } catch (const std::bad_alloc &) {
        return kbi_fail(3900);
    }
    const double mv = kbi_scalar_value(a[30]);
    // Missing and 0 give 0, 2 gives 2, and every other value, such as 5, gives 1.
    c.mult = kbi_missing(mv) || mv == 0 ? 0 : mv == 2 ? 2 : 1;
    if (c.mult && c.kind != 1) return kbi_fail(198);
    KavuValue *summary = a[5];
    if (svy_shape(summary, 1, 10)) return;

    // Rounds up, so a short last range counts as a piece: 10 observations in chunks of 4 make 3
    // pieces.
    const size_t pieces = static_cast<size_t>((c.N + chunk - 1) / chunk);
    // A census: every first-stage FPC 1. The one sweep over the stages
    // tests it on the way; otherwise it has a pass of its own.
    bool census_known = !(c.has_fpc && fpc->cols > 0);
    // The first nonzero status in piece order, so the code reported does not depend on which
    // thread finished first.
    auto first_status = [](const std::vector<int> &st) {
        for (int x : st)
            if (x) return x;
        return 0;
    };

    if (c.has_post) {
        std::vector<std::vector<double>> sz(pieces, std::vector<double>(static_cast<size_t>(c.L), 0.0)),
            ws(pieces, std::vector<double>(static_cast<size_t>(c.L), 0.0));
        // Marks a poststratum whose recorded size is a real 0, which the tables' starting value of
        // 0 could not show.
        std::vector<std::vector<char>> zero(pieces, std::vector<char>(static_cast<size_t>(c.L), 0));
        std::vector<char> ones(pieces, 1);
        std::vector<int> st(pieces, 0);
        svy_run(c.N, chunk, threads, [&](int64_t lo, int64_t hi, int32_t piece) {
            bool all = true;
            st[piece] = svyk_post_pass(c, lo, hi, ws[piece].data(), sz[piece].data(), zero[piece].data(), &all);
            ones[piece] = all;
        });
        if (int rc = first_status(st)) return kbi_fail(rc);
        if (kbi_break_pending()) return;
        // Sizes are compared between pieces, not added, and a disagreement gives 464; weight sums
        // are added. Both are complete in c before the totals pass receives it.
        if (int rc = svy_post_merge(sz, zero, ws, ones, nullptr, c.N, c.post_size, c.post_wsum, &c.o, svyk_agree, 464))
            return kbi_fail(rc);
        std::copy(c.post_size.begin(), c.post_size.end(), kv_real(a[9]));
        std::copy(c.post_wsum.begin(), c.post_wsum.end(), kv_real(a[10]));
    }
    {
        // Without poststrata or standardization (whose per-piece tables can
        // be large): many pieces a thread, handed to the next free thread.
        const bool fine = threads > 1 && !c.has_post && !c.has_std;
        const int64_t tchunk = fine ? svy_fine_chunk(c.N, threads) : chunk;
        // May differ from pieces, so results of this pass must be indexed by tpieces only.
        const size_t tpieces = static_cast<size_t>((c.N + tchunk - 1) / tchunk);
        std::vector<svyk_totals> tot(tpieces);
        std::vector<int> st(tpieces, 0);
        svy_run_dynamic(c.N, tchunk, threads, [&](int64_t lo, int64_t hi, int32_t piece) {
            svyk_totals &t = tot[piece];
            // Tables are sized after those in c, so the ones for features not in use stay empty
            // and their merges below do nothing. Counts and weight sums have one cell for each
            // group here, not one for each estimate.
            t.T.assign(static_cast<size_t>(k0), 0.0);
            t.counts.assign(static_cast<size_t>(c.G), 0.0);
            t.wsums.assign(static_cast<size_t>(c.G), 0.0);
            t.U.assign(c.U.size(), 0.0);
            t.SWs.assign(c.SWs.size(), 0.0);
            t.sw.assign(c.sw.size(), 0.0);
            t.sw_zero.assign(c.sw.size(), 0);
            t.PT.assign(c.PT.size(), 0.0);
            t.PW.assign(c.PW.size(), 0.0);
            st[piece] = svyk_totals_pass(c, lo, hi, t);
        });
        if (int rc = first_status(st)) return kbi_fail(rc);
        if (kbi_break_pending()) return;
        auto add = [](std::vector<double> &to, const std::vector<double> &from) {
            for (size_t q = 0; q < to.size(); ++q) to[q] += from[q];
        };
        // Floating-point sums depend on their order; adding in piece order gives the same result
        // however the threads were scheduled.
        for (size_t t = 0; t < tpieces; ++t) {
            const svyk_totals &x = tot[t];
            add(c.T, x.T);
            // Fills only the first G of the k slots: with 3 groups and 2 variables of kind 1,
            // slots 3 to 5 are still 0 when svyk_group_status gets the context.
            for (int64_t g = 0; g < c.G; ++g) {
                c.counts[static_cast<size_t>(g)] += x.counts[static_cast<size_t>(g)];
                c.wsums[static_cast<size_t>(g)] += x.wsums[static_cast<size_t>(g)];
            }
            add(c.U, x.U);
            add(c.SWs, x.SWs);
            add(c.PT, x.PT);
            add(c.PW, x.PW);
            // A standard weight is a property of its cell, not a sum, so pieces must agree on it;
            // otherwise the call fails with 466.
            for (size_t q = 0; q < c.sw.size(); ++q)
                if (!svy_merge_agreeing(&c.sw[q], x.sw[q], x.sw_zero[q], svyk_agree)) return kbi_fail(466);
            c.W += x.W;
            c.in_count += x.in_count;
            c.zc += x.zc;
            c.in_weight += x.in_weight;
        }
    }
    if (c.has_std && svyk_std_normalize(c)) return;
    svyk_group_status(c);
    if (c.has_std) {
        // Copied only after normalization, so the caller sees the tables as that step leaves them.
        std::copy(c.sw.begin(), c.sw.end(), kv_real(a[11]));
        std::copy(c.SWs.begin(), c.SWs.end(), kv_real(a[12]));
    }
    std::copy(c.counts.begin(), c.counts.end(), kv_real(a[7]));
    std::copy(c.wsums.begin(), c.wsums.end(), kv_real(a[8]));
    if (variance) {
        c.score = svyk_pick_score(c, false);
        c.srs_score = svyk_pick_score(c, true);
        // The overall centre: for single units centred on it, and for a
        // first stage without strata (no rows, or rows without columns),
        // whose one stratum's centre it gives.
        if (mode == 3 || !c.has_strata || strata->cols == 0) {
            std::vector<std::vector<double>> cen(pieces, std::vector<double>(static_cast<size_t>(k), 0.0));
            svy_run(c.N, chunk, threads, [&](int64_t lo, int64_t hi, int32_t piece) {
                std::vector<double> z(static_cast<size_t>(k));
                svyk_centre_pass(c, lo, hi, z.data(), cen[piece].data());
            });
            if (kbi_break_pending()) return;
            for (size_t t = 0; t < pieces; ++t) vec_axpy(c.centre.data(), cen[t].data(), 1, k);
            // With no weight the mean is undefined; zeros keep a division by 0 from spreading NaN
            // into the variance.
            if (c.W == 0)
                vec_fill(c.centre.data(), 0, k);
            else
                for (double &x : c.centre) x /= c.W;
        }
        // Index of the last stage that has such a column, or -1 for none, so that the test s <=
        // last is false for every stage. With h = 3 and two unit columns it is 1, and stage 2 runs
        // without units.
        const int64_t last_strata = c.has_strata ? strata->cols - 1 : -1;
        const int64_t last_units = c.has_units ? units->cols - 1 : -1;
        // Each stage reads the ids the stage before wrote: stage 0 writes B, stage 1 reads B and
        // writes A, stage 2 reads A again. A single stage needs neither and gets null pointers.
        auto ids = [&](int64_t s, const double **prev, double **cur) {
            *prev = nullptr;
            *cur = nullptr;
            if (c.h > 1) {
                *prev = s % 2 ? B.data() : A.data();
                *cur = s % 2 ? A.data() : B.data();
            }
        };
        // Tries all stages in one sweep. 0 means the sums are already in c and argument 2, 1 a
        // Break, and 2 that the stage loops below must do the work; they are skipped otherwise.
        const int fused = svyk_fused_stages(c, threads, chunk, a[2], census_known ? nullptr : &c.census);
        if (fused == 1) return kbi_fail(1);
        if (fused == 0) census_known = true;
        if (fused == 2) {
            // The stage kernels: the unit ids of the stage before and the
            // fractions the earlier stages leave.
            try {
                // Starts at 1, the empty product, because no stage comes before the first.
                if (c.has_fpc) c.fractions.assign(static_cast<size_t>(c.N), 1.0);
                if (c.h > 1) {
                    A.assign(static_cast<size_t>(c.N), 0.0);
                    B.assign(static_cast<size_t>(c.N), 0.0);
                }
            } catch (const std::bad_alloc &) {
                return kbi_fail(3900);
            }
        }
        // Counts every stage before any variance is formed, so a design fault found here ends the
        // call before the loops below add anything to argument 2.
        for (int64_t s = 0; s < c.h && fused == 2; ++s) {
            const double *prev;
            double *cur;
            ids(s, &prev, &cur);
            std::vector<svyk_count_out> out(pieces);
            svy_run(c.N, chunk, threads, [&](int64_t lo, int64_t hi, int32_t piece) {
                svyk_count_stage(c, s, s <= last_strata, s <= last_units, lo, hi, lo == 0, prev, cur, out[piece]);
            });
            for (const svyk_count_out &o : out)
                if (o.status) return kbi_fail(o.status);
            if (kbi_break_pending()) return;
            for (const svyk_count_out &o : out) {
                c.strata_n[static_cast<size_t>(s)] += o.strata_n;
                c.certain_n[static_cast<size_t>(s)] += o.certain_n;
                c.single_n[static_cast<size_t>(s)] += o.single_n;
                // Units, strata and omissions in the summary describe the first stage alone;
                // adding deeper stages would count the same observations again.
                if (s == 0) {
                    c.unit_count += o.units;
                    c.strata_count += o.strata;
                    c.omit_strata += o.omit_strata;
                    c.omit_obs += o.omit_obs;
                    c.omit_w += o.omit_w;
                }
            }
        }
        // Serves both routes, since the sweep and the counting loop leave their counts in the same
        // vectors.
        std::copy(c.strata_n.begin(), c.strata_n.end(), kv_real(a[13]));
        std::copy(c.single_n.begin(), c.single_n.end(), kv_real(a[14]));
        std::copy(c.certain_n.begin(), c.certain_n.end(), kv_real(a[15]));
        std::vector<double> acc(static_cast<size_t>(k * k));
        for (int64_t s = 0; s < c.h && fused == 2; ++s) {
            const double *prev;
            double *cur;
            ids(s, &prev, &cur);
            std::vector<svyk_var_out> out(pieces);
            svy_run(c.N, chunk, threads, [&](int64_t lo, int64_t hi, int32_t piece) {
                svyk_var_stage(c, s, s <= last_strata, s <= last_units, lo, hi, lo == 0, prev, cur, out[piece]);
            });
            for (const svyk_var_out &o : out)
                if (o.status) return kbi_fail(o.status);
            if (kbi_break_pending()) return;
            // One accumulator serves all stages, so it must be cleared or a stage would include
            // the sums of those before it.
            std::fill(acc.begin(), acc.end(), 0.0);
            for (const svyk_var_out &o : out) {
                // Only the upper triangle is summed: for k = 2, elements 0, 1 and 3.
                svy_add_upper(k, o.acc.data(), acc.data());
                c.single_flag = c.single_flag || o.single_flag;
            }
            // In mode 0 a stratum with a single unit stops the adding. The flag is not reset in
            // this loop, so later stages are skipped as well.
            if (!(mode == 0 && c.single_flag)) svyk_add_stage(c, s, acc.data(), a[2]);
        }
        if (srs) {
            std::vector<std::vector<double>> s1(pieces), s2(pieces);
            svy_run(c.N, chunk, threads, [&](int64_t lo, int64_t hi, int32_t piece) {
                std::vector<double> z(static_cast<size_t>(k));
                s1[piece].assign(static_cast<size_t>(k * k), 0.0);
                s2[piece].assign(static_cast<size_t>(k * k), 0.0);
                svyk_srs_pass(c, lo, hi, z.data(), s1[piece].data(), s2[piece].data());
            });
            if (kbi_break_pending()) return;
            std::fill(kv_real(a[3]), kv_real(a[3]) + k * k, 0.0);
            std::fill(kv_real(a[4]), kv_real(a[4]) + k * k, 0.0);
            for (size_t t = 0; t < pieces; ++t) {
                svy_add_upper(k, s1[t].data(), kv_real(a[3]));
                // The second accumulator is merged for kind 1 only; for the other kinds argument 4
                // is still all zeros when the final scaling starts.
                if (c.kind == 1) svy_add_upper(k, s2[t].data(), kv_real(a[4]));
            }
        }
        // Must follow the last stage and the SRS merge, because it works on the completed sums.
        svyk_finish_variance(c, a[2], a[3], a[4], srs);
    }
    // Reached when no variance was asked for, or when the sweep handed the work to the stage
    // kernels.
    if (!census_known) c.census = svy_census(fpc, c.N, chunk, threads);
    svyk_finish_estimates(c, a[1]);
    // Copied after the estimates are finished, so that a status set in that step is included.
    std::copy(c.status.begin(), c.status.end(), kv_real(a[6]));
    double *sm = kv_real(summary);
    const double Nn = static_cast<double>(c.N);
    // Omitted strata leave the sample size and the weight total: 100 observations with 8 omitted
    // report 92. Omissions are found only in the variance work, so without it the full figures
    // stand and the design counts are 0.
    sm[0] = variance ? Nn - c.omit_obs : Nn;
    sm[1] = static_cast<double>(c.G);
    sm[2] = variance ? c.strata_count : 0;
    sm[3] = variance ? c.unit_count : 0;
    sm[4] = variance ? c.W - c.omit_w : c.W;
    sm[5] = c.in_count;
    sm[6] = c.in_weight;
    sm[7] = c.census ? 1 : 0;
    sm[8] = variance && c.single_flag ? 1 : 0;
    sm[9] = variance ? c.omit_strata : 0;
    kbi_return_empty(n);
}

}  // namespace

// The count of 30 matches the arguments read at the top of kbi_svy; the null row ends the table.
const KavuBuiltinImpl kbi_family_svy[] = {
    {"_svy", kbi_svy, 30, 30},
    {nullptr, nullptr},
};
