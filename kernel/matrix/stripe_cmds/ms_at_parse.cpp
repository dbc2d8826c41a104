// _ms_at_parse: the at() specification of the margins programs, such as
// at(x=(10(5)30) (median) z 2.g=0.5 3.g=0.5), resolved against the column
// stripe of the coefficients. r(at) has one row per combination of fixed
// values and one column per covariate column (one per continuous covariate,
// one per level of each factor); r(statlist) gives each column's statistic
// or "value(s)"; r(atvars) lists the covariates the text named.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/stored_results.h"
#include "kernel/expr/vm/expr_subscripts.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/matrix/commands.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/interp/parse/numlist.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/matrix/stripe/ms_build.h"
#include "kernel/matrix/stripe/ms_find.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/matrix/stripe/ms_parse.h"
#include "kernel/matrix/stripe/ms_elements.h"
#include "kernel/matrix/stripe_cmds/ms_cmd_common.h"
#include "kernel/matrix/stripe_cmds/ms_margins.h"

namespace {

// Plays two parts: its negative and positive values bound the numbers that a parenthesized list
// may hold, and it fills the cells of r(at) whose covariate has no fixed value.
constexpr double MISS = 8.98846567431158e307;
// Size of the scratch buffer for one parenthesized list and the most numbers the list parser may
// return; a list that fits is then held to the matsize setting as well.
constexpr int AT_VALUES_MAX = 11000;

// The order matters: at_stat_name tests the span from AT_MEAN to AT_PCTILE to decide whether an
// "o" prefix applies, so a new statistic must not be slipped into that span unless it takes the
// prefix. AT_ASOBSERVED0 is the state of a term that got no statistic, and it prints the same word
// as AT_ASOBSERVED.
enum at_stat : int32_t {
    AT_ASOBSERVED0 = 0,
    AT_ASOBSERVED = 1,
    AT_ASBALANCED = 2,
    AT_BASE = 3,
    AT_MEAN = 4,
    AT_MEDIAN = 5,
    AT_MIN = 6,
    AT_MAX = 7,
    AT_PCTILE = 8,
    AT_ZERO = 9,
    AT_GENERATE = 10,
};

// A default-built spec means (mean). Both the running statistic of the parser and the reset in
// cmd_ms_at_parse rely on that default. pnum is nonzero only with AT_PCTILE.
struct at_stat_spec {
    int32_t stat = AT_MEAN;
    bool oflag = false;
    int32_t pnum = 0;
};

// One term of the covariate stripe.
struct at_rec {
    int32_t kind = 0;
    bool allfree = false;
    // Unlike a default-built at_stat_spec, a new record starts as observed; this survives only
    // when the asobserved option is given.
    at_stat_spec st{AT_ASOBSERVED0, false, 0};
    std::vector<double> values;               // whole-term values
    // Index of the fixed value used in the current row of r(at); at_values_build steps it like one
    // wheel of an odometer.
    int64_t cursor = 0;
    // Columns this term takes in r(at): 1 for a continuous covariate, the number of levels for a
    // factor, and 0 for terms left out, such as _cons or an all-free term.
    int32_t ncols = 0;
    // Indexed as level[j][k], the weight of level j in the k-th setting. Lists of different levels
    // are paired by position k, and at_values_build pads them to one length.
    std::vector<std::vector<double>> level;   // factor terms: values per level
    std::string gen;
};

// Keeps the first occurrence of each value and the order of the rest, so 3 1 3 2 becomes 3 1 2.
// The order is visible to the user, since it becomes the row order of r(at).
void remove_repeats(std::vector<double> *v)
{
    std::vector<double> out;
    out.reserve(v->size());
    for (double x : *v) {
        bool seen = false;
        for (double y : out)
            if (y == x) {
                seen = true;
                break;
            }
        if (!seen) out.push_back(x);
    }
    v->swap(out);
}

// Accepts an abbreviation of full that has at least min characters: with "asbalanced" and 5,
// "asbal" matches while "asba" does not.
bool is_prefix_of(const std::string &word, const char *full, size_t min)
{
    return word.size() >= min && word.size() <= std::strlen(full) && std::strncmp(full, word.c_str(), word.size()) == 0;
}

int invalid_at(const std::string &rest)
{
    err_print("invalid at() specification;\n");
    err_print(rest + "\n");
    return 198;
}

// The text from an opening parenthesis at p through its matching close:
// an unbalanced end is the unmatched-parenthesis report, a text that would
// reach the command buffer 1004.
int balanced_text(const char *p, std::string *out, const char **after)
{
    int depth = 0;
    const char *q = p;
    const uint64_t cap = mac_line_capacity();
    for (; *q; ++q) {
        if (*q == '(') ++depth;
        else if (*q == ')' && --depth == 0) break;
        // Tested at each character, so an overlong text stops the scan at once; the 2 leaves room
        // for the current character and a terminator.
        if (static_cast<uint64_t>(q - p) + 2 >= cap) return err_report(1004);
    }
    if (!*q) return at_spec_error(depth);
    // The copy keeps both parentheses; read_values strips them from a number list, while
    // generate() stores them as part of its text.
    out->assign(p, q + 1);
    *after = q + 1;
    return 0;
}

}  // namespace

