// The Data Editor while an automation client runs commands over the
// session bus: the lines DoCommand runs change the dataset outside the
// prompt's round, and the painted grid follows them at once (its columns
// and cells read from the window's pixels), as after typed commands.
#include <string>
#include <vector>

#include "tests/qt/dataeditor/de_session.h"
#include "ui/automation/automation_object.h"
#include "ui/automation/automation_server.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QtTest>

using namespace de_session;

// Runs one command per data row through the automation object's DoCommand and checks two columns
// of the painted grid before and after it. initTestCase first opens the main window, then starts
// the automation server, then connects a bus client, and the rows share all three. Each row queues
// its steps in a list, and nothing in them happens until run() works through that list at the end.
class DeSessionDbusTest : public QObject {
    Q_OBJECT
    CMainFrame *main_ = nullptr;
    // QDBusConnection has no default constructor, so the member begins under a name with no
    // connection behind it and is unusable until initTestCase replaces it.
    QDBusConnection client_{QStringLiteral("none")};
private slots:
    void initTestCase()
    {
        main_ = start();
        QVERIFY(main_);
        QCOMPARE(gui_automation_start(0), 0);
        // A connection under its own name is separate from the shared sessionBus() one.
        client_ = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("de-client"));
        QVERIFY(client_.isConnected());
    }
    void cleanupTestCase() { close_editor(); }
    void gridFollowsDoCommand_data();
    void gridFollowsDoCommand();
};

void DeSessionDbusTest::gridFollowsDoCommand_data()
{
    QTest::addColumn<QString>("command");
    // Two columns after the command: each its header and first cell, as
    // the grid draws them ("" an empty column).
    QTest::addColumn<int>("col_a");
    QTest::addColumn<QString>("name_a");
    QTest::addColumn<QString>("cell_a");
    QTest::addColumn<int>("col_b");
    QTest::addColumn<QString>("name_b");
    QTest::addColumn<QString>("cell_b");
    // Fresh data has make in column 2 and flag in column 3, so dropping make moves flag to 2 and
    // leaves 3 empty. Numbers and value labels are padded to nine characters, as in seven spaces
    // and "no"; strings are not.
    QTest::newRow("drop a variable") << "drop make" << 2 << "flag" << "       no" << 3 << "" << "";
    QTest::newRow("add a variable") << "generate newv = 5" << 3 << "flag" << "       no" << 4 << "newv" << "        5";
    QTest::newRow("rename a variable") << "rename make brand" << 2 << "brand" << "a" << 3 << "flag" << "       no";
    QTest::newRow("change a value") << "replace make = \"qq\" in 1" << 2 << "make" << "qq" << 3 << "flag" << "       no";
}

void DeSessionDbusTest::gridFollowsDoCommand()
{
    QFETCH(QString, command);
    QFETCH(int, col_a);
    QFETCH(QString, name_a);
    QFETCH(QString, cell_a);
    QFETCH(int, col_b);
    QFETCH(QString, name_b);
    QFETCH(QString, cell_b);
    std::vector<step> s = fresh_data(main_);
    // Proves the starting layout, so that a later match comes from this row's command and not from
    // an earlier picture.
    s.push_back({at_prompt,
                 [] {
                     DataGrid *g = grid();
                     const QImage pic = picture(g);
                     return cell_shows(g, 2, 0, QStringLiteral("make"), pic, centre) &&
                            cell_shows(g, 3, 0, QStringLiteral("flag"), pic, centre) && cell_shows(g, 2, 1, "a", pic);
                 },
                 "the grid shows make and flag first"});
    // Only a placeholder, as the type has no default constructor. It lives outside the lambdas
    // because one step assigns it and a later one reads it.
    QDBusPendingCall pending = QDBusPendingCall::fromCompletedCall(QDBusMessage());
    s.push_back({at_prompt,
                 [&] {
                     QDBusMessage m = QDBusMessage::createMethodCall(QLatin1String(AUTO_SERVICE), QLatin1String(AUTO_PATH),
                                                                     QLatin1String(AUTO_INTERFACE), QStringLiteral("DoCommand"));
                     m.setArguments({command});
                     // The call must not block: the server was started in this same process and
                     // needs the event loop to answer. After 20 seconds without a reply the call
                     // finishes with an error.
                     pending = client_.asyncCall(m, 20000);
                     return true;
                 },
                 "DoCommand sent"});
    s.push_back({any,
                 [&] {
                     if (!pending.isFinished()) return false;
                     // An error, a timeout or a reply that holds no int makes isValid() false, so
                     // the step cannot pass.
                     QDBusPendingReply<int> r = pending;
                     return r.isValid() && r.value() == 0;
                 },
                 "DoCommand answers 0"});
    // Nothing typed since: the grid has followed the command by itself.
    s.push_back({at_prompt,
                 [&] {
                     DataGrid *g = grid();
                     // One picture serves all four comparisons, so headers and cells are judged at
                     // the same moment.
                     const QImage pic = picture(g);
                     return cell_shows(g, col_a, 0, name_a, pic, centre) && cell_shows(g, col_a, 1, cell_a, pic) &&
                            cell_shows(g, col_b, 0, name_b, pic, centre) && cell_shows(g, col_b, 1, cell_b, pic);
                 },
                 "the grid shows the columns and cells the command left",
                 SETTLE_LIMIT_MS});
    s.push_back({at_prompt,
                 [&] {
                     // The row's name goes into the file name with underscores for spaces, so rows
                     // do not overwrite each other's picture.
                     qt_keep_picture(editor(), QStringLiteral("de_session_docommand_%1.png").arg(QTest::currentDataTag()).replace(' ', '_'));
                     return true;
                 },
                 "picture kept"});
    std::string failed;
    // The steps hold references to this method's locals, so they have to run before it returns.
    QVERIFY2(run(s, &failed), failed.c_str());
}

QTEST_MAIN(DeSessionDbusTest)
#include "de_session_dbus_test.moc"
