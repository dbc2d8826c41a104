// The replace command and its group job for the by prefix.
#include "kernel/data/genrep/replace_cmd.h"

#include <cstring>
#include <string>

#include "kernel/data/commands.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_changes.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/data/store/gen_promote.h"
#include "kernel/data/genrep/genrep_parallel.h"
#include "kernel/data/store/strl_cell.h"
#include "kernel/data/vars/var_recast.h"
#include "kernel/data/vars/var_undo.h"
#include "kernel/expr/vm/expr_eval.h"
#include "kernel/expr/vm/expr_vm.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// Sets the cells of one variable from an expression, row by row, and counts what really changed.
// cmd_replace parses the command, picks a loop by storage type (real, integer, str# or strL), then
// handles Break, failures and the closing notes, in that order. The loops report through one
// replace_run: counts, failure kind and the type reached. Under by, the counts, the starting type
// and the undo copy live in globals between groups, so groups must run in order. replace_parse and
// replace_worker are a second route for numeric by-groups, which works on a rep_job and does not
// promote.
constexpr double MISS = 0x1p1023;

// The counters carried from group to group under by.
struct rep_counts {
    uint64_t changes = 0;
    uint64_t to_missing = 0;
    // Values whose cell read back as a missing value other than the one computed. They are counted
    // in to_missing as well.
    uint64_t changed_to_missing = 0;
    uint64_t truncated = 0;
};
// Loaded into a group's job when by_phase is 2 and saved again once its loop ends without Break.
// The first group starts from its own zeroed counts, so nothing from an earlier command is added
// in.
rep_counts carried;
// The variable's storage type before the first group: a type widened in any
// group is reported once, after the last group, from this type.
storage_type carried_start_type;

// The variable as it was before the command, put back when Break stops it.
// Under by it covers every observation and is taken in the first group, so
// that Break in any group undoes the groups already done too.
var_undo before_change;

// One run of the command (or one by-group).
struct replace_run {
    syntax_ctx *sc;
    compiled_expr *if_e;       // null without an if-condition
    compiled_expr *exp_e;
    int var;
    // Cleared after the first failed promotion, so the remaining rows are stored in the type at
    // hand without another attempt.
    bool promote;
    bool coalesce;
    bool report;               // notes shown: count changes to missing
    // start_type is what the type note begins from and final_type what it ends with. work_type is
    // the type the numeric loops store in; loop_str leaves it alone and reads the type from the
    // store for each row.
    storage_type start_type, work_type, final_type;
    rep_counts n;
    std::string name;
    int fail_kind = 0;         // evaluator or string-store failure kind
    int result = 0;            // 903 once a promotion failed
};

bool quiet() { return interp.quiet_level >= 3; }

// With a NaN on either side both comparisons are false, so the pair counts as equal.
bool differs(double a, double b) { return a < b || a > b; }

bool is_int_type(storage_type t) { return t == ST_BYTE || t == ST_INT || t == ST_LONG; }

void print_text(const char *text)
{
    const uint8_t saved = interp.output_level;
    interp.output_level = 1;
    disp_text(text);
    interp.output_level = saved;
}

// The if-condition at obs: 1 takes part, 0 not, -1 it carries a failure.
// The condition's observation fields are filled once for the command.
int takes_part(replace_run &job, int64_t obs)
{
    if (!job.if_e) return 1;
    double v;
    // No fail_kind is set here. The loops just return on -1, and cmd_replace finds the reason in
    // if_e->stop_code.
    if (expr_eval_obs_at(job.if_e, obs, &v)) return -1;
    // Any nonzero result selects the row, a missing value included, because missing values are
    // numbers from MISS upward.
    return v != 0 ? 1 : 0;
}

