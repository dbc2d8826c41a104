// The project tree: the virtual record, the row delegate and the view.
#include "ui/projmanager/project_tree.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QDragMoveEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>

#include "ui/projmanager/project_handle.h"
#include "ui/projmanager/project_manager.h"

namespace {

// The base of each icon below, 16 by 16 pixels. A new QPixmap holds undefined pixels until it is
// filled, so the transparent fill has to come before any drawing.
QPixmap blank()
{
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    return p;
}

// The open form draws the same body and lays a lighter slanted lid over it, so the lid must be
// drawn last.
QPixmap folder(bool open)
{
    QPixmap p = blank();
    QPainter g(&p);
    g.setPen(QColor(160, 120, 20));
    g.setBrush(QColor(240, 200, 80));
    g.drawRect(1, 3, 6, 2);
    if (open) {
        g.drawRect(1, 5, 13, 8);
        g.setBrush(QColor(250, 225, 130));
        QPolygon lid;
        lid << QPoint(3, 8) << QPoint(15, 8) << QPoint(13, 13) << QPoint(1, 13);
        g.drawPolygon(lid);
    } else {
        g.drawRect(1, 5, 13, 8);
    }
    return p;
}

QPixmap document(bool pencil)
{
    QPixmap p = blank();
    QPainter g(&p);
    g.setPen(QColor(90, 90, 90));
    g.setBrush(Qt::white);
    g.drawRect(2, 1, 10, 13);
    g.setPen(QColor(150, 150, 150));
    for (int y = 4; y <= 11; y += 2)
        g.drawLine(4, y, 10, y);
    if (pencil) {
        g.setPen(QPen(QColor(200, 120, 0), 2));
        g.drawLine(8, 13, 14, 7);
    }
    return p;
}

// The three bars start at different heights but each ends at y 14 (8 + 6, 4 + 10, 6 + 8), where
// the base line is drawn.
QPixmap chart()
{
    QPixmap p = blank();
    QPainter g(&p);
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(40, 90, 190));
    g.drawRect(2, 8, 3, 6);
    g.drawRect(6, 4, 3, 10);
    g.drawRect(10, 6, 3, 8);
    g.setPen(QColor(60, 60, 60));
    g.drawLine(1, 14, 14, 14);
    return p;
}

QPixmap table()
{
    QPixmap p = blank();
    QPainter g(&p);
    g.setPen(QColor(60, 90, 140));
    g.setBrush(Qt::white);
    g.drawRect(1, 2, 13, 11);
    g.fillRect(2, 3, 12, 2, QColor(120, 160, 220));
    for (int x = 5; x < 14; x += 4)
        g.drawLine(x, 3, x, 13);
    for (int y = 6; y < 13; y += 3)
        g.drawLine(1, y, 14, y);
    return p;
}

// The red dot marks a project with unsaved changes: Metrics picks the marked form, slot 10, when
// the project is dirty.
QPixmap window(bool mark)
{
    QPixmap p = blank();
    QPainter g(&p);
    g.setPen(QColor(50, 70, 110));
    g.setBrush(Qt::white);
    g.drawRect(1, 2, 13, 11);
    g.fillRect(2, 3, 12, 2, QColor(60, 100, 180));
    if (mark) {
        g.setPen(Qt::NoPen);
        g.setBrush(QColor(220, 0, 0));
        g.drawEllipse(9, 8, 6, 6);
    }
    return p;
}

}  // namespace

// Built on the first call and kept for the whole run. QPixmap needs the GUI application to exist,
// so nothing may call this before that is made.
const std::vector<QPixmap> &proj_icon_strip()
{
    static const std::vector<QPixmap> strip = [] {
        // The index is the icon number that Metrics puts in a row. Slots 0, 7, 8 and 11 are not
        // drawn and stay transparent, so such a number leaves a gap instead of a picture.
        std::vector<QPixmap> s(12, blank());
        s[1] = folder(false);
        s[2] = folder(true);
        s[3] = document(true);
        s[4] = chart();
        s[5] = table();
        s[6] = document(false);
        s[9] = window(false);
        s[10] = window(true);
        return s;
    }();
    return strip;
}

