// The factor-variable information of stripes: the two numbers of each
// element by its term, the flat vector, the per-term summaries, the saved
// value labels, the name lists and the presence check.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/vlab.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/matrix/stripe/ms_fvinfo.h"
#include "tests/unit/data/test_dataset.h"
#include "tests/unit/interp/err_capture.h"
#include "tests/unit/matrix/stripe_test_util.h"

namespace {

constexpr double MISS = 0x1p1023;

class StripeFvinfo : public ::testing::Test {
protected:
    void SetUp() override
    {
        store_ = test_dataset_start(3);
        ASSERT_NE(store_, nullptr);
    }
    void TearDown() override
    {
        for (const char *n : {"S", "T"}) ms_drop(n, 11, 0);
        ms_drop("colnames", 49, 0);
        if (store_) dsa_destroy(store_);
    }
    dsa_store *store_ = nullptr;
};

TEST_F(StripeFvinfo, NumbersOfEachElementByItsTerm)
{
    ms_stripe *ms = test_stripe("S", 11, {"x", "1b.a", "2.a", "e.y", "1.a#2.b", "2.a#1.b", "_cons"});
    ASSERT_NE(ms, nullptr);
    // Never computed: every number reads ".", the stripe's sum of weights
    // aside.
    for (int i : {0, 1, 2, 4, 5}) {
        EXPECT_EQ(ms_fvinfo_get1(ms, i), MISS) << i;
    }
    EXPECT_EQ(ms_fvinfo_get2(ms, 1), MISS);
    EXPECT_EQ(ms_fvinfo_get2(ms, 4), MISS);
    struct row {
        int index;
        double mean, sumw;
    };
    const row rows[] = {{0, 2.5, 9}, {1, 0.25, 3}, {2, 0.75, 9}, {4, 0.125, 1.5}, {5, 0.375, 4.5}};
    for (const row &r : rows) {
        ms_fvinfo_set1(ms, r.index, r.mean);
        ms_fvinfo_set2(ms, r.index, r.sumw);
    }
    // The simple element's sum of weights is the stripe's, which the last
    // write of any such element set; levels and cells keep their own.
    EXPECT_EQ(ms_fvinfo_get1(ms, 0), 2.5);
    EXPECT_EQ(ms_fvinfo_get2(ms, 0), 9);
    EXPECT_EQ(ms_fvinfo_get1(ms, 1), 0.25);
    EXPECT_EQ(ms_fvinfo_get2(ms, 1), 3);
    EXPECT_EQ(ms_fvinfo_get2(ms, 2), 9);
    EXPECT_EQ(ms_fvinfo_get1(ms, 5), 0.375);
    EXPECT_EQ(ms_fvinfo_get2(ms, 5), 4.5);
    // An error term reads "." as its mean and shares the stripe's sum.
    ms_fvinfo_set1(ms, 3, 7);
    ms_fvinfo_set2(ms, 3, 11);
    EXPECT_EQ(ms_fvinfo_get1(ms, 3), MISS);
    EXPECT_EQ(ms_fvinfo_get2(ms, 3), 11);
    EXPECT_EQ(ms_fvinfo_get2(ms, 0), 11);
    EXPECT_EQ(ms->sumw, 11);
    // Out of range: reads give ".", writes do nothing.
    EXPECT_EQ(ms_fvinfo_get1(ms, 7), MISS);
    EXPECT_EQ(ms_fvinfo_get2(ms, -1), MISS);
    EXPECT_EQ(ms_fvinfo_set1(ms, 9, 1), 0);
    EXPECT_EQ(ms_fvinfo_get1(nullptr, 0), MISS);
}

TEST_F(StripeFvinfo, FlatVectorLengthAndRoundTrip)
{
    ms_stripe *ms = test_stripe("S", 11, {"x", "2.a", "e.y", "1.a#2.b", "_cons"});
    ASSERT_NE(ms, nullptr);
    // 1 + simple x + 2 (factor) + 0 (error) + 2 + 2 * 2 (interaction) + 1
    // (_cons, simple).
    int count = -1;
    ASSERT_EQ(ms_usb_get(ms, ms->n, &count, nullptr), 0);
    EXPECT_EQ(count, 1 + 1 + 2 + 0 + 6 + 1);
    std::vector<double> in(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) in[static_cast<size_t>(i)] = 0.5 * (i + 1);
    ASSERT_EQ(ms_usb_put(ms, ms->n, in.data()), 0);
    std::vector<double> out(static_cast<size_t>(count), -1);
    int again = 0;
    ASSERT_EQ(ms_usb_get(ms, ms->n, &again, out.data()), 0);
    EXPECT_EQ(again, count);
    // The factor part a of the cell shares the level 1 of term a, which
    // the factor element (level 2) does not touch: every entry comes back.
    EXPECT_EQ(out, in);
    EXPECT_EQ(ms->sumw, 0.5);
    EXPECT_EQ(ms_fvinfo_get1(ms, 3), in[4]);
    // Only the first two elements.
    ASSERT_EQ(ms_usb_get(ms, 2, &count, nullptr), 0);
    EXPECT_EQ(count, 4);
    err_capture cap;
    EXPECT_EQ(ms_usb_get(ms, 6, &count, nullptr), 9999);
    EXPECT_EQ(ms_usb_put(ms, -1, in.data()), 9999);
}

TEST_F(StripeFvinfo, TermNumbersSizesAndOmits)
{
    ms_stripe *ms = test_stripe("S", 11, {"y:x", "y:1b.g", "y:2.g", "y:o.z", "y:_cons", "s:_cons"});
    ASSERT_NE(ms, nullptr);
    std::vector<double> idx(12, -1);
    ms_term_index(ms, idx.data(), 6);
    EXPECT_EQ(idx, (std::vector<double>{1, 1, 1, 2, 1, 2, 1, 3, 1, 4, 2, 1}));
    std::vector<double> sizes(6, -1), omits(6, -1);
    EXPECT_EQ(ms_term_sizes(ms, sizes.data(), 6), 5);
    EXPECT_EQ(sizes, (std::vector<double>{1, 2, 1, 1, 1, 0}));
    EXPECT_EQ(ms_term_omits(ms, omits.data(), 6), 5);
    // The base level 1b.g carries the omitted mark.
    EXPECT_EQ(omits, (std::vector<double>{0, 1, 1, 0, 0, 0}));
    // Without equations: equation number 0 throughout.
    ms_stripe *plain = test_stripe("T", 11, {"x", "1.g", "2.g", "z"});
    ASSERT_NE(plain, nullptr);
    std::vector<double> p(8, -1);
    ms_term_index(plain, p.data(), 4);
    EXPECT_EQ(p, (std::vector<double>{1, 1, 1, 2, 1, 2, 1, 3}));
    EXPECT_EQ(ms_term_sizes(plain, nullptr, 0), 0);
}

TEST_F(StripeFvinfo, NameListsAndPresence)
{
    ms_stripe *ms = test_stripe("S", 11, {"x", "_cons", "1.g", "L.x", "_cons"});
    ASSERT_NE(ms, nullptr);
    std::vector<char> list;
    int count = 0;
    ASSERT_EQ(ms_name_list(ms, "extra", &list, &count), 0);
    ASSERT_EQ(count, 3);
    EXPECT_STREQ(list.data(), "x");
    EXPECT_STREQ(list.data() + 129, "g");
    EXPECT_STREQ(list.data() + 258, "extra");
    {
        err_capture cap;
        EXPECT_EQ(ms_name_list(ms, std::string(129, 'n').c_str(), &list, &count), 9999);
    }
    ms_stripe *cons = test_stripe("T", 11, {"_cons", "y:_cons"});
    ASSERT_NE(cons, nullptr);
    ASSERT_EQ(ms_name_list(cons, "only", &list, &count), 0);
    EXPECT_EQ(count, 1);
    EXPECT_STREQ(list.data(), "only");

    EXPECT_EQ(ms_check_present(ms), 0);
    ms_stripe *empty = ms_create("colnames", 49, 0);
    ASSERT_NE(empty, nullptr);
    err_capture cap;
    EXPECT_EQ(ms_check_present(empty), 301);
    EXPECT_EQ(ms_check_present(nullptr), 111);
    EXPECT_NE(cap.text().find("matrix not found"), std::string::npos);
}

TEST_F(StripeFvinfo, DialogLists)
{
    // Twelve factor names: the singles and the 66 pairs, the 220 triples
    // passing 200.
    std::vector<std::string> elements{"x", "L.z", "_cons"};
    for (int f = 0; f < 12; ++f) elements.push_back("1.f" + std::to_string(f));
    elements.push_back("1.L.q");
    ASSERT_NE(test_stripe("colnames", 49, elements), nullptr);
    strlist l;
    ASSERT_EQ(ms_colnames_list(0, &l), 0);
    EXPECT_EQ(l.count, 12);
    strlist_free(l.items, l.count);
    ASSERT_EQ(ms_colnames_list(3, &l), 0);
    ASSERT_EQ(l.count, 78);
    EXPECT_STREQ(l.items[0], "f0");
    EXPECT_STREQ(l.items[12], "f0#f1");
    EXPECT_STREQ(l.items[77], "f10#f11");
    strlist_free(l.items, l.count);
    ASSERT_EQ(ms_colnames_list(1, &l), 0);
    ASSERT_EQ(l.count, 2);
    EXPECT_STREQ(l.items[0], "x");
    EXPECT_STREQ(l.items[1], "L.z");
    strlist_free(l.items, l.count);
    ASSERT_EQ(ms_colnames_list(2, &l), 0);
    EXPECT_EQ(l.count, 2 + 13);
    EXPECT_STREQ(l.items[14], "L.q");
    strlist_free(l.items, l.count);

    // Five names: 5 + 10 + 10 + 5.
    ASSERT_NE(test_stripe("colnames", 49, {"1.a", "1.b", "1.c", "1.g", "1.x"}), nullptr);
    ASSERT_EQ(ms_colnames_list(3, &l), 0);
    ASSERT_EQ(l.count, 30);
    EXPECT_STREQ(l.items[5], "a#b");
    EXPECT_STREQ(l.items[15], "a#b#c");
    EXPECT_STREQ(l.items[29], "b#c#g#x");
    strlist_free(l.items, l.count);

    // An operated name of 128 bytes keeps its whole text in list 1.
    const std::string longname(31, 'v');
    ASSERT_NE(test_stripe("colnames", 49, {"L2D." + longname}), nullptr);
    ASSERT_EQ(ms_colnames_list(1, &l), 0);
    ASSERT_EQ(l.count, 1);
    EXPECT_EQ(std::string(l.items[0]), "L2D." + longname);
    strlist_free(l.items, l.count);
    ms_drop("colnames", 49, 0);
    ASSERT_EQ(ms_colnames_list(3, &l), 0);
    EXPECT_EQ(l.count, 0);
}

TEST_F(StripeFvinfo, SavedValueLabels)
{
    ASSERT_EQ(dsa_add_var(store_, ST_BYTE, "g", "%8.0g"), 0);
    dsa_mirror_load(store_);
    vlab_set *set = vlab_new_empty("gl");
    ASSERT_NE(set, nullptr);
    set = vlab_put(set, 0, 1, "one");
    set = vlab_put(set, 1, 2, "two");
    ASSERT_NE(set, nullptr);
    std::strcpy(dsa_sys.mirror.lbl, "gl");
    ms_stripe *ms = test_stripe("colnames", 49, {"1.g", "2.g#1.h", "x"});
    ASSERT_NE(ms, nullptr);
    ASSERT_EQ(ms_fv_save_vlabels(nullptr), 0);
    void *saved = nobj_find_payload("g", FV_SAVED_VLABEL_KIND);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(nobj_record(saved)->short2, FV_SAVED_VLABEL_MARK);
    EXPECT_EQ(static_cast<const vlab_set *>(saved)->n, 2);
    EXPECT_EQ(nobj_find_payload("h", FV_SAVED_VLABEL_KIND), nullptr);
    // A factor that is no longer a variable keeps what was saved.
    ASSERT_EQ(test_run_line("drop g"), 0);
    nobj_free(vlab_find("gl"));
    ASSERT_EQ(ms_fv_save_vlabels(ms), 0);
    EXPECT_NE(nobj_find_payload("g", FV_SAVED_VLABEL_KIND), nullptr);
    nobj_free(nobj_find_payload("g", FV_SAVED_VLABEL_KIND));
}

}  // namespace
