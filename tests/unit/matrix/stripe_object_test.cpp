// Stored stripes: kinds, building with equations and terms, copies, text
// of stored elements, lookups and comparisons.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/stripe/ms_build.h"
#include "kernel/matrix/stripe/ms_find.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/matrix/stripe/ms_parse.h"
#include "kernel/matrix/stripe/ms_elements.h"
#include "kernel/matrix/stripe/ms_text.h"
#include "tests/unit/interp/err_capture.h"

namespace {

// Fixture for stripes kept in the global object store. work_ is a scratch descriptor shared by
// build and the lookups, so its contents last only until the next of these calls.
class Stripe : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The store outlives a test, so it is emptied both before and after; a stripe left by a
        // test that stopped early cannot be found by the next one.
        clear();
        work_ = ms_desc_new();
        ASSERT_NE(work_, nullptr);
    }
    void TearDown() override
    {
        ms_desc_free(work_);
        clear();
    }
    static void clear()
    {
        // A stripe and its annex are separate objects under different kinds, so both of a pair are
        // listed, such as 10 with 50, 23 with 52 and 5435 with 5563.
        for (int k : {9, 10, 11, 50, 51, 49, 56, 23, 24, 52, 53, 5435, 5563, 5721, 5741, 965, 3373})
            nobj_free_kind(k);
        interp.version = 1510;
        interp.user_version = 1510;
        // KindsAndAnnexKinds raises local_kind by two levels; resetting it keeps the kinds
        // computed by later tests at the base level.
        interp.local_kind = NOBJ_LOCAL_MACRO;
    }
    // A stripe of kind 10 named S holding the elements of the texts;
    // *rc the first failure, *message what it printed.
    ms_stripe *build(const std::vector<const char *> &texts, int *rc = nullptr, std::string *message = nullptr,
                     int capacity = -1)
    {
        // Frees the S of an earlier build call, so pointers into that stripe must not be used
        // after calling build again. Dropping a missing name returns 0, which covers the first
        // call.
        ms_drop("S", 10, 0);
        // By default the capacity equals the number of texts, so the appends fill the stripe
        // exactly; one more would be refused with 1000. An explicit capacity allows a stripe with
        // free places.
        ms_stripe *ms = ms_create("S", 10, capacity < 0 ? static_cast<int>(texts.size()) : capacity);
        EXPECT_NE(ms, nullptr);
        err_capture cap;
        int r = 0;
        for (const char *t : texts) {
            parse_ctx ctx{};
            // Parsing follows interp.version, which is 1510 here. Tests that change
            // interp.user_version therefore vary how the same parsed element is stored, not how it
            // is read.
            r = ms_desc_parse(&ctx, work_, t, interp.version, 0, 0, 1);
            if (r == 0) r = ms_append_desc(ms, work_);
            // Stops at the first failure, leaving the elements appended so far in the stripe. With
            // an empty list r stays 0.
            if (r) break;
        }
        // A caller that passes rc expects a possible failure and checks it; otherwise a failure is
        // reported here with the captured message.
        if (rc) *rc = r;
        else EXPECT_EQ(r, 0) << cap.text();
        if (message) *message = cap.text();
        return ms;
    }
    // Text of element i. marks is 1 by default, which shows a factor without a base as bn on its
    // first level; with 0 the level is written without that mark.
    std::string text(const ms_stripe *ms, int i, int mode = 3, int quote = 0, int marks = 1)
    {
        char buf[512];
        EXPECT_EQ(ms_element_text(ms, i, mode, quote, 1, marks, buf, sizeof buf), 0);
        return buf;
    }
    // The complete stripe as one blank-separated line, with marks 0, so the bn of a factor without
    // a base does not appear in these comparisons.
    std::string all(const ms_stripe *ms, int mode = 3)
    {
        char buf[4096];
        EXPECT_EQ(ms_elements_text(ms, 0, ms->nel, mode, 0, 1, 0, buf, sizeof buf), 0);
        return buf;
    }
    ms_eldesc *work_ = nullptr;
};

