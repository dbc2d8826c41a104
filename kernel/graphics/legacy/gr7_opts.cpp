// Shared option parsers, label texts and by-groups of the version-7 plots.
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/graphics/legacy/gr7_opts.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_types.h"
#include "kernel/data/store/vlab.h"
#include "kernel/data/store/vlab_format.h"
#include "kernel/expr/vm/expr_eval.h"
#include "kernel/graphics/legacy/gr7_frame.h"
#include "kernel/graphics/legacy/gr7_page.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/parse/varlist_parse.h"
#include "kernel/interp/parse/tsop.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/text/numfmt.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// Turns the running command's options into pens, symbols, line styles, sizes and titles, and
// supplies the per-observation tests, texts and group bounds that the plots draw from. Input comes
// from the global parse and syntax contexts and the current dataset, so the functions are valid
// only while a command is being run. Most option parsers return 0 or an error code, while the
// by-variable lookup and the group split return a count or number and negate their codes. A
// malformed integer is only flagged on its option and the default kept, which leaves the reporting
// to the caller's later check for leftover options. The group split needs data already sorted by
// the by-variable.
parse_ctx *g7_tok() { return &interp.parse; }
syntax_ctx *g7_sc() { return &syntax_global; }

// Strips spaces only; tabs and other blanks stay.
std::string g7_trim(const std::string &s)
{
    const size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos) return "";
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// One number in the option's parentheses: -1 absent, 0 malformed (the
// option marked as incorrectly specified), 1 read; *idx its index.
int g7_one_number(const char *name, int min, double *v, int *idx)
{
    double x[1];
    parse_ctx *tok = g7_tok();
    syntax_ctx *sc = g7_sc();
    // Look for the option first so that an absent one is told apart.
    bool found = false;
    for (int k = 0; k < sc->option_count; ++k) {
        // Options already taken are passed over, so a repeated option can be found by a later
        // call.
        if (sc->option_flags[k] & OPT_USED) continue;
        const char *o = sc->options[k];
        size_t n = 0;
        while (o[n] && o[n] != '(' && o[n] != ' ') ++n;
        // Accepts any abbreviation of at least min letters: for "jitter" with min 1, j(5) and
        // jit(5) match, while jitters(5) is longer than the name and does not.
        if (static_cast<int>(n) >= min && n <= std::strlen(name) && std::strncmp(o, name, n) == 0) {
            found = true;
            *idx = k;
            break;
        }
    }
    if (!found) return -1;
    if (opt_number_args(tok, sc, name, min, x, 1, true) != 1) {
        sc->option_flags[*idx] = OPT_SEEN;
        return 0;
    }
    *v = x[0];
    return 1;
}

}  // namespace

bool gr7_if_holds(int64_t obs)
{
    syntax_ctx *sc = g7_sc();
    return !sc->has_if || expr_eval_obs(sc, sc->if_expr, obs) != 0.0;
}

bool gr7_weighted()
{
    syntax_ctx *sc = g7_sc();
    // Both the flag and a compiled expression are required, as the weight lookup evaluates the
    // expression unchecked.
    return sc->has_weight && sc->exp_expr;
}

// The result is the raw expression value, which may be missing, zero or negative; callers have to
// filter it, as the oneway plot does.
double gr7_weight_at(int64_t obs)
{
    syntax_ctx *sc = g7_sc();
    if (!gr7_weighted()) return 1.0;
    return expr_eval_obs(sc, sc->exp_expr, obs);
}

// True means skip this observation, and *out is then left untouched. var counts from 1.
bool gr7_value_at(double *out, int32_t var, int64_t obs, bool log)
{
    const dsa_store *s = dsa_sys.cur;
    double x = dsa_cell_number(s->typ[var - 1], dsa_cell_at(s, var, static_cast<uint64_t>(obs)));
    if (double_is_missing(x)) return true;
    if (log) {
        if (x <= 0) return true;
        x = std::log(x);
    }
    *out = x;
    return false;
}

