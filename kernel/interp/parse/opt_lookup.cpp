// Option lookup routines.
//
// Options are never rejected by a table: an option is invalid exactly when
// the command never asked for it or its argument did not parse. Each option
// text is re-read with the tokenizer from its start, so a lookup never
// depends on what an earlier lookup left in the tokenizer.
#include "kernel/interp/parse/opt_lookup.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/data/store/dsa_types.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/parse/parse_engine.h"
#include "kernel/interp/core/utilities.h"
#include "kernel/interp/parse/varlist_parse.h"
#include "kernel/interp/parse/numlist.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/text/numfmt.h"

const char OPT_SEP_NAME[] = " \\\"'`~:;,<>/?!@|#$%^&*()=[]{}";
const char OPT_SEP_VARLIST[] = " \\\"'`:;,<>/!@|#$%^&()-+=[]{}";

static_assert(sizeof(OPT_SEP_NAME) == 30, "the option-name set has 29 characters");
static_assert(sizeof(OPT_SEP_VARLIST) == 29, "the varlist set has 28 characters");

namespace {

constexpr uint8_t LEVEL_ERROR = 3;
constexpr int64_t LONG_ARG_LIMIT = 1099511627775LL;  // 2^40 - 1

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The abbreviation rule: the typed name starts with the full name's first
// character, is no longer than the full name and at least min long, and is
// a prefix of it.
bool name_matches(const char *typed, const char *full, int min, bool nocase)
{
    size_t n = std::strlen(typed);
    size_t len = std::strlen(full);
    if (n == 0 || n > len || n < static_cast<size_t>(min < 0 ? 0 : min)) return false;
    for (size_t i = 0; i < n; i++) {
        char a = typed[i], b = full[i];
        if (nocase ? lower(a) != lower(b) : a != b) return false;
    }
    return true;
}

// Points the tokenizer at option i and reads its name token.
const char *read_option_name(parse_ctx *tok, syntax_ctx *opts, int i)
{
    parse_ctx_point(tok, opts->options[i]);
    return tok_next(tok, OPT_SEP_NAME);
}

// The common search: the first unused option whose typed name abbreviates
// full and whose form (argument or not) is the wanted one. A match of the
// wrong form keeps its seen bit and the search goes on.
int find_option(parse_ctx *tok, syntax_ctx *opts, const char *full, int min, bool want_arg, bool nocase)
{
    for (int i = 0; i < opts->option_count; i++) {
        if (opts->option_flags[i] & OPT_USED) continue;
        const char *typed = read_option_name(tok, opts, i);
        if (!name_matches(typed, full, min, nocase)) continue;
        opts->option_flags[i] |= OPT_SEEN;
        bool paren = std::strcmp(tok_next(tok, OPT_SEP_NAME), "(") == 0;
        if (paren != want_arg) continue;
        opts->option_flags[i] |= OPT_USED;
        interp.opt_last_matched = i + 1;
        return i + 1;
    }
    interp.opt_last_matched = 0;
    return 0;
}

// The two searches of an on/off option: the name, then "no" + name.
int switch_lookup(parse_ctx *tok, syntax_ctx *opts, const char *name, int min, int dflt, bool nocase)
{
    if (find_option(tok, opts, name, min, false, nocase)) return 1;
    std::string no = "no";
    no.append(name, std::min<size_t>(std::strlen(name), 125));
    if (find_option(tok, opts, no.c_str(), min + 2, false, nocase)) return 0;
    return dflt;
}

void print_error(const char *text)
{
    interp.output_level = LEVEL_ERROR;
    disp_text(text);
}

// Copies the option's argument text into the work buffer taken by the
// caller; null (after the out-of-memory message) when the stack was full.
char *argument_into_workbuf(parse_ctx *tok, workbuf_scope &hold)
{
    if (!hold.p) {
        print_error("9701\n");
        return nullptr;
    }
    tok_rest_of_line(tok, hold.p, mac_capacity());
    return hold.p;
}

// The next item of a text argument at *p: a word runs to the next blank; a
// text in double quotes or in compound quotes loses its marks (compound
// marks inside it are kept). The item is [*b, *e) and *p moves past it.
// An item is as long as the text gives it: a word longer than a token is
// one item, never two. 1 for an item, 0 at the end, -1 for a double quote
// that is never closed.
int text_arg_item(const char **p, const char **b, const char **e)
{
    const char *q = *p;
    while (*q == ' ') ++q;
    if (!*q) {
        *p = q;
        return 0;
    }
    if (q[0] == '`' && q[1] == '"') {
        // An unclosed text runs to the end.
        const char *close = tok_quoted_end(q);
        *b = q + 2;
        *e = close ? close - 2 : q + std::strlen(q);
        *p = close ? close : *e;
        return 1;
    }
    if (*q == '"') {
        const char *close = std::strchr(q + 1, '"');
        if (!close) return -1;
        *b = q + 1;
        *e = close;
        *p = close + 1;
        return 1;
    }
    *b = q;
    while (*q && *q != ' ') ++q;
    *e = q;
    *p = q;
    return 1;
}

}  // namespace

