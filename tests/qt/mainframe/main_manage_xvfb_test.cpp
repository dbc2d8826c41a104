// window manage on a real X server: the Results frame placed and sized
// inside the main window with the Review pane closed, as a picture; and a
// file-association tool that never ends, given up at the limit while the
// interface keeps running its events (a timer fires, the window repaints).
#include <QtTest>

#include <QDockWidget>
#include <QFile>
#include <QMdiSubWindow>
#include <QTimer>

#include <string>

#include "kernel/interp/flow/prefix_cmds.h"
#include "kernel/winhost/window/file_assoc.h"
#include "tests/qt/viewer/viewer_fixture.h"
#include "ui/app/gui_pump.h"
#include "ui/mainframe/main_frame.h"
#include "ui/mainframe/results_frame.h"
#include "ui/services/gui_windows.h"

namespace {

int run(const std::string &line) { return cmd_exec_builtin_string(line.c_str()); }

QString work_folder() { return qEnvironmentVariable("KORVA_QT_TEST_WORK", QDir::tempPath()); }

}  // namespace

class MainManageXvfbTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(viewer_test_start()); }

    void resultsPlacedInTheMainWindow()
    {
        CMainFrame *f = main_frame_create();
        QVERIFY(f);
        f->resize(900, 640);
        f->show();
        QVERIFY(QTest::qWaitForWindowExposed(f));
        QDockWidget *review = f->Pane(GUI_PANE_REVIEW, true);
        QVERIFY(review);
        review->show();
        QCOMPARE(run("window manage close review"), 0);
        QCOMPARE(run("window manage position results 20 30 360 220"), 0);
        QCOMPARE(run("window manage maintitle \"Placed Results\""), 0);
        // The window manager's replies come when they come: each state is
        // waited for (ending as soon as it holds), not a fixed time.
        QTRY_VERIFY_WITH_TIMEOUT(!review->isVisible(), 20000);
        QWidget *r = f->ResultsChild();
        QVERIFY(r);
        QTRY_COMPARE_WITH_TIMEOUT(r->geometry(), QRect(20, 30, 360, 220), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(f->windowTitle(), QStringLiteral("Placed Results"), 20000);
        qt_keep_picture(f, "main_manage_results.png");
        main_frame_destroy();
    }

    void stuckToolDoesNotHangTheInterface()
    {
        const QString tool = work_folder() + "/stuck_tool.sh";
        QFile file(tool);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\nexec sleep 30\n");
        file.close();
        QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        file_assoc_settings.tool = tool.toStdString();
        file_assoc_settings.wait_limit_ms = 800;
        gui_pump_install();
        int ticks = 0;
        QTimer timer;
        timer.setInterval(50);
        QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
        timer.start();
        QElapsedTimer clock;
        clock.start();
        std::string out;
        QCOMPARE(run("window manage associate"), 0);
        const qint64 ms = clock.elapsed();
        timer.stop();
        gui_pump_remove();
        file_assoc_settings = file_assoc_settings_t();
        // The wait counts whole milliseconds of its own clock from a start a
        // little after this one's, so it may end a millisecond short of 800
        // by this clock.
        QVERIFY2(ms >= 798 && ms < 5000, qPrintable(QString::number(ms)));
        // The timer kept firing while the tool was waited for.
        QVERIFY2(ticks >= 8, qPrintable(QString::number(ticks)));
    }
};

QTEST_MAIN(MainManageXvfbTest)
#include "main_manage_xvfb_test.moc"