// Double and float loops over first..last, split over threads when the
// expressions and the partitioner allow it.
void loop_real(replace_run &job, int64_t first, int64_t last, bool allow_parallel)
{
    const int64_t n = last - first + 1;
    if (n <= 0) return;
    const bool is_float = storage_type_is_numeric(job.work_type) &&
                          (job.work_type == ST_FLOAT);
    int64_t chunk = n;
    int32_t threads = 1;
    bool parallel = false;
    // Both expressions must allow threads, since each thread evaluates the condition as well as
    // the value.
    const bool safe = job.exp_e->parallel_safe && (!job.if_e || job.if_e->parallel_safe);
    if (allow_parallel && safe && par_processors() > 1) {
        par_partition(n, par_thresholds.MIN_REPLACE, &chunk, &parallel);
        threads = par.threads;
    }
    // One chunk covering the whole range makes the same bodies serve the serial case.
    if (!parallel || threads <= 1) {
        threads = 1;
        chunk = n;
    }
    genrep_slots slots{};
    genrep_fit_threads(n, &threads, &chunk);
    if (is_float)
        replace_float_body(job.if_e, job.exp_e, job.sc, first, last, chunk, threads, job.var, job.report,
                           &job.n.changes, &job.n.to_missing, &slots);
    else
        replace_double_body(job.if_e, job.exp_e, job.sc, first, last, chunk, threads, job.var, job.report,
                            &job.n.changes, &job.n.to_missing, &slots);
    // The slots are read after the body has returned, lowest thread first, and the first failure
    // found is the one reported. A failed condition goes to if_e->stop_code, unless a code is
    // already there, and a failed expression to fail_kind, the two places cmd_replace looks.
    for (int t = 0; t < threads; ++t) {
        if (job.if_e && slots.if_kind[t]) {
            if (!job.if_e->stop_code)
                __atomic_store_n(&job.if_e->stop_code, static_cast<uint32_t>(slots.if_kind[t]), __ATOMIC_SEQ_CST);
            return;
        }
        if (slots.rc[t]) {
            job.fail_kind = slots.rc[t];
            return;
        }
    }
}

// byte, int, long and the old one-missing-value types, promoting as values
// need; always serial.
void loop_integer(replace_run &job, int64_t first, int64_t last)
{
    dsa_store *s = dsa_sys.cur;
    bool check = true;  // read back to count truncated values
    for (int64_t i = first; i <= last; ++i) {
        if (interp_poll_break(winpoll.pollrate[0])) return;
        const int sel = takes_part(job, i);
        if (sel < 0) return;
        if (!sel) continue;
        double x;
        if (int rc = expr_eval_obs_at(job.exp_e, i, &x)) {
            job.fail_kind = rc;
            return;
        }
        const uint64_t r = static_cast<uint64_t>(i);
        const double old = expr_cell_number(job.var, i);
        if (!differs(x, old)) continue;
        // The value goes into the present type first, and only then is a wider type considered.
        // When the variable is widened the value is stored a second time, because the first store
        // may have altered it.
        dsa_put_number(s, job.var, r, job.work_type, x);
        if (job.promote) {
            storage_type t = job.work_type;
            if (promote_var_for_value(x, job.var, &t)) {
                // A failed promotion does not end the loop. The code 903 is kept for the end of
                // the command, and later values go into the narrow type, where the read-back below
                // counts the ones it altered.
                job.promote = false;
                job.result = 903;
            } else if (t != job.work_type) {
                job.final_type = t;
                job.work_type = t;
                dsa_put_number(s, job.var, r, t, x);
                check = is_int_type(t);
            }
        }
        if (!(x < MISS)) ++job.n.to_missing;
        ++job.n.changes;
        if (check) {
            // Shows what the storage type did to the value. If x is 2.5 and the cell reads back 2,
            // truncated goes up by one; if it reads back missing, changed_to_missing and
            // to_missing both go up.
            const double back = expr_cell_number(job.var, i);
            if (differs(back, x)) {
                if (!(back < MISS)) {
                    ++job.n.changed_to_missing;
                    ++job.n.to_missing;
                } else {
                    ++job.n.truncated;
                }
            }
        }
        // Row i is already stored and counted, so the hand-over starts at i + 1, and the return
        // keeps this loop from visiting those rows again. When i is the last row the range is
        // empty and loop_real returns at once.
        if (job.work_type == ST_DOUBLE || job.work_type == ST_FLOAT) {
            // Promoted to a real type: the rest follows the double or float rules.
            loop_real(job, i + 1, last, false);
            return;
        }
    }
}

