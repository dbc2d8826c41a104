// A stand-in economic-database library for the tests: the twelve entry
// points of the vendor interface over a small database held in this file,
// so that loading, listing, loading series and fetching them for the Kavu
// built-ins all run without the vendor's library.
//
// A database is named by the last part of its path: "haverdb" (with or
// without an extension) is the fixture database, "emptydb" one without
// series; "filedb" is the fixture too, but only where the path names a file
// that exists (so that the folder a name is looked for in shows); every
// other name is not found (status 1). Statuses of the data
// calls: 1 database not found, 2 series not found, 3 the values cannot be
// given (a target frequency above the series').
//
// Period numbers: annual Y, quarterly Y * 10 + q, monthly Y * 100 + m,
// weekly and daily Y * 10000 + m * 100 + d, with Y the year less 1900.
// Modification stamps count minutes from 01jan2000 00:00; a negative stamp
// cannot be converted.
//
// A path whose last part begins with "names" and names a file is a
// stranger's database: one annual series (2000 and 2001, values 1 and 2)
// for each line of the file, named by the line's bytes as they stand.
//
// A path whose last part begins with "records" and names a file is a
// stranger's answers: each line "name frequency first last count" gives a
// record with those fields as they stand, whatever they say, over the two
// values 1 and 2 (all the data calls write those two values only).
//
// Built with HAVER_STUB_NO_GETDATE it lacks the entry point GetDate.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#define STUB_API extern "C" __attribute__((visibility("default")))

namespace {

// ---- calendar ----------------------------------------------------------------------

// Days from 01jan1970 of a civil date, and back.
int64_t days_from_civil(int64_t y, int64_t m, int64_t d)
{
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}
void civil_from_days(int64_t z, int64_t *y, int64_t *m, int64_t *d)
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    *d = doy - (153 * mp + 2) / 5 + 1;
    *m = mp + (mp < 10 ? 3 : -9);
    *y = yoe + era * 400 + (*m <= 2);
}
// 0 Sunday ... 6 Saturday.
int weekday(int64_t days) { return static_cast<int>(((days % 7) + 11) % 7); }

bool weekly(int f) { return f >= 51 && f <= 57; }
bool dayly(int f) { return weekly(f) || f == 60; }

// A period as an ordinal of its frequency: years, quarters or months from
// year 0, days from 1970.
int64_t ordinal(int32_t p, int f)
{
    if (f == 10) return p + 1900;
    if (f == 30) return (p / 10 + 1900) * 4 + (p % 10 - 1);
    if (f == 40) return (p / 100 + 1900) * 12 + (p % 100 - 1);
    return days_from_civil(p / 10000 + 1900, (p / 100) % 100, p % 100);
}
int32_t period_of(int64_t o, int f)
{
    if (f == 10) return static_cast<int32_t>(o - 1900);
    if (f == 30) return static_cast<int32_t>((o / 4 - 1900) * 10 + o % 4 + 1);
    if (f == 40) return static_cast<int32_t>((o / 12 - 1900) * 100 + o % 12 + 1);
    int64_t y, m, d;
    civil_from_days(o, &y, &m, &d);
    return static_cast<int32_t>((y - 1900) * 10000 + m * 100 + d);
}
// The ordinal of the period of frequency to (lower) that holds the day,
// month or quarter o of frequency from.
int64_t fold(int64_t o, int from, int to)
{
    int64_t y, m, d;
    if (dayly(from)) {
        if (weekly(to)) {
            // Weeks end on Friday: the Friday on or after the day.
            return o + ((5 - weekday(o)) + 7) % 7;
        }
        civil_from_days(o, &y, &m, &d);
        if (to == 40) return y * 12 + m - 1;
        if (to == 30) return y * 4 + (m - 1) / 3;
        return y;
    }
    if (from == 40) {
        if (to == 30) return (o / 12) * 4 + (o % 12) / 3;
        return o / 12;
    }
    if (from == 30) return o / 4;
    return o;
}
int rank(int f) { return f / 10; }

// ---- the fixture database -----------------------------------------------------------

struct series {
    std::string name;
    int freq;
    int64_t first;                 // ordinal of the first period
    std::vector<double> values;
    int32_t stamp;
    int agg;
    std::string desc;
    std::string lsource;
    // A stranger's record: its periods and count as given.
    bool raw = false;
    int32_t raw_first = 0, raw_last = 0, raw_count = 0;
};

