// The project manager's lifecycle and tree editing: opening, creating and
// closing a project with its save question, new groups, adding files by
// dialog or one by one, removing the selection, relinking a file.
#include <QDir>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTreeView>

#include <algorithm>

#include "ui/projmanager/project_handle.h"
#include "ui/filedlg/file_dialogs.h"
#include "ui/msgbox/gui_msgbox.h"
#include "ui/projmanager/project_manager.h"
#include "ui/projmanager/project_tree.h"
#include "ui/services/gui_windows.h"
#include "ui/shell/gui_ui_helpers.h"

namespace {

std::string utf8(const QString &s)
{
    return s.toStdString();
}

}  // namespace

// First half of opening: clears the search state and makes an empty handle with id -1. The caller
// then fills in id and path and must call FinishOpening. No project may be open on entry, since
// the pointer is overwritten.
void CKrProjectManager::StartOpening()
{
    // With signals blocked, clearing the box does not reach whatever listens for its changes while
    // no project is in place. searchText is not updated that way either, so it is cleared by hand.
    search_->blockSignals(true);
    search_->clear();
    search_->blockSignals(false);
    searchText.clear();
    project = new CProjectHandle;
    project->manager = this;
}

// Second half of opening: returns 0 with the rows installed, or -1 with project back at null, so a
// failed open leaves no half-made handle behind.
int CKrProjectManager::FinishOpening()
{
    if (project->id < 0) {
        delete project;
        project = nullptr;
        return -1;
    }
    host_project_tree_depth_list(project->id);
    const int n = host_project_tree_size(project->id);
    if (n < 0) {
        // The model did open the project here, so it must be closed there before the handle that
        // holds its id is deleted. The first failure above has no valid id to close.
        host_project_close(project->id);
        delete project;
        project = nullptr;
        return -1;
    }
    InstallRecord(n);
    UpdateProperties();
    return 0;
}

int CKrProjectManager::LoadProject(const QString &path)
{
    // An open project is kept and 0 is returned without loading path; a caller that wants to
    // switch must call CloseProject first.
    if (project)
        return 0;
    StartOpening();
    project->id = host_project_open(utf8(path), 0);
    project->path = project->id >= 0 ? utf8(path) : std::string();
    return FinishOpening();
}

int CKrProjectManager::LoadProjectWithBase(const QString &path, const QString &base)
{
    if (project)
        return 0;
    StartOpening();
    // The handle takes its full path from the model, because path may be relative to base.
    // LoadProject stores its path as given.
    project->OpenProject2(utf8(path), utf8(base));
    return FinishOpening();
}

int CKrProjectManager::NewProject(const QString &path)
{
    // Makes a project only when none is open. With one open, its handle is kept, the search is
    // cleared and its rows are installed again.
    if (!project)
        project = new CProjectHandle(std::string(), utf8(path));
    search_->blockSignals(true);
    search_->clear();
    search_->blockSignals(false);
    searchText.clear();
    if (project->id < 0) {
        delete project;
        project = nullptr;
        return -1;
    }
    host_project_tree_depth_list(project->id);
    project->manager = this;
    InstallRecord(host_project_tree_size(project->id));
    UpdateProperties();
    return 0;
}

// Returns 1 when no project is open afterwards, also when there was none, and 0 when the user
// cancelled and it stays open. With force, unsaved changes are dropped without a question.
int CKrProjectManager::CloseProject(bool force)
{
    if (!project)
        return 1;
    if (!force && host_project_dirty(project->id) > 0 && QuerySaveProject(false) == 0)
        return 0;
    // The model closes first, while the id is still at hand. project is null before InstallRecord
    // and UpdateProperties run, so neither can reach the deleted handle through it.
    host_project_close(project->id);
    project->id = -1;
    delete project;
    project = nullptr;
    InstallRecord(0);
    UpdateProperties();
    return 1;
}

// Returns 1 when the caller may go on and 0 when it must stop. With force it saves without asking.
int CKrProjectManager::QuerySaveProject(bool force)
{
    if (!project)
        return 1;
    if (!force) {
        const std::string main = gui_msgbox_text("DOEDIT_PROJECT_MSGBOX_PROJECT_MODIFIED_SAVE");
        const QString detail =
            gui_format_ui_ex("MSGBOX_CONFIRM_SAVE_CHANGES_FMT", "%s", GetProjectPath().toUtf8().constData());
        const int answer = gui_msgbox(GUI_MB_QUESTION, BoxOwner(), main.c_str(), detail.toUtf8().constData(),
                                      gui_msgbox_text("BTN_SAVE").c_str(), gui_msgbox_text("BTN_DONT_SAVE").c_str(),
                                      gui_msgbox_text("BTN_CANCEL").c_str(), (const char *)nullptr);
        // The answers follow the order of the buttons: 0 Save, 1 Don't save, and anything else
        // counts as Cancel. Changing the order of the buttons means changing these tests.
        if (answer == 1)
            return 1;
        if (answer != 0)
            return 0;   // Cancel, or the box closed without an answer
    }
    project->SaveProject();
    Redraw();
    return 1;
}

