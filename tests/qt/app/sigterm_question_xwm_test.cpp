// SIGTERM while korva-gui asks its exit question brings the question to
// the front, active, with the window it belongs to, whatever state the user
// left it in: minimised (the window manager then hides the whole program),
// covered by another program's window, the main window minimised. The
// program runs as its own process on an X server with a window manager
// (openbox); the states are made as a user makes them, through the window
// manager (xdotool), and read back from it (xprop). The question offers
// no maximise and no minimise button: asked to minimise it, the window
// manager leaves it on the screen. SIGTERM while a dialog of the user's own
// is open brings that dialog to the front and, once it is cancelled, goes on
// with the exit.
#include <QtTest>

#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>

#include <signal.h>

#include "tests/qt/app/gui_process.h"
#include "tests/qt/qt_test_util.h"
#include "tests/qt/user_input.h"

namespace {

qulonglong as_id(const QString &text) { return text.toULongLong(nullptr, 16); }

QString x_prop(const QString &window, const QString &property) { return ui_x_prop((WId)as_id(window), property); }

bool hidden(const QString &window)
{
    return x_prop(window, QStringLiteral("_NET_WM_STATE")).contains(QLatin1String("_NET_WM_STATE_HIDDEN"));
}

qulonglong active_window()
{
    const QList<WId> ids = ui_x_ids(ui_x_prop(0, QStringLiteral("_NET_ACTIVE_WINDOW")));
    return ids.isEmpty() ? 0 : ids.first();
}

// The question (the program's window that is transient for another) and
// the window it belongs to, once the question is up.
bool find_question(QProcess &p, QString *question, QString *owner)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 20000 && p.state() == QProcess::Running) {
        for (const QString &id : windows_named(QStringLiteral("Korva"))) {
            const QList<WId> to = ui_x_ids(x_prop(id, QStringLiteral("WM_TRANSIENT_FOR")));
            if (!to.isEmpty() && to.first() != 0) {
                *question = id;
                *owner = QStringLiteral("0x%1").arg(to.first(), 0, 16);
                return true;
            }
        }
        QTest::qWait(100);
    }
    return false;
}

bool xdo(const QStringList &args)
{
    QProcess x;
    x.start(QStringLiteral("xdotool"), args);
    return x.waitForFinished(10000) && x.exitCode() == 0;
}

}  // namespace

class SigtermQuestionXwmTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!have("xdotool") || !have("xprop") || !have("xwininfo") || QGuiApplication::platformName() != "xcb")
            QSKIP("xdotool, xprop and xwininfo on an X server are needed");
    }
    void questionComesToTheFront_data();
    void questionComesToTheFront();
    void dialogKeepsTheRequest_data();
    void dialogKeepsTheRequest();
};

void SigtermQuestionXwmTest::questionComesToTheFront_data()
{
    QTest::addColumn<bool>("minimise_question");
    QTest::addColumn<bool>("minimise_main");
    QTest::addColumn<bool>("cover");
    QTest::newRow("as it came up") << false << false << false;
    QTest::newRow("question minimised") << true << false << false;
    QTest::newRow("main window minimised") << false << true << false;
    QTest::newRow("covered by another program's window") << false << false << true;
    QTest::newRow("minimised and covered") << true << false << true;
}

