// The unit tests run with every area registered, as the program does at
// start-up, so routines that call through registered hooks behave as in
// the program.
#include <gtest/gtest.h>

#include "kernel/data/store/dsa_swap.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/winhost/area_registration.h"
#include "kernel/interp/core/err_limit_hooks.h"
#include "kernel/interp/core/break_poll.h"
#include "kernel/interp/core/cmd_dispatch.h"
#include "kernel/interp/core/executor.h"
#include "kernel/interp/core/kernel_startup.h"
#include "kernel/interp/core/nobj_reload.h"
#include "kernel/interp/settings/startup_levels.h"

namespace {

class RegisteredAreas : public ::testing::Environment {
public:
    void SetUp() override { areas_register(); }
};

const ::testing::Environment *const registered_areas =
    ::testing::AddGlobalTestEnvironment(new RegisteredAreas);

}  // namespace

TEST(AreaRegistration, TheHostHooksItsPartOfTheBreakPoll)
{
    areas_register();  // a second call changes nothing
    EXPECT_NE(poll_host.take_signals, nullptr);
    EXPECT_NE(poll_host.run_timers, nullptr);
    EXPECT_NE(poll_host.idle, nullptr);
}

TEST(AreaRegistration, EveryStartupAndShutdownSlotIsFilled)
{
    // A slot left empty is a piece of start-up or shutdown that no area
    // registered: the program would silently skip it.
    for (int s = 0; s < START_COUNT; ++s)
        EXPECT_NE(startup_pieces[s], nullptr) << "start-up slot " << s;
    for (int s = 0; s < SHUT_COUNT; ++s)
        EXPECT_NE(shutdown_pieces[s], nullptr) << "shutdown slot " << s;
    EXPECT_NE(startup_hook.message_box, nullptr);
    EXPECT_NE(startup_hook.set_level, nullptr);
    EXPECT_NE(startup_switch_hook.enter_file_folder, nullptr);
}

TEST(AreaRegistration, TheStoresReachTheAreasAbove)
{
    // Without these a dropped result matrix would leave its row and column
    // names behind, and a failed load would not give the window its title.
    EXPECT_NE(stored_results_hook.stripe_drop, nullptr);
    EXPECT_NE(dsa_swap_hook.window_title_update, nullptr);
}

TEST(AreaRegistration, TheLimitNotesReadTheStore)
{
    // The notes after 900 and 901 name the dataset's limits.
    ASSERT_NE(err_limit_hook.vars_max, nullptr);
    ASSERT_NE(err_limit_hook.obs_max, nullptr);
    EXPECT_GT(err_limit_hook.vars_max(), 0u);
    EXPECT_GT(err_limit_hook.obs_max(), 1u);
}

TEST(AreaRegistration, TheDispatcherReachesTheAreasAbove)
{
    EXPECT_NE(dispatch_hook.reset_language, nullptr);
    EXPECT_NE(dispatch_hook.reset_matrix, nullptr);
    EXPECT_NE(dispatch_hook.syntax_parse, nullptr);
    EXPECT_NE(dispatch_hook.di_g_on, nullptr);
    EXPECT_NE(dispatch_hook.update_oride_on, nullptr);
    EXPECT_NE(dispatch_hook.member_command, nullptr);
    EXPECT_NE(dispatch_hook.brace_block, nullptr);
    EXPECT_NE(dispatch_hook.shell, nullptr);
    EXPECT_NE(dispatch_hook.not_built_in, nullptr);
}

TEST(AreaRegistration, TheExecutorReadsItsLinesThroughTheAreas)
{
    EXPECT_NE(line_hook.find_program, nullptr);
    EXPECT_NE(line_hook.program_line, nullptr);
    EXPECT_NE(line_hook.trace_line, nullptr);
    EXPECT_NE(line_hook.read_console, nullptr);
    EXPECT_NE(line_hook.dyndoc_line, nullptr);
    EXPECT_NE(line_hook.dyndoc_stop, nullptr);
    EXPECT_NE(line_hook.expand_line, nullptr);
    EXPECT_NE(line_hook.drop_vars_after, nullptr);
}

TEST(AreaRegistration, ACalendarReadBackFromTheSwapFileIsLaidOutAgain)
{
    EXPECT_NE(nobj_reload_hook.calendar_layout, nullptr);
}