TEST_F(Stripe, KindsAndAnnexKinds)
{
    // The stripe kind is kind plus level, and the annex lies at a fixed distance within its range:
    // 965 at level 300 gives 1265 and 1265 + 2408 = 3673, while 5435 at level 63 gives 5498 and
    // 5498 + 128 = 5626.
    struct {
        int kind, level, stripe, annex;
    } ok[] = {
        {10, 0, 10, 50},     {11, 7, 11, 51},    {23, 0, 23, 52},     {29, 0, 29, 55},   {49, 0, 49, 56},
        {965, 300, 1265, 3673}, {1266, 0, 1266, 3674}, {1868, 5, 1873, 3980}, {1567, 5, 1572, 4281},
        {2771, 0, 2771, 4577}, {5435, 63, 5498, 5626}, {5499, 3, 5502, 5630}, {5721, 9, 5730, 5750},
        {5731, 0, 5731, 5751},
    };
    for (const auto &c : ok) {
        int sk = 0, ak = 0;
        EXPECT_EQ(ms_kind_annex(c.kind, c.level, &sk, &ak), 0) << c.kind;
        EXPECT_EQ(sk, c.stripe) << c.kind;
        EXPECT_EQ(ak, c.annex) << c.kind;
    }
    // A kind in the pending-return range without a level is the current
    // program level's, whatever level it stood for.
    interp.local_kind = NOBJ_LOCAL_MACRO + 2;
    int sk = 0, ak = 0;
    // The two levels in local_kind show in the results: 5437 is 5435 + 2 with the annex 5437 + 128
    // = 5565, and below 5501 is 5499 + 2.
    EXPECT_EQ(ms_kind_annex(5380, 0, &sk, &ak), 0);
    EXPECT_EQ(sk, 5437);
    EXPECT_EQ(ak, 5565);
    EXPECT_EQ(ms_kind_annex(5600, 0, &sk, &ak), 0);
    EXPECT_EQ(sk, 5501);
    interp.local_kind = NOBJ_LOCAL_MACRO;
    // The first three pairs are one level beyond the highest accepted in the table above (300, 63
    // and 9); kind 12 is refused even at level 0.
    for (auto bad : {std::pair{965, 301}, std::pair{5435, 64}, std::pair{5721, 10}, std::pair{12, 0}}) {
        err_capture cap;
        EXPECT_EQ(ms_kind_annex(bad.first, bad.second, nullptr, nullptr), 1000);
        EXPECT_EQ(cap.text(), "system limit exceeded - see manual\n");
    }
}

TEST_F(Stripe, CreateDropRenameMove)
{
    // Capacity 0 is valid for creation, but there is no room for an element, so the first append
    // is refused.
    ms_stripe *z = ms_create("Z", 10, 0);
    ASSERT_NE(z, nullptr);
    {
        err_capture cap;
        EXPECT_EQ(ms_append(z, nullptr, 0, "", "x"), 1000);
    }
    EXPECT_EQ(ms_drop("nosuch", 10, 0), 0);
    ms_stripe *ms = build({"y:x1", "y:x2", "y:_cons"});
    EXPECT_EQ(nobj_record(ms)->short2, 15);
    EXPECT_EQ(nobj_record(ms)->attribute, 3);
    // Renaming to its own name or moving to its own kind must succeed without dropping the stripe
    // as its own duplicate; the real rename that follows still uses ms.
    EXPECT_EQ(ms_rename(ms, "S"), 0);
    EXPECT_EQ(ms_move_kind(ms, 10), 0);
    ASSERT_EQ(ms_rename(ms, "T"), 0);
    EXPECT_EQ(ms_find_stripe("S", 10), nullptr);
    // The annex has to follow the stripe, otherwise the old name would still be found under kind
    // 50.
    EXPECT_EQ(nobj_find_payload("S", 50), nullptr);
    // The move changes the kind of both objects, 10 to 23 and 50 to 52. The stripe stays at the
    // same address, so ms remains usable.
    ASSERT_EQ(ms_move_kind(ms, 23), 0);
    EXPECT_EQ(ms_find_stripe("T", 23), ms);
    EXPECT_EQ(nobj_find_payload("T", 50), nullptr);
    EXPECT_NE(nobj_find_payload("T", 52), nullptr);
    EXPECT_EQ(all(ms), "y:x1 y:x2 y:_cons");
    // A duplicate of the same name goes too.
    ASSERT_NE(ms_create("T", 23, 1), nullptr);
    EXPECT_EQ(ms_drop("T", 23, 0), 0);
    EXPECT_EQ(nobj_find_payload("T", 23), nullptr);
    EXPECT_EQ(nobj_find_payload("T", 52), nullptr);
}

TEST_F(Stripe, EquationsAreRuns)
{
    ms_stripe *ms = build({"y:a", "y:b", "x:c", "y:d", "e", "_:f"});
    // A new equation starts whenever the name differs from that of the element before. The runs
    // are y, x, y again and the unnamed one: four, although y occurs twice.
    EXPECT_EQ(ms->neq, 4);
    // A heap row holds the k-th record of several lists side by side: heap[3].h_eq is the fourth
    // equation, whatever element sits in row 3.
    EXPECT_EQ(ms->heap[0].h_eq->nel, 2);
    EXPECT_EQ(ms->heap[3].h_eq->nel, 2);   // "" and "_" are one unnamed equation
    EXPECT_EQ(all(ms), "y:a y:b x:c y:d e f");
    interp.user_version = 1500;
    ms = build({"/a:x", "/a:y"});
    // neq counts runs of one name, so both elements of /a make one equation. neq_fp counts each
    // free parameter by itself and gives 2.
    EXPECT_EQ(ms->neq, 1);
    EXPECT_EQ(ms->neq_fp, 2);
    EXPECT_EQ(ms->nfreeparms, 2u);
    // The parser version is still 1510; user_version 1400 alone makes the stripe treat these as
    // ordinary elements, with no free parameters.
    interp.user_version = 1400;
    ms = build({"/a:x", "/a:y"});
    EXPECT_EQ(ms->neq_fp, 1);
    EXPECT_EQ(ms->nfreeparms, 0u);
}

