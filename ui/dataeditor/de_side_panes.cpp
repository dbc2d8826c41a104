// The Data Editor's Variables pane over the grid's pane model.
#include "ui/dataeditor/de_side_panes.h"

#include <QDockWidget>
#include <QDropEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMainWindow>
#include <QMenu>
#include <QMimeData>
#include <QTreeView>

#include <algorithm>

#include "ui/dataeditor/data_grid.h"
#include "ui/dataeditor/de_link.h"
#include "ui/dataeditor/de_prefs.h"
#include "ui/dataeditor/grid_colmap.h"
#include "ui/dataeditor/grid_edit.h"
#include "ui/dataeditor/grid_filter.h"
#include "ui/dataeditor/grid_nav.h"
#include "ui/panes/var_pane_model.h"
#include "ui/shell/gui_ui_helpers.h"

namespace {

// The private format of the pane's dragged rows, named for its preferences'
// section.
const QString ROW_FORMAT = QStringLiteral("application/x-korva-DataEditor");

// The hook belongs to the frame and may be unset, in which case nothing happens.
void side_pane_refresh()
{
    if (de_frame_link.side_pane_refresh) de_frame_link.side_pane_refresh();
}

}  // namespace

// Every change of ticks or order in the pane ends here: the model is changed first, then the
// grid's column map is rebuilt from it. Pending edits must be settled before the rebuild, and the
// cursor limited before scrolling, since the column numbers change their meaning in between.
void gui_data_editor_refresh_columns()
{
    DataGrid *g = de_editor_grid();
    if (!g || !g->colmap) return;
    // The current column may come to show another variable: a typed change
    // of its cell is settled first.
    dataed_settle_edit(g);
    gcm_set_from_pane(g->colmap);
    // Compares counts, so a pure reordering does not count as filtering. The context menu offers
    // Show All by this flag.
    g->vars_filtered = (int64_t)gcm_count(g->colmap) != dataed_var_total();
    g->all_vars_shown = !g->vars_filtered;
    // With the cursor on column 9 and 6 columns left it moves to 6; with none left it stays at 1,
    // as columns are numbered from 1. The left column is then kept from lying right of the cursor.
    if (g->cur_col > dataed_col_count(g)) g->cur_col = std::max<int32_t>(1, dataed_col_count(g));
    if (g->left_col > g->cur_col) g->left_col = std::max<int32_t>(1, g->cur_col);
    dataed_scroll_to_cursor(g);
    dataed_redraw(g);
    // The current column may show another variable now: the name box and
    // the value box say which cell the cursor is on.
    dataed_cursor_moved(g, 0);
}

// The frame owns the dock and the dock takes over the pane. Without a frame or pane nothing is
// created and the answer is null.
QDockWidget *de_dock_pane(QMainWindow *frame, QWidget *pane, int id, const QString &caption, Qt::DockWidgetArea area)
{
    if (!frame || !pane) return nullptr;
    auto *dock = new QDockWidget(caption, frame);
    // QMainWindow's saveState and restoreState recognise docks by object name, so each pane needs
    // its own id, and changing an id loses that pane's saved position.
    dock->setObjectName(QStringLiteral("pane%1").arg(id));
    dock->setWidget(pane);
    frame->addDockWidget(area, dock);
    return dock;
}

CDataVarViewPane::CDataVarViewPane(QWidget *parent) : CVarViewBasePane(parent, "DataEditor")
{
    setObjectName(QStringLiteral("DataVarViewPane"));
    // The one-click paste column starts hidden and its header item is not offered.
    paste_col_ = false;
    offer_paste_ = false;
    report()->setColumnHidden(VAR_COL_PASTE, true);
    report()->setSelectionMode(QAbstractItemView::ExtendedSelection);
    report()->setDragDropMode(QAbstractItemView::DragDrop);
    report()->setDefaultDropAction(Qt::MoveAction);
    report()->setAcceptDrops(true);
    report()->viewport()->setAcceptDrops(true);
    // Drag and drop events of an item view arrive at its viewport, so the filter sits there and
    // not on the report itself.
    report()->viewport()->installEventFilter(this);
    // The table must use the same format that eventFilter and DropRowData test for, or the pane
    // would not recognise its own rows.
    if (auto *t = findChild<VarTableModel *>()) t->set_private_format(ROW_FORMAT);
}

