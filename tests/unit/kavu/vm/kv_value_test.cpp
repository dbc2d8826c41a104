// Value records, pools, reference counts, value creation with its size
// check, element setters, the shared argument checks and the traceback.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kernel/expr/funcs/math_elem.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/kavu/vm/kv_error.h"
#include "kernel/kavu/vm/kv_value.h"
#include "kernel/kavu/vm/kv_vm.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/output/kmcl/kmcl_capture.h"

namespace {

// What the display primitives write while it lives, on a wide line so that
// long traceback lines are not wrapped.
class wide_capture {
public:
    // The initializer list saves the interpreter's quiet level before the body zeroes it, so the
    // destructor can put the old level back when the capture ends.
    wide_capture() : quiet_(interp.quiet_level)
    {
        interp.quiet_level = 0;
        kmcl_capture_begin(&cap_, 250);
    }
    ~wide_capture()
    {
        // Called for its side effect: a capture whose text was not read is still open here and has
        // to be ended before cap_ is destroyed. If it was read already, done_ makes this a no-op
        // on the capture.
        text();
        interp.quiet_level = quiet_;
    }
    // The first call ends the capture and keeps its lines; later calls rebuild the same string
    // from lines_. A test can therefore use it both in an expectation and in the failure message,
    // but output written after the first call is not in the result.
    std::string text()
    {
        if (!done_) lines_ = kmcl_capture_end(&cap_);
        done_ = true;
        std::string t;
        for (const auto &l : lines_) t += l + "\n";
        return t;
    }

private:
    kmcl_capture cap_;
    std::vector<std::string> lines_;
    uint8_t quiet_;
    bool done_ = false;
};

// Counts the records on one kind's list. For values this includes headers parked in the pool, so
// callers that want live records subtract kv_pool.headers_n.
int kind_count(int kind)
{
    int n = 0;
    for (nobj_rec *r = nobj_tables.kind_heads[kind]; r; r = r->kind_next) ++n;
    return n;
}

// Walks the values in use, starting from null and ending at null. Values that were freed into the
// pool do not count, which is what lets TearDown compare this number although the pools may have
// filled during the test.
int in_use_values()
{
    int n = 0;
    for (KavuValue *v = kv_next_global(nullptr); v; v = kv_next_global(v)) ++n;
    return n;
}

class KvValue : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kv_stack_init());
        kv_vm.depth = 0;
        // The level must be zero before the flush below, because kv_flush_pools leaves the pools
        // alone while a statement is running.
        kv_stmt_level = 0;
        kv_flush_pools();
        used_ = in_use_values();
    }
    void TearDown() override
    {
        // The error state is global and several tests end with a code still set, so it is cleared
        // here and does not leak into the next test.
        kv_vm.error_word = 0;
        kv_vm.first_error = 0;
        kv_vm.cur_fn = nullptr;
        kv_vm.running_builtin = nullptr;
        kv_vm.line = 0;
        // Each test has to free or release every value it makes, named ones and functions
        // included; one forgotten value raises the count above used_.
        EXPECT_EQ(in_use_values(), used_) << "a test left a value in use";
    }
    int used_ = 0;
};

TEST_F(KvValue, EmptyValueStillHasABlock)
{
    KavuValue *v = kv_new_matrix(KV_REAL, 0, 5);
    ASSERT_NE(v, nullptr);
    EXPECT_NE(v->data, nullptr);
    EXPECT_EQ(v->bytes, 0u);
    EXPECT_EQ(v->rows, 0);
    EXPECT_EQ(v->cols, 5);
    // A fresh unnamed value belongs to nobody: its count is 0 until it is pushed, stored or given
    // a count by hand. That is why these tests end it with kv_free_value and not with kv_release.
    EXPECT_EQ(v->refcount, 0);
    EXPECT_EQ(v->level, 0);
    kv_free_value(v);

    KavuValue *t = kv_new_tmp(0);
    ASSERT_NE(t, nullptr);
    // A request for 0 bytes is raised to 8, so a raw temporary has room for one word.
    EXPECT_EQ(t->bytes, 8u);
    EXPECT_EQ(t->eltype, KV_RAW);
    kv_free_value(t);
}