// False for an empty path, a folder or a file without read permission. Each call asks the disk
// through a new QFileInfo, so a file that comes back counts as readable at the next call.
bool proj_file_readable(const QString &path)
{
    const QFileInfo fi(path);
    return !path.isEmpty() && fi.isFile() && fi.isReadable();
}

// Whether the vertical connector at this depth runs through the row. Bit d of the mask stands for
// depth d: mask 5 (binary 101) draws at depths 0 and 2 and leaves 1 empty. A negative mask draws
// at every depth; otherwise depths outside 0 to 30 draw nothing, which also keeps the shift within
// the int.
bool proj_line_goes_on(int line_mask, int depth)
{
    if (line_mask < 0)
        return true;
    return depth >= 0 && depth < 31 && (line_mask >> depth) & 1;
}

// The record ------------------------------------------------------------------

CKrProjectRecord::CKrProjectRecord(CProjectHandle *p, int rows, QObject *parent)
    : QAbstractTableModel(parent), project(p), rows_(rows < 0 ? 0 : rows)
{
}

// Gathers all that the delegate needs to paint one cell, asked afresh from the model on each call
// and not cached. mousePressEvent uses it too, so the button that is painted and the one that is
// hit agree.
proj_row_metrics CKrProjectRecord::Metrics(int r, int c) const
{
    proj_row_metrics m;
    if (!project) {
        // Without a project the rows are placeholders. The header text is empty, so row 0 reads "
        // - Row 1".
        m.text = QStringLiteral("%1 - Row %2").arg(headerData(c, Qt::Horizontal, Qt::DisplayRole).toString()).arg(r + 1);
        return m;
    }
    const int id = project->id;
    const int collapsed = host_project_node_collapsed(id, r);
    const int kind = host_project_node_type(id, r);
    const int children = host_project_node_children_filtered(id, r);
    const int level = host_project_node_level(id, r);
    const int last = host_project_node_last_child(id, r);
    const int mask = host_project_node_virtual_level(id, r);
    const std::string ext = project->GetNodeExtension(r);
    const int dirty = host_project_dirty(id);
    // Exact comparison: "gph" gives the chart, "dta" the table, and any other extension, or none,
    // the page with the pencil.
    const int file_icon = ext == "gph" ? 4 : ext == "dta" ? 5 : 3;
    if (c == 0) {
        m.text = QString::fromStdString(project->GetNodeName(r));
        if (kind == PROJ_NODE_FILE) {
            m.icon = file_icon;
            const std::string path = project->GetNodePath(r, 1);
            // This is a disk check for each file row each time its first cell is measured, so
            // painting costs one check per visible file. The delegate turns the name red when it
            // is set.
            m.missing = !proj_file_readable(QString::fromStdString(path));
        } else if (kind == PROJ_NODE_PROJECT) {
            // The threshold matches proj_query_save_all, which also takes only a positive answer
            // as unsaved; a negative one shows the plain window.
            m.icon = dirty >= 1 ? 10 : 9;
        } else if (kind >= 0) {
            // Every other valid kind is drawn as a folder. Any nonzero collapsed answer gives the
            // closed one, in step with expanded below, which needs exactly 0.
            m.icon = collapsed ? 1 : 2;
        }
    }
    // A negative level means the model has no place for the row, and it is then painted without
    // connectors, button or indent.
    if (level >= 0) {
        m.has_tree = true;
        m.expanded = collapsed == 0;
        if (c == 0) {
            m.level = level;
            // A mask the model cannot give draws every connector: all bits
            // set, however deep the row.
            m.line_mask = mask < 0 ? -1 : mask;
            // Bit 1 asks for the expand button and bit 2, added below, marks the last child, so a
            // last child that has children carries 3.
            m.flags = children > 0 ? 1 : 0;
        }
        if (last == 1)
            m.flags |= 2;
    }
    return m;
}

// Rows have no children of their own: the model is a flat table of the visible nodes, and a valid
// parent must give 0 or the view would look for rows below each row.
int CKrProjectRecord::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : rows_;
}

