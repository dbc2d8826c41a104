// The Variables list pane and the main window's Variables pane over the
// kernel's VarPaneModel.
#include "ui/notes/var_note_dlg.h"
#include "ui/panes/var_pane.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QFontDialog>
#include <QIcon>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "include/korva/host/prefs.h"
#include "include/korva/host/session.h"
#include "ui/msgbox/gui_msgbox.h"
#include "ui/panes/pane_links.h"
#include "ui/panes/property_pane.h"
#include "ui/panes/var_pane_command_ids.h"
#include "ui/panes/var_pane_model.h"
#include "ui/prefs/pref_manager.h"
#include "ui/services/gui_services.h"
#include "ui/services/gui_windows.h"
#include "ui/shell/gui_text_conv.h"
#include "ui/shell/gui_ui_helpers.h"
#include "ui/vallabels/vl_manage_dlg.h"

namespace {

// A null text from the model becomes an empty string here, so cells and name lists need no check
// of their own.
QString utf8(const char *s) { return QString::fromUtf8(s ? s : ""); }

}  // namespace

// --- the table ---

VarTableModel::VarTableModel(QObject *parent) : ListTableModel(parent, VAR_COLS) {}

// Three numberings run through this code: a position is a row as the view shows it, an entry is a
// row of the model's own list, and a variable number counts from 1 in dataset order.
// row_of_visible turns a position into the entry that name, label, tick and mark take; find_varnum
// turns a variable number back into a position, negative when the variable is not shown. With no
// model attached there are no rows.
int VarTableModel::source_rows() const { return model_ ? model_->cb.visible_count(model_) : 0; }

Qt::ItemFlags VarTableModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = ListTableModel::flags(index);
    // The box's state comes from data() and is flipped in OnClick, which can set a whole selection
    // at once.
    if (index.column() == VAR_COL_SHOW)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant VarTableModel::data(const QModelIndex &index, int role) const
{
    if (!row_readable(index))
        return QVariant();
    const int entry = model_->cb.row_of_visible(model_, index.row());
    if (index.column() == VAR_COL_SHOW)
        return role == Qt::CheckStateRole ? QVariant(model_->cb.tick(model_, entry) ? Qt::Checked : Qt::Unchecked)
                                          : QVariant();
    if (index.column() == VAR_COL_PASTE) {
        if (role != Qt::DecorationRole)
            return QVariant();
        static const QIcon paste = QApplication::style()->standardIcon(QStyle::SP_ArrowLeft);
        return paste;
    }
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return QVariant();
    switch (index.column()) {
    case VAR_COL_NAME: return utf8(model_->cb.name(model_, entry));
    case VAR_COL_LABEL: return utf8(model_->cb.label(model_, entry));
    case VAR_COL_TYPE: return utf8(model_->cb.type(model_, entry));
    case VAR_COL_FORMAT: return utf8(model_->cb.format(model_, entry));
    case VAR_COL_VALLAB: return utf8(model_->cb.vallab(model_, entry));
    }
    return QVariant();
}

// The box and paste columns have no caption: for the display role they fall through the switch to
// an empty value, and the box column has just a tooltip.
QVariant VarTableModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o != Qt::Horizontal)
        return QVariant();
    if (section == VAR_COL_SHOW && role == Qt::ToolTipRole)
        return gui_text_ui_core("LBL_VARIABLES_HEADER_SHOW");
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case VAR_COL_NAME: return gui_text_ui_core("LBL_VARIABLES_HEADER_VARIABLE");
    case VAR_COL_LABEL: return gui_text_ui_core("LBL_VARIABLES_HEADER_LABEL");
    case VAR_COL_TYPE: return gui_text_ui_core("LBL_VARIABLES_HEADER_TYPE");
    case VAR_COL_FORMAT: return gui_text_ui_core("LBL_VARIABLES_HEADER_FORMAT");
    case VAR_COL_VALLAB: return gui_text_ui_core("LBL_VARIABLES_HEADER_VALUE_LABEL");
    }
    return QVariant();
}

QString VarTableModel::drag_row(int row) const
{
    if (!model_)
        return QString();
    return ' ' + utf8(model_->cb.name(model_, model_->cb.row_of_visible(model_, row)));
}

// --- the list pane ---

