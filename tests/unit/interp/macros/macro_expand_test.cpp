/*
 * Runs macro expansion and the macro commands on the live interpreter state and compares the
 * resulting text, the return codes and the stored values. A test stores macros directly or through
 * a command line, then expands a line in place or reads the values back. The local level, version,
 * number format and object store are shared globals: the fixture resets macros, level and version
 * around each test, and a test that changes other state puts it back itself. Locals are stored
 * under a leading underscore, so `x' in a line is "_x" in the store.
 */
#include <gtest/gtest.h>

#include "kernel/interp/parse/syntax_ctx.h"

#include <cstring>
#include <string>

#include "kernel/data/store/stored_results.h"
#include "kernel/interp/commands.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/macros/macro_cmds.h"
#include "kernel/interp/macros/macro_expand.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/output/text/numfmt.h"

namespace {

// Each program level keeps its locals under an object kind of its own, so the loop goes through
// all of these kinds; freeing the current one alone would leave behind what a test stored at a
// deeper level.
void clear_macros()
{
    nobj_free_kind(NOBJ_GLOBAL_MACRO);
    for (int k = NOBJ_LOCAL_MACRO; k <= NOBJ_LOCAL_MACRO_LAST; k++)
        nobj_free_kind(k);
}

class Macros : public ::testing::Test {
protected:
    // interp.parse points into this string while a command runs, so it is a member and not a
    // temporary inside run().
    std::string line_buf;
    void SetUp() override
    {
        ASSERT_EQ(mac_capacity_ensure(), 0);
        clear_macros();
        interp.local_kind = NOBJ_LOCAL_MACRO;
        // Versions are held times 100. 1510 selects the current rules; VersionRules lowers it to
        // reach the older ones, and TearDown sets it back.
        interp.version = 1510;
        interp.exec_switch = 1;
        interp.quiet_level = 5;   // messages are checked by their return codes here
    }
    void TearDown() override
    {
        clear_macros();
        interp.version = 1510;
        interp.quiet_level = 0;
        // Checked after every test, failing expansions included: a path that returns an error
        // without releasing its buffer shows up here.
        EXPECT_EQ(interp.workbuf.top, interp.workbuf.base) << "every work buffer is released";
        EXPECT_EQ(interp.mac_depth, 0);
    }
    // Expands text in a buffer of L bytes; rc_out gets the result code.
    std::string expand(const std::string &text, int *rc_out = nullptr)
    {
        // Expansion happens in place and can lengthen the line, so the buffer has the full line
        // capacity and not just the size of the text. The copy of size() + 1 bytes includes the
        // closing zero.
        std::string buf(mac_line_capacity(), '\0');
        memcpy(buf.data(), text.c_str(), text.size() + 1);
        int rc = mac_expand_buffer(buf.data());
        if (rc_out)
            *rc_out = rc;
        // Built from c_str(), so it ends at the first zero byte; the whole buffer would also bring
        // the old bytes behind a shortened line.
        return std::string(buf.c_str());
    }
    // Runs one macro command line through its handler.
    int run(const std::string &line)
    {
        line_buf = line;
        parse_ctx_point(&interp.parse, line_buf.data());
        // As the dispatcher does before every command.
        syntax_ctx_ensure(&syntax_global);
        syntax_ctx_reset(&syntax_global);
        // Reading the command word moves the parse position past it, so the handler starts at its
        // arguments. The number passed on tells the shared definer which command it serves: 1
        // local, 2 global, 7 c_local.
        std::string word = tok_next(&interp.parse, TOK_SEP_COMMAND);
        if (word == "local")
            return mac_cmd_define(1);
        if (word == "global")
            return mac_cmd_define(2);
        if (word == "c_local")
            return mac_cmd_define(7);
        if (word == "macro")
            return mac_cmd_macro(0);
        ADD_FAILURE() << "not a macro command: " << line;
        // No case expects -1, so an unknown command also fails the comparison of the return code.
        return -1;
    }
    // Takes the name as stored, with the underscore for a local. The marker for a missing macro
    // lets the tables compare defined and undefined results alike, and keeps a null pointer out of
    // std::string.
    std::string value(const char *stored)
    {
        const char *v = mac_value(stored);
        return v ? v : "<undefined>";
    }
};

}  // namespace

