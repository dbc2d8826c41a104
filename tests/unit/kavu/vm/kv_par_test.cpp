// The parallel plan of the elementwise operators: which operands open a
// region, the pieces it hands out, and the operators' bits at 1 and at 8
// processors around the plan's limits and in every conformability pattern.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "kernel/expr/funcs/math_elem.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/kavu/vm/kv_par.h"
#include "kernel/kavu/vm/kv_value.h"
#include "kernel/kavu/vm/kv_vm.h"
#include "tests/unit/kavu/kv_test_statement.h"

namespace {

// Collects the ranges handed to body, which may arrive from several threads at once and in no
// fixed order, so appends take the lock and the reader sorts before checking.
struct pieces_seen {
    std::mutex m;
    std::vector<std::pair<int64_t, int64_t>> ranges;
    // The untyped data pointer carries the collector back in, so it must point to a live
    // pieces_seen for as long as pieces run.
    static void body(int64_t lo, int64_t hi, int32_t, void *data)
    {
        auto *s = static_cast<pieces_seen *>(data);
        std::lock_guard<std::mutex> g(s->m);
        s->ranges.emplace_back(lo, hi);
    }
};

// Saves the processor setting before a test changes it and puts it back afterwards, so the
// settings of 1, 3 or 8 used here don't leak into later tests.
class KvPar : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kv_stack_init());
        procs_ = par_processors();
    }
    void TearDown() override
    {
        par_set_processors(procs_);
        // A test that stops at a failed ASSERT leaves its operands behind, and kvp_z is not
        // released in the test bodies, so all three names are looked up here and the absent ones
        // skipped.
        for (const char *n : {"kvp_a", "kvp_b", "kvp_z"})
            if (KavuValue *g = kv_find_global(n)) kv_release(g);
    }
    // Stays 1 if the stack setup assertion fails, since SetUp then returns before the saving line
    // while TearDown still runs and uses this value.
    int32_t procs_ = 1;
};

TEST_F(KvPar, SmallOperandsStayOnTheCallingThreadAndLargeOnesArePieced)
{
    // The limit sits at two minimum pieces: 2 * KV_PAR_PIECE_MIN - 1 elements must come as one
    // call, one element more must be split. With one processor even 10000000 elements stay whole.
    const struct {
        int32_t processors;
        int64_t n;
        bool one_call;
    } cases[] = {
        {1, 10000000, true},  {8, 1, true},          {8, 1000, true},        {8, 10000, true},
        {8, 2 * KV_PAR_PIECE_MIN - 1, true},         {8, 2 * KV_PAR_PIECE_MIN, false},
        {8, 100003, false},   {8, 10000000, false},  {3, 1000001, false},
    };
    for (const auto &c : cases) {
        par_set_processors(c.processors);
        pieces_seen seen;
        // The ranges are read below without the lock, which relies on this call returning only
        // after its last piece has finished.
        kv_par_elements(c.n, par_thresholds.MIN_KAVUOP, &pieces_seen::body, &seen);
        std::sort(seen.ranges.begin(), seen.ranges.end());
        ASSERT_FALSE(seen.ranges.empty()) << c.n;
        if (c.one_call) {
            ASSERT_EQ(seen.ranges.size(), 1u) << c.processors << " " << c.n;
            EXPECT_EQ(seen.ranges[0], std::make_pair(int64_t{0}, c.n));
            continue;
        }
        // Every element exactly once, in pieces of at least the minimum
        // (the last may be shorter), at most the pieces the threads take.
        EXPECT_GT(seen.ranges.size(), 1u) << c.n;
        EXPECT_LE(static_cast<int64_t>(seen.ranges.size()), c.processors * KV_PAR_PIECES_PER_THREAD) << c.n;
        // The end of the previous range, which the next must start at. Ranges (0, 5) and (5, 9)
        // move it 0, 5, 9; a gap or an overlap breaks the equality, and the check after the loop
        // catches a missing tail.
        int64_t at = 0;
        for (size_t k = 0; k < seen.ranges.size(); ++k) {
            EXPECT_EQ(seen.ranges[k].first, at) << c.n;
            EXPECT_LT(seen.ranges[k].first, seen.ranges[k].second) << c.n;
            if (k + 1 < seen.ranges.size()) {
                EXPECT_GE(seen.ranges[k].second - seen.ranges[k].first, KV_PAR_PIECE_MIN) << c.n;
            }
            at = seen.ranges[k].second;
        }
        EXPECT_EQ(at, c.n);
    }
}

