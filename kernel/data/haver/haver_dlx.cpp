// Loading and binding the vendor's database library, and its period
// numbers as date values.
#include "kernel/data/haver/haver_dlx.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <algorithm>

#include "kernel/expr/dates/date_display.h"
#include "kernel/expr/dates/date_calendar.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/utilities.h"
#include "kernel/interp/settings/settings_network.h"
#include "kernel/programs/update/update_dates.h"
#include "platform/dynlib.h"

// Binds the vendor library into the one shared haver_binding and translates between its packed
// records and period numbers and the package's own values. A binding call, noisy for the command
// or silent for the built-ins, must succeed before any entry pointer is used; later calls find the
// binding in place. The conversions need no library: a period packs the years since 1900 with a
// quarter, month or month and day, which are split off by division and joined again as decimal
// text. The span count and the date texts build on those conversions.
const char HAVER_DEFAULT_PATH[] = "utilities/haver/libdlxapi64.so";

// The bound flag is set only after all twelve names were found. A handle without the flag means
// that an attempt stopped at a missing name, possibly with some slots already filled.
haver_binding_state haver_binding;

namespace {

constexpr size_t PATH_KEEP = 5286;

// The slot is the address of a pointer inside haver_binding, so storing a looked-up symbol through
// it updates the shared state directly.
struct entry_slot {
    const char *name;
    void **slot;
};

// The twelve entry points in binding order.
void entry_slots(entry_slot out[12])
{
    haver_binding_state &b = haver_binding;
    const entry_slot s[12] = {
        {"DLXOpenDatabase", reinterpret_cast<void **>(&b.open_db)},
        {"DLXCloseDatabase", reinterpret_cast<void **>(&b.close_db)},
        {"DLXGetDesc", reinterpret_cast<void **>(&b.get_desc)},
        {"DLXGetInfo", reinterpret_cast<void **>(&b.get_info)},
        {"DLXGetAllData", reinterpret_cast<void **>(&b.get_all_data)},
        {"DLXGetData", reinterpret_cast<void **>(&b.get_data)},
        {"DLXGetNextVar", reinterpret_cast<void **>(&b.get_next_var)},
        {"GetObsNum", reinterpret_cast<void **>(&b.get_obs_num)},
        {"GetDate", reinterpret_cast<void **>(&b.get_date)},
        {"ConvertModifiedDate", reinterpret_cast<void **>(&b.convert_modified_date)},
        {"DLXSetMergeData", reinterpret_cast<void **>(&b.set_merge_data)},
        {"DLXSetAggregation", reinterpret_cast<void **>(&b.set_aggregation)},
    };
    for (int i = 0; i < 12; ++i) out[i] = s[i];
}

// The haverdll setting (its first 5,286 bytes), else the default under the
// installation.
std::string library_path()
{
    const std::string &set = settings_net.haverdll;
    if (!set.empty()) return set.substr(0, PATH_KEEP);
    return update_install_dir() + HAVER_DEFAULT_PATH;
}

// Looks the names up in order; false at the first missing one (the message
// printed when noisy), the slots found so far kept.
bool bind_entries(bool noisy)
{
    entry_slot slots[12];
    entry_slots(slots);
    for (const entry_slot &e : slots) {
        *e.slot = plat_dynlib_symbol(haver_binding.handle, e.name);
        // Both arms are true for a missing entry; the noisy one prints its message on the way.
        if (noisy ? haver_entry_missing_msg(*e.slot, e.name) : *e.slot == nullptr) return false;
    }
    return true;
}

int32_t idiv(int32_t a, int32_t b) { return a / b; }
int32_t imod(int32_t a, int32_t b) { return a % b; }

// The decimal text of head followed by tail (of digits digits) read back
// as an integer, as the period numbers are formed.
int32_t joined_period(int64_t head, int64_t tail, int digits)
{
    // The zero padding keeps the parts in their decimal places. Head 99 and tail 3 with two digits
    // give 9903; without padding they would give 993. Head 103 and tail 715 with four digits give
    // 1030715.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%lld%0*lld", static_cast<long long>(head), digits, static_cast<long long>(tail));
    return static_cast<int32_t>(std::strtol(buf, nullptr, 10));
}

}  // namespace

std::string hsi_text(const haver_series_info &r, int off, int n)
{
    const char *p = reinterpret_cast<const char *>(r.b + off);
    size_t len = 0;
    // The room is cut at the end of the record, and a field without a NUL is returned at its full
    // room, so reading stops inside the buffer for an offset within it.
    const size_t room = off + n <= static_cast<int>(sizeof r.b) ? static_cast<size_t>(n) : sizeof r.b - off;
    while (len < room && p[len]) ++len;
    return std::string(p, len);
}

void hsi_set_text(haver_series_info *r, int off, int n, const char *text)
{
    // Clearing the whole field first removes the tail of a longer old text and supplies the NUL. A
    // 12-byte field keeps at most 11 bytes of text.
    std::memset(r->b + off, 0, static_cast<size_t>(n));
    const size_t len = std::min(std::strlen(text), static_cast<size_t>(n - 1));
    std::memcpy(r->b + off, text, len);
}

