// The Review pane over the kernel's ReviewModel.
#include "ui/panes/review_pane.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QFontDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QSaveFile>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "include/korva/host/session.h"
#include "ui/msgbox/gui_msgbox.h"
#include "ui/panes/pane_links.h"
#include "ui/panes/review_model.h"
#include "ui/prefs/pref_manager.h"
#include "ui/services/gui_services.h"
#include "ui/services/gui_windows.h"
#include "ui/shell/gui_file_helpers.h"
#include "ui/shell/gui_regular_files.h"
#include "ui/shell/gui_text_conv.h"
#include "ui/shell/gui_ui_helpers.h"

namespace {

// The pane the kernel's history feed refreshes.
CReviewView *fed_pane = nullptr;
// A plain function, because the feed's refresh pointer carries no object; the pane is found
// through fed_pane.
void fed_refresh()
{
    if (fed_pane)
        fed_pane->RefreshRows();
}

// Failed lines stay red while selected.
class ReviewDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        // The base call fills the option from the index, so the colour must be set after it. Only
        // failed rows return a foreground, so other selected rows keep the theme's colour.
        QStyledItemDelegate::initStyleOption(option, index);
        const QVariant fg = index.data(Qt::ForegroundRole);
        if (fg.isValid())
            option->palette.setColor(QPalette::HighlightedText, fg.value<QBrush>().color());
    }
};

}  // namespace

// The text a cell shows. Lengths are counted in bytes: a text below REVIEW_CUT_AT is shown whole,
// a longer one as its first part and "...". Copying, dragging, saving and running use the model's
// full text instead.
std::string review_cell_text(const char *text)
{
    const std::string t = text ? text : "";
    if (t.size() < REVIEW_CUT_AT)
        return t;
    return gui_utf8_prefix(t, REVIEW_CUT_KEEP) + "...";
}

// --- the table ---

ReviewTableModel::ReviewTableModel(QObject *parent) : ListTableModel(parent, REVIEW_COLS) {}

int ReviewTableModel::source_rows() const { return model_ ? model_->cb.visible_count(model_) : 0; }

QVariant ReviewTableModel::data(const QModelIndex &index, int role) const
{
    if (!row_readable(index))
        return QVariant();
    // A table row is a position in the model's visible list; sequence number, text and code are
    // read by entry index.
    const int entry = model_->cb.row_of_visible(model_, index.row());
    const int32_t rc = model_->cb.rc(model_, entry);
    // An invalid value for code 0 leaves the normal colour in place, and is what ReviewDelegate
    // tests for.
    if (role == Qt::ForegroundRole)
        return rc != 0 ? QVariant(QBrush(QColor(255, 0, 0))) : QVariant();
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return QVariant();
    switch (index.column()) {
    case REVIEW_COL_NUM: return QString::number(model_->cb.seq(model_, entry));
    case REVIEW_COL_COMMAND: return gui_cstring_from_utf8(review_cell_text(model_->cb.text(model_, entry)).c_str());
    case REVIEW_COL_RC: return rc ? QString::number(rc) : QString();
    }
    return QVariant();
}

QVariant ReviewTableModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case REVIEW_COL_NUM: return gui_text_ui_core("LBL_REVIEW_HEADER_NUM");
    case REVIEW_COL_COMMAND: return gui_text_ui_core("LBL_REVIEW_HEADER_COMMAND");
    case REVIEW_COL_RC: return gui_text_ui_core("LBL_REVIEW_HEADER_RC");
    }
    return QVariant();
}

// One dragged row as its full text and a line end, not the shortened text of the cell.
QString ReviewTableModel::drag_row(int row) const
{
    if (!model_)
        return QString();
    return gui_cstring_from_utf8(model_->cb.text(model_, model_->cb.row_of_visible(model_, row))) + "\r\n";
}

// --- the pane ---

