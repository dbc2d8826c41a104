// korva-gui started as a file manager starts it, with the name of a file
// that no command line carries whole (a dollar sign, backquotes, a line
// end, two backslashes in a row), or with a switch it does not know: the
// start-up message comes up in a box on the screen, managed by the window
// manager, and the program ends once the user has pressed Enter in it. The
// program runs as its own process on an X server with a window manager;
// the box is found and answered through the X server.
#include <QtTest>

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>

#include "tests/qt/app/gui_process.h"
#include "tests/qt/user_input.h"

namespace {

QString x_prop(const QString &window, const QString &property)
{
    return ui_x_prop((WId)window.toULongLong(nullptr, 16), property);
}

// The program's window named "Korva" that the window manager shows (the
// main window is not shown before start-up is through).
QString shown_box(QProcess &p)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 20000 && p.state() == QProcess::Running) {
        for (const QString &id : windows_named(QStringLiteral("Korva")))
            if (x_prop(id, QStringLiteral("WM_STATE")).contains(QLatin1String("Normal")))
                return id;
        QTest::qWait(100);
    }
    return QString();
}

void keep_screen(QString name)
{
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.]")), QStringLiteral("_"));
    if (QScreen *s = QGuiApplication::primaryScreen()) {
        const QString kept = QStringLiteral(KORVA_BUILD_DIR "/qt_shots");
        QDir().mkpath(kept);
        s->grabWindow(0).save(kept + QLatin1Char('/') + name);
    }
}

}  // namespace

class StartRefusedXwmTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!have("xdotool") || !have("xprop") || !have("xwininfo") || QGuiApplication::platformName() != "xcb")
            QSKIP("xdotool, xprop and xwininfo on an X server are needed");
    }
    void messageComesUpInABox_data();
    void messageComesUpInABox();
};

void StartRefusedXwmTest::messageComesUpInABox_data()
{
    QTest::addColumn<QString>("argument");
    QTest::newRow("dollar sign") << "d$HOME.dta";
    QTest::newRow("backquotes") << "b`x`.dta";
    QTest::newRow("line end") << "two\nlines.dta";
    QTest::newRow("two backslashes") << "bs\\\\x.dta";
    QTest::newRow("unknown switch") << "-zz";
}

void StartRefusedXwmTest::messageComesUpInABox()
{
    QFETCH(QString, argument);
    QTemporaryDir dir;
    QProcess p;
    start(p, {true, QString(), {argument}, false, {"KORVA_PREFS=" + dir.filePath("settings")}}, dir.path());
    QVERIFY(p.waitForStarted());
    const QString box = shown_box(p);
    QVERIFY2(!box.isEmpty(), "no box came up");
    keep_screen(QStringLiteral("start_refused_%1.png").arg(QTest::currentDataTag()));
    // The box waits for its answer: the program is still there.
    QTest::qWait(300);
    QCOMPARE(p.state(), QProcess::Running);
    QVERIFY(keys_to(box, {"Return"}));
    QVERIFY2(ends_within(p, 20000), "the program did not end after the box was answered");
    // Start-up ended: the program reports the failure in its status too.
    QVERIFY(p.exitCode() != 0);
}

QTEST_MAIN(StartRefusedXwmTest)
#include "start_refused_xwm_test.moc"
