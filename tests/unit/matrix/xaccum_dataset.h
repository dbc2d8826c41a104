// The dataset and settings of the cross-product tests: an empty dataset
// started and mirrored, the parallel thresholds, vxvarpar and matsize (set
// to the fixture's) saved and restored, one processor, and helpers to add
// variables and observations and to put and read cells.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/estimation/results/esample.h"
#include "kernel/estimation/results/stored_results.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_startup.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/interp/settings/settings_parallel.h"
#include "tests/unit/data/test_dataset.h"

// Variables and observations are numbered from 1 here, while the store's type array is indexed
// from 0. Each change to the store's shape is followed by a mirror reload, since code that reads
// sizes from the mirror would otherwise see the old ones.
class XaccumDataset : public ::testing::Test {
public:
    explicit XaccumDataset(int32_t matsize) : test_matsize(matsize) {}

    dsa_store *s = nullptr;
    // Variable count after the latest add(); a derived fixture can drop every variable past it as
    // a temporary.
    uint32_t K0 = 0;
    parallel_thresholds saved_thresholds;
    int32_t saved_vxvarpar = 0, saved_matsize = 0;
    const int32_t test_matsize;

    void SetUp() override
    {
        s = test_dataset_start(0);
        ASSERT_NE(s, nullptr);
        dsa_mirror_load(s);
        interp.committed_vars = 0;
        saved_thresholds = par_thresholds;
        saved_vxvarpar = setv.vxvarpar;
        // Must be read before the next line overwrites it, or TearDown would restore the test's
        // own value.
        saved_matsize = ksettings.matsize;
        ksettings.matsize = test_matsize;
        par_set_processors(1);
        touse = touse_state{};
        ret_clear();
    }
    void TearDown() override
    {
        // A test may have raised the processor count, so it goes back to one here as well as in
        // SetUp.
        par_set_processors(1);
        par_thresholds = saved_thresholds;
        setv.vxvarpar = saved_vxvarpar;
        ksettings.matsize = saved_matsize;
        interp.break_flag = 0;
        dataset_clear(1);
        dsa_destroy(s);
    }
    // Returns the new variable's number, which is the new count: the third variable added gives 3,
    // and its type sits at typ[2]. The check is EXPECT because ASSERT cannot be used in a function
    // that returns a value.
    int add(storage_type t, const char *name)
    {
        EXPECT_EQ(dsa_add_var(s, t, name, "%9.0g"), 0);
        dsa_mirror_load(s);
        K0 = s->K;
        return static_cast<int>(s->K);
    }
    void obs(int64_t n)
    {
        ASSERT_EQ(dsa_add_obs(s, n, 1), 0);
        dsa_mirror_load(s);
    }
    void put(int v, int64_t i, double x) { dsa_put_number(s, v, static_cast<uint64_t>(i), s->typ[v - 1], x); }
    double get(int v, int64_t i) const
    {
        return dsa_cell_number(s->typ[v - 1], dsa_cell_at(s, v, static_cast<uint64_t>(i)));
    }
};
