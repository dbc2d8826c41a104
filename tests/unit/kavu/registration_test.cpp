// The matrix language's registration sets the hooks the areas below it
// call: the dataset store's view renumbering and debug's memory listing,
// the Java bridge's Kavu natives, the PDF documents' statement level, and
// the error word a Break inside a random-variate fill leaves, and the
// rebuild of the Kavu library list that the settings and the package
// commands ask for.
#include "kernel/kavu/registration.h"

#include <gtest/gtest.h>

#include "kernel/data/data_hooks.h"
#include "kernel/data/store/dsa_views.h"
#include "kernel/docs/docs_hooks.h"
#include "kernel/expr/rvlib/rv_common.h"
#include "kernel/interp/settings/settings_hooks.h"
#include "kernel/java/jni_register.h"
#include "kernel/kavu/builtins/bridge/jni_kavu.h"
#include "kernel/kavu/compiler/klib_list.h"
#include "kernel/kavu/compiler/kvc_views.h"
#include "kernel/kavu/vm/kv_clear.h"
#include "kernel/kavu/vm/kv_value.h"
#include "kernel/kavu/vm/kv_vm.h"

TEST(KavuRegistration, SetsTheHooksOfTheAreasBelow)
{
    kavu_register();
    EXPECT_EQ(dsa_view_hook.drop_var, &kv_views_drop_var);
    EXPECT_EQ(dsa_view_hook.drop_marked, &kv_views_drop_marked);
    EXPECT_EQ(dsa_view_hook.drop_after, &kv_views_drop_after);
    EXPECT_EQ(jni_hook.register_kavu, &jni_register_kavu);
    EXPECT_EQ(data_hook.kavu_memory_dump, &kv_memory_dump);
    EXPECT_EQ(data_hook.discard_kavu, &kv_clear_autoloaded);
    EXPECT_EQ(settings_hook.kavu_library_index, &klib_index);
    ASSERT_NE(docs_hook.kavu_statement_level, nullptr);
    const int32_t level = kv_stmt_level;
    kv_stmt_level = 3;
    EXPECT_EQ(docs_kavu_statement_level(), 3);
    kv_stmt_level = level;
    ASSERT_NE(rv_hook.on_break, nullptr);
    const int32_t word = kv_vm.error_word;
    rv_hook.on_break(1);
    EXPECT_EQ(kv_vm.error_word, 1);
    kv_vm.error_word = word;
}
