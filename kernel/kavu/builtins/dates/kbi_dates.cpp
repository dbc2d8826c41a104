// Date and time conversions: the elementwise date built-ins over the date
// library's kernels (the same answers as the expression functions), the
// clock-value compositions hms() ... Cmdyhms() with their serial appliers,
// the business-calendar conversions bofd() and dofb(), and the text
// readers date(), clock(), Clock() and the period readers.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/expr/dates/bcal.h"
#include "kernel/expr/dates/date_parse.h"
#include "kernel/expr/dates/bcal_names.h"
#include "kernel/expr/dates/date_calendar.h"
#include "kernel/expr/dates/date_clock.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/builtins/math/kbi_apply.h"
#include "kernel/kavu/compiler/kvc_builtins.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_builtins.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// Turns calls from Kavu code into elementwise date arithmetic that yields a real matrix. Each
// handler listed in kbi_family_dates stores its display name in kv_vm.running_builtin, then passes
// a kernel to an applier: a shared kv_apply routine, apply_serial for clock compositions,
// kv_bcal_apply for business calendars or kv_datetext_apply for text. The last three check their
// arguments before allocating the result, so a rejected argument leaves nothing to free. In
// period_of, k_cofd and kv_bcal_apply a value out of range gives a missing element, not an error.
// FIRST_DAY and LAST_DAY bound the day numbers: k_cofd accepts both ends, kv_bcal_apply neither.
constexpr double FIRST_DAY = -679350, LAST_DAY = 2936549;

// ---- kernels of their own

double k_mdy(double m, double d, double y)
{
    // Missing parts are answered here, so date_mdy only gets numbers that are not missing.
    if (kbi_missing(m) || kbi_missing(d) || kbi_missing(y)) return MATH_MISSING;
    return date_mdy(m, d, y);
}

// The comparison folds any value at or above MATH_MISSING, and NaN, into the plain MATH_MISSING.
// Other numbers pass through unchanged, fraction included.
double k_dofd(double d) { return d < MATH_MISSING ? d : MATH_MISSING; }

// Numbers period p of year y, with n periods to the year, so that the first period of 1960 is 0.
// For quarters, 1961 and 2 give (1961 - 1960) * 4 + 2 - 1 = 5.
double period_of(double y, double p, double n)
{
    // The range test is negated as a whole so that NaN, which fails each comparison, also ends up
    // missing. A period above n, such as quarter 5, is refused and does not roll into the next
    // year.
    if (!(y >= 1000 && y <= 9999 && p >= 1 && p <= n)) return MATH_MISSING;
    return (y - 1960) * n + p - 1;
}
// A year has exactly 52 weeks in this numbering, so week 53 is missing. Week 52 of 1959 gives -52
// + 52 - 1 = -1, directly before week 1 of 1960 at 0.
double k_yw(double y, double w) { return period_of(y, w, 52); }
double k_ym(double y, double m) { return period_of(y, m, 12); }
double k_yq(double y, double q) { return period_of(y, q, 4); }
double k_yh(double y, double h) { return period_of(y, h, 2); }

double k_cofd(double d) { return d >= FIRST_DAY && d <= LAST_DAY ? d * 86400000.0 : MATH_MISSING; }

// The leap-second table is built on the calling thread before a parallel
// loop can need it (its first load may print).
void leap_ready() { leap_tables_load(); }

// One row ties a built-in's name to its kernel, so that a single handler, kbi_one, can serve all
// of them.
struct one_arg {
    const char *name;
    const char *shown;  // the name stored in the running register
    kbi_kernel1 fn;
    // Set for the kernels that need the leap-second table loaded before kv_apply1 starts.
    bool leap;
};