// Sizes whose byte count wraps in 64 bits: each must fail before anything
// is allocated, with the allocation message under the right name.
TEST_F(KvValue, SizeCheckCatchesEveryWrappingProduct)
{
    struct Case {
        int16_t type;
        const char *name;
        uint64_t r, c;
        const char *text;
    } cases[] = {
        {KV_REAL, "", 1, 1ull << 61, "unable to allocate real <tmp>[1,2305843009213693952]"},
        {KV_REAL, "", 2, 1ull << 61, "unable to allocate real <tmp>[2,2305843009213693952]"},
        {KV_COMPLEX, "", 1ull << 60, 1, "unable to allocate complex <tmp>[1152921504606846976,1]"},
        {KV_STRING, "", 1ull << 32, 1ull << 32, "unable to allocate string <tmp>[4294967296,4294967296]"},
        {KV_POINTER, "p", 3, 1ull << 62, "unable to allocate pointer p[3,4611686018427387904]"},
        {KV_REAL, "big", 1ull << 61, 1, "unable to allocate real big[2305843009213693952,1]"},
    };
    // Traced in bytes: a real takes 8, so 1 x 2^61 gives 2^64, which wraps to 0 and would look
    // like an empty matrix. A complex takes 16, so 2^60 rows are enough. For the string case the
    // element count 2^32 x 2^32 already wraps before any multiplication by the element size.
    for (const Case &c : cases) {
        const int before = kind_count(KV_KIND_VALUE);
        // A failed creation may move a header between the pool and use, so neither count is
        // compared alone; records minus pooled headers must come out the same as before.
        const int pooled = kv_pool.headers_n;
        wide_capture cap;
        // An empty name in the table selects the unnamed creator, whose message shows <tmp> in
        // place of a name.
        KavuValue *v = *c.name ? kv_new_named(c.name, c.type, c.r, c.c) : kv_new_matrix(c.type, c.r, c.c);
        EXPECT_EQ(v, nullptr) << c.text;
        // Once the traceback line is written the word changes to KV_ERR_REPORTED, so that the
        // message is not printed twice; the real code 3900 survives in first_error.
        EXPECT_EQ(kv_vm.error_word, KV_ERR_REPORTED);
        EXPECT_EQ(kv_vm.first_error, 3900);
        EXPECT_NE(cap.text().find(std::string(": ") + " 3900  " + c.text), std::string::npos) << cap.text();
        EXPECT_EQ(kind_count(KV_KIND_VALUE) - kv_pool.headers_n, before - pooled) << c.text;
        kv_vm.error_word = 0;
        kv_vm.first_error = 0;
    }
}

// Inside a quiet scope (a command-language expression using Kavu values) an
// allocation failure is only recorded: no traceback line, the first error of
// a Kavu statement is untouched; scopes nest.
TEST_F(KvValue, QuietScopeRecordsAllocationFailuresWithoutATraceback)
{
    {
        kv_quiet_scope outer;
        {
            // The inner scope ends at once while the outer one lives on. If leaving a scope simply
            // switched quiet mode off, the allocation below would print a traceback.
            kv_quiet_scope inner;
        }
        wide_capture cap;
        EXPECT_EQ(kv_new_matrix(KV_REAL, 2, 1ull << 61), nullptr);
        EXPECT_EQ(cap.text(), "");
        // In a quiet scope the word keeps the plain code, where the same failure outside ends as
        // KV_ERR_REPORTED.
        EXPECT_EQ(kv_vm.error_word, 3900);
        EXPECT_EQ(kv_vm.first_error, 0);
    }
    kv_vm.error_word = 0;
    wide_capture cap;
    // The same call with both scopes gone must report again, which shows that the nesting count
    // went back to zero.
    EXPECT_EQ(kv_new_matrix(KV_REAL, 2, 1ull << 61), nullptr);
    EXPECT_NE(cap.text().find(" 3900  unable to allocate real <tmp>"), std::string::npos) << cap.text();
    EXPECT_EQ(kv_vm.error_word, KV_ERR_REPORTED);
    kv_vm.error_word = 0;
    kv_vm.first_error = 0;
}

