// The Haver import dialog's series catalogue: its variables, a series
// record read within its fields, Load over the stand-in vendor library
// (databases read once, marks kept, unchecked ones dropped, sorted by
// File, a failure leaving the catalogue as it was), and the grid's filter.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/haver/haver_catalogue.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/interp/settings/settings_network.h"

namespace {

class HaverCatalogue : public ::testing::Test {
protected:
    dsa_store *cat = nullptr;
    std::string saved;
    void SetUp() override
    {
        ASSERT_EQ(dsa_system_init(), 0);
        cat = haver_catalogue_new();
        ASSERT_NE(cat, nullptr);
        ASSERT_TRUE(haver_catalogue_create_vars(cat));
        saved = settings_net.haverdll;
        haver_binding_reset();
        settings_net.haverdll = KORVA_TEST_HAVER_STUB;
        ASSERT_EQ(haver_dll_load(), 0);
    }
    void TearDown() override
    {
        dsa_destroy(cat);
        settings_net.haverdll = saved;
        haver_binding_reset();
    }
    std::string text(uint64_t r, int v) { return haver_catalogue_text(cat, r, v); }
    std::vector<std::string> names()
    {
        std::vector<std::string> out;
        for (uint64_t r = 1; r <= dsa_nobs(cat); ++r) out.push_back(text(r, HCAT_VARNAME));
        return out;
    }
};

const std::vector<std::string> FIXTURE = {"ANN", "GDPQ", "CPIM", "WKMON", "WKFRI", "DLY", "GDP.X", "time", "LONGD", "TENCHARNAM"};

}  // namespace

TEST_F(HaverCatalogue, VariablesTypesAndFormats)
{
    ASSERT_EQ(cat->K, 19u);
    EXPECT_FALSE(cat->current);
    EXPECT_EQ(cat->noisy, 0);
    const struct {
        int v;
        const char *name;
        int type;
        const char *fmt;
    } want[] = {
        {HCAT_CHECKED, "Checked", ST_BYTE, "%9.0g"},   {HCAT_FILE, "File", 33, "%33s"},
        {HCAT_VARNAME, "VarName", 10, "%10s"},         {HCAT_DESCRIPTOR, "Descriptor", 82, "%82s"},
        {HCAT_ENDDATE, "EndDate", 128, "%128s"},       {HCAT_AGGTYPE, "AggType", ST_INT, "%9.0g"},
        {HCAT_GROUP, "Group", 4, "%4s"},               {HCAT_LONGSOURCE, "LongSource", 70, "%70s"},
        {HCAT_TOUSE, "_touse", ST_BYTE, "%9.0g"},      {HCAT_SELECTED, "_selected", ST_LONG, "%9.0g"},
    };
    for (const auto &w : want) {
        SCOPED_TRACE(w.name);
        EXPECT_EQ(haver_catalogue_var(cat, w.name), w.v);
        EXPECT_EQ(static_cast<int>(cat->typ[w.v - 1]), w.type);
        EXPECT_STREQ(dsa_slot(cat->fmt, static_cast<uint32_t>(w.v - 1)), w.fmt);
    }
    EXPECT_EQ(haver_catalogue_var(cat, "nosuch"), 0);
}

// A record whose every text fills its field without a NUL, with bytes after
// the record: each text ends where the next field begins.
TEST_F(HaverCatalogue, RecordTextsAreReadWithinTheirFields)
{
    haver_series_info rec;
    std::memset(rec.b, 'X', sizeof rec.b);
    const struct {
        int off, end;
        char c;
    } fields[] = {{HSI_NAME, 12, 'N'},     {HSI_DATATYPE, 56, 'T'}, {HSI_GROUP, 60, 'G'},
                  {HSI_SOURCE, 66, 'S'},   {HSI_GEO1, 74, 'A'},     {HSI_GEO2, 82, 'B'},
                  {HSI_DESC, 164, 'D'},    {HSI_SRCDESC, 244, 'L'}};
    for (const auto &f : fields) std::memset(rec.b + f.off, f.c, static_cast<size_t>(f.end - f.off));
    std::memset(rec.b + HSI_LSOURCE, 0, 10);   // no second short source: the first form is taken
    hsi_set_int(&rec, HSI_FIRST, 100);   // years since 1900
    hsi_set_int(&rec, HSI_LAST, 110);
    hsi_set_int(&rec, HSI_FREQ, HAVER_ANNUAL);
    hsi_set_int(&rec, HSI_MAGNITUDE, 70000);   // beyond an int: stored by the kernel's rule
    hsi_set_int(&rec, HSI_DECIMALS, 2);
    hsi_set_int(&rec, HSI_DIFTYPE, 1);
    hsi_set_int(&rec, HSI_AGGTYPE, 3);
    ASSERT_EQ(dsa_add_obs(cat, 1, 1), 0);
    haver_catalogue_fill(cat, 1, "usecon", rec);
    EXPECT_EQ(text(1, HCAT_FILE), "usecon");
    EXPECT_EQ(text(1, HCAT_VARNAME), std::string(10, 'N'));
    EXPECT_EQ(text(1, HCAT_DATATYPE), std::string(8, 'T'));
    EXPECT_EQ(text(1, HCAT_GROUP), std::string(4, 'G'));
    EXPECT_EQ(text(1, HCAT_GEOGRAPHY1), std::string(8, 'A'));
    EXPECT_EQ(text(1, HCAT_GEOGRAPHY2), std::string(8, 'B'));
    EXPECT_EQ(text(1, HCAT_DESCRIPTOR), std::string(82, 'D'));
    EXPECT_EQ(text(1, HCAT_SHORTSOURCE), std::string(6, 'S'));
    EXPECT_EQ(text(1, HCAT_LONGSOURCE), std::string(70, 'L'));
    EXPECT_EQ(text(1, HCAT_FREQUENCY), "Annual");
    EXPECT_EQ(text(1, HCAT_STARTDATE), "2000");
    EXPECT_EQ(text(1, HCAT_ENDDATE), "2010");
    EXPECT_EQ(text(1, HCAT_MAGNITUDE), ".");
    EXPECT_EQ(text(1, HCAT_AGGTYPE), "3");
    EXPECT_EQ(text(1, HCAT_CHECKED), "0");
    EXPECT_EQ(text(1, HCAT_TOUSE), "0");
}

