// Preference managers: every kind of window keeps its preferences (its
// placement, docking layout, tool bars, fonts, the column states of its
// lists and single settings) in the profile, which is the settings file
// (platform/settings_store.h). One manager per window kind, each derived
// from CPrefManager, which fixes where things are stored:
//
//   S                          the window's current values
//   S\CommandBars              its tool bars and menus
//   DockingPaneLayouts\__S     its current docking layout
//   DockingPaneLayouts\__S_dflt  the layout as the window builds it
//   SavedDefaults              value S + name: first column states, fonts
//   N\S                        the copy of S inside the named set N
//   DockingPaneLayouts\N\__S   the copy of the layout inside the set N
//
// While the window layer's active set name (winpref.active_set) is not
// empty, the set-qualified operations read and write the set's copy N\S;
// the plain ("Raw") operations always use S, for values that must not
// follow a named set (the answers of questions silenced for good).
//
// Integers and texts are stored as text, blocks as hexadecimal text, fonts
// as QFont::toString(), a window's geometry as QWidget::saveGeometry().
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class QByteArray;
class QFont;
class QHeaderView;
class QMainWindow;
class QWidget;

// A rectangle by its edges; right and bottom lie just outside it.
struct gui_rect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t width() const { return right - left; }
    int32_t height() const { return bottom - top; }
    bool operator==(const gui_rect &o) const = default;
};

// Show states of a placement.
enum : int32_t {
    GUI_SHOW_NORMAL = 1,
    GUI_SHOW_MINIMIZED = 2,
    GUI_SHOW_MAXIMIZED = 3,
    GUI_SHOW_MINNOACTIVE = 6,
    GUI_SHOW_RESTORE = 9,
};

// A window placement as stored under "WinPlacement": eleven 32-bit
// little-endian integers, 44 bytes; a value of any other length is ignored.
struct gui_placement {
    int32_t length = 44;
    int32_t flags = 0;
    int32_t show_cmd = GUI_SHOW_NORMAL;
    int32_t min_x = -1, min_y = -1;     // minimised position
    int32_t max_x = -1, max_y = -1;     // maximised position
    gui_rect normal;                    // the normal (restored) rectangle
    bool operator==(const gui_placement &o) const = default;
};
constexpr int GUI_PLACEMENT_BYTES = 44;

// The smallest side of a stored rectangle that is taken as a window's.
constexpr int GUI_PLACEMENT_MIN_SIDE = 32;
// True when the placement's rectangle can hold a window.
bool gui_placement_usable(const gui_placement &p);

QByteArray gui_placement_bytes(const gui_placement &p);
// 0 with the placement, or 1 when the bytes are not exactly one placement.
int gui_placement_from_bytes(const QByteArray &bytes, gui_placement *p);
// The placement of an open window (its normal geometry and show state),
// and putting a placement onto a window, fitted so that the window with
// its frame lies wholly on the screen.
gui_placement gui_placement_of(const QWidget *w);
void gui_placement_apply(QWidget *w, const gui_placement &p);

class CPrefManager {
public:
    explicit CPrefManager(const char *section);

    // What every window kind implements. SetDefaults fills the kind's
    // default placement; Load reads the preferences and applies them to
    // an open window; Save writes them (the set copies last); Reset
    // forgets them and loads the defaults.
    virtual void SetDefaults(gui_placement *p) = 0;
    virtual void Load() = 0;
    virtual void Save() = 0;
    virtual void Reset() = 0;

    // Set-qualified values.
    virtual int GetInt(const char *name, int dflt);
    virtual bool WriteInt(const char *name, int value);
    virtual std::string GetString(const char *name, const char *dflt);
    virtual bool WriteString(const char *name, const char *value);
    virtual bool GetBinary(const char *name, QByteArray *out);
    virtual bool WriteBinary(const char *name, const QByteArray &value);
    // The same in the plain section S.
    virtual int GetIntRaw(const char *name, int dflt);
    virtual bool WriteIntRaw(const char *name, int value);
    virtual std::string GetStringRaw(const char *name, const char *dflt);
    virtual bool WriteStringRaw(const char *name, const char *value);
    virtual bool GetBinaryRaw(const char *name, QByteArray *out);
    virtual bool WriteBinaryRaw(const char *name, const QByteArray &value);

    // The section qualified by the active set ("N\S"), or S itself.
    std::string QualifySection(const std::string &section) const;

    // The stored placement over the default, fitted to its monitor; kept
    // as the manager's placement unless out is that placement.
    void LoadPlacement(const char *name, const gui_placement &dflt, gui_placement *out);
    void SavePlacement(const char *name, const gui_placement &p);
    // A window's saveGeometry() under name (set-qualified), and restoring
    // it; false when none is stored or it does not restore.
    void SaveGeometry(const char *name, const QWidget *w);
    bool RestoreGeometry(const char *name, QWidget *w);

