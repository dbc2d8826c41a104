// The graph frames' preference manager.
#include "ui/graph/graph_prefs.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QScreen>

#include <cmath>
#include <string>

#include "platform/settings_store.h"
#include "ui/graph/graph_frame.h"
#include "ui/shell/gui_app_state.h"

namespace {

// The DPI is asked for at each call, separately for the two directions. With no screen, or at 96
// DPI or below, the length comes back unchanged, so nothing shrinks. Above that it is rounded to
// the nearest pixel, halves away from zero: at 144 DPI a length of 5 gives 7.5 and so 8.
int scaled(int v, bool horizontal)
{
    const QScreen *s = QGuiApplication::primaryScreen();
    const double dpi = s ? (horizontal ? s->logicalDotsPerInchX() : s->logicalDotsPerInchY()) : 96.0;
    return dpi <= 96.0 ? v : (int)std::lround(v * dpi / 96.0);
}

// The frame's content at 96 DPI and its border: the width and height of
// the client area and the border added on each side (the values of the
// current desktop's window frames).
constexpr int VIEW_W = 724, VIEW_H = 618, EDGE_X = 1, EDGE_Y = 5;
constexpr int EDIT_VIEW_W = 858, EDIT_TOOLS_W = 24;

}  // namespace

int graph_dpi_x(int v) { return scaled(v, true); }
int graph_dpi_y(int v) { return scaled(v, false); }

bool graph_automation_server() { return gui_app.server_mode != 0; }

CGraphPrefManager::CGraphPrefManager() : CPrefManager("GraphWindow") {}

CGraphPrefManager &CGraphPrefManager::Instance()
{
    // Made on first use and not deleted, so no destructor of it runs at exit while other static
    // objects are being torn down.
    static CGraphPrefManager *one = new CGraphPrefManager;
    return *one;
}

void CGraphPrefManager::SetDefaults(gui_placement *p)
{
    *p = gui_placement{};
    p->length = GUI_PLACEMENT_BYTES;
    p->show_cmd = GUI_SHOW_NORMAL;
    if (graph_automation_server()) {
        // 500 by 462 pixels, wholly at negative coordinates and not scaled by DPI.
        p->normal = {-700, -700, -200, -238};
        return;
    }
    if (gui_is_small_screen()) {
        p->normal = {0, 0, graph_dpi_x(500), graph_dpi_y(462)};
        return;
    }
    // Each part is scaled and rounded by itself before the sum. At 144 DPI the width is 1086 + 2 *
    // 2 = 1090, while 726 scaled in one step would give 1089.
    const int left = graph_dpi_x(50), top = graph_dpi_y(50);
    p->normal = {left, top, left + graph_dpi_x(VIEW_W) + 2 * graph_dpi_x(EDGE_X),
                 top + graph_dpi_y(VIEW_H) + 2 * graph_dpi_y(EDGE_Y)};
}

gui_placement graph_edit_default_placement()
{
    gui_placement p;
    p.length = GUI_PLACEMENT_BYTES;
    p.show_cmd = GUI_SHOW_NORMAL;
    if (gui_is_small_screen()) {
        p.normal = {0, 0, graph_dpi_x(610), graph_dpi_y(424)};
        return p;
    }
    // The edit frame adds the tools' strip to the width only: at 96 DPI the right edge is 50 + 24
    // + 2 + 858 = 934 and the bottom 50 + 618 + 10 = 678.
    const int left = graph_dpi_x(50), top = graph_dpi_y(50);
    p.normal = {left, top,
                left + graph_dpi_x(EDIT_TOOLS_W) + 2 * graph_dpi_x(EDGE_X) + graph_dpi_x(EDIT_VIEW_W),
                top + graph_dpi_y(VIEW_H) + 2 * graph_dpi_y(EDGE_Y)};
    return p;
}

void CGraphPrefManager::Load()
{
    gui_placement d;
    SetDefaults(&d);
    // A named set's copies (its layout first, then its section) go over
    // the plain ones before anything is read.
    CopySetToCurrent();
    LoadPlacement(PLACEMENT, d, &placement);
    const std::vector<GraphFrame *> frames = GraphFrame::frames();   // topmost first
    gui_rect prev{};
    bool first = true;
    // Walked from the lowest frame to the topmost, because each frame's place derives from the one
    // below it.
    for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
        gui_placement p = placement;
        if (!first)
            gui_fit_rect_to_monitor(prev, &p.normal);
        // A placement stored while the frame was minimised must not bring the open frames up as
        // icons.
        if (p.show_cmd == GUI_SHOW_MINIMIZED || p.show_cmd == GUI_SHOW_MINNOACTIVE)
            p.show_cmd = GUI_SHOW_RESTORE;
        gui_placement_apply(*it, p);
        // The rectangle after fitting is kept, so the next frame cascades from where this one
        // really went.
        prev = p.normal;
        first = false;
    }
    if (!frames.empty())
        frames.front()->SetObjectBrowserCaption();
}

void CGraphPrefManager::Save()
{
    if (graph_automation_server())
        return;
    const std::vector<GraphFrame *> frames = GraphFrame::frames();
    GraphFrame *frame = frames.empty() ? nullptr : frames.front();
    if (frame) {
        // With no frame open this is skipped, and the placement held since the last load or save
        // is written again.
        placement = gui_placement_of(frame);
        placement.length = GUI_PLACEMENT_BYTES;
    }
    SavePlacement(PLACEMENT, placement);
    // The bars are written before the copies below, or the named set would receive the previous
    // state.
    if (frame)
        frame->SaveCommandBars();
    CopyLayoutsToSet();
    CopySectionToSet();
}

void CGraphPrefManager::Reset()
{
    DeleteSection();
    const std::string layout = std::string(LAYOUTS_SECTION) + "\\" + layout_name();
    settings_delete(layout.c_str(), nullptr);
    Load();
}

bool CGraphPrefManager::LoadCommandBars(QByteArray *out)
{
    std::string hex;
    if (settings_get(command_bars_section().c_str(), BARS_VALUE, hex) != 0 || hex.empty())
        return false;
    // fromHex skips characters that are not hex digits, so a damaged value can decode to nothing.
    // That counts as not stored, and *out is left alone.
    const QByteArray bytes = QByteArray::fromHex(QByteArray::fromStdString(hex));
    if (bytes.isEmpty())
        return false;
    *out = bytes;
    return true;
}

void CGraphPrefManager::SaveCommandBars(const QByteArray &state)
{
    // Saved as hex text because the state is binary: a zero byte in it would end the C string
    // early.
    settings_set(command_bars_section().c_str(), BARS_VALUE, state.toHex().toStdString().c_str());
}
