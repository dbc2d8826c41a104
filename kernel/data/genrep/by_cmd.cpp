// The by prefix: parsing the by variables, the per-group loop of byable
// built-in commands, the calls of byable programs (onecall once, recall
// once per group), the group headers, the hidden "!BY%d" and "!BYc%d"
// objects and the values behind _by(), _bylastcall(), _byindex(), _byn1()
// and _byn2().
//
// A group is a run of adjacent observations with equal by values; the data
// must be sorted by the by variables, so every group is one contiguous
// range. Built-in commands get no group index: the loop finds where each
// group ends from the bounds of by_bounds, found as the loop goes.
#include "kernel/data/genrep/by_cmd.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/data/commands.h"
#include "kernel/data/genrep/by_bounds.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_types.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/data/sort/sort_engine.h"
#include "kernel/data/store/strl_cell.h"
#include "kernel/data/store/vlab.h"
#include "kernel/data/store/vlab_format.h"
#include "kernel/expr/vm/expr_vm.h"
#include "kernel/data/store/strval.h"
#include "kernel/expr/strings/strval_fit.h"
#include "kernel/interp/flow/ado_autoload.h"
#include "kernel/interp/core/builtin_by_lookup.h"
#include "kernel/interp/core/cmd_dispatch.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/executor.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/data/store/varname.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/text/numfmt.h"
#include "kernel/programs/store/program_store.h"
#include "kernel/interp/core/files/temp_names.h"
#include "kernel/interp/core/break_poll.h"