    // Fonts as QFont::toString(); a value that does not read back as a
    // font is ignored and the default (when given) kept.
    void LoadFont(const char *name, QFont *out, const QFont *dflt = nullptr);
    void WriteFont(const char *name, const QFont &font);
    void WriteSavedDefaults(const char *name, const QFont &font);
    void ReadSavedDefaults(const char *name, QFont *out, const QFont *dflt = nullptr);

    // A list's column state (QHeaderView::saveState), set-qualified, and
    // its first state in "SavedDefaults". Load gives true when a value
    // existed, also when it did not restore.
    bool LoadReportState(QHeaderView *h, const char *name);
    void SaveReportState(const QHeaderView *h, const char *name);
    bool LoadReportDefaults(QHeaderView *h, const char *name);
    void SaveReportDefaults(const QHeaderView *h, const char *name);
    // The same "SavedDefaults" value as bytes, for a list whose state holds
    // more than its header's.
    bool LoadReportDefaultsBytes(const char *name, QByteArray *out);
    void SaveReportDefaultsBytes(const char *name, const QByteArray &bytes);

    // The docking layout (QMainWindow::saveState) under the set-qualified
    // layout name, and the "_dflt" copy, never set-qualified.
    bool LoadLayout(QMainWindow *w);
    void SaveLayout(const QMainWindow *w);
    bool LoadDefaultLayout(QMainWindow *w);
    void SaveDefaultLayout(const QMainWindow *w);

    // Removes the set-qualified section with everything below it.
    void DeleteSection();
    // With a set active: the set's copy of S (values and subkeys) and of
    // the current layout become exact copies of the plain ones.
    void CopySectionToSet();
    void CopyLayoutsToSet();
    // With a set active: the plain S and current layout become copies of
    // the set's (the layout first); Load does this before it reads.
    void CopySetToCurrent();

    // A Yes/No question with a "do not show this message again" check box
    // whose state is written at each click into the plain section under
    // value_name. 6 (Yes) at once when that value is non-zero; else 6 or 7.
    int AskYesNoVerify(QWidget *parent, const char *instruction, const char *content, const char *value_name,
                       const char *title);

    const std::string &section() const { return section_; }
    const std::string &layout_name() const { return layout_name_; }
    const std::string &command_bars_section() const { return command_bars_; }
    static constexpr const char *LAYOUTS_SECTION = "DockingPaneLayouts";
    static constexpr const char *SAVED_DEFAULTS = "SavedDefaults";

    gui_placement placement;   // last loaded, saved or defaulted

protected:
    ~CPrefManager() = default;   // singletons live to the end of the program

private:
    std::string section_, layout_name_, command_bars_;
};

// The size tests of the primary screen (sizes scaled by the DPI above 96):
// small at most 1024 x 720, large at least 1280 x 1024.
bool gui_is_small_screen();
bool gui_is_large_screen();

// Keeps a placement's normal rectangle inside the work area of the monitor
// nearest to it: pushed back from the right (bottom) edge, then, when it
// then starts before the work area's left (top) edge, started there.
void gui_fit_placement_to_monitor(gui_placement *p);
// Fits a window's rectangle (without its frame) so that the window with
// its frame lies inside the work area of the monitor nearest to it: made
// smaller where it is larger than the work area, then moved in. The frame
// is the window's own when the window manager has framed it, else that
// of another framed window of the program.
void gui_fit_window_rect(const QWidget *w, gui_rect *r);
// A new window cascaded from ref: shifted 25 pixels (at 96 DPI) right and
// down, wrapped back to the work area's left (top) edge plus 25 when it
// passes the right (bottom) edge, and started at the left (top) edge when
// it then lies before it. The rectangles are client areas; the edges are
// those of the whole window, with the frame the window manager gives the
// program's windows.
void gui_fit_rect_to_monitor(const gui_rect &ref, gui_rect *out);

// The monitors the fitting sees: their work areas (screen minus panels)
// and the scale from 96 DPI. Tests set a list in place of the screens;
// an empty list goes back to the real screens.
struct gui_monitor {
    gui_rect screen, work;
};
void gui_monitors_override(const gui_monitor *list, int count, double dpi_scale = 1.0);
// The monitors as the fitting sees them, the primary first.
std::vector<gui_monitor> gui_monitors();

// The windows' preference managers that the window-preference sets go over
// (saved, loaded and reset together), in the order they joined; each
// window's manager joins once, as the window is installed or made. The main
// window's goes first (ui/mainframe/prefs_sets).
std::vector<CPrefManager *> &window_pref_managers();
void window_pref_manager_add(CPrefManager *m);
