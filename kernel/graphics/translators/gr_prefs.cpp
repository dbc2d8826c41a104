// The graph colour schemes and export settings records.
#include "kernel/graphics/translators/gr_prefs.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kernel/graphics/translators/tr_page_size.h"
#include "kernel/graphics/translators/tr_settings.h"
#include "kernel/winhost/win_prefs.h"

gr_scheme gr_schemes[GR_SCHEMES];
gr_screen_settings gr_screen_prefs;
gr_page_settings gr_print_prefs;
gr_wmf_settings gr_wmf_prefs;
gr_ps_settings gr_ps_prefs, gr_eps_prefs, gr_pdf_prefs;
gr_svg_settings gr_svg_prefs;

namespace {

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
const char *const symmag_keys[GR_SYMMAGS] = {"symmag_all", "symmag_O", "symmag_o", "symmag_S",
                                             "symmag_T",   "symmag_d", "symmag_p", "symmag_x"};
constexpr int LONG_TEXT = TR_PATH_MAX + 1;

void faces_export_defaults(gr_font_faces *f)
{
    f->fontface = "Helvetica";
    f->fontfacemono = "Courier";
    f->fontfacesans = "Helvetica";
    f->fontfaceserif = "Times";
    f->fontfacesymbol = "Symbol";
}

// Readers of one key: a value that is absent, empty or does not parse
// leaves the field.
void gr_load_int(const char *section, const char *name, int32_t *f) { tr_load_int(section, name, f); }
void gr_load_flag(const char *section, const char *name, uint8_t *f) { tr_load_flag(section, name, f); }
void gr_load_real(const char *section, const char *name, double *f) { tr_load_real(section, name, f); }
void gr_load_scheme(const char *section, int32_t *f)
{
    int32_t v = 0;
    if (tr_load_int(section, "scheme", &v) && v >= 0 && v < GR_SCHEMES) *f = v;
}
void gr_load_code(const char *section, const char *name, int32_t *f, int32_t high)
{
    int32_t v = 0;
    if (tr_load_int(section, name, &v) && v >= 0 && v <= high) *f = v;
}
// Texts: 79 bytes through an 80-byte buffer, or (fontdir, addfonts) 5,286.
void gr_load_text(const char *section, const char *name, std::string *f, int size = 80)
{
    std::string v((size_t)size, '\0');
    winpref_get(section, name, "", v.data(), size);
    if (v[0]) *f = v.c_str();
}
void gr_save_int(const char *section, const char *name, int32_t v) { tr_save_int(section, name, v); }
void gr_save_real(const char *section, const char *name, double v) { tr_save_real(section, name, v); }
void gr_save_text(const char *section, const char *name, const std::string &v) { winpref_set(section, name, v.c_str()); }

void gr_prefs_print_load(gr_page_settings *h, const char *s)
{
    gr_load_scheme(s, &h->scheme);
    gr_load_real(s, "xsize", &h->xsize);
    gr_load_real(s, "ysize", &h->ysize);
    gr_load_flag(s, "usegphsize", &h->usegphsize);
    gr_load_real(s, "tmargin", &h->tmargin);
    gr_load_real(s, "lmargin", &h->lmargin);
    gr_load_int(s, "mag", &h->mag);
    gr_load_int(s, "xmag", &h->xmag);
    gr_load_int(s, "ymag", &h->ymag);
    gr_load_flag(s, "prlogo", &h->prlogo);
    gr_load_flag(s, "preview", &h->preview);
    gr_load_flag(s, "korvafonts", &h->korvafonts);
}

void gr_prefs_print_save(const gr_page_settings *h, const char *s)
{
    gr_save_int(s, "scheme", h->scheme);
    gr_save_real(s, "xsize", h->xsize);
    gr_save_real(s, "ysize", h->ysize);
    gr_save_int(s, "usegphsize", h->usegphsize);
    gr_save_real(s, "tmargin", h->tmargin);
    gr_save_real(s, "lmargin", h->lmargin);
    gr_save_int(s, "mag", h->mag);
    gr_save_int(s, "xmag", h->xmag);
    gr_save_int(s, "ymag", h->ymag);
    gr_save_int(s, "prlogo", h->prlogo);
    gr_save_int(s, "preview", h->preview);
    gr_save_int(s, "korvafonts", h->korvafonts);
}

void faces_load(gr_font_faces *f, const char *s)
{
    gr_load_text(s, "fontface", &f->fontface);
    gr_load_text(s, "fontfacesans", &f->fontfacesans);
    gr_load_text(s, "fontfaceserif", &f->fontfaceserif);
    gr_load_text(s, "fontfacemono", &f->fontfacemono);
    gr_load_text(s, "fontfacesymbol", &f->fontfacesymbol);
}

void faces_save(const gr_font_faces *f, const char *s)
{
    gr_save_text(s, "fontface", f->fontface);
    gr_save_text(s, "fontfacesans", f->fontfacesans);
    gr_save_text(s, "fontfaceserif", f->fontfaceserif);
    gr_save_text(s, "fontfacemono", f->fontfacemono);
    gr_save_text(s, "fontfacesymbol", f->fontfacesymbol);
}

// The PostScript-family record in its section: PostScript and PDF write
// all keys, EPS the head, the font folder, the faces, orientation and
// CMYK.
void gr_prefs_ps_load(gr_ps_settings *r, const char *s, bool eps)
{
    gr_prefs_print_load(&r->head, s);
    gr_load_text(s, "fontdir", &r->fontdir, LONG_TEXT);
    faces_load(&r->faces, s);
    gr_load_code(s, "orientation", &r->orientation, 1);
    if (!eps) {
        gr_load_code(s, "pagesize", &r->pagesize, TR_PAGE_CUSTOM);
        gr_load_real(s, "pageheight", &r->pageheight);
        gr_load_real(s, "pagewidth", &r->pagewidth);
    }
    gr_load_flag(s, "prcmyk", &r->prcmyk);
    if (!eps) {
        gr_load_text(s, "addfonts", &r->addfonts, LONG_TEXT);
        gr_load_flag(s, "windowfont", &r->windowfont);
        gr_load_flag(s, "autofont", &r->autofont);
    }
}

void gr_prefs_ps_save(const gr_ps_settings *r, const char *s, bool eps)
{
    gr_prefs_print_save(&r->head, s);
    gr_save_text(s, "fontdir", r->fontdir);
    faces_save(&r->faces, s);
    gr_save_int(s, "orientation", r->orientation);
    if (!eps) {
        gr_save_int(s, "pagesize", r->pagesize);
        gr_save_real(s, "pageheight", r->pageheight);
        gr_save_real(s, "pagewidth", r->pagewidth);
    }
    gr_save_int(s, "prcmyk", r->prcmyk);
    if (!eps) {
        gr_save_text(s, "addfonts", r->addfonts);
        gr_save_int(s, "windowfont", r->windowfont);
        gr_save_int(s, "autofont", r->autofont);
    }
}

// True when the section holds any value (a probe of one key every writer
// writes).
bool gr_section_present(const char *s)
{
    char v[8];
    return winpref_get(s, "scheme", nullptr, v, sizeof v) != nullptr;
}

}  // namespace