int CKrProjectRecord::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

// Gives out text alone; icons, colours and indent reach the delegate through Metrics. The edit
// role returns the bare name, which is what the in-place editor starts with.
QVariant CKrProjectRecord::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        if (!project)
            return Metrics(index.row(), index.column()).text;
        return index.column() == 0 ? QString::fromStdString(project->GetNodeName(index.row())) : QString();
    }
    return {};
}

// The empty string replaces the section numbers that Qt's default would return.
QVariant CKrProjectRecord::headerData(int, Qt::Orientation, int role) const
{
    return role == Qt::DisplayRole ? QVariant(QString()) : QVariant();
}

// Only the first column holds a name, so only it can be edited, and only while there is a project.
Qt::ItemFlags CKrProjectRecord::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    if (index.isValid() && index.column() == 0 && project)
        f |= Qt::ItemIsEditable;
    return f;
}

bool CKrProjectRecord::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // The in-place edit's commit: a new name for the node of the row.
    lastEditResult = 0;
    // The row of the index is not passed on: RenameSelectedNode works on the selection and does
    // nothing unless exactly one row is selected.
    const QString text = value.toString();
    // An emptied name goes on too: the rename refuses it with a message.
    if (role != Qt::EditRole || index.column() != 0 || !project)
        return false;
    CKrProjectManager *pane = project->manager ? project->manager : manager;
    if (!pane)
        return false;
    // Nonzero means the node was renamed. An unchanged name, a refusal and a failure all give 0,
    // and the edit then counts as not committed.
    lastEditResult = pane->RenameSelectedNode(text);
    return lastEditResult != 0;
}

QStringList CKrProjectRecord::mimeTypes() const
{
    return {QString::fromLatin1(PROJ_MIME_ROWS), QStringLiteral("text/uri-list")};
}

// Writes the row numbers as text, each followed by a blank: rows 3 and 5 become "3 5 ". A selected
// row has an index for each column, so counting column 0 alone keeps a row from being listed
// twice.
QMimeData *CKrProjectRecord::mimeData(const QModelIndexList &indexes) const
{
    auto *m = new QMimeData;
    QByteArray rows;
    for (const QModelIndex &i : indexes)
        if (i.column() == 0)
            rows += QByteArray::number(i.row()) + ' ';
    m->setData(QString::fromLatin1(PROJ_MIME_ROWS), rows);
    return m;
}

Qt::DropActions CKrProjectRecord::supportedDropActions() const
{
    return Qt::MoveAction | Qt::CopyAction;
}

Qt::DropActions CKrProjectRecord::supportedDragActions() const
{
    return Qt::MoveAction | Qt::CopyAction;
}

// The delegate ------------------------------------------------------------------

QRect CKrProjectDelegate::ButtonRect(const QRect &cell, int level)
{
    // Centres a 9 pixel square in the indent column that follows the connectors of the row. In a
    // cell 18 pixels high it starts 4 pixels below the top. Painting and hit testing share this
    // rectangle.
    const int x = cell.left() + level * PROJ_TREE_INDENT + (PROJ_TREE_INDENT - 9) / 2;
    return QRect(x, cell.top() + (cell.height() - 9) / 2, 9, 9);
}

QSize CKrProjectDelegate::sizeHint(const QStyleOptionViewItem &o, const QModelIndex &index) const
{
    QSize s = QStyledItemDelegate::sizeHint(o, index);
    // At least 18 pixels, so that the 16 pixel icon fits with one to spare above and below, even
    // with a small font.
    s.setHeight(std::max(s.height(), 18));
    return s;
}

