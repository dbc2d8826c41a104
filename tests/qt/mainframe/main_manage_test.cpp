// window manage in the desktop program (offscreen): the main title set and
// reset, the Review and Variables panes closed and brought forward, the
// Results frame moved and sized, the main window minimised and restored,
// Viewers brought forward and closed by their titles, the project
// manager's hook in place while the main frame lives, and the menu's reset
// of the file associations.
#include <QtTest>

#include <QAbstractButton>
#include <QDockWidget>
#include <QFile>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QTabWidget>

#include <string>

#include "kernel/interp/core/files/adopath.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/flow/prefix_cmds.h"
#include "kernel/winhost/window/app_link.h"
#include "kernel/winhost/window/doedit_windows.h"
#include "kernel/winhost/window/file_assoc.h"
#include "kernel/winhost/window/winmanage_cmd.h"
#include "tests/qt/viewer/viewer_fixture.h"
#include "ui/mainframe/main_commands.h"
#include "ui/mainframe/main_frame.h"
#include "ui/mainframe/main_manage.h"
#include "ui/mainframe/results_frame.h"
#include "ui/msgbox/gui_msgbox.h"
#include "ui/services/command_ids.h"
#include "ui/services/gui_services.h"
#include "ui/services/gui_windows.h"
#include "ui/textwin/text_window.h"
#include "tests/qt/user_input.h"

namespace {

struct frame_guard {
    CMainFrame *f = nullptr;
    frame_guard() { f = main_frame_create(); }
    ~frame_guard() { main_frame_destroy(); }
};

int run(const std::string &line) { return cmd_exec_builtin_string(line.c_str()); }

ViewerFrame *open_help(const char *topic)
{
    viewer_tw *w = textwin_new_viewer();
    if (!viewer_open_topic(w, topic, 12))
        return nullptr;
    return static_cast<ViewerFrame *>(w->frame);
}

// The boxes shown (their texts) and the answer given: yes or no.
std::vector<std::string> boxes;
bool answer_yes = true;
void answer_box(QMessageBox *box)
{
    boxes.push_back(box->text().toStdString());
    for (QAbstractButton *b : box->buttons()) {
        const QMessageBox::ButtonRole role = box->buttonRole(b);
        const bool yes = role == QMessageBox::YesRole || role == QMessageBox::AcceptRole;
        if (yes == answer_yes || box->buttons().size() == 1) {
            ui_press_shown(b);
            return;
        }
    }
}

// The frame the Results live in.
QWidget *results_frame(CMainFrame *f)
{
    CResultsView *v = f->GetResultsView();
    if (!v)
        return nullptr;
    return v->window() != f ? v->window() : static_cast<QWidget *>(f->ResultsChild());
}

}  // namespace

class MainManageTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(viewer_test_start()); }
    void cleanup() { viewer_close_everything(); }

    void hookLivesWithTheFrame()
    {
        {
            frame_guard g;
            QVERIFY(g.f);
            QVERIFY(app_link.window_manage == main_window_manage);
            QVERIFY(doedit_windows.open_file != nullptr);
        }
        QVERIFY(app_link.window_manage == nullptr);
        QVERIFY(doedit_windows.open_file == nullptr);
        // Without the frame the command still answers 0.
        QCOMPARE(run("window manage maintitle Alone"), 0);
    }

    void mainTitleSetAndReset()
    {
        frame_guard g;
        QVERIFY(g.f);
        const QString start = g.f->windowTitle();
        QVERIFY(!start.isEmpty());
        QCOMPARE(run("window manage maintitle \"Survey 2024\""), 0);
        QCOMPARE(g.f->windowTitle(), QStringLiteral("Survey 2024"));
        // The dataset's name still follows the title the user set.
        gui_set_main_title("auto.dta");
        QCOMPARE(g.f->windowTitle(), QStringLiteral("Survey 2024 - auto.dta"));
        gui_set_main_title("");
        QCOMPARE(run("window manage maintitle \"Second\""), 0);
        QCOMPARE(run("window manage maintitle reset"), 0);
        QCOMPARE(g.f->windowTitle(), start);
    }

    void panesCloseAndComeForward()
    {
        frame_guard g;
        QVERIFY(g.f);
        g.f->show();
        for (const auto &[word, id] : {std::pair{"review", GUI_PANE_REVIEW}, std::pair{"variables", GUI_PANE_VARIABLES}}) {
            QDockWidget *d = g.f->Pane(id, true);
            QVERIFY(d);
            d->show();
            QVERIFY(d->isVisible());
            QCOMPARE(run(std::string("window manage close ") + word), 0);
            QVERIFY2(!d->isVisible(), word);
            QCOMPARE(run(std::string("window manage forward ") + (id == GUI_PANE_VARIABLES ? "variable" : word)), 0);
            QVERIFY2(d->isVisible(), word);
        }
    }

    void resultsMovedAndSized()
    {
        frame_guard g;
        QVERIFY(g.f);
        g.f->resize(1000, 800);
        g.f->show();
        QWidget *r = results_frame(g.f);
        QVERIFY(r);
        QCOMPARE(run("window manage position results 30 40 400 300"), 0);
        QCOMPARE(r->geometry(), QRect(30, 40, 400, 300));
        // size keeps the position, position keeps the size.
        QCOMPARE(run("window manage size results 500 350"), 0);
        QCOMPARE(r->geometry(), QRect(30, 40, 500, 350));
        QCOMPARE(run("window manage position results 10 20"), 0);
        QCOMPARE(r->geometry(), QRect(10, 20, 500, 350));
        // A refused line moves nothing.
        QCOMPARE(run("window manage position results -1 -1"), 101);
        QCOMPARE(r->geometry(), QRect(10, 20, 500, 350));
    }

    void mainWindowMinimisedAndRestored()
    {
        frame_guard g;
        QVERIFY(g.f);
        g.f->show();
        QCOMPARE(run("window manage minimize"), 0);
        QVERIFY(g.f->windowState() & Qt::WindowMinimized);
        QCOMPARE(run("window manage restore"), 0);
        QVERIFY(!(g.f->windowState() & Qt::WindowMinimized));
    }

    void viewersByTitle()
    {
        frame_guard g;
        QVERIFY(g.f);
        ViewerFrame *first = open_help("t1");
        QVERIFY(first);
        ViewerView *one = first->active_view();
        ViewerView *two = first->add_tab();
        QVERIFY(one && two);
        two->doc_title = "Second page";
        first->tabs->setCurrentWidget(two);
        // Forward by the title, case ignored: its tab becomes current.
        QCOMPARE(run("window manage forward viewer \"help T1\""), 0);
        QCOMPARE(first->tabs->currentWidget(), one);
        // A name no Viewer has changes nothing.
        QCOMPARE(run("window manage forward help nosuch"), 0);
        QCOMPARE(first->tabs->currentWidget(), one);
        // A minimised frame is restored.
        first->show();
        first->showMinimized();
        QCOMPARE(run("window manage forward viewer"), 0);
        QVERIFY(!(first->windowState() & Qt::WindowMinimized));
        // Closing one document of two keeps the frame; the last closes it.
        QCOMPARE(run("window manage close viewer \"second page\""), 0);
        QCOMPARE(first->tabs->count(), 1);
        QPointer<ViewerFrame> watch = first;
        QCOMPARE(run("window manage close help \"help t1\""), 0);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(watch.isNull() || !watch->isVisible());
    }

    // The menu's reset of the file associations: asked first; a no runs
    // nothing; a yes runs the tool and tells how it went.
    void resetFileAssocAsksThenReports()
    {
        frame_guard g;
        QVERIFY(g.f);
        const int32_t progress = ksettings.kernel_progress;
        ksettings.kernel_progress = 19;
        gui_msgbox_hooks.run = answer_box;
        // The shipped interface texts.
        const std::string base = sysdirs.base;
        sysdirs.base = KORVA_SOURCE_DIR "/ado/base/";
        const QString work = qEnvironmentVariable("KORVA_QT_TEST_WORK", QDir::tempPath());
        const QString marker = work + "/assoc_ran";
        QFile::remove(marker);
        const QString tool = work + "/assoc_tool.sh";
        QFile file(tool);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("#!/bin/sh\necho \"$1\" > '") + marker.toUtf8() + "'\n");
        file.close();
        QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        file_assoc_settings.tool = tool.toStdString();

        boxes.clear();
        answer_yes = false;
        main_frame_command(CMD_RESET_FILE_ASSOC);
        QCOMPARE(boxes.size(), size_t(1));
        QVERIFY2(boxes[0].find("(.dta)") != std::string::npos, boxes[0].c_str());
        QVERIFY(!QFile::exists(marker));

        boxes.clear();
        answer_yes = true;
        main_frame_command(CMD_RESET_FILE_ASSOC);
        QVERIFY(QFile::exists(marker));
        QCOMPARE(boxes.size(), size_t(2));
        QCOMPARE(boxes[1], std::string("The file associations were reset."));

        boxes.clear();
        file_assoc_settings.tool = (work + "/no_such_tool").toStdString();
        main_frame_command(CMD_RESET_FILE_ASSOC);
        QCOMPARE(boxes.size(), size_t(2));
        QCOMPARE(boxes[1], std::string("The file associations could not be reset."));

        file_assoc_settings = file_assoc_settings_t();
        gui_msgbox_hooks.run = nullptr;
        ksettings.kernel_progress = progress;
        sysdirs.base = base;
    }
};

QTEST_MAIN(MainManageTest)
#include "main_manage_test.moc"
