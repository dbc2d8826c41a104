// clist and its listing helpers.
#include "kernel/data/show/clist_cmd.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/data/commands.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/show/str_display.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/strl_cell.h"
#include "kernel/data/store/vlab.h"
#include "kernel/data/store/vlab_format.h"
#include "kernel/expr/dates/date_display.h"
#include "kernel/expr/vm/expr_eval.h"
#include "kernel/expr/vm/expr_vm.h"
#include "kernel/expr/strings/strval_fit.h"
#include "kernel/output/text/utf8_text.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/expr/dates/fmt_parse.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/parse/varlist_parse.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/interp/parse/tsop.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/text/numfmt.h"
#include "kernel/interp/core/break_poll.h"

namespace {

constexpr uint8_t LEVEL_RESULT = 0, LEVEL_TEXT = 1;
constexpr int ENTRY_WIDTH = 25;    // one name and value pair of the display style

const char *var_name(int v) { return dsa_sys.mirror.nam + (size_t)(v - 1) * DSA_NAME_SLOT; }
const char *var_format(int v) { return dsa_sys.mirror.fmt + (size_t)(v - 1) * DSA_FMT_SLOT; }
storage_type var_type(int v) { return dsa_sys.mirror.typ[v - 1]; }

// The variable listed as entry k and the one its name comes from (the
// variable under a time-series operator).
int listed_var(const syntax_ctx *sc, int k) { return sc->varlist[k]; }
int named_var(const syntax_ctx *sc, int k) { return sc->var_refs[k].op ? sc->var_refs[k].var : sc->varlist[k]; }
const ts_operator *listed_op(const syntax_ctx *sc, int k) { return sc->var_refs[k].op; }

bool any_op(const syntax_ctx *sc)
{
    for (int k = 0; k < sc->var_count; ++k)
        if (listed_op(sc, k)) return true;
    return false;
}

int text(const std::string &s) { return disp_text_at(LEVEL_TEXT, s); }
int result(const std::string &s) { return disp_text_at(LEVEL_RESULT, s); }

int format_width(const char *f)
{
    fmt_spec sp{};
    return fmt_parse(f, 0, &sp) ? 9 : sp.width;
}

// -1 left ("%-"), 0 centred ("%~"), 1 right.
int format_side(const char *f)
{
    fmt_spec sp{};
    if (fmt_parse(f, 0, &sp)) return 1;
    return sp.justification;
}

int64_t columns(const std::string &s) { return ustr_display_width(s.data(), (int64_t)s.size(), 0); }

// s padded to w display columns on the side the justification asks for
// (centred: the extra blank in front); never cut.
std::string pad(const std::string &s, int64_t w, int side)
{
    int64_t p = w - columns(s);
    if (p <= 0) return s;
    if (side < 0) return s + std::string((size_t)p, ' ');
    if (side > 0) return std::string((size_t)p, ' ') + s;
    const int64_t behind = p / 2;
    return std::string((size_t)(p - behind), ' ') + s + std::string((size_t)behind, ' ');
}

// s cut to at most w display columns.
std::string cut_columns(const std::string &s, int64_t w)
{
    if (columns(s) <= w) return s;
    return s.substr(0, (size_t)ustr_bytes_for_columns(s.data(), (int64_t)s.size(), w, 0));
}

// A strL value laid out in at most w display columns ("..": cut). *rc gets
// the strL error code.
std::string strl_shown(int v, int64_t obs, int64_t w, int *rc)
{
    strval whole = dsa_get_str_for_columns(v, (uint64_t)obs, w, rc);
    strval shown = nullptr;
    std::string out;
    if (*rc == 0 && strval_fit_width(&shown, whole, w, 0) == 0) out = strval_data(shown);
    strval_free(-1, shown);
    strval_free(-1, whole);
    return out;
}

std::string str_value(int v, int64_t obs)
{
    int64_t n;
    bool binary;
    const char *p = dsa_str_cell_bytes(dsa_sys.cur, v, (uint64_t)obs, &n, &binary);
    return std::string(p, (size_t)n);
}

// A value by a numeric format, or its label from the set.
std::string number_text(const char *fmt, double x, const vlab_set *set)
{
    char buf[DISPLAY_BUFFER_SIZE];
    dfmt_value_labeled_to(buf, fmt, x, set);
    return buf;
}

int last_obs_digits(const syntax_ctx *sc) { return obs_digits(sc->last); }

}  // namespace

