// The format and font built-ins: the setters of one property of one format
// or font (status 0 when set, 10 when the workbook, the object or the
// value is unusable; a value outside its code table is refused, so that no
// saved file holds a code the formats cannot express), the current format's
// number format, a cell's format and font and their full description, and
// giving a cell a format.
#include <climits>
#include <cstdio>
#include <string>

#include "kernel/docs/xl/xlb_layer.h"
#include "kernel/kavu/builtins/xl/kbi_xl.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_builtins.h"

namespace {

// Formats and fonts are changed through one table, xl_setters, whose rows hold a check and an
// assignment for a single property. setter_handler picks a row by its position, and run_setter
// does what the rows share: converting arguments, finding the book, bounding the index, calling
// the row's routine and storing the status. The remaining handlers work on cells and look up a
// cell's format index, which leads to a format and from there to a font. They share cur_format,
// the book's current format, which setting or describing a cell's format changes and
// _xlfmtgetnumfmt reads.
bool color_ok(int32_t c) { return (c >= 0 && c <= XL_COLOR_AUTO) || (c >= XL_RGB_BASE && c <= XL_RGB_BASE + 0xFFFFFF); }
// Codes 0 to 49 are accepted without a lookup; a code beyond them must have a text in this very
// workbook, so the same number can be good in one book and refused in another.
bool numfmt_ok(const xl_book *b, int32_t c) { return (c >= 0 && c <= 49) || xl_numfmt_text(b, c) != nullptr; }

// Tells run_setter whether the index argument is bounded by the book's formats or by its fonts.
enum xl_target { XT_FORMAT, XT_FONT };

// One setter: its name, what it addresses, its argument count, and the
// routine that checks the value and sets it (false: refused).
struct xl_setter {
    // Compared in run_setter to find the one setter whose value is a text.
    const char *name;
    // The name with parentheses, stored as the running built-in before the arguments are looked
    // at.
    const char *shown;
    xl_target target;
    // Counts the status argument too: 4 means book, index, value and status, and 5 puts a border
    // side ahead of the value.
    int32_t nargs;
    // Called with a book that exists and an index inside the target list; the routines use both
    // without testing them again. A routine that returns false must have changed nothing.
    bool (*apply)(xl_book *b, int32_t index, int32_t extra, int32_t value, const std::string &text);
};

// F and T index without a bounds check, so the caller has to have tested k, as run_setter does.
xl_format &F(xl_book *b, int32_t k) { return b->formats[static_cast<size_t>(k)]; }
xl_font &T(xl_book *b, int32_t k) { return b->fonts[static_cast<size_t>(k)]; }

// A row's position is its identity: setter_handler<K> takes row K, so a row added or moved in the
// middle shifts the rows after it and the numbers in kbi_family_xlfmt must follow.
const xl_setter xl_setters[] = {
    {"_xlfmtsetnumfmt", "_xlfmtsetnumfmt()", XT_FORMAT, 4,
     [](xl_book *b, int32_t k, int32_t, int32_t v, const std::string &) {
         // The assignment runs only once the check has passed, and the comma makes the result true
         // whatever was stored. Without it, setting code 0 would count as refused.
         return numfmt_ok(b, v) && (F(b, k).numfmt = v, true);
     }},
    {"_xlfmtsethalignfmt", "_xlfmtsethalignfmt()", XT_FORMAT, 4,
     [](xl_book *b, int32_t k, int32_t, int32_t v, const std::string &) { return v >= 0 && v <= 7 && (F(b, k).halign = v, true); }},
    {"_xlfmtsetvalignfmt", "_xlfmtsetvalignfmt()", XT_FORMAT, 4,
     [](xl_book *b, int32_t k, int32_t, int32_t v, const std::string &) { return v >= 0 && v <= 4 && (F(b, k).valign = v, true); }},
    {"_xlfmtsettxtwrapfmt", "_xlfmtsettxtwrapfmt()", XT_FORMAT, 4,
     [](xl_book *b, int32_t k, int32_t, int32_t v, const std::string &) { return F(b, k).wrap = v != 0, true; }},
    {"_xlfmtsettxtrotatefmt", "_xlfmtsettxtrotatefmt()", XT_FORMAT, 4,
     [](xl_book *b, int32_t k, int32_t, int32_t v, const std::string &) {
         // Two separate ranges are allowed, 0 to 180 and the single code 255; 181 to 254 are
         // refused.
         return ((v >= 0 && v <= 180) || v == 255) && (F(b, k).rotation = v, true);
     }},
    {"_xlfmtsettxtindentfmt", "_xlfmtsettxtindentfmt()", XT_FORMAT, 4,
     [](xl_book *b, int32_t k, int32_t, int32_t v, const std::string &) { return v >= 0 && v <= 250 && (F(b, k).indent = v, true); }},
    {"_xlfmtsetshrinktofitfmt", "_xlfmtsetshrinktofitfmt()", XT_FORMAT, 4,
     [](xl_book *b, int32_t k, int32_t, int32_t v, const std::string &) { return F(b, k).shrink = v != 0, true; }},
    {"_xlfmtsetborderfmt", "_xlfmtsetborderfmt()", XT_FORMAT, 5,
     [](xl_book *b, int32_t k, int32_t side, int32_t v, const std::string &) {
         // Side and style are both tested before the loop, so a refusal leaves all four borders as
         // they were.
         if (side < 0 || side > 4 || v < 0 || v > 13) return false;
         // Side 0 sets all four borders, and sides 1 to 4 set one each, at index side - 1. Side 3
         // sets border[2], which kbi_xlshcellfmt reports as border-top.
         for (int s = 0; s < 4; ++s)
             if (side == 0 || side == s + 1) F(b, k).border[s] = v;
         return true;
     }},
    {"_xlfmtsetbordercolorfmt", "_xlfmtsetbordercolorfmt()", XT_FORMAT, 5,
     [](xl_book *b, int32_t k, int32_t side, int32_t v, const std::string &) {
         // Sides are numbered as in the border style setter; the colour passes color_ok first,
         // again before any border changes.
         if (side < 0 || side > 4 || !color_ok(v)) return false;
         for (int s = 0; s < 4; ++s)
             if (side == 0 || side == s + 1) F(b, k).border_color[s] = v;
         return true;
     }},
    {"_xlfmtsetborderdiagonalstylefmt", "_xlfmtsetborderdiagonalstylefmt()", XT_FORMAT, 4,
     [](xl_book *b, int32_t k, int32_t, int32_t v, const std::string &) { return v >= 0 && v <= 13 && (F(b, k).diag_style = v, true); }},
    {"_xlfmtsetborderdiagonalfmt", "_xlfmtsetborderdiagonalfmt()", XT_FORMAT, 4,
     [](xl_book *b, int32_t k, int32_t, int32_t v, const std::string &) { return v >= 0 && v <= 3 && (F(b, k).diag = v, true); }},
    {"_xlfmtsetborderdiagonalcolorfmt", "_xlfmtsetborderdiagonalcolorfmt()", XT_FORMAT, 4,
     [](xl_book *b, int32_t k, int32_t, int32_t v, const std::string &) { return color_ok(v) && (F(b, k).diag_color = v, true); }},
    {"_xlfmtsetfillpatternfmt", "_xlfmtsetfillpatternfmt()", XT_FORMAT, 4,
     [](xl_book *b, int32_t k, int32_t, int32_t v, const std::string &) { return v >= 0 && v <= 18 && (F(b, k).fill_pattern = v, true); }},
    {"_xlfmtsetpatternbgcolorfmt", "_xlfmtsetpatternbgcolorfmt()", XT_FORMAT, 4,
     [](xl_book *b, int32_t k, int32_t, int32_t v, const std::string &) { return color_ok(v) && (F(b, k).fill_bg = v, true); }},
    {"_xlfmtsetpatternfgcolorfmt", "_xlfmtsetpatternfgcolorfmt()", XT_FORMAT, 4,
     [](xl_book *b, int32_t k, int32_t, int32_t v, const std::string &) { return color_ok(v) && (F(b, k).fill_fg = v, true); }},
    {"_xlfmtsetlockedfmt", "_xlfmtsetlockedfmt()", XT_FORMAT, 4,
     [](xl_book *b, int32_t k, int32_t, int32_t v, const std::string &) { return F(b, k).locked = v != 0, true; }},
    {"_xlfmtsethiddenfmt", "_xlfmtsethiddenfmt()", XT_FORMAT, 4,
     [](xl_book *b, int32_t k, int32_t, int32_t v, const std::string &) { return F(b, k).hidden = v != 0, true; }},
    {"_xlfmtsetfontfmt", "_xlfmtsetfontfmt()", XT_FORMAT, 4,
     [](xl_book *b, int32_t k, int32_t, int32_t v, const std::string &) {
         // The font must already be in the book's list, since the format stores just its index.
         return v >= 0 && v < static_cast<int32_t>(b->fonts.size()) && (F(b, k).font = v, true);
     }},
    {"_xlfmtsetfontnamefmt", "_xlfmtsetfontnamefmt()", XT_FONT, 4,
     [](xl_book *b, int32_t k, int32_t, int32_t, const std::string &t) {
         // The length is counted in bytes, not characters: 1 to 1024 are accepted, so a name in a
         // multibyte encoding reaches the limit with fewer letters.
         return !t.empty() && t.size() <= 1024 && (T(b, k).name = t, true);
     }},
    {"_xlfmtsetfontsizefmt", "_xlfmtsetfontsizefmt()", XT_FONT, 4,
     [](xl_book *b, int32_t k, int32_t, int32_t v, const std::string &) { return v >= 1 && v <= 409 && (T(b, k).size = v, true); }},
    {"_xlfmtsetfontcolorfmt", "_xlfmtsetfontcolorfmt()", XT_FONT, 4,
     [](xl_book *b, int32_t k, int32_t, int32_t v, const std::string &) { return color_ok(v) && (T(b, k).color = v, true); }},
    {"_xlfmtsetfontitalicfmt", "_xlfmtsetfontitalicfmt()", XT_FONT, 4,
     [](xl_book *b, int32_t k, int32_t, int32_t v, const std::string &) { return T(b, k).italic = v != 0, true; }},
    {"_xlfmtsetfontstrikeoutfmt", "_xlfmtsetfontstrikeoutfmt()", XT_FONT, 4,
     [](xl_book *b, int32_t k, int32_t, int32_t v, const std::string &) { return T(b, k).strike = v != 0, true; }},
    {"_xlfmtsetfontboldfmt", "_xlfmtsetfontboldfmt()", XT_FONT, 4,
     [](xl_book *b, int32_t k, int32_t, int32_t v, const std::string &) { return T(b, k).bold = v != 0, true; }},
    {"_xlfmtsetfontscriptfmt", "_xlfmtsetfontscriptfmt()", XT_FONT, 4,
     [](xl_book *b, int32_t k, int32_t, int32_t v, const std::string &) { return v >= 0 && v <= 2 && (T(b, k).script = v, true); }},
    {"_xlfmtsetfontunderlinefmt", "_xlfmtsetfontunderlinefmt()", XT_FONT, 4,
     [](xl_book *b, int32_t k, int32_t, int32_t v, const std::string &) {
         // The accepted codes are not one run of numbers, so they are listed singly; 3 to 32 are
         // refused.
         return (v == 0 || v == 1 || v == 2 || v == 33 || v == 34) && (T(b, k).underline = v, true);
     }},
};

// A wrong count or argument type is an error, whereas an unusable book, index or value only sets
// the status to 10.
void run_setter(int32_t n, const xl_setter &s)
{
    kv_vm.running_builtin = s.shown;
    if (int rc = kbi_xl_count(n, s.nargs, s.nargs)) return kbi_fail(rc);
    int32_t h, index, extra = 0, value = 0;
    std::string text;
    if (int rc = kbi_xl_int(kv_arg(n, 1), &h)) return kbi_fail(rc);
    if (int rc = kbi_xl_int(kv_arg(n, 2), &index)) return kbi_fail(rc);
    // k walks past the optional side. With four arguments the value is argument 3 and the status
    // 4; with five, the side is 3, the value 4 and the status 5.
    int k = 3;
    if (s.nargs == 5)
        if (int rc = kbi_xl_int(kv_arg(n, k++), &extra)) return kbi_fail(rc);
    // The font name is the one text value in the table. For it value stays 0 and passes the
    // INT32_MIN test below; for the others text stays empty.
    if (std::string(s.name) == "_xlfmtsetfontnamefmt") {
        if (int rc = kbi_xl_text(kv_arg(n, k), &text)) return kbi_fail(rc);
    } else if (int rc = kbi_xl_int(kv_arg(n, k), &value)) {
        return kbi_fail(rc);
    }
    // Checked before apply runs, so a property is never changed when its outcome cannot be stored.
    if (int rc = kbi_xl_status_arg(kv_arg(n, s.nargs))) return kbi_fail(rc);
    KavuValue *st = kv_arg(n, s.nargs);
    xl_book *b = xlb_book(h);
    // Without a book the count is 0, and no index can pass.
    const size_t count = !b ? 0 : s.target == XT_FORMAT ? b->formats.size() : b->fonts.size();
    // The order matters: apply comes last because it uses the book and the index unchecked.
    // INT32_MIN is turned away here because the yes/no setters have no range test and would take
    // it as yes.
    const bool ok = b && index >= 0 && static_cast<size_t>(index) < count && value != INT32_MIN &&
                    s.apply(b, index, extra, value, text);
    kbi_xl_set(st, ok ? 0 : 10);
    kbi_return_empty(n);
}

// One handler per setter name: the table row is found by the running name.
template <int K>
void setter_handler(int32_t n, int32_t)
{
    // K is fixed at compile time, so each row gets a plain function of the shape the built-in
    // table needs, and no name is searched for at run time.
    run_setter(n, xl_setters[K]);
}

void kbi_xlfmtgetnumfmt(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_xlfmtgetnumfmt()";
    int32_t h;
    if (int rc = kbi_xl_count(n, 1, 1)) return kbi_fail(rc);
    if (int rc = kbi_xl_int(kv_arg(n, 1), &h)) return kbi_fail(rc);
    const XlBook *s = xlb_slot(h);
    // cur_format can be -1, as after describing a cell that has no format, so it is bounded on
    // both sides before it is used as an index.
    const bool ok = s && s->cur_format >= 0 && s->cur_format < static_cast<int32_t>(s->book->formats.size());
    kbi_return_real(n, ok ? s->book->formats[s->cur_format].numfmt : -1);
}

// The format index of a cell, -1 when it has none.
int32_t cell_format(int32_t h, int32_t sh, int32_t r, int32_t c)
{
    const xl_sheet *s = xlb_sheet(h, sh);
    const xl_cell *cell = s ? xl_cell_at(s, r, c) : nullptr;
    // The cell's stored index goes back as it is, without a comparison with the length of the
    // book's format list.
    return cell ? cell->fmt : -1;
}

// Checks the count, then fills a with book, sheet, row and column in that order; the callers pass
// a[0] to a[3] on by position.
int cell4(int32_t n, int32_t *a)
{
    if (int rc = kbi_xl_count(n, 4, 4)) return rc;
    for (int k = 0; k < 4; ++k)
        if (int rc = kbi_xl_int(kv_arg(n, k + 1), &a[k])) return rc;
    return 0;
}

void kbi_xlshgetcellfmt(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_xlshgetcellfmt()";
    int32_t a[4];
    if (int rc = cell4(n, a)) return kbi_fail(rc);
    kbi_return_real(n, cell_format(a[0], a[1], a[2], a[3]));
}

void kbi_xlshgetcellfont(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_xlshgetcellfont()";
    int32_t a[4];
    if (int rc = cell4(n, a)) return kbi_fail(rc);
    const int32_t f = cell_format(a[0], a[1], a[2], a[3]);
    const xl_book *b = xlb_book(a[0]);
    // A cell without a format, or a book that is not found, gives -1 instead of an error.
    kbi_return_real(n, f >= 0 && b ? b->formats[f].font : -1);
}

void kbi_xlshsetcellfmt(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_xlshsetcellfmt()";
    int32_t a[5];
    if (int rc = kbi_xl_count(n, 6, 6)) return kbi_fail(rc);
    for (int k = 0; k < 5; ++k)
        if (int rc = kbi_xl_int(kv_arg(n, k + 1), &a[k])) return kbi_fail(rc);
    if (int rc = kbi_xl_status_arg(kv_arg(n, 6))) return kbi_fail(rc);
    // A negative row or column is an error, while a missing book or sheet or an unknown format
    // below is reported as status 10.
    if (a[2] < 0 || a[3] < 0) return kbi_fail(3001);
    KavuValue *st = kv_arg(n, 6);
    XlBook *s = xlb_slot(a[0]);
    xl_sheet *sheet = xlb_sheet(a[0], a[1]);
    if (!s || !sheet || a[4] < 0 || a[4] >= static_cast<int32_t>(s->book->formats.size()))
        return kbi_xl_set(st, 10), kbi_return_empty(n);
    xl_cell *c = xl_cell_put(s->book, sheet, a[2], a[3]);
    if (!c) return kbi_xl_set(st, 10), kbi_return_empty(n);
    // Set after the cell was obtained, so a refused call leaves the current format as it was.
    s->cur_format = a[4];
    // Only an empty cell changes kind: it becomes blank, so that it can carry a format without a
    // value. A cell with a number or text keeps its content and gets the new format.
    if (c->kind == XLC_EMPTY) c->kind = XLC_BLANK;
    c->fmt = a[4];
    kbi_xl_set(st, 0);
    kbi_return_empty(n);
}

void kbi_xlshcellfmt(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_xlshcellfmt()";
    int32_t a[4];
    if (int rc = cell4(n, a)) return kbi_fail(rc);
    XlBook *s = xlb_slot(a[0]);
    const xl_sheet *sheet = xlb_sheet(a[0], a[1]);
    const int32_t f = cell_format(a[0], a[1], a[2], a[3]);
    // Describing a cell also makes its format the current one. f may be -1 here, and
    // _xlfmtgetnumfmt then answers -1 until another format becomes current.
    if (s && sheet) s->cur_format = f;
    if (!s || !sheet || f < 0) {
        // With nothing to describe the result is a 0 by 1 string matrix, not an error, so a caller
        // can test its number of rows.
        KavuValue *e = kv_new_matrix(KV_STRING, 0, 1);
        if (e) kv_builtin_return(n, e);
        return;
    }
    // The words stand at their codes: va covers the 0 to 4 that the vertical alignment setter
    // accepts, and dw the 0 to 3 of the diagonal setter.
    static const char *const va[] = {"top", "center", "bottom", "justify", "distributed"};
    static const char *const dw[] = {"none", "down", "up", "both"};
    // A book may hold a code outside these lists, which then shows as an empty text instead of
    // being read past the end of the array.
    auto word_at = [](const char *const *t, int32_t count, int32_t k) { return std::string(k >= 0 && k < count ? t[k] : ""); };
    const xl_book *b = s->book;
    const xl_format &x = b->formats[f];
    // A font index outside the list falls back to font 0, so the list has to hold at least one
    // font.
    const xl_font &ft = b->fonts[x.font >= 0 && x.font < static_cast<int32_t>(b->fonts.size()) ? x.font : 0];
    const xl_cell *cell = xl_cell_at(sheet, a[2], a[3]);
    auto yn = [](bool v) { return std::string(v ? "yes" : "no"); };
    std::string nf;
    // The name of the code is tried first, then the text the workbook keeps for it. When there is
    // neither, the value stays empty.
    nf = xlb_numfmt_name(x.numfmt);
    if (nf.empty())
        if (const std::string *t = xl_numfmt_text(b, x.numfmt)) nf = *t;
    char size[32];
    // A whole number: a size the file makes huge is held within the 32-bit
    // range rather than converted to an undefined integer.
    const double pts = ft.size >= 2147483647.0 ? 2147483647.0 : ft.size <= -2147483648.0 ? -2147483648.0 : ft.size;
    // The cast drops the fraction, so a size of 10.5 is shown as 10; a size of 3e9 was already
    // held to 2147483647 above.
    std::snprintf(size, sizeof size, "%d", static_cast<int>(pts));
    // The entries alternate between a property's name and its value, 32 pairs in all. A new pair
    // needs the array size raised by two, and the same number in the kbi_xl_strings call below.
    const std::string rows[64] = {
        "font-name", ft.name, "font-size", size, "font-color", xlb_color_text(ft.color, b), "font-bold", yn(ft.bold),
        "font-italic", yn(ft.italic), "font-script", std::to_string(ft.script), "font-underline", yn(ft.underline == 1),
        "font-strikeout", yn(ft.strike), "numeric format", nf, "horizontal alignment", xlb_align_name(x.halign),
        "vertical alignment", word_at(va, 5, x.valign), "border-left", xlb_border_name(x.border[0]),
        "border-left-color", xlb_color_text(x.border_color[0], b), "border-right", xlb_border_name(x.border[1]),
        "border-right-color", xlb_color_text(x.border_color[1], b), "border-top", xlb_border_name(x.border[2]),
        "border-top-color", xlb_color_text(x.border_color[2], b), "border-bottom", xlb_border_name(x.border[3]),
        "border-bottom-color", xlb_color_text(x.border_color[3], b), "border-diagonal", xlb_border_name(x.diag_style),
        "border-diagonal-color", xlb_color_text(x.diag_color, b), "border-diagonal-direction", word_at(dw, 4, x.diag),
        "fill-pattern", xlb_fill_name(x.fill_pattern), "fill-pattern-fcolor", xlb_color_text(x.fill_fg, b),
        "fill-pattern-bcolor", xlb_color_text(x.fill_bg, b), "format-locked", yn(x.locked), "format-hidden", yn(x.hidden),
        "line-wrap", yn(x.wrap), "text-rotation", std::to_string(x.rotation), "indent", std::to_string(x.indent),
        "shrink-to-fit", yn(x.shrink), "formula", cell && cell->has_formula ? cell->formula : std::string("none"),
    };
    KavuValue *r = kbi_xl_strings(rows, 64, 2);
    if (!r) {
        // A failure to build the description is not passed on as an error: the error word is
        // cleared and the empty 0 by 1 matrix is returned, as for a cell without a format.
        kv_vm.error_word = 0;
        KavuValue *e = kv_new_matrix(KV_STRING, 0, 1);
        if (e) kv_builtin_return(n, e);
        return;
    }
    kv_builtin_return(n, r);
}

}  // namespace