const char *gr_scheme_word(int32_t code)
{
    return code >= 0 && code < GR_SCHEMES ? scheme_words[code] : nullptr;
}

void gr_scheme_defaults(gr_scheme *s)
{
    if (s->kind < 0 || s->kind >= GR_SCHEMES) return;
    const int pal = s->kind % 3;
    for (int i = 0; i < GR_PENS; ++i) {
        s->pens[i].red = palettes[pal][i][0];
        s->pens[i].green = palettes[pal][i][1];
        s->pens[i].blue = palettes[pal][i][2];
        s->pens[i].thick = i == 0 ? 0 : 1;
    }
    for (int32_t &m : s->symmag) m = 100;
    s->usepens = 1;
    s->name = scheme_names[s->kind];
}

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
    gr_print_prefs = gr_page_settings{};
}

void gr_wmf_defaults()
{
    gr_wmf_prefs = gr_wmf_settings{};
}

void gr_export_defaults(gr_ps_settings *r)
{
    r->head = gr_page_settings{};
    r->orientation = 0;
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
    gr_svg_prefs = gr_svg_settings{};
    faces_export_defaults(&gr_svg_prefs.faces);
}

void gr_scheme_load(gr_scheme *s)
{
    if (s->kind < 3 || s->kind >= GR_SCHEMES) return;
    char section[32];
    std::snprintf(section, sizeof section, "gschemecustom_%d", s->kind - 2);
    char v[80];
    for (int i = 0; i < GR_SYMMAGS; ++i)
        if (winpref_get(section, symmag_keys[i], "", v, sizeof v)[0]) s->symmag[i] = std::atoi(v);
    if (winpref_get(section, "usepens", "", v, sizeof v)[0]) s->usepens = std::atoi(v) > 0 ? 1 : 0;
    const char *const lists[4] = {"pen_red", "pen_green", "pen_blue", "pen_thick"};
    for (int k = 0; k < 4; ++k) {
        winpref_get(section, lists[k], "", v, sizeof v);
        const char *p = v;
        for (int i = 0; i < GR_PENS && *p; ++i) {
            const int x = std::atoi(p);
            gr_pen &pen = s->pens[i];
            (k == 0 ? pen.red : k == 1 ? pen.green : k == 2 ? pen.blue : pen.thick) = x;
            const char *comma = std::strchr(p, ',');
            if (!comma) break;
            p = comma + 1;
        }
    }
}

void gr_scheme_save(const gr_scheme *s)
{
    if (s->kind < 3 || s->kind >= GR_SCHEMES) return;
    char section[32];
    std::snprintf(section, sizeof section, "gschemecustom_%d", s->kind - 2);
    for (int i = 0; i < GR_SYMMAGS; ++i) gr_save_int(section, symmag_keys[i], s->symmag[i]);
    gr_save_int(section, "usepens", s->usepens);
    const char *const lists[4] = {"pen_red", "pen_green", "pen_blue", "pen_thick"};
    for (int k = 0; k < 4; ++k) {
        std::string t;
        for (int i = 0; i < GR_PENS; ++i) {
            const gr_pen &pen = s->pens[i];
            if (i) t += ',';
            t += std::to_string(k == 0 ? pen.red : k == 1 ? pen.green : k == 2 ? pen.blue : pen.thick);
        }
        winpref_set(section, lists[k], t.c_str());
    }
}

