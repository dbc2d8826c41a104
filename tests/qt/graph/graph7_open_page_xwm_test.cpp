// A plot drawn on a legacy page that a program opened before it, the
// program run by a command typed on a real X server under a window
// manager: while the program still holds the page open (it waits before
// ending it), the graph window's pixels already hold everything the plot
// drew (its markers too), as many as once the page has ended.
#include <QtTest>

#include <QMainWindow>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <fstream>

#include "tests/qt/desktop_session.h"
#include "tests/qt/user_input.h"
#include "ui/graph/graph_frame.h"
#include "ui/graph/graph_view.h"

namespace {

// The screen's pixels of the graph window's shown graph that differ from
// the colour of its top left corner (the page's background); -1 without
// a graph shown.
int graph_ink()
{
    GraphFrame *g = desktop_shown<GraphFrame>();
    GraphView *v = g ? g->findChild<GraphView *>() : nullptr;
    if (!v || !v->isVisible())
        return -1;
    const QPoint at = v->mapToGlobal(QPoint(0, 0));
    const QImage shot = g->screen()->grabWindow(0, at.x(), at.y(), v->width(), v->height()).toImage();
    const QColor bg = shot.pixelColor(2, 2);
    int n = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (shot.pixelColor(x, y) != bg)
                ++n;
    return n;
}

}  // namespace

class Graph7OpenPageXwmTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!ui_x_available())
            QSKIP("xdotool and an X server are needed");
        QVERIFY(desktop_start_shown());
        for (const char *l : {"set obs 20", "generate y = _n", "generate x = mod(_n * 7, 13)"})
            QVERIFY(desktop_x_type_command(QString::fromLatin1(l)));
    }
    void thePlotShowsWhileThePageIsOpen()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString dofile = dir.filePath(QStringLiteral("page.do"));
        {
            std::ofstream out(dofile.toStdString());
            out << "program define g7page\n  version 7: gph open\n  graph7 y x, symbol(S)\n  sleep 3000\n"
                   "  version 7: gph close\nend\ng7page\nprogram drop g7page\n";
            QVERIFY(bool(out));
        }
        // Looked at half way through the wait, while the page is open.
        int waiting = -2;
        QTimer::singleShot(1800, [&] {
            waiting = graph_ink();
            qt_keep_screen(desktop_shown<GraphFrame>(), QStringLiteral("graph7_open_page_waiting.png"));
        });
        QVERIFY(desktop_x_type_command(QStringLiteral("do \"%1\"").arg(dofile)));
        QTest::qWait(300);
        const int ended = graph_ink();
        qt_keep_screen(desktop_shown<GraphFrame>(), QStringLiteral("graph7_open_page_ended.png"));
        QVERIFY2(ended > 1000, qPrintable(QString::number(ended)));
        QVERIFY2(waiting * 100 >= ended * 98, qPrintable(QStringLiteral("%1 of %2").arg(waiting).arg(ended)));
    }
    void cleanupTestCase()
    {
        for (GraphFrame *f : GraphFrame::frames())
            delete f;
    }
};

QTEST_MAIN(Graph7OpenPageXwmTest)
#include "graph7_open_page_xwm_test.moc"
