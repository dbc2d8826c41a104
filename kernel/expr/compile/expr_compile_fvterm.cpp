// Factor-variable and time-series terms in expressions: a name with
// operators (L.x, L2D.x, 2.grp, 2b.grp, i2.grp, c.x, 1.a#2.b, 1.a#c.x) is
// read by the stripe-term parser into the term record, operator terms are
// replaced by existing tsrevar/fvrevar temporaries under expr_revar, and
// the term compiles to one of four instruction forms.
#include "kernel/expr/compile/expr_compile_fvterm.h"

#include <cstring>
#include <string>

#include "kernel/data/store/dsa_store.h"
#include "kernel/expr/compile/expr_compile.h"
#include "kernel/expr/compile/expr_fvterm.h"
#include "kernel/expr/expr_services.h"
#include "kernel/expr/vm/expr_ops.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/data/store/varname.h"

namespace {

// Compiles a variable name, with or without operators, into program words. expr_variable_term is
// the way in: it looks up a plain name directly, splits a text that holds a sign into two parses,
// and has the term reader fill an expr_fvterm for the rest. That record may then be rewritten by
// apply_revar, and emit_term checks its variables, reports them to the collector and writes the
// instruction. The term reader, the settings loader and the search for temporaries are reached
// through expr_services, and variable numbers are 1-based positions in the record's name table.
constexpr size_t REVAR_NAME_MAX = 167;

// The temporary that tsrevar or fvrevar made for text, when it is an
// exact name of the record's table: its number, else 0.
int revar_temporary(const compiled_expr *e, const std::string &text)
{
    char found[VARNAME_SLOT];
    const int64_t N = static_cast<int64_t>(dsa_sys.mirror.N);
    if (!expr_services.find_revar || !expr_services.find_revar(found, text.c_str(), 1, N, true)) return 0;
    const int v = varname_lookup(found, 11, true, e->var_names, e->var_count);
    // The range test turns a failed or ambiguous lookup into 0. A temporary that is missing from
    // the table compiled against is thus ignored, and the operator stays in the term.
    return v >= 1 && v <= e->var_count ? v : 0;
}

// Operated entries that a temporary already holds become that temporary.
int apply_revar(compiled_expr *e, expr_fvterm *t)
{
    for (int k = 0; k < t->ncont; ++k) {
        expr_fvterm_part &p = t->cont[k];
        if (!p.op[0]) continue;
        // Gives texts such as "L.x". Numbers are 1-based, so the name of variable 3 starts two
        // slots into the table.
        const std::string text = std::string(p.op) + "." + (e->var_names + static_cast<size_t>(p.var - 1) * VARNAME_SLOT);
        if (text.size() > REVAR_NAME_MAX) return expr_throw(1000);
        if (const int v = revar_temporary(e, text)) {
            p.var = v;
            p.op[0] = '\0';
        }
    }
    // Factors are visited from last to first, because removing one shifts the later ones down and
    // those have been dealt with already. This loop follows the one over continuous parts, so the
    // temporaries it appends are not looked up again.
    for (int k = t->nfacs - 1; k >= 0; --k) {
        expr_fvterm_part &p = t->fac[k];
        // Level 2 marked as base on grp gives "2b.grp"; with operator L it gives "2bL.grp".
        const std::string text = std::to_string(p.level) + (t->base[k] ? "b" : "") + p.op + "." +
                                 (e->var_names + static_cast<size_t>(p.var - 1) * VARNAME_SLOT);
        if (text.size() > REVAR_NAME_MAX) return expr_throw(1000);
        const int v = revar_temporary(e, text);
        if (!v) continue;
        if (t->ncont >= EXPR_FVTERM_PARTS) {
            expr_error_text("too many terms in interaction\n");
            return expr_unwind(103);
        }
        // The temporary already holds the factor's values, so the factor turns into a continuous
        // part without operator and keeps its omit mark. In 1.a#c.x with a temporary for 1.a,
        // nfacs goes from 1 to 0 and ncont from 1 to 2.
        expr_fvterm_part &c = t->cont[t->ncont];
        std::memset(&c, 0, sizeof c);
        c.var = v;
        t->contomit[t->ncont] = t->facomit[k];
        ++t->ncont;
        for (int q = k + 1; q < t->nfacs; ++q) {
            t->fac[q - 1] = t->fac[q];
            t->base[q - 1] = t->base[q];
            t->facomit[q - 1] = t->facomit[q];
        }
        --t->nfacs;
        // A lone factor that was replaced is now a plain variable, and kind 0 makes emit_term read
        // cont[0]. An interaction keeps its kind even with no factors left.
        if (t->kind == 1) t->kind = 0;
    }
    return 0;
}

// The time-series settings, once per compile; both safety flags cleared.
int operator_text_seen(compiled_expr *e)
{
    // expr_compile_text clears ts_loaded, so each compile loads the settings at its first
    // operator. With the constraint switch on they are not loaded, but the two flags below are
    // still cleared.
    if (!expr_cs.ts_loaded && !expr_cs.constraint) {
        if (expr_services.ts_load)
            if (int rc = expr_services.ts_load()) return expr_unwind(rc);
        expr_cs.ts_loaded = 1;
    }
    e->parallel_safe = 0;
    e->one_pass_safe = 0;
    return 0;
}

// An empty operator yields the caller's none value and leaves the record's safety flags as they
// are; only a real operator text is put into the string pool.
int op_literal(compiled_expr *e, const char *op, int none, int *index)
{
    *index = none;
    if (!op[0]) return 0;
    if (int rc = operator_text_seen(e)) return rc;
    return expr_text_literal(e, op, 0, index);
}

int collect(compiled_expr *e, const expr_fvterm_part &p, bool factor)
{
    if (!e->var_collector) return 0;
    expr_term_entry entry{};
    // At most 19 characters are copied into the zeroed entry, so the operator text is always
    // terminated.
    std::memcpy(entry.op, p.op, strnlen(p.op, sizeof entry.op - 1));
    entry.var = p.var;
    entry.level = p.level;
    int rc;
    // A factor goes to the factor list even without an operator. The two term calls record the
    // variable number as well, so just the plain case has to add it directly.
    if (factor) rc = expr_collector_add_fv_term(e->var_collector, &entry);
    else if (p.op[0]) rc = expr_collector_add_ts_term(e->var_collector, &entry);
    else rc = expr_collector_add_var(e->var_collector, p.var);
    return rc ? expr_throw(909) : 0;
}

int check_var(const compiled_expr *e, int v, const std::string &name)
{
    if (v < 1 || v > e->var_count) return expr_unwind(err_not_found(name.c_str()));
    return 0;
}

int emit_words(std::initializer_list<int> words)
{
    for (int w : words)
        if (int rc = expr_emit_word(w)) return rc;
    return 0;
}

int emit_term(compiled_expr *e, const expr_fvterm &t, const std::string &name)
{
    // Variables are checked and collected before the first word is written, so an unknown variable
    // adds nothing to the program.
    for (int k = 0; k < t.nfacs; ++k) {
        if (int rc = check_var(e, t.fac[k].var, name)) return rc;
        if (int rc = collect(e, t.fac[k], true)) return rc;
    }
    for (int k = 0; k < t.ncont; ++k) {
        if (int rc = check_var(e, t.cont[k].var, name)) return rc;
        if (int rc = collect(e, t.cont[k], false)) return rc;
    }
    switch (t.kind) {
    case 0: {
        const expr_fvterm_part &p = t.cont[0];
        if (p.op[0]) {
            // The mark for "no operator" is -2 here because expr_emit takes -1 to mean that there
            // is no operand and would leave the word out.
            int lit = -2;
            if (int rc = op_literal(e, p.op, -2, &lit)) return rc;
            if (int rc = expr_emit(t.omit ? EOP_FV_VAR : EOP_TSVAR, lit, ET_NONE)) return rc;
            if (int rc = expr_emit_word(p.var)) return rc;
            return expr_push_type(ET_NUM);
        }
        if (!t.omit) return expr_emit(EOP_NVAR, p.var, ET_NUM);
        // No operand is passed, and the -2 follows as a word of its own. The layout matches the
        // operator case above: opcode, operator index or -2, variable.
        if (int rc = expr_emit(EOP_FV_VAR, -1, ET_NONE)) return rc;
        if (int rc = emit_words({-2, p.var})) return rc;
        return expr_push_type(ET_NUM);
    }
    case 1: {
        const expr_fvterm_part &p = t.fac[0];
        int lit = -2, level = 0;
        if (int rc = op_literal(e, p.op, -2, &lit)) return rc;
        // The level is stored in the numeric pool and the program holds its index. For 2b.grp with
        // 2 in pool slot 0 and grp as variable 3, the words after the opcode are 0, the base mark,
        // the omit mark, -2 and 3.
        if (int rc = expr_numeric_literal(e, p.level, &level)) return rc;
        if (int rc = expr_emit(EOP_FV_LEVEL, level, ET_NONE)) return rc;
        if (int rc = emit_words({t.base[0], t.omit, lit, p.var})) return rc;
        return expr_push_type(ET_NUM);
    }
    case 3: {
        // The length varies: opcode, omit mark and factor count, five words per factor, the
        // continuous count, then three words per continuous part. 1.a#c.x takes 3 + 5 + 1 + 3 = 12
        // words.
        if (int rc = expr_emit(EOP_FV_INTER, t.omit, ET_NONE)) return rc;
        if (int rc = expr_emit_word(t.nfacs)) return rc;
        for (int k = 0; k < t.nfacs; ++k) {
            const expr_fvterm_part &p = t.fac[k];
            int lit = -1, level = 0;
            if (int rc = op_literal(e, p.op, -1, &lit)) return rc;
            if (int rc = expr_numeric_literal(e, p.level, &level)) return rc;
            if (int rc = emit_words({level, t.base[k], t.facomit[k], lit, p.var})) return rc;
        }
        if (int rc = expr_emit_word(t.ncont)) return rc;
        for (int k = 0; k < t.ncont; ++k) {
            const expr_fvterm_part &p = t.cont[k];
            int lit = -1;
            if (int rc = op_literal(e, p.op, -1, &lit)) return rc;
            if (int rc = emit_words({t.contomit[k], lit, p.var})) return rc;
        }
        return expr_push_type(ET_NUM);
    }
    default: return expr_throw(198);
    }
}

// The two halves of a name split at a sign that the operator search
// passed over, combined as a difference or a sum (string halves join).
int split_at_sign(const char *first, const char *end, const char *at, char sign)
{
    if (int rc = expr_parse(first, at)) return rc;
    if (int rc = expr_parse(at + 1, end)) return rc;
    // The left half was parsed first, so the right half is on top of the type stack.
    const int r = expr_top_type(0), l = expr_top_type(1);
    if (r == ET_MAT || l == ET_MAT) return expr_matrix_operator(sign == '-' ? EOP_SUB : EOP_ADD);
    if (sign == '+' && r == ET_STR && l == ET_STR) {
        if (int rc = expr_pop_types(ET_STR, 2)) return rc;
        return expr_emit(EOP_SCAT, -1, ET_STR);
    }
    // Reached by two numbers, but also by a string with a number or by strings around "-"; the pop
    // then fails with 109.
    if (int rc = expr_pop_types(ET_NUM, 2)) return rc;
    return expr_emit(sign == '-' ? EOP_SUB : EOP_ADD, -1, ET_NUM);
}

}  // namespace

