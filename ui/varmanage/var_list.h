// The Variables Manager's list: one row per variable of the dataset in
// memory (the estimation-sample variable "(e)" never shown) with its name,
// label, storage type, display format, value-label name and a mark for
// notes. The model holds no copy of the texts: a row is a variable
// position, and every cell is read from the kernel's tables when it is
// drawn, so a refresh after a command only rereads the positions, filters
// and sorts them again and keeps the selected row positions. Grouped by a
// column, the rows of each group follow a group row whose caption is read
// from its first variable; group rows are not variables and cannot be
// selected. The first three columns stay in place when the list scrolls
// sideways.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <QAbstractTableModel>
#include <QString>
#include <QTreeView>

#include "ui/panes/list_match.h"

class CVarPropDlg;

// Columns.
enum : int {
    VM_COL_MARK,     // "#": always empty; its header returns to dataset order
    VM_COL_ORDER,    // the row number, hidden
    VM_COL_NAME, VM_COL_LABEL, VM_COL_TYPE, VM_COL_FORMAT, VM_COL_VALLAB, VM_COL_NOTES,
    VM_COL_COUNT,
};

constexpr int VM_MAX_ROWS = 120000;
// The role under which a group row gives its caption ("Type: str").
constexpr int VM_ROLE_GROUP_CAPTION = Qt::UserRole + 1;
// The number of columns that stay in place when the list scrolls sideways.
constexpr int VM_FROZEN_COLUMNS = 3;

// The text a variable shows as its group's caption in a column: the Type
// cell groups every string type ("str1" ... "str2045", "strL") under "str".
std::string_view varmgr_type_group(std::string_view type);
// Ordinal comparison of two UTF-8 texts as their UTF-16 code units
// compare: -1, 0 or 1.
int varmgr_caption_compare(std::string_view a, std::string_view b);

class CFrozenColumnsView;
class CVarGroupBox;

// The list's rows over the kernel's variable tables.
class CVarListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit CVarListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Sorting by a column; the "#" and "Order" columns give dataset order.
    void sort(int column, Qt::SortOrder order) override;

    // Rereads the listed positions from the kernel, filters and sorts them
    // again; rows are added or removed only at the end, and the others are
    // reported as changed in place.
    void Reread();
    // Filters the listed variables by the text (words matched as contained
    // in the name or the label, letters A to Z folded) and sorts again.
    void SetFilter(const QString &text);
    const QString &Filter() const { return filter_text_; }
    void ClearSort();
    bool Sorted() const { return sort_column_ >= 0; }
    int SortColumn() const { return sort_column_; }
    Qt::SortOrder SortOrder() const { return sort_order_; }

    // Grouping by a column (-1: none). Label, Type, Format, Value label and
    // Notes can be grouped; the others are refused (false).
    static bool Groupable(int column) { return column >= VM_COL_LABEL && column < VM_COL_COUNT; }
    bool SetGroupColumn(int column);
    int GroupColumn() const { return group_column_; }
    bool IsGroupRow(int row) const;
    // A group row's caption: the column's header, ": " and the group's
    // text (empty for other rows).
    QString GroupCaption(int row) const;
    // The group text of the variable at a position in a column.
    std::string GroupText(int column, int32_t position) const;

    // The number of listed variables (every variable but "(e)"), and of
    // the rows shown now (group rows included).
    int Listed() const { return (int)listed_.size(); }
    int Shown() const { return (int)shown_.size(); }
    // A shown row's variable position (1-based), its record number (1 for
    // the first listed variable) and its texts as the kernel holds them.
    int32_t Position(int row) const;
    int32_t Record(int row) const;
    std::string Text(int row, int column) const;
    // The number of non-empty notes of a shown row's variable.
    int NotesCount(int row) const;

    // The notes count of the variable at a position: its characteristic
    // note0 gives the number of notes, of which the non-empty are counted.
    static int NotesOfPosition(int32_t position);

private:
    void Arrange(std::vector<int32_t> &out);
    void SortRows(std::vector<int32_t> &out) const;
    void GroupRows(std::vector<int32_t> &out);
    void Publish(std::vector<int32_t> &next);

    std::vector<int32_t> listed_;    // positions, in dataset order
    std::vector<int32_t> shown_;     // indices into listed_
    std::vector<int32_t> scratch_;
    std::vector<int32_t> grouped_;   // the arranged rows with group rows between
    std::vector<uint8_t> notes_key_; // by listed index: has notes, or the Type group's rank
    std::vector<int16_t> type_rank_; // a storage type's group, while grouping
    std::vector<std::string_view> group_keys_;   // by listed index, while grouping
    QString filter_text_;
    list_filter filter_;
    int sort_column_ = -1;
    Qt::SortOrder sort_order_ = Qt::AscendingOrder;
    int group_column_ = -1;
};

