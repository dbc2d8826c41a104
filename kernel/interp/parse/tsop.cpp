// Time-series operators: grammar, canonical text, the operator table of a
// syntax context, the declaration of the dataset and the operated values.
#include "kernel/interp/parse/tsop.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "kernel/data/store/char_store.h"
#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/expr/vm/expr_storage.h"
#include "kernel/expr/vm/expr_vm.h"
#include "kernel/output/text/utf8_text.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/parse/varlist_parse.h"
#include "kernel/data/store/varname.h"
#include "kernel/interp/parse/std_syntax.h"

// Turns typed operator prefixes into records and evaluates them on sorted data. Text is parsed
// into a zeroed record, the record is written back in one canonical spelling, and a syntax context
// keeps each distinct record once. ts_load_tsset must succeed before lags can be found, because it
// fills the shared declaration (time variable, panel variable, step) that the value routines read.
// A value is computed by first moving to the lagged observation, then taking seasonal differences,
// then ordinary ones. Any move to another observation goes through one search by time value, which
// relies on the sort order checked at load.
tsset_state tsset;

namespace {

// Doubles as the missing value and as the bound for it: a number at or above 2 to the power 1023
// counts as missing.
constexpr double MISS = 0x1p1023;
constexpr int CHAR_CUT = 257;   // bytes of a declaration text that are read

// The running evaluation of the module-state value routines.
struct ts_eval_state {
    const ts_operator *op = nullptr;
    int var = 0;
    int64_t obs = 0;
    int64_t k = 0;
};
// Written by ts_lag_obs and ts_op_value only; the _mt routines leave it alone, which is what lets
// several threads run them at once.
ts_eval_state ts_eval;

bool quiet() { return interp.varname_internal != 0; }
// Written as a negated "less than" so that a NaN, for which every comparison is false, also counts
// as missing.
bool is_missing(double x) { return !(x < MISS); }

// "<text>:  operator invalid" and 198 (nothing printed when quiet: 1).
int op_invalid(const std::string &typed, const char *what = "operator invalid")
{
    if (quiet()) return 1;
    err_prefix(typed.c_str());
    err_print(std::string(what) + "\n");
    return 198;
}

int op_too_long(const std::string &text)
{
    if (quiet()) return 1;
    err_prefix(text.c_str());
    err_print("operator too long\n");
    return 1000;
}

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Names lie in fixed slots of DSA_NAME_SLOT bytes and variables count from 1, so variable 3 starts
// at slot offset 2. A number outside 1..K gives an empty string instead of a read outside the
// table.
const char *name_of(int v)
{
    if (v < 1 || v > static_cast<int>(dsa_sys.mirror.K)) return "";
    return dsa_sys.mirror.nam + static_cast<size_t>(v - 1) * DSA_NAME_SLOT;
}

// Each text routine has its own buffer, so ts_op_varname can call ts_op_text without losing its
// own result. A parse also calls ts_op_text, so a pointer into this buffer does not outlive a
// later parse; copy it first.
char text_buf[64];
char varname_buf[TS_OP_TEXT_MAX + 2 + 129];
char display_buf[TS_OP_TEXT_MAX + 2 + 129];
char abbrev_buf[TS_OP_PART_MAX + 160];

// ---- the lag search and the operated values ---------------------------------
//
// The routines read cells through a reader: straight from the dataset, or
// from a window of observations read beforehand for a block of a fill.
// Both give the same values, so a fill gives what one value at a time
// gives, bit for bit.

struct direct_cells {
    int tvar, pvar, var;
    double time(int64_t j) const { return expr_cell_number(tvar, j); }
    double panel(int64_t j) const { return expr_cell_number(pvar, j); }
    double value(int64_t j) const { return expr_cell_number(var, j); }
};

// Borrows the arrays and holds cell j at index j - a. A read outside a..b goes to the dataset, so
// the window's size affects speed but not results; a window with b below a sends every read there.
struct window_cells {
    int tvar, pvar, var;
    int64_t a, b;   // the observations held
    const double *t, *p, *x;
    double time(int64_t j) const { return j >= a && j <= b ? t[j - a] : expr_cell_number(tvar, j); }
    double panel(int64_t j) const { return j >= a && j <= b ? p[j - a] : expr_cell_number(pvar, j); }
    double value(int64_t j) const { return j >= a && j <= b ? x[j - a] : expr_cell_number(var, j); }
};

// Holds the reader by reference, so the reader must be a named object that outlives the engine.
template <class C>
struct ts_engine {
    const C &cells;
    int pvar;
    double delta;
    int64_t first, last;   // the lag-search range, within the data