// The pane and its table must point at the same model before Rebuild reads it.
void CDataVarViewPane::AttachModel(VarPaneModel *m)
{
    model_ = m;
    if (auto *t = findChild<VarTableModel *>()) t->attach(m);
    Rebuild();
}

// Three numberings meet here: the row in the list, the model's entry behind it, and the dataset's
// variable number. Rows past the current end of the list and entries without a positive number are
// left out. No model gives an empty list.
std::vector<int32_t> CDataVarViewPane::SelectedVariables() const
{
    std::vector<int32_t> numbers;
    if (!model_) return numbers;
    for (int r : SelectedRows()) {
        if (r >= model_->cb.visible_count(model_)) continue;
        const int32_t v = model_->cb.varnum(model_, model_->cb.row_of_visible(model_, r));
        if (v > 0) numbers.push_back(v);
    }
    return numbers;
}

void CDataVarViewPane::OnSelectionChanged()
{
    // A new choice of variables in the list shows them in the Properties
    // pane; the list read anew with the same ones selected changes nothing.
    std::vector<int32_t> now = SelectedVariables();
    if (now == handed_) return;
    // Stored before the refresh, so that a selection signal raised meanwhile with the same
    // variables stops at the comparison above.
    handed_ = std::move(now);
    side_pane_refresh();
}

void CDataVarViewPane::OnItemClick(int row, int column)
{
    (void)row;
    // A click in this column concerns the ticks, so the grid's columns are rebuilt and the
    // Properties pane is left as it is.
    if (column == VAR_COL_SHOW && model_) {
        gui_data_editor_refresh_columns();
        return;
    }
    // A click on a row shows the selection even when it stays the same
    // (the Properties pane may be showing the grid's columns).
    handed_ = SelectedVariables();
    side_pane_refresh();
}

// Takes a model entry, not a list row; callers convert with row_of_visible first. A hidden
// variable has no grid column to go to, so it is ticked and the columns rebuilt before the cursor
// moves.
void CDataVarViewPane::MoveCursorTo(int entry)
{
    DataGrid *g = de_editor_grid();
    if (!g || !model_ || entry < 0) return;
    if (!model_->cb.tick(model_, entry)) {
        model_->cb.set_tick(model_, 1, entry);
        gui_data_editor_refresh_columns();
    }
    report()->viewport()->update();
    dataed_goto_var(g, model_->cb.name(model_, entry));
}

void CDataVarViewPane::OnRowDoubleClick(int row, int column)
{
    if (!model_ || row < 0 || row >= model_->cb.visible_count(model_) || column == VAR_COL_SHOW) return;
    if (!de_editor_grid()) return;
    MoveCursorTo(model_->cb.row_of_visible(model_, row));
}

// All ticks are set first and the grid is rebuilt once at the end, not once per variable.
void CDataVarViewPane::SetSelectedVisible(int visible)
{
    if (!model_) return;
    for (int r : SelectedRows()) model_->cb.set_tick(model_, visible ? 1 : 0, model_->cb.row_of_visible(model_, r));
    report()->viewport()->update();
    gui_data_editor_refresh_columns();
}

void CDataVarViewPane::ShowOnlySelected()
{
    if (!model_) return;
    // Clears every entry of the model, including those without a row in the list at present, then
    // ticks the selected ones. An empty selection would leave nothing ticked, so the menu enables
    // this command only with rows selected.
    for (int e = 0; e < model_->cb.row_count(model_); ++e) model_->cb.set_tick(model_, 0, e);
    for (int r : SelectedRows()) model_->cb.set_tick(model_, 1, model_->cb.row_of_visible(model_, r));
    report()->viewport()->update();
    gui_data_editor_refresh_columns();
}

void CDataVarViewPane::ShowAll()
{
    if (!model_) return;
    for (int e = 0; e < model_->cb.row_count(model_); ++e) model_->cb.set_tick(model_, 1, e);
    report()->viewport()->update();
    gui_data_editor_refresh_columns();
}

