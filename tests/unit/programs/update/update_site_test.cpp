/*
 * Covers what it takes to read an update site: dates, dated content lines, the index that names a
 * release's folder, site names and the paths files are installed to. Helpers without files run
 * through tables of inputs and results. The UpdateSite tests write small files into the fixture's
 * tree, read them through a textline_reader or update_site_contact, and compare return codes and
 * captured messages. update_site_contact leaves the resolved site and folder in update_state, and
 * later calls in the same test build on that.
 */
#include <gtest/gtest.h>

#include <string>

#include "kernel/interp/core/kernel_settings.h"
#include "kernel/expr/funcs/math_elem.h"
#include "kernel/interp/core/files/textline_reader.h"
#include "kernel/programs/update/update_dates.h"
#include "kernel/programs/update/update_site.h"
#include "tests/unit/interp/err_capture.h"
#include "tests/unit/programs/update_fixture.h"

namespace {

using UpdateSite = update_tree;

TEST(UpdateDates, DateTextTakesOneTokenOrADayWithMonthAndYear)
{
    struct {
        const char *line, *date, *rest;
    } rows[] = {
        {"  10 Jan 2020 and more words", "10 Jan 2020", " and more words"},
        {"10Jan2020 src name", "10Jan2020", " src name"},
        {"\t3\tFeb 2020\r\n", "3 Feb 2020", ""},
        {"10 Jan", "10 Jan", ""},
        {"", "", ""},
        {"abcdefghijklmnopqrstuvwxyz 1", "", " 1"},
    };
    // The 26-letter token is too long to be taken as a date, so the date comes back empty, yet the
    // position still moves past it and leaves " 1".
    for (const auto &r : rows) {
        std::string date;
        const std::string line = r.line;
        size_t pos = update_date_text(&date, line);
        EXPECT_EQ(date, r.date) << r.line;
        // The expected rests are written with blanks, so tabs are changed in the copy before
        // comparing. An empty rest compares no text; it only requires the position to lie within
        // the line, as substr throws beyond the end.
        std::string clean = line;
        for (char &c : clean)
            if (c == '\t') c = ' ';
        EXPECT_EQ(clean.substr(pos, std::string(r.rest).size()), r.rest) << r.line;
    }
    // Days count from 1 January 1960: 60 years with 15 leap days make 21915, then 31 for January
    // and 2 more give 21948. Text that is no date gives 0.
    EXPECT_EQ(update_day("03 Feb 2020"), 21948);
    EXPECT_EQ(update_day("(none)"), 0);
    EXPECT_EQ(update_day(""), 0);
}

TEST(UpdateDates, LegacyRandomIntAdvancesTheSharedGenerator)
{
    // The seed is shared state, so it is put back for whatever draws from the generator next.
    const uint32_t saved = math_sys.legacy_seed;
    math_sys.legacy_seed = 1001;
    // 1001 * 69069 = 69,138,069; 1 + trunc(6 * 69138069 / 2^31) = 1.
    EXPECT_EQ(legacy_random_int(1, 6), 1);
    // The product stays below 2^32, so the new seed is stored without wrapping.
    EXPECT_EQ(math_sys.legacy_seed, 69138069u);
    math_sys.legacy_seed = saved;
}

TEST_F(UpdateSite, DatedLinesByLevelAndPlatform)
{
    // The level passed below is 05 Jan 2015, and a line must be later than that, so the first is
    // skipped although its date is equal. A line naming platforms counts only if this one is among
    // them. A line with a single name uses it as both source and target.
    write("contents", "05Jan2015 old.ado old.ado\n"
                      "10Mar2020 a/abc.ado abc.ado\n"
                      "10Mar2020 win.ado win.ado win64_vx\n"
                      "10Mar2020 both.ado both.ado win64_vx " + std::string(UPDATE_PLATFORM) + "\n"
                      "no date here\n"
                      "10Mar2020 lonely\n"
                      "10 Mar 2020 spaced.ado spaced.ado\n");
    textline_reader r;
    // The open call returns zero on success, hence ASSERT_FALSE.
    ASSERT_FALSE(textline_open(&r, at("contents").c_str(), TEXTLINE_READ, 0));
    std::string src, name, got;
    while (!update_read_dated_line(&r, &src, &name, update_day("05 Jan 2015"))) got += src + ">" + name + ";";
    textline_close(&r);
    EXPECT_EQ(got, "a/abc.ado>abc.ado;both.ado>both.ado;lonely>lonely;spaced.ado>spaced.ado;");
}

TEST(UpdateDates, TargetPathsByLetter)
{
    struct {
        const char *file;
        bool lettered;
        const char *path;
    } rows[] = {
        {"abc.ado", true, "/b/a/abc.ado"},   {"abc.ado", false, "/b/abc.ado"}, {"_x.ado", true, "/b/_/_x.ado"},
        {"9z.ado", true, "/b/9/9z.ado"},     {"lib.jar", true, "/b/jar/lib.jar"},
        {"s.style", true, "/b/style/s.style"}, {"Abc.ado", true, "/b/Abc.ado"},
    };
    // The subfolder is the first character when that is a small letter, a digit or an underscore:
    // abc.ado goes to a/, 9z.ado to 9/. A .jar or .style file goes by its extension instead, and a
    // capital as in Abc.ado gives no subfolder.
    for (const auto &r : rows) EXPECT_EQ(update_target_path("/b", r.file, r.lettered), r.path) << r.file;
}

TEST(UpdateDates, EntriesThatCouldLeaveTheirFolder)
{
    // Refused are paths that climb with "..", start at the root or home folder, or hold a
    // backslash, a URL scheme or a control character, and the empty path. A # inside a name is
    // allowed.
    struct {
        const char *path;
        bool unsafe;
    } rows[] = {
        {"a/abc.ado", false}, {"abc.ado", false}, {"a#b.ado", false}, {"../evil.ado", true},
        {"a/../../evil", true}, {"/etc/passwd", true}, {"~/x", true}, {"a\\b", true},
        {"http://host/x", true}, {"", true}, {"x\x01y", true},
    };
    for (const auto &r : rows) EXPECT_EQ(update_entry_unsafe(r.path), r.unsafe) << r.path;
}

TEST_F(UpdateSite, IndexNamesTheFolderOfThisRelease)
{
    // An index line pairs a release number with a folder, 1510 standing for 15.1, and the first
    // match wins, so spaced/ beats second/. The number must match whole and have a folder: "1510"
    // alone and "15100 x/" both end in 610. OFF closes a web site only; a local one reads on.
    struct {
        const char *index;
        bool web;
        int rc;
        const char *folder;
    } rows[] = {
        {"1400 updates14/\n1510 updates15/\n", false, 0, "updates15/"},
        {"\t1510\t  spaced/ \n1510 second/\n", false, 0, "spaced/"},
        {"OFF\n1510 u/\n", true, 696, ""},
        {"OFF\n1510 u/\n", false, 0, "u/"},
        {"1400 updates14/\n", false, 610, ""},
        {"1510\n15100 x/\n", false, 610, ""},
    };
    int n = 0;
    for (const auto &r : rows) {
        // Each row gets its own file: index0, index1 and so on.
        const std::string file = "index" + std::to_string(n++);
        write(file, r.index);
        textline_reader rd;
        ASSERT_FALSE(textline_open(&rd, at(file).c_str(), TEXTLINE_READ, 0));
        std::string folder;
        err_capture cap;
        EXPECT_EQ(update_index_read(&rd, &folder, "SITE", r.web, false), r.rc) << r.index;
        textline_close(&rd);
        EXPECT_EQ(folder, r.folder) << r.index;
        if (r.rc == 696) {
            EXPECT_EQ(cap.text(), "SITE is temporarily unavailable\n");
        } else if (r.rc == 610) {
            EXPECT_EQ(cap.text(), "SITE\ndoes not contain updates for Korva 15.1\n");
        }
    }
    // With update_oride on, OFF is read past.
    ksettings.update_oride = 1;
    write("off", "OFF\n1510 u/\n");
    textline_reader rd;
    ASSERT_FALSE(textline_open(&rd, at("off").c_str(), TEXTLINE_READ, 0));
    std::string folder;
    EXPECT_EQ(update_index_read(&rd, &folder, "SITE", true, true), 0);
    textline_close(&rd);
    EXPECT_EQ(folder, "u/");
}

TEST_F(UpdateSite, ContactResolvesOnceAndRefusesWebFoldersOfLocalSites)
{
    make_site("site", "10 Mar 2020");
    {
        err_capture cap;
        ASSERT_EQ(update_site_contact(at("site"), false), 0);
        EXPECT_EQ(cap.text(), "(examining " + at("site") + ")\n");
    }
    EXPECT_EQ(update_state.site, at("site"));
    // The folder named in the index is joined to the site, so later reads can use it directly.
    EXPECT_EQ(update_state.folder, at("site/upd/"));
    EXPECT_EQ(update_date_site_ado(), "10 Mar 2020");
    // The current-site buffer itself reuses what was resolved; the same
    // site as another text is contacted again.
    ::unlink(at("site/korva.upd").c_str());
    // The index file is deleted by now, so 0 can only come from the earlier result.
    EXPECT_EQ(update_site_contact(update_state.site, true), 0);
    const std::string copy = update_state.site;
    // The copy has equal text but is another string object, so the index is looked for again and
    // not found. Passing a copy where update_state.site was meant therefore costs a new contact.
    EXPECT_EQ(update_site_contact(copy, true), 610);

    // This index does list the right release, so the refusal comes from its folder being a web
    // address while the site is local.
    write("site/korva.upd", "1510 http://elsewhere.example/u/\n");
    err_capture cap;
    EXPECT_EQ(update_site_contact(at("site"), false), 610);
    EXPECT_EQ(cap.text(), "(examining " + at("site") + ")\n" + at("site") + " is not a valid update disk\n");
}

TEST_F(UpdateSite, SiteWordsAndNormalising)
{
    std::string out;
    // KORVA is replaced only as a whole word: a path after it takes the place of /updates, a
    // leading quote is dropped, and KORVAS stays as it is.
    EXPECT_EQ(update_site_word("KORVA"), "https://www.korva.example/updates");
    EXPECT_EQ(update_site_word("\"KORVA/x/y"), "https://www.korva.example/x/y");
    EXPECT_EQ(update_site_word("KORVAS"), "KORVAS");
    ASSERT_EQ(update_site_normalise(&out, "\"http://h.example/u", true), 0);
    EXPECT_EQ(out, "http://h.example/u");
    err_capture cap;
    // The same address passed with true above; with false a web site is refused.
    EXPECT_EQ(update_site_normalise(&out, "http://h.example/u", false), 198);
    EXPECT_EQ(update_site_normalise(&out, std::string(128, 'a'), true), 198);
    EXPECT_EQ(update_site_normalise(&out, "", true), 198);
    ASSERT_EQ(update_site_normalise(&out, "/abs/folder", true), 0);
    EXPECT_EQ(out, "/abs/folder");
}

}  // namespace
