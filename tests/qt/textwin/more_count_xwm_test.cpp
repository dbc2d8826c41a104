// The count of the "more" pause starts again with each command, from the
// Command window or from any other window, under a window manager: with
// more on and a page of 23 lines, lines typed through the X server (set
// obs, generate and others, whose output adds up to far more than a page)
// leave no count behind, so a list of 14 rows (22 lines with its echo and
// its frame) never stops at --more--, typed in the Command window or sent
// again from the Review by a double click; and the list typed next runs as
// typed, with no key of it taken by a pause.
#include <QtTest>

#include <QTreeView>

#include "include/korva/host/session.h"
#include "tests/qt/desktop_session.h"
#include "tests/qt/user_input.h"
#include "ui/panes/review_pane.h"

namespace {

CMainFrame *frame = nullptr;

// A pause that came is answered by a space, as a user lets the output go
// on; the Results' lines shown when it came are kept.
struct pause_watch {
    QTimer poll;
    int pauses = 0;
    QStringList shown_at_first;
    int32_t from = 0;
    pause_watch()
    {
        from = desktop_results_total();
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [this] {
            if (!host_session_single_key_wait())
                return;
            if (pauses++ == 0) {
                shown_at_first = desktop_results_after(from);
                qt_keep_screen(frame, QStringLiteral("more_count_%1.png")
                                          .arg(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_')));
            }
            host_session_push_key(' ');
        });
        poll.start();
    }
};

}  // namespace

class MoreCountXwmTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!ui_x_available())
            QSKIP("needs an X server with xdotool");
        QVERIFY((frame = desktop_start_shown()));
    }
    void cleanupTestCase() { qt_run_typed("set more off"); }
    void eachCommandCountsAfresh_data();
    void eachCommandCountsAfresh();
    void keysTypedAtAPauseAreKept();
};

void MoreCountXwmTest::eachCommandCountsAfresh_data()
{
    QTest::addColumn<QString>("route");
    QTest::newRow("typed in the Command window") << "typed";
    QTest::newRow("Review, double click on the list") << "review";
}

void MoreCountXwmTest::eachCommandCountsAfresh()
{
    QFETCH(QString, route);
    QVERIFY(ui_xdotool({"windowactivate", "--sync", QString::number(frame->winId())}));
    QTRY_VERIFY_WITH_TIMEOUT(frame->isActiveWindow(), 20000);
    const QString list = QStringLiteral("list in 1/14");
    {
        pause_watch setup;
        for (const char *line : {"set more on", "set pagesize 23", "clear", "set obs 300", "generate x = _n",
                                 "describe", "summarize x", "display 1", "display 2"})
            QVERIFY2(desktop_x_type_command(QString::fromLatin1(line)), line);
        if (route == QLatin1String("review"))
            QVERIFY(desktop_x_type_command(list));
    }

    pause_watch watch;
    if (route == QLatin1String("typed")) {
        QVERIFY(desktop_x_type_command(list));
    } else {
        auto *pane = frame->findChild<CReviewView *>();
        QVERIFY(pane);
        QTreeView *report = pane->report();
        QAbstractItemModel *m = report->model();
        int row = -1;
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->index(r, REVIEW_COL_COMMAND).data().toString() == list)
                row = r;
        QVERIFY(row >= 0);
        report->scrollTo(m->index(row, REVIEW_COL_COMMAND));
        QVERIFY(ui_x_double_click(report->viewport(), report->visualRect(m->index(row, REVIEW_COL_COMMAND)).center()));
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                qt_run_queued_lines();
                return desktop_results_after(watch.from).contains(QStringLiteral("14. | 14 |"));
            }(),
            20000);
    }
    qt_run_queued_lines();
    const QStringList out = desktop_results_after(watch.from);
    qt_keep_screen(frame, QStringLiteral("more_count_after_%1.png").arg(route));
    QVERIFY2(watch.pauses == 0, qPrintable(QStringLiteral("stopped at --more-- after: ") +
                                           watch.shown_at_first.join(QLatin1String(" / "))));
    QVERIFY2(out.contains(QStringLiteral("14. | 14 |")), qPrintable(out.join(QLatin1String(" / "))));

    // The list typed next runs as typed: no key of it went to a pause.
    const int32_t before = desktop_results_total();
    QVERIFY(desktop_x_type_command(list));
    const QStringList again = desktop_results_after(before);
    QVERIFY2(!again.join(' ').contains(QStringLiteral("r(199)")), qPrintable(again.join(QLatin1String(" / "))));
    QVERIFY2(again.contains(QStringLiteral("14. | 14 |")), qPrintable(again.join(QLatin1String(" / "))));
    QCOMPARE(interp.last_rc, 0);
    qt_run_typed("set more off");
}

// A line typed into the Command window while a list waits at --more--:
// its first key, no key of the pause (space, Enter, l, q, b), lets the
// output go on and stays in the line with the keys after it, as typed
// ahead on a terminal; once the list has ended the line runs whole.
void MoreCountXwmTest::keysTypedAtAPauseAreKept()
{
    QVERIFY(ui_xdotool({"windowactivate", "--sync", QString::number(frame->winId())}));
    QTRY_VERIFY_WITH_TIMEOUT(frame->isActiveWindow(), 20000);
    QVERIFY(desktop_x_type_command(QStringLiteral("set more on")));
    QVERIFY(desktop_x_type_command(QStringLiteral("set pagesize 20")));
    CCmdEdit *cmd = gui_command_window();
    QVERIFY(cmd && ui_x_click(cmd->viewport(), QPoint(20, 8)));
    const int32_t before = desktop_results_total();
    bool typed = false;
    QTimer poll;
    poll.setInterval(30);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (typed || !host_session_single_key_wait())
            return;
        typed = true;
        poll.stop();
        qt_keep_screen(frame, QStringLiteral("more_count_pause_typed.png"));
        ui_xdotool({"type", "--delay", "40", "display 6*7"});
        ui_x_keys({"Return"});
    });
    poll.start();
    QVERIFY(ui_xdotool({"type", "--delay", "10", "list in 1/200"}) && ui_x_keys({"Return"}));
    QVERIFY(QTest::qWaitFor(
        [&] {
            qt_run_queued_lines();
            return desktop_results_after(before).contains(QStringLiteral("200. | 200 |"));
        },
        60000));
    poll.stop();
    QVERIFY2(typed, "the list did not stop at --more--");
    const bool ran = QTest::qWaitFor(
        [&] {
            qt_run_queued_lines();
            return desktop_results_after(before).contains(QStringLiteral("42"));
        },
        20000);
    const QStringList out = desktop_results_after(before);
    QVERIFY2(ran, qPrintable(out.mid(out.size() - 6).join(" / ") + " | command window: " + cmd->text()));
    qt_keep_screen(frame, QStringLiteral("more_count_pause_typed_after.png"));
    QVERIFY2(out.contains(QStringLiteral(". display 6*7")), qPrintable(out.mid(out.size() - 6).join(" / ")));
    QVERIFY2(!out.join(' ').contains(QStringLiteral("r(199)")), qPrintable(out.mid(out.size() - 6).join(" / ")));
    qt_run_typed("set more off");
}

QTEST_MAIN(MoreCountXwmTest)
#include "more_count_xwm_test.moc"
