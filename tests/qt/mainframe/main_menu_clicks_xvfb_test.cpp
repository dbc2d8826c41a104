// Every built-in item of the main window's menu bar chosen as a user
// chooses it, on a real X server with the program set up as korva-gui sets
// itself up: once with the mouse (the bar's caption, each submenu's, the
// item) and once with the keyboard (Alt and the menu's letter, the arrow
// keys, Return), and what it did compared with what the item is for: a
// dialog or question comes up, a window opens, a pane takes the focus, a
// line is typed for the session, the clipboard or the Command window
// changes. The greyed items are made available first, as a user would
// (data in memory, a log open, a selection in the Results). Pictures of the
// main window and of the About box are kept.
#include <QtTest>

#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>

#include "kernel/output/log/log_records.h"
#include "tests/qt/desktop_session.h"
#include "tests/qt/user_input.h"
#include "ui/mainframe/about_box.h"
#include "ui/mainframe/main_menu.h"

namespace {

CMainFrame *frame = nullptr;

QString work_file(const char *name)
{
    return qEnvironmentVariable("KORVA_QT_TEST_WORK", QDir::tempPath()) + QLatin1Char('/') + QLatin1String(name);
}

// Whether the keyboard focus is in w.
bool in_focus(QWidget *w)
{
    QWidget *f = QApplication::focusWidget();
    return f && (f == w || w->isAncestorOf(f));
}

// The state an item needs before a user can choose it.
void prepare(const QString &state)
{
    // Most items want the session idle with data in memory that changed.
    qt_run("clear");
    qt_run("set obs 3");
    qt_run("generate x = _n");
    if (state == QLatin1String("log open") || state == QLatin1String("log off")) {
        qt_run(("log using \"" + work_file("menu.log").toStdString() + "\", replace text").c_str());
        if (state == QLatin1String("log off"))
            qt_run("log off");
    } else if (logs.unnamed.fd != 0) {
        qt_run("log close");
    }
    // The Results' find bar closed (Escape in its field) and the Command
    // window's line emptied (Escape there).
    TextWindow *t = results_text_window();
    if (QWidget *bar = t->findChild<QWidget *>(QStringLiteral("findBar")); bar && bar->isVisible())
        if (auto *field = bar->findChild<QLineEdit *>())
            QTest::keyClick(field, Qt::Key_Escape);
    frame->activateWindow();
    QTRY_VERIFY(frame->isActiveWindow());
    CCmdEdit *cmd = gui_command_window();
    QTest::mouseClick(cmd->viewport(), Qt::LeftButton);
    QTRY_VERIFY(in_focus(cmd));
    QTest::keyClick(cmd, Qt::Key_Escape);
    QTRY_VERIFY(cmd->text().isEmpty());
    // A click in the Results (which leaves no selection) and Ctrl+A there,
    // as a user selects.
    if (state.startsWith(QLatin1String("results"))) {
        QTest::mouseClick(t, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
        QTRY_VERIFY(in_focus(t));
        if (state == QLatin1String("results selected")) {
            QTest::keyClick(t, Qt::Key_A, Qt::ControlModifier);
            QTRY_VERIFY(t->hasSelection());
        }
    }
    // Another built-in layout than the one the row loads, chosen by its item.
    if (state == QLatin1String("other layout")) {
        QVERIFY(ui_click_menu_path(frame->menuBar(), {"Edit", "Preferences", "Load Preference Set", "#2"}));
        QCoreApplication::processEvents();
    }
    if (state == QLatin1String("text to paste"))
        QApplication::clipboard()->setText(QStringLiteral("summarize x"));
    // What the idle step does at the prompt: the items' states follow.
    for (int count = 0; count < 20 && app_idle(count); ++count) {
    }
    app_idle(0);
    qt_keys_drained();
}

}  // namespace

class MainMenuClicksXvfbTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY((frame = desktop_start_shown()));
    }
    void items_data();
    void items();
    void accelerators_data();
    void accelerators();
    void aboutBoxContents();
    void aboutDlgCommand();
    void cleanupTestCase() { qt_keep_picture(frame, QStringLiteral("main_menu_clicks.png")); }
};

