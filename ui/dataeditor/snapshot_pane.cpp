// The Snapshots pane.
#include "ui/dataeditor/snapshot_pane.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMainWindow>
#include <QStandardItemModel>
#include <QStyle>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

#include <cstring>

#include "include/korva/host/data_editor.h"
#include "include/korva/host/files.h"
#include "include/korva/host/quote.h"
#include "ui/dataeditor/data_grid.h"
#include "ui/dataeditor/de_link.h"
#include "ui/dataeditor/de_prefs.h"
#include "ui/filedlg/file_dialogs.h"
#include "ui/msgbox/gui_msgbox.h"
#include "ui/panes/pane_links.h"
#include "ui/shell/gui_ui_helpers.h"
#include "ui/varmanage/ve_prefs.h"

// Turns clicks in a list of snapshots into `snapshot` command lines and redraws the list from the
// host's records. The tool bar's handlers read the selected rows, ask for a label or a
// confirmation, build a line and pass it to the grid, leaving the list's rows as they are.
// RefreshFromKernel later empties and refills the rows, using last_focused_ and added_ to decide
// where the focus lands. Rows stay in ascending snapshot number, which the focus after a save
// relies on. The hook object below lets a caller answer the label box without showing it.
snapshot_pane_hooks_t snapshot_pane_hooks;

namespace {

// Text carries the proposed label in and the typed one out. On a cancel of the box, or when no box
// can be shown, it is left as it was and the caller submits nothing.
bool ask_text(QWidget *parent, const QString &title, const QString &content, QString *text)
{
    // The hook comes before the check for a visible box, so it also answers where no box could be
    // shown.
    if (snapshot_pane_hooks.input) return snapshot_pane_hooks.input(parent, title, content, text);
    if (!gui_msgbox_can_show()) return false;
    QInputDialog box(parent);
    box.setWindowTitle(title);
    box.setLabelText(content);
    box.setTextValue(*text);
    box.setOkButtonText(gui_text_ui_ex("BTN_OK"));
    box.setCancelButtonText(gui_text_ui_ex("BTN_CANCEL"));
    if (box.exec() != QDialog::Accepted) return false;
    *text = box.textValue();
    return true;
}

// Hands a line to the grid's submit callback; false without a grid.
bool submit(const std::string &line)
{
    DataGrid *g = de_editor_grid();
    if (!g) return false;
    dataed_submit(g, line.c_str());
    return true;
}

// The boxes belong to the Data Editor's window (the pane's when there is none).
QWidget *box_owner(QWidget *fallback)
{
    if (QMainWindow *w = de_editor()) return w;
    return fallback;
}

}  // namespace

// Labels of up to 80 units pass unchanged. With 79 plain letters followed by an emoji, 81 units in
// all, unit 79 (from 0) is the first half of the emoji's pair, so the cut falls back to 79 units
// and drops the emoji whole.
QString snapshot_label_cut(const QString &label)
{
    if (label.size() <= SNAP_LABEL_UNITS) return label;
    int n = SNAP_LABEL_UNITS;
    if (label.at(n - 1).isHighSurrogate()) --n;
    return label.left(n);
}

// An empty label gives the bare line "snapshot save" with no label option. The label is cut before
// it is quoted, so the quoting marks do not count towards the 80 units and the cut cannot remove a
// closing one.
int snapshot_save_line(const QString &label, std::string *out)
{
    out->clear();
    const QString cut = snapshot_label_cut(label);
    std::string quoted;
    if (!cut.isEmpty() && host_quote_text(cut.toUtf8().toStdString(), quoted) != 0) return 198;
    *out = "snapshot save";
    if (!cut.isEmpty()) *out += ", label(" + quoted + ")";
    return 0;
}

// Unlike the save line, this one has no short form for an empty label: the text goes through the
// quoting whatever its length. Out is cleared first, so a return of 198 leaves it empty.
int snapshot_label_line(int32_t n, const QString &label, std::string *out)
{
    out->clear();
    std::string quoted;
    if (host_quote_text(snapshot_label_cut(label).toUtf8().toStdString(), quoted) != 0) return 198;
    *out = "snapshot label " + std::to_string(n) + " " + quoted;
    return 0;
}