CReviewView::CReviewView(QWidget *parent) : FilteredListPane(parent)
{
    setObjectName(QStringLiteral("ReviewView"));
    // May be null when the block cannot be had. The pane is then built all the same with an empty
    // table, and its methods test model_ before using it.
    model_ = review_model_create();
    table_ = new ReviewTableModel(this);
    table_->attach(model_);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    BuildToolbar();
    layout->addWidget(toolbar_);

    report_ = new QTreeView(this);
    report_->setObjectName(QStringLiteral("ReviewReport"));
    gui_report_apply_theme(report_);
    report_->setItemDelegate(new ReviewDelegate(report_));
    report_->setModel(table_);
    report_->setDragEnabled(true);
    report_->setAcceptDrops(false);
    report_->setContextMenuPolicy(Qt::CustomContextMenu);
    report_->header()->setSectionsClickable(true);
    report_->header()->setSortIndicatorShown(false);
    report_->header()->setMinimumSectionSize(15);
    report_->header()->resizeSection(REVIEW_COL_NUM, 32);
    report_->header()->resizeSection(REVIEW_COL_COMMAND, 155);
    report_->header()->resizeSection(REVIEW_COL_RC, 40);
    report_->header()->setStretchLastSection(false);
    report_->header()->setSectionResizeMode(REVIEW_COL_COMMAND, QHeaderView::Stretch);
    report_->header()->setContextMenuPolicy(Qt::CustomContextMenu);
    // Keys pressed in the list pass through eventFilter before the tree view sees them.
    report_->installEventFilter(this);
    AddEmptyText();
    layout->addWidget(report_);

    connect(report_->header(), &QHeaderView::sectionClicked, this, &CReviewView::OnHeaderClicked);
    connect(report_, &QWidget::customContextMenuRequested, this, &CReviewView::ContextMenu);
    connect(report_->header(), &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        QMenu menu;
        QAction *restore = menu.addAction(gui_text_menu("POPUP_RESTORE_COLUMN_DEFAULT"));
        if (menu.exec(report_->header()->mapToGlobal(at)) == restore)
            RestoreColumnDefaults();
    });
    // Only a press of the left button changes the command window, so opening the context menu with
    // the right one leaves the typed text alone.
    connect(report_, &QTreeView::pressed, this, [this](const QModelIndex &i) {
        if (QApplication::mouseButtons() & Qt::LeftButton)
            OnRowClicked(i.row(), QApplication::keyboardModifiers() & (Qt::ShiftModifier | Qt::ControlModifier));
    });
    connect(report_, &QTreeView::doubleClicked, this, [this](const QModelIndex &i) { OnRowDoubleClicked(i.row()); });

    StartFilterTimer();

    // Taken after the widths are set and before any saved state is loaded, so that
    // RestoreColumnDefaults comes back to 32 and 40 for the outer columns with the command column
    // stretched between them.
    default_state_ = report_->header()->saveState();
    default_font_ = report_->font();
    has_default_font_ = true;
    ApplyFilter(QString());
    if (model_) {
        // Set before attaching, so that the first line the feed delivers already finds the pane to
        // refresh.
        fed_pane = this;
        review_model_attach(model_, fed_refresh);
    }
    // The selection model exists only once setModel has run. With several rows selected no single
    // line stands for the selection, so the command window is emptied.
    connect(report_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (SelectedRows().size() > 1)
            gui_cmdwin_set_text(std::string(), true);
    });
}

CReviewView::~CReviewView()
{
    // Only the pane that holds the feed detaches it; one created later may have taken it over.
    // Detaching comes before the model is destroyed, since the feed keeps a bare pointer to it.
    if (fed_pane == this) {
        review_model_attach(nullptr, nullptr);
        fed_pane = nullptr;
    }
    // The table is a child object and outlives this destructor's body, so it must let go of the
    // model before the model is freed.
    table_->attach(nullptr);
    if (model_)
        model_->cb.destroy(&model_);
}

