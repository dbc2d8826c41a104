// Dragging 100 selected objects of a 2,000-object path diagram in the
// builder's canvas window: each mouse move is handed to the canvas and the
// window repaints from its back buffer, replaying the selected objects at
// the drag's offset, without rendering the diagram again. Prints the
// median and slowest repaint of 60 moves against 16 ms, the renders the
// drag caused (0 expected) and, for scale, one full render of the diagram.
// Run it on an X server (tests/qt/run_qt_test.sh xvfb build/bench_sem_drag).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "bench/bench_sem_diagram.h"
#include "bench/bench_util.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/graphics/screen/scr_device.h"
#include "kernel/winhost/area_registration.h"
#include "kernel/interp/core/files/temp_names.h"
#include "kernel/interp/core/host_services.h"
#include "kernel/interp/settings/set_cmd.h"
#include "kernel/winhost/console/kbd_ring.h"
#include "ui/sembuilder/sem_document.h"
#include "ui/sembuilder/sem_frame.h"
#include "ui/sembuilder/sem_install.h"
#include "ui/sembuilder/sem_view.h"

#include <QApplication>
#include <QMouseEvent>

namespace {

constexpr int SELECTED = 100, MOVES = 60;

void send_mouse(QWidget *w, QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

}  // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    areas_register();
    if (dsa_system_init() != 0) return 1;
    if (tempfiles.dir.empty() && temp_dir_make()) return 1;
    set_shared.graphics = 1;
    // The canvas's signals go to the keyboard ring, which nobody reads here.
    host.push_text = kbd_push_text;
    host.push_key = kbd_push_char;
    if (kbd_ring_setup(1 << 20) != 0) return 1;
    sem_builder_install();
    bench_print_load();

    gr_device *dev = bench_sem_diagram("b");
    SemBuilderView *view = dev ? gui_sem_view_by_handle(dev) : nullptr;
    if (!view || sem_object_count(dev) != 2000) {
        std::printf("the diagram did not open in a builder window\n");
        return 1;
    }
    QWidget *top = view->window();
    top->resize(1600, 1000);
    top->show();
    for (int i = 0; i < 20; ++i) app.processEvents();
    view->repaint();

    // One full render, for scale.
    const double t_render = best_time(5, [&] { view->RenderNow(); });

    // 100 boxes and ellipses that lie well inside the window selected (so
    // that the drag never nears an edge and scrolls); the drag starts inside
    // the first of them.
    std::vector<int32_t> nodes;
    const QRect inner = view->rect().adjusted(40, 40, -260, -200);
    for (int32_t n = 0; n < 1000 && static_cast<int>(nodes.size()) < SELECTED; ++n) {
        const sem_draw_object *o = sem_object(dev, n);
        if (o && inner.contains(QRect(QPoint(static_cast<int>(o->bounds[0]), static_cast<int>(o->bounds[1])),
                                      QPoint(static_cast<int>(o->bounds[2]), static_cast<int>(o->bounds[3])))))
            nodes.push_back(n);
    }
    if (static_cast<int>(nodes.size()) < SELECTED) {
        std::printf("only %zu objects lie inside the window\n", nodes.size());
        return 1;
    }
    sem_set_selection(dev, nodes);
    view->repaint();
    const sem_draw_object *first = sem_object(dev, nodes.front());
    if (!first) return 1;
    const QPoint start(static_cast<int>((first->bounds[0] + first->bounds[2]) / 2),
                       static_cast<int>((first->bounds[1] + first->bounds[3]) / 2));
    const int renders_before = view->renderCount();
    send_mouse(view, QEvent::MouseButtonPress, start, Qt::LeftButton);
    view->repaint();
    std::vector<double> each;
    for (int k = 1; k <= MOVES; ++k) {
        const QPoint at = start + QPoint(3 * k, 2 * k);
        const auto t0 = std::chrono::steady_clock::now();
        send_mouse(view, QEvent::MouseMove, at, Qt::LeftButton);
        view->repaint();
        each.push_back(seconds_since(t0));
    }
    const bool moving = dev->sem.moving != 0;
    const int renders = view->renderCount() - renders_before;
    send_mouse(view, QEvent::MouseButtonRelease, start + QPoint(3 * MOVES, 2 * MOVES), Qt::NoButton);
    std::sort(each.begin(), each.end());
    const double median = each[each.size() / 2], worst = each.back();
    std::printf("full render of the 2,000-object diagram: %.2f ms\n", t_render * 1e3);
    std::printf("dragging %d selected objects (%s): repaint median %.2f ms, slowest %.2f ms; renders during the "
                "drag: %d\n",
                SELECTED, moving ? "moving" : "NOT moving", median * 1e3, worst * 1e3, renders);
    std::printf("under 16 ms without a render: %s\n", moving && worst < 0.016 && renders == 0 ? "yes" : "no");

    SemBuilderDoc::ask_hook = [](QWidget *, const QString &) { return static_cast<int>(SEM_ANSWER_DONT_SAVE); };
    gui_sem_close_all();
    app.processEvents();
    gr_device_free_all();
    temp_dir_remove();
    return 0;
}
