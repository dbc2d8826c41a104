// A test fixture for commands run on several threads: an empty dataset
// started and loaded into the mirror, the parallel thresholds saved on set-up
// and restored, with one processor, on tear-down.
#pragma once

#include <gtest/gtest.h>

#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/parallel.h"
#include "tests/unit/data/test_dataset.h"

class ParallelDataset : public ::testing::Test {
protected:
    dsa_store *s = nullptr;
    parallel_thresholds saved;
    void SetUp() override
    {
        s = test_dataset_start(0);
        ASSERT_NE(s, nullptr);
        dsa_mirror_load(s);
        interp.committed_vars = 0;
        saved = par_thresholds;
    }
    void TearDown() override
    {
        par_set_processors(1);
        par_thresholds = saved;
        dataset_clear(1);
        dsa_destroy(s);
    }
};
