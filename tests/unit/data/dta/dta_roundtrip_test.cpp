// Saved files read back by use: every storage type with the missing codes
// "." and ".a" to ".z", strL texts and binaries with shared values, value
// labels, variable labels, characteristics, the sort list, formats and the
// dataset label come back identically, from every release written.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "kernel/data/store/char_store.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/data/store/strl_cell.h"
#include "kernel/data/store/vlab.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/flow/prefix_cmds.h"
#include "tests/unit/interp/err_capture.h"
#include "tests/unit/data/test_dataset.h"

namespace {

// Everything a file holds, taken from the dataset in memory.
struct image {
    std::vector<storage_type> types;
    std::vector<std::string> names, formats, vlnames, varlabels;
    std::vector<int32_t> sort;
    std::string label;
    std::map<std::string, std::string> chars;   // "owner[name]" -> text
    std::map<std::string, std::string> vlabs;   // set name -> table bytes
    std::vector<std::string> cells;             // per cell: bytes, or strL "type:bytes"
    // Cell numbers count from 0 across the variables of one observation, then the next, numeric
    // cells included. In StrlValuesAndSharing the cells of a and c give 1, 2, -1, 1, 2, -1, 10,
    // -1, -1, 14, 14, -1: c in observation 2 is cell 5 and points back to cell 1.
    std::vector<int> shares;                    // per strL cell: first cell holding its value, -1 empty
    uint64_t N = 0;
};

// A field added to image must be compared here too, or a difference in it passes unnoticed.
bool operator==(const image &a, const image &b)
{
    return a.types == b.types && a.names == b.names && a.formats == b.formats && a.vlnames == b.vlnames &&
           a.varlabels == b.varlabels && a.sort == b.sort && a.label == b.label && a.chars == b.chars &&
           a.vlabs == b.vlabs && a.cells == b.cells && a.shares == b.shares && a.N == b.N;
}

image take_image()
{
    image m;
    dsa_store *s = dsa_sys.cur;
    m.N = dsa_nobs(s);
    for (uint32_t v = 0; v < s->K; ++v) {
        m.types.push_back(s->typ[v]);
        m.names.push_back(dsa_slot(s->nam, v));
        m.formats.push_back(dsa_slot(s->fmt, v));
        m.vlnames.push_back(dsa_slot(s->lbl, v));
        char buf[VARLAB_BUF_SIZE];
        m.varlabels.push_back(var_label_get((int)v + 1, buf));
    }
    // The sort list holds one-based variable numbers and ends at the first 0, or after K entries
    // when every variable is in it.
    for (uint32_t i = 0; i < s->K && s->srt && s->srt[i]; ++i) m.sort.push_back(s->srt[i]);
    m.label = interp.data_label;
    char owner[CHAR_NAME_FIELD + 1], name[CHAR_NAME_FIELD + 1];
    std::vector<char> text((size_t)char_text_limit() + 1);
    // The walk ends when char_next returns null. Storing into a map makes the comparison
    // independent of the order in which characteristics are visited.
    for (void *it = nullptr; (it = char_next(it, nullptr, owner, name, text.data())) != nullptr;)
        m.chars[std::string(owner) + "[" + name + "]"] = text.data();
    char vname[200];
    for (void *p = nullptr; (p = nobj_iterate(p, vname, VLAB_KIND, nullptr)) != nullptr;) {
        const vlab_set *set = static_cast<const vlab_set *>(p);
        // The table is kept as raw bytes, so its layout has to match as well as its values and
        // texts.
        m.vlabs[vname] = std::string((const char *)set, vlab_bytes(set->n, set->txtlen));
    }
    // Record addresses change when a file is loaded, so each address is turned into the number of
    // the first cell that holds it, which can be compared between two images.
    std::map<const Dsaigso *, int> first;
    int cell = 0;
    for (uint64_t o = 1; o <= m.N; ++o)
        for (uint32_t v = 1; v <= s->K; ++v, ++cell) {
            storage_type t = s->typ[v - 1];
            if (t != ST_STRL) {
                // Full storage width, not the value: missing codes compare bit for bit, and in a
                // fixed-width string the bytes after the terminator count too.
                m.cells.emplace_back(dsa_cell_at(s, (int)v, o), (size_t)storage_type_width(t));
                continue;
            }
            Dsablob *node = dsa_get_strl_cell(s, (int)v, o);
            const Dsaigso *rec = node ? node->rec : nullptr;
            const GSO *g = rec ? rec->gso : nullptr;
            // Stored text lengths include the terminator, so a length of 1 is the empty text. It
            // is treated like a cell with no value, while a binary of any length is kept as a
            // value.
            if (!g || (g->type == GSO_TEXT && g->storlen <= 1)) {
                m.cells.push_back("empty");
                m.shares.push_back(-1);
                continue;
            }
            m.cells.push_back(std::to_string(g->type) + ":" +
                              std::string(gso_data(const_cast<GSO *>(g)), (size_t)g->storlen));
            // emplace leaves an existing entry alone, so every later holder of a record gets the
            // number of its first cell.
            auto f = first.emplace(rec, cell);
            m.shares.push_back(f.first->second);
        }
    return m;
}

class DtaRoundTrip : public ::testing::Test {
protected:
    dsa_store *s = nullptr;
    std::string dir;
    void SetUp() override
    {
        s = test_dataset_start(0);
        ASSERT_NE(s, nullptr);
        dir = test_temp_dir("dta_roundtrip_");
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override
    {
        // The store is reached through dsa_sys.cur because s may be out of date if a round trip
        // stopped half way. The label lives in the global interp and would otherwise carry over
        // into the next test.
        EXPECT_EQ(test_remove_dir(dir), 0);
        dataset_clear(1);
        interp.data_label[0] = 0;
        dsa_destroy(dsa_sys.cur);
    }
    int run(const std::string &line, std::string *out = nullptr) { return test_run_line(line, out); }
    // Returns the one-based number of the new variable, which equals K right after the add. The
    // check is an EXPECT because ASSERT cannot be used in a function that returns a value.
    int add(storage_type t, const char *name, const char *fmt)
    {
        EXPECT_EQ(dsa_add_var(s, t, name, fmt), 0);
        dsa_mirror_load(s);
        return (int)s->K;
    }
    // Saves as release rel, loads the file back and compares.
    void round_trip(int rel)
    {
        // Each call leaves the loaded dataset in memory, so in a loop over releases the next one
        // saves what the previous one read back. An ASSERT failing here ends this call but not the
        // caller's loop.
        image before = take_image();
        std::string file = dir + "/r" + std::to_string(rel) + ".dta";
        std::string out;
        ASSERT_EQ(run("save " + file + ", dtaformat(" + std::to_string(rel) + ")", &out), 0) << out;
        // Nothing of the dataset survives but what the file holds.
        dataset_clear(1);
        ASSERT_EQ(dsa_sys.cur->K, 0u);
        ASSERT_EQ(run("use " + file + ", clear", &out), 0) << rel << ": " << out;
        s = dsa_sys.cur;
        image after = take_image();
        // The number of observations is checked by this line alone; the comparisons below show
        // which part differs.
        EXPECT_TRUE(before == after) << "release " << rel;
        EXPECT_EQ(before.types, after.types) << rel;
        EXPECT_EQ(before.names, after.names) << rel;
        EXPECT_EQ(before.formats, after.formats) << rel;
        EXPECT_EQ(before.vlnames, after.vlnames) << rel;
        EXPECT_EQ(before.varlabels, after.varlabels) << rel;
        EXPECT_EQ(before.label, after.label) << rel;
        EXPECT_EQ(before.vlabs, after.vlabs) << rel;
        EXPECT_EQ(before.cells, after.cells) << rel;
        EXPECT_EQ(before.shares, after.shares) << rel;
        EXPECT_EQ(before.chars, after.chars) << rel;
        EXPECT_EQ(before.sort, after.sort) << rel;
    }
};

// Every numeric type with its 27 missing values and some numbers, strings
// of several widths, labels, characteristics, formats and a sort list.
TEST_F(DtaRoundTrip, EveryReleaseReadsBackIdentically)
{
    const int n = 30;
    ASSERT_EQ(dsa_add_obs(s, n, 1), 0);
    int b = add(ST_BYTE, "b", "%8.0g");
    int i = add(ST_INT, "i", "%8.0g");
    int l = add(ST_LONG, "l", "%12.0g");
    int f = add(ST_FLOAT, "f", "%9.2f");
    int d = add(ST_DOUBLE, "d", "%-12.3e");
    int s1 = add(1, "s1", "%-9s");
    int s9 = add(244, "s244", "%20s");
    for (int o = 1; o <= n; ++o) {
        const uint64_t r = (uint64_t)o;
        if (o <= 27) {
            // Index 0 is "." and 1 to 26 are ".a" to ".z", so observations 1 to 27 cover all the
            // codes.
            dsa_put_byte(s, b, r, missing_byte(o - 1));
            dsa_put_int(s, i, r, missing_int(o - 1));
            dsa_put_long(s, l, r, missing_long(o - 1));
            dsa_put_float(s, f, r, missing_float(o - 1));
            dsa_put_double(s, d, r, missing_double(o - 1));
        } else {
            // Observation 28 takes the lowest value, 29 and 30 the highest one below the missing
            // codes; the long and int lines do the same for their ranges.
            dsa_put_byte(s, b, r, (int8_t)(o == 28 ? -127 : 100));
            dsa_put_int(s, i, r, (int16_t)(o == 28 ? -32767 : 32740));
            dsa_put_long(s, l, r, o == 28 ? -2147483647 : 2147483620);
            dsa_put_float(s, f, r, o == 28 ? -1.5e38f : 3.25f);
            dsa_put_double(s, d, r, o == 28 ? -8.98e307 : 22000.5);
        }
        dsa_put_str(s, s1, r, o % 2 ? "a" : "");
        // Lengths grow by 8 from 8 to 240, within the 244 bytes of the type. The letter is "b" for
        // observation 1 and comes round to "a" at 26.
        dsa_put_str(s, s9, r, std::string((size_t)(o * 8 % 245), (char)('a' + o % 26)).c_str());
    }
    var_label_set(b, "byte values", nullptr);
    var_label_set(d, "a date", nullptr);
    std::snprintf(interp.data_label, sizeof interp.data_label, "round trip data");
    vlab_set *yn = vlab_new_empty("yn");
    ASSERT_NE(yn, nullptr);
    // Each put returns the set to go on with, so yn is reassigned before the next one.
    ASSERT_NE(yn = vlab_put(yn, 0, 0, "no"), nullptr);
    ASSERT_NE(yn = vlab_put(yn, 1, 1, "yes"), nullptr);
    ASSERT_NE(vlab_put(yn, 2, missing_double(1), "not asked"), nullptr);
    // Slots count from 0 and variable numbers from 1, hence b - 1.
    std::snprintf(dsa_slot(s->lbl, (uint32_t)(b - 1)), DSA_LBL_SLOT, "yn");
    ASSERT_EQ(char_set("_dta", "note0", "1"), 0);
    ASSERT_EQ(char_set("_dta", "note1", "a note on the data"), 0);
    ASSERT_EQ(char_set("l", "source", "typed in"), 0);
    // The list becomes 7, 1, 0. It is written by hand without sorting the observations, since what
    // is tested is that the list itself comes back.
    s->srt[0] = s9;
    s->srt[1] = b;
    s->srt[2] = 0;
    dsa_mirror_load(s);
    for (int rel : {115, 116, 117, 118}) round_trip(rel);
}

// strL texts and binaries, shared by cells across variables and
// observations, and empty ones, from releases 117 and 118.
TEST_F(DtaRoundTrip, StrlValuesAndSharing)
{
    const int n = 6;
    ASSERT_EQ(dsa_add_obs(s, n, 1), 0);
    int x = add(ST_DOUBLE, "x", "%9.0g");
    int a = add(ST_STRL, "a", "%9s");
    int c = add(ST_STRL, "c", "%9s");
    for (int o = 1; o <= n; ++o) dsa_put_double(s, x, (uint64_t)o, o);
    ASSERT_EQ(dsa_put_strl_bytes(s, a, 1, GSO_TEXT, 6, "first"), 0);
    // The length is passed explicitly because zero bytes at the start and end belong to the value.
    ASSERT_EQ(dsa_put_strl_bytes(s, c, 1, GSO_BINARY, 5, "\0b\1n\0"), 0);
    ASSERT_EQ(strl_share(s, a, 3, c, 1), 0);    // a later cell shares an earlier binary
    ASSERT_EQ(strl_share(s, c, 2, a, 1), 0);    // another variable shares a text
    // Its share number must stay 10, its own cell; merging equal texts on save or load would turn
    // it into 1 and fail the test.
    ASSERT_EQ(dsa_put_strl_bytes(s, a, 4, GSO_TEXT, 6, "first"), 0);  // equal text, own value
    // Longer than 65,535 bytes, so a length cut to 16 bits would show up.
    std::string big(70000, 'z');
    ASSERT_EQ(dsa_put_strl_bytes(s, c, 5, GSO_TEXT, (int64_t)big.size() + 1, big.c_str()), 0);
    ASSERT_EQ(strl_share(s, a, 6, c, 5), 0);
    dsa_mirror_load(s);
    for (int rel : {117, 118}) round_trip(rel);
}

// Release 119 is written for more than 32,767 variables.
TEST_F(DtaRoundTrip, Release119WithManyVariables)
{
    ASSERT_EQ(dsa_add_obs(s, 2, 1), 0);
    s->K_max = 40000;
    // 32,768 is one more than the limit of release 118. dsa_add_var is called directly so that the
    // mirror is loaded once after the loop, not for every variable.
    for (int v = 1; v <= 32768; ++v) {
        char name[16];
        std::snprintf(name, sizeof name, "v%d", v);
        ASSERT_EQ(dsa_add_var(s, ST_BYTE, name, "%8.0g"), 0);
    }
    // The last cell of the dataset and a sort entry of 32768, which does not fit a signed 16-bit
    // number, test the far end of the wider layout.
    dsa_put_byte(s, 32768, 2, 7);
    s->srt[0] = 32768;
    s->srt[1] = 0;
    dsa_mirror_load(s);
    std::string out;
    // Both refused saves must leave the dataset as it is, because round_trip(119) then saves it.
    EXPECT_EQ(run("save " + dir + "/big, dtaformat(118)", &out), 459);
    EXPECT_NE(out.find("too many variables"), std::string::npos) << out;
    EXPECT_EQ(run("save " + dir + "/big, dtaformat(117)", &out), 198);
    EXPECT_NE(out.find("too many variables for old-format .dta files"), std::string::npos) << out;
    round_trip(119);
}

}  // namespace