void SigtermQuestionXwmTest::questionComesToTheFront()
{
    QFETCH(bool, minimise_question);
    QFETCH(bool, minimise_main);
    QFETCH(bool, cover);
    QTemporaryDir dir;
    write_file(dir.filePath("job.do"), marked(QStringLiteral("set obs 3\ngenerate x = _n\n")));
    QProcess p;
    start(p, {true, QString(), {"-q", "do", "job.do"}}, dir.path());
    QVERIFY(p.waitForStarted());
    QVERIFY2(file_holds(dir.filePath("up.log"), "session up", p), p.readAllStandardError().constData());
    QTest::qWait(500);
    // The data have changed: SIGTERM asks as the close box asks.
    ::kill((pid_t)p.processId(), SIGTERM);
    QString question, owner;
    QVERIFY2(find_question(p, &question, &owner), "no question was asked");
    QTRY_VERIFY_WITH_TIMEOUT(!x_prop(question, QStringLiteral("_NET_WM_ALLOWED_ACTIONS")).isEmpty(), 20000);

    // The question offers no maximise and no minimise: the window
    // manager's actions say so, and the program's hints ask for neither.
    const QString actions = x_prop(question, QStringLiteral("_NET_WM_ALLOWED_ACTIONS"));
    QVERIFY2(!actions.contains(QLatin1String("MAXIMIZE")), qPrintable(actions));
    QVERIFY2(!actions.contains(QLatin1String("MINIMIZE")), qPrintable(actions));
    const QStringList motif = x_prop(question, QStringLiteral("_MOTIF_WM_HINTS")).section('=', 1).split(',');
    QVERIFY2(motif.size() >= 3, qPrintable(motif.join(',')));
    const uint functions = motif[1].trimmed().toUInt(nullptr, 16), decorations = motif[2].trimmed().toUInt(nullptr, 16);
    QCOMPARE(functions & (0x08u | 0x10u), 0u);     // MWM_FUNC_MINIMIZE, MWM_FUNC_MAXIMIZE
    QCOMPARE(decorations & (0x20u | 0x40u), 0u);   // MWM_DECOR_MINIMIZE, MWM_DECOR_MAXIMIZE

    // The state the user left it in.
    QWidget other;
    other.setWindowTitle(QStringLiteral("another program"));
    if (minimise_question) {
        // The window manager offers the question no minimise: asked to
        // minimise it, it leaves it on the screen. The activation asked
        // for after it is taken in turn, so the request has been dealt
        // with once the question is active.
        QVERIFY(xdo({"windowminimize", question}));
        QVERIFY(xdo({"windowactivate", "--sync", question}));
        QTRY_COMPARE_WITH_TIMEOUT(active_window(), as_id(question), 20000);
        QVERIFY2(!hidden(question), "the question was minimised");
    }
    if (minimise_main) {
        // The main window's minimise takes the question with it; the
        // program brings both back at once, before any SIGTERM.
        QVERIFY(xdo({"windowminimize", owner}));
        QTRY_VERIFY_WITH_TIMEOUT(!hidden(owner) && !hidden(question), 20000);
    }
    if (cover) {
        other.setGeometry(other.screen()->availableGeometry());
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        // The user clicks into the other program's window.
        QVERIFY(xdo({"windowactivate", "--sync", QString::number(other.winId())}));
        QTRY_COMPARE_WITH_TIMEOUT(active_window(), (qulonglong)other.winId(), 20000);
    }
    qt_keep_screen(nullptr, QStringLiteral("sigterm_before_%1.png").arg(QTest::currentDataTag()).replace(' ', '_'));

    // SIGTERM again: the question comes to the front, active, over the
    // window it belongs to, and both are on the screen.
    ::kill((pid_t)p.processId(), SIGTERM);
    const auto in_front = [&] {
        const QList<WId> order = ui_x_stacking();
        const qsizetype q = order.indexOf((WId)as_id(question)), o = order.indexOf((WId)as_id(owner));
        const qsizetype c = cover ? order.indexOf(other.winId()) : -1;
        return active_window() == as_id(question) && !hidden(question) && !hidden(owner) && q > o && o > c;
    };
    const auto state = [&] {
        QStringList order;
        for (WId id : ui_x_stacking())
            order << QString::number(id, 16);
        return QStringLiteral("question %1%2, owner %3%4, cover %5, active %6, stacking %7")
            .arg(question, hidden(question) ? " hidden" : "", owner, hidden(owner) ? " hidden" : "")
            .arg(cover ? QString::number(other.winId(), 16) : QStringLiteral("none"))
            .arg(QString::number(active_window(), 16), order.join(' '));
    };
    QTRY_VERIFY2_WITH_TIMEOUT(in_front(), qPrintable(state()), 20000);
    qt_keep_screen(nullptr, QStringLiteral("sigterm_after_%1.png").arg(QTest::currentDataTag()).replace(' ', '_'));
    QVERIFY(p.state() == QProcess::Running);
    other.hide();
    p.kill();
    QVERIFY(p.waitForFinished(20000));
}

