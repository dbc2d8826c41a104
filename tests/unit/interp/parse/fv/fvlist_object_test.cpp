// The factor-variable list object and its records: slots, deep copies,
// texts, cell tables (expansion, sorting, merging, rebuilding), contrast
// codings and rows, the level tree and the level lookup.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/parse/fv/fv_latent.h"
#include "tests/unit/matrix/fv_test_util.h"

namespace {

// Parses text or builds factors by hand, then reads the resulting records and cell tables
// directly. The tests share process-wide state (the numbered record slots, ksettings and
// latent_names), so a test that changes a limit or adds latent names has to put it back before it
// ends.
class FvObject : public FvTest {
protected:
    // A failed parse is recorded with EXPECT, not ASSERT, because ASSERT needs a function
    // returning void. The list stays owned by ctx, so callers must not free it behind its back.
    fvlist *parsed(const char *text)
    {
        EXPECT_EQ(parse(text), 0) << text << ": " << msg;
        return ctx.fvlist;
    }
    // An empty level vector leaves levels_given at 0, which gives a factor known by name only.
    // marks must be as long as levels, one mark for each level.
    static fv_fvar *new_factor(fvlist *fv, const char *name, std::vector<int32_t> levels)
    {
        fvop_spec spec;
        spec.levels = levels;
        spec.marks.assign(levels.size(), 0);
        spec.levels_given = levels.empty() ? 0 : 1;
        fv_fvar *f = nullptr;
        EXPECT_EQ(fvlist_fvar_get(fv, &f, name, 1, nullptr, &spec, false, false), 0);
        return f;
    }
    // Rows lie FV_PARTS_MAX apart however few factors the interaction has, so row 2, part 1 is at
    // 2 * FV_PARTS_MAX + 1. Nothing checks r, so the table must already hold that row.
    static void set_row(fv_iterm *it, int r, std::vector<int32_t> values)
    {
        for (size_t j = 0; j < values.size(); ++j) it->levels[static_cast<size_t>(r) * FV_PARTS_MAX + j] = values[j];
    }
    // Copies just the first nfactor values of the row; the rest of the FV_PARTS_MAX stride is
    // padding.
    static std::vector<int32_t> row(const fv_iterm *it, int r)
    {
        return std::vector<int32_t>(it->levels + static_cast<size_t>(r) * FV_PARTS_MAX,
                                    it->levels + static_cast<size_t>(r) * FV_PARTS_MAX + it->nfactor);
    }
};

TEST_F(FvObject, CreateFreeAndSlots)
{
    fvlist *a = fvlist_create();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->state, 1);
    EXPECT_EQ(a->capacity, ksettings.maxvar);
    EXPECT_EQ(a->ivar_capacity, ksettings.maxvar);
    EXPECT_EQ(a->n_terms + a->n_svars + a->n_fvars + a->n_iterms + a->n_ivars, 0);
    EXPECT_STREQ(fv_record_name(a), "_toc");
    EXPECT_EQ(nobj_record(a)->kind, FVK_TOC);
    fvlist *b = fvlist_create();
    ASSERT_NE(b, a);
    EXPECT_STREQ(fv_record_name(b), "_toc");
    ASSERT_EQ(fvlist_add_plain_term(a, nullptr, "x", 5, nullptr, false, false), 0);
    // The two lists already account for two records, so a count above two shows that the term
    // brought records of its own.
    EXPECT_GT(fv_slot_objects(0), 2);
    fvlist_reset_slot(nullptr, 0);
    EXPECT_EQ(fv_slot_objects(0), 0);

    // Without deep the records stay until the slot is cleared.
    a = fvlist_create();
    ASSERT_EQ(fvlist_add_plain_term(a, nullptr, "x", 5, nullptr, false, false), 0);
    fvlist_free(a, false);
    EXPECT_NE(nobj_find_payload("x", FVK_SVAR), nullptr);
    EXPECT_NE(nobj_find_payload("fv_term", FVK_TERM), nullptr);
    fvlist_reset_slot(nullptr, 0);
    EXPECT_EQ(nobj_find_payload("x", FVK_SVAR), nullptr);