namespace {

constexpr uint8_t LEVEL_TEXT = 1;
constexpr int NOBJ_KIND_GLOBAL = 2;   // the hidden objects are global macros
constexpr int MSG_REQUIRED = 26;      // "%s required"
// A program_record with this byable value counts in cmd_by as not loaded: the prefix autoloads the
// ado-file and looks the program up again.
constexpr uint8_t PGM_BY_PLACEHOLDER = 9;
// by_mark_groups compares this with N, not with the number of groups: a group number never exceeds
// N, so the marker type can be chosen before any group is counted.
constexpr int64_t LONG_MARKER_MAX = 2147483620;

// Set while an ado-file is autoloaded on behalf of the prefix: a by inside
// that file is refused like a by inside a by loop.
uint8_t autoload_under_by = 0;

// The command text after the colon, from the command word to the end of
// the line, kept by cmd_by for the recall loop's "!BYc%d".
std::string command_text;

int64_t n_obs() { return static_cast<int64_t>(dsa_sys.mirror.N); }

// Cuts the dataset back to k variables (nothing for k < 0).
void cut_back_to(int32_t k)
{
    // by_run starts with keep_var_count at -1, so nothing is dropped unless something run inside
    // the loop has set a count.
    if (k < 0 || !dsa_sys.cur) return;
    if (static_cast<int64_t>(dsa_sys.mirror.K) > k) dsa_drop_vars_after(dsa_sys.cur, static_cast<uint32_t>(k), 0);
}

void text_out(const std::string &t)
{
    interp.output_level = LEVEL_TEXT;
    disp_text(t.c_str());
}

std::string hidden_name(const char *stem)
{
    // The depth keeps nested prefixes apart: "!BY" at depth 1 gives "!BY1", at depth 2 "!BY2".
    // Storing, finding and deleting must therefore happen at the same by_depth, which is why
    // cmd_by raises it before the first store and lowers it after the last delete.
    return stem + std::to_string(interp.by_depth);
}

void hidden_delete(const std::string &name)
{
    if (void *p = nobj_find(name.c_str(), NOBJ_KIND_GLOBAL, nullptr)) nobj_free(p);
}

// Stores text under name (kind 2, attribute -1), replacing an older one.
int hidden_store(const std::string &name, const char *text, size_t len)
{
    // The old object goes before the new one is allocated, so after a 950 nothing is stored under
    // the name rather than an outdated text.
    hidden_delete(name);
    auto *p = static_cast<char *>(nobj_alloc(name.c_str(), NOBJ_KIND_GLOBAL, -1, len + 1));
    if (!p) return 950;
    std::memcpy(p, text, len);
    p[len] = '\0';
    return 0;
}

// Variable numbers count from 1 and names lie in slots of fixed size: v = 3 is found two slots
// into the table.
const char *var_name(int v) { return dsa_sys.mirror.nam + static_cast<size_t>(v - 1) * DSA_NAME_SLOT; }

// Makes room for n by variables in interp.by_vars and keeps the by_nvars entries already there.
// The array grows to exactly n and is never shrunk here. On failure the old array and its capacity
// stay as they were.
bool ensure_by_vars(int32_t n)
{
    if (n <= interp.by_vars_capacity) return true;
    auto *p = static_cast<int32_t *>(mem_alloc(sizeof(int32_t) * static_cast<size_t>(n)));
    if (!p) return false;
    if (interp.by_vars) {
        std::memcpy(p, interp.by_vars, sizeof(int32_t) * static_cast<size_t>(interp.by_nvars));
        mem_free(interp.by_vars);
    }
    interp.by_vars = p;
    interp.by_vars_capacity = n;
    return true;
}

// Whether the recorded sort order begins with the m variables listed.
bool sorted_by(const int32_t *vars, int32_t m)
{
    // An empty list counts as sorted even when no sort order is recorded. With the order 3 5 0,
    // the list 3 5 passes and 3 5 7 fails at the ending 0.
    const int32_t *srt = dsa_sys.mirror.srt;
    for (int32_t i = 0; i < m; ++i)
        if (!srt || srt[i] != vars[i]) return false;  // the 0 that ends the list matches no variable
    return true;
}

// The full names of the five commands that run without group headers and
// ignore rc0.
bool runs_without_headers(const char *full)
{
    static const char *const quiet[] = {"generate", "replace", "drop", "keep", "assert"};
    for (const char *q : quiet)
        if (std::strcmp(full, q) == 0) return true;
    return false;
}

// The group s..e goes to three places: the parser's observation range, the lag bounds and the
// interpreter's base range. All of them must agree before the command is dispatched. The group is
// the last one when e equals the number of observations at this moment.
void narrow_to_group(int64_t s, int64_t e)
{
    syntax_global.first = s;
    syntax_global.last = e;
    syntax_module.lag_first = s;
    syntax_module.lag_last = e;
    interp.obs_base_first = s;
    interp.obs_base_last = e;
    interp.by_last_group = e == n_obs() ? 1 : 0;
}

bool strings_equal(int v, int64_t a, int64_t b)
{
    int rc = 0;
    strval x = dsa_get_str_tmp(-1, v, static_cast<uint64_t>(a), &rc);
    strval y = dsa_get_str_tmp(-1, v, static_cast<uint64_t>(b), &rc);
    const int64_t n = strval_length(x);
    // The lengths are compared first, so memcmp covers only bytes that both values have. A
    // comparison as C strings would not do, since a strL may hold zero bytes and would be cut at
    // the first one.
    const bool same = n == strval_length(y) && std::memcmp(strval_data(x), strval_data(y), static_cast<size_t>(n)) == 0;
    strval_free(-1, x);
    strval_free(-1, y);
    return same;
}

template <typename T>
bool cells_equal(const dsa_store *s, int v, int64_t a, int64_t b)
{
    return dsa_load<T>(s, v, static_cast<uint64_t>(a)) == dsa_load<T>(s, v, static_cast<uint64_t>(b));
}

// Numeric cells compared as decoded doubles. In the types with 27 missing
// values every code decodes to its own value, so comparing the stored
// values is the same and much cheaper; the old one-missing types (several
// codes for ".") and anything else are decoded.
bool numbers_equal(const dsa_store *s, storage_type t, int v, int64_t a, int64_t b)
{
    switch (t) {
    case ST_DOUBLE: {
        const double x = dsa_load<double>(s, v, static_cast<uint64_t>(a));
        const double y = dsa_load<double>(s, v, static_cast<uint64_t>(b));
        // Two values are equal when neither is less than the other. same_cell in by_bounds.cpp
        // uses the same test for doubles and floats; the two must stay alike, or the groups would
        // depend on whether the bit table could be allocated.
        return !(x < y || y < x);
    }
    case ST_FLOAT: {
        const float x = dsa_load<float>(s, v, static_cast<uint64_t>(a));
        const float y = dsa_load<float>(s, v, static_cast<uint64_t>(b));
        return !(x < y || y < x);
    }
    case ST_LONG: return cells_equal<int32_t>(s, v, a, b);
    case ST_INT: return cells_equal<int16_t>(s, v, a, b);
    case ST_BYTE: return cells_equal<int8_t>(s, v, a, b);
    default: {
        const double x = expr_cell_number(v, a), y = expr_cell_number(v, b);
        return !(x < y || y < x);
    }
    }
}

// "1st", "2nd", "3rd", and "th" after every other number.
std::string ordinal(int64_t g)
{
    const char *suffix = g == 1 ? "st" : g == 2 ? "nd" : g == 3 ? "rd" : "th";
    return std::to_string(g) + suffix;
}

// An empty name means that no marker exists and gives 0 without a lookup; by_mark_groups empties
// the name when the marker cannot be created.
int find_marker(const char *name) { return name[0] ? varname_find_exact(name) : 0; }

}  // namespace

