// The parallel row loop of the generalized SEM built-ins: every row is
// processed once whatever number of threads a region obtains, and a Break
// stops the slices and becomes error 1, through the frame and through the
// mean and prediction built-ins.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/kavu/builtins/gsem/gsem_frame.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_builtins.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/kavu/vm/kv_vm.h"

namespace {

struct processors_scope {
    int32_t saved = par_processors();
    ~processors_scope()
    {
        par_set_processors(saved);
        gsem_thread_cap = 0;
    }
};

struct rows_job {
    std::vector<int> hits;
};

int count_rows(void *p, int32_t thread, int64_t first, int64_t end)
{
    auto &j = *static_cast<rows_job *>(p);
    for (int64_t t = first; t < end; ++t) {
        if (gsem_row_break(thread)) return 0;
        j.hits[static_cast<size_t>(t)] += 1;
    }
    return first == 0 ? 0 : 7;  // a status from every slice but the first
}

}  // namespace

TEST(GsemRows, EveryRowOnceWithFewerThreadsThanPlanned)
{
    processors_scope keep;
    const int64_t n = 100000;
    for (int32_t procs : {1, 4, 8})
        for (int32_t cap : {0, 2, 1}) {
            par_set_processors(procs);
            gsem_thread_cap = cap;
            rows_job job{std::vector<int>(n, 0)};
            const int rc = gsem_parallel_rows(n, count_rows, &job);
            for (int64_t t = 0; t < n; ++t) ASSERT_EQ(job.hits[static_cast<size_t>(t)], 1) << procs << " " << cap;
            // Serial: one slice starting at 0; parallel: the later slices report.
            EXPECT_EQ(rc, procs == 1 ? 0 : 7) << procs << " " << cap;
        }
}

TEST(GsemRows, BreakStopsTheSlicesAndGivesError1)
{
    processors_scope keep;
    par_set_processors(8);
    rows_job job{std::vector<int>(50000, 0)};
    kv_vm.error_word = 0;
    interp.break_flag = 1;
    gsem_parallel_rows(50000, count_rows, &job);
    const bool stopped = gsem_break_after();
    interp.break_flag = 0;
    EXPECT_TRUE(stopped);
    EXPECT_EQ(kv_vm.error_word, 1);
    for (int h : job.hits) EXPECT_EQ(h, 0);
    kv_vm.error_word = 0;
    EXPECT_FALSE(gsem_break_after());
    EXPECT_EQ(gsem_parallel_rows(0, count_rows, &job), 0);
}

namespace {

KavuValue *gsem_col(std::initializer_list<double> x)
{
    KavuValue *v = kv_new_matrix(KV_REAL, x.size(), 1);
    double *d = kv_real(v);
    for (double e : x) *d++ = e;
    return v;
}

// Calls a built-in of a family table by name on the arguments pushed in
// order; the stack depth afterwards relative to before the pushes.
int64_t gsem_call(const KavuBuiltinImpl *family, const char *name, std::initializer_list<KavuValue *> args)
{
    KavuValue **base = kv_vm.top;
    for (KavuValue *a : args) kv_push(a);
    const int32_t n = static_cast<int32_t>(args.size());
    for (const KavuBuiltinImpl *b = family; b->name; ++b)
        if (std::string(b->name) == name) b->fn(n, 0);
    const int64_t depth = kv_vm.top - base;
    while (kv_vm.top > base) kv_pop_release();
    return depth;
}

}  // namespace

// The means and the predictions turn a Break into error 1, leave their
// arguments on the stack and the rows not reached as passed; without a
// Break they drop the arguments for their empty result.
TEST(GsemRows, BreakInTheMeansAndPredictionsGivesError1)
{
    processors_scope keep;
    ASSERT_TRUE(kv_stack_init());
    for (int32_t procs : {1, 8}) {
        par_set_processors(procs);
        for (const char *name : {"__gsem_predict_dens", "__gsem_predict_dist", "__gsem_predict_surv", "__gsem_mu"})
            for (int brk : {1, 0}) {
                const bool mu = std::string(name) == "__gsem_mu";
                const bool surv = std::string(name) == "__gsem_predict_surv";
                KavuValue *out = gsem_col({9, 9, 9});
                KavuValue *y = surv ? kv_new_matrix(KV_REAL, 3, 3) : gsem_col({1, 0, 2});
                if (surv)
                    for (int k = 0; k < 9; ++k) kv_real(y)[k] = 1;
                KavuValue *one = gsem_col({1, 1, 1}), *zero = gsem_col({0, 0, 0}), *aux = gsem_col({0});
                for (KavuValue *v : {out, y, one, zero, aux}) ++v->refcount;
                kv_vm.error_word = 0;
                interp.break_flag = brk;
                int64_t depth;
                if (mu) {
                    KavuValue *j = gsem_col({1}), *fl = gsem_col({7});
                    depth = gsem_call(kbi_family_gsem_mu, name, {out, j, j, fl, one, one, aux, aux, aux, zero});
                } else {
                    KavuValue *fl = gsem_col({surv ? 8.0 : 7.0});
                    depth = gsem_call(kbi_family_gsem_predict, name, {fl, one, y, zero, aux, zero, out});
                }
                interp.break_flag = 0;
                EXPECT_EQ(kv_vm.error_word, brk ? 1 : 0) << name << " " << procs;
                EXPECT_EQ(depth, brk ? (mu ? 10 : 7) : 1) << name;
                for (int k = 0; k < 3; ++k) EXPECT_EQ(kv_real(out)[k] == 9, brk == 1) << name << " " << k;
                for (KavuValue *v : {out, y, one, zero, aux}) kv_release(v);
                kv_vm.error_word = 0;
            }
    }
}
