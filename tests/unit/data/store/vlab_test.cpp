/*
 * Exercises value-label sets and variable labels: how values become stored codes, how entries are
 * found, edited and copied out, and how sets are written as commands and read back. A set is one
 * object with entries sorted by code and their texts in a shared block. An edit hands back the set
 * to use from then on, so the tests take the returned pointer each time. Sets are found by name in
 * a global store, which the fixtures empty before and after each test. Error codes, the version
 * and the break flag are global too.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "kernel/data/commands.h"
#include "kernel/data/store/dsa_types.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/data/store/vlab.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/macros/macro_expand.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "tests/unit/data/dsa_test_util.h"
#include "tests/unit/interp/err_capture.h"

namespace {

const double DOT = missing_double(0);
// Maps a letter to its extended missing value: 'a' gives missing_double(1) and 'z' gives
// missing_double(26).
double mv(char c) { return missing_double(c - 'a' + 1); }
// Bit-for-bit equality, so that missing values are told apart.
bool same(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Builds a set of the given (value, text) entries through the lookups and
// vlab_put, the way label define does.
vlab_set *define(const char *name, const std::vector<std::pair<double, std::string>> &entries)
{
    // Drops an earlier set of this name, so that the new one starts empty and is the one later
    // lookups find.
    if (vlab_set *old = vlab_find(name)) nobj_free(old);
    vlab_set *s = vlab_new_empty(name);
    for (const auto &e : entries) {
        // A null buffer asks for the position only. The result is an index if the value is present
        // and otherwise -(insert position) - 1.
        int pos = vlab_text(s, e.first, nullptr, 0, 0);
        if (pos >= 0) {
            // A value defined twice keeps its last text: the old entry is removed and the position
            // looked up again, because the put needs an insert position.
            s = vlab_remove_entry(s, pos);
            pos = vlab_text(s, e.first, nullptr, 0, 0);
        }
        // Undoes the complement: -1 gives position 0 and -3 gives position 2.
        s = vlab_put(s, -pos - 1, e.first, e.second.c_str());
        EXPECT_NE(s, nullptr);
    }
    return s;
}

std::vector<std::pair<int32_t, std::string>> entries_of(const vlab_set *s)
{
    std::vector<std::pair<int32_t, std::string>> out;
    for (int i = 0; i < s->n; ++i) out.emplace_back(vlab_val(s)[i], vlab_entry_text(s, i));
    return out;
}

class Vlab : public ::testing::Test {
protected:
    void SetUp() override
    {
        nobj_free_kind(VLAB_KIND);
        // One test changes the version and another the break flag. Setting them here as well as in
        // TearDown gives each test the same start.
        interp.version = 1510;
        interp.break_flag = 0;
        vlab.error = 0;
    }
    void TearDown() override
    {
        nobj_free_kind(VLAB_KIND);
        interp.version = 1510;
        interp.break_flag = 0;
        interp.quiet_level = 0;
    }
};

TEST(VlabCode, ValuesToCodesAndBack)
{
    struct row { double x; int32_t code; };
    // Fractions are cut toward zero before the range check, so 2147483620.5 still fits. Beyond
    // 2147483620, and at -2147483648, a number becomes the code of the plain missing value, as do
    // NaN and the infinities. Extended missing values take the top 26 codes, from 2147483622 for
    // .a to 2147483647 for .z.
    const row rows[] = {
        {5, 5}, {-7, -7}, {2.9, 2}, {-2.9, -2}, {0, 0},
        {2147483620, 2147483620}, {2147483620.5, 2147483620},
        {2147483621, VLAB_CODE_DOT}, {2147483648.0, VLAB_CODE_DOT}, {-2147483648.0, VLAB_CODE_DOT},
        {-2147483647.0, -2147483647}, {DOT, VLAB_CODE_DOT}, {mv('a'), 2147483622}, {mv('z'), 2147483647},
        {NAN, VLAB_CODE_DOT}, {INFINITY, VLAB_CODE_DOT}, {-INFINITY, VLAB_CODE_DOT},
    };
    for (const row &r : rows) EXPECT_EQ(vlab_code(r.x), r.code) << r.x;
    EXPECT_EQ(vlab_code_value(-7), -7.0);
    EXPECT_EQ(vlab_code_value(2147483620), 2147483620.0);
    // Compared bit for bit, since the conversion back must return the exact missing value and not
    // merely one that is also missing.
    EXPECT_TRUE(same(vlab_code_value(2147483622), mv('a')));
    EXPECT_TRUE(same(vlab_code_value(VLAB_CODE_DOT), DOT));
    EXPECT_TRUE(same(vlab_code_value(2147483647), mv('z')));
}

TEST_F(Vlab, LookupGivesIndexOrInsertComplement)
{
    vlab_set *s = define("yn", {{1, "one"}, {3, "three"}, {mv('a'), "dot a"}});
    ASSERT_NE(s, nullptr);
    struct row { double x; int result; };
    // The stored order is 1, 3, .a. A 2 would go in at position 1, so the answer is -1 - 1 = -2;
    // .b would go after all three, giving -4.
    const row rows[] = {{2, -2}, {4, -3}, {mv('b'), -4}, {mv('a'), 2}, {1, 0}, {3, 1}, {0, -1}, {-100, -1}};
    for (const row &r : rows) EXPECT_EQ(vlab_text(s, r.x, nullptr, 0, 0), r.result) << r.x;
    char buf[32];
    EXPECT_EQ(vlab_text(s, 3, buf, -1, sizeof buf), 1);
    EXPECT_STREQ(buf, "three");
    // A null set answers like an empty one: not found, insert at position 0.
    EXPECT_EQ(vlab_text(nullptr, 3, buf, -1, sizeof buf), -1);
    EXPECT_EQ(vlab_text(vlab_new_empty("empty"), 3, buf, -1, sizeof buf), -1);
    EXPECT_EQ(vlab_find("yn"), s);
    // Values are kept ascending whatever the order of definition.
    vlab_set *t = define("mixed", {{mv('c'), "c"}, {10, "ten"}, {-4, "neg"}, {2, "two"}});
    // .c is the third extended missing value, so its code is 2147483622 + 2 = 2147483624, and it
    // sorts after every ordinary number.
    std::vector<std::pair<int32_t, std::string>> want = {{-4, "neg"}, {2, "two"}, {10, "ten"}, {2147483624, "c"}};
    EXPECT_EQ(entries_of(t), want);
}

TEST_F(Vlab, TextCopiesAtTheirLimits)
{
    // "abcd" then a two-byte character (bytes 5 and 6), then "f".
    vlab_set *s = define("cut", {{1, "abcd\xC3\xA9" "f"}, {2, "\xE4\xB8\xAD\xE6\x96\x87xy"}});
    char buf[64];
    struct row { int max; int bufsize; const char *want; };
    // Limits count bytes without the NUL; -1 means no limit and 0 means no text. With a buffer of
    // 6 at most 5 bytes fit, and the fifth is half a character, so the copy backs up to 4.
    const row rows[] = {
        {5, 64, "abcd"},                      // the cut falls inside the character: back to its start
        {6, 64, "abcd\xC3\xA9"},
        {4, 64, "abcd"},
        {-1, 64, "abcd\xC3\xA9" "f"},           // no limit: whole text
        {100, 6, "abcd"},                     // max at or above the buffer: buffer size - 1
        {0, 64, ""},
    };
    for (const row &r : rows) {
        EXPECT_EQ(vlab_text(s, 1, buf, r.max, r.bufsize), 0);
        EXPECT_STREQ(buf, r.want) << r.max << " " << r.bufsize;
    }
    // Display columns: each CJK character takes two columns.
    struct crow { int cols; const char *want; };
    // Here 0 means no limit, unlike the byte limit above. Three columns hold only one character,
    // because the second would need columns 3 and 4.
    const crow crows[] = {{1, ""}, {2, "\xE4\xB8\xAD"}, {3, "\xE4\xB8\xAD"}, {5, "\xE4\xB8\xAD\xE6\x96\x87x"}, {0, "\xE4\xB8\xAD\xE6\x96\x87xy"}};
    for (const crow &r : crows) {
        EXPECT_EQ(vlab_text_utf8(s, 2, buf, r.cols, sizeof buf), 1);
        EXPECT_STREQ(buf, r.want) << r.cols;
    }
    // Characters.
    EXPECT_EQ(vlab_text_alt(s, 2, buf, 1, sizeof buf), 1);
    EXPECT_STREQ(buf, "\xE4\xB8\xAD");
    EXPECT_EQ(vlab_text_alt(s, 2, buf, 3, sizeof buf), 1);
    EXPECT_STREQ(buf, "\xE4\xB8\xAD\xE6\x96\x87x");
    EXPECT_EQ(vlab_text_alt(s, 2, buf, 10, 5), 1);   // first cut to 4 bytes: one character fits
    EXPECT_STREQ(buf, "\xE4\xB8\xAD");
    // The longest text is the second: 3 + 3 + 1 + 1 = 8 bytes and 2 + 2 + 1 + 1 = 6 columns.
    EXPECT_EQ(vlab_max_text_len(s), 8);
    EXPECT_EQ(vlab_max_text_width(s), 6);
    EXPECT_EQ(vlab_max_text_len(nullptr), 0);
    vlab_set *bad = define("bad", {{1, "ab\xFF\xFE"}, {2, "x"}});
    EXPECT_EQ(vlab_max_text_width(bad), 4);   // not valid UTF-8: bytes
}

TEST_F(Vlab, WhichValuesMayCarryALabel)
{
    struct row { double x; int rc; const char *msg; };
    // A null message means that only the return code is checked for that row.
    const row rows[] = {
        {2.5, 198, "may not label 2.5\n"}, {DOT, 198, "may not label .\n"}, {NAN, 198, nullptr},
        {2147483621.0, 198, nullptr}, {1e10, 198, nullptr},
        {mv('z'), 0, ""}, {mv('a'), 0, ""}, {-7, 0, ""}, {0, 0, ""}, {2147483620, 0, ""},
    };
    for (const row &r : rows) {
        err_capture cap;
        EXPECT_EQ(vlab_check_value(r.x, true), r.rc) << r.x;
        if (r.msg) EXPECT_EQ(cap.text(), r.msg) << r.x;
        // A second capture, so that the message of the first call does not count against the
        // silent one.
        err_capture quiet;
        EXPECT_EQ(vlab_check_value(r.x, false), r.rc);
        EXPECT_EQ(quiet.text(), "");
    }
    vlab_set *s = define("chk", {{1, "one"}});
    char buf[16] = "untouched";
    EXPECT_TRUE(vlab_text_checked(s, 1, buf, -1, sizeof buf));
    EXPECT_STREQ(buf, "one");
    EXPECT_FALSE(vlab_text_checked(s, 1.5, buf, -1, sizeof buf));   // 1.5 truncates to 1 but may not be labelled
    EXPECT_FALSE(vlab_text_utf8_checked(s, DOT, buf, 0, sizeof buf));
}

TEST_F(Vlab, ValueOfTextAndRange)
{
    vlab_set *s = define("r", {{7, "same"}, {3, "same"}, {1, "one"}, {mv('a'), "miss"}});
    double out = 0;
    EXPECT_FALSE(vlab_value(s, "same", &out));
    // "same" was given for 7 first and then for 3. The search runs through the sorted entries, so
    // 3 is met first.
    EXPECT_EQ(out, 3);   // first in value order
    EXPECT_FALSE(vlab_value(s, "miss", &out));
    EXPECT_TRUE(same(out, mv('a')));
    // True means not found, and the comparison is sensitive to case.
    EXPECT_TRUE(vlab_value(s, "Same", &out));
    EXPECT_TRUE(vlab_value(nullptr, "one", &out));

    // Minimum and maximum cover the ordinary values alone. Extended missing values are included in
    // the count and set the flag, so a set holding nothing else reports plain missing for both
    // ends.
    struct row { vlab_set *set; double min, max; bool miss; int count; };
    const row rows[] = {
        {define("a", {{1, "x"}, {3, "y"}, {mv('a'), "z"}}), 1, 3, true, 3},
        {define("b", {{mv('a'), "z"}, {mv('c'), "w"}}), DOT, DOT, true, 2},
        {define("c", {{-2, "x"}, {5, "y"}}), -2, 5, false, 2},
        {nullptr, DOT, DOT, false, 0},
        {vlab_new_empty("d"), DOT, DOT, false, 0},
    };
    for (const row &r : rows) {
        // Left without initial values because vlab_entry has to fill all four, for a null set too.
        double mn, mx;
        bool miss;
        int count;
        vlab_entry(r.set, &mn, &mx, &miss, &count);
        EXPECT_TRUE(same(mn, r.min)) << r.count;
        EXPECT_TRUE(same(mx, r.max)) << r.count;
        EXPECT_EQ(miss, r.miss);
        EXPECT_EQ(count, r.count);
    }
}

TEST_F(Vlab, EditsReplaceTheSetAndKeepTexts)
{
    vlab_set *s = define("e", {{1, "one"}, {2, "two"}, {3, "three"}});
    uint32_t changes = vlab.changes;
    // The second argument is an index and not a value: index 1 holds the value 2.
    s = vlab_remove_entry(s, 1);
    ASSERT_NE(s, nullptr);
    std::vector<std::pair<int32_t, std::string>> want = {{1, "one"}, {3, "three"}};
    EXPECT_EQ(entries_of(s), want);
    // "one" and "three" with their NULs take 4 + 6 = 10 bytes, so the removed text leaves no hole.
    // That makes 10 the offset of the next text added.
    EXPECT_EQ(s->txtlen, 4 + 6);
    EXPECT_EQ(vlab_find("e"), s);
    // Re-adding places the new text at the end of the block.
    s = vlab_put(s, 1, 2, "deux");
    want = {{1, "one"}, {2, "deux"}, {3, "three"}};
    EXPECT_EQ(entries_of(s), want);
    EXPECT_EQ(vlab_off(s)[1], 10);
    // The removal and the put together move the counter by one, not two.
    EXPECT_EQ(vlab.changes, changes + 1);
    // Removing every entry leaves an empty set under the name.
    while (s->n > 0) s = vlab_remove_entry(s, 0);
    EXPECT_EQ(vlab_find("e"), s);
    EXPECT_EQ(s->n, 0);
    EXPECT_EQ(s->txtlen, 0);
    // Only one object of the name remains after all the edits.
    EXPECT_EQ(nobj_next_same(s), nullptr);

    // Failures leave the old set as it was and name the cause.
    EXPECT_EQ(vlab_put(nullptr, 0, 1, "x"), nullptr);
    EXPECT_EQ(vlab.error, 9270);
    EXPECT_EQ(vlab_remove_entry(nullptr, 0), nullptr);
    EXPECT_EQ(vlab.error, 9270);
    // The set is empty by now, so 0 is the only valid position.
    EXPECT_EQ(vlab_put(s, 5, 1, "x"), nullptr);   // position outside the set
    EXPECT_EQ(vlab_find("e"), s);
}

TEST_F(Vlab, LimitsOfEntriesTextAndMemory)
{
    // A full set of 65,536 entries refuses one more.
    const int32_t n = VLAB_MAX_ENTRIES;
    // The set is laid out by hand. Each text is one letter and a NUL, so entry i starts at offset
    // 2 * i and the text block takes n * 2 bytes.
    auto *full = static_cast<vlab_set *>(nobj_alloc("full", VLAB_KIND, 0, vlab_bytes(n, n * 2)));
    ASSERT_NE(full, nullptr);
    full->n = n;
    full->txtlen = n * 2;
    for (int32_t i = 0; i < n; ++i) {
        vlab_off(full)[i] = 2 * i;
        vlab_val(full)[i] = i;
        vlab_txt(full)[2 * i] = 'a' + i % 26;
        vlab_txt(full)[2 * i + 1] = '\0';
    }
    // Position n and value n would both be in order for an append, so the entry limit alone causes
    // the refusal.
    EXPECT_EQ(vlab_put(full, n, n, "x"), nullptr);
    EXPECT_EQ(vlab.error, 134);
    EXPECT_EQ(vlab_find("full"), full);
    char buf[8];
    EXPECT_EQ(vlab_text(full, 65535, buf, -1, sizeof buf), 65535);
    EXPECT_EQ(buf[0], 'a' + 65535 % 26);
    // One entry fewer takes it.
    vlab_set *fewer = vlab_remove_entry(full, 0);
    ASSERT_NE(fewer, nullptr);
    EXPECT_NE(vlab_put(fewer, fewer->n, n, "last"), nullptr);
    // A put that succeeds also clears the error left by the refused one.
    EXPECT_EQ(vlab.error, 0);

    // A text block that would pass 2^31 - 1 bytes is refused before any
    // allocation (the header alone is enough to decide).
    auto *big = static_cast<vlab_set *>(nobj_alloc("big", VLAB_KIND, 0, vlab_bytes(0, 0)));
    big->n = 0;
    big->txtlen = INT32_MAX - 2;
    EXPECT_EQ(vlab_put(big, 0, 1, "ab"), nullptr);   // 3 more bytes with the NUL: 2^31, too many
    EXPECT_EQ(vlab.error, 134);
    // Makes the header match its block again, as no text was ever stored in it.
    big->txtlen = 0;

    // Out of memory: 950 and the old set unchanged.
    vlab_set *s = define("mem", {{1, "one"}});
    interp.quiet_level = 5;
    {
        // The guard ends with this block. The checks after it need memory themselves to build the
        // strings they compare.
        refuse_guard refuse(0);
        EXPECT_EQ(vlab_put(s, 1, 2, "two"), nullptr);
        EXPECT_EQ(vlab.error, 950);
        EXPECT_EQ(vlab_remove_entry(s, 0), nullptr);
        EXPECT_EQ(vlab.error, 950);
        EXPECT_EQ(vlab_new_empty("nomem"), nullptr);
    }
    // The failed put and removal must not have replaced the set, so the old pointer is still the
    // one found by name.
    EXPECT_EQ(vlab_find("mem"), s);
    std::vector<std::pair<int32_t, std::string>> want = {{1, "one"}};
    EXPECT_EQ(entries_of(s), want);
}

TEST_F(Vlab, OldTablesAndNextFreeValue)
{
    const int16_t values[] = {1, 1, 2, -3};
    // Each text has 8 bytes and need not end in a NUL: "eightchr" fills its slot, so reading must
    // stop after 8 bytes.
    const char texts[][8] = {{'f', 'i', 'r', 's', 't'}, {'s', 'e', 'c', 'o', 'n', 'd'},
                             {'e', 'i', 'g', 'h', 't', 'c', 'h', 'r'}, {'n', 'e', 'g'}};
    EXPECT_FALSE(vlab_store_table("old", 4, values, texts));
    // The value 1 appears twice in the table and keeps its first text, "first". The entries come
    // out sorted although the table is not.
    std::vector<std::pair<int32_t, std::string>> want = {{-3, "neg"}, {1, "first"}, {2, "eightchr"}};
    EXPECT_EQ(entries_of(vlab_find("old")), want);
    interp.quiet_level = 5;
    {
        refuse_guard refuse(SIZE_MAX, 1);   // the empty set is made, the first add fails
        EXPECT_TRUE(vlab_store_table("old2", 4, values, texts));
    }
    EXPECT_EQ(vlab.error, 950);
    // A table that fails part way leaves no set behind, not even the empty one made at the start.
    EXPECT_EQ(vlab_find("old2"), nullptr);

    struct row { std::vector<std::pair<double, std::string>> entries; int next; };
    // The next value is one more than the largest ordinary value, but at least 1: -5 and -2 give
    // 1, while -5 and 4 give 5.
    const row rows[] = {
        {{{-5, "a"}, {-2, "b"}}, 1},
        {{{1, "a"}, {7, "b"}}, 8},
        {{}, 1},
        {{{1, "a"}, {mv('a'), "b"}}, 2},    // extended missing values neither count nor move
        {{{mv('z'), "z"}}, 1},
        {{{-5, "a"}, {4, "b"}, {mv('b'), "c"}}, 5},
    };
    for (const row &r : rows) {
        define("nf", r.entries);
        // The call also stores the text under the value it returns.
        EXPECT_EQ(vlab_next_free_value("nf", "new"), r.next);
        // Fetched by name after the call, because adding the entry may have replaced the set that
        // define returned.
        vlab_set *s = vlab_find("nf");
        char buf[8];
        EXPECT_GE(vlab_text(s, r.next, buf, -1, sizeof buf), 0);
        EXPECT_STREQ(buf, "new");
        // Strictly ascending codes show that the new entry went in before any missing values and
        // not simply at the end.
        for (int i = 1; i < s->n; ++i) EXPECT_LT(vlab_val(s)[i - 1], vlab_val(s)[i]);
    }
    EXPECT_EQ(vlab_next_free_value("fresh", "first"), 1);
    want = {{1, "first"}};
    EXPECT_EQ(entries_of(vlab_find("fresh")), want);
    // A leftover error, so that the 0 checked below can only come from the call clearing it.
    vlab.error = 42;
    EXPECT_EQ(vlab_next_free_value("", "x"), 0);
    EXPECT_EQ(vlab.error, 0);
    define("top", {{2147483620, "top"}});
    // 2147483620 is the largest value that can carry a label, so none is left and the answer is 0.
    EXPECT_EQ(vlab_next_free_value("top", "x"), 0);
}

TEST_F(Vlab, ArraysForTheInterface)
{
    vlab_set *s = define("arr", {{1, "a"}, {2, "b"}});
    int32_t *values, *offsets;
    char *texts;
    // The last argument is the number of entries the caller expects. A match gives 0, a different
    // count gives -1, and a name without a set gives 1.
    EXPECT_EQ(vlab_arrays("arr", &values, &texts, &offsets, 2), 0);
    // The pointers lead into the set itself and are not copies, so they hold only as long as the
    // set is neither edited nor freed.
    EXPECT_EQ(values, vlab_val(s));
    EXPECT_STREQ(texts + offsets[1], "b");
    EXPECT_EQ(vlab_arrays("arr", &values, &texts, &offsets, 3), -1);
    EXPECT_EQ(vlab_arrays("none", &values, &texts, &offsets, 0), 1);
    EXPECT_EQ(vlab_arrays("", &values, &texts, &offsets, 0), 1);
}

// ---- label save ----------------------------------------------------------------

std::string write_do(const vlab_set *s, int *rc)
{
    // A writable array, because mkstemp puts the chosen name in place of the X characters.
    char path[] = "/tmp/korva_vlab_XXXXXX";
    int fd = mkstemp(path);
    EXPECT_GE(fd, 0);
    *rc = vlab_write_do(fd, s);
    // The writer leaves the file position at the end, so reading has to start over from the
    // beginning.
    lseek(fd, 0, SEEK_SET);
    std::string out;
    char buf[4096];
    ssize_t got;
    while ((got = read(fd, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(got));
    close(fd);
    // The temporary file is removed once its contents are in memory.
    unlink(path);
    return out;
}

TEST_F(Vlab, SaveWritesLabelDefineLines)
{
    vlab_set *s = define("yesno", {{0, "no"}, {1, "a `q' b"}, {-2, "x"}, {mv('a'), "missing"}});
    int rc = -1;
    err_capture cap;
    // Lines come out in value order, whatever the order of definition. The backquote inside the
    // text gets a backslash, so that running the line does not expand it as a macro.
    EXPECT_EQ(write_do(s, &rc),
              "label define yesno -2 `\"x\"', modify\r\n"
              "label define yesno 0 `\"no\"', modify\r\n"
              "label define yesno 1 `\"a \\`q' b\"', modify\r\n"
              "label define yesno .a `\"missing\"', modify\r\n");
    EXPECT_EQ(rc, 0);

    // Under version 500 the text goes in plain quotes, so inner quotes become bars, and it is cut
    // to 8 characters: "say |hi|". The value is still written in full.
    interp.version = 500;
    vlab_set *old = define("old", {{1, "say \"hi\" there"}, {123456789, "short"}});
    EXPECT_EQ(write_do(old, &rc),
              "label define old 1 \"say |hi|\", modify\r\n"
              "label define old 123456789 \"short\", modify\r\n");
    interp.version = 1510;
    EXPECT_EQ(cap.text(), "");

    // A null set and an empty one both write no lines; the code checked below is that of the empty
    // one.
    EXPECT_EQ(write_do(nullptr, &rc), "");
    EXPECT_EQ(write_do(vlab_new_empty("empty"), &rc), "");
    EXPECT_EQ(rc, 0);
}

TEST_F(Vlab, SaveReplacesLineBreaksWithANote)
{
    vlab_set *s = define("br", {{1, "two\r\nlines"}, {2, "ok"}});
    err_capture cap;
    int rc;
    // Carriage return and line feed each become a blank, which gives two, but the label is
    // reported once.
    EXPECT_EQ(write_do(s, &rc),
              "label define br 1 `\"two  lines\"', modify\r\n"
              "label define br 2 `\"ok\"', modify\r\n");
    EXPECT_EQ(cap.text(), "(note: line break in the label of value 1 of br written as a blank)\n");
}

TEST_F(Vlab, SaveReportsWriteFailuresAndBreak)
{
    vlab_set *s = define("f", {{1, "one"}, {2, "two"}});
    // Opened for reading only, so that the first write fails.
    int fd = open("/dev/null", O_RDONLY);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(vlab_write_do(fd, s), 691);
    close(fd);
    // A Break stops after the line being written.
    interp.break_flag = 1;
    int rc;
    EXPECT_EQ(write_do(s, &rc), "label define f 1 `\"one\"', modify\r\n");
    EXPECT_EQ(rc, 1);
}

// Running the saved lines gives the labels back: each line goes through
// macro expansion as a do-file line does and then through label define,
// and the labels it defines must be the texts exactly, whatever version the
// file runs under (a double backslash collapses below version 9).
// Texts whose compound quote marks do not pair up (a lone close mark, a
// lone open mark, a final backquote) are written as quoted pieces that
// label define joins.
TEST_F(Vlab, SavedLinesReproduceTheLabelsWhenRun)
{
    for (const int16_t run_version : {1510, 800}) {
        ASSERT_EQ(mac_capacity_ensure(), 0);
        ASSERT_EQ(syntax_ctx_ensure(&syntax_global), 0);
        // Both macros have values, so a marker that was not escaped would put GLOBAL-X or LOCAL-Y
        // into the label and fail the comparison.
        mac_store("x", "GLOBAL-X");
        mac_store("_y", "LOCAL-Y");
        interp.local_kind = NOBJ_LOCAL_MACRO;
        const std::vector<std::string> texts = {
            "plain",          "cost in $",      "$x and ${x}",   "`y' quoted",      "\\$x",
            "\\\\$x",         "a\\`y'",         "back\\slash",   "end\\",           "\\\\",
            "100% $$ x$",     "`",              "'`'",           "$`y'",            "\\ $x \\\\\\`y'",
            "`=1+1'",         "`\"in\"'",       "tab\there",
            // compound quote marks that do not pair up
            "it\"'s",         "\"'",            "a \"' b \"' c",  "`\"open",         "open`\"",
            "x\"' `\"y",      "say \"hi\" `\"",  "\"\"''",          "`\"in\"' \"'",   "\\\"'$x`",
            ", modify",       "\"'\"', 5 `\"",
            // bytes the expander or old versions change
            "a\\\\b",        "%x and `",       "50% off",       "\x01\x06" "2\x1f\xff",
        };
        std::vector<std::pair<double, std::string>> entries;
        for (size_t i = 0; i < texts.size(); ++i) entries.emplace_back(static_cast<double>(i + 1), texts[i]);
        vlab_set *s = define("rt", entries);
        int rc;
        std::string out = write_do(s, &rc);
        ASSERT_EQ(rc, 0);
        // Freed before the lines run, so that the labels found at the end can come only from the
        // saved lines.
        nobj_free(s);
        // Expansion works in place and can lengthen the line, so the buffer has the full line
        // capacity and not just the length of the text.
        std::vector<char> line(mac_line_capacity());
        size_t start = 0;
        err_capture cap;
        for (size_t i = 0; i < texts.size(); ++i) {
            size_t end = out.find("\r\n", start);
            ASSERT_NE(end, std::string::npos);
            std::string one = out.substr(start, end - start);
            // Steps over the two bytes of the line end.
            start = end + 2;
            ASSERT_EQ(one.compare(0, 13, "label define "), 0) << one;
            std::memcpy(line.data(), one.c_str(), one.size() + 1);
            // The older version applies only while the line is expanded and run. It is set back
            // after each line, so the saved text is written under 1510 in both rounds.
            interp.version = run_version;
            ASSERT_EQ(mac_expand_buffer(line.data()), 0) << one;
            // The line after its command word, as the dispatcher hands it on.
            parse_ctx_point(&interp.parse, line.data() + 5);
            // The parser state is shared by all commands, and what is left from the previous line
            // must not carry over.
            syntax_ctx_reset(&syntax_global);
            EXPECT_EQ(cmd_label(0), 0) << "written as: " << one << "\n" << cap.text();
            interp.version = 1510;
        }
        vlab_set *back = vlab_find("rt");
        ASSERT_NE(back, nullptr);
        const auto got = entries_of(back);
        // Stops here if the counts differ, since the loop below indexes both lists with the same
        // number.
        ASSERT_EQ(got.size(), texts.size());
        for (size_t i = 0; i < texts.size(); ++i) {
            EXPECT_EQ(got[i].first, static_cast<int32_t>(i + 1));
            EXPECT_EQ(got[i].second, texts[i]) << "value " << i + 1 << " under version " << run_version;
        }
        nobj_free(back);
    }
    // Macros are not part of the fixture's reset, so they are emptied here for the tests that
    // follow.
    mac_store("x", "");
    mac_store("_y", "");
}

// Adjacent quoted texts make one text; a value is never quoted.
TEST_F(Vlab, DefineJoinsQuotedTextsThatFollowEachOther)
{
    ASSERT_EQ(mac_capacity_ensure(), 0);
    ASSERT_EQ(syntax_ctx_ensure(&syntax_global), 0);
    // The first line joins a, a lone quote mark in compound quotes, and 'b. An empty quoted piece
    // adds nothing, and the unquoted 2 ends the text and starts the next value.
    struct { const char *line; const char *one, *two; } cases[] = {
        {"define j 1 \"a\" `\"\"\"' \"'b\" 2 two", "a\"'b", "two"},
        {"define j 1 `\"x\"' \"y\" \"\" 2 \"z\", modify", "xy", "z"},
        {"define j 1 one 2 \"t\" \"w\" \"o\"", "one", "two"},
    };
    err_capture cap;
    for (const auto &c : cases) {
        if (vlab_set *old = vlab_find("j")) nobj_free(old);
        // A copy, because the parser is given a writable buffer. It has to live until cmd_label
        // returns.
        std::string text = c.line;
        parse_ctx_point(&interp.parse, text.data());
        syntax_ctx_reset(&syntax_global);
        ASSERT_EQ(cmd_label(0), 0) << c.line << "\n" << cap.text();
        const auto got = entries_of(vlab_find("j"));
        ASSERT_EQ(got.size(), 2u) << c.line;
        EXPECT_EQ(got[0].second, c.one) << c.line;
        EXPECT_EQ(got[1].second, c.two) << c.line;
    }
    // A quoted value is still refused.
    std::string bad = "define j2 \"1\" \"a\"";
    parse_ctx_point(&interp.parse, bad.data());
    syntax_ctx_reset(&syntax_global);
    EXPECT_EQ(cmd_label(0), 198);
    if (vlab_set *old = vlab_find("j")) nobj_free(old);
}

// ---- variable labels ---------------------------------------------------------------

class VarLabel : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        // Variable labels are stored by variable name outside the dataset, so a label from another
        // test could turn up on a new variable called price.
        nobj_free_kind(VARLAB_KIND);
    }
    void TearDown() override
    {
        nobj_free_kind(VARLAB_KIND);
        StoreTest::TearDown();
    }
};

TEST_F(VarLabel, SetGetAndLimits)
{
    int v = add(ST_DOUBLE, "price");
    int w = add(ST_INT, "weight");
    char out[VARLAB_BUF_SIZE];
    // Starts as true, so that the false checked below must have been written by the call.
    bool cut = true;
    uint32_t changes = vlab.varlab_changes;
    var_label_set(v, "Price in dollars", &cut);
    EXPECT_FALSE(cut);
    EXPECT_STREQ(var_label_get(v, out), "Price in dollars");
    EXPECT_STREQ(var_label_get(w, out), "");
    EXPECT_EQ(nobj_record(nobj_find_payload("price", VARLAB_KIND))->attribute, -1);

    // The limit is 80 characters, not bytes: 80 two-byte characters take 160 bytes and stay whole.
    // In the last row 79 letters and one three-byte character make 80, so the d is dropped.
    struct row { std::string text; std::string stored; bool truncated; };
    const std::string e = "\xC3\xA9";   // one character of two bytes
    std::string e80, e81;
    for (int i = 0; i < 80; ++i) e80 += e;
    e81 = e80 + e;
    const row rows[] = {
        {std::string(80, 'a'), std::string(80, 'a'), false},
        {std::string(81, 'b'), std::string(80, 'b'), true},
        {e80, e80, false},
        {e81, e80, true},
        {std::string(79, 'c') + "\xE4\xB8\xAD" "d", std::string(79, 'c') + "\xE4\xB8\xAD", true},
    };
    for (const row &r : rows) {
        var_label_set(w, r.text.c_str(), &cut);
        EXPECT_EQ(cut, r.truncated) << r.text;
        EXPECT_EQ(var_label_get(w, out), r.stored);
    }
    // Limited copies end with a NUL at size - 1.
    var_label_set(v, "abcdef", nullptr);
    char small[4];
    // A size of 4 leaves room for three characters and the NUL.
    EXPECT_STREQ(var_label_get_n(v, small, 4), "abc");
    char big[32];
    EXPECT_STREQ(var_label_get_n(v, big, 32), "abcdef");
    // An empty or null text removes the label.
    var_label_set(v, "", &cut);
    EXPECT_EQ(nobj_find_payload("price", VARLAB_KIND), nullptr);
    EXPECT_STREQ(var_label_get(v, out), "");
    var_label_set(w, nullptr, nullptr);
    EXPECT_EQ(nobj_find_payload("weight", VARLAB_KIND), nullptr);
    // One call for price, five for the rows, one for "abcdef" and two removals make 9. Cut texts
    // and removals count like any other change.
    EXPECT_EQ(vlab.varlab_changes, changes + 9);
    // No such variable: nothing stored, nothing read.
    var_label_set(99, "x", nullptr);
    EXPECT_STREQ(var_label_get(99, out), "");
}

}  // namespace
