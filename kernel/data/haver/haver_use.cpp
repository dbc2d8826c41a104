// haver use: series of a database loaded into an empty dataset, one double
// variable per series, plus a time variable with one observation per
// period of their common frequency, recorded as the time-series setting.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "kernel/data/store/gen_promote.h"
#include "kernel/data/load_hold.h"
#include "kernel/data/haver/haver_cmd.h"
#include "kernel/data/haver/haver_dlx.h"
#include "kernel/data/haver/haver_fetch.h"
#include "kernel/data/store/char_store.h"
#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/data/store/vlab.h"
#include "kernel/expr/compile/expr_compile.h"
#include "kernel/expr/dates/date_calendar.h"
#include "kernel/output/text/utf8_text.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/utilities.h"
#include "kernel/data/store/varname.h"
#include "kernel/interp/parse/std_syntax.h"

namespace {

// The least value area of a series: 2,100 values.
constexpr size_t USE_AREA = 2100;
constexpr size_t SLOTS_MAX = 120000;
// The numbers tried run from var0 to var119999.
constexpr int SUBSTITUTES_MAX = 119999;
constexpr int RANGE_TEXT = 5292;

// What the command line asked for. use_options fills it, except for the names and the database,
// which haver_use_run reads first; the loading steps take it as const.
struct use_request {
    std::vector<std::string> names;
    std::string tin, twithin, database, tvar;
    bool exclusive = true;
    // A separate flag, because 0 is a valid replacement value.
    bool has_hmissing = false;
    double hmissing = 0;
    bool fill = false;
};

// A series' record and its values. The record is also working state: series_fetch rewrites its
// first and last period and its count to what was really fetched, and series_store relies on them.
struct series_slot {
    haver_series_info rec{};
    std::vector<double> values;
};

// The bounds after the shift for twithin. The period numbers are in the frequency of the first
// series loaded; an absent bound leaves its flag false and its numbers unused.
struct range_bounds {
    int32_t first = 0, last = 0;   // period numbers of the bounds
    double lower = 0, upper = 0;   // their date values
    bool has_lower = false, has_upper = false;
};

double num_at(int v, int64_t obs)
{
    const dsa_store *s = dsa_sys.cur;
    return dsa_cell_number(s->typ[v - 1], dsa_cell_at(s, v, static_cast<uint64_t>(obs)));
}

void put_at(int v, int64_t obs, double x)
{
    dsa_store *s = dsa_sys.cur;
    dsa_put_number(s, v, static_cast<uint64_t>(obs), s->typ[v - 1], x);
}

// Stands for a not-available value while loading, so that it differs from the plain missing of an
// untouched cell. drop_empty_obs or fill_markers replaces it at the end.
double missing_z() { return dsa_missing_k(26); }

std::string fmt_int(int32_t x) { return std::to_string(x); }

// True when a series name cannot be a variable name as it is: the rule for
// names refuses it (the words reserved for the language are left to the
// variable's creation, which refuses them).
bool needs_substitute(const std::string &name) { return name_rule_label(name.c_str()) != NAME_OK; }

// A substitute name "var#" not yet taken; 0, or 900 when none is left.
int substitute_name(haver_series_info *rec, int *counter)
{
    // The old name is read before the record is overwritten, since the message needs both.
    const std::string old = hsi_text(*rec, HSI_NAME, 12);
    err_nothing_found_name(old.c_str());
    for (;;) {
        if (*counter > SUBSTITUTES_MAX) return err_report(900);
        // The counter belongs to the whole load, so the second renamed series goes on from where
        // the first stopped instead of trying the taken names again.
        const std::string cand = "var" + std::to_string((*counter)++);
        hsi_set_text(rec, HSI_NAME, 12, cand.c_str());
        const int K = static_cast<int>(dsa_sys.mirror.K);
        // varname_lookup gives K + 1 for a name not in use, so this is the test for a free one.
        if (varname_lookup(cand.c_str(), 0, true, dsa_sys.mirror.nam, K) == K + 1) {
            haver_txt("\"" + name_shown(old.c_str()) + "\" has been renamed to \"" + cand + "\"\n");
            return 0;
        }
    }
}

void use_chars(const haver_series_info &rec, const char *owner)
{
    std::string stamp;
    int32_t tm[9] = {};
    // Unlike haver_series_var_create, which keeps the time of day, this stores the date text; the
    // bare stamp is the fallback when the conversion fails.
    if (haver_binding.convert_modified_date(hsi_int(rec, HSI_STAMP), tm) == 0)
        stamp = haver_mod_date_text(tm);
    else
        stamp = fmt_int(hsi_int(rec, HSI_STAMP));
    char_set(owner, "DateTimeMod", stamp.c_str());
    char_set(owner, "Magnitude", fmt_int(hsi_int(rec, HSI_MAGNITUDE)).c_str());
    char_set(owner, "DecPrecision", fmt_int(hsi_int(rec, HSI_DECIMALS)).c_str());
    char_set(owner, "DifType", fmt_int(hsi_int(rec, HSI_DIFTYPE)).c_str());
    char_set(owner, "AggType", fmt_int(hsi_int(rec, HSI_AGGTYPE)).c_str());
    char_set(owner, "DataType", hsi_text(rec, HSI_DATATYPE, 8).c_str());
    char_set(owner, "Group", hsi_text(rec, HSI_GROUP, 4).c_str());
    char_set(owner, "Source", hsi_text(rec, HSI_SOURCE, 6).c_str());
}

int time_var_create(const use_request &q)
{
    std::string name = q.tvar;
    if (!name.empty()) {
        // A name the user gave is not replaced when it is refused: the error goes straight back.
        // Only the default name has a second choice.
        if (int rc = varname_check_new(name.c_str(), ST_DOUBLE)) return rc;
    } else {
        const int K = static_cast<int>(dsa_sys.mirror.K);
        name = "time";
        // A loaded series may itself be called time, so the default name can be taken already; t
        // is tried next, and after that the user has to choose.
        if (varname_lookup("time", 0, true, dsa_sys.mirror.nam, K) != K + 1) {
            err_print("Time variable \"time\" is already defined, trying \"t\".\n");
            name = "t";
            if (varname_lookup("t", 0, true, dsa_sys.mirror.nam, K) != K + 1) {
                err_print("Time variable \"t\" is also defined.\n");
                err_print("You will have to specify time variable name with the \"tvar\" option.\n");
                return 110;
            }
        }
        if (int rc = varname_check_new(name.c_str(), ST_DOUBLE)) return rc;
    }
    // The new variable is the last one, so its number is K.
    const int v = static_cast<int>(dsa_sys.mirror.K);
    bool cut = false;
    var_label_set(v, "Timeseries Variable", &cut);
    for (const char *c : {"_TStvar", "tis", "_TSitrvl"}) char_set("_dta", c, nullptr);
    char_set("_dta", "_TStvar", name.c_str());
    char_set("_dta", "tis", name.c_str());
    char_set("_dta", "_TSitrvl", "1");
    return 0;
}

// The period number of a bound for the frequency; false for a frequency
// outside the table.
bool bound_period(int32_t f0, double x, int32_t *out)
{
    return haver_period_of_date(f0, x, out) == 0;
}

int range_parse(bool exclusive, const std::string &text, bool given, int32_t f0, const char *fmt, range_bounds *r)
{
    if (!given) return 0;
    // The literal kind: the letter after "%t" ("%-t", "%~t" too).
    const char *p = fmt + 1;
    // The kind tells the literal parser how to read the bounds: "%tq" gives q, "%td" or "%d" gives
    // d, and a format without either letter gives g.
    if (*p == '-' || *p == '~') ++p;
    const char kind = *p == 't' ? p[1] : *p == 'd' ? 'd' : 'g';
    const size_t comma = text.find(',');
    // The comma is required even for a one-sided range: "1990q1," has a lower bound only.
    if (comma == std::string::npos) return err_report(198);
    const std::string lo = text.substr(0, comma), hi = text.substr(comma + 1);
    auto blank = [](const std::string &s) { return s.find_first_not_of(' ') == std::string::npos; };
    const bool has_lo = !blank(lo), has_hi = !blank(hi);
    // A lone comma sets no bound and is not an error.
    if (!has_lo && !has_hi) return 0;
    if (has_lo) {
        const double x = expr_parse_literal(kind, lo.c_str(), lo.c_str() + lo.size());
        if (!(x < DATE_MISSING)) return err_report(198);
        // Excluding a bound means moving it one unit inwards: twithin(1990q1,1990q4) keeps 1990q2
        // and 1990q3. The period number is taken after the shift, so both agree.
        r->lower = exclusive ? x + 1 : x;
        if (!bound_period(f0, r->lower, &r->first)) return 198;
        r->has_lower = true;
    }
    if (has_hi) {
        const double x = expr_parse_literal(kind, hi.c_str(), hi.c_str() + hi.size());
        if (!(x < DATE_MISSING)) return err_report(198);
        r->upper = exclusive ? x - 1 : x;
        if (!bound_period(f0, r->upper, &r->last)) return 198;
        r->has_upper = true;
    }
    return 0;
}

int days_forward(int from, int to)
{
    const int k = to - from;
    return k < 0 ? k + 7 : k;
}

int series_fetch(series_slot *s, const std::string &db, const range_bounds &r, bool ranged)
{
    haver_series_info &rec = s->rec;
    const int32_t freq = hsi_int(rec, HSI_FREQ);
    const int32_t p0 = hsi_int(rec, HSI_FIRST), p1 = hsi_int(rec, HSI_LAST);
    // Room for every period asked for, so that the library never writes
    // past the area; periods that give no span get no values.
    auto area = [&](int32_t first, int32_t last) {
        // Sizes the area for the periods about to be asked for. A 5 sets the count to 0, so
        // series_store writes nothing, and the callers below turn it into success: an empty series
        // does not stop the load.
        const int rc = haver_value_area(first, last, freq, hsi_int(rec, HSI_NOBS), USE_AREA, &s->values);
        if (rc == 5) hsi_set_int(&rec, HSI_NOBS, 0);
        return rc == 909 ? err_report(909) : rc;
    };
    int32_t rc;
    if (!ranged) {
        if (int a = area(p0, p1)) return a == 5 ? 0 : a;
        int32_t a = 0, b = 0;
        rc = haver_binding.get_all_data(nullptr, &rec, &a, &b, s->values.data());
    } else {
        const double l = haver_date_value(p0, freq), t = haver_date_value(p1, freq);
        // Without a bound on one side the series' own end takes its place, so the tests below need
        // no separate case for it.
        const double m = r.has_lower ? r.lower : l, u = r.has_upper ? r.upper : t;
        // A series wholly outside the range gets no values.
        if (l > u || m > t) {
            hsi_set_int(&rec, HSI_NOBS, 0);
            return 0;
        }
        const bool weekly = haver_is_weekly(freq);
        int32_t first = p0, last = p1;
        // A bound before the series starts changes nothing; asking for periods ahead of the data
        // is avoided.
        if (m > l) {
            first = r.first;
            // The weekday is the series' own, because weekly series ending on different days may
            // be loaded together. A Monday (1) bound for a Friday (5) series moves 4 days forward.
            if (weekly) haver_period_of_date(freq, m + days_forward(date_dow(m), date_dow(l)), &first);
            // A daily series has no weekend periods: a bound on a Saturday
            // or Sunday starts at the Monday after, so that the first value
            // is stored at its own day.
            if (freq == HAVER_DAILY && (date_dow(m) == 6 || date_dow(m) == 0))
                haver_period_of_date(freq, m + (date_dow(m) == 6 ? 2 : 1), &first);
        }
        if (u < t) {
            last = r.last;
            // Moves back to the last date on the series' weekday: with a Friday (5) series and a
            // Wednesday (3) bound it is 5 days earlier, the Friday before.
            if (weekly) haver_period_of_date(freq, u - days_forward(date_dow(t), date_dow(u)), &last);
            // An upper bound on a weekend goes back to Friday, one day from Saturday and two from
            // Sunday.
            if (freq == HAVER_DAILY && (date_dow(u) == 6 || date_dow(u) == 0))
                haver_period_of_date(freq, u - (date_dow(u) == 6 ? 1 : 2), &last);
        }
        // Must be written before the values are stored: series_store dates the first value from
        // this field, and the old start would shift the whole series.
        hsi_set_int(&rec, HSI_FIRST, first);
        hsi_set_int(&rec, HSI_LAST, last);
        if (int a = area(first, last)) return a == 5 ? 0 : a;
        // The series' own frequency is passed as the target, so no conversion is asked for.
        rc = haver_binding.get_data(nullptr, &rec, first, last, freq, s->values.data());
    }
    const std::string name = hsi_text(rec, HSI_NAME, 12);
    if (rc == 1) {
        haver_not_found(db);
        return 601;
    }
    if (rc == 2) {
        err_print("Unable to find variable \"" + name + "\", therefore aborting.");
        return err_report(104);
    }
    if (rc == 3) {
        err_print("Unable to load variable data for \"" + name + "\", therefore aborting.");
        return err_report(104);
    }
    if (rc != 0) {
        err_print("Unknown error from Haver DLL.\n");
        return err_report(691);
    }
    // The record's count is still that of the whole series, so the values are counted up to the
    // sentinel. The size test comes first and keeps the index inside the area.
    if (ranged) {
        int32_t c = 0;
        while (static_cast<size_t>(c) < s->values.size() && s->values[c] != HAVER_SENTINEL) ++c;
        hsi_set_int(&rec, HSI_NOBS, c);
    }
    return 0;
}

// The observation whose time value (the last variable) is x, searched
// from the last match on; -1 when none.
int64_t obs_by_time(double x)
{
    // Kept between calls. Dates are asked for in rising order, so the match is usually just after
    // the last one and a series is placed without scanning from the start for each value. The mark
    // goes back to 1 when a smaller dataset no longer reaches it.
    static int64_t remembered = 1;
    const int64_t N = static_cast<int64_t>(dsa_sys.mirror.N);
    // This holds only while the time variable is the last one, so the lookups must be finished
    // before drop_empty_obs adds its own variable.
    const int tv = static_cast<int>(dsa_sys.mirror.K);
    if (remembered > N) remembered = 1;
    const int64_t start = remembered;
    for (int64_t i = start; i <= N; ++i)
        if (num_at(tv, i) == x) return remembered = i;
    // A new series may start earlier than the last match, so the part in front of it is searched
    // as well.
    for (int64_t i = 1; i < start; ++i)
        if (num_at(tv, i) == x) return remembered = i;
    return -1;
}

void series_store(int v, const series_slot &s)
{
    const int32_t freq = hsi_int(s.rec, HSI_FREQ);
    double e = haver_date_value(hsi_int(s.rec, HSI_FIRST), freq);
    const int32_t c = hsi_int(s.rec, HSI_NOBS);
    const int64_t N = static_cast<int64_t>(dsa_sys.mirror.N);
    // The count comes from the record, so the size of the area limits the loop too.
    for (int32_t i = 0; i < c && static_cast<size_t>(i) < s.values.size(); ++i) {
        const int64_t o = obs_by_time(e);
        if (o < 0 || o > N) break;
        // Weekly and daily dates count days. A week adds 7, and a daily series has no weekend
        // values, so after a Friday (5) comes the Monday 3 days on. Other frequencies count their
        // own periods.
        if (haver_is_weekly(freq))
            e += 7;
        else if (freq == HAVER_DAILY)
            e += date_dow(e) == 5 ? 3 : 1;
        else
            e += 1;
        const double x = s.values[static_cast<size_t>(i)];
        // The sentinel ends the data, whatever count the record gave.
        if (x == HAVER_SENTINEL) break;
        // The marker keeps a not-available value apart from an empty cell until every series is
        // stored.
        put_at(v, o, x == HAVER_NA ? missing_z() : x);
    }
}

// The not-available marker replaced by the hmissing value, else ".".
double na_replacement(const use_request &q) { return q.has_hmissing ? q.hmissing : DATE_MISSING; }

// Removes the observations in which none of the k series has anything, such as the weekends of
// daily data or the six days between weekly values. A not-available value counts as something, so
// its observation stays and the value gets its replacement.
void drop_empty_obs(const use_request &q, int k)
{
    dsa_store *s = dsa_sys.cur;
    if (dsa_add_var(s, ST_BYTE, "_delete", "%8.0g") != 0) return;
    // The new variable is the last, after the series and the time variable, so the loop over 1 to
    // k does not touch it.
    const int del = static_cast<int>(dsa_sys.mirror.K);
    const int64_t N = static_cast<int64_t>(dsa_sys.mirror.N);
    const double z = missing_z();
    for (int64_t o = 1; o <= N; ++o) {
        bool empty = true;
        for (int v = 1; v <= k; ++v) {
            const double x = num_at(v, o);
            // Compares with the plain missing value alone; the marker of a not-available value
            // differs from it and goes on to the next steps.
            if (x == DATE_MISSING) continue;
            empty = false;
            if (x == z) put_at(v, o, na_replacement(q));
        }
        dsa_put_byte(s, del, static_cast<uint64_t>(o), empty ? 1 : 0);
    }
    // The marks are needed for the removal, so their variable is dropped last.
    dsa_drop_obs_marked(s, del);
    dsa_drop_var(s, del);
}

// Used with the fill option: the markers are replaced, but observations without values are kept.
void fill_markers(const use_request &q, int k)
{
    const int64_t N = static_cast<int64_t>(dsa_sys.mirror.N);
    const double z = missing_z();
    for (int v = 1; v <= k; ++v)
        for (int64_t o = 1; o <= N; ++o)
            if (num_at(v, o) == z) put_at(v, o, na_replacement(q));
}

// Compares exactly, with regard to case.
bool requested(const std::vector<std::string> &names, const std::string &name)
{
    for (const std::string &n : names)
        if (n == name) return true;
    return false;
}

// Steps after the database was opened; the caller closes it.
int use_load(const use_request &q, const std::string &range, bool ranged, std::vector<std::unique_ptr<series_slot>> *slots)
{
    const haver_binding_state &b = haver_binding;
    const size_t n = q.names.size();
    std::string previous;
    haver_series_info rec{};
    bool any = false;
    int counter = 0;
    int32_t f0 = 0;
    while (b.get_next_var(nullptr, previous.c_str(), &rec) == 0) {
        any = true;
        const std::string name = hsi_text(rec, HSI_NAME, 12);
        // The library finds the next series from the name of the last one, so the database's own
        // name is kept here, before a substitute can replace it in the record.
        previous = name;
        if (n > 0 && !requested(q.names, name)) continue;
        if (needs_substitute(name))
            if (int rc = substitute_name(&rec, &counter)) return rc;
        // Read again because substitute_name may have changed it.
        const std::string vname = hsi_text(rec, HSI_NAME, 12);
        if (int rc = varname_check_new(vname.c_str(), ST_DOUBLE)) return rc;
        const int v = static_cast<int>(dsa_sys.mirror.K);
        bool cut = false;
        var_label_set(v, hsi_text(rec, HSI_DESC, 82).substr(0, 320).c_str(), &cut);
        use_chars(rec, vname.c_str());
        const int32_t freq = hsi_int(rec, HSI_FREQ);
        if (slots->empty()) {
            f0 = freq;
        } else if (freq / 10 != f0 / 10) {
            err_print("Frequencies of variables(Weekly, Annual, Daily, etc.) must be consistent.\n");
            return err_report(451);
        }
        if (slots->size() + 1 >= SLOTS_MAX) return err_report(103);
        auto slot = std::make_unique<series_slot>();
        // The record is copied, since rec is filled again by the next round.
        slot->rec = rec;
        slots->push_back(std::move(slot));
    }
    if (!any || slots->empty()) return err_report(104);
    const size_t k = slots->size();
    if (n > 0 && k != n) {
        // Two or more names not found get the plural message, exactly one the singular. Either way
        // the load goes on with the series that were found.
        if (k + 1 < n)
            haver_txt("Some variables specified could not be loaded, because they \ndid not exist in database.");
        else
            haver_txt("A variable specified could not be loaded, because it did not exist in database.");
        haver_txt("\n");
    }
    // Created after the series, so that they are variables 1 to k in slot order and the time
    // variable comes last. The storing steps below depend on both.
    if (int rc = time_var_create(q)) return rc;
    const int tv = static_cast<int>(dsa_sys.mirror.K);
    char fmt[4];
    haver_freq_format(fmt, f0);
    std::snprintf(dsa_sys.mirror.fmt + static_cast<size_t>(tv - 1) * DSA_FMT_SLOT, DSA_FMT_SLOT, "%s", fmt);

    range_bounds r;
    if (int rc = range_parse(q.exclusive, range, ranged, f0, fmt, &r)) return rc;
    // Compared after the exclusive bounds have moved inwards; equal bounds are refused too.
    if (r.has_lower && r.has_upper && r.lower >= r.upper) {
        err_print("Invalid date range specification\nUpper bound must be greater than lower bound\n");
        return 198;
    }
    double start = 0, end = 0;
    bool first = true;
    // The observations cover the union of the series' spans, each cut to the range: annual series
    // for 1990 to 2000 and 1995 to 2010 give 1990 to 2010.
    for (const auto &s : *slots) {
        const int32_t freq = hsi_int(s->rec, HSI_FREQ);
        double a = haver_date_value(hsi_int(s->rec, HSI_FIRST), freq);
        double e = haver_date_value(hsi_int(s->rec, HSI_LAST), freq);
        if (ranged && r.has_lower && a < r.lower) a = r.lower;
        if (ranged && r.has_upper && e > r.upper) e = r.upper;
        if (first || a < start) start = a;
        if (first || e > end) end = e;
        first = false;
    }
    // Both ends count, so 1990 to 2010 makes 21 observations. For weekly series the unit is a day,
    // as the step of 7 in series_store expects.
    const double span = std::trunc(end - start) + 1;
    // Written with a negation so that a NaN from a missing date is refused as well.
    if (!(span >= 0)) {
        err_print("Invalid date range specification\nNo data for selected time span\n");
        return 198;
    }
    const int64_t N = static_cast<int64_t>(span);
    if (N > 0)
        if (int rc = dsa_add_obs(dsa_sys.cur, N, 1)) return rc;
    // The times must be in place before series_store runs, since it finds the observation for a
    // value by its time.
    for (int64_t o = 1; o <= N; ++o) put_at(tv, o, start + static_cast<double>(o - 1));
    for (const auto &s : *slots)
        if (int rc = series_fetch(s.get(), q.database, r, ranged)) return rc;
    // Slot i belongs to variable i + 1, because each pass of the first loop made one variable and
    // one slot.
    for (size_t i = 0; i < k; ++i) series_store(static_cast<int>(i + 1), *(*slots)[i]);
    if (q.fill)
        fill_markers(q, static_cast<int>(k));
    else
        drop_empty_obs(q, static_cast<int>(k));
    return 0;
}

int use_run(const use_request &q, const std::string &range, bool ranged)
{
    if (haver_binding.open_db(q.database.c_str()) != 0) {
        haver_not_found(q.database);
        return 601;
    }
    std::vector<std::unique_ptr<series_slot>> slots;
    // use_load returns from many places, so the database is closed here, once, for success and
    // failure alike.
    const int rc = use_load(q, range, ranged, &slots);
    if (rc == 0) {
        haver_close_db();
    } else {
        haver_binding.close_db();
    }
    return rc;
}

int use_options(use_request *q)
{
    if (int rc = syntax_parse_options(&interp.parse, SYNTAX_NOT_ALLOWED)) return rc;
    parse_ctx tok{};
    syntax_ctx *sx = &syntax_global;
    // The answer is not needed: taking the option keeps it from being reported as left over, and
    // haver_use_cmd has already dealt with the data in memory.
    opt_switch(&tok, sx, "clear", 5, 0);
    q->fill = opt_switch(&tok, sx, "fill", 2, 0) == 1;
    q->exclusive = true;
    char buf[40] = {};
    if (!opt_string_arg(&tok, sx, "tvar", 2, buf, 33, 1)) return 9710;
    q->tvar = buf;
    char hm[40] = {};
    if (!opt_string_arg(&tok, sx, "hmissing", 2, hm, 33, 1)) return 9710;
    if (*hm) {
        double x = 0;
        // A nonzero result means the text is not a number or missing value.
        if (num_text_to_double_opt(hm, &x, true)) {
            err_print("incorrectly specified missing value\n");
            return 198;
        }
        q->hmissing = x;
        q->has_hmissing = true;
    }
    std::vector<char> raw(RANGE_TEXT + 1);
    if (!opt_string_arg_raw(&tok, sx, "tin", 2, raw.data(), RANGE_TEXT)) return 9710;
    q->tin = raw.data();
    // tin includes its bounds, while twithin keeps the exclusive default.
    if (!q->tin.empty()) q->exclusive = false;
    // The buffer is used again for twithin, so no text of tin may remain in it.
    raw.assign(raw.size(), '\0');
    if (!opt_string_arg_raw(&tok, sx, "twithin", 2, raw.data(), RANGE_TEXT)) return 9710;
    q->twithin = raw.data();
    if (!q->tin.empty() && !q->twithin.empty()) {
        err_print("tin and twithin are mutually exclusive options\n");
        return 198;
    }
    // Must come after the last option is taken, as whatever is still there is reported as an
    // error. The database is not opened until this has passed.
    if (int rc = opt_report_leftover(&tok, sx)) return rc;
    const bool ranged = !q->tin.empty() || !q->twithin.empty();
    const std::string range = !q->twithin.empty() ? q->twithin : q->tin;
    const int rc = use_run(*q, range, ranged);
    // A failed load leaves no partial data.
    if (rc) dataset_clear(1);
    return rc;
}

}  // namespace