TEST_F(Stripe, FactorTermsBasesAndCodings)
{
    ms_stripe *ms = build({"1b.g", "2.g", "3.g"});
    // Three levels of g are three elements but one term. Only the base level 1b counts as omitted.
    EXPECT_EQ(ms->nterms, 1);
    EXPECT_EQ(ms->nfterms, 1);
    EXPECT_EQ(ms->nomit, 1);
    EXPECT_EQ(ms->heap[0].h_el->omit, 1);
    EXPECT_EQ(all(ms), "1b.g 2.g 3.g");
    // Appending 2b.h marks the element omitted once.
    ms = build({"2b.h"});
    EXPECT_EQ(ms->nomit, 1);

    int rc = 0;
    std::string msg;
    // The returned stripe is not needed here; rc and msg tell the outcome. Level 1 is already the
    // base of g when 2b claims it.
    build({"1b.g", "2b.g"}, &rc, &msg);
    EXPECT_EQ(rc, 198);
    EXPECT_EQ(msg, "g: factor variable base category conflict\n");
    // bn fixes the base as well, so 1bn followed by 2b is the same conflict as 1b followed by 2b.
    build({"1bn.g", "2b.g"}, &rc, &msg);
    EXPECT_EQ(rc, 198);
    EXPECT_EQ(msg, "g: factor variable base category conflict\n");

    // At user_version 1400 a plain level and an r level of one factor can be combined, but a and r
    // codings of g cannot. From 1401 the coding belongs to the term's identity, so 1.g and r2vs1.g
    // become two terms and keep their own text.
    interp.user_version = 1400;
    build({"1.g", "r2vs1.g"}, &rc, &msg);
    EXPECT_EQ(rc, 0);
    build({"a2vs3.g", "r2vs1.g"}, &rc, &msg);
    EXPECT_EQ(rc, 198);
    EXPECT_EQ(msg, "conflicting coding operators detected\n");
    interp.user_version = 1401;
    ms = build({"1.g", "r2vs1.g"});
    EXPECT_EQ(ms->nfterms, 2);
    EXPECT_EQ(all(ms), "1.g r2vs1.g");

    // A term without a base shows bn on its first level.
    ms = build({"1.x", "2.x"});
    EXPECT_EQ(text(ms, 0), "1bn.x");
    EXPECT_EQ(text(ms, 1), "2.x");
    EXPECT_EQ(text(ms, 0, 3, 0, 0), "1.x");
    // The omitted base level is written 1b, never 1bo.
    ms = build({"1b.a", "2o.a"});
    EXPECT_EQ(all(ms), "1b.a 2o.a");
}

TEST_F(Stripe, LevelAndCombinationCapacityGrowsBy32)
{
    std::vector<std::string> names;
    for (int i = 1; i <= 33; ++i) names.push_back(std::to_string(i) + ".g");
    std::vector<const char *> texts;
    for (auto &s : names) texts.push_back(s.c_str());
    ms_stripe *ms = build(texts);
    // The 33 elements share one term, so its record can be read from the first row.
    const ms_fterm *f = static_cast<const ms_fterm *>(ms->heap[0].h_term->rec);
    EXPECT_EQ(f->nlevels, 33);
    EXPECT_EQ(ms_array_capacity(f->level), 64);

    // The 11th cell of a 3-factor interaction: 33 entries needed.
    std::vector<std::string> cells;
    // A cell stores one level per factor, so k cells of n factors need k * n entries: 11 * 3 = 33
    // passes the first 32.
    for (int i = 1; i <= 11; ++i) cells.push_back(std::to_string(i) + ".a#1.b#1.c");
    texts.clear();
    for (auto &s : cells) texts.push_back(s.c_str());
    ms = build(texts);
    ms_iterm *it = nullptr;
    // The interaction is searched by type, since its row among the terms depends on what else the
    // stripe stores.
    for (int j = 0; j < ms->nterms; ++j)
        if (ms->heap[j].h_term->type == MS_TT_interaction) it = static_cast<ms_iterm *>(ms->heap[j].h_term->rec);
    ASSERT_NE(it, nullptr);
    EXPECT_EQ(it->ncombos, 11);
    EXPECT_EQ(ms_array_capacity(it->levels), 64);
    // The 8th cell of a 4-factor interaction: 32 entries, not below 32.
    cells.clear();
    for (int i = 1; i <= 8; ++i) cells.push_back(std::to_string(i) + ".a#1.b#1.c#1.d");
    texts.clear();
    for (auto &s : cells) texts.push_back(s.c_str());
    ms = build(texts);
    // it still points into the stripe that build has just dropped, so it has to be looked up again
    // before use.
    for (int j = 0; j < ms->nterms; ++j)
        if (ms->heap[j].h_term->type == MS_TT_interaction) it = static_cast<ms_iterm *>(ms->heap[j].h_term->rec);
    EXPECT_EQ(it->ncombos, 8);
    EXPECT_EQ(ms_array_capacity(it->levels), 64);
}

