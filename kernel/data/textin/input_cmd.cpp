// input.
#include "kernel/data/textin/input_cmd.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/data/commands.h"
#include "kernel/data/show/clist_cmd.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_changes.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/data/store/gen_promote.h"
#include "kernel/data/store/label_bytes.h"
#include "kernel/data/store/strl_cell.h"
#include "kernel/data/textin/textin_common.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/executor.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/line_refusal.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/data/store/varname.h"
#include "kernel/data/store/dsa_views.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/data/store/vlab_format.h"
#include "kernel/output/text/numfmt.h"
#include "kernel/interp/core/break_poll.h"

namespace {

dsa_store *store() { return dsa_sys.cur; }

// Points the global context's list at variables first..last (those to
// enter), with a range that gives the header its observation column.
void list_of(int first, int last)
{
    syntax_ctx &sx = syntax_global;
    sx.var_count = 0;
    for (int v = first; v <= last; ++v) {
        // The "(e)" variable is left out here and again in input_obs_read, so the k-th entry of
        // this list is the k-th value typed on a data line. Names sit in slots counted from 0,
        // variables from 1.
        if (std::strcmp(dsa_slot(store()->nam, static_cast<uint32_t>(v - 1)), "(e)") == 0) continue;
        sx.varlist[sx.var_count] = v;
        sx.var_refs[sx.var_count] = syntax_var_ref{nullptr, v};
        ++sx.var_count;
    }
    sx.first = 1;
    // An empty dataset still gets the range 1..1 rather than 1..0.
    sx.last = std::max<int64_t>(1, static_cast<int64_t>(dsa_sys.mirror.N));
}

void drop_obs_to(uint64_t n)
{
    // Does nothing when N is already n or less, so input_obs_read can call it whether or not it
    // added an observation.
    if (dsa_sys.mirror.N > n) data_truncate_obs(n);
}

// The cells of variables first..last in observations from..N become
// missing.
void missing_from(int first, int last, int64_t from)
{
    dsa_store *s = store();
    for (int64_t r = from; r <= static_cast<int64_t>(dsa_nobs(s)); ++r)
        for (int v = first; v <= last; ++v) {
            const storage_type t = s->typ[v - 1];
            if (storage_type_is_numeric(t)) dsa_put_number(s, v, static_cast<uint64_t>(r), t, missing_double(0));
            else textin_put_string(s, v, static_cast<uint64_t>(r), "", 0, false);
        }
}

void clear_sort_order()
{
    dsa_store *s = store();
    if (s && s->srt) s->srt[0] = 0;
}

// The value-label sets of variables first..last, in list order.
int label_table(int first, int last, bool with_labels, std::vector<vlab_set *> *labels)
{
    // Besides serving the label look-up, this leaves syntax_global listing first..last, which
    // store_token later hands to input_read_number.
    list_of(first, last);
    std::vector<const vlab_set *> sets;
    if (int rc = list_vlab_sets(&syntax_global, with_labels, &sets)) return rc;
    // One slot more than there are sets, so the table is never empty and its last entry stays
    // null.
    labels->assign(sets.size() + 1, nullptr);
    for (size_t k = 0; k < sets.size(); ++k) (*labels)[k] = const_cast<vlab_set *>(sets[k]);
    return 0;
}

// One variable's value from the token just read: 0, 1 when the number
// cannot be read, or a code.
int store_token(int var, int position, int64_t n, std::vector<vlab_set *> *labels, bool automatic)
{
    dsa_store *s = store();
    const storage_type t = s->typ[var - 1];
    parse_ctx *pc = &interp.parse;
    if (t == ST_STRL) {
        // The token again, whole, however long.
        pc->position = pc->token_start ? pc->token_start : pc->position;
        pc->pushed_back = 0;
        const uint64_t room = std::strlen(pc->position) + 2;
        workbuf_scope hold(room);
        if (!hold.p) return 9710;
        tok_next_bracketed_n(pc, hold.p, static_cast<long>(room), SYNTAX_SEP_NUM, 0, 0);
        // A quoted string keeps its opening quote as the first character, which is not part of the
        // value.
        const char *text = hold.p[0] == '"' ? hold.p + 1 : hold.p;
        return textin_put_string(s, var, static_cast<uint64_t>(n), text, static_cast<int64_t>(std::strlen(text)),
                                 false);
    }
    const char *tok = pc->token;
    if (storage_type_is_str(t)) {
        dsa_put_str(s, var, static_cast<uint64_t>(n), tok[0] == '"' ? tok + 1 : tok);
        return 0;
    }
    // The number reader gets a writable copy, so pc->token itself is not handed over. x is stored
    // only when the reader returns 0; otherwise the cell is left alone and the caller gets 1.
    std::string text = tok;
    double x;
    const input_read_ctx ictx{syntax_global.varlist, syntax_global.var_count};
    if (input_read_number(&ictx, text.data(), &x, labels->data(), position, automatic, 0) != 0) return 1;
    dsa_put_number(s, var, static_cast<uint64_t>(n), t, x);
    return 0;
}

}  // namespace