// Equal values: byte comparison of two plain texts, otherwise the order.
bool same_value(strval a, strval b)
{
    if (strval_type(a) == STRVAL_TEXT && strval_type(b) == STRVAL_TEXT) {
        const int64_t n = strval_length(a);
        return n == strval_length(b) && std::memcmp(strval_data(a), strval_data(b), static_cast<size_t>(n)) == 0;
    }
    return strval_order(a, b) == 0;
}

// The length of a str# cell is found by looking for its first zero byte, so a binary value with a
// zero inside would read back shortened. loop_str uses this test to ask for strL instead.
bool binary_with_nul(strval v, int64_t n)
{
    if (strval_type(v) == STRVAL_TEXT) return false;
    return std::memchr(strval_data(v), 0, static_cast<size_t>(n)) != nullptr;
}

// The current value of the string cell as a temporary; false with the
// failure kind recorded when it cannot be read.
bool current_value(replace_run &job, int64_t i, strval *out)
{
    int st = 0;
    *out = dsa_get_str_tmp(job.exp_e->pool_id, job.var, static_cast<uint64_t>(i), &st);
    // A failure can arrive in two ways, through st or as a status carried by the returned value
    // itself, and both are brought into st.
    if (!st && gso_is_status(*out)) st = gso_status_code(*out);
    if (st) {
        // The temporary is released here on failure, so the caller has only its own new value left
        // to free.
        strval_free(job.exp_e->pool_id, *out);
        job.fail_kind = st;
        return false;
    }
    return true;
}

// Whether a str# cell of width w holds exactly the bytes of v (the order of
// the two values is 0).
bool cell_holds(const char *cell, storage_type w, strval v)
{
    // A text that fills the cell has no zero byte after it, so the search stops at the width:
    // "abc" in a str3 gives 3.
    const int64_t n = static_cast<int64_t>(strnlen(cell, w));
    return strval_length(v) == n && std::memcmp(strval_data(v), cell, static_cast<size_t>(n)) == 0;
}

// The variable's type is read again for each row because var_recast can change it midway. A
// variable may start as str5 and turn into strL at some row; the later rows then take the strL
// branches of this same loop.
void loop_str(replace_run &job, int64_t first, int64_t last)
{
    dsa_store *s = dsa_sys.cur;
    const int pool = job.exp_e->pool_id;
    for (int64_t i = first; i <= last; ++i) {
        if (interp_poll_break(winpoll.pollrate[0])) return;
        const int sel = takes_part(job, i);
        if (sel < 0) return;
        if (!sel) continue;
        strval val = nullptr;
        if (int rc = expr_eval_value_at(job.exp_e, i, &val)) {
            strval_free(pool, val);
            job.fail_kind = rc;
            return;
        }
        const storage_type before = s->typ[job.var - 1];
        bool equal;
        if (storage_type_is_str(before)) {
            // A str# cell is compared where it is.
            equal = cell_holds(dsa_cell_at(s, job.var, static_cast<uint64_t>(i)), before, val);
        } else {
            strval old = nullptr;
            if (!current_value(job, i, &old)) {
                strval_free(pool, val);
                return;
            }
            equal = same_value(val, old);
            strval_free(pool, old);
        }
        if (equal) {
            strval_free(pool, val);
            continue;
        }
        const int64_t len = strval_length(val);
        const storage_type w = s->typ[job.var - 1];
        if (job.promote && storage_type_is_str(w)) {
            storage_type want = 0;
            // Picks the smallest type that holds the value: 12 bytes in a str8 ask for str12, more
            // than ST_STR_MAX bytes ask for strL, and a zero byte inside asks for strL whatever
            // the length. A want of 0 means that the present width is enough.
            if (binary_with_nul(val, len)) want = ST_STRL;
            else if (len > w) want = len <= ST_STR_MAX ? static_cast<storage_type>(len) : static_cast<storage_type>(ST_STRL);
            if (want) {
                if (var_recast(job.var, want, static_cast<int64_t>(dsa_nobs(s)))) {
                    job.promote = false;
                    job.result = 903;
                } else {
                    data_change_counters.rebuild = 1;
                    job.final_type = want;
                }
            }
        }
        const storage_type now = s->typ[job.var - 1];
        if (storage_type_is_str(now)) {
            // Reached with a value too long only when promotion is off or has failed; otherwise
            // the recast above has already made room.
            if (len > now) ++job.n.truncated;
            genrep_put_str_cell(dsa_cell_at(s, job.var, static_cast<uint64_t>(i)), now, val, false);
            strval_free(pool, val);
            ++job.n.changes;
            continue;
        }
        // The put takes over val, on failure too, so no strval_free follows on either path.
        if (int kind = dsa_put_str_gso_consume(job.var, static_cast<uint64_t>(i), val, pool)) {
            job.fail_kind = kind;
            return;
        }
        ++job.n.changes;
    }
}

