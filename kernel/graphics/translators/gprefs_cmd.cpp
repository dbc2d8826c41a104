// The gprefs command.
#include "kernel/graphics/translators/gprefs_cmd.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/data/store/stored_results.h"
#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/device/gr_window.h"
#include "kernel/graphics/screen/scr_device.h"
#include "kernel/graphics/translators/gr_prefs.h"
#include "kernel/graphics/translators/tr_settings.h"
#include "kernel/graphics/translators/translator_cmd.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/settings/set_cmd.h"
#include "kernel/output/text/disp.h"

namespace {

constexpr uint8_t LEVEL_RESULT = 0, LEVEL_TEXT = 1, LEVEL_ERROR = 3;

// Turns a null token into an empty string, so callers need only the empty test for a missing word.
std::string gp_token(const char *separators = TOK_SEP_COMMAND)
{
    const char *t = tok_next(&interp.parse, separators);
    return t ? std::string(t) : std::string();
}

int gp_not_allowed(const std::string &w) { return err_msg_arg(w.c_str(), 25, 101); }

bool gp_window(const std::string &w) { return setting_word_is(w, "window", 3); }

// The custom scheme a word names (3-5), or -1.
int gp_custom(const std::string &w)
{
    if (w == "custom1") return 3;
    if (w == "custom2") return 4;
    if (w == "custom3") return 5;
    return -1;
}

// The test comes before the subtraction because both values are unsigned: a text wider than its
// column would otherwise ask for a huge run of spaces.
void gp_pad(size_t used, size_t width)
{
    if (used < width) tr_list_raw(std::string(width - used, ' '));
}

// Prints one table row and stores each value under its label as a returned macro, so a label is
// also a result name that programs may read. The query functions call ret_clear before their first
// row for this reason.
void gp_row(const std::string &label, const std::string &value, const char *label2 = nullptr,
            const std::string &value2 = std::string())
{
    // The label is right-aligned in 22 columns; with the blank before the bar that makes the 23 of
    // the rules. "background_color" has 16 characters and gets 6 spaces in front.
    gp_pad(label.size(), 22);
    tr_list_text(label);
    tr_list_raw(" {c |} ");
    tr_list_result(value);
    ret_set_macro(label.c_str(), value.c_str(), RESULT_VISIBLE);
    if (!label2) {
        // One blank, the value padded to 32 and two blanks fill the 35 columns of the middle part.
        gp_pad(tr_list_columns(value), 32);
        tr_list_raw("  {c |}  ");
        tr_list_raw("\n");
        return;
    }
    // The second label is pushed to the right edge of the middle part: one blank, 33 columns and
    // one blank make 35. For "on" and "xsize" the 33 columns are 2 + 26 spaces + 5.
    gp_pad(tr_list_columns(value) + std::strlen(label2), 33);
    tr_list_text(label2);
    tr_list_raw(" {c |} ");
    tr_list_result(value2);
    ret_set_macro(label2, value2.c_str(), RESULT_VISIBLE);
    tr_list_raw("\n");
}

// The widths 23, 35 and 13 match the padding in gp_row; changing one without the other moves the
// bars away from the crossings.
const char GP_OPEN[] = "{hline 23}{c TT}{hline 35}{c TT}{hline 13}";
const char GP_SEP[] = "{hline 23}{c +}{hline 35}{c +}{hline 13}";
const char GP_CLOSE[] = "{hline 23}{c BT}{hline 35}{c BT}{hline 13}";

std::string gp_real(double v)
{
    char b[64];
    std::snprintf(b, sizeof b, "%.2f", v);
    return b;
}

// Numbers are padded to three places to line up in the table, and the padding goes into the
// returned macro too: 1 is stored with two leading spaces.
std::string gp_3d(int v)
{
    char b[32];
    std::snprintf(b, sizeof b, "%3d", v);
    return b;
}

// Each part takes three places, so 0, 128, 0 becomes "  0 128   0".
std::string gp_rgb(const gr_pen &p)
{
    char b[48];
    std::snprintf(b, sizeof b, "%3d %3d %3d", p.red, p.green, p.blue);
    return b;
}

int gprefs_query_window()
{
    ret_clear();
    const gr_screen_settings &r = gr_screen_prefs;
    // gr_scheme_word gives null for a code outside the scheme range; the row then shows the bare
    // number.
    const char *scheme = gr_scheme_word(r.scheme);
    // A nonzero result from a rule ends the listing with 1. Rows already printed have left their
    // macros behind.
    if (tr_list_rule(GP_OPEN)) return 1;
    gp_row("scheme", scheme ? scheme : std::to_string(r.scheme));
    gp_row("fontface", r.faces.fontface);
    gp_row("fontfacesans", r.faces.fontfacesans);
    gp_row("fontfaceserif", r.faces.fontfaceserif);
    gp_row("fontfacemono", r.faces.fontfacemono);
    gp_row("fontfacesymbol", r.faces.fontfacesymbol);
    if (tr_list_rule(GP_SEP)) return 1;
    gp_row("usegphsize", r.usegphsize ? "on" : "off", "xsize", gp_real(r.xsize));
    gp_row("displaythick", r.dithick ? "on" : "off", "ysize", gp_real(r.ysize));
    return tr_list_rule(GP_CLOSE) ? 1 : 0;
}

int gprefs_query_scheme(int k)
{
    ret_clear();
    const gr_scheme &s = gr_schemes[k];
    if (tr_list_rule(GP_OPEN)) return 1;
    // Pen 0 is the background, so it has a colour row but no thickness; the loop starts at pen 1.
    gp_row("background_color", gp_rgb(s.pens[0]));
    for (int i = 1; i < GR_PENS; ++i) {
        const std::string c = "pen" + std::to_string(i) + "_color", t = "pen" + std::to_string(i) + "_thick";
        gp_row(c, gp_rgb(s.pens[i]), t.c_str(), gp_3d(s.pens[i].thick));
    }
    if (tr_list_rule(GP_SEP)) return 1;
    // symmag order: all, O, o, S, T, d, p, x
    gp_row("symmag_all", gp_3d(s.symmag[0]), "symmag_x", gp_3d(s.symmag[7]));
    // Each row pairs a large symbol with a small one, which is why the indexes do not simply count
    // up: S is 3 and d is 5, T is 4 and p is 6.
    gp_row("symmag_O", gp_3d(s.symmag[1]), "symmag_o", gp_3d(s.symmag[2]));
    gp_row("symmag_S", gp_3d(s.symmag[3]), "symmag_d", gp_3d(s.symmag[5]));
    gp_row("symmag_T", gp_3d(s.symmag[4]), "symmag_p", gp_3d(s.symmag[6]));
    return tr_list_rule(GP_CLOSE) ? 1 : 0;
}

int gprefs_query()
{
    // Without a word the command prints a list of clickable queries and succeeds. The last item
    // stands outside the loop because it takes no comma after it.
    const std::string w = gp_token();
    if (w.empty()) {
        tr_list_text("please query one of the following:\n");
        tr_list_raw("{p 4 4}");
        for (const char *n : {"window", "blackbg", "whitebg", "monochrome", "custom1", "custom2"})
            tr_list_raw(std::string("{korva gprefs query ") + n + ":" + n + "}, ");
        tr_list_raw("{korva gprefs query custom3:custom3}");
        tr_list_raw("{p_end}\n");
        return 0;
    }
    if (gp_window(w)) return gprefs_query_window();
    // The numbers are positions in gr_schemes, in the order of scheme_words in gr_prefs.cpp.
    if (setting_word_is(w, "blackbg", 5)) return gprefs_query_scheme(0);
    if (setting_word_is(w, "whitebg", 5)) return gprefs_query_scheme(1);
    if (setting_word_is(w, "monochrome", 4)) return gprefs_query_scheme(2);
    const int k = gp_custom(w);
    if (k >= 0) return gprefs_query_scheme(k);
    return gp_not_allowed(w);
}

int gprefs_set_window()
{
    const std::string w = gp_token();
    if (w.empty()) return err_report(198);
    // The setters below get addresses inside the global record, so a change is made in place. The
    // open graph is redrawn by the separate word "update".
    gr_screen_settings &r = gr_screen_prefs;
    constexpr int LONG = 5287;
    if (w == "scheme") return setting_graph_scheme(&r.scheme);
    // The default faces given here repeat those of gr_screen_defaults; the two places have to be
    // changed together.
    if (setting_word_is(w, "fontface", 5)) return setting_text(&r.faces.fontface, LONG, "Arial");
    if (w == "fontfacesans") return setting_text(&r.faces.fontfacesans, LONG, "Arial");
    if (w == "fontfaceserif") return setting_text(&r.faces.fontfaceserif, LONG, "Times New Roman");
    if (w == "fontfacemono") return setting_text(&r.faces.fontfacemono, LONG, "Courier New");
    if (w == "fontfacesymbol") return setting_text(&r.faces.fontfacesymbol, LONG, "Symbol");
    // The limits are the ones gr_screen_fields uses for loading, so a size accepted here is not
    // turned away when the settings are read back.
    if (setting_word_is(w, "xsize", 2)) return setting_real(&r.xsize, TR_GRAPH_SIZE_MIN, TR_GRAPH_SIZE_MAX, "xsize");
    if (setting_word_is(w, "ysize", 2)) return setting_real(&r.ysize, TR_GRAPH_SIZE_MIN, TR_GRAPH_SIZE_MAX, "ysize");
    if (setting_word_is(w, "usegphsize", 6)) return setting_on_off(&r.usegphsize);
    if (setting_word_is(w, "korvafonts", 6)) return setting_on_off(&r.korvafonts);
    if (setting_word_is(w, "displaythick", 7)) return setting_on_off(&r.dithick);
    if (w == "update") {
        // The front-most Graph window is drawn again with the settings as
        // they now are; without one there is nothing to repaint.
        gr_device *dev = gr_active_device(2);
        if (dev && dev->win_view) {
            // The window's settings are taken over again before the repaint; in the other order it
            // would be drawn with the earlier ones.
            scr_settings_init(scr_get(dev));
            graph_window_repaint(dev);
        }
        return 0;
    }
    return setting_invalid_option(w.c_str());
}

// Reads three integers and then demands the end of the command. The pen is written only after all
// of this has passed, so a bad third number or extra text leaves the old colour whole.
int gprefs_read_rgb(gr_pen *pen)
{
    int v[3];
    for (int &x : v) {
        const std::string t = gp_token(SET_SEP_NUM);
        if (t.empty()) return err_report(198);
        if (int_text_check(t.c_str()) != 0) return setting_not_integer(t.c_str());
        // strtoll stops at the ends of the 64-bit range when a number is too long, so such input
        // also fails the 32-bit test that follows and the cast is exact.
        const long long y = std::strtoll(t.c_str(), nullptr, 10);
        if (y < INT32_MIN || y > INT32_MAX) return setting_not_integer(t.c_str());
        x = (int)y;
    }
    if (int rc = set_rest_empty()) return rc;
    pen->red = v[0];
    pen->green = v[1];
    pen->blue = v[2];
    return 0;
}

int gprefs_set_scheme(int k)
{
    const std::string w = gp_token();
    if (w.empty()) return err_report(198);
    gr_scheme &s = gr_schemes[k];
    if (setting_word_is(w, "background_color", 12)) return gprefs_read_rgb(&s.pens[0]);
    for (int i = 1; i < GR_PENS; ++i) {
        const std::string c = "pen" + std::to_string(i) + "_color", t = "pen" + std::to_string(i) + "_thick";
        // The sixth character is the first that tells pen1_color from pen1_thick, hence the 6 in
        // both tests.
        if (setting_word_is(w, c.c_str(), 6)) return gprefs_read_rgb(&s.pens[i]);
        if (setting_word_is(w, t.c_str(), 6)) return setting_int(&s.pens[i].thick);
    }
    // The order must be that of gr_scheme's symmag array, since the position found is used as the
    // index. The words are compared exactly, because symmag_O and symmag_o differ only in case.
    static const char *const mags[GR_SYMMAGS] = {"symmag_all", "symmag_O", "symmag_o", "symmag_S",
                                                 "symmag_T",   "symmag_d", "symmag_p", "symmag_x"};
    for (int i = 0; i < GR_SYMMAGS; ++i)
        if (w == mags[i]) return setting_int(&s.symmag[i]);
    if (w == "usepens") return setting_on_off(&s.usepens);
    return setting_invalid_option(w.c_str());
}

}  // namespace

// Dispatches on the first word: reset, query or set. Reset and set take the window or a custom
// scheme. Reset changes only the records in memory; writing them to the settings file is the work
// of gr_prefs_save.
int cmd_gprefs(int)
{
    const std::string w = gp_token();
    if (w.empty()) return err_report(198);
    if (w == "reset") {
        const std::string what = gp_token();
        if (what.empty()) return err_report(198);
        if (gp_window(what)) {
            gr_screen_defaults();
            return 0;
        }
        const int k = gp_custom(what);
        if (k < 0) return gp_not_allowed(what);
        // The scheme's kind survives the reset and selects the palette, so custom2 goes back to
        // the white one.
        gr_scheme_defaults(&gr_schemes[k]);
        return 0;
    }
    // One letter is enough, as in "q". The empty word, which would match at length 0, was turned
    // away above.
    if (w.size() <= 5 && std::strncmp("query", w.c_str(), w.size()) == 0) return gprefs_query();
    if (w == "set") {
        const std::string what = gp_token();
        if (gp_window(what)) return gprefs_set_window();
        const int k = gp_custom(what);
        if (k < 0) return gp_not_allowed(what);
        return gprefs_set_scheme(k);
    }
    return gp_not_allowed(w);
}
