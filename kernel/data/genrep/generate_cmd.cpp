// The generate command and its group job for the by prefix.
#include "kernel/data/genrep/generate_cmd.h"

#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/commands.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_changes.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/data/store/gen_promote.h"
#include "kernel/data/genrep/genrep_parallel.h"
#include "kernel/data/store/strl_cell.h"
#include "kernel/data/vars/var_recast.h"
#include "kernel/expr/vm/expr_eval.h"
#include "kernel/expr/vm/expr_vm.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/data/store/varname.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/break_poll.h"

namespace {

constexpr double MISS = 0x1p1023;
constexpr int BLOCK = 2048;  // observations evaluated at a time by the block evaluator

// Command state kept across the groups of one command under by.
struct gen_state {
    uint8_t explicit_type = 0;
    uint8_t auto_string = 0;
    uint8_t coalesce = 1;
    int32_t target = 0;        // place the variable moves to, 0 none
    uint64_t missing = 0;      // carried from group to group under by
    // Under by: the new numeric variable made without its fill of missing
    // values (0 none), whose cells the groups have written up to
    // observation by_filled.
    int32_t by_unfilled = 0;
    int64_t by_filled = 0;
};
gen_state gen;

// One fill: the variable, its counts and the string store's failure kind.
struct fill_job {
    syntax_ctx *sc;
    compiled_expr *if_e;       // null without an if-condition
    compiled_expr *exp_e;
    int var;
    int64_t first, last;
    bool count;                // count missing values
    uint64_t missing = 0;
    int fail_kind = 0;         // string-store failure kind, 0 none
    int rc = 0;                // a return code (recast failure)
};

bool quiet() { return interp.quiet_level >= 3; }

void print_text(const char *text)
{
    const uint8_t saved = interp.output_level;
    interp.output_level = 1;
    disp_text(text);
    interp.output_level = saved;
}

// The if-condition at obs: 1 selected, 0 not; -1 when it carries a failure.
// The condition's observation fields are filled once for the command.
int selected(fill_job &job, int64_t obs)
{
    if (!job.if_e) return 1;
    double v;
    if (expr_eval_obs_at(job.if_e, obs, &v)) return -1;
    return v != 0 ? 1 : 0;
}

// ---- numeric fill ---------------------------------------------------------

// Serial numeric loop over first..last (mask, when given, holds the
// selection already made for these observations).
void fill_numeric_serial(fill_job &job, const uint8_t *mask)
{
    dsa_store *s = dsa_sys.cur;
    const storage_type t = s->typ[job.var - 1];
    if (!job.if_e && !mask && expr_block_depth(job.exp_e) > 0) {
        // A plain arithmetic program cannot fail: evaluate it a block at a time.
        std::vector<double> buf(BLOCK);
        for (int64_t lo = job.first; lo <= job.last; lo += BLOCK) {
            if (interp_poll_break(winpoll.pollrate[0])) return;
            const int64_t hi = std::min<int64_t>(lo + BLOCK - 1, job.last);
            expr_eval_obs_range(job.sc, job.exp_e, lo, hi, buf.data(), 1);
            const int64_t m = dsa_put_number_run(s, job.var, lo, t, buf.data(), hi - lo + 1);
            if (job.count) job.missing += static_cast<uint64_t>(m);
        }
        return;
    }
    if (!mask) {
        int64_t m = 0;
        gen_num_slice(job.if_e, job.exp_e, job.var, job.first, job.last, 0, &m);
        if (job.count) job.missing += static_cast<uint64_t>(m);
        return;
    }
    for (int64_t i = job.first; i <= job.last; ++i) {
        if (interp_poll_break(winpoll.pollrate[0])) return;
        int sel = mask[i - job.first];
        if (sel < 0) return;
        if (!sel) {
            if (job.count) ++job.missing;
            continue;
        }
        double x;
        if (expr_eval_obs_at(job.exp_e, i, &x)) return;
        dsa_put_number(s, job.var, static_cast<uint64_t>(i), t, x);
        if (job.count && !(x < MISS)) ++job.missing;
    }
}

// First non-zero kind in thread order, published unless one is recorded.
void take_first_kind(compiled_expr *e, const int32_t *kinds, int threads)
{
    for (int t = 0; t < threads; ++t)
        if (kinds[t]) {
            if (!e->stop_code) __atomic_store_n(&e->stop_code, static_cast<uint32_t>(kinds[t]), __ATOMIC_SEQ_CST);
            return;
        }
}

// The numeric fill, split over threads when the expressions and the
// partitioner allow it. Returns 0 or 909.
int fill_numeric(fill_job &job)
{
    const int64_t n = job.last - job.first + 1;
    if (n <= 0) return 0;
    const bool safe = job.exp_e->parallel_safe && (!job.if_e || job.if_e->parallel_safe);
    int64_t chunk = n;
    bool parallel = false;
    if (safe && par_processors() > 1) par_partition(n, par_thresholds.MIN_GEN, &chunk, &parallel);
    int32_t threads = par.threads;
    if (!parallel || threads <= 1) {
        fill_numeric_serial(job, nullptr);
        return 0;
    }
    if (!job.if_e) {
        genrep_slots slots{};
        genrep_fit_threads(n, &threads, &chunk);
        const int64_t m = gen_store_pass(job.exp_e, job.sc, nullptr, job.first, n, chunk, threads, job.var,
                                         job.count, &slots);
        if (job.count) job.missing += static_cast<uint64_t>(m);
        take_first_kind(job.exp_e, slots.exp_kind, threads);
        return 0;
    }
    std::vector<uint8_t> mask;
    try {
        mask.assign(static_cast<size_t>(n), 0);
    } catch (...) {
        return err_report(909);
    }
    // Selection: in parallel with the replace threshold when the condition allows it.
    int64_t nsel = 0;
    int64_t c2 = n;
    bool p2 = false;
    if (job.if_e->parallel_safe) par_partition(n, par_thresholds.MIN_REPLACE, &c2, &p2);
    int32_t t2 = par.threads;
    if (p2 && t2 > 1) {
        genrep_slots slots{};
        genrep_fit_threads(n, &t2, &c2);
        nsel = gen_if_pass(job.if_e, job.sc, c2, t2, mask.data(), job.first, job.last, job.var, 1, &slots);
        take_first_kind(job.if_e, slots.if_kind, t2);
        if (interp_poll_break(winpoll.pollrate[0])) return 0;
    } else {
        dsa_store *s = dsa_sys.cur;
        const storage_type t = s->typ[job.var - 1];
        for (int64_t i = job.first; i <= job.last; ++i) {
            if (interp_poll_break(winpoll.pollrate[0])) return 0;
            int sel = selected(job, i);
            if (sel < 0) break;
            mask[static_cast<size_t>(i - job.first)] = static_cast<uint8_t>(sel);
            if (sel) ++nsel;
            else dsa_put_number(s, job.var, static_cast<uint64_t>(i), t, MISS);
        }
    }
    if (job.if_e->stop_code) return 0;
    const uint64_t rejected = static_cast<uint64_t>(n - nsel);

    int64_t c3 = nsel;
    bool p3 = false;
    if (nsel > 0) par_partition(nsel, par_thresholds.MIN_GEN, &c3, &p3);
    int32_t t3 = par.threads;
    if (!p3 || t3 <= 1) {
        // Serial loop over the mask; the rejected observations hold "." already.
        fill_numeric_serial(job, mask.data());
        return 0;
    }
    std::vector<int64_t> list;
    try {
        list.reserve(static_cast<size_t>(nsel));
    } catch (...) {
        return err_report(909);
    }
    for (int64_t i = 0; i < n; ++i)
        if (mask[static_cast<size_t>(i)]) list.push_back(job.first + i);
    genrep_slots slots{};
    genrep_fit_threads(nsel, &t3, &c3);
    const int64_t m = gen_store_pass(job.exp_e, job.sc, list.data(), 0, nsel, c3, t3, job.var, job.count, &slots);
    if (job.count) job.missing += static_cast<uint64_t>(m) + rejected;
    take_first_kind(job.exp_e, slots.exp_kind, t3);
    return 0;
}

// ---- string fills -----------------------------------------------------------

// True when the first n bytes of a binary value hold a NUL byte.
bool binary_with_nul(strval v, int64_t n)
{
    if (strval_type(v) == STRVAL_TEXT) return false;
    return std::memchr(strval_data(v), 0, static_cast<size_t>(n)) != nullptr;
}

// The string fill of a variable made with the auto-string type, widened
// (or made strL) as its values need: one observation at a time, in order.
void fill_str_widening(fill_job &job)
{
    dsa_store *s = dsa_sys.cur;
    const int64_t N = static_cast<int64_t>(dsa_nobs(s));
    const int pool = job.exp_e->pool_id;
    expr_eval_window(nullptr, job.exp_e);
    for (int64_t i = job.first; i <= job.last; ++i) {
        if (interp_poll_break(winpoll.pollrate[0])) return;
        const uint64_t r = static_cast<uint64_t>(i);
        int sel = selected(job, i);
        if (sel < 0) return;
        if (!sel) {
            if (storage_type_is_str(s->typ[job.var - 1])) dsa_put_str(s, job.var, r, "");
            if (job.count) ++job.missing;
            continue;
        }
        strval val = nullptr;
        if (expr_eval_value_at(job.exp_e, i, &val)) {
            strval_free(pool, val);
            return;
        }
        const int64_t len = strval_length(val);
        if (len == 0 && job.count) ++job.missing;
        const storage_type w = s->typ[job.var - 1];
        if (len > 0 && storage_type_is_str(w)) {
            storage_type want = 0;
            if (binary_with_nul(val, len)) want = ST_STRL;
            else if (len > w) want = len <= ST_STR_MAX ? static_cast<storage_type>(len) : static_cast<storage_type>(ST_STRL);
            if (want) {
                const int64_t nobs = want == ST_STRL ? i - 1 : N;
                if (int rc = var_recast(job.var, want, nobs)) {
                    strval_free(pool, val);
                    job.rc = rc;
                    return;
                }
                data_change_counters.rebuild = 1;
            }
        }
        const storage_type now = s->typ[job.var - 1];
        if (storage_type_is_str(now)) {
            // The cells past the ones written hold zeros (a new variable).
            genrep_put_str_cell(dsa_cell_at(s, job.var, r), now, val, true);
            strval_free(pool, val);
            continue;
        }
        if (int kind = dsa_put_str_gso_consume(job.var, r, val, pool)) {
            job.fail_kind = kind;
            return;
        }
    }
}

// The string fill of a str# variable of the type given: each observation's
// value written fresh into its cell, on threads when both expressions allow
// it (each thread on its own slice with its own copies of the records).
void fill_str(fill_job &job)
{
    if (gen.auto_string) {
        fill_str_widening(job);
        return;
    }
    expr_eval_window(nullptr, job.exp_e);
    const int64_t n = job.last - job.first + 1;
    const bool safe = job.exp_e->parallel_safe && (!job.if_e || job.if_e->parallel_safe);
    int64_t chunk = n;
    bool parallel = false;
    if (safe && par_processors() > 1) par_partition(n, par_thresholds.MIN_GEN, &chunk, &parallel);
    int32_t threads = par.threads;
    int64_t missing = 0;
    if (!parallel || threads <= 1) {
        gen_str_slice(job.if_e, job.exp_e, job.var, job.first, job.last, 0, &missing);
    } else {
        genrep_slots slots{};
        genrep_fit_threads(n, &threads, &chunk);
        missing = gen_str_pass(job.if_e, job.exp_e, job.first, n, chunk, threads, job.var, &slots);
        // The first failure in thread order is the one a single thread meets first.
        for (int t = 0; t < threads; ++t) {
            if (slots.if_kind[t]) {
                take_first_kind(job.if_e, &slots.if_kind[t], 1);
                break;
            }
            if (slots.exp_kind[t]) {
                take_first_kind(job.exp_e, &slots.exp_kind[t], 1);
                break;
            }
        }
    }
    if (job.count) job.missing += static_cast<uint64_t>(missing);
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

// The value object stored in a strL cell, as a string value (not owned).
strval stored_value(dsa_store *s, int v, int64_t obs)
{
    Dsablob *node = nullptr;
    gso_header *value = nullptr;
    dsa_get_strl(&node, &value, s, v, static_cast<uint64_t>(obs));
    return reinterpret_cast<strval>(value);
}

// strL fill; a store failure ends the command with the store's message.
void fill_strl(fill_job &job)
{
    dsa_store *s = dsa_sys.cur;
    int64_t remembered = 0;  // observation whose stored value is remembered
    for (int64_t i = job.first; i <= job.last; ++i) {
        if (interp_poll_break(winpoll.pollrate[0])) return;
        const uint64_t r = static_cast<uint64_t>(i);
        int sel = selected(job, i);
        if (sel < 0) return;
        if (!sel) {
            if (job.count) ++job.missing;
            continue;
        }
        strval val = nullptr;
        if (expr_eval_value(job.exp_e, i, &val)) {
            strval_free(job.exp_e->pool_id, val);
            return;
        }
        const int64_t len = strval_length(val);
        if (len == 0 && job.count) ++job.missing;
        if (gen.coalesce && remembered && same_value(val, stored_value(s, job.var, remembered))) {
            strval_free(job.exp_e->pool_id, val);
            if (int st = strl_share(s, job.var, r, job.var, static_cast<uint64_t>(remembered))) {
                job.rc = strl_memory_error(st);
                return;
            }
            continue;
        }
        if (int st = dsa_put_strl_gso(s, job.var, r, val)) {
            job.rc = strl_memory_error(st);
            return;
        }
        if (gen.coalesce && len > 0) remembered = i;
    }
}

// The failure report: the store's message and the aside.
int report_failure(int kind)
{
    const int rc = strl_memory_error(kind);
    const uint8_t saved = interp.output_level;
    interp.output_level = 3;
    disp_kmcl("\n");
    disp_kmcl("{p 4 4 2}\n"
              "Aside: The error occurred during\n"
              "{bf:generate}. The variable being generated\n"
              "has been dropped. Your data are undamaged.\n"
              "{p_end}\n");
    interp.output_level = saved;
    return rc;
}

// Generate's settings of the standard-syntax step.
void syntax_settings(syntax_ctx *ctx)
{
    ctx->varlist_existing = 0;
    ctx->varlist_setting = SYNTAX_ALLOWED;
    ctx->exp_setting = SYNTAX_REQUIRED;
    ctx->exp_kind = SYNTAX_EXP_ANY;
    ctx->weight_setting = SYNTAX_NOT_ALLOWED;
    ctx->using_setting = SYNTAX_NOT_ALLOWED;
    ctx->if_setting = SYNTAX_ALLOWED;
    ctx->in_setting = SYNTAX_ALLOWED;
    ctx->options_setting = SYNTAX_ALLOWED;
    ctx->by_setting = SYNTAX_ALLOWED;   // byable: runs once per group under by
}

// Step 1: the type word. Sets the explicit-type and auto-string flags and
// consumes a bare "str" used as a type. Returns true when "str" was a type.
bool scan_type_word(parse_ctx *pc)
{
    parse_save at;
    parse_ctx_save(pc, &at);
    const std::string word = tok_next(pc, SYNTAX_SEP_STD);
    if (storage_type_code(word.c_str()) != 0) {
        gen.explicit_type = 1;
        parse_ctx_restore(pc, &at);
        return false;
    }
    if (word == "str") {
        parse_save after;
        parse_ctx_save(pc, &after);
        const std::string next = tok_next(pc, SYNTAX_SEP_STD);
        if (next != "=" && next.compare(0, 1, "=") != 0) {
            parse_ctx_restore(pc, &after);
            gen.explicit_type = 1;
            gen.auto_string = 1;
            return true;
        }
    }
    parse_ctx_restore(pc, &at);
    return false;
}

// Reads before() or after() into *name (blanks trimmed); false when the
// option is absent.
bool placement_arg(parse_ctx *pc, syntax_ctx *ctx, const char *option, std::string *name)
{
    char buf[VARNAME_SLOT * 2] = {};
    interp.opt_last_matched = 0;
    opt_string_arg_raw(pc, ctx, option, 1, buf, sizeof buf);
    if (!interp.opt_last_matched) return false;
    std::string text = buf;
    while (!text.empty() && text.front() == ' ') text.erase(text.begin());
    while (!text.empty() && text.back() == ' ') text.pop_back();
    *name = text;
    return true;
}

}  // namespace

void report_missing_generated(uint64_t n, int newline)
{
    if (n == 0) return;
    std::string text = "(" + std::to_string(n) + " missing value" + (n == 1 ? "" : "s") + " generated)";
    if (newline) text += "\n";
    print_text(text.c_str());
}

namespace {

// Gives a new variable made without its fill of missing values those
// values when the command leaves before its store has written every cell
// (a failure or a Break on the way).
struct unfilled_guard {
    void fill_now()
    {
        const int v = interp.unfilled_var;
        interp.unfilled_var = 0;
        dsa_store *s = dsa_sys.cur;
        if (v > 0 && s && v <= static_cast<int>(s->K)) dsa_fill_new_var(s, v);
    }
    unfilled_guard() = default;
    unfilled_guard(const unfilled_guard &) = delete;
    unfilled_guard &operator=(const unfilled_guard &) = delete;
    ~unfilled_guard()
    {
        interp.defer_var_fill = 0;
        fill_now();
    }
};

// Under by: the cells of the new variable past those the groups have
// written get their missing values, and the groups stop skipping the fill.
void by_fill_rest()
{
    const int v = gen.by_unfilled;
    gen.by_unfilled = 0;
    dsa_store *s = dsa_sys.cur;
    if (v > 0 && s && v <= static_cast<int>(s->K))
        dsa_fill_new_var_range(s, v, static_cast<uint64_t>(gen.by_filled + 1), dsa_nobs(s));
}

// Fills the rest when a group leaves before its fill has written its
// observations (a failure, a Break, or a fill that stopped early).
struct by_unfilled_guard {
    bool written = false;
    by_unfilled_guard() = default;
    by_unfilled_guard(const by_unfilled_guard &) = delete;
    by_unfilled_guard &operator=(const by_unfilled_guard &) = delete;
    ~by_unfilled_guard()
    {
        if (!written && gen.by_unfilled) by_fill_rest();
    }
};

}  // namespace

int cmd_generate(int)
{
    parse_ctx *pc = &interp.parse;
    syntax_ctx *ctx = &syntax_global;
    const bool later_group = interp.by_phase == 2;
    const bool under_by = interp.by_phase != 0;
    if (!later_group) {
        gen = gen_state{};
        // The by loop drops back to this count when a group fails.
        if (interp.by_phase == 1) interp.keep_var_count = static_cast<int32_t>(dsa_sys.mirror.K);
        scan_type_word(pc);
    }
    syntax_settings(ctx);
    // Outside the by prefix the new variable is made without its fill of
    // missing values: the block store below writes every cell, and every
    // other way out fills them first (unfilled_guard).
    // Under by the first group makes it so as well; the groups then write
    // its cells in order (by_unfilled_guard).
    unfilled_guard guard;
    by_unfilled_guard by_guard;
    interp.unfilled_var = 0;
    interp.defer_var_fill = !later_group;
    const int parse_rc = syntax_parse(pc, ctx);
    interp.defer_var_fill = 0;
    if (parse_rc) return parse_rc;
    // The new variable outlives the first group: the by loop cuts each
    // group back to the kept count, and back to keep_var_count on failure.
    if (interp.by_phase == 1) interp.committed_vars = static_cast<int32_t>(dsa_sys.mirror.K);
    if (later_group)
        for (int i = 0; i < ctx->option_count; ++i) ctx->option_flags[i] = 0;
    gen.coalesce = static_cast<uint8_t>(opt_switch(pc, ctx, "coalesce", 8, 1));
    std::string before_name, after_name;
    const bool has_before = placement_arg(pc, ctx, "before", &before_name);
    const bool has_after = placement_arg(pc, ctx, "after", &after_name);
    if (!later_group) {
        if (has_before && has_after) {
            const uint8_t saved = interp.output_level;
            interp.output_level = 3;
            disp_text("before() may not be combined with after()\n");
            interp.output_level = saved;
            return 198;
        }
        if (has_before || has_after) {
            // Among the variables that existed before the command.
            const int count = static_cast<int>(dsa_sys.mirror.K) - ctx->var_count;
            const std::string &name = has_before ? before_name : after_name;
            const int r = varname_lookup(name.c_str(), 1, !interp.varabbrev, dsa_sys.mirror.nam, count);
            if (r < 0) return -r;
            if (r > count) return err_variable_not_found(name.c_str());
            gen.target = has_before ? r : r + 1;
        }
    }
    if (int rc = opt_report_leftover(pc, ctx)) return rc;
    if (ctx->var_count < 1) return err_report(102);
    if (ctx->var_count > 1) return err_report(103);

    dsa_store *s = dsa_sys.cur;
    int var = ctx->varlist[0];
    const storage_type written = s->typ[var - 1];
    const bool exp_string = ctx->exp_expr->result_kind == EXPR_RESULT_STRING;
    const bool written_string = storage_type_is_str(written) || written == ST_STRL;
    if (later_group) {
        // Later groups only repeat the kind check.
        if (exp_string != written_string) return err_report(109);
    } else {
        if (gen.auto_string) {
            if (!exp_string) return err_report(109);
        } else if (gen.explicit_type) {
            if (exp_string != written_string) return err_report(109);
        } else if (exp_string) {
            if (interp.version < 800) return err_report(109);
            gen.auto_string = 1;
        }
        if (gen.auto_string) {
            // Made again under the same name as str1, widened by its values.
            if (dsa_slot(s->lbl, static_cast<uint32_t>(var - 1))[0]) return err_report(181);
            const std::string name = dsa_slot(s->nam, static_cast<uint32_t>(var - 1));
            if (interp.unfilled_var == var) interp.unfilled_var = 0;   // dropped: nothing to fill
            dsa_drop_vars_after(s, static_cast<uint32_t>(var - 1), 0);
            const uint8_t saved_internal = interp.varname_internal;
            interp.varname_internal = 1;
            int rc = varname_check_new(name.c_str(), 1);
            interp.varname_internal = saved_internal;
            if (rc) return rc;
            var = static_cast<int>(s->K);
            ctx->varlist[0] = var;
        }
    }
    data_changed_var(var);

    fill_job job;
    job.sc = ctx;
    job.if_e = ctx->has_if ? ctx->if_expr : nullptr;
    job.exp_e = ctx->exp_expr;
    job.var = var;
    job.first = ctx->first;
    job.last = std::min<int64_t>(ctx->last, static_cast<int64_t>(dsa_nobs(s)));
    job.count = !quiet();
    if (!under_by) {
        // The new variable's cells hold missing values already; count those
        // outside the in-range.
        const int64_t N = static_cast<int64_t>(dsa_nobs(s));
        if (job.count && job.last >= job.first) job.missing = static_cast<uint64_t>(job.first - 1 + N - job.last);
        else if (job.count) job.missing = static_cast<uint64_t>(N);
    } else if (interp.by_phase == 2) {
        job.missing = gen.missing;
    }

    int rc = 0;
    const storage_type t = s->typ[var - 1];
    // Cells of a new variable made without its fill: the numeric fills
    // over all observations write every one of them ("." where the
    // if-condition is false), and so does the string store of a str#
    // variable (which writes its cells whole); else they get their missing
    // values now, and a fill that stops early leaves the rest to the guard.
    if (interp.by_phase == 1 && interp.unfilled_var == var && storage_type_is_numeric(t)) {
        gen.by_unfilled = var;
        gen.by_filled = 0;
        interp.unfilled_var = 0;
    }
    // A group that does not start where the written cells end (an in
    // range) finds the cells before it filled first.
    if (gen.by_unfilled && job.first != gen.by_filled + 1) by_fill_rest();
    const bool all_obs = interp.unfilled_var == var && job.first == 1 &&
                         job.last == static_cast<int64_t>(dsa_nobs(s));
    const bool writes_all = all_obs && (storage_type_is_numeric(t) || (storage_type_is_str(t) && !gen.auto_string));
    if (interp.unfilled_var && !writes_all) guard.fill_now();
    if (job.last >= job.first) {
        // The observation fields of both expressions, as each evaluation
        // would fill them (the byte copies of the parallel passes carry them).
        expr_eval_window(job.sc, job.exp_e);
        if (job.if_e) expr_eval_window(job.sc, job.if_e);
        if (storage_type_is_numeric(t)) rc = fill_numeric(job);
        else if (t == ST_STRL) fill_strl(job);
        else fill_str(job);
    }
    if (rc) return rc;
    int kind = job.fail_kind;
    if (!kind && job.exp_e->stop_code) kind = static_cast<int>(job.exp_e->stop_code);
    if (!kind && job.if_e && job.if_e->stop_code) kind = static_cast<int>(job.if_e->stop_code);
    if (kind) return report_failure(kind);
    if (job.rc) return job.rc;
    if (interp.break_flag) return interp.break_flag;

    interp.unfilled_var = 0;   // every cell written
    if (gen.by_unfilled && job.last >= job.first) {
        gen.by_filled = job.last;
        by_guard.written = true;
        if (interp.by_last_group) {
            if (gen.by_filled < static_cast<int64_t>(dsa_nobs(s))) by_fill_rest();
            gen.by_unfilled = 0;
        }
    }
    if (under_by) gen.missing = job.missing;
    if (under_by && !interp.by_last_group) return 0;
    if (!quiet()) report_missing_generated(job.missing, 1);
    if (gen.target > 0 && gen.target < var) dsa_move_var(var, gen.target, nullptr, 0);
    interp.committed_vars = static_cast<int32_t>(s->K);
    if (under_by) interp.keep_var_count = interp.committed_vars;
    data_change_counters.rebuild = 1;
    return 0;
}

// ---- the group job for the by prefix ------------------------------------------

int generate_parse(parse_ctx *pc, gen_job *job)
{
    job->eligible = 1;
    job->count_missing = quiet() ? 0 : 1;
    job->vars_before = static_cast<int32_t>(dsa_sys.mirror.K);
    job->has_if = 0;
    job->var = 0;
    if (interp.by_phase == 1) interp.keep_var_count = job->vars_before;
    gen = gen_state{};
    parse_save at;
    parse_ctx_save(pc, &at);
    if (scan_type_word(pc)) {
        job->eligible = 0;
        parse_ctx_restore(pc, &at);
        return 0;
    }
    parse_ctx_restore(pc, &at);
    syntax_ctx *ctx = &syntax_global;
    syntax_settings(ctx);
    if (int rc = syntax_parse(pc, ctx)) return rc;
    if (ctx->var_count > 0) job->var = ctx->varlist[0];
    // Options (placement, coalesce) are left to the ordinary path.
    if (ctx->option_count > 0 || ctx->exp_expr->result_kind != EXPR_RESULT_NUMERIC ||
        !ctx->exp_expr->one_pass_safe || (ctx->has_if && !ctx->if_expr->one_pass_safe)) {
        job->eligible = 0;
        return 0;
    }
    if (ctx->var_count < 1) return err_report(102);
    if (ctx->var_count > 1) return err_report(103);
    const int var = ctx->varlist[0];
    if (!storage_type_is_numeric(dsa_sys.cur->typ[var - 1])) return err_report(109);
    data_changed_var(var);
    job->var = var;
    job->has_if = ctx->has_if;
    std::memcpy(&job->exp_e, ctx->exp_expr, sizeof(compiled_expr));
    if (ctx->has_if) std::memcpy(&job->if_e, ctx->if_expr, sizeof(compiled_expr));
    return 0;
}

int generate_worker(gen_job *job, int64_t first, int64_t last, uint64_t *missing_count, int thread)
{
    dsa_store *s = dsa_sys.cur;
    const storage_type t = s->typ[job->var - 1];
    genrep_set_window(&job->exp_e, first, last);
    if (job->has_if) genrep_set_window(&job->if_e, first, last);
    uint64_t missing = 0;
    int32_t counter = 0;
    for (int64_t i = first; i <= last; ++i) {
        if (thread == 0) win_poll_counter(&counter, winpoll.pollrate[0]);
        if (interp.break_flag) break;
        bool sel = true;
        if (job->has_if) {
            sel = genrep_eval_at(&job->if_e, i) != 0;
            if (job->if_e.stop_code) break;
        }
        double x = MISS;
        if (sel) {
            x = genrep_eval_at(&job->exp_e, i);
            if (job->exp_e.stop_code) break;
        }
        dsa_put_number(s, job->var, static_cast<uint64_t>(i), t, x);
        if (job->count_missing && !(x < MISS)) ++missing;
    }
    *missing_count += missing;
    return interp.break_flag;
}
