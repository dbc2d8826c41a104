// The Haver import dialog's texts: the databases of a folder, their sizes
// and descriptions; the series list OK builds from the checked series of
// the catalogue, with its limits; the options part and the options
// dialog's checks.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kernel/data/haver/haver_catalogue.h"
#include "kernel/data/haver/haver_import_text.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"

namespace fs = std::filesystem;

namespace {

// The tag keeps the folders of different tests apart and the process id those of concurrent runs.
// Clearing before creating matters because the tests count the databases found, so a file left by
// an earlier process with the same id would add to the list.
fs::path fresh_dir(const char *tag)
{
    fs::path d = fs::temp_directory_path() / ("korva_haver_" + std::string(tag) + "_" + std::to_string(getpid()));
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

void write_bytes(const fs::path &p, size_t n)
{
    // The stream is a temporary, so it is flushed and closed at the end of this statement, and the
    // file has its full n bytes before a caller lists the folder.
    std::ofstream(p, std::ios::binary) << std::string(n, 'x');
}

}  // namespace

TEST(HaverImportText, ListsDatFilesByTheirLastExtension)
{
    const fs::path d = fresh_dir("list");
    // Two of the five names count. The extension is compared without regard to case, c.DAT.bak
    // ends in .bak, and .x.DAT is left out although its last extension fits, because its name
    // starts with a dot.
    for (const char *f : {"A.DAT", "b.dat", ".x.DAT", "c.DAT.bak", "d.txt"}) write_bytes(d / f, 10);
    fs::create_directory(d / "sub.DAT");   // a folder is not a database
    const std::vector<haver_db_entry> got = haver_list_databases(d.string(), nullptr);
    ASSERT_EQ(got.size(), 2u);
    // Names come back without the extension and in their own case, A before b, whatever order the
    // directory yields them in.
    EXPECT_EQ(got[0].name, "A");
    EXPECT_EQ(got[1].name, "b");
    EXPECT_EQ(got[0].bytes, 10u);
    EXPECT_EQ(got[0].size_text, "10");
    // Without a parameter file the databases are still listed, with empty descriptions.
    EXPECT_TRUE(got[0].description.empty());
    EXPECT_TRUE(haver_list_databases((d / "nosuch").string(), nullptr).empty());
    fs::remove_all(d);
}

TEST(HaverImportText, SizeTexts)
{
    // Division is whole, so the two decimals are always zeros: 5000000 / 1048576 is 4.77 and gives
    // 4.00M, and 2047 gives 1.00K. M is the largest unit, hence thousands commas: 5000000000 gives
    // 4,768.00M. One byte below 1048576 still counts in K.
    const struct {
        uint64_t bytes;
        const char *text;
    } cases[] = {{0, "0"},           {1023, "1023"},         {1024, "1.00K"},   {1048575, "1,023.00K"},
                 {1048576, "1.00M"}, {5000000, "4.00M"},     {2047, "1.00K"},   {5000000000ull, "4,768.00M"}};
    for (const auto &c : cases) EXPECT_EQ(haver_size_text(c.bytes), c.text) << c.bytes;
}

TEST(HaverImportText, DescriptionsFromTheParameterFile)
{
    const fs::path d = fresh_dir("par");
    // USECONX stands before USECON so that a match on the beginning of a name would pick up the
    // wrong description.
    const fs::path par = d / "dlxpar";
    std::ofstream(par) << "C:\\DLX\\DATA\\USECONX\n  DESC Not this one\n"
                          "C:\\DLX\\DATA\\USECON\n  DESC U.S. Economic Statistics   \n"
                          "c:\\dlx\\data\\intl\n  no description here\n"
                          "c:\\dlx\\data\\intl\n  DESC second entry never read\n";
    // The text is what follows DESC: its leading blank is kept and the trailing ones are dropped.
    // The case of the name asked for does not matter.
    EXPECT_EQ(haver_dlxpar_description(par.c_str(), "usecon"), " U.S. Economic Statistics");
    EXPECT_EQ(haver_dlxpar_description(par.c_str(), "USECON"), " U.S. Economic Statistics");
    EXPECT_EQ(haver_dlxpar_description(par.c_str(), "intl"), "");   // the search ends at the first match
    EXPECT_EQ(haver_dlxpar_description(par.c_str(), "nosuch"), "");
    // A parameter file that does not exist and a null path both give an empty description, not an
    // error.
    EXPECT_EQ(haver_dlxpar_description((d / "none").c_str(), "usecon"), "");
    EXPECT_EQ(haver_dlxpar_description(nullptr, "usecon"), "");
    // Listed with the folder's databases.
    write_bytes(d / "USECON.DAT", 3);
    // The parameter file lies in the same folder but has no .dat extension, so only USECON is
    // listed.
    const auto got = haver_list_databases(d.string(), par.c_str());
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].description, " U.S. Economic Statistics");
    fs::remove_all(d);
}

