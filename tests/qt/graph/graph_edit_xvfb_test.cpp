// Graph editing on a real X server: a graph frame in edit mode over a
// graph of the test's own class. A click in the view runs the graph's
// LeftClick, which logs its arguments and selects a box through `_gedi`;
// the view then shows the red outline of the selection over the graph.
// The picture is kept for a look.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMdiArea>
#include <QTest>

#include <cstdio>
#include <fstream>

#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/device/gr_devlist.h"
#include "kernel/interp/core/files/adopath.h"
#include "kernel/interp/core/files/sys_dirs.h"
#include "kernel/interp/core/files/temp_names.h"
#include "kernel/interp/flow/prefix_cmds.h"
#include "kernel/interp/settings/set_cmd.h"
#include "kernel/winhost/window/app_link.h"
#include "tests/qt/qt_test_util.h"
#include "tests/qt/graph/graph_qt_fixture.h"
#include "ui/graph/gedit_geom.h"
#include "ui/graph/gedit_mouse.h"
#include "ui/graph/graph_frame.h"
#include "ui/graph/graph_render.h"
#include "ui/graph/graph_view.h"

namespace {

char ring[1 << 16];

}  // namespace

class GraphEditXvfbTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        std::string classes;
        QVERIFY(graph_qt_start(ring, sizeof ring, &classes));
        set_shared.graphics = 1;
        std::ofstream(classes + "/txglobal.class") << "class txglobal {\n  string current_graph = \"g1\"\n"
                                                      "  string edit_graph = \"g1\"\n}\n";
        // The graph's LeftClick logs its arguments and selects a box.
        std::ofstream(classes + "/txgraph.class")
            << "class txgraph {\n  double dirty = 0\n}\n"
               "program LeftClick\n  global GLOG $GLOG|LeftClick:`0'\n  _gedi mode 1\n  _gedi dragable 1\n"
               "  _gedi extent textbox . 8000 16000 24000 6000\nend\n";
        adopath_init();
        sysdirs.macro_ready = true;
        mac_store("S_ADO", (classes + ";BASE").c_str());
        graph_render_install();
        graph_frame_install();
    }

    void aClickSelectsAndTheOutlineShows()
    {
        QCOMPARE(qt_run("gdi init 6 4 255 255 255"), 0);
        QCOMPARE(qt_run("gdi line 100 100 20000 20000"), 0);
        QCOMPARE(qt_run("gdi end"), 0);
        QApplication::processEvents();
        gr_device *dev = gr_device_find(GR_KIND_WINDOW, "");
        QVERIFY(dev && dev->win_view);
        std::snprintf(dev->name, sizeof dev->name, "g1");
        QCOMPARE(qt_run("._Gr_Global = .txglobal.new"), 0);
        QCOMPARE(qt_run(".g1 = .txgraph.new"), 0);
        auto *view = static_cast<GraphView *>(dev->win_view);
        GraphFrame *frame = GraphFrame::frames().front();
        // Edit mode set on the frame: the test's graph class answers none
        // of the editor's own start-up requests.
        frame->m_bEditing = 1;
        QVERIFY(QTest::qWaitForWindowExposed(frame));
        mac_store("GLOG", "");
        const QPoint at(20, 20);
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, at);
        QApplication::processEvents();
        char want[96];
        std::snprintf(want, sizeof want, "|LeftClick:%d %d %d %d", at.x(), at.y(), view->width(), view->height());
        QCOMPARE(QString::fromUtf8(mac_value("GLOG")), QString::fromUtf8(want));
        QVERIFY(dev->ged_extent_valid);
        view->repaint();
        QTest::qWait(100);
        // The outline's corners in the view and its red pixels on screen.
        const gedit_space s = gedit_space_of(dev, view->width(), view->height());
        const gedit_box r = gedit_sel_box(s, gedit_selection_of(dev));
        QVERIFY(r.r - r.l > 50 && r.b - r.t > 50);
        const QImage shot = view->grab().toImage();
        int red = 0;
        for (int x = r.l; x <= r.r; ++x)
            if (shot.pixelColor(x, r.t) == QColor(255, 0, 0)) ++red;
        QVERIFY2(red > (r.r - r.l) * 9 / 10, std::to_string(red).c_str());
        // Inside the outline the graph stays as it was drawn (white here,
        // away from the graph's diagonal line).
        QCOMPARE(shot.pixelColor(r.l + (r.r - r.l) * 3 / 4, r.b - 5), QColor(255, 255, 255));
        qt_keep_picture(view, "graph_edit_selection.png");
        qt_keys_drained();
    }

    void cleanupTestCase()
    {
        for (GraphFrame *f : GraphFrame::frames()) delete f;
        QApplication::processEvents();
    }
};

QTEST_MAIN(GraphEditXvfbTest)
#include "graph_edit_xvfb_test.moc"