// The stored value object of a strL cell, as a string value (not owned).
strval stored_value(dsa_store *s, int v, int64_t obs)
{
    Dsablob *node = nullptr;
    gso_header *value = nullptr;
    dsa_get_strl(&node, &value, s, v, static_cast<uint64_t>(obs));
    return reinterpret_cast<strval>(value);
}

void loop_strl(replace_run &job, int64_t first, int64_t last)
{
    dsa_store *s = dsa_sys.cur;
    const int pool = job.exp_e->pool_id;
    // Row of the last nonempty value stored by this loop; 0 means none yet, as observations are
    // numbered from 1.
    int64_t remembered = 0;
    for (int64_t i = first; i <= last; ++i) {
        if (interp_poll_break(winpoll.pollrate[0])) return;
        const int sel = takes_part(job, i);
        if (sel < 0) return;
        if (!sel) continue;
        strval val = nullptr;
        if (int rc = expr_eval_value(job.exp_e, i, &val)) {
            strval_free(pool, val);
            job.fail_kind = rc;
            return;
        }
        const uint64_t r = static_cast<uint64_t>(i);
        const bool equal = same_value(val, stored_value(s, job.var, i));
        if (equal) {
            strval_free(pool, val);
            continue;
        }
        // Taken before the put, after which this loop does not touch val again.
        const int64_t len = strval_length(val);
        // Only the most recently stored value is compared, so runs of equal values are shared and
        // scattered repeats are not. If four rows all change, to a, a, b, a, then row 2 shares row
        // 1, row 3 is stored and remembered, and row 4 is stored anew.
        if (job.coalesce && remembered && same_value(val, stored_value(s, job.var, remembered))) {
            strval_free(pool, val);
            if (int st = strl_share(s, job.var, r, job.var, static_cast<uint64_t>(remembered))) {
                job.fail_kind = st;
                return;
            }
        } else {
            if (int st = dsa_put_strl_gso(s, job.var, r, val)) {
                job.fail_kind = st;
                return;
            }
            if (job.coalesce && len > 0) remembered = i;
        }
        ++job.n.changes;
    }
}

// Under by, changes includes the groups already done, so the text saying that nothing was changed
// requires those groups to have changed nothing either. The return code is the one
// strl_memory_error gives for the kind.
int report_failure(int kind, uint64_t changes)
{
    const int rc = strl_memory_error(kind);
    const uint8_t saved = interp.output_level;
    interp.output_level = 3;
    disp_kmcl("\n");
    std::string p = "{p 4 4 2}\nAside: The error occurred during\n{bf:replace}.\n";
    if (changes > 0) {
        p += std::to_string(changes) + " change" + (changes == 1 ? " was" : "s were") +
             " made to the variable, which\n" + (changes == 1 ? "is\n" : "are\n") +
             "fewer than all the changes you wanted made.\n"
             "If you are running Korva/VX, do not assume\n"
             "changes were made in early observations and not\n"
             "in later observations.  Korva/VX divided the\n"
             "problem into parts and worked on them all\n"
             "simultaneously.\n";
    } else {
        p += "Lucky you; no changes were made and the variable\n"
             "is just as if the {bf:replace} had never been\n"
             "issued.\n";
    }
    p += "{p_end}\n";
    disp_kmcl(p.c_str());
    interp.output_level = saved;
    return rc;
}

