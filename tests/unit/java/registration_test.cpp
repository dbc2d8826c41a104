// The Java bridge's registration sets the hook through which discard and
// a package install have Java classes loaded afresh.
#include "kernel/java/registration.h"

#include <gtest/gtest.h>

#include "kernel/programs/programs_hooks.h"

TEST(JavaRegistration, SetsTheDiscardHook)
{
    java_register();
    EXPECT_NE(programs_hook.java_discard, nullptr);
}