namespace {

// Builds catalogue rows by hand, without the vendor library. Just the file, the series name and
// the mark are set, which is what these tests of the series list vary.
class HaverSeriesText : public ::testing::Test {
protected:
    dsa_store *cat = nullptr;
    void SetUp() override
    {
        ASSERT_EQ(dsa_system_init(), 0);
        cat = haver_catalogue_new();
        ASSERT_NE(cat, nullptr);
        ASSERT_TRUE(haver_catalogue_create_vars(cat));
    }
    void TearDown() override { dsa_destroy(cat); }
    void add(const char *db, const char *series, int checked)
    {
        // In a helper a failed ASSERT leaves only the helper, so the test body would go on without
        // this row.
        ASSERT_EQ(dsa_add_obs(cat, 1, 1), 0);
        // The row is appended, so its number is the new count of observations.
        const uint64_t r = dsa_nobs(cat);
        dsa_put_str(cat, HCAT_FILE, r, db);
        dsa_put_str(cat, HCAT_VARNAME, r, series);
        dsa_put_byte(cat, HCAT_CHECKED, r, static_cast<int8_t>(checked));
    }
};

}  // namespace

TEST_F(HaverSeriesText, WholeDatabasesBareOthersAsLists)
{
    // Out of File order: usecon's series are brought together by the sort
    // and keep their order.
    add("usecon", "gdp", 1);
    add("intl", "x1", 1);
    add("usecon", "ip", 0);
    add("intl", "x2", 1);
    add("usecon", "cpi", 1);
    add("zeta", "z", 0);
    std::string t;
    // Both series of intl are checked, so its bare name stands for them. One of usecon's three is
    // not, so the checked ones are listed. Nothing of zeta is checked and it is left out.
    ASSERT_EQ(haver_series_text(cat, 5000, 100000, &t), HAVER_SERIES_OK);
    EXPECT_EQ(t, " intl (gdp cpi)@usecon");
    // The last database in File order is written too.
    dsa_put_byte(cat, HCAT_CHECKED, 6, 1);
    // Row 6 is zeta's both before and after the sort, so the mark set by number reaches the
    // intended series.
    ASSERT_EQ(haver_series_text(cat, 5000, 100000, &t), HAVER_SERIES_OK);
    EXPECT_EQ(t, " intl (gdp cpi)@usecon zeta");
}