TEST_F(Stripe, InteractionsShareTermsAcrossOrders)
{
    ms_stripe *ms = build({"1.a#1.b#1.c", "2.b#1.c#1.a", "1.a@2.b"});
    int iterms = 0;
    for (int j = 0; j < ms->nterms; ++j)
        if (ms->heap[j].h_term->type == MS_TT_interaction) ++iterms;
    // The first two elements have the same parts in another order and share a term, which leaves
    // two.
    EXPECT_EQ(iterms, 2);   // the '@' form is a term of its own
    // Elements of a shared term are written in the part order of its first element, so 2.b#1.c#1.a
    // comes out as 1.a#2.b#1.c with its levels moved along with their factors.
    EXPECT_EQ(text(ms, 1), "1.a#2.b#1.c");
    EXPECT_EQ(text(ms, 2), "1.a@2.b");
    // A product is not the interaction of the same parts.
    ms = build({"1.a#2.b", "1.a*2.b", "cov(e.y,e.x)", "cov(e.x,e.y)"});
    // cov is symmetric: the second one reuses the term of the first and takes over its argument
    // order.
    EXPECT_EQ(all(ms), "1.a#2.b 1.a*2.b cov(e.y,e.x) cov(e.y,e.x)");
    EXPECT_EQ(ms->nfnterms, 1);
    ms = build({"mean(x1,x2)", "mean(x2,x1)"});
    // For mean the argument order matters, so the swapped form is a second term.
    EXPECT_EQ(ms->nfnterms, 2);
}

TEST_F(Stripe, ErrorTermsAreFoundWhateverTheirNamesRow)
{
    // The level variable "class" is stored as a name by the latent term
    // before the error term e.class is added.
    ms_stripe *ms = build({"M1[school>class]", "e.class", "e.class"});
    int eterms = 0;
    for (int j = 0; j < ms->nterms; ++j)
        if (ms->heap[j].h_term->type == MS_TT_error) ++eterms;
    EXPECT_EQ(eterms, 1);
    EXPECT_EQ(ms->heap[1].h_el->term, ms->heap[2].h_el->term);
}

