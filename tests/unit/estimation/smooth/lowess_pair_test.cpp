// The local lines fitted two at a time against the one-at-a-time fit, bit
// for bit, at every position of samples with distinct x, tied x, runs of
// equal x (whose windows have no scale) and windows cut at either end;
// and the block runner of the smoothing loops covering every item once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "kernel/estimation/smooth/smooth.h"
#include "kernel/estimation/smooth/smooth_common.h"

namespace {

lowess_data sample(int64_t n, int kind)
{
    std::mt19937_64 rng(static_cast<uint64_t>(n * 10 + kind));
    std::uniform_real_distribution<double> u(0.0, 1.0);
    lowess_data d;
    for (int64_t i = 0; i < n; ++i) {
        double x = 10 * u(rng);
        if (kind == 1) x = std::floor(x);          // many ties
        if (kind == 2) x = i < n / 2 ? 3.0 : 4.0;  // two runs of equal x
        d.x.push_back(x);
        d.y.push_back(std::sin(x) + u(rng) - 0.5);
        d.obs.push_back(i + 1);
    }
    std::sort(d.x.begin(), d.x.end());
    return d;
}

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(LowessPair, SameBitsAsOnePositionAtATime)
{
    for (int kind : {0, 1, 2})
        for (int64_t n : {2, 3, 5, 17, 300})
            for (int64_t k : {1, 2, 3, 7, 60, 1000})
                for (bool weighted : {true, false}) {
                    const lowess_data d = sample(n, kind);
                    for (int64_t p = 0; p + 1 < n; ++p) {
                        double out[2];
                        lowess_local_line_pair(&d, p, k, weighted, out);
                        const double a = lowess_local_line(&d, p, k, weighted);
                        const double b = lowess_local_line(&d, p + 1, k, weighted);
                        ASSERT_TRUE(same_bits(out[0], a) && same_bits(out[1], b))
                            << "kind " << kind << " n " << n << " k " << k << " weighted " << weighted << " p " << p
                            << ": " << out[0] << " " << a << ", " << out[1] << " " << b;
                    }
                }
}

TEST(SmoothBlocks, EveryItemOnce)
{
    struct seen_t {
        std::vector<int> count;
    };
    for (int32_t T : {1, 3, 8})
        for (int64_t n : {1, 7, 256, 1001})
            for (int64_t block : {1, 16, 5000}) {
                seen_t seen{std::vector<int>(static_cast<size_t>(n), 0)};
                smooth_for_blocks(n, block, T, [](int64_t lo, int64_t hi, bool, void *data) {
                    seen_t *s = static_cast<seen_t *>(data);
                    for (int64_t i = lo; i < hi; ++i) __atomic_add_fetch(&s->count[static_cast<size_t>(i)], 1, __ATOMIC_RELAXED);
                }, &seen);
                for (int64_t i = 0; i < n; ++i)
                    ASSERT_EQ(seen.count[static_cast<size_t>(i)], 1) << T << " " << n << " " << block << " " << i;
            }
}

}  // namespace