TEST_F(KvValue, ReferenceCountsOfTemporariesAndGlobals)
{
    KavuValue *t = kv_new_real(3);
    ASSERT_TRUE(kv_push(t));
    EXPECT_EQ(t->refcount, 1);
    // Read after the value was made, since creation may itself take a header from the pool.
    const int pooled = kv_pool.headers_n;
    kv_pop_release();  // the only reference: freed, back in the pool
    EXPECT_EQ(kv_pool.headers_n, pooled + 1);

    KavuValue *g = kv_new_named("gx", KV_REAL, 1, 1);
    ASSERT_NE(g, nullptr);
    // A named value starts with one reference, held by its name, and level -1 marks it as global.
    // The two pushes take the count to 3 and the two pops bring it back to 1, so it stays findable
    // until kv_release drops the last one.
    EXPECT_EQ(g->refcount, 1);
    EXPECT_EQ(g->level, -1);
    EXPECT_EQ(kv_find_global("gx"), g);
    ASSERT_TRUE(kv_push(g));
    ASSERT_TRUE(kv_push(g));
    kv_pop_release();
    kv_pop_release();
    EXPECT_EQ(g->refcount, 1);
    EXPECT_EQ(kv_find_global("gx"), g);
    kv_release(g);
    EXPECT_EQ(kv_find_global("gx"), nullptr);
}

TEST_F(KvValue, NamedValueOfALevelIsFoundOnlyByTheInteractiveLookup)
{
    KavuValue *v = kv_new_matrix(KV_REAL, 1, 1);
    // Naming alone leaves the level at 0, and kv_find_global skips a value that is not at level
    // -1; kv_find_global_any does not look at the level.
    kv_set_name(v, "loc");
    EXPECT_EQ(kv_find_global("loc"), nullptr);
    EXPECT_EQ(kv_find_global_any("loc"), v);
    kv_free_value(v);
}

TEST_F(KvValue, PointerCycleIsFreedOnce)
{
    KavuValue *p = kv_new_matrix(KV_POINTER, 1, 2);
    ASSERT_NE(p, nullptr);
    KavuValue **el = static_cast<KavuValue **>(p->data);
    EXPECT_EQ(el[0], nullptr);
    kv_set_ptr(el, 0, p);  // the value points at itself
    KavuValue *x = kv_new_real(1);
    kv_set_ptr(el, 1, x);
    // The single reference is the one held by its own element 0; kv_set_ptr counts a
    // self-reference like any other.
    EXPECT_EQ(p->refcount, 1);
    const int pooled = kv_pool.headers_n;
    // The count falls to 0 while element 0 still points at the value being freed. Releasing the
    // elements must not start a second free of the container, which would put its header into the
    // pool twice.
    kv_release(p);
    EXPECT_EQ(kv_pool.headers_n, pooled + 2);  // the container and its real element, each once
}

TEST_F(KvValue, StoringAnElementsOwnValueKeepsItAlive)
{
    KavuValue *p = kv_new_matrix(KV_POINTER, 1, 1);
    KavuValue *x = kv_new_real(7);
    KavuValue **el = static_cast<KavuValue **>(p->data);
    kv_set_ptr(el, 0, x);
    // The new reference has to be taken before the old one is dropped. In the other order the
    // count would go 1, 0 and x would be freed while it is being stored.
    kv_set_ptr(el, 0, x);
    EXPECT_EQ(x->refcount, 1);
    EXPECT_EQ(*kv_real(x), 7);
    // The container has count 0 and is freed directly; that releases x as well, so x needs no call
    // of its own.
    kv_free_value(p);
}

