// A test fixture for estimation commands run line by line: an empty
// dataset started and loaded into the mirror outside any by-group, and on
// tear-down the e() results cleared and the dataset dropped.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/interp/core/interp_state.h"
#include "tests/unit/data/test_dataset.h"

class EstDataset : public ::testing::Test {
protected:
    dsa_store *s = nullptr;
    void SetUp() override
    {
        s = test_dataset_start(0);
        ASSERT_NE(s, nullptr);
        dsa_mirror_load(s);
        interp.committed_vars = 0;
        interp.by_phase = 0;
    }
    void TearDown() override
    {
        eret_clear(0);
        dataset_clear(1);
        dsa_destroy(s);
    }
    void run(const std::string &l) { ASSERT_EQ(test_run_line(l), 0) << l; }
};
