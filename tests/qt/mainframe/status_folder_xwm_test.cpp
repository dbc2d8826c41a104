// The working folder stays in the main window's status bar after a command
// long enough to show the busy bar there: korva-gui run as its own process
// under a window manager (openbox), the command typed into its Command
// window with real keys (xdotool), the status bar read as the user sees it
// (the screen's pixels of its strip, compared with the strip before the
// command). Rows: a command that runs long, and q typed at the --more--
// pause of a list in a do-file.
#include <QtTest>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>

#include "tests/qt/app/gui_process.h"
#include "tests/qt/qt_test_util.h"

namespace {

// The left part of the status bar's strip (the message pane; the CAP, NUM
// and OVR indicators on the right are left out), as shown on the screen.
QImage status_strip(const QString &window)
{
    const QRect r = window_client_rect(window);
    QScreen *s = QGuiApplication::primaryScreen();
    if (!s || r.width() < 100 || r.height() < 40)
        return QImage();
    return s->grabWindow(0, r.x(), r.bottom() - 18, r.width() / 2, 16).toImage();
}

}  // namespace

class StatusFolderXwmTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!have("xdotool") || !have("xwininfo") || QGuiApplication::platformName() != "xcb")
            QSKIP("xdotool and xwininfo on an X server are needed");
    }
    void folderStaysAfterBusyCommand_data();
    void folderStaysAfterBusyCommand();
};

void StatusFolderXwmTest::folderStaysAfterBusyCommand_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("answer_q");   // q at the --more-- pause
    QTest::newRow("a command that runs long") << "sleep 1500" << false;
    QTest::newRow("q at --more-- in a do-file") << "do list.do" << true;
}

void StatusFolderXwmTest::folderStaysAfterBusyCommand()
{
    QFETCH(QString, typed);
    QFETCH(bool, answer_q);
    QTemporaryDir dir;
    write_file(dir.filePath("job.do"), marked(QStringLiteral("set obs 300\ngenerate x = _n\n")));
    write_file(dir.filePath("list.do"), QStringLiteral("sleep 700\nset more on\nlist x\nset more off\n"));
    QProcess p;
    start(p, {true, QString(), {"-q", "do", "job.do"}}, dir.path());
    QVERIFY(p.waitForStarted());
    QVERIFY2(file_holds(dir.filePath("up.log"), "session up", p), p.readAllStandardError().constData());
    QString main;
    QTRY_VERIFY_WITH_TIMEOUT(!(main = main_window_ids().value(0)).isEmpty(), 20000);
    // The strip once it has settled (the folder shown, no busy bar).
    QImage before;
    const auto settled = [&] {
        const QImage a = status_strip(main);
        QTest::qWait(300);
        const QImage b = status_strip(main);
        before = b;
        return !a.isNull() && a == b;
    };
    QVERIFY(QTest::qWaitFor(settled, 20000));
    QVERIFY(keys_to(main, {"Escape"}));
    QProcess t;
    t.start(QStringLiteral("xdotool"), {"type", "--delay", "30", typed});
    QVERIFY(t.waitForFinished(20000));
    QVERIFY(keys_to(main, {"Return"}));
    // The busy bar comes into the strip.
    QVERIFY2(QTest::qWaitFor([&] { return status_strip(main) != before; }, 20000), "no busy bar was shown");
    qt_keep_screen(nullptr, QStringLiteral("status_folder_busy_%1.png").arg(answer_q ? "more" : "long"));
    if (answer_q) {
        // The list stops at --more-- (its rows stop growing), then q.
        QTest::qWait(1500);
        QVERIFY(keys_to(main, {"q"}));
    }
    // Once the command has ended, the strip is as it was: the folder again.
    const bool back = QTest::qWaitFor([&] { return status_strip(main) == before; }, 20000);
    qt_keep_screen(nullptr, QStringLiteral("status_folder_after_%1.png").arg(answer_q ? "more" : "long"));
    QVERIFY2(back, "the status bar did not show the working folder again");
    p.kill();
    QVERIFY(p.waitForFinished(20000));
}

QTEST_MAIN(StatusFolderXwmTest)
#include "status_folder_xwm_test.moc"
