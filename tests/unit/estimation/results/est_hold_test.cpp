// Held estimation results and their simulation file: the file follows the
// results into a slot and back only when this session made it in its
// private temporary folder; any other recorded path is left alone. And the
// Wald test refuses results whose class record is missing.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "kernel/data/store/dsa_store.h"
#include "kernel/estimation/results/est_hold.h"
#include "kernel/data/store/est_state.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/estimation/wald/test_wald.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/interp/core/files/path_rules.h"
#include "kernel/interp/core/files/temp_names.h"
#include "tests/unit/data/test_dataset.h"

namespace {

bool exists(const std::string &p) { return ::access(p.c_str(), F_OK) == 0; }

void touch(const std::string &p)
{
    const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);
}

class HeldResults : public ::testing::Test {
protected:
    void SetUp() override
    {
        store_ = test_dataset_start(3);
        ASSERT_NE(store_, nullptr);
        dsa_make_current(store_);
        reset();
    }
    void TearDown() override
    {
        reset();
        dsa_destroy(store_);
    }
    void reset()
    {
        for (int s = 0; s < EST_HOLD_SLOTS; ++s) est_hold_drop(s);
        eret_clear(1);
        est = est_globals{};
    }
    dsa_store *store_ = nullptr;
};

TEST_F(HeldResults, SimulationFileMovesOnlyWhenItIsTheSessions)
{
    if (tempfiles.dir.empty()) {
        ASSERT_EQ(temp_dir_make(), 0);
    }
    char own[PATH_BUF_SIZE];
    ASSERT_EQ(temp_file_next(own), 0);
    touch(own);
    const std::string held = std::string(own) + ".0";

    ASSERT_EQ(test_run_line("ereturn post"), 0);
    est.simfile = own;
    ASSERT_EQ(test_run_line("_estimates hold A"), 0);
    EXPECT_FALSE(exists(own));
    EXPECT_TRUE(exists(held));
    ASSERT_EQ(test_run_line("_estimates unhold A"), 0);
    EXPECT_TRUE(exists(own));
    EXPECT_FALSE(exists(held));
    EXPECT_EQ(est.est_state, 18);
    ASSERT_EQ(test_run_line("_estimates hold A"), 0);
    ASSERT_EQ(test_run_line("_estimates drop A"), 0);
    EXPECT_FALSE(exists(held));

    // Bringing back a hold made without results clears e() with its file.
    touch(own);
    ASSERT_EQ(test_run_line("_estimates hold C, nullok"), 0);
    EXPECT_TRUE(exists(own));
    ASSERT_EQ(test_run_line("_estimates unhold C"), 0);
    EXPECT_FALSE(exists(own));

    // A path this session never made: neither renamed nor deleted.
    const std::string outside = tempfiles.dir.substr(0, tempfiles.dir.size() - 1) + "-outside.txt";
    const std::string outside_held = outside + ".0";
    touch(outside);
    touch(outside_held);
    ASSERT_EQ(test_run_line("ereturn post"), 0);
    est.simfile = outside;
    ASSERT_EQ(test_run_line("_estimates hold B"), 0);
    EXPECT_TRUE(exists(outside));
    EXPECT_TRUE(exists(outside_held));
    ASSERT_EQ(test_run_line("_estimates unhold B"), 0);
    ASSERT_EQ(test_run_line("_estimates hold B"), 0);
    ASSERT_EQ(test_run_line("_estimates drop B"), 0);
    EXPECT_TRUE(exists(outside));
    EXPECT_TRUE(exists(outside_held));
    ::unlink(outside.c_str());
    ::unlink(outside_held.c_str());
    ::unlink(own);
}

// Results that claim the regression class but carry no regression record
// have nothing to test: 301, not a read of a record that is not there.
TEST_F(HeldResults, WaldTestWithoutTheClassRecord)
{
    matst.matrix_class = MAT_CLASS_EST;
    const double b[2] = {1, 2}, V[4] = {1, 0, 0, 1}, Rr[3] = {1, 0, 0};
    mat_store("_b", MAT_FULL, b, 2, 0, 0, 0, 1);
    mat_store("VCE", MAT_FULL, V, 2, 0, 1, 0, 1);
    mat_store("Rr", MAT_FULL, Rr, 3, 0, 0, 0, 2);
    for (int state : {1, 20}) {   // regression, robust regression
        est.est_state = state;
        std::string out;
        {
            err_capture cap;
            EXPECT_EQ(test_wald(0, ""), 301) << state;
            out = cap.text();
        }
        EXPECT_EQ(out, "last estimates not found\n") << state;
    }
}

}  // namespace
