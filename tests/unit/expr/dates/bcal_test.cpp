// Business calendars below the command line: conversions of random
// calendars against a day-by-day count, the calendar block moved byte for
// byte and laid out again, and bofd() in generate with several processors.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "kernel/expr/dates/bcal.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/expr/dates/date_display.h"
#include "kernel/expr/dates/bcal_names.h"
#include "kernel/expr/dates/date_calendar.h"
#include "kernel/expr/vm/expr_vm.h"
#include "kernel/data/store/strval.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/interp/core/files/adopath.h"
#include "tests/unit/data/test_dataset.h"

namespace {

// Writes a day number the way a calendar file spells it, for example 14612 as 03jan2000. Leading
// blanks from the display format are cut off.
std::string td(int32_t d)
{
    char buf[DFMT_BUFFER];
    std::string s = dfmt_value(buf, "%td", d);
    return s.substr(s.find_first_not_of(' '));
}

// Day of the week with 0 for Sunday, matching the order of the names su to sa below. Day 0,
// 01jan1960, gives 5, a Friday. The second + 7 keeps days before 1960 in range: -6 gives -1, then
// 6, a Saturday.
inline int dow(int32_t d) { return ((d + 5) % 7 + 7) % 7; }

// A calendar file in a temporary folder, made the ado-path while it lives.
struct calendar_dir {
    std::string dir = test_temp_dir("bcal");
    std::string saved_path;
    // Member initialisers run before the constructor body, so this records the flag before the
    // body sets it to true.
    bool saved_ready = sysdirs.macro_ready;
    calendar_dir()
    {
        mac_capacity_ensure();
        const char *v = mac_value("S_ADO");
        // An unset macro is remembered as an empty string, and the destructor stores that string
        // back.
        saved_path = v ? v : "";
        sysdirs.macro_ready = true;
        mac_store("S_ADO", dir.c_str());
    }
    ~calendar_dir()
    {
        mac_store("S_ADO", saved_path.c_str());
        sysdirs.macro_ready = saved_ready;
        test_remove_dir(dir);
    }
    // Replaces a file of the same name, which the random rounds rely on. The temporary stream is
    // closed at the end of its statement, so the text is on disk before the path is returned.
    std::string write(const std::string &name, const std::string &text) const
    {
        const std::string path = dir + "/" + name + ".krbcal";
        std::ofstream(path) << text;
        return path;
    }
};

// The business days of a calendar worked out day by day.
struct brute_calendar {
    int32_t first, last, centre;
    std::set<int> dows;
    std::set<int32_t> omitted;
    // Looks only at weekdays and omitted dates. The range ends are not checked here, so callers
    // compare against first and last themselves.
    bool business(int32_t d) const { return !dows.count(dow(d)) && !omitted.count(d); }
};

TEST(BusinessCalendar, RandomCalendarsAgainstADayByDayCount)
{
    calendar_dir cd;
    // The fixed seed makes each run draw the same forty calendars, so a failing round can be
    // repeated.
    std::mt19937 rng(20);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        brute_calendar b;
        b.first = 14000 + static_cast<int32_t>(rng() % 3000);
        b.last = b.first + 200 + static_cast<int32_t>(rng() % 1500);
        const int ndows = static_cast<int>(rng() % 4);
        while (static_cast<int>(b.dows.size()) < ndows) b.dows.insert(static_cast<int>(rng() % 7));
        // A provisional first line: the ends may still move to business days, and the line is
        // replaced once they are settled.
        std::string text = "range " + td(b.first) + " " + td(b.last) + "\n";
        if (!b.dows.empty()) {
            text += "omit dayofweek (";
            const char *names[] = {"su", "mo", "tu", "we", "th", "fr", "sa"};
            for (int w : b.dows) text += std::string(names[w]) + " ";
            text += ")\n";
        }
        const int nomit = static_cast<int>(rng() % 120);
        for (int k = 0; k < nomit; ++k) {
            // Draws from first + 1 to last - 1, so neither drawn end is omitted by date. A day
            // drawn twice is held once in the set but written twice in the file, so repeated omit
            // lines are covered too.
            const int32_t d = b.first + 1 + static_cast<int32_t>(rng() % static_cast<uint32_t>(b.last - b.first - 1));
            b.omitted.insert(d);
            text += "omit date " + td(d) + "\n";
        }
        // Range ends and centre must be business days.
        while (!b.business(b.first)) ++b.first;
        while (!b.business(b.last)) --b.last;
        std::vector<int32_t> days;
        for (int32_t d = b.first; d <= b.last; ++d)
            if (b.business(d)) days.push_back(d);
        ASSERT_GT(days.size(), 10u);
        const size_t c = rng() % days.size();
        b.centre = days[c];
        // Puts the settled range and the centre in front and keeps everything after the old first
        // line. An omitted date that the start moved past stays in the text, now outside the
        // range.
        text = "range " + td(b.first) + " " + td(b.last) + "\ncenterdate " + td(b.centre) + "\n" +
               text.substr(text.find('\n') + 1);
        const std::string path = cd.write("rnd", text);
        ASSERT_EQ(bcal_load(path.c_str(), "rnd", false, false), 0) << text;
        // Looked up again in each round, since each load under the name rnd brings a new calendar.
        const bcal *cal = static_cast<const bcal *>(nobj_find_payload("rnd", NOBJ_BCAL));
        ASSERT_NE(cal, nullptr);
        ASSERT_EQ(cal->ready, 1);
        size_t k = 0;
        // Starts and ends three days outside the range to check that those days give no date.
        // Inside, k counts the business days passed, so the expected number is k - c: with c = 5
        // the first business day is -5 and the centre is 0.
        for (int32_t d = b.first - 3; d <= b.last + 3; ++d) {
            const bool in = d >= b.first && d <= b.last && b.business(d);
            const int32_t want = in ? static_cast<int32_t>(k) - static_cast<int32_t>(c) : BCAL_NODATE;
            ASSERT_EQ(bcal_bofd(cal, d), want) << td(d);
            if (in) {
                ASSERT_EQ(bcal_dofb(cal, want), d) << want;
                ++k;
            }
        }
        // One step beyond either end must be refused. With 100 business days and c = 30 the valid
        // numbers are -30 to 69, so -31 and 70 are tried.
        EXPECT_EQ(bcal_dofb(cal, -static_cast<int32_t>(c) - 1), BCAL_NODATE);
        EXPECT_EQ(bcal_dofb(cal, static_cast<int32_t>(days.size() - c)), BCAL_NODATE);
        EXPECT_EQ(cal->min_raw - cal->ctr_offset, -static_cast<int32_t>(c));
        // The next and the previous business day of every day of the range.
        for (int32_t d = b.first; d <= b.last; ++d) {
            int32_t n = d, p = d;
            while (!b.business(n)) ++n;
            while (!b.business(p)) --p;
            ASSERT_EQ(bcal_next_bday(cal, d), n) << td(d);
            ASSERT_EQ(bcal_prev_bday(cal, d), p) << td(d);
        }
    }
}

