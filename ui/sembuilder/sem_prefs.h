// The SEM Builder's preference manager (section "SEM_Builder"): the
// builder frame's placement ("WinPlacement"), its docking layout and its
// tool bars.
#pragma once
#include "ui/prefs/pref_manager.h"

class CSEM_BuilderPrefManager : public CPrefManager {
public:
    static CSEM_BuilderPrefManager &Instance();
    // Shown normally at (50, 50), 900 by 570 pixels (scaled above 96
    // DPI, the offsets not); at the corner, 804 by 510, on a small screen.
    void SetDefaults(gui_placement *p) override;
    // Reads the placement (a named set's copies over the plain ones first)
    // and places the open frames, the oldest at it and each later one
    // cascaded from the one before; the first frame takes the stored
    // layout (or its default copy) and its pane caption.
    void Load() override;
    // The placement of the first frame (when one is open), its layout and
    // tool bars, then the copies into the named set in force.
    void Save() override;
    // Forgets the section and the layout, then loads.
    void Reset() override;
    // Places a frame that has just been made: at the stored placement, or
    // cascaded 25 pixels from the newest other frame when one is open.
    void PlaceNewFrame(QWidget *frame);

    static constexpr const char *PLACEMENT = "WinPlacement";
    static constexpr const char *BARS_VALUE = "State";

private:
    CSEM_BuilderPrefManager();
};