TEST_F(KvValue, ReallocToTheSameSizeKeepsTheBlock)
{
    KavuValue *v = kv_new_matrix(KV_STRING, 2, 2);
    void **el = static_cast<void **>(v->data);
    ASSERT_FALSE(kv_str_set(el, 1, "abc", 3));
    void *block = v->data;
    // Here, as in the element setters, false means success. An equal size reuses the block but
    // still drops the old contents, which is why el can be read afterwards.
    EXPECT_FALSE(kv_value_realloc(v, v->bytes));
    EXPECT_EQ(v->data, block);
    EXPECT_EQ(el[1], nullptr);  // the strings were freed
    kv_zero_strings(v);
    kv_free_value(v);
}

TEST_F(KvValue, PoolCapacities)
{
    std::vector<KavuValue *> vs;
    // Freeing 600 values is more than enough to fill both pools; whatever does not fit is given up
    // and not pooled.
    for (int i = 0; i < 600; ++i) vs.push_back(kv_new_real(i));
    for (KavuValue *v : vs) kv_free_value(v);
    EXPECT_EQ(kv_pool.headers_n, KV_HEADER_POOL_CAP);
    EXPECT_EQ(kv_pool.scalars_n, KV_SCALAR_POOL_CAP);
    // Taken with the header pool full, so that the flush below must lower it by exactly
    // KV_HEADER_POOL_CAP: pooled headers are still records on the kind list.
    const int records = kind_count(KV_KIND_VALUE);
    kv_stmt_level = 1;  // a running statement keeps the pools
    kv_flush_pools();
    EXPECT_EQ(kv_pool.headers_n, KV_HEADER_POOL_CAP);
    kv_stmt_level = 0;
    kv_flush_pools();
    EXPECT_EQ(kv_pool.headers_n, 0);
    EXPECT_EQ(kv_pool.scalars_n, 0);
    EXPECT_EQ(kind_count(KV_KIND_VALUE), records - KV_HEADER_POOL_CAP);
}

TEST_F(KvValue, FunctionsAreFoundInTheirScopeFirst)
{
    KavuValue *plain = kv_new_function(nullptr, "f", nullptr, 16);
    KavuValue *member = kv_new_function("myado", "f", nullptr, 16);
    ASSERT_TRUE(plain && member);
    EXPECT_EQ(plain->refcount, 1);
    EXPECT_EQ(plain->level, -1);
    EXPECT_TRUE(kv_is_function(plain));
    // The same name exists in two scopes. A lookup from "myado" prefers its own function, while
    // "other" has none and falls back to the plain one. A third argument that matches nothing gets
    // no such fallback and gives null.
    EXPECT_EQ(kv_find_function("myado", "f", nullptr), member);
    EXPECT_EQ(kv_find_function("other", "f", nullptr), plain);
    EXPECT_EQ(kv_find_function(nullptr, "f", nullptr), plain);
    EXPECT_EQ(kv_find_function(nullptr, "f", "sub"), nullptr);
    kv_release(member);
    EXPECT_EQ(kv_find_function("myado", "f", nullptr), plain);
    kv_release(plain);
    EXPECT_EQ(kv_find_function(nullptr, "f", nullptr), nullptr);
}

