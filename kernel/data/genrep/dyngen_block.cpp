// dyngen blocks.
#include "kernel/data/genrep/dyngen_block.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "kernel/data/commands.h"
#include "kernel/data/store/dsa_changes.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/gen_promote.h"
#include "kernel/expr/compile/compiled_expr.h"
#include "kernel/expr/vm/expr_eval.h"
#include "kernel/expr/vm/expr_vm.h"
#include "kernel/interp/core/cmd_dispatch.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/executor.h"
#include "kernel/interp/core/interp_break.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/macros/macro_expand.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/data/store/varname.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/matrix/stripe/ms_find.h"
#include "kernel/matrix/stripe/ms_types.h"
#include "kernel/interp/parse/tsop.h"
#include "kernel/output/text/disp.h"

// Runs a braced block of update and score subcommands over the dataset, one observation at a time.
// Every subcommand is first parsed into a table entry holding its compiled expression or matrix
// name, its condition and its replacement for missing results; no data is written until the whole
// block and the if or in after its closing brace have parsed. Then the matrices are looked up
// again, the sort order is shortened, and each observation passes through the table in the order
// the subcommands were written. This state object carries the closing-brace position, the
// end-of-block flag and the lowest affected sort position between the helpers, and is reset at the
// start of each run.
dyngen_block_state dyngen_state;

