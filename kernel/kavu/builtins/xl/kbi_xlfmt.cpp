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

bool color_ok(int32_t c) { return (c >= 0 && c <= XL_COLOR_AUTO) || (c >= XL_RGB_BASE && c <= XL_RGB_BASE + 0xFFFFFF); }
bool numfmt_ok(const xl_book *b, int32_t c) { return (c >= 0 && c <= 49) || xl_numfmt_text(b, c) != nullptr; }

enum xl_target { XT_FORMAT, XT_FONT };

// One setter: its name, what it addresses, its argument count, and the
// routine that checks the value and sets it (false: refused).
struct xl_setter {
    const char *name;
    const char *shown;
    xl_target target;
    int32_t nargs;
    bool (*apply)(xl_book *b, int32_t index, int32_t extra, int32_t value, const std::string &text);
};

xl_format &F(xl_book *b, int32_t k) { return b->formats[static_cast<size_t>(k)]; }
xl_font &T(xl_book *b, int32_t k) { return b->fonts[static_cast<size_t>(k)]; }

const xl_setter xl_setters[] = {
    {"_xlfmtsetnumfmt", "_xlfmtsetnumfmt()", XT_FORMAT, 4,
     [](xl_book *b, int32_t k, int32_t, int32_t v, const std::string &) {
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
         return ((v >= 0 && v <= 180) || v == 255) && (F(b, k).rotation = v, true);
     }},
    {"_xlfmtsettxtindentfmt", "_xlfmtsettxtindentfmt()", XT_FORMAT, 4,
     [](xl_book *b, int32_t k, int32_t, int32_t v, const std::string &) { return v >= 0 && v <= 250 && (F(b, k).indent = v, true); }},
    {"_xlfmtsetshrinktofitfmt", "_xlfmtsetshrinktofitfmt()", XT_FORMAT, 4,
     [](xl_book *b, int32_t k, int32_t, int32_t v, const std::string &) { return F(b, k).shrink = v != 0, true; }},
    {"_xlfmtsetborderfmt", "_xlfmtsetborderfmt()", XT_FORMAT, 5,
     [](xl_book *b, int32_t k, int32_t side, int32_t v, const std::string &) {
         if (side < 0 || side > 4 || v < 0 || v > 13) return false;
         for (int s = 0; s < 4; ++s)
             if (side == 0 || side == s + 1) F(b, k).border[s] = v;
         return true;
     }},
    {"_xlfmtsetbordercolorfmt", "_xlfmtsetbordercolorfmt()", XT_FORMAT, 5,
     [](xl_book *b, int32_t k, int32_t side, int32_t v, const std::string &) {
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
         return v >= 0 && v < static_cast<int32_t>(b->fonts.size()) && (F(b, k).font = v, true);
     }},
    {"_xlfmtsetfontnamefmt", "_xlfmtsetfontnamefmt()", XT_FONT, 4,
     [](xl_book *b, int32_t k, int32_t, int32_t, const std::string &t) {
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
         return (v == 0 || v == 1 || v == 2 || v == 33 || v == 34) && (T(b, k).underline = v, true);
     }},
};

void run_setter(int32_t n, const xl_setter &s)
{
    kv_vm.running_builtin = s.shown;
    if (int rc = kbi_xl_count(n, s.nargs, s.nargs)) return kbi_fail(rc);
    int32_t h, index, extra = 0, value = 0;
    std::string text;
    if (int rc = kbi_xl_int(kv_arg(n, 1), &h)) return kbi_fail(rc);
    if (int rc = kbi_xl_int(kv_arg(n, 2), &index)) return kbi_fail(rc);
    int k = 3;
    if (s.nargs == 5)
        if (int rc = kbi_xl_int(kv_arg(n, k++), &extra)) return kbi_fail(rc);
    if (std::string(s.name) == "_xlfmtsetfontnamefmt") {
        if (int rc = kbi_xl_text(kv_arg(n, k), &text)) return kbi_fail(rc);
    } else if (int rc = kbi_xl_int(kv_arg(n, k), &value)) {
        return kbi_fail(rc);
    }
    if (int rc = kbi_xl_status_arg(kv_arg(n, s.nargs))) return kbi_fail(rc);
    KavuValue *st = kv_arg(n, s.nargs);
    xl_book *b = xlb_book(h);
    const size_t count = !b ? 0 : s.target == XT_FORMAT ? b->formats.size() : b->fonts.size();
    const bool ok = b && index >= 0 && static_cast<size_t>(index) < count && value != INT32_MIN &&
                    s.apply(b, index, extra, value, text);
    kbi_xl_set(st, ok ? 0 : 10);
    kbi_return_empty(n);
}