void CReviewView::BuildToolbar()
{
    StartToolbar("ReviewFilterBar");
    // Each type's number is both the action's data and the model's match mode. Mode 2, "ends
    // with", has no item here.
    auto add_type = [this](const char *key, int type) {
        QAction *a = options_menu_->addAction(gui_text_menu(key));
        a->setCheckable(true);
        a->setData(type);
        connect(a, &QAction::triggered, this, [this, type] { SetMatchType(type); });
    };
    add_type("POPUP_CONTAINS", 0);
    add_type("POPUP_STARTS_WITH", 1);
    add_type("POPUP_WHOLE_WORDS", 3);
    options_menu_->addSeparator();
    const auto [mcase, mall] = AddMatchCaseAll();
    options_menu_->addSeparator();
    connect(options_menu_->addAction(gui_text_menu("POPUP_RESTORE_COLUMN_DEFAULT")), &QAction::triggered, this,
            &CReviewView::RestoreColumnDefaults);
    // The check marks are set from the pane's fields each time the menu opens, so they are right
    // even after LoadPrefs or a click that toggled an item by itself.
    connect(options_menu_, &QMenu::aboutToShow, this, [this, mcase, mall] {
        for (QAction *a : options_menu_->actions())
            if (a->isCheckable() && a->data().isValid())
                a->setChecked(a->data().toInt() == match_type_);
        mcase->setChecked(match_case_);
        mall->setChecked(match_all_);
    });

    AddFilterControls("LBL_REVIEW_FILTER_CONFIGURE", "ReviewFilter", "LBL_REVIEW_FILTER_COMMANDS");

    hide_errors_button_ = toolbar_->addAction(style()->standardIcon(QStyle::SP_MessageBoxCritical), QString());
    hide_errors_button_->setCheckable(true);
    hide_errors_button_->setToolTip(gui_text_ui_core("LBL_REVIEW_FILTER_SHOW_HIDE_ERRORS"));
    connect(hide_errors_button_, &QAction::triggered, this, &CReviewView::ToggleHideErrors);
}

// Hands the filter and its options to the model and brings the table in line. The text is kept in
// filter_in_force_, so that later refreshes can apply it again.
void CReviewView::ApplyFilter(const QString &text)
{
    filter_in_force_ = text;
    if (!model_)
        return;
    std::string utf8;
    int hide = 0;
    // With the filter bar hidden, the text stays empty and errors are shown, so that no row is
    // missing because of a control the user cannot see.
    if (show_filter_bar_) {
        // The model's buffer holds 255 bytes and a closing zero, so the text is shortened here to
        // fit.
        utf8 = gui_utf8_prefix(text.toUtf8().toStdString(), 255);
        hide = hide_errors_;
    }
    model_->cb.set_hide_errors(model_, hide);
    model_->cb.set_match_mode(model_, match_type_);
    model_->cb.set_match_case(model_, match_case_);
    model_->cb.set_match_all(model_, match_all_);
    // Must come last: this is the call that rebuilds the visible list, and the four setters above
    // only store their values.
    model_->cb.set_filter_text(model_, utf8.c_str());
    // At the same count a repaint is enough, as the cells are read from the model when drawn, and
    // selection and scroll position survive. Otherwise the table is reset, and the scroll position
    // is carried over by hand.
    if (model_->cb.visible_count(model_) == table_->rowCount()) {
        report_->viewport()->update();
        return;
    }
    const int top = report_->verticalScrollBar()->value();
    table_->reset_rows();
    report_->verticalScrollBar()->setValue(top);
}

void CReviewView::ReapplyFilter()
{
    // Adding, deleting or moving entries drops the model's sort keys, so the header arrow and
    // sort_columns_ must go too.
    if (model_ && !model_->cb.is_sorted(model_)) {
        sort_columns_.clear();
        report_->header()->setSortIndicatorShown(false);
    }
    ApplyFilter(filter_in_force_);
}

