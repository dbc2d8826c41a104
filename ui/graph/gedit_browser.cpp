// The graph editor's object browser: the tree, its records, the requests
// of the graph's programs, and the commands the user's clicks send.
#include "ui/graph/gedit_browser.h"

#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyledItemDelegate>

#include <algorithm>
#include <cstring>
#include <functional>

#include "include/korva/host/gedi_host.h"
#include "include/korva/host/graph.h"
#include "include/korva/host/graph_editor.h"
#include "ui/graph/graph_frame.h"
#include "ui/graph/graph_object_cmds.h"

namespace {

// Where an item keeps its record.
constexpr int ROLE_HAS_RECORD = Qt::UserRole;
constexpr int ROLE_OBJECT = Qt::UserRole + 1;
constexpr int ROLE_HIDDEN = Qt::UserRole + 2;
constexpr int ROLE_LOCKED = Qt::UserRole + 3;

// The side of the lock mark and the shift of a locked item's text.
constexpr int LOCK_SIDE = 16;

// The components of a display path: the pieces between runs of ".".
QStringList path_components(const QString &path) { return path.split(QLatin1Char('.'), Qt::SkipEmptyParts); }

// Plain linear search that leaves children_index_ alone, so FindPathItem can look through a tree
// without building index entries. Answers the first match in child order, null when there is none.
QTreeWidgetItem *child_named_scan(QTreeWidgetItem *parent, const QString &text)
{
    for (int i = 0; i < parent->childCount(); ++i)
        if (parent->child(i)->text(0) == text)
            return parent->child(i);
    return nullptr;
}

// Writes all four roles together; recordOf trusts ROLE_HAS_RECORD alone to say that the other
// three are there. Both callers use it on an item that is not in the tree yet.
void set_record(QTreeWidgetItem *item, const graph_browser_record &r)
{
    item->setData(0, ROLE_HAS_RECORD, true);
    item->setData(0, ROLE_OBJECT, r.object);
    item->setData(0, ROLE_HIDDEN, r.hidden);
    item->setData(0, ROLE_LOCKED, r.locked);
}

// The lock mark: a padlock of 16 by 16 pixels.
const QIcon &lock_icon()
{
    // Drawn once, on the first locked item painted, and shared afterwards. A QPixmap needs the
    // running GUI application, so the icon cannot be a namespace-level constant.
    static const QIcon icon = [] {
        QPixmap pm(LOCK_SIDE, LOCK_SIDE);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(90, 90, 90), 1.6));
        p.setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree, so 180 * 16 is a half circle, here the
        // upper one. Its ends lie at mid-height of the rectangle, y = 1.5 + 4 = 5.5, where the two
        // straight legs begin.
        p.drawArc(QRectF(4.5, 1.5, 7, 8), 0, 180 * 16);
        p.drawLine(QPointF(4.5, 5.5), QPointF(4.5, 7.5));
        p.drawLine(QPointF(11.5, 5.5), QPointF(11.5, 7.5));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(200, 150, 30));
        // Painted last and from y = 7, so the body covers the ends of the legs, which reach down
        // to 7.5.
        p.drawRoundedRect(QRectF(2.5, 7, 11, 8), 1.5, 1.5);
        return QIcon(pm);
    }();
    return icon;
}

// Greys the text of an item hidden from above and puts the lock mark
// before the text of one locked from above.
class BrowserDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *opt, const QModelIndex &index) const override
    {
        // The base call fills the option from the model and has to come first, or it would
        // overwrite the icon and colour set below. Only the option changes; the item's own data
        // stays as it is.
        QStyledItemDelegate::initStyleOption(opt, index);
        auto *tree = qobject_cast<const QTreeWidget *>(opt->widget);
        if (!tree)
            return;
        const QTreeWidgetItem *item = tree->itemFromIndex(index);
        if (!item)
            return;
        if (GraphBrowser::lockedFromAbove(item)) {
            // The style leaves room for an icon only when this feature is set; that room is what
            // moves the text to the right.
            opt->features |= QStyleOptionViewItem::HasDecoration;
            opt->icon = lock_icon();
            opt->decorationSize = QSize(LOCK_SIDE, LOCK_SIDE);
        }
        if (GraphBrowser::hiddenFromAbove(item) && !(opt->state & QStyle::State_Selected))
            opt->palette.setColor(QPalette::Text, opt->palette.color(QPalette::Disabled, QPalette::Text));
    }
};