TEST_F(KvValue, AnyObjectsIgnoresScopedFunctionsButNotAGlobal)
{
    // A precondition for the rest: a global or plain function left by an earlier test would make
    // every later answer here true.
    ASSERT_FALSE(kv_any_objects()) << "the process starts with Kavu empty";
    KavuValue *scoped = kv_new_function("myado", "helper", nullptr, 16);
    ASSERT_NE(scoped, nullptr);
    EXPECT_FALSE(kv_any_objects());
    KavuValue *g = kv_new_named("one", KV_REAL, 1, 1);
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(kv_any_objects());
    kv_release(g);
    EXPECT_FALSE(kv_any_objects());
    KavuValue *plain = kv_new_function(nullptr, "defined", nullptr, 16);
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(kv_any_objects());
    kv_release(plain);
    kv_release(scoped);
    // With nothing left the pools are given back.
    KavuValue *t = kv_new_real(1);
    kv_release(t);
    ASSERT_GT(kv_pool.headers_n, 0);
    // The query has a side effect: when it finds nothing it also flushes the pools, so both
    // counters are zero after it.
    EXPECT_FALSE(kv_any_objects());
    EXPECT_EQ(kv_pool.headers_n, 0);
    EXPECT_EQ(kv_pool.scalars_n, 0);
}

TEST_F(KvValue, AssignMovesASoleTemporaryAndCopiesOtherwise)
{
    KavuValue *d = kv_new_named("dst", KV_STRING, 3, 2);
    ASSERT_FALSE(kv_str_set(static_cast<void **>(d->data), 0, "old", 3));
    KavuValue *s = kv_new_matrix(KV_REAL, 2, 3);
    for (int i = 0; i < 6; ++i) kv_real(s)[i] = i;
    // A count of 1 set by hand makes s a sole temporary, the case in which its block may be handed
    // over without copying.
    s->refcount = 1;
    void *block = s->data;
    ASSERT_FALSE(kv_assign_value(d, s, true));
    EXPECT_EQ(d->data, block);
    EXPECT_EQ(d->eltype, KV_REAL);
    EXPECT_EQ(d->rows, 2);
    // The two values swap contents: s now holds the 3 x 2 string block, and releasing it frees
    // "old".
    EXPECT_EQ(s->eltype, KV_STRING);  // the old contents go with the source
    kv_release(s);

    KavuValue *s2 = kv_new_matrix(KV_REAL, 1, 2);
    kv_real(s2)[0] = 5;
    kv_real(s2)[1] = 6;
    // With a second reference someone else could still read s2, so its block must stay where it is
    // and d gets a copy.
    s2->refcount = 2;
    ASSERT_FALSE(kv_assign_value(d, s2, true));
    EXPECT_NE(d->data, s2->data);
    EXPECT_EQ(d->rows, 1);
    EXPECT_EQ(kv_real(d)[1], 6);
    // Frees whatever the count says, here 2; kv_release would only have lowered it to 1 and left
    // the value in use.
    kv_free_value(s2);

    // Self-assignment must be caught before the target's old contents are dropped, since they are
    // also the source.
    ASSERT_FALSE(kv_assign_value(d, d, true));
    EXPECT_EQ(kv_real(d)[0], 5);
    kv_release(d);
}

TEST_F(KvValue, DuplicateCopiesStringsAndComplexPlanes)
{
    KavuValue *s = kv_new_matrix(KV_STRING, 1, 2);
    void **el = static_cast<void **>(s->data);
    // The string holds a zero byte, so the length is passed explicitly and the copy is checked
    // with its stored length and memcmp; a copy that stopped at the zero would keep one byte.
    ASSERT_FALSE(kv_str_set(el, 0, "a\0b", 3));
    KavuValue *d = kv_dup_value(s);
    ASSERT_NE(d, nullptr);
    void **de = static_cast<void **>(d->data);
    EXPECT_NE(de[0], el[0]);
    EXPECT_EQ(kv_str_len(de[0]), 3);
    EXPECT_EQ(std::memcmp(kv_str_bytes(de[0]), "a\0b", 3), 0);
    EXPECT_EQ(de[1], nullptr);
    kv_free_value(s);
    kv_free_value(d);

    KavuValue *r = kv_new_matrix(KV_REAL, 1, 2);
    kv_real(r)[0] = 2;
    kv_real(r)[1] = MATH_MISSING;
    KavuValue *z = kv_new_matrix(KV_COMPLEX, 1, 2);
    // A complex block holds all real parts first and then all imaginary parts. For 1 x 2 that puts
    // the real parts at 0 and 1 and the imaginary parts at 2 and 3.
    ASSERT_FALSE(kv_copy_block(z, 0, 0, r, 0, 0, 1, 2));
    EXPECT_EQ(kv_real(z)[2], 0);              // imaginary part of 2
    EXPECT_EQ(kv_real(z)[3], MATH_MISSING);   // a missing element is missing in both parts
    KavuValue *s3 = kv_new_matrix(KV_STRING, 1, 1);
    // True means refused: a string block cannot go into a complex matrix, and the type error is
    // 3250.
    EXPECT_TRUE(kv_copy_block(z, 0, 0, s3, 0, 0, 1, 1));
    EXPECT_EQ(kv_vm.error_word, 3250);
    kv_free_value(r);
    kv_free_value(z);
    kv_free_value(s3);
}

