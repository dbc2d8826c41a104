// korva-gui on a private session bus: started with --automation it serves
// its object while the kernel waits for input (the kernel's own waits run
// the bus's calls and the lines DoCommandAsync queues) and ends when its
// client leaves; started by a user it serves too, and its client leaving
// ends nothing: the session goes on until the user ends it.
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString SERVICE = QStringLiteral("org.korva.Automation");
const QString PATH = QStringLiteral("/org/korva/Automation");
const QString IFACE = QStringLiteral("org.korva.Automation1");

// Starts korva-gui without a display, in dir.
void start(QProcess &p, const QStringList &args, const QString &dir, bool stdin_closed)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.insert("KORVA_HOME", QStringLiteral(KORVA_BUILD_DIR));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(dir);
    if (stdin_closed)
        p.setStandardInputFile(QProcess::nullDevice());
    p.start(QStringLiteral(KORVA_GUI_EXE), args);
}

bool wait_for_service(const QDBusConnection &bus, QProcess &p)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 30000) {
        if (bus.interface()->isServiceRegistered(SERVICE))
            return true;
        if (p.state() == QProcess::NotRunning)
            return false;
        QTest::qWait(50);
    }
    return false;
}

QVariant call(const QDBusConnection &bus, const char *method, const QVariantList &args)
{
    QDBusMessage m = QDBusMessage::createMethodCall(SERVICE, PATH, IFACE, QLatin1String(method));
    m.setArguments(args);
    const QDBusMessage r = bus.call(m, QDBus::Block, 20000);
    if (r.type() != QDBusMessage::ReplyMessage || r.arguments().isEmpty())
        return QVariant(QStringLiteral("error: ") + r.errorName() + QLatin1Char(' ') + r.errorMessage());
    return r.arguments().constFirst();
}

// Waits until the macro holds the value (lines queued with DoCommandAsync
// run when the kernel reads its input).
bool macro_becomes(const QDBusConnection &bus, const char *name, const QString &value)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 20000) {
        if (call(bus, "MacroValue", {QString::fromLatin1(name)}).toString() == value)
            return true;
        QTest::qWait(50);
    }
    return false;
}

}  // namespace

class ServerBusTest : public QObject {
    Q_OBJECT
private slots:
    void serverRunsCallsAndEndsWhenItsClientLeaves();
    void userSessionOutlivesItsClient();
    void lineRunAtOnceGetsNoTypedLines();
};

void ServerBusTest::serverRunsCallsAndEndsWhenItsClientLeaves()
{
    QTemporaryDir dir;
    QProcess p;
    start(p, {"--automation", "-q"}, dir.path(), true);
    QVERIFY(p.waitForStarted());
    {
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "server-client");
        QVERIFY(bus.isConnected());
        QVERIFY2(wait_for_service(bus, p), p.readAllStandardError().constData());
        // Standard input has ended, and the server still answers.
        QCOMPARE(call(bus, "DoCommand", {QStringLiteral("global zz_n = 6*7")}).toInt(), 0);
        QCOMPARE(call(bus, "MacroValue", {QStringLiteral("zz_n")}).toString(), QStringLiteral("42"));
        QCOMPARE(call(bus, "DoCommandAsync", {QStringLiteral("global zz_q = 2+3")}).toInt(), 0);
        QVERIFY(macro_becomes(bus, "zz_q", QStringLiteral("5")));
        QVERIFY(p.state() == QProcess::Running);
        // While a long command runs, the kernel's Break polls still run the
        // bus's calls: they are answered long before the command ends.
        QCOMPARE(call(bus, "DoCommandAsync", {QStringLiteral("sleep 4000")}).toInt(), 0);
        QCOMPARE(call(bus, "DoCommandAsync", {QStringLiteral("global zz_done 1")}).toInt(), 0);
        QTest::qWait(500);
        QElapsedTimer answered;
        answered.start();
        QCOMPARE(call(bus, "MacroValue", {QStringLiteral("zz_n")}).toString(), QStringLiteral("42"));
        QVERIFY2(answered.elapsed() < 2000, QByteArray::number(answered.elapsed()).constData());
        QCOMPARE(call(bus, "MacroValue", {QStringLiteral("zz_done")}).toString(), QString());
        QVERIFY(macro_becomes(bus, "zz_done", QStringLiteral("1")));
    }
    QDBusConnection::disconnectFromBus("server-client");
    // The final release ends the server.
    QVERIFY2(p.waitForFinished(30000), "the server did not end when its client left");
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
}

void ServerBusTest::userSessionOutlivesItsClient()
{
    QTemporaryDir dir;
    QProcess p;
    start(p, {"-q"}, dir.path(), false);
    QVERIFY(p.waitForStarted());
    {
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "user-client");
        QVERIFY(bus.isConnected());
        QVERIFY2(wait_for_service(bus, p), p.readAllStandardError().constData());
        QCOMPARE(call(bus, "DoCommand", {QStringLiteral("global zz_u hello")}).toInt(), 0);
        QCOMPARE(call(bus, "MacroValue", {QStringLiteral("zz_u")}).toString(), QStringLiteral("hello"));
    }
    QDBusConnection::disconnectFromBus("user-client");
    // The session goes on: it still reads and runs the user's lines.
    QVERIFY(!p.waitForFinished(1500));
    p.write("display \"still here: $zz_u\"\n");
    QElapsedTimer t;
    t.start();
    QByteArray out;
    while (t.elapsed() < 20000 && !out.contains("still here: hello")) {
        p.waitForReadyRead(200);
        out += p.readAllStandardOutput();
    }
    QVERIFY2(out.contains("still here: hello"), out.constData());
    p.write("exit, clear\n");
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), 0);
}

void ServerBusTest::lineRunAtOnceGetsNoTypedLines()
{
    // DoCommand runs its line with the pump stopped: a command of it that
    // asks for more lines (a program body) finds no more input and fails,
    // instead of waiting for lines nobody can type; the session goes on.
    QTemporaryDir dir;
    QProcess p;
    start(p, {"-q"}, dir.path(), false);
    QVERIFY(p.waitForStarted());
    {
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "body-client");
        QVERIFY(bus.isConnected());
        QVERIFY2(wait_for_service(bus, p), p.readAllStandardError().constData());
        for (const char *line : {"program zz_body", "pr define zz_body2"})
            QCOMPARE(call(bus, "DoCommand", {QString::fromLatin1(line)}).toInt(), 612);
        QCOMPARE(call(bus, "DoCommand", {QStringLiteral("capture program list zz_body")}).toInt(), 0);
        QCOMPARE(call(bus, "DoCommand", {QStringLiteral("global zz_rc = _rc")}).toInt(), 0);
        QCOMPARE(call(bus, "MacroValue", {QStringLiteral("zz_rc")}).toString(), QStringLiteral("111"));
    }
    QDBusConnection::disconnectFromBus("body-client");
    p.write("display \"typed: $zz_rc\"\n");
    QElapsedTimer t;
    t.start();
    QByteArray out;
    while (t.elapsed() < 20000 && !out.contains("typed: 111")) {
        p.waitForReadyRead(200);
        out += p.readAllStandardOutput();
    }
    QVERIFY2(out.contains("typed: 111"), out.constData());
    p.write("exit, clear\n");
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), 0);
}

QTEST_GUILESS_MAIN(ServerBusTest)
#include "server_dbus_test.moc"