TEST_F(Stripe, TextsOfStoredElements)
{
    ms_stripe *ms = build({"y:_cons", "x", "L.x", "o.x"});
    EXPECT_EQ(text(ms, 0, 0), "y");
    EXPECT_EQ(text(ms, 1, 0), "_");
    EXPECT_EQ(text(ms, 1, 1), "_");
    EXPECT_EQ(text(ms, 0, 3, 1), "[y]_cons");
    EXPECT_EQ(text(ms, 0, 3, 2), "`\"\"y\":_cons\"'");
    // Stored elements use compound quotes in style 2 even without an equation, whereas
    // ms_desc_format writes "x" in plain quotes for the same term.
    EXPECT_EQ(text(ms, 1, 2, 2), "`\"x\"'");
    EXPECT_EQ(text(ms, 1, 5), "_:x");
    EXPECT_EQ(text(ms, 3, 3), "o.x");
    char buf[64];
    EXPECT_EQ(ms_elements_text(ms, 2, 4, 2, 0, 1, 0, buf, sizeof buf), 0);
    // The separating blank is written in front of an element unless it is element 0. A range
    // starting at 2 therefore begins with a blank, and texts of consecutive ranges can be joined
    // as they are.
    EXPECT_STREQ(buf, " L.x o.x");
    EXPECT_EQ(ms_elements_text(ms, 0, 2, 2, 0, 1, 0, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "_cons x");
    // The end of a range is exclusive, and 5 lies beyond the four elements.
    EXPECT_EQ(ms_elements_text(ms, 0, 5, 2, 0, 1, 0, buf, sizeof buf), 1000);
    {
        err_capture cap;
        // A single index out of range has its own code and message, unlike the 1000 for a bad
        // range.
        EXPECT_EQ(ms_element_text(ms, 9, 3, 0, 1, 1, buf, sizeof buf), 9000);
        EXPECT_EQ(cap.text(), "matrix stripe index out of range\n");
    }
    interp.user_version = 1500;
    ms = build({"/sigma", "/lnsig:_cons"});
    EXPECT_EQ(text(ms, 0), "/sigma");
    EXPECT_EQ(text(ms, 1), "/lnsig:_cons");
    ms = build({"1.a#2.b", "1.a@2.b#1.c", "1o.a#co.x", "1.a#co.x"});
    // The joining sign is kept for each part, so one term can mix '@' and '#'.
    EXPECT_EQ(text(ms, 1), "1.a@2.b#1.c");
    EXPECT_EQ(text(ms, 2), "1o.a#co.x");
    EXPECT_EQ(text(ms, 3), "1.a#c.x");   // omitted only when every part is
}

TEST_F(Stripe, CopiesKeepEquationsTermsAndMarks)
{
    ms_stripe *src = build({"y:1b.g", "y:2.g", "y:1.a#2.b", "x:_cons"});
    ms_stripe *dst = ms_create("D", 10, 4);
    ASSERT_NE(dst, nullptr);
    // An empty range is valid and copies nothing.
    EXPECT_EQ(ms_copy_range(dst, src, 1, 1, 0), 0);
    EXPECT_EQ(dst->nel, 0);
    // The source has four elements, so the range is refused. The refusal must leave dst empty: the
    // full copy that follows needs its whole capacity of 4.
    EXPECT_EQ(ms_copy_range(dst, src, 0, 5, 0), 1000);
    ASSERT_EQ(ms_copy_range(dst, src, 0, 4, 0), 0);
    EXPECT_EQ(all(dst), all(src));
    EXPECT_EQ(dst->neq, 2);
    EXPECT_EQ(dst->nomit, 1);
    // Copying by name creates E, which did not exist before this call.
    ASSERT_EQ(ms_copy_named("E", 10, "S", 10, 0), 0);
    EXPECT_EQ(all(ms_find_stripe("E", 10)), "y:1b.g y:2.g y:1.a#2.b x:_cons");
    ms_stripe *noeq = ms_create("N", 10, 4);
    // The last argument 1 leaves the equations out, so the elements arrive in the unnamed equation
    // while their terms and base marks are kept.
    ASSERT_EQ(ms_copy_range(noeq, src, 0, 4, 1), 0);
    EXPECT_EQ(all(noeq), "1b.g 2.g 1.a#2.b _cons");
    {
        err_capture cap;
        EXPECT_EQ(ms_copy_named("E", 10, "nosuch", 10, 1), 950);
        // With no source stripe the target goes as well, so E from the earlier copy no longer
        // exists and cannot pass for the result.
        EXPECT_EQ(ms_find_stripe("E", 10), nullptr);
    }
    // Removes the equation records alone; terms, base marks and element order stay.
    ms_clear_equations(dst);
    EXPECT_EQ(dst->neq, 0);
    EXPECT_EQ(all(dst), "1b.g 2.g 1.a#2.b _cons");
}

TEST_F(Stripe, DefaultNamesAndEquationValues)
{
    ms_stripe *ms = ms_create("S", 10, 3);
    // Fills the stripe up to its capacity, so capacity 3 gives r1 to r3. A null prefix, as below,
    // leaves bare numbers.
    ASSERT_EQ(ms_fill_numbered(ms, "r"), 0);
    EXPECT_EQ(all(ms), "r1 r2 r3");
    ms = ms_create("P", 10, 3);
    ASSERT_EQ(ms_fill_numbered(ms, nullptr), 0);
    EXPECT_EQ(all(ms), "1 2 3");
    ASSERT_EQ(ms_set_default("nosuch", MAT_CLASS_GLOBAL, 0, "r"), 0);
    // No matrix of this name exists, yet a stripe is created for it; it just has no elements.
    EXPECT_EQ(ms_find_stripe("nosuch", 10)->nel, 0);

    ms = build({"1:x", "2:x", "3:x"});
    const double v[3] = {1, 2, 3};
    matst.matrix_class = MAT_CLASS_GLOBAL;
    ASSERT_NE(mat_store("V", MAT_FULL, v, 3, 0, 0, 0, 2), nullptr);
    matrix_handle h;
    mat_lookup("V", &h);
    ASSERT_EQ(ms_set_eq_values(ms, &h), 0);
    // W has the same three values and differs from V in its name and in the last argument of
    // mat_store; that is enough for ms_set_eq_values to refuse it with 503.
    ASSERT_NE(mat_store("W", MAT_FULL, v, 3, 0, 0, 0, 1), nullptr);
    mat_lookup("W", &h);
    err_capture cap;
    EXPECT_EQ(ms_set_eq_values(ms, &h), 503);
}

TEST_F(Stripe, ElementLookupsByMode)
{
    ms_stripe *ms = build({"y:x1", "y:x2", "y:_cons"});
    parse_ctx ctx{};
    // Runs one lookup and returns its code with what it printed. The capture lives for one call,
    // so messages of earlier lookups are not mixed in. Lookups overwrite work_.
    auto find = [&](const char *t, int mode, int *out) {
        err_capture cap;
        int rc = ms_find(&ctx, ms, -1, t, mode, 0, out, work_);
        return std::pair{rc, cap.text()};
    };
    int out = -1;
    EXPECT_EQ(find("x1", 1, &out).first, 0);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(find("x1", 2, &out).first, 0);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(find("y:x1", 0, &out).first, 0);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(find("_cons", 1, &out).first, 0);
    EXPECT_EQ(out, 2);
    // x begins both x1 and x2. Ambiguous and missing names share the code 111, so the message is
    // compared too.
    auto r = find("x", 1, &out);
    EXPECT_EQ(r.first, 111);
    EXPECT_EQ(r.second, "x ambiguous abbreviation\n");
    // Without an equation only mode 0 is confined to the unnamed equation.
    r = find("x1", 0, &out);
    EXPECT_EQ(r.first, 111);
    EXPECT_EQ(r.second, "x1 not found\n");
    // An equation without a term finds the first element of that equation.
    EXPECT_EQ(find("y:", 2, &out).first, 0);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(ms_find(&ctx, ms, -1, "nope", 0, 1, &out, work_), 111);

    // An exact match wins over abbreviations; only a typed name that is a
    // prefix of a stored one abbreviates.
    ms = build({"x1", "x12"});
    EXPECT_EQ(find("x1", 1, &out).first, 0);
    EXPECT_EQ(out, 0);
    ms = build({"x1", "x123"});
    EXPECT_EQ(find("x12", 1, &out).first, 0);
    EXPECT_EQ(out, 1);
    // ms_find_term follows the same order of preference: x12 is completed to x123 in row 1, while
    // x1 matches exactly in row 0 although x123 also begins with it.
    EXPECT_EQ(ms_find_term(ms, "", "x12", 1), 1);
    EXPECT_EQ(ms_find_term(ms, "", "x1", 1), 0);
    ms = build({"income"});
    EXPECT_EQ(find("inc", 1, &out).first, 0);
    ms = build({"inc"});
    EXPECT_EQ(find("income", 1, &out).first, 111);

    // A typed name that is itself a name of the stripe is no abbreviation:
    // g is the factor g, so 2.g#1.gb names no cell of gb#gc; names that
    // are no stripe name still abbreviate inside an interaction.
    ms = build({"2.g", "1.gb#2.gc", "1.grpb#2.grpc"});
    r = find("2.g#1.gb", 1, &out);
    EXPECT_EQ(r.first, 111);
    EXPECT_EQ(r.second, "2.g#1.gb not found\n");
    EXPECT_EQ(find("1.gb#2.g", 1, &out).first, 111);
    EXPECT_EQ(find("1.gb#2.gc", 1, &out).first, 0);
    EXPECT_EQ(out, 1);
    EXPECT_EQ(find("1.grp#2.grpc", 1, &out).first, 0);
    EXPECT_EQ(out, 2);
    // The parts may be typed in another order than the stored one, as the levels are matched
    // factor by factor.
    EXPECT_EQ(find("2.grpc#1.grpb", 1, &out).first, 0);
    EXPECT_EQ(out, 2);
}

TEST_F(Stripe, ExactNameLookupsAroundEightBytes)
{
    // Names that agree in their first eight bytes, names that are prefixes
    // of others, and lengths on both sides of eight: each is found at its
    // own row, and nothing else is.
    const std::vector<const char *> names = {"a",         "ab",        "abcdefg",  "abcdefgh", "abcdefghi",
                                             "abcdefghij", "abcdefgz",  "x1",       "x10",      "x100",
                                             "longname_a", "longname_b", "longname", "b"};
    ms_stripe *ms = build(names);
    // The names are distinct and each element brings one, so name rows and positions in the list
    // agree; the row checks below depend on that.
    ASSERT_EQ(ms->nnames, static_cast<int>(names.size()));
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(ms_find_name(ms, names[i], 0), static_cast<int>(i)) << names[i];
        EXPECT_STREQ(ms->heap[i].h_name, names[i]);
    }
    // "abcdefgha" agrees with a stored name in eight bytes and differs in the ninth, "longname_"
    // is only a prefix, and "A" differs in case. An exact lookup must reject them and the empty
    // name.
    for (const char *absent : {"", "abc", "abcdefgha", "abcdefghijk", "x", "x1000", "longname_", "longname_c", "A"})
        EXPECT_EQ(ms_find_name(ms, absent, 0), -1) << absent;
    // Abbreviations still take the first stored name the text begins.
    EXPECT_EQ(ms_find_name(ms, "abcdefgh", 1), 3);
    // longname_ begins rows 10 and 11. Where ms_find reports such a case as ambiguous,
    // ms_find_name returns the lower row.
    EXPECT_EQ(ms_find_name(ms, "longname_", 1), 10);
    EXPECT_EQ(ms_find_name(ms, "x1", 1), 7);
}