// Turns the word between the parentheses into a statistic. A leading "o" is stripped and
// remembered first, so "omean" gives AT_MEAN with oflag set and "p25" gives AT_PCTILE with pnum
// 25. On failure *stat keeps its old value, but *oflag and *pnum have already been overwritten.
int at_stat_parse(const std::string &word, int32_t *stat, bool *oflag, int32_t *pnum)
{
    std::string w = word;
    *oflag = false;
    *pnum = 0;
    if (!w.empty() && w[0] == 'o') {
        *oflag = true;
        w.erase(0, 1);
    }
    if (!w.empty() && w[0] == 'm') {
        // The comma expression stores the statistic and then returns 0, the success code.
        if (is_prefix_of(w, "means", 4)) return *stat = AT_MEAN, 0;
        if (is_prefix_of(w, "medians", 6)) return *stat = AT_MEDIAN, 0;
        if (is_prefix_of(w, "mins", 3)) return *stat = AT_MIN, 0;
        if (is_prefix_of(w, "maxs", 3)) return *stat = AT_MAX, 0;
    } else if (!w.empty() && w[0] == 'p') {
        const std::string rest = w.substr(1);
        double x = 0;
        // A percentile must be a whole number from 1 to 99, so p0, p100 and p2.5 all drop through
        // to the error below.
        if (!rest.empty() && !expr_read_number(rest.c_str(), rest.c_str() + rest.size(), &x) && x == std::floor(x) &&
            x >= 1 && x <= 99) {
            *stat = AT_PCTILE;
            *pnum = static_cast<int32_t>(x);
            return 0;
        }
    } else if (!*oflag) {
        if (is_prefix_of(w, "asbalanced", 5)) return *stat = AT_ASBALANCED, 0;
        if (is_prefix_of(w, "asobserved", 5)) return *stat = AT_ASOBSERVED, 0;
        if (w == "base") return *stat = AT_BASE, 0;
        if (w == "zero") return *stat = AT_ZERO, 0;
    }
    err_print("(" + word + ") invalid statistic\n");
    return 198;
}

// A continuous covariate has no levels to balance over and no base level, so those two statistics
// are refused; the others pass.
int at_stat_check_cont(int32_t stat)
{
    if (stat != AT_ASBALANCED && stat != AT_BASE) return 0;
    err_print(std::string(stat == AT_ASBALANCED ? "asbalanced" : "base") +
              " statistic not allowed with continuous variables\n");
    return 198;
}

