// The Data Editor's Variables and Properties panes. The Variables pane is
// the shared variables list over the grid's own pane model (the column
// map's): its show ticks and its order say which variables the grid shows
// as columns and in which order; a double click moves the grid's cursor to
// a variable; its context menu hides, shows, keeps, drops and reorders.
// The Properties pane is the shared property grid as it stands.
#pragma once
#include <vector>

#include "ui/panes/property_pane.h"
#include "ui/panes/var_pane.h"

class QMenu;
class QMimeData;
class QMainWindow;
class QDockWidget;

// Context-menu commands of the Variables pane.
enum : int {
    DEVAR_CMD_MOVE_CURSOR = 33231,
    DEVAR_CMD_HIDE = 33192,
    DEVAR_CMD_SHOW = 33191,
    DEVAR_CMD_SHOW_ONLY = 33193,
    DEVAR_CMD_SHOW_ALL = 33194,
    DEVAR_CMD_KEEP = 33197,
    DEVAR_CMD_DROP = 33196,
    DEVAR_CMD_RESET_ORDER = 33232,
    DEVAR_CMD_APPLY_ORDER = 33233,
    DEVAR_CMD_COPY = 33199,
    DEVAR_CMD_SELECT_ALL = 33211,
    DEVAR_CMD_FONT = 32912,
};

// The dock ids of the Data Editor's panes.
enum : int { DE_PANE_SNAPSHOTS = 60040, DE_PANE_VARIABLES = 60041, DE_PANE_PROPERTIES = 60042 };

class CDataVarViewPane : public CVarViewBasePane {
    Q_OBJECT
public:
    explicit CDataVarViewPane(QWidget *parent);

    // Works on the grid's pane model (null: none) and lists it anew.
    void AttachModel(VarPaneModel *m);
    // Every selected row's variable shown (1) or hidden (0).
    void SetSelectedVisible(int visible);
    // The selected rows' variable numbers, in selection order, to the
    // Properties pane.
    void ShowSelectionInProperties(CDataPropertyPane *properties);
    // The context menu for the present selection (null when no Data
    // Editor, grid or model is there; owned by the caller), and carrying out
    // one of its commands.
    QMenu *BuildContextMenu();
    void RunCommand(int id);
    // Rows dragged in this pane's own format and dropped at a point of the
    // list move before the row there (below the rows: to the end); false
    // for anything else, which is left alone.
    bool DropRowData(const QMimeData *data, const QPoint &at);

protected:
    void OnSelectionChanged() override;
    void OnItemClick(int row, int column) override;
    void OnRowDoubleClick(int row, int column) override;
    void OnReportContextMenu(const QPoint &at) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void MoveCursorTo(int entry);
    void ShowOnlySelected();
    void ShowAll();
    void ResetOrder();
    // The rows at the list positions moved before position target (past
    // the end: to the end).
    void DropRows(const std::vector<int32_t> &positions, int target);
    // The selected rows' variable numbers, in list order.
    std::vector<int32_t> SelectedVariables() const;

    // The variables the Properties pane was last given from this list: a
    // refresh that keeps the selection leaves the Properties pane to the
    // source it shows (the grid's columns or this list).
    std::vector<int32_t> handed_;
};

class CDePropertyPane : public CDataPropertyPane {
    Q_OBJECT
public:
    using CDataPropertyPane::CDataPropertyPane;
};

// Rebuilds the grid's columns from the pane model, sets the grid's
// hidden-variables flag, keeps the cursor in view and redraws; nothing
// without a ready grid.
void gui_data_editor_refresh_columns();

// Docks a pane into the window under its id (the dock's object name is
// "pane<id>") with the caption, and gives the dock back.
QDockWidget *de_dock_pane(QMainWindow *frame, QWidget *pane, int id, const QString &caption,
                          Qt::DockWidgetArea area);