// ---- groups ------------------------------------------------------------------

bool by_same_group(int64_t a, int64_t b, const int32_t *vars, int32_t n)
{
    // An observation past the end belongs to no group. The loops that extend a group by testing e
    // + 1 rely on this to stop: with N = 10 and e = 10, the test of observation 11 ends the group.
    // With no by variables, the whole dataset is one group.
    if (b > n_obs()) return false;
    if (n < 1) return true;
    const dsa_store *s = dsa_sys.cur;
    for (int32_t i = 0; i < n; ++i) {
        const int v = vars[i];
        const storage_type t = s->typ[v - 1];
        if (t == ST_STRL) {
            if (!strings_equal(v, a, b)) return false;
        } else if (storage_type_is_str(t)) {
            // For str# types the type number serves as the byte limit of the comparison, so a cell
            // that fills its width without a terminating NUL is not read into its neighbour.
            if (std::strncmp(dsa_cell_at(s, v, static_cast<uint64_t>(a)), dsa_cell_at(s, v, static_cast<uint64_t>(b)),
                             t) != 0)
                return false;
        } else if (!numbers_equal(s, t, v, a, b)) {
            return false;
        }
    }
    return true;
}

// Shows "name = value" for one by variable at one observation, with a comma before it unless
// position is 0. Strings are fetched as temporary values that must be freed here; numbers go
// through the variable's display format and its value label set, if it has one. Nonzero means a
// string could not be had or fitted.
int by_group_values(int var, int64_t obs, int position)
{
    if (position > 0) disp_text(", ");
    disp_text(var_name(var));
    disp_text(" = ");
    const storage_type t = dsa_sys.mirror.typ[var - 1];
    if (t == ST_STRL || storage_type_is_str(t)) {
        int rc = 0;
        strval whole = dsa_get_str_tmp(-1, var, static_cast<uint64_t>(obs), &rc);
        if (rc) {
            disp_text("\n");
            return strl_memory_error(rc);
        }
        strval shown = nullptr;
        const int fit = strval_fit_width(&shown, whole, 40, 0);
        strval_free(-1, whole);
        interp.output_level = LEVEL_TEXT;
        disp_text(strval_data(shown));
        strval_free(-1, shown);
        return fit ? strl_memory_error(fit) : 0;
    }
    const char *fmt = dsa_sys.mirror.fmt + static_cast<size_t>(var - 1) * DSA_FMT_SLOT;
    const char *set_name = dsa_sys.mirror.lbl + static_cast<size_t>(var - 1) * DSA_LBL_SLOT;
    const vlab_set *set = set_name[0] ? vlab_find(set_name) : nullptr;
    char buf[4096];
    buf[0] = '\0';
    dfmt_value_labeled_to(buf, fmt, expr_cell_number(var, obs), set);
    // The format pads to its width, so the blanks on both sides are cut: "    12.5" is shown as
    // "12.5". A result of blanks alone leaves n at 0 and shows nothing after the equals sign.
    const char *p = buf;
    while (*p == ' ') ++p;
    size_t n = std::strlen(p);
    while (n > 0 && p[n - 1] == ' ') --n;
    disp_text(std::string(p, n).c_str());
    return 0;
}

