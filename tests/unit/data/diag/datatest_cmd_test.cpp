// _datatest: the count is checked, every string cell is read, a Break stops it.
#include <gtest/gtest.h>

#include <string>

#include "kernel/data/commands.h"
#include "kernel/data/store/dsa_types.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/parse_ctx.h"
#include "tests/unit/data/dsa_test_util.h"
#include "tests/unit/interp/err_capture.h"

namespace {

// Runs cmd_datatest on argument strings and checks its return code and its error output. run keeps
// the text in the fixture's own line, so the global parse context still points at live characters
// after the call. The last step of the test leaves interp.break_flag set, and TearDown clears it
// so that no later test starts with a Break pending.
class Datatest : public StoreTest {
protected:
    int run(const char *args)
    {
        line = args;
        parse_ctx_point(&interp.parse, line.data());
        return cmd_datatest(0);
    }
    std::string line;
    void TearDown() override
    {
        interp.break_flag = 0;
        StoreTest::TearDown();
    }
};

TEST_F(Datatest, ChecksItsCountAndReadsEveryCell)
{
    int v = add(ST_STRL, "s");
    add(5, "t");
    ASSERT_EQ(dsa_add_obs(s, 2, 1), 0);
    (void)v;
    const std::string note =
        "Note: _datatest_stringdata() is not up to handling strLs.\n"
        "      Modify it if you really want it to work with strLs.\n";
    struct row { const char *args; int rc; std::string out; };
    // The rows that expect the note carry a word beginning with s, even with a count of 0. With
    // another word, or none, the strL variable brings no note.
    const row rows[] = {
        {"3 strings", 0, note}, {"0 s", 0, note}, {"3 t", 0, ""}, {"3", 0, ""},
        {"x s", 198, "invalid syntax\n"}, {"-1 s", 198, "invalid syntax\n"}, {"2.5 s", 198, "invalid syntax\n"},
    };
    for (const row &r : rows) {
        err_capture cap;
        EXPECT_EQ(run(r.args), r.rc) << r.args;
        EXPECT_EQ(cap.text(), r.out) << r.args;
    }
    // With a Break already pending the command ends with 1, although the count 5 is valid.
    interp.break_flag = 1;
    err_capture cap;
    EXPECT_EQ(run("5 s"), 1);
}

}  // namespace
