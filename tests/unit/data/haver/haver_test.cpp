// The vendor database support below the commands: period numbers and date
// values (against tests/ref/haver_periods_ref.py), frequency names and
// formats, modification times, the silent loader over the stand-in library
// (and one lacking an entry point), value areas sized from the periods,
// and haver_get_series against a prepared dataset.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "kernel/data/haver/haver_dlx.h"
#include "kernel/data/haver/haver_fetch.h"
#include "kernel/data/store/char_store.h"
#include "kernel/data/store/dsa_number.h"
#include "kernel/expr/dates/date_calendar.h"
#include "kernel/interp/settings/settings_network.h"
#include "tests/unit/data/test_dataset.h"
#include "tests/unit/data/haver/haver_periods_ref.inc"

namespace {

TEST(HaverPeriods, DateValuesOfPeriodNumbers)
{
    for (const haver_value_case &c : haver_value_cases)
        EXPECT_EQ(haver_date_value(c.period, c.code), c.value) << c.period << " of " << c.code;
}

TEST(HaverPeriods, PeriodNumbersOfDateValues)
{
    for (const haver_period_case &c : haver_period_cases) {
        int32_t p = -7;
        EXPECT_EQ(haver_period_of_date(c.code, c.value, &p), 0);
        EXPECT_EQ(p, c.period) << c.value << " as " << c.code;
    }
    // A code outside the table leaves the period as it was.
    int32_t p = 77;
    EXPECT_EQ(haver_period_of_date(20, 730, &p), 4);
    EXPECT_EQ(p, 77);
    // Years before 1900: the digits of the negative year and the quarter are
    // joined as they stand.
    EXPECT_EQ(haver_period_of_date(30, (1895 - 1960) * 4 + 1, &p), 0);
    EXPECT_EQ(p, -52);
}

TEST(HaverPeriods, ValuesAsAnotherFrequency)
{
    for (const haver_as_case &c : haver_as_cases)
        EXPECT_EQ(haver_date_value_as(c.period, c.from, c.to), c.value)
            << c.period << " from " << c.from << " to " << c.to;
}

TEST(HaverPeriods, FrequencyNamesAndFormats)
{
    struct {
        int32_t code;
        int size;
        const char *name, *format, *weekday;
    } cases[] = {
        {10, 33, "Annual", "%ty", nullptr},  {30, 33, "Quarterly", "%tq", nullptr},
        {30, 4, "Qua", "%tq", nullptr},      {40, 33, "Monthly", "%tm", nullptr},
        {51, 33, "Weekly", "%td", "Monday"}, {52, 33, "Weekly", "%td", "Tuesday"},
        {57, 33, "Weekly", "%td", "Sunday"}, {60, 33, "Daily", "%td", nullptr},
        {20, 33, "UNKNOWN", "%td", nullptr}, {58, 33, "UNKNOWN", "%td", nullptr},
    };
    for (const auto &c : cases) {
        char name[40], fmt[4];
        std::memset(name, 'x', sizeof name);
        haver_freq_name(c.code, name, c.size);
        EXPECT_STREQ(name, c.name) << c.code;
        haver_freq_format(fmt, c.code);
        EXPECT_STREQ(fmt, c.format);
        if (c.weekday)
            EXPECT_STREQ(haver_weekday_name(c.code), c.weekday);
        else
            EXPECT_EQ(haver_weekday_name(c.code), nullptr);
    }
    haver_freq_format(nullptr, 10);
}

TEST(HaverPeriods, ModificationTimes)
{
    // seconds, minutes, hours, day, month 0-11, years since 1900
    const int32_t noon[6] = {5, 30, 12, 4, 6, 119};
    EXPECT_EQ(haver_mod_time_text(noon), "04jul2019 12:30:05");
    EXPECT_EQ(haver_mod_date_text(noon), "04jul2019");
    const int32_t hours24[6] = {0, 0, 24, 4, 6, 119};
    EXPECT_EQ(haver_mod_time_text(hours24), "");
    const int32_t minutes60[6] = {0, 60, 1, 4, 6, 119};
    EXPECT_EQ(haver_mod_time_text(minutes60), "");
    const int32_t no_day[6] = {0, 0, 1, 31, 1, 119};  // 31 February
    EXPECT_EQ(haver_mod_time_text(no_day), "");
}

TEST(HaverPeriods, ValueAreasCoverTheSpan)
{
    // first, last, code, count, floor: the area's size, or the code.
    struct row {
        int32_t first, last, code, count;
        size_t floor;
        int rc;
        size_t size;
    };
    const row rows[] = {
        // A daily series of 19,000 weekdays needs more than the fixed areas.
        {900101, 1621027, HAVER_DAILY, 19000, 2100, 0, 26599},
        {1001, 1004, HAVER_QUARTERLY, 4, 2100, 0, 2100},
        {1201, 1204, HAVER_QUARTERLY, 4, 0, 0, 5},
        {1200106, 1200210, HAVER_WEEKLY_MON, 6, 0, 0, 7},
        // A record whose count is above its span still gets room for the
        // count, but for no more than the years the calendar holds.
        {100, 101, HAVER_ANNUAL, 9, 0, 0, 10},
        {100, 101, HAVER_ANNUAL, 1000000000, 0, 0, 9901},
        {100, 101, HAVER_ANNUAL, 2147483647, 2100, 0, 9901},
        {1001, 1004, HAVER_MONTHLY, 2147483647, 0, 0, 118801},
        // No span: reversed, or years the calendar does not hold (nothing
        // is asked for, whatever the count).
        {104, 100, HAVER_ANNUAL, 5, 0, 5, 0},
        {-2147483647 - 1, 2147483647, HAVER_ANNUAL, 2, 2100, 5, 0},
        {-1850, -1849, HAVER_ANNUAL, 2, 2100, 5, 0},
        {100, 101, 20, 2, 2100, 5, 0},
    };
    for (const row &r : rows) {
        std::vector<double> area;
        const int rc = haver_value_area(r.first, r.last, r.code, r.count, r.floor, &area);
        EXPECT_EQ(rc, r.rc) << r.first << " " << r.last << " " << r.code << " " << r.count;
        EXPECT_EQ(area.size(), r.size) << r.first << " " << r.last << " " << r.code << " " << r.count;
        if (!area.empty()) {
            EXPECT_EQ(area.front(), HAVER_SENTINEL);
            EXPECT_EQ(area.back(), HAVER_SENTINEL);
        }
    }
    EXPECT_EQ(haver_span_values(104, 100, HAVER_ANNUAL), 0);
    EXPECT_EQ(haver_span_values(8099, 8100, HAVER_ANNUAL), 0);
    EXPECT_EQ(haver_span_values(-1800, 8099, HAVER_ANNUAL), 9900);
}

class HaverLibrary : public ::testing::Test {
protected:
    void SetUp() override
    {
        haver_binding_reset();
        saved = settings_net.haverdll;
    }
    void TearDown() override
    {
        settings_net.haverdll = saved;
        haver_binding_reset();
    }
    std::string saved;
};

TEST_F(HaverLibrary, SilentLoaderAnswers)
{
    std::string out;
    {
        err_capture cap;
        settings_net.haverdll = "/nonexistent/libdlx.so";
        EXPECT_EQ(haver_dll_load(), -1);
        settings_net.haverdll = KORVA_TEST_HAVER_STUB_NOGETDATE;
        EXPECT_EQ(haver_dll_load(), -2);
        EXPECT_FALSE(haver_binding.bound);
        EXPECT_NE(haver_binding.open_db, nullptr);  // the slots found stay
        settings_net.haverdll = KORVA_TEST_HAVER_STUB;
        EXPECT_EQ(haver_dll_load(), 0);
        EXPECT_TRUE(haver_binding.bound);
        EXPECT_EQ(haver_dll_load(), 0);
        out = cap.text();
    }
    EXPECT_EQ(out, "");
}

TEST_F(HaverLibrary, CommandBindingStopsAtAMissingEntry)
{
    settings_net.haverdll = KORVA_TEST_HAVER_STUB_NOGETDATE;
    std::string first, second;
    {
        err_capture cap;
        EXPECT_EQ(haver_bind_command(), 684);
        first = cap.text();
    }
    {
        err_capture cap;
        EXPECT_EQ(haver_bind_command(), 684);
        second = cap.text();
    }
    EXPECT_NE(first.find("The function GetDate could not be found in utilities/haver/libdlxapi64.so"),
              std::string::npos);
    EXPECT_EQ(second, "");
    EXPECT_FALSE(haver_entry_missing_msg(&first, "x"));
    EXPECT_FALSE(haver_entry_missing_msg(nullptr, nullptr));
}

class HaverFetch : public HaverLibrary {
protected:
    dsa_store *ds = nullptr;
    void SetUp() override
    {
        HaverLibrary::SetUp();
        settings_net.haverdll = KORVA_TEST_HAVER_STUB;
        ASSERT_EQ(haver_dll_load(), 0);
    }
    void TearDown() override
    {
        if (ds) dsa_destroy(ds);
        HaverLibrary::TearDown();
    }
    // A dataset of n observations with a time variable t = first + _n - 1
    // and a byte marker m.
    void dataset(int64_t n, double first)
    {
        ds = test_dataset_start(n);
        ASSERT_NE(ds, nullptr);
        ASSERT_EQ(test_run_line("generate double t = " + std::to_string(first) + " + _n - 1"), 0);
        ASSERT_EQ(test_run_line("generate byte m = 0"), 0);
    }
    double at(int v, int64_t obs)
    {
        const dsa_store *s = dsa_sys.cur;
        return dsa_cell_number(s->typ[v - 1], dsa_cell_at(s, v, static_cast<uint64_t>(obs)));
    }
};

TEST_F(HaverFetch, CodesOfTheFetch)
{
    dataset(4, 2000);
    struct {
        const char *series;
        double target;
        int32_t tv, mv, code;
    } cases[] = {
        {"ANN", 0, 1, 2, -1},    {"ANN", 10, 1, 9, -1},   {"NOSUCH", 10, 1, 2, 2},
        {"ANN", 30, 1, 2, 4},    {"ANN", 20, 1, 2, 4},    {"CPIM", 55, 1, 2, 4},
    };
    for (const auto &c : cases)
        EXPECT_EQ(haver_get_series("haverdb", c.series, "v", 0, 1e6, c.target, 1e9, c.tv, c.mv), c.code)
            << c.series << " " << c.target;
    EXPECT_EQ(haver_get_series(nullptr, "ANN", "v", 0, 1e6, 10, 1e9, 1, 2), -1);
    EXPECT_EQ(haver_get_series("haverdb", "ANN", "a", 0, 1e6, 10, 1e9, 1, 2), 0);
    EXPECT_EQ(at(3, 1), 1);
    EXPECT_EQ(at(3, 4), 4);
    // An upper date before the series' end; the new name taken.
    EXPECT_EQ(haver_get_series("haverdb", "ANN", "b", 0, 2001, 10, 1e9, 1, 2), 0);
    EXPECT_EQ(at(4, 2), 2);
    EXPECT_TRUE(at(4, 3) >= DATE_MISSING);
    {
        err_capture cap;
        EXPECT_EQ(haver_get_series("haverdb", "ANN", "a", 0, 1e6, 10, 1e9, 1, 2), 3);
    }
    // The long source is filled from the short one when empty.
    EXPECT_STREQ(char_get("a", "Source", nullptr), "BEA");
    EXPECT_EQ(haver_get_series("haverdb", "GDP.X", "c", 0, 1e6, 10, 1e9, 1, 2), 0);
    EXPECT_STREQ(char_get("c", "Source", nullptr), "USNA");
    EXPECT_STREQ(char_get("c", "Series", nullptr), "GDP.X");
}

TEST_F(HaverFetch, SeriesLongerThanTheFixedArea)
{
    // 19,000 weekdays from 01jan1990: the fetch writes every one of them.
    const double first = 10958;  // 01jan1990
    dataset(27000, first);
    ASSERT_EQ(haver_get_series("haverdb", "LONGD", "d", 0, 1e9, 60, 1e9, 1, 2), 0);
    // Daily values go to consecutive observations from the first date.
    EXPECT_EQ(at(3, 1), 1);
    EXPECT_EQ(at(3, 19000), 19000);
    EXPECT_TRUE(at(3, 19001) >= DATE_MISSING);
    EXPECT_EQ(at(2, 19000), 1);
    EXPECT_EQ(at(2, 19001), 0);
}

}  // namespace
