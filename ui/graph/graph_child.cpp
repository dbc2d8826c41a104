// The graph child: the letterboxed place of the view in its tab, the size
// notice to the graph object in edit mode, the window's title and the
// close with its questions.
#include "ui/graph/graph_child.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QMdiArea>
#include <QMenu>
#include <QPalette>
#include <QResizeEvent>

#include <cmath>
#include <deque>

#include "include/korva/host/graph.h"
#include "include/korva/host/session.h"
#include "ui/graph/graph_document.h"
#include "ui/graph/graph_frame_cmds.h"
#include "ui/graph/graph_object_cmds.h"
#include "ui/graph/graph_view.h"

namespace {

std::deque<QString> pending_files;

}  // namespace

QRect graph_letterbox(int cx, int cy, double width, double height)
{
    // The ratio is computed in double precision and used in single, as the
    // window's sizes were always computed.
    const float a = height == 0 ? 0.0f : static_cast<float>(width / height);
    if (a == 0.0f || !std::isfinite(a)) return QRect(0, 0, cx, cy);
    const int w = static_cast<int>(static_cast<float>(cy) * a);
    const int h = static_cast<int>(static_cast<float>(w) / a);
    int vw, vh;
    if (h > cy) {
        vw = w;
        vh = cy;
    } else if (w <= cx) {
        vw = w;
        vh = h;
    } else {
        vw = cx;
        vh = static_cast<int>(static_cast<float>(cx) / a);
    }
    return QRect((cx - vw) / 2, (cy - vh) / 2, vw, vh);
}

void graph_pending_file_push(const QString &path)
{
    // Opens that never ran (or failed) are forgotten past a bound.
    if (pending_files.size() >= 64)
        pending_files.pop_front();
    pending_files.push_back(path);
}

QString graph_pending_file_take_for(const std::string &running_line)
{
    // The path belongs to the graph its own `graph use` line opens: a
    // graph drawn by any other command (after an open that failed, say)
    // gets none. The paths queued before it had their lines run already.
    if (running_line.empty())
        return QString();
    for (auto it = pending_files.begin(); it != pending_files.end(); ++it)
        if (graph_open_line(it->toStdString()) == running_line) {
            const QString p = *it;
            pending_files.erase(pending_files.begin(), it + 1);
            return p;
        }
    return QString();
}

QString graph_pending_file_take()
{
    if (pending_files.empty()) return QString();
    QString p = pending_files.front();
    pending_files.pop_front();
    return p;
}

GraphChild::GraphChild(QWidget *parent) : QMdiSubWindow(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    client_ = new QWidget(this);
    client_->setAutoFillBackground(true);
    QPalette pal = client_->palette();
    pal.setColor(QPalette::Window, QApplication::palette().color(QPalette::Dark));
    client_->setPalette(pal);
    view_ = new GraphView(client_);
    doc_ = new GraphDoc(this);
    doc_->setView(view_);
    setWidget(client_);
    client_->installEventFilter(this);
    // The tab's window menu gives its items no keys: Ctrl+W is the frame's
    // Close (which asks about a changed graph and closes its tab) and
    // Ctrl+F4 the view's, and a second owner of either key would make the
    // key do nothing.
    if (QMenu *m = systemMenu())
        for (QAction *a : m->actions()) a->setShortcuts({});
    connect(doc_, &GraphDoc::titleChanged, this, [this](const QString &t) {
        setWindowTitle(t);
        view_->setWindowTitle(t);
    });
}

GraphChild::~GraphChild() = default;

void GraphChild::layoutView(int cx, int cy)
{
    if (!view_) return;
    // The base layout: the view fills the client area.
    view_->setGeometry(0, 0, cx, cy);
    gr_device *dev = view_->GetDevice();
    if (!dev) return;
    GraphFrameLink *frame = graph_frame_of(this);
    if (size_notify_ && frame && frame->graphEditing() && host_graph_name(dev)[0])
        graph_send_hidden(graph_line_dimensions(host_graph_name(dev), cx, cy));
    view_->SetRenderPending(size_notify_);
    double xsize = 0, ysize = 0;
    host_graph_size(dev, &xsize, &ysize);
    const QRect r = graph_letterbox(cx, cy, xsize, ysize);
    view_->setGeometry(r);
    view_->update();
}