    struct target {
        // The panel and time value being looked for; panel is 0 and not compared when no panel
        // variable is declared.
        double panel, time;
    };

    // -1 when observation j comes before the target, 0 at it, +1 after it.
    int compare(const target &t, int64_t j) const
    {
        // Panel comes before time, matching the sort order. A row in an earlier panel is "before"
        // whatever its time, so a search that crosses a panel border is driven back or finds
        // nothing.
        if (pvar) {
            const double p = cells.panel(j);
            if (p < t.panel) return -1;
            if (p > t.panel) return 1;
        }
        const double x = cells.time(j);
        if (x == t.time) return 0;
        return x > t.time ? 1 : -1;
    }

    // Bisection between lo (before the target) and hi (after it).
    int64_t search_between(const target &t, int64_t lo, int64_t hi) const
    {
        // Both ends are already known not to be the target and are never tested again. With lo 10
        // and hi 14 the first probe is 12; once lo and hi are neighbours the midpoint equals lo,
        // and the target time does not exist.
        int64_t mid = lo + (hi - lo) / 2;
        while (mid != lo) {
            const int c = compare(t, mid);
            if (c == 0) return mid;
            if (c > 0) hi = mid;
            else lo = mid;
            mid = lo + (hi - lo) / 2;
        }
        return 0;
    }

    int64_t lag(int64_t obs, int64_t k) const
    {
        // Comes before the range check, so an observation outside the lag-search range still finds
        // itself, while any real lag or lead from there finds nothing.
        if (k == 0) return obs;
        if (first > last || obs < first || obs > last) return 0;
        // The target is a time, not a row distance, and must be matched exactly. With times 1, 2,
        // 4, 5 and a step of 1, lag 2 from row 4 looks for time 3; row 2 is before it, row 3 after
        // it, and the answer is 0.
        target t{pvar ? cells.panel(obs) : 0, cells.time(obs) - static_cast<double>(k) * delta};
        // First guess: with one row per period and no gaps the target lies exactly k rows away,
        // and no search is needed. The guess is clamped so that the compare stays within the
        // range.
        int64_t g = obs - k;
        if (g < first) g = first;
        if (g > last) g = last;
        const int c = compare(t, g);
        if (c == 0) return g;
        if (k > 0) {
            // The guess fell short of the target because of a gap, and obs itself is later than
            // the target, so the two bracket it.
            if (c < 0) return search_between(t, g, obs);
            // The guess is still after the target, as when rows are closer together than the step.
            // Stride back k rows at a time until a row at or before the target turns up. With
            // times 1 to 10, step 4 and lag 1 from row 10, the target is 6 and the strides visit
            // 8, 7 and 6.
            for (int64_t hi = g;;) {
                const int64_t j = hi - k;
                // The stride would reach or pass the start of the range, so the first row decides:
                // if even it is after the target, there is no such observation.
                if (j <= first) {
                    const int cf = compare(t, first);
                    if (cf > 0) return 0;
                    if (cf == 0) return first;
                    return search_between(t, first, hi);
                }
                const int cj = compare(t, j);
                if (cj == 0) return j;
                if (cj < 0) return search_between(t, j, hi);
                hi = j;
            }
        }
        // Leads mirror the lags: obs is before the target and the guess after it. Below, k is
        // negative, so subtracting it strides forward until the last row decides.
        if (c > 0) return search_between(t, obs, g);
        for (int64_t lo = g;;) {
            const int64_t j = lo - k;
            if (j >= last) {
                const int cl = compare(t, last);
                if (cl < 0) return 0;
                if (cl == 0) return last;
                return search_between(t, lo, last);
            }
            const int cj = compare(t, j);
            if (cj == 0) return j;
            if (cj > 0) return search_between(t, lo, j);
            lo = j;
        }
    }