// The position of a row is free, since kbi_one finds it by name. The name has to match the one in
// kvc_builtin_table exactly, including case: cofC and Cofc are different conversions.
const one_arg ONE[] = {
    {"month", "month()", bif_month, false},     {"day", "day()", bif_day, false},
    {"year", "year()", bif_year, false},        {"yofd", "year()", bif_year, false},
    {"dow", "dow()", bif_dow, false},           {"dofy", "dofy()", bif_dofy, false},
    {"dofh", "dofh()", bif_dofh, false},        {"dofq", "dofq()", bif_dofq, false},
    {"dofm", "dofm()", bif_dofm, false},        {"dofw", "dofw()", bif_dofw, false},
    {"dofd", "dofd()", k_dofd, false},          {"hofd", "hofd()", bif_hofd, false},
    {"qofd", "qofd()", bif_qofd, false},        {"mofd", "mofd()", bif_mofd, false},
    {"wofd", "wofd()", date_wofd_real, false},  {"halfyear", "halfyear()", bif_halfyear, false},
    {"quarter", "quarter()", bif_quarter, false}, {"week", "week()", bif_week, false},
    {"doy", "doy()", bif_doy, false},           {"cofC", "cofC()", bif_cofC, true},
    {"Cofc", "Cofc()", time_Cofc, true},        {"hours", "hours()", time_hours, false},
    {"minutes", "minutes()", time_minutes, false}, {"seconds", "seconds()", time_seconds, false},
    {"msofhours", "msofhours()", time_msofhours, false},
    {"msofminutes", "msofminutes()", time_msofminutes, false},
    {"msofseconds", "msofseconds()", time_msofseconds, false},
    {"hh", "hh()", bif_hh, false},              {"hhC", "hhC()", bif_hhC, true},
    {"mm", "mm()", bif_mm, false},              {"mmC", "mmC()", bif_mmC, true},
    {"ss", "ss()", bif_ss, false},              {"ssC", "ssC()", bif_ssC, true},
    {"dofc", "dofc()", bif_dofc, false},        {"dofC", "dofC()", bif_dofC, true},
    {"cofd", "cofd()", k_cofd, false},          {"Cofd", "Cofd()", bif_Cofd, true},
};

// The one-argument conversions: the row of ONE whose name has this id.
void kbi_one(int32_t, int32_t id)
{
    // Built once, on the first call, and then indexed by built-in id, which spares later calls the
    // name comparisons. Ids whose name is not in ONE keep -1.
    static std::vector<int16_t> row_of_id = [] {
        std::vector<int16_t> rows(static_cast<size_t>(kvc_builtin_max_id) + 1, -1);
        // The scan does not stop at a match, so if two table entries share a name, both of their
        // ids lead to the same row of ONE.
        for (int i = 0; i < kvc_builtin_count; ++i)
            for (size_t k = 0; k < sizeof ONE / sizeof ONE[0]; ++k)
                if (std::strcmp(kvc_builtin_table[i].name, ONE[k].name) == 0)
                    rows[static_cast<size_t>(kvc_builtin_table[i].id)] = static_cast<int16_t>(k);
        return rows;
    }();
    // The bounds test comes before the lookup, so a negative or too large id is treated like one
    // without a row and fails with 3996.
    const int16_t k = id >= 0 && id < static_cast<int32_t>(row_of_id.size()) ? row_of_id[static_cast<size_t>(id)] : -1;
    if (k < 0) return kbi_fail(3996);
    const one_arg &a = ONE[k];
    // The name is a string literal, so the stored pointer stays valid after this handler returns.
    // For yofd it reads year().
    kv_vm.running_builtin = a.shown;
    if (a.leap) leap_ready();
    kv_apply1(a.fn);
}

void kbi_mdy(int32_t, int32_t)
{
    kv_vm.running_builtin = "mdy()";
    kv_apply3(k_mdy);
}
void kbi_yw(int32_t, int32_t)
{
    kv_vm.running_builtin = "yw()";
    kv_apply2(k_yw);
}
void kbi_ym(int32_t, int32_t)
{
    kv_vm.running_builtin = "ym()";
    kv_apply2(k_ym);
}
void kbi_yq(int32_t, int32_t)
{
    kv_vm.running_builtin = "yq()";
    kv_apply2(k_yq);
}
void kbi_yh(int32_t, int32_t)
{
    kv_vm.running_builtin = "yh()";
    kv_apply2(k_yh);
}

