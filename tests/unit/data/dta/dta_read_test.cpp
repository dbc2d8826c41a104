// The dataset file reader and use: small files built byte by byte here (of
// every tagged release, in both byte orders, and of the old untagged
// releases), loaded with use, and damaged copies of them refused with the
// right message, code and state of the data in memory.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "kernel/data/store/char_store.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/data/dta/dta_format.h"
#include "kernel/data/store/strl_cell.h"
#include "kernel/data/store/vlab.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/flow/prefix_cmds.h"
#include "tests/unit/interp/err_capture.h"
#include "tests/unit/data/test_dataset.h"

namespace {

using bytes = std::string;

// The text with every run of blanks and line ends as one blank, so that a
// phrase is found wherever the paragraph wrapped it.
std::string flat(const std::string &t)
{
    std::string r;
    for (char c : t) {
        bool sp = c == ' ' || c == '\n';
        // Drops a blank that would come first or follow another one, so "a\n  b" becomes "a b". A
        // single blank at the end can remain.
        if (sp && (r.empty() || r.back() == ' ')) continue;
        r += sp ? ' ' : c;
    }
    return r;
}

// ---- building files --------------------------------------------------------------

struct var_def {
    uint16_t code;   // the file's type code (tagged) or one-byte code (old)
    std::string name, fmt, vl, label;
};

// One strL record of a tagged file. v and o name the cell that owns the value, both counted from
// 1, and t is the type byte. data is written as it stands, so a text has to bring its own final
// zero byte.
struct gso_def {
    uint32_t v;
    uint64_t o;
    uint8_t t;
    bytes data;
};

// A characteristic; owner is a variable name or _dta. text is given without a final zero, which
// the builders add.
struct char_def {
    std::string owner, name, text;
};

// A tagged file. Numbers go in the chosen byte order; records are given as
// least-significant-first cells and turned round cell by cell for MSF.
struct tagged_file {
    int rel = 118;
    bool msf = false;
    std::vector<var_def> vars;
    std::vector<int> sort;             // 1-based keys
    std::vector<char_def> chars;
    std::vector<bytes> records;        // LSF cells
    std::vector<gso_def> gsos;
    std::vector<std::pair<std::string, bytes>> vlabs;  // name, LSF table
    // The timestamp has 17 characters, the most the reader accepts: DamagedFiles raises the length
    // byte to 18 and is refused.
    std::string label, timestamp = "19 Dec 2026 03:07";
    // Offsets of the tags, filled by build.
    uint64_t map[14] = {};
    // Offset of the first record in the built file, which lets a test cut the file inside its
    // data.
    size_t data_at = 0;