// Climbs from the item itself to the root, passing over grouping levels. With Graph hidden = 1 and
// plot1 hidden = 0, plot1 still answers true. Flags are not copied down to children, so clearing
// the ancestor's flag is enough to undo the effect.
bool flag_from_above(const QTreeWidgetItem *item, int role)
{
    for (const QTreeWidgetItem *i = item; i; i = i->parent())
        if (i->data(0, ROLE_HAS_RECORD).toBool() && i->data(0, role).toInt() == 1)
            return true;
    return false;
}

// A menu closed without a choice gives a null action and so 0. The id is the one ShowPendingMenu
// stored as the action's data.
int default_menu_exec(QMenu *menu, const QPoint &global)
{
    QAction *a = menu->exec(global);
    return a ? a->data().toInt() : 0;
}

}  // namespace

int (*GraphBrowser::menu_exec_fn)(QMenu *menu, const QPoint &global) = default_menu_exec;

GraphBrowser::GraphBrowser(GraphFrame *frame, QWidget *parent) : QTreeWidget(parent), frame_(frame)
{
    setObjectName(QStringLiteral("graphBrowser"));
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // A double click is a command to the graph here, so it must not open or close the branch as
    // well.
    setExpandsOnDoubleClick(false);
    setItemDelegate(new BrowserDelegate(this));
    connect(this, &QTreeWidget::itemSelectionChanged, this, &GraphBrowser::selectionNotice);
}

QTreeWidgetItem *GraphBrowser::childNamed(QTreeWidgetItem *parent, const QString &text) const
{
    // The children of an item have distinct texts (an append reuses the
    // child it finds), so the one the index gives is the first in order.
    auto at = children_index_.find(parent);
    // The index of a parent is built on first use, from last child to first: insert replaces an
    // equal key, so the earliest child would win. Once built it is not compared with the tree
    // again, so code that adds children must update it and code that deletes items must drop it.
    if (at == children_index_.end()) {
        QHash<QString, QTreeWidgetItem *> names;
        for (int i = parent->childCount() - 1; i >= 0; --i)
            names.insert(parent->child(i)->text(0), parent->child(i));
        at = children_index_.insert(parent, names);
    }
    return at->value(text, nullptr);
}

void GraphBrowser::DeleteAllObjects()
{
    // The notice of the emptied selection is not the user's.
    const bool was = suppress_select_;
    suppress_select_ = true;
    // The index holds raw item pointers as keys and values, so it goes before the items do. A
    // stale entry could otherwise be found again when a new item gets the address of a deleted
    // one.
    children_index_.clear();
    clear();
    // Puts back the earlier value rather than false: selectionNotice clears the flag when it
    // swallows a notice, and a suppression requested before this call has to survive it.
    suppress_select_ = was;
}

void GraphBrowser::DeleteObjectItem(QTreeWidgetItem *item)
{
    if (!item)
        return;
    const bool was = suppress_select_;
    suppress_select_ = true;
    // Deleting an item deletes its whole subtree, and each descendant may be a key of its own, so
    // the whole index is dropped instead of one entry. childNamed rebuilds what it needs.
    children_index_.clear();
    delete item;
    suppress_select_ = was;
}

void GraphBrowser::ResetRoot(const QString &graph)
{
    DeleteAllObjects();
    auto *root = new QTreeWidgetItem(QStringList{graph});
    // The root's record names the graph itself, so FindObjectItem finds the root when asked for
    // the graph's name.
    set_record(root, {graph, 0, 0});
    addTopLevelItem(root);
}

// On false, out is left untouched. Passing null for out just asks whether there is a record.
bool GraphBrowser::recordOf(const QTreeWidgetItem *item, graph_browser_record *out)
{
    if (!item || !item->data(0, ROLE_HAS_RECORD).toBool())
        return false;
    if (out) {
        out->object = item->data(0, ROLE_OBJECT).toString();
        out->hidden = item->data(0, ROLE_HIDDEN).toInt();
        out->locked = item->data(0, ROLE_LOCKED).toInt();
    }
    return true;
}

bool GraphBrowser::hiddenFromAbove(const QTreeWidgetItem *item) { return flag_from_above(item, ROLE_HIDDEN); }
bool GraphBrowser::lockedFromAbove(const QTreeWidgetItem *item) { return flag_from_above(item, ROLE_LOCKED); }