int gr7_int_option(int32_t *out, const char *name, int min, int dflt, int low, int high)
{
    *out = dflt;
    double v = 0;
    int idx = 0;
    const int r = g7_one_number(name, min, &v, &idx);
    // idx is meaningful only from here on, once the option is known to exist.
    if (r < 0) return 0;
    // jitter(2.5) ends here: *out keeps the default and the return is 0, so a caller sees the
    // error only through the flag. The size limit keeps the cast below within 32 bits, and a NaN
    // fails the floor comparison.
    if (r == 0 || v != std::floor(v) || std::fabs(v) > 2147483647.0) {
        g7_sc()->option_flags[idx] = OPT_SEEN;
        return 0;
    }
    *out = static_cast<int32_t>(v);
    // *out is already overwritten here, so after a range error it holds the rejected value.
    return int_range_check(name, *out, low, high);
}

int gr7_pen_option(int min, int count, int32_t *pens)
{
    // 2, 3, ..., 9, 1, 2, ...
    for (int k = 0; k < count; ++k) pens[k] = (k + 1) % 9 + 1;
    char buf[200];
    opt_string_arg_raw(g7_tok(), g7_sc(), "pen", min, buf, sizeof buf);
    const size_t n = std::strlen(buf);
    // Each digit replaces one default: pen(43) for three variables turns 2, 3, 4 into 4, 3, 4.
    // Digits beyond count are ignored without being checked.
    for (size_t k = 0; k < n && static_cast<int>(k) < count; ++k) {
        if (buf[k] < '0' || buf[k] > '9') return err_report(198);
        pens[k] = buf[k] - '0';
    }
    return 0;
}

// The digits 1 to 4 are stored as 0 to 3, so shading(41) gives 3, 0. Entries without a digit keep
// what the caller put there, so codes must be filled beforehand.
int gr7_shading_option(int count, int32_t *codes)
{
    char buf[200];
    opt_string_arg_raw(g7_tok(), g7_sc(), "shading", 2, buf, sizeof buf);
    const size_t n = std::strlen(buf);
    for (size_t k = 0; k < n && static_cast<int>(k) < count; ++k) {
        if (buf[k] < '1' || buf[k] > '4') return err_report(198);
        codes[k] = buf[k] - '1';
    }
    return 0;
}

int gr7_size_option(int32_t *out, char letter, int min, int base)
{
    const std::string name = std::string(1, letter) + "size";
    int32_t pct = 100;
    // The option name is built from the letter, so 't' reads tsize; tsize(150) on a base of 200
    // gives 300.
    if (int rc = gr7_int_option(&pct, name.c_str(), min, 100, 5, 800)) return rc;
    *out = gr7_near(base, pct, 100);
    return 0;
}

int gr7_trim_option(int32_t *out) { return gr7_int_option(out, "trim", 2, 8, 1, 32); }

// Fills symbols from left to right, one entry per letter or bracketed name, with spaces ignored.
// Entries the text doesn't reach keep their former content unless all_invisible_first is set; on
// an error the entries already parsed stay changed.
int gr7_symbol_parse(const char *text, int count, bool all_invisible_first, gr7_symbol *symbols)
{
    if (all_invisible_first)
        for (int k = 0; k < count; ++k) symbols[k] = gr7_symbol{255, nullptr, 0};
    // The position in this string is the symbol code, so its order must agree with the codes the
    // drawing code expects: "OS" yields 1 and 2.
    static const char codes[] = ".OSTodpx";
    int next = 0;
    for (const char *p = text; *p;) {
        if (*p == ' ') {
            ++p;
            continue;
        }
        if (next >= count) return err_report(198);
        gr7_symbol &s = symbols[next++];
        if (*p == '[') {
            const char *close = std::strchr(p, ']');
            if (!close) return err_report(198);
            const std::string name = g7_trim(std::string(p + 1, close));
            s.is_text = 1;
            // Cleared first, because the entry may hold labels from an earlier use and the
            // variable may have none.
            s.labels = nullptr;
            if (name == "_n") {
                s.code = 0;
            } else {
                const int v = varname_lookup_wild(name.c_str());
                // The lookup reports failure as a negated code, and variable numbers start at 1,
                // which leaves 0 free for _n.
                if (v < 0) return -v;
                s.code = v;
                const char *lbl = dsa_sys.mirror.lbl + static_cast<size_t>(v - 1) * DSA_LBL_SLOT;
                if (*lbl) s.labels = vlab_find(lbl);
            }
            p = close + 1;
            continue;
        }
        if (*p == 'i') {
            s = gr7_symbol{255, nullptr, 0};
        } else {
            const char *c = std::strchr(codes, *p);
            if (!c) return err_report(198);
            s = gr7_symbol{static_cast<int32_t>(c - codes), nullptr, 0};
        }
        ++p;
    }
    return 0;
}

