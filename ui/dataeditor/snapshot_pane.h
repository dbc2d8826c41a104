// The Data Editor's Snapshots pane: a list of the snapshots that the
// `snapshot` command keeps (number, label, creation time, source file) and
// a tool bar that saves, relabels, removes and restores them. The pane
// reads the kernel's snapshot headers and changes nothing itself: every
// action is a `snapshot` line handed to the grid's submit callback, run
// and echoed as if typed; the Data Editor's refresh rebuilds the list.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <QString>
#include <QWidget>

class QAction;
class QLabel;
class QStandardItemModel;
class QToolBar;
class QTreeView;

// Tool-bar commands and the list's id.
enum : int {
    SNAP_CMD_SAVE = 40001,
    SNAP_CMD_RELABEL = 40002,
    SNAP_CMD_REMOVE = 40003,
    SNAP_CMD_RESTORE = 40004,
    SNAP_LIST_ID = 40005,
};
// The longest label the pane hands over, in UTF-16 code units.
constexpr int SNAP_LABEL_UNITS = 80;

class CSnapshotPane : public QWidget {
    Q_OBJECT
public:
    explicit CSnapshotPane(QWidget *parent = nullptr);

    // Appends one row per existing snapshot (the list is not emptied).
    void FillList();
    // The refresh after a command: the list rebuilt, then the focus on the
    // last row after a save, else back at the row position it had.
    void RefreshFromKernel();

    void OnSave();
    void OnRelabel();
    void OnRemove();
    void OnRestore();
    // The tool bar's enabled states from the selection.
    void UpdateButtons();

    QTreeView *list() const { return list_; }
    QStandardItemModel *rows() const { return rows_; }
    QToolBar *toolbar() const { return toolbar_; }
    QAction *action(int id) const;
    QLabel *emptyLabel() const { return empty_; }
    int lastFocusedRow() const { return last_focused_; }
    void setLastFocusedRow(int r) { last_focused_ = r; }
    int snapshotAdded() const { return added_; }
    void setSnapshotAdded(int on) { added_ = on; }

protected:
    void focusInEvent(QFocusEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    std::vector<int> SelectedRows() const;
    int32_t RowNumber(int row, bool *ok) const;
    void OnSelectionChanged();
    void OnDoubleClick(const QModelIndex &index);

    QToolBar *toolbar_ = nullptr;
    QTreeView *list_ = nullptr;
    QStandardItemModel *rows_ = nullptr;
    QLabel *empty_ = nullptr;
    int last_focused_ = -1;
    int added_ = 0;
};

// A label as the pane hands it over: its first 80 UTF-16 code units, a
// surrogate pair never split.
QString snapshot_label_cut(const QString &label);
// The lines the pane submits, the label quoted by cmd_quote_text: 0, or
// 198 (out empty) for a label that no string token holds.
int snapshot_save_line(const QString &label, std::string *out);
int snapshot_label_line(int32_t n, const QString &label, std::string *out);
// The input box of a save or relabel: the text typed, or false on cancel.
// Tests set the hook to answer in its place.
struct snapshot_pane_hooks_t {
    bool (*input)(QWidget *parent, const QString &title, const QString &content, QString *text) = nullptr;
};
extern snapshot_pane_hooks_t snapshot_pane_hooks;