int opt_find(parse_ctx *tok, syntax_ctx *opts, const char *name, int min, bool want_arg)
{
    return find_option(tok, opts, name, min, want_arg, false);
}

int opt_switch(parse_ctx *tok, syntax_ctx *opts, const char *name, int min, int dflt)
{
    return switch_lookup(tok, opts, name, min, dflt, false);
}

int opt_find_global(parse_ctx *tok, const char *name, int min)
{
    return switch_lookup(tok, &syntax_global, name, min, 0, true);
}

bool opt_scale_switch(parse_ctx *tok, syntax_ctx *opts, const char *ignored, int min)
{
    constexpr int KIND_ANALYTIC = 1, KIND_FREQUENCY = 2;
    bool untyped = opts->has_weight && opts->weight_typed == 0;
    wgt_note_assumed(opts, KIND_ANALYTIC);
    if (untyped) {
        int on = opt_switch(tok, opts, "scale", min, 1);
        opts->weight_kind = on ? KIND_ANALYTIC : KIND_FREQUENCY;
        return on != 0;
    }
    return opts->weight_kind == KIND_ANALYTIC;
}

int opt_number_args(parse_ctx *tok, syntax_ctx *opts, const char *name, int min, double out[], int max,
                    bool exact)
{
    int idx = find_option(tok, opts, name, min, true, !exact);
    if (!idx) return 0;
    uint8_t &flag = opts->option_flags[idx - 1];
    flag = OPT_SEEN;
    for (int k = 0; k < max; k++) {
        double v;
        if (num_text_to_double_opt(tok_next(tok, OPT_SEP_NAME), &v, true)) return 0;
        out[k] = v;
        const char *sep = tok_next(tok, OPT_SEP_NAME);
        if (std::strcmp(sep, ")") == 0) {
            flag = OPT_USED | OPT_SEEN;
            return k + 1;
        }
        if (std::strcmp(sep, ",") != 0) return 0;
    }
    return 0;  // a comma after the last number allowed
}

namespace {

// The integer lookups: one number, integral and inside [low, high].
bool integer_arg(parse_ctx *tok, syntax_ctx *opts, const char *name, int min, double low, double high,
                 double *value)
{
    double v = 0;
    int n = opt_number_args(tok, opts, name, min, &v, 1, true);
    if (n == 1 && v == std::floor(v) && v >= low && v <= high) {
        *value = v;
        return true;
    }
    if (interp.opt_last_matched) opts->option_flags[interp.opt_last_matched - 1] = OPT_SEEN;
    return false;
}

}  // namespace

int opt_int_arg(parse_ctx *tok, syntax_ctx *opts, const char *name, int min, int dflt)
{
    double v;
    if (integer_arg(tok, opts, name, min, -2147483648.0, 2147483647.0, &v)) return static_cast<int>(v);
    return dflt;
}

bool opt_int_arg_given(parse_ctx *tok, syntax_ctx *opts, const char *name, int min, int *out)
{
    double v;
    if (!integer_arg(tok, opts, name, min, -2147483648.0, 2147483647.0, &v)) return false;
    *out = static_cast<int>(v);
    return true;
}

int64_t opt_long_arg(parse_ctx *tok, syntax_ctx *opts, const char *name, int min, int64_t dflt)
{
    // The callers' minimum is not used: one typed character suffices.
    double v;
    if (integer_arg(tok, opts, name, 1, static_cast<double>(-LONG_ARG_LIMIT), static_cast<double>(LONG_ARG_LIMIT),
                    &v))
        return static_cast<int64_t>(v);
    return dflt;
}

