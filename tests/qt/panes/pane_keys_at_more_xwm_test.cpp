// A key typed in the Variables or the Review list while the output waits at
// the "more" pause goes on to the Command window as a key typed there: it
// is the pause's key (q stops the output) and leaves nothing in the
// Command window's line. On the desktop as korva-gui starts it, under a
// window manager, the row clicked and the key typed on the list.
#include <QtTest>

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTreeView>

#include "tests/qt/desktop_session.h"
#include "tests/qt/user_input.h"
#include "ui/panes/review_pane.h"
#include "ui/panes/var_pane.h"

namespace {

CMainFrame *frame = nullptr;

// The list of the pane.
QTreeView *pane_list(const QString &pane)
{
    if (pane == QLatin1String("Variables"))
        return frame->findChild<CVariableView *>()->report();
    return frame->findChild<CReviewView *>()->report();
}

}  // namespace

class PaneKeysAtMoreXwmTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY((frame = desktop_start_shown()));
        qt_run_typed("set obs 400");
        qt_run_typed("generate pick = _n");
        qt_run_typed("count");
        for (int count = 0; count < 20 && app_idle(count); ++count) {
        }
    }
    void cleanupTestCase() { qt_run_typed("set more off"); }
    void keyIsThePausesKey_data();
    void keyIsThePausesKey();
};

void PaneKeysAtMoreXwmTest::keyIsThePausesKey_data()
{
    QTest::addColumn<QString>("pane");
    QTest::newRow("Variables") << "Variables";
    QTest::newRow("Review") << "Review";
}

void PaneKeysAtMoreXwmTest::keyIsThePausesKey()
{
    QFETCH(QString, pane);
    QTreeView *list = pane_list(pane);
    QVERIFY(list);
    QTRY_VERIFY(list->model()->rowCount() > 0);
    QCOMPARE(qt_run("set more on"), 0);
    QCOMPARE(qt_run("set pagesize 20"), 0);
    // A row clicked (on its name: the Review's click shows its line in the
    // Command window, emptied again here), so that the list has the focus.
    const int column = pane == QLatin1String("Variables") ? VAR_COL_NAME : REVIEW_COL_COMMAND;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->visualRect(list->model()->index(0, column)).center());
    QTRY_VERIFY(list->hasFocus());
    gui_command_window()->setText(QString());

    bool typed = false, rescued = false;
    QElapsedTimer since;
    QTimer poll;
    poll.setInterval(30);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!kbd_ring.waiting)
            return;
        if (!typed) {
            typed = true;
            since.start();
            QTest::keyClick(list, Qt::Key_Q);
        } else if (!rescued && since.elapsed() > 5000) {
            // The key did not end the pause: it is ended as the kernel's
            // own q, so that the test goes on to say what went wrong.
            rescued = true;
            kbd_push_char('q');
        }
    });
    poll.start();
    const int32_t before = desktop_results_total();
    qt_run_typed("list pick in 1/200");
    poll.stop();
    qt_run_queued_lines();
    const QStringList after = desktop_results_after(before);
    qt_run("set more off");
    QVERIFY2(typed, "list did not stop at --more--");
    QVERIFY2(!rescued, "q typed in the list did not end the pause");
    // The pause took the key: the output stopped there, and the key went
    // into no line.
    QVERIFY(after.filter(QRegularExpression(QStringLiteral("^\\s*200\\."))).isEmpty());
    QCOMPARE(gui_command_window()->text(), QString());
    QCOMPARE(kbd_ring_count(), 0);
}

QTEST_MAIN(PaneKeysAtMoreXwmTest)
#include "pane_keys_at_more_xwm_test.moc"
