// A session that ends with its windows cascaded or tiled (Window >
// Cascade or Tile clicked in the menus, then the main window closed) leaves
// the next session's Results in their tab: the area in tabs, the Results
// maximised in it with no title bar of their own. The ending session runs
// in a program of its own (this one, started again), as a user's two
// sessions are two programs; both read and write the same settings.
#include <QtTest>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QScreen>

#include <cstdio>
#include <cstdlib>

#include "tests/qt/desktop_session.h"
#include "tests/qt/user_input.h"
#include "ui/mainframe/results_frame.h"

namespace {

const char *const FIRST_SESSION = "KORVA_TEST_FIRST_SESSION";
const char *const NEXT_SESSION = "KORVA_TEST_NEXT_SESSION";

// The first session: the area arranged by the menu item named, then the
// main window closed. Its exit code: 0 when the close queued the program's
// exit, else the step that failed.
int first_session(const QString &item)
{
    CMainFrame *f = desktop_start_shown(false);
    if (!f)
        return 10;
    f->activateWindow();
    if (!QTest::qWaitFor([f] { return f->isActiveWindow(); }, 20000))
        return 11;
    if (!ui_click_menu_path(f->menuBar(), {QStringLiteral("Window"), item}))
        return 12;
    // The main window, alone, laid out over the screen's free part; its
    // Results stay in their tab meanwhile.
    if (!QTest::qWaitFor([f] { return f->frameGeometry() == f->screen()->availableGeometry(); }, 20000))
        return 13;
    if (f->MdiArea()->viewMode() != QMdiArea::TabbedView || !f->ResultsChild()->isMaximized())
        return 14;
    // The window manager's close request, as the close box sends it, with
    // the kernel idle at its prompt: the window keeps its state and queues
    // the exit line.
    kbd_ring.waiting = 1;
    f->close();
    kbd_ring.waiting = 0;
    if (!QTest::qWaitFor([] { return kbd_ring_count() > 0; }, 20000))
        return 15;
    std::fflush(nullptr);
    std::_Exit(0);
    return 16;
}

// The next session: started as a user starts the program, its Results
// looked at. 0 when they are in their tab, else the check that failed.
int next_session(const QString &item)
{
    CMainFrame *f = desktop_start_shown(false);
    if (!f)
        return 20;
    QMdiArea *mdi = f->MdiArea();
    QMdiSubWindow *results = f->ResultsChild();
    if (!results)
        return 21;
    if (mdi->viewMode() != QMdiArea::TabbedView)
        return 22;
    const bool tab = QTest::qWaitFor([&] { return results->isMaximized() && results->geometry() == mdi->viewport()->rect(); }, 20000);
    qt_keep_picture(f, QStringLiteral("window_next_session_after_%1.png").arg(item.toLower()));
    if (!tab) {
        const QRect g = results->geometry();
        qWarning("the Results are a sub-window at %d,%d %dx%d", g.x(), g.y(), g.width(), g.height());
        return 23;
    }
    // The view fills the child: no title bar (no logo, no second caption)
    // is drawn above it.
    if (results->widget()->geometry().top() != 0)
        return 24;
    return 0;
}

}  // namespace

class WindowArrangeSessionsXvfbTest : public QObject {
    Q_OBJECT
private slots:
    void resultsBackInTheirTab_data();
    void resultsBackInTheirTab();
};

void WindowArrangeSessionsXvfbTest::resultsBackInTheirTab_data()
{
    QTest::addColumn<QString>("item");
    QTest::newRow("Cascade") << "Cascade";
    QTest::newRow("Tile") << "Tile";
}

// Runs this program again as the session named; its exit code.
static int run_session(const char *which, const QString &item)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(which), item);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(QCoreApplication::applicationFilePath(), {});
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
}

void WindowArrangeSessionsXvfbTest::resultsBackInTheirTab()
{
    QFETCH(QString, item);
    QCOMPARE(run_session(FIRST_SESSION, item), 0);
    QCOMPARE(run_session(NEXT_SESSION, item), 0);
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (const char *item = std::getenv(FIRST_SESSION))
        return first_session(QString::fromLatin1(item));
    if (const char *item = std::getenv(NEXT_SESSION))
        return next_session(QString::fromLatin1(item));
    WindowArrangeSessionsXvfbTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "window_arrange_sessions_xvfb_test.moc"
