// Benchmark of the cross-product engine against baselines measured in the
// same run, over 10,000,000 observations:
//   X'X of 10 double columns with the constant through syn_accum_xx with
//     processors 1 and 8, against OpenBLAS dsyrk with 1 and 8 threads on a
//     column-major copy (the copy not timed) and a hand loop over the same
//     records into a packed triangle; the column split (vxvarpar 5) must
//     give the serial result bit for bit, and every result dsyrk's within
//     1e-12;
//   i.g at 100, 1,000 and 3,000 levels with i.h (100 levels) and 5 dense
//     columns, whose times must stay within 1.3 of each other;
//   absorb() with 100,000 groups and 10 dense columns against the dense
//     X'X, and compensated column sums against plain ones.
// Without OpenBLAS the dsyrk lines are skipped.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/interp/parse/esample.h"
#include "kernel/interp/settings/creturn_settings.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/parse/fv/fvlist.h"
#include "kernel/interp/parse/fv/fvlist_parse.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/interp/parse/syn_columns.h"
#include "kernel/matrix/xaccum/xaccum_internal.h"

#if KORVA_BENCH_BLAS
extern "C" {
// These are hand-written prototypes, so the enum arguments travel as plain int. The observation
// count must also fit an int, which the 10,000,000 used here does.
void cblas_dsyrk(int order, int uplo, int trans, int n, int k, double alpha, const double *a, int lda, double beta,
                 double *c, int ldc);
void openblas_set_num_threads(int);
}
constexpr int CblasColMajor = 102, CblasLower = 122, CblasTrans = 112;
#endif

namespace {

constexpr int64_t N = 10000000;
constexpr int K = 10;

// The parse context is pointed into this string's buffer, so the text sits at file scope and stays
// in place after prepare returns. Each call of prepare overwrites it.
std::string g_line;

// Parses a varlist, marks its sample (var_s the absorbed variable) and
// expands its columns, as the accumulation commands do.
bool prepare(const std::string &vars, int absorb, uint32_t k0, dsa_store *s)
{
    fvlist_reset_slot(&syntax_global, 0);
    dsa_drop_vars_after(s, k0, 0);
    dsa_mirror_load(s);
    syntax_ctx *sc = &syntax_global;
    if (syntax_ctx_ensure(sc)) return false;
    syntax_ctx_reset(sc);
    sc->varlist_setting = SYNTAX_ALLOWED;
    sc->varlist_existing = 1;
    sc->fv_setting = 1;
    sc->tsops_setting = SYNTAX_ALLOWED;
    g_line = vars;
    parse_ctx pc{};
    parse_ctx_point(&pc, g_line.data());
    if (syntax_parse(&pc, sc)) return false;
    if (sc->fvlist && syn_vars_from_fvlist(sc, sc->fvlist)) return false;
    if (touse_mark(sc, 0, 3, 0, absorb, 0)) return false;
    return syn_fv_expand(sc, touse.touse_var, touse.touse_weight_var, absorb != 0) == 0;
}

xaccum_opts opts_for(int absorb)
{
    // The marker variable comes from the global touse, which prepare fills through touse_mark.
    // Options built before prepare, or kept across another call of it, would not match the current
    // sample.
    xaccum_opts o{};
    o.fv_getter = 1;
    o.first_col_mode = 1;
    o.constant = 1;
    o.absorb_var = absorb;
    o.marker_var = touse.touse_outcome_var;
    o.quiet_sumw = 1;
    return o;
}

// Best of three runs of syn_accum_xx into out.
double time_xx(int absorb, std::vector<double> *out)
{
    // The options are rebuilt inside the timed body so that no run sees a struct that an earlier
    // run has used. A failure is only printed, and a time is still returned.
    return best_time(3, [&] {
        xaccum_opts o = opts_for(absorb);
        if (syn_accum_xx(&syntax_global, &o, out->data(), nullptr, nullptr)) std::printf("syn_accum_xx failed\n");
    });
}

bool same_bits(const std::vector<double> &a, const std::vector<double> &b, int k, int64_t ms)
{
    // Rows lie ms doubles apart, but only the leading k + 1 entries of the first k + 1 rows are
    // compared. With k = 10 and ms = 3300 that is 11 rows of 88 bytes each. The comparison is of
    // bytes, so 0.0 and -0.0 count as different.
    for (int r = 0; r <= k; ++r)
        if (std::memcmp(&a[r * ms], &b[r * ms], sizeof(double) * static_cast<size_t>(k + 1)) != 0) return false;
    return true;
}

}  // namespace