bool haver_entry_missing_msg(const void *p, const char *name)
{
    if (p || !name) return false;
    err_print(std::string("The function ") + name + " could not be found in " + HAVER_DEFAULT_PATH + ", \n");
    err_print("therefore, some haver features may be unavailable.\n");
    return true;
}

int haver_bind_command()
{
    if (haver_binding.bound) return 0;
    // An earlier binding stopped at a missing entry point.
    if (haver_binding.handle) return 684;
    void *lib = plat_dynlib_open(library_path().c_str());
    // The handle stays null when the open fails, so the next command tries again with the setting
    // as it then is. After a missing entry the handle stays set, and later commands return 684
    // without repeating the messages.
    if (!lib) {
        err_print(std::string("The ") + HAVER_DEFAULT_PATH + " could not be found on this system.\n");
        err_print("Contact Haver Analytics for instructions on how \n");
        err_print("to install the latest version of this DLL.\n\n");
        err_print("Until then, haver will be unavailable.\n");
        return 684;
    }
    haver_binding.handle = lib;
    if (!bind_entries(true)) return 684;
    haver_binding.bound = true;
    return 0;
}

int haver_dll_load()
{
    if (haver_binding.bound) {
        // The merge mode is set again even when already bound, since the haver command switches it
        // to 0.
        haver_binding.set_merge_data(1);
        return 0;
    }
    void *lib = plat_dynlib_open(library_path().c_str());
    if (!lib) return -1;
    haver_binding.handle = lib;
    if (!bind_entries(false)) return -2;
    haver_binding.bound = true;
    if (haver_binding.set_aggregation(0) != 0) return -2;
    haver_binding.set_merge_data(1);
    return 0;
}

void haver_binding_reset() { haver_binding = haver_binding_state{}; }

void haver_freq_name(int32_t code, char *out, int size)
{
    if (!out || size <= 0) return;
    const char *name = "UNKNOWN";
    if (code == HAVER_ANNUAL) name = "Annual";
    else if (code == HAVER_QUARTERLY) name = "Quarterly";
    else if (code == HAVER_MONTHLY) name = "Monthly";
    else if (haver_is_weekly(code)) name = "Weekly";
    else if (code == HAVER_DAILY) name = "Daily";
    std::snprintf(out, static_cast<size_t>(size), "%s", name);
}

void haver_freq_format(char *out, int32_t code)
{
    if (!out) return;
    // Weekly codes share %td with daily ones because their periods are full dates, not week
    // numbers. Unknown codes fall there too.
    const char *f = code == HAVER_ANNUAL ? "%ty" : code == HAVER_QUARTERLY ? "%tq" : code == HAVER_MONTHLY ? "%tm" : "%td";
    std::memcpy(out, f, 4);
}

const char *haver_weekday_name(int32_t code)
{
    static const char *const names[7] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
    // The range check comes before the index: code 53 gives index 2, Wednesday, while a code
    // outside 51 to 57 gives null.
    return haver_is_weekly(code) ? names[code - HAVER_WEEKLY_MON] : nullptr;
}

bool haver_is_weekly(int32_t code) { return code >= HAVER_WEEKLY_MON && code <= HAVER_WEEKLY_SUN; }

bool haver_known_freq(int32_t code)
{
    return code == HAVER_ANNUAL || code == HAVER_QUARTERLY || code == HAVER_MONTHLY || haver_is_weekly(code) ||
           code == HAVER_DAILY;
}

// Annual 103 gives 2003 itself, and monthly 10307 gives July 2003. Daily or weekly 1030715 splits
// into 103, 07 and 15, so 15 July 2003. An unknown code gives 0.0, which cannot be told from a
// real date value, so callers have to check the code separately.
double haver_date_value(int32_t p, int32_t code)
{
    switch (code) {
    case HAVER_ANNUAL: return static_cast<double>(p) + 1900.0;
    // Three times the quarter is its last month: 1033 is quarter 3 of 2003, dated 1 September,
    // which bif_qofd turns into the quarter's value.
    case HAVER_QUARTERLY: return bif_qofd(date_mdy(3.0 * imod(p, 10), 1.0, idiv(p, 10) + 1900.0));
    case HAVER_MONTHLY: return bif_mofd(date_mdy(imod(p, 100), 1.0, idiv(p, 100) + 1900.0));
    default: break;
    }
    if (haver_is_weekly(code) || code == HAVER_DAILY)
        return date_mdy(imod(idiv(p, 100), 100), imod(p, 100), idiv(p, 10000) + 1900.0);
    return 0.0;
}