// The list view of the Variables Manager.
class QLabel;

class CVariableEditorView : public QTreeView {
    Q_OBJECT
public:
    explicit CVariableEditorView(QWidget *parent);

    CVarListModel *Model() const { return model_; }
    // Rereads the dataset, keeping the selected row positions (none after
    // the list's own drop and keep) and refilling the panel.
    void Refresh();
    // Hands the text to the list's filter and refills the panel.
    void SetFilter(const QString &text);
    // The report state saved in the preferences, else the one at creation;
    // the first three columns frozen again.
    void LoadListState();
    // The list's state: the header's (columns, order, widths, visibility,
    // sort) and the grouping; loading gives false when the bytes do not
    // read.
    QByteArray SaveState() const;
    bool RestoreState(const QByteArray &bytes);
    // Groups the rows by a column (-1 ends the grouping); a column that
    // cannot be grouped is refused (false). The selection is cleared,
    // after unapplied panel edits are offered.
    bool GroupBy(int column);
    int GroupColumn() const { return model_->GroupColumn(); }
    // The box above the list that takes a header dragged into it.
    CVarGroupBox *GroupByBox() const { return group_box_; }
    // The columns kept in place (the first three of the header's order)
    // and the view that shows them over the list's left edge.
    void FreezeColumns();
    CFrozenColumnsView *FrozenView() const { return frozen_; }
    std::vector<int> FrozenColumns() const { return frozen_columns_; }
    void SelectAll();
    void CopyVarlist();
    // The selected rows' shown columns, tab-separated, to the clipboard.
    void CopyRows();
    void SendVarlistToCommandWindow();
    // The shown rows that are selected (never group rows), in the order of
    // the list.
    std::vector<int> SelectedRows() const;
    // Selects exactly these shown rows.
    void SelectRows(const std::vector<int> &rows);
    // Each selected name followed by one blank.
    std::string SelectedNames() const;
    // Keep (1) or drop (0) of the selected variables, after the question.
    void KeepOrDrop(bool keep);
    void OnNotesForVariable();
    void OnNotesForData();
    void ShowProperties();
    void SetRestoreSelection(int value) { restore_selection_ = value; }
    int RestoreSelection() const { return restore_selection_; }
    // The row context menu's items as enabled now: id and enabled flag.
    std::vector<std::pair<int, bool>> ContextItems() const;
    void RunCommand(int id);
    // The panel the list fills, when the view sits in a Variables Manager.
    void SetPanel(CVarPropDlg *panel) { panel_ = panel; }
    // Answers the header menu's commands: 1 dataset order, 2 the columns
    // as they were at creation.
    void HeaderCommand(int id);

    // Before the user moves the focused row: unapplied panel edits offered.
    void ConfirmBeforeSelectionChange();
    void OnHeaderMenu(const QPoint &pos);
    void OnHeaderClicked(int section);

protected:
    void contextMenuEvent(QContextMenuEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void updateGeometries() override;

private:
    void FillPanel();
    void PlaceFrozen();

    CVarListModel *model_ = nullptr;
    CVarPropDlg *panel_ = nullptr;
    std::vector<int32_t> saved_selection_;
    int restore_selection_ = 0;
    CVarGroupBox *group_box_ = nullptr;
    CFrozenColumnsView *frozen_ = nullptr;
    std::vector<int> frozen_columns_;
    // The text over the list while it has no rows.
    QLabel *empty_text_ = nullptr;
};

// Context menu command ids.
enum : int {
    VM_CMD_PROPERTIES = 33195,
    VM_CMD_KEEP = 33197,
    VM_CMD_DROP = 33196,
    VM_CMD_NOTES_VAR = 33208,
    VM_CMD_NOTES_DATA = 33207,
    VM_CMD_COPY = 33199,
    VM_CMD_SELECT_ALL = 33211,
    VM_CMD_SEND = 33206,
    VM_CMD_PRINT = 33408,
    VM_CMD_FILE_PRINT = 57607,
    VM_CMD_PRINT_PREVIEW = 57609,
    VM_CMD_PAGE_SETUP = 57605,
};