void input_header(int first, int last)
{
    list_of(first, last);
    list_header(&syntax_global, true);
}

// The caller must have run label_table or input_header for the same first..last beforehand, since
// the values are read against the list these leave in syntax_global.
int input_obs_read(int first, int last, int64_t n, std::vector<vlab_set *> *labels, bool automatic)
{
    // N as it was on entry is what "end" or the end of input goes back to. With N = 5 and n = 6
    // one observation is added, and "end" takes it away again; with n = 3 nothing is added and
    // nothing is dropped.
    const uint64_t before = dsa_sys.mirror.N;
    if (static_cast<uint64_t>(n) > before)
        if (int rc = dsa_add_obs(store(), n - static_cast<int64_t>(before), 1)) return rc;
    for (;;) {
        char prompt[32];
        std::snprintf(prompt, sizeof prompt, "%3lld", static_cast<long long>(n));
        textin_text(prompt);
        // Input that stops without "end" is an error, 612, unless a Break caused it, which returns
        // 1.
        if (cmd_next_line(0, 0) != 0) {
            textin_text("\n");
            drop_obs_to(before);
            win_poll_now();
            if (interp.break_flag) return 1;
            return err_report(612);
        }
        // A data line too long for the buffer is refused whole and asked
        // for again, as a value that cannot be read is.
        if (const int refused = line_refusal_take()) {
            err_report(refused);
            // The observation added above stays, so the next round fills the same one.
            continue;
        }
        parse_ctx *pc = &interp.parse;
        const char *tok = tok_next(pc, SYNTAX_SEP_NUM);
        // The comparison is exact and looks at the first token only: a quoted "end" still carries
        // its quote and is taken as data.
        if (std::strcmp(tok, "end") == 0) {
            drop_obs_to(before);
            return -1;
        }
        bool again = false;
        int position = 0;
        for (int v = first; v <= last; ++v) {
            if (std::strcmp(dsa_slot(store()->nam, static_cast<uint32_t>(v - 1)), "(e)") == 0) continue;
            // position counts the variables entered, not v, so it stays in step with the label
            // table when "(e)" is skipped.
            const int rc = store_token(v, position++, n, labels, automatic);
            if (rc == 1) {
                // Values already stored from this line stay in their cells until the retyped line
                // overwrites them.
                again = true;
                break;
            }
            if (rc) return rc;
            // Moves on to the next variable's value; values beyond the last variable are ignored.
            tok_next(pc, SYNTAX_SEP_NUM);
        }
        if (!again) return 0;
    }
}