int gr7_symbol_option(int count, gr7_symbol *symbols)
{
    for (int k = 0; k < count; ++k) {
        symbols[k].is_text = 0;
        symbols[k].labels = nullptr;
        // Only entries from the fourth on get the dot; the first three keep the codes the caller
        // set as defaults.
        if (k >= 3) symbols[k].code = 0;
    }
    char buf[200];
    opt_string_arg_raw(g7_tok(), g7_sc(), "symbol", 1, buf, sizeof buf);
    return gr7_symbol_parse(buf, count, false, symbols);
}

// Resets every entry, then reads style letters from left to right, each with an optional pattern
// in brackets or parentheses. *needs_sort tells the caller that m or s was used.
int gr7_connect_parse(const char *text, int count, int pair_limit, gr7_connect *connects, bool *needs_sort)
{
    for (int k = 0; k < count; ++k) connects[k] = gr7_connect{};
    *needs_sort = false;
    const char *p = text;
    int k = 0;
    while (*p == ' ') ++p;
    while (*p) {
        if (*p == ' ') {
            ++p;
            continue;
        }
        if (k >= count) return err_report(198);
        gr7_connect &c = connects[k];
        const char ch = *p++;
        bool pair = false;
        switch (ch) {
        case '.': c.style = GR7_CN_NONE; break;
        case 'l': c.style = GR7_CN_L; break;
        case 'J': c.style = GR7_CN_J; break;
        case 'L': c.style = GR7_CN_BIGL; break;
        case 'm': c.style = GR7_CN_M; *needs_sort = true; break;
        case 's': c.style = GR7_CN_S; *needs_sort = true; break;
        case '|':
        case 'I':
            // The sign has to be doubled and fills two neighbouring entries, both of which must
            // lie below count and pair_limit. With count 3, "||l" makes entries 0 and 1 bars and
            // entry 2 a line; with pair_limit 2, "l||" fails because its second half would be
            // entry 2.
            if (*p != ch || k + 1 >= pair_limit || k + 1 >= count)
                return err_report(198);
            ++p;
            c.style = ch == '|' ? GR7_CN_BARS : GR7_CN_CAPS;
            pair = true;
            break;
        default: return err_report(198);
        }
        // The unconnected style takes no pattern, so a bracket after '.' is read as a style letter
        // and rejected.
        if (c.style != GR7_CN_NONE && (*p == '[' || *p == '(')) {
            const char close = *p == '[' ? ']' : ')';
            ++p;
            std::string pat;
            while (*p && *p != close) {
                // Seven characters at most, since pattern has eight bytes including the
                // terminator.
                if (!std::strchr("l_-.#", *p) || pat.size() >= 7) return err_report(198);
                pat += *p++;
            }
            if (*p != close) return err_report(198);
            ++p;
            std::strncpy(c.pattern, pat.c_str(), sizeof c.pattern - 1);
            c.pattern[sizeof c.pattern - 1] = '\0';
        }
        ++k;
        if (pair) {
            // The partner copies style and pattern, so both halves of the pair look alike to code
            // that reads either entry.
            connects[k].style = c.style;
            std::memcpy(connects[k].pattern, c.pattern, sizeof c.pattern);
            ++k;
        }
    }
    return 0;
}

int gr7_connect_option(int count, int pair_limit, gr7_connect *connects, bool *needs_sort)
{
    char buf[200];
    opt_string_arg_raw(g7_tok(), g7_sc(), "connect", 1, buf, sizeof buf);
    return gr7_connect_parse(buf, count, pair_limit, connects, needs_sort);
}

void gr7_title_options(gr7_titles *t)
{
    static const char *names[8] = {"t1title", "t2title", "l1title", "l2title",
                                   "b1title", "b2title", "r1title", "r2title"};
    char buf[400];
    for (int k = 0; k < 8; ++k) {
        const char *r = opt_string_arg(g7_tok(), g7_sc(), names[k], 2, buf, sizeof buf, 1000);
        t->slot[k] = gr7_cut_utf8(r ? r : "", GR7_TITLE_BYTES);
    }
    // title() shares slot 4 with b1title and is read after it, so a non-empty title() wins and an
    // empty one leaves b1title standing.
    const char *r = opt_string_arg(g7_tok(), g7_sc(), "title", 2, buf, sizeof buf, 1000);
    if (r && *r) t->slot[4] = gr7_cut_utf8(r, GR7_TITLE_BYTES);
}

