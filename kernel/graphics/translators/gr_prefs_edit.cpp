// The graph preferences sheets' settings, copies and typed numbers.
#include "kernel/graphics/translators/gr_prefs_edit.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/device/gr_devlist.h"
#include "kernel/graphics/device/gr_window.h"
#include "kernel/graphics/style/style_catalogue.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/win_prefs.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/interp/settings/startup_prefs.h"
#include "kernel/programs/cls/cls_array.h"
#include "kernel/programs/cls/cls_item.h"
#include "kernel/programs/cls/cls_ref.h"

// Moves graph preferences between the live globals (perm_settings, the screen, printer and
// clipboard records, the scheme table) and the code that edits them. A copy is taken before any of
// those globals is changed, and restoring it undoes the edits. Typed text goes through parsers
// that set their output on success alone, so a rejected entry leaves the old value in place. The
// scheme list comes from running the style catalogue, with the parser state it reuses saved around
// the call. Storing works from perm_settings, so accepted values must be there first.
const char *const gr_color_mapping_names[GR_COLOR_MAPPINGS] = {"Automatic", "As-is", "Grayscale 1", "Grayscale 2",
                                                               "Grayscale 3"};

std::string gr_new_graph_scheme() { return perm_settings.scheme; }

void gr_new_graph_scheme_set(const std::string &name)
{
    // A name longer than the field is cut to fit with its closing zero. The "%s" format keeps a
    // percent sign in a name from being read as a conversion.
    std::snprintf(perm_settings.scheme, sizeof perm_settings.scheme, "%s", name.c_str());
}

void gr_prefs_copy_take(gr_prefs_copy *c)
{
    c->scheme = gr_new_graph_scheme();
    c->printcolor = perm_settings.printcolor;
    c->copycolor = perm_settings.copycolor;
    c->emftype = perm_settings.emftype;
    c->autotabgraphs = perm_settings.autotabgraphs;
    // The clipboard record copied below holds this field too, so both agree at the moment of the
    // copy.
    c->copyasemf = gr_wmf_prefs.copyasemf;
    c->screen = gr_screen_prefs;
    c->printer = gr_print_prefs;
    c->clipboard = gr_wmf_prefs;
    for (int k = 0; k < GR_SCHEMES; ++k) c->schemes[k] = gr_schemes[k];
}

void gr_prefs_copy_restore(const gr_prefs_copy &c)
{
    gr_new_graph_scheme_set(c.scheme);
    perm_settings.printcolor = c.printcolor;
    perm_settings.copycolor = c.copycolor;
    perm_settings.emftype = c.emftype;
    perm_settings.autotabgraphs = c.autotabgraphs;
    gr_screen_prefs = c.screen;
    gr_print_prefs = c.printer;
    gr_wmf_prefs = c.clipboard;
    // Has to follow the assignment of the whole clipboard record, which carries its own copyasemf
    // and would overwrite this one.
    gr_wmf_prefs.copyasemf = c.copyasemf;
    for (int k = 0; k < GR_SCHEMES; ++k) gr_schemes[k] = c.schemes[k];
}

namespace {

// A whole number in lo..hi: digits only, as a 3- or 4-character field holds.
bool whole_in(const char *text, int32_t lo, int32_t hi, int32_t *value)
{
    if (!text) return false;
    while (*text == ' ') ++text;
    if (!*text) return false;
    char *end = nullptr;
    // Text without a number leaves end at its start, so the test below sees a leftover character
    // and rejects it. " 150 " gives 150, while "12.5" stops at the point and fails. A number too
    // big for long comes back as the largest long, which is above hi.
    const long v = std::strtol(text, &end, 10);
    while (end && *end == ' ') ++end;
    if (!end || *end || v < lo || v > hi) return false;
    *value = static_cast<int32_t>(v);
    return true;
}

}  // namespace

bool gr_prefs_magnification(const char *text, int32_t *value) { return whole_in(text, 1, 500, value); }

bool gr_prefs_resolution(const char *text, int32_t *value) { return whole_in(text, 1, 9999, value); }

