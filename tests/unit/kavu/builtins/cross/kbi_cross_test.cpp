// Kavu cross products: results that do not depend on the number of
// threads, Break in a parallel accumulation, and kv_cross_into_row, which
// kernels call directly with their own mask.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "kernel/expr/funcs/math_elem.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/kavu/builtins/cross/kbi_cross.h"
#include "kernel/kavu/builtins/cross/kbi_cross_work.h"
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

namespace {

// The running sum of quadcross() and its compensation, as the kernels form
// them, for the reference below.
void ref_quad_add(double &s, double &c, double p)
{
    auto field = [](double x) {
        uint64_t b;
        std::memcpy(&b, &x, sizeof b);
        return b & 0x7ff0000000000000ULL;
    };
    const double t = s + p;
    c += field(s) < field(p) ? (p - t) + s : (s - t) + p;
    s = t;
}

// X'WZ row by row in the rows' order: each term of the rows without a
// missing value added as it comes, a zero factor's terms left out.
std::vector<double> ref_cross(const std::vector<double> &x, int64_t kx, bool fx, const std::vector<double> &w,
                              const std::vector<double> &z, int64_t kz, bool fz, int64_t n, bool sym, bool quad)
{
    const int64_t rx = kx + fx, cz = kz + fz;
    std::vector<double> s(static_cast<size_t>(rx * cz)), c(s.size());
    std::vector<double> a(static_cast<size_t>(rx)), b(static_cast<size_t>(cz));
    for (int64_t i = 0; i < n; ++i) {
        bool miss = !(w[static_cast<size_t>(i)] < MATH_MISSING);
        for (int64_t j = 0; j < kx; ++j) miss = miss || !(x[static_cast<size_t>(i * kx + j)] < MATH_MISSING);
        for (int64_t m = 0; m < kz; ++m) miss = miss || !(z[static_cast<size_t>(i * kz + m)] < MATH_MISSING);
        if (miss) continue;
        for (int64_t j = 0; j < kx; ++j) a[static_cast<size_t>(j)] = x[static_cast<size_t>(i * kx + j)];
        for (int64_t m = 0; m < kz; ++m) b[static_cast<size_t>(m)] = z[static_cast<size_t>(i * kz + m)];
        if (fx) a[static_cast<size_t>(kx)] = 1;
        if (fz) b[static_cast<size_t>(kz)] = 1;
        const double om = w[static_cast<size_t>(i)];
        for (int64_t j = 0; j < rx; ++j) {
            const double t = sym ? a[static_cast<size_t>(j)] * om : om * a[static_cast<size_t>(j)];
            if ((sym ? a[static_cast<size_t>(j)] : t) == 0) continue;
            for (int64_t m = 0; m < (sym ? j + 1 : cz); ++m) {
                const size_t e = static_cast<size_t>(j * cz + m);
                const double p = t * (sym ? a[static_cast<size_t>(m)] : b[static_cast<size_t>(m)]);
                if (quad)
                    ref_quad_add(s[e], c[e], p);
                else
                    s[e] += p;
            }
        }
    }
    for (size_t e = 0; e < s.size(); ++e) s[e] += c[e];
    if (sym)
        for (int64_t j = 0; j < rx; ++j)
            for (int64_t m = 0; m < j; ++m) s[static_cast<size_t>(m * cz + j)] = s[static_cast<size_t>(j * cz + m)];
    return s;
}

KavuValue *named_matrix(const char *name, int64_t r, int64_t c, const std::vector<double> &x)
{
    KavuValue *v = kv_new_named(name, KV_REAL, static_cast<uint64_t>(r), static_cast<uint64_t>(c));
    if (v) std::memcpy(kv_real(v), x.data(), x.size() * sizeof(double));
    return v;
}

void blocks_against_rows(int route);

}  // namespace

TEST(KavuCross, BlocksAddEachTermInTheRowsOrder)
{
    // Every width from 1 to 19 columns (each tile width and a lone last
    // result row), 2,500 rows (blocks of several sizes and a short last
    // one), rows with missing values, zeros and mixed signs and
    // magnitudes: the products equal the row-by-row sums bit for bit.
    processors_scope keep;
    par_set_processors(1);
    // Every tile route the processor has: pairs, 4-element vectors and
    // 8-element ones.
    const int lanes = kbi_cross_vector_lanes;
    for (const int route : {2, 4, 8}) {
        if (route > lanes) continue;
        kbi_cross_vector_lanes = route;
        blocks_against_rows(route);
    }
    kbi_cross_vector_lanes = lanes;
}

