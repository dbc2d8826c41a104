// A graph frame with two graph tabs on a real X server, driven by the
// drawing commands: the shown tab's pixels hold the red line the graph
// draws, letterboxed in the workspace colour; a hatched fill shows its
// diagonals on white and a word of text its ink; gprefs set window update
// draws the graph again in the pens its scheme now has. The pictures are
// kept.
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTest>

#include <cstdio>

#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/device/gr_devlist.h"
#include "kernel/graphics/device/gr_window.h"
#include "kernel/graphics/dlist/dl_record.h"
#include "kernel/graphics/gdi/gdi_cmd.h"
#include "kernel/interp/core/files/adopath.h"
#include "kernel/interp/flow/prefix_cmds.h"
#include "kernel/interp/settings/set_cmd.h"
#include "kernel/winhost/window/app_link.h"
#include "tests/qt/qt_test_util.h"
#include "ui/graph/graph_child.h"
#include "ui/graph/graph_render.h"
#include "ui/graph/graph_view.h"

namespace {

class XFrame : public QMainWindow, public GraphFrameLink {
public:
    XFrame()
    {
        area = new QMdiArea(this);
        area->setViewMode(QMdiArea::TabbedView);
        setCentralWidget(area);
        setWindowTitle(QStringLiteral("Graph"));
        resize(700, 460);
    }
    QMdiArea *graphArea() const override { return area; }
    QWidget *frameWidget() override { return this; }
    QMdiArea *area;
};

XFrame *frame = nullptr;

}  // namespace

class GraphWindowXvfbTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(qt_kernel_start());
        sysdirs.base = KORVA_SOURCE_DIR "/ado/base/";
        set_shared.graphics = 1;
        frame = new XFrame();
        frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(frame));
        app_link.main_frame = frame;
        graph_render_install();
        graph_area_for_open = [](gr_device *, int) { return frame->area; };
    }
    void cleanupTestCase()
    {
        gr_current = nullptr;
        gr_device_free_all();
        app_link.main_frame = nullptr;
        delete frame;
    }

    void twoTabsShowTheRedLine()
    {
        // Two graphs: a blue box, then a red diagonal (the tab on top).
        QCOMPARE(cmd_exec_builtin_string("gdi init 4 3 255 255 255"), 0);
        gr_device *first = gr_current;
        QVERIFY(first);
        std::snprintf(first->name, sizeof first->name, "%s", "boxes");
        gr_set_rgb(first, 4, 0, 0, 255);
        gr_set_double_attr(first, 23, 300);
        gr_line_commit(first);
        gr_rectangle(first, 4000, 4000, 28000, 20000);
        QCOMPARE(cmd_exec_builtin_string("gdi end"), 0);
        QCOMPARE(cmd_exec_builtin_string("gdi init 4 3 255 255 255"), 0);
        gr_device *second = gr_current;
        QVERIFY(second && second != first);
        std::snprintf(second->name, sizeof second->name, "%s", "diagonal");
        gr_set_rgb(second, 4, 255, 0, 0);
        gr_set_double_attr(second, 23, 500);
        gr_line_commit(second);
        gr_line(second, 1000, 1000, 31000, 23000);
        QCOMPARE(cmd_exec_builtin_string("gdi end"), 0);
        graph_window_retitle(first);
        graph_window_retitle(second);
        QCOMPARE(frame->area->subWindowList().size(), 2);
        GraphView *v = GraphView::ofDevice(second);
        QVERIFY(v);
        QTRY_VERIFY(v->isVisible());
        QTest::qWait(200);
        // The screen's pixels of the view: red along the diagonal.
        const QPoint at = v->mapToGlobal(QPoint(0, 0));
        const QImage shot = frame->screen()->grabWindow(0, at.x(), at.y(), v->width(), v->height()).toImage();
        qt_keep_picture(frame, QStringLiteral("graph_two_tabs.png"));
        shot.save(QStringLiteral("/tmp/shots/graph_view_red_line.png"));
        int red = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                if (c.red() > 200 && c.green() < 60 && c.blue() < 60) ++red;
            }
        QVERIFY2(red > 300, qPrintable(QString::number(red)));
        // The middle of the diagonal is red; a corner of the page is white.
        const QColor mid = shot.pixelColor(shot.width() / 2, shot.height() / 2);
        QVERIFY(mid.red() > 200 && mid.green() < 60);
        const QColor corner = shot.pixelColor(shot.width() - 5, 5);
        QVERIFY(corner.red() > 240 && corner.green() > 240 && corner.blue() > 240);
        // The view keeps the graph's 4:3 shape.
        QVERIFY(std::abs(v->width() * 3 - v->height() * 4) <= 4);
        // The first tab, shown, holds blue and no red.
        frame->area->setActiveSubWindow(frame->area->subWindowList().at(0));
        GraphView *v1 = GraphView::ofDevice(first);
        QTRY_VERIFY(v1->isVisible());
        QTest::qWait(200);
        const QPoint at1 = v1->mapToGlobal(QPoint(0, 0));
        const QImage shot1 = frame->screen()->grabWindow(0, at1.x(), at1.y(), v1->width(), v1->height()).toImage();
        int blue = 0, red1 = 0;
        for (int y = 0; y < shot1.height(); ++y)
            for (int x = 0; x < shot1.width(); ++x) {
                const QColor c = shot1.pixelColor(x, y);
                if (c.blue() > 200 && c.red() < 60 && c.green() < 60) ++blue;
                if (c.red() > 200 && c.green() < 60 && c.blue() < 60) ++red1;
            }
        QVERIFY(blue > 300);
        QCOMPARE(red1, 0);
    }

    void fillsAndTextShow()
    {
        // A box filled with a hatch of rising diagonals and a word of green
        // text, drawn by the drawing commands as a graph draws them.
        QCOMPARE(cmd_exec_builtin_string("gdi init 4 3 255 255 255"), 0);
        gr_device *dev = gr_current;
        QVERIFY(dev);
        for (const char *l : {"gdi linergb = 0 0 255", "gdi penchange", "gdi shadergb = 0 0 255",
                              "gdi shadepattern = pattern5", "gdi shadechange", "gdi rectangle 2000 2000 14000 22000",
                              "gdi textrgb = 0 160 0", "gdi textsize = 36", "gdi textchange",
                              "gdi text 17000 10000 Korva", "gdi end"})
            QCOMPARE(cmd_exec_builtin_string(l), 0);
        GraphView *v = GraphView::ofDevice(dev);
        QVERIFY(v);
        for (QWidget *p = v->parentWidget(); p; p = p->parentWidget())
            if (auto *sub = qobject_cast<QMdiSubWindow *>(p))
                frame->area->setActiveSubWindow(sub);
        QTRY_VERIFY(v->isVisible());
        const auto grab = [&] {
            const QPoint at = v->mapToGlobal(QPoint(0, 0));
            return frame->screen()->grabWindow(0, at.x(), at.y(), v->width(), v->height()).toImage();
        };
        // Inside the box: blue hatch lines on white, neither empty nor
        // solid; right of it: green ink of the word.
        const auto counts = [&](const QImage &shot, int *hatch, int *inside, int *green) {
            *hatch = *inside = *green = 0;
            for (int y = shot.height() * 15 / 100; y < shot.height() * 85 / 100; ++y)
                for (int x = shot.width() * 12 / 100; x < shot.width() * 38 / 100; ++x) {
                    const QColor c = shot.pixelColor(x, y);
                    ++*inside;
                    if (c.blue() > 150 && c.red() < 120 && c.green() < 120) ++*hatch;
                }
            for (int y = 0; y < shot.height(); ++y)
                for (int x = shot.width() / 2; x < shot.width(); ++x) {
                    const QColor c = shot.pixelColor(x, y);
                    if (c.green() > 100 && c.red() < 80 && c.blue() < 80) ++*green;
                }
        };
        int hatch = 0, inside = 0, green = 0;
        QTRY_VERIFY_WITH_TIMEOUT((counts(grab(), &hatch, &inside, &green), hatch > 0 && green > 20), 20000);
        const QImage shot = grab();
        shot.save(QStringLiteral("/tmp/shots/graph_view_fill_text.png"));
        qt_keep_picture(frame, QStringLiteral("graph_fill_text.png"));
        counts(shot, &hatch, &inside, &green);
        QVERIFY2(hatch * 100 > inside * 3 && hatch * 100 < inside * 70,
                 qPrintable(QStringLiteral("%1 of %2").arg(hatch).arg(inside)));
        QVERIFY2(green > 20, qPrintable(QString::number(green)));
        // Along a row through the box's middle the hatch comes and goes.
        int runs = 0;
        bool ink = false;
        const int y = shot.height() / 2;
        for (int x = shot.width() * 12 / 100; x < shot.width() * 38 / 100; ++x) {
            const QColor c = shot.pixelColor(x, y);
            const bool now = c.blue() > 150 && c.red() < 200;
            if (now && !ink) ++runs;
            ink = now;
        }
        QVERIFY2(runs >= 3, qPrintable(QString::number(runs)));
    }

    void updateRepaintsWithTheSchemeAsItNowIs()
    {
        // A line in legacy pen 2 of Custom 1, drawn blue; the pen made red
        // afterwards shows only once gprefs set window update repaints the
        // front-most Graph window.
        for (const char *l : {"gprefs set custom1 pen2_color 0 0 255", "gprefs set window scheme custom1",
                              "gdi init 4 3 255 255 255, usepens", "gdi pen = 2", "gdi gm_linewidth = 400",
                              "gdi penchange", "gdi line 1000 1000 31000 23000"})
            QCOMPARE(cmd_exec_builtin_string(l), 0);
        gr_device *dev = gr_current;
        QVERIFY(dev);
        QCOMPARE(cmd_exec_builtin_string("gdi end"), 0);
        GraphView *v = GraphView::ofDevice(dev);
        QVERIFY(v);
        for (QWidget *p = v->parentWidget(); p; p = p->parentWidget())
            if (auto *sub = qobject_cast<QMdiSubWindow *>(p))
                frame->area->setActiveSubWindow(sub);
        QTRY_VERIFY(v->isVisible());
        const auto inked = [&](bool red) {
            const QPoint at = v->mapToGlobal(QPoint(0, 0));
            const QImage shot = frame->screen()->grabWindow(0, at.x(), at.y(), v->width(), v->height()).toImage();
            int n = 0;
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x) {
                    const QColor c = shot.pixelColor(x, y);
                    if (red ? c.red() > 200 && c.green() < 60 && c.blue() < 60
                            : c.blue() > 200 && c.red() < 60 && c.green() < 60)
                        ++n;
                }
            return n;
        };
        QTRY_VERIFY_WITH_TIMEOUT(inked(false) > 300, 20000);
        QCOMPARE(cmd_exec_builtin_string("gprefs set custom1 pen2_color 255 0 0"), 0);
        QCOMPARE(inked(true), 0);
        QCOMPARE(cmd_exec_builtin_string("gprefs set window update"), 0);
        QTRY_VERIFY_WITH_TIMEOUT(inked(true) > 300, 20000);
        QCOMPARE(inked(false), 0);
        qt_keep_picture(frame, QStringLiteral("graph_update_scheme.png"));
        QCOMPARE(cmd_exec_builtin_string("gprefs reset custom1"), 0);
        QCOMPARE(cmd_exec_builtin_string("gprefs reset window"), 0);
    }
};

QTEST_MAIN(GraphWindowXvfbTest)
#include "graph_window_xvfb_test.moc"
