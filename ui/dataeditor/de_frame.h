// The Data Editor window: a top-level window of its own with the Data
// Editor's menu bar, the Standard, View and Data tool bars, a status bar
// and the Variables, Snapshots and Properties panes docked around the view
// that holds the grid. At most one exists; `browse` and `edit` make it (see
// de_entry.h). Its modes, status texts and busy state are in de_modes.cpp.
#pragma once
#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include "ui/dataeditor/data_document.h"

class CDataEditorFilterDlg;
class CDataView;
class CDataVarViewPane;
class CDePropertyPane;
class CSnapshotPane;
class QDockWidget;
class QLabel;
class QMenu;
class QMenuBar;
class QMovie;
class QTimer;
class QToolBar;

// Ids of the panes of the status bar and of the docked panes.
enum : int {
    DE_STATUS_BUSY = 33174,
    DE_STATUS_LENGTH = 33212,
    DE_STATUS_VARS = 33184,
    DE_STATUS_OBS = 33183,
    DE_STATUS_FILTER = 33186,
    DE_STATUS_MODE = 33185,
    DE_CMD_CLOSE = 33214,
    DE_CMD_LOCATION = 33180,
    DE_CMD_DATE_MASK = 33181,
    DE_CMD_VALUE = 33182,
    DE_CMD_CUSTOMIZE = 35001,
    DE_CMD_RECENT_FIRST = 8100,
    DE_CMD_RECENT_LAST = 8115,
    DE_CMD_FORWARD_FIRST = 20000,
    DE_CMD_FORWARD_LAST = 22500,
};

// The seven date-mask boxes of the Data toolbar, in this order.
enum : int {
    DE_MASK_DATETIME = 0, DE_MASK_DAILY, DE_MASK_WEEKLY, DE_MASK_MONTHLY, DE_MASK_QUARTERLY,
    DE_MASK_HALFYEARLY, DE_MASK_YEARLY, DE_MASK_COUNT
};

// The edit boxes of the Data toolbar: the value box keeps 2,500
// characters, the location box 149.
class DeControlEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DeControlEdit(QWidget *parent = nullptr, int limit = 2500);
};
class DeControlEditLoc : public DeControlEdit {
    Q_OBJECT
public:
    explicit DeControlEditLoc(QWidget *parent = nullptr) : DeControlEdit(parent, 149) {}
};

class CDataEditor : public QMainWindow {
    Q_OBJECT
public:
    CDataEditor(int mode, int opened_by_command);
    ~CDataEditor() override;

    // The window's creation: bars, panes, layout, the document and its
    // grid. False when a step failed (the grid's code is then kept by
    // de_grid_creation_rc).
    bool Create();

    // ---- the frame ----
    DataDocument *ActiveDocument();
    CDataView *View() const { return view_; }
    CSnapshotPane *Snapshots() const { return snapshots_; }
    CDataVarViewPane *Variables() const { return vars_; }
    CDePropertyPane *Properties() const { return props_; }
    QDockWidget *Dock(int id) const;
    QToolBar *StandardBar() const { return standard_; }
    QToolBar *ViewBar() const { return viewbar_; }
    QToolBar *DataBar() const { return databar_; }
    DeControlEditLoc *LocationBox() const { return location_; }
    DeControlEdit *ValueBox() const { return value_; }
    QComboBox *MaskBox(int i) const { return masks_[i]; }
    // Whether the date-mask box i is the one shown.
    bool MaskShown(int i) const;
    QLabel *StatusPane(int id) const;
    CDataEditorFilterDlg *FilterDialog() const { return filter_dlg_; }
    void ShowFilterDialog();
    void ShowSnapshotsPane();
    void ShowVariablesPane();
    void ShowPropertiesPane();
    void ReloadLayout();
    // The "dockable" and "dockingguides" window settings on the panes.
    void ApplyDockingSettings();
    void SetToolbarIcons(QToolBar *bar);
    // A command of the frame, its document, its view or its grid by id.
    void Command(int id);
    // The dropped files in the shell's order: a `use` for each dataset.
    void DropFiles(const QStringList &paths);