TEST_F(HaverCatalogue, LoadReadsEachDatabaseOnceKeepsMarksAndDropsUnchecked)
{
    ASSERT_EQ(haver_catalogue_load(cat, "/data", {"haverdb"}), HAVER_LOAD_OK);
    // The stand-in's list ends at its series whose stamp cannot be converted.
    EXPECT_EQ(names(), FIXTURE);
    EXPECT_EQ(text(2, HCAT_FILE), "haverdb");
    EXPECT_EQ(text(2, HCAT_FREQUENCY), "Quarterly");
    EXPECT_EQ(text(2, HCAT_STARTDATE), "1998q1");
    EXPECT_EQ(text(2, HCAT_ENDDATE), "2006q4");
    EXPECT_EQ(text(3, HCAT_STARTDATE), "2019m1");
    EXPECT_EQ(text(6, HCAT_STARTDATE), "01jan2020");
    EXPECT_EQ(text(1, HCAT_SHORTSOURCE), "BEA");   // the second form when present
    EXPECT_EQ(text(2, HCAT_SHORTSOURCE), "USNA");  // else the first
    EXPECT_EQ(text(1, HCAT_LONGSOURCE), "Stand-in source description");
    dsa_put_byte(cat, HCAT_CHECKED, 2, 1);
    // Loading again with another database: the first is not read again and
    // its mark stays; the empty database adds nothing.
    ASSERT_EQ(haver_catalogue_load(cat, "/data", {"emptydb", "haverdb"}), HAVER_LOAD_OK);
    EXPECT_EQ(names(), FIXTURE);
    EXPECT_EQ(text(2, HCAT_CHECKED), "1");
    // A database that cannot be opened: nothing pruned.
    EXPECT_EQ(haver_catalogue_load(cat, "/data", {"nosuch"}), HAVER_LOAD_FAILED);
    EXPECT_EQ(dsa_nobs(cat), FIXTURE.size());
    // Nothing checked: every series leaves.
    ASSERT_EQ(haver_catalogue_load(cat, "/data", {}), HAVER_LOAD_OK);
    EXPECT_EQ(dsa_nobs(cat), 0u);
    // A directory of 5,284 bytes or more, and a catalogue without _touse.
    EXPECT_EQ(haver_catalogue_load(cat, std::string(5284, 'd'), {"haverdb"}), HAVER_LOAD_DIR_TOO_LONG);
    EXPECT_EQ(dsa_nobs(cat), 0u);
    dsa_truncate_vars(cat, 17);
    EXPECT_EQ(haver_catalogue_load(cat, "/data", {"haverdb"}), HAVER_LOAD_NO_TOUSE);
}

TEST_F(HaverCatalogue, LoadSortsByFileAndFilterSearchesTheVisibleColumns)
{
    // Two databases of the same series: sorted by File, each keeping its
    // series' order.
    ASSERT_EQ(haver_catalogue_load(cat, "/data", {"haverdb.dat"}), HAVER_LOAD_OK);
    ASSERT_EQ(haver_catalogue_load(cat, "/data", {"haverdb.dat", "haverdb"}), HAVER_LOAD_OK);
    ASSERT_EQ(dsa_nobs(cat), 2 * FIXTURE.size());
    EXPECT_EQ(text(1, HCAT_FILE), "haverdb");
    EXPECT_EQ(text(11, HCAT_FILE), "haverdb.dat");
    EXPECT_EQ(text(11, HCAT_VARNAME), "ANN");
    std::vector<int64_t> rows;
    const std::vector<int> visible = {HCAT_FILE, HCAT_VARNAME, HCAT_DESCRIPTOR};
    ASSERT_TRUE(haver_catalogue_filter(cat, "", visible, &rows));
    EXPECT_EQ(rows.size(), 2 * FIXTURE.size());
    ASSERT_TRUE(haver_catalogue_filter(cat, "GROSS weekly", visible, &rows));
    EXPECT_EQ(rows, (std::vector<int64_t>{2, 4, 5, 12, 14, 15}));
    ASSERT_TRUE(haver_catalogue_filter(cat, "cpim", {HCAT_VARNAME}, &rows));
    EXPECT_EQ(rows, (std::vector<int64_t>{3, 13}));
    ASSERT_TRUE(haver_catalogue_filter(cat, "cpim", {HCAT_DESCRIPTOR}, &rows));
    EXPECT_TRUE(rows.empty());
}
