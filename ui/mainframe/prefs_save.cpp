/*
 * Saves the text windows' fonts, schemes and bar mode through two functions that the host reaches
 * by pointers in its shared hook record. Installing sets those pointers and removing clears them.
 */
#include "ui/mainframe/prefs_save.h"

#include "include/korva/host/prefs.h"
#include "ui/mainframe/cmd_edit.h"
#include "ui/mainframe/general_prefs.h"
#include "ui/mainframe/main_frame.h"
#include "ui/textwin/results_device.h"
#include "ui/textwin/table_copy_dialog.h"
#include "ui/textwin/text_window.h"
#include "ui/textwin/textwin_copy.h"
#include "ui/textwin/textwin_font.h"
#include "ui/textwin/textwin_schemes.h"
#include "ui/viewer/viewer_frame.h"
#include "ui/viewer/viewer_record.h"

void gui_save_text_fonts()
{
    if (TextWindow *w = results_text_window())
        textwin_save_font(w);
    // Each window is optional: one that is missing is skipped, and its stored font is not written.
    if (viewer_tw *v = viewer_active_record())
        if (auto *view = qobject_cast<ViewerView *>(v->view); view && view->text)
            textwin_save_font(view->text);
    if (CMainFrame *f = main_frame(); f && f->GetCommandWindow())
        cmdwin_font_save();
}

void gui_save_text_windows()
{
    // Schemes come from the records of each window kind, so no window has to be open.
    textwin_save_scheme(textwin_kind_record(TEXTWIN_RESULTS));
    textwin_save_scheme(textwin_kind_record(TEXTWIN_VIEWER));
    textwin_save_bar_mode(textwin_copying.bar_mode);
}

void gui_prefs_save_install()
{
    win_prefs_hooks &hooks = host_pref_save_hooks();
    hooks.save_fonts = gui_save_text_fonts;
    hooks.save_text_windows = gui_save_text_windows;
}

void gui_prefs_save_remove()
{
    // Only these two hooks are cleared; save_placement in the same record is left alone.
    win_prefs_hooks &hooks = host_pref_save_hooks();
    hooks.save_fonts = nullptr;
    hooks.save_text_windows = nullptr;
}
