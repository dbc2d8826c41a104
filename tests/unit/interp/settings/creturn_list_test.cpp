// The listing commands end at a pending Break and refuse wrong words.

#include <gtest/gtest.h>

#include <cstring>

#include "kernel/interp/commands.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/settings/query_cmd.h"

namespace {

// Runs handler over the argument text as the command line's rest.
int run(int (*handler)(int), const char *args)
{
    static char line[256];
    std::strncpy(line, args, sizeof line - 1);
    parse_ctx_point(&interp.parse, line);
    return handler(0);
}

TEST(ListingCommands, WordsAccepted)
{
    struct row {
        int (*handler)(int);
        const char *args;
        int rc;
    };
    const row rows[] = {
        {cmd_creturn, "list", 0},     {cmd_creturn, "l", 0},        {cmd_creturn, "lis", 0},
        {cmd_creturn, "lists", 198},  {cmd_creturn, "", 198},       {cmd_creturn, "list all", 198},
        {cmd_creturn, "List", 198},   {cmd_query, "oth", 0},        {cmd_query, "out", 0},
        {cmd_query, "o", 198},        {cmd_query, "ot", 198},       {cmd_query, "memory x", 198},
        {cmd_query, "compilenumber", 0}, {cmd_query, "compile", 198}, {cmd_query, "kav", 198},
    };
    interp.break_flag = 0;
    interp.debug = 0;
    for (const row &r : rows) {
        SCOPED_TRACE(r.args);
        EXPECT_EQ(run(r.handler, r.args), r.rc);
    }
    std::string longword(129, 'm');
    EXPECT_EQ(run(cmd_query, longword.c_str()), 198);
}

TEST(ListingCommands, BreakEndsTheListing)
{
    interp.break_flag = 1;
    EXPECT_EQ(run(cmd_creturn, "list"), 1);
    EXPECT_EQ(run(cmd_memory, ""), 1);
    EXPECT_EQ(run(cmd_query, ""), 1);
    // The panels that do not look at Break still finish.
    EXPECT_EQ(query_interface_panel(), 0);
    EXPECT_EQ(query_graphics_panel(), 0);
    interp.break_flag = 0;
    EXPECT_EQ(run(cmd_memory, ""), 0);
}

}  // namespace