    // ---- modes, status and busy state (de_modes.cpp) ----
    int Mode() const { return mode_; }
    int OpenedByCommand() const { return opened_by_command_; }
    void ChangeMode(int mode);
    void ToggleMode();
    void UpdateTitle();
    void SetBusy(int busy);
    // The grid took no change because the frame is in browse mode: the
    // message pane says so for a while.
    void ReadOnlyNotice();
    void StartBusyAnimation();
    bool BusyAnimationRunning() const { return busy_running_ != 0; }
    // The idle update of the five status panes.
    void UpdateStatusPanes();
    void UpdateLengthPane();
    void UpdateVarsPane();
    void UpdateObsPane();
    void UpdateFilterPane();
    void UpdateModePane();

    // ---- what the kernel and the grid call (de_entry.cpp) ----
    void RefreshFromKernel(bool structure_changed, bool values_changed);
    void SetLocation(const QString &text);
    void SetCell(const QString &text, int kind, int locked, int binary);
    void ShowDateMaskCombo(int kind);
    QString GetDateMask() const;
    void PropertiesFromGrid();
    void PropertiesFromVariablesPane();
    // The Properties pane filled again from its current source: the grid's
    // selection (1), the Variables pane's (2), or nothing yet (0).
    void RefreshProperties();
    void RefreshVariablesPane();
    void RebuildVariablesPane();
    int PropertiesSource() const { return props_source_; }
    int ValueNotEditable() const { return value_noedit_; }
    int ValueBinary() const { return value_binary_; }
    QPointer<QWidget> value_label_manager;

protected:
    // The bars' and panes' menu (a right click on a tool bar or a pane's
    // caption) ends with the customisation of the bars.
    QMenu *createPopupMenu() override;
    void closeEvent(QCloseEvent *e) override;
    void changeEvent(QEvent *e) override;
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dropEvent(QDropEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void BuildStatusBar();
    void BuildToolbars();
    void BuildPanes();
    QDockWidget *MakePane(int id);
    void SetPaneCaptions();
    void LoadMenuBar();
public:
    // The menu bar's items enabled as the grid and the selection allow.
    void UpdateMenu(QMenu *menu);
    // The Standard tool bar's commands enabled by what they need.
    void UpdateToolbarCommands();
    QMenuBar *MenuBar() const { return menubar_; }

private:

    QLabel *message_ = nullptr, *length_ = nullptr, *vars_pane_ = nullptr, *obs_pane_ = nullptr,
           *filter_pane_ = nullptr, *mode_pane_ = nullptr, *busy_label_ = nullptr;
    QMovie *busy_movie_ = nullptr;
    CSnapshotPane *snapshots_ = nullptr;
    CDataVarViewPane *vars_ = nullptr;
    CDePropertyPane *props_ = nullptr;
    CDataEditorFilterDlg *filter_dlg_ = nullptr;
    QMenuBar *menubar_ = nullptr;
    QToolBar *standard_ = nullptr, *viewbar_ = nullptr, *databar_ = nullptr;
    DeControlEditLoc *location_ = nullptr;
    QLabel *spacer_ = nullptr;
    DeControlEdit *value_ = nullptr;
    QComboBox *masks_[DE_MASK_COUNT] = {};
    QAction *mask_items_[DE_MASK_COUNT] = {};
    QTimer *idle_ = nullptr;
    QTimer *close_retry_ = nullptr;
    CDataView *view_ = nullptr;
    DataDocument doc_;
    int mode_;
    int opened_by_command_;
    int busy_running_ = 0;
    int props_source_ = 0;
    int value_noedit_ = 0;
    int value_binary_ = 0;
};

// The process-wide code of the latest grid creation (with the parse of the
// opening command): what `browse` or `edit` returns when the window could
// not be made.
extern int de_grid_creation_rc;
// The filter pane's red highlight (one for the program).
extern int de_filter_error_highlight;

// The open Data Editor (a CDataEditor), or null.
CDataEditor *de_find_frame();
// The frame's active document, and its grid while ready (null otherwise).
DataDocument *gui_data_editor_active_document(CDataEditor *frame);
DataGrid *gui_data_editor_grid(CDataEditor *frame);