// Any observation of the group will do for obs, since the by values are the same in all of them.
// Only the by_nvars grouping variables are shown, not the parenthesised ones. A pending Break
// gives 1, which makes the callers stop before the group's command runs.
int by_group_header(int64_t obs)
{
    disp_kmcl("\n");
    interp.output_level = LEVEL_TEXT;
    disp_set_style();
    disp_kmcl("{hline}\n");
    disp_text("-> ");
    for (int32_t i = 0; i < interp.by_nvars; ++i)
        if (int rc = by_group_values(interp.by_vars[i], obs, i)) return rc;
    disp_text("\n");
    return interp.break_flag ? 1 : 0;
}

// ---- parsing -------------------------------------------------------------------

int by_parse(int sort_default, uint8_t *rc0_out)
{
    parse_ctx *pc = &interp.parse;
    syntax_ctx *ctx = &syntax_global;
    char *colon = std::strchr(pc->position, ':');
    if (!colon) return err_msg_arg(":", MSG_REQUIRED, 100);

    ctx->varlist_setting = SYNTAX_REQUIRED;
    ctx->varlist_existing = 1;
    ctx->fv_setting = SYNTAX_NOT_ALLOWED;
    ctx->tsops_setting = SYNTAX_NOT_ALLOWED;
    ctx->in_setting = SYNTAX_NOT_ALLOWED;
    ctx->if_setting = SYNTAX_NOT_ALLOWED;
    ctx->weight_setting = SYNTAX_NOT_ALLOWED;
    ctx->using_setting = SYNTAX_NOT_ALLOWED;
    ctx->exp_setting = SYNTAX_NOT_ALLOWED;
    ctx->options_setting = SYNTAX_ALLOWED;
    *colon = '\0';
    // The colon is overwritten with a NUL for this call, so the parser sees the by part alone. It
    // is put back before rc is looked at, because the command after it is read from the same
    // buffer on success and the line must be whole again on failure too.
    int rc = syntax_parse(pc, ctx);
    *colon = ':';
    if (rc) return rc;

    const int sort = opt_switch(pc, ctx, "sort", 1, sort_default);
    *rc0_out = static_cast<uint8_t>(opt_switch(pc, ctx, "rc0", 3, 0));
    // This must follow both opt_switch calls, so that sort and rc0 have been taken before the
    // remaining options are reported.
    if ((rc = opt_report_leftover(pc, ctx))) return rc;

    // At most one parenthesised group, not at the start of the list.
    const int32_t m = ctx->var_count;
    // Parenthesised variables take part in the sort order but not in the grouping. For "a b (c d)"
    // the list has m = 4 variables and the group starts at index 2, so k = 2: the data must be
    // sorted by a b c d, while the groups are formed by a b. A list that begins with the
    // parenthesis would leave nothing to group by and is refused.
    if (ctx->group_count > 1 || (ctx->group_count == 1 && ctx->group_start[0] == 0)) return err_report(198);
    const int32_t k = ctx->group_count == 1 ? ctx->group_start[0] : m;

    // No sort is run when the recorded order already begins with all m variables, so data sorted
    // by a b c need no new sort for a b.
    if (sort && !sorted_by(ctx->varlist, m)) {
        ctx->first = 1;
        ctx->last = n_obs();
        if ((rc = sort_dataset(0, SORT_METHOD_AUTO))) return rc;
    }
    if (k > ksettings.maxvar) return err_report(1002);
    // Tested whether or not a sort was asked for; unsorted data would split equal by values into
    // several groups.
    if (!sorted_by(ctx->varlist, m)) return err_report(5);

    if (!ensure_by_vars(k > 0 ? k : 1)) return err_report(909);
    std::memcpy(interp.by_vars, ctx->varlist, sizeof(int32_t) * static_cast<size_t>(k));
    interp.by_nvars = k;
    // Moves the parser past the colon and drops any token state left from the by part, so the
    // caller's next tok_next reads the command word.
    pc->position = colon + 1;
    pc->pushed_back = 0;
    pc->token_start = nullptr;
    return 0;
}

// ---- the loop for built-in commands --------------------------------------------

