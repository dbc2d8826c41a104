// The SEM Builder's preference manager.
#include "ui/sembuilder/sem_prefs.h"

#include <QByteArray>
#include <QDockWidget>
#include <QGuiApplication>
#include <QScreen>

#include <cmath>
#include <string>

#include "platform/settings_store.h"
#include "ui/sembuilder/sem_frame.h"

namespace {

// Keeps the builder windows' placement, docking layout and tool bar state in the settings store.
// SetDefaults supplies the fallback that Load and PlaceNewFrame hand to LoadPlacement, and the
// result lands in the member placement, which Save later writes back. With several windows open,
// the first one in frames() supplies what is saved, and the later ones are placed relative to
// their predecessor. Reset deletes the stored values and runs Load again.
int scaled(int v, bool horizontal)
{
    const QScreen *s = QGuiApplication::primaryScreen();
    const double dpi = s ? (horizontal ? s->logicalDotsPerInchX() : s->logicalDotsPerInchY()) : 96.0;
    // Sizes grow with the DPI but never shrink: 900 becomes 1125 at 120 DPI and stays 900 at 72.
    return dpi <= 96.0 ? v : static_cast<int>(std::lround(v * dpi / 96.0));
}

}  // namespace

CSEM_BuilderPrefManager::CSEM_BuilderPrefManager() : CPrefManager("SEM_Builder") {}

CSEM_BuilderPrefManager &CSEM_BuilderPrefManager::Instance()
{
    // Held by pointer and never deleted, so no destructor runs at program exit.
    static CSEM_BuilderPrefManager *one = new CSEM_BuilderPrefManager;
    return *one;
}

void CSEM_BuilderPrefManager::SetDefaults(gui_placement *p)
{
    *p = gui_placement{};
    p->length = GUI_PLACEMENT_BYTES;
    p->show_cmd = GUI_SHOW_NORMAL;
    if (gui_is_small_screen()) {
        p->normal = {0, 0, scaled(804, true), scaled(510, false)};
        return;
    }
    p->normal = {50, 50, scaled(900, true) + 50, scaled(570, false) + 50};
}

void CSEM_BuilderPrefManager::Load()
{
    gui_placement d;
    SetDefaults(&d);
    // Must precede LoadPlacement, which reads the plain values that the named set's copies
    // replace.
    CopySetToCurrent();
    LoadPlacement(PLACEMENT, d, &placement);
    const std::vector<SemBuilderFrame *> &frames = SemBuilderFrame::frames();   // oldest first
    gui_rect prev{};
    bool first = true;
    for (SemBuilderFrame *f : frames) {
        gui_placement p = placement;
        if (!first) {
            p.normal = prev;
            gui_fit_rect_to_monitor(prev, &p.normal);
            gui_fit_placement_to_monitor(&p);
        }
        gui_placement_apply(f, p);
        prev = p.normal;
        first = false;
    }
    if (frames.empty()) return;
    SemBuilderFrame *f = frames.front();
    if (!LoadLayout(f)) LoadDefaultLayout(f);
    if (QDockWidget *dock = f->propertyDock()) dock->setWindowTitle(SemBuilderFrame::Text("ui_core", "SEM_LBL_DETAILS"));
}

void CSEM_BuilderPrefManager::Save()
{
    const std::vector<SemBuilderFrame *> &frames = SemBuilderFrame::frames();
    SemBuilderFrame *f = frames.empty() ? nullptr : frames.front();
    if (f) {
        placement = gui_placement_of(f);
        placement.length = GUI_PLACEMENT_BYTES;
    }
    // With no window open, the member is written back as it last stood.
    SavePlacement(PLACEMENT, placement);
    if (f) {
        SaveLayout(f);
        // Hex digits contain no zero byte, so c_str() passes the whole binary state.
        settings_set(command_bars_section().c_str(), BARS_VALUE, f->saveState().toHex().toStdString().c_str());
    }
    CopyLayoutsToSet();
    CopySectionToSet();
}

void CSEM_BuilderPrefManager::Reset()
{
    DeleteSection();
    const std::string layout = std::string(LAYOUTS_SECTION) + "\\" + layout_name();
    settings_delete(layout.c_str(), nullptr);
    Load();
}

void CSEM_BuilderPrefManager::PlaceNewFrame(QWidget *frame)
{
    gui_placement d;
    SetDefaults(&d);
    LoadPlacement(PLACEMENT, d, &placement);
    gui_placement p = placement;
    const std::vector<SemBuilderFrame *> &frames = SemBuilderFrame::frames();
    for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
        // The new frame may already be in the list; it must not be cascaded from itself.
        if (*it == frame) continue;
        const gui_rect prev = gui_placement_of(*it).normal;
        p.normal = prev;
        gui_fit_rect_to_monitor(prev, &p.normal);
        break;
    }
    // A stored minimized state would make the new window open as an icon, so it is shown restored
    // instead.
    if (p.show_cmd == GUI_SHOW_MINIMIZED || p.show_cmd == GUI_SHOW_MINNOACTIVE) p.show_cmd = GUI_SHOW_RESTORE;
    gui_placement_apply(frame, p);
}
