/*
 * Checks the rules that classify, expand, join and complete paths, with the real environment,
 * password database and working folder as inputs. The path functions return 0 on success and 2
 * when the result does not fit; home expansion also returns 1 for an unknown user. Tests that
 * depend on HOME hold an env_scope, which puts the variable back when the test ends. Expected
 * texts that vary by machine are built at run time.
 */
#include "kernel/interp/core/files/path_rules.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "kernel/interp/core/files/adopath.h"
#include "kernel/programs/net/url_download.h"

namespace {

// Sets or, with a null value, removes one environment variable for the life of the object. The
// environment belongs to the whole process, so without the restore a changed HOME would reach
// later tests.
struct env_scope {
    std::string name, old;
    bool had;
    env_scope(const char *n, const char *v) : name(n)
    {
        const char *o = getenv(n);
        had = o != nullptr;
        // The value is copied before setenv or unsetenv runs, because the pointer from getenv may
        // not survive a change to the environment.
        if (o) old = o;
        if (v) setenv(n, v, 1);
        else unsetenv(n);
    }
    ~env_scope()
    {
        // A variable that was absent is removed again, which differs from setting it to an empty
        // text.
        if (had) setenv(name.c_str(), old.c_str(), 1);
        else unsetenv(name.c_str());
    }
};

TEST(PathRules, UrlsAndAbsolutePaths)
{
    struct { const char *s; bool url, scheme_url, absolute; } rows[] = {
        {"http://x.org/a", true, true, true},
        {"ab://c", true, true, true},
        {"ab:/", false, false, false},
        {"1ttp://x", true, true, true},    // the first character is not examined
        {"/data/a.txt", false, false, true},
        {"~/a", false, false, true},
        {"a/b", false, false, false},
        {"C:/x", false, false, false},     // no drive letters here
        {"", false, false, false},
    };
    for (auto r : rows) {
        SCOPED_TRACE(r.s);
        EXPECT_EQ(is_url(r.s), r.url);
        EXPECT_EQ(path_is_url(r.s), r.scheme_url);
        EXPECT_EQ(path_is_absolute(r.s), r.absolute);
    }
    EXPECT_FALSE(is_url(nullptr));
    EXPECT_FALSE(path_is_url(nullptr));
}

TEST(PathRules, HomeExpansion)
{
    // The trailing slash is deliberate input: "~/ado" must not come out with two slashes, and "~"
    // alone must lose it.
    env_scope home("HOME", "/home/tester/");
    struct { const char *in; int keep_dot; const char *out; } rows[] = {
        {"~/ado/x.ado", 0, "/home/tester/ado/x.ado"},
        {"~", 0, "/home/tester"},
        {"~/.", 0, "/home/tester/"},
        {"~/.", 1, "/home/tester/."},
        {"data/~x", 0, "data/~x"},
        {"/abs", 0, "/abs"},
    };
    for (auto r : rows) {
        SCOPED_TRACE(r.in);
        char buf[PATH_BUF_SIZE];
        std::strcpy(buf, r.in);
        EXPECT_EQ(path_expand_home(buf, r.keep_dot), 0);
        EXPECT_STREQ(buf, r.out);
    }
}

TEST(PathRules, HomeFromPasswordDatabase)
{
    struct passwd *pw = getpwuid(getuid());
    if (!pw) GTEST_SKIP() << "no password entry";
    // With HOME absent, "~" has to be resolved through the password database.
    env_scope home("HOME", nullptr);
    char buf[PATH_BUF_SIZE] = "~/f";
    ASSERT_EQ(path_expand_home(buf, 0), 0);
    std::string want = pw->pw_dir;
    // A home of "/" counts as empty here, so the expected text is "/f" and not "//f".
    if (want == "/") want = "";
    EXPECT_EQ(std::string(buf), want + "/f");

    std::string user = std::string("~") + pw->pw_name + "/g";
    std::strcpy(buf, user.c_str());
    ASSERT_EQ(path_expand_home(buf, 0), 0);
    EXPECT_EQ(std::string(buf), want + "/g");

    std::strcpy(buf, "~no_such_user_korva/x");
    EXPECT_EQ(path_expand_home(buf, 0), 1);
    EXPECT_STREQ(buf, "~no_such_user_korva/x");
}

TEST(PathRules, TooLongIsRefusedNotCut)
{
    env_scope home("HOME", "/home/tester");
    // The expansion "/home/tester/abcdefgh" needs 22 bytes with its terminator, over the 16 given,
    // and the input must survive the refusal.
    char small[16] = "~/abcdefgh";
    EXPECT_EQ(path_expand_home(small, 0, sizeof small), 2);
    EXPECT_STREQ(small, "~/abcdefgh");

    // "/abc/defgh" needs 11 bytes. Here the output is a separate buffer, and a refusal leaves it
    // empty rather than partly filled.
    char joined[8];
    EXPECT_EQ(path_join(joined, "/abc", "defgh", sizeof joined), 2);
    EXPECT_STREQ(joined, "");

    // The refusal needs a working folder path of at least five characters: with n of them the
    // result takes n + 1 + 10 + 1 bytes, which passes 16 only from n = 5.
    char rel[16] = "abcdefghij";
    EXPECT_EQ(path_make_absolute(rel, sizeof rel), 2);
    EXPECT_STREQ(rel, "abcdefghij");
}

TEST(PathRules, Join)
{
    // One slash joins the parts however many they bring. Each ".." removes a folder, and surplus
    // ones stop at the root: "/a" with "../../../x" gives "/x". A relative folder can vanish
    // entirely, leaving "c".
    struct { const char *dir, *rel, *out; } rows[] = {
        {"/a/b", "c.ado", "/a/b/c.ado"},
        {"/a/b/", "/c.ado", "/a/b/c.ado"},
        {"/a/b", "../../c", "/c"},
        {"/a", "../../../x", "/x"},
        {"a/b", "../../c", "c"},
        {"", "x", "x"},
        {"/d", "", "/d"},
        {"http://h.org/dir/", "sub/f.ado", "http://h.org/dir/sub/f.ado"},
    };
    for (auto r : rows) {
        SCOPED_TRACE(std::string(r.dir) + " + " + r.rel);
        char out[PATH_BUF_SIZE];
        ASSERT_EQ(path_join(out, r.dir, r.rel), 0);
        EXPECT_STREQ(out, r.out);
    }
}

TEST(PathRules, MakeAbsolute)
{
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    std::string c = cwd;
    // At the root the folder already ends in a slash, so adding another would spoil the expected
    // texts.
    std::string cs = c == "/" ? "/" : c + "/";
    struct { const char *in; std::string out; } rows[] = {
        {"a.txt", cs + "a.txt"},
        {"./a.txt", cs + "a.txt"},
        {"/data/a.txt", "/data/a.txt"},
        {"/x/.", "/x"},
        {"/.", "/"},
        {"~/a", "~/a"},
        {"http://example.org/a.dta", "http://example.org/a.dta"},  // never behind the folder
    };
    for (auto &r : rows) {
        SCOPED_TRACE(r.in);
        char buf[PATH_BUF_SIZE];
        std::strcpy(buf, r.in);
        ASSERT_EQ(path_make_absolute(buf), 0);
        EXPECT_EQ(std::string(buf), r.out);
    }
}

TEST(PathRules, SubdirAndTempNames)
{
    char sub[16];
    EXPECT_STREQ(adopath_subdir("_mine.ado", sub), "_");
    EXPECT_STREQ(adopath_subdir("x.style", sub), "style");
    EXPECT_STREQ(adopath_subdir("k.jar", sub), "jar");
    EXPECT_STREQ(adopath_subdir("en.resource", sub), "resource");
    EXPECT_STREQ(adopath_subdir("Xyz.ado", sub), "X");

    char name[PATH_BUF_SIZE];
    ASSERT_EQ(temp_filename(name, '_', 35, 1), 0);
    char want[64];
    // The process id is part of the name in hexadecimal, so the expected text differs from run to
    // run.
    std::snprintf(want, sizeof want, "KR_%lx_000011.tmp", (long)getpid());
    EXPECT_STREQ(name, want);
}

}  // namespace