    // The difference step of order n at obs, from the chain of observations
    // one period apart: the n + 1 values are differenced in place, level by
    // level, which performs the subtractions of the recursive definition
    // (step(o, n) = step(o, n-1) - step(lag(o), n-1)) on the same values in
    // the same order. A missing operand anywhere below the top gives ".";
    // the last subtraction is returned as it comes.
    double diff_step(int64_t obs, int32_t n) const
    {
        if (n == 0) return cells.value(obs);
        // Orders up to 64 need no allocation. A higher order can arise because the counts of
        // several D letters add up: D20 typed four times is 80.
        constexpr int32_t ON_STACK = 64;
        double stack[ON_STACK + 1];
        double *v = stack;
        if (n > ON_STACK) {
            // One buffer per thread, grown and never shrunk. Sharing it is sound because diff_step
            // does not call itself and finishes with the chain before returning.
            thread_local std::vector<double> chain;
            if (chain.size() < static_cast<size_t>(n) + 1) chain.resize(static_cast<size_t>(n) + 1);
            v = chain.data();
        }
        int64_t o = obs;
        v[0] = cells.value(o);
        if (is_missing(v[0])) return MISS;
        for (int32_t k = 1; k <= n; ++k) {
            // Each link is searched from the previous one, so a gap anywhere in the chain makes
            // the whole difference missing.
            o = lag(o, 1);
            if (o == 0) return MISS;
            v[k] = cells.value(o);
            if (is_missing(v[k])) return MISS;
        }
        // Each pass shortens the chain by one value. For order 2 with values 10, 7, 5 the single
        // pass leaves 3 and 2, and the return gives 1. For order 1 no pass runs.
        for (int32_t m = 1; m < n; ++m) {
            for (int32_t k = 0; k <= n - m; ++k) {
                v[k] = v[k] - v[k + 1];
                if (is_missing(v[k])) return MISS;
            }
        }
        return v[0] - v[1];
    }

    // The seasonal step at depth i, ending in the difference step.
    double seasonal_step(const ts_operator *op, int64_t obs, int i) const
    {
        // Each seasonal span doubles the work: S4S12 gives (x[t] - x[t-12]) - (x[t-4] - x[t-16]),
        // and eight spans reach 256 difference steps. The recursion ends once all spans are used.
        if (i >= op->n_seasonal) return diff_step(obs, op->diff);
        const int64_t b = lag(obs, op->seasonal[i]);
        if (b == 0) return MISS;
        const double c = seasonal_step(op, obs, i + 1);
        if (is_missing(c)) return MISS;
        const double d = seasonal_step(op, b, i + 1);
        if (is_missing(d)) return MISS;
        return c - d;
    }

    double value(const ts_operator *op, int64_t obs) const
    {
        // The lag moves the observation first, so L2D is the difference as it stood two periods
        // earlier.
        if (op->lag != 0) {
            obs = lag(obs, op->lag);
            if (obs == 0) return MISS;
        }
        if (op->diff == 0 && op->n_seasonal == 0) return cells.value(obs);
        return seasonal_step(op, obs, 0);
    }
};

// The values of variable v at observations a..b as expr_cell_number gives
// them; a double variable is read along its records.
void read_cells(int v, int64_t a, int64_t b, double *out) { dsa_read_numbers(dsa_sys.cur, v, a, b, out); }

// The declaration and the lag-search range as the value routines read
// them; a range set past the last observation (in setting 2) never sends
// the search beyond the data.
template <class C>
ts_engine<C> engine(const C &cells)
{
    const int64_t N = static_cast<int64_t>(dsa_sys.mirror.N);
    const int64_t first = syntax_module.lag_first < 1 ? 1 : syntax_module.lag_first;
    const int64_t last = syntax_module.lag_last > N ? N : syntax_module.lag_last;
    // With no time variable loaded the range becomes 1..0, which is empty, so every lag or lead
    // other than 0 finds nothing and no search touches variable 0.
    return ts_engine<C>{cells, tsset.pvar, tsset.delta, tsset.tvar < 1 ? 1 : first, tsset.tvar < 1 ? 0 : last};
}

}  // namespace

// ---- grammar and text ---------------------------------------------------------

bool ts_op_is_active(const ts_operator *op)
{
    return op && (op->lag != 0 || op->diff != 0 || op->n_seasonal != 0);
}

void ts_op_count_text(std::string *text, int64_t n)
{
    // A count of 1 is implied by the letter alone, so L1 is written L.
    if (n >= 2) *text += std::to_string(n);
}

