// The Variables Manager's preference manager (section "VariableManager"):
// the window's placement, its docking layout (the list and the properties
// pane), its tool bar and the column state of its list.
#pragma once
#include "ui/prefs/pref_manager.h"

class CVePrefManager : public CPrefManager {
public:
    static CVePrefManager &Instance();
    // First start: 50,50 and 900 by 475 pixels at 96 DPI (scaled above),
    // or 0,0 and 675 by 400 on a small screen; shown normally.
    void SetDefaults(gui_placement *p) override;
    // Reads the placement (the set's values copied over the working ones
    // first) and puts it, the layout and the list's state onto an open
    // window.
    void Load() override;
    // Writes the placement, and from an open window its layout, tool bar
    // and list state; then copies them into the named set in force.
    void Save() override;
    // Forgets the section and the saved layout and loads again.
    void Reset() override;

    static constexpr const char *PLACEMENT = "WinPlacement";
    static constexpr const char *LIST_STATE = "VarManageCtrlState";
    static constexpr const char *LIST_DEFAULTS = "VarManageCtrlDefaultState";

private:
    CVePrefManager();
};

// A length in pixels at 96 DPI scaled to the screen's resolution.
int ve_scale_x(int v);
int ve_scale_y(int v);
