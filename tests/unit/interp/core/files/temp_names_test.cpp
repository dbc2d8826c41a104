/*
 * Exercises temporary variable names, temporary files in their private folder, and the
 * day-month-year text. Names and files are numbered from two counters in the global interp, so a
 * test sets a counter, asks for names and compares the result. counters_scope puts both counters
 * back afterwards. The file test follows the life of the folder in order: make, probe, hand out
 * files, drop them, remove.
 */
#include "kernel/interp/core/files/temp_names.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/expr/dates/date_names.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/files/path_rules.h"

namespace {

// Saves both counters through its member initializers and restores them on leaving the test, even
// when an ASSERT returns early.
struct counters_scope {
    int32_t names = interp.tempname_count, files = interp.tempfile_count;
    ~counters_scope()
    {
        interp.tempname_count = names;
        interp.tempfile_count = files;
    }
};

TEST(TempNames, Base36NamesAndWrap)
{
    counters_scope scope;
    interp.tempname_count = 0;
    char name[9];
    // Numbering starts at 0, so these 35 calls use up 0 to 34. The next name carries 35, the last
    // single digit Z, and the one after it rolls over to 10.
    for (int i = 0; i < 35; ++i) temp_name_new(name);
    EXPECT_STREQ(temp_name_new(name), "__00000Z");
    EXPECT_STREQ(temp_name_new(name), "__000010");
    interp.tempname_count = TEMP_NAME_LAST;
    temp_name_new(name);
    EXPECT_EQ(interp.tempname_count, 0);
}

TEST(TempNames, NewerNamesWithAndWithoutWrap)
{
    counters_scope scope;
    interp.tempname_count = 100;
    char name[9];
    // Without a wrap a name is newer when level <= value < counter. With the counter at 100 and
    // the level at 40, values 40 and 50 qualify; 39 is too old, and 100 has not been handed out
    // yet.
    struct { int32_t value; int32_t level; bool newer; } rows[] = {
        {50, 40, true}, {40, 40, true}, {39, 40, false}, {100, 40, false}};
    for (auto r : rows) {
        int32_t saved = interp.tempname_count;
        // The counter is moved for one call to make the name with the wanted number, then put
        // back, since the comparison reads it too.
        interp.tempname_count = r.value;
        temp_name_new(name);
        interp.tempname_count = saved;
        EXPECT_EQ(temp_name_is_newer(name, r.level), r.newer) << name;
    }
    EXPECT_FALSE(temp_name_is_newer("_x000010", 0));
    EXPECT_FALSE(temp_name_is_newer("myvar", 0));
    // The counter wrapped below the level.
    interp.tempname_count = 10;
    // Once the counter is below the level, a number is newer if it is under the counter or not
    // under the level. RS is 27 * 36 + 28 = 1000.
    EXPECT_TRUE(temp_name_is_newer("__000005", 1000));
    EXPECT_TRUE(temp_name_is_newer("__0000RS", 1000));  // 1000 lies at the level
    EXPECT_FALSE(temp_name_is_newer("__00000A", 1000)); // 10: not below the counter
}

TEST(TempNames, FileNamesCountAndDrop)
{
    counters_scope scope;
    ASSERT_EQ(temp_dir_make(), 0);
    ASSERT_TRUE(temp_dir_probe());
    struct stat st {};
    std::string dir = tempfiles.dir;
    ASSERT_EQ(stat(dir.c_str(), &st), 0);
    // Only the owner may enter, read or change the folder.
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // The probe exists and is not replaced by a second probe (exclusive create).
    char probe[PATH_BUF_SIZE];
    temp_filename(probe, '_', 0, 0);
    EXPECT_EQ(std::string(probe).rfind(dir, 0), 0u);
    EXPECT_FALSE(temp_dir_probe());

    interp.tempfile_count = 5;
    char a[PATH_BUF_SIZE], b[PATH_BUF_SIZE];
    ASSERT_EQ(temp_file_next(a), 0);
    ASSERT_EQ(temp_file_next(b), 0);
    for (const char *f : {a, b}) {
        std::FILE *fp = std::fopen(f, "w");
        ASSERT_NE(fp, nullptr);
        std::fclose(fp);
    }
    EXPECT_EQ(interp.tempfile_count, 7);
    // Dropping to 5 deletes the files made since then and takes the counter back, so the next name
    // equals the first one.
    temp_files_drop(5);
    EXPECT_NE(access(a, F_OK), 0);
    EXPECT_NE(access(b, F_OK), 0);
    char again[PATH_BUF_SIZE];
    temp_file_next(again);
    EXPECT_STREQ(again, a);

    interp.tempfile_count = TEMP_FILE_WRAP;
    temp_file_next(again);
    // The file counter reads 1 after its wrap, whereas the name counter above reads 0.
    EXPECT_EQ(interp.tempfile_count, 1);

    temp_dir_remove();
    EXPECT_NE(access(dir.c_str(), F_OK), 0);
}

TEST(TempNames, DateText)
{
    char buf[16];
    // The day is not checked against the month, so 31 Feb passes. Each text fills 11 characters,
    // which is why -999 fits and 10000 does not.
    struct { int m, d, y; const char *text; bool bad; } rows[] = {
        {3, 7, 2020, " 7 Mar 2020", false}, {2, 31, 2020, "31 Feb 2020", false},
        {13, 1, 2020, " invld date", true},  {1, 0, 2020, " invld date", true},
        {12, 1, -999, " 1 Dec -999", false}, {1, 1, 10000, " invld date", true}};
    for (auto r : rows) {
        EXPECT_EQ(date_dmy_text(buf, r.m, r.d, r.y), r.bad);
        EXPECT_STREQ(buf, r.text);
    }
}

}  // namespace
