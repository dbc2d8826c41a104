// The translator command.
#include "kernel/graphics/translators/translator_cmd.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kernel/data/store/stored_results.h"
#include "kernel/graphics/export/pdf_font_table.h"
#include "kernel/graphics/translators/gr_prefs.h"
#include "kernel/graphics/translators/tr_page_size.h"
#include "kernel/graphics/translators/tr_settings.h"
#include "kernel/graphics/translators/translator_table.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/settings/set_cmd.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/text/utf8_text.h"

namespace {

// Reads a translator command from the global parse state and lists, changes or restores the stored
// settings behind a translator name. cmd_translator picks the action, translator_table turns the
// name into a kind, and the kind selects a text record or one of the graph settings globals. In a
// set command the tokens must be taken strictly in order: name, option word, value. The option
// word is compared with candidates through setting_word_is, and the match passes a field's address
// to a typed setter that reads the value. Listings print rows and also leave the shown values as
// r() macros.
constexpr uint8_t LEVEL_RESULT = 0, LEVEL_TEXT = 1, LEVEL_ERROR = 3;

// Takes the next token off the global parse state, so each call moves the command on and cannot be
// repeated. A null token becomes an empty string, which the callers treat as a missing word. The
// setters for numbers and switches pass their own separator set in place of the comma one.
std::string tq_token(const char *separators = TOK_SEP_COMMAND)
{
    const char *t = tok_next(&interp.parse, separators);
    return t ? std::string(t) : std::string();
}

// ---- listings -------------------------------------------------------------

std::string tq_onoff(uint8_t v) { return v ? "on" : "off"; }
std::string tq_int(int32_t v) { return std::to_string(v); }
// Two decimals are what the row shows and also what r() receives, so a stored 1.3333 comes back as
// "1.33"; the record itself keeps the full value.
std::string tq_real(double v)
{
    char b[64];
    std::snprintf(b, sizeof b, "%.2f", v);
    return b;
}
// A code without a word is shown as its number, so a listing still has a value in that row and r()
// still gets a macro.
std::string tq_word(const char *w, int32_t code) { return w ? w : std::to_string(code); }

// One row: a label right-aligned in 22 columns and its value, optionally a
// second cell; each value shown is left as the r() macro of its label.
void translator_query_row(const std::string &label, const std::string &value, const char *label2 = nullptr,
                          const std::string &value2 = std::string())
{
    // The column sums tie the rows to the rules. A label of 22 columns and a blank make 23, so the
    // bar stands in column 24, under the junction that follows {hline 23}. A change of the 22
    // needs the same change in every rule string.
    if (label.size() < 22) tr_list_raw(std::string(22 - label.size(), ' '));
    tr_list_text(label);
    tr_list_raw(" {c |} ");
    tr_list_result(value);
    if (!value.empty()) ret_set_macro(label.c_str(), value.c_str(), RESULT_VISIBLE);
    // A null label2 gives a row with one cell, as under a rule ending in {hline 49}. An empty
    // label2 gives a blank second cell that still draws its bar, which keeps the second vertical
    // line unbroken; no macro is set for it.
    if (label2) {
        const bool empty_cell = label2[0] == '\0';
        const std::string l2 = empty_cell ? " " : label2;
        const std::string v2 = empty_cell ? " " : value2;
        // The first cell's text starts after 25 columns. Value, padding and second label fill 33
        // more and one blank follows, so the second bar stands in column 60, which is 23 + 1 + 35
        // + 1 in the rules. The value is measured in display columns because it may hold UTF-8
        // text; the labels are plain ASCII, where bytes and columns agree.
        const size_t used = tr_list_columns(value) + l2.size();
        // When value and label together need 33 columns or more, no padding is written and the
        // second bar moves right; nothing is cut off.
        if (used < 33) tr_list_raw(std::string(33 - used, ' '));
        tr_list_text(l2);
        tr_list_raw(" {c |} ");
        tr_list_result(v2);
        if (!empty_cell && !v2.empty()) ret_set_macro(l2.c_str(), v2.c_str(), RESULT_VISIBLE);
    }
    tr_list_raw("\n");
}

// The listing for a query without a name. It prints a fixed table and reads no settings, and it
// neither clears nor sets r().
int translator_query_all()
{
    struct row {
        const char *name, *in, *out;
        int group;
    };
    static const row rows[] = {
        {"kmcl2ps", "KMCL", "PostScript", 1},
        {"kmcl2pdf", "KMCL", "PDF", 1},
        {"kmcl2txt", "KMCL", "generic ASCII text file", 1},
        {"kmcl2log", "KMCL", "Korva ASCII text log", 1},
        {"kmcl2prn", "KMCL", "default printer format", 1},
        {"log2ps", "Korva ASCII text log", "PostScript", 2},
        {"log2pdf", "Korva ASCII text log", "PDF", 2},
        {"log2prn", "Korva ASCII text log", "default printer format", 2},
        {"txt2ps", "generic ASCII text file", "PostScript", 3},
        {"txt2pdf", "generic ASCII text file", "PDF", 3},
        {"txt2prn", "generic ASCII text file", "default printer format", 3},
        {"gph2ps", "gph", "PostScript", 4},
        {"gph2eps", "gph", "encapsulated PostScript", 4},
        {"gph2svg", "gph", "Scalable Vector Graphics", 4},
        {"gph2prn", "gph", "default printer format", 4},
        {"gph2wmf", "gph", "Windows Metafile", 4},
        {"gph2emf", "gph", "Enhanced Metafile", 4},
        {"gph2pdf", "gph", "PDF", 4},
        {"Graph2ps", "Graph window", "PostScript", 4},
        {"Graph2eps", "Graph window", "encapsulated PostScript", 4},
        {"Graph2svg", "Graph window", "Scalable Vector Graphics", 4},
        {"Graph2prn", "Graph window", "default printer format", 4},
        {"Graph2wmf", "Graph window", "Windows Metafile", 4},
        {"Graph2emf", "Graph window", "Enhanced Metafile", 4},
        {"Graph2pdf", "Graph window", "PDF", 4},
        {"Viewer2ps", "Viewer window", "PostScript", 5},
        {"Viewer2pdf", "Viewer window", "PDF", 5},
        {"Viewer2txt", "Viewer window", "generic ASCII text file", 5},
        {"Viewer2prn", "Viewer window", "default printer format", 5},
        {"Results2ps", "Results window", "PostScript", 6},
        {"Results2pdf", "Results window", "PDF", 6},
        {"Results2txt", "Results window", "generic ASCII text file", 6},
        {"Results2prn", "Results window", "default printer format", 6},
    };
    // The widths 15, 30 and 30 add up to the 75 columns of the rule, and the heading uses the same
    // ones: "tname" and 10 blanks, "input" and 25, "output" and 24. A text longer than its width
    // gets no padding and pushes the rest of its row to the right.
    auto pad = [](const std::string &s, size_t n) { return s.size() < n ? std::string(n - s.size(), ' ') : ""; };
    tr_list_raw("\n");
    tr_list_text("tname" + std::string(10, ' ') + "input" + std::string(25, ' ') + "output" + std::string(24, ' '));
    tr_list_raw("\n");
    tr_list_rule("{hline 75}");
    const size_t n = sizeof rows / sizeof rows[0];
    for (size_t i = 0; i < n; ++i) {
        const row &r = rows[i];
        // The name is written twice in the directive, once in the command to run and once as the
        // text shown, so an entry leads to the query of that translator. Only the name counts for
        // the padding, since the directive around it takes no columns.
        tr_list_raw(std::string("{korva translator query ") + r.name + ":" + r.name + "}" + pad(r.name, 15));
        tr_list_text(std::string(r.in) + pad(r.in, 30) + r.out + pad(r.out, 30));
        tr_list_raw("\n");
        // The test for the last row comes first, because rows[i + 1] would otherwise be read past
        // the end of the table. Rows of one group must stay adjacent, or a rule is drawn at each
        // change.
        if (i + 1 == n || rows[i + 1].group != r.group) tr_list_rule("{hline 75}");
    }
    return 0;
}

// The first six rows of the log, page and printer listings come from here, so the three show these
// settings under the same labels and the same r() names.
void tq_texts_block(uint8_t header, const char *headertext, uint8_t logo, const char *user, const char *projecttext,
                    uint8_t cmdnumber)
{
    translator_query_row("header", tq_onoff(header));
    translator_query_row("headertext", headertext);
    translator_query_row("logo", tq_onoff(logo));
    translator_query_row("user", user);
    translator_query_row("projecttext", projecttext);
    translator_query_row("cmdnumber", tq_onoff(cmdnumber));
}

int translator_query_log(const txt_settings *r)
{
    tr_list_rule("{hline 23}{c TT}{hline 49}");
    tq_texts_block(r->header, r->headertext, r->logo, r->user, r->projecttext, r->cmdnumber);
    // A Break is looked for where a rule is drawn, not after each row. Leaving here returns 1 and
    // keeps the macros that the rows above have already set.
    if (tr_list_rule("{hline 23}{c +}{hline 49}")) return 1;
    translator_query_row("lmargin", tq_int(r->lmargin));
    translator_query_row("linesize", tq_int(r->linesize));
    translator_query_row("pagelines", tq_int(r->pagelines));
    tr_list_rule("{hline 23}{c BT}{hline 49}");
    return interp.break_flag ? 1 : 0;
}

void translator_query_custom(const tr_schemes &sc)
{
    static const struct {
        const char *word;
        int pen;
        int what;   // 0 colour, 1 bold, 2 underline
    } rows[] = {
        {"result_color", 1, 0}, {"standard_color", 2, 0}, {"error_color", 4, 0}, {"input_color", 5, 0},
        {"link_color", 6, 0},   {"hilite_color", 7, 0},   {"result_bold", 1, 1}, {"standard_bold", 2, 1},
        {"error_bold", 4, 1},   {"input_bold", 5, 1},     {"link_bold", 6, 1},   {"hilite_bold", 7, 1},
        {"link_underline", 6, 2}, {"hilite_underline", 7, 2},
    };
    // Turns one attribute of a pen into cell text. Each colour part takes three columns, so 0,
    // 128, 255 becomes "  0 128 255", 11 columns wide, and that padded form is also what r()
    // receives.
    auto cell = [](const tr_pen &p, int what) {
        if (what == 1) return tq_onoff(p.bold);
        if (what == 2) return tq_onoff(p.underline);
        char b[32];
        std::snprintf(b, sizeof b, "%3d %3d %3d", p.red, p.green, p.blue);
        return std::string(b);
    };
    for (const auto &r : rows) {
        // The longest label, "cust1_hilite_underline", is exactly 22 bytes and so just fits the
        // label column. pens[2] and pens[3] are the sets of custom1 and custom2, the same numbers
        // that setting_text_scheme stores for those two words.
        const std::string l1 = std::string("cust1_") + r.word, l2 = std::string("cust2_") + r.word;
        translator_query_row(l1, cell(sc.pens[2][r.pen], r.what), l2.c_str(), cell(sc.pens[3][r.pen], r.what));
    }
}

// The dimensions a listing shows: those of the named size, the stored ones
// for custom.
void tq_page_dims(int32_t code, double w, double h, double *sw, double *sh)
{
    *sw = w;
    *sh = h;
    page_size_dims(code, sw, sh);
}

// The scheme row has a single cell, so the rule above it closes the second bar with {c BT} and the
// rule below opens it again with {c TT} for the paired custom rows. Returns 1 on a Break, which
// the callers pass on.
int tq_schemes_blocks(const tr_schemes &sc)
{
    if (tr_list_rule("{hline 23}{c +}{hline 35}{c BT}{hline 13}")) return 1;
    translator_query_row("scheme", tq_word(tr_scheme_word(sc.scheme), sc.scheme));
    if (tr_list_rule("{hline 23}{c +}{hline 35}{c TT}{hline 13}")) return 1;
    translator_query_custom(sc);
    return 0;
}

// Lists a page record for both the PostScript and the PDF text kinds. The PDF caller passes its
// embedded page record as r and the whole record as fonts; a null fonts leaves out the two font
// rows. The scheme blocks appear only for kinds that tr_kind_shows_schemes accepts.
int translator_query_ps(const ps_text_settings *r, const pdf_text_settings *fonts, int kind)
{
    tr_list_rule("{hline 23}{c TT}{hline 49}");
    tq_texts_block(r->header, r->headertext, r->logo, r->user, r->projecttext, r->cmdnumber);
    if (fonts) {
        translator_query_row("addfonts", fonts->addfonts);
        translator_query_row("autofont", tq_onoff(fonts->autofont));
    }
    if (tr_list_rule("{hline 23}{c +}{hline 35}{c TT}{hline 13}")) return 1;
    double w, h;
    // The size shown is looked up from the page code, so the width and height rows agree with the
    // pagesize row even where the stored pair belongs to an earlier custom size.
    tq_page_dims(r->pagesize, r->pagewidth, r->pageheight, &w, &h);
    translator_query_row("fontsize", tq_int(r->fontsize), "lmargin", tq_real(r->lmargin));
    translator_query_row("pagesize", tq_word(page_size_word(r->pagesize), r->pagesize), "rmargin",
                         tq_real(r->rmargin));
    translator_query_row("pagewidth", tq_real(w), "tmargin", tq_real(r->tmargin));
    translator_query_row("pageheight", tq_real(h), "bmargin", tq_real(r->bmargin));
    if (tr_kind_shows_schemes(kind) && tq_schemes_blocks(r->schemes)) return 1;
    tr_list_rule("{hline 23}{c BT}{hline 35}{c BT}{hline 13}");
    return interp.break_flag ? 1 : 0;
}

int translator_query_prn(const prn_settings *r, int kind)
{
    tr_list_rule("{hline 23}{c TT}{hline 49}");
    tq_texts_block(r->header, r->headertext, r->logo, r->user, r->projecttext, r->cmdnumber);
    if (tr_list_rule("{hline 23}{c +}{hline 35}{c TT}{hline 13}")) return 1;
    // The empty second label is needed here: the rule above has opened the second bar, and a row
    // with one cell would leave a gap in it.
    translator_query_row("fontsize", tq_int(r->fontsize), "");
    translator_query_row("lmargin", tq_real(r->lmargin), "rmargin", tq_real(r->rmargin));
    translator_query_row("tmargin", tq_real(r->tmargin), "bmargin", tq_real(r->bmargin));
    if (tr_kind_shows_schemes(kind) && tq_schemes_blocks(r->schemes)) return 1;
    tr_list_rule("{hline 23}{c BT}{hline 35}{c BT}{hline 13}");
    return interp.break_flag ? 1 : 0;
}

// Selects one of the four graph records in translator_query_graph and translator_set_graph.
// GQ_PRINT stands apart, as its record is a bare gr_page_settings without faces, orientation or
// page size.
enum { GQ_PRINT, GQ_PS, GQ_EPS, GQ_PDF };

const char GR_OPEN[] = "{hline 23}{c TT}{hline 35}{c TT}{hline 13}";
const char GR_SEP[] = "{hline 23}{c +}{hline 35}{c +}{hline 13}";
const char GR_CLOSE[] = "{hline 23}{c BT}{hline 35}{c BT}{hline 13}";

std::string gq_scheme(int32_t s) { return tq_word(gr_scheme_word(s), s); }

void gq_size_block(const gr_page_settings &h)
{
    translator_query_row("usegphsize", tq_onoff(h.usegphsize), "mag", tq_int(h.mag));
    translator_query_row("xsize", tq_real(h.xsize), "xmag", tq_int(h.xmag));
    translator_query_row("ysize", tq_real(h.ysize), "ymag", tq_int(h.ymag));
}

int translator_query_graph(int which)
{
    tr_list_rule(GR_OPEN);
    // For GQ_PRINT the last choice makes r point at the PDF record, which has nothing to do with
    // printing. Every use of r below must therefore stay behind a test that excludes GQ_PRINT; h
    // is the reference that is right for all four.
    const gr_ps_settings *r = which == GQ_PS ? &gr_ps_prefs : which == GQ_EPS ? &gr_eps_prefs : &gr_pdf_prefs;
    const gr_page_settings &h = which == GQ_PRINT ? gr_print_prefs : r->head;
    if (which == GQ_PRINT) {
        translator_query_row("scheme", gq_scheme(h.scheme), "");
        translator_query_row("logo", tq_onoff(h.prlogo), "");
    } else {
        translator_query_row("scheme", gq_scheme(h.scheme), "cmyk", tq_onoff(r->prcmyk));
        translator_query_row("fontface", r->faces.fontface, "logo", tq_onoff(h.prlogo));
        translator_query_row("fontfacesans", r->faces.fontfacesans, "");
        translator_query_row("fontfaceserif", r->faces.fontfaceserif, "");
        translator_query_row("fontfacemono", r->faces.fontfacemono, "");
        translator_query_row("fontfacesymbol", r->faces.fontfacesymbol, "");
        if (which == GQ_PDF) {
            translator_query_row("addfonts", r->addfonts, "");
            translator_query_row("windowfont", tq_onoff(r->windowfont), "");
            translator_query_row("autofont", tq_onoff(r->autofont), "");
        }
        if (which == GQ_EPS) translator_query_row("preview", tq_onoff(h.preview), "");
    }
    if (tr_list_rule(GR_SEP)) return 1;
    gq_size_block(h);
    if (tr_list_rule(GR_SEP)) return 1;
    // The EPS listing gives its orientation but no margins or page size, which matches
    // translator_set_graph, where those words are not accepted for EPS.
    if (which == GQ_EPS) {
        translator_query_row("orientation", r->orientation == 1 ? "landscape" : "portrait", "");
    } else {
        translator_query_row("lmargin", tq_real(h.lmargin), "tmargin", tq_real(h.tmargin));
        if (which != GQ_PRINT) {
            double w, ht;
            tq_page_dims(r->pagesize, r->pagewidth, r->pageheight, &w, &ht);
            translator_query_row("orientation", r->orientation == 1 ? "landscape" : "portrait", "pagesize",
                                 tq_word(page_size_word(r->pagesize), r->pagesize));
            translator_query_row("pagewidth", tq_real(w), "pageheight", tq_real(ht));
        }
    }
    tr_list_rule(GR_CLOSE);
    return interp.break_flag ? 1 : 0;
}

int translator_query_svg()
{
    const gr_svg_settings &r = gr_svg_prefs;
    tr_list_rule(GR_OPEN);
    translator_query_row("scheme", gq_scheme(r.scheme), "baselineshift", tq_onoff(r.baselineshift));
    translator_query_row("fontface", r.faces.fontface, "ignorefont", tq_onoff(r.ignorefont));
    translator_query_row("fontfacesans", r.faces.fontfacesans, "nbsp", tq_onoff(r.nbsp));
    translator_query_row("fontfaceserif", r.faces.fontfaceserif, "clipstroke", tq_onoff(r.clipstroke));
    translator_query_row("fontfacemono", r.faces.fontfacemono, "scalestrokewidth", tq_onoff(r.scalestrokewidth));
    translator_query_row("fontfacesymbol", r.faces.fontfacesymbol, "bgfill", tq_onoff(r.bgfill));
    if (tr_list_rule(GR_SEP)) return 1;
    translator_query_row("usegphsize", tq_onoff(r.usegphsize), "");
    translator_query_row("xsize", tq_real(r.xsize), "");
    translator_query_row("ysize", tq_real(r.ysize), "");
    tr_list_rule(GR_CLOSE);
    return interp.break_flag ? 1 : 0;
}

int translator_query_wmf()
{
    const gr_wmf_settings &r = gr_wmf_prefs;
    tr_list_rule(GR_OPEN);
    translator_query_row("scheme", gq_scheme(r.scheme), "");
    if (tr_list_rule(GR_SEP)) return 1;
    translator_query_row("usegphsize", tq_onoff(r.usegphsize), "mag", tq_int(r.mag));
    translator_query_row("xsize", tq_real(r.xsize), "xmag", tq_int(r.xmag));
    translator_query_row("ysize", tq_real(r.ysize), "ymag", tq_int(r.ymag));
    if (tr_list_rule(GR_SEP)) return 1;
    translator_query_row("resx", tq_int(r.resx), "resy", tq_int(r.resy));
    tr_list_rule(GR_CLOSE);
    return interp.break_flag ? 1 : 0;
}

int translator_not_found(const std::string &name)
{
    disp_text_at(LEVEL_ERROR, "translator " + name + " not found\n");
    return 111;
}

int translator_query()
{
    const std::string name = tq_token();
    if (name.empty()) return translator_query_all();
    const int kind = translator_table(name.c_str());
    if (kind == 0) return translator_not_found(name);
    if (kind == 35 || kind == 36) return err_report(198);
    // Cleared only once the name is known to have a listing, so a mistyped name leaves the earlier
    // r() results in place.
    ret_clear();
    // The four lookups act as a chain: each gives null for a kind outside its family, and the
    // first record found decides the listing. Graph kinds fall through all four to the switch.
    if (const txt_settings *t = tr_txt_record(kind)) return translator_query_log(t);
    if (const ps_text_settings *p = tr_ps_record(kind)) return translator_query_ps(p, nullptr, kind);
    if (const pdf_text_settings *d = tr_pdf_record(kind)) return translator_query_ps(&d->page, d, kind);
    if (const prn_settings *r = tr_prn_record(kind)) return translator_query_prn(r, kind);
    switch (kind) {
    case 12: case 21: return translator_query_graph(GQ_PRINT);
    case 23: case 26: return translator_query_graph(GQ_PS);
    case 24: case 27: return translator_query_graph(GQ_EPS);
    case 25: case 28: return translator_query_graph(GQ_PDF);
    case 38: case 39: return translator_query_svg();
    // The metafile kinds 29 to 32 are listed here. A new kind without a case of its own would also
    // be shown with the metafile settings.
    default: return translator_query_wmf();
    }
}

// ---- set --------------------------------------------------------------------

// The end-of-command check: nothing may follow the value.
int setting_rest() { return set_rest_empty(); }

// Copies at most capacity - 1 bytes, never splitting a UTF-8 character.
std::string setting_cut(const std::string &t, int capacity)
{
    // The capacity counts the closing zero byte, so 48 keeps at most 47 bytes. If the 47th byte
    // falls within a two-byte character, that character is dropped whole and 46 bytes remain.
    return t.substr(0, tr_text_cut_length(t.c_str(), t.size(), (size_t)capacity - 1));
}

// The quoted text of the next token; false (after the message) without
// quotes.
bool setting_quoted(std::string *out)
{
    // The check is for a leading quote in the token itself, so an unquoted word is refused before
    // anything is stored. Only that leading quote is taken off below.
    const std::string t = tq_token();
    if (t.empty() || t[0] != '"') {
        disp_text_at(LEVEL_ERROR, "\"\" required\n");
        return false;
    }
    *out = t.substr(1);
    return true;
}

// Stores the scheme number of a text record. The whole command is read and checked before the
// field changes, so a bad word or trailing text leaves the old scheme. The numbers differ from the
// graph ones: custom1 is 2 here and 3 in setting_graph_scheme.
int setting_text_scheme(int32_t *field)
{
    std::string t = tq_token();
    if (t.empty()) return err_report(198);
    if (int rc = setting_rest()) return rc;
    for (char &c : t)
        if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
    int v = -1;
    if (setting_word_is(t, "monochrome", 4)) v = 0;
    else if (setting_word_is(t, "color", 5)) v = 1;
    else if (setting_word_is(t, "custom1", 7)) v = 2;
    else if (setting_word_is(t, "custom2", 7)) v = 3;
    if (v < 0) {
        disp_text_at(LEVEL_ERROR, "scheme \"" + t + "\" invalid \n");
        return 198;
    }
    *field = v;
    return 0;
}

// Reads three numbers and changes the pen only when all of them, and the end of the command, have
// passed. With "10 20 300" the third value is refused and the pen keeps its old red and green too.
int setting_rgb(tr_pen *pen)
{
    static const char *const names[3] = {"r value", "g value", "b value"};
    int v[3];
    for (int i = 0; i < 3; ++i) {
        const std::string t = tq_token(SET_SEP_NUM);
        if (t.empty()) return err_report(198);
        if (int_text_check(t.c_str()) != 0) {
            disp_text_at(LEVEL_ERROR, std::string("invalid rgb value in ") + names[i] + "()\n");
            return 198;
        }
        const long long x = std::strtoll(t.c_str(), nullptr, 10);
        // The value is held to the int range before the cast. Without that, 4294967296 could wrap
        // to 0 and pass as a valid colour; held at INT32_MAX it lies outside 0 to 255.
        if (int rc = int_range_check(names[i], x < INT32_MIN ? INT32_MIN : x > INT32_MAX ? INT32_MAX : (int)x, 0, 255))
            return rc;
        v[i] = (int)x;
    }
    if (int rc = setting_rest()) return rc;
    pen->red = v[0];
    pen->green = v[1];
    pen->blue = v[2];
    return 0;
}

// Trailing text is refused before page_size_parse is given the record's fields, so such a command
// cannot alter the page size.
int setting_pagesize(int32_t *code, double *w, double *h)
{
    std::string t = tq_token();
    if (t.empty()) return err_report(198);
    if (int rc = setting_rest()) return rc;
    return page_size_parse(t.data(), code, w, h);
}

int setting_orientation(int32_t *field)
{
    std::string t = tq_token();
    // Limits how much of a wrong word the message repeats. The cut cannot make a wrong word valid,
    // since 19 bytes are more than the 9 of "landscape".
    if (t.size() > 19) t.resize(19);
    if (int rc = setting_rest()) return rc;
    int v = -1;
    // One letter is enough, so "p" is portrait (0) and "l" is landscape (1), the value the
    // listings test for. Case is not folded here, unlike in the scheme setters, so "P" is refused.
    if (!t.empty() && t[0] == 'p' && setting_word_is(t, "portrait", 1)) v = 0;
    else if (!t.empty() && t[0] == 'l' && setting_word_is(t, "landscape", 1)) v = 1;
    if (v < 0) {
        disp_text_at(LEVEL_ERROR, "orientation \"" + t + "\" invalid \n");
        return 198;
    }
    *field = v;
    return 0;
}

int setting_addfonts(std::string *field)
{
    std::string t;
    if (!setting_quoted(&t)) return 198;
    // The list is checked before it is stored, so a refused list leaves the field as it was and
    // returns the code of the check.
    if (int rc = font_list_check(t.c_str())) return rc;
    *field = setting_cut(t, TR_PATH_MAX + 1);
    return 0;
}

// The colour-scheme words of a text record with schemes.
int setting_custom_colors(const std::string &w, tr_schemes *sc)
{
    if (setting_word_is(w, "scheme", 5)) return setting_text_scheme(&sc->scheme);
    static const struct {
        const char *word;
        int min, pen, what;   // what: 0 colour, 1 bold, 2 underline
    } rows[] = {
        {"result_color", 14, 1, 0},  {"standard_color", 16, 2, 0}, {"error_color", 13, 4, 0},
        {"input_color", 13, 5, 0},   {"link_color", 12, 6, 0},     {"hilite_color", 14, 7, 0},
        {"result_bold", 14, 1, 1},   {"standard_bold", 16, 2, 1},  {"error_bold", 13, 4, 1},
        {"input_bold", 13, 5, 1},    {"link_bold", 12, 6, 1},      {"hilite_bold", 14, 7, 1},
        {"link_underline", 12, 6, 2}, {"hilite_underline", 14, 7, 2},
    };
    // Each minimum length reaches the first letter after the last underscore, which is what tells
    // color, bold and underline apart. "cust1_link_u" has 12 bytes, the minimum for
    // link_underline, and differs from link_color and link_bold in its last byte; "cust1_link_" is
    // too short for all three.
    for (const auto &r : rows)
        for (int c = 1; c <= 2; ++c) {
            const std::string full = "cust" + std::to_string(c) + "_" + r.word;
            if (!setting_word_is(w, full.c_str(), r.min)) continue;
            // The digit in the word is one less than the index of the pen set: cust1_ goes to
            // pens[2] and cust2_ to pens[3], as translator_query_custom reads them.
            tr_pen &pen = sc->pens[c + 1][r.pen];
            if (r.what == 0) return setting_rgb(&pen);
            return setting_on_off(r.what == 1 ? &pen.bold : &pen.underline);
        }
    return setting_invalid_option(w.c_str());
}

// The words shared by the text records: the flags and the three texts.
// -1 when the word is not one of them.
int setting_texts(const std::string &w, uint8_t *cmdnumber, uint8_t *header, uint8_t *logo, char *headertext,
                  char *user, char *projecttext)
{
    // A result of 0 or more means that the word was recognised and its value dealt with, well or
    // badly, and the caller must return it. Only -1 allows the caller to try further words,
    // because no further token has been read then.
    if (setting_word_is(w, "cmdnumber", 4)) return setting_on_off(cmdnumber);
    if (setting_word_is(w, "header", 6)) return setting_on_off(header);
    if (setting_word_is(w, "logo", 4)) return setting_on_off(logo);
    // "header" has to be typed in full, and "headertext" needs at least 7 letters, so "header" is
    // the switch and "headert" the text. The three char arrays must each hold 48 bytes, the
    // capacity given here.
    if (setting_word_is(w, "headertext", 7)) return setting_text(headertext, 48, nullptr);
    if (setting_word_is(w, "user", 4)) return setting_text(user, 48, nullptr);
    if (setting_word_is(w, "projecttext", 7)) return setting_text(projecttext, 48, nullptr);
    return -1;
}

// Fetches the option word for the set handlers. A missing word is reported here, so their
// comparisons never see an empty one.
int setting_word(std::string *w)
{
    *w = tq_token();
    return w->empty() ? err_report(198) : 0;
}

int translator_set_log(txt_settings *r)
{
    std::string w;
    if (int rc = setting_word(&w)) return rc;
    const int rc = setting_texts(w, &r->cmdnumber, &r->header, &r->logo, r->headertext, r->user, r->projecttext);
    if (rc >= 0) return rc;
    if (setting_word_is(w, "lmargin", 2)) return setting_int(&r->lmargin);
    if (setting_word_is(w, "linesize", 4)) return setting_int(&r->linesize);
    if (setting_word_is(w, "pagelines", 4)) return setting_int(&r->pagelines);
    return setting_invalid_option(w.c_str());
}

int setting_custom_page_dim(int32_t pagesize, double *field, const char *name)
{
    // The order of commands matters to the user: pagesize must already be custom when a width or
    // height is set. The refusal comes before the value is read, so the stored size stays
    // unchanged.
    if (pagesize != TR_PAGE_CUSTOM) {
        disp_text_at(LEVEL_ERROR, "please set pagesize to custom first\n");
        return 198;
    }
    return setting_real(field, TR_PAGE_DIM_MIN, TR_PAGE_DIM_MAX, name);
}

// The margins and, for the page records, the page size; -1 when the word
// is none of them.
int setting_page(const std::string &w, int32_t *fontsize, double *lm, double *rm, double *tm, double *bm,
                 ps_text_settings *page)
{
    // The minimum lengths keep the words apart: "font" means fontsize, "pagew" and "pageh" are
    // enough for the two dimensions, and pagesize must be written whole. As in setting_texts, -1
    // means that no word matched and no value was read.
    if (setting_word_is(w, "fontsize", 4)) return setting_int(fontsize);
    if (setting_word_is(w, "lmargin", 2)) return setting_real(lm, 0, TR_MARGIN_MAX, "lmargin");
    if (setting_word_is(w, "rmargin", 2)) return setting_real(rm, 0, TR_MARGIN_MAX, "rmargin");
    if (setting_word_is(w, "tmargin", 2)) return setting_real(tm, 0, TR_MARGIN_MAX, "tmargin");
    if (setting_word_is(w, "bmargin", 2)) return setting_real(bm, 0, TR_MARGIN_MAX, "bmargin");
    // Printer records pass a null page, so for them the page size words are unknown and the caller
    // goes on to its own words.
    if (!page) return -1;
    if (setting_word_is(w, "pagesize", 8)) return setting_pagesize(&page->pagesize, &page->pagewidth, &page->pageheight);
    if (setting_word_is(w, "pagewidth", 5)) return setting_custom_page_dim(page->pagesize, &page->pagewidth, "pagewidth");
    if (setting_word_is(w, "pageheight", 5))
        return setting_custom_page_dim(page->pagesize, &page->pageheight, "pageheight");
    return -1;
}

int translator_set_ps(ps_text_settings *r, int kind)
{
    std::string w;
    if (int rc = setting_word(&w)) return rc;
    int rc = setting_texts(w, &r->cmdnumber, &r->header, &r->logo, r->headertext, r->user, r->projecttext);
    if (rc >= 0) return rc;
    // The record is passed twice, through the addresses of its margins and as the page, because
    // the shared function also serves printer records, which have the margins but no page size.
    rc = setting_page(w, &r->fontsize, &r->lmargin, &r->rmargin, &r->tmargin, &r->bmargin, r);
    if (rc >= 0) return rc;
    if (tr_kind_shows_schemes(kind)) return setting_custom_colors(w, &r->schemes);
    return setting_invalid_option(w.c_str());
}

int translator_set_pdf(pdf_text_settings *d, int kind)
{
    ps_text_settings *r = &d->page;
    std::string w;
    if (int rc = setting_word(&w)) return rc;
    int rc = setting_texts(w, &r->cmdnumber, &r->header, &r->logo, r->headertext, r->user, r->projecttext);
    if (rc >= 0) return rc;
    if (setting_word_is(w, "fontdir", 7)) return setting_text(&d->fontdir, TR_PATH_MAX + 1, TR_FONTDIR_DEFAULT);
    // The 0 asks for the exact word, so no abbreviation of addfonts is accepted, whereas "auto" is
    // enough for autofont on the next line.
    if (setting_word_is(w, "addfonts", 0)) return setting_addfonts(&d->addfonts);
    if (setting_word_is(w, "autofont", 4)) return setting_on_off(&d->autofont);
    rc = setting_page(w, &r->fontsize, &r->lmargin, &r->rmargin, &r->tmargin, &r->bmargin, r);
    if (rc >= 0) return rc;
    if (tr_kind_shows_schemes(kind)) return setting_custom_colors(w, &r->schemes);
    return setting_invalid_option(w.c_str());
}

int translator_set_prn(prn_settings *r, int kind)
{
    std::string w;
    if (int rc = setting_word(&w)) return rc;
    int rc = setting_texts(w, &r->cmdnumber, &r->header, &r->logo, r->headertext, r->user, r->projecttext);
    if (rc >= 0) return rc;
    rc = setting_page(w, &r->fontsize, &r->lmargin, &r->rmargin, &r->tmargin, &r->bmargin, nullptr);
    if (rc >= 0) return rc;
    if (tr_kind_shows_schemes(kind)) {
        rc = setting_custom_colors(w, &r->schemes);
        // The pens of a printer record follow from its schemes, so they are set again after each
        // successful change. Without this the listing would show the new colours while r->pens
        // still held the old ones.
        if (rc == 0) tr_scheme_apply(r->pens, r->schemes);
        return rc;
    }
    return setting_invalid_option(w.c_str());
}

int translator_set_graph(int which)
{
    std::string w;
    if (int rc = setting_word(&w)) return rc;
    // As in translator_query_graph, r is the PDF record when printing is chosen, so the words that
    // use r are guarded by font_records or page_records, while h serves all four records.
    gr_ps_settings *r = which == GQ_PS ? &gr_ps_prefs : which == GQ_EPS ? &gr_eps_prefs : &gr_pdf_prefs;
    gr_page_settings *h = which == GQ_PRINT ? &gr_print_prefs : &r->head;
    const bool font_records = which != GQ_PRINT;
    const bool page_records = which == GQ_PS || which == GQ_PDF;
    constexpr int LONG = TR_PATH_MAX + 1;
    if (setting_word_is(w, "scheme", 5)) return setting_graph_scheme(&h->scheme);
    if (font_records) {
        if (setting_word_is(w, "fontdir", 7)) return setting_text(&r->fontdir, LONG, TR_FONTDIR_DEFAULT);
        // Exact matching is what lets fontface stand beside the longer names: "fontfacesans" is
        // not taken for it, and a partial "fontfaces" matches none of the faces. The last argument
        // is the face stored for the quoted word "default".
        if (setting_word_is(w, "fontface", 0)) return setting_text(&r->faces.fontface, LONG, "Helvetica");
        if (setting_word_is(w, "fontfacesans", 12)) return setting_text(&r->faces.fontfacesans, LONG, "Helvetica");
        if (setting_word_is(w, "fontfaceserif", 13)) return setting_text(&r->faces.fontfaceserif, LONG, "Times");
        if (setting_word_is(w, "fontfacemono", 12)) return setting_text(&r->faces.fontfacemono, LONG, "Courier");
        if (setting_word_is(w, "fontfacesymbol", 14)) return setting_text(&r->faces.fontfacesymbol, LONG, "Symbol");
    } else if (setting_word_is(w, "fontface", 0)) {
        return 0;   // graph printing takes its faces from the graph window's record
    }
    // These three fields belong to the PDF record and are reached through it directly, not through
    // r, so a change shows up in the listings of Graph2pdf and gph2pdf.
    if (setting_word_is(w, "addfonts", 0)) return setting_addfonts(&gr_pdf_prefs.addfonts);
    if (setting_word_is(w, "windowfont", 0)) return setting_on_off(&gr_pdf_prefs.windowfont);
    if (setting_word_is(w, "autofont", 0)) return setting_on_off(&gr_pdf_prefs.autofont);
    if (setting_word_is(w, "usegphsize", 7)) return setting_on_off(&h->usegphsize);
    if (setting_word_is(w, "logo", 4)) return setting_on_off(&h->prlogo);
    if (setting_word_is(w, "korvafonts", 6)) return setting_on_off(&h->korvafonts);
    // For EPS the two margin words are passed over and end as an invalid option, while preview is
    // known to EPS alone.
    if (which != GQ_EPS) {
        if (setting_word_is(w, "lmargin", 2)) return setting_real(&h->lmargin, 0, TR_MARGIN_MAX, "lmargin");
        if (setting_word_is(w, "tmargin", 2)) return setting_real(&h->tmargin, 0, TR_MARGIN_MAX, "tmargin");
    }
    if (which == GQ_EPS && setting_word_is(w, "preview", 3)) return setting_on_off(&h->preview);
    if (setting_word_is(w, "xsize", 2)) return setting_real(&h->xsize, TR_GRAPH_SIZE_MIN, TR_GRAPH_SIZE_MAX, "xsize");
    if (setting_word_is(w, "ysize", 2)) return setting_real(&h->ysize, TR_GRAPH_SIZE_MIN, TR_GRAPH_SIZE_MAX, "ysize");
    if (setting_word_is(w, "mag", 3)) return setting_int(&h->mag);
    if (setting_word_is(w, "xmag", 4)) return setting_int(&h->xmag);
    if (setting_word_is(w, "ymag", 4)) return setting_int(&h->ymag);
    if (font_records) {
        if (setting_word_is(w, "cmyk", 4)) return setting_on_off(&r->prcmyk);
        if (setting_word_is(w, "orientation", 3)) return setting_orientation(&r->orientation);
    }
    if (page_records) {
        if (setting_word_is(w, "pagesize", 8)) return setting_pagesize(&r->pagesize, &r->pagewidth, &r->pageheight);
        if (setting_word_is(w, "pagewidth", 5)) return setting_custom_page_dim(r->pagesize, &r->pagewidth, "pagewidth");
        if (setting_word_is(w, "pageheight", 5))
            return setting_custom_page_dim(r->pagesize, &r->pageheight, "pageheight");
    }
    return setting_invalid_option(w.c_str());
}

int translator_set_svg()
{
    std::string w;
    if (int rc = setting_word(&w)) return rc;
    gr_svg_settings &r = gr_svg_prefs;
    constexpr int LONG = TR_PATH_MAX + 1;
    if (setting_word_is(w, "scheme", 5)) return setting_graph_scheme(&r.scheme);
    if (setting_word_is(w, "fontface", 0)) return setting_text(&r.faces.fontface, LONG, "Helvetica");
    if (setting_word_is(w, "fontfacesans", 12)) return setting_text(&r.faces.fontfacesans, LONG, "Helvetica");
    if (setting_word_is(w, "fontfaceserif", 13)) return setting_text(&r.faces.fontfaceserif, LONG, "Times");
    if (setting_word_is(w, "fontfacemono", 12)) return setting_text(&r.faces.fontfacemono, LONG, "Courier");
    if (setting_word_is(w, "fontfacesymbol", 14)) return setting_text(&r.faces.fontfacesymbol, LONG, "Symbol");
    if (setting_word_is(w, "ignorefont", 7)) return setting_on_off(&r.ignorefont);
    if (setting_word_is(w, "bgfill", 3)) return setting_on_off(&r.bgfill);
    if (setting_word_is(w, "scalestrokewidth", 8)) return setting_on_off(&r.scalestrokewidth);
    if (setting_word_is(w, "baselineshift", 4)) return setting_on_off(&r.baselineshift);
    if (setting_word_is(w, "nbsp", 4)) return setting_on_off(&r.nbsp);
    if (setting_word_is(w, "clipstroke", 7)) return setting_on_off(&r.clipstroke);
    if (setting_word_is(w, "xsize", 2)) return setting_real(&r.xsize, TR_GRAPH_SIZE_MIN, TR_GRAPH_SIZE_MAX, "xsize");
    if (setting_word_is(w, "ysize", 2)) return setting_real(&r.ysize, TR_GRAPH_SIZE_MIN, TR_GRAPH_SIZE_MAX, "ysize");
    return setting_invalid_option(w.c_str());
}

int translator_set_wmf()
{
    std::string w;
    if (int rc = setting_word(&w)) return rc;
    gr_wmf_settings &r = gr_wmf_prefs;
    if (setting_word_is(w, "scheme", 5)) return setting_graph_scheme(&r.scheme);
    if (setting_word_is(w, "fontface", 0)) return 0;   // metafiles take the graph window's faces
    if (setting_word_is(w, "usegphsize", 7)) return setting_on_off(&r.usegphsize);
    if (setting_word_is(w, "korvafonts", 6)) return setting_on_off(&r.korvafonts);
    if (setting_word_is(w, "resx", 4)) return setting_int(&r.resx);
    if (setting_word_is(w, "resy", 4)) return setting_int(&r.resy);
    if (setting_word_is(w, "xsize", 2)) return setting_real(&r.xsize, TR_GRAPH_SIZE_MIN, TR_GRAPH_SIZE_MAX, "xsize");
    if (setting_word_is(w, "ysize", 2)) return setting_real(&r.ysize, TR_GRAPH_SIZE_MIN, TR_GRAPH_SIZE_MAX, "ysize");
    if (setting_word_is(w, "mag", 3)) return setting_int(&r.mag);
    if (setting_word_is(w, "xmag", 4)) return setting_int(&r.xmag);
    if (setting_word_is(w, "ymag", 4)) return setting_int(&r.ymag);
    return setting_invalid_option(w.c_str());
}

int translator_set()
{
    const std::string name = tq_token();
    if (name.empty()) return err_report(198);
    const int kind = translator_table(name.c_str());
    if (kind == 0) return translator_not_found(name);
    // The same chain of lookups as in translator_query, here with records that can be written. The
    // kind is passed on where it decides whether the scheme words are allowed.
    if (txt_settings *t = tr_txt_record(kind)) return translator_set_log(t);
    if (ps_text_settings *p = tr_ps_record(kind)) return translator_set_ps(p, kind);
    if (pdf_text_settings *d = tr_pdf_record(kind)) return translator_set_pdf(d, kind);
    if (prn_settings *r = tr_prn_record(kind)) return translator_set_prn(r, kind);
    switch (kind) {
    case 12: case 21: return translator_set_graph(GQ_PRINT);
    case 23: case 26: return translator_set_graph(GQ_PS);
    case 24: case 27: return translator_set_graph(GQ_EPS);
    case 25: case 28: return translator_set_graph(GQ_PDF);
    case 29: case 30: case 31: case 32: return translator_set_wmf();
    case 38: case 39: return translator_set_svg();
    default: return 0;   // no settings: the rest of the command is not read
    }
}

// ---- reset ------------------------------------------------------------------

int translator_reset()
{
    const std::string name = tq_token();
    if (name.empty()) return err_report(198);
    const int kind = translator_table(name.c_str());
    if (kind == 0) return translator_not_found(name);
    // True means that the kind was a text one and its record has been restored; the graph kinds
    // are left to the switch.
    if (translator_defaults_kind(kind)) return 0;
    switch (kind) {
    // Paired kinds share one record, so resetting Graph2ps also resets gph2ps, and one reset of a
    // metafile translator covers all four of them.
    case 12: case 21: gr_print_defaults(); break;
    case 23: case 26: gr_export_defaults(&gr_ps_prefs); break;
    case 24: case 27: gr_export_defaults_eps(); break;
    case 25: case 28: gr_export_defaults(&gr_pdf_prefs); break;
    case 29: case 30: case 31: case 32: gr_wmf_defaults(); break;
    case 38: case 39: gr_export_defaults_svg(); break;
    default: break;   // no settings
    }
    return 0;
}

}  // namespace