TEST_F(KvValue, StringElements)
{
    void *el[2] = {nullptr, nullptr};
    // The empty string has no block: zero length or a null source both leave the element null.
    EXPECT_FALSE(kv_str_set(el, 0, "x", 0));
    EXPECT_EQ(el[0], nullptr);
    EXPECT_FALSE(kv_str_set(el, 0, nullptr, 4));
    EXPECT_EQ(el[0], nullptr);
    ASSERT_FALSE(kv_str_set(el, 0, "ab", 2));
    ASSERT_FALSE(kv_str_set(el, 1, "abc", 3));
    // "ab" is a prefix of "abc" and sorts before it; a null element sorts before any string with
    // bytes.
    EXPECT_LT(kv_strcmp(el[0], el[1]), 0);
    EXPECT_GT(kv_strcmp(el[1], el[0]), 0);
    EXPECT_EQ(kv_strcmp(nullptr, nullptr), 0);
    EXPECT_EQ(kv_strcmp(nullptr, el[0]), -1);
    EXPECT_EQ(kv_strcmp(el[0], nullptr), 1);
    void *kept = el[1];
    // Asking for the length the element already has keeps its block, so the pointer does not
    // change.
    ASSERT_FALSE(kv_str_alloc(el, 1, 3));
    EXPECT_EQ(el[1], kept);
    // The first byte is 0xC3. Compared as a signed char it would be negative and sort before 'z',
    // so the comparison has to treat bytes as unsigned.
    ASSERT_FALSE(kv_str_set(el, 1, "\xc3\xa9", 2));
    ASSERT_FALSE(kv_str_set(el, 0, "z", 1));
    EXPECT_GT(kv_strcmp(el[1], el[0]), 0);  // bytes above 127 sort after ASCII
    // These elements live in a local array, not in a value, so the count in TearDown would not
    // notice them; setting them to null frees their blocks.
    kv_str_set(el, 0, nullptr, 0);
    kv_str_set(el, 1, nullptr, 0);
}

// A block's length word holds the length plus 1: a string of 2^31 - 1
// bytes cannot be held and is refused before anything is allocated or
// read, with the code of a string too long; the element keeps what it had.
TEST_F(KvValue, StringLongerThanABlockHoldsIsRefused)
{
    void *el[1] = {nullptr};
    ASSERT_FALSE(kv_str_set(el, 0, "ab", 2));
    void *kept = el[0];
    // One readable byte stands behind a claimed length of 2^31 - 1, so a copy made before the
    // length check would run far past it.
    const char dummy = 'x';
    for (int32_t n : {KV_STR_MAX + 1}) {
        kv_vm.error_word = 0;
        EXPECT_TRUE(kv_str_set(el, 0, &dummy, n));
        EXPECT_EQ(kv_vm.error_word, 3492);
        kv_vm.error_word = 0;
        EXPECT_TRUE(kv_str_alloc(el, 0, n));
        EXPECT_EQ(kv_vm.error_word, 3492);
        EXPECT_EQ(el[0], kept);
    }
    kv_vm.error_word = 0;
    kv_str_set(el, 0, nullptr, 0);
}