int obs_digits(int64_t n)
{
    int d = 1;
    for (uint64_t m = n < 0 ? 0 : (uint64_t)n; m >= 10; m /= 10) ++d;
    return std::max(d, 3);
}

int list_vlab_sets(syntax_ctx *sc, bool label, std::vector<const vlab_set *> *sets)
{
    if (sc->var_count == 0) return 0;
    if (sc->var_count > ksettings.maxvar) return err_report(103);
    try {
        sets->assign((size_t)sc->var_count, nullptr);
    } catch (...) {
        return err_report(909);
    }
    if (!label) return 0;
    for (int k = 0; k < sc->var_count; ++k) {
        const int v = named_var(sc, k);
        const char *name = dsa_sys.mirror.lbl + (size_t)(v - 1) * DSA_LBL_SLOT;
        if (name[0] && storage_type_is_numeric(var_type(v))) (*sets)[(size_t)k] = vlab_find(name);
    }
    return 0;
}

int list_header(syntax_ctx *sc, bool obs)
{
    const uint8_t level = interp.output_level;
    // The names stand above the values: after the observation column ("N. ")
    // when it is shown, else from the first column; each name is followed by
    // a blank and the next one preceded by one, as the values are parted by
    // two.
    const std::string lead = obs ? std::string((size_t)last_obs_digits(sc) + 2, ' ') : std::string();
    // The name column of every entry, with and without its operator.
    std::string joined, ops, names;
    bool fits = true, ops_shown = false;
    for (int k = 0; k < sc->var_count; ++k) {
        const char *fmt = var_format(listed_var(sc, k));
        const int w = format_width(fmt), side = format_side(fmt);
        const std::string name = name_abbrev_display(var_name(named_var(sc, k)), w);
        const std::string op = ts_op_text(listed_op(sc, k), true);
        if (!op.empty()) {
            ops_shown = true;
            if (columns(op) + columns(var_name(named_var(sc, k))) > w) fits = false;
        }
        const char *before = k ? " " : "";
        joined += before + pad(op.empty() ? name : op + var_name(named_var(sc, k)), w, side) + " ";
        ops += before + pad(op, w, side) + " ";
        names += before + pad(name, w, side) + " ";
    }
    int brk = text("\n");
    if (!ops_shown || fits) {
        brk = brk || text(lead + (ops_shown ? joined : names) + "\n");
    } else {
        brk = brk || text(lead + ops + "\n");
        brk = brk || text(lead + names + "\n");
    }
    interp.output_level = level;
    return brk || interp.break_flag ? 1 : 0;
}

int clist_row(syntax_ctx *sc, int64_t obs, const std::vector<const vlab_set *> &sets, bool show_obs)
{
    if (show_obs) {
        char num[32];
        std::snprintf(num, sizeof num, "%*lld. ", last_obs_digits(sc), (long long)obs);
        text(num);
    }
    std::string line;
    for (int k = 0; k < sc->var_count; ++k) {
        const int v = listed_var(sc, k);
        const char *fmt = var_format(v);
        const storage_type t = var_type(v);
        std::string cell;
        if (storage_type_is_str(t)) {
            cell = pad(str_value(v, obs), format_width(fmt), format_side(fmt));
        } else if (t == ST_STRL) {
            int rc = 0;
            std::string s = strl_shown(v, obs, ST_STR_MAX, &rc);
            if (rc) return strl_memory_error(rc);
            cell = pad(s, format_width(fmt), format_side(fmt));
        } else {
            cell = number_text(fmt, syntax_var_value(sc, k, obs), sets.empty() ? nullptr : sets[(size_t)k]);
        }
        if (k) line += "  ";
        line += cell;
    }
    result(line);
    win_poll(winpoll.pollrate[0]);
    text("\n");
    return interp.break_flag ? 1 : 0;
}

void clist_tsop_line(syntax_ctx *sc, int first)
{
    if (!any_op(sc)) return;
    const int per_line = std::max(1, interp.linesize / ENTRY_WIDTH);
    const int last = std::min(sc->var_count, first + per_line);
    bool row_has_op = false;
    for (int k = first; k < last; ++k) row_has_op = row_has_op || listed_op(sc, k);
    if (!row_has_op) return;
    std::string line;
    for (int k = first; k < last; ++k) {
        const std::string op = ts_op_text(listed_op(sc, k), true);
        char buf[64];
        if (op.empty())
            std::snprintf(buf, sizeof buf, "%21s", "");
        else if (op.size() <= 8)
            std::snprintf(buf, sizeof buf, "%8s             ", op.c_str());
        else
            std::snprintf(buf, sizeof buf, "%-21s", op.c_str());
        line += "    " + std::string(buf);
    }
    text(line + "\n");
}

