// Helpers of the prediction tests: results posted from hand-built
// coefficients (through ereturn post, so that the stripe, "_b" and "VCE"
// are those of posted results), optionally turned into the results of a
// multinomial fit, and the values of a variable.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/est_state.h"
#include "kernel/data/store/varname.h"
#include "kernel/matrix/store/mat_store.h"
#include "tests/unit/data/test_dataset.h"

// A row-major rows x cols array as the matrix `name` of the given class.
inline void predict_test_store(int cls, const char *name, const double *v, int rows, int cols)
{
    matst.matrix_class = cls;
    ASSERT_NE(mat_store(name, MAT_FULL, v, cols, 0, rows - 1, 0, cols - 1), nullptr) << name;
}

// ereturn post of b (1 x k) with the column names, and V (k x k) when given.
inline void predict_test_post(const std::string &names, const double *b, int k, const double *V)
{
    predict_test_store(MAT_CLASS_GLOBAL, "b", b, 1, k);
    ASSERT_EQ(test_run_line("matrix colnames b = " + names), 0);
    if (V) {
        predict_test_store(MAT_CLASS_GLOBAL, "V", V, k, k);
        ASSERT_EQ(test_run_line("matrix rownames V = " + names), 0);
        ASSERT_EQ(test_run_line("matrix colnames V = " + names), 0);
        ASSERT_EQ(test_run_line("ereturn post b V, clear"), 0);
    } else {
        ASSERT_EQ(test_run_line("ereturn post b, clear"), 0);
    }
}

// The posted results become those of a multinomial fit with three
// outcomes: "_b" one row per outcome with coefficients (outcomes 2 and 3),
// the outcome values in "_bv" with the base outcome 1 last, and estimation
// kind 10.
inline void predict_test_post_mlogit(const std::string &names, const double *b, int rows, int cols,
                                     const double *V)
{
    predict_test_post(names, b, rows * cols, V);
    predict_test_store(MAT_CLASS_EST, "_b", b, rows, cols);
    const double bv[3] = {2, 3, 1};
    predict_test_store(MAT_CLASS_EST, "_bv", bv, 1, 3);
    est.est_state = 10;
}

// Observations 1..n of a variable (empty when it does not exist).
inline std::vector<double> predict_test_values(const char *name, int64_t n)
{
    const int v = varname_find_exact(name);
    std::vector<double> out;
    if (v <= 0) return out;
    for (int64_t i = 1; i <= n; ++i) out.push_back(dsa_get_double(dsa_sys.cur, v, static_cast<uint64_t>(i)));
    return out;
}