int by_run(uint8_t rc0)
{
    const char *full = builtin_by_lookup();
    const bool headers = !(full && runs_without_headers(full));
    if (!headers) rc0 = 0;

    // On larger data these two commands are first offered to a routine of their own. It either
    // does the whole job, reports an error, or leaves handled at 0, and then the loop below runs
    // as for any other command. This comes before by_phase and the bounds are set up, so there is
    // nothing to undo on the early returns. The first letter is enough to tell the two names
    // apart.
    if (full && n_obs() > 256 && (std::strcmp(full, "generate") == 0 || std::strcmp(full, "replace") == 0)) {
        uint8_t handled = 0;
        int rc = full[0] == 'g' ? by_generate(&handled) : by_replace(&handled);
        if (rc) return rc;
        if (handled) return 0;
    }

    parse_ctx *pc = &interp.parse;
    parse_save after_word;
    // The position just after the command word is saved once and restored for each group, so every
    // dispatch parses the same arguments from the start.
    parse_ctx_save(pc, &after_word);

    // Each observation is compared with the next once, a span at a time
    // as the groups are reached; when the bit table cannot be had each
    // group's end is found by comparing with its first observation.
    by_bounds bounds;
    const bool have_bounds = by_bounds_start(&bounds, interp.by_vars, interp.by_nvars);

    interp.keep_var_count = -1;
    // The phase is 1 during the first group and 2 during later ones. While it is not 0, cmd_by
    // refuses another by with 7198; cmd_by itself puts it back to 0 after this function returns.
    interp.by_phase = 1;
    interp.output_level = LEVEL_TEXT;
    int rc = 0;
    bool complete = true;
    // The number of observations is read anew for each group, because the command may change it.
    for (int64_t s = 1; s <= n_obs();) {
        if (headers && interp.quiet_level <= 1)
            if ((rc = by_group_header(s))) {
                complete = false;
                break;
            }
        if (interp.break_flag) {
            rc = 1;
            complete = false;
            break;
        }
        int64_t e = s;
        // The bounds cover the observations counted at the start; a group beginning beyond them is
        // found by direct comparison. With by values 1 1 2 2 2, bits 1 and 4 are set: s = 1 gives
        // e = 2, then s = 3 masks off bits 0 and 1, finds bit 4 and gives e = 5.
        if (have_bounds && s <= bounds.n)
            e = by_bounds_group_end(&bounds, s);
        else
            while (by_same_group(s, e + 1, interp.by_vars, interp.by_nvars)) ++e;
        narrow_to_group(s, e);

        parse_ctx_restore(pc, &after_word);
        rc = cmd_dispatch_builtin();
        cmd_drop_temporaries();
        // With rc0 a code of 2 or more is shown and the loop goes on to the next group. Code 1
        // stands for Break and stops the loop even with rc0.
        if (rc0 && rc >= 2) {
            text_out("(return code was " + std::to_string(rc) + ")\n");
            rc = 0;
        } else if (rc) {
            complete = false;
            break;
        }
        interp.by_phase = 2;
        interp.output_level = LEVEL_TEXT;
        s = e + 1;
    }
    // Reached after an early stop as well as after the last group, so the variable count is cut
    // back in both cases before rc is returned.
    cut_back_to(interp.keep_var_count);
    if (!complete) return rc;
    if (headers) {
        interp.output_level = LEVEL_TEXT;
        disp_kmcl("\n");
    }
    return interp.break_flag ? 1 : 0;
}

// ---- the hidden objects -------------------------------------------------------------

int by_save_state(int make, uint8_t rc0)
{
    const std::string name = hidden_name("!BY");
    if (!make) {
        hidden_delete(name);
        return 0;
    }
    char *buf = workbuf_take();
    if (!buf) return 9710;
    size_t len = 0;
    // The text is one flag character followed by the names separated by blanks: by variables a and
    // b without rc0 give "0a b". by_program_group_start and by_enter_program read it in this
    // layout, with the names from the second character on.
    buf[len++] = rc0 ? '1' : '0';
    const size_t cap = mac_capacity();
    for (int32_t i = 0; i < interp.by_nvars; ++i) {
        const char *n = var_name(interp.by_vars[i]);
        const size_t w = std::strlen(n);
        if (len + w + 2 >= cap) break;
        if (i > 0) buf[len++] = ' ';
        std::memcpy(buf + len, n, w);
        len += w;
    }
    const int rc = hidden_store(name, buf, len);
    workbuf_release(buf);
    return rc;
}