int clist_obs(syntax_ctx *sc, int64_t obs, const std::vector<const vlab_set *> &sets, bool header)
{
    const int per_line = std::max(1, interp.linesize / ENTRY_WIDTH);
    text("\n");
    if (header) text("Observation " + std::to_string(obs) + "\n");
    clist_tsop_line(sc, 0);
    bool after_cut = false;
    int in_row = 0;
    for (int k = 0; k < sc->var_count; ++k) {
        const int v = listed_var(sc, k);
        const storage_type t = var_type(v);
        char name[40];
        std::snprintf(name, sizeof name, "%8s ", name_abbrev_display(var_name(named_var(sc, k)), 8));
        text(std::string(after_cut ? "  " : "    ") + name);
        after_cut = false;
        std::string cell;
        if (storage_type_is_str(t)) {
            std::string s = str_value(v, obs);
            if (s.size() > 12) {
                cell = pad(s.substr(0, 12), 12, 1) + "..";
                after_cut = true;
            } else {
                cell = pad(s, 12, 1);
            }
        } else if (t == ST_STRL) {
            int rc = 0;
            std::string s = strl_shown(v, obs, 12, &rc);
            if (rc) return strl_memory_error(rc);
            cell = pad(s, 12, 1);
        } else {
            const bool is_float = t == ST_FLOAT || t == ST_OLD_FLOAT;
            const int w = is_float ? 9 : 12;
            char fmt[FMT_TEXT_MAX + 1];
            dfmt_merge_widths_t(is_float ? "%9.0g" : "%12.0g", var_format(v), fmt);
            const vlab_set *set = sets.empty() ? nullptr : sets[(size_t)k];
            std::string s = cut_columns(number_text(fmt, syntax_var_value(sc, k, obs), set), w);
            cell = std::string(is_float ? "   " : "") + pad(s, w, 1);
        }
        result(cell);
        if (++in_row == per_line) {
            in_row = 0;
            text("\n");
            if (interp_poll_break(winpoll.pollrate[0])) return 1;
            if (k + 1 < sc->var_count) clist_tsop_line(sc, k + 1);
        }
    }
    if (in_row != 0) text("\n");
    text("\n");
    return interp.break_flag ? 1 : 0;
}

int cmd_clist(int)
{
    parse_ctx *pc = &interp.parse;
    syntax_ctx *sc = &syntax_global;
    sc->by_setting = SYNTAX_ALLOWED;   // byable: runs once per group under by
    sc->tsops_setting = SYNTAX_ALLOWED;
    sc->options_setting = SYNTAX_ALLOWED;
    if (int rc = syntax_parse(pc, sc)) return rc;

    parse_ctx tok{};
    const bool label = opt_switch(&tok, sc, "label", 1, 1) != 0;
    const bool obs = opt_switch(&tok, sc, "obs", 1, 1) != 0;
    const bool header = opt_switch(&tok, sc, "header", 1, 1) != 0;
    const bool doublespace = opt_switch(&tok, sc, "doublespace", 2, 0) != 0;
    int64_t width = obs ? obs_digits(sc->last) + 1 : 0;
    for (int k = 0; k < sc->var_count; ++k) width += format_width(var_format(listed_var(sc, k))) + 2;
    const bool display = opt_switch(&tok, sc, "display", 1, width - 1 > interp.linesize ? 1 : 0) != 0;
    if (int rc = opt_report_leftover(&tok, sc)) return rc;

    std::vector<const vlab_set *> sets;
    if (int rc = list_vlab_sets(sc, label, &sets)) return rc;
    if (!display && header)
        if (list_header(sc, obs)) return 1;
    for (int64_t i = sc->first; i <= sc->last; ++i) {
        if (sc->has_if && expr_eval_obs(sc, sc->if_expr, i) == 0) continue;
        int rc;
        if (display) {
            rc = clist_obs(sc, i, sets, header);
        } else {
            if (doublespace) text("\n");
            rc = clist_row(sc, i, sets, obs);
        }
        if (rc) return rc;
    }
    return 0;
}