    // tag, num and field append here, and out.size() is the offset of whatever comes next. build
    // empties it first, so an object can be changed and built again.
    bytes out;
    void tag(const char *t) { out += t; }
    // Takes the low n bytes of x, least significant first, and reverses them for MSF: 258 in 2
    // bytes becomes 02 01 or 01 02.
    void num(uint64_t x, int n)
    {
        bytes b;
        for (int i = 0; i < n; ++i) b.push_back((char)((x >> (8 * i)) & 0xFF));
        if (msf) b = bytes(b.rbegin(), b.rend());
        out += b;
    }
    // Pads with zero bytes to w. A text of w bytes or more is cut at w and then has no final zero.
    void field(const std::string &s, size_t w)
    {
        bytes f(w, '\0');
        std::memcpy(f.data(), s.data(), std::min(s.size(), w));
        out += f;
    }
    // Width of a name field. Variable names, value-label names and both names of a characteristic
    // use it, so the length of a characteristic record depends on it too.
    int namew() const { return rel >= 118 ? 129 : 33; }
    // Codes 1 to 2045 are strings of that many bytes, and 32768 is a strL key of 8 bytes. The byte
    // type, 65530, falls under the default, as does a code not listed here.
    int cellw(uint16_t c) const
    {
        if (c >= 1 && c <= 2045) return c;
        switch (c) {
        case 32768: return 8;
        case 65526: return 8;
        case 65527: return 4;
        case 65528: return 4;
        case 65529: return 2;
        default: return 1;
        }
    }
    // A record in file order from LSF cells.
    bytes record(const bytes &lsf) const
    {
        if (!msf) return lsf;
        bytes r = lsf;
        size_t at = 0;
        // at has to advance over string cells too, though their bytes stay as they are; otherwise
        // the later numbers would be reversed at the wrong place.
        for (const var_def &v : vars) {
            int w = cellw(v.code);
            if (v.code == 32768) {
                // A strL key is two numbers, so it is reversed in two parts, split where the
                // release splits it. In release 118 the key (2, 1) is 02 00 and 01 00 00 00 00 00,
                // which become 00 02 and 00 00 00 00 00 01. Reversing all 8 bytes at once would
                // swap the two numbers.
                int a = rel >= 119 ? 3 : rel == 118 ? 2 : 4;
                std::reverse(r.begin() + (long)at, r.begin() + (long)at + a);
                std::reverse(r.begin() + (long)at + a, r.begin() + (long)at + 8);
            } else if (!(v.code >= 1 && v.code <= 2045)) {
                std::reverse(r.begin() + (long)at, r.begin() + (long)at + w);
            }
            at += (size_t)w;
        }
        return r;
    }
    // Turns a value-label table round for MSF. The 32-bit numbers at the front are reversed one by
    // one: n, the text length, n offsets and n values, so 2 + 2n in all, or 6 for two entries. The
    // texts behind them stay as they are. n has to be read before the loop, which reverses it
    // first.
    bytes table(const bytes &lsf) const
    {
        if (!msf) return lsf;
        bytes t = lsf;
        int32_t n;
        std::memcpy(&n, t.data(), 4);
        for (int64_t i = 0; i < 2 + 2 * (int64_t)n; ++i) std::reverse(t.begin() + 4 * i, t.begin() + 4 * i + 4);
        return t;
    }
    // Writes the sections in file order and notes in map where each one starts. The map section
    // stands near the front but holds offsets of later sections, so it is first filled with zeros
    // and patched at the end.
    bytes build()
    {
        out.clear();
        const int K = (int)vars.size();
        map[0] = out.size();
        tag("<korva_dta><header><release>");
        out += std::to_string(rel);
        tag("</release><byteorder>");
        out += msf ? "MSF" : "LSF";
        tag("</byteorder><K>");
        // The widths change with the release: K and the sort entries take 4 bytes in 119 and 2
        // before, N takes 8 bytes from 118 on and 4 before.
        num((uint64_t)K, rel >= 119 ? 4 : 2);
        tag("</K><N>");
        num(records.size(), rel >= 118 ? 8 : 4);
        tag("</N><label>");
        num(label.size(), rel >= 118 ? 2 : 1);
        out += label;
        tag("</label><timestamp>");
        num(timestamp.size(), 1);
        out += timestamp;
        tag("</timestamp></header>");
        size_t map_at = 0;
        if (rel >= 117) {
            map[1] = out.size();
            tag("<map>");
            map_at = out.size();
            // Room for the 14 offsets of 8 bytes each, 112 bytes. It has to have its final size
            // now, since the offsets noted after it count these bytes.
            out += bytes(112, '\0');
            tag("</map>");
        }
        map[2] = out.size();
        tag("<variable_types>");
        for (auto &v : vars) num(v.code, 2);
        tag("</variable_types>");
        map[3] = out.size();
        tag("<varnames>");
        for (auto &v : vars) field(v.name, (size_t)namew());
        tag("</varnames>");
        map[4] = out.size();
        tag("<sortlist>");
        // Writes K + 1 entries, the keys and then zeros, so the list ends in a zero even when all
        // K variables are keys.
        for (int i = 0; i <= K; ++i) num(i < (int)sort.size() ? (uint64_t)sort[(size_t)i] : 0, rel >= 119 ? 4 : 2);
        tag("</sortlist>");
        map[5] = out.size();
        tag("<formats>");
        for (auto &v : vars) field(v.fmt, rel >= 118 ? 57 : 49);
        tag("</formats>");
        map[6] = out.size();
        tag("<value_label_names>");
        for (auto &v : vars) field(v.vl, (size_t)namew());
        tag("</value_label_names>");
        map[7] = out.size();
        tag("<variable_labels>");
        for (auto &v : vars) field(v.label, rel >= 118 ? 321 : 81);
        tag("</variable_labels>");
        map[8] = out.size();
        tag("<characteristics>");
        for (auto &c : chars) {
            tag("<ch>");
            // The length covers both name fields, the text and its zero byte. In release 118
            // "first note" gives 10 + 1 + 2 * 129 = 269, and an empty text would give 259.
            num(c.text.size() + 1 + 2 * (size_t)namew(), 4);
            field(c.owner, (size_t)namew());
            field(c.name, (size_t)namew());
            out += c.text;
            out.push_back('\0');
            tag("</ch>");
        }
        tag("</characteristics>");
        map[9] = out.size();
        tag("<data>");
        data_at = out.size();
        for (auto &r : records) out += record(r);
        tag("</data>");
        if (rel >= 117) {
            map[10] = out.size();
            tag("<strls>");
            for (auto &g : gsos) {
                out += "GSO";
                num(g.v, 4);
                // The observation number takes 8 bytes from release 118 on and 4 in 117. This is
                // the full number, not the packed key of a data cell.
                num(g.o, rel >= 118 ? 8 : 4);
                out.push_back((char)g.t);
                num(g.data.size(), 4);
                out += g.data;
            }
            tag("</strls>");
        }
        map[11] = out.size();
        tag("<value_labels>");
        for (auto &l : vlabs) {
            tag("<lbl>");
            // The length counts the table alone, not the name field that stands between the two.
            num(l.second.size(), 4);
            field(l.first, rel >= 118 ? 132 : 36);
            out += table(l.second);
            tag("</lbl>");
        }
        tag("</value_labels>");
        // Release 116 gets neither a map nor a strLs section here, but an empty pair of blobs
        // tags.
        if (rel == 116) tag("<blobs></blobs>");
        map[12] = out.size();
        tag("</korva_dta>");
        map[13] = out.size();
        if (rel >= 117) {
            // num writes to out, so the finished file waits in keep while out is used to encode
            // the offsets in the file's byte order. The 112 bytes replace 112 others, so none of
            // the recorded offsets shifts.
            bytes keep = out;
            out.clear();
            for (uint64_t m : map) num(m, 8);
            keep.replace(map_at, 112, out);
            out = keep;
        }
        return out;
    }
};

// LSF cell bytes.
template <typename T>
bytes cell(T x)
{
    // Copies the value's bytes as they lie in memory. That is least significant byte first on a
    // little-endian host, which the builders count on.
    bytes b(sizeof x, '\0');
    std::memcpy(b.data(), &x, sizeof x);
    return b;
}
// A string cell of w bytes, padded with zeros. "wxyz" in 4 bytes fills the cell and leaves no
// final zero, as a full string cell in a file does.
bytes str_cell(const std::string &s, size_t w)
{
    bytes b(w, '\0');
    std::memcpy(b.data(), s.data(), std::min(s.size(), w));
    return b;
}
// A strL key (v, o) in the LSF layout of the release.
bytes key(int rel, uint64_t v, uint64_t o)
{
    bytes b(8, '\0');
    // The first a bytes hold v and the rest hold o: 3 and 5 in release 119, 2 and 6 in 118, 4 and
    // 4 in 117. It is the same split that tagged_file::record uses to turn a key round.
    int a = rel >= 119 ? 3 : rel == 118 ? 2 : 4;
    for (int i = 0; i < a; ++i) b[(size_t)i] = (char)((v >> (8 * i)) & 0xFF);
    for (int i = 0; i < 8 - a; ++i) b[(size_t)(a + i)] = (char)((o >> (8 * i)) & 0xFF);
    return b;
}
// A value-label table of (value, text) entries, LSF.
bytes vlab_table(const std::vector<std::pair<int32_t, std::string>> &e)
{
    // An offset is the length of the text collected before its entry. {1, "one"}, {2, "two"} gives
    // n 2, text length 8, offsets 0 and 4, values 1 and 2, then both texts with their zeros. The
    // entries keep the order given, so a test can also build a table whose values do not ascend.
    bytes txt, off, val;
    for (auto &p : e) {
        off += cell<int32_t>((int32_t)txt.size());
        val += cell<int32_t>(p.first);
        txt += p.second;
        txt.push_back('\0');
    }
    return cell<int32_t>((int32_t)e.size()) + cell<int32_t>((int32_t)txt.size()) + off + val + txt;
}

// The standard small file: x byte, y double, s str4, sorted by x; a value
// label on x, a variable label, a characteristic of _dta and of y.
tagged_file small_file(int rel, bool msf)
{
    tagged_file f;
    f.rel = rel;
    f.msf = msf;
    f.label = "Small data";
    // A byte, a double and a str4, so a record takes 1 + 8 + 4 = 13 bytes.
    f.vars = {{65530, "x", "%8.0g", "xl", "The x"}, {65526, "y", "%10.2f", "", ""}, {4, "s", "%9s", "", "A string"}};
    f.sort = {1};
    f.chars = {{"_dta", "note1", "first note"}, {"y", "source", "made up"}};
    // x runs 1, 2, 102, in keeping with the sort list. The third record also has a missing double
    // and an empty string, and "wxyz" in the second fills its cell to the last byte.
    f.records = {cell<int8_t>(1) + cell<double>(2.5) + str_cell("ab", 4),
                 cell<int8_t>(2) + cell<double>(-1e300) + str_cell("wxyz", 4),
                 cell<int8_t>(102) + cell<double>(missing_double(0)) + str_cell("", 4)};
    f.vlabs = {{"xl", vlab_table({{1, "one"}, {2, "two"}})}};
    return f;
}

// Writes files into a temporary directory, runs command lines on them and looks at the dataset
// afterwards. A successful use replaces the store, so s goes stale and the checks ask cur() each
// time. The members are public because expect_small, which is not a member, calls them.
class DtaRead : public ::testing::Test {
public:
    dsa_store *s = nullptr;
    std::string dir;
    void SetUp() override
    {
        s = test_dataset_start(0);
        ASSERT_NE(s, nullptr);
        dir = test_temp_dir("dta_read_test_");
        ASSERT_FALSE(dir.empty());
        // The count is global. If it is not 0 while data are in memory, a use without clear ends
        // with code 4.
        data_changed_count() = 0;
    }
    void TearDown() override
    {
        ASSERT_EQ(test_remove_dir(dir), 0);
        dataset_clear(1);
        // A successful use replaces the store the test started with.
        dsa_destroy(dsa_sys.cur);
        data_changed_count() = 0;
    }
    std::string path(const char *name) const { return dir + "/" + name; }
    std::string put(const char *name, const bytes &b) const
    {
        std::ofstream f(path(name), std::ios::binary);
        f << b;
        return path(name);
    }
    int run(const std::string &line, std::string *out = nullptr) { return test_run_line(line, out); }
    dsa_store *cur() const { return dsa_sys.cur; }
    // name, fmt and lbl take variable numbers from 1, while the slots count from 0.
    std::string name(int v) const { return dsa_slot(cur()->nam, (uint32_t)v - 1); }
    std::string fmt(int v) const { return dsa_slot(cur()->fmt, (uint32_t)v - 1); }
    std::string lbl(int v) const { return dsa_slot(cur()->lbl, (uint32_t)v - 1); }
    std::string str(int v, uint64_t r) const
    {
        // The buffer is larger than the longest fixed-width string, 2045 bytes, with its final
        // zero. The result becomes a std::string before buf goes away.
        char buf[2100];
        return dsa_get_str(cur(), v, r, buf);
    }
    std::string strl(int v, uint64_t r) const
    {
        Dsablob *node;
        gso_header *g;
        dsa_get_strl(&node, &g, cur(), v, r);
        // A cell without a node, a record or a GSO reads as an empty string here, so the tests do
        // not tell it apart from a stored empty text.
        if (!node || !node->rec || !node->rec->gso) return "";
        GSO *x = node->rec->gso;
        // The length comes from the type and the stored length, not from a search for a zero byte.
        // So "b\0n" comes back as 3 bytes, and "alpha", stored with its zero as 6, comes back as
        // 5.
        return std::string(gso_data(x), (size_t)gso_text_len(x->type, x->storlen));
    }
    // A small dataset in memory that a failing use must leave alone.
    void keep_data()
    {
        dsa_store *c = cur();
        // Adds to whatever is in memory, so a test that calls this repeatedly clears the dataset
        // first. Observation 2 gets no value.
        ASSERT_EQ(dsa_add_var(c, ST_INT, "kept", "%8.0g"), 0);
        ASSERT_EQ(dsa_add_obs(c, 2, 1), 0);
        dsa_put_int(c, 1, 1, 7);
        dsa_mirror_load(c);
    }
    // The variables, observation count, label and sort list in memory, to
    // compare before and after a load that fails.
    std::string shape() const
    {
        std::string t = std::to_string(cur()->K) + ":" + std::to_string(dsa_nobs(cur())) + ":" + interp.data_label;
        for (uint32_t v = 1; v <= cur()->K; ++v) t += " " + name((int)v) + "/" + fmt((int)v) + "/" + lbl((int)v);
        // A zero ends the sort list, so an unsorted dataset adds nothing here.
        for (uint32_t k = 0; cur()->srt[k]; ++k) t += " s" + std::to_string(cur()->srt[k]);
        return t;
    }
    // Recognises the dataset of keep_data by its one variable, its name and the two observations;
    // the cell values are not compared.
    bool data_kept() const { return cur()->K == 1 && name(1) == "kept" && dsa_nobs(cur()) == 2; }
    // For the tests that start with nothing in memory: a load that fails must leave it that way.
    bool data_empty() const { return cur()->K == 0 && dsa_nobs(cur()) == 0; }
};

// Compares the dataset in memory with what small_file wrote, from the cells to the labels,
// characteristics and sort list. The load must also store the file's timestamp in S_FNDATE and
// leave the data marked as unchanged. An ASSERT that fails here leaves this function but not the
// test that called it.
void expect_small(DtaRead &t, const std::string &out)
{
    dsa_store *c = dsa_sys.cur;
    ASSERT_EQ(c->K, 3u) << out;
    ASSERT_EQ(dsa_nobs(c), 3u);
    EXPECT_EQ(t.name(1), "x");
    EXPECT_EQ(t.name(3), "s");
    EXPECT_EQ(c->typ[0], ST_BYTE);
    EXPECT_EQ(c->typ[1], ST_DOUBLE);
    // The storage type of a fixed-width string is its width, so 4 stands for str4.
    EXPECT_EQ(c->typ[2], 4);
    EXPECT_EQ(t.fmt(2), "%10.2f");
    EXPECT_EQ(t.lbl(1), "xl");
    EXPECT_EQ(dsa_get_byte(c, 1, 1), 1);
    EXPECT_EQ(dsa_get_byte(c, 1, 3), 102);
    EXPECT_EQ(dsa_get_double(c, 2, 1), 2.5);
    EXPECT_EQ(dsa_get_double(c, 2, 2), -1e300);
    EXPECT_TRUE(double_is_missing(dsa_get_double(c, 2, 3)));
    EXPECT_EQ(t.str(3, 2), "wxyz");
    EXPECT_EQ(t.str(3, 1), "ab");
    EXPECT_EQ(c->srt[0], 1);
    EXPECT_EQ(c->srt[1], 0);
    EXPECT_STREQ(interp.data_label, "Small data");
    char buf[VARLAB_BUF_SIZE];
    EXPECT_STREQ(var_label_get(1, buf), "The x");
    EXPECT_STREQ(var_label_get(3, buf), "A string");
    vlab_set *vs = vlab_find("xl");
    ASSERT_NE(vs, nullptr);
    EXPECT_EQ(vs->n, 2);
    int len = 0;
    const char *ch = char_get("y", "source", &len);
    ASSERT_NE(ch, nullptr);
    EXPECT_STREQ(ch, "made up");
    EXPECT_NE(char_get("_dta", "note1", &len), nullptr);
    EXPECT_STREQ(mac_value("S_FNDATE"), "19 Dec 2026 03:07");
    EXPECT_EQ(data_changed_count(), 0);
}

// Every tagged release in both byte orders loads the same dataset.
TEST_F(DtaRead, TaggedReleasesInBothByteOrders)
{
    for (int rel : {116, 117, 118, 119}) {
        for (bool msf : {false, true}) {
            tagged_file f = small_file(rel, msf);
            std::string p = put("f.dta", f.build());
            std::string out;
            ASSERT_EQ(run("use \"" + p + "\", clear", &out), 0) << rel << msf << out;
            EXPECT_EQ(out, "(Small data)\n") << rel;
            // A failure inside expect_small is reported with a line of that function, so the trace
            // has to say which release and byte order it was.
            SCOPED_TRACE(std::to_string(rel) + (msf ? " MSF" : " LSF"));
            expect_small(*this, out);
            EXPECT_EQ(std::string(mac_value("S_FN")), p);
        }
    }
}

// Tries the forms of use that are accepted, then the refusals. One file serves throughout, so the
// expected counts follow from x being 1, 2 and 102.
TEST_F(DtaRead, UsingFormsIfInAndOptions)
{
    tagged_file f = small_file(118, false);
    std::string p = put("f.dta", f.build());
    std::string out;
    ASSERT_EQ(run("use using \"" + p + "\"", &out), 0) << out;
    EXPECT_EQ(dsa_nobs(cur()), 3u);
    ASSERT_EQ(run("use \"" + p + "\" in 2/3, clear", &out), 0) << out;
    ASSERT_EQ(dsa_nobs(cur()), 2u);
    // Observation 2 of the file becomes observation 1 in memory, so x is 2 there.
    EXPECT_EQ(dsa_get_byte(cur(), 1, 1), 2);
    // 1 and 2 pass the condition and 102 does not, so two observations remain and the second has x
    // = 2.
    ASSERT_EQ(run("use if x < 3 using \"" + p + "\", clear", &out), 0) << out;
    ASSERT_EQ(dsa_nobs(cur()), 2u);
    EXPECT_EQ(dsa_get_byte(cur(), 1, 2), 2);
    // in and if apply together: the observations 2 and 3 have x = 2 and x = 102, and both pass.
    // replace works here in place of clear.
    ASSERT_EQ(run("use \"" + p + "\" in 2/3 if x > 1, replace", &out), 0) << out;
    EXPECT_EQ(dsa_nobs(cur()), 2u);
    // nolabel: no value-label set, but the variable keeps the name.
    ASSERT_EQ(run("use \"" + p + "\", clear nol", &out), 0) << out;
    EXPECT_EQ(vlab_find("xl"), nullptr);
    EXPECT_EQ(lbl(1), "xl");

    // clear cannot be shortened to cl, and although clear and replace are each accepted alone, the
    // second of the two is refused when both are given.
    struct { const char *opts; const char *msg; } bad[] = {
        {", cl", "option cl not allowed\n"},
        {", clear replace", "option replace not allowed\n"},
    };
    for (auto &b : bad) {
        EXPECT_EQ(run("use \"" + p + "\"" + b.opts, &out), 198) << b.opts;
        EXPECT_EQ(out, b.msg);
    }
    const std::string loaded = shape();
    // The file has 3 observations, so 20 is out of range. The label line shows that the header had
    // been read by then, yet the earlier dataset must still be there.
    EXPECT_EQ(run("use \"" + p + "\" in 1/20, clear", &out), 198);
    EXPECT_EQ(out, "(Small data)\nobservation numbers out of range\n");
    EXPECT_EQ(shape(), loaded);

    // Changed data are not thrown away without clear.
    dataset_clear(1);
    keep_data();
    // Marks the data as changed, which is what makes the next two commands stop with 4.
    data_changed_count() = 1;
    EXPECT_EQ(run("use \"" + p + "\"", &out), 4);
    EXPECT_EQ(out, "no; data in memory would be lost\n");
    EXPECT_TRUE(data_kept());
    EXPECT_EQ(run("use x using \"" + p + "\"", &out), 4);
    EXPECT_TRUE(data_kept());
    // clear gives leave to drop the changed data, but a file that does not exist ends the command
    // before they are touched.
    EXPECT_EQ(run("use \"" + path("none") + "\", clear", &out), 601);
    EXPECT_TRUE(data_kept());
}

// Loads some of the variables of a three-variable file. They come in the file's order, whatever
// order the command names them in, and the sort list, value labels and characteristics are cut
// down to match.
TEST_F(DtaRead, SubsetInFileOrderWithSortCut)
{
    tagged_file f;
    f.vars = {{65530, "a", "%8.0g", "la", ""}, {65530, "b", "%8.0g", "lb", "bee"}, {65530, "c", "%8.0g", "", ""}};
    f.sort = {1, 2, 3};
    f.chars = {{"a", "k", "on a"}, {"c", "k", "on c"}, {"_dta", "k", "on data"}};
    // Row i is (i, 10i, -i), so row 3 holds 3, 30 and -3.
    for (int i = 1; i <= 5; ++i)
        f.records.push_back(cell<int8_t>((int8_t)i) + cell<int8_t>((int8_t)(10 * i)) + cell<int8_t>((int8_t)-i));
    f.vlabs = {{"la", vlab_table({{1, "A"}})}, {"lb", vlab_table({{10, "B"}})}};
    std::string p = put("s.dta", f.build());
    std::string out;
    // b is named first, but a stands first in the file and becomes variable 1.
    ASSERT_EQ(run("use b a using \"" + p + "\"", &out), 0) << out;
    ASSERT_EQ(cur()->K, 2u);
    EXPECT_EQ(name(1), "a");
    EXPECT_EQ(name(2), "b");
    EXPECT_EQ(dsa_get_byte(cur(), 2, 3), 30);
    // The file is sorted by a, b and c. With c not loaded, the first two keys remain and a zero
    // ends the list.
    EXPECT_EQ(cur()->srt[0], 1);
    EXPECT_EQ(cur()->srt[1], 2);
    EXPECT_EQ(cur()->srt[2], 0);
    EXPECT_NE(vlab_find("la"), nullptr);
    EXPECT_NE(vlab_find("lb"), nullptr);
    char buf[VARLAB_BUF_SIZE];
    EXPECT_STREQ(var_label_get(2, buf), "bee");
    int len;
    EXPECT_NE(char_get("a", "k", &len), nullptr);
    EXPECT_EQ(char_get("c", "k", &len), nullptr);
    EXPECT_NE(char_get("_dta", "k", &len), nullptr);

    // Rows 2 to 4 have c = -2, -3 and -4, and c < -2 leaves rows 3 and 4. They become observations
    // 1 and 2.
    ASSERT_EQ(run("use a c using \"" + p + "\" in 2/4 if c < -2, clear", &out), 0) << out;
    ASSERT_EQ(dsa_nobs(cur()), 2u);
    EXPECT_EQ(dsa_get_byte(cur(), 1, 1), 3);
    EXPECT_EQ(dsa_get_byte(cur(), 2, 2), -4);
    // The list stops at the first key that was not loaded. That is b, so a alone remains, although
    // c was a key too and is in memory.
    EXPECT_EQ(cur()->srt[0], 1);
    EXPECT_EQ(cur()->srt[1], 0);
    EXPECT_NE(vlab_find("la"), nullptr);
    // The set lb belongs to b, which was not loaded, so it stays out as well.
    EXPECT_EQ(vlab_find("lb"), nullptr);

    // A variable named twice is loaded once: b, c, a and a make three.
    ASSERT_EQ(run("use b c a a using \"" + p + "\", clear", &out), 0);
    EXPECT_EQ(cur()->K, 3u);
    // Without a, the first key, nothing of the sort order is left, even though b and c are both
    // loaded.
    ASSERT_EQ(run("use b c using \"" + p + "\", clear", &out), 0);
    EXPECT_EQ(cur()->srt[0], 0);
    const std::string loaded = shape();
    // The condition names b, which is not among the variables to load, so the command fails and
    // the dataset from the previous use stays.
    EXPECT_NE(run("use a using \"" + p + "\" if b > 1, clear", &out), 0);
    EXPECT_EQ(shape(), loaded);
    EXPECT_EQ(run("use z using \"" + p + "\", clear", &out), 111);
    EXPECT_EQ(shape(), loaded);
}

// A header whose K names more variables than the file holds sections for
// is refused before K sizes anything: here a million str2045 variables
// whose types section is in the file and nothing after it, which would make a
// record buffer of 2 GB. Each form of use fails at once with the data in
// memory kept and little memory taken.
TEST_F(DtaRead, KWithoutItsSectionsSizesNothing)
{
    tagged_file f;
    f.rel = 119;
    f.vars = {{2045, "a", "%9s", "", ""}};
    bytes b = f.build();
    // Position just after the opening tag. The file is cut there, and a million type codes are
    // appended in place of the one that build wrote.
    const size_t types = b.find("<variable_types>") + std::strlen("<variable_types>");
    b.resize(types);
    // At 2045 bytes each, a million variables would make one record 2,045,000,000 bytes long.
    const uint32_t K = 1000000;
    // K has 4 bytes in release 119, so the new value covers the old one exactly and the rest of
    // the header stays in place.
    b.replace(b.find("<K>") + 3, 4, cell<uint32_t>(K));
    for (uint32_t i = 0; i < K; ++i) b += cell<uint16_t>(2045);
    b += "</variable_types>";
    const std::string p = put("k.dta", b);
    // ru_maxrss is the peak of the whole process and does not fall again, so the difference
    // between the two readings is the growth caused by the commands in between.
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    for (const std::string line : {"use a using \"" + p + "\", clear", "use _all using \"" + p + "\" in 1, clear",
                                   "use \"" + p + "\", clear", "_describe using \"" + p + "\""}) {
        SCOPED_TRACE(line);
        // keep_data adds a variable to what is there; without the clear, the second round would
        // not start with the one variable that data_kept looks for.
        dataset_clear(1);
        keep_data();
        std::string out;
        const int rc = run(line, &out);
        // The forms of use may notice the fault at different points, so either code counts as a
        // refusal.
        EXPECT_TRUE(rc == 612 || rc == 900) << rc << out;
        EXPECT_TRUE(data_kept());
    }
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    // ru_maxrss counts KiB: the peak rose by far less than the 2 GB the
    // claim asks for.
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 256L * 1024);
}

