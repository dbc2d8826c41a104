// The Data Editor's preference manager.
#include "ui/dataeditor/de_prefs.h"

#include <QByteArray>
#include <QHeaderView>
#include <QMainWindow>
#include <QTreeView>

#include <string>

#include "include/korva/host/prefs.h"
#include "platform/settings_store.h"
#include "ui/dataeditor/data_grid.h"
#include "ui/dataeditor/de_link.h"
#include "ui/dataeditor/de_side_panes.h"
#include "ui/dataeditor/snapshot_pane.h"
#include "ui/msgbox/gui_msgbox.h"
#include "ui/prefs/pref_manager.h"
#include "ui/shell/gui_ui_helpers.h"
#include "ui/varmanage/ve_prefs.h"

namespace {

// Serves as the redraw hook of the preference values. It does nothing when no grid is open or the
// grid is not ready.
void redraw_open_grid()
{
    if (DataGrid *g = de_editor_grid()) {
        de_prefs_apply_colours(g);
        dataed_redraw(g);
    }
}

}  // namespace

// The one font shared by the preferences and the grid. It is never deleted, so the pointer a grid
// holds in logfont stays valid, and changing the font here changes what that pointer sees.
QFont &dataed_font_block()
{
    static QFont *block = new QFont;
    return *block;
}

// Stored colours keep red in the lowest byte, the reverse of QRgb. 0x00FF8000 gives red 0, green
// 128 and blue 255; the top byte is ignored.
QRgb de_colorref_rgb(uint32_t c) { return qRgb((int)(c & 0xFF), (int)((c >> 8) & 0xFF), (int)((c >> 16) & 0xFF)); }

// The inverse of de_colorref_rgb. The alpha is dropped, so the top byte of the result is 0.
uint32_t de_rgb_colorref(QRgb c)
{
    return (uint32_t)qRed(c) | ((uint32_t)qGreen(c) << 8) | ((uint32_t)qBlue(c) << 16);
}

// Only fills the grid's palette from the current values; a caller that wants the change seen
// follows it with dataed_redraw, as Load does.
void de_prefs_apply_colours(DataGrid *g)
{
    if (!g) return;
    const CDePrefManager &pm = CDePrefManager::Instance();
    g->palette.string_text = de_colorref_rgb(pm.values.string_color);
    g->palette.vlabel_text = de_colorref_rgb(pm.values.label_color);
}

gui_dataeditor_prefs *gui_dataeditor_prefs_get() { return &CDePrefManager::Instance().values; }

CDePrefManager::CDePrefManager() : CPrefManager("DataEditor")
{
    default_font = QFont(gui_fixed_font_face());
    default_font.setPointSize(8);
    default_font.setWeight(QFont::Normal);
    default_font.setItalic(false);
    default_font.setUnderline(false);
    default_font.setStrikeOut(false);
    default_font.setFixedPitch(true);
    default_font.setStyleHint(QFont::TypeWriter);
    // The font block is a static of its own, so it can be set while Instance is still building
    // this object. Calling Instance from this constructor would re-enter that initialisation.
    dataed_font_block() = default_font;
    values.string_color = STRING_COLOR;
    values.label_color = LABEL_COLOR;
    values.copy_varnames = 1;
    values.copy_value_labels = 1;
    values.print_color = 0;
    values.manager = this;
    values.redraw = redraw_open_grid;
}

// The manager is made and registered on the first call, exactly once, and is never deleted, so
// references to it and to its values stay good until the program ends.
CDePrefManager &CDePrefManager::Instance()
{
    static CDePrefManager *one = [] {
        auto *m = new CDePrefManager;
        window_pref_manager_add(m);
        return m;
    }();
    return *one;
}

