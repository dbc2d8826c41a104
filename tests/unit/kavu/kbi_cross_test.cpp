// Kavu cross products: results that do not depend on the number of
// threads, Break in a parallel accumulation, and kv_cross_into_row, which
// kernels call directly with their own mask.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kernel/expr/math_elem.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/kavu/builtins/cross/kbi_cross.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/kavu/vm/kv_vm.h"
#include "tests/unit/kavu/kv_test_statement.h"

namespace {

KavuValue *real_matrix(int64_t r, int64_t c, const std::vector<double> &x)
{
    KavuValue *v = kv_new_matrix(KV_REAL, static_cast<uint64_t>(r), static_cast<uint64_t>(c));
    std::memcpy(kv_real(v), x.data(), x.size() * sizeof(double));
    return v;
}

// Restores the processors setting at the end of a test.
struct processors_scope {
    int32_t saved = par_processors();
    ~processors_scope() { par_set_processors(saved); }
};

}  // namespace

TEST(KavuCross, ThreadCountsAgree)
{
    processors_scope keep;
    // Narrow (10 columns, observations split) and wide (300 columns,
    // result rows split), each with missing values leaving rows out.
    // Positive data, so that no element is a sum that cancels.
    for (const char *s : {"kcN = runiform(20000, 10)", "kcN[7, 3] = .", "kcN[9000, 1] = .",
                          "kcW = runiform(2000, 300) :- .5", "kcW[5, 200] = .", "kcWz = runiform(2000, 3)",
                          "kcV = runiform(20000, 1) :+ .5", "kcZ = runiform(20000, 2)"})
        ASSERT_EQ(kv_test_run(s).rc, 0) << s;
    // Panels of 100 rows; the one holding row 9000 is missing.
    for (const char *s : {"kcM = J(1, 10, .25)", "kcM1 = J(1, 11, .5)", "kcMw = J(1, 300, .1)",
                          "kcP = ((1::200) :* 100 :- 99, (1::200) :* 100)"})
        ASSERT_EQ(kv_test_run(s).rc, 0) << s;
    const struct {
        const char *call;
        bool wide;
    } products[] = {
        {"cross(kcN, kcN)", false},
        {"quadcross(kcN, kcN)", false},
        {"cross(kcN, 1, kcV, kcN, 1)", false},
        {"quadcross(kcN, 1, kcV, kcN, 1)", false},
        {"cross(kcN, 1, kcV, kcZ, 0)", false},
        {"quadcross(kcN, 0, kcV, kcZ, 1)", false},
        {"crossdev(kcN, 1, kcM1, kcV, kcN, 1, kcM1)", false},
        {"quadcrossdev(kcN, kcM, kcZ, (0, 0))", false},
        {"cross(kcW, kcW)", true},
        {"quadcross(kcW, 1, kcW, 1)", true},
        {"cross(kcW, 1, kcWz, 1)", true},
        {"quadcross(kcW, kcWz)", true},
        {"quadcrossdev(kcW, kcMw, kcW, kcMw)", true},
        {"panelsum(kcN, kcV, kcP)", true},
        {"panelcross(kcN, kcP)", true},
        {"panelmult(kcN, kcZ, kcV, kcP)", true},
    };
    for (const auto &c : products) {
        const std::string p = c.call;
        par_set_processors(1);
        ASSERT_EQ(kv_test_run("kcR1 = " + p).rc, 0) << p;
        par_set_processors(8);
        ASSERT_EQ(kv_test_run("kcR8 = " + p).rc, 0) << p;
        // The wide products (the last four) equal the serial ones bit for
        // bit; the narrow ones differ in the last bits at most: a plain sum
        // of 20,000 terms in 8 pieces by some 1e-14, a compensated one not
        // beyond the last bit.
        const bool quad = p.rfind("quad", 0) == 0;
        const std::string test = c.wide ? "kcR1 == kcR8"
                                 : quad ? "mreldif(kcR1, kcR8) < 1e-15"
                                        : "mreldif(kcR1, kcR8) < 1e-13";
        EXPECT_EQ(kv_test_run(test).shown, "  1\n") << p;
        EXPECT_EQ(kv_test_run("rows(kcR1) > 1 & kcR1[1, 1] != 0").shown, "  1\n") << p;
    }
}

