/*
 * Checks how a semicolon-separated folder list becomes a search through real folders of a
 * temporary tree. The first test drives the tokenizer alone; the others write small files, set the
 * list and compare the path that comes back. The list comes from a startup string in some walks
 * and from the S_ADO macro in others, so tests must set the right source before they search. The
 * last two cover expansion of folder words and the lookup of system files.
 */
#include "kernel/interp/core/files/adopath.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/unit/programs/ado_fixture.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/files/sys_dirs.h"

namespace {

TEST(AdopathTokens, SplitsAndQuotes)
{
    // Leading blanks and empty entries are skipped, but a blank before the semicolon stays, so the
    // second row yields "a b " and "c". Compound quotes nest: the inner pair remains in the token.
    // An unclosed quote runs to the end of the string.
    struct { const char *path; std::vector<std::string> tokens; } rows[] = {
        {"BASE;SITE;.;PERSONAL", {"BASE", "SITE", ".", "PERSONAL"}},
        {"  ;; a b ;c", {"a b ", "c"}},
        {"\"/my ado\";x", {"/my ado", "x"}},
        {"`\"/q `\"in\"' x\"';y", {"/q `\"in\"' x", "y"}},
        {"\"/open", {"/open"}},
        {"", {}},
    };
    for (auto &r : rows) {
        SCOPED_TRACE(r.path);
        std::vector<std::string> got;
        char tok[PATH_BUF_SIZE];
        // The returned pointer is where the next call resumes, and null ends the walk. Each token
        // is copied out before the next call overwrites the buffer.
        for (const char *p = r.path; (p = adopath_next(p, 0, tok));) got.push_back(tok);
        EXPECT_EQ(got, r.tokens);
    }
    // A token longer than the room left for the file name ends the walk.
    std::string longp = std::string(5000, 'a') + ";b";
    char tok[PATH_BUF_SIZE];
    // The second argument reserves room for a file name: 5000 characters still fit with 100
    // reserved, but not with 200.
    EXPECT_NE(adopath_next(longp.c_str(), 100, tok), nullptr);
    EXPECT_EQ(adopath_next(longp.c_str(), 200, tok), nullptr);
}

class AdoTree : public ado_tree {
protected:
    void SetUp() override
    {
        ado_tree::SetUp();
        mkdir_("base/x");
        mkdir_("plus/X");
    }
    void path(const std::string &p) { sysdirs.startup_adopath = p; }
};

TEST_F(AdoTree, WalkOrderAndLetterFolders)
{
    write("base/x/xyz.ado");
    write("plus/xyz.ado");
    path("BASE;PLUS");
    char out[PATH_BUF_SIZE];
    ASSERT_TRUE(adopath_find("xyz", "ado", 1, out));
    EXPECT_EQ(std::string(out), at("base") + "/x/xyz.ado");
    // The third argument picks the nth match in list order: 1 is the copy in base/x, 2 the one in
    // plus, and 3 finds nothing.
    ASSERT_TRUE(adopath_find("xyz", "ado", 2, out));
    EXPECT_EQ(std::string(out), at("plus") + "/xyz.ado");
    EXPECT_FALSE(adopath_find("xyz", "ado", 3, out));

    // The full path replaces the name in place, so the array needs full path size.
    char name[PATH_BUF_SIZE] = "xyz.ado";
    ASSERT_TRUE(adopath_find_first(name));
    EXPECT_EQ(std::string(name), at("base") + "/x/xyz.ado");
}

TEST_F(AdoTree, FileNamesAreCaseSensitive)
{
    write("plus/X/Xreg.ado");
    path("BASE;PLUS");
    char out[PATH_BUF_SIZE];
    EXPECT_FALSE(adopath_find("xreg", "ado", 1, out));
    ASSERT_TRUE(adopath_find("Xreg", "ado", 1, out));
    EXPECT_EQ(std::string(out), at("plus") + "/X/Xreg.ado");
}

TEST_F(AdoTree, PlainFoldersAndHome)
{
    mkdir_("my ado");
    write("my ado/q.ado");
    path("\"" + at("my ado") + "\"");
    char out[PATH_BUF_SIZE];
    ASSERT_TRUE(adopath_find("q", "ado", 1, out));
    EXPECT_EQ(std::string(out), at("my ado") + "/q.ado");

    std::string old_home = getenv("HOME") ? getenv("HOME") : "";
    setenv("HOME", root.c_str(), 1);
    path("~/base");
    write("base/h.ado");
    // The result is held until HOME is restored, because a failing ASSERT leaves the test at once.
    bool found = adopath_find("h", "ado", 1, out);
    setenv("HOME", old_home.c_str(), 1);
    ASSERT_TRUE(found);
    EXPECT_EQ(std::string(out), at("base") + "/h.ado");
}

TEST_F(AdoTree, HelpAndProfileWalks)
{
    write("base/x/xyz.hlp");
    write("plus/xyz.krhlp");
    write("base/profile.do");
    // These walks read the macro only: before it exists they find nothing.
    path("BASE;PLUS");
    char out[PATH_BUF_SIZE];
    ASSERT_EQ(mac_capacity_ensure(), 0);
    mac_store("S_ADO", "");
    // The startup list already names both folders, so a hit here would mean the walk had fallen
    // back on it.
    EXPECT_FALSE(help_find_along_adopath("xyz", out));

    ASSERT_EQ(mac_store("S_ADO", "BASE;PLUS"), 0);
    sysdirs.macro_ready = true;
    ASSERT_TRUE(help_find_along_adopath("xyz", out));
    EXPECT_EQ(std::string(out), at("base") + "/x/xyz.hlp");
    char prof[PATH_BUF_SIZE] = "profile.do";
    ASSERT_TRUE(adopath_find_profile(prof));
    EXPECT_EQ(std::string(prof), at("base") + "/profile.do");
    // The file does exist, but in base/x, which only a walk using letter folders would reach.
    char none[PATH_BUF_SIZE] = "xyz.hlp";  // no letter folders in the profile walk
    EXPECT_FALSE(adopath_find_profile(none));
    // A change of the macro counts at the next walk.
    ASSERT_EQ(mac_store("S_ADO", "PLUS"), 0);
    ASSERT_TRUE(help_find_along_adopath("xyz", out));
    EXPECT_EQ(std::string(out), at("plus") + "/xyz.krhlp");
    mac_store("S_ADO", "");
}

TEST_F(AdoTree, SysdirExpand)
{
    char tok[PATH_BUF_SIZE] = "BASE";
    ASSERT_EQ(sysdir_expand(tok), 0);
    EXPECT_EQ(std::string(tok), sysdirs.base);
    // An unmatched word is taken as a plain folder and gains a final slash; one that already ends
    // in a slash stays unchanged.
    std::strcpy(tok, "base");  // words are matched exactly
    ASSERT_EQ(sysdir_expand(tok), 0);
    EXPECT_STREQ(tok, "base/");
    std::strcpy(tok, "/x/");
    ASSERT_EQ(sysdir_expand(tok), 0);
    EXPECT_STREQ(tok, "/x/");
}

TEST_F(AdoTree, SystemFiles)
{
    write("base/sysprof.do");
    sysdirs.korva = at("base") + "/";
    sysdirs.env_path = "";
    sysdirs.env_home = "";
    char name[PATH_BUF_SIZE] = "sysprof.do";
    ASSERT_TRUE(sysfile_find(name, 1));
    EXPECT_EQ(std::string(name), at("base") + "/sysprof.do");
    std::strcpy(name, "nothing.do");
    EXPECT_FALSE(sysfile_find(name, 1));
    // This list is split at colons, and a folder that does not exist does not stop the search from
    // reaching the next.
    sysdirs.env_path = "/nonexistent:" + at("plus");
    write("plus/onpath.do");
    std::strcpy(name, "onpath.do");
    ASSERT_TRUE(sysfile_find(name, 0));
    EXPECT_EQ(std::string(name), at("plus") + "/onpath.do");
}

}  // namespace
