// The graph colour schemes and export settings records.
#include "kernel/graphics/translators/gr_prefs.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kernel/graphics/translators/tr_page_size.h"
#include "kernel/graphics/translators/tr_settings.h"
#include "kernel/interp/core/win_prefs.h"

// The index is the scheme code: 0 to 2 are the built-in schemes, 3 to 5 the custom ones.
// gr_prefs_defaults writes the same number into kind, and the default, load and save functions
// depend on it.
gr_scheme gr_schemes[GR_SCHEMES];
gr_screen_settings gr_screen_prefs;
gr_page_settings gr_print_prefs;
gr_wmf_settings gr_wmf_prefs;
// Three records of one type. EPS uses only part of it: gr_ps_fields neither stores nor loads its
// page size, added fonts or the two font switches.
gr_ps_settings gr_ps_prefs, gr_eps_prefs, gr_pdf_prefs;
gr_svg_settings gr_svg_prefs;

namespace {

// The position is the scheme code; scheme_names below and gr_schemes follow the same order.
const char *const scheme_words[GR_SCHEMES] = {"blackbg", "whitebg", "monochrome", "custom1", "custom2", "custom3"};
const char *const scheme_names[GR_SCHEMES] = {"Black background", "White background", "Monochrome",
                                              "Custom 1",         "Custom 2",         "Custom 3"};
// Palettes: black, white, monochrome; red, green, blue of pens 0 to 9.
const int32_t palettes[3][GR_PENS][3] = {
    {{0, 0, 0}, {0, 255, 255}, {255, 255, 0}, {255, 0, 0}, {0, 128, 0}, {128, 0, 128}, {0, 0, 255}, {0, 0, 128},
     {192, 192, 192}, {255, 255, 255}},
    {{255, 255, 255}, {0, 0, 128}, {0, 128, 0}, {128, 64, 0}, {255, 0, 0}, {128, 0, 128}, {0, 0, 255},
     {224, 192, 0}, {64, 64, 64}, {0, 0, 0}},
    {{255, 255, 255}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0},
     {0, 0, 0}},
};
// The names as the gprefs command knows them, in the order of the symmag array. gr_scheme_load
// uses them as the second choice after symmag_stored.
const char *const symmag_keys[GR_SYMMAGS] = {"symmag_all", "symmag_O", "symmag_o", "symmag_S",
                                             "symmag_T",   "symmag_d", "symmag_p", "symmag_x"};
// The names the magnifications are stored under. The settings file
// compares names without case, so the small circle's "symmag_o" would be
// the large circle's "symmag_O": it is stored as "symmag_o_small", and a
// file written before that is read through its old name.
const char *const symmag_stored[GR_SYMMAGS] = {"symmag_all", "symmag_O", "symmag_o_small", "symmag_S",
                                               "symmag_T",   "symmag_d", "symmag_p",       "symmag_x"};
constexpr int LONG_TEXT = TR_PATH_MAX + 1;

// The export records start from the PostScript font names, while gr_screen_defaults uses window
// fonts such as Arial.
void faces_export_defaults(gr_font_faces *f)
{
    f->fontface = "Helvetica";
    f->fontfacemono = "Courier";
    f->fontfacesans = "Helvetica";
    f->fontfaceserif = "Times";
    f->fontfacesymbol = "Symbol";
}

// The stored fields of each record, in the store's order; one list serves
// both the load (a value that is absent, empty, does not parse or lies
// outside what the exporters lay out leaves the field) and the save.
void gr_faces_fields(std::vector<tr_field> &f, const gr_font_faces *x)
{
    // Each entry carries the address of a member, so a list works on the record it was built from,
    // and that record must outlive it.
    f.push_back(tr_field_name("fontface", &x->fontface, 80));
    f.push_back(tr_field_name("fontfacesans", &x->fontfacesans, 80));
    f.push_back(tr_field_name("fontfaceserif", &x->fontfaceserif, 80));
    f.push_back(tr_field_name("fontfacemono", &x->fontfacemono, 80));
    f.push_back(tr_field_name("fontfacesymbol", &x->fontfacesymbol, 80));
}

