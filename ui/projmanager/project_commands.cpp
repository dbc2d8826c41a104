// The project manager's commands: the tree's context menu and its
// enabling, the matching-options popup, adding a new file or a folder, a
// new group from the selection, relinking, opening the containing folder,
// saving.
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QTreeView>
#include <QUrl>

#include "ui/projmanager/project_handle.h"
#include "ui/filedlg/file_dialogs.h"
#include "ui/msgbox/gui_msgbox.h"
#include "ui/projmanager/project_manager.h"
#include "ui/projmanager/project_settings_link.h"
#include "ui/projmanager/project_tree.h"
#include "ui/services/gui_windows.h"
#include "ui/shell/gui_file_helpers.h"
#include "ui/shell/gui_text_conv.h"
#include "ui/shell/gui_ui_helpers.h"

namespace {

// Finds an entry by the id that AppendMenuItem stored in its data; the first match wins.
// Separators carry no data and read as 0, so a command id must not be 0. Entries of a submenu are
// not searched.
QAction *action_of(QMenu *menu, int id)
{
    for (QAction *a : menu->actions())
        if (a->data().toInt() == id)
            return a;
    return nullptr;
}

// Grays out the listed entries. An id that the menu does not hold is passed over, so callers need
// not know which entries were added.
void disable(QMenu *menu, std::initializer_list<int> ids)
{
    for (int id : ids)
        if (QAction *a = action_of(menu, id))
            a->setEnabled(false);
}

QString format_menu_name(const char *key, const std::string &name)
{
    // The menu text for key must hold one %s, which takes the name: with the name "Data", that
    // spot in the text reads "Data".
    return gui_format_menu(key, "%s", name.c_str());
}

}  // namespace

// Without an open project the result is an empty string, so callers can ask at any time.
QString CKrProjectManager::GetProjectPath() const
{
    return project ? QString::fromStdString(project->path) : QString();
}

// The id in the action's data is the entry's only link to its command: no signal is connected
// here. action_of looks entries up by it, and OnTreeRightClick reads it from the chosen action.
void CKrProjectManager::AppendMenuItem(QMenu *menu, int id, const char *key, const QString &suffix)
{
    QAction *a = menu->addAction(gui_text_menu(key) + suffix);
    a->setData(id);
}