    // To slot 18 and back; clearing 18 frees a list there.
    fvlist *fv = parsed("i.a##c.x L.y");
    // Counted while the list is in slot 0, so the move can be checked to take every record along,
    // not just the list itself.
    const int n0 = fv_slot_objects(0);
    fvlist_move_to_slot(fv, 18);
    EXPECT_EQ(fv_slot_objects(0), 0);
    EXPECT_EQ(fv_slot_objects(18), n0);
    EXPECT_EQ(fvlist_slot(fv), 18);
    fvlist_move_to_slot(fv, 0);
    EXPECT_EQ(fv_slot_objects(0), n0);
    EXPECT_EQ(fv_slot_objects(18), 0);
    EXPECT_EQ(desc(), "i.a x i.a#c.x L.y");
    fvlist_move_to_slot(fv, 18);
    fvlist_reset_slot(nullptr, 18);
    EXPECT_EQ(fv_slot_objects(18), 0);
    // The slot was cleared without a context, so ctx still points at the freed list and must be
    // nulled by hand before its next use.
    ctx.fvlist = nullptr;

    // Slot numbers outside 0..49 do nothing; slot 0 with a context clears
    // its list pointer.
    parsed("a");
    fvlist_reset_slot(&ctx, 50);
    EXPECT_NE(ctx.fvlist, nullptr);
    fvlist_reset_slot(&ctx, 0);
    EXPECT_EQ(ctx.fvlist, nullptr);
}

TEST_F(FvObject, DeepCopies)
{
    // The terms come out as a, b, i.a, i.b, i.a#i.b and then c.x after the slash, which puts the
    // interaction at index 4. The bound list (a b) covers the first two terms, hence the bound 2.
    ASSERT_EQ(parse("(a b) i.a##i.b / c.x", [](syntax_ctx &c) { c.fv_slash = 1; }), 0) << msg;
    fvlist *src = ctx.fvlist;
    const std::string before = desc();
    const int objects = fv_slot_objects(0);
    fvlist *copy = fvlist_clone(src);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(fv_list_desc(copy), before);
    EXPECT_EQ(copy->n_terms, src->n_terms);
    EXPECT_EQ(copy->n_factor_terms, src->n_factor_terms);
    EXPECT_EQ(copy->has_slash, 1);
    EXPECT_EQ(copy->n_bound_lists, 1);
    EXPECT_EQ(copy->bound_list_bounds[1], 2);
    // The copy's interaction points at the copy's factor records.
    const auto *it = static_cast<const fv_iterm *>(copy->terms[4]->record);
    EXPECT_EQ(it->fvar[0], copy->fvars[0]);
    // A pointer still aimed at the source's factor would dangle, or be freed twice, once either
    // list is released.
    EXPECT_NE(it->fvar[0], src->fvars[0]);
    fvlist_free(copy, true);
    EXPECT_EQ(fv_slot_objects(0), objects);
    EXPECT_EQ(desc(), before);

    // The latent count travels too.
    ASSERT_EQ(latent_names_reset(), 0);
    ASSERT_EQ(parse("Frailty x", [](syntax_ctx &c) { c.fv_latent = 1; }), 0) << msg;
    copy = fvlist_clone(ctx.fvlist);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->n_latent_terms, 1);
    fvlist_free(copy, true);
    latent_names_reset();
}

TEST_F(FvObject, TextsOfTermsAndColumns)
{
    ASSERT_EQ(parse("a b / c", [](syntax_ctx &c) { c.fv_slash = 1; }), 0);
    std::string out;
    err_capture cap;
    // A start of -1 is refused, while -1 as the end runs on past the slash. A start of 3, one past
    // the last of the three terms, is no error and gives an empty text.
    EXPECT_EQ(fvlist_terms_text(ctx.fvlist, &out, -1, -1), 1000);
    EXPECT_EQ(cap.text(), "system limit exceeded - see manual\n");
    ASSERT_EQ(fvlist_terms_text(ctx.fvlist, &out, 0, -1), 0);
    EXPECT_NE(out.find(" / "), std::string::npos);
    ASSERT_EQ(fvlist_terms_text(ctx.fvlist, &out, 3, -1), 0);
    EXPECT_EQ(out, "");
    // Columns are named only once they are made.
    ctx.fvlist->state = 4;
    ASSERT_EQ(fvlist_text_range(ctx.fvlist, &out, 0, -1), 0);
    EXPECT_EQ(out, "");
}

