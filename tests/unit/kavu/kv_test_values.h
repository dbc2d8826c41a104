// Helpers of the Kavu unit tests that read results back: the elements of
// a real global, and a statement that must succeed.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/unit/kavu/kv_test_statement.h"

// The elements of the real global name, row by row; empty when there is
// none or it is not real.
inline std::vector<double> kv_test_global(const char *name)
{
    std::vector<double> e;
    const KavuValue *g = kv_find_global(name);
    if (g && g->eltype == KV_REAL)
        for (int64_t k = 0; k < g->rows * g->cols; ++k) e.push_back(static_cast<const double *>(g->data)[k]);
    return e;
}

// Runs a statement that must succeed.
inline void kv_test_run_ok(const std::string &s)
{
    const kv_outcome o = kv_test_run(s);
    ASSERT_EQ(o.rc, 0) << s << "\n" << o.shown;
}
