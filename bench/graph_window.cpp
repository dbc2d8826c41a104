// The graph window over a 1,000,000-point scatter in a 1200 by 900 view:
// a full render through the window (the pumped replay with its progressive
// copies into the view's buffer) against replaying the list straight into
// an image surface of that size; a repaint that only composes the kept
// picture against the full render (and in milliseconds); and a live resize
// of the frame, which stretches the picture and renders nothing. Run it on
// an X server (tests/qt/run_qt_test.sh xvfb build/bench_graph_window).
#include <cstdio>
#include <string>

#include "bench/bench_util.h"
#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/device/gr_devlist.h"
#include "kernel/graphics/device/gr_serset_draw.h"
#include "kernel/graphics/dlist/dl_record.h"
#include "kernel/graphics/dlist/dl_replay.h"
#include "kernel/graphics/gdi/gdi_cmd.h"
#include "kernel/graphics/screen/scr_render.h"
#include "kernel/graphics/serset/serset_store.h"
#include "kernel/winhost/area_registration.h"
#include "kernel/interp/core/files/temp_names.h"
#include "kernel/interp/settings/set_cmd.h"
#include "kernel/winhost/window/app_link.h"
#include "ui/graph/graph_render.h"
#include "ui/graph/graph_view.h"

#include <QApplication>

namespace {

constexpr int N = 1000000;

int make_points()
{
    serset_drop_all();
    serset_header_clear();
    serset_add_var("x", "%9.0g", ST_DOUBLE);
    serset_add_var("y", "%9.0g", ST_DOUBLE);
    if (serset_new()) return -1;
    bench_uniform u;
    for (int i = 0; i < N; ++i) {
        char *rec = serset_append();
        serset_put_value(rec, 0, u() + 0.5);
        serset_put_value(rec, 1, u() + 0.5);
    }
    serset_fix_empty_max();
    const int id = serset_sys.current;
    serset_select(-1);
    return id;
}

gr_device *draw(int serset)
{
    // 6 by 4.5 inches: the 4:3 shape of the 1200 by 900 view.
    gr_device *dev = gr_open_device(0, 6, 4.5, 255, 255, 255, 100, 0, 2, "");
    gr_set_double_attr(dev, GR_ATTR_XBETA, 32000);
    gr_set_double_attr(dev, GR_ATTR_YBETA, 24000);
    gr_set_rgb(dev, GR_ATTR_LINERGB, 0, 0, 128);
    gr_set_double_attr(dev, GR_ATTR_LINEWIDTH, 32000.0 / 575);
    gr_line_commit(dev);
    gr_set_rgb(dev, GR_ATTR_SHADERGB, 255, 200, 0);
    gr_set_u8_attr(dev, GR_ATTR_SHADEPATTERN, 9);
    gr_set_double_attr(dev, GR_ATTR_SHADELEVEL, 100);
    gr_shade_commit(dev);
    gr_set_u8_attr(dev, GR_ATTR_SYMBOL, 1);
    gr_set_i16_attr(dev, GR_ATTR_SYMBOLSIZE, 60);
    gr_serset_points(dev, serset, 0, 1);
    serset_select(-1);
    gr_close_current();
    return dev;
}

}  // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    areas_register();
    if (tempfiles.dir.empty() && temp_dir_make()) return 1;
    set_shared.graphics = 1;
    const int serset = make_points();
    if (serset < 0) return 1;
    gr_device *dev = draw(serset);

    auto *view = new GraphView();
    view->resize(1200, 900);
    view->show();
    app.processEvents();
    app_link.main_frame = view;
    graph_render_install();
    view->SetDevice(dev);

    const double t_straight = best_time(3, [&] {
        gr_backbuffer(dev, 1200, 900);
        gr_replay_list(dev);
    });
    const double t_window = best_time(3, [&] { view->RenderNow(); });
    print_ratio("full render through the window", t_window, t_straight, "list into an image");

    view->SetRenderPending(0);
    view->repaint();
    const int renders = view->renderCount();
    const double t_compose = best_time(20, [&] { view->repaint(); });
    print_ratio("compose-only repaint", t_compose, t_window, "full render");
    std::printf("compose-only repaint: %.2f ms (%s 16 ms); renders during it: %d\n", t_compose * 1000,
                t_compose < 0.016 ? "under" : "NOT under", view->renderCount() - renders);

    view->SetStretch(1);
    const int before = view->renderCount();
    const double t_resize = best_time(10, [&] {
        static int step = 0;
        ++step;
        view->resize(1200 - (step % 5) * 20, 900 - (step % 5) * 15);
        view->repaint();
    });
    view->SetStretch(0);
    std::printf("live resize: %.2f ms a step, renders during it: %d\n", t_resize * 1000,
                view->renderCount() - before);

    view->DetachDevice();
    delete view;
    app_link.main_frame = nullptr;
    gr_device_free_all();
    serset_drop_all();
    temp_dir_remove();
    return 0;
}
