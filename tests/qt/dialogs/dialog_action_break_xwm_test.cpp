// Ctrl+Break stops the kernel work that a click in a dialog started, under
// a window manager, the clicks and keys sent through the X server as a
// user's: a command that a PROGRAM runs at once (a long sleep, in a
// dialog of today's version and of an old one) started from a button's
// PROGRAM, a button's script, a check box's and an edit's
// actions and the u-actions of OK and Submit, and a PROGRAM that loops on
// its own statements. The key goes to the dialog, or to the main window
// clicked while the work runs. The work ends long before its time, the
// Results say "--Break--" with r(1) as for a broken typed command, the
// PROGRAM's next line does not run, the dialog stays open and usable, and
// a typed command runs after.
#include <QAbstractButton>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QTimer>
#include <QtTest>

#include <cstring>
#include <string>

#include "kernel/interp/core/interp_state.h"
#include "tests/qt/desktop_session.h"
#include "tests/qt/dialogs/desktop_dialogs.h"
#include "tests/qt/user_input.h"

namespace {

CMainFrame *frame = nullptr;

// The dialog: each way of starting runs the PROGRAM sleeper (a sleep of
// 40 seconds run at once, then a mark in the field), except the spinning
// button, whose PROGRAM loops over others' statements: 800 in each of its
// passes (20 runs of a PROGRAM that runs one of 4 statements 10 times),
// which take half a minute or more in all.
std::string definition(const std::string &version)
{
    std::string rounds, round;
    for (int i = 0; i < 20; ++i)
        rounds += "  put /program round\n";
    for (int i = 0; i < 10; ++i)
        round += "  put /program steps\n";
    std::string steps;
    for (int i = 0; i < 4; ++i)
        steps += "  call main.e.setvalue \"spinning\"\n";
    // Before version 10 a PROGRAM runs its command at once with korva
    // hidden alone.
    const bool old = version.substr(0, version.find('.')).size() < 2;
    return "VERSION " + version + "\nPOSITION . . 340 210\n"
           "OK ok1, uaction(sleeper) target(dialog)\nCANCEL can1\n"
           "SUBMIT sub1, uaction(sleeper) target(dialog)\n"
           "DIALOG main, title(\"Breaks\")\nBEGIN\n"
           "  EDIT e 10 10 250 .\n"
           "  BUTTON bprog 10 35 120 ., label(Program) onpush(program sleeper)\n"
           "  BUTTON bscript 140 35 120 ., label(Script) onpush(script sleeps)\n"
           "  BUTTON bspin 10 60 120 ., label(Spin) onpush(program spin)\n"
           "  CHECKBOX box 140 60 120 ., label(Box) onclickon(program sleeper)\n"
           "  EDIT typed 10 85 250 ., onchange(program sleeper)\nEND\n"
           "SCRIPT sleeps\nBEGIN\n  program sleeper\n  main.e.setvalue \"after\"\nEND\n"
           "PROGRAM sleeper\nBEGIN\n  put \"sleep 40000\"\n  korva hidden" + (old ? "" : " immediate") + "\n"
           "  call main.e.setvalue \"after\"\nEND\n"
           "PROGRAM spin\nBEGIN\n  while main.e {\n    put /program rounds\n  }\nEND\n"
           "PROGRAM rounds\nBEGIN\n" + rounds + "END\n"
           "PROGRAM round\nBEGIN\n" + round + "END\n"
           "PROGRAM steps\nBEGIN\n" + steps + "END\n";
}

}  // namespace

class DialogActionBreakXwmTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!ui_x_available())
            QSKIP("xdotool and an X server are needed");
        QVERIFY((frame = desktop_start_shown()));
    }
    void cleanupTestCase() { qt_run("_dialog discard"); }
    void breakStopsTheAction_data();
    void breakStopsTheAction();
};

void DialogActionBreakXwmTest::breakStopsTheAction_data()
{
    QTest::addColumn<QString>("control");   // clicked, or typed into for an edit
    QTest::addColumn<QString>("window");    // where Break is pressed: dialog or main
    QTest::addColumn<QString>("version");   // of the dialog's definition
    QTest::newRow("button's PROGRAM, Break in the dialog") << "main.bprog" << "dialog" << "14.0";
    QTest::newRow("button's PROGRAM, Break in the main window") << "main.bprog" << "main" << "14.0";
    QTest::newRow("button's script") << "main.bscript" << "dialog" << "14.0";
    QTest::newRow("check box's action") << "main.box" << "dialog" << "14.0";
    QTest::newRow("edit's change action") << "main.typed" << "dialog" << "14.0";
    QTest::newRow("OK's u-action") << "ok1" << "dialog" << "14.0";
    QTest::newRow("Submit's u-action") << "sub1" << "main" << "14.0";
    QTest::newRow("a PROGRAM looping on its statements") << "main.bspin" << "dialog" << "14.0";
    QTest::newRow("button's PROGRAM of a version 9 dialog") << "main.bprog" << "dialog" << "9.0";
}