TEST_F(Stripe, EquationNumbersRangesAndValues)
{
    ms_stripe *ms = build({"a:x", "b:x", "b:y", "c:x"});
    parse_ctx ctx{};
    int q = 0;
    // Equation numbers start at 1, and "#2" and the name b lead to the same equation.
    EXPECT_EQ(ms_eq_index(&ctx, ms, "#2", 0, &q), 0);
    EXPECT_EQ(q, 2);
    EXPECT_EQ(ms_eq_index(&ctx, ms, "b", 0, &q), 0);
    EXPECT_EQ(q, 2);
    {
        err_capture cap;
        // There are three equations, so #4 is well formed but missing and gives 303; "#x" below is
        // not a number and gives the syntax code 198.
        EXPECT_EQ(ms_eq_index(&ctx, ms, "#4", 0, &q), 303);
        EXPECT_EQ(cap.text(), "equation #4 not found\n");
    }
    {
        err_capture cap;
        EXPECT_EQ(ms_eq_index(&ctx, ms, "#x", 0, &q), 198);
        EXPECT_EQ(cap.text(), "invalid syntax\n");
    }
    // With the fourth argument 1, "#0" is accepted and yields 0, which is no equation's number.
    EXPECT_EQ(ms_eq_index(&ctx, ms, "#0", 1, &q), 0);
    EXPECT_EQ(q, 0);
    int first = 0, end = 0;
    // Equation numbers start at 1, but the range counts elements from 0 and excludes its end: b
    // covers elements 1 and 2, hence 1 to 3.
    EXPECT_EQ(ms_eq_range_v14(ms, 2, 0, &first, &end), 0);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(end, 3);
    {
        err_capture cap;
        EXPECT_EQ(ms_eq_range_v14(ms, 5, 0, &first, &end), 111);
        EXPECT_EQ(cap.text(), "equation 5 not found\n");
    }
    // Outcome values.
    const double v[3] = {1, 2, 3};
    matst.matrix_class = MAT_CLASS_GLOBAL;
    mat_store("V", MAT_FULL, v, 3, 0, 0, 0, 2);
    matrix_handle h;
    mat_lookup("V", &h);
    ms = build({"a:x", "b:x", "c:x"});
    // Gives the equations a, b and c the values 1, 2 and 3. From then on "2" can select b by its
    // value.
    ASSERT_EQ(ms_set_eq_values(ms, &h), 0);
    EXPECT_EQ(ms_eq_index(&ctx, ms, "2", 0, &q), 0);
    EXPECT_EQ(q, 2);
    // The comparison is numeric, so "2.0" selects the same equation as "2" even though the texts
    // differ.
    EXPECT_EQ(ms_eq_index(&ctx, ms, "2.0", 0, &q), 0);
    EXPECT_EQ(q, 2);
    // Without equation names equation 1 is the whole capacity.
    interp.user_version = 1400;
    ms = build({"x", "y"});
    EXPECT_EQ(ms_eq_range(ms, 1, 0, &first, &end), 0);
    EXPECT_EQ(end, 2);
    // Version-15 equations.
    interp.user_version = 1500;
    ms = build({"y:x", "/sigma"});
    EXPECT_EQ(ms->neq, 2);
    EXPECT_EQ(ms->neq_fp, 2);
    EXPECT_EQ(ms_find_eq(&ctx, ms, "/sigma", 0, &q), 0);
    EXPECT_EQ(q, 2);
    EXPECT_EQ(ms_eq_range(ms, 2, 0, &first, &end), 0);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(end, 2);
    ms = build({"y:x", "/sigma", "/rho"});
    // The two neighbouring free parameters form one run, so neq is 2 with y. neq_fp counts them
    // apart, and ms_find_eq uses that numbering: y is 1, /sigma 2 and /rho 3.
    EXPECT_EQ(ms->neq, 2);
    EXPECT_EQ(ms->neq_fp, 3);
    EXPECT_EQ(ms_find_eq(&ctx, ms, "/rho", 0, &q), 0);
    EXPECT_EQ(q, 3);
}

