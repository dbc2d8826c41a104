// The graph child: the tab of the graph frame that holds one graph view.
// It keeps the graph's aspect ratio: on every size change it centres the
// view, letterboxed to the graph's width-to-height ratio, paints the rest
// in the workspace colour, and in edit mode tells the graph object its new
// size.
#pragma once
#include <QMdiSubWindow>
#include <QRect>

#include <string>

struct gr_device;
class GraphDoc;
class GraphView;
class QMdiArea;

// The view's place in a cx by cy client area for a graph of width by
// height inches; the whole area when the ratio is 0 (a height of 0).
QRect graph_letterbox(int cx, int cy, double width, double height);

class GraphChild : public QMdiSubWindow {
    Q_OBJECT
public:
    explicit GraphChild(QWidget *parent = nullptr);
    ~GraphChild() override;

    void SetSizeNotify(int on) { size_notify_ = on; }
    int GetSizeNotify() const { return size_notify_; }
    GraphView *view() const { return view_; }
    GraphDoc *document() const { return doc_; }
    // Places the view for the client size (the size handler's work).
    void layoutView(int cx, int cy);
    // Places the view again for the page that starts (which may be of
    // another size than the last) and sizes the device's back buffer to it.
    void fitPage();

protected:
    void resizeEvent(QResizeEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    QWidget *client_ = nullptr;
    GraphView *view_ = nullptr;
    GraphDoc *doc_ = nullptr;
    int size_notify_ = 1;
};

// Opens a new graph child for the named graph in the area: the child, its
// document and view; the pending graph-file path that the running line
// opens becomes the document's path; the document title is name. Null
// without an area.
GraphChild *gui_graph_child_new(QMdiArea *area, const char *name);
// Sets the graph window's title from the device: "NAME*" without a file,
// "BASE (NAME)*" with one, the "*" only while the graph is dirty.
void graph_window_retitle(gr_device *dev);
// The paths of graph files being opened (by Open or a drop): the child
// that the `graph use` line of one of them opens takes it as its
// document's path.
void graph_pending_file_push(const QString &path);
QString graph_pending_file_take();
// The path whose open line is the command running (running_line), taken
// with those queued before it; empty when no queued path's line runs.
QString graph_pending_file_take_for(const std::string &running_line);
// Opens the window of the device in the frame's area (making the child and
// binding view and device both ways); 0, else 1.
int graph_window_attach(QMdiArea *area, gr_device *dev);