std::vector<tr_field> gr_page_fields(const gr_page_settings *h)
{
    // The limits here guard the load. The highest scheme code is GR_SCHEMES - 1, which keeps a
    // stored scheme number usable as an index into gr_schemes. "scheme" has to stay among these
    // keys, because gr_section_present looks for it.
    return {
        tr_field_code("scheme", &h->scheme, GR_SCHEMES - 1),
        tr_field_real("xsize", &h->xsize, TR_GRAPH_SIZE_MIN, TR_GRAPH_SIZE_MAX),
        tr_field_real("ysize", &h->ysize, TR_GRAPH_SIZE_MIN, TR_GRAPH_SIZE_MAX),
        tr_field_flag("usegphsize", &h->usegphsize),
        tr_field_real("tmargin", &h->tmargin, 0, TR_MARGIN_MAX),
        tr_field_real("lmargin", &h->lmargin, 0, TR_MARGIN_MAX),
        tr_field_int("mag", &h->mag),
        tr_field_int("xmag", &h->xmag),
        tr_field_int("ymag", &h->ymag),
        tr_field_flag("prlogo", &h->prlogo),
        tr_field_flag("preview", &h->preview),
        tr_field_flag("korvafonts", &h->korvafonts),
    };
}

// The PostScript-family record in its section: PostScript and PDF keep
// all keys, EPS the head, the font folder, the faces, orientation and
// CMYK. Texts take 79 bytes, the font folder and added fonts 5,286.
std::vector<tr_field> gr_ps_fields(const gr_ps_settings *r, bool eps)
{
    // The head shares its list with the printer record, so a key added to gr_page_fields appears
    // in the PostScript, EPS and PDF sections as well.
    std::vector<tr_field> f = gr_page_fields(&r->head);
    f.push_back(tr_field_name("fontdir", &r->fontdir, LONG_TEXT));
    gr_faces_fields(f, &r->faces);
    f.push_back(tr_field_code("orientation", &r->orientation, 1));
    // The keys left out for EPS are the members that gr_export_defaults_eps does not set either. A
    // key moved into or out of this block needs the same change there.
    if (!eps) {
        f.push_back(tr_field_code("pagesize", &r->pagesize, TR_PAGE_CUSTOM));
        f.push_back(tr_field_real("pageheight", &r->pageheight, TR_PAGE_DIM_MIN, TR_PAGE_DIM_MAX));
        f.push_back(tr_field_real("pagewidth", &r->pagewidth, TR_PAGE_DIM_MIN, TR_PAGE_DIM_MAX));
    }
    f.push_back(tr_field_flag("prcmyk", &r->prcmyk));
    if (!eps) {
        f.push_back(tr_field_name("addfonts", &r->addfonts, LONG_TEXT));
        f.push_back(tr_field_flag("windowfont", &r->windowfont));
        f.push_back(tr_field_flag("autofont", &r->autofont));
    }
    return f;
}

std::vector<tr_field> gr_screen_fields(const gr_screen_settings *r)
{
    std::vector<tr_field> f = {
        tr_field_code("scheme", &r->scheme, GR_SCHEMES - 1),
        tr_field_real("xsize", &r->xsize, TR_GRAPH_SIZE_MIN, TR_GRAPH_SIZE_MAX),
        tr_field_real("ysize", &r->ysize, TR_GRAPH_SIZE_MIN, TR_GRAPH_SIZE_MAX),
        tr_field_flag("usegphsize", &r->usegphsize),
        tr_field_flag("dithick", &r->dithick),
        tr_field_flag("korvafonts", &r->korvafonts),
    };
    gr_faces_fields(f, &r->faces);
    return f;
}

std::vector<tr_field> gr_svg_fields(const gr_svg_settings *r)
{
    // This section has no "scheme" key, so gr_section_present cannot be used to tell whether it
    // was ever written.
    std::vector<tr_field> f;
    gr_faces_fields(f, &r->faces);
    f.push_back(tr_field_flag("ignorefont", &r->ignorefont));
    f.push_back(tr_field_flag("bgfill", &r->bgfill));
    f.push_back(tr_field_flag("scalestrokewidth", &r->scalestrokewidth));
    f.push_back(tr_field_flag("baselineshift", &r->baselineshift));
    f.push_back(tr_field_flag("nbsp", &r->nbsp));
    f.push_back(tr_field_flag("clipstroke", &r->clipstroke));
    return f;
}