void CDePrefManager::SetDefaults(gui_placement *p)
{
    *p = gui_placement{};
    p->length = GUI_PLACEMENT_BYTES;
    p->show_cmd = GUI_SHOW_NORMAL;
    int x = 50, y = 50, w = 750, h = 600;
    if (gui_is_large_screen()) {
        w = 1150;
        h = 795;
    } else if (gui_is_small_screen()) {
        x = 0;
        y = 0;
        w = 577;
        h = 500;
    }
    // The rectangle holds left, top, right and bottom, not a width and height. Before scaling, the
    // ordinary default is 50, 50, 800, 650. Position and size are scaled separately and then
    // added.
    p->normal = {ve_scale_x(x), ve_scale_y(y), ve_scale_x(x) + ve_scale_x(w), ve_scale_y(y) + ve_scale_y(h)};
}

// A stored colour counts only if it is exactly four bytes long; otherwise the default is used. The
// lowest byte comes first: 01 02 03 00 reads as 0x00030201. The bytes are read as unsigned so that
// values above 127 are not sign-extended.
void CDePrefManager::LoadColor(const char *name, uint32_t dflt, uint32_t *out)
{
    QByteArray b;
    if (GetBinary(name, &b) && b.size() == 4) {
        const auto *u = reinterpret_cast<const unsigned char *>(b.constData());
        *out = (uint32_t)u[0] | ((uint32_t)u[1] << 8) | ((uint32_t)u[2] << 16) | ((uint32_t)u[3] << 24);
        return;
    }
    *out = dflt;
}

void CDePrefManager::LoadBlock() { LoadFont(FONT, &dataed_font_block(), &default_font); }

void CDePrefManager::SaveFont() { WriteFont(FONT, dataed_font_block()); }

void dataed_apply_font_all()
{
    if (DataGrid *g = de_editor_grid_any()) {
        // The pointer is set even while the grid is being made, but the font is applied only to a
        // ready grid.
        g->logfont = &dataed_font_block();
        if (!g->creating) dataed_apply_font(g);
    }
}

// Reads each setting with its own default, then brings the open grid and window into line with
// what was read. It can run with no Data Editor open; the values then just wait in the manager.
void CDePrefManager::Load()
{
    values.string_color = STRING_COLOR;
    values.label_color = LABEL_COLOR;
    gui_placement d;
    SetDefaults(&d);
    LoadPlacement(PLACEMENT, d, &placement);
    LoadBlock();
    dataed_apply_font_all();
    LoadColor("StringColor", STRING_COLOR, &values.string_color);
    LoadColor("ValueLabelColor", LABEL_COLOR, &values.label_color);
    values.copy_varnames = GetInt("CopyVariableNames", 1) != 0;
    values.copy_value_labels = GetInt("CopyVLabel", 1) != 0;
    values.print_color = GetInt("PrintColor", 0) != 0;
    find_match_type = GetInt("FindMatchType", 0);
    find_match_case = GetInt("FindMatchCase", 0);
    find_ignore_diacritic = GetInt("FindIgnoreDiacritic", 0);
    // With a named set in force its layout and section become the working ones.
    CopySetToCurrent();
    if (DataGrid *g = de_editor_grid()) {
        de_prefs_apply_colours(g);
        dataed_redraw(g);
    }
    // This comes last because the window takes its placement from this manager, which must be
    // loaded by then.
    if (de_editor() && de_frame_link.apply_prefs) de_frame_link.apply_prefs(this);
}

namespace {

// Writes the lowest byte first, the order LoadColor reads, whatever the byte order of the machine.
QByteArray colour_bytes(uint32_t c)
{
    const char b[4] = {(char)(c & 0xFF), (char)((c >> 8) & 0xFF), (char)((c >> 16) & 0xFF), (char)((c >> 24) & 0xFF)};
    return QByteArray(b, 4);
}

}  // namespace