int by_save_command(int make, const char *text)
{
    const std::string name = hidden_name("!BYc");
    if (!make) {
        hidden_delete(name);
        return 0;
    }
    // An empty command stores nothing and is no error here; by_run_program stops with 9612 when it
    // finds no text.
    if (!text || !*text) return 0;
    return hidden_store(name, text, std::strlen(text));
}

// ---- recall programs ----------------------------------------------------------------

int by_mark_groups(int make, by_group_set *set)
{
    if (!make) {
        if (int v = find_marker(set->marker_name)) {
            // Dropping a variable changes the numbering and the count, so the mirror is loaded
            // again before anything else reads it.
            int rc = dsa_drop_var(dsa_sys.cur, v);
            dsa_mirror_load(dsa_sys.cur);
            return rc;
        }
        return 0;
    }
    temp_name_new(set->marker_name);
    const int64_t N = n_obs();
    set->group_count = 0;
    set->current_group = 0;
    // Group g keeps its first observation at 2g and its last at 2g + 1, with g counted from 1, so
    // entries 0 and 1 stay unused. At worst each observation is its own group: for N = 3 the
    // highest index is 7, within the 8 entries allocated. The array belongs to the caller once
    // this returns 0; the failure paths free it here.
    set->bounds = static_cast<int64_t *>(mem_alloc(sizeof(int64_t) * 2 * static_cast<size_t>(N + 1)));
    if (!set->bounds) return err_report(909);
    const bool as_double = N > LONG_MARKER_MAX;
    interp.varname_internal = 1;
    int rc = varname_check_new(set->marker_name, as_double ? ST_DOUBLE : ST_LONG);
    interp.varname_internal = 0;
    if (rc) {
        mem_free(set->bounds);
        set->bounds = nullptr;
        set->marker_name[0] = '\0';
        return rc;
    }
    dsa_store *st = dsa_sys.cur;
    // A new variable is added at the end, so its number is the current variable count.
    const int marker = static_cast<int>(dsa_sys.mirror.K);
    int64_t g = 0;
    for (int64_t s = 1; s <= N;) {
        // Break is asked for once per group. The marker is dropped and the bounds are freed before
        // 1 is returned, so the caller has only its hidden objects to remove.
        if (interp_poll_break(winpoll.pollrate[0])) {
            by_mark_groups(0, set);
            mem_free(set->bounds);
            set->bounds = nullptr;
            return 1;
        }
        ++g;
        set->bounds[2 * g] = s;
        int64_t e = s;
        for (;;) {
            // The number is stored before the next observation is tested, so a group of one
            // observation is marked too. By values a a b give the marker 1 1 2 and the bounds 1 2
            // for group 1 and 3 3 for group 2.
            if (as_double) dsa_put_double(st, marker, static_cast<uint64_t>(e), static_cast<double>(g));
            else dsa_put_long(st, marker, static_cast<uint64_t>(e), static_cast<int32_t>(g));
            if (!by_same_group(s, e + 1, interp.by_vars, interp.by_nvars)) break;
            ++e;
        }
        set->bounds[2 * g + 1] = e;
        s = e + 1;
    }
    set->group_count = g;
    return 0;
}

