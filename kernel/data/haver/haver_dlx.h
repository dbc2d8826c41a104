// The outside vendor's economic-database library: loading it from the path
// of the haverdll setting (else utilities/haver/libdlxapi64.so under the
// installation), binding its twelve entry points, the series record it
// fills, and the conversions between its frequency codes and period numbers
// and the package's date values.
//
// The library is never unloaded while the program runs. Everything runs on
// the kernel's thread.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>

// The path named in the messages when the library cannot be loaded.
extern const char HAVER_DEFAULT_PATH[];

// Frequency codes of the series record.
enum : int32_t {
    HAVER_ANNUAL = 10,
    HAVER_QUARTERLY = 30,
    HAVER_MONTHLY = 40,
    HAVER_WEEKLY_MON = 51,
    HAVER_WEEKLY_FRI = 55,
    HAVER_WEEKLY_SUN = 57,
    HAVER_DAILY = 60,
};

// A value array's unused entries hold this before the library writes.
constexpr double HAVER_SENTINEL = 4294967295.0;
// The vendor's code for a value that is not available.
constexpr double HAVER_NA = 1.0e9;

// The series record: 244 bytes, little-endian, texts NUL-terminated within
// their room. Room for 256 bytes is kept, so that a library that writes a
// little more writes into the record.
constexpr int HAVER_RECORD_BYTES = 244;
struct haver_series_info {
    unsigned char b[256];
};
// Field offsets of the record.
enum : int {
    HSI_NAME = 0,           // 12 bytes
    HSI_FIRST = 12,
    HSI_LAST = 16,
    HSI_NOBS = 20,
    HSI_FREQ = 24,
    HSI_STAMP = 28,
    HSI_MAGNITUDE = 32,
    HSI_DECIMALS = 36,
    HSI_DIFTYPE = 40,
    HSI_AGGTYPE = 44,
    HSI_DATATYPE = 48,      // 8
    HSI_GROUP = 56,         // 4
    HSI_SOURCE = 60,        // 6
    HSI_GEO1 = 66,          // 8
    HSI_GEO2 = 74,          // 8
    HSI_DESC = 82,          // 82
    HSI_LSOURCE = 164,      // 10
    HSI_SRCDESC = 174,      // 70
};
inline int32_t hsi_int(const haver_series_info &r, int off)
{
    int32_t x;
    std::memcpy(&x, r.b + off, 4);
    return x;
}
inline void hsi_set_int(haver_series_info *r, int off, int32_t x) { std::memcpy(r->b + off, &x, 4); }
// The text of the field at off whose room is n bytes (to its first NUL).
std::string hsi_text(const haver_series_info &r, int off, int n);
// Writes text into the field (cut to n - 1 bytes, NUL-filled).
void hsi_set_text(haver_series_info *r, int off, int n, const char *text);

// The entry points as this package calls them.
using dlx_open_fn = int32_t (*)(const char *database);
using dlx_close_fn = int32_t (*)();
using dlx_info_fn = int32_t (*)(const char *database, const char *name, haver_series_info *record);
using dlx_next_fn = int32_t (*)(const char *database, const char *previous, haver_series_info *record);
using dlx_data_fn = int32_t (*)(const char *database, haver_series_info *record, int32_t first, int32_t last,
                                int32_t freq, double *values);
using dlx_alldata_fn = int32_t (*)(const char *database, haver_series_info *record, int32_t *first,
                                   int32_t *last, double *values);
using dlx_stamp_fn = int32_t (*)(int32_t stamp, int32_t *time_record);
using dlx_mode_fn = int32_t (*)(int32_t mode);
using dlx_unused_fn = void (*)();

struct haver_binding_state {
    void *handle = nullptr;
    bool bound = false;
    dlx_open_fn open_db = nullptr;
    dlx_close_fn close_db = nullptr;
    dlx_unused_fn get_desc = nullptr;
    dlx_info_fn get_info = nullptr;
    dlx_alldata_fn get_all_data = nullptr;
    dlx_data_fn get_data = nullptr;
    dlx_next_fn get_next_var = nullptr;
    dlx_unused_fn get_obs_num = nullptr;
    dlx_unused_fn get_date = nullptr;
    dlx_stamp_fn convert_modified_date = nullptr;
    dlx_mode_fn set_merge_data = nullptr;
    dlx_mode_fn set_aggregation = nullptr;
};
extern haver_binding_state haver_binding;

// Silent binding for the Kavu built-ins: 0 bound, -1 the library did not
// load, -2 an entry point is missing or the aggregation call failed.
int haver_dll_load();
// The binding of the haver command: 0, or 684 after its messages.
int haver_bind_command();
// True after printing the missing-entry message when p is null and a name
// is given.
bool haver_entry_missing_msg(const void *p, const char *name);
// Forgets the binding (the library stays loaded): for tests only.
void haver_binding_reset();

// Frequency name, at most size - 1 bytes and a NUL.
void haver_freq_name(int32_t code, char *out, int size);
// "%ty", "%tq", "%tm" or "%td" into out (4 bytes); null out is ignored.
void haver_freq_format(char *out, int32_t code);
// The weekday name of a weekly code (51 Monday ... 57 Sunday), else null.
const char *haver_weekday_name(int32_t code);
bool haver_is_weekly(int32_t code);
// A known frequency code (10, 30, 40, 51..57, 60).
bool haver_known_freq(int32_t code);

double haver_date_value(int32_t period, int32_t code);
double haver_date_value_as(int32_t period, int32_t from, int32_t to);
// 0, or 4 for a code outside the table (out unchanged).
int haver_period_of_date(int32_t code, double x, int32_t *out);

// The date-time text of a converted modification time (seconds, minutes,
// hours, day, month 0-11, years since 1900) in "%tc" form; empty when the
// time of day is out of range or the value is missing.
std::string haver_mod_time_text(const int32_t tm[6]);
// The daily date of the converted time in "%td" form.
std::string haver_mod_date_text(const int32_t tm[6]);
// A date value by a display format ("%9.0g" when it does not parse).
std::string haver_format_date(double x, const char *fmt);

// How many values of the frequency lie from the first to the last period
// (by calendar, so at least as many as the library can write); 0 when the
// periods are not dates of the calendar or the last is before the first.
int64_t haver_span_values(int32_t first, int32_t last, int32_t code);
