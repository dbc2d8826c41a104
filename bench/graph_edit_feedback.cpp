// The edit-mode repaint of a graph view whose selected plot runs over a
// serset of 10,000,000 observations, against the same repaint over a serset
// of 300: the selection's crosses step through the big serset with a stride
// that reads about 300 observations, so the two repaints should cost about
// the same (at most twice) and stay under 16 ms. Run it on an X server
// (tests/qt/run_qt_test.sh xvfb build/bench_graph_edit_feedback).
#include <cstdio>
#include <string>

#include "bench/bench_util.h"
#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/device/gr_devlist.h"
#include "kernel/graphics/device/gr_window.h"
#include "kernel/graphics/dlist/dl_record.h"
#include "kernel/graphics/gdi/gdi_cmd.h"
#include "kernel/graphics/serset/serset_store.h"
#include "kernel/winhost/area_registration.h"
#include "kernel/interp/core/files/temp_names.h"
#include "kernel/interp/settings/set_cmd.h"
#include "kernel/winhost/window/app_link.h"
#include "ui/graph/graph_render.h"
#include "ui/graph/graph_view.h"

#include <QApplication>
#include <QMainWindow>

namespace {

// A frame that is always in edit mode.
class EditFrame : public QMainWindow, public GraphFrameLink {
public:
    bool graphEditing() const override { return true; }
    QWidget *frameWidget() override { return this; }
};

int make_points(int n)
{
    serset_header_clear();
    serset_add_var("x", "%9.0g", ST_DOUBLE);
    serset_add_var("y", "%9.0g", ST_DOUBLE);
    if (serset_new()) return -1;
    bench_uniform u;
    for (int i = 0; i < n; ++i) {
        char *rec = serset_append();
        serset_put_value(rec, 0, u() + 0.5);
        serset_put_value(rec, 1, u() + 0.5);
    }
    serset_fix_empty_max();
    const int id = serset_sys.current;
    serset_select(-1);
    return id;
}

gr_device *draw()
{
    gr_device *dev = gr_open_device(0, 6, 4.5, 255, 255, 255, 100, 0, 2, "");
    gr_set_rgb(dev, 4, 0, 0, 128);
    gr_line_commit(dev);
    gr_line(dev, 1000, 1000, 31000, 23000);
    gr_close_current();
    return dev;
}

// The device's selection: a scatter over the serset, every observation.
void select_plot(gr_device *dev, int serset)
{
    dev->ged_mode = 1;
    dev->ged_dragable = 1;
    dev->ged_extent_valid = 1;
    dev->ged_extent_kind = 2;
    dev->ged_extent[0] = 1000, dev->ged_extent[1] = 23000, dev->ged_extent[2] = 31000, dev->ged_extent[3] = 1000;
    gr_ged_plot &p = dev->ged_plot;
    p.serset = serset;
    p.obs = -1;
    p.xvar = 0, p.yvar = 1, p.xvar2 = p.yvar2 = -1;
    p.xscale = 30000, p.xoff = 1000, p.yscale = 22000, p.yoff = 1000;
    p.msize = 100;
}

}  // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    areas_register();
    if (tempfiles.dir.empty() && temp_dir_make()) return 1;
    set_shared.graphics = 1;
    const int big = make_points(10000000), small = make_points(300);
    if (big < 0 || small < 0) return 1;
    gr_device *dev = draw();

    auto *frame = new EditFrame();
    auto *view = new GraphView(frame);
    frame->setCentralWidget(view);
    frame->resize(1200, 900);
    frame->show();
    app.processEvents();
    app_link.main_frame = frame;
    graph_render_install();
    view->SetDevice(dev);
    view->repaint();

    select_plot(dev, small);
    view->repaint();
    const double t_small = best_time(20, [&] { view->repaint(); });
    const long long read_small = view->lastFeedback().observations;
    select_plot(dev, big);
    view->repaint();
    const double t_big = best_time(20, [&] { view->repaint(); });
    const long long read_big = view->lastFeedback().observations;
    std::printf("observations read: %lld of 10,000,000; %lld of 300\n", read_big, read_small);
    print_ratio("edit-mode repaint over 10,000,000 observations", t_big, t_small, "over 300");
    std::printf("edit-mode repaint over 10,000,000 observations: %.2f ms (%s 16 ms)\n", t_big * 1000,
                t_big < 0.016 ? "under" : "NOT under");

    view->DetachDevice();
    delete frame;
    app_link.main_frame = nullptr;
    gr_device_free_all();
    serset_drop_all();
    temp_dir_remove();
    return 0;
}
