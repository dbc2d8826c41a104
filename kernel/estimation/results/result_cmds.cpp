// return and sreturn: see the header.
#include "kernel/estimation/results/result_cmds.h"

#include <cstring>
#include <string>

#include "kernel/estimation/commands.h"
#include "kernel/estimation/results/result_list.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/expr/compile/compiled_expr.h"
#include "kernel/expr/vm/expr_eval.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/macros/macro_cmds.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/matrix/store/mat_labels.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// Carries out the commands by which a program builds its results, and those that list or clear
// them. Both commands take words one at a time from the shared parse context, pick a branch by
// word and leave the rest of the line to the setter or lister, so words must be read in line
// order. Pending results sit in the named-object store under kinds counted from interp.local_kind,
// and return add moves r() into them. The setting branches test interp.class_word first; listing
// and clearing do not.
constexpr int MSG_NOT_ALLOWED = 25;

parse_ctx *tok() { return &interp.parse; }

bool r_class() { return interp.class_word == 'r'; }
bool s_class() { return interp.class_word == 's'; }

// Words after a subcommand that takes none: "%s not allowed", 101.
int nothing_follows()
{
    const std::string rest = tok_next(tok(), TOK_SEP_COMMAND);
    if (rest.empty()) return 0;
    return err_msg_arg(rest.c_str(), MSG_NOT_ALLOWED, 101);
}

// return add: r() moves into the pending return(). A scalar of the fast
// array never replaces a pending result of its name; a store-held result
// replaces a pending one of the same name and kind.
int return_add()
{
    // Base of the pending kinds: L + 64 holds scalars, L + 128 macros and L + 192 matrices,
    // matching the r() kinds 20, 21 and 22 that are moved into them below.
    const int L = interp.local_kind;
    const result_fast_array &a = results.r_fast;
    if (a.count > 0 && (a.flags & 1)) {
        // The slots are copied first: setting a pending scalar leaves r()
        // alone, but the loop must not depend on that.
        const result_fast_array copy = a;
        for (int i = 0; i < copy.count; ++i) {
            const result_fast_slot &s = copy.slot[i];
            // The lookup spans scalars, macros and matrices, so a pending macro called N also
            // keeps a fast-array scalar N out.
            if (result_lookup_kinds(s.name, L + 64, L + 128, L + 192) != RESULT_NONE) continue;
            if (int rc = retpend_set_scalar(s.name, s.value, s.attr)) return rc;
        }
    }
    if (results.r_fast.flags & 2) {
        const int merge[][2] = {{20, L + 64}, {21, L + 128}, {22, L + 192}, {24, L + 320},
                                {23, L + 256}, {24, L + 448}, {23, L + 384}};
        for (const auto &m : merge) nobj_rekind_merge(m[0], m[1]);
        const int move[][2] = {{20, L + 64}, {21, L + 128}, {22, L + 192}, {24, L + 320},
                               {23, L + 256}, {53, L + 448}, {52, L + 384}};
        for (const auto &m : move) nobj_move_kind(m[0], m[1]);
    }
    // r() is emptied last because both steps above still read from it.
    ret_clear();
    return interp_poll_break(winpoll.pollrate[0]);
}

}  // namespace

// With full "scalar" and min 3, "sca" matches, "sc" is too short, and "scalars" fails because its
// 7 characters exceed 6. A minimum equal to the full length, as for drop and clear, accepts only
// the whole word.
bool result_word_is(const char *word, const char *full, int min)
{
    const size_t n = std::strlen(word);
    return n >= (size_t)min && n <= std::strlen(full) && std::strncmp(word, full, n) == 0;
}