int opt_number_list_arg(parse_ctx *tok, syntax_ctx *opts, const char *name, int min, double out[], int max,
                        bool missing_ok)
{
    if (max <= 1) return opt_number_args(tok, opts, name, min, out, max, true);
    int idx = opt_find(tok, opts, name, min, true);
    if (!idx) return 0;
    int n = numlist_parse_tokens(tok, out, 1, max, missing_ok ? NUMLIST_MISSING_OK : 0, -HUGE_VAL, HUGE_VAL,
                                 ")");
    if (n < 0) {
        opts->option_flags[idx - 1] = OPT_SEEN;
        return 0;
    }
    return n;
}

void tok_rest_of_line(parse_ctx *tok, char dst[], uint64_t dst_size)
{
    // The argument ends at the ")" that closes the option's "("; nested
    // parentheses are counted, quoted texts are taken whole.
    const char *p = tok->position;
    uint64_t n = 0;
    int depth = 0;
    auto put = [&](char c) {
        if (n + 1 < dst_size) dst[n++] = c;
    };
    while (*p) {
        if (p[0] == '`' && p[1] == '"') {
            int q = 0;
            do {
                if (p[0] == '`' && p[1] == '"') {
                    q++;
                    put(*p++);
                    put(*p++);
                } else if (p[0] == '"' && p[1] == '\'') {
                    q--;
                    put(*p++);
                    put(*p++);
                } else {
                    put(*p++);
                }
            } while (q > 0 && *p);
            continue;
        }
        if (*p == '"') {
            put(*p++);
            while (*p && *p != '"') put(*p++);
            if (*p) put(*p++);
            continue;
        }
        if (*p == '(') depth++;
        if (*p == ')') {
            if (depth == 0) break;
            depth--;
        }
        put(*p++);
    }
    if (dst_size > 0) dst[n < dst_size ? n : dst_size - 1] = '\0';
    parse_ctx_point(tok, dst);
}

char *opt_string_arg(parse_ctx *tok, syntax_ctx *opts, const char *name, int min, char dst[], int dst_size,
                     int max_items)
{
    dst[0] = '\0';
    int idx = opt_find(tok, opts, name, min, true);
    if (!idx) return dst;
    uint8_t &flag = opts->option_flags[idx - 1];
    flag = OPT_SEEN;
    workbuf_scope hold(mac_capacity());
    if (!argument_into_workbuf(tok, hold)) return nullptr;

    size_t len = 0;
    int items = 0;
    const char *p = tok->position;
    for (;;) {
        const char *b = nullptr, *e = nullptr;
        const int got = text_arg_item(&p, &b, &e);
        tok->position = const_cast<char *>(p);
        if (got == 0) {
            flag = OPT_USED | OPT_SEEN;
            return dst;
        }
        if (got < 0) {
            dst[0] = '\0';
            return dst;
        }
        size_t n = static_cast<size_t>(e - b);
        size_t sep = items ? 1 : 0;
        if (++items > max_items || n + sep + len >= static_cast<size_t>(dst_size)) {
            dst[0] = '\0';
            return dst;
        }
        if (sep) dst[len++] = ' ';
        std::memcpy(dst + len, b, n);
        len += n;
        dst[len] = '\0';
    }
}

char *opt_string_arg_raw(parse_ctx *tok, syntax_ctx *opts, const char *name, int min, char dst[],
                         int dst_size)
{
    dst[0] = '\0';
    int idx = opt_find(tok, opts, name, min, true);
    if (!idx) return dst;
    uint8_t &flag = opts->option_flags[idx - 1];
    flag = OPT_SEEN;
    workbuf_scope hold(mac_capacity());
    const char *text = argument_into_workbuf(tok, hold);
    if (!text) return nullptr;
    size_t n = std::strlen(text);
    if (n < static_cast<size_t>(dst_size)) {
        std::memcpy(dst, text, n + 1);
        flag = OPT_USED | OPT_SEEN;
    }
    return dst;
}

int opt_varlist_arg(parse_ctx *tok, syntax_ctx *opts, const char *name, int min, std::vector<int32_t> *out,
                    int flags)
{
    int idx = opt_find(tok, opts, name, min, true);
    if (!idx) return 0;
    uint8_t &flag = opts->option_flags[idx - 1];
    int added = 0;
    for (;;) {
        const char *t = tok_next(tok, OPT_SEP_VARLIST);
        if (!*t || std::strcmp(t, ")") == 0) return added;
        if (name_is_syntax_word(t) || std::strcmp(t, "[") == 0) {
            print_error(t);
            print_error(" is invalid variable name\n");
            flag = OPT_SEEN;
            return 0;
        }
        if (storage_type_code(t) != 0 || std::strcmp(t, "_skip") == 0) {
            err_msg_arg(t, 25, 101);
            flag = OPT_SEEN;
            return 0;
        }
        if (t[0] && std::strchr(t + 1, '.')) {
            err_report(6104);
            flag = OPT_SEEN;
            return 0;
        }
        int count = 0;
        if (varlist_expand_word(tok, out, &count, flags) != 0) {
            flag = OPT_SEEN;
            return 0;
        }
        added += count;
    }
}