// ---- serial appliers of the clock compositions

bool row_break()
{
    // Polled once per row by the serial loops, not per element, so a result with one very long row
    // is not interrupted part way.
    if (!interp_poll_break(winpoll.pollrate[0])) return false;
    // The error word is what tells the caller that the run stopped; the loops themselves just free
    // their result and return.
    kv_vm.error_word = 1;
    return true;
}

// k real arguments on top of the stack, c-conformable, every view prepared
// (each reads current time-series settings), one result of their common
// size from kernel(args) per element.
template <int K, class F>
void apply_serial(F kernel)
{
    KavuValue *a[K];
    // kv_arg counts arguments from 1, the array from 0.
    for (int i = 0; i < K; ++i) a[i] = kv_arg(K, i + 1);
    // Each check runs over all arguments before the next kind of check starts. The code reported
    // therefore depends first on the kind of fault and only then on the argument's position.
    for (KavuValue *v : a)
        if (int rc = kbi_need_value(v)) return kbi_fail(rc);
    for (KavuValue *v : a)
        if (int rc = kbi_need_real(v)) return kbi_fail(rc);
    int64_t r = 0, c = 0;
    // The result takes the largest row count and the largest column count. A 3 x 2 argument with
    // two scalars gives 3 x 2, the scalars being reused for each element.
    for (KavuValue *v : a) {
        if (v->rows > r) r = v->rows;
        if (v->cols > c) c = v->cols;
    }
    for (KavuValue *v : a)
        if (!kv_c_conformable(r, c, v)) return kbi_fail(3200);
    for (KavuValue *v : a)
        if (int rc = kbi_prepare(v)) return kbi_fail(rc);
    KavuValue *out = kv_new_matrix(KV_REAL, static_cast<uint64_t>(r), static_cast<uint64_t>(c));
    if (!out) return;
    double *o = kv_real(out);
    double x[K];
    for (int64_t i = 0; i < r; ++i) {
        if (row_break()) {
            // The result has not been handed over yet, so it has to be freed here.
            kv_free_value(out);
            return;
        }
        for (int64_t j = 0; j < c; ++j) {
            // kv_c_index maps the result position (i, j) to the matching element of each argument,
            // whose own shape may be smaller than r x c.
            for (int q = 0; q < K; ++q) x[q] = kbi_real_flat(a[q], kv_c_index(r, c, i, j, a[q]));
            o[i * c + j] = kernel(x);
        }
    }
    kv_builtin_return(K, out);
}

void kv_apply3_serial(double (*f)(double, double, double))
{
    // The lambda only unpacks the argument array, so a plain function of three doubles can be used
    // as the kernel.
    apply_serial<3>([f](const double *x) { return f(x[0], x[1], x[2]); });
}
void kv_apply4_serial(double (*f)(double, double, double, double))
{
    apply_serial<4>([f](const double *x) { return f(x[0], x[1], x[2], x[3]); });
}
void kv_apply6_serial(double (*f)(double, double, double, double, double, double))
{
    apply_serial<6>([f](const double *x) { return f(x[0], x[1], x[2], x[3], x[4], x[5]); });
}

// Day 0 stands in for the date, so the result is the time of day alone.
double k_hms(double h, double m, double s) { return time_hms(0, h, m, s); }
double k_Chms(double h, double m, double s) { return time_Chms(0, h, m, s); }
double k_mdyhms(double M, double D, double Y, double h, double m, double s)
{
    // The date is composed first and becomes the day argument of the clock kernel. Note the
    // parameter order: month, day, year, then hour, minute, second.
    return time_hms(date_mdy(M, D, Y), h, m, s);
}
double k_Cmdyhms(double M, double D, double Y, double h, double m, double s)
{
    return time_Chms(date_mdy(M, D, Y), h, m, s);
}

