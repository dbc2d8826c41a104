// Ctrl+Break typed through the X server while a command runs, in each
// window that takes the Break key: the Command window, the Results, the
// Data Editor, a Viewer and the do-file editor. With the standard pc keymap
// Ctrl+Pause is the keysym Break; xdotool sends it either by that keysym
// or as the Pause key with Control held, as a keyboard does; and a click
// on the main toolbar's Break button, which goes on while the command runs. The running `sleep` must end with Break long before its time.
#include <QtTest>

#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>

#include "tests/qt/desktop_session.h"
#include "tests/qt/user_input.h"
#include "ui/dataeditor/de_frame.h"
#include "ui/mainframe/main_toolbar.h"
#include "ui/services/command_ids.h"

namespace {

CMainFrame *frame = nullptr;

// The window of the row, opened the first time, and the widget in it that
// a user's click gives the focus to.
QWidget *target_of(const QString &which, QWidget **focus)
{
    QWidget *w = nullptr;
    if (which == QLatin1String("command") || which == QLatin1String("results")) {
        w = frame;
        *focus = which == QLatin1String("command") ? static_cast<QWidget *>(gui_command_window()->viewport())
                                                   : static_cast<QWidget *>(results_text_window());
        return w;
    }
    if (which == QLatin1String("dataeditor")) {
        if (!desktop_shown<CDataEditor>())
            qt_run_typed("edit");
        w = desktop_shown<CDataEditor>();
    } else if (which == QLatin1String("viewer")) {
        if (!desktop_shown<ViewerFrame>())
            ui_click_menu_path(frame->menuBar(), {"Help", "Contents"});
        w = desktop_shown<ViewerFrame>();
    } else if (which == QLatin1String("doedit")) {
        if (!desktop_shown<CDoEditor>())
            qt_run_typed("doedit");
        w = desktop_shown<CDoEditor>();
    }
    *focus = w ? w->focusWidget() : nullptr;
    return w;
}

}  // namespace

class BreakKeyXwmTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!ui_x_available())
            QSKIP("xdotool and an X server are needed");
        QVERIFY((frame = desktop_start_shown()));
        QCOMPARE(qt_run("set obs 3"), 0);
        QCOMPARE(qt_run("generate x = _n"), 0);
    }
    void breaksARunningCommand_data();
    void breaksARunningCommand();
    void cleanupTestCase()
    {
        // The Viewer, Data Editor and do-file editor opened here close as
        // their close boxes close them, so that nothing they hold outlives
        // the program.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w != frame && w->isVisible())
                w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
};

void BreakKeyXwmTest::breaksARunningCommand_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("keys");
    const char *windows[] = {"command", "results", "dataeditor", "viewer", "doedit"};
    // xdotool's key names: the keysym Break itself, or the Pause key's
    // keycode pressed while Control is down.
    const char *sends[] = {"key ctrl+Break", "keydown Control_L key Pause keyup Control_L"};
    for (const char *w : windows)
        for (const char *s : sends)
            QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(w, s))) << w << s;
    // The main toolbar's Break button goes on while the command runs and a
    // click on it breaks the command.
    QTest::newRow("command: the Break button clicked") << "command" << "button";
}

void BreakKeyXwmTest::breaksARunningCommand()
{
    QFETCH(QString, window);
    QFETCH(QString, keys);
    QWidget *focus = nullptr;
    QWidget *w = target_of(window, &focus);
    QVERIFY2(w, qPrintable(window + QStringLiteral(" did not open")));
    w->raise();
    w->activateWindow();
    QTRY_VERIFY(w->isActiveWindow());
    // The previous row clicked the same spot: a click within the
    // double-click time would be a double click (on the Data Editor's empty
    // column header that opens the generate dialog), not the single click a
    // user gives to pick the window.
    static QElapsedTimer last_click;
    if (focus && last_click.isValid() && last_click.elapsed() <= QApplication::doubleClickInterval())
        QTest::qWait(QApplication::doubleClickInterval() - int(last_click.elapsed()) + 100);
    if (focus) {
        QVERIFY(ui_x_click(focus, QPoint(focus->width() / 2, std::min(focus->height() / 2, 20))));
        last_click.start();
    }
    QTest::qWait(100);
    QTRY_VERIFY(w->isActiveWindow());

    // The keys go out as soon as the command runs. The command keeps this
    // thread until it ends, but its waits serve the timers: one looks every
    // 20 ms whether it has started.
    QProcess later;
    bool sent = false;
    QTimer poll;
    poll.setInterval(20);
    auto *bar = qobject_cast<CKrToolBar *>(frame->StandardToolBar());
    QVERIFY(bar);
    QAction *brk = bar->ButtonAction(CMD_TB_BREAK);
    QToolButton *button = ui_button_of(brk);
    QVERIFY(button);
    bool enabled_while_running = false;
    connect(&poll, &QTimer::timeout, [&] {
        if (!interp.main_busy)
            return;
        if (keys == QLatin1String("button")) {
            // Clicked once it shows enabled, as a user clicks it.
            if (!brk->isEnabled() || !button->isEnabled())
                return;
            poll.stop();
            sent = enabled_while_running = true;
            QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
            return;
        }
        poll.stop();
        sent = true;
        later.start(QStringLiteral("xdotool"), keys.split(QLatin1Char(' ')));
    });
    poll.start();
    const int32_t before = desktop_results_total();
    QElapsedTimer clock;
    clock.start();
    qt_run_typed("sleep 60000");
    const qint64 took = clock.elapsed();
    poll.stop();
    QVERIFY2(sent, "the keys were not sent (the button not clicked) while the command ran");
    if (keys == QLatin1String("button")) {
        QVERIFY(enabled_while_running);
    } else {
        QVERIFY(later.waitForFinished(20000) || later.state() == QProcess::NotRunning);
        QCOMPARE(later.exitCode(), 0);
    }
    const QStringList out = desktop_results_after(before);
    QVERIFY2(took < 40000, qPrintable(QStringLiteral("sleep ran %1 ms: %2").arg(took).arg(out.join(" / "))));
    QVERIFY2(out.join(QLatin1Char(' ')).contains(QLatin1String("Break")), qPrintable(out.join(" / ")));
    // The session goes on: the next typed line runs to its end.
    const int32_t after = desktop_results_total();
    qt_run_typed("display 6*7");
    QVERIFY2(desktop_results_after(after).contains(QStringLiteral("42")),
             qPrintable(desktop_results_after(after).join(" / ")));
}

QTEST_MAIN(BreakKeyXwmTest)
#include "break_key_xwm_test.moc"