// Brings the table up to date after the model has changed, keeping focus, selection and scroll
// position where they still make sense. All of these are read first, because resetting the rows
// loses them.
void CReviewView::RefreshRows()
{
    if (!model_)
        return;
    const int old_count = table_->rowCount();
    const QModelIndex focus = report_->currentIndex();
    const bool last_focused = old_count == 0 || (focus.isValid() && focus.row() == old_count - 1);
    const int focused = focus.isValid() ? focus.row() : 0;
    const std::vector<int> selected = SelectedRows();
    const QModelIndex top_index = report_->indexAt(QPoint(0, 0));
    const int top = top_index.isValid() ? top_index.row() : 0;
    // The size hint is -1 when there is no row to measure; the lower bound of 1 keeps the division
    // below valid.
    const int row_height = std::max(1, report_->sizeHintForRow(0));
    const int page = report_->viewport()->height() / row_height;

    if (model_ && !model_->cb.is_sorted(model_)) {
        sort_columns_.clear();
        report_->header()->setSortIndicatorShown(false);
    }
    ApplyFilter(filter_in_force_);
    // Lines may have come and gone at the same count: read every row anew.
    table_->reset_rows();
    report_->selectionModel()->clear();

    // True when the old last row was on screen or nearly so. With 100 old rows and a page of 20, a
    // top row of 80 gives 20, not above 21, so the list follows new lines; a top row of 70 gives
    // 30, and it stays put.
    const bool end_in_view = !(old_count - top > page + 1);
    const int visible = model_->cb.visible_count(model_);
    // A user who stood on the last row with at most that one selected is following the history, so
    // focus and selection are let go. Anyone else gets the same row numbers back, as far as they
    // still exist.
    if (last_focused && selected.size() <= 1) {
        report_->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    } else if (focused < visible) {
        report_->selectionModel()->setCurrentIndex(table_->index(focused, 0), QItemSelectionModel::NoUpdate);
        std::vector<int> again;
        for (int r : selected) {
            if (r > visible)
                break;
            if (r < visible)
                again.push_back(r);
        }
        SelectRows(again);
    }
    // Row old_count is the first of the added rows; nothing is scrolled when the list did not
    // grow.
    if (end_in_view && old_count >= 0 && old_count < visible)
        report_->scrollTo(table_->index(old_count, 0));
}

void CReviewView::ToggleHideErrors()
{
    hide_errors_ = !hide_errors_;
    // A click has already toggled the button; setting it here keeps it right for other callers
    // too. It does not emit triggered, so this method is not entered again.
    hide_errors_button_->setChecked(hide_errors_);
    ApplyFilter(filter_in_force_);
    report_->viewport()->update();
}

// Sorts by the given columns, the main one first; an empty list returns to sequence order. At most
// RVM_MAX_KEYS columns are kept, which is also the size of the key array below.
void CReviewView::SortBy(const std::vector<std::pair<int, bool>> &columns)
{
    if (!model_)
        return;
    sort_columns_.assign(columns.begin(), columns.begin() + std::min<size_t>(columns.size(), RVM_MAX_KEYS));
    if (sort_columns_.empty()) {
        model_->cb.reset_order(model_);
        report_->header()->setSortIndicatorShown(false);
    } else {
        // The model sorts by each key in turn, keeping ties, so the last key
        // it is given decides the order: hand it the main column last.
        list_sort_key keys[RVM_MAX_KEYS];
        const int n = (int)sort_columns_.size();
        for (int k = 0; k < n; ++k) {
            // With the return code as main column and the command second, keys[1] gets the code
            // and keys[0] the command: the model sorts by command first, then by code, and equal
            // codes stay in command order.
            keys[n - 1 - k].column = sort_columns_[k].first;
            keys[n - 1 - k].ascending = sort_columns_[k].second ? 1 : 0;
        }
        model_->cb.set_sort_keys(model_, keys, n);
        report_->header()->setSortIndicatorShown(true);
        report_->header()->setSortIndicator(sort_columns_[0].first,
                                            sort_columns_[0].second ? Qt::AscendingOrder : Qt::DescendingOrder);
    }
    // The number of rows is unchanged by a sort, so ApplyFilter would only repaint; the reset
    // makes the view drop a selection that now covers other lines.
    table_->reset_rows();
}