// Adds every entry first, then grays out and relabels by state and selection. Nothing below
// enables an entry again, so the conditions add up: Execute stays gray once CanExecuteDo has
// refused it, whatever is selected. Returns null without a project; otherwise the caller must
// dispose of the menu.
QMenu *CKrProjectManager::BuildContextMenu()
{
    if (!project)
        return nullptr;
    auto *menu = new QMenu(this);
    const QString none;
    AppendMenuItem(menu, PROJ_CMD_OPEN, "FILE_OPEN", none);
    AppendMenuItem(menu, PROJ_CMD_OPEN_IN_EDITOR, "PROJECT_OPEN_IN_DOEDIT", none);
    AppendMenuItem(menu, PROJ_CMD_EXECUTE_DO, "PROJECT_EXECUTE_DO", none);
    menu->addSeparator();
    AppendMenuItem(menu, PROJ_CMD_ADD_NEW_GROUP, "PROJECT_ADD_NEW_GROUP", none);
    AppendMenuItem(menu, PROJ_CMD_GROUP_FROM_SELECTION, "PROJECT_ADD_NEW_GROUP_FROM_SELECTION", none);
    menu->addSeparator();
    AppendMenuItem(menu, PROJ_CMD_ADD_EXISTING, "PROJECT_ADD_EXISTING_FILES", none);
    AppendMenuItem(menu, PROJ_CMD_ADD_DIRECTORY, "PROJECT_ADD_DIRECTORY", none);
    menu->addSeparator();
    AppendMenuItem(menu, PROJ_CMD_ADD_NEW_FILE, "PROJECT_ADD_NEW_FILE", none);
    menu->addSeparator();
    AppendMenuItem(menu, PROJ_CMD_REMOVE, "PROJECT_REMOVE_FROM_PROJECT", none);
    menu->addSeparator();
    AppendMenuItem(menu, PROJ_CMD_RELINK, "PROJECT_RELINK", none);
    AppendMenuItem(menu, PROJ_CMD_OPEN_FOLDER, "PROJECT_OPEN_CONTAINING_FOLDER", none);
    menu->addSeparator();
    AppendMenuItem(menu, PROJ_CMD_CLOSE_PROJECT, "FILE_CLOSE_PROJECT", none);
    AppendMenuItem(menu, PROJ_CMD_SAVE_PROJECT, "FILE_SAVE_PROJECT", none);

    // Only a result of exactly 0 grays out Save; CloseProject asks its save question for results
    // above 0.
    if (host_project_dirty(project->id) == 0)
        disable(menu, {PROJ_CMD_SAVE_PROJECT});
    if (!CanExecuteDo())
        disable(menu, {PROJ_CMD_EXECUTE_DO});
    const std::vector<int> sel = SelectedRows();
    // Puts the name of the group that would receive the new item into the four adding entries. The
    // lookups are not checked for null, so these four entries must have been added before this is
    // called.
    auto relabel = [&](const std::string &name) {
        action_of(menu, PROJ_CMD_ADD_NEW_FILE)->setText(format_menu_name("PROJECT_ADD_NEW_FILE_TO_FMT", name));
        action_of(menu, PROJ_CMD_ADD_NEW_GROUP)->setText(format_menu_name("PROJECT_ADD_NEW_GROUP_TO_FMT", name));
        action_of(menu, PROJ_CMD_ADD_EXISTING)->setText(format_menu_name("PROJECT_ADD_EXISTING_FILES_TO_FMT", name));
        action_of(menu, PROJ_CMD_ADD_DIRECTORY)->setText(format_menu_name("PROJECT_ADD_DIRECTORY_TO_FMT", name));
    };
    if (sel.empty()) {
        // With nothing selected there is no target row. What remains is Close, and Save and
        // Execute where the tests above left them enabled.
        disable(menu, {PROJ_CMD_OPEN, PROJ_CMD_OPEN_IN_EDITOR, PROJ_CMD_GROUP_FROM_SELECTION, PROJ_CMD_REMOVE,
                       PROJ_CMD_RELINK, PROJ_CMD_OPEN_FOLDER, PROJ_CMD_ADD_NEW_GROUP, PROJ_CMD_ADD_NEW_FILE,
                       PROJ_CMD_ADD_EXISTING, PROJ_CMD_ADD_DIRECTORY});
    } else if (sel.size() >= 2) {
        // Several rows have no single target for opening, adding or relinking. Removing them and
        // making a group from them still work, since both take a list of rows.
        disable(menu, {PROJ_CMD_OPEN, PROJ_CMD_OPEN_IN_EDITOR, PROJ_CMD_ADD_NEW_FILE, PROJ_CMD_ADD_NEW_GROUP,
                       PROJ_CMD_ADD_EXISTING, PROJ_CMD_ADD_DIRECTORY, PROJ_CMD_RELINK, PROJ_CMD_OPEN_FOLDER});
    } else {
        const int n = sel.front();
        if (n == 0) {
            // Row 0 is the top of the tree, where AddNewGroup also puts a group when nothing is
            // selected. It can be neither removed nor moved into a new group. The test of the node
            // type below still runs for this row.
            disable(menu, {PROJ_CMD_OPEN, PROJ_CMD_OPEN_IN_EDITOR, PROJ_CMD_RELINK, PROJ_CMD_GROUP_FROM_SELECTION,
                           PROJ_CMD_REMOVE});
            relabel(project->GetNodeName(0));
        }
        const int kind = host_project_node_type(project->id, n);
        if (kind == PROJ_NODE_FILE) {
            // Adding while a file is selected goes to the group around it, as in GetTargetGroup,
            // so the labels name the parent. For a file in row 3 whose parent is row 2, named
            // "Data", the entries speak of "Data". A negative parent leaves the plain labels.
            const int p = host_project_node_parent(project->id, n);
            if (p >= 0)
                relabel(project->GetNodeName(p));
        } else if (kind == PROJ_NODE_GROUP) {
            // A group has no file of its own to open or relink. It takes new items itself, so the
            // labels carry its own name.
            disable(menu, {PROJ_CMD_OPEN, PROJ_CMD_OPEN_IN_EDITOR, PROJ_CMD_RELINK, PROJ_CMD_OPEN_FOLDER});
            relabel(project->GetNodeName(n));
        }
    }
    return menu;
}