TEST_F(FvObject, ContrastNamesReferencesAndRows)
{
    char buf[16] = {};
    int pos = 0;
    ASSERT_EQ(contrast_op_prefix(FVC_ar, buf, 16, &pos), 0);
    EXPECT_STREQ(buf, "ar");
    EXPECT_EQ(pos, 2);
    // An unknown coding is not an error: nothing is appended and pos stays at 2.
    ASSERT_EQ(contrast_op_prefix(99, buf, 16, &pos), 0);
    EXPECT_EQ(pos, 2);
    // With size 10 the last index is 9, so the two letters of "ar" do not fit from there.
    pos = 9;
    EXPECT_EQ(contrast_op_prefix(FVC_ar, buf, 10, &pos), 1000);

    fvlist *fv = fvlist_create();
    fv_fvar *f = new_factor(fv, "g", {1, 2, 3, 4});
    // The second argument is a zero-based level index, the result a level value, and -1 means no
    // single reference level. Here index 1 has two later levels (3 and 4), index 2 has just 4, and
    // index 3 has none.
    f->coding = FVC_h;
    EXPECT_EQ(fvar_contrast_ref(f, 1), -1);
    EXPECT_EQ(fvar_contrast_ref(f, 2), 4);
    EXPECT_EQ(fvar_contrast_ref(f, 3), -1);
    // The reference is the next level: index 0 gives 2, and the last index has none.
    f->coding = FVC_a;
    EXPECT_EQ(fvar_contrast_ref(f, 0), 2);
    EXPECT_EQ(fvar_contrast_ref(f, 3), -1);
    // The reference is the level before: index 2 (level 3) gives 2, and index 0 has none.
    f->coding = FVC_ar;
    EXPECT_EQ(fvar_contrast_ref(f, 0), -1);
    EXPECT_EQ(fvar_contrast_ref(f, 2), 2);
    f->coding = FVC_j;
    EXPECT_EQ(fvar_contrast_ref(f, 1), 1);
    f->coding = FVC_r;
    f->base_level = 3;
    EXPECT_EQ(fvar_contrast_ref(f, 0), 3);
    f->coding = FVC_g;
    EXPECT_EQ(fvar_contrast_ref(f, 0), -1);

    // (1, -1, 0), (1, -1) and (0, 0) normalise to (1, -1).
    const double rows[] = {3, 1, -1, 0, 2, 1, -1, 2, 0, 0};
    double *out = nullptr;
    int n = 0;
    ASSERT_EQ(contrast_rows_store("g", FVK_LEVELS, rows, 3, &out, &n, false), 0);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(std::vector<double>(out, out + 3), (std::vector<double>{2, 1, -1}));
    // The attribute holds the number of stored doubles, length prefixes included: 1 + 2 = 3.
    EXPECT_EQ(nobj_record(out)->attribute, 3);
    // The weights add up to 2, not 0, so the row is refused unless the last argument is true.
    const double bad[] = {2, 1, 1};
    err_capture cap;
    EXPECT_EQ(contrast_rows_store("g", FVK_LEVELS, bad, 1, &out, &n, false), 198);
    EXPECT_EQ(cap.text(), "invalid contrast vector\n");
    EXPECT_EQ(contrast_rows_store("g", FVK_LEVELS, bad, 1, &out, &n, true), 0);
    EXPECT_EQ(n, 1);
    const double none[] = {2, 0, 0};
    EXPECT_EQ(contrast_rows_store("g", FVK_LEVELS, none, 1, &out, &n, false), 0);
    EXPECT_EQ(out, nullptr);

    // Appending a vector keeps the old values when asked.
    const double v1[] = {5, 6};
    // Each appended vector is stored behind its own length, giving {2, 5, 6} and then {1, 5}. Go
    // on with the returned pointer, as the old one may no longer be valid.
    double *vec = nobj_append_vector("g", FVK_LEVELS, nullptr, false, v1, 2);
    vec = nobj_append_vector("g", FVK_LEVELS, vec, true, v1, 1);
    EXPECT_EQ(nobj_record(vec)->attribute, 5);
    EXPECT_EQ(std::vector<double>(vec, vec + 5), (std::vector<double>{2, 5, 6, 1, 5}));
    fvlist_free(fv, true);
}

