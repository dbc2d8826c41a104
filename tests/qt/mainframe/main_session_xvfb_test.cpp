// The main window of a session on a real X server, the kernel started as
// korva-gui starts it and the lines run as its main loop runs them: a
// window kept hidden (as the automation server keeps it) lays the output
// out at the terminal's width and, once shown, has the Results maximised
// in their tab; the status bar shows the working folder from the start and
// keeps it while a menu is hovered; the title names the dataset in memory;
// the output of a hidden line (a `window menu` item) starts on a line of
// its own and the next typed line gets its prompt; sembuilder without the
// builder's model objects opens its window on an empty diagram, whose
// edits are refused with a message instead of a Kavu error.
#include <QtTest>

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>
#include <QStatusBar>
#include <QTemporaryDir>

#include <cstdlib>
#include <string>
#include <vector>

#include "kernel/graphics/device/gr_device.h"
#include "kernel/interp/core/kernel_startup.h"
#include "kernel/output/kmcl/kmcl_stream.h"
#include "kernel/output/text/disp.h"
#include "kernel/winhost/console/kbd_ring.h"
#include "kernel/winhost/window/app_link.h"
#include "kernel/winhost/window/menu_table.h"
#include "ui/app/gui_pump.h"
#include "ui/automation/automation_methods.h"
#include "ui/mainframe/cmd_edit.h"
#include "ui/mainframe/main_frame.h"
#include "ui/mainframe/main_menu.h"
#include "ui/mainframe/results_frame.h"
#include "ui/sembuilder/sem_frame.h"
#include "ui/sembuilder/sem_install.h"
#include "ui/sembuilder/sem_view.h"
#include "ui/services/gui_services.h"
#include "ui/textwin/results_device.h"
#include "ui/textwin/text_window.h"
#include "tests/qt/qt_test_util.h"

namespace {

int start_kernel()
{
    setenv("KORVA_HOME", KORVA_BUILD_DIR, 1);
    static char arg0[] = "korva-gui", arg1[] = "-q";
    static char *argv[] = {arg0, arg1, nullptr};
    return kernel_init(2, argv);
}

// The Results window's lines, first to last.
std::vector<std::string> results_lines()
{
    std::vector<std::string> out;
    TextWindow *w = results_text_window();
    if (!w)
        return out;
    for (int32_t n = 1; n <= w->record()->total; ++n) {
        const uint8_t *r = textwin_line(w->record(), n);
        out.emplace_back(r ? std::string(kmcl_line_text(r), (size_t)kmcl_line_text_length(r)) : std::string());
    }
    return out;
}

// Types a line into the Command window and presses Enter, then runs what
// the keyboard ring holds as the main loop would.
void type_line(CMainFrame *f, const QString &line)
{
    QTest::keyClicks(f->GetCommandWindow(), line);
    QTest::keyClick(f->GetCommandWindow(), Qt::Key_Return);
    qt_run_queued_lines();
    QCoreApplication::processEvents();
}

QAction *bar_action(QMenuBar *bar, QMenu *menu)
{
    for (QAction *a : bar->actions())
        if (a->menu() == menu)
            return a;
    return nullptr;
}

QLabel *message_pane(CMainFrame *f)
{
    return f->statusBar()->findChild<QLabel *>(QStringLiteral("statusMessage"));
}

// A shown main window as a start shows it.
CMainFrame *shown_frame()
{
    CMainFrame *f = main_frame_create();
    if (!f)
        return nullptr;
    gui_build_main_menu(f);
    f->resize(1300, 860);
    app_link.prepare_startup(f);
    if (!QTest::qWaitForWindowExposed(f))
        return nullptr;
    app_link.focus_startup(f);
    QCoreApplication::processEvents();
    return f;
}

}  // namespace

class MainSessionXvfbTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(start_kernel() >= 0);
        gui_pump_install();
        gui_services_install();
        sem_builder_install();
    }
    void hiddenWindowShownLater();
    void statusBarKeepsTheWorkingFolder();
    void titleNamesTheDataset();
    void hiddenLineOutputOnItsOwnLine();
    void sembuilderOpensAnEmptyDiagram();
};

