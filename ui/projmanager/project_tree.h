// The tree of the project manager pane: one virtual record over the Java
// project model (each row's text, icon and tree position asked when the
// row is drawn), the delegate that draws the rows with their tree lines
// and expand buttons, and the view that carries the pane's mouse, drag and
// drop handling.
#pragma once
#include <QAbstractTableModel>
#include <QPixmap>
#include <QStyledItemDelegate>
#include <QTreeView>

#include <vector>

struct CProjectHandle;
class CKrProjectManager;

// What one row shows (the record's item metrics).
struct proj_row_metrics {
    QString text;
    int icon = -1;            // index in the icon strip; -1 none
    bool missing = false;     // a file that cannot be opened: drawn red
    bool has_tree = false;    // the level and lines below are known
    int level = 0;
    int line_mask = 0;        // bit d: the connector at depth d goes on past the row; -1 every one
    int flags = 0;            // 1 the row has an expand button, 2 it is the last child
    bool expanded = false;
};

// Whether the connector at depth goes on past a row of that line mask
// (any depth, however deep the row).
bool proj_line_goes_on(int line_mask, int depth);

// True when path names a regular file that can be read. Asked without
// opening it, so that a named pipe or a device in a project never blocks
// the window.
bool proj_file_readable(const QString &path);

// Width of one level of the tree, in pixels.
constexpr int PROJ_TREE_INDENT = 16;

// The icon strip: twelve 16 x 16 images (1 closed folder, 2 open folder,
// 3 document with a pencil, 4 bar chart, 5 table, 9 project window, 10
// project window with a red mark).
const std::vector<QPixmap> &proj_icon_strip();

class CKrProjectRecord : public QAbstractTableModel {
    Q_OBJECT
public:
    CKrProjectRecord(CProjectHandle *project, int rows, QObject *parent = nullptr);

    CProjectHandle *project;   // not owned; null when no project

    // The metrics of row r, column c (asked of the model now).
    proj_row_metrics Metrics(int row, int column) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    Qt::DropActions supportedDropActions() const override;
    Qt::DropActions supportedDragActions() const override;
    bool dropMimeData(const QMimeData *, Qt::DropAction, int, int, const QModelIndex &) override { return false; }
    // The manager the in-place rename goes to (the project's own, else this).
    CKrProjectManager *manager = nullptr;
    // The result of the last in-place rename.
    int lastEditResult = 0;

private:
    int rows_;
};

class CKrProjectDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *p, const QStyleOptionViewItem &o, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &o, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &o,
                              const QModelIndex &index) const override;
    // The rectangle of the expand button of a row at level in the cell rect.
    static QRect ButtonRect(const QRect &cell, int level);
};

class CKrProjectTree : public QTreeView {
    Q_OBJECT
public:
    explicit CKrProjectTree(CKrProjectManager *pane);

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
    void startDrag(Qt::DropActions actions) override;
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dragMoveEvent(QDragMoveEvent *e) override;
    void dropEvent(QDropEvent *e) override;
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;

private:
    CKrProjectManager *pane_;
};
