// The matrix dissimilarity command: syntax and options, the data checks,
// the observation map, the measure driver, and the result stored as a
// symmetric global matrix named after the items. The result is built as
// "<mat1>" and takes the target name only when everything has succeeded.
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/matrix/dissim/cluster_measure.h"
#include "kernel/expr/vm/expr_eval.h"
#include "kernel/expr/vm/expr_vm.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_break.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/data/store/varname.h"
#include "kernel/matrix/dissim/dissim.h"
#include "kernel/matrix/dissim/dissim_view.h"
#include "kernel/matrix/ops/mat_ops.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/cmds/matrix_cmd.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/interp/parse/tsrevar.h"

namespace {

// Runs the matrix dissimilarity command from its text to a stored, named matrix. The handler reads
// the target name and syntax, parse_options fills a dissim_settings, and the sample is reduced to
// a map variable listing the observations to use. The values are then checked through that map,
// dissim_compute fills W, and the result is stored, labelled and moved to its target name. The
// helpers share the global syntax context, whose varlist may shrink on the way, so counts must be
// read after that step. A nonzero code from a step ends the command.
struct dissim_settings {
    bool obsmode = true;
    // Variable numbers start at 1, which leaves 0 free to mean that no names() variable was given.
    int namesvar = 0;
    bool allbinary = false, proportions = false;
    bool oneminus = false, standard = false;
    int32_t code = MEASURE_L2;
    double arg = 0;
    uint8_t isdissim = 1;
};

// dissim(word) or s2d(word): 0 absent, 1 oneminus, 2 standard, -1 invalid
// (reported).
int conversion_word(parse_ctx *tk, syntax_ctx *sc, const char *option)
{
    char word[256];
    // Cleared first, so that a nonzero value after the call shows the option was present, even if
    // no argument came back.
    interp.opt_last_matched = 0;
    const char *t = opt_string_arg(tk, sc, option, static_cast<int>(std::strlen(option)), word, sizeof word, 1);
    if (!interp.opt_last_matched) return 0;
    const size_t len = t ? std::strlen(t) : 0;
    if (t && std::strcmp(t, "oneminus") == 0) return 1;
    // Comparing only len letters accepts abbreviations from two letters up: "st" and "stand" give
    // 2, "s" gives -1. The word oneminus has to be complete.
    if (t && len >= 2 && std::strncmp(t, "standard", len) == 0 && len <= 8) return 2;
    err_print(std::string("invalid ") + option + "() argument\n");
    return -1;
}

int parse_options(parse_ctx *tk, syntax_ctx *sc, dissim_settings *st)
{
    const bool variables = opt_switch(tk, sc, "variables", 3, 0) == 1;
    const bool observations = opt_switch(tk, sc, "observations", 3, 0) == 1;
    if (variables && observations) return err_report(198);
    st->obsmode = !variables;
    // names() is looked up only when observations are compared; with variables it stays among the
    // left-over options.
    if (st->obsmode) {
        std::vector<int32_t> names;
        interp.opt_last_matched = 0;
        const int k = opt_varlist_arg(tk, sc, "names", 4, &names, 0);
        const int found = interp.opt_last_matched;
        if (k == 1) st->namesvar = names[0];
        else if (found) sc->option_flags[found - 1] = OPT_SEEN;
    }
    st->allbinary = opt_switch(tk, sc, "allbinary", 4, 0) == 1;
    // With allbinary, proportions is not looked up, so it remains for opt_report_leftover.
    if (!st->allbinary) st->proportions = opt_switch(tk, sc, "proportions", 4, 0) == 1;
    const int dissim = conversion_word(tk, sc, "dissim");
    if (dissim < 0) return 198;
    const int s2d = conversion_word(tk, sc, "s2d");
    if (s2d < 0) return 198;
    if (dissim && s2d) {
        err_print("dissim() and s2d() may not be specified together\n");
        return 198;
    }
    const int conv = dissim ? dissim : s2d;
    st->oneminus = conv == 1;
    st->standard = conv == 2;
    // The measure is optional here, and the test for two variables applies only when observations
    // are compared. This call reads the same global parse and syntax contexts that the handler
    // passes as tk and sc.
    if (int rc = cluster_measure_parse(&st->code, &st->arg, false, st->obsmode, &st->isdissim)) return rc;
    if (st->code == MEASURE_GOWER) {
        if (st->allbinary) {
            err_print("allbinary not allowed with Gower\n");
            return 198;
        }
        if (st->proportions) {
            err_print("proportions not allowed with Gower\n");
            return 198;
        }
    }
    // A dissimilarity is converted by nothing: dissim() and s2d() are taken
    // and do nothing.
    if (st->isdissim) st->oneminus = st->standard = false;
    // Has to come last, because an option counts as left over until its lookup has run.
    return opt_report_leftover(tk, sc);
}

double value(int var, int64_t obs) { return expr_cell_number(var, obs); }
// The negated test counts DISSIM_MISSING itself, everything above it and NaN as missing.
bool missing(double x) { return !(x < DISSIM_MISSING); }

bool if_true(syntax_ctx *sc, int64_t obs)
{
    return !sc->has_if || expr_eval_obs(sc, sc->if_expr, obs) != 0;
}

// Comparing variables: every variable with a missing value in the sample
// leaves the varlist (the others keep their order).
int drop_missing_variables(syntax_ctx *sc)
{
    const int K = sc->var_count;
    std::vector<uint8_t> drop(static_cast<size_t>(K), 0);
    for (int64_t obs = sc->first; obs <= sc->last; ++obs) {
        if (interp_poll_break()) return 1;
        if (!if_true(sc, obs)) continue;
        // Only selected observations reach this loop, so a missing value outside the sample does
        // not cost a variable its place.
        for (int i = K - 1; i >= 0; --i)
            if (!drop[i] && missing(value(sc->varlist[i], obs))) drop[i] = 1;
    }
    // Compacts in place; kept never passes i, so no unread entry is overwritten. varlist and
    // var_refs move together to stay matched: variables 4, 7, 9 with 7 dropped become 4, 9 and a
    // count of 2.
    int kept = 0;
    for (int i = 0; i < K; ++i) {
        if (drop[i]) continue;
        sc->varlist[kept] = sc->varlist[i];
        sc->var_refs[kept] = sc->var_refs[i];
        ++kept;
    }
    sc->var_count = kept;
    return 0;
}

// The observation map: a new double variable whose observation k holds the
// k-th selected observation. 0 or a code; *n the count.
int build_map(syntax_ctx *sc, const dissim_settings &st, int *mapvar, int64_t *n)
{
    const int v = varname_error_pending(ST_DOUBLE, false);
    // A negative result carries the error code with its sign reversed.
    if (v < 0) return -v;
    *mapvar = v;
    dsa_store *s = dsa_sys.cur;
    // Whole observations are dropped only when observations are compared by a measure other than
    // Gower. Comparing variables, the incomplete variables have already left the varlist, and
    // Gower's measure takes missing values itself.
    const bool drop_missing = st.obsmode && st.code != MEASURE_GOWER;
    int64_t k = 0;
    for (int64_t obs = sc->first; obs <= sc->last; ++obs) {
        if (interp_poll_break()) return 1;
        if (!if_true(sc, obs)) continue;
        if (drop_missing) {
            bool any = false;
            for (int i = 0; i < sc->var_count && !any; ++i) any = missing(value(sc->varlist[i], obs));
            if (any) continue;
        }
        // Positions are packed from 1: if observations 3 and 8 are selected, the map holds 3 at
        // position 1 and 8 at position 2.
        ++k;
        dsa_put_double(s, v, static_cast<uint64_t>(k), static_cast<double>(obs));
    }
    *n = k;
    return 0;
}

// The value checks of allbinary and proportions.
int check_values(syntax_ctx *sc, const dissim_settings &st, int mapvar, int64_t n)
{
    if (!st.allbinary && !st.proportions) return 0;
    const dsa_store *s = dsa_sys.cur;
    for (int64_t k = 1; k <= n; ++k) {
        if (interp_poll_break()) return 1;
        // The map turns position k back into a data observation, so only values that will be
        // measured are checked.
        const int64_t obs = dsa_get_double_as_int(s, mapvar, static_cast<uint64_t>(k));
        for (int i = 0; i < sc->var_count; ++i) {
            const double x = value(sc->varlist[i], obs);
            if (st.allbinary && x != 0 && x != 1) {
                err_print("values must be 0 or 1\n");
                return 459;
            }
            // Stated as the negation of the valid range, so a NaN fails as well.
            if (st.proportions && !(x >= 0 && x <= 1)) {
                err_print("values must be between 0 and 1 inclusive\n");
                return 459;
            }
        }
    }
    return 0;
}

}  // namespace

