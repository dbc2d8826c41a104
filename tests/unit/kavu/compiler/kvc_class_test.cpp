// Class definitions: the class-definition code the compiler builds
// (header words, variable, static, function, virtual, type and name
// records, the hash), the rules on members and their messages, and the
// byte reversal of a definition's code.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kernel/interp/settings/set_cmd.h"
#include "kernel/kavu/compiler/kvc_class.h"
#include "kernel/kavu/compiler/kvc_code.h"
#include "kernel/kavu/vm/kv_clear.h"
#include "kernel/kavu/vm/kv_value.h"
#include "tests/unit/kavu/kv_test_statement.h"

namespace {

void drop_function(const char *name)
{
    while (KavuValue *f = kv_find_function(nullptr, name, nullptr)) kv_free_function(f);
}

std::vector<int32_t> words_of(const char *name)
{
    const KavuValue *f = kv_find_function(nullptr, name, nullptr);
    if (!f) return {};
    const int32_t *w = static_cast<const int32_t *>(f->data);
    return std::vector<int32_t>(w, w + f->rows);
}

std::string text_at(const std::vector<int32_t> &w, int32_t ref)
{
    if (ref <= 0 || static_cast<size_t>(ref) >= w.size()) return "<bad ref>";
    return reinterpret_cast<const char *>(&w[static_cast<size_t>(ref)]);
}

// The name of the record at p (variables: word 4; functions: word 5).
std::string record_name(const std::vector<int32_t> &w, int32_t p)
{
    const int32_t kind = w[static_cast<size_t>(p)];
    return text_at(w, w[static_cast<size_t>(p + (kind >= 2 ? 5 : 4))]);
}

uint32_t hash_of(const std::vector<int32_t> &w)
{
    return kvc_oaat_hash(reinterpret_cast<const unsigned char *>(w.data() + 7), (w.size() - 7) * 4);
}

struct Classes : ::testing::Test {
    void TearDown() override
    {
        for (const char *n : {"A", "B", "K3", "K4", "S", "fnq"}) drop_function(n);
        kv_clear_all();
    }
    static void define(const std::string &text)
    {
        const kv_outcome o = kv_test_run(text);
        ASSERT_EQ(o.rc, 0) << text << "\n" << o.shown;
    }
};

TEST_F(Classes, DefinitionWithoutParentHasTheHiddenSlot)
{
    define("class A { real scalar x; public: string scalar s; private: static real scalar n; void f() }");
    const KavuValue *def = kv_find_function(nullptr, "A", nullptr);
    ASSERT_TRUE(kvc_is_classdef(def));
    EXPECT_EQ(def->cols, -2);
    const std::vector<int32_t> w = words_of("A");
    EXPECT_EQ(w[0], 1510);
    EXPECT_EQ(w[2], 155);
    EXPECT_EQ(text_at(w, w[3]), "A");
    EXPECT_EQ(w[5], 0);
    EXPECT_EQ(w[6], 0);
    EXPECT_EQ(w[7], 0);
    EXPECT_EQ(w[8], 0);
    EXPECT_EQ(w[9], 3);   // x, s and "&0"
    EXPECT_EQ(w[10], 1);  // n
    EXPECT_EQ(w[11], 1);  // f
    EXPECT_EQ(w[12], 0);
    EXPECT_EQ(w[13], 0);
    EXPECT_EQ(w[14], 0);
    EXPECT_EQ(w[15], 23);
    EXPECT_EQ(w[16], 23 + 15);
    EXPECT_EQ(w[17], 23 + 15 + 7);
    EXPECT_EQ(w[18], 23 + 15 + 7 + 9);
    EXPECT_EQ(w[19], w[18]);
    EXPECT_EQ(w[20], 0);
    EXPECT_EQ(w[21], 0);
    EXPECT_EQ(w[22], 0);
    // variable records: kind, access, final, type, name
    EXPECT_EQ(record_name(w, 23), "x");
    EXPECT_EQ(record_name(w, 28), "s");
    EXPECT_EQ(record_name(w, 33), "&0");
    EXPECT_EQ(w[24], 1);
    EXPECT_EQ(w[34], 3);  // "&0" is private
    EXPECT_EQ(w[38], 1);
    EXPECT_EQ(w[39], 3);  // the static n after private:
    EXPECT_EQ(record_name(w, 38), "n");
    EXPECT_EQ(record_name(w, 45), "f");
    // x and n share one type record: real scalar.
    EXPECT_EQ(w[26], w[41]);
    const int32_t t = w[26];
    EXPECT_EQ(std::vector<int32_t>(w.begin() + t, w.begin() + t + 6), (std::vector<int32_t>{4, 1, 1, 0, 0, 0}));
    const int32_t t0 = w[36];  // classdef matrix
    EXPECT_EQ(std::vector<int32_t>(w.begin() + t0, w.begin() + t0 + 4), (std::vector<int32_t>{4, -2, 0, 0}));
    const int32_t tf = w[49];  // void function
    EXPECT_EQ(std::vector<int32_t>(w.begin() + tf, w.begin() + tf + 4), (std::vector<int32_t>{4, 0, 5, 1}));
    EXPECT_EQ(w.back(), 30);
    EXPECT_EQ(static_cast<uint32_t>(w[4]), hash_of(w));
    EXPECT_EQ(w[static_cast<size_t>(w[3]) - 2], 5);  // the name record's kind
}

TEST_F(Classes, ChildCopiesTheParentsVariablesAndVirtualLevels)
{
    define("class A { real scalar a, b; virtual void v(); virtual void w(); void new() }");
    define("class B extends A { real scalar c; void v() }");
    define("class K3 extends B { virtual void w(); void destroy() }");
    const std::vector<int32_t> a = words_of("A"), b = words_of("B"), c = words_of("K3");
    EXPECT_EQ(a[9], 3);
    EXPECT_NE(a[13], 0);
    EXPECT_EQ(record_name(a, a[13]), "new");
    // B: the parent's three records, then c, then its own "&0".
    EXPECT_EQ(b[8], 3);
    EXPECT_EQ(b[9], 5);
    EXPECT_EQ(text_at(b, b[5]), "A");
    EXPECT_EQ(b[6], a[4]);
    const std::vector<std::string> names{"a", "b", "&0", "c", "&0"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(record_name(b, b[15] + 5 * i), names[static_cast<size_t>(i)]) << i;
    // v overridden in B (level 0, the parent's position), w inherited (-1).
    ASSERT_EQ(b[12], 2);
    EXPECT_EQ(b[11], 0);  // v became virtual: no plain function record
    EXPECT_EQ(record_name(b, b[18]), "v");
    EXPECT_EQ(b[b[18] + 1], 0);
    EXPECT_EQ(record_name(b, b[18] + 9), "w");
    EXPECT_EQ(b[b[18] + 10], -1);
    // C: v two generations back (-1 from B's 0), w overridden (0).
    EXPECT_EQ(c[8], 5);
    EXPECT_EQ(c[9], 6);
    ASSERT_EQ(c[12], 2);
    EXPECT_EQ(c[c[18] + 1], -1);
    EXPECT_EQ(c[c[18] + 10], 0);
    EXPECT_EQ(record_name(c, c[14]), "destroy");
    EXPECT_TRUE(kvc_class_derives("K3", "A"));
    EXPECT_TRUE(kvc_class_derives("K3", "K3"));
    EXPECT_FALSE(kvc_class_derives("A", "K3"));
    // An inherited-only virtual keeps level -2 two generations down.
    define("class K4 extends K3 { }");
    const std::vector<int32_t> d = words_of("K4");
    EXPECT_EQ(d[d[18] + 1], -2);
    EXPECT_EQ(d[d[18] + 10], -1);
}

TEST_F(Classes, HashFollowsMembersNotTheHeader)
{
    define("class A { real scalar x }");
    const std::vector<int32_t> one = words_of("A");
    drop_function("A");
    define("class A { real scalar y }");
    const std::vector<int32_t> two = words_of("A");
    EXPECT_NE(one[4], two[4]);
    drop_function("A");
    define("class A { real scalar x }");
    EXPECT_EQ(words_of("A")[4], one[4]);
    // A different class name (word 3's text) lies past word 7, so it counts.
    define("class B { real scalar x }");
    EXPECT_NE(words_of("B")[4], one[4]);
}

TEST_F(Classes, RulesAndTheirMessages)
{
    define("class A { final real scalar x; final static real scalar n; final void f(); final virtual real scalar v(); "
           "virtual real scalar g() }");
    const struct {
        const char *text, *message;
    } cases[] = {
        {"class B extends A { real scalar x }", "x:  variable declared final may not be redefined"},
        {"class B extends A { static real scalar n }", "n:  static variable declared final may not be redefined"},
        {"class B extends A { void f() }", "f():  function declared final may not be modified"},
        {"class B extends A { virtual real scalar v() }", "v():  virtual function declared final may not be modified"},
        {"class B extends A { virtual string scalar g() }", "g():  virtual function type mismatch"},
        {"class B { virtual static f() }", "virtual functions may not be static"},
        {"class B { real new() }", "new() must be void"},
        {"class B { virtual void new() }", "new() may not be virtual"},
        {"class B { static void destroy() }", "destroy() may not be static"},
        {"class B { final void destroy() }", "destroy() may not be final"},
        {"class B extends Z { }", "class Z undefined"},
        {"class B implements A { }", "implements found where nothing or extends expected"},
        {"class B { x }", "type declaration required"},
    };
    for (const auto &c : cases) {
        const kv_outcome o = kv_test_run(c.text);
        EXPECT_NE(o.rc, 0) << c.text;
        EXPECT_EQ(o.shown, std::string(c.message) + "\n") << c.text;
        EXPECT_EQ(kv_find_function(nullptr, "B", nullptr), nullptr) << c.text;
    }
    define("real scalar fnq() return(1)");
    const kv_outcome o = kv_test_run("class B extends fnq { }");
    EXPECT_EQ(o.shown, "function fnq() is not a class\n");
    const kv_outcome again = kv_test_run("class A { }");
    EXPECT_EQ(again.shown, "A() already exists\n");
}

TEST_F(Classes, ByteReversalTwiceRestoresTheCode)
{
    define("struct S { real scalar q }");
    define("class A { struct S scalar s; static pointer(real scalar) scalar p; virtual void v(); void f() }");
    std::vector<int32_t> w = words_of("A");
    const std::vector<int32_t> orig = w;
    w[21] = 0x01020304;
    w[22] = 0x05060708;
    std::vector<int32_t> copy = w;
    ASSERT_FALSE(classdefrevbytes(copy.data(), copy.size()));
    EXPECT_EQ(copy[0], static_cast<int32_t>(__builtin_bswap32(1510)));
    EXPECT_EQ(static_cast<uint32_t>(copy[21]), 0x08070605u);
    EXPECT_EQ(static_cast<uint32_t>(copy[22]), 0x04030201u);
    // Name texts stay as they were.
    EXPECT_EQ(text_at(copy, orig[3]), "A");
    for (size_t i = 0; i <= 20; ++i)
        EXPECT_EQ(copy[i], static_cast<int32_t>(__builtin_bswap32(static_cast<uint32_t>(w[i])))) << i;
    // Record heads are reversed: the first variable record's kind 0 stays
    // 0, its access 1 becomes 0x01000000.
    EXPECT_EQ(copy[23], 0);
    EXPECT_EQ(copy[24], 0x01000000);
    // A code without its end word, or with an unknown record kind, fails.
    std::vector<int32_t> cut(orig.begin(), orig.end() - 1);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(classdefrevbytes(cut.data(), cut.size()));
    std::vector<int32_t> bad = orig;
    bad[23] = 9;
    EXPECT_TRUE(classdefrevbytes(bad.data(), bad.size()));
    std::vector<int32_t> early = orig;
    early.push_back(30);
    EXPECT_TRUE(classdefrevbytes(early.data(), early.size()));
    testing::internal::GetCapturedStdout();
}

struct ClassRuns : ::testing::Test {
    void TearDown() override
    {
        kv_clear_all();
        for (const char *n : {"P", "Q", "R", "f", "g"}) drop_function(n);
    }
    static void run_ok(const std::string &text)
    {
        const kv_outcome o = kv_test_run(text);
        ASSERT_EQ(o.rc, 0) << text << "\n" << o.shown;
    }
    static int32_t *code_of(const char *name)
    {
        KavuValue *f = kv_find_function(nullptr, name, nullptr);
        return f ? static_cast<int32_t *>(f->data) : nullptr;
    }
};

TEST_F(ClassRuns, PreparationLastsOneStatement)
{
    run_ok("class P { real scalar a; static real scalar n; virtual real scalar v() }");
    run_ok("class Q extends P { real scalar b; real scalar v() }");
    run_ok("real scalar P::v() return(1)");
    run_ok("real scalar Q::v() return(a + b + n)");
    run_ok("q = Q()");
    // Unprepared at the end of the statement: stamp and parent cache clear.
    int32_t *w = code_of("Q");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w[20], 0);
    EXPECT_EQ(w[21], 0);
    EXPECT_EQ(w[22], 0);
    run_ok("q.a = 1");
    run_ok("q.b = 2");
    run_ok("q.n = 10");
    kv_outcome o = kv_test_run("q.v()");
    EXPECT_EQ(o.rc, 0) << o.shown;
    EXPECT_EQ(o.shown, "  13\n");
    // The static lives in the class holding it: P's, seen through a P too.
    run_ok("p = P()");
    o = kv_test_run("p.n, p.v()");
    EXPECT_NE(o.shown.find("10"), std::string::npos) << o.shown;
    // The instance holds Q's definition in its last slot and P's in P's.
    const KavuValue *q = kv_find_global_any("q");
    ASSERT_NE(q, nullptr);
    const KavuValue *inst = static_cast<KavuValue *const *>(q->data)[0];
    ASSERT_EQ(inst->rows, 4);  // a, P's "&0", b, Q's "&0"
    EXPECT_EQ(static_cast<KavuValue *const *>(inst->data)[3], kv_find_function(nullptr, "Q", nullptr));
    EXPECT_EQ(static_cast<KavuValue *const *>(inst->data)[1], kv_find_function(nullptr, "P", nullptr));
}

TEST_F(ClassRuns, StampMismatchesAndFailedPreparation)
{
    run_ok("class P { real scalar a; real scalar g(); virtual real scalar v() }");
    run_ok("class Q extends P { real scalar v() }");
    run_ok("real scalar P::g() return(a)");
    run_ok("real scalar P::v() return(1)");
    run_ok("real scalar Q::v() return(2)");
    run_ok("real scalar f(class P scalar x) return(x.g())");
    run_ok("p = P()");
    run_ok("q = Q()");
    // Code compiled against another version of the class: 3021.
    int32_t *wp = code_of("P");
    const int32_t saved = wp[4];
    wp[4] ^= 0x5a5a;
    kv_outcome o = kv_test_run("f(p)");
    EXPECT_EQ(o.rc, 3021) << o.shown;
    // The child was compiled against the old parent: its preparation
    // fails, and the virtual call says so.
    o = kv_test_run("q.v()");
    EXPECT_EQ(o.rc, 3499) << o.shown;
    EXPECT_NE(o.shown.find("virtual Q not prepared"), std::string::npos) << o.shown;
    o = kv_test_run("r = Q()");
    EXPECT_EQ(o.rc, 3020) << o.shown;
    wp[4] = saved;
    o = kv_test_run("q.v(), f(p)");
    EXPECT_EQ(o.rc, 0) << o.shown;
}

TEST_F(ClassRuns, ArgsCountsTheVisibleArguments)
{
    run_ok("class P { real scalar n(); static real scalar s(); real scalar m() }");
    run_ok("real scalar P::n(x, y) return(args())");
    run_ok("real scalar P::s(x, y) return(args())");
    run_ok("real scalar P::m() return(this.n(1, 2) * 10 + P_s())");
    run_ok("real scalar P_s() return(args())");
    run_ok("p = P()");
    kv_outcome o = kv_test_run("p.n(1, 2)");
    EXPECT_EQ(o.shown, "  2\n");
    o = kv_test_run("p.m()");
    EXPECT_EQ(o.shown, "  20\n");
    drop_function("P_s");
}

// The instructions of a function's code (word positions and words), in
// code order up to the literal pools.
std::vector<std::vector<int32_t>> instructions_of(const char *name, const char *member = nullptr)
{
    std::vector<std::vector<int32_t>> out;
    const KavuValue *f = kv_find_function(nullptr, name, member);
    if (!f) return out;
    const int32_t *w = static_cast<const int32_t *>(f->data);
    for (int64_t p = 2; p < f->rows && w[p] != 38 && w[p] != 39;) {
        const int32_t n = kvc_op_length(w + p);
        if (n < 1 || p + n > f->rows) break;
        out.emplace_back(w + p, w + p + n);
        p += n;
    }
    return out;
}

// The first instruction with opcode op, or an empty one.
std::vector<int32_t> first_op(const std::vector<std::vector<int32_t>> &ins, int32_t op, size_t *at = nullptr)
{
    for (size_t i = 0; i < ins.size(); ++i)
        if (ins[i][0] == op) {
            if (at) *at = i;
            return ins[i];
        }
    return {};
}

TEST_F(ClassRuns, LocalsSuperStaticCallsAndConversionsCompileToTheirInstructions)
{
    set_shared.kavuoptimize = 0;
    run_ok("class P { real scalar a; virtual real scalar v(); static real scalar s() }");
    run_ok("class Q extends P { real scalar b; real scalar v(); real scalar w() }");
    run_ok("real scalar P::v() return(1)");
    run_ok("real scalar P::s() return(5)");
    run_ok("real scalar Q::v() return(2)");
    run_ok("real scalar Q::w() return(super.v() * 10 + v())");
    run_ok("real scalar f(| class P matrix m) { class P scalar x; class Q colvector c; class Q scalar q; x = q; "
           "return(P::s() + rows(c) + rows(m)) }");
    const int32_t slot_p = kvc_class_slot("P"), hash_p = kvc_class_hash("P");
    EXPECT_EQ(slot_p, 1);  // a, "&0"

    // The direct call of the parent's version: 165 with P's slot, the
    // virtual record, 1 argument (the instance) and P's stamp.
    const auto w = instructions_of("Q", "w");
    const std::vector<int32_t> sup = first_op(w, 165);
    ASSERT_EQ(sup.size(), 5u);
    EXPECT_EQ(sup[1], slot_p);
    EXPECT_EQ(code_of("P")[sup[2]], 3);  // a virtual-function record
    EXPECT_EQ(sup[3], 1);
    EXPECT_EQ(sup[4], hash_p);
    EXPECT_FALSE(first_op(w, 168).empty());  // the plain v(): by name

    const auto f = instructions_of("f");
    const std::vector<int32_t> opt = first_op(f, 160);
    ASSERT_FALSE(opt.empty());
    EXPECT_EQ(opt[1], 1);  // the first argument's default
    EXPECT_FALSE(first_op(f, 159).empty());
    EXPECT_FALSE(first_op(f, 158).empty());
    // The static member: called as the function P::s, looked up by 166
    // with P's stamp after the name.
    const std::vector<int32_t> find = first_op(f, 166);
    ASSERT_GE(find.size(), 7u);
    EXPECT_STREQ(reinterpret_cast<const char *>(&find[5]), "P::s");
    EXPECT_EQ(find.back(), hash_p);
    // x = q: the value is converted to P before it is stored.
    size_t at = 0;
    const std::vector<int32_t> conv = first_op(f, 167, &at);
    ASSERT_EQ(conv.size(), 3u);
    EXPECT_EQ(conv[1], slot_p);
    EXPECT_EQ(conv[2], hash_p);
    ASSERT_LT(at + 1, f.size());
    EXPECT_EQ(f[at + 1][0], 5);
    // Class scalars get their instance in the prologue: 25 on the class
    // definition's symbol with no arguments, then 5 and 2.
    size_t calls = 0;
    for (size_t i = 0; i + 2 < f.size(); ++i)
        if (f[i][0] == 25 && f[i][2] == 0 && f[i + 1][0] == 5 && f[i + 2][0] == 2) ++calls;
    EXPECT_EQ(calls, 2u);

    kv_outcome o = kv_test_run("f()");
    EXPECT_EQ(o.rc, 0) << o.shown;
    EXPECT_EQ(o.shown, "  5\n");
    run_ok("q = Q()");
    o = kv_test_run("q.w()");
    EXPECT_EQ(o.shown, "  12\n");
    set_shared.kavuoptimize = 1;
}

TEST_F(ClassRuns, ConversionAndStaticLookupCheckTheClassStamp)
{
    run_ok("class P { real scalar a; static real scalar s() }");
    run_ok("class Q extends P { real scalar b }");
    run_ok("real scalar P::s() return(5)");
    run_ok("real scalar f() { class P scalar x; class Q scalar q; q.a = 3; q.b = 4; x = q; "
           "return(x.a * 10 + rows(x) + P::s()) }");
    run_ok("string scalar g() { class P scalar x; x = Q(); return(classname(x)) }");
    kv_outcome o = kv_test_run("f()");
    EXPECT_EQ(o.shown, "  36\n") << o.shown;
    int32_t *wp = code_of("P");
    ASSERT_NE(wp, nullptr);
    const int32_t saved = wp[4];
    wp[4] ^= 0x1234;
    o = kv_test_run("f()");
    EXPECT_EQ(o.rc, 3021) << o.shown;
    wp[4] = saved;
    // A class definition called is transmorphic: no conversion, the
    // local holds the child.
    o = kv_test_run("g()");
    EXPECT_EQ(o.shown, "  Q\n") << o.shown;
}

TEST_F(ClassRuns, SubscriptedMemberTargetsStoreThroughTheMember)
{
    set_shared.kavuoptimize = 0;
    run_ok("struct R { real rowvector a; real matrix m }");
    run_ok("class P { real colvector c; void f() }");
    run_ok("void P::f() { c = J(3, 1, 0); c[2] = 5; c[|3|] = 6 }");
    run_ok("real scalar f() { struct R scalar s; s.a = (1, 2); s.m = J(2, 2, 0); s.a[2] = 3; s.m[2, 1] = 4; "
           "return(s.a[2] * 10 + s.m[2, 1]) }");
    // The value, the member (7 s, 140 j), the subscript, then 115.
    const auto f = instructions_of("f");
    size_t at = 0;
    ASSERT_FALSE(first_op(f, 115, &at).empty());
    ASSERT_GE(at, 3u);
    EXPECT_EQ(f[at - 2][0], 140);
    EXPECT_EQ(f[at - 3][0], 7);
    EXPECT_FALSE(first_op(f, 116).empty());
    // In a member function a member variable's name is this.NAME.
    const auto m = instructions_of("P", "f");
    EXPECT_FALSE(first_op(m, 115).empty());
    EXPECT_FALSE(first_op(m, 117).empty());
    kv_outcome o = kv_test_run("f()");
    EXPECT_EQ(o.shown, "  34\n") << o.shown;
    run_ok("p = P()");
    run_ok("p.f()");
    o = kv_test_run("p.c'");
    EXPECT_NE(o.shown.find("0   5   6"), std::string::npos) << o.shown;
    // Bases that are not lvalues stay refused.
    for (const char *bad : {"x[1][2] = 3", "f()[1] = 2", "x.a[1][2] = 3"}) {
        o = kv_test_run(bad);
        EXPECT_EQ(o.rc, 3000) << bad;
        EXPECT_NE(o.shown.find("invalid subscripted lval"), std::string::npos) << bad << "\n" << o.shown;
    }
    set_shared.kavuoptimize = 1;
}

// Member calls nest on the machine stack, plain calls inside the running
// loop: deep chains of either kind, and chains alternating the two (the
// member calls then fall at every second depth), end at the nesting limit
// with the stack error and no overflow of the machine stack.
TEST_F(ClassRuns, DeepMemberAndMixedCallChainsEndWithTheStackError)
{
    run_ok("class P { real scalar d(); real scalar m() }");
    run_ok("real scalar P::d(real scalar n) return(n == 0 ? 0 : d(n - 1) + 1)");
    run_ok("real scalar f(class P scalar x, real scalar n) return(n == 0 ? 0 : x.m(n - 1) + 1)");
    run_ok("real scalar P::m(real scalar n) return(n == 0 ? 0 : f(this, n - 1) + 1)");
    run_ok("real scalar g(class P scalar x, real scalar n) return(x.m(n))");
    run_ok("p = P()");
    for (const char *call : {"p.d(", "p.m(", "g(p, "}) {
        const std::string c(call);
        kv_outcome o = kv_test_run(c + "13988)");
        EXPECT_EQ(o.rc, 0) << c << "\n" << o.shown.substr(0, 300);
        EXPECT_EQ(o.shown, "  13988\n") << c;
        o = kv_test_run(c + "14001)");
        EXPECT_EQ(o.rc, 3998) << c;
        EXPECT_NE(o.shown.find("3998  stack overflow"), std::string::npos) << c << "\n" << o.shown.substr(0, 300);
    }
}

}  // namespace