TEST_F(Macros, StoreFetchAndTheUnderscoreRule)
{
    EXPECT_EQ(mac_store("g", "global value"), 0);
    EXPECT_EQ(mac_store("_l", "local value"), 0);
    EXPECT_NE(nobj_find_payload("g", NOBJ_GLOBAL_MACRO), nullptr);
    EXPECT_NE(nobj_find_payload("_l", NOBJ_LOCAL_MACRO), nullptr);
    // "global value" has 12 characters, and the closing zero makes 13.
    int32_t attr = 0;
    nobj_find("g", NOBJ_GLOBAL_MACRO, &attr);
    EXPECT_EQ(attr, 13) << "value length + 1";
    // Five bytes hold four characters and the closing zero, so the value is cut to "glob". A
    // missing macro gives an empty string.
    char small[5];
    EXPECT_STREQ(mac_fetch("g", small, sizeof small), "glob");
    EXPECT_STREQ(mac_fetch("nope", small, sizeof small), "");
    EXPECT_EQ(mac_store("g", ""), 0);
    EXPECT_EQ(mac_value("g"), nullptr) << "an empty value deletes the macro";

    // A local of another level is invisible.
    interp.local_kind = NOBJ_LOCAL_MACRO + 1;
    EXPECT_EQ(mac_value("_l"), nullptr);
    interp.local_kind = NOBJ_LOCAL_MACRO;

    // The two store calls differ on an empty value: mac_store deletes the macro, as seen above for
    // "g", while mac_store_new leaves it alone.
    EXPECT_EQ(mac_store_new("_l", ""), 0);
    EXPECT_EQ(value("_l"), "local value") << "mac_store_new of \"\" keeps the old value";
    EXPECT_EQ(mac_store_new("_l", "newer"), 0);
    EXPECT_EQ(value("_l"), "newer");
}

TEST_F(Macros, IterateGlobalsThenCurrentLocals)
{
    mac_store("a", "1");
    mac_store("b", "2");
    mac_store("_x", "3");
    interp.local_kind = NOBJ_LOCAL_MACRO + 1;
    mac_store("_hidden", "4");
    interp.local_kind = NOBJ_LOCAL_MACRO;
    std::vector<std::string> names;
    // Room for a name of 128 bytes and its closing zero.
    char name[129];
    for (void *p = mac_iterate(nullptr, name); p; p = mac_iterate(p, name))
        names.emplace_back(name);
    // Globals come first, the newest in front, then the locals of the current level under their
    // stored names. "_hidden" belongs to the next level and is left out.
    EXPECT_EQ(names, (std::vector<std::string>{"b", "a", "_x"}));
}

TEST_F(Macros, ReferenceForms)
{
    mac_store("a", "A");
    mac_store("abc", "ABC");
    mac_store("_x", "abc");
    mac_store("_a", "la");
    mac_store("_1", "one");
    mac_store("_2", "two");
    mac_store("_4", "four");
    mac_store("_ab", "x");
    // Makes a nested name: "`a`inner''" first becomes "`ab'", and local ab holds "x".
    mac_store("_inner", "b");
    // The value begins with a reference itself, so the right result needs the scan to go on from
    // the start of the inserted text, not from behind it.
    mac_store("G1", "$G2 end");
    mac_store("G2", "deep");
    struct { const char *in, *out; } cases[] = {
        {"display $a", "display A"},
        {"$abc-$a", "ABC-A"},
        {"${a}bc", "Abc"},
        {"${a b}", "A"},                       // text after the name inside braces is dropped
        {"$`x'", "ABC"},                       // the global named by local x
        {"${`x'}", "ABC"},
        {"`a'", "la"},
        {"`a b'", "la"},                       // bytes after the name are dropped
        {"`a`inner''", "x"},                  // nested: the local named "a" + the value of inner
        {"`*'", "one two"},                    // stops at the first undefined, 3
        {"$G1", "deep end"},                   // an inserted value may itself begin with a reference
        {"$undefined.", "."},
        {"`undefined'", ""},
        {"`x", "`x"},                          // no closing quote
        {"$5", "$5"},
        {"cost $", "cost $"},
        {"`\"quoted\"'", "`\"quoted\"'"},       // a compound quote is not a reference
        {"\\$a", "$a"},
        {"\\`a'", "`a'"},
        {"\\\\$a", "\\A"},
        {"\\\\n", "\\\\n"},
        {"$_a", "la"},                         // "_a" is local a everywhere
    };
    for (auto &c : cases) {
        // Starts at a value that is not success, so a result code that was never set cannot pass
        // for 0.
        int rc = -1;
        EXPECT_EQ(expand(c.in, &rc), c.out) << c.in;
        EXPECT_EQ(rc, 0) << c.in;
    }
}

