// The translator settings in the settings file: the defaults of every
// record, then the stored sections loaded over them at start-up, and the
// sections written back when the preferences are saved.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "kernel/graphics/translators/gr_prefs.h"
#include "kernel/graphics/translators/tr_settings.h"
#include "kernel/graphics/translators/translator_table.h"
#include "kernel/graphics/translators/transmap.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/settings/creturn_settings.h"
#include "kernel/interp/core/win_prefs.h"

namespace {

constexpr int32_t SCROLLBUF_DEFAULT = 204800, SCROLLBUF_MIN = 10240, SCROLLBUF_MAX = 2048000;

std::string tr_section(int kind)
{
    return std::string("tr") + translator_name(kind);
}

// The text records in the order of their sections in the store.
const int load_order[] = {6, 8, 7, 0, 3, 5, 4, 1, 2, 15, 16, 17, 18, 13, 14, 9, 10, 11, 20, 19};

void tr_record_load(int kind)
{
    const std::string s = tr_section(kind);
    if (txt_settings *t = tr_txt_record(kind)) translator_settings_load_log(t, s.c_str());
    else if (ps_text_settings *p = tr_ps_record(kind)) translator_settings_load_page(p, s.c_str(), nullptr);
    else if (pdf_text_settings *d = tr_pdf_record(kind)) translator_settings_load_page(&d->page, s.c_str(), d);
    else if (prn_settings *r = tr_prn_record(kind)) translator_settings_load(r, s.c_str());
}

void tr_record_save(int kind)
{
    const std::string s = tr_section(kind);
    if (const txt_settings *t = tr_txt_record(kind)) translator_settings_save_log(t, s.c_str());
    else if (const ps_text_settings *p = tr_ps_record(kind)) translator_settings_save_page(p, s.c_str(), nullptr);
    else if (const pdf_text_settings *d = tr_pdf_record(kind)) translator_settings_save_page(&d->page, s.c_str(), d);
    else if (const prn_settings *r = tr_prn_record(kind)) translator_settings_save(r, s.c_str());
}

}  // namespace

void prefs_export_defaults()
{
    setv.scrollbufsize = SCROLLBUF_DEFAULT;
    gr_prefs_defaults();
    transmap_reset();
    for (int kind : {6, 7, 8, 3, 4, 5, 2, 1, 13, 14, 15, 16, 17, 18, 9, 10, 11, 19, 20})
        translator_defaults_kind(kind);
}

void prefs_reset_all()
{
    // Every record back to its default, except the SVG export's, which the
    // preference commands leave as it is.
    const gr_svg_settings svg = gr_svg_prefs;
    prefs_export_defaults();
    gr_svg_prefs = svg;
}

void prefs_load_translators()
{
    // The Results window's scroll-back size: a stored value outside the
    // accepted range gives the default.
    char v[80];
    if (winpref_get("global", "scrollbufsize", nullptr, v, sizeof v)) {
        const long n = int_text_check(v) == 0 ? std::strtol(v, nullptr, 10) : 0;
        setv.scrollbufsize = n >= SCROLLBUF_MIN && n <= SCROLLBUF_MAX ? (int32_t)n : SCROLLBUF_DEFAULT;
    }
    gr_prefs_load();
    for (int kind : load_order) {
        if (kind == 0) transmap_load();
        else tr_record_load(kind);
    }
}

void prefs_translators_save()
{
    // Several hundred values: stored in one rewrite of the settings file.
    winpref_batch_begin();
    char v[32];
    std::snprintf(v, sizeof v, "%d", setv.scrollbufsize);
    winpref_set("global", "scrollbufsize", v);
    gr_prefs_save();
    for (int kind : load_order) {
        if (kind == 0) transmap_save();
        else tr_record_save(kind);
    }
    winpref_batch_end();
}
