// The built-in dispatch table and the handler helpers.
#include <gtest/gtest.h>

#include <cstring>

#include "kernel/data/store/strl_gso.h"
#include "kernel/kavu/compiler/kvc_builtins.h"
#include "kernel/kavu/vm/kv_builtins.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/kavu/vm/kv_vm.h"
#include "tests/unit/kavu/kv_test_statement.h"

namespace {

// Reads the first element of the value on top of the stack as a string. The length comes from
// kv_str_len, so the bytes may hold zeros. The top value must be a string matrix with at least one
// element, since nothing is checked here.
std::string top_string()
{
    const void *e = static_cast<void **>((*kv_vm.top)->data)[0];
    return std::string(kv_str_bytes(e), static_cast<size_t>(kv_str_len(e)));
}

}  // namespace

TEST(KavuBuiltins, EveryFamilyNameIsInTheNameTable)
{
    const char *unknown = kv_builtin_unknown_name();
    EXPECT_EQ(unknown, nullptr) << unknown;
}

TEST(KavuBuiltins, ReservedIdsAndUnallocatedIds)
{
    kv_vm.error_word = 0;
    // A handler reports failure only through error_word, so the word is cleared before each call;
    // otherwise an earlier code could be mistaken for this one.
    kv_builtin_for(0)(0, 0);
    EXPECT_EQ(kv_vm.error_word, 3997);
    kv_vm.error_word = 0;
    kv_builtin_for(229)(0, 229);
    EXPECT_EQ(kv_vm.error_word, 3995);
    EXPECT_STREQ(kv_vm.running_builtin, "null()");
    // The error leaves the name set, so it is cleared by hand before the next call.
    kv_vm.running_builtin = nullptr;
    kv_vm.error_word = 0;
    kv_builtin_for(kvc_builtin_max_id + 5)(0, kvc_builtin_max_id + 5);
    EXPECT_EQ(kv_vm.error_word, 3996);
    kv_vm.error_word = 0;
}

TEST(KavuBuiltins, OpcountIsVoidAndClearsTheRunningName)
{
    const kv_outcome o = kv_test_run("opcount()");
    EXPECT_EQ(o.rc, 0);
    EXPECT_EQ(o.shown, "");
    EXPECT_EQ(kv_vm.running_builtin, nullptr);
}

TEST(KavuBuiltins, PushHelpersAndReturnKeepingAnArgument)
{
    ASSERT_TRUE(kv_stack_init());
    KavuValue **base = kv_vm.top;
    ASSERT_TRUE(kv_push_string("abc", 3));
    EXPECT_EQ(top_string(), "abc");
    ASSERT_TRUE(kv_push_string_obj("macro text"));
    EXPECT_EQ(top_string(), "macro text");
    // The six bytes are "hello" and its terminating zero, yet a whole copy reads back as five
    // characters.
    GSO *g = gso_alloc_copy(130, 6, "hello");
    ASSERT_NE(g, nullptr);
    for (auto [len, want] : {std::pair<int64_t, const char *>{2, "he"}, {0, "hello"}, {-1, "hello"}, {9, "hello"}}) {
        ASSERT_TRUE(kv_push_strl_part(g, len));
        EXPECT_EQ(top_string(), want) << len;
        kv_pop_release();
    }
    gso_free(g);
    // Two arguments, the first returned: it stays, in the first slot.
    KavuValue *first = kv_arg(2, 1);
    kv_vm.running_builtin = "x()";
    ASSERT_TRUE(kv_builtin_return(2, first));
    // Two arguments occupied base + 1 and base + 2. Returning the first drops the second and
    // leaves one value, whose single reference is the one the stack holds.
    EXPECT_EQ(kv_vm.top, base + 1);
    EXPECT_EQ(*kv_vm.top, first);
    EXPECT_EQ(top_string(), "abc");
    EXPECT_EQ(kv_vm.running_builtin, nullptr);
    EXPECT_EQ(first->refcount, 1);
    ASSERT_TRUE(kv_push_real(2.5));
    ASSERT_TRUE(kv_push_empty());
    EXPECT_EQ((*kv_vm.top)->rows, 0);
    EXPECT_EQ((*kv_vm.top)->cols, 0);
    while (kv_vm.top != base) kv_pop_release();
}
