// The Data Editor's preference manager (section "DataEditor"): the window's
// placement, the grid font, the string and value-label text colours, the
// copy, print and find options, and the three questions whose "do not ask
// again" answers live in the plain section. One manager for the program,
// made on first use; the grid of every Data Editor document points at the
// one program-wide font block that the manager loads and saves.
#pragma once
#include <cstdint>

#include <QFont>
#include <QRgb>

#include "ui/prefs/pref_manager.h"

class QWidget;
struct DataGrid;

// The Data Editor's preference values that its page of General Preferences
// edits, held by the manager below; a null answer makes the page show the
// defaults and its Apply change nothing.
struct gui_dataeditor_prefs {
    uint32_t string_color = 0x0000A0;   // 0xBBGGRR
    uint32_t label_color = 0xA00000;
    uint8_t copy_varnames = 0, copy_value_labels = 0, print_color = 0;
    CPrefManager *manager = nullptr;    // its plain section for the question flags
    void (*redraw)() = nullptr;         // the active view's grid is redrawn
};
gui_dataeditor_prefs *gui_dataeditor_prefs_get();

class CDePrefManager : public CPrefManager {
public:
    static CDePrefManager &Instance();

    // At least 1280 x 1024 (scaled from 96 DPI): 1150 x 795 at (50, 50); at
    // most 1024 x 720: 577 x 500 at (0, 0); otherwise 750 x 600 at (50, 50).
    void SetDefaults(gui_placement *p) override;
    // Reads every setting over its default, points an open grid at the font
    // and applies it, and lets an open Data Editor take its placement,
    // panes and layout.
    void Load() override;
    // Writes every setting, an open Data Editor's placement, layout, tool
    // bars and pane states too; then copies them into the named set.
    void Save() override;
    // Forgets the section and the layout and loads the defaults, which an
    // open Data Editor takes at once.
    void Reset() override;

    // Writes the font block as "EditLogFont".
    void SaveFont();
    // A 4-byte binary value as a colour (0x00BBGGRR); any other value, or
    // none, gives the default.
    void LoadColor(const char *name, uint32_t dflt, uint32_t *out);
    // The font block from "EditLogFont", or the default font when the value
    // is missing or does not read as a font.
    void LoadBlock();

    gui_dataeditor_prefs values;   // colours, copy and print options
    int32_t find_match_type = 0;   // 0 contains, 1 whole cell
    int32_t find_match_case = 0;
    int32_t find_ignore_diacritic = 0;
    QFont default_font;            // 8 points of the fixed-width face

    static constexpr const char *PLACEMENT = "WinPlacement";
    static constexpr const char *FONT = "EditLogFont";
    static constexpr const char *SNAPSHOT_STATE = "SnapshotCtrlState";
    static constexpr const char *SNAPSHOT_DEFAULTS = "SnapshotCtrlStateDflt";
    static constexpr uint32_t STRING_COLOR = 0x0000A0;
    static constexpr uint32_t LABEL_COLOR = 0xA00000;

private:
    CDePrefManager();
};

// The program-wide grid font that every Data Editor grid points to.
QFont &dataed_font_block();
// Points the open Data Editor's grid at the font block and applies it.
void dataed_apply_font_all();
// A colour kept as 0x00BBGGRR as a Qt colour, and back.
QRgb de_colorref_rgb(uint32_t c);
uint32_t de_rgb_colorref(QRgb c);
// The grid's string and value-label colours from the preferences.
void de_prefs_apply_colours(DataGrid *g);

// The three questions of the Data Editor (6 for Yes, or 6 at once when
// "do not ask again" was ticked; else 7).
int gui_data_editor_confirm_edit_mode(CDePrefManager &pm, QWidget *parent);
int gui_data_editor_confirm_paste_filtered(CDePrefManager &pm, QWidget *parent);
int gui_data_editor_confirm_mouse_navigation(CDePrefManager &pm, QWidget *parent);
