// The serset command: create sersets from dataset variables or a Kavu
// matrix, select, renumber, list, dump, sort, summarize, load and drop
// them. The derived series are in serset_derived.cpp.
#include "kernel/graphics/serset/serset_cmd.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_swap.h"
#include "kernel/data/store/gen_promote.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/expr/dates/fmt_parse.h"
#include "kernel/expr/vm/expr_eval.h"
#include "kernel/graphics/serset/serset_kavu.h"
#include "kernel/graphics/serset/serset_store.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_break.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/flow/prefix_cmds.h"
#include "kernel/data/store/varname.h"
#include "kernel/interp/parse/numlist.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/interp/parse/tsop.h"
#include "kernel/interp/parse/tsrevar.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/text/numfmt.h"
#include "kernel/interp/core/files/temp_names.h"

namespace {

// Parses and runs the serset subcommands, which cmd_serset picks by the first word; a word it does
// not know goes to serset_set_cmd as a serset number. Creating follows a fixed order: fill the
// header in serset_sys, call serset_new, append the records, flush, post the r() results. Sorting
// and summarizing copy serset columns into scratch variables of the dataset, which dataset_borrow
// takes away again. Handlers return 0 or an error code.
int no_serset()
{
    err_print("no serset in use\n");
    return 198;
}

// The format must hold exactly one %lld, which n fills; the code is 111 whatever the text says.
int series_msg(const char *fmt, long long n)
{
    char buf[96];
    std::snprintf(buf, sizeof buf, fmt, n);
    err_print(buf);
    return 111;
}

// This takes a token from the line, so call it only when nothing further is to be parsed.
bool rest_is_empty(parse_ctx *pc)
{
    return *tok_next(pc, TOK_SEP_COMMAND) == '\0';
}

// What becomes of observations with missing numbers: OMIT_ANY drops those with at least one,
// OMIT_ALL those whose numbers are all missing, OMIT_DUP keeps only the first of each run of
// all-missing ones, and OMIT_NOTHING drops none. String values do not count.
enum omit_rule { OMIT_ANY, OMIT_ALL, OMIT_DUP, OMIT_NOTHING };

int omit_conflict()
{
    err_print_kmcl("{p}\nmay only specify one of options omitanymiss, \nomitallmiss, omitdupmiss, and omitnothing\n{p_end}\n");
    return 198;
}

// Reads the four omit switches: 0 with the rule, or 198.
int read_omit_rule(parse_ctx *tok, syntax_ctx *sc, omit_rule *rule)
{
    const int any = opt_switch(tok, sc, "omitanymiss", 8, 0) == 1;
    const int all = opt_switch(tok, sc, "omitallmiss", 8, 0) == 1;
    const int dup = opt_switch(tok, sc, "omitdupmiss", 8, 0) == 1;
    const int none = opt_switch(tok, sc, "omitnothing", 5, 0) == 1;
    // The switches were reduced to 0 or 1, so the sum is the number given. With none given the
    // rule is OMIT_DUP, the same as with omitdupmiss, so dup matters only in this count.
    if (any + all + dup + none > 1) return omit_conflict();
    *rule = any ? OMIT_ANY : all ? OMIT_ALL : none ? OMIT_NOTHING : OMIT_DUP;
    return 0;
}

// The omit rule over one observation's numeric values; prev_all_missing
// carries the state of omitdupmiss from one examined observation to the
// next.
bool omit_keeps(omit_rule rule, int n_missing, int n_numeric, bool *prev_all_missing)
{
    const bool all_missing = n_missing == n_numeric;
    bool keep = true;
    switch (rule) {
    case OMIT_ANY: keep = n_missing == 0; break;
    case OMIT_ALL: keep = !all_missing; break;
    // For one variable with the values 5, ., ., 7, . only the third observation is dropped, since
    // the one before it was all missing too. The state is updated below whether or not the
    // observation is kept, so a longer run stays suppressed.
    case OMIT_DUP: keep = !all_missing || !*prev_all_missing; break;
    case OMIT_NOTHING: keep = true; break;
    }
    *prev_all_missing = all_missing;
    return keep;
}

// Length of a string cut to at most 244 bytes, never inside a UTF-8
// character.
size_t cut_string(const char *p, size_t n)
{
    if (n <= SERSET_STR_MAX) return n;
    // p[m] is the first byte to be cut off, and it exists because n is above m. If it is a
    // continuation byte, its character began earlier and m steps back: a two-byte character at
    // bytes 243 and 244 makes m 243 and is left out whole.
    size_t m = SERSET_STR_MAX;
    while (m > 0 && (static_cast<unsigned char>(p[m]) & 0xC0) == 0x80) --m;
    return m;
}

// The text of a string cell of the current dataset.
std::string cell_text(dsa_store *s, int v, uint64_t r)
{
    int64_t n = 0;
    bool binary = false;
    const char *p = dsa_str_cell_bytes(s, v, r, &n, &binary);
    // A null pointer reads as empty text. The text is built from the length n, so zero bytes
    // inside it are kept.
    return p ? std::string(p, static_cast<size_t>(n)) : std::string();
}

// Restores the dataset's shape after the command borrowed it as scratch
// space.
struct dataset_borrow {
    uint32_t K;
    uint64_t N;
    // Construct it before the first scratch variable is added: the counts taken here decide what
    // stays.
    dataset_borrow()
    {
        dsa_store *s = dsa_sys.cur;
        K = s ? s->K : 0;
        N = s ? dsa_nobs(s) : 0;
    }
    ~dataset_borrow()
    {
        dsa_store *s = dsa_sys.cur;
        if (!s) return;
        // Only additions at the end are removed: with 5 variables and 10 observations at the start
        // and 7 and 25 now, variables 6 and 7 and observations 11 to 25 go. Early returns pass
        // through here too, so a half-finished copy_to_dataset needs no cleanup of its own.
        if (s->K > K) dsa_drop_vars_after(s, K, 1);
        if (dsa_nobs(s) > N) data_truncate_obs(N);
    }
};

// Compares two kept observations on the sort keys (numbers with missing
// values last, strings by bytes).
struct obs_key_less {
    dsa_store *s;
    const std::vector<int> *keys;
    // The next key is consulted only when neither value is smaller. Observations equal on all keys
    // compare false both ways, which lets std::stable_sort keep them in their former order.
    bool operator()(int64_t a, int64_t b) const
    {
        for (int v : *keys) {
            const storage_type t = s->typ[v - 1];
            if (storage_type_is_numeric(t)) {
                const double x = dsa_cell_number(t, dsa_cell_at(s, v, a));
                const double y = dsa_cell_number(t, dsa_cell_at(s, v, b));
                if (x < y) return true;
                if (y < x) return false;
            } else {
                const std::string x = cell_text(s, v, a), y = cell_text(s, v, b);
                const int c = x.compare(y);
                if (c != 0) return c < 0;
            }
        }
        return false;
    }
};

// One varlist entry as the loop over observations reads it.
struct create_var {
    int v;
    storage_type type;
    bool numeric;
    // Byte position of the cell within a dataset record, so that read_numbers looks the record up
    // once and adds this for each variable.
    uint32_t offset;
};

// Reads the numeric values of observation o into vals; the number of them
// that are missing.
int read_numbers(dsa_store *s, const std::vector<create_var> &vars, int64_t o, double *vals)
{
    const char *rec = dsa_record(s, static_cast<uint64_t>(o));
    int n_missing = 0;
    for (size_t j = 0; j < vars.size(); ++j) {
        const create_var &cv = vars[j];
        // The place of a string variable in vals is left untouched, so its content means nothing;
        // append_obs fetches the text from the dataset instead.
        if (!cv.numeric) continue;
        vals[j] = dsa_cell_number(cv.type, rec + cv.offset);
        if (double_is_missing(vals[j])) ++n_missing;
    }
    return n_missing;
}

// Appends dataset observation o, whose numbers are in vals, to the new
// serset.
void append_obs(dsa_store *s, const std::vector<create_var> &vars, int64_t o, const double *vals)
{
    serset_store &ss = serset_sys;
    char *rec = serset_append();
    for (size_t j = 0; j < vars.size(); ++j) {
        const create_var &cv = vars[j];
        if (cv.type == ST_DOUBLE) {
            serset_put_double(rec, static_cast<int>(j), vals[j]);
        } else if (cv.numeric) {
            serset_put_value(rec, static_cast<int>(j), vals[j]);
        } else {
            const std::string text = cell_text(s, cv.v, static_cast<uint64_t>(o));
            const size_t n = cut_string(text.data(), text.size());
            char *field = rec + ss.offsets[j];
            const int w = storage_type_width(ss.hdr.type[j]);
            // The field is cleared first so that short text is padded with zeros: "ab" in a field
            // of width 5 is followed by three. Text that fills the whole width has no terminator,
            // so readers must go by the width.
            std::memset(field, 0, static_cast<size_t>(w));
            std::memcpy(field, text.data(), std::min<size_t>(n, static_cast<size_t>(w)));
        }
    }
}

// Use it only after serset_new has succeeded: it drops the current serset, which before that point
// would not be the new one. The code comes back unchanged so that callers can return the call
// itself.
int fail_new(int rc)
{
    serset_drop_current();
    return rc;
}

// Varlist and options are settled before serset_new, so a syntax error leaves no half-built
// serset. Without sort() the observations are appended in a single pass; with it, the first pass
// collects the numbers of those that pass the if and omit rules, and a second pass appends them in
// sorted order.
int serset_create()
{
    parse_ctx *pc = &interp.parse;
    syntax_ctx *sc = &syntax_global;
    ret_clear();
    // The settings are written out here because serset_createkavu and serset_use_cmd put different
    // ones into the same syntax_global.
    sc->varlist_setting = SYNTAX_REQUIRED;
    sc->tsops_setting = SYNTAX_ALLOWED;
    sc->if_setting = SYNTAX_ALLOWED;
    sc->in_setting = SYNTAX_ALLOWED;
    sc->weight_setting = SYNTAX_NOT_ALLOWED;
    sc->using_setting = SYNTAX_NOT_ALLOWED;
    sc->exp_setting = SYNTAX_NOT_ALLOWED;
    sc->options_setting = SYNTAX_ALLOWED;
    if (int rc = syntax_parse(pc, sc)) return rc;
    if (sc->var_count > SERSET_MAX_VARS) return err_report(103);
    parse_ctx tok{};
    omit_rule rule;
    if (int rc = read_omit_rule(&tok, sc, &rule)) return rc;
    std::vector<int> sort_vars;
    {
        std::vector<int32_t> sv;
        // The keys are dataset variables and need not be in the varlist, because obs_key_less
        // reads the dataset and not the serset.
        opt_varlist_arg(&tok, sc, "sort", 4, &sv, 0);
        if (sv.size() > 10) return err_report(103);
        sort_vars.assign(sv.begin(), sv.end());
    }
    // This must follow the reading of every option the command knows, as whatever is still left
    // then is reported as an error.
    if (int rc = opt_report_leftover(&tok, sc)) return rc;

    // Names as typed, before operated entries become temporaries.
    std::vector<std::string> names;
    dsa_store *s = dsa_sys.cur;
    for (int i = 0; i < sc->var_count; ++i) {
        const syntax_var_ref &ref = sc->var_refs[i];
        // Names lie in one block of fixed-size fields and variable numbers start at 1, so variable
        // 3 begins at twice nam.size.
        std::string n = s->nam.data + static_cast<size_t>(ref.var - 1) * s->nam.size;
        if (ref.op && ts_op_is_active(ref.op)) n = std::string(ts_op_text(ref.op, true)) + n;
        names.push_back(n);
    }
    if (int rc = syntax_tsop_to_temp(sc)) return rc;
    // Taken after syntax_tsop_to_temp, so an operated entry stands here as its temporary variable,
    // while names holds the typed form, such as L.x, at the same position.
    std::vector<int> vars(sc->varlist, sc->varlist + sc->var_count);

    serset_header_clear();
    for (size_t j = 0; j < vars.size(); ++j) {
        const int v = vars[j];
        const char *fmt = s->fmt.data + static_cast<size_t>(v - 1) * s->fmt.size;
        serset_add_var(names[j].c_str(), fmt, s->typ[v - 1]);
    }
    if (int rc = serset_new()) return rc;

    std::vector<create_var> cvars;
    int n_numeric = 0;
    for (int v : vars) {
        const storage_type t = s->typ[v - 1];
        cvars.push_back({v, t, storage_type_is_numeric(t), s->off[v - 1]});
        if (storage_type_is_numeric(t)) ++n_numeric;
    }
    // The check of var_count against SERSET_MAX_VARS above is what makes this array large enough;
    // it is indexed by position in the varlist.
    double vals[SERSET_MAX_VARS];
    bool prev_all = false;
    int64_t count = 0, examined = 0;
    std::vector<int64_t> kept;
    for (int64_t o = sc->first; o <= sc->last; ++o) {
        // Observations turned away by the if never reach omit_keeps, so they do not interrupt a
        // run of all-missing ones.
        if (sc->has_if && sc->if_expr && expr_eval_obs(sc, sc->if_expr, o) == 0) continue;
        // Break is polled once every 64 observations examined.
        if ((++examined & 63) == 0) {
            win_poll_n(winpoll.pollrate[0], 64);
            if (interp_break_flag()) return fail_new(1);
        }
        const int n_missing = read_numbers(s, cvars, o, vals);
        if (!omit_keeps(rule, n_missing, n_numeric, &prev_all)) continue;
        // Only kept observations count towards the limit, so a longer dataset is accepted when the
        // if, in and omit rules leave few enough.
        if (++count > SERSET_MAX_OBS) return fail_new(serset_too_many_obs());
        if (sort_vars.empty()) append_obs(s, cvars, o, vals);
        else kept.push_back(o);
    }
    if (!sort_vars.empty()) {
        std::stable_sort(kept.begin(), kept.end(), obs_key_less{s, &sort_vars});
        for (int64_t o : kept) {
            if (interp_poll_break(winpoll.pollrate[0])) return fail_new(1);
            // The first pass overwrote vals with each observation it examined, so the kept ones
            // have to be read again.
            read_numbers(s, cvars, o, vals);
            append_obs(s, cvars, o, vals);
        }
    }
    // The argument is evaluated first, so serset_io_check runs while the new serset is still
    // there, and fail_new drops it afterwards.
    if (int rc = serset_flush(true)) return fail_new(serset_io_check(rc));
    serset_fix_empty_max();
    serset_post_r();
    return 0;
}

// A column name of createkavu: 0, or 198 after the name message.
int kavu_name_check(const char *w)
{
    if (!*w) {
        err_print("nothing found where name expected\n");
        return 198;
    }
    const bool bad_start = !(w[0] == '_' || (w[0] >= 'a' && w[0] <= 'z') || (w[0] >= 'A' && w[0] <= 'Z'));
    // The limit is 32 bytes, and the list names what is refused after the first character: "a1"
    // and "_x" pass, "1a" fails on its start and "a-b" on the minus sign.
    if (std::strlen(w) > 32 || bad_start || std::strpbrk(w, "\\!@#$%^&*()-+=[]{}:;,'~<>?/|.\""))
        return err_name_msg(1, w);
    return 0;
}

// The column names come first on the line and fix the number of columns; each row of the matrix
// named in kavumatrix() is then a candidate observation, subject to the omit rule.
int serset_createkavu()
{
    parse_ctx *pc = &interp.parse;
    ret_clear();
    serset_header_clear();
    for (;;) {
        while (*pc->position == ' ') ++pc->position;
        // The comma is only looked at and not consumed, because syntax_parse below needs it to
        // find the options.
        if (*pc->position == ',' || *pc->position == '\0') break;
        const char *w = tok_next(pc, TOK_SEP_COMMAND);
        if (int rc = kavu_name_check(w)) return rc;
        if (serset_sys.hdr.K >= SERSET_MAX_VARS) return err_report(103);
        serset_add_var(w, "%9.0g", ST_DOUBLE);
    }
    if (int rc = serset_new()) return rc;
    syntax_ctx *sc = &syntax_global;
    sc->varlist_setting = sc->if_setting = sc->in_setting = SYNTAX_NOT_ALLOWED;
    sc->using_setting = sc->weight_setting = sc->exp_setting = SYNTAX_NOT_ALLOWED;
    sc->options_setting = SYNTAX_ALLOWED;
    if (int rc = syntax_parse(pc, sc)) return fail_new(rc);
    parse_ctx tok{};
    char matname[PARSE_TOKEN_SIZE];
    opt_string_arg(&tok, sc, "kavumatrix", 10, matname, 130, 1);
    omit_rule rule = OMIT_DUP;
    if (int rc = read_omit_rule(&tok, sc, &rule)) return rc;
    if (int rc = opt_report_leftover(&tok, sc)) return rc;
    if (!matname[0]) {
        err_print("kavumatrix() required\n");
        return 198;
    }
    if (int rc = kavu_name_check(matname)) return fail_new(rc);
    kavu_matrix_view m{};
    if (int rc = serset_kavu_matrix(matname, &m)) return fail_new(rc);
    const int K = serset_sys.hdr.K;
    // The count must agree exactly, since column j of the matrix goes to name j: three names with
    // a four-column matrix are refused.
    if (m.cols != K) {
        err_print_kmcl(std::string("{p}\nnumber of column names specified is not the, \nsame as the number of columns in ") +
                       matname + "\n{p_end}\n");
        return fail_new(198);
    }
    bool prev_all = false;
    std::vector<double> row(static_cast<size_t>(K));
    for (int64_t i = 0; i < m.rows; ++i) {
        if (interp_poll_break(winpoll.pollrate[0])) return fail_new(1);
        if (i >= SERSET_MAX_OBS) return fail_new(serset_too_many_obs());
        int n_missing = 0;
        for (int j = 0; j < K; ++j) {
            row[j] = m.at(m.ctx, i, j);
            if (double_is_missing(row[j])) ++n_missing;
        }
        // The columns were all declared ST_DOUBLE, so K is also the number of numeric values.
        if (!omit_keeps(rule, n_missing, K, &prev_all)) continue;
        char *rec = serset_append();
        for (int j = 0; j < K; ++j) serset_put_value(rec, j, row[j]);
    }
    if (int rc = serset_flush(true)) return fail_new(serset_io_check(rc));
    serset_fix_empty_max();
    serset_post_r();
    return 0;
}

int serset_use_cmd()
{
    parse_ctx *pc = &interp.parse;
    syntax_ctx *sc = &syntax_global;
    ret_clear();
    sc->varlist_setting = sc->if_setting = sc->in_setting = SYNTAX_NOT_ALLOWED;
    sc->using_setting = sc->weight_setting = sc->exp_setting = SYNTAX_NOT_ALLOWED;
    sc->options_setting = SYNTAX_ALLOWED;
    if (int rc = syntax_parse(pc, sc)) return rc;
    parse_ctx tok{};
    const bool clear = opt_find(&tok, sc, "clear", 5, false) != 0;
    if (int rc = opt_report_leftover(&tok, sc)) return rc;
    serset_store &ss = serset_sys;
    if (!ss.in_use) return no_serset();
    if (data_changed_count() && !clear) return err_report(4);
    // The serset is loaded into a new dataset; the one in memory comes
    // back as it was when the load fails.
    dsa_held_dataset held;
    if (int rc = dsa_hold_begin(&held, DSA_HOLD_EMPTY)) return rc;
    dsa_store *s = dsa_sys.cur;
    std::string list;
    // From here to the restore or commit below, a failure is only noted in rc. A return in between
    // would leave the held dataset neither brought back nor given up.
    int rc = 0;
    for (int j = 0; j < ss.hdr.K && rc == 0; ++j) {
        std::string name(ss.hdr.name[j], strnlen(ss.hdr.name[j], 128));
        if (name.rfind("__", 0) == 0) {
            char buf[16];
            name = temp_name_new(buf);
        } else {
            // A full stop, as in the name of an operated variable, becomes an underscore: L.x is
            // loaded as L_x.
            std::replace(name.begin(), name.end(), '.', '_');
            if (varname_find_exact(name.c_str()) > 0) {
                // The name may now clash with an earlier column, so a number is appended until it
                // is free: a serset with L.x and L_x loads as L_x and L_x1. The base is shortened
                // to make room, which keeps the result within 128 bytes.
                for (int k = 1;; ++k) {
                    const std::string suffix = std::to_string(k);
                    const std::string cand = name.substr(0, 128 - suffix.size()) + suffix;
                    if (varname_find_exact(cand.c_str()) <= 0) {
                        name = cand;
                        break;
                    }
                }
            }
        }
        // Despite its name this call is relied on to add the variable: the format is written to
        // variable K, the last one, straight after it. The store pointer is therefore fetched
        // again first.
        rc = varname_check_new(name.c_str(), ss.hdr.type[j]);
        if (rc) break;
        s = dsa_sys.cur;
        // The serset's format, as a file may have brought it: one the
        // display code cannot parse for the type gives the type's default.
        char *fmt = s->fmt.data + static_cast<size_t>(s->K - 1) * s->fmt.size;
        std::strncpy(fmt, ss.hdr.format[j], s->fmt.size - 1);
        fmt_keep_or_default(fmt, s->typ[s->K - 1]);
        if (!list.empty()) list += ' ';
        list += name;
    }
    if (rc == 0 && ss.hdr.N > 0) rc = dsa_add_obs(dsa_sys.cur, ss.hdr.N, 1);
    if (rc == 0) {
        s = dsa_sys.cur;
        for (int64_t i = 0; i < ss.hdr.N; ++i) {
            const char *r = serset_record(i);
            // Copying whole records works only because the variables were added in serset order
            // with the serset's types, so both layouts agree. Serset records count from 0 and
            // dataset observations from 1.
            std::memcpy(dsa_record(s, static_cast<uint64_t>(i + 1)), r, static_cast<size_t>(ss.lrecl));
        }
        // serset_record gives back just a pointer, so trouble in reading is asked for here, before
        // the old dataset is given up.
        rc = serset_io_check(0);
    }
    if (rc) {
        dsa_hold_restore(&held);
        return rc;
    }
    dsa_hold_commit(&held);
    // Set after the commit, so that it is the variable count of the newly loaded dataset.
    interp.committed_vars = static_cast<int32_t>(dsa_sys.cur->K);
    if (!list.empty()) ret_set_macro("varnames", list.c_str(), RESULT_VISIBLE);
    return 0;
}

// Reads servars up to the end of the line: 0 with their indexes, or the
// code of the lookup.
int read_servars(parse_ctx *pc, std::vector<int> *out)
{
    for (;;) {
        const char *w = tok_next(pc, TOK_SEP_COMMAND);
        if (!*w) return 0;
        const int j = serset_var_find(w);
        // serset_var_find gives an index from 0 upwards or a negated error code. Index 0 is a
        // valid column, so the test must be for below zero.
        if (j < 0) return -j;
        out->push_back(j);
    }
}

// The serset copied into new scratch variables of the dataset, record i
// into observation i + 1: the number of the first such variable, or minus
// the failure code.
int copy_to_dataset(const std::vector<int> &cols)
{
    serset_store &ss = serset_sys;
    dsa_store *s = dsa_sys.cur;
    // Variable numbers start at 1, so the result is at least 1 on success and cannot be confused
    // with a negated code. Column c of cols ends up in variable first + c.
    const int first = static_cast<int>(s->K) + 1;
    for (int j : cols) {
        char buf[16];
        if (int rc = dsa_add_var(dsa_sys.cur, ss.hdr.type[j], temp_name_new(buf), "%9.0g")) return -rc;
    }
    s = dsa_sys.cur;
    // The dataset is only ever lengthened: with 10 observations and a serset of 25, 15 are added.
    // If it is already longer, the scratch variables have observations beyond the serset's last
    // record, which callers must leave out.
    if (dsa_nobs(s) < static_cast<uint64_t>(ss.hdr.N))
        if (int rc = dsa_add_obs(s, ss.hdr.N - static_cast<int64_t>(dsa_nobs(s)), 1)) return -rc;
    s = dsa_sys.cur;
    for (int64_t i = 0; i < ss.hdr.N; ++i) {
        const char *r = serset_record(i);
        for (size_t c = 0; c < cols.size(); ++c) {
            const int j = cols[c];
            std::memcpy(dsa_cell_at(s, first + static_cast<int>(c), static_cast<uint64_t>(i + 1)), r + ss.offsets[j],
                        static_cast<size_t>(storage_type_width(ss.hdr.type[j])));
        }
    }
    if (int rc = serset_io_check(0)) return -rc;
    return first;
}

// Copies the whole serset into the dataset, sorts a list of observation numbers, and writes the
// records back in that order. The copy is needed because the records are overwritten in place, so
// a record may be replaced before its old content has reached its new position.
int serset_sort_cmd()
{
    parse_ctx *pc = &interp.parse;
    serset_store &ss = serset_sys;
    if (!ss.in_use) return no_serset();
    std::vector<int> keys;
    if (int rc = read_servars(pc, &keys)) return rc;
    if (keys.size() > 10) return err_report(103);
    const int64_t N = ss.hdr.N;
    if (N == 0 || keys.empty()) return 0;
    // Declared ahead of the copy, so that its destructor sees the dataset's former size.
    dataset_borrow borrow;
    std::vector<int> all;
    for (int j = 0; j < ss.hdr.K; ++j) all.push_back(j);
    const int first = copy_to_dataset(all);
    if (first < 0) return -first;
    dsa_store *s = dsa_sys.cur;
    std::vector<int> key_vars;
    // All columns were copied in order, so serset column j is variable first + j: with first at 6,
    // a key on column 2 is variable 8.
    for (int j : keys) key_vars.push_back(first + j);
    std::vector<int64_t> order(static_cast<size_t>(N));
    // The entries are observation numbers, counted from 1, while the loop writing back counts
    // serset records from 0.
    for (int64_t i = 0; i < N; ++i) order[i] = i + 1;
    std::stable_sort(order.begin(), order.end(), obs_key_less{s, &key_vars});
    for (int64_t i = 0; i < N; ++i) {
        if (interp_poll_break(winpoll.pollrate[0])) return 1;
        char *r = serset_record(i);
        const uint64_t o = static_cast<uint64_t>(order[i]);
        for (int j = 0; j < ss.hdr.K; ++j)
            std::memcpy(r + ss.offsets[j], dsa_cell_at(s, first + j, o), static_cast<size_t>(storage_type_width(ss.hdr.type[j])));
        // The record was changed through a plain pointer, so the window has to be marked as
        // changed by hand.
        ss.window_changed = 1;
    }
    if (int rc = serset_flush(true)) return serset_io_check(rc);
    return serset_io_check(0);
}

int serset_summarize_cmd()
{
    parse_ctx *pc = &interp.parse;
    serset_store &ss = serset_sys;
    if (!ss.in_use) return no_serset();
    const char *w = tok_next(pc, TOK_SEP_COMMAND);
    const int j = serset_var_find(w);
    if (j < 0) return -j;
    bool detail = false;
    const char *t = tok_next(pc, TOK_SEP_COMMAND);
    if (*t == ',') {
        const char *o = tok_next(pc, TOK_SEP_COMMAND);
        const size_t n = std::strlen(o);
        // A prefix of one letter or more is accepted, such as "d" or "det". A comma with nothing
        // after it gives length 0 and is an error.
        if (n >= 1 && std::strncmp(o, "detail", n) == 0 && n <= 6) detail = true;
        else return err_report(198);
        if (!rest_is_empty(pc)) return err_report(198);
    } else if (*t) {
        return err_report(198);
    }
    // A string variable has nothing to summarize, so zero results are posted without touching the
    // dataset.
    if (!storage_type_is_numeric(ss.hdr.type[j])) {
        ret_clear();
        ret_set_scalar("N", 0, RESULT_VISIBLE);
        ret_set_scalar("sum_w", 0, RESULT_VISIBLE);
        ret_set_scalar("sum", 0, RESULT_VISIBLE);
        return 0;
    }
    // It lives until the function returns, so the scratch variable still exists while the
    // summarize command below runs and is dropped after it.
    dataset_borrow borrow;
    const int first = copy_to_dataset({j});
    if (first < 0) return -first;
    dsa_store *s = dsa_sys.cur;
    const std::string name = s->nam.data + static_cast<size_t>(first - 1) * s->nam.size;
    std::string line = "quietly summarize " + name;
    // The dataset may be longer than the serset: with 25 records in a dataset of 100 observations
    // the range is 1/25. An empty serset gets no range, as 1/0 would not be a valid one.
    if (ss.hdr.N > 0) line += " in 1/" + std::to_string(ss.hdr.N);
    if (detail) line += ", detail";
    return cmd_exec_expanded(line.c_str(), 0, 0);
}

// Serves both "serset set 3" and "serset 3". Text that is no integer is a syntax error after set,
// but as a first word it is taken for an unknown subcommand, hence the two codes.
int serset_set_cmd(const char *word, bool after_set)
{
    parse_ctx *pc = &interp.parse;
    ret_clear();
    if (int_text_check(word) != 0) {
        if (after_set) return err_report(198);
        err_print(std::string("serset subcommand ") + word + " not recognized\n");
        return 199;
    }
    const long long n = std::strtoll(word, nullptr, 10);
    if (!rest_is_empty(pc)) return err_report(198);
    // The range is tested before serset_use is called and before the cast to int, so a number too
    // large for an int is refused rather than wrapped.
    if (n < 0 || n >= SERSET_SLOTS || serset_use(static_cast<int>(n)) != 0) return series_msg("series %lld not found\n", n);
    serset_post_r();
    return 0;
}

int serset_reset_id()
{
    parse_ctx *pc = &interp.parse;
    serset_store &ss = serset_sys;
    if (!ss.in_use) return no_serset();
    const std::string w = tok_next(pc, TOK_SEP_COMMAND);
    if (int_text_check(w.c_str()) != 0 || !rest_is_empty(pc)) return err_report(198);
    const long long n = std::strtoll(w.c_str(), nullptr, 10);
    // This must come before the test for a used slot, since the current serset's own slot is in
    // use and would be refused.
    if (n == ss.current) return 0;
    if (n < 0 || n >= SERSET_SLOTS) return series_msg("series %lld out of range\n", n);
    if (ss.slot[n].file_number != 0) return series_msg("series %lld in use\n", n);
    // Only the table entry moves. With serset 2 current and 5 asked for, slot 5 takes the entry of
    // slot 2, slot 2 becomes free (file number 0) and 5 is current.
    ss.slot[n] = ss.slot[ss.current];
    ss.slot[ss.current] = serset_slot{};
    ss.current = static_cast<int32_t>(n);
    return 0;
}

int serset_drop_cmd()
{
    parse_ctx *pc = &interp.parse;
    serset_store &ss = serset_sys;
    while (*pc->position == ' ') ++pc->position;
    if (*pc->position == '\0') {
        if (!ss.in_use) return no_serset();
        serset_drop_current();
        return 0;
    }
    char *start = pc->position;
    const std::string w = tok_next(pc, TOK_SEP_COMMAND);
    if (w == "_all") {
        if (!rest_is_empty(pc)) return err_report(198);
        serset_drop_all();
        return 0;
    }
    // The token was read only to look for _all. The position and the pushed-back state are both
    // reset, so that the number list is parsed from its first number.
    pc->position = start;
    pc->pushed_back = 0;
    std::vector<int32_t> nums(SERSET_SLOTS);
    const int n = numlist_parse_int_tokens(pc, nums.data(), 1, SERSET_SLOTS, NUMLIST_LOWER_INCL | NUMLIST_UPPER_INCL, 0,
                                           SERSET_SLOTS - 1, "");
    if (n < 0) {
        numlist_error(-n, false);
        return 198;
    }
    // The whole list has been parsed and range-checked by now, so a mistake in it drops nothing.
    for (int i = 0; i < n; ++i) serset_drop(nums[i]);
    return 0;
}

int serset_dir()
{
    parse_ctx *pc = &interp.parse;
    if (!rest_is_empty(pc)) return err_report(198);
    serset_store &ss = serset_sys;
    // The loop has to make each serset current to read its header, so the present choice, or -1
    // for none, is kept and selected again at the end. For this reason a Break leaves the loop and
    // does not return.
    const int saved = ss.in_use ? ss.current : -1;
    int rc = 0;
    for (int n = 0; n < SERSET_SLOTS; ++n) {
        if (ss.slot[n].file_number == 0) continue;
        if ((rc = interp_poll_break(winpoll.pollrate[0]))) break;
        if (serset_use(n) != 0) continue;
        char buf[160];
        // The smaller indent for two digits makes up for the extra one, so that the full stops of
        // 9. and 10. line up.
        std::string k = n < 10 ? "{txt}{p 2 6}" : "{txt}{p 1 6}";
        std::snprintf(buf, sizeof buf, "{res}%d.  {txt}", n);
        k += buf;
        std::snprintf(buf, sizeof buf, "%d observation%s on %d variable%s{break}\n", ss.hdr.N, ss.hdr.N == 1 ? "" : "s",
                      ss.hdr.K, ss.hdr.K == 1 ? "" : "s");
        k += buf;
        for (int j = 0; j < ss.hdr.K; ++j) k += kmcl_escape(ss.hdr.name[j]) + "\n";
        k += "{p_end}\n";
        disp_kmcl(k.c_str());
    }
    serset_select(saved);
    return rc;
}

std::string fmt_g(double x)
{
    char out[DISPLAY_BUFFER_SIZE];
    return dfmt_number_into(out, "%9.0g", x, 0);
}

int serset_dump()
{
    parse_ctx *pc = &interp.parse;
    if (!rest_is_empty(pc)) return err_report(198);
    serset_store &ss = serset_sys;
    std::string out = "\ntoc:\n";
    char buf[512];
    for (int n = 0; n < SERSET_SLOTS; ++n) {
        if (ss.slot[n].file_number == 0) continue;
        std::snprintf(buf, sizeof buf, "%d.  %d %d\n", n, ss.slot[n].file_number, ss.slot[n].file_exists);
        out += buf;
    }
    std::snprintf(buf, sizeof buf, "\nser_inuse = %d\n", ss.in_use);
    out += buf;
    disp_text(out.c_str());
    // The slot table is shown even with no serset in use; what follows needs a current one.
    if (!ss.in_use) return 0;
    out = "\nHeader:\n";
    std::snprintf(buf, sizeof buf, "nv=%d  no=%d  dirty=%d\n", ss.hdr.K, ss.hdr.N, ss.header_changed);
    out += buf;
    for (int j = 0; j < ss.hdr.K; ++j) {
        std::snprintf(buf, sizeof buf, "%02d.  |%s| type=", j, ss.hdr.name[j]);
        out += buf;
        const storage_type t = ss.hdr.type[j];
        // The value of a string storage type is its width, so type 12 is shown as str12.
        out += storage_type_is_str(t) ? "str" + std::to_string(t) : std::string(storage_type_name(t));
        out += " min=" + fmt_g(ss.hdr.min[j]) + " max=" + fmt_g(ss.hdr.max[j]) + "\n";
    }
    std::snprintf(buf, sizeof buf, "\nStat:\ntocidx=%d fobs=%d lrecl=%d dirty=%d\n", ss.current, ss.window_first, ss.lrecl,
                  ss.window_changed);
    out += buf;
    out += "fd=" + std::to_string(ss.fd) + " fn=|" + ss.file_name + "|\noffsets =";
    for (int j = 0; j < ss.hdr.K; ++j) out += " " + std::to_string(ss.offsets[j]);
    out += "\nData:\n";
    disp_text(out.c_str());
    for (int64_t i = 0; i < ss.hdr.N; ++i) {
        if (int rc = interp_poll_break(winpoll.pollrate[0])) return rc;
        std::snprintf(buf, sizeof buf, "%3lld.", static_cast<long long>(i));
        std::string line = buf;
        for (int j = 0; j < ss.hdr.K; ++j) {
            line += "  ";
            if (storage_type_is_str(ss.hdr.type[j])) line += serset_string(j, i);
            else line += fmt_g(serset_value(j, i));
        }
        line += "\n";
        disp_text(line.c_str());
    }
    return serset_io_check(0);
}

}  // namespace

