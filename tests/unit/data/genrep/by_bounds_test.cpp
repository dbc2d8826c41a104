// The group bounds found before a by loop agree with comparing each
// observation with the next, for every kind of by variable and with any
// number of threads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/data/genrep/by_bounds.h"
#include "kernel/data/genrep/by_cmd.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/data/store/strl_cell.h"
#include "kernel/data/store/strval.h"
#include "kernel/interp/core/parallel.h"
#include "tests/unit/data/test_dataset.h"

namespace {

constexpr int64_t N = 70000;  // more than one span of 65,536, several thread chunks

// Fills seven variables whose values change at different steps, so the group ends of single and
// combined keys fall in many places within the spans and thread slices. The tests then look at the
// same data through different key lists.
class ByBounds : public ::testing::Test {
protected:
    dsa_store *s = nullptr;
    int g, d, f, b, str, big, l;
    void SetUp() override
    {
        s = test_dataset_start(N);
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(strval_pools_start(8), 0);
        g = add(ST_LONG, "g");
        d = add(ST_DOUBLE, "d");
        f = add(ST_FLOAT, "f");
        b = add(ST_BYTE, "b");
        // The storage type of a fixed-width string is its width, so code 6 is a str6.
        str = add(static_cast<storage_type>(6), "s");
        big = add(ST_INT, "big");
        l = add(ST_STRL, "l");
        const double M = missing_double(0), A = missing_double(1);
        for (int64_t o = 1; o <= N; ++o) {
            const uint64_t r = static_cast<uint64_t>(o);
            dsa_put_long(s, g, r, static_cast<int32_t>(o / 7));
            // -0 and 0 are one value; "." and ".a" are two
            const double dv[] = {0.0, -0.0, M, A, 1.5};
            // Observations 1 to 4 hold 0.0 and 5 to 9 hold -0.0, which compare equal, so the first
            // group by d must run from 1 to 9 and not end at 4.
            dsa_put_double(s, d, r, dv[(o / 5) % 5]);
            dsa_put_float(s, f, r, static_cast<float>((o / 11) % 3) * -0.0f + static_cast<float>((o / 13) % 2));
            dsa_put_byte(s, b, r, static_cast<int8_t>((o / 3) % 4));
            // One text is the beginning of the other, so a comparison that stopped at the shorter
            // length would join the groups.
            dsa_put_str(s, str, r, (o / 17) % 2 ? "abc" : "ab");
            dsa_put_int(s, big, r, static_cast<int16_t>(o / 500));
            const std::string t = (o / 19) % 2 ? "longer text" : "text";
            // The length passed includes the closing zero byte, hence the 1 added to the size.
            dsa_put_strl_bytes(s, l, r, GSO_TEXT, static_cast<int64_t>(t.size()) + 1, t.c_str());
        }
        dsa_mirror_load(s);
    }
    void TearDown() override
    {
        // The processor count is process-wide state and a test may leave it at 8, so it goes back
        // to 1 for the tests that follow.
        par_set_processors(1);
        par.processors = 1;
        dsa_destroy(s);
    }
    int add(storage_type t, const char *name)
    {
        EXPECT_EQ(dsa_add_var(s, t, name, "%9.0g"), 0);
        return static_cast<int>(s->K);
    }
};

TEST_F(ByBounds, EveryGroupEndsWhereTheComparisonSaysItDoes)
{
    const std::vector<std::vector<int32_t>> keys = {
        {g}, {d}, {f}, {b}, {str}, {big}, {l}, {g, d}, {b, str, f}, {big, l}, {}, {d, l, g},
    };
    for (int procs : {1, 8}) {
        par_set_processors(procs);
        par.processors = procs;
        for (const auto &k : keys) {
            by_bounds bounds;
            ASSERT_TRUE(by_bounds_start(&bounds, k.data(), static_cast<int32_t>(k.size())));
            int64_t groups = 0;
            // first steps from one group start to the next. by_same_group is false once the second
            // observation lies past N, which also ends the inner loop for the empty key list,
            // where all 70,000 observations form one group.
            for (int64_t first = 1; first <= N; ++groups) {
                int64_t e = first;
                while (by_same_group(first, e + 1, k.data(), static_cast<int32_t>(k.size()))) ++e;
                ASSERT_EQ(by_bounds_group_end(&bounds, first), e)
                    << "group from " << first << " of " << k.size() << " keys, processors " << procs;
                first = e + 1;
            }
            EXPECT_GT(groups, 0);
        }
    }
}

TEST_F(ByBounds, EmptyDatasetHasNoGroup)
{
    dsa_truncate_obs(s, 0);
    dsa_mirror_load(s);
    by_bounds bounds;
    // With no observations the start still succeeds; n is 0, and that is how a caller sees that
    // there is no group to run.
    EXPECT_TRUE(by_bounds_start(&bounds, &g, 1));
    EXPECT_EQ(bounds.n, 0);
}

}  // namespace