void CDataVarViewPane::ResetOrder()
{
    if (!model_) return;
    // The highlight stays on the variables chosen, wherever their rows go.
    KeepSelectionAcross([this] {
        model_->cb.clear_sort_keys(model_);
        model_->cb.reset_order(model_);
        Refresh();
    });
    gui_data_editor_refresh_columns();
    side_pane_refresh();
    report()->viewport()->update();
}

void CDataVarViewPane::ShowSelectionInProperties(CDataPropertyPane *properties)
{
    if (!model_ || !properties || !de_editor_grid()) return;
    std::vector<int32_t> numbers = SelectedVariables();
    // Remembered as handed over, so a later selection signal with the same variables does not fill
    // the pane again.
    handed_ = numbers;
    properties->FillVariables(nullptr, numbers.data(), (int)numbers.size());
}

// Returns null without an editor, grid or model. Otherwise the caller deletes the menu after use;
// the pane as its parent is just a fallback owner.
QMenu *CDataVarViewPane::BuildContextMenu()
{
    DataGrid *g = de_editor_grid();
    if (!de_editor() || !g || !model_) return nullptr;
    const std::vector<int> rows = SelectedRows();
    const bool sel = !rows.empty();
    int shown = 0;
    // Counts the selected variables that are ticked. With 3 of 5 ticked, both Hide and Show are
    // enabled; with 5 of 5, only Hide; with nothing selected, neither, because 0 < 0 is false.
    for (int r : rows) shown += model_->cb.tick(model_, model_->cb.row_of_visible(model_, r)) != 0;
    const bool in_order = model_->cb.in_dataset_order(model_) != 0;
    const bool edit = g->edit_mode != 0;
    auto *menu = new QMenu(this);
    auto add = [menu](const char *key, const char *shortcut, int id, bool enabled) {
        // Qt shows the text after a tab in the shortcut column but binds no key to it, so the keys
        // must be handled elsewhere.
        QAction *a = menu->addAction(gui_text_menu(key) + QString::fromLatin1(shortcut));
        // OnReportContextMenu reads the id back from here and takes 0 as no choice, so a command
        // id must not be 0.
        a->setData(id);
        a->setEnabled(enabled);
    };
    add("POPUP_MOVE_CURSOR_TO_VARIABLE", "", DEVAR_CMD_MOVE_CURSOR, rows.size() == 1);
    add("TOOLS_HIDE_SELECTED_VARS", "", DEVAR_CMD_HIDE, sel && shown > 0);
    add("POPUP_SHOW_SELECTED_VARS", "", DEVAR_CMD_SHOW, shown < (int)rows.size());
    add("TOOLS_SHOW_ONLY_SELECTED_VARS", "", DEVAR_CMD_SHOW_ONLY, sel);
    add("POPUP_SHOW_ALL_VARS", "", DEVAR_CMD_SHOW_ALL, g->vars_filtered != 0);
    menu->addSeparator();
    add("POPUP_KEEP_ONLY_SELECTED_VARS", "", DEVAR_CMD_KEEP, sel && edit);
    add("POPUP_DROP_SELECTED_VARS", "", DEVAR_CMD_DROP, sel && edit);
    menu->addSeparator();
    add("POPUP_RESET_DATASET_ORDER", "", DEVAR_CMD_RESET_ORDER, !in_order);
    add("POPUP_APPLY_MODIFIED_DATASET_ORDER", "", DEVAR_CMD_APPLY_ORDER, !in_order);
    menu->addSeparator();
    add("POPUP_COPY_VARLIST", "\tCtrl+C", DEVAR_CMD_COPY, sel);
    add("POPUP_SELECT_ALL", "\tCtrl+A", DEVAR_CMD_SELECT_ALL, model_->cb.row_count(model_) > 0);
    menu->addSeparator();
    add("POPUP_FONT", "", DEVAR_CMD_FONT, true);
    return menu;
}

