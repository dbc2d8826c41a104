/*
 * Checks a store of named preferences by writing, reading and deleting through the winpref calls,
 * then comparing the result with the raw settings file or with what settings_get finds. Each test
 * starts by making a prefs_scope, which redirects KORVA_PREFS to a path in a new temporary folder
 * and clears winpref.active_set, the global that selects the branch in use. The tests therefore
 * share no file, but they do change the process environment and must not run at the same time in
 * one process. Reads go through a caller's buffer with an explicit size, so several tests are
 * about where a value is cut.
 */
#include "kernel/interp/core/win_prefs.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/settings_store.h"

namespace {

// Points the settings file at a fresh file of a private folder.
struct prefs_scope {
    std::string dir, file, old;
    bool had = false;
    prefs_scope()
    {
        // mkdtemp replaces the X characters in place, so the template has to be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/korva-prefs-XXXXXX";
        dir = mkdtemp(tmpl);
        // The folder "sub" is not made here. The first write has to create it, which is what lets
        // FileAndFolderArePrivate check its mode.
        file = dir + "/sub/settings";
        // The text is copied because the setenv that follows may invalidate the pointer from
        // getenv. The flag keeps "was unset" apart from "was set to an empty string", so the
        // destructor can restore either.
        if (const char *o = getenv("KORVA_PREFS")) { had = true; old = o; }
        setenv("KORVA_PREFS", file.c_str(), 1);
        winpref.active_set.clear();
    }
    ~prefs_scope()
    {
        if (had) setenv("KORVA_PREFS", old.c_str(), 1);
        else unsetenv("KORVA_PREFS");
        winpref.active_set.clear();
        std::string cmd = "rm -rf '" + dir + "'";
        (void)system(cmd.c_str());
    }
    // Returns the file's text without going through the preference reader. A file that does not
    // exist yet gives an empty string.
    std::string contents() const
    {
        std::ifstream in(file);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
};

TEST(WinPrefs, WriteThenReadBackWithCaseInsensitiveNames)
{
    prefs_scope scope;
    char out[64] = "untouched";
    // With a null default, an absent value gives a null result and leaves the buffer as it was.
    // With a default, the default is what comes back.
    EXPECT_EQ(winpref_get("set_w", "more", nullptr, out, sizeof out), nullptr);
    EXPECT_STREQ(out, "untouched");
    EXPECT_STREQ(winpref_get("set_w", "more", "dflt", out, sizeof out), "dflt");

    // A false result from winpref_set means success, so the tests expect false from a good write.
    EXPECT_FALSE(winpref_set("set_w", "more", "off"));
    ASSERT_NE(winpref_get("set_w", "more", nullptr, out, sizeof out), nullptr);
    EXPECT_STREQ(out, "off");
    ASSERT_NE(winpref_get("SET_W", "MORE", nullptr, out, sizeof out), nullptr);
    EXPECT_STREQ(out, "off");

    // A second write replaces the value rather than adding one.
    EXPECT_FALSE(winpref_set("Set_W", "More", "on"));
    EXPECT_STREQ(winpref_get("set_w", "more", nullptr, out, sizeof out), "on");
    std::string text = scope.contents();
    EXPECT_EQ(text.find("off"), std::string::npos);
    // The first and the last match must coincide. A second entry stored under the other spelling
    // of the name would put them at different positions.
    EXPECT_EQ(text.find("=on"), text.rfind("=on"));
}

TEST(WinPrefs, FileAndFolderArePrivate)
{
    prefs_scope scope;
    winpref_set("mem_se_w", "maxvar", "6000");
    struct stat st {};
    ASSERT_EQ(stat(scope.file.c_str(), &st), 0);
    // The mask keeps the permission bits and drops the file type. The folder needs 0700 rather
    // than 0600 because its owner must be able to enter it.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(stat((scope.dir + "/sub").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(WinPrefs, ValuesAreCutToTheBuffer)
{
    prefs_scope scope;
    winpref_set("global", "name", "abcdefghij");
    char out[5];
    // Five bytes hold four characters and the terminator, so "abcdefghij" comes back as "abcd". A
    // default is cut by the same rule: three bytes leave "xy" of "xyz".
    EXPECT_STREQ(winpref_get("global", "name", nullptr, out, sizeof out), "abcd");
    char small[3];
    EXPECT_STREQ(winpref_get("global", "absent", "xyz", small, sizeof small), "xy");
}

// A value cut to a small buffer keeps whole characters only: the reader
// never hands on half of a UTF-8 character.
TEST(WinPrefs, ValuesAreCutAtWholeCharacters)
{
    prefs_scope scope;
    // The characters take 1, 2, 3, 4 and 1 bytes, so whole characters end at 1, 3, 6, 10 and 11. A
    // buffer of 6 has room for 5 bytes, which would split the third character, so the cut falls
    // back to 3. Only a size of 12 holds all 11 bytes and the terminator.
    ASSERT_FALSE(winpref_set("global", "wide", "a\xc3\xa9\xe2\x82\xac\xf0\x9d\x91\xa5z"));
    const struct {
        int size;
        const char *want;
    } rows[] = {{2, "a"}, {3, "a"}, {4, "a\xc3\xa9"}, {5, "a\xc3\xa9"}, {6, "a\xc3\xa9"},
                {7, "a\xc3\xa9\xe2\x82\xac"}, {10, "a\xc3\xa9\xe2\x82\xac"},
                {11, "a\xc3\xa9\xe2\x82\xac\xf0\x9d\x91\xa5"},
                {12, "a\xc3\xa9\xe2\x82\xac\xf0\x9d\x91\xa5z"}};
    for (const auto &r : rows) {
        char out[16];
        EXPECT_STREQ(winpref_get("global", "wide", nullptr, out, r.size), r.want) << r.size;
    }
}

TEST(WinPrefs, SpecialCharactersSurviveTheFile)
{
    prefs_scope scope;
    // These values contain characters that the file's own syntax uses, such as "=", brackets and
    // line ends, or a leading blank that trimming would lose. They must be escaped on writing and
    // restored on reading.
    const char *values[] = {"a=b", "back\\slash", "two\nlines", "cr\rhere", "[x]", "", " lead"};
    for (const char *v : values) {
        winpref_set("Network", "httpproxyhost", v);
        // The filler shows that an empty stored value is really written to the buffer. It must
        // come back as an empty string and not as a null result, which would mean absent.
        char out[64] = "junk";
        ASSERT_NE(winpref_get("Network", "httpproxyhost", nullptr, out, sizeof out), nullptr) << v;
        EXPECT_STREQ(out, v);
    }
    winpref_set("odd=section]", "na=me", "v");
    char out[8];
    EXPECT_STREQ(winpref_get("odd=section]", "na=me", nullptr, out, sizeof out), "v");
}

TEST(WinPrefs, NamedSetIsAnOwnBranch)
{
    prefs_scope scope;
    winpref_set("set_w", "linesize", "80");
    // From here reads and writes go to a branch named after the set. There is no fallback to the
    // ordinary branch, so the linesize stored above is not found.
    winpref.active_set = "Presentation";
    char out[16];
    EXPECT_EQ(winpref_get("set_w", "linesize", nullptr, out, sizeof out), nullptr);
    winpref_set("set_w", "more", "off");
    std::string v;
    // settings_get takes the full path, with levels separated by backslashes, and answers 0 when
    // the value exists.
    EXPECT_EQ(settings_get("MultipleWinPrefs\\Presentation\\set_w", "more", v), 0);
    EXPECT_EQ(v, "off");
    winpref.active_set.clear();
    EXPECT_EQ(winpref_get("set_w", "more", nullptr, out, sizeof out), nullptr);
    EXPECT_STREQ(winpref_get("set_w", "linesize", nullptr, out, sizeof out), "80");
}

TEST(WinPrefs, DeleteOneValueOrWholeSection)
{
    prefs_scope scope;
    winpref_set("Korva", "KorvaWin", "1 2 3 4");
    winpref_set("Korva", "other", "x");
    // Written through the lower layer to make a section below "Korva", so that the later delete
    // can be shown to take nested sections too.
    settings_set("Korva\\nested", "deep", "y");
    winpref_set("global", "keep", "z");
    char out[16];

    EXPECT_FALSE(winpref_delete("Korva", "other"));
    EXPECT_EQ(winpref_get("Korva", "other", nullptr, out, sizeof out), nullptr);
    EXPECT_NE(winpref_get("Korva", "KorvaWin", nullptr, out, sizeof out), nullptr);

    // An empty name means the whole section. The lower-case spelling shows that deletion ignores
    // case as reading does.
    EXPECT_FALSE(winpref_delete("korva", ""));
    EXPECT_EQ(winpref_get("Korva", "KorvaWin", nullptr, out, sizeof out), nullptr);
    std::string v;
    EXPECT_NE(settings_get("Korva\\nested", "deep", v), 0);
    EXPECT_STREQ(winpref_get("global", "keep", nullptr, out, sizeof out), "z");
    EXPECT_EQ(winpref_delete_tree("", ""), 1010);
}

TEST(WinPrefs, ReaderAcceptsEveryLineEnd)
{
    prefs_scope scope;
    winpref_set("x", "y", "z");  // makes the folder
    // The stream is a temporary, so it is flushed and closed before the reads below. The lone "\r"
    // after "two=2" has to end that line, or the value would run on into "three=3".
    std::ofstream(scope.file, std::ios::binary) << "[a]\r\none=1\r\ntwo=2\rthree=3\n";
    char out[8];
    EXPECT_STREQ(winpref_get("a", "one", nullptr, out, sizeof out), "1");
    EXPECT_STREQ(winpref_get("a", "two", nullptr, out, sizeof out), "2");
    EXPECT_STREQ(winpref_get("a", "three", nullptr, out, sizeof out), "3");
}

TEST(WinPrefs, DefaultLocationFollowsXdgConfigHome)
{
    prefs_scope scope;
    // KORVA_PREFS takes precedence over the default location, so it must be out of the way before
    // settings_path is asked.
    unsetenv("KORVA_PREFS");
    const char *old = getenv("XDG_CONFIG_HOME");
    std::string saved = old ? old : "";
    setenv("XDG_CONFIG_HOME", scope.dir.c_str(), 1);
    std::string path;
    ASSERT_EQ(settings_path(path), 0);
    EXPECT_EQ(path, scope.dir + "/korva/settings");
    if (old) setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
    setenv("KORVA_PREFS", scope.file.c_str(), 1);
}

}  // namespace

namespace {

TEST(WinPrefs, BatchHoldsWritesBackAndStoresThemInOneRewrite)
{
    prefs_scope scope;
    char out[64];
    EXPECT_FALSE(winpref_set("a", "kept", "1"));
    EXPECT_FALSE(winpref_set("a", "gone", "2"));
    // Taken before the batch opens, so that any early write to the file would show as a
    // difference.
    const std::string before = scope.contents();

    winpref_batch_begin();
    winpref_set("a", "kept", "3");
    winpref_set("b", "new", "4");
    winpref_delete("a", "gone");
    winpref_batch_begin();  // nested: only the outermost end writes
    winpref_set("b", "new", "5");
    // Closes only the inner level. The outer batch is still open, so the file must not change yet.
    winpref_batch_end();
    // Nothing written yet, but readers see the held-back changes.
    EXPECT_EQ(scope.contents(), before);
    ASSERT_NE(winpref_get("a", "kept", nullptr, out, sizeof out), nullptr);
    EXPECT_STREQ(out, "3");
    ASSERT_NE(winpref_get("B", "NEW", nullptr, out, sizeof out), nullptr);
    EXPECT_STREQ(out, "5");
    EXPECT_EQ(winpref_get("a", "gone", nullptr, out, sizeof out), nullptr);
    winpref_batch_end();

    const std::string after = scope.contents();
    // The search includes the line end, so a longer value that merely begins with 3 would not
    // match.
    EXPECT_NE(after.find("kept=3\n"), std::string::npos);
    EXPECT_NE(after.find("new=5\n"), std::string::npos);
    EXPECT_EQ(after.find("gone="), std::string::npos);
    ASSERT_NE(winpref_get("b", "new", nullptr, out, sizeof out), nullptr);
    EXPECT_STREQ(out, "5");
}

TEST(WinPrefs, ReadsFollowAFileChangedByAnotherWriter)
{
    prefs_scope scope;
    char out[64];
    EXPECT_FALSE(winpref_set("s", "v", "first"));
    ASSERT_NE(winpref_get("s", "v", nullptr, out, sizeof out), nullptr);
    EXPECT_STREQ(out, "first");
    // Another process replaces the file (same size, new file).
    {
        // The new file is made in the same folder so that rename can swap it in as one step.
        // "first" and "other" both have five letters, so a reader that compared sizes alone would
        // go on returning the old value.
        std::string tmp = scope.file + ".other";
        std::ofstream o(tmp);
        o << "[s]\nv=other\n";
        o.close();
        ASSERT_EQ(rename(tmp.c_str(), scope.file.c_str()), 0);
    }
    ASSERT_NE(winpref_get("s", "v", nullptr, out, sizeof out), nullptr);
    EXPECT_STREQ(out, "other");
}

}  // namespace
