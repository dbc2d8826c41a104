// What the Data Editor's panes, its filter dialog, its printing and its
// preferences ask of the Data Editor window: the open window, the grid of
// its active view and the panes it docks. The window fills the table when
// it is built and empties it when it goes; with the table empty every
// caller behaves as with no Data Editor open (nothing to apply, nothing
// submitted, nothing drawn).
#pragma once

class QMainWindow;
class QWidget;
class CDataVarViewPane;
class CDePropertyPane;
class CDePrefManager;
class CSnapshotPane;
struct DataGrid;

struct de_frame_link_t {
    QMainWindow *(*frame)() = nullptr;            // the open Data Editor, or null
    DataGrid *(*grid)() = nullptr;                // its active view's grid, or null
    CDataVarViewPane *(*vars)() = nullptr;        // its Variables pane, or null
    CDePropertyPane *(*properties)() = nullptr;   // its Properties pane, or null
    CSnapshotPane *(*snapshots)() = nullptr;      // its Snapshots pane, or null
    // Puts the preferences' placement onto the window and restores its
    // panes, tool bars and layout from them.
    void (*apply_prefs)(CDePrefManager *pm) = nullptr;
    // Writes the window's tool bars under the manager's command-bars key.
    void (*save_command_bars)(CDePrefManager *pm) = nullptr;
    // The side-pane refresh: the Properties pane shows the selected variables.
    void (*side_pane_refresh)() = nullptr;
};
extern de_frame_link_t de_frame_link;

// The open Data Editor window, or null.
QMainWindow *de_editor();
// Its grid, or null when there is none or while the grid is being made or
// closed (the not-ready flag).
DataGrid *de_editor_grid();
// The grid even while it is not ready (the font is pointed at it then).
DataGrid *de_editor_grid_any();
