// The grid's print layout (see the header).
#include "ui/dataeditor/grid_print.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "ui/dataeditor/data_grid.h"
#include "ui/dataeditor/grid_colmap.h"
#include "ui/dataeditor/grid_text.h"

namespace {

// Turns the grid's selection and column widths into page counts and column strips. Each public
// call checks with usable that the grid has a selection and a column map and is not being created;
// otherwise it returns 0, one page or false, or leaves the text alone. The selection's kind picks
// the rows, print_columns lists the columns, and strips_of packs those into page widths measured
// by chars_across. Nothing is kept between calls, so page counts and strip contents agree only
// while the grid, the page size and selection_only stay the same.
bool usable(const DataGrid *g) { return g && !g->creating && g->sel && g->colmap; }

int32_t sel_kind(const DataGrid *g) { return g->sel->cb.kind(g->sel); }

// Characters across a page, as a fraction, less the row-number column.
double chars_across(const DataGrid *g, double width_mm)
{
    if (g->char_width <= 0) return 0;
    // With 8-pixel characters a 190 mm page holds 89.76, floored to 89; a 48-pixel row-number
    // column takes 6 of them and leaves 83. A page narrower than that column gives a negative
    // result.
    return std::floor(width_mm / (g->char_width * DATAED_MM_PER_PIXEL)) - (double)(g->rowhead_width / g->char_width);
}

int32_t col_width(const DataGrid *g, int64_t c)
{
    return c >= 1 && c <= DATAED_WIDTH_ENTRIES ? g->col_width[c - 1] : 10;
}

// The columns printed, ascending: the selected ones (within the columns)
// of a block or of whole columns when only the selection is printed, else
// every column.
std::vector<int64_t> print_columns(const DataGrid *g, int selection_only)
{
    std::vector<int64_t> cols;
    const int32_t count = dataed_col_count(g);
    const int32_t k = sel_kind(g);
    // A selection of whole rows falls to the else branch, since it covers every column.
    if (selection_only && (k == GSEL_COLUMNS || k == GSEL_BLOCK)) {
        void *cur = g->sel->cb.first_col(g->sel);
        while (cur) {
            // next_col moves cur on as it returns a column, and the loop ends when cur turns null.
            const int64_t c = g->sel->cb.next_col(g->sel, &cur);
            if (c >= 1 && c <= count) cols.push_back(c);
        }
        // A plain exchange sort: selections are short.
        for (size_t i = 0; i < cols.size(); ++i)
            for (size_t j = i + 1; j < cols.size(); ++j)
                if (cols[j] < cols[i]) std::swap(cols[i], cols[j]);
    } else {
        for (int64_t c = 1; c <= count; ++c) cols.push_back(c);
    }
    return cols;
}

// The strips of a page width: for each, the indices into cols of its first
// and last column and whether one wide column fills it alone.
struct strip {
    size_t first, last;
    bool alone;
};

std::vector<strip> strips_of(const DataGrid *g, const std::vector<int64_t> &cols, double width_mm)
{
    std::vector<strip> out;
    const double e = chars_across(g, width_mm);
    size_t i = 0;
    while (i < cols.size()) {
        const double w0 = col_width(g, cols[i]);
        // A column as wide as the page or wider gets a strip to itself, so the loop moves on even
        // when e is zero or negative. With e = 83 and widths 30, 40, 20, 90 the strips are 30+40,
        // then 20, then 90 marked alone.
        if (w0 >= e) {
            out.push_back({i, i, true});
            ++i;
            continue;
        }
        double sum = w0;
        size_t j = i + 1;
        while (j < cols.size() && sum + col_width(g, cols[j]) <= e) sum += col_width(g, cols[j++]);
        out.push_back({i, j - 1, false});
        i = j;
    }
    return out;
}

}  // namespace

int64_t dataed_print_rows(DataGrid *g)
{
    if (!usable(g)) return 0;
    const GridSelection *s = g->sel;
    switch (sel_kind(g)) {
    case GSEL_ROWS:
    case GSEL_BLOCK:
        // Only the end of the selection is clamped: rows 5 to 20 of a 12-row grid count as 8,
        // while a selection starting past the last row counts as 0.
        if (s->first_row < 1 || s->first_row > g->n_rows) return 0;
        return std::max<int64_t>(std::min(s->last_row, g->n_rows) - s->first_row + 1, 1);
    case GSEL_COLUMNS:
        return g->n_rows;
    default:
        return 0;
    }
}