// Used by both cmd_replace and replace_parse, so that the two routes accept the same syntax. It
// does not limit the number of variables; each caller rejects more than one itself.
void syntax_settings(syntax_ctx *ctx)
{
    ctx->varlist_existing = 1;
    ctx->varlist_setting = SYNTAX_REQUIRED;
    ctx->tsops_setting = SYNTAX_NOT_ALLOWED;
    ctx->exp_setting = SYNTAX_REQUIRED;
    ctx->exp_kind = SYNTAX_EXP_ANY;
    ctx->weight_setting = SYNTAX_NOT_ALLOWED;
    ctx->using_setting = SYNTAX_NOT_ALLOWED;
    ctx->if_setting = SYNTAX_ALLOWED;
    ctx->in_setting = SYNTAX_ALLOWED;
    ctx->options_setting = SYNTAX_ALLOWED;
    ctx->by_setting = SYNTAX_ALLOWED;   // byable: runs once per group under by
}

bool var_is_string(int var)
{
    const storage_type t = dsa_sys.cur->typ[var - 1];
    return storage_type_is_str(t) || t == ST_STRL;
}

// The notes of the changes (also used after the last by-group).
void print_notes(const rep_counts &n)
{
    const uint8_t saved = interp.output_level;
    // Set here as well as in print_text, because note_value_count writes directly in whatever
    // level is current.
    interp.output_level = 1;
    std::string text = "(" + std::to_string(n.changes) + " real change" + (n.changes == 1 ? "" : "s") + " made";
    if (n.to_missing) text += ", " + std::to_string(n.to_missing) + " to missing";
    text += ")\n";
    print_text(text.c_str());
    if (n.truncated) {
        // The note is written in two pieces: for a count of 1, "(1 value " comes first and the
        // reason with the closing bracket follows.
        note_value_count(n.truncated);
        print_text("truncated because of storage type)\n");
    }
    if (n.changed_to_missing) {
        note_value_count(n.changed_to_missing);
        print_text("changed to missing because of storage type)\n");
    }
    interp.output_level = saved;
}

}  // namespace

void note_value_count(uint64_t n)
{
    const std::string text = "(" + std::to_string(n) + " value" + (n == 1 ? "" : "s") + " ";
    disp_text(text.c_str());
}

