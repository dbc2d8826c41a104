// Fetching one series for the Kavu built-in _haver_load_data().
#include "kernel/data/haver/haver_fetch.h"

#include <algorithm>
#include <new>
#include <cstdio>
#include <string>
#include <vector>

#include "kernel/data/store/gen_promote.h"
#include "kernel/data/store/char_store.h"
#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/vlab.h"
#include "kernel/expr/dates/date_calendar.h"
#include "kernel/interp/core/utilities.h"
#include "kernel/data/store/varname.h"
#include "kernel/interp/core/files/path_helpers.h"

namespace {

// The least value area of the fetch: 18,900 values.
constexpr size_t FETCH_AREA = 18900;

// The weekday 0 (Sunday) .. 6 of a daily date.
int dow(double d) { return date_dow(d); }

// Days to add to a day of weekday from to reach weekday to going forward.
int forward_days(int from, int to)
{
    // With both weekdays in 0..6 the result is 0..6 as well, and 0 when they agree: from Friday
    // (5) to Wednesday (3) is -2, so 5 days.
    int k = to - from;
    return k < 0 ? k + 7 : k;
}

// Variables and observations count from 1 but typ from 0, hence v - 1. The stored type picks the
// conversion, so the time variable need not be a double.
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

bool numeric_var(int32_t v)
{
    // The range is tested before typ is read, so a zero, negative or too large number never
    // becomes an index.
    return v >= 1 && static_cast<uint32_t>(v) <= dsa_sys.mirror.K &&
           storage_type_is_numeric(dsa_sys.mirror.typ[v - 1]);
}

std::string int_text(int32_t x)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d", x);
    return buf;
}

const char *agg_name(int32_t code)
{
    // A code without a name becomes NA here, while haver_use.cpp stores the bare number under the
    // same characteristic.
    switch (code) {
    case 1: return "AVG";
    case 2: return "SUM";
    case 3: return "EOP";
    case 9: return "NA_ANNUAL";
    default: return "NA";
    }
}

// The date text of a period of the record's frequency; empty when missing.
std::string period_text(int32_t period, int32_t code)
{
    const double x = haver_date_value(period, code);
    if (!(x < DATE_MISSING)) return std::string();
    char fmt[4];
    haver_freq_format(fmt, code);
    return haver_format_date(x, fmt);
}

// Places the values at the observation whose time value is the first date
// and after it (every 7th for a weekly target).
int32_t series_fill(int newv, int32_t tv, int32_t mv, double x, int32_t target, const std::vector<double> &values,
                    double na_value, bool friday)
{
    // Weekly values made from a daily series belong to Fridays, so the first date moves to the
    // Friday of its Monday-to-Friday week: Monday (1) goes 4 days on. A weekend goes back to the
    // Friday just passed, Saturday by 1 and Sunday by 2.
    if (friday) {
        static const int to_friday[7] = {-2, 4, 3, 2, 1, 0, -1};
        const int w = dow(x);
        if (w >= 0 && w <= 6) x += to_friday[w];
    }
    const int64_t N = static_cast<int64_t>(dsa_sys.mirror.N);
    if (N == 0) return 5;
    int64_t o = 0;
    // One pass blanks the new variable and finds the start. It cannot stop at the match, because
    // the observations after it need blanking too. If two observations hold the same time, the
    // later one wins.
    for (int64_t i = 1; i <= N; ++i) {
        put_at(newv, i, DATE_MISSING);
        if (num_at(tv, i) == x) o = i;
    }
    if (o == 0 || values[0] == HAVER_SENTINEL) return 5;
    // Only the first date is looked up, so the time variable must rise by one per observation
    // without gaps. For a weekly target it counts days: the fourth value lands 21 observations
    // after the first.
    const int64_t step = haver_is_weekly(target) ? 7 : 1;
    // The area is longer than the data, so sentinels are skipped, and values that would fall after
    // observation N are dropped.
    for (double v : values) {
        if (o <= N && v != HAVER_SENTINEL) {
            put_at(newv, o, v == HAVER_NA ? na_value : v);
            // A not-available value is marked as well, so the caller can tell it from an
            // observation the series did not reach.
            put_at(mv, o, 1.0);
        }
        o += step;
    }
    return 0;
}

