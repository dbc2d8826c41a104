// Renaming a node of the project tree (in place in the tree or in the
// properties pane): the questions, the model's plain or filtered rename,
// the failure message, the selection, and the open editor that follows.
#include <QFile>
#include <QItemSelectionModel>
#include <QTreeView>

#include "ui/projmanager/project_handle.h"
#include "ui/msgbox/gui_msgbox.h"
#include "ui/projmanager/project_manager.h"
#include "ui/projmanager/project_tree.h"
#include "ui/shell/gui_file_helpers.h"
#include "ui/shell/gui_ui_helpers.h"

namespace {

// Whether a typed name cannot name a node (nor its file on disk): empty or
// only blanks, the folder names "." and "..", or holding a slash or a
// control character (a line end, a carriage return, a tab).
bool name_refused(const QString &name)
{
    if (name.trimmed().isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return true;
    for (const QChar c : name)
        if (c == QLatin1Char('/') || c.category() == QChar::Other_Control)
            return true;
    return false;
}

}  // namespace

int CKrProjectManager::RenameSelectedNode(const QString &name)
{
    const std::vector<int> sel = SelectedRows();
    if (!project || !tree_->selectionModel() || sel.size() != 1)
        return 0;
    const int n = sel.front();
    const QString old = QString::fromStdString(project->GetNodeName(n));
    if (name.compare(old, Qt::CaseInsensitive) == 0) {
        UpdateProperties();
        return 0;
    }
    // A name that cannot be one is refused before any question, the node
    // and its file left as they are.
    if (name_refused(name)) {
        gui_msgbox(GUI_MB_ERROR, BoxOwner(), gui_msgbox_text("DOEDIT_PROJECT_MSGBOX_PROJECT_RENAME_BAD_NAME").c_str(),
                   nullptr, (const char *)nullptr);
        UpdateProperties();
        return 0;
    }
    const int kind = host_project_node_type(project->id, n);
    QWidget *view = nullptr;
    if (kind == PROJ_NODE_FILE) {
        const QString path = QString::fromStdString(project->GetNodePath(n, 1));
        // Only a file that can be read has an editor to tell.
        if (proj_file_readable(path)) {
            if (proj_frame_hooks.find_view)
                view = proj_frame_hooks.find_view(ownerFrame, path);
        }
    }
    auto follow = [&](const std::string &path) {
        if (view && !path.empty() && proj_frame_hooks.view_set_path)
            proj_frame_hooks.view_set_path(view, QString::fromStdString(path));
    };
    if (n == 0 && gui_msgbox(GUI_MB_QUESTION, BoxOwner(),
                             gui_msgbox_text("DOEDIT_PROJECT_MSGBOX_PROJECT_RENAME_AUTOSAVE").c_str(), nullptr,
                             (const char *)nullptr) == 1) {
        UpdateProperties();
        return 0;
    }
    const QString old_ext = gui_path_extension(old);
    if (!old_ext.isEmpty() && old_ext.compare(gui_path_extension(name), Qt::CaseInsensitive) != 0) {
        if (gui_msgbox(GUI_MB_QUESTION, BoxOwner(), gui_msgbox_text("DOEDIT_PROJECT_MSGBOX_PROJECT_CHANGE_EXT_1").c_str(),
                       gui_msgbox_text("DOEDIT_PROJECT_MSGBOX_PROJECT_CHANGE_EXT_2").c_str(),
                       (const char *)nullptr) == 1) {
            UpdateProperties();
            return 0;
        }
    }
    auto fail = [&] {
        const QString t = gui_format_ui_ex("DOEDIT_PROJECT_MSGBOX_PROJECT_RENAME_FILE_FAIL_FMT.WIN", "%s",
                                           name.toUtf8().constData());
        gui_msgbox(GUI_MB_ERROR, BoxOwner(), t.toUtf8().constData(), nullptr, (const char *)nullptr);
        UpdateProperties();
        return 0;
    };
    auto select_row = [&](int r, int deselect) {
        QItemSelectionModel *s = tree_->selectionModel();
        s->select(record_->index(deselect, 0), QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
        if (r >= 0 && r < record_->rowCount()) {
            tree_->scrollTo(record_->index(r, 0));
            s->select(record_->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    };
    const std::string utf8 = name.toStdString();
    if (filterMode == 1 && !searchText.isEmpty()) {
        const int r = project->ChgNodeNameWithFilter(n, utf8, searchText.toStdString(), matchCase == 0 ? 1 : 0,
                                                     matchAll == 0 ? 1 : 0, matchMode);
        if (r == PROJ_HIDDEN) {
            gui_msgbox(GUI_MB_INFO, BoxOwner(),
                       gui_msgbox_text("DOEDIT_PROJECT_MSGBOX_FILE_RENAME_NOT_SHOWN_FILTER").c_str(), nullptr,
                       (const char *)nullptr);
            RefreshTree();
            UpdateProperties();
            if (view)
                follow(project->GetTempNodePath());
            return 1;
        }
        if (r < 0)
            return fail();
        if (n == 0) {
            project->path = project->GetNodePath(0, 0);
            project->SaveProject();
        }
        // The model's rows changed shape only when the project was saved.
        RefreshTree();
        select_row(r, 0);
        UpdateProperties();
        follow(project->GetNodePath(r, 1));
        return 1;
    }
    const int r = project->ChgNodeName(n, utf8);
    if (r < 0)
        return fail();
    if (n == 0) {
        project->path = project->GetNodePath(0, 0);
        project->SaveProject();
    }
    select_row(r, n);
    Redraw();
    UpdateProperties();
    follow(project->GetNodePath(r, 1));
    return 1;
}
