// The document and paragraph built-ins: _pdf_new() .. _pdf_moveto(), and
// _pdf_paragraph_*() with _pdf_add_paragraph().
#include <algorithm>
#include <cmath>

#include "kernel/docs/pdf/pdf_doc.h"
#include "kernel/docs/pdf/pdf_rich.h"
#include "kernel/docs/pdf/pdf_store.h"
#include "kernel/kavu/builtins/pdf/kbi_pdf.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_builtins.h"

namespace {

// Reads the arguments through a, then runs the body when they are sound.
#define PDF_FRAME(name)                        \
    if (!kbi_pdf_enter(name "()")) return;     \
    kbi_pdf_args a(n)
// Stands after the last argument is read and before any document or paragraph is touched, so a
// call with a faulty argument changes nothing. It raises a Kavu error, while refusals found later
// in a handler come back as negative result codes. It expects the argument reader to be named a.
#define PDF_CHECK()                            \
    if (a.rc) return kbi_fail(a.rc)

void pdf_new(int32_t n, int32_t)
{
    PDF_FRAME("_pdf_new");
    kbi_pdf_return(n, pdfd_new());
}

void pdf_save(int32_t n, int32_t)
{
    PDF_FRAME("_pdf_save");
    const int32_t h = a.integer(1);
    const std::string file = a.text(2);
    PDF_CHECK();
    const int r = pdfd_save(h, file);
    // Only result 2 has a code of its own; every other failure of the save shares -6002.
    kbi_pdf_return(n, r == 0 ? 0 : r == 2 ? -6085 : -6002);
}

void pdf_close(int32_t n, int32_t)
{
    PDF_FRAME("_pdf_close");
    const int32_t h = a.integer(1);
    PDF_CHECK();
    kbi_pdf_return(n, pdfd_close(h) ? -6003 : 0);
}

void pdf_closeall(int32_t n, int32_t)
{
    PDF_FRAME("_pdf_closeall");
    pdfd_close_all();
    kbi_pdf_return(n, 0);
}

void pdf_set_pagesize(int32_t n, int32_t)
{
    PDF_FRAME("_pdf_set_pagesize");
    const int32_t h = a.integer(1);
    const std::string s = a.text(2);
    PDF_CHECK();
    kbi_pdf_return(n, pdfd_set_pagesize(h, s) ? -6005 : 0);
}

void pdf_set_landscape(int32_t n, int32_t)
{
    PDF_FRAME("_pdf_set_landscape");
    const int32_t h = a.integer(1);
    const int32_t s = a.integer(2);
    PDF_CHECK();
    PdfDocument *d = pdfd_doc(h);
    if (!d) return kbi_pdf_return(n, 0);
    const double W = d->page_width, H = d->page_height;
    const bool portrait = H > W;
    // Swaps the sides only when the page is not yet in the wanted orientation. A 612 x 792 page
    // with s = 1 becomes 792 x 612, and a second call with s = 1 then finds H < W and leaves it
    // alone. A square page counts as landscape.
    if (portrait != (s != 0)) return kbi_pdf_return(n, 0);
    // W and H were copied before the first setter runs, so the width still receives the old
    // height.
    if (pdfd_set_page_height(h, W) || pdfd_set_page_width(h, H)) return kbi_pdf_return(n, -6081);
    kbi_pdf_return(n, 0);
}

void pdf_set_margins(int32_t n, int32_t)
{
    PDF_FRAME("_pdf_set_margins");
    const int32_t h = a.integer(1);
    double left = a.real(2), top = a.real(3), right = a.real(4), bottom = a.real(5);
    PDF_CHECK();
    PdfDocument *d = pdfd_doc(h);
    if (!d) return kbi_pdf_return(n, -6006);
    const double W = d->page_width, H = d->page_height;
    // The order of these tests matters. A side that does not fit the page alone falls back to 36,
    // and only then are the pairs compared, where the right or bottom margin gives way. With W =
    // 612, left = 700 and right = 600, left becomes 36, the sum 636 is still too wide, and right
    // becomes 0. An oversized bottom has no test of its own because the sum with top catches it.
    if (left >= W) left = 36;
    if (right >= W) right = 36;
    if (top >= H) top = 36;
    if (left + right >= W) right = 0;
    if (top + bottom >= H) bottom = 0;
    // A negative argument leaves the margin it names as it was.
    if (left >= 0) d->margin_left = left;
    if (top >= 0) d->margin_top = top;
    if (right >= 0) d->margin_right = right;
    if (bottom >= 0) d->margin_bottom = bottom;
    kbi_pdf_return(n, 0);
}

// Reads three successive arguments from position k through pdfd_unit_rgb. After a failed read the
// integers are 0, so out is always filled but means something only once PDF_CHECK has passed.
void rgb255(kbi_pdf_args &a, int32_t k, double *out)
{
    for (int i = 0; i < 3; ++i) {
        out[i] = pdfd_unit_rgb(a.integer(k + i));
    }
}

void pdf_set_bgcolor(int32_t n, int32_t)
{
    PDF_FRAME("_pdf_set_bgcolor");
    const int32_t h = a.integer(1);
    double c[3];
    rgb255(a, 2, c);
    PDF_CHECK();
    PdfDocument *d = pdfd_doc(h, true);
    if (!d) return kbi_pdf_return(n, -6007);
    std::copy(c, c + 3, d->bg_color);
    HPDF_Page p = d->page();
    // The chain stops at the first libharu call with a non-zero status. The colour has to be set
    // before the path is filled. The rectangle covers the whole page, so whatever was drawn on it
    // earlier is painted over; call this before adding content.
    if (HPDF_Page_SetRGBFill(p, static_cast<HPDF_REAL>(c[0]), static_cast<HPDF_REAL>(c[1]), static_cast<HPDF_REAL>(c[2])) ||
        HPDF_Page_Rectangle(p, 0, 0, static_cast<HPDF_REAL>(d->page_width), static_cast<HPDF_REAL>(d->page_height)) ||
        HPDF_Page_Fill(p)) {
        // libharu keeps an error in the document, and later calls would go on failing until it is
        // reset.
        HPDF_ResetError(d->hdoc);
        return kbi_pdf_return(n, -6007);
    }
    kbi_pdf_return(n, 0);
}

void pdf_set_color(int32_t n, int32_t)
{
    PDF_FRAME("_pdf_set_color");
    const int32_t h = a.integer(1);
    double c[3];
    rgb255(a, 2, c);
    PDF_CHECK();
    PdfDocument *d = pdfd_doc(h);
    if (!d) return kbi_pdf_return(n, -6012);
    // Only the stored colour changes; nothing is drawn by this call, unlike the background.
    std::copy(c, c + 3, d->text_color);
    kbi_pdf_return(n, 0);
}

void pdf_set_font(int32_t n, int32_t)
{
    PDF_FRAME("_pdf_set_font");
    const int32_t h = a.integer(1);
    const std::string font = a.text(2);
    const std::string style = a.has(3) ? a.text(3) : "";
    PDF_CHECK();
    // A null style tells pdfd_set_font that the argument was omitted, which an empty string given
    // by the caller would not.
    kbi_pdf_return(n, pdfd_set_font(h, font, a.has(3) ? style.c_str() : nullptr) ? -6010 : 0);
}

void pdf_set_fontsize(int32_t n, int32_t)
{
    PDF_FRAME("_pdf_set_fontsize");
    const int32_t h = a.integer(1);
    const double s = a.real(2);
    PDF_CHECK();
    PdfDocument *d = pdfd_doc(h);
    if (!d || s < 0) return kbi_pdf_return(n, -6011);
    // A size from 0 up to 1 becomes 1 and anything above 600 becomes 600; negative sizes were
    // refused above.
    d->font_size = std::min(std::max(s, 1.0), 600.0);
    if (!d->font) return kbi_pdf_return(n, -6011);
    // The line metrics depend on the font as well as the size, so they are taken again here, and
    // the advance must follow them. The rule line_advance = line_height + line_spacing is kept by
    // this handler and by pdf_set_linespace.
    pdfd_font_metrics(d->font, d->font_size, &d->line_height, &d->ascent, &d->descent, &d->line_gap);
    d->line_advance = d->line_height + d->line_spacing;
    kbi_pdf_return(n, 0);
}

void pdf_set_linespace(int32_t n, int32_t)
{
    PDF_FRAME("_pdf_set_linespace");
    const int32_t h = a.integer(1);
    const double x = a.real(2);
    PDF_CHECK();
    PdfDocument *d = pdfd_doc(h);
    if (!d) return kbi_pdf_return(n, -6009);
    // At least 2, and at most what the page leaves for a single line. With a height of 792,
    // margins of 36 and a line height of 14 the cap is 706, so 1000 is stored as 706 and 1 as 2.
    // The cap is applied last and therefore wins when the two limits conflict.
    d->line_spacing = std::min(std::max(x, 2.0), d->page_height - d->margin_top - d->margin_bottom - d->line_height);
    d->line_advance = d->line_height + d->line_spacing;
    kbi_pdf_return(n, 0);
}

void pdf_set_halignment(int32_t n, int32_t)
{
    PDF_FRAME("_pdf_set_halignment");
    const int32_t h = a.integer(1);
    const std::string w = a.text(2);
    PDF_CHECK();
    PdfDocument *d = pdfd_doc(h);
    // The position in this list is the value stored, so "center" gives 2. Reordering the words
    // would change the meaning of halign; para_set_halign uses the same numbers.
    const int k = kbi_pdf_word(w, {"left", "right", "center", "justified", "stretch"});
    if (!d || k < 0) return kbi_pdf_return(n, -6008);
    d->halign = k;
    kbi_pdf_return(n, 0);
}

void pdf_add_newpage(int32_t n, int32_t)
{
    PDF_FRAME("_pdf_add_newpage");
    const int32_t h = a.integer(1);
    PDF_CHECK();
    kbi_pdf_return(n, pdfd_new_page(h) ? -6013 : 0);
}

void pdf_add_linebreak(int32_t n, int32_t)
{
    PDF_FRAME("_pdf_add_linebreak");
    const int32_t h = a.integer(1);
    PDF_CHECK();
    PdfDocument *d = pdfd_doc(h, true);
    if (!d) return kbi_pdf_return(n, -6014);
    d->cursor_x = d->margin_left;
    // cursor_y grows down the page. With a height of 792 and a bottom margin of 36 the limit is
    // 756: a cursor at 750 with an advance of 14 reaches 764 and a new page is begun, while
    // landing exactly on 756 stays on this page.
    d->cursor_y += d->line_advance;
    if (d->cursor_y > d->page_height - d->margin_bottom && pdfd_new_page(h)) return kbi_pdf_return(n, -6014);
    kbi_pdf_return(n, 0);
}

void pdf_add_image(int32_t n, int32_t)
{
    PDF_FRAME("_pdf_add_image");
    const int32_t h = a.integer(1);
    const std::string file = a.text(2);
    const double w = a.has(3) ? a.real(3) : -1;
    const double ht = a.has(4) ? a.real(4) : -1;
    const std::string align = a.has(5) ? a.text(5) : "";
    PDF_CHECK();
    // An omitted size is already -1; a missing one is turned into the same mark, so pdfd_add_image
    // has one case to handle. The alignment is passed as null when omitted.
    const double W = kbi_missing(w) ? -1 : w, H = kbi_missing(ht) ? -1 : ht;
    kbi_pdf_return(n, pdfd_add_image(h, file, W, H, a.has(5) ? align.c_str() : nullptr) ? -6015 : 0);
}

void pdf_moveto(int32_t n, int32_t)
{
    PDF_FRAME("_pdf_moveto");
    const int32_t h = a.integer(1);
    const double x = a.real(2), y = a.real(3);
    PDF_CHECK();
    PdfDocument *d = pdfd_doc(h, true);
    // NaN needs its own test because x < 0 is false for it. Coordinates that are too large are not
    // refused but cut to PDFD_MAX_COORD below.
    if (!d || x < 0 || y < 0 || std::isnan(x) || std::isnan(y)) return kbi_pdf_return(n, -6066);
    d->cursor_x = std::min(x, PDFD_MAX_COORD);
    d->cursor_y = std::min(y, PDFD_MAX_COORD);
    kbi_pdf_return(n, 0);
}

// ------------------------------------------------------------ paragraphs

pdft_paragraph *para_of(int32_t id) { return id >= 0 && id <= 4999 ? pdft_paragraph_find(id) : nullptr; }

void para_new(int32_t n, int32_t)
{
    PDF_FRAME("_pdf_paragraph_new");
    kbi_pdf_return(n, pdft_paragraph_new());
}

void pdf_add_paragraph(int32_t n, int32_t)
{
    PDF_FRAME("_pdf_add_paragraph");
    const int32_t h = a.integer(1), id = a.integer(2);
    PDF_CHECK();
    // Both the document and the paragraph must exist before anything is added. para_of also limits
    // the id to 0..4999 ahead of the lookup, which refuses the value standing for a missing
    // argument.
    if (!pdfd_doc(h, true) || !para_of(id)) return kbi_pdf_return(n, -6052);
    kbi_pdf_return(n, pdfd_add_paragraph(h, id) ? -6052 : 0);
}

void para_set_font(int32_t n, int32_t)
{
    PDF_FRAME("_pdf_paragraph_set_font");
    const int32_t id = a.integer(1);
    const std::string font = a.text(2);
    const std::string style = a.has(3) ? a.text(3) : "";
    PDF_CHECK();
    if (!para_of(id)) return kbi_pdf_return(n, -6053);
    kbi_pdf_return(n, pdfd_paragraph_set_font(id, font, a.has(3) ? style.c_str() : nullptr) ? -6053 : 0);
}

// The setters of one number: id, value; the field written by f.
template <class F>
void para_number(int32_t n, const char *name, double code, F f)
{
    // PDF_FRAME pastes "()" onto a literal, which cannot be done with a parameter, so the frame is
    // written out here and callers include the parentheses in the name.
    if (!kbi_pdf_enter(name)) return;
    kbi_pdf_args a(n);
    const int32_t id = a.integer(1);
    const double x = a.real(2);
    PDF_CHECK();
    pdft_paragraph *p = para_of(id);
    // NaN is refused before f runs because std::max(x, 1.0) returns x when x is NaN, and the font
    // size clamp would let it through.
    if (!p || std::isnan(x)) return kbi_pdf_return(n, code);
    f(*p, x);
    kbi_pdf_return(n, 0);
}

// Unlike the document's font size, a negative value is not an error here: -3 is stored as 1, and
// 900 as 600.
void para_set_fontsize(int32_t n, int32_t)
{
    para_number(n, "_pdf_paragraph_set_fontsize()", -6054,
                [](pdft_paragraph &p, double x) { p.font_size = std::min(std::max(x, 1.0), 600.0); });
}
// A negative indent is stored as 0 and the call still succeeds. The other indent and spacing
// setters below follow the same rule.
void para_set_first(int32_t n, int32_t)
{
    para_number(n, "_pdf_paragraph_set_firstIndent()", -6059, [](pdft_paragraph &p, double x) { p.first_indent = std::max(0.0, x); });
}
void para_set_left(int32_t n, int32_t)
{
    para_number(n, "_pdf_paragraph_set_leftIndent()", -6060, [](pdft_paragraph &p, double x) { p.left_indent = std::max(0.0, x); });
}
void para_set_right(int32_t n, int32_t)
{
    para_number(n, "_pdf_paragraph_set_rightIndent()", -6061, [](pdft_paragraph &p, double x) { p.right_indent = std::max(0.0, x); });
}
// The floor is 0 and there is no cap, whereas the document's own line spacing is held between 2
// and the room on the page.
void para_set_linespace(int32_t n, int32_t)
{
    para_number(n, "_pdf_paragraph_set_linespace()", -6062, [](pdft_paragraph &p, double x) { p.line_spacing = std::max(0.0, x); });
}
void para_set_top(int32_t n, int32_t)
{
    para_number(n, "_pdf_paragraph_set_topspacing()", -6064, [](pdft_paragraph &p, double x) { p.top_spacing = std::max(0.0, x); });
}
void para_set_bottom(int32_t n, int32_t)
{
    para_number(n, "_pdf_paragraph_set_bottomspacing()", -6065,
                [](pdft_paragraph &p, double x) { p.bottom_spacing = std::max(0.0, x); });
}

// The setters of one colour: id, then the three components in arguments 2 to 4. They are handed to
// f as integers, without the conversion that rgb255 applies to the document colours.
template <class F>
void para_rgb(int32_t n, const char *name, double code, F f)
{
    if (!kbi_pdf_enter(name)) return;
    kbi_pdf_args a(n);
    const int32_t id = a.integer(1);
    // Braces fix the order of evaluation from left to right, so the arguments are read in order
    // and the leftmost fault is the one reported. Parentheses would not promise that.
    const pdft_rgb c{a.integer(2), a.integer(3), a.integer(4)};
    PDF_CHECK();
    pdft_paragraph *p = para_of(id);
    if (!p) return kbi_pdf_return(n, code);
    f(*p, c);
    kbi_pdf_return(n, 0);
}

void para_set_color(int32_t n, int32_t)
{
    para_rgb(n, "_pdf_paragraph_set_color()", -6055, [](pdft_paragraph &p, pdft_rgb c) { p.color = c; });
}
// Stores the colour on the paragraph and draws nothing, unlike _pdf_set_bgcolor(), which fills the
// page at once.
void para_set_bgcolor(int32_t n, int32_t)
{
    para_rgb(n, "_pdf_paragraph_set_bgcolor()", -6058, [](pdft_paragraph &p, pdft_rgb c) { p.background = c; });
}

// The operations that need only the id; f does the whole change and cannot report a failure, so
// any paragraph that exists gives 0.
template <class F>
void para_plain(int32_t n, const char *name, double code, F f)
{
    if (!kbi_pdf_enter(name)) return;
    kbi_pdf_args a(n);
    const int32_t id = a.integer(1);
    PDF_CHECK();
    pdft_paragraph *p = para_of(id);
    if (!p) return kbi_pdf_return(n, code);
    f(*p);
    kbi_pdf_return(n, 0);
}

// The flag is ORed in, so other style bits such as strike-through stay, and a repeated call
// changes nothing.
void para_set_underline(int32_t n, int32_t)
{
    para_plain(n, "_pdf_paragraph_set_underline()", -6056, [](pdft_paragraph &p) { p.style |= PDFT_UNDERLINE; });
}
void para_set_strikethru(int32_t n, int32_t)
{
    para_plain(n, "_pdf_paragraph_set_strikethru()", -6057, [](pdft_paragraph &p) { p.style |= PDFT_STRIKE; });
}
// Only the runs are removed. Font size, colours, indents and spacing stay, so the paragraph can be
// filled again with the same look.
void para_clear(int32_t n, int32_t)
{
    para_plain(n, "_pdf_paragraph_clear_content()", -6070, [](pdft_paragraph &p) { p.runs.clear(); });
}
void para_add_linebreak(int32_t n, int32_t)
{
    para_plain(n, "_pdf_paragraph_add_linebreak()", -6077, [](pdft_paragraph &p) {
        // A break is not a run of its own but a count on the last run, so two calls after one
        // string add 2 to that string's count. In a paragraph without runs there is nothing to
        // carry it, and the call returns 0 without effect.
        if (!p.runs.empty()) p.runs.back().line_breaks += 1;
    });
}

// The setters of one word: the position found in words picks the value handed to f. The two lists
// run in parallel, so values must be at least as long as words and in the same order.
template <class F>
void para_word(int32_t n, const char *name, double code, std::initializer_list<const char *> words,
               std::initializer_list<int32_t> values, F f)
{
    if (!kbi_pdf_enter(name)) return;
    kbi_pdf_args a(n);
    const int32_t id = a.integer(1);
    const std::string w = a.text(2);
    PDF_CHECK();
    pdft_paragraph *p = para_of(id);
    const int k = kbi_pdf_word(w, words);
    if (!p || k < 0) return kbi_pdf_return(n, code);
    f(*p, values.begin()[k]);
    kbi_pdf_return(n, 0);
}

void para_set_halign(int32_t n, int32_t)
{
    para_word(n, "_pdf_paragraph_set_halignment()", -6063, {"left", "right", "center", "justified", "stretch"},
              {0, 1, 2, 3, 4}, [](pdft_paragraph &p, int32_t v) { p.halign = v; });
}
// Here the stored values differ from the positions: "center" is at position 1 and stores 2,
// "bottom" is at position 3 and stores 7. A new word needs its value inserted at the same place.
void para_set_valign(int32_t n, int32_t)
{
    para_word(n, "_pdf_paragraph_set_valignment()", -6076, {"top", "center", "baseline", "bottom"}, {5, 2, 8, 7},
              [](pdft_paragraph &p, int32_t v) { p.valign = v; });
}

void para_add_string(int32_t n, int32_t)
{
    PDF_FRAME("_pdf_paragraph_add_string");
    const int32_t id = a.integer(1);
    const std::string text = a.text(2);
    // The optional third argument counts as 0 when omitted; any non-zero integer turns it on. A
    // fraction such as 0.5 is truncated to 0 first.
    const int32_t keep = a.has(3) ? a.integer(3) : 0;
    PDF_CHECK();
    if (!para_of(id)) return kbi_pdf_return(n, -6069);
    kbi_pdf_return(n, pdfd_paragraph_add_string(id, text, keep != 0) ? -6069 : 0);
}

void para_release(int32_t n, int32_t)
{
    PDF_FRAME("_pdf_paragraph_release");
    const int32_t id = a.integer(1);
    PDF_CHECK();
    // The paragraph is not looked up here, so releasing an id in range that was already released
    // still returns 0.
    if (id > 4999) return kbi_pdf_return(n, -6071);
    pdft_paragraph_release(id);
    kbi_pdf_return(n, 0);
}

void para_add_image(int32_t n, int32_t)
{
    PDF_FRAME("_pdf_paragraph_add_image");
    const int32_t id = a.integer(1);
    const std::string file = a.text(2);
    const double w = a.has(3) ? a.real(3) : 0, h = a.has(4) ? a.real(4) : 0;
    PDF_CHECK();
    pdft_paragraph *p = para_of(id);
    if (!p) return kbi_pdf_return(n, -6084);
    pdft_run r;
    // An image is a run whose text holds the file name. The file is not opened by this call, so a
    // wrong name is not reported here. As the last run, it also receives the breaks of a following
    // _pdf_paragraph_add_linebreak().
    r.text = file;
    // Omitted, missing and negative sizes all become 0, whereas _pdf_add_image() passes -1 for an
    // omitted or missing size.
    r.image_width = kbi_missing(w) ? 0 : std::max(0.0, w);
    r.image_height = kbi_missing(h) ? 0 : std::max(0.0, h);
    p->runs.push_back(r);
    kbi_pdf_return(n, 0);
}

#undef PDF_FRAME
#undef PDF_CHECK

}  // namespace

