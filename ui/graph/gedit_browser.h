// The object browser of the graph editor: the tree of a graph's objects in
// the frame's browser pane. The tree is not built from what the window
// knows of the graph: the view empties it and puts the root (the graph),
// then asks the graph object to describe itself, and the graph's programs
// answer with one `_gedi browser` request per object, each of which lands
// in one of the operations below. In the other direction the browser
// reports what the user does with an item (select, right-click,
// double-click) as command lines to the graph objects.
//
// Each item carries one component of a display path (components joined by
// "." from the root down, Graph.plotregion1.plot1); an item that stands for
// an object carries its record (the object's class-system reference as the
// kernel named it, its hidden and locked flags); a grouping level has none.
#pragma once
#include <QHash>
#include <QPoint>
#include <QString>
#include <QTreeWidget>

struct gr_device;
class GraphFrame;
class QMenu;

// The record of an item that stands for an object.
struct graph_browser_record {
    QString object;
    int hidden = 0;   // 1 hidden in the graph; any other value: shown
    int locked = 0;   // 1 locked; any other value: not locked
};

class GraphBrowser : public QTreeWidget {
    Q_OBJECT
public:
    explicit GraphBrowser(GraphFrame *frame, QWidget *parent = nullptr);

    // Deletes every item (records go with their items).
    void DeleteAllObjects();
    void DeleteObjectItem(QTreeWidgetItem *item);
    // Empties the tree and puts the root for graph (record {graph, 0, 0}).
    void ResetRoot(const QString &graph);
    // The next selection change is not reported to the graph.
    void SuppressNextSelectNotice() { suppress_select_ = true; }
    bool HasPendingMenu() const { return menu_at_ != QPoint(-1, -1); }
    // The extra menu items of the active view at the pending position.
    void ShowPendingMenu();
    // A menu command to the frame.
    void ForwardCommand(int id);

    // The kernel's requests; object is the device's current object.
    void AppendObject(const QString &object, const QString &path, int hidden, int locked);
    void RemoveObject(const QString &object);
    void Rebuild();
    void Refresh();
    void SelectObject(const QString &object);
    void SetObjectFlag(const QString &object, const QString &flag, int value);
    QString GetObjectPath(const QString &object) const;
    QString GetItemPath(const QTreeWidgetItem *item) const;

    QTreeWidgetItem *FindObjectItem(const QString &object) const;
    QTreeWidgetItem *FindPathItem(const QString &path) const;

    // The record of an item, false when it has none.
    static bool recordOf(const QTreeWidgetItem *item, graph_browser_record *out = nullptr);
    // The item or an ancestor has a record with hidden (locked) 1.
    static bool hiddenFromAbove(const QTreeWidgetItem *item);
    static bool lockedFromAbove(const QTreeWidgetItem *item);

    QPoint pendingMenuPoint() const { return menu_at_; }
    const QString &reselectPath() const { return reselect_path_; }

    // Shows the pending menu and answers the chosen command id (0 none).
    // The tests put their own in place.
    static int (*menu_exec_fn)(QMenu *menu, const QPoint &global);

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;

private:
    void selectionNotice();
    // The child of parent with text, null when none.
    QTreeWidgetItem *childNamed(QTreeWidgetItem *parent, const QString &text) const;
    gr_device *activeDevice() const;

    GraphFrame *frame_ = nullptr;
    bool suppress_select_ = false;
    QPoint menu_at_{-1, -1};
    QString reselect_path_;
    // The children of the items appended to, by text.
    mutable QHash<const QTreeWidgetItem *, QHash<QString, QTreeWidgetItem *>> children_index_;
};

// The browser's side of the `_gedi browser` requests and of the "nameof"
// query: the browser of the graph frame that shows the device, or null.
GraphBrowser *graph_browser_of_device(const gr_device *dev);

// The "rightmenu" request: the active view's own pending menu when it has
// one, else the browser's pending menu.
void graph_editor_rightmenu(const gr_device *dev);

// Puts the browser's and the right-click menu's side of the graph editor
// bridge in place.
void graph_browser_install();
