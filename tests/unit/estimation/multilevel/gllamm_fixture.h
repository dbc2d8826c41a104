// The fixture of the multilevel kernel tests: a dataset built variable by
// variable from value lists, cells read back by name, the processors
// setting and the parallel minimum changed for a test and restored after
// it, and the macros and matrices the kernels read dropped on tear-down.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kernel/estimation/multilevel/gllamm.h"
#include "kernel/estimation/multilevel/gllamm_internal.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/data/store/varname.h"
#include "tests/unit/estimation/parallel_dataset_fixture.h"

#if KORVA_PARALLEL
#include <omp.h>
#endif

constexpr double MISS = 0x1p1023;

class Gllamm : public ParallelDataset {
protected:
    int64_t n_obs = 0;
    void TearDown() override
    {
        procs(1);
        test_run_line("macro drop HG_*");
        test_run_line("matrix drop _all");
        test_run_line("scalar drop _all");
        ParallelDataset::TearDown();
    }
    // The processors setting and the OpenMP thread count together; the
    // smallest parallel minimum, so that small data run on several threads.
    void procs(int n)
    {
        par_set_processors(n);
#if KORVA_PARALLEL
        omp_set_num_threads(n);
#endif
        par_thresholds.MIN_GLLAMM = 1;
    }
    void run(const std::string &l) { ASSERT_EQ(test_run_line(l), 0) << l; }
    int rc(const std::string &l, std::string *out = nullptr) { return test_run_line(l, out); }
    int var(const std::string &name) { return varname_find_exact(name.c_str()); }
    // A new variable of the type holding the values (the dataset takes as
    // many observations as the first list has).
    void make(const std::string &name, const std::vector<double> &v, const std::string &type = "double")
    {
        if (n_obs == 0) {
            n_obs = static_cast<int64_t>(v.size());
            run("set obs " + std::to_string(n_obs));
        }
        ASSERT_EQ(static_cast<int64_t>(v.size()), n_obs) << name;
        run("generate " + type + " " + name + " = .");
        const int k = var(name);
        for (int64_t o = 1; o <= n_obs; ++o) gll_set(k, o, v[static_cast<size_t>(o - 1)]);
    }
    void fill(const std::string &name, const std::vector<double> &v)
    {
        const int k = var(name);
        for (int64_t o = 1; o <= n_obs; ++o) gll_set(k, o, v[static_cast<size_t>(o - 1)]);
    }
    double at(const std::string &name, int64_t o) { return gll_val(var(name), o); }
    std::vector<double> column(const std::string &name)
    {
        std::vector<double> v;
        for (int64_t o = 1; o <= n_obs; ++o) v.push_back(at(name, o));
        return v;
    }
};

// Equal within rel (relative) or both missing.
inline ::testing::AssertionResult near_or_missing(double got, double want, double rel = 1e-13)
{
    if (want >= MISS) {
        if (got >= MISS) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "got " << got << ", want missing";
    }
    if (got == want || std::fabs(got - want) <= rel * std::fabs(want) + 1e-300) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << got << ", want " << want;
}
