// The data commands' registration sets the hooks the settings and the
// package and file layer call: discard for set maxvar and after an
// install, and the whole-dataset range of file write.
#include "kernel/data/registration.h"

#include <gtest/gtest.h>

#include "kernel/data/discard_all.h"
#include "kernel/data/show/display_cmd.h"
#include "kernel/interp/settings/settings_hooks.h"
#include "kernel/programs/programs_hooks.h"

TEST(DataRegistration, SetsTheSettingsAndProgramsHooks)
{
    data_register();
    EXPECT_EQ(settings_hook.discard_all, &discard_all);
    EXPECT_EQ(programs_hook.observation_base, &display_observation_base);
}