int input_read(std::vector<vlab_set *> *labels)
{
    const int64_t N0 = static_cast<int64_t>(dsa_sys.mirror.N);
    parse_ctx *pc = &interp.parse;
    syntax_ctx *sc = &syntax_global;
    opt_clear_precheck(pc);
    // "(e)" is moved to the end so that the variables to enter form one unbroken range, 1..count,
    // below it.
    if (const int e = varname_find_exact("(e)"); e > 0) {
        const int K = static_cast<int>(dsa_sys.mirror.K);
        if (e != K) dsa_move_var(e, K, sc->varlist, sc->var_count);
        dsa_views_drop_var(e);
    }
    // Taken before syntax_parse, which makes the new variables: a K that differs afterwards is how
    // they are noticed. With K0 = 3 and two new names, K is 5 and the range is 4..5.
    const int K0 = static_cast<int>(dsa_sys.mirror.K);
    sc->varlist_existing = 0;
    sc->varlist_setting = SYNTAX_ALLOWED;
    sc->if_setting = SYNTAX_NOT_ALLOWED;
    sc->in_setting = SYNTAX_NOT_ALLOWED;
    sc->using_setting = SYNTAX_NOT_ALLOWED;
    sc->weight_setting = SYNTAX_NOT_ALLOWED;
    sc->exp_setting = SYNTAX_NOT_ALLOWED;
    sc->options_setting = SYNTAX_ALLOWED;
    if (int rc = syntax_parse(pc, sc)) return rc;
    parse_ctx tok{};
    const bool label = opt_switch(&tok, sc, "label", 1, 0) != 0;
    const bool automatic = opt_switch(&tok, sc, "automatic", 1, 0) != 0;
    if (int rc = opt_report_leftover(&tok, sc)) return rc;

    const int K = static_cast<int>(dsa_sys.mirror.K);
    const bool has_e = varname_find_exact("(e)") > 0;
    const int count = K - (has_e ? 1 : 0);
    const bool new_vars = K != K0;
    if (!new_vars && count == 0) return err_report(104);
    const int first = new_vars ? K0 + 1 : 1;
    const int last = new_vars ? K : count;
    if (int rc = label_table(first, last, label || automatic, labels)) return rc;

    int rc = 0;
    if (!new_vars) {
        input_header(1, count);
        int64_t n = N0 + 1;
        while ((rc = input_obs_read(1, count, n, labels, automatic)) == 0) ++n;
        const int64_t N = static_cast<int64_t>(dsa_sys.mirror.N);
        // Only appended observations change the data and its sort order. input_obs_read skips
        // "(e)", so its cells in the new rows are set to 0 here.
        if (N > N0) {
            data_changed_advance();
            clear_sort_order();
            if (const int e = varname_find_exact("(e)"); e > 0)
                for (int64_t r = N0 + 1; r <= N; ++r) dsa_put_byte(store(), e, static_cast<uint64_t>(r), 0);
        }
        if (automatic && K > 0) dfmt_widen_for_labels(1, K);
        // -1 is the normal finish by "end" and becomes success; other codes pass through.
        return rc == -1 ? 0 : rc;
    }

    input_header(first, last);
    data_changed_advance();
    // Reached only once options and labels are accepted; the earlier returns leave the committed
    // count as it was.
    interp.committed_vars = K;
    if (N0 > 0 || K0 > 0) {
        int64_t n = 1;
        // Stops by itself after observation N0, with no "end" needed. Variables without
        // observations give N0 = 0, and no line is read.
        for (; n <= N0; ++n)
            if ((rc = input_obs_read(first, last, n, labels, automatic)) != 0) break;
        // n is the observation that was not completed, so a partly stored line is blanked too.
        // With N0 = 5 and "end" at the third prompt, observations 3 to 5 become missing.
        if (n <= N0) missing_from(first, last, n);
        if (automatic) dfmt_widen_for_labels(first, last);
    } else {
        int64_t n = 1;
        while ((rc = input_obs_read(first, last, n, labels, automatic)) == 0) ++n;
        // Variables were named but no observation was kept, so the change count advanced above
        // goes back to 0.
        if (dsa_sys.mirror.N == 0) {
            data_change_new_dataset();
            data_changed_count() = 0;
        } else if (automatic) {
            dfmt_widen_for_labels(1, K);
        }
        clear_sort_order();
    }
    return rc == -1 ? 0 : rc;
}

int cmd_input(int)
{
    std::vector<vlab_set *> labels;
    return input_read(&labels);
}
