// Position lists: unset, repeated and relative coordinates, DEFINE'd names,
// and a refused list that leaves the previous values alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/dialogs/loader/dlg_stmt.h"
#include "kernel/interp/core/parse_ctx.h"
#include "tests/unit/dialogs/objects/dlg_test_fixture.h"

namespace {

using DialogPositions = dlg_test;

struct step {
    const char *text;
    int rc;
    std::vector<int> want;   // the stored values (and the next previous ones)
};

int read(const std::string &text, dlg_pos *out, dlg_def *def = nullptr)
{
    std::string copy = text;
    parse_ctx pc{};
    parse_ctx_point(&pc, &copy[0]);
    return dlg_def_position(&pc, out, def);
}

TEST_F(DialogPositions, SequencesOfLists)
{
    const step steps[] = {
        {"10 20 . .", 0, {10, 20, 40000, 40000}},
        {"@ +15 200 .", 0, {10, 35, 200, 40000}},
        {"-5 @ @ 30", 0, {5, 35, 200, 30}},
        {"12a 1 1 1", 198, {5, 35, 200, 30}},   // digits and a letter: refused, previous kept
        {"1 2 3", 198, {5, 35, 200, 30}},       // three tokens
        {"+ 1 1 1", 198, {5, 35, 200, 30}},     // a sign without digits
        {"+0 +0 -200 -30", 0, {5, 35, 0, 0}},
        {"7 8 9 10, label(x)", 0, {7, 8, 9, 10}},
    };
    for (const step &s : steps) {
        SCOPED_TRACE(s.text);
        dlg_pos out{-1, -1, -1, -1};
        EXPECT_EQ(read(s.text, &out), s.rc);
        const dlg_pos last = dlg_loader.last_pos;
        EXPECT_EQ((std::vector<int>{last.x, last.y, last.cx, last.cy}), s.want);
        if (s.rc == 0)
            EXPECT_EQ((std::vector<int>{out.x, out.y, out.cx, out.cy}), s.want);
        else
            EXPECT_EQ(out.x, -1) << "a refused list writes nothing";
    }
}

TEST_F(DialogPositions, DefinedNamesStandForTheirText)
{
    cls_item *define = nullptr;
    ASSERT_EQ(cls_new_global(&define, "__def_test", "d_resource", false), 0);
    define = cls_follow_quiet(define);
    dlg_def def{};
    def.define_obj = define;
    ASSERT_EQ(dlg_define_index_make(&def), 0);
    // The names as DEFINE statements make them.
    for (const char *args : {"col2 120", "step +8", "word wide"}) {
        std::string copy = args;
        parse_ctx pc{};
        parse_ctx_point(&pc, &copy[0]);
        ASSERT_EQ(dlg_stmt_define(&pc, &def), 0) << args;
    }
    dlg_pos out{};
    ASSERT_EQ(read("col2 10 . 20", &out, &def), 0);
    EXPECT_EQ(out.x, 120);
    ASSERT_EQ(read("@ step 100 @", &out, &def), 0);
    EXPECT_EQ(out.x, 120);
    EXPECT_EQ(out.y, 18) << "a DEFINE'd relative step";
    EXPECT_EQ(out.cy, 20);
    EXPECT_EQ(read("word 1 1 1", &out, &def), 198) << "a DEFINE'd text must still be a coordinate";
    EXPECT_EQ(read("col2 1 1 1", &out, nullptr), 198) << "without the DEFINE object the name is no number";
    dlg_define_index_drop(&def);
}

}  // namespace