// Statistics that pick a point on a number line mean nothing for level indicators and are refused.
// Mean, asobserved, asbalanced and base fall to the default case and pass.
int at_stat_check_factor(int32_t stat, int32_t pnum)
{
    std::string word;
    switch (stat) {
    case AT_MEDIAN: word = "median"; break;
    case AT_MIN: word = "min"; break;
    case AT_MAX: word = "max"; break;
    case AT_PCTILE: {
        char b[32];
        std::snprintf(b, sizeof b, "p%1.0f", static_cast<double>(pnum));
        word = b;
        break;
    }
    case AT_ZERO: word = "zero"; break;
    default: return 0;
    }
    err_print(word + " statistic not allowed with factor variables\n");
    return 198;
}

namespace {

struct at_state {
    const ms_stripe *ms = nullptr;
    std::vector<at_rec> recs;
    std::string atvars;
    // Capacity limit for the text of both atvars and statlist; an append that would reach it
    // returns 1000 rather than cutting the list short.
    uint64_t cap = 0;
    bool force = false;
};

// The cast holds only for a term of type MS_TT_factor, so callers must have settled the kind of
// term t first.
const ms_fterm *fterm_of(const at_state &s, int t) { return static_cast<const ms_fterm *>(s.ms->heap[t].h_term->rec); }

void give_stat(at_rec &r, const at_stat_spec &cur) { r.st = cur; }

// Gives the running statistic to whole groups of terms for _all, _continuous and _factors. Only st
// changes; fixed values already read stay in the record and still decide its column names and
// rows.
int give_all(at_state &s, const at_stat_spec &cur, bool vars, bool factors)
{
    if (vars) {
        if (int rc = at_stat_check_cont(cur.stat)) return rc;
        for (at_rec &r : s.recs)
            if (r.kind == MS_TT_simple) give_stat(r, cur);
    }
    // The check is skipped when the stripe has no factor terms, so "(median) _all" works in a
    // purely continuous model but fails once a factor is present.
    if (factors && s.ms->nfterms > 0) {
        if (int rc = at_stat_check_factor(cur.stat, cur.pnum)) return rc;
        for (at_rec &r : s.recs)
            if (r.kind == MS_TT_factor) give_stat(r, cur);
    }
    return 0;
}

// Appends one name with its operator, if any. Repeats are not merged, so "2.g=0.5 3.g=0.5" lists g
// twice.
int atvars_add(at_state &s, const std::string &op, const std::string &name)
{
    std::string w = s.atvars.empty() ? "" : " ";
    if (!op.empty()) w += op + ".";
    w += name;
    if (s.atvars.size() + w.size() + 1 >= s.cap) return 1000;
    s.atvars += w;
    return 0;
}

// Adds to the values already held instead of replacing them, so "x=1 x=(1 2)" leaves 1 2. An empty
// list returns 1000 and changes nothing.
int at_rec_add_values(at_rec &r, int level, const std::vector<double> &v)
{
    if (v.empty()) return 1000;
    if (r.kind == MS_TT_simple) {
        r.values.insert(r.values.end(), v.begin(), v.end());
        remove_repeats(&r.values);
        // Fixed values and generate() exclude each other on a continuous term; each clears the
        // other, so the one typed last holds.
        r.gen.clear();
    } else if (level >= 0) {
        // Repeats must stay here because levels are paired by position: with 2.g=(0.5 0.5 0.2) and
        // 3.g=(0.5 0.5 0.8), dropping the second 0.5 from one list alone would shift its later
        // weights against the other.
        auto &lv = r.level[static_cast<size_t>(level)];
        lv.insert(lv.end(), v.begin(), v.end());
        return interp.break_flag ? 1 : 0;
    } else {
        r.values.insert(r.values.end(), v.begin(), v.end());
        remove_repeats(&r.values);
    }
    return interp.break_flag ? 1 : 0;
}

int at_rec_set_generate(at_rec &r, const std::string &text)
{
    if (r.kind == MS_TT_factor) {
        err_print("invalid at() specification;\n");
        err_print("suboption generate() not allowed with factor variables\n");
        return 198;
    }
    r.values.clear();
    r.gen = text;
    r.st.stat = AT_GENERATE;
    return 0;
}

// The values after "=": generate(...), a number list in parentheses or
// one number.
int read_values(at_state &s, parse_ctx *pc, at_rec &r, int level)
{
    const std::string tok = tok_next(pc, " ,=()");
    if (is_prefix_of(tok, "generate", 3)) {
        // The parenthesis has to be the very next character after the word; a blank in between is
        // refused.
        if (*pc->position != '(') return invalid_at("suboption generate() incorrectly specified");
        std::string text;
        const char *after = nullptr;
        if (int rc = balanced_text(pc->position, &text, &after)) return rc;
        pc->position = const_cast<char *>(after);
        pc->token_start = nullptr;
        return at_rec_set_generate(r, text);
    }
    std::vector<double> v;
    if (tok == "(") {
        std::string text;
        const char *after = nullptr;
        // The tokenizer has already consumed the opening parenthesis, so the scan steps back one
        // character to begin on it.
        if (int rc = balanced_text(pc->position - 1, &text, &after)) return rc;
        pc->position = const_cast<char *>(after);
        pc->token_start = nullptr;
        const std::string inner = text.substr(1, text.size() - 2);
        v.assign(AT_VALUES_MAX, 0.0);
        parse_ctx local{};
        const int n = numlist_parse_text(&local, inner.c_str(), v.data(), 1, AT_VALUES_MAX, NUMLIST_MISSING_OK, -MISS,
                                         MISS, "");
        if (n < 0) {
            // Only codes 122 and 123 are passed on as they are; every other parser failure is
            // reported as 121.
            const int code = -n == 122 ? 122 : -n == 123 ? 123 : 121;
            numlist_error(code, false);
            return code;
        }
        if (n > ksettings.matsize) {
            numlist_error(123, false);
            return 123;
        }
        v.resize(static_cast<size_t>(n));
    } else {
        // A lone "." or ".a" to ".z" is refused here, while a parenthesized list is parsed with
        // NUMLIST_MISSING_OK.
        if (tok.size() >= 1 && tok[0] == '.' && (tok.size() == 1 || (tok.size() == 2 && tok[1] >= 'a' && tok[1] <= 'z'))) {
            err_print("missing value found where number expected\n");
            return 7;
        }
        double x = 0;
        if (tok.empty() || expr_read_number(tok.c_str(), tok.c_str() + tok.size(), &x)) {
            err_print("'" + tok + "' found where number expected\n");
            return 7;
        }
        v.push_back(x);
    }
    return at_rec_add_values(r, level, v);
}

// One typed element: its covariate term and level (-1 the whole term).
int resolve_element(at_state &s, parse_ctx *pc, const std::string &tok, ms_eldesc *desc, int *term, int *level)
{
    parse_ctx local{};
    if (int rc = ms_desc_parse(&local, desc, tok.c_str(), ms_user_grammar(), 0, 2, 1)) return rc;
    (void)pc;
    *level = -1;
    if (const char *words = ms_refused_kind_words(desc)) return invalid_at(std::string(words) + " not allowed");
    if (desc->type == MS_TT_simple) {
        const ms_part &p = desc->vars[0];
        bool factor = false;
        switch (ms_covariate_find(s.ms, p.op, p.name, term, &factor)) {
        case COV_FOUND: break;
        case COV_NOT_FOUND:
            err_print(std::string("variable '") + p.name + "' not found in list of covariates\n");
            return 322;
        default: return err_name_msg(4, p.name);
        }
        // Records the name held in the stripe rather than the text as typed.
        if (int rc = atvars_add(s, p.op, ms_term_name(s.ms->heap[*term].h_term))) return rc;
    } else if (desc->type == MS_TT_factor) {
        const ms_part &p = desc->facs[0];
        *term = ms_find_fvterm(s.ms, p.op, p.name, interp.varabbrev ? 1 : 0);
        if (*term < 0) {
            err_print("factor '" + tok + "' not found in list of covariates\n");
            return 322;
        }
        *level = fvlevels_find(fterm_of(s, *term), p.level, p.versus);
        if (*level < 0) {
            err_print("level " + std::to_string(p.level) + " of factor variable '" + p.name +
                      "' not found in list of covariates\n");
            return 322;
        }
        if (int rc = atvars_add(s, p.op, p.name)) return rc;
    } else {
        return err_report(198);
    }
    // All-free records never had their level lists sized, so this test also keeps
    // at_rec_add_values from indexing an empty vector.
    if (s.recs[static_cast<size_t>(*term)].allfree) return invalid_at("free parameters not allowed");
    return 0;
}

// Reads the text left to right. A statistic in parentheses becomes the running one and holds for
// every following name until the next, so in "(median) z (mean) x" z gets the median and x the
// mean. A name followed by "=" takes values instead and ignores the running statistic.
int at_spec_parse(at_state &s, const std::string &text)
{
    // One empty list per level has to exist before the loop, because "2.g=0.5" writes straight
    // into level[j].
    for (at_rec &r : s.recs)
        if (r.kind == MS_TT_factor && !r.allfree) r.level.assign(static_cast<size_t>(r.ncols), {});
    ms_desc_scope desc_scope;
    ms_eldesc *desc = desc_scope.p;
    if (!desc) return 950;
    std::vector<char> buf(text.begin(), text.end());
    buf.push_back('\0');
    parse_ctx pc{};
    parse_ctx_point(&pc, buf.data());
    at_stat_spec cur;
    const char *seps = " ,=()";
    for (;;) {
        std::string tok = tok_next(&pc, seps);
        if (tok.empty()) return 0;
        if (tok == ",") continue;
        if (tok == "(") {
            const std::string word = tok_next(&pc, seps);
            if (int rc = at_stat_parse(word, &cur.stat, &cur.oflag, &cur.pnum)) return rc;
            if (std::string(tok_next(&pc, seps)) != ")") return at_spec_error(1);
            continue;
        }
        if (tok == ")") return at_spec_error(-1);
        if (tok == "_all" || tok == "*") {
            if (int rc = give_all(s, cur, true, true)) return rc;
            continue;
        }
        if (is_prefix_of(tok, "_continuous", 2)) {
            if (int rc = give_all(s, cur, true, false)) return rc;
            continue;
        }
        if (is_prefix_of(tok, "_factors", 2)) {
            if (int rc = give_all(s, cur, false, true)) return rc;
            continue;
        }
        // "_cons" does not match the _continuous test above, as it departs from that word at the
        // "s", whereas "_con" would match it.
        if (tok == "_cons") return invalid_at("_cons not allowed");
        int term = -1, level = -1;
        if (int rc = resolve_element(s, &pc, tok, desc, &term, &level)) return rc;
        at_rec &r = s.recs[static_cast<size_t>(term)];
        const std::string next = tok_next(&pc, seps);
        if (next == "=") {
            if (int rc = read_values(s, &pc, r, level)) return rc;
            continue;
        }
        if (int rc = r.kind == MS_TT_simple ? at_stat_check_cont(cur.stat) : at_stat_check_factor(cur.stat, cur.pnum))
            return rc;
        give_stat(r, cur);
        // The lookahead token belongs to the next item, so it goes back to the tokenizer; at the
        // end of the text there is nothing to return.
        if (!next.empty()) tok_push_back(&pc);
    }
}

// Appends the statlist word for one column. Fixed values win over generate(), which wins over the
// statistic. The singular "value" appears only for a single whole-term value; weights typed level
// by level print "values".
int at_stat_name(std::string *buf, uint64_t cap, const at_rec &r)
{
    std::string w;
    const bool has_values =
        r.kind == MS_TT_factor ? (!r.values.empty() || (!r.level.empty() && !r.level[0].empty())) : !r.values.empty();
    if (r.kind != MS_TT_simple && r.kind != MS_TT_factor) return 198;
    if (has_values) {
        w = r.values.size() == 1 ? "value" : "values";
    } else if (r.kind == MS_TT_simple && !r.gen.empty()) {
        w = r.gen;
    } else {
        const bool o = r.st.oflag && r.st.stat >= AT_MEAN && r.st.stat <= AT_PCTILE;
        if (o) w = "o";
        switch (r.st.stat) {
        case AT_ASOBSERVED0:
        case AT_ASOBSERVED: w += "asobserved"; break;
        case AT_ASBALANCED: w += "asbalanced"; break;
        case AT_BASE: w += "base"; break;
        case AT_MEAN: w += "mean"; break;
        case AT_MEDIAN: w += "median"; break;
        case AT_MIN: w += "min"; break;
        case AT_MAX: w += "max"; break;
        case AT_PCTILE: w += "p" + std::to_string(r.st.pnum); break;
        case AT_ZERO: w += "zero"; break;
        default: w += r.gen; break;
        }
    }
    if (!buf->empty()) w.insert(0, " ");
    if (buf->size() + w.size() + 1 >= cap) return 1000;
    *buf += w;
    return 0;
}

// Turns the base statistic into a fixed value by adding the base level's number to the whole-term
// list. If the user gave any values or weights for the factor, those stand and nothing is added.
int at_rec_add_base(at_state &s, int t, at_rec &r)
{
    if (!r.values.empty()) return 0;
    for (const auto &lv : r.level)
        if (!lv.empty()) return 0;
    const ms_fterm *ft = fterm_of(s, t);
    for (int j = 0; j < ft->nlevels; ++j)
        if (ft->base >= 0 && ft->level[j] == ft->base) {
            r.values.push_back(ft->level[j]);
            return 0;
        }
    std::string name = ft->op && ft->op[0] ? std::string(ft->op) + "." : "";
    name += ft->name;
    err_print(name + " has no base level\n");
    return 322;
}

// The level a whole-term value stands for, -1 for none.
int level_of_value(const ms_fterm *ft, double v)
{
    if (v != std::floor(v)) return -1;
    for (int j = 0; j < ft->nlevels; ++j) {
        if (ft->level[j] != v) continue;
        if (interp.version >= 1401 && ft->versus && ft->versus[j] >= 0) continue;
        return j;
    }
    return -1;
}

// Builds the r() results in two passes. The first over the terms names the columns, brings all
// factor values into level[j][k] form and multiplies up the row count; the second fills the
// matrix. Base levels are added before both, as they count as values. m must equal the summed
// ncols, which is also the number of stripe elements.
int at_values_build(at_state &s, int m)
{
    ret_clear();
    const ms_stripe *ms = s.ms;
    for (int t = 0; t < ms->nterms; ++t) {
        at_rec &r = s.recs[static_cast<size_t>(t)];
        if (r.kind == MS_TT_factor && !r.allfree && r.st.stat == AT_BASE)
            if (int rc = at_rec_add_base(s, t, r)) return rc;
    }
    ms_desc_scope desc_scope;
    ms_eldesc *desc = desc_scope.p;
    if (!desc) return 950;
    // The column stripe's elements, the statlist and the terms that make
    // the rows.
    std::vector<std::pair<int, int>> elements;   // (term, level)
    std::vector<int> row_terms;
    std::string statlist;
    // Starts at 1, so a specification without fixed values still yields one row, with every cell
    // at MISS.
    int64_t rows = 1;
    for (int t = 0; t < ms->nterms; ++t) {
        at_rec &r = s.recs[static_cast<size_t>(t)];
        if (r.allfree || r.ncols == 0) continue;
        if (r.kind == MS_TT_simple) {
            elements.emplace_back(t, 0);
            if (int rc = at_stat_name(&statlist, s.cap, r)) return rc;
            row_terms.push_back(t);
            if (!r.values.empty()) rows *= static_cast<int64_t>(r.values.size());
        } else if (r.kind == MS_TT_factor) {
            const ms_fterm *ft = fterm_of(s, t);
            size_t g = 0;
            for (const auto &lv : r.level) g = lv.size() > g ? lv.size() : g;
            for (int j = 0; j < r.ncols; ++j) {
                elements.emplace_back(t, j);
                if (int rc = at_stat_name(&statlist, s.cap, r)) return rc;
                // Levels that got fewer weights are padded with 0: for levels 1 2 3 with 2.g=0.5
                // 3.g=0.5, level 1 becomes 0 and the row reads 0 0.5 0.5.
                r.level[static_cast<size_t>(j)].resize(g, 0.0);
            }
            // Each whole-term value becomes one more setting of indicators, placed after any typed
            // weights: g=2 with levels 1 2 3 adds 0 1 0. A value matching no level adds only
            // zeros, which the sum test below catches.
            for (double v : r.values) {
                const int hit = level_of_value(ft, v);
                for (int j = 0; j < r.ncols; ++j) r.level[static_cast<size_t>(j)].push_back(j == hit ? 1.0 : 0.0);
            }
            row_terms.push_back(t);
            const size_t count = r.level.empty() ? 0 : r.level[0].size();
            if (count) rows *= static_cast<int64_t>(count);
        }
        // Checked after each term, so the product is stopped as soon as it passes the limit. Five
        // values of x and two of g give 10 rows.
        if (rows > ksettings.matsize) return err_report(908);
    }
    if (!statlist.empty()) ret_set_macro("statlist", statlist.c_str(), RESULT_VISIBLE);
    if (!s.atvars.empty()) ret_set_macro("atvars", s.atvars.c_str(), RESULT_VISIBLE);
    std::vector<double> at;
    try {
        at.assign(static_cast<size_t>(rows) * static_cast<size_t>(m), MISS);
    } catch (...) {
        err_print("op. sys. refuses to provide memory\n");
        return 909;
    }
    for (int t : row_terms) s.recs[static_cast<size_t>(t)].cursor = 0;
    for (int64_t i = 0; i < rows; ++i) {
        double *row = at.data() + i * m;
        int c = 0;
        for (int t : row_terms) {
            at_rec &r = s.recs[static_cast<size_t>(t)];
            if (r.kind == MS_TT_simple) {
                // Without fixed values the cell keeps MISS, but the column is still counted so
                // that later terms stay aligned.
                if (!r.values.empty()) row[c] = r.values[static_cast<size_t>(r.cursor)];
                ++c;
                continue;
            }
            if (r.level.empty() || r.level[0].empty()) {
                c += r.ncols;
                continue;
            }
            double sum = 0;
            for (int j = 0; j < r.ncols; ++j) {
                const double v = r.level[static_cast<size_t>(j)][static_cast<size_t>(r.cursor)];
                row[c++] = v;
                sum += v;
            }
            // The weights of a factor must sum to 1 within 0.005: three times 0.333 passes, three
            // times 0.33 gives 0.99 and fails. A sum of 0 is reported as a level that is not in
            // the estimation. The force option skips the test.
            if (!s.force && std::fabs(sum - 1) > 0.005) {
                const std::string name = fterm_of(s, t)->name;
                err_print(sum != 0 ? "at values for factor " + name + " do not sum to 1\n"
                                   : "at level for factor " + name + " not present in estimation\n");
                return 198;
            }
        }
        // Advances the cursors with the last term moving fastest: x=(1 2) z=(3 4) gives the rows 1
        // 3, 1 4, 2 3, 2 4. A term without values has count 0, so it resets at once and carries on
        // to the term before it.
        for (size_t q = row_terms.size(); q-- > 0;) {
            at_rec &r = s.recs[static_cast<size_t>(row_terms[q])];
            const int64_t count = r.kind == MS_TT_simple ? static_cast<int64_t>(r.values.size())
                                  : r.level.empty()      ? 0
                                                         : static_cast<int64_t>(r.level[0].size());
            if (++r.cursor < count) break;
            r.cursor = 0;
        }
    }
    const int rc = ms_store_r_matrix(
        "at", at.data(), static_cast<int>(rows), m, ms_numbered("r"), [&](ms_stripe *cs) {
            // The elements were collected in the order the row loop fills its cells, so each
            // column name matches its data.
            for (const auto &e : elements) {
                if (int rc2 = ms_term_to_desc(ms->heap[e.first].h_term, e.second, 0, 0, desc, 1)) return rc2;
                if (int rc2 = ms_append_desc(cs, desc)) return rc2;
            }
            return 0;
        });
    if (rc) return err_report(rc);
    return interp.break_flag ? 1 : 0;
}

}  // namespace