int opt_one_var(parse_ctx *tok, syntax_ctx *opts, const char *name, int min)
{
    std::vector<int32_t> vars;
    const int n = opt_varlist_arg(tok, opts, name, min, &vars, 0);
    if (n == 1) return vars[0];
    if (n > 1 && interp.opt_last_matched) opts->option_flags[interp.opt_last_matched - 1] = OPT_SEEN;
    return 0;
}

int opt_file_arg(parse_ctx *tok, syntax_ctx *opts, int min, char dst[], const char *name, bool allow_replace)
{
    int idx = opt_find(tok, opts, name, min, true);
    if (!idx) return 0;
    uint8_t &flag = opts->option_flags[idx - 1];
    flag = OPT_SEEN;
    if (tok_next_string(tok, dst) != 0) return 0;
    const char *t = tok_next(tok, TOK_SEP_COMMAND);
    if (std::strcmp(t, ")") == 0) {
        flag = OPT_USED | OPT_SEEN;
        return 1;
    }
    if (allow_replace && std::strcmp(t, ",") == 0 && std::strcmp(tok_next(tok, TOK_SEP_COMMAND), "replace") == 0 &&
        std::strcmp(tok_next(tok, TOK_SEP_COMMAND), ")") == 0) {
        flag = OPT_USED | OPT_SEEN;
        return 2;
    }
    return 0;
}

int opt_report_leftover(parse_ctx *tok, syntax_ctx *opts)
{
    for (int i = 0; i < opts->option_count; i++) {
        uint8_t f = opts->option_flags[i];
        if (f & OPT_USED) continue;
        std::string typed = read_option_name(tok, opts, i);
        bool paren = std::strcmp(tok_next(tok, OPT_SEP_NAME), "(") == 0;
        // The typed name may be a quoted text, which can hold braces.
        std::string msg = "option {bf:" + kmcl_escape(typed.c_str());
        if (paren) msg += "()";
        msg += "} ";
        msg += (f & OPT_SEEN) ? "incorrectly specified\n" : "not allowed\n";
        interp.output_level = LEVEL_ERROR;
        disp_set_style();
        disp_text_mode(msg.c_str(), 1);
        return 198;
    }
    return 0;
}

int int_range_check(const char *name, int value, int low, int high)
{
    if (value >= low && value <= high) return 0;
    char buf[64];
    print_error(name);
    print_error(" must be between ");
    std::snprintf(buf, sizeof buf, "%d", low);
    print_error(buf);
    print_error(" and ");
    std::snprintf(buf, sizeof buf, "%d", high);
    print_error(buf);
    print_error("\n");
    return 198;
}

int range_check_double(const char *name, double value, double low, double high)
{
    if (!(value < low || value > high)) return 0;  // a NaN passes
    std::string lo = dfmt_number("%5.3f", low, 0);
    std::string hi = dfmt_number("%5.3f", high, 0);
    print_error(name);
    print_error(" must be between ");
    print_error(lo.c_str());
    print_error(" and ");
    print_error(hi.c_str());
    print_error("\n");
    return 198;
}

int obs_range_check(const char *option, int64_t value, int64_t low, int64_t high)
{
    if (value >= low && value <= high) return 0;
    char lo[96], hi[96];
    int_text_signed_rjust(lo, 0, low);
    int_text_signed_rjust(hi, 0, high);
    std::string msg;
    if (option) msg += "option {bf:" + kmcl_escape(option) + "()}, ";
    msg += "observation number out of range\n";
    msg += "{p 4 4 2}\n";
    msg += "Observation number must be between\n";
    msg += lo;
    msg += "\n";
    msg += "and\n";
    msg += hi;
    msg += ".\n";
    if (std::strchr(lo, ',') || std::strchr(hi, ',')) {
        msg += "(Observation numbers are typed\n";
        msg += "without commas.)\n";
    }
    msg += "{p_end}\n";
    interp.output_level = LEVEL_ERROR;
    disp_set_style();
    disp_text_mode(msg.c_str(), 1);
    return 198;
}