int cmd_serset(int)
{
    parse_ctx *pc = &interp.parse;
    const std::string w = tok_next(pc, TOK_SEP_COMMAND);
    if (w.empty()) {
        ret_clear();
        serset_post_r();
        return 0;
    }
    const auto abbrev = [&](const char *full, size_t min) {
        // The upper bound on the length keeps createkavu from matching create, so it reaches its
        // own test. For create, "cr" matches but "c" does not, and "c" ends up in serset_set_cmd
        // as unrecognized.
        return w.size() >= min && w.size() <= std::strlen(full) && std::strncmp(full, w.c_str(), w.size()) == 0;
    };
    if (abbrev("create", 2)) return serset_create();
    if (w == "createkavu") return serset_createkavu();
    if (w == "create_xmedians") return serset_create_xmedians();
    if (w == "create_cspline") return serset_create_cspline();
    if (w == "use") return serset_use_cmd();
    if (w == "sort") return serset_sort_cmd();
    if (abbrev("summarize", 2)) return serset_summarize_cmd();
    if (w == "set") return serset_set_cmd(tok_next(pc, TOK_SEP_COMMAND), true);
    if (abbrev("reset_id", 5)) return serset_reset_id();
    if (w == "drop") return serset_drop_cmd();
    if (w == "clear") {
        if (!rest_is_empty(pc)) return err_report(198);
        serset_drop_all();
        return 0;
    }
    if (w == "discard") {
        serset_release();
        return serset_io_check(0);
    }
    if (w == "dir") return serset_dir();
    if (w == "dump") return serset_dump();
    return serset_set_cmd(w.c_str(), false);
}
