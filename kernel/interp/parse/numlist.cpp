// Number lists: the grammar's readers, the expansion into text and the
// `numlist` command.
#include "kernel/interp/parse/numlist.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/stored_results.h"
#include "kernel/expr/vm/expr_storage.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/output/text/numfmt.h"

namespace {

constexpr double MISSING_FROM = 0x1p1023;   // "." and above are missing

bool is_missing(double v) { return !(v < MISSING_FROM); }

bool holds_stop(const char *token, const char *stop)
{
    return stop && *stop && std::strpbrk(token, stop) != nullptr;
}

// Where the readers put their values: real or integer slots up to max.
template <class T>
struct slots {
    T *out;
    int max;
    int n = 0;
};

// The next value of a range with snapping, so that steps such as .1 do
// not carry accumulated error into integers or into the end value.
double step_snap(double w, double a, double b, double s)
{
    const double q0 = (w - a) / s;
    const double r = bif_round(w, 1.0);
    const double q1 = (r - a) / s;
    if (std::isfinite(q0) && std::isfinite(q1) && std::fabs(q1 - q0) / (1 + std::fabs(q0)) < 1e-14) return r;
    const double qb = (b - a) / s;
    if (std::isfinite(qb) && std::fabs(qb - std::nearbyint(qb)) / (1 + std::fabs(qb)) < 1e-14 &&
        std::fabs(w - b) < std::fabs(s) / 2)
        return b;
    return w;
}

int fill_range(slots<double> &sl, double a, double b, double s, int flags)
{
    const bool integer = (flags & NUMLIST_INTEGER) != 0;
    auto put = [&](double v) -> int {
        if (sl.n >= sl.max) return -123;
        if (integer && v != std::floor(v)) return -126;
        sl.out[sl.n++] = v;
        return 0;
    };
    if (a == b) return put(a);
    if (s == 0) return -121;
    const double step = a < b ? std::fabs(s) : -std::fabs(s);
    for (double v = a; a < b ? v <= b : v >= b; v = step_snap(v + step, a, b, step))
        if (int rc = put(v)) return rc;
    return 0;
}

int fill_range(slots<int32_t> &sl, int64_t a, int64_t b, int64_t s, int)
{
    // The integer reader refuses a step of 0 even for a range of one value.
    if (s == 0) return -121;
    if (a == b) {
        if (sl.n >= sl.max) return -123;
        sl.out[sl.n++] = static_cast<int32_t>(a);
        return 0;
    }
    const int64_t step = a < b ? std::llabs(s) : -std::llabs(s);
    for (int64_t v = a; a < b ? v <= b : v >= b; v += step) {
        if (sl.n >= sl.max) return -123;
        sl.out[sl.n++] = static_cast<int32_t>(v);
    }
    return 0;
}

// The reader of one value: a double (missing allowed by the caller's
// check) or an integer literal.
struct real_reader {
    bool read(const char *t, double *v) const { return !num_text_to_double_opt(t, v, true); }
    static bool missing(double v) { return is_missing(v); }
};
struct int_reader {
    bool read(const char *t, double *v) const
    {
        if (int_text_check(t) != 0) return false;
        *v = std::strtod(t, nullptr);
        return std::fabs(*v) < 2147483648.0;
    }
    static bool missing(double) { return false; }
};

// The grammar shared by both readers. T is the slot type.
template <class T, class Reader>
int parse_list(parse_ctx *tok, slots<T> &sl, int min_count, int flags, double low, double high, const char *stop,
               Reader rd)
{
    const bool allow_missing = (flags & NUMLIST_MISSING_OK) != 0;
    auto bounds_ok = [&](double v) {
        if ((flags & NUMLIST_LOWER_INCL) && v < low) return false;
        if ((flags & NUMLIST_LOWER_EXCL) && v <= low) return false;
        if ((flags & NUMLIST_UPPER_INCL) && v > high) return false;
        if ((flags & NUMLIST_UPPER_EXCL) && v >= high) return false;
        return true;
    };
    // Reads a number that must not be missing; false when it is no number.
    auto number = [&](double *v) {
        const char *t = tok_next(tok, SYNTAX_SEP_NUM);
        return rd.read(t, v) && !Reader::missing(*v);
    };
    for (;;) {
        const char *t = tok_next(tok, SYNTAX_SEP_NUM);
        if (!*t) break;
        if (holds_stop(t, stop)) {
            tok_push_back(tok);
            break;
        }
        double n1;
        if (!rd.read(t, &n1)) return -121;
        if (Reader::missing(n1) && !allow_missing) return -127;
        if (sl.n > 0) {
            const double last = static_cast<double>(sl.out[sl.n - 1]);
            if ((flags & NUMLIST_ASCENDING) && !(n1 > last)) return -124;
            if ((flags & NUMLIST_DESCENDING) && !(n1 < last)) return -124;
        }
        if (!bounds_ok(n1)) return -125;
        const std::string form = tok_next(tok, SYNTAX_SEP_NUM);
        int rc = 0;
        if (form == "(" || form == "[") {
            double step, n2;
            if (Reader::missing(n1) || !number(&step)) return -121;
            const char *close = tok_next(tok, SYNTAX_SEP_NUM);
            if (std::strcmp(close, form == "(" ? ")" : "]") != 0) return -121;
            if (!number(&n2)) return -121;
            if (!bounds_ok(n2)) return -125;
            if ((flags & NUMLIST_ASCENDING) && n1 > n2) return -124;
            if ((flags & NUMLIST_DESCENDING) && n1 < n2) return -124;
            rc = fill_range(sl, n1, n2, step, flags);
        } else if (form == "/") {
            double n2;
            if (Reader::missing(n1) || !number(&n2)) return -121;
            if (!bounds_ok(n2)) return -125;
            if ((flags & NUMLIST_DESCENDING) && n1 < n2) return -124;
            if ((flags & NUMLIST_ASCENDING) && n2 < n1) return -124;
            rc = fill_range(sl, n1, n2, 1, flags);
        } else if (form == ":" || form == "to") {
            double n2;
            if (Reader::missing(n1) || !number(&n2)) return -121;
            if (!bounds_ok(n2)) return -125;
            if (n1 == n2) return -121;
            if ((flags & NUMLIST_ASCENDING) && n1 > n2) return -124;
            if ((flags & NUMLIST_DESCENDING) && n1 < n2) return -124;
            if (sl.n == 0) return -121;
            const double step = n1 - static_cast<double>(sl.out[sl.n - 1]);
            if (step == 0 || (n2 - n1) * step < 0) return -121;
            rc = fill_range(sl, n1, n2, step, flags);
        } else {
            tok_push_back(tok);
            rc = fill_range(sl, n1, n1, 1, flags);
        }
        if (rc) return rc;
        if (std::strcmp(tok_next(tok, SYNTAX_SEP_NUM), ",") != 0) tok_push_back(tok);
    }
    if (sl.n < min_count) return -122;
    if (sl.n > sl.max) return -123;
    if (flags & NUMLIST_SORT) {
        // Exchange sort: the lists are short.
        for (int i = 0; i < sl.n; ++i)
            for (int j = i + 1; j < sl.n; ++j)
                if (sl.out[j] < sl.out[i]) std::swap(sl.out[i], sl.out[j]);
    }
    return sl.n;
}

// Scratch text for the command, from the work-buffer stack.
struct scratch_text {
    char *p = workbuf_take();
    ~scratch_text()
    {
        if (p) workbuf_release(p);
    }
};

}  // namespace

