// The setting groups' handlers: parallel thresholds and set vx, set obs,
// the memory settings' once, the two-billion notes, the overlapping move
// and the current-folder change.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/interp/flow/ado_autoload.h"
#include "kernel/interp/settings/creturn_settings.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/help/more_beep.h"
#include "kernel/interp/settings/settings_bound.h"
#include "kernel/interp/settings/settings_interface.h"
#include "kernel/interp/settings/settings_library.h"
#include "kernel/interp/settings/settings_memory.h"
#include "kernel/interp/settings/settings_network.h"
#include "kernel/interp/core/settings_parallel.h"
#include "kernel/interp/settings/set_vx_cmd.h"
#include "kernel/interp/settings/startup_prefs.h"
#include "kernel/interp/core/files/file_open.h"
#include "kernel/interp/core/files/path_rules.h"
#include "kernel/winhost/commands.h"
#include "kernel/winhost/window/gui_status.h"
#include "kernel/winhost/window/win_curdir.h"
#include "kernel/interp/core/win_prefs.h"
#include "platform/secret_store.h"
#include "tests/unit/data/dsa_test_util.h"

namespace {

// Points the global parse context at the arguments of a setting and runs
// its handler.
int run(int (*handler)(), const char *args)
{
    // Static, so the parse context does not point at dead stack memory once run() returns. Each
    // call overwrites the text of the one before, and arguments beyond 511 characters would be
    // cut.
    static char line[512];
    std::snprintf(line, sizeof line, "%s", args);
    parse_ctx_point(&interp.parse, line);
    // Cleared so that nothing an earlier handler left in this field carries over into the new
    // line.
    interp.parse.pushed_back = 0;
    return handler();
}

TEST(ParThresholdNames, FollowTheTableLayoutInOrder)
{
    // Row i names the i-th field: a name bound to the wrong field, a
    // missing row or a repeated one breaks this.
    const int64_t *base = &par_thresholds.MIN_ML;
    // Treats the struct as an array of int64_t starting at MIN_ML. For row i, both the member
    // pointer in the table and the lookup by name must give the address base + i, so reordering
    // the fields without reordering the names fails here.
    for (int i = 0; i < PAR_THRESHOLD_COUNT; ++i) {
        const par_threshold_name &row = par_threshold_names[i];
        EXPECT_EQ(&(par_thresholds.*(row.field)), base + i) << row.name;
        EXPECT_EQ(par_threshold_find(row.name), base + i) << row.name;
        // Compares the name with those of all earlier rows, so a repeated name is caught at its
        // second use.
        for (int j = 0; j < i; ++j)
            EXPECT_STRNE(row.name, par_threshold_names[j].name);
    }
    // With the loop above, this proves the table complete: the struct has room for exactly
    // PAR_THRESHOLD_COUNT values, so a field added without a name row changes the size and fails.
    EXPECT_EQ(sizeof(parallel_thresholds), PAR_THRESHOLD_COUNT * sizeof(int64_t));
}

TEST(ParThresholdNames, DefaultsAndExactLookup)
{
    struct { const char *name; int64_t dflt; } cases[] = {
        {"MIN_ML", 20}, {"MIN_KAVUOP", 1000}, {"MIN_SORT_HIGHTHREADS", 200}, {"MIN_QUANT1b", 100},
        {"MIN_CROSS_CUT", 250}, {"MIN_LOWESS", 50}, {"MIN_CLOGIT", 1}, {"MIN_COUNT", 100},
    };
    for (const auto &c : cases)
        EXPECT_EQ(par_threshold_default(c.name), c.dflt) << c.name;
    // Lookup is exact, including case: MIN_QUANT1b exists, while MIN_QUANT1B, which differs only
    // in its last letter, gives null. An unknown name has no field pointer, and its default is
    // reported as -1.
    EXPECT_EQ(par_threshold_find("min_sort"), nullptr);
    EXPECT_EQ(par_threshold_find("MIN_QUANT1B"), nullptr);
    EXPECT_EQ(par_threshold_default("MIN_NONE"), -1);
}

// The member initialisers take the copies when the fixture is built, before the test body runs.
// GoogleTest builds a new fixture for each test, so each one restores the state it found itself.
class SetVx : public ::testing::Test {
protected:
    parallel_thresholds saved = par_thresholds;
    int32_t saved_vxvarpar = setv.vxvarpar;
    void TearDown() override
    {
        par_thresholds = saved;
        setv.vxvarpar = saved_vxvarpar;
    }
};

// A name with a number stores the number; a name alone puts back the default. MIN_SORT goes from
// 100 to 5000 and back to 100, while MIN_QUANT1b keeps its 7, so a restore touches one field only.
// MIN_SORT_HIGHTHREADS begins with the same letters and must not be caught by a prefix match.
TEST_F(SetVx, SetsAndRestoresOneValue)
{
    EXPECT_EQ(run(set_par_threshold, "MIN_SORT 5000"), 0);
    EXPECT_EQ(par_thresholds.MIN_SORT, 5000);
    EXPECT_EQ(par_thresholds.MIN_SORT_HIGHTHREADS, 200);
    EXPECT_EQ(run(set_par_threshold, "MIN_QUANT1b 7"), 0);
    EXPECT_EQ(par_thresholds.MIN_QUANT1b, 7);
    EXPECT_EQ(par_thresholds.MIN_PROBIT, 100);
    EXPECT_EQ(run(set_par_threshold, "MIN_SORT"), 0);
    EXPECT_EQ(par_thresholds.MIN_SORT, 100);
    EXPECT_EQ(par_thresholds.MIN_QUANT1b, 7);
}

TEST_F(SetVx, RefusalsChangeNothing)
{
    // An identifier of 129 characters must be refused as an unknown name, with or without a value
    // after it.
    const std::string long_id(129, 'M');
    struct { std::string args; int rc; } cases[] = {
        {"", 198},                  // no identifier
        {"min_sort 10", 111},       // names are case-sensitive
        {"MIN_NONE", 111},          // restoring an unknown name
        {"MIN_SORT 0", 198},        // not positive
        {"MIN_SORT -4", 198},       // the sign is a token of its own
        {"MIN_SORT 2.5", 198},      // not an integer
        {"MIN_SORT 4294967296", 198},  // beyond 32 bits
        {long_id, 111},
        {long_id + " 5", 111},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(run(set_par_threshold, c.args.c_str()), c.rc) << c.args;
        // Checked after each refusal, so a handler that stored the value first and returned the
        // error afterwards would be caught. The test relies on MIN_SORT holding its default of 100
        // at the start.
        EXPECT_EQ(par_thresholds.MIN_SORT, 100) << c.args;
    }
}

// -1 is a request, not a value: it stores 300. 0 is stored as it is, and 120000 is the largest
// number accepted.
TEST_F(SetVx, VxvarparRange)
{
    EXPECT_EQ(run(set_vxvarpar, "120000"), 0);
    EXPECT_EQ(setv.vxvarpar, 120000);
    EXPECT_EQ(run(set_vxvarpar, "-1"), 0);
    EXPECT_EQ(setv.vxvarpar, 300);
    EXPECT_EQ(run(set_vxvarpar, "0"), 0);
    EXPECT_EQ(setv.vxvarpar, 0);
    for (const char *bad : {"-2", "120001", "x", ""})
        EXPECT_EQ(run(set_vxvarpar, bad), 198) << bad;
    // The field was 0 before the loop, so any refused text that still wrote something else would
    // show here.
    EXPECT_EQ(setv.vxvarpar, 0);
}

class SetObs : public StoreTest {};

// The count may grow or stay, never shrink. New observations of x are filled with missing. Once
// there are 3, asking for 2 is refused with 198, while asking for 3 again succeeds and changes
// nothing. 1099511627776 is 2 to the 40th; it must be refused rather than cut down to a smaller
// count.
TEST_F(SetObs, GrowsAndRefusesToShrink)
{
    int x = add(ST_DOUBLE, "x");
    EXPECT_EQ(run(set_obs, "0"), 0);   // an empty dataset stays empty
    EXPECT_EQ(dsa_nobs(s), 0u);
    EXPECT_EQ(run(set_obs, "3"), 0);
    EXPECT_EQ(dsa_nobs(s), 3u);
    for (uint64_t r = 1; r <= 3; ++r)
        EXPECT_TRUE(double_is_missing(dsa_get_double(s, x, r)));
    struct { const char *args; int rc; } refused[] = {
        {"2", 198}, {"-1", 198}, {"abc", 198}, {"", 198}, {"1099511627776", 198},
        {"5 6", 101},   // nothing may follow the number
    };
    for (const auto &c : refused)
        EXPECT_EQ(run(set_obs, c.args), c.rc) << c.args;
    EXPECT_EQ(dsa_nobs(s), 3u);
    EXPECT_EQ(run(set_obs, "3"), 0);
    EXPECT_EQ(dsa_nobs(s), 3u);
}

// The variable named "(e)" is the exception to filling with missing: its new observations get 0.
// Growing from 2 to 5 leaves the marks in rows 1 and 2 alone and writes rows 3 to 5, where x is
// missing but "(e)" is 0.
TEST_F(SetObs, EstimationSampleIsZeroInNewObservations)
{
    int x = add(ST_DOUBLE, "x");
    int e = add(ST_BYTE, "(e)");
    ASSERT_EQ(run(set_obs, "2"), 0);
    dsa_put_byte(s, e, 1, 1);
    dsa_put_byte(s, e, 2, 1);
    ASSERT_EQ(run(set_obs, "5"), 0);
    EXPECT_EQ(dsa_get_byte(s, e, 2), 1);   // old observations keep their marks
    for (uint64_t r = 3; r <= 5; ++r) {
        EXPECT_EQ(dsa_get_byte(s, e, r), 0) << r;
        EXPECT_TRUE(double_is_missing(dsa_get_double(s, x, r))) << r;
    }
}

TEST_F(SetObs, ExtendedMissingInASortKeyCutsTheSortOrder)
{
    int a = add(ST_DOUBLE, "a");
    int b = add(ST_DOUBLE, "b");
    ASSERT_EQ(run(set_obs, "2"), 0);
    // Stops the test here on null, because the entries are written directly below.
    ASSERT_NE(s->srt, nullptr);
    // Sorted by a then b; the last observation's b is .a, a is a number.
    dsa_put_double(s, a, 1, 1.0);
    dsa_put_double(s, a, 2, 2.0);
    dsa_put_double(s, b, 1, 1.0);
    dsa_put_double(s, b, 2, 0x1.01p1023);
    // srt lists the sort variables by index, and a 0 ends the list. After growing, a must still
    // stand first and the 0 must have moved up into b's place, so the data count as sorted by a
    // alone.
    s->srt[0] = a;
    s->srt[1] = b;
    s->srt[2] = 0;
    ASSERT_EQ(run(set_obs, "4"), 0);
    EXPECT_EQ(s->srt[0], a);
    EXPECT_EQ(s->srt[1], 0);
}

// The counterpart of the test above. The one old observation was never given a value, so it holds
// plain missing, the same as the new one; the rows stay in order and the key is kept.
TEST_F(SetObs, PlainMissingKeepsTheSortOrder)
{
    int a = add(ST_DOUBLE, "a");
    ASSERT_EQ(run(set_obs, "1"), 0);
    ASSERT_NE(s->srt, nullptr);
    s->srt[0] = a;
    s->srt[1] = 0;
    ASSERT_EQ(run(set_obs, "2"), 0);   // "." in the last old observation
    EXPECT_EQ(s->srt[0], a);
}

// The once flags live in perm_settings, so the whole struct is put back after each test. Otherwise
// a setting frozen in one test would answer 791 in the next.
class MemorySettings : public StoreTest {
protected:
    perm_settings_state saved = perm_settings;
    void TearDown() override
    {
        perm_settings = saved;
        StoreTest::TearDown();
    }
};

// The first command combines permanently with once, is refused with 198 and must leave the flag at
// 0. "5, once" then sets it, and from there every attempt gives 791, even one that repeats the 5
// in force.
TEST_F(MemorySettings, OnceFreezesEvenTheSameValue)
{
    EXPECT_EQ(run(set_niceness, "6, permanently once"), 198);
    EXPECT_EQ(perm_settings.niceness_once, 0);
    EXPECT_EQ(run(set_niceness, "5, once"), 0);
    EXPECT_EQ(perm_settings.niceness_once, 1);
    EXPECT_EQ(run(set_niceness, "5"), 791);
    EXPECT_EQ(run(set_niceness, "6"), 791);
    // 11 is out of range, yet the answer is 791: the frozen state is reported ahead of any
    // complaint about the value.
    EXPECT_EQ(run(set_niceness, "11"), 791);
}

// The once flag may be set only after the value has been accepted. If it were set while the
// options were read, a mistyped command would lock the setting for the rest of the session.
TEST_F(MemorySettings, RefusedValuesDoNotFreeze)
{
    EXPECT_NE(run(set_niceness, "11, once"), 0);
    EXPECT_EQ(perm_settings.niceness_once, 0);
    EXPECT_EQ(run(set_segmentsize, "1.5, once"), 198);   // a fraction needs a unit
    EXPECT_EQ(perm_settings.segmentsize_once, 0);
    EXPECT_EQ(run(set_min_memory, "abc"), 198);
}

TEST_F(MemorySettings, MaxMemoryDotRemovesTheLimit)
{
    EXPECT_EQ(run(set_max_memory, "."), 0);
    // No limit is stored as 0, so code reading this field must not take 0 as a limit of zero
    // bytes.
    EXPECT_EQ(dsa_sys.memory_max, 0u);
}

// 2147483620, which is 2147483648 less 28, is the last count that passes; one more gives 459. 1 <<
// 40 guards against narrowing: its low 32 bits are all zero, so a count cut to 32 bits would look
// like 0 and pass. Both functions must also accept a null name.
TEST(LimitNotes, ThresholdIsTwoToTheThirtyOneLessTwentyEight)
{
    struct { int64_t n; int rc; } cases[] = {
        {0, 0}, {2147483620LL, 0}, {2147483621LL, 459}, {2147483647LL, 459}, {1LL << 40, 459},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(limit_note_outdated_n("graph7", c.n), c.rc) << c.n;
        EXPECT_EQ(limit_note_outdated_n(nullptr, c.n), c.rc) << c.n;
        EXPECT_EQ(limit_note_2billion_n(nullptr, c.n), c.rc) << c.n;
    }
}

// The source comes first and the destination second. With count 10 and shift 3, bytes 3 to 9
// belong to both ranges, so copying upwards from the first byte would overwrite source bytes
// before they were read. Shift 10 makes the ranges just touch, and 7 with 20 leaves a gap.
TEST(MemMoveOverlap, MovesUpOverItself)
{
    struct { size_t count, shift; } cases[] = {{10, 3}, {10, 1}, {10, 10}, {7, 20}, {1, 1}};
    for (const auto &c : cases) {
        char buf[64];
        for (size_t i = 0; i < sizeof buf; ++i)
            buf[i] = (char)('a' + i % 26);
        // Taken before the move, since an overlapping move changes the source too. The letters
        // repeat only after 26 bytes, so within these counts a byte that lands in the wrong place
        // is noticed.
        std::string before(buf, c.count);
        mem_move_overlap(buf, buf + c.shift, c.count);
        EXPECT_EQ(std::string(buf + c.shift, c.count), before) << c.count << "," << c.shift;
    }
}

// The working directory belongs to the whole process, so each test goes back to where it began.
// This matters most after the test that deletes the folder it is standing in.
class Chdir : public ::testing::Test {
protected:
    std::string start;
    void SetUp() override
    {
        char b[PATH_BUF_SIZE];
        ASSERT_NE(getcwd(b, sizeof b), nullptr);
        start = b;
    }
    void TearDown() override { ASSERT_EQ(chdir(start.c_str()), 0); }
};

// An empty path, a null pointer and a folder that does not exist all give 170. On success the
// buffer is also an output: it then holds the absolute folder reached.
TEST_F(Chdir, RefusalsAndTheRootFolder)
{
    char path[PATH_BUF_SIZE] = "";
    EXPECT_EQ(win_chdir(path, 1), 170);
    EXPECT_EQ(win_chdir(nullptr, 1), 170);
    std::snprintf(path, sizeof path, "/no/such/folder/here");
    EXPECT_EQ(win_chdir(path, 1), 170);
    std::snprintf(path, sizeof path, "/");
    EXPECT_EQ(win_chdir(path, 1), 0);
    EXPECT_STREQ(path, "/");
    // The parent of the root is the root itself, so the call succeeds and the buffer must read "/"
    // instead of the ".." passed in.
    std::snprintf(path, sizeof path, "..");
    EXPECT_EQ(win_chdir(path, 1), 0);
    EXPECT_STREQ(path, "/");
}

TEST_F(Chdir, ReportsTheAbsoluteFolder)
{
    char tmpl[] = "/tmp/korva-cd-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    char path[PATH_BUF_SIZE];
    // The trailing "/." makes the input differ from the expected answer, so returning the text
    // unchanged would fail. realpath supplies the expected name because /tmp may itself be a
    // symbolic link.
    std::snprintf(path, sizeof path, "%s/.", tmpl);
    EXPECT_EQ(win_chdir(path, 1), 0);
    char real[PATH_BUF_SIZE];
    ASSERT_NE(realpath(tmpl, real), nullptr);
    EXPECT_STREQ(path, real);
    // A deleted current folder: the folder cannot be told, cd .. still works.
    ASSERT_EQ(rmdir(tmpl), 0);
    char out[5286];
    // On failure the buffer is set to an empty string as well as null being returned, so a caller
    // that prints it shows no leftover text.
    EXPECT_EQ(win_getcwd(out), nullptr);
    EXPECT_STREQ(out, "");
    // Gives cmd_pwd an empty argument line. It is static because the global parse context still
    // points at it after the test ends.
    static char nothing[1] = "";
    parse_ctx_point(&interp.parse, nothing);
    EXPECT_EQ(cmd_pwd(0), 9001);
}

}  // namespace