int cmd_replace(int)
{
    parse_ctx *pc = &interp.parse;
    syntax_ctx *ctx = &syntax_global;
    syntax_settings(ctx);
    if (int rc = syntax_parse(pc, ctx)) return rc;
    if (interp.by_phase != 0)
        for (int i = 0; i < ctx->option_count; ++i) ctx->option_flags[i] = 0;
    const bool promote = opt_switch(pc, ctx, "promote", 1, interp.version >= 320 ? 1 : 0) != 0;
    const bool coalesce = opt_switch(pc, ctx, "coalesce", 8, 1) != 0;
    if (int rc = opt_report_leftover(pc, ctx)) return rc;
    if (ctx->var_count > 1) return err_report(103);
    if (ctx->var_count < 1) return err_msg_arg("varlist", 26, 100);
    const int var = ctx->varlist[0];
    const bool exp_string = ctx->exp_expr->result_kind == EXPR_RESULT_STRING;
    // Numbers and strings are not converted into each other, so a mismatch ends the command before
    // any cell or the undo copy is touched.
    if (exp_string != var_is_string(var)) return err_report(109);

    dsa_store *s = dsa_sys.cur;
    replace_run job{};
    job.sc = ctx;
    job.if_e = ctx->has_if ? ctx->if_expr : nullptr;
    job.exp_e = ctx->exp_expr;
    job.var = var;
    job.promote = promote;
    job.coalesce = coalesce;
    job.report = !quiet();
    job.name = dsa_slot(s->nam, static_cast<uint32_t>(var - 1));
    job.start_type = job.work_type = job.final_type = s->typ[var - 1];
    if (interp.by_phase == 2) {
        job.n = carried;
        // The variable may already have been widened by an earlier group, so its present type is
        // not the one to report from. If group 1 turns byte into int and group 3 turns int into
        // double, the single note reads from byte to double.
        job.start_type = carried_start_type;
    } else if (interp.by_phase == 1) {
        carried_start_type = job.start_type;
    }

    const int64_t first = ctx->first;
    const int64_t last = std::min<int64_t>(ctx->last, static_cast<int64_t>(dsa_nobs(s)));
    const storage_type t = job.work_type;
    // Without the memory for the copy the command still runs; Break then
    // leaves the changes made so far.
    if (interp.by_phase == 0) var_undo_take(&before_change, var, first, last);
    else if (interp.by_phase == 1 || !before_change.held || before_change.var != var)
        var_undo_take(&before_change, var, 1, static_cast<int64_t>(dsa_nobs(s)));
    // With no observations last becomes 0 and the loops are skipped, yet the command still goes on
    // to its notes and reports 0 real changes.
    if (last >= first) {
        // The observation fields, as each evaluation would fill them: a
        // number's range is the command's, a string's the by-group's.
        expr_eval_window(exp_string ? nullptr : ctx, job.exp_e);
        if (job.if_e) expr_eval_window(ctx, job.if_e);
        if (t == ST_STRL) loop_strl(job, first, last);
        else if (storage_type_is_str(t)) loop_str(job, first, last);
        else if (t == ST_DOUBLE || t == ST_FLOAT) loop_real(job, first, last, true);
        else loop_integer(job, first, last);
    }

    // Tested before anything else, since the loops merely return on Break and leave no mark in the
    // job. Counts from a half-done group must not reach carried or the notes.
    if (interp.break_flag) {
        // Break: the variable goes back to what it was and the command
        // ends with the Break code, at the prompt as in a program.
        if (int rc = var_undo_restore(&before_change)) return rc;
        return 1;
    }
    // Between groups the copy has to stay, because Break in a later group restores from it.
    if (interp.by_phase == 0 || interp.by_last_group) var_undo_release(&before_change);
    if (interp.by_phase != 0) carried = job.n;
    if (job.n.changes > 0) {
        data_changed_var(job.var);
        sortlist_cut_vars(ctx->varlist, ctx->var_count);
    }
    int kind = job.fail_kind;
    // A failed condition left no fail_kind, so its stop_code is used; a failure of the expression
    // comes first when both are set.
    if (!kind && job.if_e && job.if_e->stop_code) kind = static_cast<int>(job.if_e->stop_code);
    if (kind) {
        // Needed here because a failure in the middle of a by run ends the command before the last
        // group, where the copy would otherwise be released.
        var_undo_release(&before_change);
        return report_failure(kind, job.n.changes);
    }

    if (!quiet() && (interp.by_phase == 0 || interp.by_last_group)) {
        if (job.final_type != job.start_type)
            compress_note_change(job.name.c_str(), job.start_type, job.final_type, 0);
        print_notes(job.n);
    }
    // The failed promotion is returned after the notes, so the user still sees how many values
    // were changed or truncated. The changes made stay in place.
    if (job.result) {
        var_undo_release(&before_change);
        return job.result;
    }
    return 0;
}

// ---- the group job for the by prefix ------------------------------------------