void CKrProjectManager::AddNewGroup()
{
    if (!project)
        return;
    const std::vector<int> sel = SelectedRows();
    if (sel.size() > 1)
        return;
    // Without a selection the group goes under row 0, the top of the tree.
    const int parent = sel.size() == 1 ? sel.front() : 0;
    const int g = project->AddNewGroup(parent, gui_msgbox_text("PROJMAN_LBL_NEW_GROUP"));
    if (g < 0)
        return;
    // g is a row of the changed tree, so the refresh has to come before selecting and renaming it.
    RefreshTree();
    tree_->selectionModel()->clearSelection();
    SelectRows({g});
    StartRename(g);
}

// The record must already contain the row, so callers refresh the tree first. NoUpdate moves the
// current index without touching the selection that the caller has just made.
void CKrProjectManager::StartRename(int row)
{
    const QModelIndex i = record_->index(row, 0);
    tree_->scrollTo(i);
    tree_->selectionModel()->setCurrentIndex(i, QItemSelectionModel::NoUpdate);
    tree_->edit(i);
}

// A file row gives its parent and any other row gives itself, so new items land beside a selected
// file or inside a selected group. Returns -1 for a negative row or without a project.
int CKrProjectManager::GetTargetGroup(int row) const
{
    if (row < 0 || !project)
        return -1;
    if (host_project_node_type(project->id, row) != PROJ_NODE_FILE)
        return row;
    return host_project_node_parent(project->id, row);
}

// Returns 0 when the file is in the group afterwards or the path has no file name, and a negative
// value on failure. A file that is already there is not added twice: its row goes into the list,
// so it ends up selected like a new one.
int CKrProjectManager::AddFileToGroup(int group, const QString &path, std::vector<int> *list)
{
    const int e = project->IsFileExistInGroup(group, utf8(path), std::string());
    if (e >= 0) {
        if (list)
            list->push_back(e);
        return 0;
    }
    if (e != PROJ_NOT_FOUND)
        return -1;
    // The name is what follows the last slash: in "/data/a.do" the slash is at 5 and the name is
    // "a.do". "/data/" has nothing after the slash, so nothing is added. Only forward slashes
    // count, so paths must use them.
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0 || slash + 1 >= path.size())
        return 0;
    const QString name = path.mid(slash + 1);
    const QString box = BoxText();
    int r;
    if (!box.isEmpty())
        r = project->AddFileAtFilter(group, utf8(path), utf8(box), matchAll == 0 ? 1 : 0);
    else
        // At the end of the group: the rows already in the added-rows list
        // (earlier in the group) keep their numbers.
        r = host_project_add_node_at(project->id, group, utf8(name), PROJ_NODE_FILE, utf8(path), -1, 0);
    // PROJ_HIDDEN is not a failure: the value goes into the list like a row, so AddFile still
    // finds its one entry and carries on.
    if (r < 0 && r != PROJ_HIDDEN)
        return r;
    if (list)
        list->push_back(r);
    return 0;
}

int CKrProjectManager::SortGroupAndSelect(int group, std::vector<int> &list)
{
    if (!list.empty()) {
        // The model sorts the group and writes the rows' new numbers into this vector, which are
        // then copied back for selecting. The copy writes over existing elements, so the model
        // must not return more rows than it was given.
        std::vector<int32_t> rows(list.begin(), list.end());
        if (host_project_sort_rows(project->id, group, &rows) < 0)
            return -1;
        std::copy(rows.begin(), rows.end(), list.begin());
    }
    // Also runs for an empty list, so the tree is refreshed even when nothing was added.
    RefreshTree();
    if (!list.empty())
        SelectRows(list);
    return 0;
}

void CKrProjectManager::AddExistingFiles()
{
    if (GetSelectedGroup(nullptr) != 1)
        return;
    const int g = GetTargetGroup(SelectedRows().front());
    file_dialog_request req;
    req.owner = parentWidget() ? parentWidget() : this;
    req.title = gui_msgbox_text("DLG_TITLE_OPEN");
    req.filters = file_dialog_filters("%s (*.do;*.ado)|*.do; *.ado|%s (*.dta)|*.dta|%s (*.gph)|*.gph|%s (*.kavu)|*.kavu|%s (*.*)|*.*||",
                                      {"FILE_TYPE_DO_FILES", "FILE_TYPE_DTA_FILES", "FILE_TYPE_GPH_FILES",
                                       "FILE_TYPE_KAVU_FILES", "FILE_TYPE_ALL_FILES"});
    req.must_exist = true;
    req.multiple = true;
    req.filter_index = addFilterIndex;
    req.initial_folder = utf8(addFolder);
    // Browsing in the dialog leaves the working directory as it was.
    const QString cwd = QDir::currentPath();
    if (cwd.isEmpty())
        return;
    file_dialog_answer ans;
    // Paired with the call after the dialog; both must pass the same last argument.
    gui_modal_windows(this, 1, 1);
    file_dialog_show(req, &ans);
    gui_modal_windows(this, 0, 1);
    QDir::setCurrent(cwd);
    std::vector<int> list;
    if (ans.accepted) {
        // When the answer carries no list, its single path is used as a list of one.
        const std::vector<std::string> chosen = ans.paths.empty() ? std::vector<std::string>{ans.path} : ans.paths;
        // One file that fails does not stop the others: the result is not looked at, and only
        // files that reached the list are sorted and selected.
        for (const std::string &f : chosen)
            AddFileToGroup(g, QString::fromStdString(f), &list);
        addFilterIndex = ans.filter_index;
    }
    SortGroupAndSelect(g, list);
    UpdateProperties();
}

