// The PDF paragraph and table store: ids, defaults, release by type,
// growth that keeps old cells in place, text runs, borders, spans, rows
// and columns.
#include <gtest/gtest.h>

#include "kernel/docs/pdf/pdf_store.h"

namespace {

// Ids depend on what the two global containers already hold, so each test declares one of these
// first. Clearing on the way out as well covers a test that an ASSERT ends early.
struct store_reset {
    store_reset()
    {
        pdft_paragraphs.clear();
        pdft_tables.clear();
    }
    ~store_reset()
    {
        pdft_paragraphs.clear();
        pdft_tables.clear();
    }
};

// Rows and columns count from 1 here, and at() takes them from 0. Nothing is checked, so the id
// must name a live table and the place must lie inside it. Call it again after a change of the
// table's shape rather than keep the reference.
pdft_cell &cell(int32_t id, int32_t r, int32_t c) { return *pdft_table_find(id)->at(r - 1, c - 1); }

pdft_run text_run(const std::string &text, int32_t kind = -1)
{
    pdft_run r;
    r.text = text;
    r.font_kind = kind;
    return r;
}

// A new table id is one above the highest in use, not the first gap: with 0 and 2 left the next is
// 3, and once 3 and 2 are released as well, only 0 is left and the next is 1.
TEST(PdfStore, IdsAfterRelease)
{
    store_reset s;
    EXPECT_EQ(pdft_paragraph_new(), 0);
    // Paragraphs and tables number separately, so both start at 0.
    EXPECT_EQ(pdft_table_new(1, 1), 0);
    EXPECT_EQ(pdft_table_new(1, 1), 1);
    EXPECT_EQ(pdft_table_new(1, 1), 2);
    pdft_table_release(1, 1);
    EXPECT_EQ(pdft_table_new(1, 1), 3);
    pdft_table_release(3, 1);
    EXPECT_EQ(pdft_table_new(1, 1), 3);
    pdft_table_release(3, 1);
    pdft_table_release(2, 1);
    EXPECT_EQ(pdft_table_new(1, 1), 1);
    pdft_paragraph_new();
    // An id of -1 releases all paragraphs, here the two made above.
    pdft_paragraph_release(-1);
    EXPECT_TRUE(pdft_paragraphs.empty());
}

TEST(PdfStore, ReleaseByTypeKeepsOthers)
{
    store_reset s;
    pdft_table_new(1, 1);
    pdft_table_new(1, 1);
    pdft_table_find(1)->type = 2;
    pdft_table_new(1, 1);
    // With -1 for the id the type decides: tables 0 and 2 still have the default type 1 and go,
    // while table 1 was changed to type 2 and stays under its old id.
    pdft_table_release(-1, 1);
    ASSERT_EQ(pdft_tables.size(), 1u);
    EXPECT_NE(pdft_table_find(1), nullptr);
}

TEST(PdfStore, NewTableDefaults)
{
    store_reset s;
    const int32_t id = pdft_table_new(3, 4);
    pdft_table *t = pdft_table_find(id);
    ASSERT_EQ(t->cells.size(), 12u);
    EXPECT_EQ(t->row_records.size(), 3u);
    // Column widths are shares of the whole that add up to 1, so four columns get 1/4 each.
    for (double w : t->col_widths) EXPECT_DOUBLE_EQ(w, 0.25);
    for (const pdft_cell &c : t->cells) {
        EXPECT_EQ(c.margin_top, 2.0);
        EXPECT_EQ(c.margin_right, 2.0);
        EXPECT_EQ(c.left.width, 1.0);
        EXPECT_EQ(c.bottom.r, 0);
        EXPECT_EQ(c.background.r, -1);
        EXPECT_EQ(c.valign, 5);
        EXPECT_EQ(c.rowspan, 1);
        EXPECT_EQ(c.colspan, 1);
    }
    EXPECT_EQ(t->side_top.width, 1.0);
    EXPECT_EQ(t->type, 1);
    // Ids start at 0, so -1 can't be mistaken for a parent table.
    EXPECT_EQ(t->parent, -1);
}

// Each text spells its own place as 10 * row + column, so a cell that slid while the table grew
// from 2 x 2 to 3 x 4 would show the wrong number, such as 12 where 21 belongs.
TEST(PdfStore, ExtendKeepsCellsInTheirRowAndColumn)
{
    store_reset s;
    const int32_t id = pdft_table_new(2, 2);
    for (int r = 1; r <= 2; ++r)
        for (int c = 1; c <= 2; ++c) pdft_cell_add_run(id, r, c, false, text_run(std::to_string(10 * r + c)), false);
    // The second argument is the number of cells gained, 12 in the new shape less the 4 there
    // were; the last two are the rows and columns gained.
    EXPECT_EQ(pdft_table_extend(id, 3 * 4 - 4, 1, 2), id);
    pdft_table *t = pdft_table_find(id);
    EXPECT_EQ(t->rows, 3);
    EXPECT_EQ(t->cols, 4);
    ASSERT_EQ(t->cells.size(), 12u);
    EXPECT_EQ(t->row_records.size(), 3u);
    for (double w : t->col_widths) EXPECT_DOUBLE_EQ(w, 0.25);
    for (int r = 1; r <= 2; ++r)
        for (int c = 1; c <= 2; ++c) EXPECT_EQ(cell(id, r, c).runs.at(0).text, std::to_string(10 * r + c));
    EXPECT_TRUE(cell(id, 1, 3).runs.empty());
    EXPECT_TRUE(cell(id, 3, 1).runs.empty());
    // An unknown table gives -1, since 0 would be a valid id.
    EXPECT_EQ(pdft_table_extend(99, 1, 1, 0), -1);
}

TEST(PdfStore, LayoutFieldsAndSnapshot)
{
    store_reset s;
    const int32_t id = pdft_table_new(2, 2);
    pdft_row_set(id, 0, 5, 6, 7);
    // A negative value means keep: 5, 6, 7 followed by -1, 9, -1 leaves 5, 9, 7.
    pdft_row_set(id, 0, -1, 9, -1);
    double a, b, c;
    int32_t k;
    pdft_row_get(id, 0, &a, &b, &c, &k);
    EXPECT_EQ(a, 5);
    EXPECT_EQ(b, 9);
    EXPECT_EQ(c, 7);
    pdft_table_set_offset(id, 3, 4);
    // Offsets are stricter than row values: zero is ignored as well as a negative number, so 3 and
    // 4 both stay.
    pdft_table_set_offset(id, 0, -2);
    EXPECT_EQ(pdft_table_find(id)->x_offset, 3);
    EXPECT_EQ(pdft_table_find(id)->y_offset, 4);
    pdft_cell_add_run(id, 1, 1, true, text_run("a"), true);
    pdft_cell_add_run(id, 1, 1, true, text_run("b"), true);
    pdft_cell_snapshot snap;
    // The snapshot counts rows and columns from 0, so this is the cell that got its runs as (1,
    // 1). Its text stays empty for these rich runs instead of reading "ab", and the sizes are -1
    // because there is no image.
    ASSERT_EQ(pdft_cell_get(id, 0, 0, &snap), 0);
    EXPECT_EQ(snap.text, "");
    EXPECT_EQ(snap.image_width, -1.0);
    EXPECT_EQ(snap.image_height, -1.0);
    EXPECT_EQ(pdft_cell_get(id, 2, 0, &snap), 1);
    EXPECT_EQ(pdft_row_set(id, 5, 1, 1, 1), 1);
}

// A run of kind -2 melts into the run before it if that one is also -2 and has no line break. The
// result tells which happened: 1 for a new run, 0 for text joined to the last one, -1 for no such
// paragraph.
TEST(PdfStoreRuns, ResetTagRunsJoinUntilALineBreak)
{
    store_reset s;
    const int32_t p = pdft_paragraph_new();
    EXPECT_EQ(pdft_paragraph_add_run(p, text_run("one ", -2)), 1);
    EXPECT_EQ(pdft_paragraph_add_run(p, text_run("two", -2)), 0);
    ASSERT_EQ(pdft_paragraphs[p].runs.size(), 1u);
    EXPECT_EQ(pdft_paragraphs[p].runs[0].text, "one two");
    pdft_paragraphs[p].runs.back().line_breaks = 1;
    EXPECT_EQ(pdft_paragraph_add_run(p, text_run("three", -2)), 1);
    EXPECT_EQ(pdft_paragraph_add_run(p, text_run("x", 0)), 1);
    // The run before has kind 0, so this one can't join it. The four runs are then "one two",
    // "three", "x" and "y".
    EXPECT_EQ(pdft_paragraph_add_run(p, text_run("y", -2)), 1);
    EXPECT_EQ(pdft_paragraphs[p].runs.size(), 4u);
    EXPECT_EQ(pdft_paragraph_add_run(77, text_run("z")), -1);
}

// The fourth argument of pdft_cell_add_run asks for a rich run and the last one for appending.
// Plain appends grow the single run, a rich append adds a second run and turns the cell rich, and
// a plain replace drops them all and makes it plain again.
TEST(PdfStoreRuns, CellTextAppendReplaceAndObjects)
{
    store_reset s;
    const int32_t id = pdft_table_new(2, 2);
    pdft_cell_add_run(id, 1, 1, false, text_run("ab"), true);
    pdft_cell_add_run(id, 1, 1, false, text_run("cd"), true);
    ASSERT_EQ(cell(id, 1, 1).runs.size(), 1u);
    EXPECT_EQ(cell(id, 1, 1).runs[0].text, "abcd");
    EXPECT_EQ(cell(id, 1, 1).kind, PDFT_PLAIN);
    pdft_cell_add_run(id, 1, 1, true, text_run("e"), true);
    EXPECT_EQ(cell(id, 1, 1).runs.size(), 2u);
    EXPECT_EQ(cell(id, 1, 1).kind, PDFT_RICH);
    pdft_cell_add_run(id, 1, 1, false, text_run("f"), false);
    EXPECT_EQ(cell(id, 1, 1).runs.size(), 1u);
    EXPECT_EQ(cell(id, 1, 1).kind, PDFT_PLAIN);

    pdft_cell_set_image(id, 1, 2, "/x/y.png");
    // An image cell keeps its path as the text of its run, so this text must be ignored even
    // though it asks to replace.
    pdft_cell_add_run(id, 1, 2, false, text_run("text"), false);
    EXPECT_EQ(cell(id, 1, 2).runs.at(0).text, "/x/y.png");
    EXPECT_EQ(cell(id, 1, 2).kind, PDFT_IMAGE);

    // Line breaks take places from 0, so (1, 0) is cell(id, 2, 1). An empty cell first gets a run
    // to carry the break, and the next break raises the count on that same run.
    pdft_cell_add_linebreak(id, 1, 0);
    EXPECT_EQ(cell(id, 2, 1).runs.size(), 1u);
    EXPECT_EQ(cell(id, 2, 1).runs[0].line_breaks, 1);
    EXPECT_EQ(cell(id, 2, 1).kind, PDFT_RICH);
    pdft_cell_add_linebreak(id, 1, 0);
    EXPECT_EQ(cell(id, 2, 1).runs[0].line_breaks, 2);
    int32_t breaks = -1;
    // Counted from 0, (1, 1) is the untouched cell in the second row and column. The call still
    // returns a string that can be read, and it overwrites the -1 in breaks.
    EXPECT_EQ(*pdft_cell_run_text(id, 1, 1, 0, &breaks), "");
    EXPECT_EQ(breaks, 0);
    EXPECT_EQ(pdft_cell_add_run(id, 3, 1, false, text_run("x"), false), 1);
}

TEST(PdfStoreRuns, StyleBits)
{
    store_reset s;
    const int32_t id = pdft_table_new(1, 3);
    pdft_cell_add_run(id, 1, 1, false, text_run("t"), false);
    pdft_cell_set_style_bits(id, 0, 0, 8);
    EXPECT_EQ(cell(id, 1, 1).runs[0].style, 8);
    EXPECT_EQ(cell(id, 1, 1).kind, PDFT_RICH);
    pdft_cell_add_run(id, 1, 2, false, text_run(""), false);
    // Without text there is nothing to style, so the cell stays plain, unlike the one before it.
    pdft_cell_set_style_bits(id, 0, 1, 8);
    EXPECT_EQ(cell(id, 1, 2).kind, PDFT_PLAIN);
    pdft_run a = text_run("a");
    a.style = 1;
    pdft_cell_add_run(id, 1, 3, true, a, true);
    pdft_cell_add_run(id, 1, 3, true, text_run("b"), true);
    pdft_cell_set_style_bits(id, 0, 2, 8);
    // The bits are added to what each run has: 1 | 8 is 9, and 0 | 8 is 8.
    EXPECT_EQ(cell(id, 1, 3).runs[0].style, 9);
    EXPECT_EQ(cell(id, 1, 3).runs[1].style, 8);
}

// A line between two cells is stored twice, as right and left or as bottom and top of the
// neighbours. Both copies must change together, and the other sides of the neighbours must stay at
// 1.
TEST(PdfStoreBorders, CellSidesWriteBothCopies)
{
    store_reset s;
    const int32_t id = pdft_table_new(3, 3);
    pdft_cell_set_borderwidth(id, 1, 1, "all", 4);
    EXPECT_EQ(cell(id, 1, 1).top.width, 4);
    EXPECT_EQ(cell(id, 1, 1).left.width, 4);
    EXPECT_EQ(cell(id, 1, 1).right.width, 4);
    EXPECT_EQ(cell(id, 1, 1).bottom.width, 4);
    EXPECT_EQ(cell(id, 1, 2).left.width, 4);
    EXPECT_EQ(cell(id, 2, 1).top.width, 4);
    EXPECT_EQ(cell(id, 1, 2).top.width, 1);
    EXPECT_EQ(cell(id, 2, 2).top.width, 1);
    // The last row has no neighbour below, so only the cell's own copy can be written.
    pdft_cell_set_borderwidth(id, 3, 2, "bottom", 5);
    EXPECT_EQ(cell(id, 3, 2).bottom.width, 5);
    pdft_cell_set_borderwidth(id, 2, 2, "Left", 6);  // a capital acts as "right"
    EXPECT_EQ(cell(id, 2, 2).right.width, 6);
    EXPECT_EQ(cell(id, 2, 3).left.width, 6);
    EXPECT_EQ(cell(id, 2, 2).left.width, 1);
    pdft_cell_set_margin(id, 1, 1, "top", 7);
    // A side name that is not known falls through to the right margin.
    pdft_cell_set_margin(id, 1, 1, "other", 8);
    EXPECT_EQ(cell(id, 1, 1).margin_top, 7);
    EXPECT_EQ(cell(id, 1, 1).margin_right, 8);
    EXPECT_EQ(cell(id, 1, 1).margin_left, 2);
}

TEST(PdfStoreBorders, InsideHorizontal)
{
    store_reset s;
    const int32_t one = pdft_table_new(1, 2);
    pdft_table_set_borderwidth(one, "insideh", 3);
    EXPECT_EQ(cell(one, 1, 1).bottom.width, 3);
    // With a single row there is no inner line to colour: the cells keep 0 and only the table's
    // own inside_h takes the 9. The width call above does reach the cell's bottom.
    pdft_table_set_bordercolor(one, "insideh", 9, 9, 9);
    EXPECT_EQ(cell(one, 1, 1).bottom.r, 0);
    EXPECT_EQ(pdft_table_find(one)->inside_h.r, 9);

    const int32_t id = pdft_table_new(4, 1);
    pdft_table_set_bordercolor(id, "insideh", 200, 0, 0);
    // Rows 2 to 4 take the colour on top, but only row 3 takes it at the bottom, so the two copies
    // agree just on the line between rows 3 and 4.
    struct {
        int row, top, bottom;
    } want[] = {{1, 0, 0}, {2, 200, 0}, {3, 200, 200}, {4, 200, 0}};
    for (auto &w : want) {
        EXPECT_EQ(cell(id, w.row, 1).top.r, w.top) << w.row;
        EXPECT_EQ(cell(id, w.row, 1).bottom.r, w.bottom) << w.row;
    }
    pdft_table_set_borderwidth(id, "all", 0.5);
    EXPECT_EQ(cell(id, 3, 1).left.width, 0.5);
    EXPECT_EQ(pdft_table_find(id)->inside_v.width, 0.5);
}

// A span of 3 from row 1 covers rows 2 and 3, whose rowspan becomes 0. The switches go to 0 on the
// lines inside the span, while the bottom of row 3 is its outer edge and stays 1.
TEST(PdfStoreSpans, RowSpanAndItsSwitches)
{
    store_reset s;
    const int32_t id = pdft_table_new(4, 4);
    pdft_cell_set_rowspan(id, 1, 2, 3);
    EXPECT_EQ(cell(id, 1, 2).rowspan, 3);
    EXPECT_EQ(cell(id, 1, 2).colspan, 1);
    EXPECT_EQ(cell(id, 2, 2).rowspan, 0);
    EXPECT_EQ(cell(id, 2, 2).top_switch, 0);
    EXPECT_EQ(cell(id, 2, 2).bottom_switch, 0);
    EXPECT_EQ(cell(id, 3, 2).top_switch, 0);
    EXPECT_EQ(cell(id, 3, 2).bottom_switch, 1);
    // The cell below is covered: a second span changes nothing.
    pdft_cell_set_rowspan(id, 1, 2, 2);
    EXPECT_EQ(cell(id, 1, 2).rowspan, 3);
    // Going back to 1 frees the covered cells, and only then can another span be set. A span of 2
    // covers row 2 alone, so row 3 is an ordinary cell again with its top line on.
    pdft_cell_set_rowspan(id, 1, 2, 1);
    pdft_cell_set_rowspan(id, 1, 2, 2);
    EXPECT_EQ(cell(id, 1, 2).rowspan, 2);
    EXPECT_EQ(cell(id, 3, 2).rowspan, 1);
    EXPECT_EQ(cell(id, 3, 2).top_switch, 1);
}

TEST(PdfStoreSpans, BlockSpan)
{
    store_reset s;
    const int32_t id = pdft_table_new(4, 4);
    // Two rows and three columns from (2, 2) cover the block down to (3, 4). Lines on its outer
    // edge keep their switch at 1 and inner ones get 0.
    pdft_cell_set_span(id, 2, 2, 2, 3);
    EXPECT_EQ(cell(id, 2, 2).rowspan, 2);
    EXPECT_EQ(cell(id, 2, 2).colspan, 3);
    EXPECT_EQ(cell(id, 2, 3).content_start, 0);
    EXPECT_EQ(cell(id, 2, 4).content_start, 0);
    EXPECT_EQ(cell(id, 3, 2).left_switch, 1);
    EXPECT_EQ(cell(id, 3, 2).top_switch, 0);
    EXPECT_EQ(cell(id, 3, 4).right_switch, 1);
    EXPECT_EQ(cell(id, 3, 4).bottom_switch, 1);
    EXPECT_EQ(cell(id, 3, 3).rowspan, 0);
    // Unlike pdft_cell_set_rowspan with 1, this does not undo a block.
    pdft_cell_set_span(id, 2, 2, 1, 1);
    EXPECT_EQ(cell(id, 2, 2).rowspan, 2);
    // A span out of the table is refused, never written past it.
    EXPECT_EQ(pdft_cell_set_span(id, 4, 4, 3, 3), 0);
    EXPECT_EQ(cell(id, 4, 4).rowspan, 1);
}

TEST(PdfStoreRows, AddRowBorders)
{
    store_reset s;
    const int32_t id = pdft_table_new(2, 2);
    pdft_table_set_borderwidth(id, "top", 3);
    cell(id, 1, 1).top.width = 3;
    // The second argument is the number of rows that stay above the new one. At 0 the new row
    // takes its top from the table's top side, and at the end its bottom comes from the table's
    // bottom side; the edge towards its neighbour matches that neighbour's.
    pdft_table_add_row(id, 0);
    EXPECT_EQ(pdft_table_find(id)->rows, 3);
    EXPECT_EQ(pdft_table_find(id)->row_records.size(), 3u);
    EXPECT_EQ(cell(id, 1, 1).top.width, 3);
    EXPECT_EQ(cell(id, 1, 1).bottom.width, cell(id, 2, 1).top.width);
    pdft_table_find(id)->side_bottom.width = 6;
    cell(id, 3, 2).bottom.width = 2.5;
    pdft_table_add_row(id, 3);
    EXPECT_EQ(cell(id, 4, 2).bottom.width, 6);
    EXPECT_EQ(cell(id, 4, 2).top.width, 2.5);
    EXPECT_EQ(pdft_table_add_row(id, 9), 1);
}

TEST(PdfStoreRows, AddColumnWidths)
{
    store_reset s;
    const int32_t id = pdft_table_new(2, 4);
    // Equal widths stay equal: four of 0.25 become five of 0.2.
    pdft_table_add_col(id, 2);
    for (double w : pdft_table_find(id)->col_widths) EXPECT_NEAR(w, 0.2, 1e-15);
    const int32_t u = pdft_table_new(2, 4);
    pdft_table_find(u)->col_widths = {0.4, 0.2, 0.2, 0.2};
    pdft_table_find(u)->side_right.width = 7;
    cell(u, 1, 4).left.width = 3;
    // With uneven widths the new column gets 1/4, one share of the old four, and the first column,
    // here also the widest, pays for it: 0.4 - 0.25 = 0.15. The sum stays 1.
    pdft_table_add_col(u, 4);
    const std::vector<double> want = {0.15, 0.2, 0.2, 0.2, 0.25};
    for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(pdft_table_find(u)->col_widths[i], want[i], 1e-15);
    EXPECT_EQ(cell(u, 1, 5).left.width, 3);
    EXPECT_EQ(cell(u, 1, 5).right.width, 7);
    EXPECT_EQ(pdft_table_find(u)->cells.size(), 10u);
}

TEST(PdfStoreRows, DeleteColumnAndRow)
{
    store_reset s;
    const int32_t id = pdft_table_new(1, 3);
    pdft_table_find(id)->col_widths = {0.5, 0.3, 0.2};
    pdft_table_find(id)->width_fraction = 0.8;
    // With width_fraction set, the widths that remain are scaled to add up to 1 again, so 0.5 and
    // 0.2 are divided by 0.7. The second table leaves the fraction alone and keeps 0.5 and 0.2 as
    // they were.
    pdft_table_del_col(id, 2);
    EXPECT_NEAR(pdft_table_find(id)->col_widths[0], 0.5 / 0.7, 1e-12);
    EXPECT_NEAR(pdft_table_find(id)->col_widths[1], 0.2 / 0.7, 1e-12);
    const int32_t u = pdft_table_new(1, 3);
    pdft_table_find(u)->col_widths = {0.5, 0.3, 0.2};
    pdft_table_del_col(u, 2);
    EXPECT_EQ(pdft_table_find(u)->col_widths, (std::vector<double>{0.5, 0.2}));
    // Removing the last row leaves a live table with no cells, and its column widths survive.
    pdft_table_del_row(u, 1);
    EXPECT_EQ(pdft_table_find(u)->rows, 0);
    EXPECT_TRUE(pdft_table_find(u)->cells.empty());
    EXPECT_EQ(pdft_table_find(u)->col_widths.size(), 2u);
}

}  // namespace
