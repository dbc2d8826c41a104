// The graphics' registration puts their sersets into discard, between the
// class instances and the estimation results.
#include "kernel/graphics/registration.h"

#include <gtest/gtest.h>

#include "kernel/data/data_hooks.h"
#include "kernel/graphics/serset/serset_store.h"

TEST(GraphicsRegistration, DiscardDropsTheSersets)
{
    graphics_register();
    EXPECT_EQ(data_hook.discard_sersets, &serset_drop_all);
}