bool gr_prefs_inches(const char *text, double *value)
{
    if (!text) return false;
    std::string t = text;
    while (!t.empty() && t.front() == ' ') t.erase(t.begin());
    while (!t.empty() && t.back() == ' ') t.pop_back();
    if (t.empty()) return false;
    const char *exponent = nullptr;
    const int kind = num_text_check(t.c_str(), &exponent);
    double v = 0;
    // exponent points into t's own buffer, so t must not change between the check and this
    // replacement. strtod does not know the "d" form: "1d2" would stop at 1, whereas "1e2" gives
    // 100.
    if (kind == 0) {
        // A "d" exponent stands for "e".
        if (exponent) t[static_cast<size_t>(exponent - t.c_str())] = 'e';
        v = std::strtod(t.c_str(), nullptr);
    } else if (kind == 1) {
        num_from_text(&v, t.c_str());
    } else {
        return false;
    }
    // An exponent too large for a double, such as 1e999, turns into infinity and is refused here,
    // before *value is touched.
    if (!std::isfinite(v)) return false;
    *value = v;
    return true;
}

std::string gr_prefs_inches_text(double v)
{
    char buf[64];
    // Rounds to three decimals: 8.5 shows as "8.500" and 1.23456 as "1.235", so reading the text
    // back may give a slightly different number.
    std::snprintf(buf, sizeof buf, "%.3f", v);
    return buf;
}

bool gr_scheme_files(std::vector<std::string> *files, std::vector<std::string> *labels)
{
    files->clear();
    labels->clear();
    // The catalogue is built by kernel code that parses with the global
    // syntax record: its varlist is kept aside and put back.
    syntax_ctx &sc = syntax_global;
    const int32_t count = sc.var_count;
    std::vector<int32_t> saved;
    // The whole capacity is copied, not just the part in use, so the later size comparison can
    // tell whether the list still has the same room.
    if (sc.varlist && sc.var_capacity > 0) saved.assign(sc.varlist, sc.varlist + sc.var_capacity);
    style_ext_scheme();
    style_ext = ".style";
    // Contents go back only if the capacity is unchanged; otherwise the saved length might not fit
    // the present list. The count is restored in either case.
    if (sc.varlist && !saved.empty() && sc.var_capacity == static_cast<int32_t>(saved.size()))
        std::copy(saved.begin(), saved.end(), sc.varlist);
    sc.var_count = count;
    cls_item *names = cls_follow_quiet(cls_find_simple("__STYLES.scheme"));
    cls_item *label = cls_follow_quiet(cls_find_simple((style_label_object("__STYLES") + ".scheme").c_str()));
    if (cls_kind_of(names) != CLS_ARRAY || cls_kind_of(label) != CLS_ARRAY) return false;
    // Used as the highest index rather than a length, hence the inclusive loop. An index with no
    // name is skipped in both lists, which keeps files and labels in step.
    const int last = cls_array_count(names);
    for (int j = 0; j <= last; ++j) {
        if (!cls_array_elem(names, j)) continue;
        files->push_back(cls_item_text(names, j));
        labels->push_back(cls_item_text(label, j));
    }
    return true;
}

int gr_scheme_row(const std::vector<std::string> &files, const std::string &current)
{
    for (size_t k = 0; k < files.size(); ++k)
        if (files[k] == current) return static_cast<int>(k);
    // An empty list gives 0 as well, so the result alone does not prove that such a row exists.
    return 0;
}

void gr_prefs_write_set_w()
{
    char buf[32];
    winpref_set("set_w", "scheme", perm_settings.scheme);
    std::snprintf(buf, sizeof buf, "%d", perm_settings.printcolor);
    winpref_set("set_w", "printcolor", buf);
    std::snprintf(buf, sizeof buf, "%d", perm_settings.copycolor);
    winpref_set("set_w", "copycolor", buf);
    std::snprintf(buf, sizeof buf, "%d", perm_settings.autotabgraphs);
    winpref_set("set_w", "autotabgraphs", buf);
    std::snprintf(buf, sizeof buf, "%d", perm_settings.emftype);
    winpref_set("set_w", "emftype", buf);
}

void gr_prefs_redraw_windows()
{
    for (int i = 0; i < gr_device_count(); ++i) {
        gr_device *d = gr_device_at(i);
        if (d && d->win_view) graph_window_repaint(d);
    }
}