// Returns 0 once the term is compiled and -1, without a message, when no variable fits, which
// leaves the next attempt to the caller; other values are error codes. *ambiguous is only ever set
// to true, so the caller has to clear it first.
int expr_variable_term(compiled_expr *e, bool trying, const std::string &name, const char *first, const char *end,
                       bool *ambiguous)
{
    if (name.find('.') == std::string::npos) {
        const int v = expr_find_variable(e, name.c_str());
        if (v > 0) return expr_emit_variable(e, v);
        if (v < 0 && ambiguous) *ambiguous = true;
        return -1;
    }
    for (char sign : {'-', '+'}) {
        // The first and last characters are left out, so neither half can be empty. In "L.x-y" the
        // sign at offset 3 gives "L.x" and "y".
        const char *at = static_cast<const char *>(std::memchr(first + 1, sign, static_cast<size_t>(end - first - 1)));
        if (at && at < end - 1) return split_at_sign(first, end, at, sign);
    }
    // The reader works on a copy through a parse context of its own, so the position in the
    // command line does not move. The copy must live as long as local points into it.
    std::string text = name;
    parse_ctx local{};
    parse_ctx_point(&local, text.data());
    expr_fvterm t{};
    // Without the term reader no text is a term.
    int rc = expr_services.read_term
                 ? expr_services.read_term(&local, trying ? 1 : 0, e->var_names, e->var_count, &t)
                 : 176;
    // While trying, 950 is kept silent, because the name may still turn out to be a plain variable
    // below.
    if (rc == -1) rc = trying ? 950 : expr_throw(950);
    if (rc == 0) {
        const char *rest = local.position;
        while (*rest == ' ') ++rest;
        // The reader has to use up the whole name apart from trailing blanks; anything left over
        // means it was not a term.
        if (*rest) rc = 198;
    }
    // Tested ahead of the fallback, so this code ends the compile with a not-found message even
    // while trying.
    if (rc == 111) return expr_unwind(err_not_found(name.c_str()));
    if (rc) {
        // Not a term: tried as a plain variable.
        if (trying) {
            const int v = expr_find_variable(e, name.c_str());
            if (v > 0) return expr_emit_variable(e, v);
            if (v < 0 && ambiguous) *ambiguous = true;
            return -1;
        }
        return expr_unwind(rc);
    }
    // Runs between reading and emitting, so the program and the collector both see the temporary's
    // number instead of the operator it replaces.
    if (*expr_services.expr_revar)
        if (int r = apply_revar(e, &t)) return r;
    return emit_term(e, t, name);
}