// How many periods of the frequency the calendar holds (years 100 to 9999).
int64_t calendar_periods(int32_t code)
{
    // 9,900 years, which makes 39,600 quarters or 118,800 months.
    const int64_t years = 9999 - 100 + 1;
    if (code == HAVER_ANNUAL) return years;
    if (code == HAVER_QUARTERLY) return years * 4;
    if (code == HAVER_MONTHLY) return years * 12;
    const int64_t days = static_cast<int64_t>(date_mdy(12.0, 31.0, 9999.0) - date_mdy(1.0, 1.0, 100.0)) + 1;
    // The added one covers a week that is only partly inside the calendar.
    if (haver_is_weekly(code)) return days / 7 + 1;
    return code == HAVER_DAILY ? days : 0;
}

}  // namespace

int haver_value_area(int32_t first, int32_t last, int32_t code, int32_t count, size_t floor,
                     std::vector<double> *area)
{
    int64_t n = haver_span_values(first, last, code);
    if (n <= 0) return 5;
    // The library's count can raise the size but not past the calendar: a span of 40 annual
    // periods with a count of 50 gives 50, with a count of a million 9,900. A negative count or an
    // unknown frequency leaves the span as it is.
    n = std::max<int64_t>(n, std::min<int64_t>(count, calendar_periods(code)));
    try {
        area->assign(std::max<size_t>(floor, static_cast<size_t>(n) + 1), HAVER_SENTINEL);
    } catch (const std::bad_alloc &) {
        area->clear();
        return 909;
    }
    return 0;
}

int haver_series_var_create(const char *database, const char *newvar, haver_series_info *rec, bool friday)
{
    if (varname_check_new(newvar, ST_DOUBLE) != 0) return -1;
    // The number is looked up by name once varname_check_new has accepted it; 0 or less means the
    // variable is not there.
    const int v = varname_find_exact(newvar);
    if (v <= 0) return -1;
    const std::string desc = hsi_text(*rec, HSI_DESC, 82).substr(0, 320);
    bool cut = false;
    var_label_set(v, desc.c_str(), &cut);
    // The caller's record is changed here, and it must happen before the list below, which takes
    // Source from the long field.
    if (hsi_text(*rec, HSI_LSOURCE, 10).empty())
        hsi_set_text(rec, HSI_LSOURCE, 10, hsi_text(*rec, HSI_SOURCE, 6).c_str());

    const int32_t freq = hsi_int(*rec, HSI_FREQ);
    std::string stamp;
    int32_t tm[9] = {};
    // haver_get_series does not require this library entry to be bound. Without it, or when it
    // fails, the raw stamp is stored as a number.
    if (haver_binding.convert_modified_date &&
        haver_binding.convert_modified_date(hsi_int(*rec, HSI_STAMP), tm) == 0)
        stamp = haver_mod_time_text(tm);
    if (stamp.empty()) stamp = int_text(hsi_int(*rec, HSI_STAMP));
    char fname[40];
    haver_freq_name(freq, fname, 33);

    std::vector<char> dir(std::strlen(database) + 2), file(std::strlen(database) + 2);
    path_split(database, dir.data(), file.data());

    const std::pair<const char *, std::string> chars[] = {
        {"SourceDescription", hsi_text(*rec, HSI_SRCDESC, 70)},
        {"Source", hsi_text(*rec, HSI_LSOURCE, 10)},
        {"EndDate", period_text(hsi_int(*rec, HSI_LAST), freq)},
        {"StartDate", period_text(hsi_int(*rec, HSI_FIRST), freq)},
        {"Geography2", hsi_text(*rec, HSI_GEO2, 8)},
        {"Geography1", hsi_text(*rec, HSI_GEO1, 8)},
        {"Group", hsi_text(*rec, HSI_GROUP, 4)},
        {"DataType", hsi_text(*rec, HSI_DATATYPE, 8)},
        {"AggType", agg_name(hsi_int(*rec, HSI_AGGTYPE))},
        {"DifType", int_text(hsi_int(*rec, HSI_DIFTYPE))},
        {"DecPrecision", int_text(hsi_int(*rec, HSI_DECIMALS))},
        {"Magnitude", int_text(hsi_int(*rec, HSI_MAGNITUDE))},
        {"Frequency", fname},
        {"DateTimeMod", stamp},
        {"Series", hsi_text(*rec, HSI_NAME, 12)},
        {"Path", dir.data()},
        {"HaverDB", file.data()},
    };
    for (const auto &c : chars) char_set(newvar, c.first, c.second.c_str());
    if (const char *day = haver_weekday_name(freq)) char_set(newvar, "cdow", day);
    // Set after the weekday of the series' own frequency, so Friday stands for a daily series
    // turned into weeks.
    if (friday) char_set(newvar, "cdow", "Friday");
    return v;
}