int by_program_group_start(by_group_set *set, int noheader)
{
    const char *state = static_cast<const char *>(nobj_find(hidden_name("!BY").c_str(), NOBJ_KIND_GLOBAL, nullptr));
    if (!state || !*state) return err_not_found("by variables");
    // The program may have moved variables: every name is looked up again.
    std::string names = state + 1;
    int32_t n = 0;
    for (size_t p = 0; p < names.size();) {
        size_t q = names.find(' ', p);
        if (q == std::string::npos) q = names.size();
        if (q > p) {
            const std::string name = names.substr(p, q - p);
            const int v = varname_find_exact(name.c_str());
            if (!v) return err_variable_not_found(name.c_str());
            if (!ensure_by_vars(n + 1)) return err_report(909);
            interp.by_vars[n++] = v;
        }
        p = q + 1;
    }
    interp.by_nvars = n;

    // The marker too is found by name, as its number changes when variables before it are dropped.
    const int marker = find_marker(set->marker_name);
    if (!marker) {
        err_print(std::string("by marker variable ") + set->marker_name + " not found\n");
        return 111;
    }
    const dsa_store *st = dsa_sys.cur;
    const storage_type t = st->typ[marker - 1];
    const int64_t g = set->current_group;
    int64_t found = 0;
    // The group is looked for by its marker value instead of at its recorded bounds, because an
    // earlier call may have sorted the data or dropped observations. The first match serves for
    // the header; if none is left, the group is reported as not found, for example as "2nd by
    // group".
    for (int64_t r = 1; r <= n_obs() && !found; ++r) {
        const uint64_t u = static_cast<uint64_t>(r);
        bool hit;
        if (t == ST_LONG) hit = dsa_get_long(st, marker, u) == g;
        else if (t == ST_DOUBLE) hit = dsa_get_double(st, marker, u) == static_cast<double>(g);
        else hit = expr_cell_number(marker, r) == static_cast<double>(g);
        if (hit) found = r;
    }
    if (!found) return err_not_found((ordinal(g) + " by group").c_str());
    if (!noheader) return by_group_header(found);
    return interp.break_flag ? 1 : 0;
}

int by_run_program(int mode, uint8_t rc0)
{
    // The flag is stored as 0 even when rc0 was given: the loop below handles return codes itself,
    // so the program is not told to. From here on, each failure removes what the steps before it
    // have stored.
    if (int rc = by_save_state(1, 0)) return rc;
    if (int rc = by_save_command(1, command_text.c_str())) {
        by_save_state(0, 0);
        return rc;
    }
    by_group_set set{};
    if (int rc = by_mark_groups(1, &set)) {
        by_save_command(0, nullptr);
        by_save_state(0, 0);
        return rc;
    }
    const uint8_t saved_recall = interp.by_recall_running;
    interp.by_recall_running = 1;

    int rc = 0;
    parse_ctx *pc = &interp.parse;
    for (int64_t g = 1; g <= set.group_count && rc == 0; ++g) {
        // The text is fetched and copied to the command line for each group, since the line buffer
        // is shared with whatever the program runs and may hold something else by now.
        const char *text =
            static_cast<const char *>(nobj_find(hidden_name("!BYc").c_str(), NOBJ_KIND_GLOBAL, nullptr));
        if (!text || !*text) {
            rc = 9612;
            break;
        }
        std::snprintf(interp.cmdline, interp.line_cap, "%s", text);
        parse_ctx_point(pc, interp.cmdline);
        const char *word = tok_next(pc, TOK_SEP_COMMAND);
        std::strncpy(interp.command_word, word, 128);
        interp.command_word[128] = '\0';

        // Must be set before the next call, which searches for this number.
        set.current_group = g;
        if ((rc = by_program_group_start(&set, mode == PGM_BY_RECALL_NOHEADER))) break;
        // The bounds handed over are those found when the groups were marked. by_enter_program
        // takes this record when the program starts, so it and by_group_rec must both be filled
        // before the dispatch.
        interp.by_prog_pending = by_prog_state{g, set.bounds[2 * g], set.bounds[2 * g + 1], static_cast<uint8_t>(mode),
                                               static_cast<uint8_t>(g == set.group_count)};
        interp.by_group_rec = set;

        rc = cmd_dispatch_builtin();
        cmd_drop_temporaries();
        // These two codes, no observations and insufficient observations, count as success without
        // a message even when rc0 was not given, so one group too small for the program does not
        // end the loop.
        if (rc == 2000 || rc == 2001) rc = 0;
        if (rc0 && rc > 1) {
            text_out("(return code was " + std::to_string(rc) + ")\n");
            rc = 0;
        }
    }

    // All ways out of the loop come through here. The pending mode is cleared in case the program
    // was never entered; otherwise the next program to start would take itself for a by call.
    // by_group_rec holds a copy of the bounds pointer, so it is emptied once the array is freed.
    interp.by_prog_pending.mode = 0;
    by_mark_groups(0, &set);
    by_save_command(0, nullptr);
    by_save_state(0, 0);
    interp.by_recall_running = saved_recall;
    mem_free(set.bounds);
    interp.by_group_rec = by_group_set{};
    return rc;
}