std::vector<tr_field> gr_wmf_fields(const gr_wmf_settings *r)
{
    // The resolutions and magnifications are plain integers without limits in this list, unlike
    // the sizes and the scheme code.
    return {
        tr_field_code("scheme", &r->scheme, GR_SCHEMES - 1),
        tr_field_real("xsize", &r->xsize, TR_GRAPH_SIZE_MIN, TR_GRAPH_SIZE_MAX),
        tr_field_real("ysize", &r->ysize, TR_GRAPH_SIZE_MIN, TR_GRAPH_SIZE_MAX),
        tr_field_int("resx", &r->resx),
        tr_field_int("resy", &r->resy),
        tr_field_flag("copyasemf", &r->copyasemf),
        tr_field_flag("usegphsize", &r->usegphsize),
        tr_field_int("mag", &r->mag),
        tr_field_int("xmag", &r->xmag),
        tr_field_int("ymag", &r->ymag),
        tr_field_flag("korvafonts", &r->korvafonts),
    };
}

// True when the section holds any value (a probe of one key every writer
// writes).
bool gr_section_present(const char *s)
{
    // Only null or not null matters here: the null default marks an absent key, and the text that
    // lands in the short buffer is not looked at.
    char v[8];
    return winpref_get(s, "scheme", nullptr, v, sizeof v) != nullptr;
}

}  // namespace

const char *gr_scheme_word(int32_t code)
{
    // Codes outside the table give null, which the caller must handle; gprefs_query_window prints
    // the number in that case.
    return code >= 0 && code < GR_SCHEMES ? scheme_words[code] : nullptr;
}

void gr_scheme_defaults(gr_scheme *s)
{
    // Relies on kind being set already. A kind outside the table leaves the record untouched,
    // since it would index past scheme_names.
    if (s->kind < 0 || s->kind >= GR_SCHEMES) return;
    // Three palettes serve six schemes: custom1 is kind 3 and takes palette 0 (black), custom2
    // takes 1 (white) and custom3 takes 2 (monochrome).
    const int pal = s->kind % 3;
    for (int i = 0; i < GR_PENS; ++i) {
        s->pens[i].red = palettes[pal][i][0];
        s->pens[i].green = palettes[pal][i][1];
        s->pens[i].blue = palettes[pal][i][2];
        // Pen 0 is the background and draws no line, so its thickness is 0; the other pens start
        // at 1.
        s->pens[i].thick = i == 0 ? 0 : 1;
    }
    for (int32_t &m : s->symmag) m = 100;
    s->usepens = 1;
    s->name = scheme_names[s->kind];
}

// Also run by "gprefs reset window". It sets the members one by one, so a member added to the
// record keeps its old value on reset until it gets a line here.
void gr_screen_defaults()
{
    gr_screen_settings &r = gr_screen_prefs;
    r.scheme = 0;
    r.xsize = 6.0;
    r.ysize = 4.0;
    r.usegphsize = 1;
    r.dithick = 0;
    r.korvafonts = 0;
    r.faces.fontface = "Arial";
    r.faces.fontfacemono = "Courier New";
    r.faces.fontfacesans = "Arial";
    r.faces.fontfaceserif = "Times New Roman";
    r.faces.fontfacesymbol = "Symbol";
}

void gr_print_defaults()
{
    // The values come from the type itself: a new member takes its default from its initializer in
    // the header, or zero without one.
    gr_print_prefs = gr_page_settings{};
}

void gr_wmf_defaults()
{
    gr_wmf_prefs = gr_wmf_settings{};
}

// Serves both the PostScript and the PDF record; every member that gr_ps_fields stores is set
// again here, so a reset leaves nothing of the earlier settings.
void gr_export_defaults(gr_ps_settings *r)
{
    r->head = gr_page_settings{};
    r->orientation = 0;
    // The page code and the two dimensions belong together: Letter is 8.5 by 11 inches. Changing
    // one calls for changing the others.
    r->pagesize = TR_PAGE_LETTER;
    r->pageheight = 11.0;
    r->pagewidth = 8.5;
    r->prcmyk = 0;
    r->fontdir = TR_FONTDIR_DEFAULT;
    faces_export_defaults(&r->faces);
    r->addfonts.clear();
    r->windowfont = 1;
    r->autofont = 1;
}

