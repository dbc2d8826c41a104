// The do-file editor frames' preference manager (section
// "DoFilePrefManager"): the placement of the frames, "WinPlacement", and
// their docking layouts. The editor's own settings are the settings record
// (ui/doedit/doedit_settings.h).
#pragma once
#include "ui/prefs/pref_manager.h"

class CDoEditPrefManager : public CPrefManager {
public:
    static CDoEditPrefManager &Instance();
    // 150,100 and 800 by 850 pixels at 96 DPI (scaled above), or 50,50 and
    // 700 by 575 on a small screen; shown normally.
    void SetDefaults(gui_placement *p) override;
    // Reads the placement (the named set's copy over the plain one first)
    // and places the open frames: the lowest one at it, each further one
    // cascaded from the one before and fitted to its monitor.
    void Load() override;
    // Writes the placement of the topmost frame (or the last one again)
    // and copies the section and layouts into the named set in force.
    void Save() override;
    // Forgets the section and the layout, then loads.
    void Reset() override;

    static constexpr const char *PLACEMENT = "WinPlacement";

private:
    CDoEditPrefManager();
};