TEST(BusinessCalendar, BlockMovedByteForByteConvertsAfterLayout)
{
    calendar_dir cd;
    const std::string path = cd.write("moved", "range 03jan2000 31dec2002\ncenterdate 03jul2000\n"
                                               "omit dayofweek (sa su)\nomit date 25dec* and (-1 +1)\n"
                                               "omit dowinmonth +1 mo of sep\n");
    ASSERT_EQ(bcal_load(path.c_str(), "moved", false, false), 0);
    const bcal *cal = static_cast<const bcal *>(nobj_find_payload("moved", NOBJ_BCAL));
    ASSERT_NE(cal, nullptr);
    // The size follows from the two counts alone. It must equal the recorded length, or the copy
    // below would not take exactly the whole block.
    const uint64_t size = bcal_block_size(cal->omit_count, cal->anchor_count);
    EXPECT_EQ(nobj_record(const_cast<bcal *>(cal))->length, size);
    // A copy of the bytes somewhere else, as a swap file brings it back.
    void *copy = nobj_alloc("moved2", NOBJ_BCAL, 0, size);
    ASSERT_NE(copy, nullptr);
    std::memcpy(copy, cal, size);
    auto *moved = static_cast<bcal *>(copy);
    EXPECT_EQ(moved->omitlist, cal->omitlist) << "before its layout the copy still points into the original";
    // Sets the pointers inside the block anew from the block's own address, which a byte copy
    // cannot do. The capacities then equal the counts, and both arrays must start on multiples of
    // 8.
    bcal_layout(moved);
    EXPECT_NE(moved->omitlist, cal->omitlist);
    EXPECT_EQ(moved->omit_capacity, moved->omit_count);
    EXPECT_EQ(moved->anchor_capacity, moved->anchor_count);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(moved->omitlist) % 8, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(moved->anchor_raw) % 8, 0u);
    // The original goes away; the copy converts on its own.
    std::vector<int32_t> before;
    // The expected numbers are collected while the original still exists. It is freed before the
    // copy is used, so the conversions below must work from the copy's own memory.
    for (int32_t d = cal->min_cdate; d <= cal->max_cdate; ++d) before.push_back(bcal_bofd(cal, d));
    nobj_free(const_cast<bcal *>(cal));
    size_t i = 0;
    for (int32_t d = moved->min_cdate; d <= moved->max_cdate; ++d, ++i) {
        ASSERT_EQ(bcal_bofd(moved, d), before[i]);
        // Only business days can be converted back, as the other days all share BCAL_NODATE.
        if (before[i] != BCAL_NODATE) ASSERT_EQ(bcal_dofb(moved, before[i]), d);
    }
    nobj_free(moved);
}