// Builds the tool bar, then the list with its model, then the connections, and fills the rows
// last, because FillList and UpdateButtons use all of these.
CSnapshotPane::CSnapshotPane(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SnapshotPane"));
    setWindowTitle(gui_text_ui_core("LBL_WINDOW_SNAPSHOT"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    toolbar_ = new QToolBar(QStringLiteral("Snapshots"), this);
    toolbar_->setObjectName(QStringLiteral("Snapshots"));
    toolbar_->setIconSize(QSize(ve_scale_x(16), ve_scale_y(16)));
    QStyle *st = style();
    struct button { int id; QStyle::StandardPixmap icon; };
    // An id of 0 stands for a separator, and the icon beside it is not used.
    const button buttons[] = {{SNAP_CMD_SAVE, QStyle::SP_DialogSaveButton},
                              {SNAP_CMD_REMOVE, QStyle::SP_TrashIcon},
                              {0, QStyle::SP_CustomBase},
                              {SNAP_CMD_RELABEL, QStyle::SP_FileDialogContentsView},
                              {0, QStyle::SP_CustomBase},
                              {SNAP_CMD_RESTORE, QStyle::SP_BrowserReload}};
    for (const button &b : buttons) {
        if (!b.id) {
            toolbar_->addSeparator();
            continue;
        }
        QAction *a = toolbar_->addAction(st->standardIcon(b.icon), QString());
        // The id kept in the action's data is what action() searches by.
        a->setData(b.id);
        a->setObjectName(QStringLiteral("cmd%1").arg(b.id));
        // The id is captured by value because the table and the loop variable are gone by the time
        // a button is clicked.
        connect(a, &QAction::triggered, this, [this, id = b.id] {
            if (id == SNAP_CMD_SAVE) OnSave();
            else if (id == SNAP_CMD_RELABEL) OnRelabel();
            else if (id == SNAP_CMD_REMOVE) OnRemove();
            else OnRestore();
        });
    }
    layout->addWidget(toolbar_);

    rows_ = new QStandardItemModel(0, 4, this);
    rows_->setHorizontalHeaderLabels({gui_text_ui_core("LBL_SNAPSHOT_HEADER_NUM"),
                                      gui_text_ui_core("LBL_SNAPSHOT_HEADER_LABEL"),
                                      gui_text_ui_core("LBL_SNAPSHOT_HEADER_TIMESTAMP"),
                                      gui_text_ui_core("LBL_SNAPSHOT_HEADER_SOURCE")});
    list_ = new QTreeView(this);
    list_->setObjectName(QStringLiteral("report%1").arg(SNAP_LIST_ID));
    gui_report_apply_theme(list_);
    list_->setModel(rows_);
    list_->setRootIsDecorated(false);
    // Sorting stays off so that rows keep the order in which FillList appends them;
    // RefreshFromKernel takes the last row for the newest snapshot.
    list_->setSortingEnabled(false);
    // Several rows can be selected for a removal; relabel and restore check for exactly one
    // themselves.
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QHeaderView *h = list_->header();
    h->setStretchLastSection(false);
    h->setSectionsClickable(false);
    const int widths[4] = {20, 70, 100, 65};
    for (int c = 0; c < 4; ++c) h->resizeSection(c, widths[c]);
    layout->addWidget(list_);
    // The label is a child of the viewport, so it lies over the empty list area below the header;
    // the mouse passes through it to the list.
    empty_ = new QLabel(gui_text_ui_core("LBL_REPORT_EMPTY"), list_->viewport());
    empty_->setObjectName(QStringLiteral("emptyText"));
    empty_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    empty_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A starting size only: resizeEvent fits the label to the viewport's real width.
    empty_->setGeometry(0, 6, 400, 20);
    // This must follow setModel, which gives the view a new selection model; a connection made
    // earlier would be to the old one.
    connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { OnSelectionChanged(); });
    connect(list_, &QTreeView::doubleClicked, this, &CSnapshotPane::OnDoubleClick);
    setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(list_);

    // The layout as built is the default; the saved one goes over it.
    CDePrefManager &pm = CDePrefManager::Instance();
    pm.SaveReportDefaults(h, CDePrefManager::SNAPSHOT_DEFAULTS);
    pm.LoadReportState(h, CDePrefManager::SNAPSHOT_STATE);
    FillList();
    UpdateButtons();
}

// Separators carry no data and read as 0, so they match none of the command ids. The result is
// null for an unknown id.
QAction *CSnapshotPane::action(int id) const
{
    for (QAction *a : toolbar_->actions())
        if (a->data().toInt() == id) return a;
    return nullptr;
}

// Callers that want a fresh list remove the old rows first, as RefreshFromKernel does; otherwise
// the rows would appear twice.
void CSnapshotPane::FillList()
{
    // Numbers may have gaps, so each one up to the next number is tried and those without a
    // snapshot are skipped. If 1 and 3 exist and 4 is next, the list gets two rows, and row 1
    // holds snapshot 3. A row position is therefore not a snapshot number.
    for (int32_t n = 1, next = host_de_snapshot_next(); n <= next; ++n) {
        host_snapshot h;
        if (!host_de_snapshot(n, &h)) continue;
        const std::string &full = h.file;
        // Both buffers have room for the whole path and two bytes more, whichever part the split
        // puts the text in.
        std::vector<char> dir(full.size() + 2), file(full.size() + 2);
        host_file_split_path(full.c_str(), dir.data(), file.data());
        std::string name = file.data();
        if (name.empty()) name = "[Untitled]";
        auto *num = new QStandardItem(QString::number(n));
        // The number is also stored as an integer, so RowNumber need not parse the displayed text.
        num->setData(n, Qt::UserRole);
        num->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        rows_->appendRow({num, new QStandardItem(QString::fromStdString(h.label)),
                          new QStandardItem(QString::fromStdString(h.created)),
                          new QStandardItem(QString::fromStdString(name))});
    }
    empty_->setVisible(rows_->rowCount() == 0);
    UpdateButtons();
}

void CSnapshotPane::RefreshFromKernel()
{
    // Copied before the rows go, because removing them can change the selection and
    // OnSelectionChanged would then overwrite last_focused_.
    const int keep = last_focused_;
    rows_->removeRows(0, rows_->rowCount());
    FillList();
    const int n = rows_->rowCount();
    int focus = -1;
    if (added_) focus = n - 1;
    else if (keep >= 0) focus = std::min(keep, n - 1);
    if (focus >= 0) {
        const QModelIndex at = rows_->index(focus, 0);
        list_->selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect |
                                                          QItemSelectionModel::Rows);
    }
    // The flag serves one refresh; left set, it would pull the focus to the last row after later
    // commands too.
    added_ = 0;
    UpdateButtons();
}