TEST(KavuCross, IntoRowSumsOverTheCallersMask)
{
    kv_vm.error_word = 0;
    const double M = MATH_MISSING;
    KavuValue *one = real_matrix(1, 1, {1});
    KavuValue *Z = real_matrix(4, 2, {1e16, 1, 2, 3, -1e16, 5, M, 7});
    const uint8_t mask[4] = {1, 1, 1, 0};
    KavuValue *out = real_matrix(1, 3, {9, 9, 9});
    kv_cross_into_row(mask, 3, one, nullptr, nullptr, Z, nullptr, out);
    EXPECT_EQ(kv_vm.error_word, 0);
    EXPECT_EQ(kv_real(out)[0], 2);  // compensated: 1e16 + 2 - 1e16
    EXPECT_EQ(kv_real(out)[1], 9);
    EXPECT_EQ(kv_real(out)[2], 3);  // the number of selected rows
    // Shapes of out: one column too few, a column, a matrix; X giving two
    // rows. Out is left as it was.
    const struct {
        int64_t r, c, xc;
        int32_t code;
    } bad[] = {{1, 2, 1, 3200}, {3, 1, 1, 3200}, {2, 3, 1, 3201}, {1, 3, 2, 3200}};
    for (const auto &b : bad) {
        kv_vm.error_word = 0;
        KavuValue *o = real_matrix(b.r, b.c, std::vector<double>(static_cast<size_t>(b.r * b.c), 4));
        KavuValue *X = b.xc == 1 ? one : real_matrix(4, 2, {1, 2, 3, 4, 5, 6, 7, 8});
        kv_cross_into_row(mask, 3, X, nullptr, nullptr, Z, nullptr, o);
        EXPECT_EQ(kv_vm.error_word, b.code) << b.r << "x" << b.c;
        for (int64_t e = 0; e < b.r * b.c; ++e) EXPECT_EQ(kv_real(o)[e], 4);
        if (X != one) kv_free_value(X);
        kv_free_value(o);
    }
    kv_vm.error_word = 0;
    KavuValue *s = kv_new_matrix(KV_STRING, 1, 3);
    kv_cross_into_row(mask, 3, one, nullptr, nullptr, Z, nullptr, s);
    EXPECT_EQ(kv_vm.error_word, 3253);
    kv_vm.error_word = 0;
    kv_free_value(s);
    kv_free_value(out);
    kv_free_value(Z);
    kv_free_value(one);
}

TEST(KavuCross, BreakInAParallelAccumulationLeavesNoResult)
{
    processors_scope keep;
    par_set_processors(8);
    const int64_t n = 200000;
    std::vector<double> z(static_cast<size_t>(n * 2));
    for (size_t i = 0; i < z.size(); ++i) z[i] = static_cast<double>(i % 7);
    KavuValue *one = real_matrix(1, 1, {1});
    KavuValue *Z = real_matrix(n, 2, z);
    std::vector<uint8_t> mask(static_cast<size_t>(n), 1);
    mask[5] = 0;
    KavuValue *out = real_matrix(1, 3, {9, 9, 9});
    kv_vm.error_word = 0;
    interp.break_flag = 1;  // the Break the workers see
    kv_cross_into_row(mask.data(), n - 1, one, nullptr, nullptr, Z, nullptr, out);
    interp.break_flag = 0;
    EXPECT_EQ(kv_vm.error_word, 1);
    EXPECT_EQ(kv_real(out)[0], 9);
    EXPECT_EQ(kv_real(out)[2], 9);
    kv_vm.error_word = 0;
    kv_cross_into_row(mask.data(), n - 1, one, nullptr, nullptr, Z, nullptr, out);
    EXPECT_EQ(kv_vm.error_word, 0);
    EXPECT_EQ(kv_real(out)[2], static_cast<double>(n - 1));
    kv_free_value(out);
    kv_free_value(Z);
    kv_free_value(one);
}

TEST(KavuCross, IntoSquareFormsDeviationsOverTheCallersMask)
{
    kv_vm.error_word = 0;
    KavuValue *X = real_matrix(4, 2, {1, 2, 3, 4, 100, 100, 7, 8});
    KavuValue *xm = real_matrix(1, 2, {1, 2});
    const uint8_t mask[4] = {1, 1, 0, 1};
    KavuValue *out = real_matrix(2, 2, {9, 9, 9, 9});
    kv_cross_into_square(mask, X, xm, out);
    EXPECT_EQ(kv_vm.error_word, 0);
    // Deviations (0, 0), (2, 2), (6, 6).
    const double want[4] = {40, 40, 40, 40};
    for (int e = 0; e < 4; ++e) EXPECT_EQ(kv_real(out)[e], want[e]);
    // Refusals leave out unchanged: a 3 x 3 out, xm of the wrong width, a
    // string out.
    KavuValue *big = real_matrix(3, 3, std::vector<double>(9, 5));
    kv_cross_into_square(mask, X, xm, big);
    EXPECT_EQ(kv_vm.error_word, 3200);
    EXPECT_EQ(kv_real(big)[0], 5);
    kv_vm.error_word = 0;
    KavuValue *xm3 = real_matrix(1, 3, {1, 2, 3});
    kv_cross_into_square(mask, X, xm3, out);
    EXPECT_EQ(kv_vm.error_word, 3200);
    EXPECT_EQ(kv_real(out)[0], 40);
    kv_vm.error_word = 0;
    KavuValue *s = kv_new_matrix(KV_STRING, 2, 2);
    kv_cross_into_square(mask, X, xm, s);
    EXPECT_EQ(kv_vm.error_word, 3253);
    kv_vm.error_word = 0;
    for (KavuValue *v : {X, xm, out, big, xm3, s}) kv_free_value(v);
}