TEST_F(Macros, NestedChangeThatLeavesNoNameStillMovesTheEnd)
{
    // Inside "${...}" a reference is replaced but no valid name results:
    // the line has still changed, so an enclosing local reference must find
    // its closing quote again rather than use the old position past the end.
    // The result is that of the line with the inner reference already gone.
    struct { const char *in, *reduced; } cases[] = {
        {"y$`${$x}'", "y$`${}'"},
        {"`${$undefined}' tail", "`${}' tail"},
        {"${${$u}}", "${${}}"},
    };
    for (auto &c : cases) {
        int rc = -1, rc_reduced = -1;
        std::string want = expand(c.reduced, &rc_reduced);
        EXPECT_EQ(expand(c.in, &rc), want) << c.in;
        EXPECT_EQ(rc, rc_reduced) << c.in;
    }
    // The loop compares two expansions with each other; this line ties one of them to a fixed
    // text.
    EXPECT_EQ(expand("y$`${}'"), "y$");
}

TEST_F(Macros, ScanEndsWithALineThatAReplacementShortened)
{
    // A reference that swallows the rest of the line leaves the old bytes
    // behind the new end of the line: the scan must not read them as text
    // (found by fuzzing: "`${g`{'}'" copied a negative length).
    mac_store("g", "global value");
    // The same construct stands in each line and leaves nothing behind, so the results are just
    // the text before and after it. In the third line the scan must still reach the "$g" that
    // follows.
    struct { const char *in, *out; } cases[] = {
        {"`${g`{'}'", ""},
        {"x`${g`{'}'", "x"},
        {"`${g`{'}' $g", " global value"},
        {"`${g`{'}'}'", "}'"},
        {"$`${g`{'}'", "$"},
    };
    for (auto &c : cases) {
        int rc = -1;
        EXPECT_EQ(expand(c.in, &rc), c.out) << c.in;
        EXPECT_EQ(rc, 0) << c.in;
    }
}

TEST_F(Macros, VersionRules)
{
    // The first eight letters of this name are a macro too. At version 600 the reference is cut to
    // "abcdefgh", which gives "eight", and the remaining "ij" stays as text; at 1510 the full name
    // is found.
    mac_store("abcdefghij", "long");
    mac_store("abcdefgh", "eight");
    mac_store("n", "N");
    struct { int version; const char *in, *out; } cases[] = {
        {800, "\\\\n", "\\n"},            // below 9 "\\" always becomes "\"
        {900, "\\\\n", "\\\\n"},
        {1510, "$abcdefghij", "long"},
        {600, "$abcdefghij", "eightij"},  // names of at most 8 characters below 7
        {310, "a `b %n c", "a b N c"},    // old rules: backquotes deleted, %name replaced
        {310, "`n' %n", " %n"},          // a new-style replacement happened: no old-rules pass
    };
    for (auto &c : cases) {
        interp.version = (int16_t)c.version;
        EXPECT_EQ(expand(c.in), c.out) << c.version << " " << c.in;
    }
}

