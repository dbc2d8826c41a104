// The table and cell built-ins: _pdf_table_new() .. _pdf_table_set_type(),
// _pdf_add_table(), and the _pdf_table_set_cell_*() family.
#include <algorithm>
#include <cmath>

#include "kernel/docs/pdf/pdf_doc.h"
#include "kernel/docs/pdf/pdf_store.h"
#include "kernel/docs/pdf/pdf_table.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/kavu/builtins/pdf/kbi_pdf.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_builtins.h"

namespace {

// Opens a built-in: it may return from the enclosing function and it declares the argument reader
// a, so it needs a void function with a parameter n. The name must be a string literal, since "()"
// is joined to it by the preprocessor; helpers that get the name as a pointer write these steps
// out.
#define PDF_FRAME(name)                    \
    if (!kbi_pdf_enter(name "()")) return; \
    kbi_pdf_args a(n)
// Belongs after the last argument read and before the first effect: a.rc then covers all the
// reads, and nothing has been changed when an argument is bad.
#define PDF_CHECK()                        \
    if (a.rc) return kbi_fail(a.rc)

// The one gate for table ids in these built-ins: anything outside 0 to 499 gives null without a
// lookup, the same as an id the lookup does not find.
pdft_table *table_of(int32_t id) { return id >= 0 && id <= 499 ? pdft_table_find(id) : nullptr; }

// Makes a table of r by c cells that belongs to no document yet and returns its id. The limits of
// 65535 rows and 50 columns are the ones add_row() and add_col() keep later.
void table_new(int32_t n, int32_t)
{
    PDF_FRAME("_pdf_table_new");
    const int32_t r = a.integer(1), c = a.integer(2);
    PDF_CHECK();
    if (r < 1 || r > 65535) return kbi_pdf_return(n, -6073);
    if (c < 1 || c > 50) return kbi_pdf_return(n, -6074);
    const int32_t id = pdft_table_new(r, c);
    if (id == -4) return kbi_pdf_return(n, -6075);
    // Ids from 500 on are refused by every other table built-in: such a
    // table is released again.
    if (id < 0 || id > 499) {
        // Only an id above 499 stands for a table that was really made and has to be given back; a
        // negative result has nothing to release.
        if (id > 499) pdft_table_release(id, 0);
        return kbi_pdf_return(n, -6016);
    }
    kbi_pdf_return(n, id);
}

// Places table id in document h. The result is only a status, 0 or -6017, not a new id.
void add_table(int32_t n, int32_t)
{
    PDF_FRAME("_pdf_add_table");
    const int32_t h = a.integer(1), id = a.integer(2);
    PDF_CHECK();
    kbi_pdf_return(n, pdfd_add_table(h, id) ? -6017 : 0);
}

// Common body of the setters that take a table and one number. f stores the value and returns
// true, or returns false to refuse it; a refusal, an unknown table and a NaN all give the setter's
// own code.
template <class F>
void table_number(int32_t n, const char *name, double code, F f)
{
    if (!kbi_pdf_enter(name)) return;
    kbi_pdf_args a(n);
    const int32_t id = a.integer(1);
    const double x = a.real(2);
    PDF_CHECK();
    pdft_table *t = table_of(id);
    // NaN has to be stopped before f: std::max(0.0, x) yields 0 for a NaN, so the spacing and
    // indentation setters would otherwise store 0 and report success.
    if (!t || std::isnan(x) || !f(*t, x)) return kbi_pdf_return(n, code);
    kbi_pdf_return(n, 0);
}

void set_totalwidth(int32_t n, int32_t)
{
    table_number(n, "_pdf_table_set_totalwidth()", -6018, [](pdft_table &t, double x) {
        // Zero is refused along with negative widths; they are not raised to a smallest width.
        if (!(x > 0)) return false;
        t.total_width = x;
        return true;
    });
}
void set_widthpercent(int32_t n, int32_t)
{
    table_number(n, "_pdf_table_set_widthpercent()", -6019, [](pdft_table &t, double x) {
        if (!(x > 0)) return false;
        // The value is a fraction despite the built-in's name: 0.6 means 60 percent, and anything
        // above 1, such as 50, is stored as 1.
        t.width_fraction = std::min(x, 1.0);
        return true;
    });
}
void set_indentation(int32_t n, int32_t)
{
    table_number(n, "_pdf_table_set_indentation()", -6021, [](pdft_table &t, double x) {
        // Negative input becomes 0. This matters because set_halignment() stores -1 and -2 in the
        // same field as marks for center and right, which a plain indentation must not imitate.
        t.indentation = std::max(0.0, x);
        return true;
    });
}
void set_topspacing(int32_t n, int32_t)
{
    table_number(n, "_pdf_table_set_topspacing()", -6025, [](pdft_table &t, double x) {
        // A negative spacing is taken as 0 and not refused; the bottom spacing below does the
        // same.
        t.top_spacing = std::max(0.0, x);
        return true;
    });
}
void set_bottomspacing(int32_t n, int32_t)
{
    table_number(n, "_pdf_table_set_bottomspacing()", -6026, [](pdft_table &t, double x) {
        t.bottom_spacing = std::max(0.0, x);
        return true;
    });
}
void set_type(int32_t n, int32_t)
{
    table_number(n, "_pdf_table_set_type()", -6083, [](pdft_table &t, double x) {
        // The fraction is cut off and the number stored without a range test, so only an unknown
        // table or a NaN makes this setter fail.
        t.type = kbi_pdf_trunc(x);
        return true;
    });
}

// Sets the column widths from a real row vector. A wrong kind or shape of argument is an error
// through kbi_fail(), while an unknown table, lack of memory or a refusal by the core comes back
// as a number.
void set_columnwidths(int32_t n, int32_t)
{
    PDF_FRAME("_pdf_table_set_columnwidths");
    const int32_t id = a.integer(1);
    PDF_CHECK();
    KavuValue *w = kv_arg(n, 2);
    if (int rc = kbi_need_value(w)) return kbi_fail(rc);
    if (int rc = kbi_need_array(w)) return kbi_fail(rc);
    // The single dimensions are tested first, which keeps the 64-bit product from overflowing.
    if (w->rows > 2147483646 || w->cols > 2147483646 || w->rows * w->cols > 2147483646) return kbi_fail(3300);
    if (int rc = kbi_need_real(w)) return kbi_fail(rc);
    if (w->rows != 1) return kbi_fail(3202);
    if (!table_of(id)) return kbi_pdf_return(n, -6020);
    // The widths go to the document core from a work buffer of their own;
    // when none can be had the caller is told so by the number, quietly.
    const size_t count = static_cast<size_t>(w->cols);
    double *v = static_cast<double *>(mem_alloc(count * sizeof(double)));
    if (!v) return kbi_pdf_return(n, -3900);
    std::copy(kv_real(w), kv_real(w) + count, v);
    const int rc = pdfd_table_set_colwidths(id, static_cast<int32_t>(count), v);
    // Released before the result is looked at, so the success and failure paths both free the
    // buffer.
    mem_free(v);
    kbi_pdf_return(n, rc ? -6020 : 0);
}

// Stores the alignment and also overwrites the indentation, so any earlier
// _pdf_table_set_indentation() value is lost. Called the other way round, the indentation replaces
// the mark while halign stays.
void set_halignment(int32_t n, int32_t)
{
    PDF_FRAME("_pdf_table_set_halignment");
    const int32_t id = a.integer(1);
    const std::string w = a.text(2);
    PDF_CHECK();
    pdft_table *t = table_of(id);
    // The result is the position of the word in the list, negative when it is not there. The order
    // therefore fixes the stored code: left 0, right 1, center 2.
    const int k = kbi_pdf_word(w, {"left", "right", "center"});
    if (!t || k < 0) return kbi_pdf_return(n, -6022);
    t->halign = k;
    // Left gives an indentation of 0, right -2 and center -1. The order differs from that of the
    // halign codes, so the two must not be derived from each other.
    t->indentation = k == 0 ? 0.0 : k == 1 ? -2.0 : -1.0;
    kbi_pdf_return(n, 0);
}

void set_borderwidth(int32_t n, int32_t)
{
    PDF_FRAME("_pdf_table_set_borderwidth");
    const int32_t id = a.integer(1);
    const std::string side = a.text(2);
    const double w = a.real(3);
    PDF_CHECK();
    if (!table_of(id) || std::isnan(w)) return kbi_pdf_return(n, -6023);
    std::string s = side;
    // The cast to unsigned char is needed because std::tolower() is undefined for negative values,
    // which bytes above 127 have where char is signed.
    for (char &c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // A missing width counts as 0 and so does a negative one. The missing test comes first, since
    // std::max() would treat the value as an ordinary number.
    kbi_pdf_return(n, pdft_table_set_borderwidth(id, s, kbi_missing(w) ? 0 : std::max(0.0, w)) ? -6023 : 0);
}

// The table is looked up here only to refuse an unknown id; the side word, in lower case, and the
// three color parts are judged by the store call.
void set_bordercolor(int32_t n, int32_t)
{
    PDF_FRAME("_pdf_table_set_bordercolor");
    const int32_t id = a.integer(1);
    const std::string side = a.text(2);
    const int32_t r = a.integer(3), g = a.integer(4), b = a.integer(5);
    PDF_CHECK();
    if (!table_of(id)) return kbi_pdf_return(n, -6024);
    std::string s = side;
    for (char &c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    kbi_pdf_return(n, pdft_table_set_bordercolor(id, s, r, g, b) ? -6024 : 0);
}

// Unlike the setters this does not look the table up first, so an id in range that has no table is
// passed on as well and the answer is still 0.
void table_release(int32_t n, int32_t)
{
    PDF_FRAME("_pdf_table_release");
    const int32_t id = a.integer(1), type = a.integer(2);
    PDF_CHECK();
    if (id > 499) return kbi_pdf_return(n, -6072);
    pdft_table_release(id, type);
    kbi_pdf_return(n, 0);
}

// Common body of the row and column changes. Here f returns true on failure, the opposite of
// table_number(), so a lambda cannot be moved from one to the other unchanged.
template <class F>
void table_shape(int32_t n, const char *name, double code, F f)
{
    if (!kbi_pdf_enter(name)) return;
    kbi_pdf_args a(n);
    const int32_t id = a.integer(1), k = a.integer(2);
    PDF_CHECK();
    pdft_table *t = table_of(id);
    if (!t || f(*t, id, k)) return kbi_pdf_return(n, code);
    kbi_pdf_return(n, 0);
}

void add_row(int32_t n, int32_t)
{
    table_shape(n, "_pdf_table_add_row()", -6079, [](pdft_table &t, int32_t id, int32_t p) {
        // p runs from 0 to the current row count, one more position than there are rows: a table
        // of 4 rows accepts 0 to 4. The store call stands last, so it is reached only when the
        // position and the 65535 limit hold.
        return p < 0 || p > t.rows || t.rows >= 65535 || pdft_table_add_row(id, p) != 0;
    });
}
void del_row(int32_t n, int32_t)
{
    table_shape(n, "_pdf_table_del_row()", -6080, [](pdft_table &t, int32_t id, int32_t r) {
        // Deleting names an existing row, so 0 is refused here although add_row() accepts it.
        return r < 1 || r > t.rows || pdft_table_del_row(id, r) != 0;
    });
}
void add_col(int32_t n, int32_t)
{
    table_shape(n, "_pdf_table_add_col()", -6081, [](pdft_table &t, int32_t id, int32_t p) {
        // Follows add_row(), with 50 as the limit; a table that already has 50 columns is refused
        // whatever the position.
        return p < 0 || p > t.cols || t.cols >= 50 || pdft_table_add_col(id, p) != 0;
    });
}
void del_col(int32_t n, int32_t)
{
    table_shape(n, "_pdf_table_del_col()", -6082, [](pdft_table &t, int32_t id, int32_t c) {
        return c < 1 || c > t.cols || pdft_table_del_col(id, c) != 0;
    });
}

// Records the setting, cut to a whole number, in the record of row r. Rows are numbered from 1 for
// the caller and from 0 in row_records, hence r - 1 after the range test.
void split_row(int32_t n, int32_t)
{
    PDF_FRAME("_pdf_table_split_row");
    const int32_t id = a.integer(1), r = a.integer(2);
    const double v = a.real(3);
    PDF_CHECK();
    pdft_table *t = table_of(id);
    if (!t || r < 1 || r > t->rows) return kbi_pdf_return(n, -6082);
    t->row_records[static_cast<size_t>(r - 1)].keep = kbi_pdf_trunc(v);
    kbi_pdf_return(n, 0);
}

// ----------------------------------------------------------------- cells

// Reads table, row and column and finds the cell (null when refused).
pdft_cell *cell_args(kbi_pdf_args &a, int32_t *id, int32_t *r, int32_t *c)
{
    *id = a.integer(1);
    *r = a.integer(2);
    *c = a.integer(3);
    // a.rc is tested here too, so numbers that could not be read are never used as a position. The
    // caller still has to run PDF_CHECK() before testing for null: that way a bad argument is
    // reported as an error, and only a refused cell gives the built-in's code.
    pdft_table *t = table_of(*id);
    return t && !a.rc ? t->at(*r - 1, *c - 1) : nullptr;
}

// Declares id, r, c and the cell x on top of what PDF_FRAME declares, so a function using it
// cannot reuse these names; cell_bordercolor() calls its red part rr for that reason.
#define CELL_FRAME(name)       \
    PDF_FRAME(name);           \
    int32_t id, r, c;          \
    pdft_cell *x = cell_args(a, &id, &r, &c)

// Sets or extends the text of a cell. x serves only as the test that the cell exists; the core
// call takes the table, row and column again. Without arguments 5 and 6 the text replaces the old
// one and markup is 0.
void cell_string(int32_t n, int32_t)
{
    CELL_FRAME("_pdf_table_set_cell_string");
    const std::string text = a.text(4);
    const int32_t append = a.has(5) ? a.integer(5) : 0, markup = a.has(6) ? a.integer(6) : 0;
    PDF_CHECK();
    if (!x) return kbi_pdf_return(n, -6027);
    kbi_pdf_return(n, pdfd_table_set_cell_string(id, r, c, text, append != 0, markup) ? -6027 : 0);
}

void cell_image(int32_t n, int32_t)
{
    CELL_FRAME("_pdf_table_set_cell_image");
    const std::string file = a.text(4);
    PDF_CHECK();
    if (!x) return kbi_pdf_return(n, -6028);
    kbi_pdf_return(n, pdfd_table_set_cell_image(id, r, c, file) ? -6028 : 0);
}

// Puts table u inside a cell of table id. The link is kept on both sides: the cell holds u as its
// nested id, and u gets id as its parent.
void cell_table(int32_t n, int32_t)
{
    CELL_FRAME("_pdf_table_set_cell_table");
    const int32_t u = a.integer(4);
    PDF_CHECK();
    // The ancestor test keeps nesting free of loops: if table 2 already sits in table 1, putting
    // table 1 into a cell of table 2 is refused. Both ids are range-checked before it is called.
    if (id < 0 || id > 499 || u > 499 || u < 0 || pdfd_table_is_ancestor(id, u) || !x) return kbi_pdf_return(n, -6029);
    x->kind = PDFT_TABLE;
    x->nested = u;
    // The cell now shows the nested table, so its former text runs are dropped.
    x->runs.clear();
    pdft_table *nt = pdft_table_find(u);
    if (!nt) return kbi_pdf_return(n, -6029);
    nt->parent = id;
    kbi_pdf_return(n, 0);
}

// nested holds a paragraph number here and a table id in cell_table(); kind tells the two apart
// and has to be set together with it.
void cell_paragraph(int32_t n, int32_t)
{
    CELL_FRAME("_pdf_table_set_cell_paragraph");
    const int32_t p = a.integer(4);
    PDF_CHECK();
    if (!x) return kbi_pdf_return(n, -6068);
    x->kind = PDFT_PARAGRAPH;
    x->nested = p;
    kbi_pdf_return(n, 0);
}

void cell_rowspan(int32_t n, int32_t)
{
    CELL_FRAME("_pdf_table_set_cell_rowspan");
    const int32_t k = a.integer(4);
    PDF_CHECK();
    pdft_table *t = table_of(id);
    // The span may reach the last row at most: in a table of 10 rows a cell in row 8 can take up
    // to 10 - 8 + 1 = 3. t is used only after x is known to be set, and a cell is only found
    // through an existing table.
    if (!x || k < 0 || k > t->rows - r + 1) return kbi_pdf_return(n, -6030);
    // A span of one row answers success without calling the store; 0 is not caught here and is
    // passed on.
    if (k == 1) return kbi_pdf_return(n, 0);
    kbi_pdf_return(n, pdft_cell_set_rowspan(id, r, c, k) ? -6030 : 0);
}

void cell_colspan(int32_t n, int32_t)
{
    CELL_FRAME("_pdf_table_set_cell_colspan");
    const int32_t k = a.integer(4);
    PDF_CHECK();
    pdft_table *t = table_of(id);
    // The same bound across columns: with 5 columns a cell in column 4 may span 5 - 4 + 1 = 2.
    if (!x || k < 0 || k > t->cols - c + 1) return kbi_pdf_return(n, -6031);
    if (k == 1) return kbi_pdf_return(n, 0);
    kbi_pdf_return(n, pdft_cell_set_colspan(id, r, c, k) ? -6031 : 0);
}

// Sets both spans in one store call, k rows by m columns, each bounded as in the single forms.
// There is no shortcut for 1 here, so a 1 by 1 span also reaches the store.
void cell_span(int32_t n, int32_t)
{
    CELL_FRAME("_pdf_table_set_cell_span");
    const int32_t k = a.integer(4), m = a.integer(5);
    PDF_CHECK();
    pdft_table *t = table_of(id);
    if (!x || k < 0 || k > t->rows - r + 1 || m < 0 || m > t->cols - c + 1) return kbi_pdf_return(n, -6032);
    kbi_pdf_return(n, pdft_cell_set_span(id, r, c, k, m) ? -6032 : 0);
}

void cell_halign(int32_t n, int32_t)
{
    CELL_FRAME("_pdf_table_set_cell_halignment");
    const std::string w = a.text(4);
    PDF_CHECK();
    // The stored code is the position in this list, 0 to 4. The first three match the table's
    // alignment words; new words belong at the end so that existing codes keep their meaning.
    const int k = kbi_pdf_word(w, {"left", "right", "center", "justified", "stretch"});
    if (!x || k < 0) return kbi_pdf_return(n, -6033);
    x->halign = k;
    kbi_pdf_return(n, 0);
}

void cell_valign(int32_t n, int32_t)
{
    CELL_FRAME("_pdf_table_set_cell_valignment");
    const std::string w = a.text(4);
    PDF_CHECK();
    const int k = kbi_pdf_word(w, {"top", "middle", "bottom"});
    if (!x || k < 0) return kbi_pdf_return(n, -6067);
    // Vertical codes follow on from the horizontal ones: top is 5, middle 6 and bottom 7, so they
    // do not overlap the 0 to 4 of cell_halign().
    x->valign = 5 + k;
    kbi_pdf_return(n, 0);
}

// Common body of the background and text color setters; background chooses the field written, and
// code is what a refused cell returns.
void cell_rgb(int32_t n, const char *name, double code, bool background)
{
    if (!kbi_pdf_enter(name)) return;
    kbi_pdf_args a(n);
    int32_t id, r, c;
    pdft_cell *x = cell_args(a, &id, &r, &c);
    // Braces evaluate their items from left to right, so arguments 4, 5 and 6 are read in that
    // order. The values are stored as read, with no range test.
    const pdft_rgb v{a.integer(4), a.integer(5), a.integer(6)};
    PDF_CHECK();
    if (!x) return kbi_pdf_return(n, code);
    (background ? x->background : x->color) = v;
    kbi_pdf_return(n, 0);
}

void cell_bgcolor(int32_t n, int32_t) { cell_rgb(n, "_pdf_table_set_cell_bgcolor()", -6034, true); }
void cell_color(int32_t n, int32_t) { cell_rgb(n, "_pdf_table_set_cell_color()", -6047, false); }

void cell_font(int32_t n, int32_t)
{
    CELL_FRAME("_pdf_table_set_cell_font");
    const std::string font = a.text(4);
    const std::string style = a.has(5) ? a.text(5) : "";
    PDF_CHECK();
    if (!x) return kbi_pdf_return(n, -6045);
    // A style that was not given goes on as null, while one given as empty text goes on as "", so
    // the core can tell the two apart.
    kbi_pdf_return(n, pdfd_table_set_cell_font(id, r, c, font, a.has(5) ? style.c_str() : nullptr) ? -6045 : 0);
}

void cell_fontsize(int32_t n, int32_t)
{
    CELL_FRAME("_pdf_table_set_cell_fontsize");
    const double s = a.real(4);
    PDF_CHECK();
    if (!x || s < 0 || std::isnan(s)) return kbi_pdf_return(n, -6046);
    // Sizes are held between 1 and 600: 0 becomes 1 and 1000 becomes 600, while negative sizes and
    // NaN were refused above.
    x->font_size = std::min(std::max(s, 1.0), 600.0);
    kbi_pdf_return(n, 0);
}

void cell_nformat(int32_t n, int32_t)
{
    CELL_FRAME("_pdf_table_set_cell_nformat");
    const std::string f = a.text(4);
    PDF_CHECK();
    if (!x) return kbi_pdf_return(n, -6086);
    kbi_pdf_return(n, pdfd_table_set_cell_nformat(id, r, c, f) ? -6086 : 0);
}

void cell_textcaps(int32_t n, int32_t)
{
    CELL_FRAME("_pdf_table_set_cell_textcaps");
    PDF_CHECK();
    if (!x) return kbi_pdf_return(n, -6088);
    kbi_pdf_return(n, pdfd_table_set_cell_textcaps(id, r, c) ? -6088 : 0);
}

void cell_linebreak(int32_t n, int32_t)
{
    CELL_FRAME("_pdf_table_add_cell_linebreak");
    PDF_CHECK();
    if (!x) return kbi_pdf_return(n, -6087);
    // This store call takes positions counted from 0, unlike the other store calls in the cell
    // setters, which take r and c as the caller gave them.
    kbi_pdf_return(n, pdft_cell_add_linebreak(id, r - 1, c - 1) ? -6087 : 0);
}

// Colors one side of a cell's border. The side word is put in lower case first, so "Left" and
// "left" reach the store alike.
void cell_bordercolor(int32_t n, int32_t)
{
    CELL_FRAME("_pdf_table_set_cell_bordercolor");
    std::string side = a.text(4);
    const int32_t rr = a.integer(5), g = a.integer(6), b = a.integer(7);
    PDF_CHECK();
    if (!x) return kbi_pdf_return(n, -6078);
    for (char &ch : side) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    kbi_pdf_return(n, pdft_cell_set_bordercolor(id, r, c, side, rr, g, b) ? -6078 : 0);
}

// The border-width and margin family: a fixed side word each.
void cell_side(int32_t n, const char *name, double code, bool margin, const char *side)
{
    if (!kbi_pdf_enter(name)) return;
    kbi_pdf_args a(n);
    int32_t id, r, c;
    pdft_cell *x = cell_args(a, &id, &r, &c);
    const double w = a.real(4);
    PDF_CHECK();
    if (!x || std::isnan(w)) return kbi_pdf_return(n, code);
    // As with the table's border width, missing and negative widths become 0; NaN was already
    // refused above.
    const double v = kbi_missing(w) ? 0 : std::max(0.0, w);
    const int rc = margin ? pdft_cell_set_margin(id, r, c, side, v) : pdft_cell_set_borderwidth(id, r, c, side, v);
    kbi_pdf_return(n, rc ? code : 0);
}

// Makes one handler per built-in, each a call of cell_side() with its code, its margin or border
// choice and its side word. The name must be a literal, because "()" is joined to it.
#define CELL_SIDE(fn, name, code, margin, side) \
    void fn(int32_t n, int32_t) { cell_side(n, name "()", code, margin, side); }
// The side "all" goes to the store as a single word; the four sides are not set one by one here.
CELL_SIDE(cell_borderwidths, "_pdf_table_set_cell_borderwidths", -6035, false, "all")
CELL_SIDE(cell_lborder, "_pdf_table_set_cell_lborderwidth", -6036, false, "left")
CELL_SIDE(cell_rborder, "_pdf_table_set_cell_rborderwidth", -6037, false, "right")
CELL_SIDE(cell_tborder, "_pdf_table_set_cell_tborderwidth", -6038, false, "top")
CELL_SIDE(cell_bborder, "_pdf_table_set_cell_bborderwidth", -6039, false, "bottom")
CELL_SIDE(cell_margins, "_pdf_table_set_cell_margins", -6040, true, "all")
CELL_SIDE(cell_lmargin, "_pdf_table_set_cell_leftmargin", -6041, true, "left")
CELL_SIDE(cell_rmargin, "_pdf_table_set_cell_rightmargin", -6042, true, "right")
CELL_SIDE(cell_tmargin, "_pdf_table_set_cell_topmargin", -6043, true, "top")
CELL_SIDE(cell_bmargin, "_pdf_table_set_cell_bottommargin", -6044, true, "bottom")
#undef CELL_SIDE
#undef CELL_FRAME
#undef PDF_FRAME
#undef PDF_CHECK

}  // namespace

// The names stand here without the "()" that the handlers give to kbi_pdf_enter(). The two numbers
// are the least and greatest argument count and must agree with what the handler reads:
// _pdf_table_set_cell_string takes 4 to 6 because it tests arguments 5 and 6 with a.has(). The
// null entry ends the list and must stay last.
extern const KavuBuiltinImpl kbi_family_pdftable[] = {
    {"_pdf_table_new", table_new, 2, 2},
    {"_pdf_add_table", add_table, 2, 2},
    {"_pdf_table_set_totalwidth", set_totalwidth, 2, 2},
    {"_pdf_table_set_widthpercent", set_widthpercent, 2, 2},
    {"_pdf_table_set_columnwidths", set_columnwidths, 2, 2},
    {"_pdf_table_set_indentation", set_indentation, 2, 2},
    {"_pdf_table_set_halignment", set_halignment, 2, 2},
    {"_pdf_table_set_borderwidth", set_borderwidth, 3, 3},
    {"_pdf_table_set_bordercolor", set_bordercolor, 5, 5},
    {"_pdf_table_set_topspacing", set_topspacing, 2, 2},
    {"_pdf_table_set_bottomspacing", set_bottomspacing, 2, 2},
    {"_pdf_table_release", table_release, 2, 2},
    {"_pdf_table_add_row", add_row, 2, 2},
    {"_pdf_table_del_row", del_row, 2, 2},
    {"_pdf_table_add_col", add_col, 2, 2},
    {"_pdf_table_del_col", del_col, 2, 2},
    {"_pdf_table_split_row", split_row, 3, 3},
    {"_pdf_table_set_type", set_type, 2, 2},
    {"_pdf_table_set_cell_string", cell_string, 4, 6},
    {"_pdf_table_set_cell_image", cell_image, 4, 4},
    {"_pdf_table_set_cell_table", cell_table, 4, 4},
    {"_pdf_table_set_cell_paragraph", cell_paragraph, 4, 4},
    {"_pdf_table_set_cell_rowspan", cell_rowspan, 4, 4},
    {"_pdf_table_set_cell_colspan", cell_colspan, 4, 4},
    {"_pdf_table_set_cell_span", cell_span, 5, 5},
    {"_pdf_table_set_cell_halignment", cell_halign, 4, 4},
    {"_pdf_table_set_cell_valignment", cell_valign, 4, 4},
    {"_pdf_table_set_cell_bgcolor", cell_bgcolor, 6, 6},
    {"_pdf_table_set_cell_color", cell_color, 6, 6},
    {"_pdf_table_set_cell_font", cell_font, 4, 5},
    {"_pdf_table_set_cell_fontsize", cell_fontsize, 4, 4},
    {"_pdf_table_set_cell_nformat", cell_nformat, 4, 4},
    {"_pdf_table_set_cell_textcaps", cell_textcaps, 3, 3},
    {"_pdf_table_add_cell_linebreak", cell_linebreak, 3, 3},
    {"_pdf_table_set_cell_bordercolor", cell_bordercolor, 7, 7},
    {"_pdf_table_set_cell_borderwidths", cell_borderwidths, 4, 4},
    {"_pdf_table_set_cell_lborderwidth", cell_lborder, 4, 4},
    {"_pdf_table_set_cell_rborderwidth", cell_rborder, 4, 4},
    {"_pdf_table_set_cell_tborderwidth", cell_tborder, 4, 4},
    {"_pdf_table_set_cell_bborderwidth", cell_bborder, 4, 4},
    {"_pdf_table_set_cell_margins", cell_margins, 4, 4},
    {"_pdf_table_set_cell_leftmargin", cell_lmargin, 4, 4},
    {"_pdf_table_set_cell_rightmargin", cell_rmargin, 4, 4},
    {"_pdf_table_set_cell_topmargin", cell_tmargin, 4, 4},
    {"_pdf_table_set_cell_bottommargin", cell_bmargin, 4, 4},
    {nullptr, nullptr},
};