// Walks the path down from the root and creates the levels that are missing. On a tree with only
// the root, Graph.plotregion1.plot1 makes plotregion1 without a record, then plot1 with one. A
// later append of Graph.plotregion1 finds that item and gives it no record, so a parent object has
// to be appended before its descendants. Without a root, or with a path of one component, nothing
// is added.
void GraphBrowser::AppendObject(const QString &object, const QString &path, int hidden, int locked)
{
    QTreeWidgetItem *cur = topLevelItem(0);
    if (!cur)
        return;
    const QStringList parts = path_components(path);
    // The first component stands for the root and is not compared.
    for (int i = 1; i < parts.size(); ++i) {
        QTreeWidgetItem *next = childNamed(cur, parts[i]);
        if (!next) {
            next = new QTreeWidgetItem(QStringList{parts[i]});
            // Only the path's last item, when this call makes it, takes the
            // record: an existing one keeps its own, and "." names no
            // object. It goes on before the item joins the tree, so that the
            // tree announces one insertion rather than an insertion and
            // four changes.
            if (i == parts.size() - 1 && object != QLatin1String("."))
                set_record(next, {object, hidden, locked});
            cur->addChild(next);
            // childNamed has just made the entry for cur, so this adds to a complete index. Left
            // out, the next append through the same level would miss the item and create a second
            // one with the same text.
            children_index_[cur].insert(parts[i], next);
        }
        cur = next;
    }
}

QTreeWidgetItem *GraphBrowser::FindObjectItem(const QString &object) const
{
    QTreeWidgetItem *root = topLevelItem(0);
    if (!root)
        return nullptr;
    // Pre-order: an item before its children, a child's subtree before its
    // next sibling; items without a record are passed over.
    std::function<QTreeWidgetItem *(QTreeWidgetItem *)> walk = [&](QTreeWidgetItem *it) -> QTreeWidgetItem * {
        graph_browser_record r;
        if (recordOf(it, &r) && r.object == object)
            return it;
        for (int i = 0; i < it->childCount(); ++i)
            if (QTreeWidgetItem *hit = walk(it->child(i)))
                return hit;
        return nullptr;
    };
    return walk(root);
}

// The reverse of GetItemPath. The first component is not compared, so an empty path or a single
// component answers the root; a component that is not found ends the loop with null.
QTreeWidgetItem *GraphBrowser::FindPathItem(const QString &path) const
{
    QTreeWidgetItem *cur = topLevelItem(0);
    if (!cur)
        return nullptr;
    const QStringList parts = path_components(path);
    for (int i = 1; i < parts.size() && cur; ++i)
        cur = child_named_scan(cur, parts[i]);
    return cur;
}

// Puts each ancestor's text in front: plot1, then plotregion1.plot1, then Graph.plotregion1.plot1.
// A null item gives an empty string, which is also what GetObjectPath answers for an unknown
// object.
QString GraphBrowser::GetItemPath(const QTreeWidgetItem *item) const
{
    if (!item)
        return QString();
    QString out = item->text(0);
    for (const QTreeWidgetItem *p = item->parent(); p; p = p->parent())
        out = p->text(0) + QLatin1Char('.') + out;
    return out;
}

QString GraphBrowser::GetObjectPath(const QString &object) const { return GetItemPath(FindObjectItem(object)); }

void GraphBrowser::RemoveObject(const QString &object) { DeleteObjectItem(FindObjectItem(object)); }

// Remembers the selection as a path because item pointers do not outlive the emptying of the tree.
// The refill is left to the view; Refresh then uses the path to restore the selection.
void GraphBrowser::Rebuild()
{
    QTreeWidgetItem *sel = currentItem();
    if (sel && sel->isSelected())
        reselect_path_ = GetItemPath(sel);
    if (GraphView *v = frame_ ? frame_->GetActiveGraphView() : nullptr) {
        v->SetBrowserRefreshPending(1);
        v->SyncBrowser(1, 0);
    }
}

void GraphBrowser::Refresh()
{
    if (QTreeWidgetItem *root = topLevelItem(0))
        root->setExpanded(true);
    if (reselect_path_.isEmpty())
        return;
    // The item that was selected before the rebuild is selected again, as
    // the kernel selects one: the graph is not told.
    if (QTreeWidgetItem *item = FindPathItem(reselect_path_)) {
        // The selection signal arrives inside setCurrentItem, so the flag must be up before it. It
        // is lowered afterwards because an item already selected raises no signal, and a flag left
        // up would swallow the user's next click.
        SuppressNextSelectNotice();
        setCurrentItem(item);
        suppress_select_ = false;
    }
    // Cleared even when the path no longer exists, so a remembered selection is tried once and
    // does not come back at a later refresh.
    reselect_path_.clear();
}