TEST_F(Macros, OldRulesPassIsBounded)
{
    interp.version = 310;
    // The last row counts the limit out: %c20 becomes %c19, and so on down to %c1, which is 19
    // replacements, and the 20th puts in "v". One more would give 920. A null out means that the
    // text left after an error is not compared.
    struct { const char *name, *value, *line; int rc; const char *out; } cases[] = {
        // A value that reproduces its own reference: the 21st replacement at
        // the same position ends with 920.
        {"self", "%self", "x %self", 920, nullptr},
        {"pa", "%pb", "%pa", 920, nullptr},                 // two globals naming each other
        // Twenty chained replacements at one position are allowed.
        {"c1", "v", "%c20", 0, "v"},
    };
    // Stores c2 to c20, each naming the one below it; c1, the end of the chain, comes from the
    // table row.
    for (int k = 2; k <= 20; k++)
        mac_store(("c" + std::to_string(k)).c_str(), ("%c" + std::to_string(k - 1)).c_str());
    mac_store("pb", "%pa");
    for (auto &c : cases) {
        mac_store(c.name, c.value);
        int rc = -1;
        std::string got = expand(c.line, &rc);
        EXPECT_EQ(rc, c.rc) << c.line;
        if (c.out) {
            EXPECT_EQ(got, c.out) << c.line;
        }
    }
}

TEST_F(Macros, NameLengthLimitInReferences)
{
    std::string n128(128, 'q'), n129(129, 'q');
    mac_store(n128.c_str(), "V");
    EXPECT_EQ(expand("$" + n128), "V");
    EXPECT_EQ(expand("$" + n129), "Vq") << "the name is cut after 128 bytes";
    // A cut never splits a UTF-8 character.
    std::string utf = std::string(126, 'r') + "\xc3\xa9" + "s";   // 126 + 2 bytes + 1
    std::string stored = std::string(126, 'r') + "\xc3\xa9";
    mac_store(stored.c_str(), "W");
    EXPECT_EQ(expand("$" + utf), "Ws");
    std::string split = std::string(127, 'r') + "\xc3\xa9";          // é would straddle 128
    mac_store(std::string(127, 'r').c_str(), "Z");
    // Taking the whole é would make 129 bytes and taking one byte would split it, so the name ends
    // after 127 and é stays as text behind the value.
    EXPECT_EQ(expand("$" + split), "Z\xc3\xa9");
}

TEST_F(Macros, Increments)
{
    mac_store("_i", "5");
    // A prefix form changes the macro and gives the new value; a postfix form gives the old value
    // and changes the macro afterwards. So the value goes from 5 to 6, then "`i++'" still gives 6
    // but stores 7.
    EXPECT_EQ(expand("`++i'"), "6");
    EXPECT_EQ(value("_i"), "6");
    EXPECT_EQ(expand("`i++'"), "6");
    EXPECT_EQ(value("_i"), "7");
    EXPECT_EQ(expand("`--i'"), "6");
    EXPECT_EQ(expand("`i--'"), "6");
    EXPECT_EQ(value("_i"), "5");
    EXPECT_EQ(expand("a`++undef'b"), "ab") << "undefined: message, reference gives \"\"";
    EXPECT_EQ(value("_undef"), "<undefined>");
    mac_store("_s", "abc");
    EXPECT_EQ(expand("`++s'"), "");
    EXPECT_EQ(value("_s"), "abc") << "a type mismatch leaves the value";
    mac_store("_h", "  9  ");
    EXPECT_EQ(expand("`h++'"), "  9") << "postfix gives the old text without trailing blanks";
    EXPECT_EQ(value("_h"), "10");
    // "1d2" is read as a number with an exponent, 1 times 10 squared, so adding one gives 101.
    mac_store("_d", "1d2");
    EXPECT_EQ(expand("`++d'"), "101");
    mac_store("_f", "2.5");
    // A global setting that TearDown does not restore, so it is switched back right after the
    // check.
    numfmt.dp_comma = 1;
    EXPECT_EQ(expand("`++f'"), "3.5") << "inserted numbers always use a period";
    numfmt.dp_comma = 0;

    char out[64];
    // Called directly, the function tells the two failures apart: 111 for a macro that does not
    // exist, 109 for a value that is not a number. In a line both references just become empty.
    EXPECT_EQ(mac_incr_value("_nothere", '+', out, MAC_INCR_PREFIX), 111);
    EXPECT_EQ(mac_incr_value("_s", '+', out, MAC_INCR_PREFIX), 109);
}