int numlist_parse_tokens(parse_ctx *tok, double out[], int min_count, int max_count, int flags, double low,
                         double high, const char *stop)
{
    slots<double> sl{out, max_count < 0 ? 0 : max_count};
    return parse_list(tok, sl, min_count, flags, low, high, stop, real_reader{});
}

int numlist_parse_int_tokens(parse_ctx *tok, int32_t out[], int min_count, int max_count, int flags, int32_t low,
                             int32_t high, const char *stop)
{
    // The integer reader knows no missing values, exclusive bounds or the
    // integer flag: its values are integers by construction.
    flags &= NUMLIST_ASCENDING | NUMLIST_DESCENDING | NUMLIST_LOWER_INCL | NUMLIST_UPPER_INCL | NUMLIST_SORT;
    slots<int32_t> sl{out, max_count < 0 ? 0 : max_count};
    return parse_list(tok, sl, min_count, flags, low, high, stop, int_reader{});
}

int numlist_parse_text(parse_ctx *tok, const char *text, double out[], int min_count, int max_count, int flags,
                       double low, double high, const char *stop)
{
    parse_save saved;
    parse_ctx_save(tok, &saved);
    std::string copy = text ? text : "";
    parse_ctx_point(tok, copy.data());
    int n = numlist_parse_tokens(tok, out, min_count, max_count, flags, low, high, stop);
    parse_ctx_restore(tok, &saved);
    return n;
}

