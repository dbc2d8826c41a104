// The project manager pane: creation, the tree rebuild, filtering and
// searching, the predicates of the menus, opening items, drag and drop.
#include "ui/projmanager/project_manager.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "include/korva/host/doedit.h"
#include "include/korva/host/quote.h"
#include "ui/filedlg/file_dialogs.h"
#include "ui/msgbox/gui_msgbox.h"
#include "ui/projmanager/project_properties.h"
#include "ui/projmanager/project_registry.h"
#include "ui/projmanager/project_settings_link.h"
#include "ui/projmanager/project_tree.h"
#include "ui/services/gui_services.h"
#include "ui/services/gui_windows.h"
#include "ui/shell/gui_ui_helpers.h"

proj_frame_hooks_t proj_frame_hooks;
proj_open_hooks_t proj_open_hooks;

namespace {

// The options button's icon: a funnel.
QIcon funnel_icon()
{
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QColor(60, 60, 60));
    g.setBrush(QColor(90, 130, 200));
    QPolygon f;
    f << QPoint(1, 2) << QPoint(15, 2) << QPoint(9, 8) << QPoint(9, 14) << QPoint(7, 14) << QPoint(7, 8);
    g.drawPolygon(f);
    return QIcon(p);
}

// The extension of a whole path for opening: after its last ".", empty
// when there is none or it is the first character; lower-cased.
QString open_extension(const QString &path)
{
    const qsizetype dot = path.lastIndexOf('.');
    if (dot <= 0)
        return {};
    return path.mid(dot + 1).toLower();
}

}  // namespace

namespace {

// The command word of a path's extension; null for others.
const char *command_word(const QString &path)
{
    static const struct {
        const char *ext;
        const char *command;
    } table[] = {
        {"dta", "use"}, {"gph", "graph use"}, {"krhlp", "view"},
        {"krsem", "sembuilder"}, {"krpr", "projmanager"}, {"kmcl", "view"},
    };
    const QString ext = open_extension(path);
    for (const auto &row : table)
        if (ext == QLatin1String(row.ext))
            return row.command;
    return nullptr;
}

}  // namespace

std::string proj_command_for_path(const QString &path)
{
    const char *word = command_word(path);
    if (!word)
        return {};
    // The path as one token the kernel takes whole: no macro expansion, no
    // early end of the string.
    std::string quoted;
    if (host_quote_path(path.toStdString(), quoted) != 0)
        return {};
    return std::string(word) + " " + quoted;
}

int OpenFileByExtension(const QString &path)
{
    if (!command_word(path))
        return 0;
    const std::string command = proj_command_for_path(path);
    if (command.empty()) {
        // A dataset or graph is not opened as text instead: the user is told.
        gui_unquotable_path_box(nullptr, path.toStdString());
        return 1;
    }
    gui_submit_command_text(command);
    return 1;
}

// Creation --------------------------------------------------------------------

CKrProjectManager::CKrProjectManager(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pane60039"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    toolbar_ = new QToolBar(QStringLiteral("Toolbar"), this);
    toolbar_->setObjectName(QStringLiteral("Toolbar"));
    toolbar_->setIconSize(QSize(16, 16));
    options_ = new QToolButton(toolbar_);
    options_->setObjectName(QStringLiteral("button40200"));
    options_->setIcon(funnel_icon());
    options_->setToolTip(QStringLiteral("Configure Filter/Search"));
    options_->setPopupMode(QToolButton::InstantPopup);
    optionsMenu_ = new QMenu(options_);
    options_->setMenu(optionsMenu_);
    // The marks always show the current fields: the popup is refilled.
    connect(optionsMenu_, &QMenu::aboutToShow, this, [this] { FillOptionsMenu(optionsMenu_); });
    toolbar_->addWidget(options_);
    search_ = new QLineEdit(toolbar_);
    search_->setObjectName(QStringLiteral("edit32220"));
    search_->setClearButtonEnabled(true);
    search_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    toolbar_->addWidget(search_);
    layout->addWidget(toolbar_);
    connect(search_, &QLineEdit::textChanged, this, [this](const QString &t) {
        searchText = t;
        if (filterMode == 1)
            ApplySearch(t, false);
    });
    connect(search_, &QLineEdit::returnPressed, this, [this] {
        if (filterMode != 0)
            return;
        search_->setFocus();
        ApplySearch(searchText, QApplication::keyboardModifiers() & Qt::ShiftModifier);
    });
    tree_ = new CKrProjectTree(this);
    layout->addWidget(tree_);
    InstallRecord(0);
    tree_->header()->setStretchLastSection(false);
    tree_->setColumnWidth(0, 800);
    tree_->setColumnWidth(1, 100);
    tree_->setColumnHidden(1, true);
    setFocusProxy(tree_);
    UpdateSearchHint();
    proj_pane_register(this);
}

CKrProjectManager::~CKrProjectManager()
{
    proj_pane_unregister(this);
    // Closed without asking: the frame asked before it went.
    if (project) {
        host_project_close(project->id);
        delete project;
        project = nullptr;
    }
}