void CKrProjectManager::AddFile(const QString &path)
{
    if (!project)
        return;
    // No selection means the top group, row 0, and several rows are refused because the target
    // would be unclear.
    const std::vector<int> sel = SelectedRows();
    if (sel.size() > 1)
        return;
    const int g = sel.size() == 1 ? GetTargetGroup(sel.front()) : 0;
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0 || slash + 1 >= path.size())
        return;
    std::vector<int> list;
    if (AddFileToGroup(g, path, &list) >= 0 && list.size() == 1) {
        SortGroupAndSelect(g, list);
        UpdateProperties();
    }
}

void CKrProjectManager::RemoveSelected()
{
    if (!project)
        return;
    std::vector<int> sel = SelectedRows();
    if (sel.empty())
        return;
    const QString text = gui_format_ui_ex("PROJMAN_MSGBOX_CONFIRM_REMOVE_SELECTED_ITEMS_FMT", "%d", (int)sel.size());
    // Answer 0 confirms; any other answer leaves the tree alone.
    if (gui_msgbox(GUI_MB_QUESTION, BoxOwner(), text.toUtf8().constData(), nullptr, (const char *)nullptr) != 0)
        return;
    if (!BoxText().isEmpty()) {
        // Under a filter the whole list goes over in one call, so the numbering is left to the
        // model.
        host_project_remove_nodes_filtered(project->id, std::vector<int32_t>(sel.begin(), sel.end()));
    } else {
        // From the highest row down, whatever order the rows were selected
        // in, so that the rows not yet removed keep their numbers.
        std::sort(sel.begin(), sel.end(), std::greater<int>());
        // Stops at the first failure; the rows removed so far stay removed, and the refresh below
        // shows the result.
        for (int r : sel)
            if (host_project_remove_node(project->id, r) < 0)
                break;
    }
    RefreshTree();
    UpdateProperties();
}

// Points the selected file node at path. The search box decides the call: with text in it the
// model also applies the filter, so the node may move or drop out of view.
void CKrProjectManager::RelinkSelected(const QString &path)
{
    if (!project)
        return;
    const QString box = BoxText();
    const std::vector<int> sel = SelectedRows();
    if (sel.size() != 1 || host_project_node_type(project->id, sel.front()) != PROJ_NODE_FILE)
        return;
    const int r = sel.front();
    auto already = [&] {
        const QString detail = gui_format_ui_ex("DOEDIT_PROJECT_MSGBOX_PROJECT_FILE_ALREADY_IN_GROUP_FMT.WIN", "%s",
                                                path.toUtf8().constData());
        gui_msgbox(GUI_MB_INFO, BoxOwner(), detail.toUtf8().constData(), nullptr, (const char *)nullptr);
    };
    if (!box.isEmpty()) {
        const int k = project->SetNodePathWithFilter(r, utf8(path), utf8(box), matchCase == 0 ? 1 : 0,
                                                     matchAll == 0 ? 1 : 0, matchMode);
        if (k >= 0) {
            Redraw();
            QItemSelectionModel *s = tree_->selectionModel();
            tree_->scrollTo(record_->index(k, 0));
            // Deselecting r comes before selecting k, so that when the row has not moved (k equals
            // r) it still ends up selected.
            s->select(record_->index(r, 0), QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
            s->select(record_->index(k, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        } else if (k == PROJ_HIDDEN) {
            gui_msgbox(GUI_MB_INFO, BoxOwner(), gui_msgbox_text("DOEDIT_PROJECT_MSGBOX_RELINK_NOT_SHOWN_FILTER").c_str(),
                       nullptr, (const char *)nullptr);
            RefreshTree();
            // The relinked row is no longer shown, so the view moves to the row above it: for r =
            // 4, row 3. Row 0 has none above, and the refreshed tree may be shorter, hence both
            // bounds.
            if (r - 1 >= 0 && r - 1 < record_->rowCount())
                tree_->scrollTo(record_->index(r - 1, 0));
        } else if (k == PROJ_IN_GROUP) {
            already();
        }
    } else {
        const int k = project->ChgNodePath(r, utf8(path));
        if (k >= 0) {
            RefreshTree();
            // The node may have a new number after the change, so k is selected and not r.
            SelectRows({k});
        } else if (k == PROJ_IN_GROUP) {
            already();
        }
    }
    // Runs after every outcome, so the properties match the tree even when the relink was refused.
    UpdateProperties();
}
