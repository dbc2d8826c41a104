// The graph frame on an X server, driven by commands: two graphs the
// kernel draws open as two tabs of one frame, each showing its line;
// Ctrl+Page Down brings the other tab up, Close (the File menu) closes the
// frame; characters typed into a graph go to the Command window. A picture
// of the frame is kept for a look.
#include <QApplication>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QToolBar>
#include <QPointer>
#include <QTabBar>
#include <QtTest>

#include <cstdio>
#include <string>

#include "../qt_test_util.h"
#include "../user_input.h"
#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/device/gr_devlist.h"
#include "kernel/graphics/dlist/dl_record.h"
#include "kernel/interp/core/files/adopath.h"
#include "kernel/interp/flow/prefix_cmds.h"
#include "ui/graph/graph_child.h"
#include "ui/graph/graph_frame.h"
#include "ui/graph/graph_render.h"
#include "ui/graph/graph_view.h"
#include "ui/mainframe/cmd_edit.h"
#include "ui/mainframe/main_frame.h"

namespace {

char ring[1 << 16];

// A graph the kernel draws: a line in the colour given, from the
// lower left to the upper right. The window is named afterwards, so that
// the next drawing opens a window of its own.
bool draw(const char *rgb, const char *name)
{
    const std::string lines[] = {"gdi init 6 4 255 255 255", std::string("gdi linergb = ") + rgb, "gdi penchange",
                                 "gdi line 2000 2000 30000 30000", "gdi end"};
    for (const std::string &l : lines)
        if (qt_run(l) != 0)
            return false;
    QApplication::processEvents();
    gr_device *dev = gr_device_find(GR_KIND_WINDOW, "");
    if (!dev || !dev->win_view)
        return false;
    std::snprintf(dev->name, sizeof dev->name, "%s", name);
    return true;
}

// Pixels of the picture tinted red (or blue): that channel well above the
// two others, as the smoothed edges of a thin line still are.
int tinted(const QImage &img, bool red)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor p = img.pixelColor(x, y);
            const int main = red ? p.red() : p.blue(), other = red ? p.blue() : p.red();
            if (main - other > 40 && main - p.green() > 40)
                ++n;
        }
    return n;
}

}  // namespace

class GraphFrameXvfbTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        sysdirs.base = KORVA_SOURCE_DIR "/ado/base/";
        QVERIFY(qt_kernel_start());
        kbd_ring_attach(ring, sizeof ring);
        graph_render_install();
        graph_frame_install();
    }

    void twoGraphsAreTwoTabsOfOneFrame()
    {
        QVERIFY(draw("255 0 0", "first"));
        QVERIFY(draw("0 0 255", "second"));
        const std::vector<GraphFrame *> frames = GraphFrame::frames();
        QCOMPARE((int)frames.size(), 1);
        QPointer<GraphFrame> f = frames.front();
        f->resize(760, 620);
        f->show();
        QVERIFY(QTest::qWaitForWindowExposed(f));
        QTest::qWait(200);
        QCOMPARE((int)f->children().size(), 2);
        auto *tabs = f->graphArea()->findChild<QTabBar *>();
        QVERIFY(tabs);
        QCOMPARE(tabs->count(), 2);
        QVERIFY(tabs->isVisible());
        QVERIFY(f->menuBar()->isVisible());
        QVERIFY(f->standardBar()->isVisible());

        // The active tab (the graph drawn last) shows the blue line only.
        QImage shown = f->GetActiveGraphView()->grab().toImage();
        QVERIFY(tinted(shown, false) > 100);
        QCOMPARE(tinted(shown, true), 0);
        qt_keep_picture(f, "graph_frame_two_tabs.png");

        // Ctrl+Page Down: the other tab, with the red line.
        QTest::keyClick(f->GetActiveGraphView(), Qt::Key_PageDown, Qt::ControlModifier);
        QTest::qWait(200);
        shown = f->GetActiveGraphView()->grab().toImage();
        QVERIFY(tinted(shown, true) > 100);
        QCOMPARE(tinted(shown, false), 0);
        qt_keep_picture(f, "graph_frame_second_tab.png");

        // The File menu's Exit closes the frame and both graphs.
        QVERIFY(ui_click_menu_item(f->menuBar(), f->menuAction(GRAPH_CMD_EXIT)));
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        QVERIFY(!f);
        QVERIFY(GraphView::liveViews().empty());
    }

    void typedKeysGoToTheCommandWindow()
    {
        CMainFrame *main = main_frame_create();
        QVERIFY(main);
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        auto *edit = main->findChild<CCmdEdit *>();
        QVERIFY(edit);
        edit->setText(QString());
        QVERIFY(draw("255 0 0", "typed"));
        QPointer<GraphFrame> f = GraphFrame::frames().front();
        f->show();
        QVERIFY(QTest::qWaitForWindowExposed(f));
        GraphView *v = f->GetActiveGraphView();
        QVERIFY(v);
        f->activateWindow();
        v->setFocus();
        QTest::qWait(100);
        QTest::keyClicks(v, "su");
        QTest::qWait(100);
        QCOMPARE(edit->text(), QStringLiteral("su"));
        delete f;
        main_frame_destroy();
    }

    void windowManageClosesGraphWindows()
    {
        // A graph named "Graph" (the name graph7 gives) in a frame of its
        // own; window manage close graph closes its window, plain (the
        // active graph), by name and with _all. A frame the kernel's close
        // leaves without graphs goes with its last tab; one still holding a
        // graph stays.
        const struct {
            const char *close;
            bool second_graph;   // another graph shares the frame
            int frames_left;
        } cases[] = {
            {"window manage close graph", false, 0},
            {"window manage close graph Graph", false, 0},
            {"window manage close graph _all", true, 0},
            {"window manage close graph Graph", true, 1},
        };
        for (const auto &c : cases) {
            if (c.second_graph)
                QVERIFY(draw("0 0 255", "earlier"));
            QVERIFY(draw("255 0 0", "Graph"));
            QCOMPARE((int)GraphFrame::frames().size(), 1);
            QPointer<GraphFrame> f = GraphFrame::frames().front();
            f->show();
            QVERIFY(QTest::qWaitForWindowExposed(f));
            QCOMPARE((int)f->children().size(), c.second_graph ? 2 : 1);
            QCOMPARE(qt_run(c.close), 0);
            QTRY_COMPARE((int)GraphFrame::frames().size(), c.frames_left);
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            if (c.frames_left == 0) {
                QVERIFY2(!f || !f->isVisible(), c.close);
            } else {
                QVERIFY(f && f->isVisible());
                QTRY_COMPARE((int)f->children().size(), 1);
                qt_keep_picture(f, "graph_frame_one_closed.png");
                delete f;
                QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }
            gr_current = nullptr;
            gr_device_free_all();
            QApplication::processEvents();
        }
    }
};

QTEST_MAIN(GraphFrameXvfbTest)
#include "graph_frame_xvfb_test.moc"