void kbi_hms(int32_t, int32_t)
{
    kv_vm.running_builtin = "hms()";
    kv_apply3_serial(k_hms);
}
void kbi_Chms(int32_t, int32_t)
{
    kv_vm.running_builtin = "Chms()";
    kv_apply3_serial(k_Chms);
}
void kbi_dhms(int32_t, int32_t)
{
    kv_vm.running_builtin = "dhms()";
    // time_hms already takes day, hour, minute and second in the order of the Kavu arguments, so
    // no wrapper is needed.
    kv_apply4_serial(time_hms);
}
void kbi_Cdhms(int32_t, int32_t)
{
    kv_vm.running_builtin = "Cdhms()";
    kv_apply4_serial(time_Chms);
}
void kbi_mdyhms(int32_t, int32_t)
{
    kv_vm.running_builtin = "mdyhms()";
    kv_apply6_serial(k_mdyhms);
}
void kbi_Cmdyhms(int32_t, int32_t)
{
    kv_vm.running_builtin = "Cmdyhms()";
    kv_apply6_serial(k_Cmdyhms);
}

// ---- business calendars

std::string text_of(const KavuValue *s)
{
    if (s->view) return kv_sview_get_at(s, 0, 0);
    const void *e = static_cast<void *const *>(s->data)[0];
    // Going through c_str() cuts the text at its first zero byte.
    return std::string(kv_str_bytes(e), static_cast<size_t>(kv_str_len(e))).c_str();
}

// direction 1: daily dates to business dates; 2: the way back.
void kv_bcal_apply(int32_t n, int direction, KavuValue *N, KavuValue *X)
{
    if (int rc = kbi_need_value(N)) return kbi_fail(rc);
    if (int rc = kbi_need_value(X)) return kbi_fail(rc);
    if (int rc = kbi_need_string(N)) return kbi_fail(rc);
    if (int rc = kbi_need_real(X)) return kbi_fail(rc);
    if (int rc = kbi_need_scalar(N)) return kbi_fail(rc);
    if (int rc = kbi_prepare(X)) return kbi_fail(rc);
    KavuValue *out = kv_new_matrix(KV_REAL, static_cast<uint64_t>(X->rows), static_cast<uint64_t>(X->cols));
    if (!out) return;
    const std::string name = text_of(N);
    // A calendar that cannot be loaded raises no error here: cal is null and each element of the
    // result becomes missing.
    const bcal *cal = bcal_load_by_name(name.c_str());
    const int64_t m = X->rows * X->cols;
    double *o = kv_real(out);
    // The result has the shape of X, so one flat index serves both and no conformability mapping
    // is needed.
    for (int64_t k = 0; k < m; ++k) {
        const double x = kbi_real_flat(X, k);
        // This test also catches missing values and NaN, and it guarantees that the floored value
        // fits an int32_t.
        if (!cal || !(x > FIRST_DAY && x < LAST_DAY)) {
            o[k] = MATH_MISSING;
            continue;
        }
        // Floored, as every other date built-in takes a fractional day.
        const int32_t d = static_cast<int32_t>(std::floor(x));
        // Flooring matters before 1960: -0.5 belongs to day -1, while a bare cast would give 0.
        const int32_t r = direction == 1 ? bcal_bofd(cal, d) : bcal_dofb(cal, d);
        // 2936550 is one past LAST_DAY and marks a date with no counterpart; it must not leak out
        // as a day number.
        o[k] = r == 2936550 ? MATH_MISSING : static_cast<double>(r);
    }
    kv_builtin_return(n, out);
}

void kbi_bofd(int32_t n, int32_t)
{
    kv_vm.running_builtin = "bofd()";
    kv_bcal_apply(n, 1, kv_arg(n, 1), kv_arg(n, 2));
}
void kbi_dofb(int32_t n, int32_t)
{
    kv_vm.running_builtin = "dofb()";
    // dofb() takes the date first and the calendar second, the reverse of bofd(), so the argument
    // numbers are swapped.
    kv_bcal_apply(n, 2, kv_arg(n, 2), kv_arg(n, 1));
}

// ---- text readers