int gr7_by_option()
{
    char buf[130];
    opt_string_arg(g7_tok(), g7_sc(), "by", 2, buf, sizeof buf, 1);
    // An empty by() counts as no by().
    if (!buf[0]) return 0;
    const int v = varname_lookup_wild(buf);
    return v;   // negative: the negated code
}

int gr7_grouped_plot_options(int min_vars, int max_vars, int32_t *nvars, int32_t *byvar, uint8_t *accumulate,
                             uint8_t *totals)
{
    *nvars = g7_sc()->var_count;
    if (*nvars > max_vars) return err_report(103);
    if (*nvars < min_vars) return err_report(102);
    const int by = gr7_by_option();
    if (by < 0) return -by;
    *byvar = by;
    // Without by(), *accumulate and *totals are not written, so the caller has to initialise them.
    if (by) {
        *accumulate = opt_switch(g7_tok(), g7_sc(), "accumulate", 2, 0) == 1;
        *totals = opt_switch(g7_tok(), g7_sc(), "totals", 1, 0) == 1;
    }
    return 0;
}

int gr7_plot_groups(int32_t byvar, bool totals, int cap, gr7_groups *g)
{
    const syntax_ctx *sc = g7_sc();
    // One slot more than cap, so that a total group fits behind a full set of by-groups.
    g->starts.assign(size_t(cap) + 1, 0);
    g->ends.assign(size_t(cap) + 1, 0);
    g->last = sc->last;
    g->total = false;
    g->n = gr7_by_groups(byvar, sc->first, &g->last, g->starts.data(), g->ends.data(), cap);
    if (g->n < 0) return -g->n;
    // Returns success, so the caller must test g->n before it reads any group.
    if (g->n == 0) {
        disp_text_at(1, "no observations\n");
        return 0;
    }
    // With a single group the total would merely repeat it, so none is requested.
    return gr7_add_total_group(totals && g->n > 1, sc->first, g->last, cap, &g->starts, &g->ends, &g->n, &g->total);
}

// Falls back to the variable's name when it has no label; the cut applies to either.
std::string gr7_var_title(int32_t var, size_t length)
{
    char buf[VARLAB_BUF_SIZE];
    std::string t = var_label_get(var, buf);
    if (t.empty()) t = dsa_sys.mirror.nam + static_cast<size_t>(var - 1) * DSA_NAME_SLOT;
    return gr7_cut_utf8(t, length);
}

std::string gr7_axis_title(int entry, size_t length)
{
    syntax_ctx *sc = g7_sc();
    const syntax_var_ref &r = sc->var_refs[entry];
    if (!r.op) return gr7_var_title(sc->varlist[entry], length);
    std::string op = ts_op_text(r.op, false);
    // The trailing dot is dropped because the joins below put in their own.
    if (!op.empty() && op.back() == '.') op.pop_back();
    const std::string name = dsa_sys.mirror.nam + static_cast<size_t>(r.var - 1) * DSA_NAME_SLOT;
    if (op.size() + 1 + name.size() < length) return op + "." + name;
    // Signed arithmetic, so a long name makes n negative instead of wrapping. With length 10,
    // "L2D3" and "income", n is 2 and the text becomes "L..income", one below length; a name that
    // leaves no room yields an empty title.
    const int64_t n = static_cast<int64_t>(length) - static_cast<int64_t>(name.size()) - 2;
    if (n < 1) return "";
    return op.substr(0, static_cast<size_t>(n - 1)) + ".." + name;
}

