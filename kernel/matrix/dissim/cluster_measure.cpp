// The dissimilarity measure parser: see the header.
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/matrix/dissim/cluster_measure.h"

#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// Turns the measure option of the running command into a code, an argument and a continuous flag.
// Two tables of synonyms are scanned with the numeric forms L(#) and Lpower(#) between them, and
// every match goes through one parse_state, whose found flag makes a second measure an error.
// Lookups read interp.parse and the global syntax context, so the command's options must already
// be parsed. With no match the result is either an error or L2, as the caller chooses.
struct measure_word {
    const char *word;
    int min;
};

// One group of synonyms: the first word present is taken, the others are
// not looked at (a second synonym stays among the left-over options).
struct measure_group {
    int32_t code;
    // Unused slots are zero-initialised, so a null word ends a shorter list; the L1 group fills
    // all four and ends at the array bound.
    measure_word words[4];
    // Needs two or more variables when observations are compared: the
    // message, null for the dissimilarities that do not.
    const char *needs_two;
};

// A minimum equal to the word's length demands the full spelling: L2squared has 9 of 9 letters,
// while Euclidean with 3 can be cut to "euc".
const measure_group groups_before_L[] = {
    {MEASURE_L1, {{"L1", 2}, {"absolute", 3}, {"Manhattan", 6}, {"cityblock", 5}}, nullptr},
    {MEASURE_L2, {{"L2", 2}, {"Euclidean", 3}}, nullptr},
    {MEASURE_L2SQUARED, {{"L2squared", 9}}, nullptr},
    {MEASURE_LINFINITY, {{"Linfinity", 4}, {"maximum", 3}}, nullptr},
};

const measure_group groups_after_L[] = {
    {MEASURE_CANBERRA, {{"Canberra", 4}}, nullptr},
    {MEASURE_CORRELATION, {{"correlation", 4}}, "correlation distance requires two or more variables"},
    {MEASURE_ANGULAR, {{"angle", 3}, {"angular", 3}}, "angle distance requires two or more variables"},
    {MEASURE_MATCHING, {{"matching", 5}}, "matching coefficient requires two or more variables"},
    {MEASURE_JACCARD, {{"Jaccard", 3}}, "Jaccard matching coefficient requires two or more variables"},
    {MEASURE_RUSSELL, {{"Russell", 4}}, "Russell--Rao matching coefficient requires two or more variables"},
    {MEASURE_HAMANN, {{"Hamman", 6}, {"Hamann", 6}}, "Hamann matching coefficient requires two or more variables"},
    {MEASURE_DICE, {{"Dice", 4}}, "Dice matching coefficient requires two or more variables"},
    {MEASURE_ANTIDICE, {{"antiDice", 8}}, "anti Dice matching coefficient requires two or more variables"},
    {MEASURE_ROGERS, {{"Rogers", 6}}, "Rogers--Tanimoto matching coefficient requires two or more variables"},
    {MEASURE_SNEATH, {{"Sneath", 6}}, "Sneath--Sokal matching coefficient requires two or more variables"},
    {MEASURE_OCHIAI, {{"Ochiai", 6}}, "Ochiai matching coefficient requires two or more variables"},
    {MEASURE_YULE, {{"Yule", 4}}, "Yule matching coefficient requires two or more variables"},
    {MEASURE_ANDERBERG, {{"Anderberg", 5}}, "Anderberg matching coefficient requires two or more variables"},
    {MEASURE_KULCZYNSKI, {{"Kulczynski", 4}}, "Kulczynski matching coefficient requires two or more variables"},
    {MEASURE_GOWER2, {{"Gower2", 6}}, "Gower2 matching coefficient requires two or more variables"},
    {MEASURE_PEARSON, {{"Pearson", 7}}, "Pearson matching coefficient requires two or more variables"},
    {MEASURE_GOWER, {{"Gower", 5}}, "Gower matching coefficient requires two or more variables"},
};

struct parse_state {
    int32_t *code;
    uint8_t *continuous;
    bool check_vars;
    bool found = false;
};

bool group_present(const measure_group &g)
{
    for (const measure_word &w : g.words) {
        if (!w.word) break;
        if (opt_find_global(&interp.parse, w.word, w.min)) return true;
    }
    return false;
}

// A group that matched: the duplicate test, the variable-count test, then
// the code. 0 or 198.
int take(parse_state *st, const measure_group &g)
{
    // Tested before the variable count, so a second measure gives the general 198 and not the
    // group's own message.
    if (st->found) return err_report(198);
    if (g.needs_two && st->check_vars && syntax_global.var_count <= 1) {
        err_print(std::string(g.needs_two) + "\n");
        return 198;
    }
    st->found = true;
    *st->code = g.code;
    // Relies on the numbering of the enum: the similarities are codes 1 to 16, with
    // MEASURE_ANGULAR the last. A similarity numbered above it would keep the continuous flag at
    // 1.
    if (g.code <= MEASURE_ANGULAR) *st->continuous = 0;
    return 0;
}

// L(#) (lpower false) or Lpower(#): 0, or 198 after its message.
int take_power(parse_state *st, double *arg, bool lpower)
{
    double v = 0;
    // Any result but 1, the count of numbers read, is treated as the option not being given.
    if (opt_number_args(&interp.parse, &syntax_global, lpower ? "Lpower" : "L", lpower ? 4 : 1, &v, 1, false) != 1)
        return 0;
    if (st->found) return err_report(198);
    // Written as a negated comparison so that a NaN is refused too. A value such as 0.5 passes
    // here and is refused later by dissim_minkowski.
    if (!(v > 0)) {
        err_print("invalid L() option\n");
        return 198;
    }
    st->found = true;
    *arg = v;
    // Powers 1 and 2 go to the dedicated routines: L(2) becomes L2 and Lpower(2) becomes
    // L2squared, while L(3) stays Minkowski and Lpower(3) stays Lpower. Power 1 gives L1 for both,
    // since a first root changes nothing.
    if (v == 1) *st->code = MEASURE_L1;
    else if (v == 2) *st->code = lpower ? MEASURE_L2SQUARED : MEASURE_L2;
    else *st->code = lpower ? MEASURE_LPOWER : MEASURE_MINKOWSKI;
    return 0;
}

}  // namespace

int cluster_measure_parse(int32_t *code, double *arg, bool required, bool check_vars, uint8_t *continuous)
{
    *arg = 0;
    *continuous = 1;
    parse_state st{code, continuous, check_vars};
    for (const measure_group &g : groups_before_L)
        if (group_present(g))
            if (int rc = take(&st, g)) return rc;
    if (int rc = take_power(&st, arg, false)) return rc;
    if (int rc = take_power(&st, arg, true)) return rc;
    for (const measure_group &g : groups_after_L)
        if (group_present(g))
            if (int rc = take(&st, g)) return rc;
    // The default L2 leaves arg at 0 and continuous at 1, as set on entry.
    if (!st.found) {
        if (required) return err_report(198);
        *code = MEASURE_L2;
    }
    return interp_poll_break(winpoll.pollrate[0]);
}
