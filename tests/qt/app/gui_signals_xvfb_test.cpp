// korva-gui as its own process on a real X server, ended and broken by
// signals: SIGTERM ends an idle window asking nothing when no data are
// unsaved, stops a running command first, asks as the close box asks when
// the data have changed (answered with real keys: Cancel keeps the
// session, Don't Save ends it and saves nothing); SIGINT at an idle prompt
// is a Break that harms nothing; without a display SIGTERM ends the
// session, a server's too, saving nothing; an automation server whose
// session bus goes away ends. A hidden automation server lays its output
// out at 79 columns and echoes each DoCommand after a prompt of its own.
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <signal.h>

#include "tests/qt/app/gui_process.h"

class GuiSignalsXvfbTest : public QObject {
    Q_OBJECT
private slots:
    void sigtermEndsAnIdleOrBusyWindow_data();
    void sigtermEndsAnIdleOrBusyWindow();
    void sigtermWithChangedDataAsksAsTheCloseBox();
    void sigintAtAnIdlePromptIsAHarmlessBreak();
    void sigtermWithoutDisplaySavesNothing_data();
    void sigtermWithoutDisplaySavesNothing();
    void serverEndsWhenItsBusGoes_data();
    void serverEndsWhenItsBusGoes();
    void hiddenServerLineSizeAndEcho();
};

void GuiSignalsXvfbTest::sigtermEndsAnIdleOrBusyWindow_data()
{
    QTest::addColumn<QString>("more");
    QTest::newRow("idle") << QString();
    QTest::newRow("busy in a long sleep") << QStringLiteral("sleep 120000\n");
}

void GuiSignalsXvfbTest::sigtermEndsAnIdleOrBusyWindow()
{
    QFETCH(QString, more);
    QTemporaryDir dir;
    write_file(dir.filePath("job.do"), marked(more));
    QProcess p;
    start(p, {true, QString(), {"-q", "do", "job.do"}}, dir.path());
    QVERIFY(p.waitForStarted());
    QVERIFY2(file_holds(dir.filePath("up.log"), "session up", p), p.readAllStandardError().constData());
    QTest::qWait(500);
    QVERIFY(p.state() == QProcess::Running);
    // The break stops a running command, then the program ends as its
    // close box ends it, asking nothing: no data are unsaved.
    ::kill((pid_t)p.processId(), SIGTERM);
    QVERIFY2(ends_within(p, 15000), "SIGTERM did not end the program");
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
}

void GuiSignalsXvfbTest::sigtermWithChangedDataAsksAsTheCloseBox()
{
    if (!have("xdotool") || !have("xwininfo"))
        QSKIP("xdotool and xwininfo give the real keys and find the question");
    QTemporaryDir dir;
    write_file(dir.filePath("job.do"), marked(QStringLiteral("set obs 3\ngenerate x = _n\n")));
    QProcess p;
    start(p, {true, QString(), {"-q", "do", "job.do"}}, dir.path());
    QVERIFY(p.waitForStarted());
    QVERIFY(file_holds(dir.filePath("up.log"), "session up", p));
    QTest::qWait(800);
    // The close box's question comes up; Cancel (the third button) keeps
    // the session and its data.
    ::kill((pid_t)p.processId(), SIGTERM);
    QString box = question_window(p);
    QVERIFY2(!box.isEmpty(), "no question was asked");
    QVERIFY(p.state() == QProcess::Running);
    QVERIFY(keys_to(box, {"Tab", "Tab", "space"}));
    QTRY_VERIFY_WITH_TIMEOUT(windows_named(QStringLiteral("Korva")).isEmpty(), 20000);
    QVERIFY(!ends_within(p, 1500));
    // Asked again by another SIGTERM: Don't Save (the second) ends it, and
    // nothing is saved.
    ::kill((pid_t)p.processId(), SIGTERM);
    box = question_window(p);
    QVERIFY(!box.isEmpty());
    QVERIFY(keys_to(box, {"Tab", "space"}));
    QVERIFY2(ends_within(p, 15000), "Don't Save did not end the program");
    QCOMPARE(p.exitCode(), 0);
    QCOMPARE(QDir(dir.path()).entryList({"*.dta"}, QDir::Files), QStringList());
}