const char *ts_op_text(const ts_operator *op, bool with_dot)
{
    // The order is fixed as lag or lead, D, then S spans as stored, so S4L2D comes out as L2DS4
    // and equal operators share one spelling.
    std::string s;
    if (ts_op_is_active(op)) {
        if (op->lag < 0) {
            s += 'F';
            // Negated in 64 bits, since the lowest 32-bit value has no positive counterpart in 32
            // bits.
            ts_op_count_text(&s, -static_cast<int64_t>(op->lag));
        } else if (op->lag > 0) {
            s += 'L';
            ts_op_count_text(&s, op->lag);
        }
        if (op->diff >= 1) {
            s += 'D';
            ts_op_count_text(&s, op->diff);
        }
        for (int i = 0; i < op->n_seasonal && i < 8; ++i) {
            s += 'S';
            if (op->seasonal[i] != 1) s += std::to_string(op->seasonal[i]);
        }
        if (with_dot) s += '.';
    }
    std::snprintf(text_buf, sizeof text_buf, "%s", s.c_str());
    return text_buf;
}

namespace {

// The grammar of both readers; `canonical` reads a text written by
// ts_op_text, without the per-letter limit on D.
int parse_operator(ts_operator *op, const char *text, bool canonical)
{
    // Clears the unused seasonal slots and any padding too; syntax_intern_tsop compares records
    // byte by byte and would otherwise treat equal operators as different.
    std::memset(op, 0, sizeof *op);
    std::string typed;
    for (const char *p = text; *p; ++p)
        if (*p != '.' && *p != ' ') typed += *p;
    if (typed.empty()) return 0;

    // Counts add up in 64 bits: a total outside the 32-bit range is an
    // invalid operator, never a wrapped one.
    int64_t lag = 0, diff = 0;
    const char *p = typed.c_str();
    while (*p) {
        const char letter = *p++;
        if (!is_letter(letter)) return op_invalid(typed);
        // A letter without a number counts once. A minus sign is accepted only with a digit after
        // it, so L- is invalid.
        int64_t count = 1;
        if (*p == '-' || is_digit(*p)) {
            const char *start = p;
            if (*p == '-') ++p;
            if (!is_digit(*p)) return op_invalid(typed);
            while (is_digit(*p)) ++p;
            const std::string digits(start, p);
            double x;
            if (num_text_to_double_opt(digits.c_str(), &x, false)) return op_invalid(typed);
            x = bif_round(x, 1);
            // The negated form also rejects a NaN. It bounds one count; the running totals are
            // checked after the loop.
            if (!(x > -2147483648.0 && x < 2147483647.0)) return op_invalid(typed);
            count = static_cast<int64_t>(x);
        }
        switch (letter) {
        // Lags and leads share one signed total: L3F gives L2, L-2 gives F2, and L2F2 cancels to
        // no lag.
        case 'L': case 'l': lag += count; break;
        case 'F': case 'f': lag -= count; break;
        case 'D': case 'd':
            if (count < 0) return op_invalid(typed);
            if (count > 20 && !canonical)
                return op_invalid(typed, "operator invalid:  D20 is maximum allowed difference");
            diff += count;
            break;
        case 'S': case 's': {
            // S0 is dropped without a trace and takes up none of the eight slots.
            if (count == 0) break;
            if (count < 0) return op_invalid(typed);
            if (op->n_seasonal >= 8) return op_too_long(typed);
            int at = op->n_seasonal;
            // Insertion keeps the spans ascending, so S12S4 and S4S12 produce the same record and
            // the same text.
            while (at > 0 && op->seasonal[at - 1] > count) {
                op->seasonal[at] = op->seasonal[at - 1];
                --at;
            }
            op->seasonal[at] = static_cast<int32_t>(count);
            op->n_seasonal++;
            break;
        }
        case 'B': case 'b': case 'I': case 'i':
            if (quiet()) return 1;
            return err_report(6102);
        case 'O': case 'o':
            if (quiet()) return 1;
            return err_report(6105);
        default:
            return op_invalid(typed);
        }
    }
    // Single counts can each fit while their sum does not: L2000000000 typed twice adds up to
    // 4000000000.
    if (lag < INT32_MIN || lag > INT32_MAX || diff > INT32_MAX) return op_invalid(typed);
    op->lag = static_cast<int32_t>(lag);
    op->diff = static_cast<int32_t>(diff);
    // The limit applies to the canonical text, not the typed one. S100S200S300S400S500 has 20
    // characters and is refused. By then the record is already filled, so the return code, not the
    // record, tells whether the parse succeeded.
    const std::string canon = ts_op_text(op, false);
    if (canon.size() >= static_cast<size_t>(TS_OP_TEXT_MAX)) return op_too_long(canon);
    return 0;
}

}  // namespace

