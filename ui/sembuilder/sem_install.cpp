// The SEM Builder's hooks of the kernel.
#include "ui/sembuilder/sem_install.h"

#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>

#include "include/korva/host/app_link.h"
#include "include/korva/host/dialogs.h"
#include "include/korva/host/graph.h"
#include "include/korva/host/sem.h"
#include "include/korva/host/sem_host.h"
#include "include/korva/host/session.h"
#include "ui/msgbox/gui_msgbox.h"
#include "ui/sembuilder/sem_context_bar.h"
#include "ui/sembuilder/sem_document.h"
#include "ui/sembuilder/sem_frame.h"
#include "ui/sembuilder/sem_prefs.h"
#include "ui/sembuilder/sem_property_pane.h"
#include "ui/sembuilder/sem_text_dialog.h"
#include "ui/sembuilder/sem_view.h"
#include "ui/services/gui_windows.h"

namespace {

// Handlers that sat in host_app_link() before sem_builder_install put its own there. The four
// graph hooks below first look up a builder view for the device; when there is none, the call
// belongs to another kind of window and goes on to the saved handler. Null means there was no
// earlier handler, so the call ends there.
void (*chained_close)(gr_device *) = nullptr;
void (*chained_repaint)(gr_device *) = nullptr;
void (*chained_title)(gr_device *) = nullptr;
void (*chained_activate)(gr_device *) = nullptr;

SemBuilderFrame *frame_of_dev(gr_device *dev) { return sem_frame_of(gui_sem_view_by_handle(dev)); }

// Returns 0 when the signal was sent and 1 otherwise. A null or empty path asks for a new diagram.
// No window is made here, so 0 doesn't mean that one is open yet.
int open_builder(const char *path)
{
    // The model objects start a new diagram or open the file; their
    // drawing then opens the diagram's window.
    if (!path || !path[0]) return host_sem_signal_new() == SEM_SENT ? 0 : 1;
    return host_sem_signal("", "Open", path, "") == SEM_SENT ? 0 : 1;
}

void close_hook(gr_device *dev)
{
    SemBuilderView *v = gui_sem_view_by_handle(dev);
    if (!v) {
        if (chained_close) chained_close(dev);
        return;
    }
    // The kernel frees the device: the view lets go of it, and its window
    // (with the frame, when it was the last) closes once the kernel's work
    // is over; with no device left no "Exit" is sent.
    v->DetachDevice();
    // The document is the context object of the queued call, so Qt drops the call if the document
    // is destroyed before the event loop reaches it.
    if (SemBuilderDoc *d = SemBuilderDoc::ofView(v)) QMetaObject::invokeMethod(d, [d] { d->CloseDocument(); }, Qt::QueuedConnection);
}

void repaint_hook(gr_device *dev)
{
    SemBuilderView *v = gui_sem_view_by_handle(dev);
    if (!v) {
        if (chained_repaint) chained_repaint(dev);
        return;
    }
    // The rerender mark goes first, since update() only schedules a paint. The invalidate hook
    // further down calls update() alone and sets no such mark.
    v->SetRerender();
    v->update();
    if (SemBuilderFrame *f = sem_frame_of(v)) f->UpdateCommands();
}

void title_hook(gr_device *dev)
{
    SemBuilderView *v = gui_sem_view_by_handle(dev);
    if (!v) {
        if (chained_title) chained_title(dev);
        return;
    }
    if (SemBuilderDoc *d = SemBuilderDoc::ofView(v)) d->UpdateTitle();
}

void activate_hook(gr_device *dev)
{
    SemBuilderView *v = gui_sem_view_by_handle(dev);
    if (!v) {
        if (chained_activate) chained_activate(dev);
        return;
    }
    // Activation has two levels: the diagram's child window is made current within its frame, then
    // the top-level window is raised. A view with no document, child or area skips the first level
    // but is still raised.
    if (SemBuilderDoc *d = SemBuilderDoc::ofView(v); d && d->child())
        if (QMdiArea *a = d->child()->mdiArea()) a->setActiveSubWindow(d->child());
    v->window()->raise();
}

void busy_hook(int busy)
{
    // The flag is set before the frames are told, so code reached from SetBusy already reads the
    // new state.
    sem_set_kernel_running(busy != 0);
    for (SemBuilderFrame *f : SemBuilderFrame::frames()) f->SetBusy(busy != 0);
}

void draw_background(gr_device *dev, unsigned char *pixels, int width, int height, int stride)
{
    SemBuilderView *v = gui_sem_view_by_handle(dev);
    if (!v || !pixels) return;
    // This QImage wraps the caller's buffer without copying it, so the painter writes straight
    // into those pixels. The buffer must hold height * stride bytes, with stride in bytes: at 4
    // bytes a pixel, a width of 100 needs at least 400.
    QImage img(pixels, width, height, stride, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    sem_paint_background(p, dev, QRect(0, 0, width, height), v->gridDpi(), v->showGrid());
}

}  // namespace

int sem_builder_open_view(gr_device *dev)
{
    if (!dev) return 1;
    // A device that already has a view counts as success, so a repeated call opens no second
    // window.
    if (host_graph_view(dev)) return 0;
    auto *frame = new SemBuilderFrame;
    CSEM_BuilderPrefManager::Instance().PlaceNewFrame(frame);
    frame->show();
    frame->OpenDiagram(dev);
    return 0;
}

void sem_builder_install()
{
    host_sem_hooks().open_builder = open_builder;
    host_sem_hooks().open_count = [] { return static_cast<int>(SemBuilderFrame::frames().size()); };
    host_sem_hooks().has_frame = [](gr_device *dev) { return frame_of_dev(dev) ? 1 : 0; };
    host_sem_hooks().open_view = sem_builder_open_view;
    host_sem_hooks().draw_background = draw_background;
    host_sem_hooks().open_dialog = [](gr_device *dev, const char *name, const char *args) {
        SemBuilderView *v = gui_sem_view_by_handle(dev);
        return host_dialog_open_by_name(name, "", false, args, v ? static_cast<void *>(v) : nullptr, 0, nullptr);
    };
    host_sem_hooks().frame_enabled = [](gr_device *dev) {
        SemBuilderFrame *f = frame_of_dev(dev);
        // 0 stands both for a disabled frame and for no frame at all; has_frame tells the two
        // apart.
        return f && f->isEnabled() ? 1 : 0;
    };
    host_sem_hooks().frame_enable = [](gr_device *dev, int on) {
        if (SemBuilderFrame *f = frame_of_dev(dev)) f->setEnabled(on != 0);
    };
    host_sem_hooks().timer_start = [](gr_device *dev, int ms) -> int32_t {
        SemBuilderView *v = gui_sem_view_by_handle(dev);
        return v ? v->StartTimer(ms) : 0;
    };
    host_sem_hooks().timer_kill = [](gr_device *dev, int32_t id) {
        if (SemBuilderView *v = gui_sem_view_by_handle(dev)) v->KillTimer(id);
    };
    host_sem_hooks().zoom_label = [](gr_device *dev, const char *text) {
        if (SemBuilderFrame *f = frame_of_dev(dev)) f->setZoomText(QString::fromUtf8(text));
    };
    host_sem_hooks().invalidate = [](gr_device *dev) {
        if (SemBuilderView *v = gui_sem_view_by_handle(dev)) v->update();
    };
    host_sem_hooks().scroll_line = [](gr_device *dev, int horizontal, int forward) {
        SemBuilderView *v = gui_sem_view_by_handle(dev);
        return v ? v->Scroll(horizontal != 0, forward ? 1 : 0) : 0;
    };
    host_sem_hooks().error_box = [](gr_device *dev, const char *text) {
        SemBuilderView *v = gui_sem_view_by_handle(dev);
        gui_msgbox(GUI_MB_ERROR, v ? v->window() : nullptr, text, nullptr, nullptr);
    };
    host_sem_hooks().client_size = [](gr_device *dev, int *w, int *h) {
        SemBuilderView *v = gui_sem_view_by_handle(dev);
        // Without a view the result is 0 and *w and *h keep the caller's values, so they may be
        // read only after a result of 1.
        if (!v) return 0;
        *w = v->width();
        *h = v->height();
        return 1;
    };
    sem_context_bar_install();
    sem_property_pane_install();
    sem_text_dialog_install();
    // The stop box reads the rest of the bridge's line, as window stopbox
    // does, and is owned by the builder's window.
    host_sem_hooks().stopbox = [](gr_device *dev, const char *) {
        SemBuilderView *v = gui_sem_view_by_handle(dev);
        return host_dialog_stopbox(v ? static_cast<void *>(v->window()) : nullptr, false);
    };
    host_app_link().sem_query_close_all = sem_builder_query_close_all;
    // Tests the widget itself, not its parents, unlike sem_frame_of; a null widget gives false.
    gui_frame_ops.is_sem_builder = [](QWidget *w) { return qobject_cast<SemBuilderFrame *>(w) != nullptr; };
    // graph_close stands for all four links, which are swapped together. Without this test, a
    // second install would save close_hook as its own chained handler, and closing a device with
    // no builder view would recurse without end.
    if (host_app_link().graph_close != close_hook) {
        chained_close = host_app_link().graph_close;
        host_app_link().graph_close = close_hook;
        chained_repaint = host_app_link().graph_repaint;
        host_app_link().graph_repaint = repaint_hook;
        chained_title = host_app_link().graph_title;
        host_app_link().graph_title = title_hook;
        chained_activate = host_app_link().graph_activate;
        host_app_link().graph_activate = activate_hook;
    }
    host_session_busy_subscribe(busy_hook);
}