// ---- listing output shared with gprefs ------------------------------------

void tr_list_raw(const std::string &s) { disp_text_mode(s.c_str(), 1); }
// Counts screen columns, not bytes: a two-byte letter such as an accented e takes one column, and
// padding by size() would pull the second bar to the left.
size_t tr_list_columns(const std::string &s) { return (size_t)ustr_display_width(s.data(), (int64_t)s.size(), 0); }
void tr_list_text(const std::string &s)
{
    interp.output_level = LEVEL_TEXT;
    disp_text_mode(s.c_str(), 0);
}
void tr_list_result(const std::string &s)
{
    interp.output_level = LEVEL_RESULT;
    disp_text_mode(s.c_str(), 0);
}
// A row ends with the result level set, so the level is put back to text and the style renewed
// before the rule is drawn. Returns true when a Break is pending, which the listings use as their
// point to stop.
bool tr_list_rule(const char *rule)
{
    interp.output_level = LEVEL_TEXT;
    disp_set_style();
    tr_list_raw(rule);
    tr_list_raw("\n");
    return interp.break_flag != 0;
}

// Decides whether w is an allowed abbreviation of s with at least m letters; m of 0 asks for the
// exact word. With "lmargin" and 2, "lm" and "lmarg" match, "l" is too short and "lmargins" too
// long. Case counts, so callers that ignore it fold the word first.
bool setting_word_is(const std::string &w, const char *s, int m)
{
    const size_t n = std::strlen(s);
    if (m == 0) return w == s;
    return w.size() >= (size_t)m && w.size() <= n && std::strncmp(w.c_str(), s, w.size()) == 0;
}

