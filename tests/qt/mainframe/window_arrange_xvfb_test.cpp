// Window > Cascade and Window > Tile of the main window, chosen by clicking
// the menu bar and the opened menu: the document area's windows leave their
// tabs; Tile lays them side by side over the whole area, Cascade as
// overlapping windows of three quarters of the area from its corner. Pictures of the main window
// after each are kept.
#include <QtTest>

#include <QMdiArea>
#include <QMdiSubWindow>

#include "tests/qt/desktop_session.h"
#include "tests/qt/user_input.h"
#include "ui/mainframe/results_frame.h"

namespace {

CMainFrame *frame = nullptr;

}  // namespace

class WindowArrangeXvfbTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        frame = desktop_start();
        QVERIFY(frame);
        QVERIFY(QTest::qWaitForWindowExposed(frame));
        QCOMPARE(frame->MdiArea()->viewMode(), QMdiArea::TabbedView);
    }
    void arrange_data();
    void arrange();
};

void WindowArrangeXvfbTest::arrange_data()
{
    QTest::addColumn<QString>("item");
    // Tile first: from tabs, then back from a tiled area to a cascade.
    QTest::newRow("Tile") << "Tile";
    QTest::newRow("Cascade") << "Cascade";
    QTest::newRow("Tile again") << "Tile";
}

void WindowArrangeXvfbTest::arrange()
{
    QFETCH(QString, item);
    QMdiArea *mdi = frame->MdiArea();
    QMdiSubWindow *results = frame->ResultsChild();
    QVERIFY(results);
    frame->activateWindow();
    QTRY_VERIFY(frame->isActiveWindow());
    QVERIFY(ui_click_menu_path(frame->menuBar(), {QStringLiteral("Window"), item}));
    QTest::qWait(100);
    QCOMPARE(mdi->viewMode(), QMdiArea::SubWindowView);
    QVERIFY(results->isVisible());
    QVERIFY(!results->isMaximized());
    const QRect area = mdi->viewport()->rect();
    const QRect g = results->geometry();
    if (item == QLatin1String("Tile")) {
        // The one window of the area fills it.
        QCOMPARE(g, area);
    } else {
        // From the area's corner, three quarters of the area, with its
        // title bar inside it.
        const QString seen = QStringLiteral("%1,%2 %3x%4 in %5x%6")
                                 .arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height())
                                 .arg(area.width()).arg(area.height());
        QVERIFY2(g.topLeft() == area.topLeft(), qPrintable(seen));
        QVERIFY2(std::abs(g.width() - area.width() * 3 / 4) <= 1, qPrintable(seen));
        QVERIFY2(std::abs(g.height() - area.height() * 3 / 4) <= 1, qPrintable(seen));
        QVERIFY(results->widget()->geometry().top() > 0);
    }
    qt_keep_picture(frame, QStringLiteral("window_%1.png").arg(item.toLower().replace(QLatin1Char(' '), QLatin1Char('_'))));
}

QTEST_MAIN(WindowArrangeXvfbTest)
#include "window_arrange_xvfb_test.moc"