// The text of element k of a string value: in place for an array (up to
// its first zero byte), through buf for a view.
const char *elem_text(const KavuValue *v, int64_t k, std::string &buf)
{
    if (v->view) {
        buf = kv_sview_get(v, k);
        return buf.c_str();
    }
    const void *e = static_cast<void *const *>(v->data)[k];
    return kv_str_bytes(e);
}

// The capital and lower-case selectors differ: C and c choose the two clock readers, and any
// letter not listed is passed on as the period kind.
double parse(char sel, const char *text, const char *mask, double topyear)
{
    switch (sel) {
    case 'Y': return date_parse_datetime(text, mask, topyear, 'd');
    case 'X': return date_parse_mask(text, mask, topyear);
    case 'c': return date_parse_datetime(text, mask, topyear, 'c');
    case 'C': return date_parse_datetime(text, mask, topyear, 'C');
    default: return date_parse_period(sel, text, mask, topyear);
    }
}

void kv_datetext_apply(int32_t n, char sel)
{
    // The third argument is optional. Without it, top is null and the parser gets a missing top
    // year for each element.
    KavuValue *s = kv_arg(n, 1), *mask = kv_arg(n, 2), *top = n == 3 ? kv_arg(n, 3) : nullptr;
    for (KavuValue *v : {s, mask})
        if (int rc = kbi_need_value(v)) return kbi_fail(rc);
    if (top)
        if (int rc = kbi_need_value(top)) return kbi_fail(rc);
    for (KavuValue *v : {s, mask})
        if (int rc = kbi_need_string(v)) return kbi_fail(rc);
    if (top)
        if (int rc = kbi_need_real(top)) return kbi_fail(rc);
    int64_t r = s->rows > mask->rows ? s->rows : mask->rows, c = s->cols > mask->cols ? s->cols : mask->cols;
    if (top) {
        if (top->rows > r) r = top->rows;
        if (top->cols > c) c = top->cols;
    }
    if (!kv_c_conformable(r, c, s) || !kv_c_conformable(r, c, mask) || (top && !kv_c_conformable(r, c, top)))
        return kbi_fail(3200);
    // Only the numeric argument is prepared; the strings are read through elem_text, which handles
    // views itself.
    if (top)
        if (int rc = kbi_prepare(top)) return kbi_fail(rc);
    // Loaded ahead of the loop, and only for Clock(), the one reader here that is given the 'C'
    // unit.
    if (sel == 'C') leap_ready();
    KavuValue *out = kv_new_matrix(KV_REAL, static_cast<uint64_t>(r), static_cast<uint64_t>(c));
    if (!out) return;
    double *o = kv_real(out);
    // Text and mask need separate buffers: with one, reading the mask view would overwrite the
    // text still in use.
    std::string sbuf, mbuf;
    for (int64_t i = 0; i < r; ++i) {
        if (row_break()) {
            kv_free_value(out);
            return;
        }
        for (int64_t j = 0; j < c; ++j) {
            const char *t = elem_text(s, kv_c_index(r, c, i, j, s), sbuf);
            const char *mk = elem_text(mask, kv_c_index(r, c, i, j, mask), mbuf);
            const double ty = top ? kbi_real_flat(top, kv_c_index(r, c, i, j, top)) : MATH_MISSING;
            o[i * c + j] = parse(sel, t, mk, ty);
        }
    }
    kv_builtin_return(n, out);
}

// date() has two table rows: the current reader, and the mask reader that
// code compiled under version 9 and before binds.
void kbi_date(int32_t n, int32_t id)
{
    kv_vm.running_builtin = "date()";
    // Both table rows share this handler, so the id alone tells them apart; 324 selects the mask
    // reader.
    kv_datetext_apply(n, id == 324 ? 'X' : 'Y');
}
void kbi_clock(int32_t n, int32_t)
{
    kv_vm.running_builtin = "clock()";
    kv_datetext_apply(n, 'c');
}
void kbi_Clock(int32_t n, int32_t)
{
    kv_vm.running_builtin = "Clock()";
    kv_datetext_apply(n, 'C');
}
void kbi_yearly(int32_t n, int32_t)
{
    kv_vm.running_builtin = "yearly()";
    kv_datetext_apply(n, 'y');
}
void kbi_halfyearly(int32_t n, int32_t)
{
    kv_vm.running_builtin = "halfyearly()";
    kv_datetext_apply(n, 'h');
}
void kbi_quarterly(int32_t n, int32_t)
{
    kv_vm.running_builtin = "quarterly()";
    kv_datetext_apply(n, 'q');
}
void kbi_monthly(int32_t n, int32_t)
{
    kv_vm.running_builtin = "monthly()";
    kv_datetext_apply(n, 'm');
}
void kbi_weekly(int32_t n, int32_t)
{
    kv_vm.running_builtin = "weekly()";
    kv_datetext_apply(n, 'w');
}

}  // namespace