void CKrProjectManager::OnTreeRightClick(const QPoint &global)
{
    // Null when no project is open; the right click then does nothing.
    QMenu *menu = BuildContextMenu();
    if (!menu)
        return;
    // exec() blocks in its own event loop until the menu closes, and returns null when it is
    // dismissed, which becomes id 0 and runs nothing. The id is copied out before the menu is
    // given up, and the command runs only after that, so its dialogs never open on top of the
    // menu.
    QAction *chosen = menu->exec(global);
    const int id = chosen ? chosen->data().toInt() : 0;
    menu->deleteLater();
    if (id)
        RunCommand(id);
}

// The one place where ids from both the context menu and the options menu become actions. An id
// not listed here is ignored, so a new entry needs a case as well as a line in its menu.
void CKrProjectManager::RunCommand(int id)
{
    switch (id) {
    case PROJ_CMD_OPEN: OpenSelected(); break;
    case PROJ_CMD_OPEN_IN_EDITOR: OpenSelectedInEditor(); break;
    case PROJ_CMD_EXECUTE_DO: ExecuteSelectedDo(); break;
    case PROJ_CMD_ADD_NEW_GROUP: AddNewGroup(); break;
    case PROJ_CMD_GROUP_FROM_SELECTION: AddNewGroupFromSelection(); break;
    case PROJ_CMD_ADD_EXISTING: AddExistingFiles(); break;
    case PROJ_CMD_ADD_DIRECTORY: AddDirectory(); break;
    case PROJ_CMD_ADD_NEW_FILE: AddNewFile(); break;
    case PROJ_CMD_REMOVE: RemoveSelected(); break;
    case PROJ_CMD_RELINK: RelinkSelectedFile(); break;
    case PROJ_CMD_OPEN_FOLDER: OpenContainingFolder(); break;
    case PROJ_CMD_CLOSE_PROJECT: CloseProject(false); break;
    case PROJ_CMD_SAVE_PROJECT: SaveProjectCommand(); break;
    // The matching options: each applies the search again at once.
    case PROJ_CMD_CONTAINS: matchMode = 0; ApplySearch(searchText, false); break;
    // matchMode goes to the model as it stands, so these numbers must keep their meaning: 0
    // contains, 1 starts with, 2 ends with, 3 whole words.
    case PROJ_CMD_STARTS_WITH: matchMode = 1; ApplySearch(searchText, false); break;
    case PROJ_CMD_ENDS_WITH: matchMode = 2; ApplySearch(searchText, false); break;
    case PROJ_CMD_WHOLE_WORDS: matchMode = 3; ApplySearch(searchText, false); break;
    // The negation keeps the value at 0 or 1, which matters because FillOptionsMenu compares it
    // with 1. The calls into the model pass the opposite sense, ignore_case and match_any.
    case PROJ_CMD_MATCH_CASE: matchCase = !matchCase; ApplySearch(searchText, false); break;
    case PROJ_CMD_MATCH_ALL: matchAll = !matchAll; ApplySearch(searchText, false); break;
    // In mode 1 the search text filters what is added as well: AddDirectory and
    // AddNewGroupFromSelection then take their filtered calls.
    case PROJ_CMD_FILTER: filterMode = 1; UpdateSearchHint(); ApplySearch(searchText, false); break;
    case PROJ_CMD_SEARCH: filterMode = 0; UpdateSearchHint(); ApplySearch(searchText, false); break;
    default: break;
    }
}