// strL values: owned, shared with an earlier cell, empty; whole, partial
// and subset loads; both byte orders.
TEST_F(DtaRead, StrlValuesSharedAndPartial)
{
    for (int rel : {117, 118, 119}) {
        for (bool msf : {false, true}) {
            SCOPED_TRACE(std::to_string(rel) + (msf ? " MSF" : " LSF"));
            tagged_file f;
            f.rel = rel;
            f.msf = msf;
            f.vars = {{65529, "n", "%8.0g", "", ""}, {32768, "L", "%9s", "", ""}, {32768, "M", "%9s", "", ""}};
            // obs 1: L owns "alpha", M empty; obs 2: L shares (2,1), M owns
            // binary; obs 3: L owns "", M shares (3,2); obs 4: L shares (2,1).
            f.records = {cell<int16_t>(1) + key(rel, 2, 1) + key(rel, 0, 0),
                         cell<int16_t>(2) + key(rel, 2, 1) + key(rel, 3, 2),
                         cell<int16_t>(3) + key(rel, 2, 3) + key(rel, 3, 2),
                         cell<int16_t>(4) + key(rel, 2, 1) + key(rel, 0, 0)};
            // The length of a type 130 text includes its final zero, so "alpha" is given as 6
            // bytes. Type 129 is binary and has no zero added, and the zero inside "b\0n" belongs
            // to the value.
            f.gsos = {{2, 1, 130, bytes("alpha\0", 6)}, {3, 2, 129, bytes("b\0n", 3)}, {2, 3, 130, bytes("\0", 1)}};
            std::string p = put("l.dta", f.build());
            std::string out;
            ASSERT_EQ(run("use \"" + p + "\", clear", &out), 0) << out;
            ASSERT_EQ(cur()->typ[1], ST_STRL);
            // There are two strL variables, L and M, although the file holds three strL records.
            EXPECT_EQ(cur()->n_strl, 2);
            EXPECT_EQ(strl(2, 1), "alpha");
            EXPECT_EQ(strl(2, 2), "alpha");
            EXPECT_EQ(strl(2, 4), "alpha");
            // Both cells must point at one record; two equal copies of the text would fail here.
            EXPECT_EQ(dsa_get_strl_cell(cur(), 2, 1)->rec, dsa_get_strl_cell(cur(), 2, 4)->rec);
            EXPECT_EQ(strl(3, 2), bytes("b\0n", 3));
            EXPECT_EQ(strl(3, 3), bytes("b\0n", 3));
            EXPECT_EQ(strl(2, 3), "");
            EXPECT_EQ(strl(3, 1), "");

            // Observation 3 takes M from (3, 2) and observation 4 takes L from (2, 1), both
            // outside the range. The texts must be found although the cells that own them are not
            // loaded. In memory the two are observations 1 and 2.
            ASSERT_EQ(run("use \"" + p + "\" in 3/4, clear", &out), 0) << out;
            ASSERT_EQ(dsa_nobs(cur()), 2u);
            EXPECT_EQ(strl(3, 1), bytes("b\0n", 3));
            EXPECT_EQ(strl(2, 2), "alpha");
            // Leaves out observation 2, the owner of M's binary value. Observation 3, now number
            // 2, must still have it, and observation 4 is now number 3.
            ASSERT_EQ(run("use \"" + p + "\" if n != 2, clear", &out), 0) << out;
            ASSERT_EQ(dsa_nobs(cur()), 3u);
            EXPECT_EQ(strl(3, 2), bytes("b\0n", 3));
            EXPECT_EQ(strl(2, 3), "alpha");
            // n comes first in the file, so M becomes variable 2, while the keys in the file still
            // know it as variable 3.
            ASSERT_EQ(run("use M n using \"" + p + "\" in 3, clear", &out), 0) << out;
            ASSERT_EQ(cur()->K, 2u);
            EXPECT_EQ(strl(2, 1), bytes("b\0n", 3));
            // With no strL variable among those loaded, all four observations must still come in.
            ASSERT_EQ(run("use n using \"" + p + "\", clear", &out), 0) << out;
            EXPECT_EQ(dsa_nobs(cur()), 4u);
        }
    }
}