// Each row gives the name, the handler and the fewest and most arguments; the handlers rely on
// these counts, as when kv_datetext_apply takes n to be 2 or 3. A name sent to kbi_one also needs
// a row in ONE, or the call fails with 3996. The null row ends the table.
const KavuBuiltinImpl kbi_family_dates[] = {
    {"mdy", kbi_mdy, 3, 3},       {"yw", kbi_yw, 2, 2},           {"ym", kbi_ym, 2, 2},           {"yq", kbi_yq, 2, 2},
    {"yh", kbi_yh, 2, 2},         {"hms", kbi_hms, 3, 3},         {"Chms", kbi_Chms, 3, 3},       {"dhms", kbi_dhms, 4, 4},
    {"Cdhms", kbi_Cdhms, 4, 4},   {"mdyhms", kbi_mdyhms, 6, 6},   {"Cmdyhms", kbi_Cmdyhms, 6, 6}, {"bofd", kbi_bofd, 2, 2},
    {"dofb", kbi_dofb, 2, 2},     {"date", kbi_date, 2, 3},       {"clock", kbi_clock, 2, 3},     {"Clock", kbi_Clock, 2, 3},
    {"yearly", kbi_yearly, 2, 3}, {"halfyearly", kbi_halfyearly, 2, 3}, {"quarterly", kbi_quarterly, 2, 3},
    {"monthly", kbi_monthly, 2, 3}, {"weekly", kbi_weekly, 2, 3},
    {"month", kbi_one, 1, 1},
    {"day", kbi_one, 1, 1},
    {"year", kbi_one, 1, 1},
    {"yofd", kbi_one, 1, 1},
    {"dow", kbi_one, 1, 1},
    {"dofy", kbi_one, 1, 1},
    {"dofh", kbi_one, 1, 1},
    {"dofq", kbi_one, 1, 1},
    {"dofm", kbi_one, 1, 1},
    {"dofw", kbi_one, 1, 1},
    {"dofd", kbi_one, 1, 1},
    {"hofd", kbi_one, 1, 1},
    {"qofd", kbi_one, 1, 1},
    {"mofd", kbi_one, 1, 1},
    {"wofd", kbi_one, 1, 1},
    {"halfyear", kbi_one, 1, 1},
    {"quarter", kbi_one, 1, 1},
    {"week", kbi_one, 1, 1},
    {"doy", kbi_one, 1, 1},
    {"cofC", kbi_one, 1, 1},
    {"Cofc", kbi_one, 1, 1},
    {"hours", kbi_one, 1, 1},
    {"minutes", kbi_one, 1, 1},
    {"seconds", kbi_one, 1, 1},
    {"msofhours", kbi_one, 1, 1},
    {"msofminutes", kbi_one, 1, 1},
    {"msofseconds", kbi_one, 1, 1},
    {"hh", kbi_one, 1, 1},
    {"hhC", kbi_one, 1, 1},
    {"mm", kbi_one, 1, 1},
    {"mmC", kbi_one, 1, 1},
    {"ss", kbi_one, 1, 1},
    {"ssC", kbi_one, 1, 1},
    {"dofc", kbi_one, 1, 1},
    {"dofC", kbi_one, 1, 1},
    {"cofd", kbi_one, 1, 1},
    {"Cofd", kbi_one, 1, 1},
    {nullptr, nullptr},
};