CVarViewBasePane::CVarViewBasePane(QWidget *parent, const char *state_section)
    : FilteredListPane(parent), state_section_(state_section ? state_section : "VarView")
{
    table_ = new VarTableModel(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    BuildToolbar();
    layout->addWidget(toolbar_);

    report_ = new QTreeView(this);
    report_->setObjectName(QStringLiteral("VariablesReport"));
    gui_report_apply_theme(report_);
    report_->setModel(table_);
    report_->setDragEnabled(true);
    report_->setAcceptDrops(false);
    report_->setContextMenuPolicy(Qt::CustomContextMenu);
    QHeaderView *h = report_->header();
    h->setSectionsClickable(true);
    h->setSortIndicatorShown(false);
    h->setStretchLastSection(false);
    // The paste column moves to the left edge on screen only. Its logical number stays
    // VAR_COL_PASTE, and cells, clicks and visibility go by logical numbers.
    h->moveSection(h->visualIndex(VAR_COL_PASTE), 0);
    // The widths stand in column-number order, so a new column needs its entry at the matching
    // place, here and in the on list of the Columns menu.
    const int widths[VAR_COLS] = {18, 19, 84, 110, 60, 60, 84};
    for (int c = 0; c < VAR_COLS; ++c)
        h->resizeSection(c, widths[c]);
    h->setContextMenuPolicy(Qt::CustomContextMenu);
    report_->installEventFilter(this);
    AddEmptyText();
    // Mouse events arrive at the viewport and keys at the view itself, so the event filter has to
    // be installed on both.
    report_->viewport()->installEventFilter(this);
    layout->addWidget(report_);

    connect(h, &QHeaderView::sectionClicked, this, &CVarViewBasePane::OnHeaderClicked);
    connect(h, &QWidget::customContextMenuRequested, this, &CVarViewBasePane::HeaderMenu);
    connect(report_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { OnReportContextMenu(report_->viewport()->mapToGlobal(at)); });
    connect(report_, &QTreeView::clicked, this, [this](const QModelIndex &i) { OnClick(i.row(), i.column()); });
    connect(report_, &QTreeView::doubleClicked, this,
            [this](const QModelIndex &i) { OnRowDoubleClick(i.row(), i.column()); });
    // setModel gives the view a new selection model, so this connection has to come after it; one
    // made earlier would listen to the old one.
    connect(report_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { SyncSelection(); });

    StartFilterTimer();
    ApplyColumnVisibility();
    // Taken after ApplyColumnVisibility, so the defaults include which columns are hidden.
    // RestoreColumnDefaults and LoadPrefs go back to this state; a derived class that changes the
    // columns has to save it again.
    default_state_ = h->saveState();
    default_font_ = report_->font();
}

// The table is a child object and outlives this body, so it is cut off from the model before the
// children are destroyed.
CVarViewBasePane::~CVarViewBasePane() { table_->attach(nullptr); }

void CVarViewBasePane::BuildToolbar()
{
    StartToolbar("VariablesFilterBar");
    // The numbers are the match modes passed to set_match_mode. The menu lists them in its own
    // order, 0, 1, 4, 2, so the check marks are set by comparing numbers, not places.
    const struct { const char *key; int type; } types[] = {
        {"POPUP_CONTAINS", 0}, {"POPUP_STARTS_WITH", 1}, {"POPUP_WHOLE_WORDS", 4}, {"POPUP_ENDS_WITH", 2}};
    std::vector<QAction *> type_actions;
    for (const auto &t : types) {
        QAction *a = options_menu_->addAction(gui_text_menu(t.key));
        a->setCheckable(true);
        const int type = t.type;
        connect(a, &QAction::triggered, this, [this, type] { SetMatchType(type); });
        type_actions.push_back(a);
    }
    options_menu_->addSeparator();
    const auto [mcase, mall] = AddMatchCaseAll();
    QMenu *columns = options_menu_->addMenu(gui_text_menu("POPUP_COLUMNS"));
    const struct { const char *key; int column; } cols[] = {{"POPUP_ONECLICK_PASTE", VAR_COL_PASTE},
        {"POPUP_LABEL", VAR_COL_LABEL}, {"POPUP_TYPE", VAR_COL_TYPE}, {"POPUP_FORMAT", VAR_COL_FORMAT},
        {"POPUP_VALUE_LABEL", VAR_COL_VALLAB}};
    // Rebuilt each time it opens, because offer_paste_ and the column flags may have changed
    // since. clear() deletes the old actions with their connections, and cols is captured by value
    // because the array ends with BuildToolbar.
    connect(columns, &QMenu::aboutToShow, this, [this, columns, cols] {
        columns->clear();
        for (const auto &c : cols) {
            if (c.column == VAR_COL_PASTE && !offer_paste_)
                continue;
            QAction *a = columns->addAction(gui_text_menu(c.key));
            a->setCheckable(true);
            const bool on[VAR_COLS] = {show_col_, paste_col_, true, label_col_, type_col_, format_col_, vallab_col_};
            a->setChecked(on[c.column]);
            const int column = c.column;
            connect(a, &QAction::triggered, this, [this, column] { ToggleColumn(column); });
            if (c.column == VAR_COL_PASTE)
                columns->addSeparator();
        }
        columns->addSeparator();
        connect(columns->addAction(gui_text_menu("POPUP_RESTORE_COLUMN_DEFAULT")), &QAction::triggered, this,
                &CVarViewBasePane::RestoreColumnDefaults);
    });
    QAction *compact = options_menu_->addAction(gui_text_menu("POPUP_COMPACT_VARLIST"));
    compact->setCheckable(true);
    connect(compact, &QAction::triggered, this, &CVarViewBasePane::ToggleCompactVarlist);
    // The check marks are read at opening, as LoadPrefs can change the match settings and the
    // compact setting is kept by the host, not by this pane.
    connect(options_menu_, &QMenu::aboutToShow, this, [this, type_actions, types, mcase, mall, compact] {
        for (size_t i = 0; i < type_actions.size(); ++i)
            type_actions[i]->setChecked(types[i].type == match_type_);
        mcase->setChecked(match_case_);
        mall->setChecked(match_all_);
        compact->setChecked(host_pref_compact_varlist());
    });
    AddFilterControls("LBL_VARIABLES_FILTER_CONFIGURE", "VariablesFilter", "LBL_VARIABLES_FILTER_VARIABLES");
}

void CVarViewBasePane::ApplyColumnVisibility()
{
    report_->setColumnHidden(VAR_COL_SHOW, !show_col_);
    report_->setColumnHidden(VAR_COL_PASTE, !paste_col_);
    report_->setColumnHidden(VAR_COL_LABEL, !label_col_);
    report_->setColumnHidden(VAR_COL_TYPE, !type_col_);
    report_->setColumnHidden(VAR_COL_FORMAT, !format_col_);
    report_->setColumnHidden(VAR_COL_VALLAB, !vallab_col_);
}

// Puts text in force and reads the rows again. The selection survives as marks on the model's
// entries: SyncSelection stores it, sync_ is then held off so that the view's own changes during
// the reset do not overwrite the marks, and RestoreSelection selects the marked variables that are
// still shown.
void CVarViewBasePane::ApplyFilter(const QString &text)
{
    filter_in_force_ = text;
    if (!model_)
        return;
    // Has to run before the settings below change: after them the same positions may belong to
    // other variables.
    SyncSelection();
    sync_ = false;
    // With the filter bar hidden the model gets an empty text, so no filter stays in force that
    // the user cannot see.
    const std::string t = show_filter_bar_ ? gui_utf8_prefix(text.toUtf8().toStdString(), 255) : std::string();
    // The column flags also decide which columns are searched, which is why ToggleColumn and
    // RestoreColumnDefaults apply the filter again.
    model_->cb.set_search_columns(model_, label_col_, type_col_, format_col_, vallab_col_);
    model_->cb.set_match_mode(model_, match_type_);
    model_->cb.set_match_case(model_, match_case_);
    model_->cb.set_match_all(model_, match_all_);
    model_->cb.set_filter_text(model_, t.c_str());
    // The rows are read anew: the same count may show other variables.
    const int top = report_->verticalScrollBar()->value();
    const int count = model_->cb.visible_count(model_);
    table_->reset_rows();
    if (count > top)
        report_->verticalScrollBar()->setValue(top);
    RestoreSelection();
    sync_ = true;
    // SyncSelection returns at once while sync_ is off, so the selection signals sent during the
    // reset reported nothing and the change is reported here.
    OnSelectionChanged();
}

void CVarViewBasePane::Refresh()
{
    if (!model_)
        return;
    // After a refill the model may no longer be sorted; the header arrow then goes away, while
    // that of a sort still in force stays.
    if (!model_->cb.is_sorted(model_))
        report_->header()->setSortIndicatorShown(false);
    ApplyFilter(filter_in_force_);
}

void CVarViewBasePane::RefreshKeepSelection() { Refresh(); }

// For another dataset: the old marks would fall on unrelated variables, so they are cleared
// instead of carried over as Refresh alone would do.
void CVarViewBasePane::Rebuild()
{
    if (!model_)
        return;
    model_->cb.clear_marks(model_);
    // marked_ counts the marks set in the model and has to go back to 0 with them, since
    // SyncSelection and RestoreSelection skip work when it is 0.
    marked_ = 0;
    focused_var_ = 1;
    report_->selectionModel()->clear();
    Refresh();
}

void CVarViewBasePane::ToggleColumn(int column)
{
    // A column without a flag here, such as the name, leaves the pointer null and nothing changes.
    bool *flag = column == VAR_COL_PASTE ? &paste_col_ : column == VAR_COL_LABEL ? &label_col_
               : column == VAR_COL_TYPE ? &type_col_ : column == VAR_COL_FORMAT ? &format_col_
               : column == VAR_COL_VALLAB ? &vallab_col_ : nullptr;
    if (!flag)
        return;
    *flag = !*flag;
    ApplyColumnVisibility();
    ApplyFilter(last_read_filter_);
}

void CVarViewBasePane::ToggleCompactVarlist()
{
    host_pref_set_compact_varlist(!host_pref_compact_varlist());
}

// Turns the wanted columns into the model's sort keys, then rereads the rows and brings the
// selection back from the marks. Label ascending as the main column, then type descending, gives
// the keys label 1, type 0; reversed they are type 0, label 1, and the last, label, decides first.
// An empty list gives the variable number as the one key, which is the dataset's order without a
// header arrow.
void CVarViewBasePane::SortBy(const std::vector<std::pair<int, bool>> &columns)
{
    if (!model_)
        return;
    sync_ = false;
    SyncSelection();
    // Main column first in columns; the model lets its last key decide.
    std::vector<list_sort_key> keys;
    bool markers = true;
    for (const auto &c : columns) {
        // Columns past the limit are dropped from the end, where the least important ones stand.
        if ((int)keys.size() >= VPM_MAX_KEYS)
            break;
        // The paste column stands for the dataset's order; the show column
        // sorts by the boxes, as every other column by its own values.
        if (c.first == VAR_COL_PASTE) {
            keys.push_back({VPM_COL_VARNUM, 1});
            markers = false;
        } else {
            keys.push_back({c.first, (uint8_t)(c.second ? 1 : 0)});
        }
    }
    if (keys.empty()) {
        keys.push_back({VPM_COL_VARNUM, 1});
        markers = false;
    }
    std::reverse(keys.begin(), keys.end());
    model_->cb.set_sort_keys(model_, keys.data(), (int)keys.size());
    QHeaderView *h = report_->header();
    // An empty list has turned markers off above, so columns[0] exists whenever it is read below.
    h->setSortIndicatorShown(markers);
    if (markers)
        h->setSortIndicator(columns[0].first, columns[0].second ? Qt::AscendingOrder : Qt::DescendingOrder);
    table_->reset_rows();
    RestoreSelection();
    sync_ = true;
    OnSortApplied();
    OnSelectionChanged();
}

// A header click never sorts descending; that order comes from other callers of SortBy. The paste
// column skips the test because its click means the dataset's order anyway.
void CVarViewBasePane::OnHeaderClicked(int section)
{
    if (!model_)
        return;
    // A first click sorts ascending; a click on the ascending column
    // returns to the dataset's order.
    if (section != VAR_COL_PASTE && model_->cb.has_ascending_key(model_, section))
        SortBy({});
    else
        SortBy({{section, true}});
}

// The view keeps a selection as ranges in no fixed order. Sorting and removing repeats turns the
// ranges 5 to 6 and 2 to 3 into 2, 3, 5, 6; the binary searches in OnMousePress and OnClick and
// the runs in SelectRows rely on that order.
std::vector<int> CVarViewBasePane::SelectedRows() const
{
    std::vector<int> rows;
    for (const QItemSelectionRange &r : report_->selectionModel()->selection())
        for (int i = r.top(); i <= r.bottom(); ++i)
            rows.push_back(i);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

// Replaces the selection with rows, which have to be ascending. Neighbouring rows are joined into
// one range, so 2, 3, 4, 7 becomes 2 to 4 and 7. A run that reaches outside the table is left out
// as a whole, and the focused row does not move.
void CVarViewBasePane::SelectRows(const std::vector<int> &rows)
{
    QItemSelection sel;
    for (size_t k = 0; k < rows.size();) {
        size_t e = k;
        while (e + 1 < rows.size() && rows[e + 1] == rows[e] + 1)
            ++e;
        if (rows[k] >= 0 && rows[e] < table_->rowCount())
            sel.select(table_->index(rows[k], 0), table_->index(rows[e], VAR_COLS - 1));
        k = e + 1;
    }
    report_->selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect);
}

// Writes the view's state into the pane and the model: the focused variable's number goes into
// focused_var_, and each selected entry gets a mark. Marks belong to entries, not positions, so
// RestoreSelection can find them again after a sort or a new filter. Nothing is written while
// sync_ is off.
void CVarViewBasePane::SyncSelection()
{
    if (!sync_ || !model_)
        return;
    // Without a focused row (the focused variable filtered out) the marks
    // stay: the variables selected come back selected when shown again.
    const QModelIndex focus = report_->currentIndex();
    if (!focus.isValid() || focus.row() >= model_->cb.visible_count(model_))
        return;
    focused_var_ = model_->cb.varnum(model_, model_->cb.row_of_visible(model_, focus.row()));
    const std::vector<int> rows = SelectedRows();
    // Clearing the marks touches every row: skipped when none is set.
    if (marked_ > 0 || !rows.empty())
        model_->cb.clear_marks(model_);
    marked_ = 0;
    for (int r : rows)
        if (r < model_->cb.visible_count(model_)) {
            model_->cb.set_mark(model_, model_->cb.row_of_visible(model_, r));
            ++marked_;
        }
    OnSelectionChanged();
}

// The reverse of SyncSelection: focus and selection are set from focused_var_ and the marks. A
// marked variable that the filter hides is not selected but keeps its mark.
void CVarViewBasePane::RestoreSelection()
{
    if (!model_)
        return;
    // The old value is put back at the end rather than true, because ApplyFilter and SortBy call
    // this with sync_ off and turn it on themselves.
    const bool was = sync_;
    sync_ = false;
    if (focused_var_ >= 0) {
        const int row = model_->cb.find_varnum(model_, focused_var_);
        // NoUpdate moves the focus without touching the selection, which SelectRows sets below.
        // When the focused variable is filtered out, the focus is left as it is.
        if (row >= 0)
            report_->selectionModel()->setCurrentIndex(table_->index(row, VAR_COL_NAME), QItemSelectionModel::NoUpdate);
    }
    std::vector<int> rows;
    const int n = marked_ > 0 ? model_->cb.visible_count(model_) : 0;
    for (int p = 0; p < n; ++p)
        if (model_->cb.mark(model_, model_->cb.row_of_visible(model_, p)))
            rows.push_back(p);
    SelectRows(rows);
    sync_ = was;
}

// Runs change, which may reorder or refilter the rows, and then selects the same variables again.
// They are remembered by variable number: with variables 7 and 9 at positions 0 and 1 before, and
// at 4 and 2 afterwards, rows 2 and 4 end up selected.
void CVarViewBasePane::KeepSelectionAcross(const std::function<void()> &change)
{
    if (!model_) {
        change();
        return;
    }
    const int visible = model_->cb.visible_count(model_);
    auto var_at = [this](int position) { return model_->cb.varnum(model_, model_->cb.row_of_visible(model_, position)); };
    std::vector<int32_t> vars;
    for (int r : SelectedRows())
        if (r < visible)
            vars.push_back(var_at(r));
    const QModelIndex focus = report_->currentIndex();
    // Variable numbers start at 1, so 0 stands for no focus.
    const int32_t focus_var = focus.isValid() && focus.row() < visible ? var_at(focus.row()) : 0;
    // The positions the view holds mean other variables meanwhile: nothing
    // is read back from them.
    sync_ = false;
    change();
    // change may have called ApplyFilter or SortBy, which turn sync_ on at their end; it has to be
    // off again until the new selection stands.
    sync_ = false;
    std::vector<int> rows;
    for (int32_t v : vars)
        if (const int p = model_->cb.find_varnum(model_, v); p >= 0)
            rows.push_back(p);
    // The positions come in the order of the old list, and SelectRows needs them ascending.
    std::sort(rows.begin(), rows.end());
    SelectRows(rows);
    if (focus_var > 0)
        if (const int p = model_->cb.find_varnum(model_, focus_var); p >= 0)
            report_->selectionModel()->setCurrentIndex(table_->index(p, VAR_COL_NAME), QItemSelectionModel::NoUpdate);
    sync_ = true;
    SyncSelection();
}

// The names come in list order, each followed by a blank, the last one too; callers that show or
// copy the list trim it.
QString CVarViewBasePane::SelectedNameList() const
{
    QString list;
    if (!model_)
        return list;
    for (int r : SelectedRows())
        list += utf8(model_->cb.name(model_, model_->cb.row_of_visible(model_, r))) + ' ';
    return list;
}

// Asks about one variable by name and about several by their count. The command is sent only on
// answer 0; on another answer the selection stays.
void CVarViewBasePane::KeepSelected()
{
    if (!model_)
        return;
    const std::vector<int> rows = SelectedRows();
    if (rows.empty())
        return;
    QString list = SelectedNameList();
    const QString question = rows.size() == 1
        ? gui_format_ui_ex("VARIABLES_MSGBOX_CONFIRM_KEEP_VAR_MSGFMT", "%s", list.trimmed().toUtf8().constData())
        : gui_format_ui_ex("VARIABLES_MSGBOX_CONFIRM_KEEP_VARS_MSGFMT", "%d", (int)rows.size());
    const QString detail = gui_text_ui_ex("VARIABLES_MSGBOX_OTHER_VARS_DROPPED");
    if (gui_msgbox(GUI_MB_QUESTION, window(), question.toUtf8().constData(), detail.toUtf8().constData(),
                   nullptr) != 0)
        return;
    if (host_pref_compact_varlist())
        gui_varlist_compact(list);
    gui_submit_command(("keep " + list).toUtf8().toStdString(), true);
    report_->selectionModel()->clear();
}

// Works like KeepSelected, but clears the selection at the end whatever the answer was.
void CVarViewBasePane::DropSelected()
{
    if (!model_)
        return;
    const std::vector<int> rows = SelectedRows();
    if (!rows.empty()) {
        QString list = SelectedNameList();
        const QString question = rows.size() == 1
            ? gui_format_ui_ex("VARIABLES_MSGBOX_CONFIRM_DROP_VAR_MSGFMT", "%s", list.trimmed().toUtf8().constData())
            : gui_format_ui_ex("VARIABLES_MSGBOX_CONFIRM_DROP_VARS_MSGFMT", "%d", (int)rows.size());
        if (gui_msgbox(GUI_MB_QUESTION, window(), question.toUtf8().constData(), nullptr, nullptr) == 0) {
            if (host_pref_compact_varlist())
                gui_varlist_compact(list);
            gui_submit_command(("drop " + list).toUtf8().toStdString(), true);
        }
    }
    report_->selectionModel()->clear();
}

// Turns the order shown into an order command that leaves out the variables already in place. With
// the dataset a b c d e shown as a e b c d, the numbers are 1 5 2 3 4. Here a is in place, so it
// is the anchor and first is 1; from the end, 4, 3 and 2 each equal their 0-based position, so
// last stays at 2. The command is: order e b, after(a).
void CVarViewBasePane::ApplyOrder()
{
    if (!model_)
        return;
    const int n = model_->cb.visible_count(model_);
    if (n < 2)
        return;
    auto varno = [this](int p) { return model_->cb.varnum(model_, model_->cb.row_of_visible(model_, p)); };
    auto name = [this](int p) { return utf8(model_->cb.name(model_, model_->cb.row_of_visible(model_, p))); };
    int lead = 0;
    while (lead < n && varno(lead) == lead + 1)
        ++lead;
    const QString anchor = lead > 0 ? name(lead - 1) : QString();
    const int first = lead;
    // The rows are in the dataset's order already, so there is nothing to ask or send.
    if (first >= n)
        return;
    // The walk back compares each number with its 0-based position: the
    // entries that one block moved forward leave behind them have exactly
    // that number.
    int last = std::min(first + 1, n - 1);
    // The first mismatch from the end sets last, and the names up to it are listed. Shown as a d b
    // c e, with the numbers 1 4 2 3 5, the last entry has 5 at position 4, so the command names d
    // b c e.
    for (int p = n - 1; p > first; --p)
        if (varno(p) != p) {
            last = p;
            break;
        }
    QString list;
    for (int p = first; p <= last; ++p)
        list += name(p) + ' ';
    const int answer = gui_msgbox(GUI_MB_QUESTION, window(),
        gui_text_ui_ex("VARIABLES_MSGBOX_CONFIRM_CHANGE_ORDER_1").toUtf8().constData(),
        gui_text_ui_ex("VARIABLES_MSGBOX_CONFIRM_CHANGE_ORDER_2").toUtf8().constData(),
        gui_text_ui_ex("BTN_CHANGE").toUtf8().constData(), gui_text_ui_ex("BTN_CANCEL").toUtf8().constData(), nullptr);
    // Change is the first label; Cancel, or a box closed without an
    // answer, changes nothing.
    if (answer != 0)
        return;
    if (host_pref_compact_varlist())
        gui_varlist_compact(list);
    // Each name was added with a blank after it; the one at the end has to go before the comma of
    // the after() part is added.
    while (!list.isEmpty() && list.back().isSpace())
        list.chop(1);
    QString cmd = "order " + list;
    if (!anchor.isEmpty())
        cmd += ", after(" + anchor + ")";
    gui_submit_command(cmd.toUtf8().toStdString(), true);
}

void CVarViewBasePane::CopyNames()
{
    if (!model_)
        return;
    gui_clipboard_set_text(SelectedNameList().trimmed());
}

void CVarViewBasePane::SelectAll()
{
    report_->selectAll();
    SyncSelection();
    // SyncSelection returns early when no row has the focus, so the change is reported here in any
    // case.
    OnSelectionChanged();
}

void CVarViewBasePane::SendNamesToCommandWindow()
{
    if (!model_)
        return;
    QString text;
    for (int r : SelectedRows())
        text += ' ' + utf8(model_->cb.name(model_, model_->cb.row_of_visible(model_, r)));
    if (host_pref_compact_varlist())
        gui_varlist_compact(text);
    const std::string bytes = text.toUtf8().toStdString();
    // The names take the place of the Command window's selected text when its link offers that;
    // otherwise the text is handed to the session.
    if (gui_cmdwin_exists() && gui_cmdwin_link.replace_selection)
        gui_cmdwin_link.replace_selection(bytes);
    else
        host_session_push_text(bytes.c_str());
}

QString CVarViewBasePane::DragText() const
{
    QString text;
    if (model_)
        for (int r : SelectedRows())
            text += ' ' + utf8(model_->cb.name(model_, model_->cb.row_of_visible(model_, r)));
    return text;
}

// The saved header state brings back widths, order and hidden columns, but the flags are kept
// apart from it and have to be read back. Left stale, they would give the filter the wrong columns
// to search, and the next ApplyColumnVisibility would undo the reset.
void CVarViewBasePane::RestoreColumnDefaults()
{
    QHeaderView *h = report_->header();
    h->restoreState(default_state_);
    show_col_ = !h->isSectionHidden(VAR_COL_SHOW);
    paste_col_ = !h->isSectionHidden(VAR_COL_PASTE);
    label_col_ = !h->isSectionHidden(VAR_COL_LABEL);
    type_col_ = !h->isSectionHidden(VAR_COL_TYPE);
    format_col_ = !h->isSectionHidden(VAR_COL_FORMAT);
    vallab_col_ = !h->isSectionHidden(VAR_COL_VALLAB);
    if (model_)
        SortBy({});
    ApplyFilter(last_read_filter_);
}

void CVarViewBasePane::ChooseFont()
{
    if (AskReportFont()) {
        table_->reset_rows();
        RestoreSelection();
    }
}

void CVarViewBasePane::SetFontSize(int points)
{
    QFont f = report_->font();
    // Qt needs a point size above 0, so 0 or less becomes 1.
    f.setPointSize(std::max(1, points));
    report_->setFont(f);
    table_->reset_rows();
    // The marks, not the view, carry the selection across a reset, so this call follows
    // reset_rows.
    RestoreSelection();
}

void CVarViewBasePane::HeaderMenu(const QPoint &at)
{
    QMenu menu(this);
    const struct { const char *key; int column; bool on; } items[] = {
        {"POPUP_LABEL", VAR_COL_LABEL, label_col_}, {"POPUP_TYPE", VAR_COL_TYPE, type_col_},
        {"POPUP_FORMAT", VAR_COL_FORMAT, format_col_}, {"POPUP_VALUE_LABEL", VAR_COL_VALLAB, vallab_col_}};
    if (offer_paste_) {
        QAction *a = menu.addAction(gui_text_menu("POPUP_ONECLICK_PASTE"));
        a->setCheckable(true);
        a->setChecked(paste_col_);
        connect(a, &QAction::triggered, this, [this] { ToggleColumn(VAR_COL_PASTE); });
        menu.addSeparator();
    }
    for (const auto &i : items) {
        QAction *a = menu.addAction(gui_text_menu(i.key));
        a->setCheckable(true);
        a->setChecked(i.on);
        const int column = i.column;
        connect(a, &QAction::triggered, this, [this, column] { ToggleColumn(column); });
    }
    menu.addSeparator();
    connect(menu.addAction(gui_text_menu("POPUP_RESTORE_COLUMN_DEFAULT")), &QAction::triggered, this,
            &CVarViewBasePane::RestoreColumnDefaults);
    menu.exec(report_->header()->mapToGlobal(at));
}

// Runs from eventFilter before the view handles the press, since a plain click narrows the
// selection to the clicked row. The earlier selection is kept for OnClick when the press falls on
// one of its rows; a press on another row leaves pressed_rows_ empty.
void CVarViewBasePane::OnMousePress(int row, int column)
{
    (void)column;
    pressed_rows_.clear();
    const std::vector<int> sel = SelectedRows();
    if (std::binary_search(sel.begin(), sel.end(), row))
        pressed_rows_ = sel;
}

// A click on a box or paste icon inside a selection acts on all of it. With rows 2, 3 and 5
// selected and the box of row 3 empty, flip is 1: the three rows are selected again and each is
// ticked, whatever its own box held. A box clicked outside the selection changes alone.
void CVarViewBasePane::OnClick(int row, int column)
{
    if (!model_ || row < 0 || row >= model_->cb.visible_count(model_))
        return;
    const bool among = std::binary_search(pressed_rows_.begin(), pressed_rows_.end(), row);
    if (column == VAR_COL_SHOW) {
        const int entry = model_->cb.row_of_visible(model_, row);
        const int flip = model_->cb.tick(model_, entry) ? 0 : 1;
        if (among) {
            SelectRows(pressed_rows_);
            for (int r : pressed_rows_)
                model_->cb.set_tick(model_, flip, model_->cb.row_of_visible(model_, r));
        } else {
            model_->cb.set_tick(model_, flip, entry);
        }
        // A tick is drawn from the model and moves no row here, so a repaint is enough.
        report_->viewport()->update();
    } else if (column == VAR_COL_PASTE && among) {
        SelectRows(pressed_rows_);
    }
    OnSelectionChanged();
    OnItemClick(row, column);
}

void CVarViewBasePane::LoadPrefs(CPrefManager *pm)
{
    if (!pm)
        return;
    match_type_ = pm->GetInt("Var_FilterMatchType", 0);
    match_case_ = pm->GetInt("Var_FilterMatchCase", 0);
    match_all_ = pm->GetInt("Var_FilterMatchAll", 0);
    show_filter_bar_ = pm->GetInt("Var_ShowFilterBar", 1) != 0;
    toolbar_->setVisible(show_filter_bar_);
    // Signals are blocked so that emptying the box is not taken for typing; the filter is applied
    // once, further down, when the settings are in place.
    filter_box_->blockSignals(true);
    filter_box_->clear();
    filter_box_->blockSignals(false);
    last_read_filter_.clear();
    QHeaderView *h = report_->header();
    // The state the report had when it was made is the default: it is kept
    // once as the saved default, so that a reset (which removes the pane's
    // own state) brings the columns back to it.
    if (!pm->LoadReportState(h, "VarViewCtrlState") && !pm->LoadReportDefaults(h, "VarViewCtrlDefaultState")) {
        pm->SaveReportDefaultsBytes("VarViewCtrlDefaultState", default_state_);
        h->restoreState(default_state_);
    }
    // A flag whose own setting is missing falls back on the header state just loaded. The flags
    // have to be complete before ApplyFilter, which passes them on as the columns to search.
    paste_col_ = pm->GetInt("Var_ShowPasteCol", !h->isSectionHidden(VAR_COL_PASTE)) != 0;
    label_col_ = pm->GetInt("Var_ShowLabelCol", !h->isSectionHidden(VAR_COL_LABEL)) != 0;
    type_col_ = pm->GetInt("Var_ShowTypeCol", !h->isSectionHidden(VAR_COL_TYPE)) != 0;
    format_col_ = pm->GetInt("Var_ShowFormatCol", !h->isSectionHidden(VAR_COL_FORMAT)) != 0;
    vallab_col_ = pm->GetInt("Var_ShowVLabelCol", !h->isSectionHidden(VAR_COL_VALLAB)) != 0;
    ApplyColumnVisibility();
    ApplyFilter(QString());
    QFont font = report_->font();
    pm->ReadSavedDefaults("VarViewCtrlDefaultFont", &font, &font);
    pm->LoadFont("VarViewCtrlFont", &font, &font);
    report_->setFont(font);
    report_->header()->setFont(font);
}

// Writes the settings under the names that LoadPrefs reads. The filter text and show_col_ are not
// among them: LoadPrefs starts with an empty filter.
void CVarViewBasePane::SavePrefs(CPrefManager *pm)
{
    if (!pm)
        return;
    pm->SaveReportState(report_->header(), "VarViewCtrlState");
    pm->WriteInt("Var_FilterMatchType", match_type_);
    pm->WriteInt("Var_FilterMatchCase", match_case_);
    pm->WriteInt("Var_FilterMatchAll", match_all_);
    pm->WriteInt("Var_ShowFilterBar", show_filter_bar_ ? 1 : 0);
    pm->WriteInt("Var_ShowPasteCol", paste_col_);
    pm->WriteInt("Var_ShowLabelCol", label_col_);
    pm->WriteInt("Var_ShowTypeCol", type_col_);
    pm->WriteInt("Var_ShowFormatCol", format_col_);
    pm->WriteInt("Var_ShowVLabelCol", vallab_col_);
    pm->WriteFont("VarViewCtrlFont", report_->font());
}

bool CVarViewBasePane::eventFilter(QObject *watched, QEvent *e)
{
    // The press is only noted here and still goes on to the view, which then changes the
    // selection.
    if (watched == report_->viewport() && e->type() == QEvent::MouseButtonPress) {
        OnReportPress();
        auto *m = static_cast<QMouseEvent *>(e);
        const QModelIndex i = report_->indexAt(m->position().toPoint());
        if (i.isValid() && m->button() == Qt::LeftButton)
            OnMousePress(i.row(), i.column());
    }
    if (watched == report_ && e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        // A derived class sees the key before the shortcuts below and can take it for itself.
        if (OnReportKeyPreview(k->key()))
            return true;
        const bool ctrl = k->modifiers() & Qt::ControlModifier;
        if (ctrl && k->key() == Qt::Key_A) { SelectAll(); return true; }
        if (ctrl && k->key() == Qt::Key_C) { CopyNames(); return true; }
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) { OnReportChar('\r', ctrl); return true; }
        const QString t = k->text();
        // Keys without text, such as the arrows, pass on to the view. Typed characters are taken
        // here, so the view does not use them for its own search through the rows.
        if (!t.isEmpty() && t[0].unicode() >= 32 && !ctrl) {
            OnReportChar(t[0].unicode(), ctrl);
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

// --- the main window's Variables pane ---

CVariableView::CVariableView(QWidget *parent) : CVarViewBasePane(parent, "KorvaWindow")
{
    setObjectName(QStringLiteral("VariableView"));
    model_ = varpane_model_create();
    // This pane shows no tick boxes. The base constructor saved its defaults before this change,
    // so the box column has to be hidden in the header before the state is saved again.
    show_col_ = false;
    report()->setColumnHidden(VAR_COL_SHOW, true);
    // This pane's columns at creation are its defaults.
    default_state_ = report()->header()->saveState();
    // The base constructor made the table as a child of this pane. It is attached before Reload,
    // so that the reset there finds the model's rows.
    findChild<VarTableModel *>()->attach(model_);
    Reload(true);
}

CVariableView::~CVariableView()
{
    // Detached first, so that nothing that asks the table during destruction reads a freed model.
    findChild<VarTableModel *>()->attach(nullptr);
    if (model_)
        model_->cb.destroy(&model_);
}

void CVariableView::Reload(bool dataset_replaced)
{
    if (!model_)
        return;
    model_->cb.fill_from_dataset(model_);
    if (dataset_replaced)
        Rebuild();
    else
        RefreshKeepSelection();
}

// The properties pane is given entries, not positions. An empty selection is passed on too, as a
// count of 0.
void CVariableView::UpdateProperties()
{
    if (!model_ || !properties_)
        return;
    std::vector<int32_t> entries;
    for (int r : SelectedRows())
        if (r < model_->cb.visible_count(model_))
            entries.push_back(model_->cb.row_of_visible(model_, r));
    properties_->FillVariables(model_, entries.data(), (int)entries.size());
}

// Through the hook, refresh_data_dialogs updates the properties together with the value label
// manager and the notes. Without the hook or the main window, the properties alone are updated.
void CVariableView::OnSelectionChanged()
{
    if (gui_refresh_views.data_dialogs && gui_main_frame())
        gui_refresh_views.data_dialogs();
    else
        UpdateProperties();
}

// Tells whether names put at the insertion point need a blank before them. At the end of "i." the
// character before is a period, so the name joins it; at the end of "reg y" it is y, so a blank
// goes between. At the start of the text none is needed. For selected text the place before its
// start counts.
bool CVariableView::NeedsLeadingBlank() const
{
    if (!gui_insert_target.window)
        return true;
    if (gui_insert_target.window == gui_cmdwin_link.window && gui_cmdwin_link.selection && gui_cmdwin_link.char_at) {
        int start = 0, end = 0;
        gui_cmdwin_link.selection(&start, &end);
        if (start <= 0)
            return false;
        const int c = gui_cmdwin_link.char_at(start - 1);
        return c != '.' && c != ' ';
    }
    if (auto *edit = qobject_cast<QLineEdit *>(gui_insert_target.window)) {
        const int start = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
        if (start <= 0)
            return false;
        const QChar c = edit->text().at(start - 1);
        return c != '.' && c != ' ';
    }
    return true;
}

// The same question for the other side: the character at the end of the selection, or at the
// cursor, decides. With the cursor after the first letter of "ab" a blank is needed; at the end of
// the text it is not.
bool CVariableView::NeedsTrailingBlank() const
{
    if (!gui_insert_target.window)
        return true;
    if (gui_insert_target.window == gui_cmdwin_link.window && gui_cmdwin_link.selection && gui_cmdwin_link.char_at) {
        int start = 0, end = 0;
        gui_cmdwin_link.selection(&start, &end);
        if (end < 0)
            return true;
        const int c = gui_cmdwin_link.char_at(end);
        return c != ' ' && c != 0;
    }
    if (auto *edit = qobject_cast<QLineEdit *>(gui_insert_target.window)) {
        const int end = edit->hasSelectedText() ? edit->selectionEnd() : edit->cursorPosition();
        if (end >= edit->text().size())
            return false;
        return edit->text().at(end) != ' ';
    }
    return true;
}

void CVariableView::PasteNames()
{
    if (!model_ || !gui_main_frame())
        return;
    QString text = SelectedNameList().trimmed();
    if (host_pref_compact_varlist())
        gui_varlist_compact(text);
    // The blanks are added after the list was trimmed, which would have removed them again.
    if (NeedsLeadingBlank())
        text.prepend(' ');
    if (NeedsTrailingBlank())
        text.append(' ');
    insert_target_send(text);
}

void CVariableView::OnItemClick(int row, int column)
{
    // The flag covers a single click and ends with it.
    if (skip_click_) {
        skip_click_ = false;
        return;
    }
    if (column == VAR_COL_PASTE && model_ && row >= 0 && row < model_->cb.visible_count(model_))
        PasteNames();
}

// The flag set by a double click skips the click that its release may
// report; the toolkit reports none, so a new press ends the flag, and the
// next click on a paste icon pastes as any click does.
void CVariableView::OnReportPress() { skip_click_ = false; }

void CVariableView::OnRowDoubleClick(int row, int column)
{
    if (column == VAR_COL_PASTE) {
        skip_click_ = true;
        // The click before put the name where the names go; the line runs
        // only when that is the Command window. A dialog's field keeps the
        // name, and what the Command window holds is left alone.
        if (insert_target_is_command_window())
            host_session_submit_command_window();
        return;
    }
    if (model_ && row >= 0 && row < model_->cb.visible_count(model_))
        PasteNames();
}

// A typed character in the list works as if it were meant for the Command window: a blank pastes
// the selected names, Enter runs the line held there, and other characters move the focus there
// and are passed on.
void CVariableView::OnReportChar(int ch, bool ctrl)
{
    if (!gui_main_frame() || !gui_cmdwin_exists() || ctrl || !model_)
        return;
    // Comes before the tests for blank and Enter, so a session that waits for one key gets those
    // two as well, instead of a paste or a run.
    if (host_session_single_key_wait()) {
        gui_focus_command_window();
        if (gui_cmdwin_link.send_char)
            gui_cmdwin_link.send_char(ch);
        return;
    }
    if (ch == ' ') {
        PasteNames();
        return;
    }
    if (ch == '\r') {
        // The line is read before the window is emptied, then handed to the session, followed by
        // the Enter that ends it.
        const std::string line = gui_cmdwin_get_text();
        if (gui_cmdwin_link.empty_clear_undo)
            gui_cmdwin_link.empty_clear_undo();
        else
            gui_cmdwin_set_text(std::string(), false);
        host_session_push_text(line.c_str());
        host_session_push_key('\r');
        return;
    }
    gui_focus_command_window();
    if (ch >= 32 && gui_cmdwin_link.send_char)
        gui_cmdwin_link.send_char(ch);
}

// Each action carries its command id as data, so it can be found without its caption. The caller
// deletes the menu.
QMenu *CVariableView::BuildContextMenu()
{
    auto *menu = new QMenu(this);
    const bool sel = !SelectedRows().empty();
    auto add = [&](const QString &caption, bool enabled, auto fn) {
        QAction *a = menu->addAction(caption);
        a->setEnabled(enabled);
        connect(a, &QAction::triggered, this, fn);
        return a;
    };
    add(gui_text_menu("POPUP_KEEP_ONLY_SELECTED_VARS"), sel, [this] { KeepSelected(); })->setData(VARPANE_CMD_KEEP);
    add(gui_text_menu("POPUP_DROP_SELECTED_VARS"), sel, [this] { DropSelected(); })->setData(VARPANE_CMD_DROP);
    menu->addSeparator();
    add(gui_text_menu("POPUP_COPY_VARLIST") + "\tCtrl+C", sel, [this] { CopyNames(); })->setData(VARPANE_CMD_COPY);
    add(gui_text_menu("POPUP_SELECT_ALL") + "\tCtrl+A", model_ && model_->cb.visible_count(model_) > 0,
        [this] { SelectAll(); })->setData(VARPANE_CMD_SELECT_ALL);
    menu->addSeparator();
    add(gui_text_menu("POPOP_SEND_VARLIST_TO_COMMAND_WINDOW"), sel, [this] {
        // The focus moves first, because PasteNames works with the insert target in force when it
        // runs.
        gui_focus_command_window();
        PasteNames();
    })->setData(VARPANE_CMD_SEND);
    menu->addSeparator();
    add(gui_text_menu("POPUP_FONT"), true, [this] { ChooseFont(); })->setData(VARPANE_CMD_FONT);
    return menu;
}

void CVariableView::OnReportContextMenu(const QPoint &at)
{
    if (!model_)
        return;
    QMenu *menu = BuildContextMenu();
    // exec returns once the menu has closed and the chosen action has run, so the menu can be
    // deleted right after it.
    menu->exec(at);
    delete menu;
}

bool CVariableView::OnReportKeyPreview(int key)
{
    if (key != Qt::Key_F4)
        return false;
    // A Variables pane floating alone in its own window closes.
    for (QWidget *w = parentWidget(); w; w = w->parentWidget())
        if (w->inherits("QDockWidget")) {
            // The climb ends at the nearest dock widget. When that one is not floating, false is
            // returned and F4 goes on to the view.
            if (w->property("floating").toBool()) {
                w->close();
                return true;
            }
            break;
        }
    return false;
}

// --- the refresh after a command ---

namespace {
// Neither pane is owned here. The hooks below follow these pointers, so a pane has to be
// withdrawn, by installing null in its place, before it is destroyed.
CVariableView *refresh_vars = nullptr;
CDataPropertyPane *refresh_props = nullptr;

void reread_variables() {}
void reload_variables(bool rebuild)
{
    if (refresh_vars)
        refresh_vars->Reload(rebuild);
}
void refresh_data_dialogs()
{
    if (refresh_vars)
        refresh_vars->UpdateProperties();
    gui_vlabel_manager_refresh(refresh_props);
    gui_notes_refresh_all();
}
void refresh_properties()
{
    if (refresh_props)
        refresh_props->Refresh();
}
}  // namespace

// Null for vars takes out the three variable hooks and null for props the properties hook.
// OnSelectionChanged tests its hook before the call and updates the properties directly when there
// is none.
void gui_panes_install_refresh(CVariableView *vars, CDataPropertyPane *props)
{
    refresh_vars = vars;
    refresh_props = props;
    if (vars)
        vars->SetPropertiesPane(props);
    // The model is filled again by the pane's own reload.
    gui_refresh_views.variables_reread = vars ? reread_variables : nullptr;
    gui_refresh_views.variables_pane = vars ? reload_variables : nullptr;
    gui_refresh_views.data_dialogs = vars ? refresh_data_dialogs : nullptr;
    gui_refresh_views.properties = props ? refresh_properties : nullptr;
}
