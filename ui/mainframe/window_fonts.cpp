/*
 * Applies font changes to the open text windows and answers the font commands of the menus. Bulk
 * changes go through one walk over the Results window and the Viewers, while the Command window is
 * reached through the main frame and reloaded by a call of its own. A window that does not exist
 * is passed over.
 */
#include "ui/mainframe/window_fonts.h"

#include <QComboBox>
#include <QFontDatabase>

#include "ui/mainframe/cmd_edit.h"
#include "ui/mainframe/general_prefs.h"
#include "ui/mainframe/main_frame.h"
#include "ui/textwin/results_device.h"
#include "ui/textwin/text_window.h"
#include "ui/textwin/textwin_font.h"
#include "ui/viewer/viewer_frame.h"
#include "ui/viewer/viewer_record.h"

namespace {

// The Results window and the text window of every open Viewer.
template <typename F> void each_text_window(F fn)
{
    if (TextWindow *w = results_text_window()) fn(w);
    viewer_for_each([&](viewer_tw *v) {
        if (auto *view = qobject_cast<ViewerView *>(v->view); view && view->text) fn(view->text);
    });
}

CCmdEdit *command_window()
{
    CMainFrame *f = main_frame();
    return f ? f->GetCommandWindow() : nullptr;
}

}  // namespace

void textwin_fonts_reload(bool with_command)
{
    each_text_window([](TextWindow *w) {
        // A zero result from textwin_read_font ends the work for that window; any other result
        // puts it on the default font of size choice 0.
        if (textwin_read_font(w)) w->makeDefaultFont(0);
    });
    if (with_command)
        if (CCmdEdit *c = command_window()) c->ReloadFont(true);
}

void textwin_font_all(int preset)
{
    each_text_window([preset](TextWindow *w) { w->makeDefaultFont(preset); });
    if (CCmdEdit *c = command_window()) c->ReloadFont(false);
}

int font_list_fill(QComboBox *box)
{
    if (!box) return 0;
    int added = 0;
    for (const QString &family : QFontDatabase::families())
        if (QFontDatabase::isSmoothlyScalable(family)) {
            box->addItem(family);
            ++added;
        }
    // Tests the box's own count, not added, so entries that were there before the call count too
    // and the first of them is selected.
    if (box->count() > 0) box->setCurrentIndex(0);
    return added;
}

int win_choose_font(QWidget *frame, int command)
{
    if (command >= 0xF200 && command <= 0xF20F) {
        (void)frame;   // the Results window is the one of the main frame
        if (TextWindow *w = results_text_window()) w->command(TextWindow::CmdFont);
        return 0;
    }
    if (command >= 0xF800 && command <= 0xF80F) {
        gui_general_prefs_open(GUI_PREFS_PAGE_RESULTS);
        return 0;
    }
    return 1;
}