int result_exp_value(double *out)
{
    syntax_ctx *sc = &syntax_global;
    // The syntax context is global and can still carry another command's settings, so these are
    // written before syntax_parse reads them.
    sc->varlist_setting = SYNTAX_NOT_ALLOWED;
    sc->if_setting = SYNTAX_NOT_ALLOWED;
    sc->in_setting = SYNTAX_NOT_ALLOWED;
    sc->weight_setting = SYNTAX_NOT_ALLOWED;
    sc->using_setting = SYNTAX_NOT_ALLOWED;
    sc->options_setting = SYNTAX_NOT_ALLOWED;
    sc->exp_setting = SYNTAX_REQUIRED;
    sc->exp_kind = SYNTAX_EXP_NUMERIC;
    if (int rc = syntax_parse(tok(), sc)) return rc;
    // When first is 0 the expression is evaluated at observation 1.
    const int rc = expr_eval_obs_rc(sc, sc->exp_expr, sc->first > 0 ? sc->first : 1, out);
    // Released before rc is tested, so a failed evaluation frees the values too.
    expr_free_values(sc->exp_expr);
    if (!rc) return 0;
    // A stopped evaluation has its own report; other codes the standard one.
    const int code = expr_stop_error(rc);
    return code == rc ? err_report(rc) : code;
}

int return_scalar_cmd(int32_t attr)
{
    // Taking the name off the line leaves the parser at the "=". A bad name returns before the
    // expression is evaluated.
    const std::string name = tok_next(tok(), TOK_SEP_COMMAND);
    if (int rc = result_name_check(name.c_str())) return rc;
    double x = 0;
    if (int rc = result_exp_value(&x)) return rc;
    return retpend_set_scalar(name.c_str(), x, attr);
}

int cmd_return(int)
{
    char *start = tok()->position;
    const std::string w = tok_next(tok(), TOK_SEP_COMMAND);
    const char *word = w.c_str();
    if (result_word_is(word, "dir", 3)) {
        if (int rc = nothing_follows()) return rc;
        return 9999;
    }
    if (result_word_is(word, "list", 2)) return result_list_with_workbuf(RESULT_CLASS_R);
    if (result_word_is(word, "drop", 4)) return r_class() ? 9999 : err_report(151);
    if (result_word_is(word, "clear", 5)) {
        if (int rc = nothing_follows()) return rc;
        const int L = interp.local_kind;
        // The same seven pending kinds that return_add fills; one left out here would survive the
        // clear.
        for (int off : {64, 128, 192, 320, 448, 256, 384}) nobj_free_kind(L + off);
        return 0;
    }
    if (result_word_is(word, "add", 3)) {
        if (!r_class()) return err_report(151);
        if (tok_next(tok(), TOK_SEP_COMMAND)[0]) return err_report(198);
        return return_add();
    }
    // The first word was no plain subcommand, so it may be an attribute or already local, scalar
    // or matrix. The parser goes back to the start so that result_attr_parse_cmd sees it.
    parse_ctx_point(tok(), start);
    int32_t attr = RESULT_VISIBLE;
    if (int rc = result_attr_parse_cmd(&attr)) return rc;
    const std::string sub = tok_next(tok(), TOK_SEP_COMMAND);
    const char *s = sub.c_str();
    if (result_word_is(s, "local", 3)) {
        if (!r_class()) return err_report(151);
        return mac_with_workbuf(MAC_DEF_RETURN, attr);
    }
    if (result_word_is(s, "scalar", 3)) {
        if (!r_class()) return err_report(151);
        return return_scalar_cmd(attr);
    }
    if (result_word_is(s, "matrix", 3)) {
        if (!r_class()) return err_report(151);
        return result_matrix_cmd(tok(), 'R', attr);
    }
    return err_report(198);
}

int cmd_sreturn(int)
{
    const std::string w = tok_next(tok(), TOK_SEP_COMMAND);
    const char *word = w.c_str();
    if (result_word_is(word, "local", 3)) {
        if (!s_class()) return err_report(153);
        // sreturn reads no attribute word, so its macros are set as visible.
        return mac_with_workbuf(MAC_DEF_SRETURN, RESULT_VISIBLE);
    }
    if (result_word_is(word, "drop", 4)) return s_class() ? 9999 : err_report(153);
    if (result_word_is(word, "list", 2)) return result_list_with_workbuf(RESULT_CLASS_S);
    if (w == "clear") {
        if (int rc = nothing_follows()) return rc;
        nobj_free_kind(NOBJ_SMACRO);
        return 0;
    }
    return err_report(198);
}