TEST(BusinessCalendar, NotReadyCalendarGivesNoDates)
{
    calendar_dir cd;
    const std::string path = cd.write("notready", "range 01jan2000 31dec2000\ncenterdate 03jan2000\nomit dayofweek sa\n");
    // 01jan2000 is a Saturday, and Saturdays are omitted, so the range starts on a day that is no
    // business day. The load returns 197 but still stores the calendar, with ready at 0.
    EXPECT_EQ(bcal_load(path.c_str(), "notready", false, false), 197);
    const bcal *cal = static_cast<const bcal *>(nobj_find_payload("notready", NOBJ_BCAL));
    ASSERT_NE(cal, nullptr);
    EXPECT_EQ(cal->ready, 0);
    EXPECT_STREQ(cal->name, "notready");
    // 14612 is 03jan2000, the centre date, which a ready calendar would convert to 0.
    EXPECT_EQ(bcal_bofd(cal, 14612), BCAL_NODATE);
    EXPECT_EQ(bcal_dofb(cal, 0), BCAL_NODATE);
    EXPECT_EQ(bcal_bofd(nullptr, 0), BCAL_NODATE);
    // A file that does not parse stores nothing; one that cannot be opened gives 601.
    const std::string bad = cd.write("badfile", "range 01jan2000\n");
    EXPECT_EQ(bcal_load(bad.c_str(), "badfile", false, false), 197);
    EXPECT_EQ(nobj_find_payload("badfile", NOBJ_BCAL), nullptr);
    EXPECT_EQ(bcal_load((cd.dir + "/none.krbcal").c_str(), "none", false, false), 601);
    nobj_free(const_cast<bcal *>(cal));
}