int replace_parse(parse_ctx *pc, rep_job *job)
{
    job->eligible = 1;
    job->report = quiet() ? 0 : 1;
    job->has_if = 0;
    syntax_ctx *ctx = &syntax_global;
    syntax_settings(ctx);
    if (int rc = syntax_parse(pc, ctx)) return rc;
    if (ctx->var_count > 1) return err_report(103);
    if (ctx->var_count < 1) return err_msg_arg("varlist", 26, 100);
    // A string expression is turned away before the variable's type is looked at, so no mismatch
    // is reported for it here; cmd_replace makes that test itself.
    if (ctx->exp_expr->result_kind == EXPR_RESULT_STRING) {
        job->eligible = 0;
        return 0;
    }
    for (int i = 0; i < ctx->option_count; ++i) ctx->option_flags[i] = 0;
    const bool promote = opt_switch(pc, ctx, "promote", 1, interp.version >= 320 ? 1 : 0) != 0;
    opt_switch(pc, ctx, "coalesce", 8, 1);
    if (int rc = opt_report_leftover(pc, ctx)) return rc;
    const int var = ctx->varlist[0];
    if (var_is_string(var)) return err_report(109);
    const storage_type t = dsa_sys.cur->typ[var - 1];
    // The worker cannot promote, so a type that might need widening is accepted only when
    // promotion is off. Double and float pass either way.
    const bool type_ok = t == ST_DOUBLE || t == ST_FLOAT || t >= ST_OLD_DOUBLE || !promote;
    if (!type_ok || !ctx->exp_expr->one_pass_safe || (ctx->has_if && !ctx->if_expr->one_pass_safe)) {
        job->eligible = 0;
        return 0;
    }
    job->var = var;
    job->count_var = var;
    job->has_if = ctx->has_if;
    // The job needs its own copy because ctx is the global syntax record, which the next parse
    // fills again.
    std::memcpy(&job->exp_e, ctx->exp_expr, sizeof(compiled_expr));
    if (ctx->has_if) std::memcpy(&job->if_e, ctx->if_expr, sizeof(compiled_expr));
    return 0;
}

int replace_worker(rep_job *job, int64_t first, int64_t last, uint64_t *real_changes, uint64_t *to_missing,
                   uint64_t *truncated, uint64_t *changed_to_missing, int thread)
{
    dsa_store *s = dsa_sys.cur;
    const storage_type t = s->typ[job->var - 1];
    // Writes the group's bounds into the job's own expression records, which is why two threads
    // must not share one job.
    genrep_set_window(&job->exp_e, first, last);
    if (job->has_if) genrep_set_window(&job->if_e, first, last);
    uint64_t ch = 0, tm = 0, tr = 0, cm = 0;
    int32_t counter = 0;
    for (int64_t i = first; i <= last; ++i) {
        if (thread == 0) win_poll_counter(&counter, winpoll.pollrate[0]);
        if (interp.break_flag) break;
        if (job->has_if) {
            const double v = genrep_eval_at(&job->if_e, i);
            // A failed evaluation ends the group but does not show in the return value; the code
            // stays in the job's record. The same holds for the expression below.
            if (job->if_e.stop_code) break;
            if (v == 0) continue;
        }
        const double x = genrep_eval_at(&job->exp_e, i);
        if (job->exp_e.stop_code) break;
        const uint64_t r = static_cast<uint64_t>(i);
        const double old = expr_cell_number(job->var, i);
        if (t == ST_DOUBLE) {
            if (!differs(x, old)) continue;
            dsa_put_double(s, job->var, r, x);
            ++ch;
            if (job->report && !(x < MISS)) ++tm;
        } else if (t == ST_FLOAT) {
            // For float the new value is stored first and the cell compared afterwards, since the
            // rounding decides whether anything changed. If the cell already holds 0.1 as a float,
            // about 0.100000001, a computed 0.1 differs from it as a double but reads back the
            // same, and no change is counted.
            dsa_put_number(s, job->var, r, t, x);
            const double back = expr_cell_number(job->var, i);
            if (!differs(back, old)) continue;
            ++ch;
            if (job->report && !(back < MISS)) ++tm;
        } else {
            if (!differs(x, old)) continue;
            dsa_put_number(s, job->var, r, t, x);
            const double back = expr_cell_number(job->var, i);
            ++ch;
            if (!(x < MISS)) ++tm;
            // The same accounting as in loop_integer: a read-back that is missing adds to both cm
            // and tm, any other difference to tr.
            if (differs(back, x)) {
                if (!(back < MISS)) {
                    ++cm;
                    ++tm;
                } else {
                    ++tr;
                }
            }
        }
    }
    *real_changes += ch;
    *to_missing += tm;
    *truncated += tr;
    *changed_to_missing += cm;
    return interp.do_depth > 0 ? interp.break_flag : 0;
}
