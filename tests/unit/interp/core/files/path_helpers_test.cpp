/*
 * Table-driven checks of the path and size-text helpers, each row pairing an input with its
 * result. The parsers and alias functions report failure by a true or nonzero result, so a refused
 * row does not look at the value. Results come back in buffers the test owns, and the alias
 * functions edit their argument in place.
 */
#include "kernel/interp/core/files/path_helpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(PathHelpers, FormatBytes)
{
    char buf[24];
    // A suffix appears only when the value divides exactly: 2048 gives 2k, but 1536, which is
    // 1.5k, stays in bytes. The largest unit that fits wins, so 3145728 is 3m and not 3072k.
    struct { uint64_t n; const char *text; } rows[] = {
        {0, "0"}, {1025, "1025"}, {1536, "1536"}, {2048, "2k"}, {3145728, "3m"},
        {1073741824, "1g"}, {3ull << 30, "3g"}};
    for (auto r : rows) EXPECT_STREQ(format_bytes_kmg(buf, r.n), r.text) << r.n;
}

TEST(PathHelpers, ParseBytes)
{
    // The unit argument scales a number without a suffix: "12" with 1024 gives 12288. Fractions
    // are cut to whole bytes, as 1.05 * 1073741824 = 1127428915.2 gives 1127428915. The last row
    // is 2^34 * 2^30 = 2^64, one past the largest uint64_t.
    struct { const char *text; uint64_t unit; bool bad; uint64_t value; } rows[] = {
        {"1.5g", 1, false, 1610612736},   {"1.05g", 1, false, 1127428915},
        {"2.25m", 1, false, 2359296},     {"  64m  ", 1, false, 64ull << 20},
        {"64M", 1, false, 64ull << 20},   {"12", 1024, false, 12288},
        {"1.2345g", 1, true, 0},          {"12q", 1, true, 0},
        {"1.5", 1, true, 0},              {"g", 1, true, 0},
        {"", 1, true, 0},                 {"5mb", 1, true, 0},
        {"1.", 1, true, 0},               {"99999999999999999999", 1, true, 0},
        {"17179869184g", 1, true, 0}};
    for (auto r : rows) {
        uint64_t v = 0;
        EXPECT_EQ(parse_bytes_kmg(&v, r.text, r.unit), r.bad) << r.text;
        if (!r.bad) EXPECT_EQ(v, r.value) << r.text;
    }
    std::string long_text(81, '1');
    uint64_t v;
    EXPECT_TRUE(parse_bytes_kmg(&v, long_text.c_str(), 1));
}

TEST(PathHelpers, ParseUint)
{
    // The second and third rows stand on either side of the 64-bit limit. Blanks may surround the
    // digits but not divide them.
    struct { const char *text; bool bad; uint64_t value; } rows[] = {
        {" 42 ", false, 42}, {"18446744073709551615", false, UINT64_MAX},
        {"18446744073709551616", true, 0}, {"", true, 0}, {"  ", true, 0}, {"-1", true, 0},
        {"1 2", true, 0}};
    for (auto r : rows) {
        uint64_t v = 0;
        EXPECT_EQ(parse_uint_text(&v, r.text), r.bad) << r.text;
        if (!r.bad) EXPECT_EQ(v, r.value);
    }
}

TEST(PathHelpers, SplitAndBasename)
{
    struct { const char *path; const char *dir; const char *file; int len; } rows[] = {
        {"/a/b/c.do", "/a/b", "c.do", 4},
        {"a/b/", "a", "b", 1},
        {"name.do", "", "name.do", 0},
        {"/", "/", "", 1},
        {"/f.do", "/", "f.do", 0},
        {"http://x.org/", "http://x.org", "", 6},
        {"http://x.org/a/b.pkg", "http://x.org/a", "b.pkg", 14}};
    for (auto r : rows) {
        char dir[64], file[64];
        EXPECT_EQ(path_split(r.path, dir, file), r.len) << r.path;
        EXPECT_STREQ(dir, r.dir) << r.path;
        EXPECT_STREQ(file, r.file) << r.path;
    }
    // Both buffers start filled, so an empty dir proves that a null path still clears it.
    char dir[8] = "x", file[8] = "y";
    EXPECT_EQ(path_split(nullptr, dir, file), 0);
    EXPECT_STREQ(dir, "");
    EXPECT_STREQ(path_basename("/a/b/c"), "c");
    EXPECT_STREQ(path_basename("plain"), "plain");
}

TEST(PathHelpers, SiteAndDriveAliases)
{
    char t[5296];
    std::strcpy(t, "KORVA/ado");
    EXPECT_EQ(path_site_alias(t), 0);
    EXPECT_EQ(std::string(t), std::string(KORVA_SITE_URL) + "/ado");
    std::strcpy(t, "\"KORVA");
    EXPECT_EQ(path_site_alias(t), 0);
    EXPECT_STREQ(t, KORVA_SITE_URL);
    // The alias must match in case, stand as a whole word and come first; a refused text stays
    // unchanged.
    for (const char *keep : {"korva/ado", "KORVAX", "http://KORVA"}) {
        std::strcpy(t, keep);
        EXPECT_NE(path_site_alias(t), 0);
        EXPECT_STREQ(t, keep);
    }
    std::strcpy(t, "CD");
    path_drive_alias(t);
    EXPECT_EQ(t[0], '/');
    std::strcpy(t, "CDX");
    path_drive_alias(t);
    EXPECT_STREQ(t, "CDX");
}

TEST(PathHelpers, ExtensionsAndKinds)
{
    char ext[16];
    EXPECT_STREQ(file_extension(ext, "dir.x/file", 20), "");
    EXPECT_STREQ(file_extension(ext, "a.ado", 9), ".ado");
    EXPECT_STREQ(file_extension(ext, ".ado", 9), "");
    EXPECT_STREQ(file_extension(ext, "x", 9), "");
    // ".resource" has nine characters, so a look-back of 9 misses it and 11 finds it.
    EXPECT_STREQ(file_extension(ext, "x.resource", 9), "");   // beyond the look-back
    EXPECT_STREQ(file_extension(ext, "x.resource", 11), ".resource");

    struct { const char *name; bool text, installable; } rows[] = {
        {"a.do", true, false},      {"README.TXT", false, false}, {"p.plugin", false, true},
        {"x.ado", true, true},      {"f.krbcal", true, true},     {"pic.png", false, true},
        {"data.dta", false, false}, {"s.style", true, true}};
    for (auto r : rows) {
        EXPECT_EQ(file_kind_text(r.name), r.text) << r.name;
        EXPECT_EQ(file_kind_installable(r.name), r.installable) << r.name;
    }
}

}  // namespace