namespace {

int haver_use_run()
{
    opt_clear_precheck(&interp.parse);
    // Series go only into an empty dataset, which also makes the first one variable 1, as the
    // storing steps expect.
    if (dsa_sys.mirror.K != 0 || dsa_sys.mirror.N != 0) return err_report(18);
    use_request q;
    bool using_given = false;
    if (int rc = haver_read_names(&interp.parse, &q.names, &using_given, &q.database)) return rc;
    const int rc = use_options(&q);
    // The loaded variables stay after the command.
    interp.committed_vars = static_cast<int32_t>(dsa_sys.mirror.K);
    if (rc == 0) {
        // A name with a blank is shown in quotes, so that its end is clear in the message.
        const bool blank = q.database.find(' ') != std::string::npos;
        haver_txt("(data from " + (blank ? "\"" + q.database + "\"" : q.database) + " loaded)\n");
    }
    return rc;
}

}  // namespace

int haver_use_cmd()
{
    // Given clear, the data in memory are held aside until the series are
    // loaded: a failed load leaves them as they were.
    load_hold hold;
    if (int rc = load_hold_begin(&interp.parse, &hold)) return rc;
    // haver_use_run has finished by the time load_hold_end is called, and its return code tells
    // whether the load succeeded.
    return load_hold_end(&hold, haver_use_run());
}
