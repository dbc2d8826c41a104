// The do-file editor frame: a top-level window beside the main window that
// shows do-file documents as tabs (each a DoEditView with its
// DoEditDocument), with its own menu bar, the toolbar "Standard", a status
// bar and a table of accelerator keys, and two docking panes, the project
// manager (60039) and the project's properties (60038). Several frames can
// be open; each holds at most one project. The frame routes the commands of
// its menus and keys: file and project commands here, runs to the run
// routines, editing commands to the active view.
//
// doedit_frame.cpp builds the window, its panes and layout, saving and
// closing; doedit_frame_menus.cpp the menus, toolbar, keys and update
// rules; doedit_frame_open.cpp opening files and projects.
#pragma once
#include <QKeyCombination>
#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <vector>

#include "ui/panes/recent_list.h"

class CKrProjectManager;
struct menu_category;
class CProjPropertiesPane;
class DoEditDocument;
class DoEditView;
class QAction;
class QDockWidget;
class QLabel;
class QMenu;
class QTabWidget;
class QToolBar;

// The frame's own commands (the view's are DOEDIT_CMD_* of doedit_view.h
// and doedit_edit_cmds.h, the runs DOEDIT_ID_* of doedit_run.h).
enum DoEditFrameCommand : int {
    DOEDIT_FRAME_NEW = 57600,
    DOEDIT_FRAME_OPEN = 57601,
    DOEDIT_FRAME_CLOSE = 57602,
    DOEDIT_FRAME_PRINT_SETUP = 57606,
    DOEDIT_FRAME_PRINT_PREVIEW = 57609,
    DOEDIT_FRAME_SAVE = 38803,
    DOEDIT_FRAME_SAVE_ALL = 38804,
    DOEDIT_FRAME_SAVE_AS = 38810,
    DOEDIT_FRAME_EXIT = 38817,
    DOEDIT_FRAME_PREFERENCES = 38792,
    DOEDIT_FRAME_RECENT_FILE = GUI_RECENT_DOFILES_FIRST_ID,      // 60006 .. 60021
    DOEDIT_FRAME_RECENT_PROJECT = GUI_RECENT_PROJECTS_FIRST_ID,  // 58000 .. 58015
    DOEDIT_FRAME_NEW_PROJECT = 33357,
    DOEDIT_FRAME_OPEN_PROJECT = 33360,
    DOEDIT_FRAME_CLOSE_PROJECT = 33362,
    DOEDIT_FRAME_SAVE_PROJECT = 33367,
    DOEDIT_FRAME_SHOW_PROJECT_MANAGER = 33381,
    DOEDIT_FRAME_COLUMN_HEADERS = 33404,
    DOEDIT_FRAME_STATUS_BAR = 59393,
    DOEDIT_FRAME_NEXT_PANE = 57680,
    DOEDIT_FRAME_PREV_PANE = 57681,
    DOEDIT_FRAME_CUSTOMIZE = 35001,
    DOEDIT_FRAME_NOTHING = 32768,          // keys kept from the editing component
    DOEDIT_FRAME_NOTHING_F9 = 38774,
};

// Docking panes and status-bar panes.
constexpr int DOEDIT_PANE_PROJECT = 60039;
constexpr int DOEDIT_PANE_PROPERTIES = 60038;
constexpr int DOEDIT_STATUS_ROWCOL = 38805;
constexpr int DOEDIT_STATUS_CAPS = 59137;
constexpr int DOEDIT_STATUS_NUM = 59138;
constexpr int DOEDIT_STATUS_OVR = 59140;

// Recent lists' sizes.
constexpr int DOEDIT_RECENT_ENTRIES = 16;

// The command of the frame's accelerator table for a key (modifiers Ctrl,
// Shift, Alt and the numeric pad's flag taken into account); 0 for a key
// that is not in the table.
int doedit_accelerator_command(QKeyCombination key);

// What the frame asks outside that tests stand in for: the project model's
// static methods isInUse and isDirty (null: the Java class).
struct doedit_frame_hooks_t {
    int (*is_in_use)(int project_id) = nullptr;
    int (*is_dirty)(int project_id) = nullptr;
};
extern doedit_frame_hooks_t doedit_frame_hooks;

class CDoEditor : public QMainWindow {
    Q_OBJECT
public:
    CDoEditor();
    ~CDoEditor() override;

    // The frames in order of construction (the newest last).
    static const std::vector<CDoEditor *> &Frames();

    // Window creation: status bar, menu bar, toolbar, command-bar state,
    // menus, tabs, drops, the status text; false when it failed.
    bool LoadFrame();

    // --- fields ---
    CKrProjectManager *projectPane() const { return projectPane_; }
    CProjPropertiesPane *propertiesPane() const { return propertiesPane_; }
    QTabWidget *tabClient() const { return tabs_; }
    QToolBar *standardToolBar() const { return toolbar_; }
    // The menu bar's popups: the five menus and their sub-popups, as built.
    const std::vector<QMenu *> &menus() const { return menus_; }
    QLabel *statusPane(int id) const;
    int openFilterIndex = 0;
    QString openFolder;
    int projectFilterIndex = 0;
    QString projectFolder;

