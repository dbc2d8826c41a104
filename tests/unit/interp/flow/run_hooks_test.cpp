// The runner reaches the program store and the areas' pieces of a level
// only through what they register: a piece left empty would silently skip
// its save or restore (a preserved dataset not restored, class items or
// held results not released when a program ends).
#include "kernel/interp/flow/run_hooks.h"

#include <gtest/gtest.h>

#include "kernel/winhost/area_registration.h"
#include "kernel/interp/flow/program_hooks.h"

TEST(RunHooks, EveryAreaFillsItsPiecesOfALevel)
{
    areas_register();
    EXPECT_NE(run_hook.trace_boundary, nullptr);
    EXPECT_NE(run_hook.trace_time_clear, nullptr);
    EXPECT_NE(run_hook.profile_record, nullptr);
    EXPECT_NE(run_hook.class_level_enter, nullptr);
    EXPECT_NE(run_hook.class_level_leave, nullptr);
    EXPECT_NE(run_hook.class_return_drop, nullptr);
    EXPECT_NE(run_hook.by_enter, nullptr);
    EXPECT_NE(run_hook.preserve_enter, nullptr);
    EXPECT_NE(run_hook.preserve_restore, nullptr);
    EXPECT_NE(run_hook.preserve_leave, nullptr);
    EXPECT_NE(run_hook.sortpreserve_begin, nullptr);
    EXPECT_NE(run_hook.sortpreserve_end, nullptr);
    EXPECT_NE(run_hook.estimates_enter, nullptr);
    EXPECT_NE(run_hook.estimates_leave, nullptr);
    EXPECT_NE(run_hook.return_holds_free, nullptr);
    EXPECT_NE(run_hook.gph_level_end, nullptr);
    EXPECT_NE(run_hook.dyndoc_command_begin, nullptr);
    EXPECT_NE(run_hook.dyndoc_command_end, nullptr);
}

TEST(RunHooks, TheProgramStoreServesTheLanguage)
{
    areas_register();
    EXPECT_NE(program_hook.find, nullptr);
    EXPECT_NE(program_hook.find_visible, nullptr);
    EXPECT_NE(program_hook.drop, nullptr);
    EXPECT_NE(program_hook.define_body, nullptr);
    EXPECT_NE(program_hook.properties, nullptr);
    EXPECT_NE(program_hook.class_letter, nullptr);
    EXPECT_NE(program_hook.sortpreserve, nullptr);
    // Kavu lists and frees the functions an ado-file compiled for itself.
    EXPECT_NE(program_hook.kavu_members, nullptr);
    EXPECT_NE(program_hook.kavu_members_drop, nullptr);
}