void CKrProjectManager::FillOptionsMenu(QMenu *menu)
{
    menu->clear();
    QMenu *sub = menu->addMenu(gui_text_menu("POPUP_MATCHING_OPTIONS"));
    auto add = [this](QMenu *m, int id, const char *key, bool radio, bool marked) {
        QAction *a = m->addAction(gui_text_menu(key));
        a->setData(id);
        a->setCheckable(true);
        a->setChecked(marked);
        if (radio) {
            // A radio item: drawn as one of a set.
            auto *g = m->findChild<QActionGroup *>(QStringLiteral("radio"));
            if (!g) {
                g = new QActionGroup(m);
                g->setObjectName(QStringLiteral("radio"));
            }
            g->addAction(a);
        }
        // Connected after setChecked, and triggered is not emitted by setChecked in any case, so
        // filling the menu runs no command. The id is captured by value because the parameter is
        // gone by the time the user clicks.
        connect(a, &QAction::triggered, this, [this, id] { RunCommand(id); });
    };
    // The order on screen is not the order of the numbers: whole words (3) stands before ends with
    // (2). Each mark must therefore be compared with its own number, not with its position.
    add(sub, PROJ_CMD_CONTAINS, "POPUP_CONTAINS", true, matchMode == 0);
    add(sub, PROJ_CMD_STARTS_WITH, "POPUP_STARTS_WITH", true, matchMode == 1);
    add(sub, PROJ_CMD_WHOLE_WORDS, "POPUP_WHOLE_WORDS", true, matchMode == 3);
    add(sub, PROJ_CMD_ENDS_WITH, "POPUP_ENDS_WITH", true, matchMode == 2);
    sub->addSeparator();
    add(sub, PROJ_CMD_MATCH_CASE, "POPUP_MATCH_CASE", false, matchCase == 1);
    add(sub, PROJ_CMD_MATCH_ALL, "POPUP_MATCH_ALL", false, matchAll == 1);
    menu->addSeparator();
    add(menu, PROJ_CMD_FILTER, "POPUP_FILTER", true, filterMode == 1);
    add(menu, PROJ_CMD_SEARCH, "POPUP_SEARCH", true, filterMode == 0);
}

// Saves at once without a question; the question belongs to closing, in QuerySaveProject.
void CKrProjectManager::SaveProjectCommand()
{
    if (!project)
        return;
    project->SaveProject();
    Redraw();
}

// Add new file ----------------------------------------------------------------

void CKrProjectManager::AddNewFile()
{
    // Goes on only when GetSelectedGroup answers 1, the same condition that AddExistingFiles uses.
    if (GetSelectedGroup(nullptr) != 1)
        return;
    int g = GetSelectedNode();
    if (g < 0)
        return;
    // A save dialog, so that a name which does not exist yet can be entered. The filter text holds
    // five %s, filled in order by the five keys; a filter added to one must be added to the other.
    file_dialog_request req;
    req.owner = parentWidget() ? parentWidget() : this;
    req.save = true;
    req.title = gui_msgbox_text("DLG_TITLE_OPEN");
    req.filters = file_dialog_filters(
        "%s (*.do)|*.do|%s (*.ado)|*.ado|%s (*.kavu)|*.kavu|%s (*.krbcal)|*.krbcal|%s (*.*)|*.*||",
        {"FILE_TYPE_DO", "FILE_TYPE_ADO", "FILE_TYPE_KAVU", "FILE_TYPE_KRBCAL", "FILE_TYPE_ALL_FILES"});
    // Runs the dialog and returns false on cancel, leaving *out untouched. The two
    // gui_modal_windows calls form a pair around the dialog, and the second comes before the test
    // of the answer so that a cancel undoes the first too.
    auto ask = [&](std::string *out) {
        file_dialog_answer ans;
        gui_modal_windows(this, 1, 0);
        file_dialog_show(req, &ans);
        gui_modal_windows(this, 0, 0);
        if (!ans.accepted)
            return false;
        *out = ans.path;
        return true;
    };
    std::string path;
    if (!ask(&path))
        return;
    // Repeats while the chosen file is already on disk. A name that does not exist ends the loop
    // and is created below; an existing one needs the user's answer first.
    while (!path.empty() && QFileInfo::exists(QString::fromStdString(path))) {
        const int e = project->IsFileExistInGroup(g, path, std::string());
        // A row number means that the group already holds this file, and -3 is handled the same
        // way. The user is told and nothing is added.
        if (e >= 0 || e == -3) {
            const QString t = gui_format_ui_ex("DOEDIT_PROJECT_MSGBOX_PROJECT_FILE_ALREADY_IN_GROUP_FMT.WIN", "%s",
                                               path.c_str());
            gui_msgbox(GUI_MB_INFO, BoxOwner(), t.toUtf8().constData(), nullptr, (const char *)nullptr);
            return;
        }
        const QString q = gui_format_ui_ex("DOEDIT_PROJECT_MSGBOX_FILE_ALREADY_EXIST_ADD_QUESTION_FMT.WIN", "%s",
                                           path.c_str());
        // Answer 1 brings the dialog back for another name. With answer 0 the loop ends with path
        // unchanged, and the existing file is added as it is.
        if (gui_msgbox(GUI_MB_QUESTION, BoxOwner(), q.toUtf8().constData(), nullptr, (const char *)nullptr) != 1)
            break;
        if (!ask(&path))
            return;
    }
    if (path.empty())
        return;
    const QString qpath = QString::fromStdString(path);
    if (QFileInfo::exists(qpath)) {
        // The dialogs have run since the first lookup, so the selected node and the file's place
        // in the group are read afresh before anything is added.
        g = GetSelectedNode();
        if (g < 0)
            return;
        const int r = project->IsFileExistInGroup(g, path, std::string());
        if (r >= 0) {
            // The file turned out to be in the group already: its row is selected instead of
            // adding a second entry.
            tree_->selectionModel()->clearSelection();
            SelectRows({r});
            UpdateProperties();
            return;
        }
        if (r == -3)
            return;
    } else {
        // A new, empty file; nothing is said when it cannot be made.
        if (QFileInfo(qpath).exists() || QFileInfo(qpath).isSymLink())
            return;
        // exists() follows links, so a link whose target is missing is caught only by the
        // isSymLink() test above. NewOnly makes open() fail if the file has appeared since that
        // test, so existing content is never truncated.
        QFile f(qpath);
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return;
        f.close();
    }
    // AddFile works out the target group from the selection itself; g is not handed on.
    AddFile(qpath);
    // The frame's hook comes first when one is set; otherwise the file opens through the general
    // editor call.
    if (proj_frame_hooks.open_or_activate)
        proj_frame_hooks.open_or_activate(ownerFrame, qpath);
    else
        gui_doedit_open_file(path.c_str(), "", GUI_DOEDIT_OPEN_ITEM);
}