void by_enter_program()
{
    // Set to empty first, so __byvars exists even when no by state is stored at this depth.
    mac_store("__byvars", "");
    const char *state = static_cast<const char *>(nobj_find(hidden_name("!BY").c_str(), NOBJ_KIND_GLOBAL, nullptr));
    if (state && *state) {
        if (state[1]) mac_store("__byvars", state + 1);
        if (state[0] == '1') mac_store("__byrc0", ", rc0");
    }
    // The pending record is moved and then cleared, so programs called from this one do not
    // inherit its by state. A onecall program gets no __byindex, because no marker variable is
    // made for it.
    interp.by_prog_current = interp.by_prog_pending;
    if (interp.by_prog_current.mode != PGM_BY_ONECALL && interp.by_group_rec.marker_name[0])
        mac_store("__byindex", interp.by_group_rec.marker_name);
    interp.by_prog_pending.mode = 0;
}

// ---- the command ----------------------------------------------------------------------

int cmd_by(int sort_default)
{
    // A by inside a by loop would overwrite the variables and phase the outer loop is still using;
    // a by in a file being autoloaded for the prefix is refused in the same way.
    if (interp.by_phase != 0 || autoload_under_by) return err_report(7198);
    uint8_t rc0 = 0;
    if (int rc = by_parse(sort_default, &rc0)) return rc;

    parse_ctx *pc = &interp.parse;
    const char *start = pc->position;
    while (*start == ' ') ++start;
    // A copy is kept, not a pointer, since the recall loop writes over the command line.
    command_text = start;
    const char *word = tok_next(pc, TOK_SEP_COMMAND);
    std::strncpy(interp.command_word, word, 128);
    interp.command_word[128] = '\0';

    if (builtin_by_lookup()) {
        int rc = by_run(rc0);
        interp.by_phase = 0;
        interp.by_last_group = 1;
        interp.obs_base_first = 1;
        interp.obs_base_last = n_obs();
        return rc;
    }
    if (const char *full = builtin_unabbrev(interp.command_word)) {
        err_print(std::string(full) + " may not be combined with by\n");
        return 190;
    }

    auto *prog = static_cast<program_record *>(program_find(interp.command_word, interp.program_scope, 1));
    // The lookup is repeated after the load because the file defines the program under the same
    // name. If it is still missing or a placeholder, the load did not deliver it and 9733 is
    // returned.
    if (!prog || prog->byable == PGM_BY_PLACEHOLDER) {
        autoload_under_by = 1;
        int rc = ado_autoload("ado", 1);
        autoload_under_by = 0;
        if (rc) return rc;
        prog = static_cast<program_record *>(program_find(interp.command_word, interp.program_scope, 1));
        if (!prog || prog->byable == PGM_BY_PLACEHOLDER) return 9733;
    }
    if (prog->byable == PGM_BY_NONE) {
        err_print(std::string(interp.command_word) + " may not be combined with by\n");
        return 190;
    }
    if (interp.by_depth >= BY_DEPTH_MAX) {
        err_print("too many nested by's\n");
        return 920;
    }
    ++interp.by_depth;
    int rc;
    if (prog->byable == PGM_BY_ONECALL) {
        rc = by_save_state(1, rc0);
        if (rc == 0) {
            // A onecall program is entered once with the whole dataset as group 1 of 1 and loops
            // over the groups itself. For that reason rc0 goes into the saved state here, and
            // by_enter_program passes it on as ", rc0".
            interp.by_prog_pending = by_prog_state{1, 1, n_obs(), PGM_BY_ONECALL, 1};
            rc = cmd_dispatch_builtin();
            cmd_drop_temporaries();
            interp.by_prog_pending.mode = 0;
            by_save_state(0, 0);
        }
    } else {
        rc = by_run_program(prog->byable, rc0);
    }
    --interp.by_depth;
    interp.by_prog_pending.mode = 0;
    return rc;
}
