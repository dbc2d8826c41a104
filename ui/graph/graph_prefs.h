// The graph frames' preference manager (section "GraphWindow"): the
// placement of the frames outside edit mode ("WinPlacement"), their tool
// bars and menus (under "GraphWindow\CommandBars") and their docking
// layout. The placement in edit mode ("EditModeWin") is written and read by
// the frame itself.
#pragma once
#include "ui/prefs/pref_manager.h"

class CGraphPrefManager : public CPrefManager {
public:
    static CGraphPrefManager &Instance();
    // Shown normally at (50, 50), 726 by 628 pixels at 96 DPI (scaled
    // above); 500 by 462 at the corner on a small screen; off screen when
    // the program runs as an automation server.
    void SetDefaults(gui_placement *p) override;
    // Reads the placement (a named set's copies over the plain ones first)
    // and places the open frames: the lowest one at it, each further one
    // cascaded from the one before and fitted to its monitor; the object
    // browser's caption is set again.
    void Load() override;
    // Nothing for an automation server. Else the placement of the topmost
    // frame (when one is open) is written, that frame writes its tool bars
    // and menus, and the section and layouts are copied into the named set
    // in force.
    void Save() override;
    // Forgets the section and the layout, then loads.
    void Reset() override;

    static constexpr const char *PLACEMENT = "WinPlacement";
    static constexpr const char *EDIT_PLACEMENT = "EditModeWin";
    // The value of the command-bars key that holds the bars' state.
    static constexpr const char *BARS_VALUE = "State";

    // The frames' tool bars and menus (QMainWindow::saveState bytes) under
    // the command-bars key; false when none is stored.
    bool LoadCommandBars(QByteArray *out);
    void SaveCommandBars(const QByteArray &state);

private:
    CGraphPrefManager();
};

// The frame's default placement in edit mode (used when "EditModeWin" is
// missing or not 44 bytes long): at (50, 50), 884 by 628 pixels at 96 DPI
// (scaled above); 610 by 424 at the corner on a small screen.
gui_placement graph_edit_default_placement();
// A 96-DPI length scaled to the primary screen, horizontally or vertically.
int graph_dpi_x(int v);
int graph_dpi_y(int v);
// The program runs as an automation server (started with --automation or
// --embedding): graph frames are kept off screen and hidden, and their
// placement is never written.
bool graph_automation_server();