// Add directory -----------------------------------------------------------------

void CKrProjectManager::AddDirectory()
{
    const int exclude_dot = proj_setting_exclude_dot() ? 1 : 0;
    const std::vector<int> sel = SelectedRows();
    if (!project || sel.size() != 1)
        return;
    const int n = sel.front();
    // An empty result means no folder was chosen, and the tree stays as it is.
    const QString folder = gui_browse_folder(QString(), this, QString());
    if (folder.isEmpty())
        return;
    // Override cursors are stacked, so each set needs one restore. Do not put a return between the
    // two, or the wait cursor stays.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    int r;
    // The filtered call is used only in filter mode with a search text. The model takes
    // ignore_case and match_any, the reverse of the members: matchCase 1 and matchAll 0 are passed
    // as 0 and 1.
    if (filterMode == 1 && !searchText.isEmpty())
        r = project->AddFolderFiltered(n, folder.toStdString(), exclude_dot, searchText.toStdString(),
                                       matchCase == 0 ? 1 : 0, matchAll == 0 ? 1 : 0, matchMode);
    else
        r = project->AddDir(n, folder.toStdString(), exclude_dot);
    QApplication::restoreOverrideCursor();
    // There is no row to select when the filter hides the result, so the user gets a message in
    // place of a selection.
    if (r == PROJ_HIDDEN) {
        gui_msgbox(GUI_MB_INFO, BoxOwner(), gui_msgbox_text("DOEDIT_PROJECT_MSGBOX_ITEM_ADD_NOT_SHOWN_FILTER").c_str(),
                   nullptr, (const char *)nullptr);
        return;
    }
    // r counts rows of the changed tree, so the view must be refreshed before that row is
    // selected.
    if (r >= 0) {
        RefreshTree();
        SelectRows({r});
    }
    UpdateProperties();
}

// New group from the selection --------------------------------------------------