void CDataVarViewPane::RunCommand(int id)
{
    // Checked again although BuildContextMenu did so, because the menu runs its own event loop and
    // the grid may be gone by the time a command is chosen.
    if (!model_ || !de_editor_grid()) return;
    const std::vector<int> rows = SelectedRows();
    switch (id) {
        case DEVAR_CMD_MOVE_CURSOR:
            if (!rows.empty()) MoveCursorTo(model_->cb.row_of_visible(model_, rows.front()));
            break;
        case DEVAR_CMD_HIDE: SetSelectedVisible(0); break;
        case DEVAR_CMD_SHOW: SetSelectedVisible(1); break;
        case DEVAR_CMD_SHOW_ONLY: ShowOnlySelected(); break;
        case DEVAR_CMD_SHOW_ALL: ShowAll(); break;
        case DEVAR_CMD_KEEP: KeepSelected(); break;
        case DEVAR_CMD_DROP: DropSelected(); break;
        case DEVAR_CMD_RESET_ORDER: ResetOrder(); break;
        case DEVAR_CMD_APPLY_ORDER:
            ApplyOrder();
            side_pane_refresh();
            break;
        case DEVAR_CMD_COPY: CopyNames(); break;
        case DEVAR_CMD_SELECT_ALL: SelectAll(); break;
        case DEVAR_CMD_FONT: ChooseFont(); break;
        default: break;
    }
}

void CDataVarViewPane::OnReportContextMenu(const QPoint &at)
{
    QMenu *menu = BuildContextMenu();
    if (!menu) return;
    QAction *chosen = menu->exec(at);
    // The action belongs to the menu, so its id is copied out before the menu is deleted. The
    // command runs after that, with no menu left open.
    const int id = chosen ? chosen->data().toInt() : 0;
    delete menu;
    if (id) RunCommand(id);
}

void CDataVarViewPane::DropRows(const std::vector<int32_t> &positions, int target)
{
    if (!model_ || positions.empty()) return;
    const int n = model_->cb.visible_count(model_);
    // A target outside the list means its end; DropRowData passes -1 for a drop below the last
    // row.
    if (target < 0 || target > n) target = n;
    KeepSelectionAcross([&] {
        model_->cb.move_rows(model_, positions.data(), (int)positions.size(), target);
        Refresh();
    });
    gui_data_editor_refresh_columns();
    side_pane_refresh();
}

bool CDataVarViewPane::DropRowData(const QMimeData *data, const QPoint &at)
{
    if (!data || !data->hasFormat(ROW_FORMAT) || !model_) return false;
    std::vector<int32_t> positions;
    const int n = model_->cb.visible_count(model_);
    // The data is a list of row numbers parted by spaces, such as "2 5 7". Pieces that are not
    // numbers, or that lie outside the list as it is now, are skipped; if none remain, DropRows
    // does nothing.
    for (const QByteArray &part : data->data(ROW_FORMAT).split(' ')) {
        bool ok = false;
        const int r = part.toInt(&ok);
        if (ok && r >= 0 && r < n) positions.push_back(r);
    }
    const QModelIndex target = report()->indexAt(at);
    DropRows(positions, target.isValid() ? target.row() : -1);
    return true;
}

bool CDataVarViewPane::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == report()->viewport() && (e->type() == QEvent::DragEnter || e->type() == QEvent::DragMove ||
                                            e->type() == QEvent::Drop)) {
        // One cast serves all three events, since Qt derives the drag-enter and drag-move events
        // from QDropEvent.
        auto *d = static_cast<QDropEvent *>(e);
        // Only rows of this pane's own format are taken; they move within
        // the list (the view itself removes nothing).
        if (!d->mimeData() || !d->mimeData()->hasFormat(ROW_FORMAT)) return CVarViewBasePane::eventFilter(watched, e);
        if (e->type() == QEvent::Drop) {
            DropRowData(d->mimeData(), d->position().toPoint());
            // After a drag that ends as a move, Qt's item view removes the dragged rows from its
            // model. DropRows has already moved them, so the drag is reported as having done
            // nothing.
            d->setDropAction(Qt::IgnoreAction);
        }
        d->accept();
        // Ends the event here, so the view's own drop handling does not run as well.
        return true;
    }
    return CVarViewBasePane::eventFilter(watched, e);
}
