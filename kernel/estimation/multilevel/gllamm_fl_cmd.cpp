// _gllamm_fl lnfvar meanvar [if] [in], y() xb() zu() family() link()
//     [st() denom() fv() lv() oth() comp() cluster()]
// Parses and checks the arguments, then runs the link step, the composite
// step (comp() positive) and the family step. Every check comes before the
// first write, so a refused call changes nothing.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/estimation/commands.h"
#include "kernel/estimation/multilevel/gllamm.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/output/text/disp.h"

namespace {

// Returns 198 so that a caller can show the message and leave the command in one return statement.
int fl_error(const char *text)
{
    interp.output_level = 3;
    disp_text(text);
    return 198;
}

// One variable of an option: its number, 0 when absent or not one variable.
int fl_one_var(parse_ctx *tok, syntax_ctx *sc, const char *name, int min)
{
    return opt_one_var(tok, sc, name, min);
}

// Sets the flag of the option matched last back to OPT_SEEN. It returns no error itself, so
// parsing goes on. opt_last_matched counts from 1, with 0 for no match, and it must be used before
// another lookup changes it.
void mark_bad(syntax_ctx *sc)
{
    if (interp.opt_last_matched) sc->option_flags[interp.opt_last_matched - 1] = OPT_SEEN;
}

}  // namespace

int cmd_gllamm_fl(int arg)
{
    (void)arg;
    syntax_ctx *sc = &syntax_global;
    parse_ctx *tok = &interp.parse;
    sc->varlist_setting = SYNTAX_REQUIRED;
    sc->options_setting = SYNTAX_ALLOWED;
    if (int rc = syntax_parse(tok, sc)) return rc;
    if (sc->var_count < 2) return err_report(102);
    if (sc->var_count > 2) return err_report(103);

    gllamm_fl_args a;
    a.lnf = sc->varlist[0];
    a.mean = sc->varlist[1];

    if (!(a.y = fl_one_var(tok, sc, "y", 1))) return err_invalid("y()");
    if (!(a.xb = fl_one_var(tok, sc, "xb", 2))) return err_invalid("xb()");
    if (!(a.zu = fl_one_var(tok, sc, "zu", 2))) return err_invalid("zu()");
    // A zero from these four is not refused here, because whether st() and denom() are needed
    // depends on the link and family words read further down.
    a.denom = fl_one_var(tok, sc, "denom", 3);
    a.st = fl_one_var(tok, sc, "st", 2);
    a.fv = fl_one_var(tok, sc, "fv", 2);
    a.lv = fl_one_var(tok, sc, "lv", 2);
    a.fv_given = a.fv != 0;
    a.lv_given = a.lv != 0;

    double comp = 0;
    const int n_comp = opt_number_args(tok, sc, "comp", 4, &comp, 1, true);
    if (n_comp == 1) {
        // The range is tested before the cast because converting a double that does not fit in
        // int32_t is undefined. 2.5 fails the floor test and 2147483648 fails the upper bound;
        // both leave a.comp as it was.
        if (comp == std::floor(comp) && comp >= -2147483648.0 && comp <= 2147483647.0)
            a.comp = static_cast<int32_t>(comp);
        else
            mark_bad(sc);
    }

    if (!opt_string_arg(tok, sc, "family", 6, a.family, GLLAMM_WORDS_SIZE, GLLAMM_WORDS_MAX)) return 909;
    if (!a.family[0]) return err_invalid("family()");
    if (!opt_string_arg(tok, sc, "link", 4, a.link, GLLAMM_WORDS_SIZE, GLLAMM_WORDS_MAX)) return 909;
    if (!a.link[0]) return err_invalid("link()");

    std::vector<int32_t> cl;
    const int n_cl = opt_varlist_arg(tok, sc, "cluster", 5, &cl, 0);
    // The count is checked before the copy, so a list that is too long writes nothing into
    // a.cluster.
    if (n_cl > GLLAMM_CLUSTER_MAX) {
        mark_bad(sc);
    } else {
        for (int i = 0; i < n_cl; ++i) a.cluster[i] = cl[static_cast<size_t>(i)];
        a.cluster_n = n_cl;
    }

    char oth[GLLAMM_NAME_SIZE];
    if (!opt_string_arg(tok, sc, "oth", 3, oth, GLLAMM_NAME_SIZE, 1)) return 909;
    a.oth_given = oth[0] != 0;

    // Has to follow every option lookup above, including the mark_bad calls, since it judges the
    // flags they leave behind.
    if (int rc = opt_report_leftover(tok, sc)) return rc;
    if (a.lv_given && !a.oth_given) return fl_error("matrix oth() required when lv() specified\n");

    const std::vector<std::string> links = gllamm_words(a.link);
    // One matching word is enough: a list of several links with a single sprobit among them needs
    // st().
    for (const std::string &w : links)
        if (w == "sprobit" && !a.st) return fl_error("st() required with this link\n");
    for (const std::string &w : gllamm_words(a.family)) {
        if (w == "binom" && !a.denom) return fl_error("denom() required with this family\n");
        if ((w == "gauss" || w == "gamma") && !a.st) return fl_error("st() required with this family\n");
    }

    if (a.oth_given) {
        matst.matrix_class = MAT_CLASS_GLOBAL;
        if (int rc = mat_find_checked(oth, &a.oth)) return rc;
        // oth() needs at least one column per link word: three links with a two-column matrix give
        // 503, while extra columns are accepted.
        if (a.oth.cols < static_cast<int64_t>(links.size())) {
            interp.output_level = 3;
            disp_text("dimension of matrix insufficient\n");
            return 503;
        }
    }

    // A nonzero code from one step ends the command before the next step runs.
    if (int rc = gllamm_link(&a)) return rc;
    if (a.comp > 0)
        if (int rc = gllamm_composite(&a)) return rc;
    return gllamm_family(&a);
}