int setting_not_integer(const char *text)
{
    disp_text_at(LEVEL_ERROR, std::string("\"") + text + "\" found where integer expected\n");
    return 198;
}

int setting_invalid_option(const char *word)
{
    disp_text_at(LEVEL_ERROR, std::string("\"") + word + "\" invalid option\n");
    return 198;
}

int setting_int(int32_t *field)
{
    const std::string t = tq_token(SET_SEP_NUM);
    if (t.empty()) return err_report(198);
    if (int rc = setting_rest()) return rc;
    size_t i = 0;
    while (i < t.size() && t[i] == ' ') ++i;
    // Accepts blanks, one sign and then digits to the end of the token. "+5" passes, while "-",
    // "5.0" and "12x" are reported as no integer, where strtoll alone would have read 0, 5 and 12.
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    const size_t digits = i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
    if (i == digits || i != t.size()) return setting_not_integer(t.c_str());
    const long long v = std::strtoll(t.c_str(), nullptr, 10);
    // strtoll stops at the limits of long long when the digits overflow, and those limits lie
    // outside the 32-bit range, so numbers of any length are refused here instead of wrapping.
    if (v < INT32_MIN || v > INT32_MAX) return setting_not_integer(t.c_str());
    *field = (int32_t)v;
    return 0;
}