TEST_F(KvValue, CountArguments)
{
    struct Case {
        double x;
        uint64_t r, c;
        int64_t want;
        int32_t code;
    } cases[] = {
        {2.7, 1, 1, 2, 0},        {0, 1, 1, 0, 0},           {-0.5, 1, 1, -1, 3300},
        {0x1p40, 1, 1, -1, 3300}, {MATH_MISSING, 1, 1, -1, 3300}, {1, 1, 2, -1, 3204},
    };
    // A fraction is cut off, so 2.7 gives 2, but -0.5 is refused although it would cut to 0: the
    // sign is tested before truncation. 2^40 and missing are out of range with 3300, and a 1 x 2
    // matrix fails as not scalar with 3204. Failure returns -1, which no valid count can be.
    for (const Case &c : cases) {
        KavuValue *v = kv_new_matrix(KV_REAL, c.r, c.c);
        for (int64_t i = 0; i < v->rows * v->cols; ++i) kv_real(v)[i] = c.x;
        kv_vm.error_word = 0;
        EXPECT_EQ(kv_get_count_arg(v), c.want) << c.x;
        EXPECT_EQ(kv_vm.error_word, c.code) << c.x;
        kv_free_value(v);
    }
    KavuValue *s = kv_new_matrix(KV_STRING, 1, 1);
    EXPECT_EQ(kv_get_count_arg(s), -1);
    // The word still held 3204 from the last case, so finding 3253 proves that this call set it.
    EXPECT_EQ(kv_vm.error_word, 3253);
    kv_free_value(s);
}

TEST_F(KvValue, ConformabilityAndIndexes)
{
    struct Case {
        uint64_t r, c;
        bool ok;
        int64_t idx21;  // index of position (2, 1) of a 3 x 4 result
    } cases[] = {{3, 4, true, 9}, {1, 1, true, 0}, {3, 1, true, 2}, {1, 4, true, 1}, {4, 1, false, -1}};
    // A value fits a 3 x 4 result if each of its dimensions equals the result's or is 1, and a
    // dimension of 1 is repeated. Storage is by rows, counted from 0, so position (2, 1) is 2 * 4
    // + 1 = 9 in a full matrix, 2 in a column, 1 in a row and 0 in a scalar.
    for (const Case &c : cases) {
        KavuValue *v = kv_new_matrix(KV_REAL, c.r, c.c);
        EXPECT_EQ(kv_c_conformable(3, 4, v), c.ok) << c.r << "x" << c.c;
        if (c.ok) {
            EXPECT_EQ(kv_c_index(3, 4, 2, 1, v), c.idx21);
        }
        kv_free_value(v);
    }
    // True means the dimensions are refused. Zero rows pass with any number of columns since there
    // is nothing to store, while 2^32 x 2^32 is refused because the product 2^64 wraps to 0.
    EXPECT_TRUE(kv_check_dims(-1, 0));
    EXPECT_EQ(kv_vm.error_word, 3300);
    EXPECT_FALSE(kv_check_dims(0, 1ll << 62));
    EXPECT_TRUE(kv_check_dims(1ll << 32, 1ll << 32));
}