void CKrProjectManager::AddNewGroupFromSelection()
{
    const std::vector<int> sel = SelectedRows();
    if (!project || sel.empty())
        return;
    const std::vector<int32_t> rows(sel.begin(), sel.end());
    const std::string name = gui_msgbox_text("PROJMAN_LBL_NEW_GROUP");
    const QString box = BoxText();
    int r;
    if (!box.isEmpty() && filterMode == 1)
        r = host_project_add_group_with_selection_filtered(project->id, rows, name, box.toStdString(),
                                                           matchCase == 0 ? 1 : 0, matchAll == 0 ? 1 : 0, matchMode);
    else
        r = project->AddNewGroupWithSelection(rows.data(), (int)rows.size(), name);
    RefreshTree();
    // Row 0 is the top of the tree and can never be the new group, so 0 counts as a failure along
    // with the negative results. The name is opened for editing at once, since every new group
    // starts with the same label.
    if (r >= 1) {
        SelectRows({r});
        StartRename(r);
        return;
    }
    gui_dialog_message_box(BoxOwner(), "Failed to add the selection to a new group. Make sure you select only "
                                       "siblings of a group.", "Korva", 0x10);
}

// Relink --------------------------------------------------------------------------

void CKrProjectManager::RelinkSelectedFile()
{
    // Checked before the dialog opens so that the user is not asked for a file in vain;
    // RelinkSelected checks again, as it reads the selection itself.
    const std::vector<int> sel = SelectedRows();
    if (!project || sel.size() != 1 || host_project_node_type(project->id, sel.front()) != PROJ_NODE_FILE)
        return;
    file_dialog_request req;
    req.owner = parentWidget() ? parentWidget() : this;
    req.title = gui_msgbox_text("DLG_TITLE_OPEN");
    req.filters = file_dialog_filters(
        "%s (*.do;*.ado)|*.do; *.ado|%s (*.dct)|*.dct|%s (*.krhlp;*.hlp)|*.krhlp; *.hlp|%s (*.kmcl)|*.kmcl|"
        "%s (*.kavu)|*.kavu|%s (*.krbcal)|*.krbcal|%s (*.krpr)|*.krpr|%s (*.*)|*.*||",
        {"FILE_TYPE_DO_FILES", "FILE_TYPE_DICT_FILES", "FILE_TYPE_KRHLP_FILES", "FILE_TYPE_KMCL_FILES",
         "FILE_TYPE_KAVU_FILES", "FILE_TYPE_KRBCAL", "FILE_TYPE_KRPR_FILES", "FILE_TYPE_ALL_FILES"});
    req.must_exist = true;
    req.filter_index = addFilterIndex;
    req.initial_folder = addFolder.toStdString();
    // The working directory is saved here and set back after the dialog. When it cannot be read
    // there would be nothing to set back, so the command stops before the dialog.
    const QString cwd = QDir::currentPath();
    if (cwd.isEmpty())
        return;
    file_dialog_answer ans;
    gui_modal_windows(this, 1, 0);
    file_dialog_show(req, &ans);
    gui_modal_windows(this, 0, 0);
    // Comes before the test of the answer, so that a cancelled dialog restores the directory too.
    QDir::setCurrent(cwd);
    if (!ans.accepted)
        return;
    // Kept only after an accepted dialog; a cancel leaves the remembered filter alone.
    addFilterIndex = ans.filter_index;
    if (!ans.path.empty())
        RelinkSelected(QString::fromStdString(ans.path));
}

// Open containing folder ----------------------------------------------------------

void CKrProjectManager::OpenContainingFolder()
{
    const std::vector<int> sel = SelectedRows();
    if (!project || sel.size() != 1)
        return;
    const int n = sel.front();
    // The 1 asks for the absolute path.
    const QString path = QString::fromStdString(project->GetNodePath(n, 1));
    if (path.isEmpty())
        return;
    // A readable file is shown in its folder. When the file is missing or cannot be read, control
    // falls through to the folder alone, so the place where it should be can still be opened.
    if (proj_file_readable(path)) {
        if (proj_open_hooks.show_file)
            proj_open_hooks.show_file(path);
        else
            gui_explorer_show_file(path);
        return;
    }
    const QString folder = QString::fromStdString(project->GetNodeParentPath(n));
    // Only an existing directory is handed on; a parent path that is gone, or that names a file,
    // ends here.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return;
    // The folder in the desktop's file manager, no shell involved.
    if (proj_open_hooks.open_folder)
        proj_open_hooks.open_folder(folder);
    else
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}
