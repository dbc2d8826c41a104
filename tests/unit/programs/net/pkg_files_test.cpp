/*
 * Feeds small korva.toc and package texts to their readers and checks the records, limits, return
 * codes and messages that result. The fixture writes a text to a temporary file, opens it as a
 * line reader and passes that to toc_read or pkg_read. Strings in a record are reached through its
 * text() method, so the record must stay alive while they are used. A capture runs throughout each
 * test, so messages can be compared and do not reach the real output. The last test renders a site
 * page and inspects the links stored in the captured lines.
 */
#include "kernel/programs/net/pkg_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/interp/core/interp_state.h"
#include "kernel/output/kmcl/kmcl_capture.h"
#include "kernel/output/kmcl/kmcl_stream.h"
#include "kernel/programs/net/net_state.h"
#include "kernel/programs/net/trk_file.h"
#include "tests/unit/programs/fs_fixture.h"

namespace {

struct PkgFiles : temp_tree {
    kmcl_capture cap;
    std::vector<std::string> shown;
    void SetUp() override
    {
        temp_tree::SetUp();
        kmcl_capture_begin(&cap);
    }
    void TearDown() override
    {
        // A capture is ended only while it has a stream, so a test may have ended it already.
        if (cap.stream) kmcl_capture_end(&cap);
        temp_tree::TearDown();
    }
    // Returns what was printed since the last call, lines joined by a bar, and starts a new
    // capture. Tests also call it without using the result, to drop earlier messages before the
    // one they compare.
    std::string output()
    {
        shown = kmcl_capture_end(&cap);
        std::string all;
        for (auto &l : shown) all += (all.empty() ? "" : "|") + l;
        cap = kmcl_capture{};
        kmcl_capture_begin(&cap);
        return all;
    }
    // The record is not reset here, unlike in read_pkg; toc_read must do that itself, and the
    // tests that reuse one record depend on it.
    int read_toc(const std::string &text, toc_desc *toc)
    {
        write("korva.toc", text);
        textline_reader r;
        EXPECT_FALSE(textline_open(&r, at("korva.toc").c_str(), TEXTLINE_READ, 0));
        int rc = toc_read(toc, &r);
        textline_close(&r);
        return rc;
    }
    // Returns 0 when an "e" line closes the package and -1 when the text simply runs out, which is
    // no error for a package file. Positive values are Korva return codes.
    int read_pkg(const std::string &text, pkg_desc *pkg, int mode = PKG_MODE_PACKAGE)
    {
        write("x.pkg", text);
        textline_reader r;
        EXPECT_FALSE(textline_open(&r, at("x.pkg").c_str(), TEXTLINE_READ, 0));
        *pkg = pkg_desc{};
        int rc = pkg_read(pkg, &r, mode);
        textline_close(&r);
        return rc;
    }
};

TEST_F(PkgFiles, TableOfContentsEntriesAndLimits)
{
    static toc_desc toc;
    std::string text = "v 3\n* comment\nd  Title  \nd\n";
    for (int i = 0; i < 60; ++i) text += "d line " + std::to_string(i) + "\n";
    text += "p mypkg\tA package\nt sub A folder\nl away \"/some site\" A link\nq ignored\n";
    for (int i = 0; i < 600; ++i) text += "p pkg" + std::to_string(i) + " package\n";
    ASSERT_EQ(read_toc(text, &toc), 0);
    EXPECT_EQ(toc.version, 3);
    // There are 62 description lines, the title, an empty one and 60 more; the first 50 are kept
    // and the rest dropped without an error.
    EXPECT_EQ(toc.n_desc, 50);
    EXPECT_STREQ(toc.text(toc.desc[0]), "Title");
    EXPECT_STREQ(toc.text(toc.desc[1]), "");
    // 600 p lines: the first 500 entries are kept.
    EXPECT_EQ(toc.n_entries, 500);
    EXPECT_EQ(toc.kind[0], TOC_PKG);
    EXPECT_STREQ(toc.text(toc.name[0]), "mypkg");
    EXPECT_STREQ(toc.text(toc.description[0]), "A package");
    EXPECT_EQ(toc.kind[1], TOC_DIR);
    EXPECT_EQ(toc.kind[2], TOC_LINK);
    EXPECT_STREQ(toc.text(toc.name[2]), "away");
    EXPECT_STREQ(toc.text(toc.target[2]), "\"/some site");
    EXPECT_STREQ(toc.text(toc.description[2]), "A link");
    // The entries mypkg, sub and away take places 0 to 2, so pkgN sits at N + 3 and the last
    // place, 499, holds pkg496.
    EXPECT_STREQ(toc.text(toc.name[499]), "pkg496");
    EXPECT_FALSE(toc.off);
}

TEST_F(PkgFiles, TableOfContentsVersionsAndOff)
{
    static toc_desc toc;
    // Zero, a word and a negative number are not versions; after all three the version is still 1.
    EXPECT_EQ(read_toc("v 0\nv x\nv -2\nd t\n", &toc), 0);
    EXPECT_EQ(toc.version, 1);
    // OFF ends the reading, so the package line after it is not entered.
    EXPECT_EQ(read_toc("v 2\nOFF\np never here\n", &toc), 0);
    EXPECT_TRUE(toc.off);
    EXPECT_EQ(toc.n_entries, 0);
    // With a blank after it the word no longer counts as OFF, and reading goes on to the next
    // line.
    EXPECT_EQ(read_toc("OFF \np here\n", &toc), 0);
    EXPECT_FALSE(toc.off);
    EXPECT_EQ(toc.n_entries, 1);
    output();
    EXPECT_EQ(read_toc("v 4\n", &toc), 610);
    EXPECT_EQ(output(), "your version of Korva does not understand version 4 korva.toc files;|"
                        "you should update your copy of Korva -- see help update");
}

TEST_F(PkgFiles, LongLinesAreCutAt199)
{
    static toc_desc toc;
    ASSERT_EQ(read_toc("d " + std::string(298, 'x') + "\np after\n", &toc), 0);
    // The line has 300 characters and is cut to 199; without "d " that leaves 197. The remainder
    // is thrown away and not read as a new line, so "after" is the only entry.
    EXPECT_EQ(std::string(toc.text(toc.desc[0])).size(), 197u);
    ASSERT_EQ(toc.n_entries, 1);
    EXPECT_STREQ(toc.text(toc.name[0]), "after");
}

TEST_F(PkgFiles, PackageLines)
{
    pkg_desc pkg;
    // One blank after "d" is a separator and further ones belong to the text. An "f" file gets
    // kind 1 for the ending .ado in lower case only, while "F" gives Sub/MyProg.ADO kind 1 as
    // well. A "g" line counts for its own platform alone; with two names the first is the name at
    // the site and the second the installed one. Nothing after "e" is read.
    std::string text = "v 3\nd Title\nd   indented\ntitle whole line   \n*comment\nf  a.ado  \nf data.dta\n"
                       "F Sub/MyProg.ADO\nf Sub/MyProg.ADO\ng LINUX64 one.ado\ng LINUX64 site.ado two.ado\n"
                       "g WIN64 win.ado\ng LINUX64\nh two.ado\ne\nf after.ado\n";
    ASSERT_EQ(read_pkg(text, &pkg), 0);
    ASSERT_EQ(pkg.n_desc, 3);
    EXPECT_STREQ(pkg.text(pkg.desc[1]), "  indented");
    EXPECT_STREQ(pkg.text(pkg.desc[2]), "title whole line");
    struct {
        const char *name, *site;
        int kind;
    } files[] = {{"a.ado", "", 1}, {"data.dta", "", 0}, {"Sub/MyProg.ADO", "", 1}, {"Sub/MyProg.ADO", "", 0},
                 {"one.ado", "", 1}, {"two.ado", "site.ado", 1}};
    ASSERT_EQ(pkg.n_files, 6);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(pkg.text(pkg.files[i]), files[i].name);
        EXPECT_STREQ(pkg.text(pkg.site_names[i]), files[i].site);
        EXPECT_EQ(pkg.kinds[i], files[i].kind);
    }
}