TEST_F(KvValue, MissingValues)
{
    KavuValue *e = kv_new_matrix(KV_REAL, 0, 0);
    // For an empty matrix the flag decides the answer: with false it counts as missing, with true
    // it does not.
    EXPECT_TRUE(kv_has_missing(e, false));
    EXPECT_FALSE(kv_has_missing(e, true));
    kv_free_value(e);
    KavuValue *s = kv_new_matrix(KV_STRING, 1, 1);
    EXPECT_TRUE(kv_has_missing(s, true));
    kv_free_value(s);
    KavuValue *z = kv_new_matrix(KV_COMPLEX, 2, 2);
    for (int i = 0; i < 8; ++i) kv_real(z)[i] = 1;
    EXPECT_FALSE(kv_has_missing(z, false));
    // A 2 x 2 complex matrix is eight doubles, so a scan that covered just rows * cols of them
    // would miss this one.
    kv_real(z)[7] = MATH_MISSING;  // the last imaginary part
    EXPECT_TRUE(kv_has_missing(z, false));
    EXPECT_FALSE(kv_clear_elements(z));
    EXPECT_EQ(kv_real(z)[0], MATH_MISSING);
    kv_free_value(z);
}

TEST_F(KvValue, TracebackLines)
{
    KavuValue *stmt = kv_new_function(nullptr, "<istmt0>", nullptr, 16);
    KavuValue *fn = kv_new_function(nullptr, "myf", nullptr, 16);
    struct Case {
        KavuValue *fn;
        const char *builtin;
        int32_t code;
        int32_t line;
        const char *want;
    } cases[] = {
        {stmt, nullptr, 3200, 0, "                 <istmt>:  3200  conformability error\n"},
        {fn, nullptr, 3333, 0, "                   myf():  3333  Korva returned error\n"},
        {fn, nullptr, 645, 12, "                   myf():   645  file error [12]\n"},
        {fn, "sqrt()", 3101, 0,
         "                  sqrt():  3101  matrix found where function required\n"
         "                   myf():     -  function returned error\n"},
        {stmt, nullptr, KV_ERR_PASSED, 0, "                 <istmt>:     -  function returned error\n"},
        {stmt, nullptr, KV_ERR_REPORTED, 0, ""},
        {stmt, nullptr, KV_ERR_EXIT, 0, ""},
        {stmt, nullptr, KV_ERR_BREAK, 0, ""},
    };
    // The name is right-aligned to 24 columns and the code to 4. The statement function shows as
    // <istmt>, without its number and without parentheses. When a builtin is running it gets the
    // line with the code, and the function that called it gets "-".
    for (const Case &c : cases) {
        kv_vm.cur_fn = c.fn;
        kv_vm.running_builtin = c.builtin;
        kv_vm.line = c.line;
        kv_vm.error_word = c.code;
        wide_capture cap;
        kv_report_error();
        EXPECT_EQ(cap.text(), c.want) << c.code;
        // Codes up to 1 and KV_ERR_EXIT come back unchanged. Any other, such as 3200, is replaced
        // by KV_ERR_PASSED, so the next function out prints "-" and does not repeat the message.
        const bool quiet = c.code <= 1 || c.code == KV_ERR_EXIT;
        EXPECT_EQ(kv_vm.error_word, quiet ? c.code : KV_ERR_PASSED) << c.code;
    }
    kv_release(stmt);
    kv_release(fn);
}

TEST_F(KvValue, MemoryDumpListsValuesAndPools)
{
    KavuValue *g = kv_new_named("shown", KV_REAL, 1, 1);
    wide_capture cap;
    kv_memory_dump();
    const std::string t = cap.text();
    // Searching backwards from position 0 can match only there, so this checks that the dump
    // begins with the header line.
    EXPECT_EQ(t.rfind("al      key     ukey  name               len typ lvl     u1     u2 cu2 cu3  lc\n", 0), 0u);
    // The row for the 1 x 1 real global: 8 bytes long, level -1, dimensions 1 and 1, and a last
    // column of 1.
    EXPECT_NE(t.find("'shown'               8  43  -1      1      1   0   0   1"), std::string::npos) << t;
    EXPECT_NE(t.find(" scalars free\n"), std::string::npos);
    EXPECT_NE(t.find("m_albytes = 0 verified"), std::string::npos);
    kv_release(g);
}

}  // namespace