int main()
{
    dsa_store *s = bench_store_start(N);
    if (!s) return 1;
    // The widest model below has 3,000 + 100 levels, 5 dense columns and the constant, 3,106
    // columns in all, so the limit has to exceed that. It is also the row stride of each result
    // matrix.
    ksettings.matsize = 3300;
    const int64_t ms = ksettings.matsize;
    set_processors(1);
    // x1..x10 (1..10), g100, g1000, g3000 (11..13), h (14), grp (15).
    for (int j = 1; j <= K; ++j) dsa_add_var(s, ST_DOUBLE, ("x" + std::to_string(j)).c_str(), "%9.0g");
    // The order of these calls fixes the variable numbers 11 to 15 that the fill loop and the
    // absorb() section use as literals.
    dsa_add_var(s, ST_INT, "g100", "%9.0g");
    dsa_add_var(s, ST_INT, "g1000", "%9.0g");
    dsa_add_var(s, ST_INT, "g3000", "%9.0g");
    dsa_add_var(s, ST_BYTE, "h", "%9.0g");
    dsa_add_var(s, ST_DOUBLE, "grp", "%9.0g");
    dsa_mirror_load(s);
    bench_uniform u;
    for (int64_t o = 1; o <= N; ++o) {
        const auto r = static_cast<uint64_t>(o);
        for (int j = 1; j <= K; ++j) dsa_put_double(s, j, r, u() * (j + 1) + j);
        // A draw of 0.25 gives 0.75 * 100 = 75 and so level 76; draws from -0.5 up to but not
        // including 0.5 cover levels 1 to 100. The same formula below reaches 3,000, which fits
        // int16_t, and 100, which fits int8_t.
        dsa_put_int(s, 11, r, static_cast<int16_t>(1 + static_cast<int>((u() + 0.5) * 100)));
        dsa_put_int(s, 12, r, static_cast<int16_t>(1 + static_cast<int>((u() + 0.5) * 1000)));
        dsa_put_int(s, 13, r, static_cast<int16_t>(1 + static_cast<int>((u() + 0.5) * 3000)));
        dsa_put_byte(s, 14, r, static_cast<int8_t>(1 + static_cast<int>((u() + 0.5) * 100)));
        // The division is done in integers before the cast: observations 1 to 100 get group 0, 101
        // gets group 1 and the last gets 99,999. Groups are therefore contiguous runs of 100
        // records.
        dsa_put_double(s, 15, r, static_cast<double>((o - 1) / 100));
    }
    // Taken after the last data variable is added and before prepare runs, so dropping back to k0
    // keeps all 15 data variables.
    const uint32_t k0 = s->K;
    std::vector<double> one(static_cast<size_t>(ms * ms)), eight(one.size()), split(one.size());

    // ---- X'X of 10 dense columns ----------------------------------------------------------
    if (!prepare("x1-x10", 0, k0, s)) return 1;
    set_processors(1);
    const double t1 = time_xx(0, &one);
    set_processors(8);
    const double t8 = time_xx(0, &eight);
    // The processor count is still 8 here, so this run exercises the split with several
    // processors. Its time is discarded because only the bits of the result matter, and the
    // default is restored before anything else is timed.
    setv.vxvarpar = 5;
    time_xx(0, &split);
    setv.vxvarpar = VXVARPAR_DEFAULT;
    set_processors(1);
    std::vector<double> packed((K + 1) * (K + 2) / 2);
    const double t_hand = best_time(3, [&] {
        // Clearing belongs inside the timed body, since otherwise the three repetitions would add
        // up in the same triangle.
        std::fill(packed.begin(), packed.end(), 0.0);
        double x[K + 1];
        x[0] = 1.0;
        for (int64_t o = 1; o <= N; ++o) {
            const char *rec = dsa_record(s, static_cast<uint64_t>(o));
            // Offsets count from 0 while variable numbers count from 1, so off[0] belongs to x1.
            // Copying with memcpy makes no assumption about how the double is aligned within the
            // record.
            for (int j = 0; j < K; ++j) std::memcpy(x + j + 1, rec + s->off[j], sizeof(double));
            double *p = packed.data();
            for (int i = 0; i <= K; ++i) {
                const double xi = x[i];
                // The pointer walks the lower triangle row by row, so entry (i, j) lies at i(i +
                // 1)/2 + j; entry (3, 1), for example, is element 7 of 66.
                for (int j = 0; j <= i; ++j) *p++ += xi * x[j];
            }
        }
    });
    std::printf("X'X of %lld observations x %d doubles with the constant (syn_accum_xx)\n",
                static_cast<long long>(N), K);
    print_ratio("processors 1", t1, t_hand, "hand loop");
    print_ratio("processors 1 / 8", t1, t8, "processors 8");
    std::printf("%-34s %s\n", "column split (vxvarpar 5), 8", same_bits(one, split, K, ms) ? "bit-identical to processors 1" : "DIFFERS from processors 1");
#if KORVA_BENCH_BLAS
    {
        std::vector<double> cm(static_cast<size_t>(N) * (K + 1));
        // The ones go in column 0 because the check below pairs entries by index, with the
        // constant first in both matrices.
        for (int64_t o = 0; o < N; ++o) cm[static_cast<size_t>(o)] = 1.0;
        for (int j = 0; j < K; ++j)
            for (int64_t o = 1; o <= N; ++o)
                std::memcpy(&cm[static_cast<size_t>(j + 1) * N + (o - 1)], dsa_record(s, static_cast<uint64_t>(o)) + s->off[j],
                            sizeof(double));
        std::vector<double> c((K + 1) * (K + 1));
        double ts[2];
        const int threads[2] = {1, 8};
        for (int q = 0; q < 2; ++q) {
            openblas_set_num_threads(threads[q]);
            ts[q] = best_time(3, [&] {
                // A is N by 11 and the transposed form yields A'A. With beta 0 the output is
                // overwritten, so repeated runs do not accumulate.
                cblas_dsyrk(CblasColMajor, CblasLower, CblasTrans, K + 1, static_cast<int>(N), 1.0, cm.data(),
                            static_cast<int>(N), 0.0, c.data(), K + 1);
            });
        }
        print_ratio("processors 1", t1, ts[0], "dsyrk (1 thread)");
        print_ratio("processors 8", t8, ts[1], "dsyrk (8 threads)");
        double worst = 0;
        for (int i = 0; i <= K; ++i)
            for (int j = 0; j <= i; ++j) {
                // The dsyrk result is column-major and filled only for i >= j, while the engine's
                // matrix is read by rows of ms. Entry (3, 1) is c[14] here and element 9,901
                // there.
                const double ref = c[static_cast<size_t>(j) * (K + 1) + i];
                for (const auto *m : {&one, &eight}) {
                    const double got = (*m)[static_cast<size_t>(i * ms + j)];
                    // The divisor is at least 1, so entries smaller than 1 in size are judged by
                    // absolute difference and larger ones by relative difference.
                    worst = std::max(worst, std::fabs(got - ref) / std::max(1.0, std::fabs(ref)));
                }
            }
        std::printf("%-34s %.2e relative (at most 1e-12)\n", "largest difference from dsyrk", worst);
    }
#endif

    // ---- factor blocks of 100, 1,000 and 3,000 levels ----------------------------------------
    double tg[3];
    const char *gvars[3] = {"g100", "g1000", "g3000"};
    for (int q = 0; q < 3; ++q) {
        if (!prepare(std::string("i.") + gvars[q] + " i.h x1-x5", 0, k0, s)) return 1;
        tg[q] = time_xx(0, &one);
    }
    std::printf("\ni.g i.h x1-x5, processors 1\n");
    print_ratio("i.g of 1,000 levels", tg[1], tg[0], "i.g of 100 levels");
    print_ratio("i.g of 3,000 levels", tg[2], tg[0], "i.g of 100 levels");
    for (int q = 0; q < 3; ++q) {
        if (!prepare(std::string("i.") + gvars[q] + " i.h x1-x5", 0, k0, s)) return 1;
        // The count is raised only around the timing and lowered again after it, so prepare runs
        // with one processor in each round.
        set_processors(8);
        tg[q] = time_xx(0, &one);
        set_processors(1);
    }
    std::printf("i.g i.h x1-x5, processors 8\n");
    print_ratio("i.g of 1,000 levels", tg[1], tg[0], "i.g of 100 levels");
    print_ratio("i.g of 3,000 levels", tg[2], tg[0], "i.g of 100 levels");

    // ---- absorb() with 100,000 groups; compensated column sums -----------------------------------
    if (!prepare("x1-x10", 15, k0, s)) return 1;
    // The 15 is the variable number of grp and must match the one given to prepare, because the
    // sample marking and the accumulation options both depend on it.
    const double ta1 = time_xx(15, &one);
    set_processors(8);
    const double ta8 = time_xx(15, &one);
    set_processors(1);
    std::printf("\nabsorb(grp), 100,000 groups, x1-x10\n");
    print_ratio("processors 1", ta1, t1, "dense X'X, processors 1");
    print_ratio("processors 8", ta8, t8, "dense X'X, processors 8");

    if (!prepare("x1-x10", 0, k0, s)) return 1;
    xaccum_opts o = opts_for(0);
    // From here the steps before the column sums are done by hand, so that xaccum_colsums can be
    // timed alone: value getter, column list, plan, then the plan's observations from the marker.
    xacc.value = syn_value;
    fvcol_list *list = syn_column_list(&syntax_global, 0);
    xaccum_plan *plan = list ? xaccum_plan_create(&o, list, 0) : nullptr;
    if (!plan || xaccum_obs_from_marker(&syntax_global, &o, plan)) return 1;
    double tc[2];
    for (int comp = 0; comp < 2; ++comp)
        tc[comp] = best_time(3, [&] {
            // The sums are reset before each repetition so that every run starts from zero. Both
            // variants pay for this equally.
            for (int64_t i = 0; i < plan->m; ++i) plan->dense_sums[i] = 0;
            xaccum_colsums(&syntax_global, &o, list, plan, false, comp != 0);
        });
    std::printf("\ncolumn sums of x1-x10, processors 1\n");
    print_ratio("compensated", tc[1], tc[0], "uncompensated");
    // The plan was created from the list, so it is released first.
    xaccum_plan_free(plan);
    fvcol_list_free(list);
    return 0;
}