TEST_F(HaverSeriesText, LimitsOfVariablesAndLength)
{
    std::string t;
    EXPECT_EQ(haver_series_text(cat, 5000, 100000, &t), HAVER_SERIES_NONE);
    add("db", "a", 1);
    add("db", "b", 1);
    add("db", "c", 1);
    // The unchecked fourth series keeps db from being written as a bare name, so the list form is
    // what gets measured.
    add("db", "d", 0);
    EXPECT_EQ(haver_series_text(cat, 3, 100000, &t), HAVER_SERIES_OK);   // exactly maxvar
    EXPECT_EQ(t, " (a b c)@db");
    EXPECT_EQ(haver_series_text(cat, 2, 100000, &t), HAVER_SERIES_TOO_MANY);
    // The group text " (a b c" (7 bytes) with 36 bytes to spare: 44 is the
    // first limit that takes it.
    EXPECT_EQ(haver_series_text(cat, 5000, 43, &t), HAVER_SERIES_TOO_LONG);
    // The sum must stay below the limit: 7 + 36 = 43 is refused at 43 and taken at 44.
    EXPECT_EQ(haver_series_text(cat, 5000, 44, &t), HAVER_SERIES_OK);
    // A bare name: the blank, the name and one byte more.
    dsa_put_byte(cat, HCAT_CHECKED, 4, 1);
    EXPECT_EQ(haver_series_text(cat, 5000, 4, &t), HAVER_SERIES_TOO_LONG);
    // The same strict comparison: 3 bytes for " db" and one more make 4, refused at 4 and taken at
    // 5.
    EXPECT_EQ(haver_series_text(cat, 5000, 5, &t), HAVER_SERIES_OK);
    EXPECT_EQ(t, " db");
    for (int r = 1; r <= 4; ++r) dsa_put_byte(cat, HCAT_CHECKED, r, 0);
    // Rows without any mark answer like the empty catalogue at the start.
    EXPECT_EQ(haver_series_text(cat, 5000, 100000, &t), HAVER_SERIES_NONE);
}

TEST(HaverOptions, TextOfTheOptionPart)
{
    haver_options o;
    EXPECT_EQ(haver_options_text(o), "");
    o.start = "1990q1";
    o.end = "2010q4";
    o.tvar = "t";
    o.missing = ".a";
    o.case_opt = " case(upper)";
    o.agg_opt = " aggmethod(force)";
    // The date part ends with a blank and the next part begins with one, hence two blanks before
    // tvar. The case and aggregation options are added as stored, so they must bring their own
    // leading blank.
    EXPECT_EQ(haver_options_text(o), " fin(1990q1,2010q4)  tvar(t) hmissing(.a) case(upper) aggmethod(force)");
    haver_options a;
    a.start = "1990";
    a.within = 1;
    EXPECT_EQ(haver_options_text(a), " fwithin(1990) ");
    haver_options b;
    b.end = "2000";
    // The comma stays when the start is empty, so that 2000 is read as the end.
    EXPECT_EQ(haver_options_text(b), " fin(,2000) ");
}

TEST(HaverOptions, DatesByLengthAndFifthCharacter)
{
    // The result is 1 for a date read, 0 for an empty or blank text and -1 for one refused. A
    // fitting shape is not enough: 1990q9 has the q in fifth place but no such quarter.
    const struct {
        const char *text;
        int rc;
        char kind;
    } cases[] = {{"", 0, 0},          {"  ", 0, 0},        {"1990", 1, 'y'},    {"1990q1", 1, 'q'},
                 {"1990m12", 1, 'm'}, {"1990w52", 1, 'w'}, {"15jan1990", 1, 'd'}, {"01jan1990", 1, 'd'},
                 {"19900", -1, 0},    {"199", -1, 0},      {"1990q9", -1, 0},   {"notadate", -1, 0},
                 // Dates the parsers read past punctuation that would bend
                 // the command line the text goes into.
                 {"1jan1990\")", -1, 0}, {"15jan1990\"", -1, 0}, {"(1)jan(1990)", -1, 0},
                 {"15,jan,1990", -1, 0},
                 {"15 jan 1990", 1, 'd'}, {"1-1-1990", 1, 'd'}};
    for (const auto &c : cases) {
        char kind = 0;
        double v = 0;
        EXPECT_EQ(haver_read_date(c.text, &kind, &v), c.rc) << c.text;
        // The kind is compared only for a date that was read; the zeros in the other rows are
        // fillers.
        if (c.rc == 1) EXPECT_EQ(kind, c.kind) << c.text;
    }
    char kind;
    double v;
    ASSERT_EQ(haver_read_date("1990q1", &kind, &v), 1);
    // (1990 - 1960) * 4 = 120.
    EXPECT_EQ(v, 120.0);   // quarters since 1960q1
    ASSERT_EQ(haver_read_date("01jan1960", &kind, &v), 1);
    EXPECT_EQ(v, 0.0);
}