void gr_prefs_defaults()
{
    for (int k = 0; k < GR_SCHEMES; ++k) {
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
    for (int k = 3; k < GR_SCHEMES; ++k) gr_scheme_load(&gr_schemes[k]);
    {
        gr_screen_settings &r = gr_screen_prefs;
        const char *s = "gscreen";
        gr_load_scheme(s, &r.scheme);
        gr_load_real(s, "xsize", &r.xsize);
        gr_load_real(s, "ysize", &r.ysize);
        gr_load_flag(s, "usegphsize", &r.usegphsize);
        gr_load_flag(s, "dithick", &r.dithick);
        gr_load_flag(s, "korvafonts", &r.korvafonts);
        faces_load(&r.faces, s);
    }
    gr_prefs_print_load(&gr_print_prefs, "gprinter");
    gr_prefs_ps_load(&gr_ps_prefs, "gpsprinter", false);
    gr_prefs_ps_load(&gr_eps_prefs, "gepsprinter", true);
    {
        gr_svg_settings &r = gr_svg_prefs;
        const char *s = "svg";
        faces_load(&r.faces, s);
        gr_load_flag(s, "ignorefont", &r.ignorefont);
        gr_load_flag(s, "bgfill", &r.bgfill);
        gr_load_flag(s, "scalestrokewidth", &r.scalestrokewidth);
        gr_load_flag(s, "baselineshift", &r.baselineshift);
        gr_load_flag(s, "nbsp", &r.nbsp);
        gr_load_flag(s, "clipstroke", &r.clipstroke);
    }
    // The PDF record has a section of its own; a settings file written
    // before it had one keeps the PDF values in the PostScript section.
    gr_prefs_ps_load(&gr_pdf_prefs, gr_section_present("gpdfprinter") ? "gpdfprinter" : "gpsprinter", false);
    {
        gr_wmf_settings &r = gr_wmf_prefs;
        const char *s = "gwmf";
        gr_load_scheme(s, &r.scheme);
        gr_load_real(s, "xsize", &r.xsize);
        gr_load_real(s, "ysize", &r.ysize);
        gr_load_int(s, "resx", &r.resx);
        gr_load_int(s, "resy", &r.resy);
        gr_load_flag(s, "copyasemf", &r.copyasemf);
        gr_load_flag(s, "usegphsize", &r.usegphsize);
        gr_load_int(s, "mag", &r.mag);
        gr_load_int(s, "xmag", &r.xmag);
        gr_load_int(s, "ymag", &r.ymag);
        gr_load_flag(s, "korvafonts", &r.korvafonts);
    }
}

void gr_prefs_save()
{
    for (int k = 3; k < GR_SCHEMES; ++k) gr_scheme_save(&gr_schemes[k]);
    {
        const gr_screen_settings &r = gr_screen_prefs;
        const char *s = "gscreen";
        gr_save_int(s, "scheme", r.scheme);
        gr_save_real(s, "xsize", r.xsize);
        gr_save_real(s, "ysize", r.ysize);
        gr_save_int(s, "usegphsize", r.usegphsize);
        gr_save_int(s, "dithick", r.dithick);
        gr_save_int(s, "korvafonts", r.korvafonts);
        faces_save(&r.faces, s);
    }
    gr_prefs_print_save(&gr_print_prefs, "gprinter");
    gr_prefs_ps_save(&gr_ps_prefs, "gpsprinter", false);
    gr_prefs_ps_save(&gr_eps_prefs, "gepsprinter", true);
    {
        const gr_svg_settings &r = gr_svg_prefs;
        const char *s = "svg";
        faces_save(&r.faces, s);
        gr_save_int(s, "ignorefont", r.ignorefont);
        gr_save_int(s, "bgfill", r.bgfill);
        gr_save_int(s, "scalestrokewidth", r.scalestrokewidth);
        gr_save_int(s, "baselineshift", r.baselineshift);
        gr_save_int(s, "nbsp", r.nbsp);
        gr_save_int(s, "clipstroke", r.clipstroke);
    }
    gr_prefs_ps_save(&gr_pdf_prefs, "gpdfprinter", false);
    {
        const gr_wmf_settings &r = gr_wmf_prefs;
        const char *s = "gwmf";
        gr_save_int(s, "scheme", r.scheme);
        gr_save_real(s, "xsize", r.xsize);
        gr_save_real(s, "ysize", r.ysize);
        gr_save_int(s, "resx", r.resx);
        gr_save_int(s, "resy", r.resy);
        gr_save_int(s, "copyasemf", r.copyasemf);
        gr_save_int(s, "usegphsize", r.usegphsize);
        gr_save_int(s, "mag", r.mag);
        gr_save_int(s, "xmag", r.xmag);
        gr_save_int(s, "ymag", r.ymag);
        gr_save_int(s, "korvafonts", r.korvafonts);
    }
}