void GraphChild::fitPage()
{
    gr_device *dev = view_ ? view_->GetDevice() : nullptr;
    if (!dev) return;
    double xsize = 0, ysize = 0;
    host_graph_size(dev, &xsize, &ysize);
    const QSize s = widget() ? widget()->size() : size();
    const QRect r = graph_letterbox(s.width(), s.height(), xsize, ysize);
    if (r != view_->geometry()) {
        view_->setGeometry(r);
        view_->update();
    }
    // The page is drawn straight into a buffer of the view's size.
    if (r.width() > 2 && r.height() > 2) host_graph_backbuffer(dev, r.width(), r.height());
}

void GraphChild::resizeEvent(QResizeEvent *e) { QMdiSubWindow::resizeEvent(e); }

bool GraphChild::eventFilter(QObject *o, QEvent *e)
{
    if (o == client_ && e->type() == QEvent::Resize) {
        const QSize s = static_cast<QResizeEvent *>(e)->size();
        layoutView(s.width(), s.height());
    }
    return QMdiSubWindow::eventFilter(o, e);
}

void GraphChild::closeEvent(QCloseEvent *e)
{
    gr_device *dev = view_ ? view_->GetDevice() : nullptr;
    // A replay of the graph is dispatching events: the close cancels it and
    // is asked again once the replay has returned, questions and all (the
    // events posted now wait for the next pass of the event loop).
    if (dev && host_graph_replaying(dev)) {
        host_graph_cancel_replay(dev);
        e->ignore();
        QMetaObject::invokeMethod(this, "close", Qt::QueuedConnection);
        return;
    }
    if (!doc_->SaveModified() || !doc_->OnCloseDocument()) {
        e->ignore();
        return;
    }
    QMdiSubWindow::closeEvent(e);
}

void graph_window_retitle(gr_device *dev)
{
    GraphView *v = GraphView::ofDevice(dev);
    if (!v) return;
    GraphChild *child = nullptr;
    for (QWidget *p = v->parentWidget(); p && !child; p = p->parentWidget()) child = qobject_cast<GraphChild *>(p);
    if (!child) return;
    const bool dirty = host_graph_dirty(dev);
    const std::string file = host_graph_last_file(dev);
    const char *name = host_graph_name(dev);
    const std::string t = !file.empty() ? graph_doc_title(file.c_str(), name, dirty)
                                        : std::string(name[0] ? name : "Graph") + (dirty ? "*" : "");
    child->document()->SetTitle(QString::fromStdString(t));
}

GraphChild *gui_graph_child_new(QMdiArea *area, const char *name)
{
    if (!area) return nullptr;
    auto *child = new GraphChild();
    area->addSubWindow(child);
    child->document()->OnNewDocument();
    const QString pending = graph_pending_file_take_for(host_session_running_line());
    if (!pending.isEmpty()) child->document()->SetPathName(pending);
    child->document()->SetTitle(QString::fromUtf8(name ? name : ""));
    child->show();
    return child;
}

int graph_window_attach(QMdiArea *area, gr_device *dev)
{
    if (!area || !dev) return 1;
    GraphChild *child = gui_graph_child_new(area, host_graph_name(dev)[0] ? host_graph_name(dev) : "Graph");
    if (!child) return 1;
    child->view()->SetDevice(dev);
    if (host_graph_last_file(dev).empty() && !child->document()->pathName().isEmpty())
        host_graph_set_last_file(dev, child->document()->pathName().toUtf8().constData());
    const QSize s = child->widget()->size();
    child->layoutView(s.width(), s.height());
    // The drawing that follows goes straight into a buffer of the view's size.
    const QSize v = child->view()->size();
    if (v.width() > 2 && v.height() > 2) host_graph_backbuffer(dev, v.width(), v.height());
    graph_window_retitle(dev);
    return 0;
}