void GraphBrowser::SelectObject(const QString &object)
{
    if (!frame_)
        return;
    QTreeWidgetItem *item = FindObjectItem(object);
    if (!item)
        return;
    if (currentItem() == item && item->isSelected())
        return;
    SuppressNextSelectNotice();
    setCurrentItem(item);
    // A selection that raised no notice leaves no suppression behind.
    suppress_select_ = false;
}

void GraphBrowser::SetObjectFlag(const QString &object, const QString &flag, int value)
{
    QTreeWidgetItem *item = FindObjectItem(object);
    // recordOf also answers false for null, so an unknown object ends here too.
    if (!recordOf(item))
        return;
    if (flag == QLatin1String("hide"))
        item->setData(0, ROLE_HIDDEN, value);
    else if (flag == QLatin1String("lock"))
        item->setData(0, ROLE_LOCKED, value);
    // The whole viewport is repainted because a flag also changes the look of the descendants,
    // whose own data did not change.
    viewport()->update();
}

gr_device *GraphBrowser::activeDevice() const { return frame_ ? frame_->activeDevice() : nullptr; }

void GraphBrowser::selectionNotice()
{
    // One suppression covers one notice: it is used up here, and the next change is reported
    // again.
    if (suppress_select_) {
        suppress_select_ = false;
        return;
    }
    QTreeWidgetItem *item = currentItem();
    graph_browser_record r;
    if (!item || !item->isSelected() || !recordOf(item, &r) || r.object.isEmpty())
        return;
    gr_device *dev = activeDevice();
    if (!dev)
        return;
    // The object is made the device's current browser object first, and the select line is then
    // built from that stored value. The hooks in graph_browser_install read the same value.
    host_graph_editor_set_browser_object(dev, r.object.toStdString());
    host_graph_editor_browser_select(dev, host_graph_editor_browser_object(dev).c_str(),
                                     host_graph_editor_debug_level() >= 3);
}

void GraphBrowser::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::RightButton) {
        QTreeWidget::mousePressEvent(e);
        return;
    }
    const QPoint pos = e->position().toPoint();
    QTreeWidgetItem *item = itemAt(pos);
    // The tree's own press handling is skipped for the right button, so the item is selected here.
    // If that changes the selection, selectionNotice reports it before the RightClick line below
    // is run.
    if (item)
        setCurrentItem(item);
    gr_device *dev = activeDevice();
    // While one menu position is pending, further right clicks only select; ShowPendingMenu frees
    // it again.
    if (!frame_ || !frame_->m_bEditing || !dev || menu_at_.x() >= 0 || menu_at_.y() >= 0)
        return;
    graph_browser_record r;
    if (!item || !recordOf(item, &r) || !visualItemRect(item).contains(pos))
        return;
    // Set before the line is run: a menu request that arrives during the run reaches
    // ShowPendingMenu, which does nothing without a pending position. Global coordinates, as
    // QMenu::exec expects them.
    menu_at_ = viewport()->mapToGlobal(pos);
    const char *graph = host_graph_name(dev);
    if (!r.object.isEmpty() && graph[0])
        graph_run_now(graph_object_line(graph, "RightClick", r.object.toStdString()));
}

void GraphBrowser::mouseDoubleClickEvent(QMouseEvent *e)
{
    // Only the left button's double click is the browser's; a quick second
    // click of another button is that button's to the tree.
    if (e->button() != Qt::LeftButton) {
        QTreeWidget::mouseDoubleClickEvent(e);
        return;
    }
    // The tree's own double-click (expanding) does not run.
    QTreeWidgetItem *item = currentItem();
    graph_browser_record r;
    if (!item || !recordOf(item, &r))
        return;
    QRect rect = visualItemRect(item);
    // The lock mark moves the text 16 pixels to the right, so the accepted area grows by as much:
    // a right edge of 120 becomes 136.
    if (r.locked == 1)
        rect.setRight(rect.right() + LOCK_SIDE);
    gr_device *dev = activeDevice();
    // The object goes bare into both lines: only an object reference.
    if (!rect.contains(e->position().toPoint()) || r.object.isEmpty() || !dev ||
        !host_graph_editor_object_ref_ok(r.object.toStdString()))
        return;
    host_graph_editor_browser_select(dev, r.object.toUtf8().constData(), host_graph_editor_debug_level() >= 3);
    graph_send_hidden("gr_ed_db " + r.object.toStdString());
}