TEST(HaverOptions, AcceptChecksInOrderAndKeepsEarlierSteps)
{
    // The table below holds a pointer into this string, so it must outlive the loop. At 33
    // characters it is refused, while the name of 20 is taken.
    static const std::string long_name(33, 'a');
    const struct {
        const char *start, *end, *tvar, *missing;
        haver_options_rc rc;
    } cases[] = {
        {"1990", "2000q1", "", "", HAVER_OPT_RANGE_FREQ},
        {"2000q2", "2000q1", "", "", HAVER_OPT_RANGE_ORDER},
        {"2000q1", "2000q1", "", "", HAVER_OPT_OK},
        {"19900", "", "", "", HAVER_OPT_BAD_DATE},
        {"", "20x0q1", "", "", HAVER_OPT_BAD_DATE},
        {"", "", "a_name_of_twenty_chr", "", HAVER_OPT_OK},
        {"", "", "t.x", "", HAVER_OPT_TVAR},
        {"", "", "t-x", "", HAVER_OPT_TVAR},
        {"", "", long_name.c_str(), "", HAVER_OPT_TVAR},
        {"", "", "in", "", HAVER_OPT_TVAR_RESERVED},
        {"", "", "", "99", HAVER_OPT_OK},
        {"", "", "", "-1", HAVER_OPT_OK},
        {"", "", "", ".", HAVER_OPT_OK},
        {"", "", "", ".a", HAVER_OPT_OK},
        {"", "", "", ".z", HAVER_OPT_OK},
        {"", "", "", ".A", HAVER_OPT_MISSING},
        {"", "", "", "a", HAVER_OPT_MISSING},
        {"", "", "", "..", HAVER_OPT_MISSING},
    };
    for (const auto &c : cases) {
        // Fresh options for each case, since accepted steps stay stored and would carry over into
        // the next one.
        haver_options o;
        haver_options_form f;
        f.start = c.start;
        f.end = c.end;
        f.tvar = c.tvar;
        f.missing = c.missing;
        EXPECT_EQ(haver_options_accept(&o, f, 3), c.rc) << c.start << "|" << c.end << "|" << c.tvar << "|" << c.missing;
    }
    // A valid range stays stored when the time variable then fails; an
    // empty edit later keeps the stored date.
    haver_options o;
    haver_options_form f;
    f.start = "1990q1";
    f.end = "2010q4";
    f.tvar = "bad.name";
    EXPECT_EQ(haver_options_accept(&o, f, 3), HAVER_OPT_TVAR);
    EXPECT_EQ(o.start, "1990q1");
    EXPECT_EQ(o.end, "2010q4");
    // The refused name itself is not stored.
    EXPECT_TRUE(o.tvar.empty());
    f = {};
    f.tvar = "t";
    f.missing = ".a";
    f.case_item = 1;
    f.agg_item = 0;
    // The last argument is importcase. The 3 differs from the case items set here, 1 for upper and
    // 0 for lower, so the chosen item takes effect.
    ASSERT_EQ(haver_options_accept(&o, f, 3), HAVER_OPT_OK);
    EXPECT_EQ(o.start, "1990q1");
    EXPECT_EQ(haver_options_text(o), " fin(1990q1,2010q4)  tvar(t) hmissing(.a) case(upper) aggmethod(force)");
    // Strict keeps the aggregation option; a case item equal to importcase
    // keeps the case option; lower otherwise clears it.
    f.agg_item = 2;
    f.case_item = 0;
    // Item 0 now equals importcase, so upper from the previous call remains.
    ASSERT_EQ(haver_options_accept(&o, f, 0), HAVER_OPT_OK);
    EXPECT_EQ(o.agg_opt, " aggmethod(force)");
    EXPECT_EQ(o.case_opt, " case(upper)");
    // The same form with importcase 3: lower is now a change, and the stored option is emptied.
    ASSERT_EQ(haver_options_accept(&o, f, 3), HAVER_OPT_OK);
    EXPECT_EQ(o.case_opt, "");
    f.agg_item = 1;
    ASSERT_EQ(haver_options_accept(&o, f, 3), HAVER_OPT_OK);
    EXPECT_EQ(o.agg_opt, " aggmethod(relaxed)");
}