// Builds files whose strL keys or records break the rules and expects code 688 with the reason in
// the message. A cell may name itself, a strL cell before it, or (0, 0) for an empty value.
TEST_F(DtaRead, StrlKeysThatCannotHold)
{
    // Observation 2 names in turn (2, 3), a cell that comes later; (1, 1), a cell of the int
    // variable n; and (0, 1), where one of the two numbers is 0 and the other is not.
    struct {
        bytes k2;   // key of obs 2, variable L
        const char *ending;
    } cases[] = {
        {key(118, 2, 3), "that had not yet been defined."},
        {key(118, 1, 1), "a non-strl variable."},
        {key(118, 0, 1), "observation or variable 0."},
    };
    for (auto &c : cases) {
        tagged_file f;
        f.vars = {{65529, "n", "%8.0g", "", ""}, {32768, "L", "%9s", "", ""}};
        f.records = {cell<int16_t>(1) + key(118, 2, 1), cell<int16_t>(2) + c.k2, cell<int16_t>(3) + key(118, 0, 0)};
        f.gsos = {{2, 1, 130, bytes("a\0", 2)}};
        std::string p = put("k.dta", f.build());
        std::string out;
        EXPECT_EQ(run("use \"" + p + "\", clear", &out), 688);
        EXPECT_NE(flat(out).find("The strL component of the file is corrupt."), std::string::npos) << out;
        EXPECT_NE(flat(out).find(c.ending), std::string::npos) << out;
        EXPECT_TRUE(data_empty());
    }
    // Release 117 keys are signed: a negative observation number names no
    // cell, in a whole load and in a partial one.
    for (const char *range : {"", " in 2/3"}) {
        tagged_file f;
        f.rel = 117;
        f.vars = {{65529, "n", "%8.0g", "", ""}, {32768, "L", "%9s", "", ""}};
        // In the 4 bytes that release 117 gives the observation, 0xFFFFFFFF reads as -1.
        // Observation 2 lies in both ranges, so either load meets the key.
        f.records = {cell<int16_t>(1) + key(117, 2, 1), cell<int16_t>(2) + key(117, 2, 0xFFFFFFFFu),
                     cell<int16_t>(3) + key(117, 0, 0)};
        f.gsos = {{2, 1, 130, bytes("a\0", 2)}};
        std::string out;
        EXPECT_EQ(run("use \"" + put("neg.dta", f.build()) + "\"" + range + ", clear", &out), 688) << range;
        EXPECT_NE(flat(out).find("The strL component of the file is corrupt."), std::string::npos) << out;
        EXPECT_TRUE(data_empty());
    }
    // A record of an unknown type.
    tagged_file f;
    f.vars = {{32768, "L", "%9s", "", ""}};
    f.records = {key(118, 1, 1)};
    // The valid files here use the types 129 and 130, so 131 stands for an unknown one.
    f.gsos = {{1, 1, 131, bytes("a", 1)}};
    std::string out;
    EXPECT_EQ(run("use \"" + put("t.dta", f.build()) + "\", clear", &out), 688);
    EXPECT_NE(flat(out).find("type of the strL is invalid."), std::string::npos) << out;
    // A forward reference in a partial load.
    f.vars = {{65529, "n", "%8.0g", "", ""}, {32768, "L", "%9s", "", ""}};
    // Observation 2 points ahead to (2, 3). Observation 3 owns that cell and has its record, so
    // the direction of the reference is the one thing at fault. A partial load reports it in other
    // words than a whole load does.
    f.records = {cell<int16_t>(1) + key(118, 0, 0), cell<int16_t>(2) + key(118, 2, 3),
                 cell<int16_t>(3) + key(118, 2, 3)};
    f.gsos = {{2, 3, 130, bytes("a\0", 2)}};
    EXPECT_EQ(run("use \"" + put("fw.dta", f.build()) + "\" in 2/3, clear", &out), 688);
    EXPECT_NE(flat(out).find("is a forward reference."), std::string::npos) << out;
    EXPECT_TRUE(data_empty());
}

