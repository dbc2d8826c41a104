// Kavu run-time built-ins that need a Break or a freed value, which a
// do-file cannot arrange.
#include <gtest/gtest.h>

#include <string>

#include "kernel/interp/core/interp_state.h"
#include "kernel/kavu/compiler/kvc_builtins.h"
#include "kernel/kavu/vm/kv_builtins.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/kavu/vm/kv_vm.h"
#include "kernel/kavu/vm/kv_value.h"
#include "tests/unit/kavu/kv_test_statement.h"

namespace {

// Calls the built-in by name with the n values already pushed.
void call(const char *name, int32_t n)
{
    const int row = kvc_find_builtin(name, 1510);
    ASSERT_GE(row, 0) << name;
    const int32_t id = kvc_builtin_table[row].id;
    kv_builtin_for(id)(n, id);
}

double top_real() { return kv_real(*kv_vm.top)[0]; }

}  // namespace

TEST(KavuRuntime, BreakHeldWhileProcessingIsOff)
{
    ASSERT_TRUE(kv_stack_init());
    KavuValue **base = kv_vm.top;
    interp.breaks_enabled = 1;
    interp.pending_break = interp.break_flag = 0;
    kv_vm.error_word = 0;
    kv_push(kv_new_real(0));
    call("setbreakintr", 1);
    EXPECT_EQ(top_real(), 1);  // it was on
    kv_pop_release();
    // A Break while processing is off is held, not raised.
    interp.pending_break = 1;
    call("breakkey", 0);
    EXPECT_EQ(top_real(), 1);
    kv_pop_release();
    call("breakkeyreset", 0);
    kv_pop_release();
    call("breakkey", 0);
    EXPECT_EQ(top_real(), 0);
    kv_pop_release();
    // Switching on with a Break held raises it: error word 1.
    interp.pending_break = 1;
    kv_push(kv_new_real(1));
    call("setbreakintr", 1);
    EXPECT_EQ(kv_vm.error_word, 1);
    EXPECT_EQ(interp.break_flag, 1);
    while (kv_vm.top != base) kv_pop_release();
    kv_vm.error_word = 0;
    interp.break_flag = interp.pending_break = 0;
    interp.breaks_enabled = 1;
    // A statement that switches processing off leaves it on afterwards.
    EXPECT_EQ(kv_test_run("setbreakintr(0)").rc, 0);
    EXPECT_EQ(interp.breaks_enabled, 1);
}

TEST(KavuRuntime, KeyOfAFreedMatrixNamesNothing)
{
    kv_outcome o = kv_test_run("kkM = J(2, 2, 5)");
    ASSERT_EQ(o.rc, 0);
    o = kv_test_run("kkk = __str_of_mokeyaddr(&kkM)");
    ASSERT_EQ(o.rc, 0);
    KavuValue *m = kv_find_global("kkM");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(kv_test_run("__mokey_of_str(kkk) == kkM").shown, "  1\n");
    // Free the matrix behind the key's back: the key must not be followed.
    m->refcount = 1;
    kv_release(m);
    o = kv_test_run("__mokey_of_str(kkk)");
    EXPECT_EQ(o.rc, 3300);
    kv_vm.error_word = 0;
}