// Each row gives the name, the handler and the fewest and most arguments. Handlers read arguments
// up to the fewest without asking and test the later ones with has(), so the numbers must change
// together with the handler: _pdf_add_image takes 2 to 5 and tests 3, 4 and 5. The row of nulls
// marks the end and must stay last. Without extern a const array would be local to this source
// file.
extern const KavuBuiltinImpl kbi_family_pdfdoc[] = {
    {"_pdf_new", pdf_new, 0, 0},
    {"_pdf_save", pdf_save, 2, 2},
    {"_pdf_close", pdf_close, 1, 1},
    {"_pdf_closeall", pdf_closeall, 0, 0},
    {"_pdf_set_pagesize", pdf_set_pagesize, 2, 2},
    {"_pdf_set_landscape", pdf_set_landscape, 2, 2},
    {"_pdf_set_margins", pdf_set_margins, 5, 5},
    {"_pdf_set_bgcolor", pdf_set_bgcolor, 4, 4},
    {"_pdf_set_color", pdf_set_color, 4, 4},
    {"_pdf_set_font", pdf_set_font, 2, 3},
    {"_pdf_set_fontsize", pdf_set_fontsize, 2, 2},
    {"_pdf_set_linespace", pdf_set_linespace, 2, 2},
    {"_pdf_set_halignment", pdf_set_halignment, 2, 2},
    {"_pdf_add_newpage", pdf_add_newpage, 1, 1},
    {"_pdf_add_linebreak", pdf_add_linebreak, 1, 1},
    {"_pdf_add_image", pdf_add_image, 2, 5},
    {"_pdf_moveto", pdf_moveto, 3, 3},
    {"_pdf_paragraph_new", para_new, 0, 0},
    {"_pdf_add_paragraph", pdf_add_paragraph, 2, 2},
    {"_pdf_paragraph_set_font", para_set_font, 2, 3},
    {"_pdf_paragraph_set_fontsize", para_set_fontsize, 2, 2},
    {"_pdf_paragraph_set_color", para_set_color, 4, 4},
    {"_pdf_paragraph_set_underline", para_set_underline, 1, 1},
    {"_pdf_paragraph_set_strikethru", para_set_strikethru, 1, 1},
    {"_pdf_paragraph_set_bgcolor", para_set_bgcolor, 4, 4},
    {"_pdf_paragraph_set_firstIndent", para_set_first, 2, 2},
    {"_pdf_paragraph_set_leftIndent", para_set_left, 2, 2},
    {"_pdf_paragraph_set_rightIndent", para_set_right, 2, 2},
    {"_pdf_paragraph_set_linespace", para_set_linespace, 2, 2},
    {"_pdf_paragraph_set_halignment", para_set_halign, 2, 2},
    {"_pdf_paragraph_set_topspacing", para_set_top, 2, 2},
    {"_pdf_paragraph_set_bottomspacing", para_set_bottom, 2, 2},
    {"_pdf_paragraph_add_string", para_add_string, 2, 3},
    {"_pdf_paragraph_clear_content", para_clear, 1, 1},
    {"_pdf_paragraph_release", para_release, 1, 1},
    {"_pdf_paragraph_set_valignment", para_set_valign, 2, 2},
    {"_pdf_paragraph_add_linebreak", para_add_linebreak, 1, 1},
    {"_pdf_paragraph_add_image", para_add_image, 2, 4},
    {nullptr, nullptr},
};
