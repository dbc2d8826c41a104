// The main window's preference manager.
#include "ui/mainframe/main_prefs.h"

#include <QDockWidget>

#include "ui/mainframe/main_frame.h"
#include "ui/services/gui_windows.h"

// Routes loading and saving of pane state through main_pane_hooks, so the manager needs no
// knowledge of the pane classes. Load and Save do nothing without a main frame and skip each hook
// that is null. The hooks get the dock's current widget, which may itself be null.
main_pane_hooks_t main_pane_hooks;

CMainPrefManager::CMainPrefManager() : CPrefManager("KorvaWindow") {}

CMainPrefManager &CMainPrefManager::Instance()
{
    // Allocated once and never deleted, so the reference stays valid even while static objects are
    // being destroyed at exit.
    static CMainPrefManager *one = new CMainPrefManager;
    return *one;
}

// The panes keep their own defaults.
void CMainPrefManager::SetDefaults(gui_placement *p) { (void)p; }

void CMainPrefManager::Load()
{
    if (!main_frame())
        return;
    if (main_pane_hooks.properties_load)
        main_pane_hooks.properties_load(main_pane_widget(GUI_PANE_PROPERTIES));
    if (main_pane_hooks.variables_load)
        main_pane_hooks.variables_load(main_pane_widget(GUI_PANE_VARIABLES));
    if (main_pane_hooks.review_load)
        main_pane_hooks.review_load(main_pane_widget(GUI_PANE_REVIEW));
}

void CMainPrefManager::Save()
{
    if (!main_frame())
        return;
    if (main_pane_hooks.properties_save)
        main_pane_hooks.properties_save(main_pane_widget(GUI_PANE_PROPERTIES));
    if (main_pane_hooks.variables_save)
        main_pane_hooks.variables_save(main_pane_widget(GUI_PANE_VARIABLES));
    if (main_pane_hooks.review_save)
        main_pane_hooks.review_save(main_pane_widget(GUI_PANE_REVIEW));
}

void CMainPrefManager::Reset()
{
    // The section must go first; otherwise Load would hand the panes the stored values again.
    DeleteSection();
    Load();
}

QWidget *main_pane_widget(int id)
{
    CMainFrame *f = main_frame();
    QDockWidget *d = f ? f->Pane(id) : nullptr;
    return d ? d->widget() : nullptr;
}

bool main_properties_locked()
{
    QWidget *w = main_pane_widget(GUI_PANE_PROPERTIES);
    return w && main_pane_hooks.properties_locked && main_pane_hooks.properties_locked(w);
}
