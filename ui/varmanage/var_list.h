// The Variables Manager's list: one row per variable of the dataset in
// memory (the estimation-sample variable "(e)" never shown) with its name,
// label, storage type, display format, value-label name and a mark for
// notes. The model holds no copy of the texts: a row is a variable
// position, and every cell is read from the kernel's tables when it is
// drawn, so a refresh after a command only rereads the positions, filters
// and sorts them again and keeps the selected row positions.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <QAbstractTableModel>
#include <QString>
#include <QTreeView>

#include "ui/dataeditor/list_match.h"

class CVarPropDlg;

// Columns.
enum : int {
    VM_COL_MARK,     // "#": always empty; its header returns to dataset order
    VM_COL_ORDER,    // the row number, hidden
    VM_COL_NAME, VM_COL_LABEL, VM_COL_TYPE, VM_COL_FORMAT, VM_COL_VALLAB, VM_COL_NOTES,
    VM_COL_COUNT,
};

constexpr int VM_MAX_ROWS = 120000;

// The list's rows over the kernel's variable tables.
class CVarListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit CVarListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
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

    // The number of listed variables (every variable but "(e)"), and of
    // the rows shown now.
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
    void Arrange(std::vector<int32_t> &out) const;
    void Publish(std::vector<int32_t> &next);

    std::vector<int32_t> listed_;    // positions, in dataset order
    std::vector<int32_t> shown_;     // indices into listed_
    std::vector<int32_t> scratch_;
    QString filter_text_;
    list_filter filter_;
    int sort_column_ = -1;
    Qt::SortOrder sort_order_ = Qt::AscendingOrder;
};

// The list view of the Variables Manager.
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
    // The report state saved in the preferences, else the one at creation.
    void LoadListState();
    void SelectAll();
    void CopyVarlist();
    void SendVarlistToCommandWindow();
    // The shown rows that are selected, in the order of the list.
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

protected:
    void contextMenuEvent(QContextMenuEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;

private:
    void FillPanel();
    void ConfirmBeforeSelectionChange();
    void OnHeaderMenu(const QPoint &pos);

    CVarListModel *model_ = nullptr;
    CVarPropDlg *panel_ = nullptr;
    std::vector<int32_t> saved_selection_;
    int restore_selection_ = 0;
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
};