void CReviewView::OnHeaderClicked(int section)
{
    // A click sorts by the column (again: the other way); with Shift the
    // column is added behind the ones in force.
    std::vector<std::pair<int, bool>> cols = sort_columns_;
    const bool add = QApplication::keyboardModifiers() & Qt::ShiftModifier;
    auto it = std::find_if(cols.begin(), cols.end(), [section](const auto &c) { return c.first == section; });
    if (add) {
        // With Shift, a column already in force keeps its rank and only turns its direction.
        if (it != cols.end())
            it->second = !it->second;
        else
            cols.emplace_back(section, true);
    } else {
        // Descending only if the column is already the main one and ascending. Clicking the
        // command column three times gives ascending, descending, ascending; a column that was
        // only second in rank starts ascending.
        const bool asc = !(it != cols.end() && it == cols.begin() && it->second);
        cols = {{section, asc}};
    }
    SortBy(cols);
}

std::vector<int> CReviewView::SelectedRows() const
{
    std::vector<int> rows;
    for (const QModelIndex &i : report_->selectionModel()->selectedRows())
        rows.push_back(i.row());
    // Qt does not promise the rows in screen order. Copying, running and saving rely on it, and
    // RefreshRows stops at the first row past the end.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void CReviewView::SelectRows(const std::vector<int> &rows)
{
    QItemSelection sel;
    // Each row is selected over all its columns, because selectedRows() reports only rows that are
    // selected whole. Rows out of range are skipped.
    for (int r : rows)
        if (r >= 0 && r < table_->rowCount())
            sel.select(table_->index(r, 0), table_->index(r, REVIEW_COLS - 1));
    report_->selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect);
}

// The full texts of the selected rows in screen order, with sep after each one, the last included.
QString CReviewView::SelectedTexts(const char *sep) const
{
    QString out;
    if (!model_)
        return out;
    for (int r : SelectedRows())
        out += gui_cstring_from_utf8(model_->cb.text(model_, model_->cb.row_of_visible(model_, r))) +
               QString::fromLatin1(sep);
    return out;
}

QString CReviewView::DragText() const { return SelectedTexts("\r\n"); }

void CReviewView::CopySelected(bool cut)
{
    if (!model_)
        return;
    const std::vector<int> rows = SelectedRows();
    if (rows.empty())
        return;
    // Trimming takes off the last line end: rows "a" and "b" give "a", a line end and "b", so
    // pasting does not add an empty line.
    gui_clipboard_set_text(SelectedTexts("\r\n").trimmed());
    if (cut) {
        std::vector<int32_t> positions(rows.begin(), rows.end());
        model_->cb.delete_rows(model_, positions.data(), (int)positions.size());
        // Cleared before the refresh, which would otherwise select the rows that moved up into the
        // deleted positions.
        report_->selectionModel()->clear();
        RefreshRows();
    }
}

void CReviewView::DeleteSelected()
{
    if (!model_)
        return;
    const std::vector<int> rows = SelectedRows();
    std::vector<int32_t> positions(rows.begin(), rows.end());
    model_->cb.delete_rows(model_, positions.data(), (int)positions.size());
    report_->selectionModel()->clear();
    RefreshRows();
}

void CReviewView::ClearAll()
{
    if (!model_)
        return;
    model_->cb.clear(model_);
    report_->selectionModel()->clear();
    RefreshRows();
}

void CReviewView::SelectAll() { report_->selectAll(); }

// Sends each row to the session as if typed, its full text followed by Enter, and then empties the
// command window. Callers have tested model_.
void CReviewView::PushLines(const std::vector<int> &rows)
{
    for (int r : rows) {
        host_session_push_text(model_->cb.text(model_, model_->cb.row_of_visible(model_, r)));
        host_session_push_key('\r');
    }
    gui_cmdwin_set_text(std::string(), true);
}