// Ordinals of the series' periods in order.
std::vector<int64_t> periods(const series &s)
{
    std::vector<int64_t> p;
    int64_t o = s.first;
    for (size_t i = 0; i < s.values.size(); ++i) {
        p.push_back(o);
        if (weekly(s.freq)) o += 7;
        else if (s.freq == 60) o += weekday(o) == 5 ? 3 : 1;
        else ++o;
    }
    return p;
}

int32_t stamp_of(int y, int mo, int d, int h, int mi)
{
    return static_cast<int32_t>((days_from_civil(y, mo, d) - days_from_civil(2000, 1, 1)) * 1440 + h * 60 + mi);
}

std::vector<double> counting(size_t n, double from)
{
    std::vector<double> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = from + static_cast<double>(i);
    return v;
}

std::vector<series> build_fixture()
{
    std::vector<series> db;
    db.push_back({"ANN", 10, 2000, {1, 2, 3, 4, 5}, stamp_of(2021, 3, 15, 10, 30), 1, "Annual series", "BEA"});
    {
        // 1998q1 .. 2006q4, 2001q2 not available.
        std::vector<double> v = counting(36, 101);
        v[13] = 1.0e9;
        db.push_back({"GDPQ", 30, 1998 * 4, v, stamp_of(2019, 7, 4, 12, 0), 2,
                      "Gross domestic product, quarterly, in billions of chained dollars.", ""});
    }
    db.push_back({"CPIM", 40, 2019 * 12, counting(24, 1), stamp_of(2020, 12, 31, 23, 59), 1,
                  "Consumer price index, all urban consumers, seasonally adjusted, 1982", "BLS"});
    db.push_back({"WKMON", 51, days_from_civil(2020, 1, 6), counting(6, 10), stamp_of(2020, 2, 1, 0, 0), 3,
                  "Weekly on Mondays", ""});
    db.push_back({"WKFRI", 55, days_from_civil(2020, 1, 3), counting(6, 20), stamp_of(2020, 2, 1, 0, 0), 3,
                  "Weekly on Fridays", ""});
    db.push_back({"DLY", 60, days_from_civil(2020, 1, 1), counting(10, 1), stamp_of(2020, 1, 20, 8, 5), 1,
                  "Daily rate", "FRB"});
    db.push_back({"GDP.X", 30, 2000 * 4, {1, 2, 3, 4}, stamp_of(2020, 1, 1, 0, 0), 1, "Name with a full stop", ""});
    db.push_back({"time", 30, 2020 * 4, counting(4, 1), stamp_of(2020, 1, 1, 0, 0), 1, "A series named time", ""});
    // 19,000 weekdays from Monday 01jan1990: longer than both value areas of
    // the loading code's first design.
    db.push_back({"LONGD", 60, days_from_civil(1990, 1, 1), counting(19000, 1), stamp_of(2020, 1, 1, 0, 0), 1,
                  "A long daily series", ""});
    db.push_back({"TENCHARNAM", 10, 2001, {7, 8}, stamp_of(2020, 1, 1, 0, 0), 1, "Ten-byte name", ""});
    // Its stamp cannot be converted.
    db.push_back({"BIG", 10, 2000, {1.0e9, 2, 1.0e9}, -5, 1, "With not-available values", ""});
    // A stranger's database: HAVER_STUB_TEXT_FILE names a file whose text
    // becomes ANN's description (its variable label).
    if (const char *file = std::getenv("HAVER_STUB_TEXT_FILE")) {
        if (std::FILE *f = std::fopen(file, "rb")) {
            std::string text;
            char buf[512];
            size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, f)) > 0 && text.size() < 4096) text.append(buf, n);
            std::fclose(f);
            db[0].desc = text;
        }
    }
    return db;
}

const std::vector<series> &fixture()
{
    static const std::vector<series> db = build_fixture();
    return db;
}

// The database a path names: 1 the fixture, 2 the empty one, 0 none.
int database_of(const char *path)
{
    if (!path) return 0;
    std::string base = path;
    const size_t slash = base.find_last_of('/');
    if (slash != std::string::npos) base = base.substr(slash + 1);
    const size_t dot = base.find('.');
    if (dot != std::string::npos) base = base.substr(0, dot);
    if (base == "haverdb") return 1;
    if (base == "emptydb") return 2;
    if (base == "filedb") return access(path, F_OK) == 0 ? 1 : 0;
    if (base.compare(0, 5, "names") == 0 && access(path, F_OK) == 0) return 3;
    if (base.compare(0, 7, "records") == 0 && access(path, F_OK) == 0) return 4;
    return 0;
}

// The series of the names database read last (database 3).
std::vector<series> names_db;