void GuiSignalsXvfbTest::sigintAtAnIdlePromptIsAHarmlessBreak()
{
    QTemporaryDir dir;
    private_bus bus;
    if (!bus.start(dir.path()))
        QSKIP("no dbus-daemon for a private session bus");
    write_file(dir.filePath("job.do"), marked());
    QProcess p;
    start(p, {true, bus.address, {"-q", "do", "job.do"}}, dir.path());
    QVERIFY(p.waitForStarted());
    QVERIFY(file_holds(dir.filePath("up.log"), "session up", p));
    {
        QDBusConnection client = QDBusConnection::connectToBus(bus.address, QStringLiteral("sigint-client"));
        QVERIFY(client.isConnected());
        QVERIFY(service_up(client, p));
        ::kill((pid_t)p.processId(), SIGINT);
        QTest::qWait(1200);
        QVERIFY(p.state() == QProcess::Running);
        // The next lines run whole: no Break is left over for them.
        QCOMPARE(call(client, "DoCommandAsync", {QStringLiteral("capture sleep 300")}).toInt(), 0);
        QCOMPARE(call(client, "DoCommandAsync", {QStringLiteral("global after_int = _rc")}).toInt(), 0);
        QElapsedTimer t;
        t.start();
        QString rc;
        while (t.elapsed() < 20000 && (rc = call(client, "MacroValue", {QStringLiteral("after_int")}).toString()).isEmpty())
            QTest::qWait(100);
        QCOMPARE(rc, QStringLiteral("0"));
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("sigint-client"));
    ::kill((pid_t)p.processId(), SIGTERM);
    QVERIFY(ends_within(p, 15000));
    QCOMPARE(p.exitCode(), 0);
}

void GuiSignalsXvfbTest::sigtermWithoutDisplaySavesNothing_data()
{
    QTest::addColumn<bool>("server");
    QTest::newRow("a session reading its input") << false;
    QTest::newRow("an automation server") << true;
}

void GuiSignalsXvfbTest::sigtermWithoutDisplaySavesNothing()
{
    // No display: nobody can be asked, the question answers its default
    // at once and nothing is written, whatever changed.
    QFETCH(bool, server);
    QTemporaryDir dir;
    private_bus bus;
    if (server && !bus.start(dir.path()))
        QSKIP("no dbus-daemon for a private session bus");
    QProcess p;
    QStringList args{"-q"};
    if (server)
        args.prepend(QStringLiteral("--automation"));
    start(p, {false, bus.address, args, true}, dir.path());
    QVERIFY(p.waitForStarted());
    p.write("set obs 3\ngenerate x = _n\ndisplay \"in \" \"memory\"\n");
    QElapsedTimer t;
    t.start();
    QByteArray out;
    while (t.elapsed() < 30000 && !out.contains("in memory")) {
        p.waitForReadyRead(100);
        out += p.readAllStandardOutput();
    }
    QVERIFY2(out.contains("in memory"), out.constData());
    QTest::qWait(300);
    ::kill((pid_t)p.processId(), SIGTERM);
    QVERIFY2(ends_within(p, 15000), "SIGTERM did not end the program");
    QCOMPARE(p.exitCode(), 0);
    QCOMPARE(QDir(dir.path()).entryList({"*.dta"}, QDir::Files), QStringList());
}

void GuiSignalsXvfbTest::serverEndsWhenItsBusGoes_data()
{
    QTest::addColumn<bool>("display");
    QTest::addColumn<bool>("frozen");
    QTest::newRow("with a hidden window") << true << false;
    QTest::newRow("without a display") << false << false;
    // The bus daemon is frozen as soon as the service is seen, so that the
    // server's next call on the bus (the accessibility bridge asks the bus
    // as the hidden main window is built) waits for an answer, then the
    // daemon is killed: such a call never returns and no event of the main
    // thread runs, yet the server ends.
    QTest::newRow("gone during a call") << true << true;
}