// Damaged files: the message, the code, and the data in memory untouched,
// whether the header is refused or a later part of the file.
TEST_F(DtaRead, DamagedFiles)
{
    tagged_file good = small_file(118, false);
    const bytes b = good.build();
    // Overwrites bytes without changing the file's length, so the map stays right and the patched
    // place is the one thing wrong.
    auto with = [&](size_t at, const bytes &piece) {
        bytes c = b;
        c.replace(at, piece.size(), piece);
        return c;
    };
    const size_t rel_at = std::strlen("<korva_dta><header><release>");
    // rc and first_line must match exactly, while text is looked for in the unwrapped output,
    // where an empty one is found at once. The added offsets skip the opening tag, such as 16 for
    // <variable_types>. The sort entry 9 exceeds the 3 variables, and the length 258 is one less
    // than two name fields and a zero byte need, 2 * 129 + 1 = 259.
    struct {
        const char *what;
        bytes file;
        int rc;
        const char *first_line;
        const char *text;
    } cases[] = {
        {"too modern", with(rel_at, "120"), 610, ".dta too modern", "is from a more recent version of Korva."},
        {"release text", with(rel_at, "1x8"), 688, ".dta file is corrupt", "has an invalid header."},
        {"release 115 tagged", with(rel_at, "115"), 688, ".dta file is corrupt", "has an invalid header."},
        {"release 256", with(rel_at, "256"), 688, ".dta file is corrupt", "has an invalid header."},
        {"byte order", with(b.find("LSF"), "XSF"), 688, ".dta file is corrupt", "has an invalid header."},
        {"timestamp 18", with(b.find("<timestamp>") + 11, bytes(1, 18)), 612, ".dta file corrupt",
         "Expected to read character string of up to 17 bytes were 18 found."},
        {"truncated", b.substr(0, good.data_at + 5), 612, ".dta file corrupt",
         "The file unexpectedly ended before it should have."},
        {"type code 0", with(b.find("<variable_types>") + 16, bytes(2, '\0')), 610, "file not Korva format",
         "File uses code 0."},
        {"type code 2046", with(b.find("<variable_types>") + 16, cell<uint16_t>(2046)), 610,
         "file not Korva format", "File uses invalid codes other than code 0."},
        {"marker", with(b.find("</formats>"), "</formatz>"), 688, ".dta file corrupt", "was not found in the file"},
        {"sort entry", with(b.find("<sortlist>") + 10, cell<uint16_t>(9)), 688, ".dta file corrupt",
         "sort order"},
        {"variable name", with(b.find("<varnames>") + 10, "1x"), 688, ".dta file corrupt", "not a valid name"},
        {"chars too short", with(b.find("<ch>") + 4, cell<uint32_t>(258)), 688, "characteristics too short", ""},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        dataset_clear(1);
        keep_data();
        std::string out;
        EXPECT_EQ(run("use \"" + put("d.dta", c.file) + "\", clear", &out), c.rc);
        // The label line comes first once the header was read.
        std::string body = out.rfind("(Small data)\n", 0) == 0 ? out.substr(13) : out;
        EXPECT_EQ(body.substr(0, body.find('\n')), c.first_line) << out;
        EXPECT_NE(flat(out).find(c.text), std::string::npos) << out;
        EXPECT_TRUE(data_kept());
    }
}