void read_names_db(const char *path)
{
    names_db.clear();
    std::FILE *f = std::fopen(path, "rb");
    if (!f) return;
    std::string line;
    int c;
    while ((c = std::fgetc(f)) != EOF) {
        if (c != '\n') {
            line += static_cast<char>(c);
            continue;
        }
        names_db.push_back({line, 10, 2000, {1, 2}, stamp_of(2020, 1, 1, 0, 0), 1, "Named by a stranger", ""});
        line.clear();
    }
    std::fclose(f);
}

// The series of the records database read last (database 4).
std::vector<series> records_db;

void read_records_db(const char *path)
{
    records_db.clear();
    std::FILE *f = std::fopen(path, "rb");
    if (!f) return;
    char name[64];
    long freq, first, last, count;
    while (std::fscanf(f, "%63s %ld %ld %ld %ld", name, &freq, &first, &last, &count) == 5) {
        series s{name, static_cast<int>(freq), 0, {1, 2}, stamp_of(2020, 1, 1, 0, 0), 1, "A stranger's record", ""};
        s.raw = true;
        s.raw_first = static_cast<int32_t>(first);
        s.raw_last = static_cast<int32_t>(last);
        s.raw_count = static_cast<int32_t>(count);
        records_db.push_back(s);
    }
    std::fclose(f);
}

int open_db = 0;    // the database opened by DLXOpenDatabase

// The database of a call: the path's, or the open one for a null or empty
// path (the series list names the open database so).
int call_db(const char *path) { return path && *path ? database_of(path) : open_db; }

const std::vector<series> &series_of(int db)
{
    static const std::vector<series> none;
    return db == 1 ? fixture() : db == 3 ? names_db : db == 4 ? records_db : none;
}

void put_int(unsigned char *r, int off, int32_t x) { std::memcpy(r + off, &x, 4); }
int32_t get_int(const unsigned char *r, int off)
{
    int32_t x;
    std::memcpy(&x, r + off, 4);
    return x;
}
void put_text(unsigned char *r, int off, int n, const std::string &t)
{
    std::memset(r + off, 0, static_cast<size_t>(n));
    std::memcpy(r + off, t.data(), std::min(t.size(), static_cast<size_t>(n - 1)));
}
std::string get_text(const unsigned char *r, int off, int n)
{
    const char *p = reinterpret_cast<const char *>(r + off);
    return std::string(p, strnlen(p, static_cast<size_t>(n)));
}

void fill_record(const series &s, unsigned char *r)
{
    std::memset(r, 0, 244);
    const std::vector<int64_t> p = periods(s);
    put_text(r, 0, 12, s.name);
    put_int(r, 12, period_of(p.front(), s.freq));
    put_int(r, 16, period_of(p.back(), s.freq));
    put_int(r, 20, static_cast<int32_t>(s.values.size()));
    if (s.raw) {
        put_int(r, 12, s.raw_first);
        put_int(r, 16, s.raw_last);
        put_int(r, 20, s.raw_count);
    }
    put_int(r, 24, s.freq);
    put_int(r, 28, s.stamp);
    put_int(r, 32, 3);
    put_int(r, 36, 2);
    put_int(r, 40, 1);
    put_int(r, 44, s.agg);
    put_text(r, 48, 8, "INDEX");
    put_text(r, 56, 4, "Z01");
    put_text(r, 60, 6, "USNA");
    put_text(r, 66, 8, "111");
    put_text(r, 74, 8, "");
    put_text(r, 82, 82, s.desc);
    put_text(r, 164, 10, s.lsource);
    put_text(r, 174, 70, "Stand-in source description");
}

// The series a record names: by its name, else (a record whose name the
// caller replaced) by its description and periods.
const series *series_of_record(int db, const unsigned char *r)
{
    const std::string name = get_text(r, 0, 12);
    for (const series &s : series_of(db))
        if (s.name == name) return &s;
    for (const series &s : series_of(db)) {
        unsigned char own[256];
        fill_record(s, own);
        if (std::memcmp(own + 24, r + 24, 4) == 0 && get_text(own, 82, 82) == get_text(r, 82, 82)) return &s;
    }
    return nullptr;
}

// Aggregates the values of one target period.
double aggregate(const std::vector<double> &v, int agg)
{
    for (double x : v)
        if (x == 1.0e9) return 1.0e9;
    if (agg == 3) return v.back();
    double sum = 0;
    for (double x : v) sum += x;
    return agg == 2 ? sum : sum / static_cast<double>(v.size());
}

