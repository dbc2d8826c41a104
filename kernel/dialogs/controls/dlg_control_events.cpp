// What every control window does alike with the focus, a click, a key and
// a character, and what a bar button does; the label check of controls.
#include <cstdint>

#include "kernel/dialogs/controls/dlg_control_windows.h"
#include "kernel/dialogs/dlg_find_object.h"
#include "kernel/dialogs/windows/dlg_ctl_window.h"
#include "kernel/dialogs/windows/dlg_windows.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/settings/settings_bound.h"

bool control_window_event(dlg_window w, cls_item *control, int event, int key, int mods)
{
    switch (event) {
    case DLG_EVENT_FOCUS_IN:
        dlg_note_focus(w);
        return false;
    case DLG_EVENT_MOUSE_DOWN:
        dlg_raise_window(w);
        return false;
    case DLG_EVENT_KEY_DOWN:
        return dlg_ctl_keydown(w, key, mods);
    case DLG_EVENT_CHAR:
        return dlg_ctl_default_keys(control, nullptr, key, mods);
    default:
        return false;
    }
}

bool barbutton_event(dlg_window w, int event, int key, int mods)
{
    switch (event) {
    case DLG_EVENT_MOUSE_DOWN:
        dlg_raise_window(w);
        return false;
    case DLG_EVENT_KEY_DOWN:
        // A dialog without a page to move in ends the key here.
        if (key == DLG_KEY_TAB || ((key == DLG_KEY_PRIOR || key == DLG_KEY_NEXT) && (mods & DLG_MOD_CTRL))) {
            ctrlinfo ci;
            dlg_ctrlinfo_of_window(w, &ci);
            if (!ci.dck)
                return true;
            return dlg_ctl_keydown(w, key, mods);
        }
        return false;
    case DLG_EVENT_CHAR:
        return dlg_ctl_default_keys(nullptr, dlg_window_parent(w), key, mods);
    default:
        return false;
    }
}

bool dlg_label_check_on()
{
    return settings_bound.dlgautoload || ksettings.update_oride;
}

void dlg_label_check(const char *what, const char *label, int32_t width, dlg_window page)
{
    if (!dlg_label_check_on() || !label || !*label)
        return;
    int32_t cx = 0, cy = 0;
    if (dlg_text_extent(page, label, &cx, &cy) && cx > width)
        dlg_trace_member(what, label, page);
}