TEST_F(PkgFiles, PackageFailures)
{
    pkg_desc pkg;
    EXPECT_EQ(read_pkg("f a.ado\n", &pkg), -1);
    output();
    // An incomplete "G" line is an error, whereas the incomplete "g" line of the test above is
    // skipped.
    EXPECT_EQ(read_pkg("G LINUX64   \n", &pkg), 641);
    EXPECT_EQ(output(), "\"G LINUX64\"|package file invalid");
    // An "h" line looks only at files already listed, so the same two lines succeed in the other
    // order.
    EXPECT_EQ(read_pkg("h need.ado\nf need.ado\n", &pkg), 601);
    EXPECT_EQ(output(), "package does not contain need.ado for LINUX64 platform");
    EXPECT_EQ(read_pkg("f need.ado\nh need.ado\n", &pkg), -1);
    EXPECT_EQ(read_pkg("v 9\n", &pkg), 610);
    EXPECT_EQ(output(), "your version of Korva does not understand version 9 package files;|"
                        "you should update your copy of Korva -- see help update");
    std::string many;
    // Too many files fail the whole package, while too many descriptions, further down, are merely
    // cut.
    for (int i = 0; i < 101; ++i) many += "f f" + std::to_string(i) + ".ado\n";
    EXPECT_EQ(read_pkg(many, &pkg), 640);
    EXPECT_EQ(output(), "package file too long");
    // A 101st description line is dropped.
    std::string descs;
    for (int i = 0; i < 101; ++i) descs += "d line " + std::to_string(i) + "\n";
    EXPECT_EQ(read_pkg(descs, &pkg), -1);
    EXPECT_EQ(pkg.n_desc, 100);
}

