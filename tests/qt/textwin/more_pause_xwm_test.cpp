// The "more" pause of the Results window with the Data Editor open behind
// another window, under a window manager: a list run from the Command
// window and one run from the do-file editor (Ctrl+D) both stop at
// --more--; q typed at the pause in the main window ends the list, and the
// working folder is shown again in the main window's status bar.
#include <QtTest>

#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QStatusBar>

#include "tests/qt/desktop_session.h"
#include "tests/qt/user_input.h"
#include "ui/dataeditor/de_frame.h"
#include "ui/doedit/doedit_frame.h"
#include "ui/doedit/doedit_view.h"

namespace {

CMainFrame *frame = nullptr;

QString status_folder()
{
    auto *pane = frame->statusBar()->findChild<QLabel *>(QStringLiteral("statusMessage"), Qt::FindDirectChildrenOnly);
    return pane && pane->isVisible() ? pane->text() : QString();
}

}  // namespace

class MorePauseXwmTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!ui_x_available())
            QSKIP("needs an X server with xdotool");
        QVERIFY((frame = desktop_start_shown()));
        qt_run_typed("set obs 300");
        qt_run_typed("generate x = _n");
        QCOMPARE(desktop_type_command(frame, QStringLiteral("browse")), 0);
        QTRY_VERIFY_WITH_TIMEOUT(desktop_shown<CDataEditor>(), 20000);
        QCOMPARE(desktop_type_command(frame, QStringLiteral("doedit")), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!CDoEditor::Frames().empty() && CDoEditor::Frames().back()->isVisible(), 20000);
    }
    void cleanupTestCase() { qt_run_typed("set more off"); }
    void listStopsAtMore_data();
    void listStopsAtMore();
};

void MorePauseXwmTest::listStopsAtMore_data()
{
    QTest::addColumn<bool>("from_editor");
    QTest::newRow("typed in the Command window") << false;
    QTest::newRow("do-file editor, Do (Ctrl+D)") << true;
}

void MorePauseXwmTest::listStopsAtMore()
{
    QFETCH(bool, from_editor);
    qt_run_typed("set more on");
    qt_run_typed("set pagesize 20");
    QTRY_COMPARE_WITH_TIMEOUT(status_folder(), QDir::currentPath(), 20000);
    bool stopped = false, answered = false;
    QTimer poll;
    poll.setInterval(30);
    QElapsedTimer waited;
    waited.start();
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // No pause within the time: the list runs to its end by itself.
        if (answered || !kbd_ring.waiting)
            return;
        answered = stopped = true;
        poll.stop();
        qt_keep_screen(frame, QStringLiteral("more_pause_%1.png").arg(from_editor ? "editor" : "command"));
        // The user goes to the main window and types q there.
        ui_xdotool({QStringLiteral("windowactivate"), QString::number(frame->winId())});
        QVERIFY(ui_x_activate(frame));
        QVERIFY(ui_x_keys({QStringLiteral("q")}));
    });
    poll.start();
    if (from_editor) {
        CDoEditor *d = CDoEditor::Frames().back();
        DoEditView *v = d->ActiveView();
        QVERIFY(v);
        v->setText(QStringLiteral("list x in 1/200\n"));
        ui_xdotool({QStringLiteral("windowactivate"), QString::number(d->winId())});
        QVERIFY(ui_x_activate(d));
        v->setFocus();
        QVERIFY(ui_x_keys({QStringLiteral("ctrl+d")}));
        QTRY_VERIFY_WITH_TIMEOUT(kbd_ring_count() > 0, 20000);
        qt_run_queued_lines();
    } else {
        ui_xdotool({QStringLiteral("windowactivate"), QString::number(frame->winId())});
        QVERIFY(ui_x_activate(frame));
        QCOMPARE(desktop_type_command(frame, QStringLiteral("list x in 1/200")), 1);
    }
    poll.stop();
    QVERIFY2(stopped, "the list did not stop at --more--");
    qt_run_typed("set more off");
    // The working folder is back in the status bar once the list has ended.
    QTRY_COMPARE_WITH_TIMEOUT(status_folder(), QDir::currentPath(), 20000);
    qt_keep_screen(frame, QStringLiteral("more_after_q_%1.png").arg(from_editor ? "editor" : "command"));
}

QTEST_MAIN(MorePauseXwmTest)
#include "more_pause_xwm_test.moc"