void CDePrefManager::Save()
{
    // The values go into the working section and layout first, which are
    // then copied into the named set in force: written straight into the
    // set's copy, they would be overwritten by the copy of the older
    // working values.
    const std::string set = host_pref_active_set();
    host_pref_set_active_set("");
    QMainWindow *w = de_editor();
    // Without an open window the placement from the last load is written back unchanged.
    if (w) placement = gui_placement_of(w);
    SavePlacement(PLACEMENT, placement);
    SaveFont();
    WriteBinary("StringColor", colour_bytes(values.string_color));
    WriteBinary("ValueLabelColor", colour_bytes(values.label_color));
    WriteInt("CopyVLabel", values.copy_value_labels ? 1 : 0);
    WriteInt("CopyVariableNames", values.copy_varnames ? 1 : 0);
    WriteInt("PrintColor", values.print_color ? 1 : 0);
    WriteInt("FindMatchType", find_match_type);
    WriteInt("FindMatchCase", find_match_case);
    WriteInt("FindIgnoreDiacritic", find_ignore_diacritic);
    // Layout, tool bars and pane states exist only in an open window. Without one they are not
    // written, and what is stored for them stays. Each pane may be absent too, so both the link
    // and its result are tested.
    if (w) {
        SaveLayout(w);
        if (de_frame_link.save_command_bars) de_frame_link.save_command_bars(this);
        if (de_frame_link.snapshots)
            if (CSnapshotPane *s = de_frame_link.snapshots(); s && s->list())
                SaveReportState(s->list()->header(), SNAPSHOT_STATE);
        if (de_frame_link.vars)
            if (CDataVarViewPane *v = de_frame_link.vars()) v->SavePrefs(this);
        if (de_frame_link.properties)
            if (CDePropertyPane *p = de_frame_link.properties()) p->SaveState(this);
    }
    // The set has to be active again before the two copies, as they carry the working values into
    // the set in force.
    host_pref_set_active_set(set);
    CopyLayoutsToSet();
    CopySectionToSet();
}

// With the section and the stored layout deleted, Load finds no values of its own and falls back
// to the defaults, which it also applies to an open window.
void CDePrefManager::Reset()
{
    DeleteSection();
    const std::string layout = std::string(LAYOUTS_SECTION) + "\\" + layout_name();
    settings_delete(layout.c_str(), nullptr);
    Load();
}

namespace {

// Both texts are kept in local strings so that the pointers passed on stay valid for as long as
// the question is up.
int ask(CDePrefManager &pm, QWidget *parent, const char *main_key, const char *content_key, const char *value,
        const char *title)
{
    const std::string main = gui_msgbox_text(main_key), content = gui_msgbox_text(content_key);
    return pm.AskYesNoVerify(parent, main.c_str(), content.c_str(), value, title);
}

}  // namespace

// Callers compare the result with GUI_MB_ID_YES and treat anything else as a refusal, as
// ToggleMode does.
int gui_data_editor_confirm_edit_mode(CDePrefManager &pm, QWidget *parent)
{
    return ask(pm, parent, "DATA_EDITOR_MSGBOX_CONFIRM_CHANGE_MODE_TO_EDIT_1",
               "DATA_EDITOR_MSGBOX_CONFIRM_CHANGE_MODE_TO_EDIT_2", "EditModeNoWarn", "Korva");
}

int gui_data_editor_confirm_paste_filtered(CDePrefManager &pm, QWidget *parent)
{
    return ask(pm, parent, "DATA_EDITOR_MSGBOX_CONFIRM_PASTE_WHILE_FILTERED_1",
               "DATA_EDITOR_MSGBOX_CONFIRM_PASTE_WHILE_FILTERED_2", "PasteFilterNoWarn", "Korva");
}

int gui_data_editor_confirm_mouse_navigation(CDePrefManager &pm, QWidget *parent)
{
    return ask(pm, parent, "DATA_EDITOR_MSGBOX_APPLY_CHANGE_TO_PREVIOUS_CELL_1",
               "DATA_EDITOR_MSGBOX_APPLY_CHANGE_TO_PREVIOUS_CELL_2", "MouseNavNoWarn", "Warning (Cell Change)");
}
