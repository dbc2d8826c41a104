// The graph-window hooks of app_link: opening a window for a device,
// titles, activation, the frame's place, repaints, copies of the back
// buffer, closing, and the event pumps of a waiting or printing drawing.
#include "ui/graph/graph_render.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>

#include "include/korva/host/app_link.h"
#include "include/korva/host/graph.h"
#include "include/korva/host/graph_editor.h"
#include "ui/graph/gedit_browser.h"
#include "ui/graph/graph_child.h"
#include "ui/graph/graph_frame.h"
#include "ui/graph/graph_prefs.h"
#include "ui/graph/graph_view.h"
#include "ui/services/gui_windows.h"

QMdiArea *(*graph_area_for_open)(gr_device *dev, int new_frame) = nullptr;

namespace {

QPointer<QMdiArea> fallback;

GraphChild *child_of(GraphView *v)
{
    for (QWidget *p = v ? v->parentWidget() : nullptr; p; p = p->parentWidget())
        if (auto *c = qobject_cast<GraphChild *>(p)) return c;
    return nullptr;
}

QMdiArea *area_for(gr_device *dev, int new_frame)
{
    if (graph_area_for_open)
        if (QMdiArea *a = graph_area_for_open(dev, new_frame)) return a;
    return graph_fallback_area();
}

int hook_open(gr_device *dev)
{
    if (!dev || host_graph_view(dev)) return dev ? 0 : 1;
    QMdiArea *area = area_for(dev, 0);
    if (!area) return 1;
    // An automation server keeps its graph windows hidden: its client
    // wants the graph, not a window on the user's screen.
    if (!graph_automation_server()) area->window()->show();
    return graph_window_attach(area, dev);
}

void hook_activate(gr_device *dev)
{
    GraphView *v = GraphView::ofDevice(dev);
    GraphChild *c = child_of(v);
    if (!c) return;
    if (QMdiArea *a = c->mdiArea()) a->setActiveSubWindow(c);
    // The browser points at the device's current object without telling
    // the graph.
    if (GraphBrowser *b = graph_browser_of_device(dev))
        b->SelectObject(QString::fromStdString(host_graph_editor_browser_object(dev)));
    c->window()->raise();
    v->setFocus(Qt::OtherFocusReason);
}

void hook_fit(gr_device *dev)
{
    if (GraphChild *c = child_of(GraphView::ofDevice(dev))) c->fitPage();
}

int hook_frame(gr_device *dev, int set, int32_t rect[4])
{
    GraphView *v = GraphView::ofDevice(dev);
    if (!v) return 1;
    QWidget *top = v->window();
    if (!set) {
        const QRect g = top->frameGeometry();
        rect[0] = g.x();
        rect[1] = g.y();
        rect[2] = g.width();
        rect[3] = g.height();
        return 0;
    }
    const QRect g = top->geometry();
    const int x = rect[0] >= 0 ? rect[0] : top->x(), y = rect[1] >= 0 ? rect[1] : top->y();
    const int w = rect[2] >= 0 ? rect[2] : g.width(), h = rect[3] >= 0 ? rect[3] : g.height();
    top->move(x, y);
    top->resize(w, h);
    return 0;
}

void hook_repaint(gr_device *dev)
{
    GraphView *v = GraphView::ofDevice(dev);
    if (!v) return;
    // A view hidden behind another tab renders when it is shown.
    if (v->isVisible()) v->RenderNow();
    v->update();
}

void hook_blit(gr_device *dev)
{
    if (GraphView *v = GraphView::ofDevice(dev)) v->blitNow();
}

void hook_close(gr_device *dev)
{
    GraphView *v = GraphView::ofDevice(dev);
    if (!v) return;
    GraphChild *c = child_of(v);
    QPointer<GraphFrame> frame = qobject_cast<GraphFrame *>(v->window());
    v->DetachDevice();
    if (!c) return;
    // The tab closes once the kernel's work on the device is over. The
    // kernel closes graph windows (window manage close graph, set graphics
    // off): a frame left without graphs by it closes too, while one whose
    // last tab the user closed stays open.
    QMetaObject::invokeMethod(
        c,
        [c, frame] {
            c->close();
            if (frame && frame->graphChildren() == 0) frame->close();
        },
        Qt::QueuedConnection);
}

void hook_pump(int ms)
{
    if (ms <= 0 || !QCoreApplication::instance()) return;
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

int hook_pump_pending()
{
    if (!QCoreApplication::instance()) return 0;
    QCoreApplication::processEvents();
    return 1;
}

QWidget *frame_open(int new_frame, gr_device *dev, const char *name, char *title)
{
    (void)name;
    (void)title;
    QMdiArea *area = area_for(dev, new_frame);
    if (!area) return nullptr;
    if (!dev) return area->window();
    if (!host_graph_view(dev) && graph_window_attach(area, dev) != 0) return nullptr;
    return child_of(GraphView::ofDevice(dev));
}

}  // namespace

QMdiArea *graph_fallback_area()
{
    if (!fallback) {
        fallback = new QMdiArea();
        fallback->setAttribute(Qt::WA_DeleteOnClose);
        fallback->setViewMode(QMdiArea::TabbedView);
        fallback->setTabsClosable(true);
        fallback->setWindowTitle(QStringLiteral("Graph"));
        fallback->resize(740, 640);
    }
    return fallback;
}

void graph_render_install()
{
    app_link_state &app_link = host_app_link();
    app_link.graph_open = hook_open;
    app_link.graph_title = graph_window_retitle;
    app_link.graph_activate = hook_activate;
    app_link.graph_fit = hook_fit;
    app_link.graph_frame = hook_frame;
    app_link.graph_repaint = hook_repaint;
    app_link.graph_blit = hook_blit;
    app_link.graph_close = hook_close;
    app_link.graph_pump = hook_pump;
    app_link.graph_pump_pending = hook_pump_pending;
    gui_frame_ops.graph_window_open = frame_open;
    gui_frame_ops.graph_window_title = [](gr_device *dev, const char *) { graph_window_retitle(dev); };
    gui_frame_ops.graph_activate = hook_activate;
}
