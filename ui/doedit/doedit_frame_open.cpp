// How a do-file editor frame brings files and projects in: the Open dialog,
// New, the recent do-files and projects, opening for the project manager and
// the application, and New, Open, Close and Save Project. A file that a
// frame shows already comes forward instead of opening twice; a project open
// in another frame brings that frame forward.
#include <QDockWidget>
#include <QFileInfo>
#include <QTabWidget>
#include <QTreeView>

#include <unistd.h>

#include <cstring>
#include <vector>

#include "include/korva/host/files.h"
#include "ui/doedit/doedit_document.h"
#include "ui/doedit/doedit_frame.h"
#include "ui/doedit/doedit_view.h"
#include "ui/filedlg/file_dialogs.h"
#include "ui/msgbox/gui_msgbox.h"
#include "ui/panes/recent_list.h"
#include "ui/projmanager/project_manager.h"
#include "ui/services/gui_windows.h"
#include "ui/shell/gui_file_helpers.h"
#include "ui/shell/gui_regular_files.h"
#include "ui/shell/gui_text_conv.h"
#include "ui/shell/gui_ui_helpers.h"

namespace {

constexpr const char *OPEN_FILTER =
    "%s (*.do;*.ado)|*.do; *.ado|%s (*.dct)|*.dct|%s (*.krhlp;*.hlp)|*.krhlp; *.hlp|%s (*.kmcl)|*.kmcl|"
    "%s (*.kavu)|*.kavu|%s (*.krbcal)|*.krbcal|%s (*.krpr)|*.krpr|%s (*.*)|*.*||";
constexpr const char *PROJECT_FILTER = "%s (*.krpr)|*.krpr|%s (*.*)|*.*||";

// The current folder, or false when it cannot be read.
bool current_folder(std::string *out)
{
    char buf[5286];
    if (!host_file_getcwd(buf))
        return false;
    *out = buf;
    return true;
}

// Back to the folder, without messages.
void restore_folder(const std::string &folder)
{
    std::vector<char> path(folder.size() + 5312, '\0');
    std::memcpy(path.data(), folder.data(), folder.size());
    host_file_chdir(path.data(), 1);
}

QString folder_of(const QString &path)
{
    return path.isEmpty() ? QString() : QFileInfo(path).absolutePath();
}

// A message box's texts as UTF-8.
QByteArray ex(const char *key) { return gui_text_ui_ex(key).toUtf8(); }

}  // namespace

// Algorithm 1: a freshly opened view is prepared.
void CDoEditor::PrepareOpenedView(DoEditView *view)
{
    if (!view)
        return;
    view->UpdateLineNumberMargin();
    view->Send(QsciScintillaBase::SCI_SCROLLCARET);
    view->CheckUtf8AfterOpen();
}

bool doedit_path_names_document(const QString &document_path, const QString &path)
{
    if (document_path.isEmpty() || document_path.compare(path, Qt::CaseInsensitive) != 0)
        return false;
    if (document_path == path)
        return true;
    const QFileInfo asked(path);
    return !asked.exists() || gui_same_path(document_path, path);
}

// Algorithm 2: a document of any frame with that path (letter case
// ignored, unless the name asked for is another file) comes forward.
bool CDoEditor::ActivateOpenFile(const QString &path)
{
    for (DoEditView *v : DoEditView::OpenViews()) {
        DoEditDocument *doc = v->Document();
        if (!doc || !doedit_path_names_document(doc->PathName(), path))
            continue;
        CDoEditor *f = doedit_frame_of(v);
        if (!f)
            continue;
        if (f == this) {
            ActivateChild(v);
        } else {
            doedit_frame_to_front(f);
        }
        return true;
    }
    return false;
}

// Algorithm 3.
void CDoEditor::OpenFile(const QString &path)
{
    const QString full = path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
    if (ActivateOpenFile(full))
        return;
    doedit_frame_loading = true;
    DoEditView *v = OpenDocumentFile(full);
    doedit_frame_loading = false;
    if (v)
        PrepareOpenedView(v);
}

// Algorithm 4: only this frame's documents count.
void CDoEditor::OpenOrActivateFile(const QString &path)
{
    for (int i = 0; i < ChildCount(); ++i) {
        DoEditView *v = Child(i);
        if (v && v->Document() && gui_same_path(v->Document()->PathName(), path)) {
            ActivateChild(v);
            doedit_frame_to_front(this);
            return;
        }
    }
    doedit_frame_loading = true;
    DoEditView *v = OpenDocumentFile(QFileInfo(path).absoluteFilePath());
    doedit_frame_loading = false;
    if (v)
        PrepareOpenedView(v);
}

DoEditView *CDoEditor::NewDocument()
{
    DoEditView *v = OpenDocumentFile(QString());
    UpdateCommandUI();
    return v;
}