namespace {

// set more records its own value, and start-up reads it back with the same
// sense: "0" is on (pausing), "1" is off.
class RecordedSettings : public StoreTest {
protected:
    std::string dir, saved_prefs;
    int32_t saved_more = settings_iface.more;
    uint8_t saved_pause = interp.more;
    void SetUp() override
    {
        StoreTest::SetUp();
        if (const char *p = std::getenv("KORVA_PREFS")) saved_prefs = p;
        char tmpl[] = "/tmp/korva-more-XXXXXX";
        dir = mkdtemp(tmpl);
        // Set before any handler runs, so what a test records with permanently lands in its own
        // temporary folder, and start-up reads it from there.
        setenv("KORVA_PREFS", (dir + "/settings").c_str(), 1);
    }
    void TearDown() override
    {
        setenv("KORVA_PREFS", saved_prefs.c_str(), 1);
        settings_iface.more = saved_more;
        interp.more = saved_pause;
        (void)system(("rm -rf '" + dir + "'").c_str());
        StoreTest::TearDown();
    }
};

// Follows one value through both stages. "on, permanently" records "0"; loading then gives
// interp.more 1 and settings_iface.more 0. "off, permanently" records "1" and gives 0 and 1.
TEST_F(RecordedSettings, StartUpReadsTheSameSense)
{
    struct { const char *args; const char *stored; uint8_t pause; } cases[] = {
        {"on, permanently", "0", 1},
        {"off, permanently", "1", 0},
    };
    for (const auto &c : cases) {
        ASSERT_EQ(run(set_more, c.args), 0) << c.args;
        char out[16];
        ASSERT_NE(winpref_get("set_w", "more", nullptr, out, sizeof out), nullptr);
        EXPECT_STREQ(out, c.stored);
        settings_iface.more = 1;
        // 7 is neither expected value, so interp.more can match only if prefs_load_early wrote it.
        interp.more = 7;
        prefs_load_early();
        EXPECT_EQ(interp.more, c.pause) << c.args;
        // The recorded digit itself is expected here: settings_iface.more keeps the stored sense,
        // the opposite of interp.more.
        EXPECT_EQ(settings_iface.more, c.stored[0] - '0') << c.args;
    }
}

}  // namespace