QWidget *CKrProjectManager::BoxOwner() const
{
    return ownerFrame ? ownerFrame : const_cast<CKrProjectManager *>(this)->window();
}

QString CKrProjectManager::BoxText() const
{
    return search_->text();
}

bool CKrProjectManager::InUse() const
{
    return project && host_project_in_use(project->id) == 1;
}

// The tree ----------------------------------------------------------------------

void CKrProjectManager::InstallRecord(int rows)
{
    auto *fresh = new CKrProjectRecord(project, rows, this);
    fresh->manager = this;
    QAbstractItemModel *old = tree_->model();
    tree_->setModel(fresh);
    record_ = fresh;
    tree_->setColumnHidden(1, true);
    if (old && old != fresh)
        old->deleteLater();
}

void CKrProjectManager::RefreshTree()
{
    const int n = project ? host_project_tree_size(project->id) : 0;
    InstallRecord(n);
}

void CKrProjectManager::Redraw()
{
    tree_->viewport()->update();
}

std::vector<int> CKrProjectManager::SelectedRows() const
{
    std::vector<int> rows;
    if (!tree_->selectionModel())
        return rows;
    for (const QModelIndex &i : tree_->selectionModel()->selectedRows(0))
        rows.push_back(i.row());
    return rows;
}

void CKrProjectManager::SelectRows(const std::vector<int> &rows)
{
    QItemSelectionModel *sel = tree_->selectionModel();
    if (!sel || rows.empty())
        return;
    const int n = record_->rowCount();
    if (rows.front() >= 0 && rows.front() < n)
        tree_->scrollTo(record_->index(rows.front(), 0));
    sel->select(record_->index(0, 0), QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    for (int r : rows)
        if (r >= 0 && r < n)
            sel->select(record_->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    for (int r : rows)
        if (r >= 0 && r < n) {
            sel->setCurrentIndex(record_->index(r, 0), QItemSelectionModel::NoUpdate);
            break;
        }
}

void CKrProjectManager::OnExpandToggle(int row)
{
    if (!project)
        return;
    if (host_project_toggle_collapsed(project->id, row) <= 0)
        return;
    RefreshTree();
    SelectRows({row});
}

void CKrProjectManager::UpdateSearchHint()
{
    search_->setPlaceholderText(
        gui_text_ui_core(filterMode == 1 ? "PROJECTM_LBL_FILTER_HINT" : "PROJECTM_LBL_SEARCH_HINT"));
}

void CKrProjectManager::ApplySearch(const QString &, bool backwards)
{
    if (!project)
        return;
    const int ignore_case = matchCase == 0 ? 1 : 0;
    const int match_any = matchAll == 0 ? 1 : 0;
    const std::string text = searchText.toStdString();
    if (filterMode == 1) {
        if (project->FilterTree(text, ignore_case, match_any, matchMode) >= 0)
            RefreshTree();
        return;
    }
    const std::vector<int> sel = SelectedRows();
    const bool has = !sel.empty();
    const int s = has ? sel.front() : 0;
    int m;
    if (!backwards) {
        m = project->FindInTree(has ? s + 1 : 0, -1, text, ignore_case, match_any, matchMode, 0);
        if (m == PROJ_NOT_FOUND && has)
            m = project->FindInTree(0, s + 1, text, ignore_case, match_any, matchMode, 0);
    } else {
        m = project->FindInTree(has ? s - 1 : -1, has ? -1 : 0, text, ignore_case, match_any, matchMode, 1);
        if (m == PROJ_NOT_FOUND && has && s >= 2)
            m = project->FindInTree(-1, s - 1, text, ignore_case, match_any, matchMode, 1);
    }
    // The model may have expanded groups to show the match.
    RefreshTree();
    if (m >= 0)
        SelectRows({m});
}

// Predicates --------------------------------------------------------------------

int CKrProjectManager::GetSelectedGroup(int *out) const
{
    if (!InUse())
        return 0;
    const std::vector<int> sel = SelectedRows();
    if (sel.size() != 1)
        return 0;
    if (out) {
        const int r = sel.front();
        *out = host_project_node_type(project->id, r) != PROJ_NODE_FILE ? r
                                                                           : host_project_node_parent(project->id, r);
    }
    return 1;
}

int CKrProjectManager::HasRemovableSelection() const
{
    if (!InUse())
        return 0;
    const std::vector<int> sel = SelectedRows();
    return sel.size() > 1 || (sel.size() == 1 && sel.front() != 0) ? 1 : 0;
}

int CKrProjectManager::IsSingleFileSelected(bool allowPathGroup) const
{
    if (!InUse())
        return 0;
    const std::vector<int> sel = SelectedRows();
    if (sel.size() != 1)
        return 0;
    const int kind = host_project_node_type(project->id, sel.front());
    return kind == PROJ_NODE_FILE || (allowPathGroup && kind == PROJ_NODE_PATH_GROUP) ? 1 : 0;
}

int CKrProjectManager::CanExecuteDo() const
{
    if (!IsSingleFileSelected(false))
        return 0;
    const QString path = QString::fromStdString(project->GetNodePath(SelectedRows().front(), 1));
    const qsizetype dot = path.lastIndexOf('.');
    const QString ext = dot > 0 ? path.mid(dot + 1).toLower() : QString();
    return ext == "do" || ext == "ado" || ext == "kavu" ? 1 : 0;
}

int CKrProjectManager::GetSelectedNode() const
{
    if (!project)
        return -1;
    const std::vector<int> sel = SelectedRows();
    if (sel.size() > 1)
        return -1;
    return sel.empty() ? 0 : sel.front();
}

int CKrProjectManager::CanSaveProject() const
{
    if (!project)
        return 0;
    if (host_project_dirty(project->id) != 0)
        return 1;
    return host_project_is_new(project->id) != 0 ? 1 : 0;
}

// Opening -----------------------------------------------------------------------

void CKrProjectManager::OpenNodeFile(const QString &path, bool inEditor)
{
    if (path.isEmpty())
        return;
    if (!proj_file_readable(path))
        return;
    if (!inEditor && OpenFileByExtension(path))
        return;
    if (proj_frame_hooks.open_or_activate)
        proj_frame_hooks.open_or_activate(ownerFrame, path);
    else
        gui_doedit_open_file(path.toUtf8().constData(), "", GUI_DOEDIT_OPEN_ITEM);
}

void CKrProjectManager::OpenSelected()
{
    const std::vector<int> sel = SelectedRows();
    if (!project || sel.size() != 1 || host_project_node_type(project->id, sel.front()) != PROJ_NODE_FILE)
        return;
    OpenNodeFile(QString::fromStdString(project->GetNodePath(sel.front(), 1)), false);
}

void CKrProjectManager::OpenSelectedInEditor()
{
    if (!project)
        return;
    for (int r : SelectedRows())
        if (r != 0 && host_project_node_type(project->id, r) == PROJ_NODE_FILE)
            OpenNodeFile(QString::fromStdString(project->GetNodePath(r, 1)), true);
}

int CKrProjectManager::ExecuteSelectedDo()
{
    const std::vector<int> sel = SelectedRows();
    if (!project || sel.size() != 1 || host_project_node_type(project->id, sel.front()) != PROJ_NODE_FILE)
        return 0;
    // The file runs as the do-file editor runs its own: do with the path
    // as one string token, or, for a name no command line carries whole (a
    // line end, quotes that do not pair up), a copy of the file under a
    // fresh run-file name.
    std::string path = project->GetNodePath(sel.front(), 1);
    std::string line;
    if (host_doedit_run_command(DOEDIT_RUN_DO, path, line) != 0) {
        std::string tmp;
        const QString from = QString::fromStdString(path);
        if (host_doedit_run_file_name(tmp) != 0 || !QFileInfo(from).isFile() ||
            !QFile::copy(from, QString::fromStdString(tmp))) {
            RunFileFailed(path);
            return 0;
        }
        path = tmp;
    }
    if (host_doedit_run_submit(DOEDIT_RUN_DO, path.c_str()) != 0) {
        RunFileFailed(path);
        return 0;
    }
    return 1;
}

// The run file or its command line could not be made: the error box with
// the file's path, and nothing runs.
void CKrProjectManager::RunFileFailed(const std::string &path)
{
    const std::string text = gui_msgbox_text("DOEDIT_MSGBOX_RUN_FILE_FAILED_1");
    std::string detail = gui_msgbox_text("DOEDIT_MSGBOX_RUN_FILE_FAILED_2");
    if (!path.empty())
        detail += "\n" + path;
    gui_msgbox(GUI_MB_ERROR, window(), text.c_str(), detail.c_str(), (const char *)nullptr);
}

void CKrProjectManager::OnDoubleClick(int row)
{
    if (!project || row < 0)
        return;
    if (host_project_node_type(project->id, row) == PROJ_NODE_FILE)
        OpenNodeFile(QString::fromStdString(project->GetNodePath(row, 1)), false);
}

// Drag and drop -----------------------------------------------------------------

void CKrProjectManager::OnTreeDropNotify(int row)
{
    dropRow = row;
    dropRowValid = row >= 0 ? 1 : 0;
}

void CKrProjectManager::OnDrop()
{
    if (!project)
        return;
    const QString box = BoxText();
    int target = -1;
    if (dropRowValid == 1) {
        target = dropRow;
        dropRow = -1;
    }
    std::vector<int> sel = SelectedRows();
    if (target < 0 || sel.empty())
        return;
    std::vector<int32_t> rows(sel.begin(), sel.end());
    const int m = host_project_move_nodes(project->id, &rows, target, !box.isEmpty());
    RefreshTree();
    if (m != 0) {
        QItemSelectionModel *s = tree_->selectionModel();
        s->select(record_->index(0, 0), QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
        if (m > 0)
            SelectRows(std::vector<int>(rows.begin(), rows.begin() + m));
    }
}

bool CKrProjectManager::DropFiles(int row, const QStringList &paths)
{
    const int g = GetTargetGroup(row);
    if (g < 0)
        return false;
    std::vector<int> list;
    for (const QString &p : paths)
        AddFileToGroup(g, p, &list);
    SortGroupAndSelect(g, list);
    UpdateProperties();
    return true;
}
