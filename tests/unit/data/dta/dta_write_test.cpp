// The dataset file writer and save: the bytes of small saved files checked
// against the file layout (tags, header fields, map offsets, cells, strL
// keys and records, value labels), the old releases, and the failures that
// must leave an existing file untouched.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <dirent.h>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/data/dta/dta_format.h"
#include "kernel/data/dta/dta_write.h"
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

bytes read_file(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    return bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

void write_file(const std::string &path, const bytes &b)
{
    std::ofstream f(path, std::ios::binary);
    f << b;
}

template <typename T>
T num_at(const bytes &b, size_t at)
{
    T x{};
    EXPECT_LE(at + sizeof x, b.size());
    if (at + sizeof x <= b.size()) std::memcpy(&x, b.data() + at, sizeof x);
    return x;
}

// Reads a file front to back, checking each piece where it must be.
struct cursor {
    const bytes &b;
    size_t at = 0;
    void tag(const char *t)
    {
        size_t n = std::strlen(t);
        ASSERT_LE(at + n, b.size()) << "at " << at << " expecting " << t;
        EXPECT_EQ(b.substr(at, n), t) << "at " << at;
        at += n;
    }
    template <typename T>
    T num()
    {
        T x = num_at<T>(b, at);
        at += sizeof x;
        return x;
    }
    std::string field(size_t w)
    {
        std::string f = b.substr(at, w);
        at += w;
        return std::string(f.c_str());
    }
    bytes raw(size_t n)
    {
        bytes r = b.substr(at, n);
        at += n;
        return r;
    }
};

class DtaWrite : public ::testing::Test {
protected:
    dsa_store *s = nullptr;
    std::string dir;
    void SetUp() override
    {
        s = test_dataset_start(0);
        ASSERT_NE(s, nullptr);
        dir = test_temp_dir("dta_write_test_");
        ASSERT_FALSE(dir.empty());
        interp.data_label[0] = 0;
        mac_store("S_FN", "");
        mac_store("S_FNDATE", "");
    }
    void TearDown() override
    {
        ASSERT_EQ(test_remove_dir(dir), 0);
        for (uint32_t v = 1; v <= s->K; ++v) var_label_set((int)v, "", nullptr);
        interp.data_label[0] = 0;
        dsa_destroy(s);
        mac_store("S_FN", "");
        mac_store("S_FNDATE", "");
    }
    int run(const std::string &line, std::string *out = nullptr) { return test_run_line(line, out); }
    std::string path(const char *name) const { return dir + "/" + name; }
    int add(storage_type t, const char *name, const char *fmt)
    {
        EXPECT_EQ(dsa_add_var(s, t, name, fmt), 0);
        dsa_mirror_load(s);
        return (int)s->K;
    }
    // x byte {1, .a}, s str3 {"ab", "xyz"}, sorted by x, labelled.
    void small_dataset()
    {
        ASSERT_EQ(dsa_add_obs(s, 2, 1), 0);
        int x = add(ST_BYTE, "x", "%8.0g");
        int str = add(3, "s", "%9s");
        dsa_put_byte(s, x, 1, 1);
        dsa_put_byte(s, x, 2, missing_byte(1));
        dsa_put_str(s, str, 1, "ab");
        dsa_put_str(s, str, 2, "xyz");
        s->srt[0] = 1;
        s->srt[1] = 0;
        std::snprintf(interp.data_label, sizeof interp.data_label, "Test");
        var_label_set(x, "The x", nullptr);
        dsa_mirror_load(s);
    }
    // The file's directory entries other than the target: temporaries left
    // behind by a save.
    std::vector<std::string> strays(const char *keep) const
    {
        std::vector<std::string> r;
        DIR *d = opendir(dir.c_str());
        while (dirent *e = d ? readdir(d) : nullptr) {
            std::string n = e->d_name;
            if (n != "." && n != ".." && n != keep) r.push_back(n);
        }
        if (d) closedir(d);
        return r;
    }
};

// A release-118 file, piece by piece, and the map pointing at every tag.
TEST_F(DtaWrite, Release118LayoutAndMap)
{
    small_dataset();
    std::string out;
    ASSERT_EQ(run("save \"" + path("a") + "\"", &out), 0) << out;
    EXPECT_NE(out.find("file " + path("a.dta") + " saved"), std::string::npos) << out;
    bytes b = read_file(path("a.dta"));
    cursor c{b};
    c.tag("<korva_dta><header><release>118</release><byteorder>LSF</byteorder><K>");
    EXPECT_EQ(c.num<uint16_t>(), 2);
    c.tag("</K><N>");
    EXPECT_EQ(c.num<uint64_t>(), 2u);
    c.tag("</N><label>");
    EXPECT_EQ(c.num<uint16_t>(), 4);
    c.tag("Test</label><timestamp>");
    uint8_t tl = c.num<uint8_t>();
    EXPECT_EQ(tl, 17);
    std::string ts = c.raw(tl);
    EXPECT_EQ(ts, std::string(mac_value("S_FNDATE")));
    c.tag("</timestamp></header>");
    size_t map_at = c.at;
    c.tag("<map>");
    int64_t map[14];
    for (int64_t &m : map) m = c.num<int64_t>();
    c.tag("</map>");
    EXPECT_EQ(map[0], 0);
    EXPECT_EQ(map[1], (int64_t)map_at);
    EXPECT_EQ(map[2], (int64_t)c.at);
    c.tag("<variable_types>");
    EXPECT_EQ(c.num<uint16_t>(), DTA_T_BYTE);
    EXPECT_EQ(c.num<uint16_t>(), 3);
    c.tag("</variable_types>");
    EXPECT_EQ(map[3], (int64_t)c.at);
    c.tag("<varnames>");
    EXPECT_EQ(c.field(129), "x");
    EXPECT_EQ(c.field(129), "s");
    c.tag("</varnames>");
    EXPECT_EQ(map[4], (int64_t)c.at);
    c.tag("<sortlist>");
    EXPECT_EQ(c.num<uint16_t>(), 1);
    EXPECT_EQ(c.num<uint16_t>(), 0);
    EXPECT_EQ(c.num<uint16_t>(), 0);
    c.tag("</sortlist>");
    EXPECT_EQ(map[5], (int64_t)c.at);
    c.tag("<formats>");
    EXPECT_EQ(c.field(57), "%8.0g");
    EXPECT_EQ(c.field(57), "%9s");
    c.tag("</formats>");
    EXPECT_EQ(map[6], (int64_t)c.at);
    c.tag("<value_label_names>");
    EXPECT_EQ(c.field(129), "");
    EXPECT_EQ(c.field(129), "");
    c.tag("</value_label_names>");
    EXPECT_EQ(map[7], (int64_t)c.at);
    c.tag("<variable_labels>");
    EXPECT_EQ(c.field(321), "The x");
    EXPECT_EQ(c.field(321), "");
    c.tag("</variable_labels>");
    EXPECT_EQ(map[8], (int64_t)c.at);
    c.tag("<characteristics></characteristics>");
    EXPECT_EQ(map[9], (int64_t)c.at);
    c.tag("<data>");
    EXPECT_EQ(c.raw(4), bytes("\x01" "ab\0", 4));
    EXPECT_EQ(c.raw(4), bytes("\x66" "xyz", 4));
    c.tag("</data>");
    EXPECT_EQ(map[10], (int64_t)c.at);
    c.tag("<strls></strls>");
    EXPECT_EQ(map[11], (int64_t)c.at);
    c.tag("<value_labels></value_labels>");
    EXPECT_EQ(map[12], (int64_t)c.at);
    c.tag("</korva_dta>");
    EXPECT_EQ(map[13], (int64_t)c.at);
    EXPECT_EQ(c.at, b.size());
    EXPECT_STREQ(mac_value("S_FN"), path("a.dta").c_str());
}

// strL keys in the data and one GSO record per first occurrence: a value
// shared by (2, 1) and (1, 2) is keyed (2, 1) wherever it occurs.
TEST_F(DtaWrite, StrlKeysAndRecords)
{
    ASSERT_EQ(dsa_add_obs(s, 2, 1), 0);
    int a = add(ST_STRL, "a", "%9s");
    int b = add(ST_STRL, "b", "%9s");
    ASSERT_EQ(dsa_put_strl_bytes(s, b, 1, GSO_TEXT, 6, "hello"), 0);
    ASSERT_EQ(strl_share(s, a, 2, b, 1), 0);
    ASSERT_EQ(dsa_put_strl_bytes(s, b, 2, GSO_BINARY, 3, "\0\1\2"), 0);
    dsa_mirror_load(s);
    // Releases 115 and 116 have no place for strL values.
    for (const char *rel : {"115", "116"}) {
        std::string out;
        EXPECT_EQ(run("save " + path("old") + ", dtaformat(" + rel + ")", &out), 459) << rel;
        EXPECT_NE(out.find("data cannot be saved in old format"), std::string::npos) << out;
    }
    EXPECT_EQ(strays(""), std::vector<std::string>{});
    for (int rel : {117, 118, 119}) {
        if (rel == 119) continue;  // 119 needs more than 32,767 variables
        std::string name = "k" + std::to_string(rel);
        std::string out;
        ASSERT_EQ(run("save " + path(name.c_str()) + ", dtaformat(" + std::to_string(rel) + ")", &out), 0) << out;
        bytes f = read_file(path((name + ".dta").c_str()));
        int64_t map[14];
        size_t map_at = f.find("<map>") + 5;
        std::memcpy(map, f.data() + map_at, sizeof map);
        cursor c{f, (size_t)map[9]};
        c.tag("<data>");
        uint8_t key[8];
        auto expect_key = [&](uint32_t v, uint64_t o) {
            dta_strl_key_bytes(key, rel, v, o);
            EXPECT_EQ(c.raw(8), bytes((const char *)key, 8)) << rel << " key " << v << "," << o;
        };
        expect_key(0, 0);  // (1, 1) empty
        expect_key(2, 1);  // (2, 1) owns "hello"
        expect_key(2, 1);  // (1, 2) shares it
        expect_key(2, 2);  // (2, 2) owns the binary value
        c.tag("</data>");
        EXPECT_EQ((int64_t)c.at, map[10]);
        c.tag("<strls>");
        auto expect_gso = [&](uint32_t v, uint64_t o, uint8_t t, const bytes &data) {
            c.tag("GSO");
            EXPECT_EQ(c.num<uint32_t>(), v);
            if (rel == 117) EXPECT_EQ(c.num<uint32_t>(), o);
            else EXPECT_EQ(c.num<uint64_t>(), o);
            EXPECT_EQ(c.num<uint8_t>(), t);
            EXPECT_EQ(c.num<uint32_t>(), data.size());
            EXPECT_EQ(c.raw(data.size()), data);
        };
        expect_gso(2, 1, 130, bytes("hello\0", 6));
        expect_gso(2, 2, 129, bytes("\0\1\2", 3));
        c.tag("</strls>");
        EXPECT_EQ((int64_t)c.at, map[11]);
    }
}

// Release 116: no map, 33-byte names, the empty <blobs> section after the
// value labels; 115: the 109-byte untagged header and one-byte codes.
TEST_F(DtaWrite, OldReleases)
{
    small_dataset();
    ASSERT_EQ(run("save " + path("r116") + ", dtaformat(116)"), 0);
    bytes f = read_file(path("r116.dta"));
    cursor c{f};
    c.tag("<korva_dta><header><release>116</release><byteorder>LSF</byteorder><K>");
    EXPECT_EQ(c.num<uint16_t>(), 2);
    c.tag("</K><N>");
    EXPECT_EQ(c.num<int32_t>(), 2);
    c.tag("</N><label>");
    EXPECT_EQ(c.num<uint8_t>(), 4);
    c.tag("Test</label><timestamp>");
    c.raw(c.num<uint8_t>());
    c.tag("</timestamp></header><variable_types>");
    c.raw(4);
    c.tag("</variable_types><varnames>");
    EXPECT_EQ(c.field(33), "x");
    EXPECT_EQ(c.field(33), "s");
    c.tag("</varnames><sortlist>");
    c.raw(6);
    c.tag("</sortlist><formats>");
    EXPECT_EQ(c.field(49), "%8.0g");
    c.raw(49);
    c.tag("</formats><value_label_names>");
    c.raw(66);
    c.tag("</value_label_names><variable_labels>");
    EXPECT_EQ(c.field(81), "The x");
    c.raw(81);
    c.tag("</variable_labels><characteristics></characteristics><data>");
    c.raw(8);
    c.tag("</data><value_labels></value_labels><blobs></blobs></korva_dta>");
    EXPECT_EQ(c.at, f.size());

    ASSERT_EQ(run("save " + path("r115") + ", dtaformat(115)"), 0);
    f = read_file(path("r115.dta"));
    ASSERT_GE(f.size(), 109u);
    EXPECT_EQ((uint8_t)f[0], 115);
    EXPECT_EQ((uint8_t)f[1], DTA_LSF);
    EXPECT_EQ((uint8_t)f[2], 1);
    EXPECT_EQ(num_at<uint16_t>(f, 4), 2);
    EXPECT_EQ(num_at<uint32_t>(f, 6), 2u);
    EXPECT_EQ(std::string(f.c_str() + 10), "Test");
    EXPECT_EQ(std::string(f.c_str() + 91).size(), 17u);
    EXPECT_EQ(f[108], 0);
    cursor o{f, 109};
    EXPECT_EQ((uint8_t)o.num<uint8_t>(), 251);  // byte
    EXPECT_EQ((uint8_t)o.num<uint8_t>(), 3);    // str3
    EXPECT_EQ(o.field(33), "x");
    EXPECT_EQ(o.field(33), "s");
    EXPECT_EQ(o.num<uint16_t>(), 1);
    o.raw(4);
    EXPECT_EQ(o.field(49), "%8.0g");
    o.raw(49 + 66);
    EXPECT_EQ(o.field(81), "The x");
    o.raw(81);
    EXPECT_EQ(o.raw(5), bytes(5, '\0'));  // end of the expansion fields
    EXPECT_EQ(o.raw(8), bytes("\x01" "ab\0" "\x66" "xyz", 8));
    EXPECT_EQ(o.at, f.size());
}

// Value-label sets: attached ones by default, all with orphans, none with
// nolabel (the attachment is still written).
TEST_F(DtaWrite, ValueLabelSets)
{
    small_dataset();
    vlab_set *yn = vlab_new_empty("yn");
    ASSERT_NE(yn, nullptr);
    yn = vlab_put(yn, 0, 1, "yes");
    ASSERT_NE(yn, nullptr);
    ASSERT_NE(vlab_new_empty("spare"), nullptr);
    std::snprintf(dsa_slot(s->lbl, 0), DSA_LBL_SLOT, "yn");
    auto sets_in = [&](const bytes &f) {
        std::vector<std::string> names;
        for (size_t p = f.find("<lbl>"); p != bytes::npos; p = f.find("<lbl>", p + 1))
            names.push_back(std::string(f.c_str() + p + 5 + 4));
        return names;
    };
    ASSERT_EQ(run("save " + path("l1")), 0);
    bytes f = read_file(path("l1.dta"));
    EXPECT_EQ(sets_in(f), std::vector<std::string>{"yn"});
    size_t p = f.find("<lbl>");
    uint32_t L = num_at<uint32_t>(f, p + 5);
    const vlab_set *set = vlab_find("yn");
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(L, vlab_bytes(set->n, set->txtlen));
    EXPECT_EQ(f.substr(p + 5 + 4 + 132, L), bytes((const char *)set, L));
    EXPECT_EQ(f.substr(p + 5 + 4 + 132 + L, 6), "</lbl>");
    ASSERT_EQ(run("save " + path("l2") + ", orphans"), 0);
    EXPECT_EQ(sets_in(read_file(path("l2.dta"))).size(), 2u);
    ASSERT_EQ(run("save " + path("l3") + ", nolabel"), 0);
    f = read_file(path("l3.dta"));
    EXPECT_TRUE(sets_in(f).empty());
    EXPECT_NE(f.find("<value_label_names>yn"), bytes::npos);
    nobj_free_kind(VLAB_KIND);
    std::memset(dsa_slot(s->lbl, 0), 0, DSA_LBL_SLOT);
}

// A save that fails midway (the file-size limit stands in for a full disk)
// leaves an existing file as it was and no temporary file; a new file that
// fails is removed. S_FN and the changed count stay as they were.
TEST_F(DtaWrite, FailedSaveKeepsTheOldFile)
{
    ASSERT_EQ(dsa_add_obs(s, 20000, 1), 0);
    add(ST_DOUBLE, "d", "%10.0g");
    const bytes old = "previous contents";
    write_file(path("keep.dta"), old);
    mac_store("S_FN", "before.dta");
    data_changed_count() = 7;

    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    void (*prev)(int) = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string out1, out2;
    int rc1 = run("save " + path("keep") + ", replace", &out1);
    int rc2 = run("save " + path("fresh"), &out2);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, prev);

    EXPECT_EQ(rc1, 693) << out1;
    EXPECT_NE(out1.find("I/O error writing .dta file"), std::string::npos) << out1;
    EXPECT_EQ(read_file(path("keep.dta")), old);
    EXPECT_EQ(rc2, 693) << out2;
    EXPECT_EQ(strays("keep.dta"), std::vector<std::string>{});
    EXPECT_STREQ(mac_value("S_FN"), "before.dta");
    EXPECT_EQ(data_changed_count(), 7);

    // Without the limit the same save replaces the file, which keeps its
    // permissions.
    ASSERT_EQ(chmod(path("keep.dta").c_str(), 0640), 0);
    ASSERT_EQ(run("save " + path("keep") + ", replace"), 0);
    EXPECT_EQ(read_file(path("keep.dta")).substr(0, 11), "<korva_dta>");
    struct stat st {};
    ASSERT_EQ(stat(path("keep.dta").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(strays("keep.dta"), std::vector<std::string>{});
    EXPECT_EQ(data_changed_count(), 0);
}

// Texts an old release cannot hold fail when they are reached; the file
// being replaced stays as it was.
TEST_F(DtaWrite, OldReleaseLimitsKeepTheOldFile)
{
    small_dataset();
    // 41 characters, 82 bytes: more than an 81-byte field holds.
    std::string wide;
    for (int i = 0; i < 41; ++i) wide += "\xc3\xa9";
    var_label_set(2, wide.c_str(), nullptr);
    write_file(path("old.dta"), "old");
    std::string out;
    struct {
        const char *options;
        int rc;
        const char *message;
    } cases[] = {
        {"dtaformat(117)", 459, "too long for old"},
        {"dtaformat(119)", 9001, "trying to save format 119 dataset with not enough variables;"},
        {"dtaformat(120)", 198, "cannot write .dta format 120 files"},
        {"dtaformat(114)", 198, "older than"},
        {"dtaformat(118.5)", 198, "incorrectly specified"},
        {"orphans nolabel", 198, "not allowed"},
    };
    for (const auto &k : cases) {
        EXPECT_EQ(run("save " + path("old") + ", replace " + k.options, &out), k.rc) << k.options << out;
        EXPECT_NE(out.find(k.message), std::string::npos) << k.options << ": " << out;
        EXPECT_TRUE(read_file(path("old.dta")) == "old") << k.options;
    }
    EXPECT_EQ(strays("old.dta"), std::vector<std::string>{});
    // A file that exists is not replaced without replace.
    EXPECT_EQ(run("save " + path("old"), &out), 602);
    EXPECT_NE(out.find("already exists"), std::string::npos) << out;
}

// The hidden estimation-sample variable: save without all writes the other
// variables and leaves "(e)" last in memory; _describe counts and lists it
// only with all, and numbers the variables after it one lower.
TEST_F(DtaWrite, EstimationSampleVariable)
{
    ASSERT_EQ(dsa_add_obs(s, 2, 1), 0);
    add(ST_DOUBLE, "a", "%9.0g");
    add(ST_BYTE, "(e)", "%8.0g");
    add(ST_LONG, "c", "%12.0g");
    std::string out;
    ASSERT_EQ(run("_describe, numbers", &out), 0) << out;
    EXPECT_EQ(out.find("(e)"), std::string::npos) << out;
    EXPECT_NE(out.find("vars:             2"), std::string::npos) << out;
    EXPECT_NE(out.find("    2. c"), std::string::npos) << out;
    EXPECT_NE(out.find("size:            24"), std::string::npos) << out;
    ASSERT_EQ(run("_describe, all", &out), 0) << out;
    EXPECT_NE(out.find("(e)"), std::string::npos) << out;
    EXPECT_NE(out.find("vars:             3"), std::string::npos) << out;

    ASSERT_EQ(run("save " + path("e")), 0);
    EXPECT_STREQ(dsa_slot(s->nam, 2), "(e)");
    EXPECT_STREQ(dsa_slot(s->nam, 1), "c");
    bytes f = read_file(path("e.dta"));
    size_t k = f.find("<K>") + 3;
    EXPECT_EQ(num_at<uint16_t>(f, k), 2);
    EXPECT_EQ(f.find("(e)"), bytes::npos);
    ASSERT_EQ(run("save " + path("e_all") + ", all"), 0);
    f = read_file(path("e_all.dta"));
    EXPECT_EQ(num_at<uint16_t>(f, f.find("<K>") + 3), 3);
    EXPECT_NE(f.find("(e)"), bytes::npos);
}

// Names in releases up to 117: a non-ASCII first character is refused, other
// non-ASCII characters only earn a note; 118 takes both silently.
TEST_F(DtaWrite, OldReleaseNames)
{
    ASSERT_EQ(dsa_add_obs(s, 1, 1), 0);
    add(ST_BYTE, "a\xc3\xa9", "%8.0g");
    std::string out;
    ASSERT_EQ(run("save " + path("n117") + ", dtaformat(117)", &out), 0) << out;
    EXPECT_NE(out.find("note: variable name"), std::string::npos) << out;
    EXPECT_NE(out.find("unicode and thus may not display well"), std::string::npos) << out;
    add(ST_BYTE, "\xc3\xa9" "b", "%8.0g");
    EXPECT_EQ(run("save " + path("n117b") + ", dtaformat(117)", &out), 459);
    EXPECT_NE(out.find("does not meet the restrictions of"), std::string::npos) << out;
    EXPECT_EQ(strays("n117.dta"), std::vector<std::string>{});
    ASSERT_EQ(run("save " + path("n118"), &out), 0) << out;
    EXPECT_EQ(out.find("note:"), std::string::npos) << out;
}

// A name in memory that use would refuse (put there past the checks of the
// commands) is never written: every release refuses the save with its
// message (the old releases' own where they have one; control bytes shown
// as "?") and 459, the old file stays and no temporary is left; preserve
// refuses too, so that no copy it could not restore is made. A value-label
// name attached to a variable and the name of a set that is written are
// held to the rule for value-label names; a set no variable uses is not
// written and does not stop the save.
TEST_F(DtaWrite, NamesUseWouldRefuseAreNotSaved)
{
    ASSERT_EQ(dsa_add_obs(s, 1, 1), 0);
    const int v = add(ST_BYTE, "v", "%8.0g");
    write_file(path("old.dta"), "old");
    struct {
        const char *var, *lbl, *set, *options;
        const char *message;
    } cases[] = {
        {"x y", "", nullptr, "", "variable name \"x y\""},
        {"x\ty", "", nullptr, "", "variable name \"x?y\""},
        {"x\x1b[2J", "", nullptr, "", "variable name \"x?[2J\""},
        {"1x", "", nullptr, "", "variable name \"1x\""},
        {"in", "", nullptr, "", "variable name \"in\" is a reserved word and cannot be saved."},
        {"_n", "", nullptr, "", "is a reserved word"},
        {"_cons", "", nullptr, "", "is a reserved word"},
        {"str5", "", nullptr, "", "is a reserved word"},
        {"v", "a b", nullptr, "", "value-label name \"a b\" is not a valid name"},
        {"v", "a\x01" "b", nullptr, "", "value-label name \"a?b\" is not a valid name"},
        // A set no variable uses is written with orphans.
        {"v", "yn", "y\tn", " orphans", "value-label name \"y?n\" is not a valid name"},
    };
    for (const auto &k : cases) {
        std::snprintf(dsa_slot(s->nam, (uint32_t)v - 1), DSA_NAME_SLOT, "%s", k.var);
        std::snprintf(dsa_slot(s->lbl, (uint32_t)v - 1), DSA_LBL_SLOT, "%s", k.lbl);
        if (k.set) ASSERT_NE(vlab_new_empty(k.set), nullptr);
        dsa_mirror_load(s);
        for (const char *release : {"118", "117", "116", "115"}) {
            std::string out;
            EXPECT_EQ(run("save " + path("old") + ", replace dtaformat(" + release + ")" + k.options, &out), 459)
                << release << " " << k.var << out;
            EXPECT_NE(out.find(k.message), std::string::npos) << release << ": " << out;
            EXPECT_TRUE(read_file(path("old.dta")) == "old") << release << " " << k.var;
        }
        if (!k.set) {
            std::string out;
            EXPECT_EQ(run("preserve", &out), 459) << k.var << out;
        }
        nobj_free_kind(VLAB_KIND);
    }
    EXPECT_EQ(strays("old.dta"), std::vector<std::string>{});

    // Names use reads back are written, the unused set with a refused name
    // left out.
    std::snprintf(dsa_slot(s->nam, (uint32_t)v - 1), DSA_NAME_SLOT, "caf\xc3\xa9");
    std::snprintf(dsa_slot(s->lbl, (uint32_t)v - 1), DSA_LBL_SLOT, "in");
    ASSERT_NE(vlab_new_empty("in"), nullptr);
    ASSERT_NE(vlab_new_empty("a b"), nullptr);
    dsa_mirror_load(s);
    std::string out;
    ASSERT_EQ(run("save " + path("old") + ", replace", &out), 0) << out;
    ASSERT_EQ(run("use " + path("old") + ", clear", &out), 0) << out;
    s = dsa_sys.cur;
    EXPECT_STREQ(dsa_slot(s->nam, 0), "caf\xc3\xa9");
    EXPECT_STREQ(dsa_slot(s->lbl, 0), "in");
    EXPECT_NE(vlab_find("in"), nullptr);
    nobj_free_kind(VLAB_KIND);
}

// _describe using on damaged files: a header whose K no file of its size can
// hold, and a file cut short inside its sections, fail with the reader's
// message before any table is sized by K.
TEST_F(DtaWrite, DescribeUsingRefusesDamagedFiles)
{
    auto u32 = [](uint32_t x) { return bytes((const char *)&x, 4); };
    auto u64 = [](uint64_t x) { return bytes((const char *)&x, 8); };
    bytes h = "<korva_dta><header><release>119</release><byteorder>LSF</byteorder><K>" + u32(0x7fffffff) +
              "</K><N>" + u64(1) + "</N><label>" + bytes(2, '\0') + "</label><timestamp>" + bytes(1, '\0') +
              "</timestamp></header><map>" + bytes(14 * 8, '\0') + "</map><variable_types>" + bytes(64, '\x01');
    write_file(path("bigk.dta"), h);
    std::string out;
    int rc = run("_describe using " + path("bigk"), &out);
    EXPECT_TRUE(rc == 612 || rc == 688) << rc << " " << out;
    EXPECT_NE(out.find(".dta file"), std::string::npos) << out;

    small_dataset();
    ASSERT_EQ(run("save " + path("cut")), 0);
    bytes f = read_file(path("cut.dta"));
    write_file(path("cut.dta"), f.substr(0, f.find("</varnames>") - 20));
    rc = run("_describe using " + path("cut"), &out);
    EXPECT_TRUE(rc == 612 || rc == 688) << rc << " " << out;
    write_file(path("cut.dta"), f.substr(0, f.find("<data>")));
    EXPECT_EQ(run("_describe using " + path("cut"), &out), 0) << out;
}

}  // namespace