int ts_op_parse(ts_operator *op, const char *text) { return parse_operator(op, text, false); }

int ts_op_reread(ts_operator *op, const char *text) { return parse_operator(op, text, true); }

const char *ts_op_varname(const ts_operator *op, int var)
{
    std::string s;
    if (ts_op_is_active(op) && syntax_global.tsop_count > 0) s = ts_op_text(op, true);
    s += name_of(var);
    std::snprintf(varname_buf, sizeof varname_buf, "%s", s.c_str());
    return varname_buf;
}

int ts_split_opname(std::string *op_text, std::string *name, const char *text)
{
    const std::string t = text ? text : "";
    // Splitting at the last full stop leaves earlier ones to the operator part: L.D.gnp gives the
    // name gnp and the part L.D, which becomes LD.
    const size_t dot = t.rfind('.');
    *name = dot == std::string::npos ? t : t.substr(dot + 1);
    op_text->clear();
    if (!name->empty() && ustr_len(name->c_str(), -1) > 32) return err_name_msg(1, name->c_str());
    if (name->empty()) return err_nothing_found_name("");
    if (name->find_first_of("\\!@#$%^&*()-+=[]{}:;,'\"~<>?/|.") != std::string::npos)
        return err_nothing_found_name(name->c_str());
    if (dot == std::string::npos) return 0;
    const std::string part = t.substr(0, dot);
    if (part.size() >= static_cast<size_t>(TS_OP_PART_MAX)) return op_too_long(part);
    ts_operator op;
    const int rc = ts_op_parse(&op, part.c_str());
    *op_text = ts_op_text(&op, false);
    // The operator text is set even when the parse fails, from whatever the record then holds, so
    // callers must test the code before using it.
    return rc;
}

int ts_op_normalise(const char *text, int with_varname, char *out, uint64_t size)
{
    std::string result;
    if (with_varname) {
        std::string op, name;
        if (int rc = ts_split_opname(&op, &name, text)) return rc;
        // An operator that cancels out, such as L0, has an empty text and gives the bare name
        // without a full stop.
        result = op.empty() ? name : op + "." + name;
    } else {
        ts_operator op;
        if (int rc = ts_op_parse(&op, text)) return rc;
        result = ts_op_text(&op, false);
    }
    // The size includes the terminating zero; when the text does not fit, the output is left
    // untouched.
    if (result.size() + 1 > size) return err_report(1000);
    std::memcpy(out, result.c_str(), result.size() + 1);
    return 0;
}

int syntax_intern_tsop(syntax_ctx *ctx, int entry, const ts_operator *op)
{
    if (!ts_op_is_active(op)) {
        ctx->var_refs[entry].op = nullptr;
        return 0;
    }
    int i = 0;
    while (i < ctx->tsop_count && std::memcmp(&ctx->tsops[i], op, sizeof *op) != 0) ++i;
    // No match was found. A full table leaves the entry's reference as it was.
    if (i == ctx->tsop_count) {
        if (ctx->tsop_count >= SYNTAX_TSOP_MAX) {
            err_print("too many time-series operators\n");
            return 1000;
        }
        ctx->tsops[ctx->tsop_count++] = *op;
    }
    // The reference points into the context's own table and entries with equal operators share it,
    // so changing a table entry changes them all.
    ctx->var_refs[entry].op = &ctx->tsops[i];
    return 0;
}

// ---- the declaration -------------------------------------------------------------