// Operands around the limits of the plan and in each conformability
// pattern (a row or column against a matrix, either side, and scalars):
// the same bits at 1 and 8 processors, and the serial loop's values.
TEST_F(KvPar, OperatorsGiveTheSameBitsAtOneAndEightProcessors)
{
    // The first two shapes lie just below and just above the splitting limit; the 997 x 211 ones
    // have 210367 elements in the result, with one side repeated along a row, a column or both.
    const struct {
        int64_t ar, ac, br, bc;
    } shapes[] = {
        {1, 2 * KV_PAR_PIECE_MIN - 1, 1, 2 * KV_PAR_PIECE_MIN - 1},
        {1, 2 * KV_PAR_PIECE_MIN + 1, 1, 2 * KV_PAR_PIECE_MIN + 1},
        {100003, 1, 100003, 1},
        {997, 211, 1, 211},
        {997, 211, 997, 1},
        {1, 211, 997, 211},
        {997, 1, 997, 211},
        {997, 211, 1, 1},
        {1, 1, 997, 211},
    };
    const char *ops[] = {":+", ":-", ":*", ":/", ":^", ":<", ":==", ":&", ":|"};
    for (const auto &sh : shapes) {
        KavuValue *a = kv_new_named("kvp_a", KV_REAL, static_cast<uint64_t>(sh.ar), static_cast<uint64_t>(sh.ac));
        KavuValue *b = kv_new_named("kvp_b", KV_REAL, static_cast<uint64_t>(sh.br), static_cast<uint64_t>(sh.bc));
        const int64_t na = sh.ar * sh.ac, nb = sh.br * sh.bc;
        // Values of a run from -60 to 83.56 with missings mixed in; those of b fall from 1.5 to
        // -9.06 with exact zeros, so :/ meets zero divisors and :^ meets negative bases with
        // fractional exponents.
        for (int64_t k = 0; k < na; ++k) kv_real(a)[k] = k % 101 == 7 ? MATH_MISSING : (k % 389) * 0.37 - 60;
        for (int64_t k = 0; k < nb; ++k) kv_real(b)[k] = k % 53 == 3 ? 0 : 1.5 - (k % 97) * 0.11;
        // A scalar a would otherwise be -60, a negative base for all the fractional powers.
        if (na == 1) kv_real(a)[0] = 2.5;
        for (const char *op : ops) {
            // Held as integers so that equality means equal bits: as doubles, -0.0 would equal 0.0
            // and a NaN would differ from itself. Index 0 is the run at 1 processor, index 1 the
            // run at 8.
            std::vector<uint64_t> bits[2];
            for (int p : {1, 8}) {
                par_set_processors(p);
                ASSERT_EQ(kv_test_run(std::string("kvp_z = kvp_a ") + op + " kvp_b").rc, 0) << op;
                KavuValue *z = kv_find_global("kvp_z");
                ASSERT_NE(z, nullptr);
                std::vector<uint64_t> &v = bits[p == 8];
                v.resize(static_cast<size_t>(z->rows * z->cols));
                // Copied out because the next run assigns kvp_z again.
                std::memcpy(v.data(), z->data, v.size() * 8);
            }
            EXPECT_EQ(bits[0], bits[1]) << op << " " << sh.ar << " x " << sh.ac << " and " << sh.br << " x " << sh.bc;
        }
        // :+ against a loop over the elements by the same rules.
        par_set_processors(8);
        // Run again because kvp_z still holds the result of the last operator in the list.
        ASSERT_EQ(kv_test_run("kvp_z = kvp_a :+ kvp_b").rc, 0);
        KavuValue *z = kv_find_global("kvp_z");
        const int64_t r = std::max(sh.ar, sh.br), c = std::max(sh.ac, sh.bc);
        ASSERT_EQ(z->rows, r);
        ASSERT_EQ(z->cols, c);
        const auto at = [](KavuValue *v, int64_t i, int64_t j) {
            // A dimension of length 1 keeps index 0, which repeats it. For i = 5, j = 7 a 1 x 211
            // operand reads element 7, a 997 x 1 operand element 5, and a scalar element 0.
            return kv_real(v)[(v->rows == 1 ? 0 : i) * v->cols + (v->cols == 1 ? 0 : j)];
        };
        for (int64_t i = 0; i < r; ++i)
            for (int64_t j = 0; j < c; ++j) {
                const double x = at(a, i, j), y = at(b, i, j);
                // No test for overflow is needed, as the non-missing operands here are small.
                const double want = x >= MATH_MISSING || y >= MATH_MISSING ? MATH_MISSING : x + y;
                ASSERT_EQ(kv_real(z)[i * c + j], want) << i << "," << j;
            }
        kv_release(kv_find_global("kvp_a"));
        kv_release(kv_find_global("kvp_b"));
    }
}