// A name that no command line could carry (a blank, a tab, another
// control byte inside it) is refused like any other invalid name, for
// variables and value-label sets alike; the data in memory stay.
TEST_F(DtaRead, NamesWithBlanksAndControlBytesAreRefused)
{
    // shown is the name as the message prints it. A control byte appears as a question mark, so
    // the tab and the line end both give "x?y".
    struct {
        const char *what;
        std::string var, vl;
        const char *shown;
    } cases[] = {
        {"blank", "x y", "xl", "variable name \"x y\""},
        {"blank and a range", "x in 1", "xl", "variable name \"x in 1\""},
        {"tab", "x\ty", "xl", "variable name \"x?y\""},
        {"line end", "x\ny", "xl", "variable name \"x?y\""},
        {"trailing blank", "x ", "xl", "variable name \"x \""},
        {"value-label name with a blank", "x", "x l", "value-label name \"x l\""},
    };
    for (int rel : {117, 118}) {
        for (auto &c : cases) {
            SCOPED_TRACE(std::to_string(rel) + " " + c.what);
            tagged_file f = small_file(rel, false);
            // The sort list refers to variables by number, so a changed name does not make it
            // wrong as well.
            f.vars[0].name = c.var;
            f.vars[0].vl = c.vl;
            // The set in the file takes the same name as the variable's reference to it, so the
            // name itself is the fault and not a set that cannot be found.
            if (c.vl != "xl") f.vlabs = {{c.vl, vlab_table({{1, "one"}})}};
            dataset_clear(1);
            keep_data();
            std::string out;
            EXPECT_EQ(run("use \"" + put("b.dta", f.build()) + "\", clear", &out), 688);
            EXPECT_NE(flat(out).find(".dta file corrupt"), std::string::npos) << out;
            EXPECT_NE(flat(out).find(std::string("The file records the ") + c.shown + ", which is not a valid name."),
                      std::string::npos)
                << out;
            EXPECT_TRUE(data_kept());
        }
    }
}

TEST_F(DtaRead, MapPositionsAreChecked)
{
    tagged_file f = small_file(117, false);
    bytes b = f.build();
    // Entry 3 one byte after <varnames>.
    bytes m = cell<uint64_t>(f.map[3] + 1);
    // The offsets begin 5 bytes after the start of the map section, the length of its opening tag,
    // and entry 3 lies 3 * 8 bytes further on. The file is LSF, so the bytes from cell fit as they
    // are.
    b.replace(f.map[1] + 5 + 3 * 8, 8, m);
    std::string out;
    // The varnames tag itself is intact in the file; the reader must compare its place with the
    // map to notice the fault.
    EXPECT_EQ(run("use \"" + put("m.dta", b) + "\", clear", &out), 612);
    EXPECT_NE(flat(out).find("The file does not record <varnames> where expected."), std::string::npos) << out;
}

TEST_F(DtaRead, ValueLabelTablesAreChecked)
{
    // A table is n, the text length, n offsets, n values and the text. Five entries and 2 bytes of
    // text would need 8 + 40 + 2 = 50 bytes, but the first table has 18. In the second, the offset
    // 7 lies outside a text of 2 bytes, and the text "ab" in the fourth has no final zero.
    struct {
        const char *what;
        bytes table;
    } cases[] = {
        {"n too large", cell<int32_t>(5) + cell<int32_t>(2) + cell<int32_t>(0) + cell<int32_t>(1) + bytes("a\0", 2)},
        {"offset outside", cell<int32_t>(1) + cell<int32_t>(2) + cell<int32_t>(7) + cell<int32_t>(1) + bytes("a\0", 2)},
        {"negative n", cell<int32_t>(-1) + cell<int32_t>(2) + bytes(8, '\0') + bytes("a\0", 2)},
        {"text unterminated", cell<int32_t>(1) + cell<int32_t>(2) + cell<int32_t>(0) + cell<int32_t>(1) + bytes("ab", 2)},
        {"values not ascending", vlab_table({{2, "b"}, {1, "a"}})},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        tagged_file f = small_file(118, false);
        f.vlabs = {{"xl", c.table}};
        std::string out;
        EXPECT_EQ(run("use \"" + put("v.dta", f.build()) + "\", clear", &out), 688);
        EXPECT_NE(flat(out).find("is inconsistent."), std::string::npos) << out;
        // The set must not be defined in part, and the observations, which stand before it in the
        // file, must not stay behind either.
        EXPECT_EQ(vlab_find("xl"), nullptr);
        EXPECT_TRUE(data_empty());
    }
    // An existing set of the same name wins, with a note.
    tagged_file f = small_file(118, false);
    std::string p = put("v.dta", f.build());
    ASSERT_EQ(run("use \"" + p + "\", clear"), 0);
    std::string out;
    data_changed_count() = 0;
    // The note is printed when the set already exists as the file is read.
    ASSERT_EQ(run("use x using \"" + p + "\", clear", &out), 0);
    EXPECT_NE(vlab_find("xl"), nullptr);
}