TEST(BusinessCalendar, GenerateWithEightProcessorsMatchesOneAndReadsTheFileOnce)
{
    calendar_dir cd;
    cd.write("gencal", "range 03jan2000 31dec2029\ncenterdate 03jan2000\nomit dayofweek (sa su)\n"
                       "omit date 25dec* and (-1 +1)\nomit date 1jan*\n");
    // A calendar left under this name would be found without reading the file, and the count of
    // files read would then be 0 instead of 1.
    if (void *old = nobj_find_payload("gencal", NOBJ_BCAL)) nobj_free(old);
    constexpr int64_t N = 20000;
    dsa_store *s = test_dataset_start(N);
    ASSERT_NE(s, nullptr);
    if (strval_sys.started == 0) strval_pools_start(8);
    dsa_mirror_load(s);
    interp.committed_vars = 0;
    // Runs one command and then sets the committed count to the variables the dataset now has, so
    // each line starts with the variables of the lines before it committed.
    auto run = [&](const std::string &line) {
        const int rc = test_run_line(line);
        interp.committed_vars = static_cast<int32_t>(s->K);
        return rc;
    };
    const int32_t saved = par.processors;
    const int64_t reads = bcal_sys.files_read;
    // Observation 1 is 14612, 03jan2000, both centre and start of the range. The range ends at day
    // 25567, so observations 1 to 10956 lie inside it and the later ones have no business date.
    ASSERT_EQ(run("generate double d = 14611 + _n"), 0);
    par.processors = 1;
    par_set_processors(1);
    // Variable numbers follow the order of creation, and the checks below use them: d is 1, b1 2,
    // d1 3, b8 4, d8 5 and w8 6.
    ASSERT_EQ(run("generate double b1 = bofd(\"gencal\", d)"), 0);
    ASSERT_EQ(run("generate double d1 = dofb(b1, \"%tbgencal\")"), 0);
    par.processors = 8;
    par_set_processors(8);
    ASSERT_EQ(run("generate double b8 = bofd(\"gencal\", d)"), 0);
    ASSERT_EQ(run("generate double d8 = dofb(b8, \"%tbgencal\")"), 0);
    EXPECT_EQ(bcal_sys.files_read - reads, 1) << "the calendar is read on first use only";
    // fmtwidth() runs on every thread; a %tb format there only looks its
    // calendar up, and its width does not depend on it.
    cd.write("gencal2", "range 03jan2000 31dec2029\ncenterdate 03jan2000\n");
    ASSERT_EQ(run("generate double w8 = fmtwidth(\"%tbgencal2\") + fmtwidth(\"%tbgencal:DD\")"), 0);
    // The 11 is the sum of the two widths. Every 97th observation is sampled, which reaches across
    // the whole dataset.
    for (int64_t o = 1; o <= N; o += 97) ASSERT_EQ(expr_cell_number(6, o), 11);
    par.processors = saved;
    par_set_processors(saved);
    int64_t business = 0;
    for (int64_t o = 1; o <= N; ++o) {
        const double b1 = expr_cell_number(2, o), b8 = expr_cell_number(4, o);
        // Comparing bytes demands the same missing code as well as the same number from both runs.
        ASSERT_EQ(std::memcmp(&b1, &b8, sizeof b1), 0) << o;
        const double d1 = expr_cell_number(3, o), d8 = expr_cell_number(5, o);
        ASSERT_EQ(std::memcmp(&d1, &d8, sizeof d1), 0) << o;
        // Below 2 to the power 1023 means not missing. Such a day must convert back to itself, and
        // the numbers must rise by one from 0: Friday 07jan2000 is 4 and Monday 10jan2000 is 5.
        if (b1 < 0x1p1023) {
            ASSERT_EQ(d1, expr_cell_number(1, o));
            ASSERT_EQ(b1, static_cast<double>(business));
            ++business;
        }
    }
    // Guards against a run in which nearly everything is missing and the checks above pass unused.
    // Five sevenths of 10956 days is about 7825, and the holidays take away at most 120.
    EXPECT_GT(business, 7000);
    dsa_destroy(s);
    // The calendar is stored apart from the dataset, so it is freed separately.
    nobj_free(nobj_find_payload("gencal", NOBJ_BCAL));
}

}  // namespace
