// The _dsasys command, driven through the global parse context.
#include "tests/unit/data/dsa_test_util.h"

#include <string>

#include "kernel/data/commands.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/parse_ctx.h"

// Sends subcommands to cmd_dsasys through the global parse context and checks the return codes and
// the store fields they change. run copies the text into a static buffer, so the parse context
// still points at live memory after run returns; a text over 255 characters would be cut. The
// first test works on a store without data, the second with observations in memory, where Nmax is
// refused and a width must hold the record.
static int run(const char *args)
{
    static char line[256];
    std::snprintf(line, sizeof line, "%s", args);
    parse_ctx_point(&interp.parse, line);
    return cmd_dsasys(0);
}

TEST_F(StoreTest, DsasysSubcommands)
{
    // The pairs mark the limits: niceness 10 passes and 11 does not, "query ta" is long enough and
    // "query t" is not.
    const struct { const char *args; int rc; } cases[] = {
        {"d", 0},                  // downsize
        {"downsize", 0},
        {"history", 0},
        {"history detail", 0},
        {"fsa", 0},
        {"fsas", 198},             // too short for fsaspeed: the syntax listing
        {"fsaspeed 1", 0},
        {"fsarebuild", 0},
        {"S 0", 198},
        {"S x", 198},
        {"width 0", 198},
        {"niceness 11", 198},
        {"niceness 10", 0},
        {"query", 0},
        {"query ta", 0},
        {"query t", 198},
        {"bogus", 198},
        {"", 198},
        {"Nmax 0", 198},
        {"Nmax 1000", 0},
        {"Kmax 3000", 0},
    };
    for (const auto &c : cases) EXPECT_EQ(run(c.args), c.rc) << c.args;
    EXPECT_EQ(s->_N_max, 1000u);
    EXPECT_EQ(s->K_max, 3000u);
    EXPECT_EQ(s->niceness, 10u);
}

TEST_F(StoreTest, DsasysGeometryAndIndexSwitch)
{
    // One double makes a record of 8 bytes, so width 4 below cannot hold it and 64 can.
    add(ST_DOUBLE, "x");
    ASSERT_EQ(dsa_add_obs(s, 100, 1), 0);
    EXPECT_EQ(run("Nmax 500"), 4);   // data in memory
    EXPECT_EQ(run("S 3"), 0);
    EXPECT_EQ(s->S, 3u);
    EXPECT_EQ(run("width 4"), 198);  // narrower than a record
    EXPECT_EQ(run("width 64"), 0);
    EXPECT_EQ(s->width, 64u);
    EXPECT_EQ(run("fsaswitch off"), 0);
    EXPECT_TRUE(s->fsa.user_off);
    ASSERT_EQ(dsa_add_obs(s, 100, 1), 0);
    EXPECT_FALSE(s->fsa.on);         // only the user turns it back on
    EXPECT_EQ(run("fsaswitch on"), 0);
    EXPECT_TRUE(s->fsa.on);
    // Observations were added while the index was off, so being on is not enough: its count must
    // have caught up with the store.
    EXPECT_EQ(s->fsa.n, s->_No_);
    EXPECT_EQ(run("fsa"), 0);
    EXPECT_EQ(run("history clear"), 0);
    EXPECT_EQ(s->hist_seq, 2u);
    // Row 200 is the last one added and never got a value; it must still read as missing after the
    // changes of segment size and width.
    EXPECT_EQ(dsa_get_double(s, 1, 200), missing_double(0));
}