    // --- documents ---
    int ChildCount() const;
    DoEditView *Child(int i) const;
    DoEditView *ActiveView() const;
    DoEditDocument *ActiveDocument() const;
    void ActivateChild(DoEditView *view);
    // The document template: a new tab with a view and its document on the
    // file (empty: a new untitled document); null when the file did not
    // open (the tab is gone again).
    DoEditView *OpenDocumentFile(const QString &path);
    // Closes one tab after the document's save question (framework Close);
    // false when the user kept it.
    bool CloseChild(DoEditView *view);

    // --- panes and layout ---
    QDockWidget *Pane(int id) const;
    void ShowProjectPane();
    void DestroyProjectPanes();
    void RestorePaneLayout(bool reset);
    void SavePaneLayout();
    void ShowItemProperties(int node, void *project, const QString &name, const QString &type,
                            const QString &fullPath, const QString &relPath, int locationState, int isFile);

    // --- opening files and projects ---
    void OpenFile(const QString &path);
    void OpenOrActivateFile(const QString &path);
    DoEditView *NewDocument();
    int OpenProject(const QString &path);
    bool ActivateOpenFile(const QString &path);
    void PrepareOpenedView(DoEditView *view);
    // The project open in this frame: its id, or -1.
    int ProjectId() const;
    // isInUse and isDirty of the frame's project (a failed call negative).
    int ProjectInUse() const;
    int ProjectDirty() const;

    // --- commands ---
    bool OnCommand(int id);
    bool IsCommandEnabled(int id) const;
    bool IsCommandChecked(int id) const;
    // Sets every action's enabled and checked state from the rules.
    void UpdateCommandUI();
    // The menu item of a command (the first one built), or null.
    QAction *MenuAction(int id) const;
    QAction *ToolbarAction(int id) const;
    void BuildMenus();
    void SetToolbarIcons(QToolBar *bar);
    // The keys of the accelerator table, before the focused widget sees
    // them: true when the key was the table's (and its command ran).
    bool TranslateAccelerator(QKeyCombination key);
    // The customise sheet's categories (35001): one per popup, then
    // "All Commands" and "New Menu".
    std::vector<menu_category> CustomizeCategories() const;

    // Save, Save As, Save All; false when a save failed or was cancelled.
    bool SaveActive();
    bool SaveActiveAs();
    bool SaveAll();
    // The whole close (questions, project, command bars); false when the
    // user kept the frame.
    bool QueryClose();
    // Files dropped on the frame or a view: each opened (or brought
    // forward) in this frame.
    void DropFiles(const QStringList &paths);

    // The window's title from the active document.
    void UpdateTitle();

protected:
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dropEvent(QDropEvent *e) override;

private:
    void onTabChanged(int index);
    void connectView(DoEditView *view);
    void updateStatus();
    // The overwrite pane from the active view's mode.
    void updateOverwriteIndicator();
    void fileOpenDialog();
    void openRecentFile(int index);
    void openRecentProject(int index);
    void newProject();
    void runCustomize();
    QDockWidget *makePane(int id, QWidget *content);
    void saveCommandBars() const;
    void loadCommandBars();
    QAction *addCommand(QMenu *menu, int id, const char *key);

    CKrProjectManager *projectPane_ = nullptr;
    CProjPropertiesPane *propertiesPane_ = nullptr;
    QTabWidget *tabs_ = nullptr;
    QToolBar *toolbar_ = nullptr;
    std::vector<QMenu *> menus_;
    std::vector<QAction *> actions_;   // menu items and toolbar buttons with a command id
    QLabel *rowcol_ = nullptr, *caps_ = nullptr, *num_ = nullptr, *ovr_ = nullptr;
    bool closing_ = false;
    bool destroyed_saved_ = false;
};

// The frames, the one activated last first (the main window's lists).
std::vector<QWidget *> doedit_frames_topmost_first();
// The window of the most recently opened do-file editor; null: there are
// no do-file editor windows yet.
QWidget *gui_last_doedit_window();
// The frame that shows a view (its window), or null.
CDoEditor *doedit_frame_of(QWidget *w);
// A frame brought forward: restored when minimised (to the size it had),
// raised and activated.
void doedit_frame_to_front(CDoEditor *f);
// Whether an open document's path names the file asked for: the same text,
// or one that differs only in letter case while no other file has the name
// asked for (file names differ by case here, so two such files are two
// documents).
bool doedit_path_names_document(const QString &document_path, const QString &path);
// The first frame whose project path is path (gui_same_path), or null.
CDoEditor *gui_doedit_find_by_path(const QString &path);
// A new frame, placed (cascaded from the last one) and shown, with a file,
// a new document (empty path) or a project opened; null when it could not
// be made. When a frame already shows the file, that one comes forward.
CDoEditor *doedit_frame_create(const QString &file, const QString &project, const QString &base);

// Puts a project's path first in the recent projects list and, as a
// project file, in the general recent files.
void doedit_recent_project_add(const QString &path);

// Fills the window services' seams: gui_doedit_open, gui_doedit_open_file,
// the project pane's and the document's hooks, the options sheet's layout
// reset and the do-file editor frames' list of the main window.
void doedit_frame_install();
void doedit_frame_remove();
