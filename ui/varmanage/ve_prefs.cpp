// The Variables Manager's preference manager.
#include "ui/varmanage/ve_prefs.h"

#include <QGuiApplication>
#include <QScreen>
#include <QToolBar>

#include <cmath>

#include "platform/settings_store.h"
#include "ui/varmanage/var_editor.h"
#include "ui/varmanage/var_list.h"

namespace {

// At 96 DPI or below the length comes back unchanged, so nothing shrinks below its 96 DPI size.
// Above that it is rounded to the nearest pixel: 900 at 144 DPI gives 900 * 144 / 96 = 1350.
int scaled(int v, double dpi)
{
    if (dpi <= 96.0)
        return v;
    return (int)std::lround(v * dpi / 96.0);
}

double screen_dpi(bool horizontal)
{
    // Without a primary screen the fallback of 96 makes scaled() return its input.
    const QScreen *s = QGuiApplication::primaryScreen();
    if (!s)
        return 96.0;
    return horizontal ? s->logicalDotsPerInchX() : s->logicalDotsPerInchY();
}

}  // namespace

int ve_scale_x(int v) { return scaled(v, screen_dpi(true)); }
int ve_scale_y(int v) { return scaled(v, screen_dpi(false)); }

CVePrefManager::CVePrefManager() : CPrefManager("VariableManager") {}

CVePrefManager &CVePrefManager::Instance()
{
    // Made on the first call and not deleted, so it remains usable while static objects are
    // destroyed at exit.
    static CVePrefManager *one = new CVePrefManager;
    return *one;
}

void CVePrefManager::SetDefaults(gui_placement *p)
{
    *p = gui_placement{};
    p->length = GUI_PLACEMENT_BYTES;
    p->show_cmd = GUI_SHOW_NORMAL;
    p->flags = 0;
    p->min_x = p->min_y = p->max_x = p->max_y = 0;
    // The rectangle holds edges, not sizes. At 96 DPI the large-screen branch gives 50, 50, 950,
    // 525.
    if (gui_is_small_screen())
        p->normal = {0, 0, ve_scale_x(675), ve_scale_y(400)};
    else
        p->normal = {ve_scale_x(50), ve_scale_y(50), ve_scale_x(50) + ve_scale_x(900),
                     ve_scale_y(50) + ve_scale_y(475)};
}

void CVePrefManager::Load()
{
    gui_placement d;
    SetDefaults(&d);
    LoadPlacement(PLACEMENT, d, &placement);
    CopySetToCurrent();
    // Without an open window only the placement member is refreshed, since the layout and the list
    // state need widgets to go to.
    CVariableEditor *w = gui_find_varmgr();
    if (!w)
        return;
    gui_placement_apply(w, placement);
    if (!LoadLayout(w))
        LoadDefaultLayout(w);
    if (CVariableEditorView *v = w->View())
        v->LoadListState();
    w->SetPropertiesPaneCaption();
}

void CVePrefManager::Save()
{
    CVariableEditor *w = gui_find_varmgr();
    // With no window open the placement read or saved last is written again.
    if (w)
        placement = gui_placement_of(w);
    SavePlacement(PLACEMENT, placement);
    if (w) {
        SaveLayout(w);
        if (QToolBar *bar = w->FilterBar())
            WriteStringRaw("CommandBars", bar->isVisible() ? "1" : "0");
        if (CVariableEditorView *v = w->View())
            WriteBinary(LIST_STATE, v->SaveState());
    }
    // The copies come last so that the named set receives the values just written.
    CopyLayoutsToSet();
    CopySectionToSet();
}

void CVePrefManager::Reset()
{
    DeleteSection();
    const std::string layout = std::string(LAYOUTS_SECTION) + "\\" + layout_name();
    settings_delete(layout.c_str(), nullptr);
    Load();
}