// +, - and * of equal shapes and against a scalar on either side, four
// elements at a time and in the tail: each element as the rule gives it
// ("." for a missing operand or a result that is not finite, else the one
// operation), bit for bit, over overflowing, missing, signed-zero and
// subnormal operands, for every length up to 11.
TEST_F(KvPar, SumsDifferencesAndProductsFollowTheElementRule)
{
    const double big = 1.7976931348623157e308, extended = MATH_MISSING * 1.0000000001;
    // At shift 0, element 4 pairs -big with -big: the sum and the product overflow and must give
    // missing, while the difference is an ordinary 0.
    const double values[] = {1.5, -0.0, 0.0, big, -big, MATH_MISSING, extended, 4.9e-324, -3e-310, 1e200,
                             -1e200, 7.25, 1e-200};
    const int nv = static_cast<int>(sizeof values / sizeof values[0]);
    const struct {
        const char *op;
        double (*f)(double, double);
    } ops[] = {{":+", [](double a, double b) { return a + b; }},
               {":-", [](double a, double b) { return a - b; }},
               {":*", [](double a, double b) { return a * b; }},
               {"+", [](double a, double b) { return a + b; }}};
    // Operands are tested before the operation because a missing value is a number to the
    // hardware: missing times 0 or missing minus itself would give a plain 0. An extended missing
    // operand also comes out as MATH_MISSING itself.
    const auto rule = [](double (*f)(double, double), double a, double b) {
        if (a >= MATH_MISSING || b >= MATH_MISSING) return MATH_MISSING;
        const double x = f(a, b);
        return std::isfinite(x) ? x : MATH_MISSING;
    };
    const auto bits = [](double x) {
        uint64_t u;
        std::memcpy(&u, &x, 8);
        return u;
    };
    par_set_processors(1);
    for (int n = 1; n <= 11; ++n)
        for (int shift = 0; shift < nv; shift += 3) {
            KavuValue *a = kv_new_named("kvp_a", KV_REAL, 1, static_cast<uint64_t>(n));
            KavuValue *b = kv_new_named("kvp_b", KV_REAL, 1, static_cast<uint64_t>(n));
            for (int k = 0; k < n; ++k) {
                kv_real(a)[k] = values[(k + shift) % nv];
                // Stepping by 3 here and by 1 in a changes the pairing from element to element;
                // shift then moves both starting points, so short lengths also meet different
                // values.
                kv_real(b)[k] = values[(3 * k + 5 + shift) % nv];
            }
            for (const auto &o : ops)
                for (const char *form : {"kvp_a OP kvp_b", "kvp_a OP kvp_b[1]", "kvp_a[2 - (cols(kvp_a) == 1)] OP kvp_b"}) {
                    std::string e = form;
                    e.replace(e.find("OP"), 2, o.op);
                    // A bracket marks a form with a single element on one side; plain + is run
                    // here on equal shapes alone.
                    if (std::string(o.op) == "+" && e.find('[') != std::string::npos) continue;
                    ASSERT_EQ(kv_test_run("kvp_z = " + e).rc, 0) << e;
                    KavuValue *z = kv_find_global("kvp_z");
                    ASSERT_EQ(z->cols, n) << e;
                    const bool right_one = e.find("kvp_b[") != std::string::npos, left_one = e.find("kvp_a[") != std::string::npos;
                    // Mirrors the subscript in the third form, which counts from 1: kvp_a[2] is
                    // offset 1, and with one column it becomes kvp_a[1], offset 0.
                    const double l0 = kv_real(a)[n == 1 ? 0 : 1];
                    for (int k = 0; k < n; ++k) {
                        const double x = left_one ? l0 : kv_real(a)[k], y = right_one ? kv_real(b)[0] : kv_real(b)[k];
                        EXPECT_EQ(bits(kv_real(z)[k]), bits(rule(o.f, x, y)))
                            << e << " n " << n << " shift " << shift << " element " << k << ": " << x << " and " << y;
                    }
                }
            // Both operands are made anew for the next shift or length; kvp_z stays until
            // TearDown.
            kv_release(kv_find_global("kvp_a"));
            kv_release(kv_find_global("kvp_b"));
        }
}

}  // namespace
