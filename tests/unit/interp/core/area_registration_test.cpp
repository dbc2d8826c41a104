// The unit tests run with every area registered, as the program does at
// start-up, so routines that call through registered hooks behave as in
// the program.
#include <gtest/gtest.h>

#include "kernel/interp/core/area_registration.h"
#include "kernel/interp/core/break_poll.h"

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