// Reads a number into the field if it lies within the range given; name is used for the range
// message. The field is written last, so any failure leaves the old value.
int setting_real(double *field, double low, double high, const char *name)
{
    const std::string t = tq_token(SET_SEP_NUM);
    if (t.empty()) return err_report(198);
    if (int rc = setting_rest()) return rc;
    const char *exp = nullptr;
    const int k = num_text_check(t.c_str(), &exp);
    double v = 0;
    if (k == 0) {
        std::string c = t;
        // exp points into t, so its distance from t.c_str() is the index of the exponent mark. The
        // mark is replaced by "e" in a copy, because strtod would stop at a letter it does not
        // know as an exponent; t stays as typed for the message.
        if (exp) c[(size_t)(exp - t.c_str())] = 'e';
        v = std::strtod(c.c_str(), nullptr);
    } else if (k == 1) {
        num_from_text(&v, t.c_str());
    } else {
        disp_text_at(LEVEL_ERROR, t + " found where number expected\n");
        return 198;
    }
    if (int rc = range_check_double(name, v, low, high)) return rc;
    *field = v;
    return 0;
}

int setting_text(std::string *field, int capacity, const char *dflt)
{
    std::string t;
    if (!setting_quoted(&t)) return 198;
    // The replacement happens before the cut, and only when the caller gives a default. With a
    // null dflt, as for headertext, the word "default" is stored as ordinary text.
    if (dflt && t == "default") t = dflt;
    *field = setting_cut(t, capacity);
    return 0;
}