int numlist_expand(parse_ctx *tok, const char *text, const char *macro, int min_count, int max_count, int flags,
                   double low, double high)
{
    std::vector<double> values;
    try {
        values.resize(static_cast<size_t>(max_count > 0 ? max_count : 1));
    } catch (...) {
        return 909;
    }
    const int n = numlist_parse_text(tok, text, values.data(), min_count, max_count > 0 ? max_count : 0, flags,
                                     low, high, "");
    if (n < 0) return -n;
    // The numbers always take the period as their decimal point.
    const uint8_t dp = numfmt.dp_comma;
    numfmt.dp_comma = 0;
    std::string joined;
    const uint64_t cap = mac_capacity();
    int rc = 0;
    for (int i = 0; i < n && !rc; ++i) {
        std::string s = dfmt_number("%15.0g", values[static_cast<size_t>(i)], 0);
        size_t b = s.find_first_not_of(' ');
        size_t e = s.find_last_not_of(' ');
        s = b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
        if (!joined.empty()) joined += ' ';
        joined += s;
        if (joined.size() + 1 >= cap) rc = 121;
    }
    numfmt.dp_comma = dp;
    if (rc) return rc;
    if (macro) return mac_store(macro, joined.c_str());
    ret_set_macro("numlist", joined.c_str(), RESULT_VISIBLE);
    return 0;
}

int numlist_ints_ranges(const char *text, int *count, int32_t values[])
{
    *count = 0;
    const char *p = text;
    auto blanks = [&] {
        while (*p == ' ') ++p;
    };
    auto integer = [&](long *v) {
        if (*p < '0' || *p > '9') return false;
        char *end;
        *v = std::strtol(p, &end, 10);
        p = end;
        return *v >= 1 && *v <= 2000;
    };
    blanks();
    while (*p) {
        long a, b;
        if (!integer(&a)) return err_report(198);
        b = a;
        blanks();
        if (*p == '-') {
            ++p;
            blanks();
            if (!integer(&b) || b < a) return err_report(198);
            blanks();
        }
        for (long v = a; v <= b; ++v) {
            if (*count >= 2000) return err_report(198);
            values[(*count)++] = static_cast<int32_t>(v);
        }
        if (*p == ',') ++p;
        else if (*p && *p != ' ' && p[-1] != ' ') return err_report(198);
        blanks();
    }
    return 0;
}

int numlist_small_ints(parse_ctx *tok, const char *text, int *count, int32_t values[])
{
    *count = 0;
    if (std::strchr(text, '-')) return numlist_ints_ranges(text, count, values);
    parse_save saved;
    parse_ctx_save(tok, &saved);
    std::string copy = text;
    parse_ctx_point(tok, copy.data());
    int n = numlist_parse_int_tokens(tok, values, 0, 2000, NUMLIST_LOWER_INCL | NUMLIST_UPPER_INCL, 1, 2000, "");
    parse_ctx_restore(tok, &saved);
    if (n < 0) return err_report(-n);
    *count = n;
    return 0;
}

