// The class codes of the estimation kinds behind _check_eclass.
#include <gtest/gtest.h>

#include <string>

#include "kernel/matrix/commands.h"
#include "kernel/data/store/est_state.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/matrix/eresults/eclass_check.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/settings/set_cmd.h"

namespace {

// Walks a table of estimation kinds through est.est_state and compares the class code returned
// with the margins flag off and on, then posts a command name and dependent variable and reads
// them back as global macros and as e() results. Both tests work on process-wide state: the first
// saves and restores the two fields it changes, the second clears results and macros before each
// post.
TEST(CheckEclass, ClassOfEveryKind)
{
    // kind -> class outside margins, class inside margins
    const struct { int kind, outside, inside; } cases[] = {
        {0, 0, 0},   {1, 1, 1},   {2, 2, 2},   {3, 3, 3},   {4, 3, 3},   {5, 3, 3},   {6, 3, 3},
        {7, 0, 0},   {8, 3, 3},   {9, 3, 3},   {10, 4, 4},  {11, 1, 1},  {12, 1, 1},  {13, 3, 3},
        {14, 3, 3},  {15, 5, 5},  {16, 0, 0},  {17, 0, 0},  {18, 6, 6},  {19, 7, 7},  {20, 8, 8},
        {21, 0, 0},  {22, 0, 0},  {23, 3, 3},  {24, 7, 7},  {25, 9, 9},  {26, 10, 10}, {27, 11, 7},
        {28, 7, 7},  {29, 0, 0},  {-1, 0, 0},
    };
    const int32_t saved = est.est_state;
    const uint8_t saved_flag = set_shared.marginscmd;
    for (const auto &c : cases) {
        est.est_state = c.kind;
        set_shared.marginscmd = 0;
        EXPECT_EQ(_check_eclass(), c.outside) << "kind " << c.kind;
        EXPECT_EQ(cmd_check_eclass(0), c.outside) << "kind " << c.kind;
        // Kind 27 is the one row that tells the two settings apart: 11 with the flag at 0, 7 with
        // it at 1.
        set_shared.marginscmd = 1;
        EXPECT_EQ(_check_eclass(), c.inside) << "kind " << c.kind << " in margins";
    }
    est.est_state = saved;
    set_shared.marginscmd = saved_flag;
}

// The command name and dependent variable an estimator posts; an empty
// text stores nothing for its item.
TEST(EstPostCmd, StoresTheGivenItems)
{
    ASSERT_EQ(mac_capacity_ensure(), 0);
    auto e_macro = [](const char *name) {
        // result_found_text takes no name; it reads the item this lookup has just found, so the
        // order of the two calls matters.
        if (eret_lookup(name) == 0) return std::string("<none>");
        char buf[256];
        result_found_text(buf, sizeof buf);
        return std::string(buf);
    };
    auto global = [](const char *name) {
        const char *v = mac_value(name);
        return std::string(v ? v : "<none>");
    };
    eret_clear(0);
    mac_store("S_E_cmd", "");
    mac_store("S_E_depv", "");
    EXPECT_EQ(est_post_cmd("regress", "price"), 0);
    EXPECT_EQ(global("S_E_cmd"), "regress");
    EXPECT_EQ(global("S_E_depv"), "price");
    EXPECT_EQ(e_macro("cmd"), "regress");
    EXPECT_EQ(e_macro("depvar"), "price");

    // The second post stores no dependent variable, so a "price" left from the first would be read
    // back as if it had just been posted.
    eret_clear(0);
    mac_store("S_E_cmd", "");
    mac_store("S_E_depv", "");
    EXPECT_EQ(est_post_cmd("factor", ""), 0);
    EXPECT_EQ(global("S_E_cmd"), "factor");
    EXPECT_EQ(global("S_E_depv"), "<none>");
    EXPECT_EQ(e_macro("cmd"), "factor");
    EXPECT_EQ(e_macro("depvar"), "<none>");
    eret_clear(0);
    mac_store("S_E_cmd", "");
}

}  // namespace