// Algorithm 5: the Open dialog.
void CDoEditor::fileOpenDialog()
{
    std::string cwd;
    if (!current_folder(&cwd))
        return;
    file_dialog_request req;
    req.owner = this;
    req.title = gui_text_ui_ex("DLG_TITLE_OPEN").toStdString();
    req.filters = file_dialog_filters(OPEN_FILTER, {"FILE_TYPE_DO_FILES", "FILE_TYPE_DICT_FILES",
                                                    "FILE_TYPE_KRHLP_FILES", "FILE_TYPE_KMCL_FILES",
                                                    "FILE_TYPE_KAVU_FILES", "FILE_TYPE_KRBCAL",
                                                    "FILE_TYPE_KRPR_FILES", "FILE_TYPE_ALL_FILES"});
    req.filter_index = openFilterIndex;
    req.multiple = true;
    req.must_exist = true;
    if (DoEditDocument *doc = ActiveDocument())
        openFolder = folder_of(doc->PathName());
    if (openFolder.isEmpty())
        openFolder = QString::fromStdString(cwd);
    req.initial_folder = openFolder.toStdString();
    file_dialog_answer ans;
    gui_modal_windows(this, 1, 1);
    file_dialog_show(req, &ans);
    gui_modal_windows(this, 0, 1);
    if (ans.accepted) {
        std::vector<std::string> files = ans.paths;
        if (files.empty() && !ans.path.empty())
            files.push_back(ans.path);
        for (const std::string &f : files) {
            const QString path = QFileInfo(QString::fromStdString(f)).absoluteFilePath();
            if (ActivateOpenFile(path))
                continue;
            if (gui_path_extension(path).compare(QLatin1String("krpr"), Qt::CaseInsensitive) == 0) {
                OpenProject(path);
                continue;
            }
            doedit_frame_loading = true;
            DoEditView *v = OpenDocumentFile(path);
            doedit_frame_loading = false;
            if (v)
                PrepareOpenedView(v);
            openFolder = folder_of(path);
        }
        openFilterIndex = ans.filter_index;
    }
    restore_folder(cwd);
    UpdateCommandUI();
}

// Algorithm 6: an entry of the recent do-files.
void CDoEditor::openRecentFile(int index)
{
    CKrRecentFileList *list = gui_recent_list(GUI_RECENT_DOFILES);
    if (!list || index < 0 || index >= list->entries().size())
        return;
    const QString path = list->entries().at(index);
    if (ActivateOpenFile(path))
        return;
    list->Remove(index);
    doedit_frame_loading = true;
    DoEditView *v = OpenDocumentFile(path);
    doedit_frame_loading = false;
    if (v) {
        list->Add(path);
        gui_recent_add_if_kind(path.toUtf8().constData(), 1);
        PrepareOpenedView(v);
    }
    gui_write_recent_lists();
    UpdateCommandUI();
}

// Algorithm 7.
int CDoEditor::OpenProject(const QString &given)
{
    QString path = given;
    // A name that is no regular file is refused before the open project
    // is asked about.
    if (gui_refuse_irregular(this, path))
        return 0;
    // 1. The project open here already, and in use: nothing to do.
    if (projectPane_->project) {
        if (ProjectInUse() != 0 && gui_same_path(projectPane_->GetProjectPath(), path))
            return 1;
    } else if (gui_same_path(projectPane_->GetProjectPath(), path)) {
        return 1;
    }
    // 2. The open project goes first, saved when the user wants.
    if (projectPane_->project) {
        if (ProjectDirty() >= 1) {
            const QByteArray t1 = ex("DOEDIT_PROJECT_MSGBOX_PROJECT_MODIFIED_SAVE_NEW_1.WIN"),
                             t2 = ex("DOEDIT_PROJECT_MSGBOX_PROJECT_MODIFIED_SAVE_NEW_2.WIN"), save = ex("BTN_SAVE"),
                             dont = ex("BTN_DONT_SAVE"), cancel = ex("BTN_CANCEL");
            const int answer = gui_msgbox(GUI_MB_QUESTION, this, t1.constData(), t2.constData(), save.constData(),
                                          dont.constData(), cancel.constData(), nullptr);
            if (answer == 0) {
                projectPane_->project->SaveProject();
                projectPane_->Redraw();
                if (projectPane_->CloseProject(true) == 0)
                    return 1;
            } else if (answer == 1) {
                if (projectPane_->CloseProject(true) == 0)
                    return 1;
            } else {
                return 1;
            }
        } else if (ProjectInUse() != 0) {
            if (projectPane_->CloseProject(true) == 0)
                return 1;
        }
    }
    // 3. Asked for when not given.
    if (path.isEmpty()) {
        std::string cwd;
        if (!current_folder(&cwd))
            return 0;
        file_dialog_request req;
        req.owner = this;
        req.title = gui_text_ui_ex("DLG_TITLE_OPEN").toStdString();
        req.filters = file_dialog_filters(PROJECT_FILTER, {"FILE_TYPE_KRPR_FILES", "FILE_TYPE_ALL_FILES"});
        req.filter_index = projectFilterIndex;
        req.must_exist = true;
        // Where the project chosen last was, else where the system starts.
        req.initial_folder = projectFolder.toStdString();
        file_dialog_answer ans;
        gui_modal_windows(this, 1, 1);
        file_dialog_show(req, &ans);
        gui_modal_windows(this, 0, 1);
        restore_folder(cwd);
        if (ans.accepted) {
            path = QString::fromStdString(ans.path);
            projectFilterIndex = ans.filter_index;
        }
        if (path.isEmpty())
            return 1;
        if (gui_refuse_irregular(this, path))
            return 0;
        projectFolder = folder_of(path);
    }
    path = QFileInfo(path).absoluteFilePath();
    // 4. Another frame holds it: that one comes forward.
    if (CDoEditor *other = gui_doedit_find_by_path(path); other && other != this) {
        doedit_frame_to_front(other);
        return 1;
    }
    // 5. Loaded into this frame's project pane. A project kept in step 2
    // (neither in use nor changed) is closed first: the pane holds one
    // project, and loading over it would keep the old one.
    if (projectPane_->project && projectPane_->CloseProject(true) == 0)
        return 1;
    if (!Pane(DOEDIT_PANE_PROJECT))
        ShowProjectPane();
    const int rc = projectPane_->LoadProject(path);
    if (rc < 0) {
        const QByteArray t1 = ex("DOEDIT_PROJECT_MSGBOX_FAILED_TO_OPEN_INVALID_1"),
                         t2 = ex("DOEDIT_PROJECT_MSGBOX_FAILED_TO_OPEN_INVALID_2");
        gui_msgbox(GUI_MB_ERROR, this, t1.constData(), t2.constData(), nullptr);
    }
    if (rc != 0) {
        UpdateCommandUI();
        return 0;
    }
    doedit_recent_project_add(path);
    if (projectPane_->tree()) {
        projectPane_->tree()->setFocus(Qt::OtherFocusReason);
        projectPane_->UpdateProperties();
    }
    UpdateCommandUI();
    return 1;
}