// ---- the old untagged releases ----------------------------------------------------

struct old_file {
    // The first member, so that old_file f{113} sets the release. build writes it as the first
    // byte of the file.
    int rel;
    bool msf = false;
    std::vector<var_def> vars;     // code is the one-byte code
    std::vector<bytes> records;    // LSF cells
    std::string label = "old";
    // build appends these bytes as they are, whatever msf says, so an MSF test has to turn the
    // numbers round itself.
    bytes vlabs;                   // raw bytes after the data
    std::vector<char_def> chars;
    // Third byte of the header. With release 110, the value 2 makes the reader speak of the xp
    // format, as OldHeadersRefused shows.
    uint8_t filetype = 1;
    bytes out;
    void num(uint64_t x, int n)
    {
        bytes b;
        for (int i = 0; i < n; ++i) b.push_back((char)((x >> (8 * i)) & 0xFF));
        if (msf) b = bytes(b.rbegin(), b.rend());
        out += b;
    }
    void field(const std::string &s, size_t w)
    {
        bytes f(w, '\0');
        std::memcpy(f.data(), s.data(), std::min(s.size(), w));
        out += f;
    }
    // Up to release 110, and again in 112, types are letters and a string of n bytes has the code
    // 127 + n, so 130 is a str3. In the other releases the numbers 251 to 255 are the numeric
    // types and a string's code is its width.
    int width(uint8_t c) const
    {
        bool letters = rel <= 110 || rel == 112;
        if (letters) {
            switch (c) {
            case 'b': return 1;
            case 'i': return 2;
            case 'l': return 4;
            case 'f': return 4;
            case 'd': return 8;
            default: return c - 127;
            }
        }
        switch (c) {
        case 251: return 1;
        case 252: return 2;
        case 253: return 4;
        case 254: return 4;
        case 255: return 8;
        default: return c;
        }
    }
    // Writes an untagged file. Nothing marks where a section begins, so each width has to fit the
    // release; a wrong one would shift whatever follows it.
    bytes build()
    {
        out.clear();
        const int K = (int)vars.size();
        out.push_back((char)rel);
        // The header of release 102 is shorter: a zero stands in place of the byte order, N has 2
        // bytes, and there is no timestamp.
        if (rel == 102) {
            out.push_back(0);
            out.push_back((char)filetype);
            out.push_back(0);
            num((uint64_t)K, 2);
            num(records.size(), 2);
            field(label, 32);
        } else {
            // The byte-order mark, 1 for MSF and 2 for LSF. It comes before the first number of
            // more than one byte.
            out.push_back(msf ? 1 : 2);
            out.push_back((char)filetype);
            out.push_back(0);
            num((uint64_t)K, 2);
            num(records.size(), 4);
            field(label, rel >= 107 ? 81 : 32);
            if (rel >= 105) field("19 Dec 2026 03:07", 18);
        }
        for (auto &v : vars) out.push_back((char)v.code);
        const size_t nw = rel >= 110 ? 33 : 9;
        for (auto &v : vars) field(v.name, nw);
        // K + 1 zeros, an empty sort list.
        for (int i = 0; i <= K; ++i) num(0, 2);
        const size_t fw = rel >= 114 ? 49 : rel >= 105 ? 12 : 7;
        for (auto &v : vars) field(v.fmt, fw);
        for (auto &v : vars) field(v.vl, nw);
        for (auto &v : vars) field(v.label, rel >= 107 ? 81 : 32);
        if (rel >= 105) {
            for (auto &c : chars) {
                out.push_back(1);
                // Counts both name fields, the text and its zero. The length itself takes 4 bytes
                // from release 110 on and 2 before.
                num(2 * nw + c.text.size() + 1, rel >= 110 ? 4 : 2);
                field(c.owner, nw);
                field(c.name, nw);
                out += c.text;
                out.push_back('\0');
            }
            // A zero type byte with a zero length ends the list, so the pair is written even when
            // there are no characteristics.
            out.push_back(0);
            num(0, rel >= 110 ? 4 : 2);
        }
        for (auto &r : records) {
            bytes rr = r;
            if (msf) {
                size_t at = 0;
                for (auto &v : vars) {
                    int w = width((uint8_t)v.code);
                    // Strings begin at 128 among the letter codes and reach up to 244 among the
                    // numeric ones. Their bytes are not reversed, but at still moves past them.
                    bool str = (rel <= 110 || rel == 112) ? v.code >= 128 : v.code <= 244;
                    if (!str) std::reverse(rr.begin() + (long)at, rr.begin() + (long)at + w);
                    at += (size_t)w;
                }
            }
            out += rr;
        }
        out += vlabs;
        return out;
    }
};

TEST_F(DtaRead, OldReleasesLoad)
{
    // Numeric one-byte codes with current missing values (113 to 115), and
    // the letter codes (112); both byte orders.
    for (int rel : {112, 113, 114, 115}) {
        for (bool msf : {false, true}) {
            SCOPED_TRACE(std::to_string(rel) + (msf ? " MSF" : " LSF"));
            bool letters = rel == 112;
            old_file f{rel};
            f.msf = msf;
            f.vars = {{(uint16_t)(letters ? 'b' : 251), "x", "%8.0g", "xl", "The x"},
                      {(uint16_t)(letters ? 'l' : 253), "y", "%9.0g", "", ""},
                      {(uint16_t)(letters ? 'd' : 255), "z", "%9.0g", "", ""},
                      {(uint16_t)(letters ? 127 + 3 : 3), "s", "%9s", "", ""}};
            // 101 and MV_LONG + 1 are codes that must arrive unchanged from these releases,
            // whereas the older ones in the next test have their values converted.
            f.records = {cell<int8_t>(1) + cell<int32_t>(70000) + cell<double>(0.5) + str_cell("abc", 3),
                         cell<int8_t>(101) + cell<int32_t>(MV_LONG + 1) + cell<double>(-2) + str_cell("d", 3)};
            f.chars = {{"x", "c1", "char text"}};
            // A set is the length of its table, a 36-byte name field and the table; the length
            // leaves out the name.
            f.vlabs = cell<int32_t>((int32_t)vlab_table({{1, "one"}}).size()) + str_cell("xl", 36) +
                      vlab_table({{1, "one"}});
            if (msf) {
                bytes t = vlab_table({{1, "one"}});
                // One entry makes 2 + 2 * 1 = 4 numbers to turn round before the text. The length
                // in front of the name is turned separately below.
                for (int i = 0; i < 4; ++i) std::reverse(t.begin() + 4 * i, t.begin() + 4 * i + 4);
                bytes L = cell<int32_t>((int32_t)t.size());
                std::reverse(L.begin(), L.end());
                f.vlabs = L + str_cell("xl", 36) + t;
            }
            std::string out;
            ASSERT_EQ(run("use \"" + put("o.dta", f.build()) + "\", clear", &out), 0) << out;
            EXPECT_EQ(out, "(old)\n");
            ASSERT_EQ(cur()->K, 4u);
            EXPECT_EQ(cur()->typ[0], ST_BYTE);
            EXPECT_EQ(cur()->typ[1], ST_LONG);
            EXPECT_EQ(cur()->typ[3], 3);
            EXPECT_EQ(dsa_get_byte(cur(), 1, 2), 101);
            EXPECT_EQ(dsa_get_long(cur(), 2, 1), 70000);
            EXPECT_EQ(dsa_get_long(cur(), 2, 2), MV_LONG + 1);
            EXPECT_EQ(dsa_get_double(cur(), 3, 2), -2);
            EXPECT_EQ(str(4, 1), "abc");
            EXPECT_NE(vlab_find("xl"), nullptr);
            int len;
            EXPECT_NE(char_get("x", "c1", &len), nullptr);
        }
    }
}

