// With the window setting "locksplitters" stored on, the separators between
// the main window's docked panes keep their place: the desktop started as
// korva-gui starts, under a window manager, each separator dragged with the
// X pointer (press, moves, release), and the pane beside it keeps its size.
#include <QtTest>

#include <QDockWidget>
#include <QFile>

#include "tests/qt/desktop_session.h"
#include "tests/qt/user_input.h"
#include "ui/services/gui_windows.h"

namespace {

CMainFrame *frame = nullptr;

// The pane's size across the separator that is dragged.
int extent(QDockWidget *d, bool horizontal) { return horizontal ? d->width() : d->height(); }

}  // namespace

class LockSplittersXwmTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!ui_x_available())
            QSKIP("xdotool on an X server is needed");
        // The stored setting, as an earlier "set locksplitters on, permanently"
        // left it.
        QFile f(QString::fromLocal8Bit(qgetenv("KORVA_PREFS")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[set_w]\nlocksplitters=1\n");
        f.close();
        QVERIFY((frame = desktop_start_shown()));
    }
    void separatorsKeepTheirPlace_data();
    void separatorsKeepTheirPlace();
};

void LockSplittersXwmTest::separatorsKeepTheirPlace_data()
{
    QTest::addColumn<int>("pane");
    QTest::addColumn<bool>("horizontal");   // the separator is the pane's right edge, else its top edge
    QTest::newRow("Review's right edge") << GUI_PANE_REVIEW << true;
    QTest::newRow("Command's top edge") << GUI_PANE_COMMAND << false;
}

void LockSplittersXwmTest::separatorsKeepTheirPlace()
{
    QFETCH(int, pane);
    QFETCH(bool, horizontal);
    QDockWidget *d = frame->Pane(pane);
    QVERIFY(d && d->isVisible() && !d->isFloating());
    const QRect g = d->geometry();
    const int before = extent(d, horizontal);
    // The separator's middle, just outside the pane, in the frame.
    const QPoint from = horizontal ? QPoint(g.right() + 3, g.center().y()) : QPoint(g.center().x(), g.top() - 3);
    const QPoint step = horizontal ? QPoint(8, 0) : QPoint(0, -8);
    QVERIFY(ui_x_pointer_to(ui_x_screen_point(frame, from)));
    QTest::qWait(100);
    QVERIFY(ui_xdotool({QStringLiteral("mousedown"), QStringLiteral("1")}));
    for (int i = 1; i <= 10; ++i) {
        QVERIFY(ui_x_pointer_to(ui_x_screen_point(frame, from + step * i)));
        QTest::qWait(30);
    }
    QVERIFY(ui_xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}));
    // The release has reached the program once its button is up there: the
    // moves before it have been handled.
    QVERIFY(QTest::qWaitFor([] { return QGuiApplication::mouseButtons() == Qt::NoButton; }, 20000));
    QCOMPARE(extent(d, horizontal), before);
}

QTEST_MAIN(LockSplittersXwmTest)
#include "lock_splitters_xwm_test.moc"
