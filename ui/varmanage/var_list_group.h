// The Variables Manager list's group-by box, the view that keeps its first
// columns in place while the list scrolls sideways, and the drawing of
// group rows shared by both.
#pragma once
#include <QFrame>
#include <QStyledItemDelegate>
#include <QTreeView>

class CVariableEditorView;
class QLabel;
class QHBoxLayout;

// The mime types of a column header dragged into the box and of the
// box's group item dragged back onto the header.
constexpr const char *VM_MIME_COLUMN = "application/x-korva-varmanage-column";
constexpr const char *VM_MIME_GROUP = "application/x-korva-varmanage-group";

// Group rows: the caption across the row in bold over a band, drawn at the
// same place of the viewport in every cell, so that the frozen columns and
// the scrolled ones show one continuous caption.
class CVarGroupRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

// The box above the list: its prompt while the list is not grouped, else
// an item naming the column grouped by. A header dropped on it groups the
// list by that column (refused for the columns that cannot be grouped);
// the item dragged onto the header ends the grouping.
class CVarGroupBox : public QFrame {
    Q_OBJECT
public:
    explicit CVarGroupBox(CVariableEditorView *view, QWidget *parent = nullptr);
    // Shows the prompt or the grouped column's item.
    void Update();
    QString PromptText() const;
    QString ItemText() const;

protected:
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dragMoveEvent(QDragMoveEvent *e) override;
    void dropEvent(QDropEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    bool Accepts(const QMimeData *m) const;

    CVariableEditorView *view_;
    QLabel *prompt_ = nullptr;
    QLabel *item_ = nullptr;
    QPoint press_;
};

// Starts a header's drag into the group-by box when the pressed header
// leaves the header upwards, and takes the box's item dropped back on it.
class CVarHeaderDrag : public QObject {
public:
    CVarHeaderDrag(CVariableEditorView *view, QHeaderView *header);

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    CVariableEditorView *view_;
    QHeaderView *header_;
    QPoint press_;
    int section_ = -1;
};

// The frozen columns: a view over the same model and selection showing
// only those columns, laid over the list's left edge and scrolled up and
// down with it.
class CFrozenColumnsView : public QTreeView {
    Q_OBJECT
public:
    explicit CFrozenColumnsView(CVariableEditorView *list);
    // Takes the list's columns (order, widths, sort mark) and shows only
    // the frozen ones; the width they need.
    int Sync(const std::vector<int> &columns);

protected:
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;

private:
    CVariableEditorView *list_;
    bool syncing_ = false;
};
