// Loading many observations into records that the loader overwrites
// without filling them first: the saved bytes come back, across segment and
// buffer boundaries, also for a range; a cut-short file leaves no data.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_memory.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/flow/prefix_cmds.h"
#include "tests/unit/interp/err_capture.h"
#include "tests/unit/data/test_dataset.h"

namespace {

constexpr int64_t N = 60000;

class DtaBulkRead : public ::testing::Test {
protected:
    dsa_store *s = nullptr;
    std::string dir;
    void SetUp() override
    {
        s = test_dataset_start(0);
        ASSERT_NE(s, nullptr);
        // Small segments, so that the observations span several.
        ASSERT_EQ(dsa_set_segment_size(1u << 20), 0);
        s = dsa_sys.cur;
        dir = test_temp_dir("dta_bulk_read_");
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override
    {
        EXPECT_EQ(test_remove_dir(dir), 0);
        dataset_clear(1);
        dsa_destroy(dsa_sys.cur);
    }
    int run(const std::string &line, std::string *out = nullptr) { return test_run_line(line, out); }
    // N observations of a double, a float, a long, a byte and a str5, with
    // missing codes and empty strings among them.
    void make_data()
    {
        ASSERT_EQ(dsa_add_obs(s, N, 1), 0);
        ASSERT_EQ(dsa_add_var(s, ST_DOUBLE, "d", "%10.0g"), 0);
        ASSERT_EQ(dsa_add_var(s, ST_FLOAT, "f", "%9.0g"), 0);
        ASSERT_EQ(dsa_add_var(s, ST_LONG, "l", "%12.0g"), 0);
        ASSERT_EQ(dsa_add_var(s, ST_BYTE, "b", "%8.0g"), 0);
        ASSERT_EQ(dsa_add_var(s, 5, "t", "%9s"), 0);
        for (int64_t o = 1; o <= N; ++o) {
            const uint64_t r = (uint64_t)o;
            if (o % 97) dsa_put_double(s, 1, r, o * 1.5 - 7);
            dsa_put_float(s, 2, r, (float)o / 3.0f);
            dsa_put_long(s, 3, r, (int32_t)(o * 7919 % 2000000));
            if (o % 5) dsa_put_byte(s, 4, r, (int8_t)(o % 100));
            char t[8];
            std::snprintf(t, sizeof t, "%05lld", (long long)(o % 100000));
            dsa_put_str(s, 5, r, o % 4 ? t : "");
        }
        dsa_mirror_load(s);
        interp.committed_vars = (int32_t)s->K;
    }
    std::vector<std::string> cells()
    {
        std::vector<std::string> c;
        for (uint64_t o = 1; o <= dsa_nobs(s); ++o)
            for (uint32_t v = 1; v <= s->K; ++v)
                c.emplace_back(dsa_cell_at(s, (int)v, o), (size_t)storage_type_width(s->typ[v - 1]));
        return c;
    }
};

TEST_F(DtaBulkRead, LoadsTheSavedBytes)
{
    make_data();
    const std::vector<std::string> before = cells();
    const std::string file = dir + "/a.dta";
    std::string out;
    ASSERT_EQ(run("save " + file, &out), 0) << out;
    // Twice: the second load takes the memory the first one released.
    for (int k = 0; k < 2; ++k) {
        ASSERT_EQ(run("use " + file + ", clear", &out), 0) << out;
        s = dsa_sys.cur;
        EXPECT_GT(s->S, 1u);
        ASSERT_EQ(dsa_nobs(s), (uint64_t)N);
        EXPECT_TRUE(cells() == before) << k;
    }
    // A range of observations.
    ASSERT_EQ(run("use in 12345/59000 using " + file + ", clear", &out), 0) << out;
    s = dsa_sys.cur;
    ASSERT_EQ(dsa_nobs(s), 59000u - 12345u + 1u);
    const std::vector<std::string> part = cells();
    const size_t K = 5;
    EXPECT_TRUE(std::equal(part.begin(), part.end(), before.begin() + (12345 - 1) * K));
}

TEST_F(DtaBulkRead, CutShortFileKeepsTheDataInMemory)
{
    make_data();
    const std::vector<std::string> before = cells();
    const std::string file = dir + "/a.dta";
    std::string out;
    ASSERT_EQ(run("save " + file, &out), 0) << out;
    // Cut the file in the middle of its observations: the load fails after
    // most of the records were read, and the dataset in memory stays.
    ASSERT_EQ(truncate(file.c_str(), 1000 + 20 * N), 0);
    EXPECT_NE(run("use " + file + ", clear", &out), 0);
    s = dsa_sys.cur;
    ASSERT_EQ(dsa_nobs(s), (uint64_t)N);
    ASSERT_EQ(s->K, 5u);
    EXPECT_TRUE(cells() == before);
}

}  // namespace
