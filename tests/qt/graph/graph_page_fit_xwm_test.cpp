// Each page drawn into the graph window is laid out at its own proportions,
// the do-files run by commands typed on a real X server under a window
// manager: a 6 by 4 page, then a 3 by 5 one in the same window, and a
// legacy page drawn with pens when the window's preferences give their own
// 3 by 3 inches in place of the graph's size. The view on screen has the
// page's shape, and the page's fill covers it.
#include <QtTest>

#include <QScreen>
#include <QTemporaryDir>

#include <fstream>

#include "tests/qt/desktop_session.h"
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

// The share of the view's pixels on screen that have the colour.
double share_of(GraphView *v, const QColor &c)
{
    const QPoint at = v->mapToGlobal(QPoint(0, 0));
    const QImage shot = v->screen()->grabWindow(0, at.x(), at.y(), v->width(), v->height()).toImage();
    if (shot.isNull()) return 0;
    long n = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QColor p = shot.pixelColor(x, y);
            if (std::abs(p.red() - c.red()) < 40 && std::abs(p.green() - c.green()) < 40 &&
                std::abs(p.blue() - c.blue()) < 40)
                ++n;
        }
    return double(n) / (double(shot.width()) * shot.height());
}

}  // namespace

class GraphPageFitXwmTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!ui_x_available())
            QSKIP("xdotool and an X server are needed");
        QVERIFY(desktop_start_shown());
    }
    void eachPageHasItsShape()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const struct row {
            const char *name, *body;
            double ratio;   // width over height of the page
            QColor fill;
        } rows[] = {
            {"wide", "gdi init 6 4 255 255 255\ngdi shadergb = 0 200 0\ngdi shadepattern = pattern10\n"
                     "gdi shadechange\ngdi rectangle 0 0 32000 21333\ngdi end\n",
             1.5, QColor(0, 200, 0)},
            {"tall", "gdi init 3 5 255 255 255\ngdi shadergb = 200 0 0\ngdi shadepattern = pattern10\n"
                     "gdi shadechange\ngdi rectangle 0 0 32000 53333\ngdi end\n",
             0.6, QColor(200, 0, 0)},
            // Pen 2 of the default scheme fills the legacy page's box.
            {"legacy", "gprefs set window usegphsize off\ngprefs set window xsize 3\ngprefs set window ysize 3\n"
                       "program define g7fit\n  version 7: gph open\n  version 7: gph pen 2\n"
                       "  version 7: gph box 1 1 23063 31999 4\n  version 7: gph close\nend\ng7fit\n"
                       "program drop g7fit\ngprefs set window usegphsize on\n",
             1.0, QColor()},
        };
        for (const row &r : rows) {
            const QString dofile = dir.filePath(QString::fromLatin1(r.name) + QStringLiteral(".do"));
            {
                std::ofstream out(dofile.toStdString());
                out << r.body;
                QVERIFY(bool(out));
            }
            QVERIFY(desktop_x_type_command(QStringLiteral("do \"%1\"").arg(dofile)));
            GraphView *v = nullptr;
            QVERIFY(QTest::qWaitFor([&] { return (v = shown_view()) != nullptr; }, 10000));
            QTest::qWait(300);
            qt_keep_screen(desktop_shown<GraphFrame>(), QStringLiteral("graph_page_fit_%1.png").arg(r.name));
            const double ratio = double(v->width()) / v->height();
            QVERIFY2(std::abs(ratio - r.ratio) < 0.03 * r.ratio,
                     qPrintable(QStringLiteral("%1: %2 x %3").arg(r.name).arg(v->width()).arg(v->height())));
            if (r.fill.isValid()) {
                const double share = share_of(v, r.fill);
                QVERIFY2(share > 0.9, qPrintable(QStringLiteral("%1: %2").arg(r.name).arg(share)));
            }
        }
    }
    void cleanupTestCase()
    {
        for (GraphFrame *f : GraphFrame::frames())
            delete f;
    }
};

QTEST_MAIN(GraphPageFitXwmTest)
#include "graph_page_fit_xwm_test.moc"