int mat_dissimilarity_cmd(double *W)
{
    parse_ctx *tk = &interp.parse;
    syntax_ctx *sc = &syntax_global;
    // Kept as a string of its own, since tok_next is called again before the name is last used.
    const std::string target = tok_next(tk, TOK_SEP_COMMAND);
    if (int rc = mat_find_checked(target.c_str(), nullptr)) return rc;
    if (int rc = name_check_reserved(target.c_str())) return rc;
    if (std::strcmp(tok_next(tk, TOK_SEP_COMMAND), "=") != 0) return err_report(198);
    if (interp_poll_break()) return 1;
    // Both settings have to be in place before syntax_parse reads them.
    sc->tsops_setting = SYNTAX_ALLOWED;
    sc->options_setting = SYNTAX_ALLOWED;
    if (int rc = syntax_parse(tk, sc)) return rc;
    matst.matrix_class = MAT_CLASS_GLOBAL;
    dissim_settings st;
    if (int rc = parse_options(tk, sc, &st)) return rc;
    if (st.namesvar) {
        const storage_type t = dsa_sys.mirror.typ[st.namesvar - 1];
        // The string test comes first, so the length test below sees string types only.
        if (!storage_type_is_str(t)) {
            err_print("only str# variables allowed in name()\n");
            return 459;
        }
        if (t > 32) {
            err_print("strings too long in name() variable\n");
            return 459;
        }
    }
    // Operated variables (L.x, D.y ...) are measured through temporaries
    // that hold their values.
    if (int rc = syntax_tsop_to_temp(sc)) return rc;
    const int64_t matsize = ksettings.matsize;
    if (!st.obsmode) {
        if (sc->var_count < 2) return err_report(102);
        // Row 0 and column 0 of W are unused, so a matsize of 400 has room for 399 items.
        if (sc->var_count > matsize - 1) return err_report(908);
        // The count is tested again after dropping, because a varlist that began with two or more
        // variables may now hold fewer.
        if (st.code != MEASURE_GOWER) {
            if (int rc = drop_missing_variables(sc)) return rc;
            if (sc->var_count < 2) return err_report(102);
        }
    } else if (sc->var_count == 0) {
        return err_report(102);
    }
    int mapvar = 0;
    int64_t n = 0;
    // Must follow the replacement of operated variables and the dropping of incomplete ones, since
    // the missing-value test reads the final varlist.
    if (int rc = build_map(sc, st, &mapvar, &n)) return rc;
    if (n == 0) {
        err_report(2000);
        return 2000;
    }
    if (st.obsmode) {
        if (n < 2) return err_report(2001);
        // The same limit as for variables: n items need indexes 1 to n, hence n + 1 rows.
        if (n + 1 > matsize) return err_report(908);
    }
    if (int rc = check_values(sc, st, mapvar, n)) return rc;
    if (int rc = dissim_compute(W, st.code, st.arg, mapvar, n, st.obsmode, st.proportions, st.oneminus, st.standard))
        return rc;
    // The item count is taken only now, when var_count no longer includes dropped variables.
    const int32_t m = static_cast<int32_t>(st.obsmode ? n : sc->var_count);
    matst.matrix_class = MAT_CLASS_GLOBAL;
    // Stores rows and columns 1 to m of W, with matsize as the row stride.
    if (!mat_store(MAT_SCRATCH1, MAT_SYMMETRIC, W, matsize, 1, m, 1, m)) return 950;
    // Row names first, then column names, both put on the scratch matrix before it is moved.
    if (int rc = dissim_store(0, st.obsmode, n, mapvar, st.namesvar)) return rc;
    if (int rc = dissim_store(1, st.obsmode, n, mapvar, st.namesvar)) return rc;
    if (int rc = mat_move(("m" + target).c_str(), (std::string("m") + MAT_SCRATCH1).c_str(), 1)) return rc;
    matst.matrix_class = MAT_CLASS_GLOBAL;
    return interp_poll_break() ? 1 : 0;
}