// The number in setter_handler must be the position of the same name in xl_setters: 18 is the font
// name row there. The compiler does not notice a mismatch, and the built-in would then set another
// property. The null pair closes the table.
const KavuBuiltinImpl kbi_family_xlfmt[] = {
    {"_xlfmtsetnumfmt", setter_handler<0>},
    {"_xlfmtsethalignfmt", setter_handler<1>},
    {"_xlfmtsetvalignfmt", setter_handler<2>},
    {"_xlfmtsettxtwrapfmt", setter_handler<3>},
    {"_xlfmtsettxtrotatefmt", setter_handler<4>},
    {"_xlfmtsettxtindentfmt", setter_handler<5>},
    {"_xlfmtsetshrinktofitfmt", setter_handler<6>},
    {"_xlfmtsetborderfmt", setter_handler<7>},
    {"_xlfmtsetbordercolorfmt", setter_handler<8>},
    {"_xlfmtsetborderdiagonalstylefmt", setter_handler<9>},
    {"_xlfmtsetborderdiagonalfmt", setter_handler<10>},
    {"_xlfmtsetborderdiagonalcolorfmt", setter_handler<11>},
    {"_xlfmtsetfillpatternfmt", setter_handler<12>},
    {"_xlfmtsetpatternbgcolorfmt", setter_handler<13>},
    {"_xlfmtsetpatternfgcolorfmt", setter_handler<14>},
    {"_xlfmtsetlockedfmt", setter_handler<15>},
    {"_xlfmtsethiddenfmt", setter_handler<16>},
    {"_xlfmtsetfontfmt", setter_handler<17>},
    {"_xlfmtsetfontnamefmt", setter_handler<18>},
    {"_xlfmtsetfontsizefmt", setter_handler<19>},
    {"_xlfmtsetfontcolorfmt", setter_handler<20>},
    {"_xlfmtsetfontitalicfmt", setter_handler<21>},
    {"_xlfmtsetfontstrikeoutfmt", setter_handler<22>},
    {"_xlfmtsetfontboldfmt", setter_handler<23>},
    {"_xlfmtsetfontscriptfmt", setter_handler<24>},
    {"_xlfmtsetfontunderlinefmt", setter_handler<25>},
    {"_xlfmtgetnumfmt", kbi_xlfmtgetnumfmt},
    {"_xlshgetcellfmt", kbi_xlshgetcellfmt},
    {"_xlshgetcellfont", kbi_xlshgetcellfont},
    {"_xlshsetcellfmt", kbi_xlshsetcellfmt},
    {"_xlshcellfmt", kbi_xlshcellfmt},
    {nullptr, nullptr},
};
