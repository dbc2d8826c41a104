// The optimiser of compiled Kavu code: the rules on hand-made instruction
// streams (with their jump fix-ups), and whole statements compiled with
// kavuoptimize on and off that must leave the same results.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/settings/set_cmd.h"
#include "kernel/kavu/compiler/kvc_code.h"
#include "kernel/kavu/compiler/kvc_compile.h"
#include "kernel/kavu/compiler/kvc_lexer.h"
#include "kernel/kavu/compiler/kvc_optimise.h"
#include "kernel/kavu/vm/kv_value.h"
#include "kernel/kavu/vm/kv_vm.h"
#include "kernel/output/kmcl/kmcl_capture.h"
#include "tests/unit/kavu/kv_test_statement.h"

namespace {

using words = std::vector<int32_t>;

// Compares instruction words before and after optimising, printing them through text when a check
// fails. run_optimiser puts a word vector straight into kvc_code, registers the jump operands as
// fix-ups and returns the verdict, the new words and the messages together. The statement tests go
// through kvc_compile or kv_test_run instead, switching the shared kavuoptimize setting and
// putting it back afterwards. Hand-made streams start with the two header words 1510 and 900, and
// jump targets count from the first of these.
std::string text(const words &w)
{
    std::string s;
    for (int32_t x : w) s += std::to_string(x) + " ";
    return s;
}

// ok is what kvc_optimise_code returned. code is a copy of the words, so it stays valid when the
// next run resets kvc_code.
struct optimised {
    bool ok;
    words code;
    std::string shown;
};

// Optimises the code (header words included); jumps lists the positions
// of the words that hold jump targets.
optimised run_optimiser(const words &code, const std::vector<int32_t> &jumps)
{
    kvc_ctl = kvc_lex_control();
    // The reset empties the word list, so it has to come before the assignment.
    kvc_code_reset(100000);
    kvc_code.words = code;
    // Positions index the whole vector, header included. In the comparison case, 8 is the place of
    // the operand 11 that follows opcode 28.
    for (int32_t p : jumps) kvc_code.fixups.push_back({p, KFX_POSITION});
    const uint8_t quiet = interp.quiet_level;
    interp.quiet_level = 0;
    kmcl_capture cap;
    kmcl_capture_begin(&cap, 200);
    optimised o;
    o.ok = kvc_optimise_code();
    for (const std::string &l : kmcl_capture_end(&cap)) o.shown += l + "\n";
    interp.quiet_level = quiet;
    o.code = kvc_code.words;
    return o;
}

TEST(KvcOptimise, Rules)
{
    // Targets in want are positions in the shortened code. In the last case the jump to 8 becomes
    // a jump to 6, because the two words 80 41 before its target are gone. In the jump chain, 6
    // leads to 8 and 8 to 12; once the code between is dropped, the target follows directly and no
    // jump is left. The final return stays even where nothing reaches it.
    struct Case {
        const char *what;
        words code;
        std::vector<int32_t> jumps;
        words want;
    } cases[] = {
        {"store and pop become the popping store", {1510, 900, 31, 0, 5, 1, 2, 30}, {}, {1510, 900, 31, 0, 6, 1, 30}},
        {"store, pop, push of the same local", {1510, 900, 31, 0, 5, 1, 2, 7, 1, 41, 30}, {},
         {1510, 900, 31, 0, 5, 1, 41, 30}},
        {"a push popped at once goes", {1510, 900, 7, 1, 8, 2, 2, 30}, {}, {1510, 900, 8, 2, 30}},
        {"the subscript stores take their popping forms",
         {1510, 900, 31, 0, 7, 2, 92, 1, 2, 31, 0, 7, 2, 94, 1, 2, 31, 0, 7, 2, 24, 1, 2, 30}, {},
         {1510, 900, 31, 0, 7, 2, 95, 1, 31, 0, 7, 2, 96, 1, 31, 0, 7, 2, 44, 1, 30}},
        {"a comparison and jump-if-false", {1510, 900, 7, 1, 7, 2, 14, 28, 11, 31, 0, 41, 30}, {8},
         {1510, 900, 7, 1, 7, 2, 14, 10, 11, 31, 0, 41, 30}},
        {"the same local twice is a duplicate", {1510, 900, 7, 1, 7, 1, 32, 41, 30}, {}, {1510, 900, 7, 1, 78, 32, 41, 30}},
        {"member of a local", {1510, 900, 7, 1, 140, 5, 41, 30}, {}, {1510, 900, 141, 1, 5, 41, 30}},
        {"member of a member of a local", {1510, 900, 7, 1, 140, 5, 140, 6, 41, 30}, {},
         {1510, 900, 142, 1, 5, 6, 41, 30}},
        {"a jump chain ends at its last target", {1510, 900, 1, 6, 79, 41, 1, 8, 1, 12, 79, 41, 80, 41, 30}, {3, 7, 9},
         {1510, 900, 80, 41, 30}},
        {"a jump to a return becomes the return, and what follows it goes",
         {1510, 900, 79, 1, 9, 80, 41, 30, 78, 3}, {4}, {1510, 900, 79, 3, 3}},
        {"code after a return that no jump reaches", {1510, 900, 79, 3, 80, 41, 81, 41, 30}, {}, {1510, 900, 79, 3, 30}},
        {"code after a return that a jump reaches survives from the target",
         {1510, 900, 79, 28, 8, 3, 80, 41, 81, 41, 30}, {4}, {1510, 900, 79, 28, 6, 3, 81, 41, 30}},
    };
    for (const Case &c : cases) {
        const optimised o = run_optimiser(c.code, c.jumps);
        EXPECT_TRUE(o.ok) << c.what;
        EXPECT_EQ(o.code, c.want) << c.what << "\n got " << text(o.code) << "\n" << o.shown;
    }
}

TEST(KvcOptimise, BlocksMoveNextToTheirJump)
{
    // The layout of a statement: a jump to the prologue, the body, the end,
    // the prologue and its jump back. The prologue comes first and both
    // jumps disappear.
    const optimised o = run_optimiser({1510, 900, 1, 7, 79, 41, 30, 4, 0, 1, 4}, {3, 10});
    EXPECT_TRUE(o.ok);
    // The jump at 2 goes to 7, where 4 0 stands, and the one at 9 goes back to 4. With 4 0 moved
    // in front of 79, both two-word jumps are needless and 11 words become 7.
    EXPECT_EQ(o.code, (words{1510, 900, 4, 0, 79, 41, 30})) << text(o.code);
}

TEST(KvcOptimise, EndlessLoopsAndTargetsOnThePush)
{
    // The jump at 2 goes to 4 and the one at 4 goes back to 2, so following the chain never
    // reaches other code.
    const optimised loop = run_optimiser({1510, 900, 1, 4, 1, 2, 30}, {3, 5});
    EXPECT_FALSE(loop.ok);
    EXPECT_EQ(loop.shown, "optimizer:  too many recursive goto's\n            (program probably contains endless loop)\n");
    EXPECT_EQ(kvc_ctl.failed, 3000);
    // c ? x : y with the value dropped: the else branch's jump lands on the
    // push of y, so that push and the pop after it stay; the then branch's
    // push of x is followed by a jump, not a pop, and stays too.
    const words code = {1510, 900, 7, 1, 28, 10, 7, 2, 1, 12, 7, 3, 2, 30};
    // Opcode 28 jumps to 10, the push of y, and the jump at 8 goes to 12, the pop. Without that
    // pop, the path that pushed x would leave its value on the stack.
    const optimised o = run_optimiser(code, {5, 9});
    EXPECT_TRUE(o.ok);
    EXPECT_EQ(o.code, code) << text(o.code);
}

// The words of a compiled statement (optimiser as set).
words compiled_words(const std::string &line)
{
    kvc_ctl = kvc_lex_control();
    words w;
    // A statement that does not compile gives an empty vector, which callers must tell apart from
    // code that merely lacks a run.
    if (kvc_compile(line, 0) != KVC_CREATED) return w;
    if (KavuValue *f = kv_find_function(nullptr, "<istmt0>", nullptr)) {
        const int32_t *p = static_cast<const int32_t *>(f->data);
        // rows is the number of 32-bit words. They are copied out before the function is released.
        w.assign(p, p + f->rows);
        kv_release(f);
    }
    return w;
}

// True if run occurs in w as consecutive words. Adding to k, rather than subtracting the sizes,
// keeps the unsigned bound from wrapping when w is shorter than run; the answer is then false.
bool has_run(const words &w, const words &run)
{
    for (size_t k = 0; k + run.size() <= w.size(); ++k)
        if (std::equal(run.begin(), run.end(), w.begin() + static_cast<std::ptrdiff_t>(k))) return true;
    return false;
}

TEST(KvcOptimise, CompiledStatements)
{
    const uint8_t saved = set_shared.kavuoptimize;
    set_shared.kavuoptimize = 1;
    const words store = compiled_words("x = 1");
    set_shared.kavuoptimize = 0;
    const words plain = compiled_words("x = 1");
    const words plain_if = compiled_words("if (x == 2) x = 3");
    set_shared.kavuoptimize = 1;
    const words fused_if = compiled_words("if (x == 2) x = 3");
    set_shared.kavuoptimize = saved;
    // Needed because has_run is false for an empty vector, so the EXPECT_FALSE below would pass on
    // a failed compile.
    ASSERT_FALSE(store.empty());
    // Unoptimised, the store 5 0 is followed by the pop 2; optimised, the two become 6 0.
    EXPECT_TRUE(has_run(plain, {80, 5, 0, 2, 30})) << text(plain);
    EXPECT_FALSE(has_run(store, {5, 0, 2})) << text(store);
    EXPECT_TRUE(has_run(store, {80, 6, 0, 30})) << text(store);
    EXPECT_EQ(store[2], 4) << "the prologue comes first: " << text(store);
    EXPECT_TRUE(has_run(plain_if, {14, 28})) << text(plain_if);
    EXPECT_TRUE(has_run(fused_if, {14, 10})) << text(fused_if);
}

TEST(KvcOptimise, StatementsGiveTheSameResultsEitherWay)
{
    ASSERT_TRUE(kv_stack_init());
    // The order matters, as later lines use globals set by earlier ones. The j loop skips 4 and
    // stops at 7, so k is 1 + 2 + 3 + 5 + 6 = 17, and the goto line doubles it to 34. n falls from
    // 10 to 2, so the conditional takes its else branch and n becomes 3.
    const char *lines[] = {
        "s = 0",
        "for (i = 1; i <= 100; i++) s = s + i",
        "s",
        "k = 0",
        "{ for (j = 1; j <= 9; j++) { if (j == 4) continue; if (j > 6) break; k = k + j } }",
        "k",
        "n = 10",
        "while (n > 3) n = n - 2",
        "n",
        "(void) (n > 2 ? s : n++)",
        "n",
        "x = (1, 2 \\ 3, 4)",
        "x[2, 1] = 9",
        "x",
        "{ goto skip; k = -1; skip: k = k + k }",
        "k",
    };
    std::string shown[2];
    const uint8_t saved = set_shared.kavuoptimize;
    // The second pass needs no cleanup first, since the lines assign each global before reading
    // it.
    for (int on = 0; on < 2; ++on) {
        set_shared.kavuoptimize = static_cast<uint8_t>(on);
        for (const char *l : lines) {
            const kv_outcome o = kv_test_run(l);
            EXPECT_EQ(o.rc, 0) << l << " optimised " << on;
            shown[on] += o.shown;
        }
    }
    set_shared.kavuoptimize = saved;
    EXPECT_EQ(shown[0], shown[1]);
    // Equal output alone would also hold if both passes showed nothing; 5050 is the sum of 1 to
    // 100.
    EXPECT_NE(shown[1].find("5050"), std::string::npos) << shown[1];
    for (const char *n : {"s", "i", "k", "j", "n", "x"})
        if (KavuValue *g = kv_find_global(n)) kv_release(g);
    // Neither pass may leave a value behind on the stack, including the one dropped by the (void)
    // line.
    EXPECT_EQ(kv_vm.top, kv_vm.stack);
}

}  // namespace
