// The matrix language's registration sets the hooks the areas below it
// call: the data commands' view renumbering and the Java bridge's Kavu
// natives.
#include "kernel/kavu/registration.h"

#include <gtest/gtest.h>

#include "kernel/data/data_hooks.h"
#include "kernel/java/jni_register.h"
#include "kernel/kavu/builtins/bridge/jni_kavu.h"
#include "kernel/kavu/compiler/kvc_views.h"

TEST(KavuRegistration, SetsTheViewAndJavaBridgeHooks)
{
    kavu_register();
    EXPECT_EQ(data_hook.views_drop_var, &kv_views_drop_var);
    EXPECT_EQ(jni_hook.register_kavu, &jni_register_kavu);
}