int ts_load_tsset()
{
    auto read = [](const char *name) {
        int len = 0;
        const char *t = char_get("_dta", name, &len);
        // An absent characteristic reads as empty: for the step that means 1, for the panel none,
        // and for the time variable an error.
        std::string s = t ? std::string(t, static_cast<size_t>(len)) : std::string();
        if (s.size() > static_cast<size_t>(CHAR_CUT)) s.resize(CHAR_CUT);
        return s;
    };
    double delta = 1;
    const std::string tname = read("_TStvar");
    const std::string pname = read("_TSpanel");
    const std::string dtext = read("_TSdelta");
    if (!dtext.empty()) {
        double x;
        // Zero and negative steps are refused because the search assumes that a positive lag leads
        // to an earlier time; a NaN fails the same test.
        if (num_text_to_double_opt(dtext.c_str(), &x, false) || !(x > 0) || is_missing(x)) {
            err_print("characteristic _dta[_TSdelta] invalid\n");
            return 459;
        }
        delta = x;
    }
    if (tname.empty()) {
        err_print("time variable not set\n");
        return 111;
    }
    const int K = static_cast<int>(dsa_sys.mirror.K);
    const int t = varname_lookup(tname.c_str(), 1, !interp.varabbrev, dsa_sys.mirror.nam, K);
    // A negative lookup result is an error code with its sign reversed; a number above K is
    // treated as not found.
    if (t < 0) return -t;
    if (t > K) return err_variable_not_found(tname.c_str());
    int p = 0;
    if (!pname.empty()) {
        p = varname_lookup(pname.c_str(), 1, !interp.varabbrev, dsa_sys.mirror.nam, K);
        if (p < 0) return -p;
        if (p > K) return err_variable_not_found(pname.c_str());
    }
    // The lag search bisects, so the data must be sorted by panel then time, or by time alone
    // without a panel. Further sort keys after these do no harm.
    const int32_t *srt = dsa_sys.mirror.srt;
    bool sorted = srt != nullptr;
    if (sorted && p) sorted = srt[0] == p && srt[1] == t;
    else if (sorted) sorted = srt[0] == t;
    if (!sorted) return err_report(5);
    // Stored only after every check has passed, so a failed load leaves the earlier declaration in
    // force.
    tsset.tvar = t;
    tsset.pvar = p;
    tsset.delta = delta;
    return 0;
}

// ---- values ---------------------------------------------------------------------------

int64_t ts_lag_obs_mt(int64_t obs, int64_t k)
{
    // The variable is 0 because a lag search reads only time and panel cells.
    const direct_cells cells{tsset.tvar, tsset.pvar, 0};
    return engine(cells).lag(obs, k);
}

int64_t ts_lag_obs(int64_t obs, int64_t k)
{
    ts_eval.obs = obs;
    ts_eval.k = k;
    return ts_lag_obs_mt(obs, k);
}

double ts_op_value_mt(const ts_operator *op, int var, int64_t obs)
{
    const direct_cells cells{tsset.tvar, tsset.pvar, var};
    return engine(cells).value(op, obs);
}

void ts_op_fill(const ts_operator *op, int var, int64_t lo, int64_t hi, double *out)
{
    // Blocks of observations with a window of the cells around them.
    constexpr int64_t BLOCK = 2048, MARGIN = 64;
    const direct_cells direct{tsset.tvar, tsset.pvar, var};
    // Built only to learn the clamped lag-search range before the windows are cut.
    const ts_engine<direct_cells> range = engine(direct);
    std::vector<double> t, p, x;
    for (int64_t b0 = lo; b0 <= hi; b0 += BLOCK) {
        const int64_t b1 = b0 + BLOCK - 1 < hi ? b0 + BLOCK - 1 : hi;
        // For observations 1 to 5000 the second block is 2049..4096 and its window 1985..4160.
        // Short lags stay inside the margin, while a longer one such as L100 reads the dataset
        // directly near the block's start.
        int64_t a = b0 - MARGIN, b = b1 + MARGIN;
        if (a < range.first) a = range.first;
        if (b > range.last) b = range.last;
        if (a > b) a = b0, b = b0 - 1;   // nothing in the range: every read goes to the dataset
        const size_t n = static_cast<size_t>(b - a + 1);
        t.resize(n);
        x.resize(n);
        if (tsset.pvar) p.resize(n);
        if (a <= b) {
            read_cells(tsset.tvar, a, b, t.data());
            read_cells(var, a, b, x.data());
            if (tsset.pvar) read_cells(tsset.pvar, a, b, p.data());
        }
        // Made anew for each block, because the resizes above may move the arrays it points to.
        const window_cells w{tsset.tvar, tsset.pvar, var, a, b, t.data(), p.data(), x.data()};
        const ts_engine<window_cells> e = engine(w);
        for (int64_t obs = b0; obs <= b1; ++obs) out[obs - lo] = e.value(op, obs);
    }
}