void GuiSignalsXvfbTest::serverEndsWhenItsBusGoes()
{
    QFETCH(bool, display);
    QFETCH(bool, frozen);
    const QString connection = QStringLiteral("bus-client-") + QString::fromLatin1(QTest::currentDataTag());
    QTemporaryDir dir;
    private_bus bus;
    if (!bus.start(dir.path()))
        QSKIP("no dbus-daemon for a private session bus");
    QProcess p;
    start(p, {display, bus.address, {"--automation", "-q"}}, dir.path());
    QVERIFY(p.waitForStarted());
    {
        // The service is looked for, no method is called: the server has
        // no client yet that could leave.
        QDBusConnection client = QDBusConnection::connectToBus(bus.address, connection);
        QVERIFY(client.isConnected());
        if (frozen) {
            // Looked for without a pause, so that the freeze comes before
            // the window is built.
            QElapsedTimer t;
            t.start();
            while (t.elapsed() < 30000 && p.state() == QProcess::Running &&
                   !(client.interface() && client.interface()->isServiceRegistered(SERVICE)))
                QCoreApplication::processEvents();
            ::kill((pid_t)bus.daemon.processId(), SIGSTOP);
            QVERIFY2(p.state() == QProcess::Running && t.elapsed() < 30000, p.readAllStandardError().constData());
        } else {
            QVERIFY2(service_up(client, p), p.readAllStandardError().constData());
        }
    }
    // The bus goes: the server cannot be reached any more and ends within
    // a few seconds, by itself.
    if (frozen) {
        // The server reaches its call while the daemon cannot answer.
        QTest::qWait(1500);
        ::kill((pid_t)bus.daemon.processId(), SIGKILL);
    } else {
        bus.daemon.terminate();
    }
    QVERIFY(bus.daemon.waitForFinished(5000));
    // It looks every half second; a machine busy with other suites may
    // take long to run its way out, and the wait ends as soon as it has.
    QVERIFY2(ends_within(p, 60000), "the server lived on without its bus");
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QDBusConnection::disconnectFromBus(connection);
}

void GuiSignalsXvfbTest::hiddenServerLineSizeAndEcho()
{
    QTemporaryDir dir;
    private_bus bus;
    if (!bus.start(dir.path()))
        QSKIP("no dbus-daemon for a private session bus");
    QProcess p;
    start(p, {true, bus.address, {"--automation", "-q"}}, dir.path());
    QVERIFY(p.waitForStarted());
    {
        QDBusConnection client = QDBusConnection::connectToBus(bus.address, QStringLiteral("hidden-client"));
        QVERIFY(client.isConnected());
        QVERIFY(service_up(client, p));
        // The window stays hidden: the terminal's width, so a table of 79
        // columns does not wrap.
        // A failed call says why, with what the server wrote on its way out.
        const QVariant set = call(client, "DoCommand", {QStringLiteral("global width = c(linesize)")});
        QVERIFY2(set.typeId() != QMetaType::QString && set.toInt() == 0, qPrintable(set.toString() + QLatin1Char(' ') + QString::fromLocal8Bit(p.readAllStandardError())));
        QCOMPARE(call(client, "MacroValue", {QStringLiteral("width")}).toString(), QStringLiteral("79"));
        // Each DoCommand's echo stands after a prompt, as a typed line's.
        for (const char *line : {"log using echo.log, text", "display 6*7", "display 7*8", "log close"})
            QCOMPARE(call(client, "DoCommand", {QString::fromLatin1(line)}).toInt(), 0);
        const QStringList lines = read_file(dir.filePath("echo.log")).split('\n');
        QVERIFY2(lines.contains(QStringLiteral(". display 6*7")), qPrintable(lines.join('|')));
        QVERIFY2(lines.contains(QStringLiteral(". display 7*8")), qPrintable(lines.join('|')));
        const int second = (int)lines.indexOf(QStringLiteral(". display 7*8"));
        QCOMPARE(lines.value(second + 1), QStringLiteral("56"));
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("hidden-client"));
    QVERIFY(ends_within(p, 15000));
}

QTEST_GUILESS_MAIN(GuiSignalsXvfbTest)
#include "gui_signals_xvfb_test.moc"