int cmd_numlist(int)
{
    parse_ctx *pc = &interp.parse;
    syntax_ctx *ctx = &syntax_global;
    scratch_text scratch;
    if (!scratch.p) return 9710;
    const uint64_t cap = mac_capacity();

    // The list: one token, or the text inside plain or compound quotes.
    char *p = pc->position;
    while (*p == ' ') ++p;
    std::string list;
    if (*p == '"' || (p[0] == '`' && p[1] == '"')) {
        const bool compound = *p == '`';
        const char *q = p + (compound ? 2 : 1);
        const char *end = nullptr;
        if (!compound) {
            end = std::strchr(q, '"');
        } else {
            int depth = 1;
            for (const char *s = q; *s; ++s) {
                if (s[0] == '`' && s[1] == '"') {
                    ++depth;
                    ++s;
                } else if (s[0] == '"' && s[1] == '\'') {
                    if (--depth == 0) {
                        end = s;
                        break;
                    }
                    ++s;
                }
            }
        }
        if (!end || static_cast<uint64_t>(end - q) >= cap) return err_report(198);
        list.assign(q, end);
        pc->position = const_cast<char *>(end) + (compound ? 2 : 1);
    } else {
        const char *e = p;
        while (*e && *e != ' ' && *e != ',') ++e;
        list.assign(static_cast<const char *>(p), e);
        pc->position = const_cast<char *>(e);
    }
    pc->token_start = nullptr;
    pc->pushed_back = 0;
    std::strncpy(scratch.p, list.c_str(), cap - 1);
    scratch.p[cap - 1] = '\0';

    ctx->in_setting = SYNTAX_NOT_ALLOWED;
    ctx->if_setting = SYNTAX_NOT_ALLOWED;
    ctx->varlist_setting = SYNTAX_NOT_ALLOWED;
    ctx->options_setting = SYNTAX_ALLOWED;
    if (int rc = syntax_parse(pc, ctx)) return rc;

    int flags = 0;
    if (opt_switch(pc, ctx, "ascending", 3, 0) == 1) flags |= NUMLIST_ASCENDING;
    if (opt_switch(pc, ctx, "descending", 4, 0) == 1 && !(flags & NUMLIST_ASCENDING)) flags |= NUMLIST_DESCENDING;
    if (opt_switch(pc, ctx, "integer", 3, 0) == 1) flags |= NUMLIST_INTEGER;
    if (opt_switch(pc, ctx, "sort", 4, 0) == 1) flags |= NUMLIST_SORT;
    if (opt_switch(pc, ctx, "missingokay", 4, 0) == 1) flags |= NUMLIST_MISSING_OK;
    const int min_count = opt_int_arg(pc, ctx, "min", 3, 1);
    if (int rc = int_range_check("min", min_count, 0, 2500)) return rc;
    const int max_count = opt_int_arg(pc, ctx, "max", 3, 2500);
    if (int rc = int_range_check("max", max_count, min_count, 2500)) return rc;

    double low = 0, high = 0;
    char range[81] = {};
    if (!opt_string_arg_raw(pc, ctx, "range", 1, range, sizeof range)) return 9710;
    bool have_low = false, have_high = false;
    for (const char *r = range; *r;) {
        while (*r == ' ') ++r;
        if (!*r) break;
        std::string op;
        while (*r == '<' || *r == '>' || *r == '=') op += *r++;
        while (*r == ' ') ++r;
        const char *e = r;
        while (*e && *e != ' ' && *e != '<' && *e != '>' && *e != '=') ++e;
        std::string num(r, e);
        r = e;
        double v;
        if (num.empty() || num_text_to_double_opt(num.c_str(), &v, true)) return err_report(198);
        if (op == ">=" || op == ">") {
            if (have_low) return err_report(198);
            have_low = true;
            low = v;
            flags |= op == ">=" ? NUMLIST_LOWER_INCL : NUMLIST_LOWER_EXCL;
        } else if (op == "<=" || op == "<") {
            if (have_high) return err_report(198);
            have_high = true;
            high = v;
            flags |= op == "<=" ? NUMLIST_UPPER_INCL : NUMLIST_UPPER_EXCL;
        } else {
            return err_report(198);
        }
    }
    if (int rc = opt_report_leftover(pc, ctx)) return rc;
    ret_clear();
    if (int rc = numlist_expand(pc, scratch.p, nullptr, min_count, max_count, flags, low, high))
        return err_report(rc);
    return 0;
}