TEST_F(DtaRead, OldSingleMissingTypesAreConverted)
{
    // Release 110 (letters) and 111 (numbers): one missing value per type.
    for (int rel : {108, 110, 111}) {
        SCOPED_TRACE(rel);
        bool letters = rel != 111;
        old_file f{rel};
        // Byte and long each appear twice, so that one variable can keep its type while the other
        // has to be widened.
        f.vars = {{(uint16_t)(letters ? 'b' : 251), "b1", "%8.0g", "", ""},
                  {(uint16_t)(letters ? 'b' : 251), "b2", "%8.0g", "", ""},
                  {(uint16_t)(letters ? 'l' : 253), "l1", "%9.0g", "", ""},
                  {(uint16_t)(letters ? 'l' : 253), "l2", "%9.0g", "", ""},
                  {(uint16_t)(letters ? 'f' : 254), "f1", "%9.0g", "", ""}};
        f.records = {cell<int8_t>(127) + cell<int8_t>(105) + cell<int32_t>(2147483647) + cell<int32_t>(2147483621) +
                         cell<float>(0x1p127f),
                     cell<int8_t>(5) + cell<int8_t>(1) + cell<int32_t>(2147483620) + cell<int32_t>(1) +
                         cell<float>(1.5f)};
        std::string out;
        ASSERT_EQ(run("use \"" + put("m.dta", f.build()) + "\", clear", &out), 0) << out;
        dsa_store *c = cur();
        EXPECT_EQ(c->typ[0], ST_BYTE);
        EXPECT_EQ(dsa_get_byte(c, 1, 1), MV_BYTE);   // 127 was the one missing value
        EXPECT_EQ(c->typ[1], ST_INT);                  // 105 is a number: widened
        EXPECT_EQ(dsa_get_int(c, 2, 1), 105);
        // 2147483620 still fits a long, so l1 keeps its type. 2147483621 in l2 is a number in
        // these releases but no longer a long value, so the whole variable becomes a double.
        EXPECT_EQ(c->typ[2], ST_LONG);
        EXPECT_EQ(dsa_get_long(c, 3, 1), MV_LONG);
        EXPECT_EQ(dsa_get_long(c, 3, 2), 2147483620);
        EXPECT_EQ(c->typ[3], ST_DOUBLE);
        EXPECT_EQ(dsa_get_double(c, 4, 1), 2147483621.0);
        EXPECT_EQ(c->typ[4], ST_FLOAT);
        EXPECT_TRUE(float_is_missing(dsa_get_float(c, 5, 1)));
        EXPECT_EQ(dsa_get_float(c, 5, 2), 1.5f);
    }
}

TEST_F(DtaRead, OldestReleasesAndTheirLabels)
{
    // 102: no timestamp, no characteristics, 7-byte formats; 105 labels.
    old_file f{102};
    f.vars = {{'i', "v", "%8.0g", "", ""}};
    // 32767 is the missing value of an int in this release and must arrive as MV_INT.
    f.records = {cell<int16_t>(3), cell<int16_t>(32767)};
    std::string out;
    ASSERT_EQ(run("use \"" + put("a.dta", f.build()) + "\", clear", &out), 0) << out;
    EXPECT_EQ(dsa_nobs(cur()), 2u);
    EXPECT_EQ(cur()->typ[0], ST_INT);
    EXPECT_EQ(dsa_get_int(cur(), 1, 2), MV_INT);

    old_file g{105};
    // a.b has to be renamed, and a_b is already taken by the second variable, so the new name must
    // differ from it: a1b.
    g.vars = {{'b', "a.b", "%8.0g", "lab", ""}, {'b', "a_b", "%8.0g", "", ""}};
    g.records = {cell<int8_t>(1) + cell<int8_t>(2)};
    // {n, name[10]}, values, 8-byte texts; then a record cut short.
    g.vlabs = cell<int16_t>(2) + str_cell("lab", 10) + cell<int16_t>(1) + cell<int16_t>(2) + str_cell("one", 8) +
              str_cell("two", 8) + cell<int16_t>(3) + str_cell("cut", 10) + cell<int16_t>(1);
    ASSERT_EQ(run("use \"" + put("b.dta", g.build()) + "\", clear", &out), 0) << out;
    EXPECT_EQ(name(1), "a1b");
    EXPECT_NE(out.find("Warning:  renamed a.b to a1b\n"), std::string::npos) << out;
    vlab_set *vs = vlab_find("lab");
    ASSERT_NE(vs, nullptr);
    EXPECT_EQ(vs->n, 2);
    // The last set announces 3 values and ends after the first. It is dropped without failing the
    // load, and the set lab before it stays.
    EXPECT_EQ(vlab_find("cut"), nullptr);
}

TEST_F(DtaRead, OldHeadersRefused)
{
    old_file f{113};
    // 250 lies between the string codes, which reach up to 244 here, and the first numeric code,
    // 251.
    f.vars = {{250, "x", "%8.0g", "", ""}};
    f.records = {cell<int8_t>(1)};
    // The zero bytes after 109 and 121 make those files long enough that the release decides the
    // outcome. The last file has a valid release, 114, and nothing after it.
    struct {
        const char *what;
        bytes file;
        int rc;
        const char *text;
    } cases[] = {
        {"code 250", f.build(), 610, "File uses invalid codes other than code 0."},
        {"release 109", bytes(1, 109) + bytes(120, '\0'), 610, "not Korva format"},
        {"release 121", bytes(1, 121) + bytes(120, '\0'), 610, "from more recent version of Korva;"},
        {"short", bytes(1, 114), 610, "not Korva format"},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::string out;
        EXPECT_EQ(run("use \"" + put("h.dta", c.file) + "\", clear", &out), c.rc);
        EXPECT_NE(flat(out).find(c.text), std::string::npos) << out;
    }
    old_file x{110};
    x.filetype = 2;
    // Strings have the code 127 + n in this release, so 127 would be a string of 0 bytes. The file
    // type 2 is noticed before that.
    x.vars = {{127, "x", "%8.0g", "", ""}};
    std::string out;
    EXPECT_EQ(run("use \"" + put("x.dta", x.build()) + "\", clear", &out), 609);
    EXPECT_NE(flat(out).find("xp format"), std::string::npos) << out;
    // With the ordinary file type the same file gets as far as its type codes, and 127 is reported
    // as code 0.
    x.filetype = 1;
    EXPECT_EQ(run("use \"" + put("x.dta", x.build()) + "\", clear", &out), 610);
    EXPECT_NE(flat(out).find("File uses code 0."), std::string::npos) << out;
}

}  // namespace