// One handler per setter name: the table row is found by the running name.
template <int K>
void setter_handler(int32_t n, int32_t)
{
    run_setter(n, xl_setters[K]);
}

void kbi_xlfmtgetnumfmt(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_xlfmtgetnumfmt()";
    int32_t h;
    if (int rc = kbi_xl_count(n, 1, 1)) return kbi_fail(rc);
    if (int rc = kbi_xl_int(kv_arg(n, 1), &h)) return kbi_fail(rc);
    const XlBook *s = xlb_slot(h);
    const bool ok = s && s->cur_format >= 0 && s->cur_format < static_cast<int32_t>(s->book->formats.size());
    kbi_return_real(n, ok ? s->book->formats[s->cur_format].numfmt : -1);
}

// The format index of a cell, -1 when it has none.
int32_t cell_format(int32_t h, int32_t sh, int32_t r, int32_t c)
{
    const xl_sheet *s = xlb_sheet(h, sh);
    const xl_cell *cell = s ? xl_cell_at(s, r, c) : nullptr;
    return cell ? cell->fmt : -1;
}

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
    if (a[2] < 0 || a[3] < 0) return kbi_fail(3001);
    KavuValue *st = kv_arg(n, 6);
    XlBook *s = xlb_slot(a[0]);
    xl_sheet *sheet = xlb_sheet(a[0], a[1]);
    if (!s || !sheet || a[4] < 0 || a[4] >= static_cast<int32_t>(s->book->formats.size()))
        return kbi_xl_set(st, 10), kbi_return_empty(n);
    xl_cell *c = xl_cell_put(s->book, sheet, a[2], a[3]);
    if (!c) return kbi_xl_set(st, 10), kbi_return_empty(n);
    s->cur_format = a[4];
    if (c->kind == XLC_EMPTY) c->kind = XLC_BLANK;
    c->fmt = a[4];
    kbi_xl_set(st, 0);
    kbi_return_empty(n);
}

const char *numfmt_word(int32_t c)
{
    static const char *const w[] = {"general", "number", "number_d2", "number_sep", "number_sep_d2",
                                    "currency_negbra", "currency_negbrared", "currency_d2_negbra",
                                    "currency_d2_negbrared", "percent", "percent_d2", "scientific_d2",
                                    "fraction_onedig", "fraction_twodig", "date", "custom_d_mon_yy", "custom_d_mon",
                                    "custom_mon_yy", "custom_hmm_am", "custom_hmmss_am", "custom_hmm",
                                    "custom_hmmss", "custom_mdyyyy_hmm"};
    static const char *const w37[] = {"number_sep_negbra", "number_sep_negbrared", "number_d2_sep_negbra",
                                      "number_d2_sep_negbrared", "account", "accountcur", "account_d2",
                                      "account_d2_cur", "custom_mmss", "custom_h0mmss", "custom_mmss0",
                                      "custom_00p03_plus0", "text"};
    if (c >= 0 && c <= 22) return w[c];
    if (c >= 37 && c <= 49) return w37[c - 37];
    return nullptr;
}

std::string rgb_text(int32_t color)
{
    int32_t r, g, b;
    xl_color_unpack(color, &r, &g, &b);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%i %i %i", r, g, b);
    return buf;
}

const char *word_at(const char *const *t, int32_t n, int32_t k) { return k >= 0 && k < n ? t[k] : ""; }