// Splits the line into at() text and options, prepares one record per stripe term, then runs
// at_spec_parse and at_values_build. An error in the text returns before the build clears r(); a
// failure during the build clears whatever it had already stored.
int cmd_ms_at_parse(int)
{
    parse_ctx *pc = &interp.parse;
    char *line = pc->position;
    int depth = 0;
    char *comma = nullptr;
    // Only a comma outside all parentheses starts the options; one inside, as in x=(1,2), belongs
    // to the specification.
    for (char *p = line; *p; ++p) {
        if (*p == '(') ++depth;
        else if (*p == ')') --depth;
        else if (*p == ',' && depth == 0) {
            comma = p;
            break;
        }
    }
    if (!comma && depth != 0) return at_spec_error(depth);
    const std::string attext = comma ? std::string(line, comma) : std::string(line);
    at_state s;
    syntax_ctx *ctx = &syntax_global;
    char matarg[134] = "";
    if (comma) {
        pc->position = comma;
        pc->token_start = nullptr;
        pc->pushed_back = 0;
        if (int rc = syntax_parse_options(pc, SYNTAX_NOT_ALLOWED)) return rc;
    } else {
        // With no comma the position moves to the end of the line, so the option parser does not
        // read the at() text.
        pc->position = line + std::strlen(line);
        if (int rc = syntax_parse_options(pc, SYNTAX_NOT_ALLOWED)) return rc;
    }
    const bool asobserved = opt_switch(pc, ctx, "asobserved", 5, 0) == 1;
    s.force = opt_switch(pc, ctx, "force", 5, 0) == 1;
    opt_string_arg_raw(pc, ctx, "matrix", 3, matarg, sizeof matarg);
    // Has to follow the three option reads, since it rejects whatever they did not take up.
    if (int rc = opt_report_leftover(pc, ctx)) return rc;
    ms_option_stripe found;
    if (int rc = ms_option_stripe_find(matarg, false, &found)) return rc;
    s.ms = found.ms;
    const char *balanced = static_cast<const char *>(nobj_find_payload("asbalanced", 26));
    const std::string bal = balanced ? balanced : "";
    int m = 0;
    s.recs.resize(static_cast<size_t>(s.ms->nterms));
    for (int t = 0; t < s.ms->nterms; ++t) {
        const ms_term *term = s.ms->heap[t].h_term;
        at_rec &r = s.recs[static_cast<size_t>(t)];
        r.kind = term->type;
        r.allfree = ms_term_allfree(term);
        if (r.allfree) continue;
        if (r.kind == MS_TT_simple && ms_term_name(term) != "_cons") {
            r.ncols = 1;
        } else if (r.kind == MS_TT_factor) {
            const auto *ft = static_cast<const ms_fterm *>(term->rec);
            r.ncols = ft->nlevels;
            if (balanced) {
                const size_t at = bal.find(ft->name);
                if (at != std::string::npos) {
                    const char after = bal.c_str()[at + std::strlen(ft->name)];
                    if (after == ' ' || after == '\0') r.st.stat = AT_ASBALANCED;
                }
            }
        }
        // Terms that take no column add 0; all-free terms have already been skipped by the
        // continue above.
        m += r.ncols;
    }
    // With no covariate columns the command succeeds with r() cleared, and the at() text is not
    // examined.
    if (m == 0) {
        ret_clear();
        return 0;
    }
    // Without the asobserved option each term falls back to the mean, which also discards the
    // as-balanced marks set in the loop above.
    if (!asobserved)
        for (at_rec &r : s.recs)
            if (r.kind == MS_TT_simple || r.kind == MS_TT_factor) r.st = at_stat_spec{};
    s.cap = mac_line_capacity();
    int rc = at_spec_parse(s, attext);
    if (rc == 0) {
        rc = at_values_build(s, m);
        if (rc) ret_clear();
    }
    return rc;
}