void gr_export_defaults_eps()
{
    gr_ps_settings &r = gr_eps_prefs;
    r.head = gr_page_settings{};
    r.orientation = 0;
    r.prcmyk = 0;
    r.fontdir = TR_FONTDIR_DEFAULT;
    faces_export_defaults(&r.faces);
}

void gr_export_defaults_svg()
{
    // The whole record is replaced first and the faces are filled in afterwards; the other way
    // round the assignment would wipe them.
    gr_svg_prefs = gr_svg_settings{};
    faces_export_defaults(&gr_svg_prefs.faces);
}

// Lays the stored values over what the scheme already holds, so it needs the defaults in place.
// Built-in schemes, kinds 0 to 2, are not stored and return at once.
void gr_scheme_load(gr_scheme *s)
{
    if (s->kind < 3 || s->kind >= GR_SCHEMES) return;
    char section[32];
    // Sections count from 1: kind 3 reads "gschemecustom_1" and kind 5 reads "gschemecustom_3".
    // gr_scheme_save must form the same name.
    std::snprintf(section, sizeof section, "gschemecustom_%d", s->kind - 2);
    char v[80];
    // The new name is tried first and the old one only when that gives empty text; v then holds
    // whichever was found. For the symbols other than the small circle both names are the same.
    // With neither present the magnification stays.
    for (int i = 0; i < GR_SYMMAGS; ++i)
        if (winpref_get(section, symmag_stored[i], "", v, sizeof v)[0] ||
            winpref_get(section, symmag_keys[i], "", v, sizeof v)[0])
            s->symmag[i] = std::atoi(v);
    // The switch is brought to 0 or 1: any positive number turns it on, zero or a negative number
    // turns it off.
    if (winpref_get(section, "usepens", "", v, sizeof v)[0]) s->usepens = std::atoi(v) > 0 ? 1 : 0;
    const char *const lists[4] = {"pen_red", "pen_green", "pen_blue", "pen_thick"};
    // Each list holds one component for pens 0 upward, and a list with fewer numbers leaves the
    // later pens alone. A pen_red of "0,300,128" sets pens 0 and 2 and keeps pen 1.
    for (int k = 0; k < 4; ++k) {
        winpref_get(section, lists[k], "", v, sizeof v);
        long long x[GR_PENS];
        const int n = tr_int_list(v, x, GR_PENS);
        for (int i = 0; i < n; ++i) {
            // A colour outside 0 to 255, or a thickness past 32 bits, leaves
            // the pen as it is.
            const bool fits = k < 3 ? x[i] >= 0 && x[i] <= 255 : x[i] >= INT32_MIN && x[i] <= INT32_MAX;
            if (!fits) continue;
            gr_pen &pen = s->pens[i];
            (k == 0 ? pen.red : k == 1 ? pen.green : k == 2 ? pen.blue : pen.thick) = (int32_t)x[i];
        }
    }
}

// The counterpart of gr_scheme_load, with the same guard, section name and list order. The
// magnifications go out under the symmag_stored names alone, so the small circle's older name is
// read but not written here.
void gr_scheme_save(const gr_scheme *s)
{
    if (s->kind < 3 || s->kind >= GR_SCHEMES) return;
    char section[32];
    std::snprintf(section, sizeof section, "gschemecustom_%d", s->kind - 2);
    for (int i = 0; i < GR_SYMMAGS; ++i) tr_save_int(section, symmag_stored[i], s->symmag[i]);
    tr_save_int(section, "usepens", s->usepens);
    const char *const lists[4] = {"pen_red", "pen_green", "pen_blue", "pen_thick"};
    // The pens are stored by component, not pen by pen. The default custom1 scheme writes its
    // pen_red as "0,0,255,255,0,128,0,0,192,255", one number for each of pens 0 to 9.
    for (int k = 0; k < 4; ++k) {
        std::string t;
        for (int i = 0; i < GR_PENS; ++i) {
            const gr_pen &pen = s->pens[i];
            // The comma goes in front of every number but the first, so the list has none at its
            // end.
            if (i) t += ',';
            t += std::to_string(k == 0 ? pen.red : k == 1 ? pen.green : k == 2 ? pen.blue : pen.thick);
        }
        winpref_set(section, lists[k], t.c_str());
    }
}