// SIGTERM while a dialog of the user's own is open (its own event loop):
// the dialog comes to the front over another program's window, and once
// the user has cancelled it the exit path goes on: the exit question when
// the data have changed, else the program ends.
void SigtermQuestionXwmTest::dialogKeepsTheRequest_data()
{
    QTest::addColumn<QString>("command");     // opens the window the dialog is asked from
    QTest::addColumn<QString>("window");      // that window's title (its start)
    QTest::addColumn<QStringList>("opener");  // xdotool steps in that window that open the dialog
    QTest::addColumn<QString>("dialog");      // the dialog's title
    QTest::addColumn<bool>("changed");        // the data have changed: the exit question follows
    const QStringList add_text = {"key t", "mousemove --window %1 300 250", "click 1"};
    const QStringList print = {"mousemove --window %1 100 80", "click 1", "key ctrl+p"};
    QTest::newRow("SEM Builder's Add Text, data changed: the question")
        << "sembuilder" << "SEM Builder" << add_text << "Add Text" << true;
    QTest::newRow("SEM Builder's Add Text, data unchanged: the end")
        << "sembuilder" << "SEM Builder" << add_text << "Add Text" << false;
    QTest::newRow("Variables Manager's Print, data changed: the question")
        << "varmanage" << "Variables Manager" << print << "Print" << true;
    QTest::newRow("Variables Manager's Print, data unchanged: the end")
        << "varmanage" << "Variables Manager" << print << "Print" << false;
}

void SigtermQuestionXwmTest::dialogKeepsTheRequest()
{
    QFETCH(QString, command);
    QFETCH(QString, window);
    QFETCH(QStringList, opener);
    QFETCH(QString, dialog);
    QFETCH(bool, changed);
    QTemporaryDir dir;
    write_file(dir.filePath("job.do"),
               marked((changed ? QStringLiteral("set obs 3\ngenerate x = _n\n") : QString()) + command + '\n'));
    QProcess p;
    start(p, {true, QString(), {"-q", "do", "job.do"}}, dir.path());
    QVERIFY(p.waitForStarted());
    QVERIFY2(file_holds(dir.filePath("up.log"), "session up", p), p.readAllStandardError().constData());
    // The window the dialog is asked from, once the window manager shows it.
    const auto titled = [](const QString &start) {
        QProcess x;
        x.start(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--name", QStringLiteral("^") + start});
        x.waitForFinished(10000);
        const QStringList ids = QString::fromUtf8(x.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        return ids.isEmpty() ? QString() : QStringLiteral("0x%1").arg(ids.last().toULongLong(), 0, 16);
    };
    QString opened_from;
    QTRY_VERIFY_WITH_TIMEOUT(!(opened_from = titled(window)).isEmpty(), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(!x_prop(opened_from, QStringLiteral("_NET_FRAME_EXTENTS")).isEmpty(), 20000);
    QVERIFY(xdo({"windowactivate", "--sync", opened_from}));
    QTRY_COMPARE_WITH_TIMEOUT(active_window(), as_id(opened_from), 20000);
    for (const QString &step : opener)
        QVERIFY2(xdo(QString(step).replace(QLatin1String("%1"), opened_from).split(' ')), qPrintable(step));
    QString box;
    QTRY_VERIFY_WITH_TIMEOUT(!(box = titled(dialog)).isEmpty(), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(active_window(), as_id(box), 20000);

    // The user goes to another program; SIGTERM brings the dialog back.
    QWidget other;
    other.setWindowTitle(QStringLiteral("another program"));
    other.setGeometry(other.screen()->availableGeometry());
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    QVERIFY(xdo({"windowactivate", "--sync", QString::number(other.winId())}));
    QTRY_COMPARE_WITH_TIMEOUT(active_window(), (qulonglong)other.winId(), 20000);
    ::kill((pid_t)p.processId(), SIGTERM);
    const auto in_front = [&] {
        const QList<WId> order = ui_x_stacking();
        return active_window() == as_id(box) && order.indexOf((WId)as_id(box)) > order.indexOf(other.winId());
    };
    QTRY_VERIFY_WITH_TIMEOUT(in_front(), 20000);
    const QString shot = QString::fromLatin1(QTest::currentDataTag())
                             .replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_"));
    qt_keep_screen(nullptr, QStringLiteral("sigterm_dialog_%1.png").arg(shot));
    QVERIFY(p.state() == QProcess::Running);
    other.hide();

    // Cancel: the exit goes on.
    QVERIFY(keys_to(box, {"Escape"}));
    if (changed) {
        QString question, owner;
        QVERIFY2(find_question(p, &question, &owner), "no exit question followed the dialog");
        QTRY_COMPARE_WITH_TIMEOUT(active_window(), as_id(question), 20000);
        qt_keep_screen(nullptr, QStringLiteral("sigterm_dialog_question_%1.png").arg(shot));
        QVERIFY(p.state() == QProcess::Running);
        p.kill();
        QVERIFY(p.waitForFinished(20000));
    } else {
        QVERIFY2(ends_within(p, 30000), "the program ran on after the dialog closed");
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    }
}

QTEST_MAIN(SigtermQuestionXwmTest)
#include "sigterm_question_xwm_test.moc"