void kbi_xlshcellfmt(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_xlshcellfmt()";
    int32_t a[4];
    if (int rc = cell4(n, a)) return kbi_fail(rc);
    XlBook *s = xlb_slot(a[0]);
    const xl_sheet *sheet = xlb_sheet(a[0], a[1]);
    const int32_t f = cell_format(a[0], a[1], a[2], a[3]);
    if (s && sheet) s->cur_format = f;
    if (!s || !sheet || f < 0) {
        KavuValue *e = kv_new_matrix(KV_STRING, 0, 1);
        if (e) kv_builtin_return(n, e);
        return;
    }
    static const char *const ha[] = {"general", "left", "center", "right", "fill", "justify", "merge", "distributed"};
    static const char *const va[] = {"top", "center", "bottom", "justify", "distributed"};
    static const char *const bw[] = {"none", "thin", "medium", "dashed", "dotted", "thick", "double", "hair",
                                     "medium_dashed", "dash_dot", "medium_dash_dot", "dash_dot_dot",
                                     "medium_dash_dot_dot", "slant_dash_dot"};
    static const char *const dw[] = {"none", "down", "up", "both"};
    static const char *const fw[] = {"none", "solid", "gray50", "gray75", "gray25", "horstripe", "verstripe",
                                     "revdiagstripe", "diagstripe", "diagcrosshatch", "thickdiagcrosshatch",
                                     "thinhorstripe", "thinverstripe", "thinrevdiagstripe", "thindiagstripe",
                                     "thinhorcrosshatch", "thindiagcrosshatch", "gray12p5", "gray6p25"};
    const xl_book *b = s->book;
    const xl_format &x = b->formats[f];
    const xl_font &ft = b->fonts[x.font >= 0 && x.font < static_cast<int32_t>(b->fonts.size()) ? x.font : 0];
    const xl_cell *cell = xl_cell_at(sheet, a[2], a[3]);
    auto yn = [](bool v) { return std::string(v ? "yes" : "no"); };
    std::string nf;
    if (const char *w = numfmt_word(x.numfmt)) nf = w;
    else if (const std::string *t = xl_numfmt_text(b, x.numfmt)) nf = *t;
    char size[32];
    std::snprintf(size, sizeof size, "%d", static_cast<int>(ft.size));
    const std::string rows[64] = {
        "font-name", ft.name, "font-size", size, "font-color", rgb_text(ft.color), "font-bold", yn(ft.bold),
        "font-italic", yn(ft.italic), "font-script", std::to_string(ft.script), "font-underline", yn(ft.underline == 1),
        "font-strikeout", yn(ft.strike), "numeric format", nf, "horizontal alignment", word_at(ha, 8, x.halign),
        "vertical alignment", word_at(va, 5, x.valign), "border-left", word_at(bw, 14, x.border[0]),
        "border-left-color", rgb_text(x.border_color[0]), "border-right", word_at(bw, 14, x.border[1]),
        "border-right-color", rgb_text(x.border_color[1]), "border-top", word_at(bw, 14, x.border[2]),
        "border-top-color", rgb_text(x.border_color[2]), "border-bottom", word_at(bw, 14, x.border[3]),
        "border-bottom-color", rgb_text(x.border_color[3]), "border-diagonal", word_at(bw, 14, x.diag_style),
        "border-diagonal-color", rgb_text(x.diag_color), "border-diagonal-direction", word_at(dw, 4, x.diag),
        "fill-pattern", word_at(fw, 19, x.fill_pattern), "fill-pattern-fcolor", rgb_text(x.fill_fg),
        "fill-pattern-bcolor", rgb_text(x.fill_bg), "format-locked", yn(x.locked), "format-hidden", yn(x.hidden),
        "line-wrap", yn(x.wrap), "text-rotation", std::to_string(x.rotation), "indent", std::to_string(x.indent),
        "shrink-to-fit", yn(x.shrink), "formula", cell && cell->has_formula ? cell->formula : std::string("none"),
    };
    KavuValue *r = kbi_xl_strings(rows, 64, 2);
    if (!r) {
        kv_vm.error_word = 0;
        KavuValue *e = kv_new_matrix(KV_STRING, 0, 1);
        if (e) kv_builtin_return(n, e);
        return;
    }
    kv_builtin_return(n, r);
}

}  // namespace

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