TEST_F(Macros, MacvalStopsFurtherExpansion)
{
    mac_store("_x", "`y' and $z");
    mac_store("_y", "Y");
    mac_store("z", "Z");
    mac_store("_a", "A");
    // All three macros exist, so "`y'" and "$z" stay only because the text from macval is not
    // scanned again. The "$z" behind it is ordinary text of the line and becomes "Z".
    EXPECT_EQ(expand("`macval(x)' $z"), "`y' and $z Z");
    // The inner reference vanishes and leaves "`a'", which then gives "A".
    EXPECT_EQ(expand("`a`macval(x)''"), "A") << "nested macval gives \"\"";
    EXPECT_EQ(expand("`unknownfn(x)'"), "");
}

TEST_F(Macros, StoredResultReferences)
{
    // r() and e() results outlive a single test, so both are emptied before the cases rely on
    // missing names.
    ret_clear();
    eret_clear(1);
    ret_set_scalar("third", 1.0 / 3, RESULT_VISIBLE);
    ret_set_scalar("big", 1e20, RESULT_VISIBLE);
    ret_set_macro("names", "a b c", RESULT_VISIBLE);
    // An r() matrix is a named object of kind 22.
    ASSERT_NE(nobj_alloc("M", 22, 0, 2 * sizeof(double)), nullptr);
    ASSERT_EQ(eret_set_macro("cmd", "regress", RESULT_VISIBLE), 0);
    ASSERT_EQ(eret_set_scalar("N", 74, RESULT_VISIBLE), 0);
    ASSERT_EQ(sret_set_macro("name", "sval"), 0);
    // return() results belong to the level of a program, so the test acts as one that runs a level
    // below the top.
    interp.local_kind = NOBJ_LOCAL_MACRO + 1;   // a running program's level
    ASSERT_EQ(retpend_set_scalar("k", -2.5, RESULT_VISIBLE), 0);
    ASSERT_EQ(retpend_set_macro("t", "pending text", RESULT_VISIBLE), 0);
    numfmt.dp_comma = 1;   // inserted numbers keep the period
    struct { const char *in, *out; } cases[] = {
        {"`r(third)'", ".3333333333333333"},
        {"`r(big)'", "1.00000000000e+20"},
        {"[`r( names )']", "[a b c]"},
        {"`r(M)'", "matrix"},
        {"[`r(none)']", "[]"},
        {"`e(cmd)' `e(N)'", "regress 74"},
        {"[`e(b)']", "[]"},                      // no coefficient vector posted
        {"`s(name)'", "sval"},
        {"[`s(cmd)']", "[]"},
        {"`return(k)' `return(t)'", "-2.5 pending text"},
        {"[`return(third)']", "[]"},             // r() is not the pending return()
        {"[`R(third)']", "[]"},                  // names are compared exactly
        {"[`r(third)", "[`r(third)"},            // no closing quote
        {"[`r(third']", "[]"},                   // no closing parenthesis
        {"[`ferest()']", "[]"},                  // no foreach loop runs
    };
    for (auto &c : cases) {
        int rc = -1;
        EXPECT_EQ(expand(c.in, &rc), c.out) << c.in;
        EXPECT_EQ(rc, 0) << c.in;
    }
    // A standard estimation matrix that exists answers "matrix" for e().
    ASSERT_NE(nobj_alloc("_b", 5, 0, sizeof(double)), nullptr);
    // The table got nothing for e(b) while "_b" did not exist. "_V" has not been created, so e(V)
    // is still empty.
    EXPECT_EQ(expand("`e(b)' [`e(V)']"), "matrix []");
    numfmt.dp_comma = 0;
    // TearDown clears macros only, so the test removes the s() and pending results itself.
    nobj_free_kind(NOBJ_SMACRO);
    nobj_free_kind(NOBJ_LOCAL_MACRO + 1 + 64);
    nobj_free_kind(NOBJ_LOCAL_MACRO + 1 + 128);
    interp.local_kind = NOBJ_LOCAL_MACRO;
    eret_clear(1);
    ret_clear();
}