namespace {

void blocks_against_rows(int route)
{
    const int64_t n = 2500;
    uint64_t state = 88172645463325252ULL;
    auto next = [&] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return static_cast<double>(state >> 11) / 9007199254740992.0;
    };
    for (int64_t k = 1; k <= 19; ++k) {
        std::vector<double> x(static_cast<size_t>(n * k)), z(static_cast<size_t>(n * 3)), w(static_cast<size_t>(n));
        for (double &v : x) {
            const double u = next();
            v = u < 0.1 ? 0.0 : (u - 0.5) * (u < 0.5 ? 1e6 : 1e-3);
        }
        for (double &v : z) v = next() - 0.25;
        for (double &v : w) v = next() * 3;
        x[static_cast<size_t>(7 * k)] = MATH_MISSING;
        x[static_cast<size_t>(1999 * k + k - 1)] = MATH_MISSING;
        z[3 * 40 + 1] = MATH_MISSING;
        w[100] = MATH_MISSING;
        const std::vector<double> ones(static_cast<size_t>(n), 1.0);
        // New names for each width: a name made again would not replace
        // the value already holding it.
        const std::string id = std::to_string(k) + "r" + std::to_string(route);
        const std::string X = "kcbX" + id, Z = "kcbZ" + id, W = "kcbW" + id;
        ASSERT_TRUE(named_matrix(X.c_str(), n, k, x));
        ASSERT_TRUE(named_matrix(Z.c_str(), n, 3, z));
        ASSERT_TRUE(named_matrix(W.c_str(), n, 1, w));
        const struct {
            const char *call;
            bool sym, quad, fx, fz, weighted, with_z;
        } cases[] = {
            {"cross(kcbX, kcbX)", true, false, false, false, false, false},
            {"quadcross(kcbX, kcbX)", true, true, false, false, false, false},
            {"cross(kcbX, 1, kcbW, kcbX, 1)", true, false, true, true, true, false},
            {"quadcross(kcbX, 1, kcbW, kcbX, 1)", true, true, true, true, true, false},
            {"cross(kcbX, 1, kcbW, kcbZ, 0)", false, false, true, false, true, true},
            {"quadcross(kcbX, 0, kcbW, kcbZ, 1)", false, true, false, true, true, true},
            {"cross(kcbZ, kcbX)", false, false, false, false, false, true},
        };
        for (const auto &c : cases) {
            std::string call = c.call;
            for (const auto &[from, to] : {std::pair{"kcbX", X}, std::pair{"kcbZ", Z}, std::pair{"kcbW", W}})
                for (size_t at = 0; (at = call.find(from, at)) != std::string::npos; at += to.size())
                    call.replace(at, 4, to);
            ASSERT_EQ(kv_test_run("kcbR = " + call).rc, 0) << call;
            const KavuValue *R = kv_find_global("kcbR");
            ASSERT_TRUE(R);
            std::vector<double> ref;
            if (std::string(c.call) == "cross(kcbZ, kcbX)")
                ref = ref_cross(z, 3, false, ones, x, k, false, n, false, false);
            else
                ref = ref_cross(x, k, c.fx, c.weighted ? w : ones, c.with_z ? z : x, c.with_z ? 3 : k, c.fz, n, c.sym,
                                c.quad);
            ASSERT_EQ(static_cast<size_t>(R->rows * R->cols), ref.size()) << c.call << " k " << k;
            const double *r = static_cast<const double *>(R->data);
            for (size_t e = 0; e < ref.size(); ++e)
                ASSERT_EQ(std::memcmp(&r[e], &ref[e], sizeof(double)), 0)
                    << c.call << " k " << k << " route " << route << " element " << e << ": " << r[e] << " vs "
                    << ref[e];
        }
    }
}

}  // namespace

TEST(KavuCross, ZeroFactorsMeetInfiniteValuesAsRowByRow)
{
    // -infinity is not a missing value: a zero factor's terms are left out
    // (no NaN from 0 times infinity), in a block among ordinary rows too.
    processors_scope keep;
    par_set_processors(1);
    const int64_t n = 600;
    std::vector<double> x(static_cast<size_t>(n * 2)), z(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i) {
        x[static_cast<size_t>(2 * i)] = static_cast<double>(i % 5);
        x[static_cast<size_t>(2 * i + 1)] = 1;
        z[static_cast<size_t>(i)] = 0.5;
    }
    x[2 * 300] = 0;
    z[300] = -HUGE_VAL;
    x[2 * 400 + 1] = -HUGE_VAL;
    x[2 * 400] = 0;
    ASSERT_TRUE(named_matrix("kczX", n, 2, x));
    ASSERT_TRUE(named_matrix("kczZ", n, 1, z));
    const std::vector<double> ones(static_cast<size_t>(n), 1.0);
    for (const char *call : {"cross(kczX, kczZ)", "quadcross(kczX, kczZ)", "cross(kczX, kczX)"}) {
        ASSERT_EQ(kv_test_run(std::string("kczR = ") + call).rc, 0) << call;
        const KavuValue *R = kv_find_global("kczR");
        ASSERT_TRUE(R);
        const bool sym = std::string(call) == "cross(kczX, kczX)";
        const std::vector<double> ref =
            ref_cross(x, 2, false, ones, sym ? x : z, sym ? 2 : 1, false, n, sym, call[0] == 'q');
        const double *r = static_cast<const double *>(R->data);
        ASSERT_EQ(static_cast<size_t>(R->rows * R->cols), ref.size());
        for (size_t e = 0; e < ref.size(); ++e)
            EXPECT_EQ(std::memcmp(&r[e], &ref[e], sizeof(double)), 0) << call << " element " << e << ": " << r[e]
                                                                       << " vs " << ref[e];
    }
}
