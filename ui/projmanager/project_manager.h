// The project manager pane of a do-file editor frame (docking pane 60039):
// the frame's one project shown as a tree, a toolbar with the filter/search
// box and its options button, opening the project's items, drag and drop,
// the context menu, the project's lifecycle and tree editing, and renaming.
// The project lives in the Java model (include/korva/host/project.h); the tree
// asks it for each row when the row is drawn.
//
// The frame that hosts the pane makes it with the plain constructor, sets
// its owner frame and properties pane, and calls the operations below from
// its Project menu; without a frame the pane works on its own (a test host).
#pragma once
#include <QString>
#include <QStringList>
#include <QWidget>

#include <string>
#include <vector>

#include "ui/projmanager/project_handle.h"

class QLineEdit;
class QMenu;
class QPoint;
class QToolBar;
class QToolButton;
class QTreeView;
class CKrProjectRecord;
class CProjPropertiesPane;

// Command ids of the pane's context menu, popup and toolbar.
enum : int {
    PROJ_CMD_STARTS_WITH = 33224,
    PROJ_CMD_ENDS_WITH = 33225,
    PROJ_CMD_CONTAINS = 33226,
    PROJ_CMD_WHOLE_WORDS = 33228,
    PROJ_CMD_MATCH_CASE = 33229,
    PROJ_CMD_MATCH_ALL = 33230,
    PROJ_CMD_CLOSE_PROJECT = 33362,
    PROJ_CMD_ADD_NEW_FILE = 33363,
    PROJ_CMD_ADD_NEW_GROUP = 33364,
    PROJ_CMD_ADD_EXISTING = 33365,
    PROJ_CMD_REMOVE = 33366,
    PROJ_CMD_SAVE_PROJECT = 33367,
    PROJ_CMD_RELINK = 33368,
    PROJ_CMD_ADD_DIRECTORY = 33380,
    PROJ_CMD_FILTER = 33384,
    PROJ_CMD_SEARCH = 33387,
    PROJ_CMD_OPEN_FOLDER = 33389,
    PROJ_CMD_GROUP_FROM_SELECTION = 33390,
    PROJ_CMD_OPEN = 33391,
    PROJ_CMD_OPEN_IN_EDITOR = 33392,
    PROJ_CMD_EXECUTE_DO = 38818,
    PROJ_CMD_OPTIONS = 40200,
    PROJ_ID_SEARCH_BOX = 32220,
    PROJ_ID_TREE = 40122,
};

// The drag-and-drop format of rows of the tree.
inline constexpr const char *PROJ_MIME_ROWS = "application/x-korva-projectmanager";

// What the frame that hosts the pane does for it; each is optional.
struct proj_frame_hooks_t {
    // Opens path in the frame's editor, or brings its document forward.
    void (*open_or_activate)(QWidget *frame, const QString &path) = nullptr;
    // The first open editor view of the frame on the file at path (same
    // full path, case ignored), or null.
    QWidget *(*find_view)(QWidget *frame, const QString &path) = nullptr;
    // The view's document takes path as its name (tab, title, recent list).
    void (*view_set_path)(QWidget *view, const QString &path) = nullptr;
    // Files dropped on the tree but on none of its rows: the frame opens
    // them as it opens files dropped on it.
    void (*drop_files)(QWidget *frame, const QStringList &paths) = nullptr;
};
extern proj_frame_hooks_t proj_frame_hooks;

// The command a project item opens with: use, graph use, view, sembuilder
// or projmanager with the path quoted for the command line (extension of
// the whole path, lower-cased); empty for other extensions and for a path
// no command line can carry.
std::string proj_command_for_path(const QString &path);
// Sends that command (1); for a path of those extensions that no command
// line can carry, an error box instead (1: handled, not opened as text);
// 0 for other extensions.
int OpenFileByExtension(const QString &path);

class CKrProjectManager : public QWidget {
    Q_OBJECT
public:
    explicit CKrProjectManager(QWidget *parent = nullptr);
    ~CKrProjectManager() override;