void MainMenuClicksXvfbTest::items_data()
{
    desktop_menu_table({
        {"File/Open...", "", "modal QFileDialog: Open"},
        {"File/Save", "", "modal QFileDialog: Save As"},
        {"File/Save As...", "", "modal QFileDialog: Save As"},
        {"File/View...", "", "modal QDialog: Choose a File to View"},
        {"File/Do...", "", "modal QFileDialog: Open"},
        {"File/Filename...", "", "modal QFileDialog: Open"},
        {"File/Change Working Directory...", "", "modal QFileDialog: Find Directory"},
        {"File/Log/Begin...", "", "modal QFileDialog: Save As"},
        {"File/Log/Close", "log open", "keys log close<cr>"},
        {"File/Log/Suspend", "log open", "keys log off<cr>"},
        {"File/Log/Resume", "log off", "keys log on<cr>"},
        {"File/Log/View...", "", "modal QDialog: Choose a File to View"},
        {"File/Log/Translate...", "", "modal QDialog: Translate a KMCL File"},
        {"File/Print/#1", "", "modal QPrintDialog"},
        {"File/Example Datasets...", "", "window ViewerFrame"},
        {"File/Exit", "", "modal QMessageBox: Korva"},
        {"Edit/Copy", "results selected", "clipboard text/plain"},
        {"Edit/Copy Table", "results selected", "clipboard text/plain"},
        {"Edit/Copy as HTML", "results selected", "text/html"},
        {"Edit/Copy as Picture", "results selected", "image/png"},
        {"Edit/Paste", "text to paste", "command \"summarize x\""},
        {"Edit/Select All", "results focused", "results selected"},
        {"Edit/Clear Results", "", "keys <hidden>cls<cr>"},
        {"Edit/Find...", "", "shown findBar"},
        {"Edit/Find Next", "", "shown findBar"},
        {"Edit/Table Copy Options...", "", "modal TableCopyDialog: Copy Table"},
        {"Edit/Preferences/General Preferences...", "", "modal GuiGeneralPrefsDialog: General Preferences"},
        {"Edit/Preferences/Graph Preferences...", "", "modal QDialog: Graph Preferences"},
        {"Edit/Preferences/User-interface Language...", "", "modal QMessageBox: Korva"},
        {"Edit/Preferences/Load Preference Set/#1", "other layout", "layout changed"},
        {"Edit/Preferences/Save Preference Set/#1", "", "modal QInputDialog"},
        {"Edit/Preferences/Reset File Associations", "", "modal QMessageBox: Korva"},
        {"Window/Command", "results focused", "focus commandWindow"},
        {"Window/Results", "", "focus resultsText"},
        {"Window/Review", "", "focus ReviewReport"},
        {"Window/Variables", "", "focus VariablesReport"},
        {"Window/Properties", "", "focus MainPropertyPane"},
        {"Window/Viewer/#1", "", "window ViewerFrame"},
        {"Window/Data Editor", "", "window CDataEditor: Data Editor (Edit)"},
        {"Window/Do-file Editor/#1", "", "window CDoEditor"},
        {"Window/Variables Manager", "", "keys <hidden>varmanage<cr>"},
        {"Help/PDF Documentation", "", "results Manual not found"},
        {"Help/Advice", "", "window ViewerFrame"},
        {"Help/Contents", "", "window ViewerFrame"},
        {"Help/Search...", "", "modal QDialog: Keyword Search"},
        {"Help/Korva Command...", "", "modal QDialog: Help for a Command"},
        {"Help/Announcements", "", "modal QMessageBox: Korva"},
        {"Help/News", "", "window ViewerFrame: news"},
        {"Help/Resources", "", "window ViewerFrame"},
        {"Help/Journal and User-written Programs", "", "window ViewerFrame"},
        {"Help/What's New", "", "window ViewerFrame"},
        {"Help/Check for Updates", "", "keys update query<cr>"},
        {"Help/About Korva", "", "modal AboutBox: About Korva"},
    }, true);
}