double ts_op_value(const ts_operator *op, int var, int64_t obs)
{
    ts_eval.op = op;
    ts_eval.var = var;
    ts_eval.obs = obs;
    return ts_op_value_mt(op, var, obs);
}

double syntax_var_value(const syntax_ctx *ctx, int k, int64_t obs)
{
    const syntax_var_ref &r = ctx->var_refs[k];
    // An operated entry takes its variable from the reference, a plain one from the varlist. The
    // index k is not checked here, unlike in syntax_var_display_name.
    if (ctx->tsop_count > 0 && r.op) return ts_op_value_mt(r.op, r.var, obs);
    return expr_cell_number(ctx->varlist[k], obs);
}

// ---- names and types -------------------------------------------------------------------

const char *syntax_var_display_name(int k)
{
    const syntax_ctx &ctx = syntax_global;
    std::string s;
    if (k >= 0 && k < ctx.var_count) {
        const syntax_var_ref &r = ctx.var_refs[k];
        if (ts_op_is_active(r.op)) s = std::string(ts_op_text(r.op, true)) + name_of(r.var);
        else s = name_of(ctx.varlist[k]);
    }
    std::snprintf(display_buf, sizeof display_buf, "%s", s.c_str());
    return display_buf;
}

storage_type ts_op_storage_type(storage_type type, const ts_operator *op)
{
    // A pure lag or lead copies existing values, so the type still fits. A difference can leave
    // the range of its integer type, hence the wider floating types; float and double stay.
    if (!op || (op->diff == 0 && op->n_seasonal == 0)) return type;
    if (type == ST_LONG) return ST_DOUBLE;
    if (type == ST_INT || type == ST_BYTE) return ST_FLOAT;
    return type;
}

const char *ts_varname_abbrev(const char *text, int width)
{
    const std::string t = text ? text : "";
    // Splits at the first full stop, unlike ts_split_opname, and a text that has none or starts
    // with one is shortened as a plain name.
    const size_t dot = t.find('.');
    if (dot == std::string::npos || dot == 0) {
        std::snprintf(abbrev_buf, sizeof abbrev_buf, "%s", name_abbrev_display(t.c_str(), width));
        return abbrev_buf;
    }
    const std::string typed = t.substr(0, dot);
    const std::string name = t.substr(dot + 1);
    std::string op;
    const uint8_t saved = interp.varname_internal;
    // Raises the quiet flag so that text which is no operator fails without a message; the saved
    // value must be put back before anything else reports errors.
    interp.varname_internal = 1;
    ts_operator rec;
    const int rc = ts_op_parse(&rec, typed.c_str());
    interp.varname_internal = saved;
    if (rc == 0) {
        op = ts_op_text(&rec, false);
    } else if (ustr_len(typed.c_str(), -1) >= 20) {
        op = typed.substr(0, static_cast<size_t>(ustr_char_offset(typed.c_str(), -1, 18))) + ".";
    } else {
        op = typed;
    }
    const int64_t opw = ustr_display_width(op.c_str(), -1, 0);
    const int64_t namew = ustr_display_width(name.c_str(), -1, 0);
    // The 1 is the full stop between operator and name; widths are display columns, not bytes.
    int64_t avail = width - opw - 1;
    if (avail < 5) {
        // Widths below 8 are raised to 8 here, so the result can be wider than asked.
        if (width < 8) width = 8;
        avail = width - opw - 1;
        if (avail < 5 && namew > avail) {
            // Cuts the operator so that the name gets 5 columns. For L2D.income at width 8 only 4
            // remain, so the operator keeps 1 column plus a full stop, and the name then has 8 - 2
            // - 1 = 5. A name that already fits leaves the operator whole.
            const int64_t keep = width - 7 > 0 ? width - 7 : 0;
            op = op.substr(0, static_cast<size_t>(ustr_bytes_for_columns(op.c_str(), -1, keep, 0))) + ".";
            avail = width - ustr_display_width(op.c_str(), -1, 0) - 1;
        }
    }
    const std::string out = op + "." + name_abbrev_display(name.c_str(), static_cast<int>(avail));
    std::snprintf(abbrev_buf, sizeof abbrev_buf, "%s", out.c_str());
    return abbrev_buf;
}