    // The frame whose editor opens files and whose window owns the boxes.
    QWidget *ownerFrame = nullptr;
    // The properties pane the frame shows (null: none).
    CProjPropertiesPane *propertiesPane = nullptr;

    // The open project; null when none.
    CProjectHandle *project = nullptr;
    int addFilterIndex = 0;
    QString addFolder;
    QString searchText;
    int matchMode = 0;     // 0 contains, 1 starts with, 2 ends with, 3 whole words
    int matchCase = 0;
    int matchAll = 0;
    int filterMode = 1;    // 1 the box filters, 0 it searches
    int dropRow = -1;      // the row under the drop marker (-1 none)
    int dropRowValid = 0;

    QTreeView *tree() const { return tree_; }
    QLineEdit *searchEdit() const { return search_; }
    QToolButton *optionsButton() const { return options_; }
    CKrProjectRecord *record() const { return record_; }

    // --- the tree ---
    void RefreshTree();
    void Redraw();
    void ApplySearch(const QString &text, bool backwards);
    void UpdateSearchHint();
    // The selected rows in the order they were selected.
    std::vector<int> SelectedRows() const;
    // Selects rows as after a rebuild: the first scrolled into view, row 0
    // deselected, each row selected.
    void SelectRows(const std::vector<int> &rows);
    void OnExpandToggle(int row);

    // --- predicates of the menus ---
    int GetSelectedGroup(int *out = nullptr) const;
    int HasRemovableSelection() const;
    int IsSingleFileSelected(bool allowPathGroup) const;
    int CanExecuteDo() const;
    int GetSelectedNode() const;
    int CanSaveProject() const;
    bool InUse() const;

    // --- opening ---
    void OpenNodeFile(const QString &path, bool inEditor);
    void OpenSelected();
    void OpenSelectedInEditor();
    int ExecuteSelectedDo();
    void RunFileFailed(const std::string &path);
    void OnDoubleClick(int row);

    // --- drag and drop ---
    void OnTreeDropNotify(int row);
    void OnDrop();
    // Files dropped from outside onto row: added to its group, sorted and
    // selected; false when the row takes no files.
    bool DropFiles(int row, const QStringList &paths);

    // --- lifecycle and tree editing ---
    int LoadProject(const QString &path);
    int LoadProjectWithBase(const QString &path, const QString &base);
    int NewProject(const QString &path);
    int CloseProject(bool force);
    int QuerySaveProject(bool force);
    void AddNewGroup();
    int GetTargetGroup(int row) const;
    int AddFileToGroup(int group, const QString &path, std::vector<int> *list);
    int SortGroupAndSelect(int group, std::vector<int> &list);
    void AddExistingFiles();
    void AddFile(const QString &path);
    void RemoveSelected();
    void RelinkSelected(const QString &path);

    // --- commands ---
    QMenu *BuildContextMenu();
    void OnTreeRightClick(const QPoint &global);
    void RunCommand(int id);
    void AddNewFile();
    void AddDirectory();
    void AddNewGroupFromSelection();
    void RelinkSelectedFile();
    void OpenContainingFolder();
    void SaveProjectCommand();
    QString GetProjectPath() const;
    void AppendMenuItem(QMenu *menu, int id, const char *key, const QString &suffix);
    void FillOptionsMenu(QMenu *menu);

    // --- properties and renaming ---
    void UpdateProperties();
    int RenameSelectedNode(const QString &name);

    // The window that owns the pane's boxes.
    QWidget *BoxOwner() const;

private:
    void InstallRecord(int rows);
    // Opening a project: the search cleared and a new handle made; then,
    // once the model has opened it, its rows installed (-1, no project
    // kept, when it did not open or has no tree).
    void StartOpening();
    int FinishOpening();
    void StartRename(int row);
    QString BoxText() const;

    QToolBar *toolbar_ = nullptr;
    QToolButton *options_ = nullptr;
    QLineEdit *search_ = nullptr;
    QTreeView *tree_ = nullptr;
    CKrProjectRecord *record_ = nullptr;
    QMenu *optionsMenu_ = nullptr;
};