TEST_F(FvObject, ExpandingSortingMergingAndRebuildingCells)
{
    fvlist *fv = fvlist_create();
    fv_fvar *a = new_factor(fv, "a", {1, 2, 3});
    fv_fvar *b = new_factor(fv, "b", {1, 2, 3, 4});
    fv_term ta{FVT_FACTOR, 0, a}, tb{FVT_FACTOR, 0, b};
    ASSERT_EQ(fvlist_combine_terms(fv, &ta, &tb, 0), 0);
    ASSERT_EQ(fv->n_iterms, 1);
    fv_iterm *it = fv->iterms[0];
    ASSERT_EQ(iterm_cells_expand(fv, 0), 0);
    ASSERT_EQ(it->nrows, 12);
    EXPECT_EQ(row(it, 0), (std::vector<int32_t>{1, 1}));
    EXPECT_EQ(row(it, 1), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(row(it, 11), (std::vector<int32_t>{3, 4}));
    // The last factor varies fastest, so row 5 = 1 * 4 + 1 is the second level of both.
    // level_index holds zero-based positions, where levels holds the values.
    EXPECT_EQ(it->level_index[FV_PARTS_MAX * 5 + 1], 1);   // cell (2, 2)
    EXPECT_EQ(it->fixed[0], 1);
    EXPECT_EQ(it->distinct[1], 4);
    const int32_t saved = ksettings.maxvar;
    // The 3 * 4 = 12 cells now exceed the limit. The check below is an EXPECT so that a failure
    // still reaches the line restoring maxvar.
    ksettings.maxvar = 10;
    err_capture cap;
    EXPECT_EQ(iterm_cells_expand(fv, 0), 907);
    ksettings.maxvar = saved;

    // (2,1), (1,2), (2,1) sort to (1,2), (2,1), the frequencies added.
    ASSERT_EQ(iterm_alloc_cells(it, 3, true), 0);
    set_row(it, 0, {2, 1});
    set_row(it, 1, {1, 2});
    set_row(it, 2, {2, 1});
    // The two (2,1) rows add up to 1 + 3 = 4, while (1,2) keeps its 2.
    it->row_freq[0] = 1, it->row_freq[1] = 2, it->row_freq[2] = 3;
    it->omit[0] = 1;
    ASSERT_EQ(iterm_cells_sort(it), 0);
    ASSERT_EQ(it->nrows, 2);
    EXPECT_EQ(row(it, 0), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(row(it, 1), (std::vector<int32_t>{2, 1}));
    EXPECT_EQ(it->row_freq[0], 2);
    EXPECT_EQ(it->row_freq[1], 4);
    EXPECT_EQ(it->omit[1], 1);   // the mark of the first of the equal cells

    // Rebuilding from the level combinations alone.
    ASSERT_EQ(iterm_cells_rebuild(it), 0);
    EXPECT_EQ(it->nrows, 12);
    EXPECT_EQ(it->level_index[FV_PARTS_MAX * 11], 2);
    // A factor without levels makes the product zero, which is a success with an empty table and a
    // null levels pointer.
    b->nlevels = 0;
    ASSERT_EQ(iterm_cells_rebuild(it), 0);
    EXPECT_EQ(it->nrows, 0);
    EXPECT_EQ(it->levels, nullptr);
    fvlist_free(fv, true);

    // Cells of b#a merged into a#b come in a#b's order.
    ASSERT_EQ(parse("o(1 2).a#o(3 4).b"), 0) << msg;
    fv_iterm *first = static_cast<fv_iterm *>(ctx.fvlist->terms[0]->record);
    // These factors belong to another list, so they can match those of a#b by name but not by
    // record pointer.
    fvlist *other = fvlist_create();
    fv_fvar *b2 = new_factor(other, "b", {});
    fv_fvar *a2 = new_factor(other, "a", {});
    fv_iterm second{};
    second.fvar[0] = b2, second.fvar[1] = a2, second.nfactor = 2;
    std::vector<int32_t> cells(FV_PARTS_MAX, 0);
    // The cell reads b = 5, a = 6, so in a#b's order it must arrive as (6, 5).
    cells[0] = 5, cells[1] = 6;
    second.levels = cells.data();
    second.nrows = 1;
    ASSERT_EQ(iterm_merge_cells(first, &second), 0);
    ASSERT_EQ(first->nrows, 3);
    EXPECT_EQ(row(first, 2), (std::vector<int32_t>{6, 5}));
    fvlist_free(other, false);
}

TEST_F(FvObject, LevelTreeAndLookup)
{
    lvtree t;
    t.nkey = 2;
    const int32_t keys[][2] = {{2, 1}, {1, 2}, {2, 1}, {1, 1}, {3, 0}};
    int64_t fresh = 0;
    // Each call adds 1 to the node's frequency and 2 to its sum. fresh goes up only for a new key,
    // so the repeated (2, 1) leaves it at 4 after five calls.
    for (const auto &k : keys) ASSERT_EQ(lvtree_add(&t, k, nullptr, 0, 1, 2, false, &fresh), 0);
    EXPECT_EQ(fresh, 4);
    // A masked position matches any value: (1, *) reaches two nodes.
    const int32_t any1[2] = {1, 99};
    const uint8_t mask[2] = {0, 1};
    ASSERT_EQ(lvtree_add(&t, any1, mask, 0, 10, 0, true, nullptr), 0);
    // Lookup-only adds nothing new.
    const int32_t absent[2] = {9, 9};
    ASSERT_EQ(lvtree_add(&t, absent, nullptr, 0, 1, 1, true, &fresh), 0);
    EXPECT_EQ(fresh, 4);
    fv_iterm it{};
    std::vector<int32_t> levels(FV_PARTS_MAX * 4);
    std::vector<double> sums(4), freq(4);
    // The export writes into these caller-owned arrays, so they need room for all four nodes,
    // FV_PARTS_MAX levels to a row. Rows come out in key order: (1,1), (1,2), (2,1), (3,0).
    it.levels = levels.data(), it.row_sum = sums.data(), it.row_freq = freq.data();
    ASSERT_EQ(lvtree_export_cells(&t, &it, 2, true), 0);
    ASSERT_EQ(it.nrows, 4);
    EXPECT_EQ(levels[0], 1);
    EXPECT_EQ(levels[1], 1);
    EXPECT_EQ(freq[0], 11);
    EXPECT_EQ(freq[1], 11);
    EXPECT_EQ(freq[2], 2);   // (2, 1) twice
    EXPECT_EQ(sums[2], 2);   // 4 / 2
    lvtree_free(&t);

    fv_fvar f{};
    std::vector<int32_t> lv;
    // Even values leave gaps, so an odd value inside the range, such as 31, must be reported as
    // absent and not as its neighbour.
    for (int i = 0; i < 17; ++i) lv.push_back(2 * i);
    f.levels = lv.data();
    f.first_consecutive = -1;
    f.nlevels = 16;
    EXPECT_EQ(fvterm_level_lookup(&f, 30), 15);
    EXPECT_EQ(fvterm_level_lookup(&f, 31), -1);
    f.nlevels = 17;
    EXPECT_EQ(fvterm_level_lookup(&f, 32), 16);
    EXPECT_EQ(fvterm_level_lookup(&f, 0), 0);
    EXPECT_EQ(fvterm_level_lookup(&f, 33), -1);
    lv = {3, 4, 5};
    f.levels = lv.data();
    f.nlevels = 3;
    // For a run of consecutive levels this is the first value, and the position follows by
    // subtraction: 5 - 3 = 2, while 6 - 3 = 3 is not below nlevels. The -1 above marks levels with
    // no such run.
    f.first_consecutive = 3;
    EXPECT_EQ(fvterm_level_lookup(&f, 5), 2);
    EXPECT_EQ(fvterm_level_lookup(&f, 6), -1);

    fvop_spec spec;
    // The array still holds three values, so the count has to be refused before any level is read.
    f.nlevels = 11001;
    err_capture cap;
    EXPECT_EQ(fvspec_from_fvar(&spec, &f), 198);
    EXPECT_EQ(cap.text(), "too many levels\n");
}

TEST_F(FvObject, PlainPartsOfAList)
{
    fvlist *src = parsed("x i.a a#b");
    ASSERT_EQ(fvlist_add_plain_term(src, nullptr, "_cons", 0, nullptr, false, false), 0);
    fvlist *parts = nullptr;
    ASSERT_EQ(fvlist_build_from_parts(src, &parts), 0);
    // The interaction a#b is split into its factors, i.a is listed once although it occurs twice,
    // and _cons is left out.
    EXPECT_EQ(fv_list_desc(parts), "x i.a i.b");

    // Latent names: the list is full at its capacity.
    ASSERT_EQ(latent_names_reset(), 0);
    latent_names.capacity = 1;
    ASSERT_EQ(latent_name_add("A", 0), 0);
    err_capture cap;
    EXPECT_EQ(latent_name_add("B", 0), 103);
    EXPECT_EQ(latent_name_add("A", 2), 0);   // a listed name takes the new count
    EXPECT_EQ(latent_names.level_counts[0], 2);
    // The list is still full, yet the code is 198 and not 103, so the name is checked before the
    // capacity.
    EXPECT_EQ(latent_name_add("a.b", 0), 198);
    latent_names_reset();
}

}  // namespace
