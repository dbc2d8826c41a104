// The main window's docking settings as the user meets them, the desktop
// started as korva-gui starts, under a window manager. With "locksplitters"
// on (stored before the start, or set by a command typed into the Command
// window) the separators between the docked panes keep their place when
// dragged with the X pointer (press, moves, release); set off, the drag
// moves them. "pinnable" set off takes the panes' close buttons away at
// once, set on gives them back.
#include <QtTest>

#include <QAbstractButton>
#include <QDockWidget>
#include <QFile>

#include "tests/qt/desktop_session.h"
#include "tests/qt/user_input.h"
#include "ui/mainframe/pane_caption.h"
#include "ui/services/gui_windows.h"

namespace {

CMainFrame *frame = nullptr;

// The pane's size across the separator that is dragged.
int extent(QDockWidget *d, bool horizontal) { return horizontal ? d->width() : d->height(); }

// The separator at the pane's right edge (horizontal) or top edge dragged
// by 80 pixels with the X pointer.
bool drag_separator(QDockWidget *d, bool horizontal)
{
    const QRect g = d->geometry();
    const QPoint from = horizontal ? QPoint(g.right() + 3, g.center().y()) : QPoint(g.center().x(), g.top() - 3);
    const QPoint step = horizontal ? QPoint(8, 0) : QPoint(0, -8);
    if (!ui_x_pointer_to(ui_x_screen_point(frame, from)))
        return false;
    QTest::qWait(100);
    if (!ui_xdotool({QStringLiteral("mousedown"), QStringLiteral("1")}))
        return false;
    for (int i = 1; i <= 10; ++i) {
        if (!ui_x_pointer_to(ui_x_screen_point(frame, from + step * i)))
            return false;
        QTest::qWait(30);
    }
    if (!ui_xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}))
        return false;
    // The release has reached the program once its button is up there: the
    // moves before it have been handled.
    return QTest::qWaitFor([] { return QGuiApplication::mouseButtons() == Qt::NoButton; }, 20000);
}

// The close button of the pane's caption.
QAbstractButton *close_button(QDockWidget *d)
{
    return d->findChild<QAbstractButton *>(QStringLiteral("captionButton%1").arg(PANE_BUTTON_CLOSE));
}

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
    void separators_data();
    void separators();
    void pinnableAtOnce();
};

// The rows run in order, each in the state the one before left.
void LockSplittersXwmTest::separators_data()
{
    QTest::addColumn<QString>("typed");   // typed first (empty: nothing)
    QTest::addColumn<int>("pane");
    QTest::addColumn<bool>("horizontal");   // the pane's right edge, else its top edge
    QTest::addColumn<bool>("locked");
    QTest::newRow("stored on: Review's right edge") << QString() << GUI_PANE_REVIEW << true << true;
    QTest::newRow("stored on: Command's top edge") << QString() << GUI_PANE_COMMAND << false << true;
    QTest::newRow("set off: Review's right edge moves")
        << QStringLiteral("set locksplitters off") << GUI_PANE_REVIEW << true << false;
    QTest::newRow("set on again: Command's top edge")
        << QStringLiteral("set locksplitters on") << GUI_PANE_COMMAND << false << true;
}

void LockSplittersXwmTest::separators()
{
    QFETCH(QString, typed);
    QFETCH(int, pane);
    QFETCH(bool, horizontal);
    QFETCH(bool, locked);
    if (!typed.isEmpty())
        QCOMPARE(desktop_type_command(frame, typed), 0);
    QDockWidget *d = frame->Pane(pane);
    QVERIFY(d && d->isVisible() && !d->isFloating());
    const int before = extent(d, horizontal);
    QVERIFY(drag_separator(d, horizontal));
    if (locked)
        QCOMPARE(extent(d, horizontal), before);
    else
        QTRY_COMPARE_WITH_TIMEOUT(extent(d, horizontal), before + 80, 10000);
}

void LockSplittersXwmTest::pinnableAtOnce()
{
    QDockWidget *d = frame->Pane(GUI_PANE_REVIEW);
    QVERIFY(d && close_button(d));
    QVERIFY(close_button(d)->isVisible());
    QCOMPARE(desktop_type_command(frame, QStringLiteral("set pinnable off")), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!close_button(d)->isVisible(), 10000);
    QCOMPARE(desktop_type_command(frame, QStringLiteral("set pinnable on")), 0);
    QTRY_VERIFY_WITH_TIMEOUT(close_button(d)->isVisible(), 10000);
}

QTEST_MAIN(LockSplittersXwmTest)
#include "lock_splitters_xwm_test.moc"
