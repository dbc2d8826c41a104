// Commands that must not run while a Kavu statement runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/flow/prefix_cmds.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/kavu/vm/kv_value.h"
#include "kernel/output/kmcl/kmcl_capture.h"

namespace {

// Raises kv_stmt_level by hand to stand for a running Kavu statement, issues set maxvar as a
// command, and expects it refused by both return code and message.
TEST(KvRunning, MaxvarRefusedWhileAStatementRuns)
{
    ASSERT_EQ(mac_capacity_ensure(), 0);
    static std::vector<char> line(mac_line_capacity());
    char *saved_line = interp.cmdline;
    const uint64_t saved_cap = interp.line_cap;
    // The pointer and line_cap change together, so the capacity always describes the buffer in
    // use.
    interp.cmdline = line.data();
    interp.line_cap = mac_line_capacity();
    const uint8_t quiet = interp.quiet_level;
    interp.quiet_level = 0;
    kmcl_capture cap;
    kmcl_capture_begin(&cap, 200);
    kv_stmt_level = 1;
    const int rc = cmd_exec_builtin_string("set maxvar 6000");
    kv_stmt_level = 0;
    std::string shown;
    for (const std::string &l : kmcl_capture_end(&cap)) shown += l + "\n";
    // The interpreter state is global, so it goes back before the checks and outlives no test.
    interp.quiet_level = quiet;
    interp.cmdline = saved_line;
    interp.line_cap = saved_cap;
    EXPECT_EQ(rc, 4);
    EXPECT_EQ(shown, "no; Kavu is running\n");
}

}  // namespace
