// tsrevar's r(varlist), its list option, the refusal under by, the fill
// split among threads, and the "_delete" copies of kernel commands.
#include "kernel/interp/parse/tsrevar.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kernel/data/store/char_store.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/expr/vm/expr_vm.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/interp/parse/tsop.h"
#include "tests/unit/data/test_dataset.h"

namespace {

// Returns r(varlist) as a string of its own, so a test can keep one command's result while a later
// command replaces it. A result that was not found reads as an empty string, because std::string
// may not be built from a null pointer.
std::string rvarlist()
{
    const char *p = static_cast<const char *>(nobj_find_payload("varlist", NOBJ_RMACRO));
    return p ? p : "";
}

class Tsrevar : public ::testing::Test {
protected:
    void SetUp() override
    {
        s = test_dataset_start(0);
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(test_run_line("set obs 1000"), 0);
        // Variables are numbered in the order of creation, so t is 1 and x is 2 wherever the tests
        // read cells by number. The two missing codes set in x let the copies be compared on more
        // than one kind of missing value.
        ASSERT_EQ(test_run_line("generate t = _n"), 0);
        ASSERT_EQ(test_run_line("generate x = _n * _n / 7 - _n"), 0);
        ASSERT_EQ(test_run_line("replace x = . in 37"), 0);
        ASSERT_EQ(test_run_line("replace x = .b in 74"), 0);
        ASSERT_EQ(test_run_line("replace t = t + 1 if _n > 500"), 0);   // a gap at 501
        ASSERT_EQ(test_run_line("sort t"), 0);
        ASSERT_EQ(test_run_line("char _dta[_TStvar] t"), 0);
    }
    void TearDown() override
    {
        // The processor count and by_phase are global and outlive the dataset. If by_phase stayed
        // at 1, tsrevar in a later test would be refused with 190.
        test_run_line("char _dta[_TStvar]");
        par_set_processors(1);
        interp.by_phase = 0;
        dsa_destroy(s);
    }
    dsa_store *s = nullptr;
};

TEST_F(Tsrevar, ReturnsTheNamesAndReusesCopies)
{
    std::string msg;
    ASSERT_EQ(test_run_line("tsrevar L.x D.x x", &msg), 0) << msg;
    const std::string first = rvarlist();
    // Two generated names of 8 characters, two blanks and "x" make 8 + 1 + 8 + 1 + 1 = 19. The
    // offsets 0, 9 and 17 used below rest on this layout.
    ASSERT_EQ(first.size(), 19u);
    EXPECT_EQ(first.substr(0, 2), "__");
    EXPECT_EQ(first.substr(17), " x");
    const std::string lx = first.substr(0, 8), dx = first.substr(9, 8);
    ASSERT_EQ(test_run_line("tsrevar D.x L.x"), 0);
    EXPECT_EQ(rvarlist(), dx + " " + lx);
    ASSERT_EQ(test_run_line("tsrevar L.x D.x x t, list"), 0);
    // With list the base variables are named instead of copies: the three mentions of x count
    // once, and t comes first although it was typed last.
    EXPECT_EQ(rvarlist(), "t x");
    ASSERT_EQ(test_run_line("tsrevar x"), 0);
    EXPECT_EQ(rvarlist(), "x");
    const char *mark = char_get(lx.c_str(), "tsrevar", nullptr);
    ASSERT_NE(mark, nullptr);
    EXPECT_STREQ(mark, "L.x");
    EXPECT_STREQ(char_get(lx.c_str(), REVAR_RANGE_CHAR, nullptr), "1 1000");
}

TEST_F(Tsrevar, RefusedUnderBy)
{
    interp.by_phase = 1;
    std::string msg;
    EXPECT_EQ(test_run_line("tsrevar L.x", &msg), 190);
    EXPECT_EQ(msg, "request may not be combined with by\n");
}

TEST_F(Tsrevar, ThreadsFillAlike)
{
    par_set_processors(1);
    ASSERT_EQ(test_run_line("tsrevar L.x D.x F2.x S3.x"), 0);
    par_set_processors(4);
    // The second run needs a fresh source. For x, tsrevar would hand back the copies made by the
    // serial run, and the threads would have nothing to fill.
    ASSERT_EQ(test_run_line("generate y = x"), 0);
    ASSERT_EQ(test_run_line("tsrevar L.y D.y F2.y S3.y"), 0);
    ASSERT_EQ(dsa_sys.mirror.K, 11u);
    EXPECT_EQ(par.threads, par_processors());
    for (int k = 0; k < 4; ++k) {
        const int serial = 3 + k, parallel = 8 + k;   // t x L D F2 S3, y, then four more
        for (int64_t obs = 1; obs <= 1000; ++obs) {
            const double a = expr_cell_number(serial, obs), b = expr_cell_number(parallel, obs);
            ASSERT_EQ(std::memcmp(&a, &b, sizeof a), 0) << k << " at " << obs;
        }
    }
    // The gap at time 501 leaves L.x and D.x missing at observation 501.
    EXPECT_EQ(expr_cell_number(3, 501), 0x1p1023);
    // Observation 502 holds time 503, so its lag is time 502, which is observation 501.
    EXPECT_EQ(expr_cell_number(3, 502), expr_cell_number(2, 501));
}

TEST_F(Tsrevar, KernelCopiesHoldTheRangeOnly)
{
    syntax_ctx ctx{};
    ASSERT_EQ(syntax_ctx_init(&ctx), 0);
    ctx.tsops_setting = SYNTAX_ALLOWED;
    std::string text = "L.x in 3/5";
    parse_ctx pc{};
    parse_ctx_point(&pc, text.data());
    ASSERT_EQ(syntax_parse(&pc, &ctx), 0);
    // K, taken before the copy is made, is both the old variable count and the 0-based name slot
    // of the new variable, whose 1-based number is K + 1.
    const int K = static_cast<int>(dsa_sys.mirror.K);
    ASSERT_EQ(syntax_tsop_to_temp(&ctx), 0);
    ASSERT_EQ(static_cast<int>(dsa_sys.mirror.K), K + 1);
    EXPECT_EQ(ctx.varlist[0], K + 1);
    // The reference keeps the source variable x, while varlist now points at the copy.
    EXPECT_EQ(ctx.var_refs[0].var, 2);
    EXPECT_STREQ(dsa_sys.mirror.nam + static_cast<size_t>(K) * DSA_NAME_SLOT, "_delete");
    // Cells outside 3/5 are missing, yet the lag may read outside the range: cell 3 takes x from
    // observation 2.
    EXPECT_EQ(expr_cell_number(K + 1, 2), 0x1p1023);
    EXPECT_EQ(expr_cell_number(K + 1, 3), expr_cell_number(2, 2));
    EXPECT_EQ(expr_cell_number(K + 1, 5), expr_cell_number(2, 4));
    EXPECT_EQ(expr_cell_number(K + 1, 6), 0x1p1023);
    EXPECT_EQ(syntax_var_value(&ctx, 0, 4), expr_cell_number(2, 3));
    syntax_ctx_free(&ctx);
}

}  // namespace
