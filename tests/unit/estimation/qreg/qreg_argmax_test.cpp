// The pivot search of _qreg's line search: a range with no element above
// the bound answers -1, ties go to the first position, the per-thread
// answers merge in thread order (equal maxima in two ranges give the lower
// range's position; a thread whose range starts past the end contributes
// -1), and the threaded search finds the serial scan's position.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "kernel/estimation/qreg/qreg.h"
#include "kernel/interp/core/parallel.h"

namespace {

class QregArgmax : public ::testing::Test {
protected:
    parallel_thresholds saved;
    void SetUp() override { saved = par_thresholds; }
    void TearDown() override
    {
        par_set_processors(1);
        par_thresholds = saved;
    }
};

TEST_F(QregArgmax, SliceOfOneRange)
{
    // Position 0 is not used: the ratios are 1-based.
    const std::vector<double> a = {99, 1, 5, 3, 5, 2, -4};
    struct {
        int64_t from, to;
        double x;
        int64_t want;
    } cases[] = {
        {1, 6, 0, 2},      // the maximum 5 at 2 and 4: the first
        {3, 6, 0, 4},
        {1, 6, 5, -1},     // no element above the bound (5 is not above 5)
        {1, 6, 4.5, 2},
        {6, 6, -5, 6},
        {6, 6, -4, -1},
        {7, 6, -100, -1},  // a range that starts past its end
        {1, 0, -100, -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(qreg_argmax_slice(a.data(), c.from, c.to, c.x), c.want) << c.from << ".." << c.to << " > " << c.x;
}

TEST_F(QregArgmax, MergeInThreadOrder)
{
    const std::vector<double> a = {0, 7, 3, 7, 9, 1, 9};
    struct {
        std::vector<int64_t> slots;
        int64_t want;
    } cases[] = {
        {{-1, -1, -1}, -1},   // nothing above the bound anywhere
        {{1, 3}, 1},          // equal maxima in two ranges: the lower range's
        {{3, 1}, 3},          // the thread order decides, not the position
        {{-1, 3, 1}, 3},
        {{2, 4, 6}, 4},       // 9 at 4 and 6: the earlier thread's
        {{2, -1, 4}, 4},      // strictly larger later
        {{4, -1, -1}, 4},     // the last threads' ranges start past the end
        {{}, -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(qreg_argmax_merge(a.data(), c.slots.data(), static_cast<int32_t>(c.slots.size())), c.want);
}

// Values with many ties, maxima in several ranges, and a bound above all.
std::vector<double> ratios(int64_t n, uint32_t seed)
{
    std::vector<double> a(static_cast<size_t>(n) + 1, 0.0);
    uint32_t s = seed;
    for (int64_t j = 1; j <= n; ++j) {
        s = s * 1664525u + 1013904223u;
        a[static_cast<size_t>(j)] = static_cast<double>((s >> 16) % 50) / 4.0;
    }
    return a;
}

TEST_F(QregArgmax, ThreadsFindTheSerialPosition)
{
    par_thresholds.MIN_QUANT1b = 2;
    for (int64_t n : {1, 7, 40, 203, 1000}) {
        for (uint32_t seed : {1u, 2u, 3u}) {
            const std::vector<double> a = ratios(n, seed);
            for (double x : {-1.0, 5.0, 12.0, 12.25, 100.0}) {
                par_set_processors(1);
                const int64_t serial = qreg_argmax(a.data(), n, x);
                EXPECT_EQ(serial, qreg_argmax_slice(a.data(), 1, n, x));
                for (int procs : {2, 3, 4, 8}) {
                    par_set_processors(procs);
                    EXPECT_EQ(qreg_argmax(a.data(), n, x), serial) << "n " << n << " x " << x << " procs " << procs;
                }
            }
        }
    }
    // The threaded form is really taken for the large sets.
    par_set_processors(4);
    int64_t chunk = 0;
    bool parallel = false;
    par_partition(1000, par_thresholds.MIN_QUANT1b, &chunk, &parallel);
#if KORVA_PARALLEL
    EXPECT_TRUE(parallel);
#endif
    // Equal maxima in the first and the last range: the first range's.
    std::vector<double> a(1001, 1.0);
    a[10] = a[990] = 8.0;
    EXPECT_EQ(qreg_argmax(a.data(), 1000, 0.0), 10);
    EXPECT_EQ(qreg_argmax(a.data(), 1000, 8.0), -1);
}

// The tournament tree against the serial scan, through the line search's
// own moves on one set: appends at the end (not yet in the tree), searches,
// removal of a slot with the last slot moving into it (the last slot itself
// included), replacement of a slot's ratio, and clearing between steps
// after sets of different sizes. Ratios with many ties make the first-slot
// rule matter.
TEST_F(QregArgmax, TreeFindsTheScansSlot)
{
    for (int64_t cap : {1, 2, 5, 64, 300}) {
        std::vector<double> a(static_cast<size_t>(cap) + 1, 0.0);
        qreg_ratio_tree t;
        ASSERT_EQ(qreg_tree_open(t, a.data(), cap), 0);
        uint32_t s = static_cast<uint32_t>(cap) * 7919u;
        auto next = [&](uint32_t m) {
            s = s * 1664525u + 1013904223u;
            return (s >> 8) % m;
        };
        for (int step = 0; step < 40; ++step) {
            qreg_tree_clear(t);
            int64_t n = 0;
            EXPECT_EQ(qreg_tree_top(t, 0, -1e300), -1);
            for (int move = 0; move < 400; ++move) {
                const uint32_t kind = next(10);
                if (kind < 4 && n < cap) {
                    a[static_cast<size_t>(++n)] = static_cast<double>(next(12)) / 4.0;
                } else if (kind < 7) {
                    const double x = static_cast<double>(next(14)) / 4.0 - 0.5;
                    const int64_t want = qreg_argmax_slice(a.data(), 1, n, x);
                    const int64_t got = qreg_tree_top(t, n, x);
                    ASSERT_EQ(got, want) << "cap " << cap << " step " << step << " move " << move << " n " << n;
                    if (got < 0) continue;
                    if (kind < 6) {
                        a[static_cast<size_t>(got)] = a[static_cast<size_t>(n)];
                        qreg_tree_drop_last(t, n);
                        --n;
                        qreg_tree_update(t, got);
                    } else {
                        a[static_cast<size_t>(got)] = static_cast<double>(next(12)) / 4.0;
                        qreg_tree_update(t, got);
                    }
                } else if (n > 0) {
                    // Any slot may change, also one appended after the last search.
                    const int64_t j = 1 + static_cast<int64_t>(next(static_cast<uint32_t>(n)));
                    a[static_cast<size_t>(j)] = static_cast<double>(next(12)) / 4.0;
                    qreg_tree_update(t, j);
                }
            }
        }
    }
}

}  // namespace