void MainSessionXvfbTest::hiddenWindowShownLater()
{
    // Hidden as the automation server starts: the output is laid out at
    // the terminal's 79 columns, so a table of 79 columns does not wrap.
    app_link.main_show_mode = 1;
    CMainFrame *f = main_frame_create();
    QVERIFY(f);
    gui_build_main_menu(f);
    app_link.prepare_startup(f);
    QTest::qWait(100);
    QVERIFY(!f->isVisible());
    QCOMPARE(out_state.linesize, 79);
    QCOMPARE(out_state.results_stream->line_width, 79);
    kbd_push_text(("display \"" + std::string(77, '-') + "|\"\rdisplay 1\r").c_str());
    qt_run_queued_lines();
    const std::vector<std::string> hidden = results_lines();
    bool whole = false;
    for (const std::string &l : hidden)
        whole = whole || l == std::string(77, '-') + "|";
    QVERIFY2(whole, "the 78-column line is one line");

    // Shown by the client (UtilShowKorva with a mode other than 1 and 2):
    // placed as a start places it, the Results maximised in their tab, the
    // line size now the window's.
    QVariant none;
    QCOMPARE(am_util_show({QVariant::fromValue<ushort>(5)}, &none), 0);
    QVERIFY(QTest::qWaitForWindowExposed(f));
    QTRY_VERIFY(f->ResultsChild()->isMaximized());
    TextWindow *text = results_text_window();
    QVERIFY(text && text->isVisible());
    QTRY_COMPARE(out_state.linesize, qBound(40, text->record()->columns, 252));
    qt_keep_picture(f, QStringLiteral("main_session_shown_after_hidden.png"));
    app_link.main_show_mode = 0;
    main_frame_destroy();
}

void MainSessionXvfbTest::statusBarKeepsTheWorkingFolder()
{
    CMainFrame *f = shown_frame();
    QVERIFY(f);
    QLabel *pane = message_pane(f);
    QVERIFY(pane);
    // From the start.
    QCOMPARE(pane->text(), QDir::currentPath());
    QTemporaryDir dir;
    const QString folder = QDir(dir.path()).canonicalPath();
    type_line(f, QStringLiteral("cd \"") + folder + QStringLiteral("\""));
    QCOMPARE(pane->text(), folder);

    // The File menu opened by a click on the bar and hovered item by item:
    // the tips pass over the pane and leave it standing.
    QMenuBar *bar = f->menuBar();
    QMenu *file = static_cast<QMenu *>(menu_table_find("krFile"));
    QVERIFY(file);
    QAction *top = bar_action(bar, file);
    QVERIFY(top);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(top).center());
    QTRY_VERIFY(file->isVisible());
    int hovered = 0;
    for (QAction *a : file->actions()) {
        if (a->isSeparator() || !a->isVisible())
            continue;
        QTest::mouseMove(file, file->actionGeometry(a).center());
        QTest::qWait(20);
        if (++hovered == 4)
            break;
    }
    QVERIFY(hovered > 0);
    QTest::keyClick(file, Qt::Key_Escape);
    QTRY_VERIFY(!file->isVisible());
    QTest::mouseMove(f->GetCommandWindow());
    QTest::qWait(50);
    QVERIFY(pane->isVisible());
    QCOMPARE(pane->text(), folder);
    qt_keep_picture(f, QStringLiteral("main_session_status.png"));
    type_line(f, QStringLiteral("cd \"") + QDir::currentPath() + QStringLiteral("\""));
    QDir::setCurrent(QStringLiteral(KORVA_BUILD_DIR));
    main_frame_destroy();
}

void MainSessionXvfbTest::titleNamesTheDataset()
{
    CMainFrame *f = shown_frame();
    QVERIFY(f);
    const QString base = QString::fromStdString(gui_main_base_title());
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/auto.dta");
    for (const char *line : {"clear", "set obs 2", "generate x = _n"})
        type_line(f, QString::fromLatin1(line));
    type_line(f, QStringLiteral("save \"") + path + QStringLiteral("\""));
    type_line(f, QStringLiteral("clear"));
    type_line(f, QStringLiteral("display 1"));
    QCOMPARE(f->windowTitle(), base);
    // The line after use: its prompt shows the dataset read.
    type_line(f, QStringLiteral("use \"") + path + QStringLiteral("\""));
    type_line(f, QStringLiteral("display 1"));
    QCOMPARE(f->windowTitle(), base + QStringLiteral(" - ") + path);
    type_line(f, QStringLiteral("clear"));
    type_line(f, QStringLiteral("display 1"));
    QCOMPARE(f->windowTitle(), base);
    main_frame_destroy();
}