TEST_F(PkgFiles, PlatformWords)
{
    EXPECT_TRUE(pkg_platform_matches("LINUX64"));
    EXPECT_FALSE(pkg_platform_matches("WIN64"));
    EXPECT_FALSE(pkg_platform_matches("linux64"));
    // The extra platform word is global, so it is emptied again below. Once empty it must not
    // match an empty word, or a line without a platform would apply everywhere.
    std::snprintf(pkg_platform_extra, sizeof pkg_platform_extra, "MYBOX");
    EXPECT_TRUE(pkg_platform_matches("MYBOX"));
    pkg_platform_extra[0] = '\0';
    EXPECT_FALSE(pkg_platform_matches(""));
}

TEST_F(PkgFiles, TrackingEntries)
{
    pkg_desc pkg;
    // Tracking mode reads the source, name, date and serial lines too. Backslashes in file names
    // become slashes, and the date keeps 11 characters, " 5 Jan 2026". A "g" line has no platform
    // meaning here and is kept whole as a description.
    ASSERT_EQ(read_pkg("* 00000002\n*! version 1.0.0\n\nS http://site\nN a.pkg\nD  5 Jan 2026 and more\nU 7\n"
                       "d Title\nf m\\mine.ado\nF m/other.ado\ng LINUX64 x.ado\ne\n",
                       &pkg, PKG_MODE_TRACKING),
              0);
    EXPECT_STREQ(pkg.text(pkg.source), "http://site");
    EXPECT_STREQ(pkg.text(pkg.name), "a.pkg");
    EXPECT_STREQ(pkg.date, " 5 Jan 2026");
    EXPECT_EQ(pkg.serial, 7);
    ASSERT_EQ(pkg.n_files, 2);
    EXPECT_STREQ(pkg.text(pkg.files[0]), "m/mine.ado");
    EXPECT_EQ(pkg.kinds[1], 1);
    ASSERT_EQ(pkg.n_desc, 2);
    EXPECT_STREQ(pkg.text(pkg.desc[1]), "g LINUX64 x.ado");
    ASSERT_EQ(read_pkg("U seven\ne\n", &pkg, PKG_MODE_TRACKING), 0);
    // A serial that is not a number reads as -1 and does not fail the entry.
    EXPECT_EQ(pkg.serial, -1);
}

// The kinds of the links a capture line holds.
std::vector<int> link_kinds(const std::vector<uint8_t> &rec)
{
    const uint8_t *p = kmcl_line_links(rec.data());
    int n = p[0];
    ++p;
    std::vector<int> kinds;
    for (int i = 0; i < n; ++i) {
        kinds.push_back(p[2]);
        // A link takes four bytes plus the length held in its fourth byte, so a length of 5 moves
        // the pointer 9 bytes to the next link.
        p += 4 + p[3];
    }
    return kinds;
}

TEST_F(PkgFiles, SitePageCommandLinksAreRemote)
{
    static toc_desc toc;
    ASSERT_EQ(read_toc("v 3\nd Title\nd {korva display 1:run}\np mypkg A package\n", &toc), 0);
    netst.site = "http://site";
    kmcl_capture probe;
    // A second capture is begun inside the fixture's own, so it must be ended before that one is.
    kmcl_capture_begin(&probe);
    const uint8_t korva_kind = probe.stream->korva_link_kind;
    EXPECT_EQ(site_page(&toc), 0);
    // The stream's own kinds are back afterwards.
    EXPECT_EQ(probe.stream->korva_link_kind, korva_kind);
    kmcl_capture_end(&probe);
    bool saw_remote = false, saw_net = false;
    for (auto &rec : probe.records)
        for (int k : link_kinds(rec)) {
            saw_remote |= k == 22;
            saw_net |= k == 15;
        }
    EXPECT_TRUE(saw_remote);
    EXPECT_TRUE(saw_net);
}

}  // namespace