// The rows come in the selection model's order, which need not be ascending.
std::vector<int> CSnapshotPane::SelectedRows() const
{
    std::vector<int> out;
    for (const QModelIndex &i : list_->selectionModel()->selectedRows()) out.push_back(i.row());
    return out;
}

// Reads the snapshot number from the first column. A row that does not exist sets ok to false and
// returns 0.
int32_t CSnapshotPane::RowNumber(int row, bool *ok) const
{
    QStandardItem *it = rows_->item(row, 0);
    *ok = it != nullptr;
    return it ? it->data(Qt::UserRole).toInt() : 0;
}

void CSnapshotPane::UpdateButtons()
{
    const size_t sel = list_ ? list_->selectionModel()->selectedRows().size() : 0;
    struct state { int id; const char *key; bool on; };
    // Saving needs no selection, relabel and restore need exactly one row, and a removal takes one
    // or more.
    const state states[] = {{SNAP_CMD_SAVE, "TB_SNAPSHOT_ADD", true},
                            {SNAP_CMD_RELABEL, "TB_SNAPSHOT_RELABEL", sel == 1},
                            {SNAP_CMD_RESTORE, "TB_SNAPSHOT_RESTORE", sel == 1},
                            {SNAP_CMD_REMOVE, "TB_SNAPSHOT_REMOVE", sel >= 1}};
    for (const state &s : states)
        if (QAction *a = action(s.id)) {
            a->setToolTip(gui_text_ui_core(s.key));
            a->setStatusTip(gui_text_ui_core(s.key));
            a->setText(gui_text_ui_core(s.key));
            a->setEnabled(s.on);
        }
}

void CSnapshotPane::OnSelectionChanged()
{
    const QModelIndex cur = list_->selectionModel()->currentIndex();
    // When there is no current row, the last known position is kept for the next refresh.
    if (cur.isValid()) last_focused_ = cur.row();
    UpdateButtons();
}

void CSnapshotPane::OnSave()
{
    if (!de_editor_grid()) return;
    // The next number fills both the proposed label and the prompt.
    const int32_t next = host_de_snapshot_next();
    QString text = gui_format_ui_ex("SNAPSHOT_LBL_SNAPSHOT_FMT", "%d", next);
    if (!ask_text(box_owner(this), gui_text_ui_ex("SNAPSHOT_LBL_SNAPSHOT_ADD"),
                  gui_format_ui_ex("SNAPSHOT_LBL_SNAPSHOT_LABEL_FMT", "%d", next), &text))
        return;
    std::string line;
    if (snapshot_save_line(text, &line) != 0) {
        // The text could not be quoted, so it is shown to the user and no line is submitted.
        gui_unquotable_text_box(box_owner(this), text.toStdString());
        return;
    }
    // Set only when a grid took the line; it makes RefreshFromKernel focus the last row.
    if (submit(line)) added_ = 1;
}

