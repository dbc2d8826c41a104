/*
 * Asks the preference manager for the two text colours on each call, and falls back to one static
 * record while there is no manager.
 */
#include "ui/dataeditor/windows/de_view_prefs.h"

#include "ui/dataeditor/de_prefs.h"



de_view_prefs_t &de_view_prefs()
{
    static de_view_prefs_t prefs;
    return prefs;
}

namespace {

// Red is the low byte here: 0x0000A0 becomes qRgb(0xA0, 0, 0).
QRgb from_bgr(uint32_t v) { return qRgb((int)(v & 0xFF), (int)((v >> 8) & 0xFF), (int)((v >> 16) & 0xFF)); }

}  // namespace

QRgb de_pref_string_colour()
{
    if (const gui_dataeditor_prefs *m = gui_dataeditor_prefs_get()) return from_bgr(m->string_color);
    return de_view_prefs().string_color;
}

QRgb de_pref_value_label_colour()
{
    if (const gui_dataeditor_prefs *m = gui_dataeditor_prefs_get()) return from_bgr(m->label_color);
    return de_view_prefs().value_label_color;
}
