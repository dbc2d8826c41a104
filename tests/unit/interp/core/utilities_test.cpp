/*
 * Tests the core's helpers for descriptors, strings, dates, string pools, number texts, folder
 * listings and path names against real files, pipes and folders. The file tests work in a scratch
 * folder that its object removes at the end. Several tests change state shared by the whole
 * process, namely the current folder, HOME, the quiet level and the string-pool objects. They set
 * these back afterwards, so that later tests start from the usual state.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/core/utilities.h"
#include "kernel/interp/parse/using_name.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/interp/parse/using_name.h"
#include "platform/paths.h"
#include "tests/unit/data/dsa_test_util.h"

namespace {

// A scratch folder removed at the end of the test.
struct temp_dir {
    std::string path;
    temp_dir()
    {
        // mkdtemp replaces the X's in place, so the template has to be a writable array; the
        // result is copied into path before the array goes away.
        char tmpl[] = "/tmp/korva_util_XXXXXX";
        path = mkdtemp(tmpl);
    }
    ~temp_dir() { std::system(("rm -rf '" + path + "'").c_str()); }
    void file(const std::string &name, const std::string &content = "")
    {
        // The name may include a subfolder, which must already exist. An existing file is emptied
        // first.
        int fd = open((path + "/" + name).c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        if (!content.empty()) EXPECT_EQ(write(fd, content.data(), content.size()), (ssize_t)content.size());
        close(fd);
    }
    void dir(const std::string &name) { mkdir((path + "/" + name).c_str(), 0755); }
};

std::vector<char> pattern(size_t n)
{
    std::vector<char> v(n);
    // The product alone repeats after 256 bytes. The term i / 1000 shifts the pattern as it goes
    // on, so a piece copied to the wrong place is likely to show in the comparison.
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<char>(i * 7 + i / 1000);
    return v;
}

TEST(FdIo, WholeBuffersInPieces)
{
    temp_dir d;
    const size_t size = 2500000;
    std::vector<char> data = pattern(size);
    std::string name = d.path + "/big";
    int fd = open(name.c_str(), O_CREAT | O_RDWR | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(fd_write_all(fd, data.data(), static_cast<int>(size)), static_cast<int>(size));
    // Reads and writes share one file offset, which stands at the end after the write, so it is
    // set back before each read.
    lseek(fd, 0, SEEK_SET);
    std::vector<char> back(3000000, 'x');
    // Asking for more than the file holds gives what it holds.
    EXPECT_EQ(fd_read_all(fd, back.data(), 3000000), static_cast<int>(size));
    EXPECT_EQ(std::memcmp(back.data(), data.data(), size), 0);
    // The filler just past the data is untouched: the reader wrote no more than it reported.
    EXPECT_EQ(back[size], 'x');
    lseek(fd, 0, SEEK_SET);
    EXPECT_EQ(fd_read_all64(fd, back.data(), 3000000), static_cast<int64_t>(size));
    lseek(fd, 0, SEEK_SET);
    // Rewrites the first 1000 bytes with the same data, so the contents do not change. It leaves
    // the offset at 1000, with data still to read, so the zero results below come from the length
    // and not from the end of the file.
    EXPECT_EQ(fd_write_all64(fd, data.data(), 1000), 1000);
    for (int len : {0, -5}) {
        EXPECT_EQ(fd_read_all(fd, back.data(), len), 0);
        EXPECT_EQ(fd_write_all(fd, data.data(), len), 0);
        EXPECT_EQ(fd_read_all64(fd, back.data(), len), 0);
        EXPECT_EQ(fd_write_all64(fd, data.data(), len), 0);
    }
    close(fd);
    // A failing call gives its negative result, not the total so far.
    EXPECT_LT(fd_read_all(fd, back.data(), 10), 0);
    // Writing through a read-only descriptor fails whatever the file's permissions, even for a
    // privileged user.
    int ro = open(name.c_str(), O_RDONLY);
    EXPECT_LT(fd_write_all(ro, data.data(), 10), 0);
    EXPECT_LT(fd_write_all64(ro, data.data(), 10), 0);
    close(ro);
}

TEST(FdIo, ShortTransfersAreContinued)
{
    // A pipe hands over at most its buffer at a time: the reader must go on
    // until the writer closes, and the writer until all is taken.
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    const size_t size = 2500000;
    std::vector<char> data = pattern(size);
    int wrote = 0;
    // The writer needs a thread of its own: the data is larger than a pipe usually holds, so a
    // single thread would block in the write with nobody reading.
    std::thread writer([&] {
        wrote = fd_write_all(p[1], data.data(), static_cast<int>(size));
        // Closing the write end is what gives the reader its end of file. It asks for 3000000
        // bytes and would otherwise wait for the missing 500000.
        close(p[1]);
    });
    std::vector<char> back(3000000);
    int got = fd_read_all(p[0], back.data(), 3000000);
    // Joining comes before wrote is read, since the other thread sets it.
    writer.join();
    close(p[0]);
    EXPECT_EQ(wrote, static_cast<int>(size));
    EXPECT_EQ(got, static_cast<int>(size));
    EXPECT_EQ(std::memcmp(back.data(), data.data(), size), 0);
}

TEST(StrCopyN, AlwaysEndsWithANul)
{
    struct row { const char *src; int64_t n; const char *want; };
    // The count includes the NUL: 4 leaves room for "abc" and 1 for the NUL alone. A count of 0
    // writes nothing at all, as checked below.
    const row rows[] = {{"abcdef", 4, "abc"}, {"abc", 4, "abc"}, {"abc", 10, "abc"}, {"abcdef", 1, ""}, {"", 5, ""}};
    for (const row &r : rows) {
        char dst[16];
        // Filled with a letter so that an ending NUL must come from the copy and not from what the
        // stack happened to hold.
        std::memset(dst, 'z', sizeof dst);
        str_copy_n(dst, r.src, r.n);
        EXPECT_STREQ(dst, r.want) << r.src << " " << r.n;
    }
    char untouched[4] = "xyz";
    str_copy_n(untouched, "abc", 0);
    EXPECT_STREQ(untouched, "xyz");
}

TEST(DateDow, DaysOfTheWeekAndTheRange)
{
    struct row { double d; int dow; };
    // The results follow (d + 5) mod 7, kept non-negative: day 2 gives 0 and day -6 gives 6.
    // Fractions round down, so 2.9 counts as day 2 and -0.5 as day -1. The limits -679350 and
    // 2936550 are themselves valid.
    const row rows[] = {
        {0, 5}, {-1, 4}, {-5, 0}, {-6, 6}, {1, 6}, {2, 0}, {2.9, 0}, {-0.5, 4},
        {2936549, 5}, {2936550, 6}, {2936551, DATE_INT_MISSING}, {-679351, DATE_INT_MISSING},
        {NAN, DATE_INT_MISSING}, {INFINITY, DATE_INT_MISSING}, {1e12, DATE_INT_MISSING}, {-1e12, DATE_INT_MISSING},
    };
    for (const row &r : rows) {
        EXPECT_EQ(date_dow(r.d), r.dow) << r.d;
        // The int routine is tried only for whole values that fit an int. NAN fails the first
        // condition; infinity and 1e12 pass it and are stopped by the second, as converting them
        // would be undefined.
        if (r.d == std::floor(r.d) && std::fabs(r.d) < 2e9) EXPECT_EQ(date_dow_int(static_cast<int>(r.d)), r.dow) << r.d;
    }
    // A week later is the same day, also at the start of the range.
    for (int d : {-679350, -700, -8, 3, 2936540})
        EXPECT_EQ(date_dow_int(d), date_dow_int(d + 7)) << d;
    // Needed beside the loop above, where two missing results would also compare equal.
    EXPECT_NE(date_dow_int(-679350), DATE_INT_MISSING);
}

class Strpool : public ::testing::Test {
protected:
    // Clears pools left by earlier tests, because objects() counts those of the whole store.
    void SetUp() override { nobj_free_kind(NOBJ_STRPOOL); }
    void TearDown() override
    {
        nobj_free_kind(NOBJ_STRPOOL);
        interp.quiet_level = 0;
    }
    static int objects()
    {
        int n = 0;
        char name[NOBJ_NAME_MAX + 1];
        // nobj_first_of_kind answers the first object of this kind or any
        // later one: only a string-pool object starts the count.
        int kind = -1;
        // The kind that comes back decides whether the walk may start; without that test, an
        // object of a later kind would be counted when there are no pools.
        void *p = nobj_first_of_kind(NOBJ_STRPOOL, name, &kind);
        if (kind != NOBJ_STRPOOL) return 0;
        for (; p; p = nobj_iterate(p, name, NOBJ_STRPOOL, nullptr)) ++n;
        return n;
    }
};

TEST_F(Strpool, GrowsByStepsAndFreesEverything)
{
    strpool *pool = strpool_new("pool");
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->capacity, 16);
    EXPECT_EQ(pool->count, 0);
    for (int i = 0; i < 40; ++i) ASSERT_EQ(strpool_add(pool, ("item" + std::to_string(i)).c_str()), 0);
    EXPECT_EQ(pool->count, 40);
    // Capacity grows by 16 at a time: 16, 32, then 48 for the 40 items.
    EXPECT_EQ(pool->capacity, 48);
    for (int i = 0; i < 40; ++i) EXPECT_EQ(pool->items[i], "item" + std::to_string(i));
    // A null text is accepted as nothing to add, while a null pool is an error.
    EXPECT_EQ(strpool_add(pool, nullptr), 0);
    EXPECT_EQ(pool->count, 40);
    EXPECT_EQ(strpool_add(nullptr, "x"), 950);
    // The header, the array and each text are separate objects in the store, so freeing the pool
    // has to release all 42.
    EXPECT_EQ(objects(), 42);   // header, item array, 40 texts
    strpool_free(pool);
    EXPECT_EQ(objects(), 0);
    strpool_free(nullptr);
}

TEST_F(Strpool, OutOfMemoryLeavesThePoolAsItWas)
{
    strpool *pool = strpool_new("p");
    // Fills the pool exactly, so that the next add needs a larger array as well as a copy of the
    // text.
    for (int i = 0; i < 16; ++i) ASSERT_EQ(strpool_add(pool, "x"), 0);
    interp.quiet_level = 5;
    {
        refuse_guard refuse(SIZE_MAX, 1);   // the text is stored, the larger array refused
        EXPECT_EQ(strpool_add(pool, "seventeen"), 950);
    }
    EXPECT_EQ(pool->count, 16);
    EXPECT_EQ(pool->capacity, 16);
    // One header, one array and 16 texts, the same as before the failed add.
    EXPECT_EQ(objects(), 18);   // the refused item's copy is not left behind
    {
        // Here the first request is already refused, so neither a text nor a new header can be
        // made.
        refuse_guard refuse(0);
        EXPECT_EQ(strpool_add(pool, "y"), 950);
        EXPECT_EQ(strpool_new("q"), nullptr);
    }
    {
        refuse_guard refuse(SIZE_MAX, 1);   // header made, item array refused
        EXPECT_EQ(strpool_new("r"), nullptr);
    }
    EXPECT_EQ(objects(), 18);
    // The same add succeeds once the guards are gone, which shows that the failures left the pool
    // usable; 16 more places make 32.
    EXPECT_EQ(strpool_add(pool, "seventeen"), 0);
    EXPECT_EQ(pool->capacity, 32);
    strpool_free(pool);
}

TEST(IntText, RightJustified)
{
    char buf[96];
    struct row { int width; int64_t v; const char *want; };
    // The width is a minimum: 12345 in a width of 2 is not cut.
    const row plain[] = {{5, 42, "   42"}, {0, -7, "-7"}, {2, 12345, "12345"}, {8, -1234567, "-1234567"}};
    for (const row &r : plain) EXPECT_STREQ(int_text_rjust(buf, r.width, r.v), r.want);
    // Commas and the sign count towards the width: -1,234,567 takes 10 places, so a width of 12
    // adds two blanks. No comma follows the sign in -100. INT64_MIN is included because its
    // positive value does not fit an int64_t.
    const row grouped[] = {
        {12, -1234567, "  -1,234,567"}, {0, -1, "-1"}, {6, 1234, " 1,234"}, {0, 999, "999"},
        {0, 1000, "1,000"}, {3, -100, "-100"}, {0, INT64_MIN, "-9,223,372,036,854,775,808"},
    };
    for (const row &r : grouped) EXPECT_STREQ(int_text_signed_rjust(buf, r.width, r.v), r.want) << r.v;
    EXPECT_EQ(std::strlen(int_text_signed_rjust(buf, 200, 5)), 80u);   // width capped at 80
}

std::set<std::string> listing(const std::string &path, int kind, bool keep_case = false)
{
    // A set, because folders deliver their names in no fixed order.
    std::set<std::string> names;
    dir_iter it;
    // A failed open is returned as a marker name, so it cannot be confused with an empty folder.
    if (dir_iter_open(&it, path.c_str(), keep_case)) return {"<failed>"};
    dir_entry e;
    while (!dir_iter_next(&it, kind, &e)) names.insert(e.name);
    // The call that ends the loop must still fill in the entry, with the end kind and an empty
    // name.
    EXPECT_EQ(e.kind, DIR_KIND_END);
    EXPECT_STREQ(e.name, "");
    dir_iter_close(&it);
    return names;
}

TEST(DirIter, ListsNamesAsTheyAreCaseSensitively)
{
    temp_dir d;
    d.file("Alpha.TXT");
    d.file("alpha.txt");
    d.file("beta");
    d.file(".hidden");
    d.dir("Sub");
    d.dir(".git");
    // A link to a folder is listed as a folder and not as a file, so the link is followed to find
    // its kind.
    symlink((d.path + "/Sub").c_str(), (d.path + "/LinkToSub").c_str());
    using S = std::set<std::string>;
    EXPECT_EQ(listing(d.path, -1), (S{"Alpha.TXT", "alpha.txt", "beta", ".hidden", "Sub", ".git", "LinkToSub"}));
    EXPECT_EQ(listing(d.path, -1, true), listing(d.path, -1, false));
    EXPECT_EQ(listing(d.path, DIR_KIND_FILE), (S{"Alpha.TXT", "alpha.txt", "beta", ".hidden"}));
    EXPECT_EQ(listing(d.path, DIR_KIND_DIR), (S{"Sub", ".git", "LinkToSub"}));
    EXPECT_EQ(listing(d.path + "/", DIR_KIND_DIR), (S{"Sub", ".git", "LinkToSub"}));
    EXPECT_EQ(listing(d.path + "/Sub", -1), S{});   // only "." and "..": nothing delivered
    EXPECT_EQ(listing(d.path + "/missing", -1), S{"<failed>"});
    // An existing plain file is refused just like a missing folder.
    EXPECT_EQ(listing(d.path + "/beta", -1), S{"<failed>"});
    EXPECT_EQ(listing(std::string(5287, 'a'), -1), S{"<failed>"});

    // "" is the current folder; "~" the home folder.
    std::string cwd;
    ASSERT_EQ(plat_getcwd(cwd), 0);
    // The current folder belongs to the whole process, so it is set back at the end, before the
    // scratch folder is removed.
    ASSERT_EQ(chdir(d.path.c_str()), 0);
    EXPECT_EQ(listing("", DIR_KIND_DIR), (S{"Sub", ".git", "LinkToSub"}));
    const char *home = std::getenv("HOME");
    // Copied at once, because setenv may invalidate the pointer that getenv returned.
    std::string saved_home = home ? home : "";
    setenv("HOME", (d.path + "/Sub").c_str(), 1);
    // Created only now, since the listing of Sub above expects it to be empty.
    d.file("Sub/inHome");
    EXPECT_EQ(listing("~/", -1), S{"inHome"});
    EXPECT_EQ(listing("~", -1), S{"inHome"});
    // A HOME that was not set is removed again instead of being left empty.
    if (home) setenv("HOME", saved_home.c_str(), 1); else unsetenv("HOME");
    ASSERT_EQ(chdir(cwd.c_str()), 0);
}

TEST(PathNames, CurrentFolderAndDefaultExtension)
{
    temp_dir d;
    std::string cwd;
    ASSERT_EQ(plat_getcwd(cwd), 0);
    ASSERT_EQ(chdir(d.path.c_str()), 0);
    std::string here;
    // Asked for again instead of using d.path, since the system may report the folder by another
    // name when /tmp is a link.
    ASSERT_EQ(plat_getcwd(here), 0);

    // typed: the name kept for messages, as typed with the extension.
    struct row { const char *in; std::string prefixed; std::string with_ext; std::string typed; };
    // Only a dot in the last part of the name counts as an extension, so x.v2/y still gets .dta,
    // while the bare dot in "f." is enough to prevent it. Absolute names, names under ~ and web
    // addresses get no folder in front. An empty name stays empty.
    const row rows[] = {
        {"data/x", here + "/data/x", here + "/data/x.dta", "data/x.dta"},
        {"x.v2/y", here + "/x.v2/y", here + "/x.v2/y.dta", "x.v2/y.dta"},
        {"/a/b.csv", "/a/b.csv", "/a/b.csv", "/a/b.csv"},
        {"/a/b", "/a/b", "/a/b.dta", "/a/b.dta"},
        {"~/f", "~/f", "~/f.dta", "~/f.dta"},
        {"http://host/f", "http://host/f", "http://host/f.dta", "http://host/f.dta"},
        {"f.", here + "/f.", here + "/f.", "f."},
        {"", here + "/", "", ""},
    };
    for (const row &r : rows) {
        char path[PATH_NAME_SIZE];
        std::strcpy(path, r.in);
        // The empty name is not tried with path_prefix_cwd, so the prefixed value in its row is
        // not checked.
        if (*r.in) {
            EXPECT_EQ(path_prefix_cwd(path), 0);
            EXPECT_EQ(std::string(path), r.prefixed) << r.in;
        }
        syntax_ctx ctx{};
        std::strcpy(ctx.using_name, r.in);
        EXPECT_EQ(path_default_ext(&ctx, "dta"), 0);
        EXPECT_EQ(std::string(ctx.using_name), r.with_ext) << r.in;
        EXPECT_EQ(std::string(path_typed_name(&ctx)), *r.in ? r.typed : std::string()) << r.in;
        // A second extension (a dictionary's data) finds one in place and
        // keeps the name typed first.
        EXPECT_EQ(path_default_ext(&ctx, "raw"), 0);
        EXPECT_EQ(std::string(ctx.using_name), r.with_ext) << r.in;
        EXPECT_EQ(std::string(path_typed_name(&ctx)), *r.in ? r.typed : std::string()) << r.in;
    }
    // A new name put into the context replaces the typed one.
    syntax_ctx next{};
    std::strcpy(next.using_name, "a");
    EXPECT_EQ(path_default_ext(&next, "dct"), 0);
    // The typed name kept from "a" must not survive here, although the context is the same one;
    // the routine has to notice that using_name has changed.
    std::strcpy(next.using_name, "b");
    EXPECT_EQ(path_default_ext(&next, "raw"), 0);
    EXPECT_EQ(std::string(next.using_name), here + "/b.raw");
    EXPECT_EQ(std::string(path_typed_name(&next)), "b.raw");
    // A result that does not fit is refused and the name left alone.
    std::string longname(PATH_NAME_SIZE - 2, 'n');
    char path[PATH_NAME_SIZE];
    std::strcpy(path, longname.c_str());
    EXPECT_EQ(path_prefix_cwd(path), 1);
    EXPECT_EQ(std::string(path), longname);
    syntax_ctx ctx{};
    // Being absolute, this name gets no folder, so the extension alone causes the refusal:
    // PATH_NAME_SIZE - 2 characters, 4 for .dta and the NUL come to 3 bytes too many.
    std::string abs = "/" + std::string(PATH_NAME_SIZE - 3, 'n');
    std::strcpy(ctx.using_name, abs.c_str());
    EXPECT_EQ(path_default_ext(&ctx, "dta"), 1);
    EXPECT_EQ(std::string(ctx.using_name), abs);
    ASSERT_EQ(chdir(cwd.c_str()), 0);
}

}  // namespace