TEST_F(Stripe, QueriesOfElements)
{
    ms_stripe *ms = build({"y:_cons", "y:x", "y:_cons", "1.g", "2b.g", "3o.g", "oL.x"});
    // The result is an index in the stripe, and the later of the two constants in elements 0 to 2
    // wins. A range without a constant gives -1, and one reaching past the seven elements gives
    // -1000.
    EXPECT_EQ(ms_last_cons(ms, 0, 3), 2);
    EXPECT_EQ(ms_last_cons(ms, 3, 7), -1);
    EXPECT_EQ(ms_last_cons(ms, 0, 8), -1000);
    char buf[64];
    ms_level_prefix(ms, 4, 1, buf);
    EXPECT_STREQ(buf, "2b");
    ms_level_prefix(ms, 5, 1, buf);
    EXPECT_STREQ(buf, "3o");
    ms_level_prefix(ms, 6, 1, buf);
    // For a variable the prefix is its operators, with the omitted mark in front.
    EXPECT_STREQ(buf, "oL");
    EXPECT_TRUE(ms_is_base(ms, 4));
    // 1.g is the first level of g but not its base, because 2b.g names level 2.
    EXPECT_FALSE(ms_is_base(ms, 3));
    ms = build({"1.h", "2.h"});
    ms_level_prefix(ms, 0, 1, buf);
    EXPECT_STREQ(buf, "1bn");
    // One named equation is enough; a stripe with unnamed elements alone has none.
    EXPECT_TRUE(ms_has_equations(build({"y:x"})));
    EXPECT_FALSE(ms_has_equations(build({"x", "z"})));
}

TEST_F(Stripe, ComparisonsOfParsedParts)
{
    ms_eldesc *b = ms_desc_new();
    parse_ctx ctx{};
    // Two descriptors are needed, since a second parse into work_ would overwrite the first side.
    auto cmp = [&](const char *x, const char *y, int mode) {
        ms_desc_parse(&ctx, work_, x, 1510, 1, 0, 1);
        ms_desc_parse(&ctx, b, y, 1510, 1, 0, 1);
        return ms_desc_term_compare(work_, b, mode);
    };
    EXPECT_EQ(cmp("1.a#2.b", "2.b#1.a", 0), 0);
    // The comparison ignores the joining sign, although a stripe stores the '@' form as a term of
    // its own.
    EXPECT_EQ(cmp("1.a#2.b", "1.a@2.b", 0), 0);
    // The order of the arguments matters. A base mark on the first side is accepted against a
    // plain level on the second, but a base mark on the second side must also be on the first.
    EXPECT_EQ(cmp("1b.a", "1.a", 0), 0);
    EXPECT_NE(cmp("1.a", "1b.a", 0), 0);
    // Abbreviation works in one direction too: the second name may be short for the first.
    EXPECT_EQ(cmp("income", "inc", 1), 0);
    EXPECT_NE(cmp("inc", "income", 1), 0);
    EXPECT_EQ(cmp("cov(e.y,e.x)", "cov(e.x,e.y)", 0), 0);
    EXPECT_NE(cmp("mean(x1,x2)", "mean(x2,x1)", 0), 0);
    ms_desc_free(b);
    ms_stripe *ms = build({"y:x", "z:x", "y:x"});
    // Elements 0 and 2 lie in different runs of y but have the same equation name and term, so
    // they are equal. Element 1 differs by its equation alone.
    EXPECT_EQ(ms_element_equal(&ctx, ms, 0, ms, 2), 0);
    EXPECT_NE(ms_element_equal(&ctx, ms, 0, ms, 1), 0);
    // The stripe has capacity 1 but no element yet. Indexes are checked against the elements
    // present, so 0 is already out of range.
    EXPECT_EQ(ms_get_desc(build({}, nullptr, nullptr, 1), 0, work_), 1000);
}