int setting_text(char *field, int capacity, const char *dflt)
{
    std::string t;
    if (int rc = setting_text(&t, capacity, dflt)) return rc;
    // The string version has already cut the text to capacity - 1 bytes, so with the closing zero
    // at most capacity bytes are copied. The caller's array must be at least that large.
    std::memcpy(field, t.c_str(), t.size() + 1);
    return 0;
}

int setting_graph_scheme(int32_t *field)
{
    std::string t = tq_token();
    if (t.empty()) return err_report(198);
    if (int rc = setting_rest()) return rc;
    for (char &c : t)
        if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
    // The index in this table is the number stored, so the order must not change. The list must
    // also fill GR_SCHEMES entries, since an entry left out would have a null word that
    // setting_word_is passes to strlen.
    static const struct {
        const char *word;
        int min;
    } words[GR_SCHEMES] = {{"blackbg", 5}, {"whitebg", 5}, {"monochrome", 4}, {"custom1", 7}, {"custom2", 7}, {"custom3", 7}};
    for (int k = 0; k < GR_SCHEMES; ++k)
        if (setting_word_is(t, words[k].word, words[k].min)) {
            *field = k;
            return 0;
        }
    disp_text_at(LEVEL_ERROR, "scheme \"" + t + "\" invalid \n");
    return 198;
}

int setting_on_off(uint8_t *field)
{
    const std::string t = tq_token(SET_SEP_FULL);
    if (t.empty()) return err_msg_arg("on or off", 26, 100);
    // Only the exact lower-case words count; "ON" or "1" is refused with a message that repeats
    // it. The field changes only after the rest of the command has been found empty.
    if (t != "on" && t != "off") return err_found_where_expected(t.c_str(), true, "on or off", false);
    if (int rc = setting_rest()) return rc;
    *field = t == "on" ? 1 : 0;
    return 0;
}

int cmd_translator(int)
{
    const std::string word = tq_token();
    if (word.empty()) return err_report(198);
    // query may be shortened to any of its beginnings, down to "q", while set and reset must be
    // written in full. The length test keeps out longer words such as "queryall", and the empty
    // word has been refused above, since it would match here.
    if (word.size() <= 5 && std::strncmp("query", word.c_str(), word.size()) == 0) return translator_query();
    if (word == "set") return translator_set();
    if (word == "reset") return translator_reset();
    return err_msg_arg(word.c_str(), 25, 101);
}