void DialogActionBreakXwmTest::breakStopsTheAction()
{
    QFETCH(QString, control);
    QFETCH(QString, window);
    QFETCH(QString, version);
    // A dialog of its own for each row: none starts from the values that
    // the last one left (a check box left on would run its action as the
    // dialog shows).
    static int rows = 0;
    const std::string name = "brk" + std::to_string(++rows);
    QVERIFY(desktop_dialog_define(name, definition(version.toStdString())));
    QCOMPARE(qt_run("_dialog show " + name), 0);
    QWidget *dlg = desktop_dialog_window(name);
    auto *field = qobject_cast<QLineEdit *>(desktop_dialog_control(name + "_dlg.main.e"));
    QWidget *target = desktop_dialog_control(name + "_dlg." + control.toStdString());
    QVERIFY(dlg && field && target && ui_show(dlg));
    field->setText(QStringLiteral("before"));
    // Beside the Command window, so that clicks reach each.
    CCmdEdit *cmd = frame->GetCommandWindow();
    QVERIFY(cmd);
    QVERIFY(ui_x_move(dlg, QPoint(frame->geometry().left() + 20, frame->geometry().top() + 60)));
    QTRY_VERIFY(!dlg->frameGeometry().intersects(QRect(cmd->mapToGlobal(QPoint(0, 0)), cmd->size())));
    QVERIFY(ui_x_click(dlg, QPoint(dlg->width() - 10, 5)));
    QTRY_VERIFY(dlg->isActiveWindow());

    // The work keeps this thread until it ends, but takes the window
    // events meanwhile: a timer looks every 20 ms whether it runs (the
    // sleep, or the spinning PROGRAM's mark), clicks the main window
    // first when Break goes there, then sends Break.
    const bool spins = control == QLatin1String("main.bspin");
    QProcess xdo;
    QTimer poll;
    poll.setInterval(20);
    enum { WAITING, FOCUSING, SENT } stage = WAITING;
    bool ran_while_working = false;
    connect(&poll, &QTimer::timeout, [&] {
        const bool working = spins ? field->text() == QLatin1String("spinning")
                                   : std::strcmp(interp.command_word, "sleep") == 0;
        if (!working || xdo.state() != QProcess::NotRunning)
            return;
        ran_while_working = true;
        if (stage == WAITING && window == QLatin1String("main")) {
            const QPoint at = cmd->mapToGlobal(QPoint(20, cmd->height() / 2));
            stage = FOCUSING;
            xdo.start(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(at.x()),
                                                  QString::number(at.y()), QStringLiteral("click"),
                                                  QStringLiteral("1")});
            return;
        }
        if (stage == FOCUSING && !frame->isActiveWindow())
            return;
        if (stage != SENT) {
            stage = SENT;
            poll.stop();
            xdo.start(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+Break")});
        }
    });
    const int32_t before = desktop_results_total();
    QElapsedTimer clock;
    clock.start();
    poll.start();
    if (control == QLatin1String("main.typed")) {
        QVERIFY(ui_x_click(target, QPoint(10, target->height() / 2)));
        QVERIFY(ui_x_keys({QStringLiteral("x")}));
    } else {
        QVERIFY(ui_x_click(target, ui_check_point(qobject_cast<QAbstractButton *>(target))));
    }
    const qint64 took = clock.elapsed();
    poll.stop();
    QVERIFY(xdo.state() == QProcess::NotRunning || xdo.waitForFinished(20000));
    const QStringList out = desktop_results_after(before);
    QVERIFY2(ran_while_working && stage == SENT, "Break was not sent while the work ran");
    QCOMPARE(xdo.exitCode(), 0);
    QVERIFY2(took < 30000, qPrintable(QStringLiteral("the work ran %1 ms: %2").arg(took).arg(out.join(" / "))));
    QVERIFY2(out.contains(QStringLiteral("--Break--")) && out.contains(QStringLiteral("r(1);")),
             qPrintable(out.join(" / ")));
    // The PROGRAM stopped there: its next line did not run.
    QVERIFY2(field->text() != QLatin1String("after"), qPrintable(field->text()));
    qt_keep_picture(dlg, QStringLiteral("dialog_action_break.png"));
    // The dialog stays open and usable, and the session goes on.
    QCOMPARE(desktop_dialog_window(name), dlg);
    QVERIFY(dlg->isVisible() && dlg->isEnabled());
    QVERIFY(interp.break_flag == 0);
    const int32_t after = desktop_results_total();
    qt_run_typed("display 6*7");
    QVERIFY2(desktop_results_after(after).contains(QStringLiteral("42")),
             qPrintable(desktop_results_after(after).join(" / ")));
    QCOMPARE(qt_run("_dialog discard"), 0);
}

QTEST_MAIN(DialogActionBreakXwmTest)
#include "dialog_action_break_xwm_test.moc"