int32_t haver_get_series(const char *database, const char *series, const char *newvar, double lower, double upper,
                         double target_value, double na_value, int32_t tv, int32_t mv)
{
    const haver_binding_state &b = haver_binding;
    // The range is tested before the cast, which is undefined for a double that does not fit.
    // Missing and out-of-range targets become 0 and are refused below.
    const int32_t target = target_value < 2147483647.0 && target_value > -2147483648.0
                               ? static_cast<int32_t>(target_value)
                               : 0;
    if (!database || !series || !newvar || !b.get_data || !b.get_info || target == 0) return -1;
    if (dsa_sys.mirror.N == 0) return 6;
    // Variables the values could not be written beside.
    if (!numeric_var(tv) || !numeric_var(mv)) return -1;

    haver_series_info rec{};
    if (int32_t rc = b.get_info(database, series, &rec)) return rc;
    int32_t s = hsi_int(rec, HSI_FREQ);
    // The weekly codes 50 to 59 are treated as one, so the comparison with the target does not
    // depend on the weekday a weekly series ends on.
    if (s >= 50 && s <= 59) s = HAVER_WEEKLY_FRI;
    bool friday = false;
    if (!haver_known_freq(target)) return 4;
    if (target == HAVER_WEEKLY_FRI && s == HAVER_DAILY)
        friday = true;
    else if (s < target)
        return 4;

    // Both ends are dates in the target's frequency, so they compare directly with the caller's
    // bounds.
    const double f = haver_date_value_as(hsi_int(rec, HSI_FIRST), s, target);
    const double g = haver_date_value_as(hsi_int(rec, HSI_LAST), s, target);
    if (f > g) return 5;
    const bool weekly = haver_is_weekly(target);
    // A missing bound is no bound.
    const bool has_lower = lower < DATE_MISSING, has_upper = upper < DATE_MISSING;

    int32_t h = 0, k = 0;
    if (!has_lower || f >= lower) {
        if (haver_period_of_date(target, f, &h)) return 4;
    } else {
        if (haver_period_of_date(target, lower, &h)) return 4;
        // A weekly period starts from a date on the series' own weekday, so the bound moves
        // forward to it: a Wednesday (3) bound for a Friday (5) series moves 2 days on. Moving
        // back would take in a week before the bound.
        if (weekly) haver_period_of_date(target, lower + forward_days(dow(lower), dow(f)), &h);
    }
    if (!has_upper || g <= upper) {
        if (haver_period_of_date(target, g, &k)) return 4;
    } else {
        if (haver_period_of_date(target, upper, &k)) return 4;
        // The upper bound moves back for the same reason: with a Friday (5) series and a Tuesday
        // (2) bound, forward_days(5, 2) is 4, and Tuesday less 4 days is the Friday before.
        if (weekly) haver_period_of_date(target, upper - forward_days(dow(g), dow(upper)), &k);
    }

    // Room for every period asked for, so the library never writes past it;
    // periods that give no span are not asked for.
    std::vector<double> values;
    if (int rc = haver_value_area(h, k, target, hsi_int(rec, HSI_NOBS), FETCH_AREA, &values)) return rc;
    if (int32_t rc = b.get_data(database, &rec, h, k, target, values.data())) return rc;
    // Tested before the variable is created, so a series without data adds nothing to the dataset.
    if (values[0] == HAVER_SENTINEL) return 5;
    const int v = haver_series_var_create(database, newvar, &rec, friday);
    if (v < 0) return 3;
    return series_fill(v, tv, mv, haver_date_value(h, target), target, values, na_value, friday);
}
