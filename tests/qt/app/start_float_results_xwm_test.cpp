// The window settings that start-up applies to the main window's panes:
// korva-gui started as a program of its own, under a window manager, with
// "floatresults" stored on shows the Results in a window of their own
// beside the main window, as the window manager manages it, and kept above
// the main window when the user clicks into that (as a floating pane is);
// stored off, the Results stay in the main window. The floating Results
// cannot be closed (no close offered, the close key refused).
#include <QtTest>

#include <QTemporaryDir>

#include "tests/qt/app/gui_process.h"
#include "tests/qt/user_input.h"

namespace {

// Whether a window of that name is among the ones the window manager
// manages.
bool managed(const QString &name)
{
    const QList<WId> client = ui_x_ids(ui_x_prop(0, QStringLiteral("_NET_CLIENT_LIST")));
    for (const QString &id : windows_named(name))
        if (client.contains((WId)id.toULongLong(nullptr, 16)))
            return true;
    return false;
}

// The window's place in the window manager's stacking, bottom first; -1
// when it is not there.
int stacked_at(const QString &name)
{
    const QList<WId> order = ui_x_stacking();
    for (const QString &id : windows_named(name))
        if (const qsizetype i = order.indexOf((WId)id.toULongLong(nullptr, 16)); i >= 0)
            return (int)i;
    return -1;
}

}  // namespace

class StartFloatResultsXwmTest : public QObject {
    Q_OBJECT
private slots:
    void resultsFloatAsStored_data();
    void resultsFloatAsStored();
};

void StartFloatResultsXwmTest::resultsFloatAsStored_data()
{
    QTest::addColumn<int>("stored");
    QTest::newRow("floatresults on") << 1;
    QTest::newRow("floatresults off") << 0;
}

void StartFloatResultsXwmTest::resultsFloatAsStored()
{
    QFETCH(int, stored);
    if (!have("xprop") || !have("xwininfo"))
        QSKIP("xprop and xwininfo are needed");
    QTemporaryDir dir;
    write_file(dir.filePath("settings"), QStringLiteral("[set_w]\nfloatresults=%1\n").arg(stored));
    write_file(dir.filePath("job.do"), marked());
    QProcess p;
    start(p, {true, QString(), {"-q", "do", "job.do"}, false, {"KORVA_PREFS=" + dir.filePath("settings")}}, dir.path());
    QVERIFY(p.waitForStarted());
    QVERIFY2(file_holds(dir.filePath("up.log"), "session up", p), p.readAllStandardError().constData());
    QTRY_VERIFY_WITH_TIMEOUT(managed(MAIN_TITLE), 20000);
    if (stored) {
        QTRY_VERIFY_WITH_TIMEOUT(managed(QStringLiteral("Results")), 20000);
        // A click into the main window, below the Results (its Command
        // window), through the X server.
        const QRect main = window_client_rect(windows_named(MAIN_TITLE).value(0));
        QVERIFY(!main.isEmpty());
        QVERIFY(ui_xdotool({"mousemove", "--sync", QString::number(main.center().x()),
                            QString::number(main.bottom() - 40)}));
        QVERIFY(ui_xdotool({"click", "1"}));
        // The click made the main window the active one; the window manager
        // has stacked it by then.
        const WId main_id = (WId)windows_named(MAIN_TITLE).value(0).toULongLong(nullptr, 16);
        QTRY_VERIFY_WITH_TIMEOUT(ui_x_ids(ui_x_prop(0, QStringLiteral("_NET_ACTIVE_WINDOW"))).contains(main_id), 20000);
        QVERIFY2(stacked_at(QStringLiteral("Results")) > stacked_at(MAIN_TITLE),
                 qPrintable(QStringLiteral("Results at %1, Korva at %2")
                                .arg(stacked_at(QStringLiteral("Results")))
                                .arg(stacked_at(MAIN_TITLE))));
        // The Results window cannot be closed: it asks for no close box (the
        // window manager may draw one all the same), and the manager's close
        // key with the window active leaves it there.
        const WId results_id = (WId)windows_named(QStringLiteral("Results")).value(0).toULongLong(nullptr, 16);
        QVERIFY(ui_xdotool({"windowactivate", "--sync", QString::number(results_id)}));
        QTRY_VERIFY_WITH_TIMEOUT(ui_x_ids(ui_x_prop(0, QStringLiteral("_NET_ACTIVE_WINDOW"))).contains(results_id), 20000);
        QVERIFY(ui_xdotool({"key", "alt+F4"}));
        // The window manager's close is a message to the program: the window
        // it would close is gone within a second (as the old build's was).
        QTest::qWait(1000);
        QVERIFY(managed(QStringLiteral("Results")));
    } else
        QVERIFY(!managed(QStringLiteral("Results")));
    p.kill();
    QVERIFY(p.waitForFinished(20000));
}

QTEST_MAIN(StartFloatResultsXwmTest)
#include "start_float_results_xwm_test.moc"