void CReviewView::DoSelected()
{
    if (!model_ || !gui_main_frame())
        return;
    PushLines(SelectedRows());
}

void CReviewView::OnRowDoubleClicked(int row)
{
    if (!model_ || row < 0 || row >= table_->rowCount() || !gui_main_frame())
        return;
    const QModelIndex focus = report_->currentIndex();
    // Acts on the focused row, and only while it is the single one selected, so a double-click
    // with Ctrl or Shift held does not run a group of lines.
    if (!focus.isValid() || SelectedRows().size() != 1)
        return;
    PushLines({focus.row()});
}

void CReviewView::OnRowClicked(int row, bool shift_or_ctrl)
{
    if (!model_ || row < 0 || row >= table_->rowCount() || !gui_cmdwin_exists())
        return;
    // A plain click puts the row's full text in the command window; extending the selection
    // empties it.
    if (SelectedRows().size() > 1 || shift_or_ctrl)
        gui_cmdwin_set_text(std::string(), true);
    else
        gui_cmdwin_set_text(model_->cb.text(model_, model_->cb.row_of_visible(model_, row)), true);
}

// Handles a key typed in the list: space copies the selection to the command window, Enter runs
// it, and other characters continue in the command window.
void CReviewView::OnReportChar(int ch, bool ctrl)
{
    if (!gui_main_frame() || !gui_cmdwin_exists() || !model_)
        return;
    // While the session waits for a single key, each character is its answer, so this test comes
    // before space and Enter get their meaning for the selection.
    if (host_session_single_key_wait()) {
        gui_focus_command_window();
        if (gui_cmdwin_link.send_char)
            gui_cmdwin_link.send_char(ch);
        return;
    }
    if (ch == ' ') {
        std::string text;
        bool first = true;
        for (int r : SelectedRows()) {
            // Lines are parted by a newline and each ends in a blank: rows "a" and "b" give "a ",
            // a newline and "b ".
            if (!first)
                text += '\n';
            first = false;
            text += model_->cb.text(model_, model_->cb.row_of_visible(model_, r));
            text += ' ';
        }
        gui_cmdwin_set_text(text, true);
        return;
    }
    if (ch == '\r') {
        DoSelected();
        return;
    }
    if (ctrl)
        return;
    // The focus moves along with the character, so the rest of what the user types goes straight
    // to the command window.
    gui_focus_command_window();
    if (ch >= 32 && gui_cmdwin_link.send_char)
        gui_cmdwin_link.send_char(ch);
}

void CReviewView::SendSelectedToDoEditor()
{
    if (!model_ || !gui_main_frame() || !gui_doedit_link.open_new)
        return;
    QWidget *frame = gui_doedit_link.open_new();
    if (!frame || !gui_doedit_link.insert_text)
        return;
    // The insert position in the new editor. After a text of 5 bytes the next line goes in at 7,
    // the 2 being the line end. A failed insert stops the loop and leaves the lines already there.
    int p = 0;
    for (int r : SelectedRows()) {
        const std::string text = model_->cb.text(model_, model_->cb.row_of_visible(model_, r));
        if (!gui_doedit_link.insert_text(frame, p, text))
            return;
        gui_doedit_link.insert_text(frame, p + (int)text.size(), "\r\n");
        p += (int)text.size() + 2;
    }
}

std::string CReviewView::RowsText(const std::vector<int> &rows) const
{
    std::string out;
    for (int r : rows) {
        out += model_->cb.text(model_, model_->cb.row_of_visible(model_, r));
        out += "\r\n";
    }
    return out;
}