namespace {

// Room for 128 characters and the terminating zero; snprintf cuts longer names to fit.
constexpr int MATNAME_SIZE = 129;

// One update subcommand. The compiled expressions hold values that destroying the record does not
// release here, so expr_free_values is called on them by cleanup or, before the record is in the
// table, by the parser that fails.
struct dyngen_update_rec {
    double missval = 0;
    int32_t target = 0;
    bool has_cond = false;
    compiled_expr cond{};
    compiled_expr expr{};
};

// One score subcommand. Parsing stores the matrix names; the two handles stay unset until
// link_records fills them just before the run. tsops and vars are indexed from 0 at the equation's
// first column, not by matrix column.
struct dyngen_score_rec {
    double missval = 0;
    int32_t target = 0;
    bool has_cond = false;
    compiled_expr cond{};
    char matname[MATNAME_SIZE] = {};
    char missvec_name[MATNAME_SIZE] = {};
    matrix_handle coef;
    matrix_handle missvec;
    bool has_ops = false;
    std::vector<ts_operator *> tsops;   // per scored column, null for none
    std::vector<int32_t> vars;          // per scored column, 0 for the constant
    int32_t first = 0, last = 0;        // the equation's columns (inclusive)
};

// Exactly one of the two pointers is set, the one that matches kind, so code that has checked kind
// may dereference it without a test.
struct dyngen_entry {
    int kind = 0;   // 1 update, 2 score
    std::unique_ptr<dyngen_update_rec> update;
    std::unique_ptr<dyngen_score_rec> score;
};

// The block's subcommands; emptied by cleanup on every way out.
std::vector<dyngen_entry> table;

parse_ctx *pc() { return &interp.parse; }

char *skip_blanks(char *p)
{
    while (*p == ' ' || *p == '\t') ++p;
    return p;
}

// Points the parse context at the start of the command line.
void point_at_line()
{
    parse_ctx_point(pc(), interp.cmdline);
}

// Tests for the end of the block and also prepares the line for parsing. For "update x = 1 }" the
// first call overwrites the brace with a zero, so that the subcommand parser stops there, and
// returns false; the next call puts the brace back, moves the position behind it and returns true.
// It must therefore be called both before and after each subcommand.
bool block_end()
{
    dyngen_block_state &st = dyngen_state;
    if (st.brace_in_line) {
        *st.brace_in_line = '}';
        pc()->position = st.brace_in_line + 1;
        pc()->pushed_back = 0;
        st.brace_in_line = nullptr;
        st.ended = 1;
        return true;
    }
    char *p = skip_blanks(pc()->position);
    // A pushed-back token still has to be read before the brace, so the block does not end here
    // while one is waiting; the brace is then cut off below instead.
    if (*p == '}' && !pc()->pushed_back) {
        pc()->position = p + 1;
        st.ended = 1;
        return true;
    }
    if (char *b = std::strchr(p, '}')) {
        *b = '\0';
        st.brace_in_line = b;
    }
    return false;
}

// Common way out after success and failure alike. The cut brace has to be restored first: the
// search below looks for it in the command line and would otherwise read past the end of the
// block.
void cleanup()
{
    dyngen_block_state &st = dyngen_state;
    if (st.brace_in_line) {
        *st.brace_in_line = '}';
        st.brace_in_line = nullptr;
    }
    // True only when parsing failed inside the block. If the failing line holds the brace itself,
    // no further line is read.
    if (!st.ended) {
        // The rest of the block is passed over so that its lines are not
        // run as commands.
        while (!std::strchr(interp.cmdline, '}')) {
            if (cmd_next_line(1, 0) != 0) {
                err_report(612);
                st.ended = 1;
                break;
            }
            if (mac_expand_line() != 0) break;
        }
        st.ended = 1;
    }
    for (dyngen_entry &e : table) {
        // Clearing the table destroys the records but not what their compiled expressions hold, so
        // that is released first.
        if (e.update) {
            expr_free_values(&e.update->expr);
            expr_free_values(&e.update->cond);
        }
        if (e.score) expr_free_values(&e.score->cond);
    }
    table.clear();
}

// The target of a subcommand and the "=" after it; the variable number, or
// minus the code.
int parse_target()
{
    std::string name = tok_next(pc(), TOK_SEP_COMMAND);
    if (name.empty()) return -err_report(198);
    bool bad = name.size() > 32;
    for (char c : name)
        if (std::ispunct((unsigned char)c) && c != '_' && c != '`') bad = true;
    if (bad) return -err_nothing_found_name(name.c_str());
    const int K = (int)dsa_sys.mirror.K;
    const int v = varname_lookup(name.c_str(), 1, !interp.varabbrev, dsa_sys.mirror.nam, K);
    // A negative result is already minus a return code and passes through unchanged.
    if (v < 0) return v;
    if (v < 1 || v > K) return -err_variable_not_found(name.c_str());
    if (std::strcmp(tok_next(pc(), TOK_SEP_COMMAND), "=") != 0) return -err_report(198);
    if (int rc = interp_poll_break()) return -rc;
    if (!storage_type_is_numeric(dsa_sys.mirror.typ[v - 1])) return -err_report(109);
    const int32_t *srt = dsa_sys.mirror.srt;
    // srt lists the sort variables by number and ends with 0. With data sorted by variables 4, 7,
    // 2 and a target of 7, the lowest position becomes 1; a later target of 2 leaves it at 1,
    // while a target of 4 lowers it to 0.
    for (int i = 0; srt && srt[i]; ++i)
        if (srt[i] == v && i < dyngen_state.lowest_sort_position) dyngen_state.lowest_sort_position = i;
    return v;
}

// Parses the if condition and options after a subcommand's expression or
// matrix into the record's own condition; in is not allowed there.
int parse_tail(compiled_expr *cond, bool *has_cond)
{
    syntax_ctx *sc = &syntax_global;
    compiled_expr *shared = sc->if_expr;
    // The shared syntax context is lent the record's condition for this one parse. The shared
    // pointer is put back before the result is examined, because the condition after the closing
    // brace is later compiled and evaluated through it.
    sc->if_expr = cond;
    sc->options_setting = SYNTAX_ALLOWED;
    int rc = syntax_parse_ifin(pc(), sc);
    sc->if_expr = shared;
    if (rc) return rc;
    if (sc->has_in) return err_msg_arg("in", 25, 101);
    *has_cond = sc->has_if != 0;
    return 0;
}

// Without exactly one number from missval(), the replacement is missing_double(0), so a missing
// result then stays missing.
double missval_option(parse_ctx *tok)
{
    double v[1];
    return opt_number_args(tok, &syntax_global, "missval", 1, v, 1, false) == 1 ? v[0] : missing_double(0);
}

// Reads target, expression, condition and options in that order. The record enters the table only
// once all of it has parsed; until then cleanup cannot see it, so each failure after compilation
// starts frees its expressions here.
int parse_update()
{
    auto rec = std::make_unique<dyngen_update_rec>();
    const int v = parse_target();
    if (v < 0) return -v;
    rec->target = v;
    if (int rc = expr_compile(pc(), &rec->expr, EXPR_EXPECT_NUMERIC, 0, 0, nullptr, 0)) {
        expr_free_values(&rec->expr);
        return rc;
    }
    if (int rc = parse_tail(&rec->cond, &rec->has_cond)) {
        expr_free_values(&rec->expr);
        expr_free_values(&rec->cond);
        return rc;
    }
    parse_ctx tok{};
    rec->missval = missval_option(&tok);
    // Options still unclaimed after missval() was taken are an error, so every accepted option has
    // to be read before this call.
    if (int rc = opt_report_leftover(&tok, &syntax_global)) {
        expr_free_values(&rec->expr);
        expr_free_values(&rec->cond);
        return rc;
    }
    dyngen_entry e;
    e.kind = 1;
    e.update = std::move(rec);
    table.push_back(std::move(e));
    return 0;
}

int parse_score()
{
    auto rec = std::make_unique<dyngen_score_rec>();
    const int v = parse_target();
    if (v < 0) return -v;
    rec->target = v;
    const std::string matname = tok_next(pc(), TOK_SEP_COMMAND);
    // The lookup has to see global matrices whatever class is current, and the caller's class is
    // restored before the result is checked so that an error cannot leave it switched.
    const int saved_class = matst.matrix_class;
    matst.matrix_class = MAT_CLASS_GLOBAL;
    matrix_handle h;
    int rc = mat_find_checked(matname.c_str(), &h);
    matst.matrix_class = saved_class;
    if (rc) return rc;
    // The coefficients must form a single row, since scoring reads row 0 only.
    if (h.rows != 1) return err_report(503);
    std::snprintf(rec->matname, sizeof rec->matname, "%s", matname.c_str());
    if ((rc = parse_tail(&rec->cond, &rec->has_cond))) {
        expr_free_values(&rec->cond);
        return rc;
    }
    parse_ctx tok{};
    syntax_ctx *sc = &syntax_global;
    rec->missval = missval_option(&tok);
    char eq[MATNAME_SIZE] = {}, missvec[MATNAME_SIZE] = {};
    opt_string_arg(&tok, sc, "equation", 1, eq, sizeof eq, 1);
    opt_string_arg(&tok, sc, "missvec", 7, missvec, sizeof missvec, 1);
    auto fail = [&](int code) {
        expr_free_values(&rec->cond);
        return code;
    };
    if ((rc = opt_report_leftover(&tok, sc))) return fail(rc);

    // The equation's columns, from the column names of the matrix.
    const auto *stripe =
        static_cast<const ms_stripe *>(nobj_find_payload(matname.c_str(), mat_col_stripe_kind(MAT_CLASS_GLOBAL)));
    // Without equation() the first equation is scored. "#2" picks the second by number, and other
    // text is looked up as an equation name.
    int number = 1;
    if (eq[0] == '#') {
        char *end = nullptr;
        long n = std::strtol(eq + 1, &end, 10);
        if (end == eq + 1 || *end != '\0') return fail(err_report(198));
        number = (int)n;
    } else if (eq[0] != '\0') {
        parse_ctx t2{};
        if ((rc = ms_eq_index(&t2, stripe, eq, 0, &number))) return fail(rc);
        if (number < 0) return fail(err_equation_not_found(eq));
    }
    int first = 0, end = 0;
    if ((rc = ms_eq_range_v14(stripe, number, 0, &first, &end))) return fail(rc);
    rec->first = first;
    // The range comes back with its end exclusive: first 3 and end 6 give last 5 and three scored
    // columns.
    rec->last = end - 1;
    const int scored = end - first;
    if (missvec[0]) {
        matrix_handle mv;
        matst.matrix_class = MAT_CLASS_GLOBAL;
        rc = mat_find_checked(missvec, &mv);
        matst.matrix_class = saved_class;
        if (rc) return fail(rc);
        // missvec() is matched to the scored columns by position, so it needs at least that many
        // columns; extra ones only cause a note and are not read.
        if (mv.cols < scored) return fail(err_report(503));
        if (mv.cols > scored)
            disp_text_at(1, "note:  missvec() vector has more column elements than those being scored");
        std::snprintf(rec->missvec_name, sizeof rec->missvec_name, "%s", missvec);
    }
    try {
        rec->vars.assign((size_t)scored, 0);
        rec->tsops.assign((size_t)scored, nullptr);
    } catch (...) {
        return fail(err_report(909));
    }
    int count = 0, has_ops = 0;
    // Translates the column names to variable numbers and time-series operators, leaving 0 in vars
    // for the constant.
    rc = ms_to_varlist(stripe, first, end, 0, rec->tsops.data(), nullptr, rec->vars.data(), scored, &count, &has_ops);
    rec->has_ops = has_ops != 0;
    if (rc) return fail(rc);
    dyngen_entry e;
    e.kind = 2;
    e.score = std::move(rec);
    table.push_back(std::move(e));
    return 0;
}

int parse_subcommand()
{
    std::string word = tok_next(pc(), TOK_SEP_COMMAND);
    // An empty line or one starting with an asterisk counts as a successful subcommand that adds
    // nothing to the table.
    if (word.empty() || word[0] == '*') return 0;
    const bool update = cmd_abbrev_match(word.c_str(), "update", 1) != 0;
    const bool score = !update && cmd_abbrev_match(word.c_str(), "score", 1) != 0;
    if (!update && !score) {
        err_print("command not allowed in a dyngen { ... } group\n");
        return 198;
    }
    // The table is full: the subcommand is refused before it is stored.
    if ((int)table.size() >= DYNGEN_MAX_SUBCOMMANDS) {
        err_print("too many commands in a dyngen {...} group\n");
        return 198;
    }
    syntax_ctx *sc = &syntax_global;
    // The syntax context is shared by all subcommands, so these flags are cleared before the next
    // one is parsed.
    sc->has_if = 0;
    sc->has_weight = 0;
    return update ? parse_update() : parse_score();
}

// Finds the matrices of the score subcommands again.
int link_records()
{
    const int saved = matst.matrix_class;
    matst.matrix_class = MAT_CLASS_GLOBAL;
    int rc = 0;
    for (dyngen_entry &e : table) {
        if (e.kind != 2) continue;
        dyngen_score_rec &r = *e.score;
        // The missvec lookup is skipped when no name was given, and its handle must then not be
        // used; apply_score tests the same name before reading it.
        if (!mat_lookup(r.matname, &r.coef) || (r.missvec_name[0] && !mat_lookup(r.missvec_name, &r.missvec))) {
            rc = 9999;
            break;
        }
    }
    matst.matrix_class = saved;
    return rc;
}

bool cond_rejects(compiled_expr *cond, bool has, int64_t i)
{
    // Only a result of exactly 0 rejects the observation. A condition that was not given or has no
    // code accepts it.
    return has && cond->code_last >= 0 && expr_eval_obs(&syntax_global, cond, i) == 0;
}

// A rejected observation keeps its old value. The result is stored in the type the variable
// already has, so the target is not widened here.
void apply_update(dyngen_update_rec &r, int64_t i)
{
    if (cond_rejects(&r.cond, r.has_cond, i)) return;
    double x = expr_eval_obs(&syntax_global, &r.expr, i);
    if (double_is_missing(x)) x = r.missval;
    dsa_store *s = dsa_sys.cur;
    dsa_put_number(s, r.target, (uint64_t)i, s->typ[r.target - 1], x);
}

// Forms the sum of coefficient times value over the equation's columns. With coefficients 2, 3 and
// a constant 1, values 4 and missing, and missval(0), the sum is 8 + 0 + 1 = 9.
void apply_score(dyngen_score_rec &r, int64_t i)
{
    if (cond_rejects(&r.cond, r.has_cond, i)) return;
    double sum = 0;
    for (int c = r.first; c <= r.last; ++c) {
        const int j = c - r.first;
        const double coef = mat_el(&r.coef, 0, c);
        const int v = r.vars[(size_t)j];
        if (v == 0) {
            sum += coef;
            continue;
        }
        double x = r.has_ops ? ts_op_value(r.tsops[(size_t)j], v, i) : expr_cell_number(v, i);
        // With a missvec its element replaces the missing value, and missval is not tried for that
        // column. If the replacement is missing too, the whole score becomes missval, whatever was
        // summed before.
        if (double_is_missing(x)) x = r.missvec_name[0] ? mat_el(&r.missvec, 0, j) : r.missval;
        if (double_is_missing(x)) {
            sum = r.missval;
            break;
        }
        sum += coef * x;
    }
    // Overflow to infinity is caught here as well, so the store receives either a finite,
    // nonmissing sum or missval.
    if (!std::isfinite(sum) || double_is_missing(sum)) sum = r.missval;
    dsa_store *s = dsa_sys.cur;
    dsa_put_number(s, r.target, (uint64_t)i, s->typ[r.target - 1], sum);
}

// Writing a sort variable invalidates the order from that variable on, but not the ones before it:
// sorted by a b c with b updated, only a remains. A position still at maxvar means that no target
// was a sort variable.
void cut_sort_order()
{
    const int pos = dyngen_state.lowest_sort_position;
    int32_t *srt = dsa_sys.cur ? dsa_sys.cur->srt : nullptr;
    if (!srt || pos >= ksettings.maxvar) return;
    // Walking up to the position rather than writing to it directly keeps the write inside the
    // list when the list ends earlier.
    for (int i = 0; srt[i]; ++i)
        if (i == pos) {
            srt[i] = 0;
            break;
        }
}

// Skips a block while lines are being passed over: from its open brace to
// the first line that holds a closing brace.
int skip_block()
{
    char *open = std::strchr(pc()->position, '{');
    if (!open) return err_report(198);
    if (std::strchr(open + 1, '}')) return 0;
    for (;;) {
        if (cmd_next_line(1, 0) != 0) return err_report(198);
        if (std::strchr(interp.cmdline, '}')) return 0;
    }
}

}  // namespace