namespace {

// The FRED key goes to the secrets file only, and a key an older build left
// in the general settings file is moved out of it at start-up.
TEST_F(RecordedSettings, FredkeyStaysOutOfTheSettingsFile)
{
    // The fixture restores only the two more values, so this test saves perm_settings itself.
    perm_settings_state saved = perm_settings;
    // The blanks inside the quotes must be trimmed before the key is kept, both in memory and in
    // the secrets file.
    ASSERT_EQ(run(set_fredkey, "\"  abc123  \", permanently"), 0);
    EXPECT_STREQ(perm_settings.fredkey, "abc123");
    char out[64];
    EXPECT_EQ(winpref_get("set_w", "fredkey", nullptr, out, sizeof out), nullptr);
    std::string v;
    ASSERT_EQ(secret_get("fredkey", v), 0);
    EXPECT_EQ(v, "abc123");

    // Sets up the older layout: the secret is emptied, a key is planted in the general settings
    // file and the copy in memory is cleared. After loading, "oldkey" can only have come from the
    // general file.
    ASSERT_EQ(secret_set("fredkey", ""), 0);
    ASSERT_FALSE(winpref_set("set_w", "fredkey", "oldkey"));
    perm_settings.fredkey[0] = '\0';
    prefs_load_early();
    EXPECT_STREQ(perm_settings.fredkey, "oldkey");
    // Reading the key is not enough: it must be gone from the general file and present in the
    // secrets file, so that the next start finds it there.
    EXPECT_EQ(winpref_get("set_w", "fredkey", nullptr, out, sizeof out), nullptr);
    ASSERT_EQ(secret_get("fredkey", v), 0);
    EXPECT_EQ(v, "oldkey");
    perm_settings = saved;
}

}  // namespace