// Writes the rows to path and returns 0, 601 when the path is refused, or 603 after telling the
// user that the file could not be written.
int CReviewView::WriteRows(const QString &path, const std::vector<int> &rows)
{
    if (gui_refuse_irregular(nullptr, path))
        return 601;
    // Written beside the file and renamed over it once whole, so that a
    // failed write leaves the old file as it was.
    QSaveFile file(path);
    bool ok = file.open(QIODevice::WriteOnly);
    if (ok) {
        const std::string bytes = RowsText(rows);
        ok = file.write(bytes.data(), (qint64)bytes.size()) == (qint64)bytes.size();
        // The old file is replaced only by commit(); after a short write the new data is thrown
        // away instead.
        ok = ok ? file.commit() : (file.cancelWriting(), false);
    }
    if (ok)
        return 0;
    const QByteArray msg =
        gui_format_ui_ex("MSGBOX_UNABLE_TO_WRITE_FILE_FMT", "%s", path.toUtf8().constData()).toUtf8();
    gui_msgbox(GUI_MB_ERROR, window(), msg.constData(), nullptr, nullptr);
    return 603;
}

// Saves the rows the filter lets through, in the order shown, not the whole history. Without a
// model nothing is written and the result is 0.
int CReviewView::SaveAllTo(const QString &path)
{
    if (!model_)
        return 0;
    std::vector<int> rows;
    for (int r = 0; r < model_->cb.visible_count(model_); ++r)
        rows.push_back(r);
    return WriteRows(path, rows);
}

int CReviewView::SaveSelectedTo(const QString &path)
{
    if (!model_)
        return 0;
    return WriteRows(path, SelectedRows());
}

QString CReviewView::AskSaveFile()
{
    QString path;
    const QString filter = gui_text_ui_ex("FILE_TYPE_DO") + " (*.do);;" + gui_text_ui_ex("FILE_TYPE_ALL_FILES") + " (*)";
    if (!gui_save_file_dialog(&path, gui_text_ui_core("REVIEW_LBL_SAVE_REVIEW_CONTENTS"), filter, this, 0, 3))
        return QString();
    return path;
}

void CReviewView::SaveAll()
{
    if (!model_ || model_->cb.visible_count(model_) == 0)
        return;
    const QString path = AskSaveFile();
    if (!path.isEmpty())
        SaveAllTo(path);
}

void CReviewView::SaveSelected()
{
    if (!model_ || SelectedRows().empty())
        return;
    const QString path = AskSaveFile();
    if (!path.isEmpty())
        SaveSelectedTo(path);
}

void CReviewView::ChooseFont()
{
    if (AskReportFont())
        report_->viewport()->update();
}

void CReviewView::SetFontSize(int points)
{
    QFont f = report_->font();
    // Qt accepts only point sizes above 0, so smaller values become 1.
    f.setPointSize(std::max(1, points));
    report_->setFont(f);
}

void CReviewView::RestoreColumnDefaults()
{
    report_->header()->restoreState(default_state_);
    sort_columns_.clear();
    if (model_)
        model_->cb.reset_order(model_);
    report_->header()->setSortIndicatorShown(false);
    ApplyFilter(last_read_filter_);
    // The order may have changed while the number of rows did not, in which case ApplyFilter only
    // repaints; the reset is therefore made in any case.
    table_->reset_rows();
}

void CReviewView::LoadPrefs(CPrefManager *pm)
{
    if (!pm)
        return;
    match_type_ = pm->GetInt("Rev_FilterMatchType", 0);
    match_case_ = pm->GetInt("Rev_FilterMatchCase", 0);
    match_all_ = pm->GetInt("Rev_FilterMatchAll", 0);
    show_filter_bar_ = pm->GetInt("Rev_ShowFilterBar", 1) != 0;
    toolbar_->setVisible(show_filter_bar_);
    // Signals are held back while the box is emptied, so that clearing it does not set off a
    // filter change of its own; last_read_filter_ is cleared to agree with the box. The options
    // read above must be in place before ApplyFilter hands them to the model.
    filter_box_->blockSignals(true);
    filter_box_->clear();
    filter_box_->blockSignals(false);
    last_read_filter_.clear();
    ApplyFilter(QString());
    // As in the Variables pane: the state at creation is the saved default.
    if (!pm->LoadReportState(report_->header(), "ReviewViewCtrlState") &&
        !pm->LoadReportDefaults(report_->header(), "ReviewViewCtrlDefaultState")) {
        // Reached when neither a saved state nor a saved default could be loaded, as on a first
        // start.
        pm->SaveReportDefaultsBytes("ReviewViewCtrlDefaultState", default_state_);
        report_->header()->restoreState(default_state_);
    }
    QFont font = report_->font();
    pm->ReadSavedDefaults("ReviewViewCtrlDefaultFont", &font, &font);
    pm->LoadFont("ReviewViewCtrlFont", &font, &font);
    report_->setFont(font);
    report_->header()->setFont(font);
}

