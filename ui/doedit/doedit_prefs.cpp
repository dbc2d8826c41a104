// The do-file editor frames' preference manager.
#include "ui/doedit/doedit_prefs.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>

#include <cmath>

#include "include/korva/host/doedit_windows.h"
#include "include/korva/host/prefs.h"
#include "ui/doedit/doedit_settings.h"
#include "platform/settings_store.h"
#include "ui/doedit/doedit_frame.h"
#include "ui/doedit/doedit_view.h"
#include "ui/services/gui_windows.h"

namespace {

int scaled(int v, bool horizontal)
{
    const QScreen *s = QGuiApplication::primaryScreen();
    const double dpi = s ? (horizontal ? s->logicalDotsPerInchX() : s->logicalDotsPerInchY()) : 96.0;
    return dpi <= 96.0 ? v : (int)std::lround(v * dpi / 96.0);
}

}  // namespace

CDoEditPrefManager::CDoEditPrefManager() : CPrefManager("DoFilePrefManager")
{
    // The preference sets save and remove the editor's settings record
    // through the kernel's hooks. The same save runs when the session ends,
    // where the frames still open go with the program without closing: the
    // placement and layout of the topmost one are kept then, as a frame
    // that closes keeps its own. With none open the stored ones stay.
    host_doedit_windows().settings_save = [](const char *set) {
        doedit_settings_save_current(set);
        if (!doedit_frames_topmost_first().empty())
            Instance().Save();
    };
    host_doedit_windows().settings_delete = DoEditorSettings::DeleteKey;
}

CDoEditPrefManager &CDoEditPrefManager::Instance()
{
    static CDoEditPrefManager *one = new CDoEditPrefManager;
    return *one;
}

void CDoEditPrefManager::SetDefaults(gui_placement *p)
{
    *p = gui_placement{};
    p->length = GUI_PLACEMENT_BYTES;
    p->show_cmd = GUI_SHOW_NORMAL;
    p->flags = 0;
    p->min_x = p->min_y = p->max_x = p->max_y = 0;
    const bool small = gui_is_small_screen();
    const int left = scaled(small ? 50 : 150, true), top = scaled(small ? 50 : 100, false);
    p->normal = {left, top, left + scaled(small ? 700 : 800, true), top + scaled(small ? 575 : 850, false)};
}

void CDoEditPrefManager::Load()
{
    // A named set brings its own editor settings; the open views take them.
    if (doedit_settings_load_current(host_pref_active_set())) {
        gui_doedit_apply_settings();
        for (DoEditView *v : DoEditView::OpenViews()) {
            v->ApplyFont();
            v->ApplyColors();
        }
    }
    // A named set's copy goes over the plain one before it is read.
    CopySetToCurrent();
    gui_placement d;
    SetDefaults(&d);
    LoadPlacement(PLACEMENT, d, &placement);
    std::vector<QWidget *> frames = doedit_frames_topmost_first();   // topmost first
    gui_rect prev{};
    bool first = true;
    for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
        gui_placement p = placement;
        if (!first) {
            gui_fit_rect_to_monitor(prev, &p.normal);
        }
        gui_placement_apply(*it, p);
        prev = p.normal;
        first = false;
        if (auto *mw = qobject_cast<QMainWindow *>(*it))
            if (!LoadLayout(mw))
                LoadDefaultLayout(mw);
    }
}

void CDoEditPrefManager::Save()
{
    const std::vector<QWidget *> frames = doedit_frames_topmost_first();
    if (!frames.empty()) {
        placement = gui_placement_of(frames.front());
        if (auto *mw = qobject_cast<QMainWindow *>(frames.front()))
            SaveLayout(mw);
    }
    SavePlacement(PLACEMENT, placement);
    CopyLayoutsToSet();
    CopySectionToSet();
}

void CDoEditPrefManager::Reset()
{
    DeleteSection();
    const std::string layout = std::string(LAYOUTS_SECTION) + "\\" + layout_name();
    settings_delete(layout.c_str(), nullptr);
    Load();
}