int32_t write_values(const series &s, int32_t first, int32_t last, int freq, double *out)
{
    if (s.raw) {
        out[0] = s.values[0];
        out[1] = s.values[1];
        return 0;
    }
    const int sf = weekly(s.freq) ? 55 : s.freq;
    const int tf = weekly(freq) ? 55 : freq;
    if (rank(tf) > rank(sf)) return 3;
    const std::vector<int64_t> p = periods(s);
    const int64_t lo = ordinal(first, freq), hi = ordinal(last, freq);
    size_t k = 0;
    if (rank(tf) == rank(sf)) {
        for (size_t i = 0; i < p.size(); ++i)
            if (p[i] >= lo && p[i] <= hi) out[k++] = s.values[i];
        return 0;
    }
    // Lower frequency: one value per target period that holds values.
    const int64_t flo = weekly(tf) ? fold(lo, 60, tf) : lo;
    const int64_t fhi = weekly(tf) ? fold(hi, 60, tf) : hi;
    std::vector<double> group;
    int64_t current = 0;
    bool have = false;
    for (size_t i = 0; i < p.size(); ++i) {
        const int64_t t = fold(p[i], sf, tf);
        if (t < flo || t > fhi) continue;
        if (have && t != current) {
            out[k++] = aggregate(group, s.agg);
            group.clear();
        }
        current = t;
        have = true;
        group.push_back(s.values[i]);
    }
    if (have) out[k++] = aggregate(group, s.agg);
    return 0;
}

}  // namespace

STUB_API int32_t DLXOpenDatabase(const char *path)
{
    open_db = database_of(path);
    if (open_db == 3) read_names_db(path);
    if (open_db == 4) read_records_db(path);
    return open_db ? 0 : 1;
}

STUB_API int32_t DLXCloseDatabase()
{
    open_db = 0;
    return 0;
}

STUB_API int32_t DLXGetDesc() { return 0; }
STUB_API int32_t GetObsNum() { return 0; }
#ifndef HAVER_STUB_NO_GETDATE
STUB_API int32_t GetDate() { return 0; }
#endif

STUB_API int32_t DLXGetNextVar(const char *path, const char *previous, unsigned char *record)
{
    const int db = call_db(path);
    if (!db) return 1;
    const std::vector<series> &all = series_of(db);
    size_t next = 0;
    if (previous && *previous) {
        next = all.size();
        for (size_t i = 0; i < all.size(); ++i)
            if (all[i].name == previous) next = i + 1;
    }
    if (next >= all.size()) return 1;
    fill_record(all[next], record);
    return 0;
}

STUB_API int32_t DLXGetInfo(const char *path, const char *name, unsigned char *record)
{
    const int db = database_of(path);
    if (!db) return 1;
    if (db == 4) read_records_db(path);
    for (const series &s : series_of(db))
        if (name && s.name == name) {
            fill_record(s, record);
            return 0;
        }
    return 2;
}

STUB_API int32_t DLXGetData(const char *path, unsigned char *record, int32_t first, int32_t last, int32_t freq,
                            double *values)
{
    const int db = call_db(path);
    if (!db) return 1;
    const series *s = series_of_record(db, record);
    if (!s) return 2;
    return write_values(*s, first, last, freq, values);
}

STUB_API int32_t DLXGetAllData(const char *path, unsigned char *record, int32_t *first, int32_t *last,
                               double *values)
{
    const int db = call_db(path);
    if (!db) return 1;
    const series *s = series_of_record(db, record);
    if (!s) return 2;
    for (size_t i = 0; i < s->values.size(); ++i) values[i] = s->values[i];
    if (s->raw) return 0;
    const std::vector<int64_t> p = periods(*s);
    if (first) *first = period_of(p.front(), s->freq);
    if (last) *last = period_of(p.back(), s->freq);
    return 0;
}

STUB_API int32_t ConvertModifiedDate(int32_t stamp, int32_t *tm)
{
    if (stamp < 0) return 1;
    const int64_t days = days_from_civil(2000, 1, 1) + stamp / 1440;
    const int32_t minutes = stamp % 1440;
    int64_t y, m, d;
    civil_from_days(days, &y, &m, &d);
    tm[0] = 0;
    tm[1] = minutes % 60;
    tm[2] = minutes / 60;
    tm[3] = static_cast<int32_t>(d);
    tm[4] = static_cast<int32_t>(m - 1);
    tm[5] = static_cast<int32_t>(y - 1900);
    for (int i = 6; i < 9; ++i) tm[i] = 0;
    return 0;
}

STUB_API int32_t DLXSetMergeData(int32_t) { return 0; }
STUB_API int32_t DLXSetAggregation(int32_t mode) { return mode >= 0 && mode <= 3 ? 0 : 1; }