int dyngen_run()
{
    dyngen_state = dyngen_block_state{};
    dyngen_state.lowest_sort_position = ksettings.maxvar;
    table.clear();
    if (std::strcmp(tok_next(pc(), TOK_SEP_COMMAND), "{") != 0) {
        err_print("dyngen syntax is:\n");
        err_print("dyngen {\n");
        err_print("    dyngen_subcommand ...\n");
        err_print("    ... \n");
        err_print("}\n");
        return err_report(198);
    }
    bool ended = block_end();
    while (!ended) {
        if (int rc = parse_subcommand()) {
            cleanup();
            return rc;
        }
        if ((ended = block_end())) break;
        if (cmd_next_line(1, 0) != 0) {
            // There are no more lines to read, so the block is marked as ended to stop cleanup
            // from trying to pass over the rest.
            dyngen_state.ended = 1;
            cleanup();
            return err_report(612);
        }
        if (int rc = mac_expand_line()) {
            cleanup();
            return rc;
        }
        point_at_line();
        ended = block_end();
    }

    syntax_ctx *sc = &syntax_global;
    // What follows the closing brace belongs to the block as a whole: an if or in there limits the
    // observations for all subcommands, and options are refused.
    sc->options_setting = SYNTAX_NOT_ALLOWED;
    sc->stop_quietly = 1;
    int parse_rc = syntax_parse_ifin(pc(), sc);
    sc->stop_quietly = 0;
    if (parse_rc) {
        cleanup();
        return parse_rc;
    }
    // Anything the if and in parse left on the line is an error, reported before any data is
    // touched.
    const std::string rest = tok_next(pc(), SYNTAX_SEP_STD);
    if (!rest.empty()) {
        err_print(rest + " invalid\n");
        cleanup();
        return err_report(198);
    }
    bool any_ops = false;
    for (const dyngen_entry &e : table)
        if (e.kind == 2 && e.score->has_ops) any_ops = true;
    int rc = 0;
    // The time-series settings are loaded only when some scored column uses an operator, so other
    // blocks run without them.
    if (any_ops) rc = ts_load_tsset();
    if (rc == 0) rc = link_records();
    if (rc) {
        cleanup();
        return rc;
    }
    // From here on the dataset changes, so all steps that can refuse the command come before this
    // point.
    cut_sort_order();
    if (sc->first <= sc->last && !table.empty()) data_changed_advance();
    // All subcommands finish one observation before the next begins, so a later subcommand or
    // observation can use values just stored. Swapping the two loops would change the results.
    // Break ends the loop with its code, and values already written stay.
    for (int64_t i = sc->first; i <= sc->last; ++i) {
        if ((rc = interp_poll_break())) break;
        if (sc->has_if && expr_eval_obs(sc, sc->if_expr, i) == 0) continue;
        for (dyngen_entry &e : table) {
            if (e.kind == 1)
                apply_update(*e.update, i);
            else
                apply_score(*e.score, i);
        }
    }
    cleanup();
    return rc;
}

// When execution is switched off the block's lines still have to be consumed, or they would be
// taken as commands of their own.
int cmd_byobs(int)
{
    if (!interp.exec_switch) return skip_block();
    return dyngen_run();
}