// A string value is returned alone, whatever bare says; a numeric one gets the variable's name in
// front, as in g==3, unless bare is set. Value labels replace the number where the variable has
// them.
std::string gr7_group_label(int32_t var, int64_t obs, bool bare)
{
    const dsa_store *s = dsa_sys.cur;
    const storage_type t = s->typ[var - 1];
    if (!storage_type_is_numeric(t)) {
        int64_t len = 0;
        bool binary = false;
        const char *b = dsa_str_cell_bytes(s, var, static_cast<uint64_t>(obs), &len, &binary);
        return gr7_cut_utf8(g7_trim(std::string(b, static_cast<size_t>(len))), 32);
    }
    const double x = dsa_cell_number(t, dsa_cell_at(s, var, static_cast<uint64_t>(obs)));
    const char *fmt = dsa_sys.mirror.fmt + static_cast<size_t>(var - 1) * DSA_FMT_SLOT;
    const char *lbl = dsa_sys.mirror.lbl + static_cast<size_t>(var - 1) * DSA_LBL_SLOT;
    char out[DISPLAY_BUFFER_SIZE];
    dfmt_value_labeled_to(out, fmt, x, *lbl ? vlab_find(lbl) : nullptr);
    const std::string value = gr7_cut_utf8(g7_trim(out), 32);
    if (bare) return value;
    return std::string(dsa_sys.mirror.nam + static_cast<size_t>(var - 1) * DSA_NAME_SLOT) + "==" + value;
}

namespace {

// One by-value, detached from the dataset so that it can be compared with later observations.
// Which of text and num counts depends on is_str.
struct g7_key {
    bool missing = true;
    bool is_str = false;
    std::string text;
    double num = 0;
};

g7_key g7_by_value(int32_t var, int64_t obs)
{
    const dsa_store *s = dsa_sys.cur;
    const storage_type t = s->typ[var - 1];
    g7_key k;
    if (!storage_type_is_numeric(t)) {
        int64_t len = 0;
        bool binary = false;
        const char *b = dsa_str_cell_bytes(s, var, static_cast<uint64_t>(obs), &len, &binary);
        k.is_str = true;
        k.text.assign(b, static_cast<size_t>(len));
        // An empty string is the missing value of a string variable.
        k.missing = k.text.empty();
        return k;
    }
    k.num = dsa_cell_number(t, dsa_cell_at(s, var, static_cast<uint64_t>(obs)));
    k.missing = double_is_missing(k.num);
    return k;
}

// Looks at a's type alone, so both keys must come from the same variable. Strings compare byte by
// byte, which puts capitals before small letters.
int g7_compare(const g7_key &a, const g7_key &b)
{
    if (a.is_str) {
        const int c = a.text.compare(b.text);
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    return a.num < b.num ? -1 : a.num > b.num ? 1 : 0;
}

}  // namespace

// A single pass that opens a group wherever the value rises. For the values 1 1 2 . . in
// observations 1 to 5 it returns 2, with starts 1, 3 and ends 2, 3, and moves *last to 3.
// Observations failing the if condition are passed over but remain inside the bounds, so users of
// a group must test the condition again.
int gr7_by_groups(int32_t var, int64_t first, int64_t *last, int64_t *starts, int64_t *ends, int capacity)
{
    if (var == 0) {
        starts[0] = first;
        ends[0] = *last;
        return 1;
    }
    int64_t i = first;
    g7_key cur;
    // Finds the first observation with a value; missing ones before it belong to no group.
    for (; i <= *last; ++i) {
        if (!gr7_if_holds(i)) continue;
        cur = g7_by_value(var, i);
        if (!cur.missing) break;
    }
    if (i > *last) return 0;
    int n = 1;
    starts[0] = i;
    int64_t prev = i;
    for (int64_t j = i + 1; j <= *last; ++j) {
        if (interp_poll_break(winpoll.pollrate[0])) return -interp.break_flag;
        if (!gr7_if_holds(j)) continue;
        const g7_key k = g7_by_value(var, j);
        // A numeric missing value may only open a tail without further values; a value after it
        // means the data are not in order, code 5. An empty string needs no such scan, as it
        // compares below the current text and fails the order test.
        if (k.missing && !k.is_str) {
            for (int64_t m = j + 1; m <= *last; ++m)
                if (gr7_if_holds(m) && !g7_by_value(var, m).missing) {
                    err_report(5);
                    return -5;
                }
            ends[n - 1] = j - 1;
            *last = j - 1;
            return n;
        }
        const int c = g7_compare(k, cur);
        if (c < 0) {
            err_report(5);
            return -5;
        }
        if (c > 0) {
            // Tested before the write, since starts and ends are only guaranteed to hold capacity
            // groups.
            if (n >= capacity) {
                err_report(134);
                return -134;
            }
            // The group runs up to the observation before the new value, including any the if
            // condition excludes in between.
            ends[n - 1] = j - 1;
            starts[n++] = j;
            cur = k;
        }
        prev = j;
    }
    (void)prev;
    ends[n - 1] = *last;
    return n;
}