TEST_F(Macros, TooLongLines)
{
    // Replacing "$a" gives "$a" again, so the work never ends by itself; the limit turns it into
    // error 920.
    mac_store("a", "$a");
    int rc = 0;
    expand("$a", &rc);
    EXPECT_EQ(rc, 920) << "a global that refers to itself";

    uint64_t L = mac_line_capacity();
    // With 9 more characters the expanded line has L - 10 + 9 = L - 1 bytes, and the closing zero
    // fills the buffer exactly. With 10 it has L bytes and no room for the zero.
    std::string big(L - 10, 'b');
    mac_store("big", big.c_str());
    // The line grows to exactly L - 1 bytes: fine; one more byte: 920.
    std::string ok = expand("${big}" + std::string(9, 'c'), &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(ok.size(), L - 1);
    std::string bad = expand("${big}" + std::string(10, 'c'), &rc);
    EXPECT_EQ(rc, 920);
    EXPECT_EQ(bad, "${big}" + std::string(10, 'c')) << "the line stays as it was";
}

TEST_F(Macros, WorkBufferStackRefusesWhenFull)
{
    std::vector<char *> taken;
    // Takes buffers until none is left, so that the calls below meet an exhausted stack. A command
    // then reports 9710, an expansion 920.
    for (;;) {
        char *p = workbuf_take();
        if (p == nullptr)
            break;
        taken.push_back(p);
    }
    EXPECT_GE(taken.size(), 4u) << "the stack holds at least four M-byte buffers";
    EXPECT_EQ(run("local x 1"), 9710);
    int rc = 0;
    mac_store("_v", "V");
    expand("`v'", &rc);
    EXPECT_EQ(rc, 920) << "no L-byte buffer for the span replacement";
    // The buffers form a stack, so they go back in the reverse order of taking; TearDown then
    // finds the top at the base again.
    for (auto it = taken.rbegin(); it != taken.rend(); ++it)
        workbuf_release(*it);
}

TEST_F(Macros, StoreOutOfMemoryGives950)
{
    // Both allocating calls fail, while both freeing calls go on to the default source, so memory
    // obtained before the switch can still be given back.
    static const mem_source refuse = {
        [](size_t) -> void * { return nullptr; }, [](void *p) { mem_default_source()->heap_free(p); },
        [](size_t) -> void * { return nullptr; },
        [](void *p, size_t n) { mem_default_source()->pages_free(p, n); }};
    mem_set_source(&refuse);
    EXPECT_EQ(mac_store("g", "v"), 950);
    EXPECT_EQ(mac_store_new("g", "v"), 950);
    EXPECT_EQ(run("global g v"), 950);
    // Null brings the default source back. The checks above are EXPECT and not ASSERT so that a
    // failure still reaches this line; otherwise later tests would run without memory.
    mem_set_source(nullptr);
    EXPECT_EQ(mac_value("g"), nullptr);
}

TEST_F(Macros, DefinerValues)
{
    // stored is the name to look up afterwards; rows with an error expect it to be undefined. Only
    // the outermost pair of quotes is removed, so "a" "b" leaves a" "b.
    struct { const char *line; int rc; const char *stored; const char *value; } cases[] = {
        {"local x abc", 0, "_x", "abc"},
        {"local x   padded   ", 0, "_x", "padded"},
        {"local x \" \"", 0, "_x", " "},
        {"local x \"a\" \"b\"", 0, "_x", "a\" \"b"},
        {"local x `\"a \"b\" c\"'", 0, "_x", "a \"b\" c"},
        {"local x \"abc", 198, "_x", "<undefined>"},
        {"local x \"", 198, "_x", "<undefined>"},
        {"global g hello world", 0, "g", "hello world"},
        {"global _x 1", 198, "__x", "<undefined>"},
        {"local _x 1", 0, "__x", "1"},
        {"macro define m v", 0, "m", "v"},
        {"macro de _m lv", 0, "_m", "lv"},
        {"local", 198, "_", "<undefined>"},
        {"local x = 2+2", 0, "_x", "4"},
        {"local x : type y", 111, "_x", "<undefined>"}, // no variable y: nothing is stored
        {"local x : nosuchfn y", 101, "_x", "<undefined>"},
        {"c_local x 1", 198, "_x", "<undefined>"},      // at the top level
        {"c_local x", 198, "_x", "<undefined>"},
        {"local 1 first", 0, "_1", "first"},            // local names may begin with a digit
        {"global 1 first", 198, "1", "<undefined>"},
        {"local a!b 1", 0, "_a", "!b 1"},               // the name token ends at the separator "!"
    };
    for (auto &c : cases) {
        // Many rows use the same name, so a value left by one row could pass for the result of the
        // next.
        clear_macros();
        EXPECT_EQ(run(c.line), c.rc) << c.line;
        EXPECT_EQ(value(c.stored), c.value) << c.line;
    }
}

TEST_F(Macros, DefinerDeletesAndIncrements)
{
    run("local x 1");
    EXPECT_EQ(run("local x"), 0);
    EXPECT_EQ(value("_x"), "<undefined>");
    run("local x 1");
    EXPECT_EQ(run("local x \"\""), 0);
    EXPECT_EQ(value("_x"), "<undefined>");
    EXPECT_EQ(run("local never"), 0) << "deleting a missing macro is not an error";

    run("local i 9");
    EXPECT_EQ(run("local ++i"), 0);
    EXPECT_EQ(value("_i"), "10");
    EXPECT_EQ(run("local --i"), 0);
    EXPECT_EQ(value("_i"), "9");
    // Only local accepts the increment form. This and the two malformed lines after it must be
    // refused before anything is written, hence the unchanged 9 below.
    EXPECT_EQ(run("global ++i"), 198);
    EXPECT_EQ(run("local ++i extra"), 198);
    EXPECT_EQ(run("local +-i"), 198);
    EXPECT_EQ(value("_i"), "9");

    // c_local writes the caller's level.
    interp.local_kind = NOBJ_LOCAL_MACRO + 1;
    // Run one level down, c_local writes to the level above, which is why the value is read after
    // the switch back.
    EXPECT_EQ(run("c_local back home"), 0);
    interp.local_kind = NOBJ_LOCAL_MACRO;
    EXPECT_EQ(value("_back"), "home");
}

TEST_F(Macros, NameLimits)
{
    // A stored name may have 32 characters. The underscore in front of a local takes one of them,
    // which leaves 31 for its own name.
    std::string n31(31, 'a'), n32(32, 'a'), n33(33, 'a');
    struct { std::string line; int rc; } cases[] = {
        {"local " + n31 + " v", 0},
        {"local " + n32 + " v", 198},
        {"global " + n32 + " v", 0},
        {"global " + n33 + " v", 198},
        {"global \xc3\xa9t\xc3\xa9 v", 0},                 // a letter beyond ASCII
        {"global " + std::string(24, 'a') + std::string(8, '\xe2') + " v", 0},   // invalid bytes count
        {"global " + std::string(25, 'a') + std::string(8, '\xe2') + " v", 198},
    };
    for (auto &c : cases)
        EXPECT_EQ(run(c.line), c.rc) << c.line;
    // The plain name check accepts a leading underscore; it is the global command that refuses
    // one.
    EXPECT_EQ(mac_name_check(""), 198);
    EXPECT_EQ(mac_name_check("a.b"), 198);
    EXPECT_EQ(mac_name_check("_ok"), 0);
}

TEST_F(Macros, DropAndShift)
{
    const char *system[] = {"S_level", "S_MACH", "S_MODE", "S_ADO", "S_KorvaVY", "S_KorvaVX", "S_OS",
                            "S_FLAVOR", "S_OSDTL", "S_XSHELL2", "S_CONSOLE", "S_SHELL", "S_XSHELL"};
    // Each drop removes part of this set, so it is rebuilt before every group of checks. "Sx"
    // begins with S but not with "S_", which tells the patterns S* and S_* apart.
    auto setup = [&] {
        clear_macros();
        for (const char *s : system)
            mac_store(s, "sys");
        mac_store("S_mine", "1");
        mac_store("Sx", "1");
        mac_store("other", "1");
        mac_store("_loc", "1");
    };
    setup();
    EXPECT_EQ(run("macro drop S_*"), 0);
    for (const char *s : system)
        EXPECT_EQ(value(s), "sys") << s;
    EXPECT_EQ(value("S_mine"), "<undefined>");
    EXPECT_EQ(value("Sx"), "1");

    setup();
    EXPECT_EQ(run("macro drop _all"), 0);
    // _all spares every name checked here that begins with "S_", the user's own S_mine included,
    // whereas S_* above removed S_mine and kept just the system names.
    EXPECT_EQ(value("S_mine"), "1");
    EXPECT_EQ(value("S_ADO"), "sys");
    EXPECT_EQ(value("other"), "<undefined>");
    EXPECT_EQ(value("_loc"), "<undefined>");

    setup();
    EXPECT_EQ(run("macro drop S*"), 0);
    EXPECT_EQ(value("S_ADO"), "<undefined>") << "with the prefix S none is spared";
    EXPECT_EQ(value("other"), "1");

    setup();
    EXPECT_EQ(run("macro drop other S_mine!"), 198);
    EXPECT_EQ(value("other"), "1") << "all names are checked before any is dropped";
    EXPECT_EQ(run("macro drop"), 198);
    EXPECT_EQ(run("macro drop other _loc"), 0);
    EXPECT_EQ(value("other"), "<undefined>");
    EXPECT_EQ(value("_loc"), "<undefined>");

    clear_macros();
    mac_store("_1", "a");
    mac_store("_2", "b");
    mac_store("_3", "c");
    // Each value moves down one place: 1 gets "b", 2 gets "c", and 3, with nothing behind it, is
    // deleted.
    EXPECT_EQ(run("macro shift"), 0);
    EXPECT_EQ(value("_1"), "b");
    EXPECT_EQ(value("_2"), "c");
    EXPECT_EQ(value("_3"), "<undefined>");
    EXPECT_EQ(run("macro shift 0"), 0);
    EXPECT_EQ(value("_1"), "b");
    // Two macros are left at this point, so a shift by 2 empties the list.
    EXPECT_EQ(run("macro shift 2"), 0);
    EXPECT_EQ(value("_1"), "<undefined>");
    EXPECT_EQ(run("macro shift -1"), 198);
    EXPECT_EQ(run("macro shift 1 2"), 198);
    EXPECT_EQ(run("macro shift x"), 198);
}

TEST_F(Macros, MacroSubcommands)
{
    mac_store("g", "1");
    // Subcommands may be shortened, but "d" alone is too short to be accepted, and a longer word
    // such as "listing" is no match either. For list, a valid name that does not exist gives 111
    // and a malformed one 198.
    struct { const char *line; int rc; } cases[] = {
        {"macro", 198}, {"macro d", 198}, {"macro frob", 198},
        {"macro l", 0}, {"macro list", 0}, {"macro di", 0}, {"macro dir g", 0},
        {"macro list nothere", 111}, {"macro list _nothere", 111},
        {"macro list _all", 0}, {"macro list _all g", 198}, {"macro list a!", 198},
        {"macro shifts", 198}, {"macro listing", 198},
    };
    for (auto &c : cases)
        EXPECT_EQ(run(c.line), c.rc) << c.line;
}
