// A test fixture for estimation commands run line by line: an empty
// dataset started and loaded into the mirror outside any by-group, and on
// tear-down the e() results cleared and the dataset dropped.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/data/store/varname.h"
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

// The same, with readers of what a hand-made fit leaves: a variable's
// number, a cell's value, and e() scalars (-12345 when absent) and macros
// ("<none>").
class EstFitDataset : public EstDataset {
protected:
    static int var(const char *name) { return varname_find_checked(name, false); }
    static double value(int v, int64_t obs)
    {
        const dsa_store *d = dsa_sys.cur;
        return dsa_cell_number(d->typ[v - 1], dsa_cell_at(d, v, (uint64_t)obs));
    }
    static double scalar(const char *name)
    {
        return eret_lookup(name) == RESULT_NUMERIC ? result_found_value() : -12345.0;
    }
    static std::string macro(const char *name)
    {
        if (eret_lookup(name) != RESULT_STRING) return "<none>";
        char b[256];
        result_found_text(b, sizeof b);
        return b;
    }
};
