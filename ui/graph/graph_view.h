// The graph view: the window in which one graph is shown. The kernel's
// graphics device draws the graph into its back buffer (a Cairo ARGB32
// image, wrapped here as a QImage without a copy); the view composes that
// with its overlays and paints it. It hands the window commands (Save,
// Save As, Copy, Print, Preferences) to the kernel, shows the graph's
// context menu with the items the graph object adds, keeps the frame's
// object browser on its graph and sends typed characters to the Command
// window. The view and the device are bound both ways (the view holds the
// device, the device's win_view holds the view); the view owns the device
// and frees it when it goes.
#pragma once
#include <QImage>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <vector>

#include "ui/graph/gedit_feedback.h"
#include "ui/graph/gedit_mouse.h"
#include "ui/graph/graph_command_ids.h"

struct gr_device;
class QMdiArea;
class QMdiSubWindow;
class QMenu;

// What the view and the document need of the graph frame that holds them
// (the top-level window over the tabbed area). The frame derives from it;
// every operation has an answer for a frame that does not build it yet.
class GraphFrameLink {
public:
    virtual ~GraphFrameLink() = default;
    // The tabbed area of the graph children, or null.
    virtual QMdiArea *graphArea() const { return nullptr; }
    // The frame is in edit mode.
    virtual bool graphEditing() const { return false; }
    // The count of open graph documents.
    virtual int graphChildren() const { return graph_children_; }
    virtual void setGraphChildren(int n) { graph_children_ = n; }
    // A command to the frame (as a menu item or the kernel's bridge sends
    // it), and a window-menu command the view passes on.
    virtual void frameCommand(int id) { (void)id; }
    virtual void frameSysCommand(int id) { (void)id; }
    // The graph the object browser shows.
    virtual QString browserGraph() const { return browser_graph_; }
    virtual void setBrowserGraph(const QString &name) { browser_graph_ = name; }
    // Empties the object browser and puts the one root item for the graph.
    virtual void browserReset(const QString &graph) { (void)graph; }
    // Loads the object-properties toolbar of resource id; false when none.
    virtual bool loadObjectToolbar(int resource, int kind) { (void)resource; (void)kind; return false; }
    // Saves the device's recording (asking for its name); false on failure
    // or cancel. Without a recorder nothing can be saved: false.
    virtual bool saveRecording(gr_device *dev) { (void)dev; return false; }
    // The QWidget of the frame.
    virtual QWidget *frameWidget() = 0;

private:
    int graph_children_ = 0;
    QString browser_graph_;
};

// The graph frame that holds w (walking up its parents), or null.
GraphFrameLink *graph_frame_of(const QWidget *w);

// An item a graph object added to the context menu.
struct graph_menu_item {
    int index = 0;
    int menu_id = 0;
    QString text, kind, command;
    int object_command = -1;   // the Object menu command it stands for
};

// The toolbar resource that shows the properties of selection kind code.
int graph_object_toolbar_resource(int kind_code);
// The Object menu command of an extra item's index (0 to 9), else -1.
int graph_object_menu_command(int index);

class GraphView : public QWidget {
    Q_OBJECT
public:
    explicit GraphView(QWidget *parent = nullptr);
    ~GraphView() override;

    // The device shown (null until the window-open routine attaches one).
    void SetDevice(gr_device *dev);
    void AttachDevice(gr_device *dev) { SetDevice(dev); }
    gr_device *GetDevice() const { return dev_; }
    // Lets go of the device without freeing it (the kernel frees it).
    void DetachDevice();
    GraphFrameLink *GetGraphEditor();
    int GetDeviceToolMode() const;
    void SetDeviceToolMode(int mode);
    void RedrawAndSyncBrowser();
    void LoadObjectToolbar();
    void ShowContextMenu();
    void ClearMenuItems();
    // index counted from 1 as the bridge gives it, key a "menu" text key,
    // kind and command UTF-8.
    void AddMenuItem(int index, const char *key, const char *kind, const char *command);
    void RunMenuItem(int menu_id);
    void PickDragCorner();
    QString GetGraphName() const;
    void SyncBrowser(int force_rebuild, int force);
    // The browser is rebuilt at the next SyncBrowser.
    void SetBrowserRefreshPending(int on) { browser_refresh_pending_ = on; }
    bool HasContextPoint() const { return context_point_ != QPoint(-1, -1); }
    void SetRenderPending(int pending) { render_pending_ = pending; }
    int RenderPending() const { return render_pending_; }
    void SetStretch(int on) { stretch_ = on; }
    void SetContextPoint(QPoint p) { context_point_ = p; }

    // Runs a window command through the kernel's window-request handler;
    // false without a device or when the kernel did not handle it.
    bool OnCommand(int id);
    // Paints the back buffer as it is now (the copy of a half-drawn or just
    // finished picture), rendering nothing.
    void blitNow();
    // Renders the back buffer again at the view's size now (the device's
    // must-re-render flag), then repaints.
    void RenderNow();
    // The back buffer as an image over the device's pixels (no copy); a
    // null image without one.
    QImage backBufferImage() const;
    // The menu shown on a right click outside edit mode (built afresh;
    // each action's data is its command id). Owned by the caller.
    QMenu *buildBaseMenu();
    const std::vector<graph_menu_item> &menuItems() const { return items_; }
    // Times the view rendered its back buffer (for the tests and the
    // benchmark: a compose-only repaint renders nothing).
    int renderCount() const { return render_count_; }
    // Paint with overlay kind (0 none); rect is the update rectangle.
    void paintGraph(QPainter &p, const QRect &rect, int overlay);
    // The editing gesture in progress and the grid the feedback loaded.
    gedit_gesture &gesture() { return gesture_; }
    gedit_grid &feedbackGrid() { return grid_; }
    // Paints at once with the overlay kind of the gesture.
    void paintOverlayNow(int kind);
    // What the last edit-mode paint's feedback drew.
    const gedit_feedback_stats &lastFeedback() const { return feedback_; }

    // The live views, topmost (last shown) first.
    static std::vector<GraphView *> liveViews();
    // The view of a device, or null.
    static GraphView *ofDevice(const gr_device *dev);

protected:
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    void timerEvent(QTimerEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;

private:
    bool shortcutKey(QKeyEvent *e);
    bool activeOrSelected() const;
    gr_device *dev_ = nullptr;
    GraphFrameLink *frame_ = nullptr;
    int browser_refresh_pending_ = 0;
    int stretch_ = 0;
    int render_pending_ = 1;
    int render_count_ = 0;
    bool blitting_ = false;
    bool in_paint_ = false;
    QPoint context_point_{-1, -1};
    std::vector<graph_menu_item> items_;
    QImage compose_;
    gedit_gesture gesture_;
    gedit_grid grid_;
    gedit_feedback_stats feedback_;
};

// The shared flag that marks the Graph Preferences dialog as open: a request
// that comes while it is set is ignored.
bool graph_prefs_dialog_open();
// Opens Graph Preferences for the device's window under the flag (nothing
// while it is set). The dialog itself is filled in by the preferences
// dialog's code (graph_prefs_dialog_hook); without it nothing opens.
void graph_show_preferences(gr_device *dev, QWidget *owner);
extern void (*graph_prefs_dialog_hook)(gr_device *dev, QWidget *owner);
