// The percentile kernel: its three definitions against numpy on random
// data (exact agreement, see tests/ref/pctile_ref.py), the worked small
// cases, and the two ends where the plain rules would leave the data.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kernel/estimation/pctile.h"
#include "tests/unit/estimation/pctile_ref.inc"

namespace {

struct ref_case {
    const char *definition;
    std::vector<double> x, w, p, want;
};

const ref_case REF[] = {PCTILE_REF_ROWS};

std::vector<double> run(const std::vector<double> &x, const std::vector<double> *w, int altdef, double D,
                        std::vector<double> p)
{
    double W = 0;
    if (w)
        for (double v : *w) W += v;
    EXPECT_EQ(pctile_values(x.data(), w ? w->data() : nullptr, (int64_t)x.size(), altdef, D, W, (int)p.size(),
                            p.data()),
              0);
    return p;
}

TEST(Pctile, AgreesExactlyWithNumpyOnRandomData)
{
    for (const ref_case &c : REF) {
        const std::string def = c.definition;
        const bool weighted = def == "fweight";
        std::vector<double> got = run(c.x, weighted ? &c.w : nullptr, def == "altdef", 100, c.p);
        ASSERT_EQ(got.size(), c.want.size());
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_EQ(got[i], c.want[i]) << def << " n=" << c.x.size() << " p=" << c.p[i];
    }
}

TEST(Pctile, WorkedCasesOnOneToFour)
{
    const std::vector<double> x = {1, 2, 3, 4};
    const std::vector<double> ones = {1, 1, 1, 1}, rising = {1, 2, 3, 4};
    struct row {
        int altdef;
        const std::vector<double> *w;
        double D;
        std::vector<double> p, want;
    } rows[] = {
        {0, nullptr, 100, {25, 30, 50}, {1.5, 2, 2.5}},
        {1, nullptr, 100, {10, 25, 50}, {1, 1.25, 2.5}},
        {0, nullptr, 4, {1, 2, 3}, {1.5, 2.5, 3.5}},       // nquantiles(4)
        {0, &ones, 100, {10, 25, 50}, {1, 1.5, 2.5}},      // unit weights: the default definition
        {0, &rising, 100, {10, 25, 50}, {1.5, 2, 3}},
        {0, nullptr, 100, {50, 50}, {2.5, 2.5}},
    };
    for (const row &r : rows) {
        std::vector<double> got = run(x, r.w, r.altdef, r.D, r.p);
        for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], r.want[i]) << "p=" << r.p[i];
    }
}

// A percentage so small that n p / 100 is taken as 0: the first value, not
// the position before it.
TEST(Pctile, TinyPercentageGivesTheFirstValue)
{
    const std::vector<double> x = {7, 8, 9, 10};
    EXPECT_EQ(run(x, nullptr, 0, 100, {1e-16})[0], 7);
    EXPECT_EQ(run(x, nullptr, 1, 100, {1e-16})[0], 7);
}

// One weight of 2^53 and a thousand weights of 1: the running sum cannot
// grow past 2^53, so it never reaches the target of a percentage just below
// 100; the walk ends at the last value.
TEST(Pctile, WeightedWalkStopsAtTheLastValue)
{
    std::vector<double> x, w;
    x.push_back(1);
    w.push_back(std::ldexp(1.0, 53));
    for (int i = 0; i < 1000; ++i) {
        x.push_back(2 + i);
        w.push_back(1);
    }
    std::vector<double> p = {99.99999999999999};
    const double W = std::ldexp(1.0, 53) + 1000;
    ASSERT_EQ(pctile_values(x.data(), w.data(), (int64_t)x.size(), 0, 100, W, 1, p.data()), 0);
    EXPECT_EQ(p[0], 1001);
}

}  // namespace