void GraphBrowser::ShowPendingMenu()
{
    GraphView *v = frame_ ? frame_->GetActiveGraphView() : nullptr;
    if (!v || !v->GetDevice() || !HasPendingMenu())
        return;
    QMenu menu(this);
    for (const graph_menu_item &it : v->menuItems())
        menu.addAction(it.text)->setData(it.menu_id);
    const int id = menu_exec_fn(&menu, menu_at_);
    // Reset after the menu has closed, whether or not something was chosen, so that the next right
    // click can ask for a menu. Until then the position still counts as pending.
    menu_at_ = QPoint(-1, -1);
    if (id >= GRAPH_CMD_MENU_FIRST && id <= GRAPH_CMD_MENU_LAST)
        ForwardCommand(id);
}

void GraphBrowser::ForwardCommand(int id)
{
    // Only the low 16 bits are the command: 0x10005 is passed on as 5.
    if (frame_)
        frame_->onCommand(id & 0xFFFF);
}

// Null when no view shows the device or when the view's frame is not a GraphFrame; the hooks then
// ignore the request.
GraphBrowser *graph_browser_of_device(const gr_device *dev)
{
    GraphView *v = GraphView::ofDevice(dev);
    auto *frame = v ? dynamic_cast<GraphFrame *>(graph_frame_of(v)) : nullptr;
    return frame ? frame->browser() : nullptr;
}

void graph_editor_rightmenu(const gr_device *dev)
{
    GraphView *v = GraphView::ofDevice(dev);
    auto *frame = v ? dynamic_cast<GraphFrame *>(graph_frame_of(v)) : nullptr;
    if (!frame)
        return;
    // Asks the frame's active view, which need not be the view of dev. At most one of the two
    // menus is shown per request.
    GraphView *active = frame->GetActiveGraphView();
    if (active && active->HasContextPoint())
        active->ShowContextMenu();
    else if (GraphBrowser *b = frame->browser(); b && b->HasPendingMenu())
        b->ShowPendingMenu();
}

void graph_browser_install()
{
    // Each hook looks up the browser or view anew from the device, so none keeps a pointer to a
    // window that may have closed. The append, modify, remove and path requests carry no object;
    // they act on the device's current browser object, which must be set beforehand.
    gedi_window_host &hooks = host_gedi_hooks();
    hooks.browser_append = [](gr_device *dev, const char *path, int hidden, int locked) {
        if (GraphBrowser *b = graph_browser_of_device(dev))
            b->AppendObject(QString::fromStdString(host_graph_editor_browser_object(dev)), QString::fromUtf8(path), hidden,
                            locked);
    };
    hooks.browser_modify = [](gr_device *dev, const char *flag, int value) {
        if (GraphBrowser *b = graph_browser_of_device(dev))
            b->SetObjectFlag(QString::fromStdString(host_graph_editor_browser_object(dev)), QString::fromUtf8(flag),
                             value);
    };
    hooks.browser_remove = [](gr_device *dev) {
        if (GraphBrowser *b = graph_browser_of_device(dev))
            b->RemoveObject(QString::fromStdString(host_graph_editor_browser_object(dev)));
    };
    hooks.browser_reinit = [](gr_device *dev) {
        if (GraphBrowser *b = graph_browser_of_device(dev))
            b->Rebuild();
    };
    hooks.browser_path = [](gr_device *dev, char *out, int size) {
        if (size <= 0)
            return;
        // Terminated before the lookup, so the caller reads an empty string when the device has no
        // browser.
        out[0] = '\0';
        GraphBrowser *b = graph_browser_of_device(dev);
        if (!b)
            return;
        const QByteArray path =
            b->GetObjectPath(QString::fromStdString(host_graph_editor_browser_object(dev))).toUtf8();
        // Keeps one byte for the terminator. With size 8, the 17 bytes of Graph.plotregion1 are
        // cut to 7, giving Graph.p.
        const int n = std::min(static_cast<int>(path.size()), size - 1);
        std::memcpy(out, path.constData(), static_cast<size_t>(n));
        out[n] = '\0';
    };
    hooks.browser_refresh = [](gr_device *dev) {
        if (GraphBrowser *b = graph_browser_of_device(dev))
            b->Refresh();
    };
    hooks.right_menu_clear = [](gr_device *dev) {
        if (GraphView *v = GraphView::ofDevice(dev))
            v->ClearMenuItems();
    };
    hooks.right_menu_add = [](gr_device *dev, int position, const char *key, const char *kind,
                              const char *command) {
        if (GraphView *v = GraphView::ofDevice(dev))
            v->AddMenuItem(position + 1, key, kind, command);
    };
    hooks.right_menu_show = [](gr_device *dev) { graph_editor_rightmenu(dev); };
}