namespace {

// What a setting records with permanently, start-up reads back into the
// same value.
TEST_F(RecordedSettings, PermanentValuesComeBackAtStartUp)
{
    perm_settings_state saved = perm_settings;
    // Each row holds a handler, its arguments, the address of the global it fills and the number
    // expected there. Settings given as words are kept as codes, such as local as 1, upper as 2
    // and gs2 as 3. One row uses the short form perm, which must record just as permanently does.
    struct { int (*handler)(); const char *args; int32_t *field; int32_t want; } ints[] = {
        {set_searchdefault, "local, permanently", &perm_settings.searchdefault, 1},
        {set_timeout1, "45, permanently", &perm_settings.timeout1, 45},
        {set_timeout2, "99, perm", &perm_settings.timeout2, 99},
        {set_adosize, "500, permanently", &ado.adosize, 500},
        {set_maxiter, "0, permanently", &perm_settings.maxiter, 0},
        {set_kavucache, "40, permanently", &perm_settings.kavucache, 40},
        {set_maxdb, "20, permanently", &perm_settings.maxdb, 20},
        {set_odbcdriver, "ansi, permanently", &perm_settings.odbcdriver, 1},
        {set_importcase, "upper, permanently", &perm_settings.importcase, 2},
        {set_printcolor, "gs2, permanently", &perm_settings.printcolor, 3},
        {set_copycolor, "asis, permanently", &perm_settings.copycolor, 1},
    };
    // The commands write both the field and the recorded value. The field is then overwritten with
    // -77, which no row expects, so only loading from the file can bring the right number back.
    // The flags below use 77 in the same way.
    for (const auto &c : ints) {
        ASSERT_EQ(run(c.handler, c.args), 0) << c.args;
        *c.field = -77;
    }
    struct { int (*handler)(); const char *args; uint8_t *field; uint8_t want; } flags[] = {
        {set_autotabgraphs, "on, permanently", &perm_settings.autotabgraphs, 1},
        {set_adobe_close, "off, permanently", &perm_settings.adobe_close, 0},
        {set_linestyleend, "flat, permanently", &perm_settings.linestyleend, 1},
    };
    for (const auto &c : flags) {
        ASSERT_EQ(run(c.handler, c.args), 0) << c.args;
        *c.field = 77;
    }
    ASSERT_EQ(run(set_type, "double, permanently"), 0);
    perm_settings.type = 0;
    ASSERT_EQ(run(set_reventries, "77, permanently"), 0);
    perm_settings.reventries = 0;

    // Both loaders run, the early one first, before anything is checked, because the test does not
    // say which of them restores which setting.
    prefs_load_early();
    prefs_load_settings();
    for (const auto &c : ints)
        EXPECT_EQ(*c.field, c.want) << c.args;
    for (const auto &c : flags)
        EXPECT_EQ(*c.field, c.want) << c.args;
    EXPECT_EQ((storage_type)perm_settings.type, ST_DOUBLE);
    EXPECT_EQ(perm_settings.reventries, 77u);
    perm_settings = saved;
}

// A refused value must leave the one in force: after 250 is set, 5001 is turned down and 250
// stays. The first check relies on no earlier test having left the timeout changed, which is why
// the whole state is put back at the end.
TEST(FileLayerSettings, SetReachesTheFileLayer)
{
    // The deletion timeouts are read by the file layer itself: set must
    // change the values it uses, not a copy of them.
    file_layer_state saved = file_layer;
    EXPECT_EQ(file_layer.unlinktimeout, 100);
    EXPECT_EQ(run(set_unlinktimeout, "250"), 0);
    EXPECT_EQ(file_layer.unlinktimeout, 250);
    EXPECT_EQ(run(set_postunlinktimeout, "40"), 0);
    EXPECT_EQ(file_layer.postunlinktimeout, 40);
    EXPECT_NE(run(set_unlinktimeout, "5001"), 0);
    EXPECT_EQ(file_layer.unlinktimeout, 250);
    file_layer = saved;
}

}  // namespace
