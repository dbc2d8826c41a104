// The factor-variable varlist parser: terms, kinds, bound lists and "/"
// separators; its messages and codes; bases and level merges; interaction
// records and their cells; latent names; user-defined contrasts; the slots
// it leaves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/data/store/char_store.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/settings/startup_prefs.h"
#include "kernel/interp/parse/fv/fv_latent.h"
#include "tests/unit/matrix/fv_test_util.h"

namespace {

// Messages as one text: the capture's line breaks of long lines undone.
std::string flat(std::string s)
{
    // Each pass removes one wrap mark of three characters, so "too ma\n> ny" becomes "too many".
    // This runs before the loop below, which would otherwise turn the newline into a space and
    // leave the pattern unfindable.
    for (size_t p; (p = s.find("\n> ")) != std::string::npos;) s.erase(p, 3);
    // The remaining line ends become spaces. Expected texts go through the same function, so a
    // comparison of two flat texts cannot tell a line end from a space.
    for (char &c : s)
        if (c == '\n') c = ' ';
    return s;
}

// The context ctx, the message text msg and the calls parse() and desc() come from FvTest. The
// helpers here read the list left by the latest parse, so they need a parse that succeeded and a
// non-null ctx.fvlist.
class FvParse : public FvTest {
protected:
    // Interaction records of slot 0.
    static int iterm_objects()
    {
        // Walks the chain of interaction records instead of the terms of the list, so a duplicate
        // record that no term points to would still be counted.
        int n = 0;
        for (nobj_rec *r = nobj_tables.kind_heads[FVK_ITERM]; r; r = r->kind_next) ++n;
        return n;
    }
    // The cast is unchecked: the caller must know that this term is a factor term. Each test calls
    // this again after a new parse instead of keeping the old pointer.
    const fv_fvar *factor(int term) const { return static_cast<const fv_fvar *>(ctx.fvlist->terms[term]->record); }
    // Valid for interaction terms only, again without a check of the term's kind.
    const fv_iterm *iterm(int term) const { return static_cast<const fv_iterm *>(ctx.fvlist->terms[term]->record); }
};

// Each row parses one varlist and compares desc(), which prints the resulting terms in order, with
// the expected text. Order matters: a##b##c adds c after a, b and a#b are complete, then crosses c
// with each of those three.
TEST_F(FvParse, TermsOfVarlists)
{
    struct {
        const char *text;
        // Terms in the normal form of desc(): a factor gets "i." even where it was typed bare
        // inside an interaction, and repeated operators are summed up, as LLD.x gives L2D.x.
        // Nested lags add: L(1/2) applied to L.y gives L2.y and L3.y. A lag range is spread out
        // variable by variable, and lag 0 is the plain variable.
        const char *terms;
    } cases[] = {
        {"a b c", "a b c"},
        {"a b a", "a b a"},   // a plain variable named twice: two terms
        {"i.a", "i.a"},
        {"i.a i.a", "i.a"},   // a factor named twice: one term
        {"a#b", "i.a#i.b"},
        {"a##b", "i.a i.b i.a#i.b"},
        {"a##b##c", "i.a i.b i.a#i.b i.c i.a#i.c i.b#i.c i.a#i.b#i.c"},
        {"i.a##i.b##c.x", "i.a i.b i.a#i.b x i.a#c.x i.b#c.x i.a#i.b#c.x"},
        {"(a#b)##c", "i.a#i.b i.c i.a#i.b#i.c"},
        {"a##(b c)", "i.a i.b i.c i.a#i.b i.a#i.c"},
        {"a#a", "i.a"},
        {"a|a", "i.a"},
        {"c.x#c.x", "c.x#c.x"},
        {"x a#c.x", "x i.a#c.x"},
        {"i.(a b)", "i.a i.b"},
        {"i.(a c.b)", "i.a b"},
        {"c.(a b)", "a b"},
        {"o.(a b)", "o.a o.b"},
        {"o.x y", "o.x y"},
        {"x*", "x x1 x2"},
        {"x~2", "x2"},
        {"a-c", "a b c"},
        {"a-a", "a"},
        {"L.x x L.x", "L.x x L.x"},
        {"LLD.x", "L2D.x"},
        {"L(1/2).(x y)", "L.x L2.x L.y L2.y"},
        {"L(1/2).(x L.y)", "L.x L2.x L2.y L3.y"},
        {"L(1/2).(x i.g)", "L.x L2.x i.L.g i.L2.g"},
        {"L.(a#c.y)", "i.L.a#c.L.y"},
        {"x L(0/1).(x y) x", "x x L.x y L.y x"},
        {"L.i.g iL.g", "i.L.g"},
        {"a|b", "i.a|i.b"},
        {"a@b", "i.a@i.b"},
        {"", ""},
    };
    for (const auto &c : cases) {
        // ASSERT, because the checks below read through ctx.fvlist, which is null after a failed
        // parse.
        ASSERT_EQ(parse(c.text), 0) << c.text << ": " << msg;
        EXPECT_EQ(desc(), c.terms) << c.text;
        // The empty text is in the table too, so an empty varlist must also yield a list object in
        // this state.
        EXPECT_EQ(ctx.fvlist->state, 2) << c.text;
        // The result lives in slot 0. Slots 1 to 16 must hold no objects once a parse has ended,
        // or work objects would pile up from one parse to the next.
        for (int sl = 1; sl <= 16; ++sl) EXPECT_EQ(fv_slot_objects(sl), 0) << c.text << " slot " << sl;
    }
    ASSERT_EQ(parse("L.x"), 0);
    EXPECT_EQ(ctx.fvlist->has_tsop, 1);
    // The term counters are separate: i.a and i.b count as factor terms, while c.x outside an
    // interaction counts as a variable term.
    ASSERT_EQ(parse("i.a i.b c.x"), 0);
    EXPECT_EQ(ctx.fvlist->n_factor_terms, 2);
    EXPECT_EQ(ctx.fvlist->n_variable_terms, 1);
    ASSERT_EQ(parse("o.x y"), 0);
    EXPECT_EQ(ctx.fvlist->n_omitted_variable_terms, 1);
}

// Covers two settings of a list that are not terms themselves: which terms a pair of parentheses
// encloses, and where a "/" stands.
TEST_F(FvParse, BoundListsAndSlashes)
{
    ASSERT_EQ(parse("(a b) (c d)", [](syntax_ctx &) {}), 111);   // d is no variable
    ASSERT_EQ(parse("(a b) (c x)"), 0) << msg;
    EXPECT_EQ(desc(), "a b c x");
    EXPECT_EQ(ctx.fvlist->n_bound_lists, 2);
    // Bounds are term indexes, and the end of one list is the start of the next. Here the terms 0
    // and 1 form the first list and 2 and 3 the second, so two lists need three bounds: 0, 2, 4.
    EXPECT_EQ(ctx.fvlist->bound_list_bounds[0], 0);
    EXPECT_EQ(ctx.fvlist->bound_list_bounds[1], 2);
    EXPECT_EQ(ctx.fvlist->bound_list_bounds[2], 4);
    // The unbound y takes index 0, which moves the list (a b) to the terms 1 and 2, hence the
    // bounds 1 and 3.
    ASSERT_EQ(parse("y (a b)"), 0);
    EXPECT_EQ(ctx.fvlist->bound_list_bounds[0], 1);
    EXPECT_EQ(ctx.fvlist->bound_list_bounds[1], 3);
    // Variables of a bound list get records of their own.
    ASSERT_EQ(parse("a (a)"), 0);
    EXPECT_NE(ctx.fvlist->terms[0]->record, ctx.fvlist->terms[1]->record);
    EXPECT_EQ(parse("(a) (b) (c) (x) (y)"), 198);
    EXPECT_EQ(msg, "invalid syntax\n");

    // Without this setting the same "a / b" fails with 198, as the table in MessagesAndCodes
    // shows.
    auto slash = [](syntax_ctx &c) { c.fv_slash = 1; };
    ASSERT_EQ(parse("a / b", slash), 0) << msg;
    EXPECT_EQ(desc(), "a / b");
    EXPECT_EQ(ctx.fvlist->has_slash, 1);
    EXPECT_EQ(ctx.fvlist->slash[0], 1);
    EXPECT_EQ(ctx.fvlist->slash[1], 0);
    ASSERT_EQ(parse("a b / c", slash), 0);
    EXPECT_EQ(desc(), "a b / c");
    // Either setting is enough for "|": fv_at is off here and fv_slash alone lets it through. With
    // both off, the same text is refused with 198.
    ASSERT_EQ(parse("a|b", [](syntax_ctx &c) { c.fv_at = 0, c.fv_slash = 1; }), 0) << msg;
}

// Each row checks the return code, the message and the cleanup after the failure. The codes are
// part of the result: 111 stands for names not found as well as for ambiguous ones, so the message
// is needed to tell such cases apart.
TEST_F(FvParse, MessagesAndCodes)
{
    struct {
        std::string text;
        int rc;
        std::string msg;
        // Settings for the row, given by position. A row that changes a later one must write out
        // those before it, as "0, 0" does to turn off at and "0, 1, 3" to set ts.
        int slash = 0, at = 1, ts = 0;
    } cases[] = {
        {"/ a", 198, "invalid use of '/'\n"},
        {"a / b", 198, "'/' not allowed in varlist\n"},
        {"(a / b)", 198, "'/' not allowed in a bound varlist\n", 1},
        {"i.(a / b)", 198, "'/' not allowed in a bound varlist\n", 1},
        {"a@b", 198, "'@' not allowed in varlist\n", 0, 0},
        {"a|b", 198, "'|' not allowed in varlist\n", 0, 0},
        {"(a b", 132, "parentheses unbalanced\n"},
        {"i.(a b", 132, "parentheses unbalanced\n"},
        {"i.(a, b)", 101, "options not allowed\n"},
        {"(a, b)", 198, "options not allowed in bound factor variable lists\n"},
        {"{a 1 -1", 198, "invalid varlist\n"},
        {"{a b 1}", 198, "b 1}\ninvalid contrast\n"},
        {"{a 1 .}", 198, "1 .}\ninvalid contrast\n"},
        {"{x* 1}", 103, "invalid specification for user defined contrast;\ntoo many variables specified\n"},
        {"{a@b 1}", 198, "'@' not allowed in user defined contrasts\n"},
        {"{a|b 1}", 198, "'|' not allowed in user defined contrasts\n"},
        {"{a##b 1}", 198, "'##' not allowed in user defined contrasts\n"},
        {"{c.x 1}", 173, "internal FV error: out of range for FV terms\n"},
        {"r.a {a 1 -1}", 198, "a:  factor variable coding operator conflict\n"},
        {"{r.a 1 -1}", 198, "coding operators not allowed\n"},
        {"r.a#b {a#b 1 -1}", 198,
         "invalid interaction specification;\nuser defined contrast not allowed with contrast operated factor variables\n"},
        {"L.x", 101, "time-series operators not allowed\n", 0, 1, 3},
        {"L.(x y)", 101, "time-series operators not allowed\n", 0, 1, 3},
        {"iD.g", 198, "iD:  operator invalid\n"},
        {"D.i.g", 198, "D.i:  operator invalid\n"},
        {"a#D.b", 198, "invalid interaction specification;\nthe 'D' operator is not allowed with factor variables\n"},
        {"D(1/2).(i.a)", 198, "the 'D' operator is not allowed with factor variables\n"},
        {"x~*", 198, "x~*:  may not combine ~ and *-or-? notation\n"},
        {"x~", 111, "x* ambiguous abbreviation\n"},
        {"q*", 111, "variable q* not found\n"},
        {"b-a", 111, "variables out of order\n"},
        {"_skip", 101, "_skip not allowed\n"},
        {"byte", 101, "byte not allowed\n"},
        {std::string(129, 'a'), 101, std::string(129, 'a') + " not allowed\n"},
        {"i.s", 109, "s:  string variables may not be used as factor variables\n"},
        {"L.s", 109, "s:  may not use time-series operators on string variables\n"},
        {"nosuch", 111, "variable nosuch not found\n"},
        {"a|c.x", 198, "invalid interaction specification;\n'|' requires a factor variable on each side\n"},
        {"c.x@a", 198, "invalid interaction specification;\n'@' requires a factor variable on each side\n"},
        {"i.a#i.b#i.c#i.g#i.x#i.y#i.z#i.x1#i.x2", 103, "too many terms in interaction\n"},
        {"c.a#c.b#c.c#c.g#c.x#c.y#c.z#c.x1#c.x2", 103, "too many terms in interaction\n"},
        {"o(1 2).a#o(3).b", 198,
         "invalid interaction specification;\nincorrect number of levels specified within an 'o' operator\n"},
        {"o(1).a#o(2).a", 198,
         "invalid interaction specification;\nmultiple 'o' operators attached to a single variable are not allowed "
         "within an interaction specification\n"},
        {"ib2.g ib3.g", 198, "g: factor variable base category conflict\n"},
        {"ib(first).g ib(last).g", 198, "g: factor variable base category conflict\n"},
        {"r.g a.g", 198, "g:  factor variable coding operator conflict\n"},
        {"ib(\"Male\").a", 111, "variable a does not have a value label\n"},
    };
    for (const auto &c : cases) {
        // All three settings are written for each row, so no row depends on what an earlier one
        // left in the context.
        const int rc = parse(c.text, [&](syntax_ctx &x) {
            x.fv_slash = static_cast<uint8_t>(c.slash);
            x.fv_at = static_cast<uint8_t>(c.at);
            x.tsops_setting = static_cast<uint8_t>(c.ts);
        });
        EXPECT_EQ(rc, c.rc) << c.text << ": " << msg;
        // Both sides are flattened because long messages are wrapped in the capture, while the
        // table holds them unwrapped.
        EXPECT_EQ(flat(msg), flat(c.msg)) << c.text;
        // A failure leaves nothing in slot 0 and the save slots.
        EXPECT_EQ(ctx.fvlist, nullptr) << c.text;
        // Wider than the check after a success: slot 0 is included, since a failed parse must not
        // leave a partial list behind.
        for (int sl = 0; sl <= 18; ++sl) EXPECT_EQ(fv_slot_objects(sl), 0) << c.text << " slot " << sl;
    }
    // Seventeen nested interactions.
    std::string deep = "a";
    // Each turn wraps the text once more: "a", "(a)#b", "((a)#b)#b" and so on. Only a and b are
    // named, so it is the nesting that reaches the limit, not the number of different variables.
    for (int i = 0; i < 17; ++i) deep = "(" + deep + ")#b";
    EXPECT_EQ(parse(deep), 103);
    EXPECT_EQ(msg, "too many terms in interaction\n");

    // A required varlist; a list without factor variables allowed.
    EXPECT_EQ(parse("", [](syntax_ctx &x) { x.varlist_setting = 1; }), 100);
    // The empty text is an error only under this varlist_setting; TermsOfVarlists parses it with
    // success.
    EXPECT_EQ(msg, "varlist required\n");
    // Both kinds of operator are used, and both are reported: the parser goes on after the refused
    // i. and adds a second message for the "#" before it returns 101.
    EXPECT_EQ(parse("i.a b#c", [](syntax_ctx &x) { x.fv_setting = 3; }), 101);
    EXPECT_EQ(msg, "factor-variable operators not allowed\ninteraction operators not allowed\n");
    EXPECT_EQ(fv_slot_objects(0), 0);
    EXPECT_EQ(parse("L.x o.y", [](syntax_ctx &x) { x.fv_setting = 3; }), 101);
    // With no variables at all.
    dsa_drop_vars_after(s, 0, 1);
    // The mirror is reloaded after the drop so that it matches the changed data. This case stands
    // last because the ones above need the variables.
    dsa_mirror_load(s);
    EXPECT_EQ(parse("a"), 111);
    EXPECT_EQ(msg, "no variables defined\n");
}

// Follows a base from its operator into the factor record, then through merges of several mentions
// of one variable, and at last from the _fv_base characteristic, which applies where no operator
// names a base.
TEST_F(FvParse, BasesAndLevelMerges)
{
    ASSERT_EQ(parse("b2.g i.g"), 0) << msg;
    const fv_fvar *g = factor(0);
    EXPECT_EQ(g->base_rule, FVR_VALUE);
    EXPECT_EQ(g->base_arg, 2);
    EXPECT_EQ(g->base_level, 2);
    // The base value itself enters the level list, and is marked omitted there. The later i.g adds
    // no level and does not clear the base.
    ASSERT_EQ(g->nlevels, 1);
    EXPECT_EQ(g->levels[0], 2);
    EXPECT_EQ(g->omitted[0], 1);
    // Stays 0 because no level list was typed. In the merge below, i(1 3) and i(2 3) set it to 1.
    EXPECT_EQ(g->levels_fixed, 0);

    ASSERT_EQ(parse("ib(first).g i.g"), 0);
    EXPECT_EQ(factor(0)->base_rule, FVR_FIRST);
    ASSERT_EQ(parse("ibn.g"), 0);
    EXPECT_EQ(factor(0)->base_rule, FVR_NOBASE);
    ASSERT_EQ(parse("ib(freq).g"), 0);
    EXPECT_EQ(factor(0)->base_rule, FVR_FREQ);
    // "#3" asks for the third level by position and so gets a rule other than FVR_VALUE, although
    // base_arg is 3 as it would be for the value 3.
    ASSERT_EQ(parse("ib(#3).g"), 0);
    EXPECT_EQ(factor(0)->base_rule, FVR_NTH);
    EXPECT_EQ(factor(0)->base_arg, 3);

    // Levels 1, 3 (3 omitted) merged with 2, 3 give 1, 2, 3 with 3 omitted.
    ASSERT_EQ(parse("i(1 3)o3.g i(2 3).g"), 0) << msg;
    // Fetched again, since the parse has replaced the list that the earlier pointer came from.
    g = factor(0);
    ASSERT_EQ(g->nlevels, 3);
    EXPECT_EQ(std::vector<int32_t>(g->levels, g->levels + 3), (std::vector<int32_t>{1, 2, 3}));
    // One mention with o3 is enough: level 3 stays marked although the second mention lists it
    // without a mark.
    EXPECT_EQ(std::vector<uint8_t>(g->omitted, g->omitted + 3), (std::vector<uint8_t>{0, 0, 1}));
    EXPECT_EQ(g->levels_fixed, 1);

    // Inside an interaction the first mention b2.g leaves the mark 0 and
    // records the base value in the variable's o list. Without term
    // tracking the record keeps that level; with it the cells carry the
    // levels and the record only its base.
    interp.version = 1400;
    ASSERT_EQ(parse("b2.g#a"), 0) << msg;
    const fv_iterm *it = iterm(0);
    ASSERT_EQ(it->nfactor, 2);
    EXPECT_EQ(it->fvar[0]->base_level, 2);
    ASSERT_EQ(it->fvar[0]->nlevels, 1);
    EXPECT_EQ(it->fvar[0]->omitted[0], 0);
    ASSERT_EQ(it->nrows, 1);   // the base value as a one-level o list
    EXPECT_EQ(it->levels[0], 2);
    // The same text is parsed under a later version to reach the other way of keeping levels; the
    // setting then holds for the rest of this test.
    interp.version = 1510;
    ASSERT_EQ(parse("b2.g#a"), 0) << msg;
    EXPECT_EQ(iterm(0)->fvar[0]->base_rule, FVR_VALUE);
    EXPECT_EQ(iterm(0)->fvar[0]->base_level, 2);

    // The _fv_base characteristic of a variable without an operator base.
    ASSERT_EQ(char_set("g", "_fv_base", "freq"), 0);
    ASSERT_EQ(parse("i.g"), 0);
    EXPECT_EQ(factor(0)->base_rule, FVR_FREQ);
    // The characteristic is still "freq" here, so this shows that an operator takes precedence
    // over it, with no conflict reported.
    ASSERT_EQ(parse("ib(last).g"), 0);
    EXPECT_EQ(factor(0)->base_rule, FVR_LAST);
    struct {
        const char *text;
        // Rule 0 means the text was not accepted as a base and the parse still succeeds. Short
        // forms are accepted unevenly: "f", "l" and "n" work, but "fre" does not, and neither does
        // the non-integer "2.5".
        int rule, arg;
    } chars[] = {{"fre", 0, 0}, {"f", FVR_FIRST, 0}, {"de", 0, 0}, {"def", 0, 0}, {"l", FVR_LAST, 0},
                 {"none", FVR_NOBASE, 0}, {"n", FVR_NOBASE, 0}, {"3", FVR_VALUE, 3}, {"2.5", 0, 0}, {".", 0, 0}};
    for (const auto &c : chars) {
        ASSERT_EQ(char_set("g", "_fv_base", c.text), 0);
        ASSERT_EQ(parse("i.g"), 0) << c.text;
        EXPECT_EQ(factor(0)->base_rule, c.rule) << c.text;
        EXPECT_EQ(factor(0)->base_arg, c.arg) << c.text;
    }
    ASSERT_EQ(char_set("g", "_fv_base", "3"), 0);
    ASSERT_EQ(parse("i.g"), 0);
    ASSERT_EQ(factor(0)->nlevels, 1);   // the value joins the level list, unmarked
    EXPECT_EQ(factor(0)->levels[0], 3);
    EXPECT_EQ(factor(0)->omitted[0], 0);
    // A fixed level list and a value outside it, when the base check is on.
    ASSERT_EQ(parse("i(1 2).g", [](syntax_ctx &x) { x.fv_base = 1; }), 0);
    // The characteristic is still "3" from above. Level 3 is not in the fixed list 1, 2, so with
    // fv_base on the base is dropped without an error.
    EXPECT_EQ(factor(0)->base_rule, 0);
    char_set("g", "_fv_base", nullptr);
}

// Interactions are compared by their parts, so different spellings of one interaction share a
// single record.
TEST_F(FvParse, InteractionRecords)
{
    // The order of the parts does not matter for the comparison, and the first spelling gives the
    // order that is kept. The object count below shows that the second mention left no unused
    // record.
    ASSERT_EQ(parse("a#b b#a"), 0);
    EXPECT_EQ(desc(), "i.a#i.b");
    EXPECT_EQ(ctx.fvlist->n_iterms, 1);
    EXPECT_EQ(iterm_objects(), 1);
    ASSERT_EQ(parse("c.x#c.x"), 0);
    ASSERT_EQ(iterm(0)->ncont, 2);
    // A continuous variable may appear twice, as a square does, so both entries stay and name the
    // same variable. A factor crossed with itself collapses instead: a#a gives i.a.
    EXPECT_EQ(iterm(0)->svar[0], iterm(0)->svar[1]);
    ASSERT_EQ(parse("a|b"), 0);
    EXPECT_EQ(iterm(0)->join[0], '|');
    EXPECT_EQ(iterm(0)->has_join, 1);
    // The a##b already produces a#b, and the explicit mention then finds that record instead of
    // adding one.
    ASSERT_EQ(parse("a##b a#b"), 0);
    EXPECT_EQ(ctx.fvlist->n_iterms, 1);
    // Eight parts of a kind are allowed.
    ASSERT_EQ(parse("a#b#c#g#x#y#z#x1"), 0) << msg;
    // Bare names count as factors inside an interaction, x, y and z included. A ninth part gives
    // code 103.
    EXPECT_EQ(iterm(0)->nfactor, 8);
}

// A cell is one combination of levels. The o lists are paired by position, which is why lists of
// unequal length are an error.
TEST_F(FvParse, CellsFromOLists)
{
    ASSERT_EQ(parse("o(1 2).a#o(3 4).b"), 0) << msg;
    const fv_iterm *it = iterm(0);
    // Two rows, not four: the first levels pair up as (1, 3) and the second ones as (2, 4), with
    // no crossing of 1 with 4.
    ASSERT_EQ(it->nrows, 2);
    EXPECT_EQ(it->levels[0], 1);
    EXPECT_EQ(it->levels[1], 3);
    // Rows lie FV_PARTS_MAX entries apart whatever the number of parts in use, so row r, part p is
    // at r * FV_PARTS_MAX + p.
    EXPECT_EQ(it->levels[FV_PARTS_MAX], 2);
    EXPECT_EQ(it->levels[FV_PARTS_MAX + 1], 4);
    EXPECT_EQ(it->omit[0], 1);
    EXPECT_EQ(it->omit[1], 1);

    ASSERT_EQ(parse("o(1).a#b"), 0);
    it = iterm(0);
    ASSERT_EQ(it->nrows, 1);
    EXPECT_EQ(it->levels[0], 1);
    // The level is recorded, but the cell is not marked omitted, because b has no o list. Above,
    // both factors had one and the marks were 1.
    EXPECT_EQ(it->omit[0], 0);

    ASSERT_EQ(parse("o.c.x#o.c.z"), 0);
    ASSERT_NE(iterm(0)->omit, nullptr);
    EXPECT_EQ(iterm(0)->omit[0], 1);
    ASSERT_EQ(parse("o.c.x#c.z"), 0);
    ASSERT_NE(iterm(0)->omit, nullptr);
    // The same rule for continuous parts: one marked part of two is not enough, though the array
    // exists.
    EXPECT_EQ(iterm(0)->omit[0], 0);
    // The marks live for one item.
    ASSERT_EQ(parse("o.c.x#c.z c.x#c.z"), 0);
    EXPECT_EQ(nobj_tables.kind_heads[FVK_OMITMARK], nullptr);
}

// Contrast weights are stored behind their own count, so rows of different lengths can follow each
// other in one array.
TEST_F(FvParse, UserContrasts)
{
    ASSERT_EQ(parse("{a 1 -1}"), 0) << msg;
    EXPECT_EQ(desc(), "i.a");
    const fv_fvar *a = factor(0);
    EXPECT_EQ(a->coding, FVC_user);
    EXPECT_EQ(a->ucontrast_rows, 1);
    // One row of two weights: the count 2, then 1 and -1.
    EXPECT_EQ(std::vector<double>(a->ucontrast, a->ucontrast + 3), (std::vector<double>{2, 1, -1}));
    ASSERT_EQ(parse("i.a {a 1 -1} {a 0.5 0.5 -1}"), 0) << msg;
    a = factor(0);
    EXPECT_EQ(a->ucontrast_rows, 2);
    // Both contrasts join the record that i.a created. The second row starts at index 3 with its
    // count 3, so the array takes 3 + 4 = 7 numbers.
    EXPECT_EQ(std::vector<double>(a->ucontrast, a->ucontrast + 7), (std::vector<double>{2, 1, -1, 3, .5, .5, -1}));
    ASSERT_EQ(parse("{a#b 1 -1 -1 1}"), 0) << msg;
    const fv_iterm *it = iterm(0);
    EXPECT_EQ(it->ucn[0], 1);
    EXPECT_EQ(it->ucw[0], 2);
    // For an interaction the data also start with the count: four weights for the cells of a#b.
    EXPECT_EQ(it->ucd[0][0], 4);
    // Contrast numbers in any order and of any size.
    EXPECT_EQ(parse("{a 1e6 -3 7}"), 0);
}

// The table latent_names outlives a single parse, so the order of the steps matters: names added
// by one case are seen by the next until the table is reset.
TEST_F(FvParse, LatentNames)
{
    ASSERT_EQ(latent_names_reset(), 0);
    auto latent = [](syntax_ctx &x) { x.fv_latent = 1; };
    ASSERT_EQ(parse("Frailty x", latent), 0) << msg;
    EXPECT_EQ(desc(), "L:Frailty x");
    // Nothing had listed Frailty: the parser added it itself, as the name is no variable and
    // starts with a capital letter. The lower-case spelling below is refused.
    EXPECT_EQ(latent_names.count, 1);
    EXPECT_EQ(ctx.fvlist->n_latent_terms, 1);
    EXPECT_EQ(parse("frailty", latent), 111);
    EXPECT_EQ(msg, "variable frailty not found\n");
    EXPECT_EQ(latent_names.count, 1);   // added and removed again

    // Level specifications: a>b records depths 0 and 1, a<b the reverse.
    ASSERT_EQ(parse("M[a>b]", latent), 0) << msg;
    EXPECT_EQ(desc(), "L:M[1:0>2:1]");
    ASSERT_EQ(parse("M[a<b]", latent), 0) << msg;
    // Each entry is variable:depth. The a<b is stored turned round, with b first at depth 0, so
    // both ways of writing end up in the ">" form.
    EXPECT_EQ(desc(), "L:M[2:0>1:1]");
    ASSERT_EQ(parse("M[a#b]", latent), 0) << msg;
    // With "#" neither variable is nested in the other, so both have depth 0.
    EXPECT_EQ(desc(), "L:M[1:0#2:0]");
    struct {
        const char *text;
        int rc;
        std::string msg;
    } bad[] = {
        {"M[]", 198, "invalid latent variable specification;\nnothing found where a level variable name was expected\n"},
        {"M[a#]", 198, "invalid latent variable specification;\nnothing found where a level variable name was expected\n"},
        {"M[a", 198, "invalid latent variable specification;\nnothing found where a level variable name was expected\n"},
        {"M[", 198, "invalid latent variable specification;\nunmatched open bracket\n"},
        {"M[a>", 198, "invalid latent variable specification;\nunmatched open bracket\n"},
        {"M[a>b<c]", 198,
         "invalid latent variable specification;\nboth '<' and '>' detected within the same specification\n"},
        {"M[a>b>c>g>x>y>z>x1>x2]", 103, "invalid latent variable specification;\ntoo many level variables specified\n"},
        {"L.Frailty", 101, "L.Frailty not allowed;\ntime-series operators not allowed on latent variables\n"},
        {"L2D.Frailty", 101, "L2D.Frailty not allowed;\ntime-series operators not allowed on latent variables\n"},
        {"i.Frailty", 198, "factor-variable operators not allowed on latent variable Frailty\n"},
        {"M[_n>a]", 198, "invalid latent variable specification;\nM[_n>a] is not valid because _n is not the last level variable\n"},
        {"_cons[a]", 198, "'_cons[a]' not allowed;\n'_cons[a]' specifies a latent variable at level '[a]'.\n'_cons' may not be used in this manner.\n"},
        {"mm[a]", 111, "latent variable mm not found;\n'mm[a]' specifies a latent variable at level '[a]'.\nFor 'mm[a]' to be a valid latent variable specification, 'mm' must begin with a capital letter.\n"},
    };
    for (const auto &c : bad) {
        EXPECT_EQ(parse(c.text, latent), c.rc) << c.text;
        EXPECT_EQ(flat(msg), flat(c.msg)) << c.text;
    }
    // A latent factor written with i. is a factor term.
    ASSERT_EQ(latent_name_add("F", 3), 0);
    // F was added with 3 levels, which makes i3.F valid and i4.F an error with code 125.
    ASSERT_EQ(parse("i.F", latent), 0) << msg;
    EXPECT_EQ(desc(), "i.F");
    EXPECT_EQ(factor(0)->latent, 1);
    EXPECT_EQ(parse("i3.F", latent), 0) << msg;
    EXPECT_EQ(parse("i4.F", latent), 125);
    EXPECT_EQ(msg, "4 is not a valid level for latent factor F\n");

    // latent() mode: a name that is a variable and a listed latent name,
    // typed in full, is the latent name; an abbreviation of both differing
    // is ambiguous.
    ASSERT_EQ(latent_names_reset(), 0);
    // In this mode a capital letter is no longer enough: Zeta below is refused and the count stays
    // at 2.
    latent_names.mode = 0;
    ASSERT_EQ(latent_name_add("x", 0), 0);
    ASSERT_EQ(latent_name_add("yy", 0), 0);
    ASSERT_EQ(parse("x", latent), 0) << msg;
    EXPECT_EQ(desc(), "L:x");
    // "y" is also the start of the listed name yy, but the exact variable name wins over the
    // abbreviation.
    EXPECT_EQ(parse("y", latent), 0) << msg;   // the variable y itself
    EXPECT_EQ(desc(), "y");
    EXPECT_EQ(parse("Zeta", latent), 111);
    EXPECT_EQ(msg, "variable Zeta not found\n");
    EXPECT_EQ(latent_names.count, 2);
    // Only the text grows; the return code stays 111.
    latent_names.long_message = 1;
    EXPECT_EQ(parse("Zeta", latent), 111);
    EXPECT_EQ(flat(msg), flat("variable Zeta not found;\nPerhaps you meant 'Zeta' to specify a latent variable.\nFor 'Zeta' to "
                   "be a valid latent variable specification, 'Zeta' must appear in the latent() option.\n"));
    latent_names.long_message = 0;
    // Removing a name from the middle keeps the others with their counts.
    ASSERT_EQ(latent_name_add("F", 4), 0);
    latent_name_remove("yy");
    ASSERT_EQ(latent_names.count, 2);
    // Names are stored in entries of 129 characters, so this is the second one. F has moved up
    // from the third place into the gap left by yy.
    EXPECT_STREQ(latent_names_table() + 129, "F");
    // The level count must move together with its name, or F would be checked against the count of
    // yy.
    EXPECT_EQ(latent_names.level_counts[1], 4);
    // Empties the shared table so that these names do not reach tests that run later.
    latent_names_reset();
}

// The limit is inclusive: with maxvar 3, three variables fit and a fourth gives 907.
TEST_F(FvParse, CapacityIsMaxvar)
{
    // The setting is global and put back by hand at the end. The checks between use EXPECT,
    // because a failed ASSERT would return early and leave the limit at 3.
    const int32_t saved = ksettings.maxvar;
    ksettings.maxvar = 3;
    EXPECT_EQ(parse("a b c"), 0);
    EXPECT_EQ(parse("a b c x"), 907);
    // Compares only the first line, whose length with its line end is 17.
    EXPECT_EQ(msg.substr(0, 17), "maxvar too small\n");
    ksettings.maxvar = saved;
}

// Turns a parsed list into the plain variable list of the context, where operators are kept beside
// the variable numbers in var_refs.
TEST_F(FvParse, SimpleVariablesOfTheContext)
{
    ASSERT_EQ(parse("L.x i.g x"), 0) << msg;
    ASSERT_EQ(syn_vars_from_fvlist(&ctx, ctx.fvlist), 0);
    ASSERT_EQ(ctx.var_count, 3);
    // The result does not follow the typed order L.x, i.g, x. Number 5 is x and 4 is g, so both
    // mentions of x come first and the factor variable last.
    EXPECT_EQ(ctx.varlist[0], 5);
    EXPECT_EQ(ctx.varlist[1], 5);
    EXPECT_EQ(ctx.varlist[2], 4);
    // Asserted before the lag is read through it. The plain x in the next entry has a null op, and
    // so the operator count is 1.
    ASSERT_NE(ctx.var_refs[0].op, nullptr);
    EXPECT_EQ(ctx.var_refs[0].op->lag, 1);
    EXPECT_EQ(ctx.var_refs[1].op, nullptr);
    EXPECT_EQ(ctx.tsop_count, 1);
}

}  // namespace
