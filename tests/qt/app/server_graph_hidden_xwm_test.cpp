// An automation server keeps its graph windows to itself: korva-gui
// started with --automation on an X server under a window manager draws
// the graphs its client asks for in windows that are never mapped, so the
// window manager never manages one; showing the main window on the
// client's word shows that window alone.
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "tests/qt/app/gui_process.h"
#include "tests/qt/user_input.h"

namespace {

// The captions of the windows the window manager manages.
QStringList managed_names()
{
    QStringList out;
    for (WId id : ui_x_ids(ui_x_prop(0, QStringLiteral("_NET_CLIENT_LIST")))) {
        const QString name = ui_x_prop(id, QStringLiteral("WM_NAME"));
        const qsizetype q = name.indexOf(QLatin1Char('"'));
        out << (q < 0 ? name : name.mid(q + 1).chopped(1));
    }
    return out;
}

}  // namespace

class ServerGraphHiddenXwmTest : public QObject {
    Q_OBJECT
private slots:
    void graphsOfAServerStayUnmapped();
};

void ServerGraphHiddenXwmTest::graphsOfAServerStayUnmapped()
{
    if (!have("xprop") || !have("dbus-daemon"))
        QSKIP("xprop and dbus-daemon are needed");
    QTemporaryDir dir;
    private_bus bus;
    if (!bus.start(dir.path()))
        QSKIP("no dbus-daemon for a private session bus");
    QProcess p;
    start(p, {true, bus.address, {"--automation", "-q"}}, dir.path());
    QVERIFY(p.waitForStarted());
    {
        QDBusConnection client = QDBusConnection::connectToBus(bus.address, QStringLiteral("graph-client"));
        QVERIFY(client.isConnected());
        QVERIFY(service_up(client, p));
        for (const char *line : {"set obs 4", "generate x = _n", "graph7 x x", "graph7 x x, title(second)"})
            QCOMPARE(call(client, "DoCommand", {QString::fromLatin1(line)}).toInt(), 0);
        // The main window is mapped on the client's word; by the time the
        // window manager manages it, it has seen every map request made
        // before it.
        QDBusMessage show = QDBusMessage::createMethodCall(SERVICE, PATH, IFACE, QStringLiteral("UtilShowKorva"));
        show.setArguments({QVariant::fromValue<ushort>(0)});
        QCOMPARE(client.call(show, QDBus::Block, 20000).type(), QDBusMessage::ReplyMessage);
        QVERIFY2(QTest::qWaitFor([] { return managed_names().contains(MAIN_TITLE); }, 30000),
                 qPrintable(managed_names().join('|')));
        QCOMPARE(managed_names().filter(QStringLiteral("Graph")), QStringList());
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("graph-client"));
    QVERIFY2(ends_within(p, 30000), "the server did not end when its client left");
}

QTEST_MAIN(ServerGraphHiddenXwmTest)
#include "server_graph_hidden_xwm_test.moc"