void CKrProjectDelegate::paint(QPainter *p, const QStyleOptionViewItem &o, const QModelIndex &index) const
{
    auto *record = qobject_cast<const CKrProjectRecord *>(index.model());
    if (!record) {
        QStyledItemDelegate::paint(p, o, index);
        return;
    }
    const proj_row_metrics m = record->Metrics(index.row(), index.column());
    p->save();
    const bool selected = o.state & QStyle::State_Selected;
    if (selected)
        p->fillRect(o.rect, o.palette.highlight());
    const QRect cell = o.rect;
    int x = cell.left();
    if (index.column() == 0 && m.has_tree) {
        // Connectors: one column per level; the row's own column ends in an
        // elbow, and goes on down unless the row is the last child.
        p->setPen(QPen(o.palette.color(QPalette::Mid), 1, Qt::DotLine));
        const int mid_y = cell.center().y();
        // At level 2, column 0 follows bit 0 of the mask, column 1 holds the row's elbow, and
        // column 2 is left for the button. A row at level 0 gets no connectors.
        for (int d = 0; d < m.level; ++d) {
            const int lx = cell.left() + d * PROJ_TREE_INDENT + PROJ_TREE_INDENT / 2;
            if (d == m.level - 1) {
                p->drawLine(lx, cell.top(), lx, (m.flags & 2) ? mid_y : cell.bottom());
                p->drawLine(lx, mid_y, lx + PROJ_TREE_INDENT / 2, mid_y);
            } else if (proj_line_goes_on(m.line_mask, d)) {
                p->drawLine(lx, cell.top(), lx, cell.bottom());
            }
        }
        x = cell.left() + m.level * PROJ_TREE_INDENT;
        if (m.flags & 1) {
            const QRect b = ButtonRect(cell, m.level);
            p->setPen(o.palette.color(QPalette::Dark));
            p->setBrush(o.palette.base());
            p->drawRect(b);
            p->drawLine(b.left() + 2, b.center().y(), b.right() - 2, b.center().y());
            // The horizontal stroke alone is a minus; the vertical one makes it a plus for a
            // collapsed node.
            if (!m.expanded)
                p->drawLine(b.center().x(), b.top() + 2, b.center().x(), b.bottom() - 2);
        }
        // Added with or without a button, so that the icons and names of siblings line up.
        x += PROJ_TREE_INDENT;
    }
    if (m.icon >= 0 && m.icon < (int)proj_icon_strip().size()) {
        p->drawPixmap(x + 1, cell.top() + (cell.height() - 16) / 2, proj_icon_strip()[m.icon]);
        x += 20;
    }
    QColor fg = selected ? o.palette.color(QPalette::HighlightedText) : o.palette.color(QPalette::Text);
    // Comes after the choice for selected rows, so a missing file stays red on the highlight as
    // well.
    if (m.missing)
        fg = QColor(245, 0, 0);
    p->setPen(fg);
    p->setFont(o.font);
    p->drawText(QRect(x, cell.top(), cell.right() - x, cell.height()), Qt::AlignVCenter | Qt::AlignLeft, m.text);
    p->restore();
}

void CKrProjectDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &o,
                                              const QModelIndex &index) const
{
    QStyledItemDelegate::updateEditorGeometry(editor, o, index);
    auto *record = qobject_cast<const CKrProjectRecord *>(index.model());
    if (!record || !record->project)
        return;
    const int level = host_project_node_level(record->project->id, index.row());
    // Repeats the offsets of paint, so the editor opens over the name: the connectors, the button
    // column and 20 pixels for the icon. A row without a level keeps just the 20.
    const int indent = (level < 0 ? 0 : level + 1) * PROJ_TREE_INDENT + 20;
    editor->setGeometry(o.rect.adjusted(indent, 0, 0, 0));
}

// The view ----------------------------------------------------------------------