void CSnapshotPane::OnRelabel()
{
    if (!de_editor_grid()) return;
    const std::vector<int> sel = SelectedRows();
    // The method is public and can be called whatever the button's state, so the selection is
    // checked again here.
    if (sel.size() != 1) return;
    bool ok = false;
    const int32_t n = RowNumber(sel[0], &ok);
    if (!ok) return;
    QStandardItem *label = rows_->item(sel[0], 1);
    // The box opens with the present label, ready for editing.
    QString text = label ? label->text() : QString();
    if (!ask_text(box_owner(this), gui_text_ui_ex("SNAPSHOT_LBL_SNAPSHOT_MODIFY"),
                  gui_format_ui_ex("SNAPSHOT_LBL_SNAPSHOT_LABEL_FMT", "%d", n), &text))
        return;
    std::string line;
    if (snapshot_label_line(n, text, &line) != 0) {
        gui_unquotable_text_box(box_owner(this), text.toStdString());
        return;
    }
    submit(line);
}

// Reached from the tool bar and from a double click, so it makes its own check for a single
// selected row.
void CSnapshotPane::OnRestore()
{
    if (!de_editor_grid()) return;
    const std::vector<int> sel = SelectedRows();
    if (sel.size() != 1) return;
    bool ok = false;
    const int32_t n = RowNumber(sel[0], &ok);
    if (!ok) return;
    const std::string text =
        gui_format_ui_ex("SNAPSHOT_MSGBOX_CONFIRM_RESTORE_SNAPSHOT_FMT", "%d", n).toUtf8().toStdString();
    const std::string detail = gui_msgbox_text("SNAPSHOT_MSGBOX_CONFIRM_RESTORE_SNAPSHOT");
    const std::string restore = gui_msgbox_text("BTN_RESTORE"), cancel = gui_msgbox_text("BTN_CANCEL");
    // The first button, Restore, answers 0; any other answer leaves without submitting.
    if (gui_msgbox(GUI_MB_WARNING, box_owner(this), text.c_str(), detail.c_str(), restore.c_str(), cancel.c_str(),
                   nullptr) != 0)
        return;
    submit("snapshot restore " + std::to_string(n));
}

void CSnapshotPane::OnRemove()
{
    if (!de_editor_grid()) return;
    const std::vector<int> sel = SelectedRows();
    std::string numbers;
    for (int r : sel) {
        bool ok = false;
        const int32_t n = RowNumber(r, &ok);
        // Selecting snapshots 1 and 3 builds "1 3 ", and the trailing space stays in the line.
        if (ok) numbers += std::to_string(n) + " ";
    }
    // Covers both an empty selection and rows without a number.
    if (numbers.empty()) return;
    std::string text, detail;
    if (sel.size() == 1) {
        text = gui_msgbox_text("SNAPSHOT_MSGBOX_CONFIRM_REMOVE_SNAPSHOT_1");
        detail = gui_msgbox_text("SNAPSHOT_MSGBOX_CONFIRM_REMOVE_SNAPSHOT_2");
    } else {
        text = gui_format_ui_ex("SNAPSHOT_MSGBOX_CONFIRM_REMOVE_SNAPSHOTS_FMT", "%d", (int)sel.size())
                   .toUtf8()
                   .toStdString();
        detail = gui_msgbox_text("SNAPSHOT_MSGBOX_CONFIRM_REMOVE_SNAPSHOTS");
    }
    const std::string remove = gui_msgbox_text("BTN_REMOVE"), cancel = gui_msgbox_text("BTN_CANCEL");
    if (gui_msgbox(GUI_MB_QUESTION, box_owner(this), text.c_str(), detail.c_str(), remove.c_str(), cancel.c_str(),
                   nullptr) != 0)
        return;
    // Selecting every row of a longer list sends `_all` in place of the numbers. A list's single
    // row is still erased by its number.
    if (sel.size() > 1 && (int)sel.size() == rows_->rowCount()) submit("snapshot erase _all");
    else submit("snapshot erase " + numbers);
}

// The index only shows that a row was hit; OnRestore takes the snapshot from the selection.
void CSnapshotPane::OnDoubleClick(const QModelIndex &index)
{
    if (!index.isValid()) return;
    OnRestore();
}

void CSnapshotPane::focusInEvent(QFocusEvent *e)
{
    QWidget::focusInEvent(e);
    list_->setFocus();
}

void CSnapshotPane::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // The width follows the viewport so that the text stays centred over the list.
    if (empty_) empty_->setGeometry(0, 6, list_->viewport()->width(), empty_->sizeHint().height());
}