TEST_F(Stripe, DroppingBalancedFactors)
{
    parse_ctx ctx{};
    ASSERT_EQ(ms_desc_parse(&ctx, work_, "1.a#2b.b", 1510, 1, 0, 1), 0);
    ms_drop_entry list[] = {{"", "b", 0}};
    // Removes the factors named in list from the descriptor itself. Dropping b from 1.a#2b.b
    // leaves one part, and the type has to change from interaction to factor with it.
    ms_desc_drop_factors(work_, 1, list, "bal");
    char buf[64];
    ms_desc_format(work_, 2, 0, buf, sizeof buf);
    EXPECT_STREQ(buf, "1.a");
    EXPECT_EQ(work_->type, MS_TT_factor);
    ASSERT_EQ(ms_desc_parse(&ctx, work_, "1.a#2.b", 1510, 1, 0, 1), 0);
    ms_drop_entry both[] = {{"", "a", 0}, {"", "b", 0}};
    // When no part is left, the given name takes the place of the term.
    ms_desc_drop_factors(work_, 2, both, "bal");
    ms_desc_format(work_, 2, 0, buf, sizeof buf);
    EXPECT_STREQ(buf, "bal");
}

TEST_F(Stripe, DesignColumnsOfAFactorVariableList)
{
    // A hand-built list: L.x, the levels 1 (base) and 2 of g with "/" after
    // g, the cell 1.a@2.b, a latent column, then the constant.
    std::vector<ms_fvl_column> cols(5);
    // Fills one part of a column. base is the factor's base level, or -1 for none: level 1 with
    // base 1 is written 1b, level 2 with base 1 is 2, and level 2 with base -1 is 2 as well.
    // versus -1 means no comparison level.
    auto part = [](const char *op, const char *name, int level, int base) {
        ms_fvl_part p{};
        std::strcpy(p.op, op);
        std::strcpy(p.name, name);
        p.level = level;
        p.base = base;
        p.versus = -1;
        return p;
    };
    cols[0].kind = 0;
    cols[0].term = 0;
    cols[0].nvars = 1;
    cols[0].vars[0] = part("L", "x", 0, -1);
    cols[0].has_mean = 1;
    cols[1].kind = 1;
    // Columns 1 and 2 carry the same term number, which makes them two levels of one term g.
    cols[1].term = 1;
    cols[1].nfacs = 1;
    cols[1].facs[0] = part("", "g", 1, 1);
    cols[1].omitted = 1;
    cols[2].kind = 1;
    cols[2].term = 1;
    cols[2].nfacs = 1;
    cols[2].facs[0] = part("", "g", 2, 1);
    cols[3].kind = 3;
    cols[3].term = 2;
    cols[3].nfacs = 2;
    cols[3].facs[0] = part("", "a", 1, 1);
    cols[3].facs[1] = part("", "b", 2, -1);
    // The sign is stored on the part that follows it, so '@' on b gives a@b.
    cols[3].facs[1].atbar = '@';
    cols[4].kind = 2;
    cols[4].term = 3;
    // One flag per term, not per column: entry 1 belongs to g, so the slash comes after the last
    // column of g.
    const uint8_t slash[4] = {0, 1, 0, 0};
    // Five columns and four terms. The last two values reappear in the stripe as nobs 40 and sumw
    // 39.5.
    ms_fvl_view view{5, cols.data(), 4, slash, 1, 40, 39.5};
    ms_stripe *ms = ms_create("F", 10, 6);
    ASSERT_NE(ms, nullptr);
    ASSERT_EQ(ms_append_fv_view(ms, "y", &view, 0, 5, 1, 1), 0);
    EXPECT_EQ(ms->nel, 5);
    char buf[256];
    ASSERT_EQ(ms_elements_text(ms, 0, ms->nel, 2, 0, 1, 1, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "L.x 1b.g 2.g / 1b.a@2.b _cons");
    EXPECT_EQ(ms->neq, 1);
    EXPECT_EQ(ms->nomit, 1);
    EXPECT_EQ(ms->has_slash, 1);
    EXPECT_EQ(ms->nobs, 40u);
    EXPECT_EQ(ms->sumw, 39.5);
    // Without omitted marks the base level is still omitted.
    ms_stripe *m2 = ms_create("G", 10, 6);
    // Copies columns 1 and 2 with no equation name. The range ends with g, and the slash belonging
    // to g is still written.
    ASSERT_EQ(ms_append_fv_view(m2, nullptr, &view, 1, 3, 0, 0), 0);
    ASSERT_EQ(ms_elements_text(m2, 0, m2->nel, 2, 0, 1, 1, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "1b.g 2.g /");
}

TEST_F(Stripe, SizeReportOfFourElements)
{
    ms_stripe *ms = build({"a", "b", "c", "d"});
    err_capture cap;
    EXPECT_EQ(ms_size_report(ms), 0);
    const std::string t = cap.text();
    // Only this line of the report is pinned; streaming t shows the whole report when it does not
    // match.
    EXPECT_NE(t.find("Old total size:    1100 bytes"), std::string::npos) << t;
    EXPECT_EQ(ms_size_report_named("nosuch", 10), 111);
}

}  // namespace