CKrProjectTree::CKrProjectTree(CKrProjectManager *pane) : QTreeView(pane), pane_(pane)
{
    setObjectName(QStringLiteral("projectTree"));
    // The view sees a flat list, so its own branches and indent are switched off; the delegate
    // paints the tree and OnExpandToggle does the expanding.
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setIndentation(0);
    setUniformRowHeights(true);
    setHeaderHidden(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // Double click is left out because it opens the row.
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    // setItemDelegate does not take ownership; the parent given here is what deletes the delegate.
    setItemDelegate(new CKrProjectDelegate(this));
    setContextMenuPolicy(Qt::DefaultContextMenu);
}

void CKrProjectTree::mousePressEvent(QMouseEvent *e)
{
    const QModelIndex i = indexAt(e->position().toPoint());
    auto *record = qobject_cast<CKrProjectRecord *>(model());
    if (i.isValid() && i.column() == 0 && record && record->project && e->button() == Qt::LeftButton) {
        const proj_row_metrics m = record->Metrics(i.row(), 0);
        // The 9 pixel button is widened by 2 on each side, to 13, to make it easier to hit. The
        // base class is not called on a hit, so expanding a node leaves the selection alone.
        if ((m.flags & 1) && CKrProjectDelegate::ButtonRect(visualRect(i), m.level).adjusted(-2, -2, 2, 2)
                                 .contains(e->position().toPoint())) {
            pane_->OnExpandToggle(i.row());
            return;
        }
    }
    QTreeView::mousePressEvent(e);
}

void CKrProjectTree::mouseDoubleClickEvent(QMouseEvent *e)
{
    // Only the left button's double click opens a row; another button's
    // second click is that button's to the tree.
    if (e->button() != Qt::LeftButton) {
        QTreeView::mouseDoubleClickEvent(e);
        return;
    }
    const QModelIndex i = indexAt(e->position().toPoint());
    if (i.isValid())
        pane_->OnDoubleClick(i.row());
}

void CKrProjectTree::contextMenuEvent(QContextMenuEvent *e)
{
    pane_->OnTreeRightClick(e->globalPos());
}

void CKrProjectTree::startDrag(Qt::DropActions actions)
{
    QTreeView::startDrag(actions);
}

void CKrProjectTree::dragEnterEvent(QDragEnterEvent *e)
{
    // Takes rows dragged from this very view, or URLs from anywhere. Row numbers from another tree
    // would name the wrong nodes here.
    if ((e->mimeData()->hasFormat(QString::fromLatin1(PROJ_MIME_ROWS)) && e->source() == this) ||
        e->mimeData()->hasUrls())
        e->acceptProposedAction();
    else
        e->ignore();
}

void CKrProjectTree::dragMoveEvent(QDragMoveEvent *e)
{
    const QModelIndex i = indexAt(e->position().toPoint());
    // Tells the pane the row under the pointer as the drag moves, or -1 when it is over none.
    pane_->OnTreeDropNotify(i.isValid() ? i.row() : -1);
    e->acceptProposedAction();
}

void CKrProjectTree::dropEvent(QDropEvent *e)
{
    const QModelIndex i = indexAt(e->position().toPoint());
    // Rows name nodes of this tree's project only: rows dragged from
    // another frame's tree are not moved here.
    if (e->mimeData()->hasFormat(QString::fromLatin1(PROJ_MIME_ROWS)) && e->source() == this) {
        // OnDrop takes no row, so the target has to be reported first, at the final position.
        pane_->OnTreeDropNotify(i.isValid() ? i.row() : -1);
        pane_->OnDrop();
    } else if (e->mimeData()->hasUrls()) {
        QStringList paths;
        // URLs that are not local files are left out, so the list may end up shorter than the
        // drop, or empty.
        for (const QUrl &u : e->mimeData()->urls())
            if (u.isLocalFile())
                paths << u.toLocalFile();
        if (i.isValid())
            pane_->DropFiles(i.row(), paths);
        else if (proj_frame_hooks.drop_files)
            // Dropped elsewhere than on a row: opened as the frame opens them.
            proj_frame_hooks.drop_files(pane_->ownerFrame, paths);
    }
    // The pane rebuilt the tree from the model; nothing for the view to move.
    e->setDropAction(Qt::IgnoreAction);
    // The event is still accepted, so the drop counts as handled, while the ignore action keeps
    // QAbstractItemView from removing the dragged rows as it does after a move.
    e->accept();
}

// Keeps the properties pane in step with the selection. It also runs when code changes the
// selection, as RenameSelectedNode does when it selects the renamed row. The base class goes first
// so that the view has dealt with the change before the pane reads it.
void CKrProjectTree::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    QTreeView::selectionChanged(selected, deselected);
    pane_->UpdateProperties();
}