// Converts only towards a coarser frequency, going through a daily date where the source is
// quarterly or monthly. Towards a finer one the value comes back unchanged, still in the units of
// the source frequency: a year asked for as months stays a year.
double haver_date_value_as(int32_t p, int32_t from, int32_t to)
{
    const double v = haver_date_value(p, from);
    if (from == to) return v;
    const bool daily_from = haver_is_weekly(from) || from == HAVER_DAILY;
    switch (to) {
    case HAVER_ANNUAL:
        if (from == HAVER_QUARTERLY) return bif_year(bif_dofq(v));
        if (from == HAVER_MONTHLY) return bif_year(bif_dofm(v));
        if (daily_from) return bif_year(v);
        return v;
    case HAVER_QUARTERLY:
        if (from == HAVER_MONTHLY) return bif_qofd(bif_dofm(v));
        if (daily_from) return bif_qofd(v);
        return v;
    case HAVER_MONTHLY:
        if (daily_from) return bif_mofd(v);
        return v;
    default: return v;
    }
}

int haver_period_of_date(int32_t code, double x, int32_t *out)
{
    int32_t m = 0, d = 0, y = 0;
    if (code == HAVER_ANNUAL) {
        *out = static_cast<int32_t>(std::trunc(x - 1900.0));
        return 0;
    }
    if (code == HAVER_QUARTERLY) {
        // A quarterly value counts quarters, so it becomes a day first; the year and the quarter
        // are then both taken from that day.
        const double day = bif_dofq(x);
        date_split_mdy(day, &m, &d, &y);
        *out = joined_period(static_cast<int64_t>(y) - 1900, static_cast<int64_t>(bif_quarter(day)), 1);
        return 0;
    }
    if (code == HAVER_MONTHLY) {
        date_split_mdy(bif_dofm(x), &m, &d, &y);
        *out = joined_period(static_cast<int64_t>(y) - 1900, m, 2);
        return 0;
    }
    if (haver_is_weekly(code) || code == HAVER_DAILY) {
        // Month and day are joined as one four-digit tail: 15 July is 715, padded to 0715, and
        // after 103 for the year 2003 gives 1030715.
        date_split_mdy(x, &m, &d, &y);
        *out = joined_period(static_cast<int64_t>(y) - 1900, static_cast<int64_t>(m) * 100 + d, 4);
        return 0;
    }
    return 4;
}

std::string haver_format_date(double x, const char *fmt)
{
    char buf[DFMT_BUFFER];
    date_format f;
    if (dfmt_parse(&f, fmt) != 0)
        dfmt_value(buf, "%9.0g", x);
    else
        dfmt_datetime(buf, &f, x);
    // The text without the blanks of its display width.
    std::string s = buf;
    const size_t a = s.find_first_not_of(' ');
    // A text of blanks only must leave here, as there is no first or last character to cut
    // between.
    if (a == std::string::npos) return std::string();
    const size_t e = s.find_last_not_of(' ');
    return s.substr(a, e - a + 1);
}

std::string haver_mod_time_text(const int32_t tm[6])
{
    if (tm[2] >= 24 || tm[1] >= 60 || tm[0] >= 60) return std::string();
    const double days = date_mdy(tm[4] + 1.0, tm[3], tm[5] + 1900.0);
    // Written as a negated comparison so that a NaN is turned away along with the missing values.
    if (!(days < DATE_MISSING)) return std::string();
    // Days become hours, minutes, seconds and then milliseconds, each step adding its own part.
    // Day 1 at 02:03:04 is 26 hours, 1563 minutes, 93784 seconds, so 93784000.
    const double ms = (((days * 24.0 + tm[2]) * 60.0 + tm[1]) * 60.0 + tm[0]) * 1000.0;
    return haver_format_date(ms, "%tc");
}

std::string haver_mod_date_text(const int32_t tm[6])
{
    std::string s = haver_format_date(date_mdy(tm[4] + 1.0, tm[3], tm[5] + 1900.0), "%td");
    return s.substr(0, 32);
}

int64_t haver_span_values(int32_t first, int32_t last, int32_t code)
{
    const double a = haver_date_value(first, code), b = haver_date_value(last, code);
    // Returning 0 here keeps missing and reversed spans out of the arithmetic below.
    if (!(a < DATE_MISSING) || !(b < DATE_MISSING) || b < a) return 0;
    // A year is a date value of its own: it must be one the calendar holds,
    // as the other frequencies' periods must.
    if (code == HAVER_ANNUAL && (!(date_mdy(1.0, 1.0, a) < DATE_MISSING) || !(date_mdy(1.0, 1.0, b) < DATE_MISSING)))
        return 0;
    // Both ends count. Monthly 9911 to 10002 is November to February, 4 values, whereas the raw
    // period numbers differ by 91; that is why the count uses date values.
    double n = b - a + 1.0;
    // Weekly date values are days, so whole weeks are counted: 3 to 17 January 2003 is 14 days,
    // giving 3 values.
    if (haver_is_weekly(code)) n = std::floor((b - a) / 7.0) + 1.0;
    // An unknown code dates both ends as 0.0, which would count as one value without this test.
    if (!haver_known_freq(code)) return 0;
    return n > 1e9 ? 1000000000 : static_cast<int64_t>(n);
}