// Algorithm 9: an entry of the recent projects.
void CDoEditor::openRecentProject(int index)
{
    CKrRecentFileList *list = gui_recent_list(GUI_RECENT_PROJECTS);
    if (!list || index < 0 || index >= list->entries().size())
        return;
    const QString path = list->entries().at(index);
    list->Remove(index);
    if (OpenProject(path) != 0)
        doedit_recent_project_add(path);
    else
        gui_write_recent_lists();
}

// Algorithm 10: New Project.
void CDoEditor::newProject()
{
    if (projectPane_->project && ProjectInUse() == 1) {
        const QByteArray q = ex("DOEDIT_PROJECT_MSGBOX_CLOSE_EXISTING_PROJECT");
        if (gui_msgbox(GUI_MB_QUESTION, this, q.constData(), nullptr, nullptr) != 0)
            return;
        if (projectPane_->CloseProject(false) == 0)
            return;
    }
    file_dialog_request req;
    req.owner = this;
    req.save = true;
    req.title = gui_text_ui_ex("DOEDIT_PROJECT_LBL_ADD_NEW_PROJ").toStdString();
    req.filters = file_dialog_filters(PROJECT_FILTER, {"FILE_TYPE_KRPR_FILES", "FILE_TYPE_ALL_FILES"});
    auto ask = [&](QString *out) {
        file_dialog_answer ans;
        file_dialog_show(req, &ans);
        if (!ans.accepted)
            return false;
        QString p = QString::fromStdString(ans.path);
        // A bare name under the project filter becomes a project file.
        if (!p.isEmpty() && gui_path_extension(p).isEmpty())
            p += gui_default_extension(2, ans.filter_index);
        *out = p;
        return true;
    };
    auto exists_message = [this](const QString &p) {
        const QByteArray m = gui_format_ui_ex("DOEDIT_PROJECT_MSGBOX_PROJECT_FILE_ALREADY_EXISTS_FMT.WIN", "%s",
                                              p.toUtf8().constData())
                                 .toUtf8();
        gui_msgbox_plain(GUI_MB_INFO, this, m.constData(), nullptr, nullptr);
    };
    gui_modal_windows(this, 1, 1);
    QString path;
    if (!ask(&path)) {
        gui_modal_windows(this, 0, 1);
        return;
    }
    while (!path.isEmpty() && QFileInfo::exists(path)) {
        exists_message(path);
        if (!ask(&path)) {
            gui_modal_windows(this, 0, 1);
            return;
        }
    }
    gui_modal_windows(this, 0, 1);
    if (path.isEmpty())
        return;
    path = QFileInfo(path).absoluteFilePath();
    if (QFileInfo::exists(path)) {
        exists_message(path);
        return;
    }
    if (!Pane(DOEDIT_PANE_PROJECT))
        ShowProjectPane();
    if (projectPane_->NewProject(path) != 0) {
        UpdateCommandUI();
        return;
    }
    doedit_recent_project_add(path);
    UpdateCommandUI();
}
