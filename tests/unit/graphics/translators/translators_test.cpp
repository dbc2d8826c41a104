/*
 * Checks how a translation is chosen and fed: the name table, the file kind taken from the
 * extension, the mapping of extensions and the reading of the source in blocks. The feed hands its
 * blocks to a callback, which here collects them so that their boundaries can be compared. The
 * settings and the mapping table are global; the tests that go through the preferences store use a
 * fixture with a temporary store, and the mapping test resets the table itself.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/graphics/translators/tr_settings.h"
#include "kernel/graphics/translators/translate_cmd.h"
#include "kernel/graphics/translators/translator_table.h"
#include "kernel/graphics/translators/transmap.h"
#include "kernel/programs/log/translate_feed.h"
#include "kernel/interp/core/win_prefs.h"

namespace {

TEST(TranslatorTable, NamesAreExactAndCaseSensitive)
{
    struct {
        const char *name;
        int kind;
    } rows[] = {
        {"kmcl2txt", 1}, {"kmcl2log", 2}, {"kmcl2pdf", 6}, {"Results2prn", 20}, {"Graph2tif", 36},
        {"gph2svg", 39}, {"Kmcl2pdf", 0}, {"kmcl2pd", 0},  {"kmcl2pdf ", 0},   {"Graph2tiff", 0},
        {"kmcl2jpg", 0}, {"gph2png", 0},  {"Viewer2log", 0}, {"", 0},
    };
    // The match covers the whole name: a missing letter, a trailing blank or another case gives
    // kind 0, which stands for no translator.
    for (const auto &r : rows) EXPECT_EQ(translator_table(r.name), r.kind) << r.name;
    // The numbering has gaps. These kinds have no name and give a null pointer, so a caller must
    // check before using the result as text.
    for (int k : {22, 33, 34, 37}) EXPECT_EQ(translator_name(k), nullptr) << k;
    EXPECT_STREQ(translator_name(38), "Graph2svg");
}

TEST(TranslateFileKind, ExtensionRule)
{
    // The kind is the text after the last dot, in lower case. A dot in a folder name does not
    // count, nor does one that starts the file name, and a backslash separates folders as a slash
    // does.
    struct {
        const char *name, *kind;
    } rows[] = {
        {"a.kmcl", "kmcl"}, {"a.KMCL", "kmcl"}, {"b.TXT", "txt"}, {"dir.v1/file", ""}, {"c:x", ""},
        {".hidden", ""},    {"a.b.Ps", "ps"},   {"noext", ""},     {"a\\b.Log", "log"}, {"x.", ""},
    };
    for (const auto &r : rows) EXPECT_EQ(translate_file_kind(r.name), r.kind) << r.name;
    // The dot is looked for in the last 127 characters only.
    std::string far = "a." + std::string(127, 'x');
    // The name has 129 characters and its last 127 are x, so the dot lies just outside the part
    // searched. In the next name, one character shorter, the dot is the first of the last 127 and
    // is found.
    EXPECT_EQ(translate_file_kind(far.c_str()), "");
    std::string near = "a." + std::string(126, 'x');
    EXPECT_EQ(translate_file_kind(near.c_str()), std::string(126, 'x'));
}

TEST(TranslateFeed, SplitCharacterKeptWholeAcrossBlocks)
{
    // Each row gives the bytes held back earlier, the new block, what is written now and what is
    // held back next. The written text begins with the old tail, so the bytes keep their order.
    struct {
        std::string tail, block, written, tail_after;
    } rows[] = {
        {"", "abc", "abc", ""},
        {"", "ab\xC3", "ab", "\xC3"},                  // é cut after its first byte
        {"\xC3", "\xA9z", "\xC3\xA9z", ""},          // and joined again
        {"", "a\xE2\x82", "a", "\xE2\x82"},          // a three-byte character cut short
        {"", "\xC3", "\xC3", ""},                      // at the first byte: written as it is
        {"", "ab\xC3\xA9", "ab\xC3\xA9", ""},          // complete
        {"", "ab\xFF", "ab", "\xFF"},                  // invalid last byte kept for the next block
    };
    for (const auto &r : rows) {
        // The function changes the tail in place, so it works on a copy of the row's text.
        std::string tail = r.tail;
        EXPECT_EQ(translate_feed_split(&tail, r.block.data(), (int)r.block.size()), r.written);
        EXPECT_EQ(tail, r.tail_after);
    }
}

void record(void *ctx, const char *bytes, int n)
{
    // The bytes come with a count, so the string is built from both. Each call adds one element,
    // which keeps the block boundaries visible.
    static_cast<std::vector<std::string> *>(ctx)->emplace_back(bytes, (size_t)n);
}

std::string temp_file(const std::string &bytes)
{
    char name[] = "/tmp/feedXXXXXX";
    const int fd = mkstemp(name);
    // ASSERT cannot be used in a function that returns a value, so the helper uses EXPECT. The
    // caller must delete the file.
    EXPECT_GE(fd, 0);
    EXPECT_EQ(write(fd, bytes.data(), bytes.size()), (ssize_t)bytes.size());
    close(fd);
    return name;
}

TEST(TranslateFeed, BlocksOf512WithTheLastShort)
{
    // 1,025 bytes with "é" over the first block boundary (bytes 511 and 512).
    std::string src(511, 'a');
    src += "\xC3\xA9";
    // The source is read in blocks of 512. The first ends with the first byte of é, which is held
    // back: 511 bytes are written. The second block joins it: 1 + 512 = 513. One byte is left for
    // the third.
    src += std::string(1025 - src.size(), 'b');
    ASSERT_EQ(src.size(), 1025u);
    const std::string name = temp_file(src);
    const int fd = open(name.c_str(), O_RDONLY);
    std::vector<std::string> got;
    EXPECT_EQ(translate_feed(fd, record, &got, FEED_KEEP_UTF8), 0);
    close(fd);
    unlink(name.c_str());
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].size(), 511u);
    EXPECT_EQ(got[1].size(), 513u);
    EXPECT_EQ(got[1].substr(0, 2), "\xC3\xA9");
    EXPECT_EQ(got[2], "b");
}

TEST(TranslateFeed, TailAtTheEndIsDroppedAndLastLineEnded)
{
    const std::string name = temp_file("line\xE2\x82");
    std::vector<std::string> got;
    int fd = open(name.c_str(), O_RDONLY);
    EXPECT_EQ(translate_feed(fd, record, &got, FEED_KEEP_UTF8), 0);
    close(fd);
    ASSERT_EQ(got.size(), 1u);
    // The two bytes held back wait for the rest of their character; the file ends first, so they
    // are never written.
    EXPECT_EQ(got[0], "line");
    got.clear();
    // The file is opened again because the first run read it to its end. With FEED_END_LINE a
    // source that does not end in a newline gets one, handed over in a call of its own.
    fd = open(name.c_str(), O_RDONLY);
    EXPECT_EQ(translate_feed(fd, record, &got, FEED_END_LINE), 0);
    close(fd);
    unlink(name.c_str());
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1], "\n");
}

// Gives each test an empty preferences store in a temporary folder and sets the global records
// back to their defaults before and after it.
class TranslatorPrefs : public ::testing::Test {
protected:
    std::string dir, saved_prefs;
    void SetUp() override
    {
        if (const char *p = std::getenv("KORVA_PREFS")) saved_prefs = p;
        char d[] = "/tmp/trprefsXXXXXX";
        ASSERT_NE(mkdtemp(d), nullptr);
        dir = d;
        setenv("KORVA_PREFS", (dir + "/settings").c_str(), 1);
        prefs_export_defaults();
    }
    void TearDown() override
    {
        setenv("KORVA_PREFS", saved_prefs.c_str(), 1);
        std::string cmd = "rm -rf " + dir;
        (void)system(cmd.c_str());
        prefs_export_defaults();
    }
};

TEST_F(TranslatorPrefs, EmptyStoreGivesTheDefaults)
{
    prefs_load_translators();
    EXPECT_EQ(tr_kmcl2txt.lmargin, 6);
    // The three switches are added up: 3 means that each is on, and the 0 for the log translator
    // that each is off.
    EXPECT_EQ(tr_kmcl2txt.logo + tr_kmcl2txt.header + tr_kmcl2txt.cmdnumber, 3);
    EXPECT_EQ(tr_kmcl2log.lmargin, 0);
    EXPECT_EQ(tr_kmcl2log.logo + tr_kmcl2log.header + tr_kmcl2log.cmdnumber, 0);
    EXPECT_EQ(tr_results2txt.linesize, 79);
    EXPECT_EQ(tr_viewer2txt.pagelines, 60);
    // Slot 0 is in use by default and slot 1 is free, so the table is not empty even when nothing
    // is stored.
    EXPECT_EQ(transmap_table[0].used, 1);
    EXPECT_STREQ(transmap_table[0].from, "krhlp");
    EXPECT_EQ(transmap_table[1].used, 0);
}

TEST_F(TranslatorPrefs, StoredValuesAndTheOnesThatDoNotParse)
{
    struct {
        const char *name, *text;
    } stored[] = {
        {"lmargin", "abc"},       // letters: ignored
        {"linesize", "100x"},     // not an integer as a whole: ignored
        {"pagelines", " 40"},     // leading blanks are allowed
        {"logo", "5"},            // positive: on
        {"header", "-2"},         // off
        {"headertext", "0123456789012345678901234567890123456789012345678901234567890"},
    };
    for (const auto &s : stored) ASSERT_FALSE(winpref_set("trkmcl2txt", s.name, s.text));
    prefs_load_translators();
    // Text that is not an integer leaves the default, 6 here and 79 for the line size. The
    // switches take any number and only ask whether it is positive.
    EXPECT_EQ(tr_kmcl2txt.lmargin, 6);
    EXPECT_EQ(tr_kmcl2txt.linesize, 79);
    EXPECT_EQ(tr_kmcl2txt.pagelines, 40);
    EXPECT_EQ(tr_kmcl2txt.logo, 1);
    EXPECT_EQ(tr_kmcl2txt.header, 0);
    // Longer header text is cut to 47 bytes and not dropped.
    EXPECT_EQ(std::strlen(tr_kmcl2txt.headertext), 47u);
}

TEST_F(TranslatorPrefs, SaveThenLoadKeepsEverything)
{
    tr_kmcl2log.lmargin = 3;
    tr_kmcl2log.cmdnumber = 1;
    tr_text_copy(tr_kmcl2log.user, "Ann");
    // Slot 2 must be free to begin with, or finding it in use after the load would not show that
    // it was saved.
    ASSERT_TRUE(transmap_table[2].used == 0);
    transmap_table[2].used = 1;
    std::snprintf(transmap_table[2].from, sizeof transmap_table[2].from, "%s", "log");
    std::snprintf(transmap_table[2].to, sizeof transmap_table[2].to, "%s", "kmcl");
    prefs_translators_save();
    // Overwrites the records in memory, so the checks below see only what the store gave back.
    prefs_export_defaults();
    prefs_load_translators();
    EXPECT_EQ(tr_kmcl2log.lmargin, 3);
    EXPECT_EQ(tr_kmcl2log.cmdnumber, 1);
    EXPECT_STREQ(tr_kmcl2log.user, "Ann");
    EXPECT_EQ(transmap_table[2].used, 1);
    EXPECT_STREQ(transmap_table[2].to, "kmcl");
}

TEST_F(TranslatorPrefs, StoredExtensionsKeepAtMost128Bytes)
{
    const std::string long_ext(200, 'e');
    ASSERT_FALSE(winpref_set("trmap4", "inuse", "1"));
    ASSERT_FALSE(winpref_set("trmap4", "from", long_ext.c_str()));
    ASSERT_FALSE(winpref_set("trmap4", "to", std::string(128, 't').c_str()));
    prefs_load_translators();
    EXPECT_EQ(transmap_table[4].used, 1);
    // 200 bytes are cut to 128, while exactly 128 are kept whole. The section trmap4 belongs to
    // slot 4 of the table.
    EXPECT_EQ(std::string(transmap_table[4].from), std::string(128, 'e'));
    EXPECT_EQ(std::string(transmap_table[4].to), std::string(128, 't'));
}

TEST(TrTextCopy, CutsAtACharacterBoundary)
{
    char dst[TR_TEXT_SIZE];
    // 46 ASCII bytes and "é": the 47-byte cut would split it.
    std::string t = std::string(46, 'a') + "\xC3\xA9" + "z";
    // é would take bytes 47 and 48. It does not fit as a whole, so it is left out and the result
    // has only 46 bytes.
    tr_text_copy(dst, t.c_str());
    EXPECT_EQ(std::string(dst), std::string(46, 'a'));
    t = std::string(45, 'a') + "\xC3\xA9" + "z";
    tr_text_copy(dst, t.c_str());
    // With one letter less the character ends exactly at byte 47 and stays; only the z is lost.
    EXPECT_EQ(std::string(dst), std::string(45, 'a') + "\xC3\xA9");
    tr_text_copy(dst, "short");
    EXPECT_STREQ(dst, "short");
}

TEST(TransmapApply, ChainsFollowSlotOrderOnly)
{
    transmap_reset();
    // The extension is replaced in place, so the buffer must hold the longest extension and its
    // end mark, not just the text put in.
    char k[TRANSMAP_EXT_MAX + 1] = "krhlp";
    transmap_apply(k);
    EXPECT_STREQ(k, "kmcl");
    std::snprintf(k, sizeof k, "hlp");
    transmap_apply(k);
    EXPECT_STREQ(k, "hlp");   // slot 1 is free after a reset
    auto set = [](int i, const char *from, const char *to) {
        transmap_table[i].used = 1;
        std::snprintf(transmap_table[i].from, sizeof transmap_table[i].from, "%s", from);
        std::snprintf(transmap_table[i].to, sizeof transmap_table[i].to, "%s", to);
    };
    set(3, "a", "b");
    set(5, "b", "c");
    std::snprintf(k, sizeof k, "a");
    transmap_apply(k);
    // One pass in slot order: slot 3 turns a into b, then slot 5 turns b into c.
    EXPECT_STREQ(k, "c");
    set(3, "b", "c");
    set(5, "a", "b");
    std::snprintf(k, sizeof k, "a");
    transmap_apply(k);
    // Now slot 3 looks for b while the text is still a, and slot 5 turns it into b afterwards. The
    // pass does not start again, so the result stays b.
    EXPECT_STREQ(k, "b");
    // The table is global and this test has no fixture, so the mappings set here are removed for
    // the tests that follow.
    transmap_reset();
}

}  // namespace