int64_t dataed_print_cols(DataGrid *g)
{
    if (!usable(g)) return 0;
    const int32_t count = dataed_col_count(g);
    switch (sel_kind(g)) {
    case GSEL_COLUMNS:
    case GSEL_BLOCK: {
        if (g->sel->first_col == count) return 1;
        return (int64_t)print_columns(g, 1).size();
    }
    case GSEL_ROWS:
        return count;
    default:
        return 0;
    }
}

bool dataed_print_possible(DataGrid *g)
{
    if (!usable(g) || dataed_col_count(g) < 1) return false;
    // A selection kind other than rows, columns or block makes both counts 0, so printing is
    // refused.
    return dataed_print_rows(g) > 0 && dataed_print_cols(g) > 0;
}

int64_t dataed_print_last_row(DataGrid *g)
{
    if (!usable(g)) return 0;
    switch (sel_kind(g)) {
    case GSEL_ROWS:
    case GSEL_BLOCK:
        return std::min(g->sel->last_row, g->n_rows);
    case GSEL_COLUMNS:
        return g->n_rows;
    default:
        return 0;
    }
}

int64_t dataed_print_rows_per_page(DataGrid *g, double height_mm)
{
    if (!usable(g) || g->row_pitch <= 0) return 0;
    const int64_t k = (int64_t)std::floor(height_mm / DATAED_MM_PER_PIXEL / g->row_pitch);
    // One row pitch of the page is held back: 250 mm at a pitch of 20 pixels gives 47 rows, so 46
    // are reported. A page too short for two rows still reports 1.
    return k < 2 ? 1 : k - 1;
}

int64_t dataed_print_pages_down(DataGrid *g, double height_mm, int selection_only)
{
    if (!usable(g)) return 1;
    // At least 1, because it divides below; the division rounds up, so 100 rows at 46 a page make
    // 3 pages.
    const int64_t per = std::max<int64_t>(dataed_print_rows_per_page(g, height_mm), 1);
    const int64_t rows = selection_only ? dataed_print_rows(g) : g->n_rows;
    return std::max<int64_t>((rows + per - 1) / per, 1);
}

int64_t dataed_print_chars_per_page(DataGrid *g, double width_mm)
{
    if (!usable(g)) return 0;
    return (int64_t)chars_across(g, width_mm);
}

int64_t dataed_print_pages_across(DataGrid *g, double width_mm, int selection_only)
{
    if (!usable(g)) return 1;
    return std::max<int64_t>((int64_t)strips_of(g, print_columns(g, selection_only), width_mm).size(), 1);
}

int64_t dataed_print_page_count(DataGrid *g, double height_mm, double width_mm, int selection_only)
{
    if (!usable(g)) return 1;
    return dataed_print_pages_down(g, height_mm, selection_only) *
           dataed_print_pages_across(g, width_mm, selection_only);
}

bool dataed_print_page_columns(DataGrid *g, double width_mm, int64_t strip_no, std::string *out, int selection_only)
{
    // Cleared before any check, so a false return leaves an empty string.
    out->clear();
    if (!usable(g)) return false;
    const std::vector<int64_t> cols = print_columns(g, selection_only);
    const std::vector<strip> strips = strips_of(g, cols, width_mm);
    if (strip_no < 1 || strip_no > (int64_t)strips.size()) return false;
    const strip &s = strips[(size_t)(strip_no - 1)];
    if (s.alone) {
        *out = std::to_string(cols[s.first]);
        return true;
    }
    for (size_t i = s.first; i <= s.last; ++i) *out += "_" + std::to_string(cols[i]);
    return true;
}

void dataed_print_fit_text(DataGrid *g, double width_mm, std::string *text)
{
    if (!usable(g)) return;
    // Two characters are kept free, and never fewer than 3 columns remain, which is just the room
    // the mark needs.
    const int64_t a = std::max<int64_t>((int64_t)chars_across(g, width_mm) - 2, 3);
    if (grid_display_width(text->data(), text->size()) <= a) return;
    // The longest prefix of a - 3 display columns, then the mark.
    const unsigned char *p = reinterpret_cast<const unsigned char *>(text->data());
    const unsigned char *end = p + text->size();
    size_t keep = 0;
    int64_t cols = 0;
    while (p < end) {
        const unsigned char *q = p;
        const uint32_t cp = grid_utf8_next(&q);
        const int w = cp >= 0x2E80 && cp != 0xFFFD ? 2 : 1;
        // A double-width character that would straddle the limit is dropped whole: with a = 10,
        // three of them fit in the 7 columns and the fourth does not.
        if (cols + w > a - 3) break;
        cols += w;
        keep += (size_t)(q - p);
        p = q;
    }
    text->resize(keep);
    *text += "...";
}
