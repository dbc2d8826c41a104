// A graph window resized by the window manager shows its graph drawn again
// at the new size: the do-file run by a command typed through the X server,
// the graph window activated and resized in one step (xdotool windowsize,
// as a maximise or a tiling key does it), then the window's pixels read back
// from the screen. They match a fresh drawing of the same do-file at that
// size, so hairlines, thick lines, boxes and text are all there, none of
// them lost to the picture of the old size squeezed into the new one.
#include <QtTest>

#include <QScreen>
#include <QTemporaryDir>

#include <fstream>

#include "kernel/graphics/device/gr_devlist.h"
#include "tests/qt/desktop_session.h"
#include "tests/qt/qt_test_util.h"
#include "tests/qt/user_input.h"
#include "ui/graph/graph_frame.h"
#include "ui/graph/graph_view.h"

namespace {

GraphView *shown_view()
{
    GraphFrame *g = desktop_shown<GraphFrame>();
    GraphView *v = g ? g->findChild<GraphView *>() : nullptr;
    return v && v->isVisible() ? v : nullptr;
}

// The view's pixels as the X server holds them.
QImage on_screen(GraphView *v)
{
    const QPoint at = v->mapToGlobal(QPoint(0, 0));
    return v->screen()->grabWindow(0, at.x(), at.y(), v->width(), v->height()).toImage().convertToFormat(
        QImage::Format_RGB32);
}

// The screen shows the view's back buffer, and that buffer has the view's
// size (the graph was drawn for the view as it is now).
bool shows_own_drawing(GraphView *v)
{
    QCoreApplication::processEvents();
    const QImage buffer = v->backBufferImage();
    if (buffer.isNull() || buffer.size() != v->size())
        return false;
    return on_screen(v) == buffer.convertToFormat(QImage::Format_RGB32);
}

// The runs of pixels other than the page's white across the middle row.
int marks_across(const QImage &img)
{
    int n = 0;
    bool in = false;
    const int y = img.height() / 2;
    for (int x = 0; x < img.width(); ++x) {
        const bool mark = img.pixel(x, y) != qRgb(255, 255, 255);
        if (mark && !in)
            ++n;
        in = mark;
    }
    return n;
}

int pixels_differing(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return a.width() * a.height();
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

bool run_dofile(const QString &path)
{
    return desktop_x_type_command(QStringLiteral("do \"%1\"").arg(path));
}

}  // namespace

class GraphResizeRedrawXwmTest : public QObject {
    Q_OBJECT
private slots:
    void cleanupTestCase() { gr_device_free_all(); }
    void initTestCase()
    {
        if (!ui_x_available())
            QSKIP("xdotool and an X server are needed");
        QVERIFY(desktop_start_shown());
    }

    void theResizedWindowShowsTheGraphDrawnAtItsSize_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("width");    // the frame's size asked of the window manager
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("marks");    // across the middle row; 0: not counted
        // 41 lines 0.2 pixel wide, in the page's blue: a window smaller than
        // the first one loses some of them when the old picture is squeezed.
        QTest::newRow("hairlines, smaller window")
            << QStringLiteral("gdi init 6 4 255 255 255\ngdi linergb = 0 0 255\ngdi penchange\n"
                              "forvalues i = 0(500)20000 {\n  gdi line `i' 0 `i' 20000\n}\ngdi end\n")
            << 1000 << 500 << 41;
        // Thick lines, a filled box and text, in a window larger than the
        // one before.
        QTest::newRow("lines, box and text, larger window")
            << QStringLiteral("gdi init 6 4 255 255 255\ngdi linergb = 200 0 0\ngdi gm_linewidth = 200\n"
                              "gdi penchange\nforvalues i = 1000(3000)31000 {\n  gdi line `i' 0 `i' 21333\n}\n"
                              "gdi shadergb = 0 150 0\ngdi shadepattern = pattern10\ngdi shadechange\n"
                              "gdi rectangle 4000 13000 14000 19000\ngdi textrgb = 0 0 0\ngdi textsize = 14\n"
                              "gdi textchange\ngdi text 16000 4000 Resized windows redraw\ngdi end\n")
            << 1100 << 800 << 0;
    }

    void theResizedWindowShowsTheGraphDrawnAtItsSize()
    {
        QFETCH(QString, body);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, marks);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString dofile = dir.filePath(QStringLiteral("draw.do"));
        {
            std::ofstream out(dofile.toStdString());
            out << body.toStdString();
            QVERIFY(bool(out));
        }
        QVERIFY(run_dofile(dofile));
        GraphView *v = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (v = shown_view()) != nullptr && shows_own_drawing(v); }, 10000));
        GraphFrame *f = desktop_shown<GraphFrame>();
        QVERIFY(f);
        const QSize before = v->size();

        QVERIFY(ui_x_activate(f));
        QVERIFY(ui_xdotool({QStringLiteral("windowsize"), QString::number(f->winId()), QString::number(width),
                            QString::number(height)}));
        QVERIFY(QTest::qWaitFor([&] { return v->size() != before; }, 10000));
        // The window settles on a picture of its own size: the graph drawn
        // again, not the old one stretched (a wait that ends when it holds).
        const bool settled = QTest::qWaitFor([&] { return shows_own_drawing(v); }, 5000);
        const QImage resized = on_screen(v);
        qt_keep_screen(f, QStringLiteral("graph_resize_redraw_%1x%2.png").arg(width).arg(height));

        // The same do-file drawn afresh in the window at that size.
        QVERIFY(run_dofile(dofile));
        QVERIFY(QTest::qWaitFor([&] { return shows_own_drawing(v); }, 10000));
        const QImage fresh = on_screen(v);
        qt_keep_screen(f, QStringLiteral("graph_resize_fresh_%1x%2.png").arg(width).arg(height));

        if (marks)
            QCOMPARE(marks_across(fresh), marks);
        QCOMPARE(marks_across(resized), marks_across(fresh));
        QCOMPARE(pixels_differing(resized, fresh), 0);
        QVERIFY(settled);
    }
};

QTEST_MAIN(GraphResizeRedrawXwmTest)
#include "graph_resize_redraw_xwm_test.moc"