void MainSessionXvfbTest::hiddenLineOutputOnItsOwnLine()
{
    CMainFrame *f = shown_frame();
    QVERIFY(f);
    type_line(f, QStringLiteral("cls"));
    type_line(f, QStringLiteral("window menu append item krUserData \"Say it\" \"display 12345\""));
    type_line(f, QStringLiteral("window menu refresh"));

    // User > Data > Say it, with the mouse: the item queues its command
    // hidden (no echo, no Review row).
    QMenuBar *bar = f->menuBar();
    QMenu *user = static_cast<QMenu *>(menu_table_find("krUser"));
    QMenu *data = static_cast<QMenu *>(menu_table_find("krUserData"));
    QVERIFY(user && data);
    QAction *top = bar_action(bar, user);
    QVERIFY(top);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(top).center());
    QTRY_VERIFY(user->isVisible());
    QAction *sub = data->menuAction();
    QTest::mouseMove(user, user->actionGeometry(sub).center());
    QTest::mouseClick(user, Qt::LeftButton, {}, user->actionGeometry(sub).center());
    QTRY_VERIFY(data->isVisible());
    QAction *say = nullptr;
    for (QAction *a : data->actions())
        if (a->text() == QStringLiteral("Say it"))
            say = a;
    QVERIFY(say);
    QTest::mouseMove(data, data->actionGeometry(say).center());
    QTest::mouseClick(data, Qt::LeftButton, {}, data->actionGeometry(say).center());
    QTRY_VERIFY(!user->isVisible());
    QTest::keyClicks(f->GetCommandWindow(), QStringLiteral("display \"next\""));
    QTest::keyClick(f->GetCommandWindow(), Qt::Key_Return);
    qt_run_queued_lines();
    QCoreApplication::processEvents();

    // The prompt stands alone, the item's output on the next line, and the
    // typed line follows with its own prompt after a blank line.
    const std::vector<std::string> lines = results_lines();
    size_t at = 0;
    while (at < lines.size() && lines[at] != "12345")
        ++at;
    QVERIFY2(at < lines.size(), "the item's output is in the Results");
    QVERIFY(at >= 1 && at + 3 < lines.size());
    QCOMPARE(QString::fromStdString(lines[at - 1]), QStringLiteral(". "));
    QCOMPARE(QString::fromStdString(lines[at + 1]), QString());
    QCOMPARE(QString::fromStdString(lines[at + 2]), QStringLiteral(". display \"next\""));
    QCOMPARE(QString::fromStdString(lines[at + 3]), QStringLiteral("next"));
    qt_keep_picture(f, QStringLiteral("main_session_hidden_line.png"));
    main_frame_destroy();
}

void MainSessionXvfbTest::sembuilderOpensAnEmptyDiagram()
{
    CMainFrame *f = shown_frame();
    QVERIFY(f);
    type_line(f, QStringLiteral("cls"));
    type_line(f, QStringLiteral("sembuilder"));
    QTRY_COMPARE((int)SemBuilderFrame::frames().size(), 1);
    SemBuilderFrame *b = SemBuilderFrame::frames().front();
    QVERIFY(QTest::qWaitForWindowExposed(b));
    SemBuilderView *view = b->ActiveView();
    QVERIFY(view && view->isVisible());
    QVERIFY(view->GetDevice());
    QCOMPARE(QString::fromUtf8(view->GetDevice()->name), QStringLiteral("Untitled"));
    // A tool picked and the canvas clicked, with the mouse: the edit is
    // refused and says why, once.
    QAction *observed = nullptr;
    for (QAction *a : b->findChildren<QAction *>())
        if (a->text().remove('&') == QStringLiteral("Observed variable"))
            observed = a;
    QVERIFY(observed);
    QWidget *button = nullptr;
    for (QToolBar *bar : b->findChildren<QToolBar *>())
        if (QWidget *w = bar->widgetForAction(observed); w && w->isVisible())
            button = w;
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
    for (const QPoint at : {QPoint(120, 120), QPoint(220, 160)}) {
        QTest::mousePress(view, Qt::LeftButton, {}, at);
        QTest::mouseMove(view, at + QPoint(60, 40));
        QTest::mouseRelease(view, Qt::LeftButton, {}, at + QPoint(60, 40));
        QTest::qWait(50);
    }
    qt_keep_picture(b, QStringLiteral("main_session_sembuilder.png"));
    QTest::keyClicks(f->GetCommandWindow(), QStringLiteral("display \"after\""));
    QTest::keyClick(f->GetCommandWindow(), Qt::Key_Return);
    qt_run_queued_lines();
    QCoreApplication::processEvents();
    const std::vector<std::string> lines = results_lines();
    int told = 0, errors = 0;
    bool prompt = false;
    for (const std::string &l : lines) {
        told += l.find("the diagram cannot be changed") != std::string::npos;
        errors += l.find("type mismatch") != std::string::npos || l.find("r(3000)") != std::string::npos;
        prompt = prompt || l == ". display \"after\"";
    }
    QVERIFY2(told >= 1, "the builder says its model is missing");
    QCOMPARE(errors, 0);
    QVERIFY(prompt);
    qt_keep_picture(f, QStringLiteral("main_session_sembuilder_results.png"));
    b->close();
    QTRY_COMPARE((int)SemBuilderFrame::frames().size(), 0);
    main_frame_destroy();
}

QTEST_MAIN(MainSessionXvfbTest)
#include "main_session_xvfb_test.moc"