// Puts every record into its starting state. It has to run before gr_prefs_load, which leaves a
// field alone when the settings file has no usable value for it.
void gr_prefs_defaults()
{
    for (int k = 0; k < GR_SCHEMES; ++k) {
        // kind comes first because gr_scheme_defaults picks the palette and the name by it.
        gr_schemes[k].kind = k;
        gr_scheme_defaults(&gr_schemes[k]);
    }
    gr_screen_defaults();
    gr_print_defaults();
    gr_wmf_defaults();
    gr_export_defaults(&gr_ps_prefs);
    gr_export_defaults_eps();
    gr_export_defaults_svg();
    gr_export_defaults(&gr_pdf_prefs);
}

void gr_prefs_load()
{
    // Starts at 3 because the built-in schemes always keep their palettes from gr_prefs_defaults.
    for (int k = 3; k < GR_SCHEMES; ++k) gr_scheme_load(&gr_schemes[k]);
    tr_fields_load("gscreen", gr_screen_fields(&gr_screen_prefs));
    tr_fields_load("gprinter", gr_page_fields(&gr_print_prefs));
    tr_fields_load("gpsprinter", gr_ps_fields(&gr_ps_prefs, false));
    // The flag must be the same here and in gr_prefs_save, as it decides which keys the section
    // has.
    tr_fields_load("gepsprinter", gr_ps_fields(&gr_eps_prefs, true));
    tr_fields_load("svg", gr_svg_fields(&gr_svg_prefs));
    // The PDF record has a section of its own; a settings file written
    // before it had one keeps the PDF values in the PostScript section.
    tr_fields_load(gr_section_present("gpdfprinter") ? "gpdfprinter" : "gpsprinter", gr_ps_fields(&gr_pdf_prefs, false));
    tr_fields_load("gwmf", gr_wmf_fields(&gr_wmf_prefs));
}

// Writes the sections that gr_prefs_load reads, through the same field lists, so a field added to
// a list is both saved and loaded without a change here.
void gr_prefs_save()
{
    for (int k = 3; k < GR_SCHEMES; ++k) gr_scheme_save(&gr_schemes[k]);
    tr_fields_save("gscreen", gr_screen_fields(&gr_screen_prefs));
    tr_fields_save("gprinter", gr_page_fields(&gr_print_prefs));
    tr_fields_save("gpsprinter", gr_ps_fields(&gr_ps_prefs, false));
    tr_fields_save("gepsprinter", gr_ps_fields(&gr_eps_prefs, true));
    tr_fields_save("svg", gr_svg_fields(&gr_svg_prefs));
    // Always the PDF record's own section. Its list includes "scheme", so once this is written the
    // next load finds the section and no longer turns to the PostScript one.
    tr_fields_save("gpdfprinter", gr_ps_fields(&gr_pdf_prefs, false));
    tr_fields_save("gwmf", gr_wmf_fields(&gr_wmf_prefs));
}

// Flattens a scheme into plain arrays: one row per pen with red, green, blue and thickness in that
// order.
void gr_scheme_pens(const gr_scheme &sc, int32_t pens[GR_PENS][4], int32_t *symmag_all, int32_t symmag[7])
{
    for (int i = 0; i < GR_PENS; ++i) {
        pens[i][0] = sc.pens[i].red;
        pens[i][1] = sc.pens[i].green;
        pens[i][2] = sc.pens[i].blue;
        pens[i][3] = sc.pens[i].thick;
    }
    *symmag_all = sc.symmag[0];
    // The overall magnification is combined into each symbol's own, so symmag needs no further
    // scaling by symmag_all. The index moves down by one because entry 0 of the scheme is the
    // overall value: symmag[0] is O and symmag[6] is x.
    for (int i = 0; i < 7; ++i) symmag[i] = gr_mag_product(sc.symmag[0], sc.symmag[1 + i]);
}