void MainMenuClicksXvfbTest::items()
{
    QFETCH(QString, path);
    QFETCH(QString, state);
    QFETCH(QString, expected);
    QFETCH(bool, keyboard);
    prepare(state);
    frame->activateWindow();
    QTRY_VERIFY(frame->isActiveWindow());
    const std::optional<QString> got =
        desktop_choose_item(frame->menuBar(), path, {}, keyboard, desktop_until_holds(expected));
    QVERIFY2(got, qPrintable(path + QStringLiteral(" could not be chosen")));
    if (expected.isEmpty())
        return;
    QVERIFY2(got->contains(expected), qPrintable(QStringLiteral("got: ") + *got));
}

void MainMenuClicksXvfbTest::accelerators_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("expected");
    QTest::newRow("Ctrl+O") << (int)Qt::Key_O << "File/Open..." << "modal QFileDialog: Open";
    QTest::newRow("Ctrl+S") << (int)Qt::Key_S << "File/Save" << "modal QFileDialog: Save As";
    QTest::newRow("Ctrl+P") << (int)Qt::Key_P << "" << "modal QPrintDialog";
    QTest::newRow("Ctrl+F") << (int)Qt::Key_F << "Edit/Find..." << "shown findBar";
    QTest::newRow("Ctrl+Q") << (int)Qt::Key_Q << "File/Exit" << "modal QMessageBox: Korva";
}

void MainMenuClicksXvfbTest::accelerators()
{
    // Pressed in the Command window, where the keyboard is at the prompt;
    // the menu item shows its key.
    QFETCH(int, key);
    QFETCH(QString, item);
    QFETCH(QString, expected);
    prepare(QString());
    if (!item.isEmpty()) {
        QAction *a = ui_menu_item(frame->menuBar(), item.split(QLatin1Char('/')));
        QVERIFY(a);
        QCOMPARE(a->shortcut(), QKeySequence(Qt::CTRL | static_cast<Qt::Key>(key)));
    }
    desktop_effect e = desktop_observe([&] { QTest::keyClick(gui_command_window(), static_cast<Qt::Key>(key), Qt::ControlModifier); });
    const QString got = e.text();
    desktop_close_opened(e);
    QVERIFY2(got.contains(expected), qPrintable(QStringLiteral("got: ") + got));
}

void MainMenuClicksXvfbTest::aboutBoxContents()
{
    // The box names the program, its edition, release and revision, and
    // shows the memory; the main window comes back to the top after it.
    QStringList lines;
    bool link = false;
    desktop_observe(
        [&] { QVERIFY(ui_click_menu_path(frame->menuBar(), {"Help", "About Korva"})); },
        [&](QWidget *w) {
            auto *box = qobject_cast<AboutBox *>(w);
            if (!box)
                return;
            for (int i = 0; i < 6; ++i)
                lines << box->line(i)->text();
            link = box->link()->text().contains(QLatin1String("href"));
            qt_keep_picture(box, QStringLiteral("about_box.png"));
            QTest::keyClick(box, Qt::Key_Return);
        });
    QCOMPARE(lines.size(), 6);
    QVERIFY2(lines[0].startsWith(QLatin1String("Korva/")), qPrintable(lines[0]));
    QVERIFY(lines[1].endsWith(QLatin1String(" edition")));
    QVERIFY(lines[2].startsWith(QLatin1String("Release ")));
    QVERIFY(lines[3].startsWith(QLatin1String("Revision ")));
    QVERIFY2(lines[4].endsWith(QLatin1String(" KB")), qPrintable(lines[4]));
    QVERIFY(link);
    QTRY_VERIFY(frame->isActiveWindow());
}

void MainMenuClicksXvfbTest::aboutDlgCommand()
{
    // The command opens the same box.
    prepare(QString());
    int rc = -1;
    const desktop_effect e = desktop_observe([&] { rc = qt_run("about_dlg"); });
    QCOMPARE(rc, 0);
    QVERIFY2(e.text().contains(QLatin1String("modal AboutBox: About Korva")), qPrintable(e.text()));
}

QTEST_MAIN(MainMenuClicksXvfbTest)
#include "main_menu_clicks_xvfb_test.moc"