// The filter text and the hide-errors switch are not written; LoadPrefs likewise starts with an
// empty filter.
void CReviewView::SavePrefs(CPrefManager *pm)
{
    if (!pm)
        return;
    pm->SaveReportState(report_->header(), "ReviewViewCtrlState");
    pm->WriteInt("Rev_FilterMatchType", match_type_);
    pm->WriteInt("Rev_FilterMatchCase", match_case_);
    pm->WriteInt("Rev_FilterMatchAll", match_all_);
    pm->WriteInt("Rev_ShowFilterBar", show_filter_bar_ ? 1 : 0);
    pm->WriteFont("ReviewViewCtrlFont", report_->font());
}

void CReviewView::ContextMenu(const QPoint &at)
{
    if (!model_)
        return;
    const bool sel = !SelectedRows().empty();
    const bool any = model_->cb.visible_count(model_) > 0;
    QMenu menu(this);
    auto add = [&](const char *key, bool enabled, auto fn) {
        QAction *a = menu.addAction(gui_text_menu(key));
        a->setEnabled(enabled);
        connect(a, &QAction::triggered, this, fn);
    };
    add("EDIT_CUT", sel, [this] { CopySelected(true); });
    add("EDIT_COPY", sel, [this] { CopySelected(false); });
    add("EDIT_DELETE", sel, [this] { DeleteSelected(); });
    menu.addSeparator();
    add("EDIT_SELECT_ALL", any, [this] { SelectAll(); });
    // Tests all entries rather than the visible ones, so a history wholly hidden by the filter can
    // still be cleared.
    add("POPUP_CLEAR_ALL", model_->cb.count(model_) > 0, [this] { ClearAll(); });
    menu.addSeparator();
    add("POPUP_DO_SELECTED", sel, [this] { DoSelected(); });
    add("POPUP_SEND_SELECTED_TO_DOEDIT", sel, [this] { SendSelectedToDoEditor(); });
    menu.addSeparator();
    add("POPUP_SAVE_ALL_TO", any, [this] { SaveAll(); });
    add("POPUP_SAVE_SELECTED_TO", sel, [this] { SaveSelected(); });
    menu.addSeparator();
    add("POPUP_FONT", true, [this] { ChooseFont(); });
    menu.exec(report_->viewport()->mapToGlobal(at));
}

// Takes the keys the pane handles itself and returns true for them, so the tree view does not also
// use them, for example for its search by typing. Arrows, paging and other keys without a
// printable character go on to the view.
bool CReviewView::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == report_ && e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        const bool ctrl = k->modifiers() & Qt::ControlModifier;
        if (ctrl && k->key() == Qt::Key_A) { SelectAll(); return true; }
        if (ctrl && k->key() == Qt::Key_C) { CopySelected(false); return true; }
        if (ctrl && k->key() == Qt::Key_X) { CopySelected(true); return true; }
        if (k->key() == Qt::Key_Delete) { DeleteSelected(); return true; }
        // Comes before the test for printable text, since Enter's character lies below 32. It runs
        // the selection with Ctrl held too.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) { OnReportChar('\r', ctrl); return true; }
        const QString t = k->text();
        if (!t.isEmpty() && t[0].unicode() >= 32 && !ctrl) {
            OnReportChar(t[0].unicode(), ctrl);
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}
