// The main frame's commands on the offscreen platform: dropped files and
// the commands they submit (file names that macro expansion must leave
// alone included), the file kinds, the routing of the frame's own commands
// and of the window layer's, the requests of the Java natives, the dynamic
// window lists, the idle states of the bars, the caption that follows the dataset's
// name, the geometry the Java natives read, the end-of-session answer and
// the floating panes around a minimised main window.
#include <QtTest>

#include <QDockWidget>
#include <QDropEvent>
#include <QFile>
#include <QAbstractButton>
#include <QClipboard>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_changes.h"
#include "kernel/interp/core/files/adopath.h"
#include "kernel/interp/core/host_services.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/settings/gui_prefs.h"
#include "kernel/dialogs/dlg_host.h"
#include "kernel/java/file_chooser_request.h"
#include "kernel/java/jni_register.h"
#include "kernel/output/log/log_records.h"
#include "kernel/programs/store/program_lookup.h"
#include "kernel/winhost/console/kbd_ring.h"
#include "kernel/winhost/console/win_command.h"
#include "kernel/winhost/window/app_link.h"
#include "platform/settings_store.h"
#include "ui/mainframe/cmd_edit.h"
#include "ui/mainframe/main_commands.h"
#include "ui/mainframe/main_drops.h"
#include "ui/mainframe/main_frame.h"
#include "ui/mainframe/main_menu.h"
#include "ui/mainframe/main_toolbar.h"
#include "ui/mainframe/main_windows.h"
#include "ui/services/modal_windows.h"
#include "ui/msgbox/gui_msgbox.h"
#include "ui/panes/filtered_list_pane.h"
#include "ui/services/gui_services.h"
#include "ui/services/gui_windows.h"
#include "ui/viewer/viewer_frame.h"
#include "tests/qt/qt_test_util.h"
#include "tests/qt/user_input.h"

namespace {

// Owns the one main frame of a test. QVERIFY and QCOMPARE leave the test function with a plain
// return when they fail, so the destructor is what takes the frame down on that path too. Guards
// declared after it are undone before the frame goes.
struct frame_guard {
    CMainFrame *f = nullptr;
    frame_guard() { f = main_frame_create(); }
    ~frame_guard() { main_frame_destroy(); }
};

// The kernel past its start-up, so that commands are routed.
struct started_guard {
    // The member initialiser runs before the constructor's body, so this holds the old value by
    // the time 19 is written.
    int32_t saved = ksettings.kernel_progress;
    started_guard() { ksettings.kernel_progress = 19; }
    ~started_guard() { ksettings.kernel_progress = saved; }
};

// The message box answers: the texts seen and the button clicked.
QString box_text;
// The label of the button to press; empty presses the first button of the box. init() empties it
// before each test and each data row.
QString box_click;
// Runs in place of the modal box. The text and the informative text are joined by a line end, so a
// test can look for a word in either with one search.
void answer_box(QMessageBox *box)
{
    box_text = box->text() + QLatin1Char('\n') + box->informativeText();
    for (QAbstractButton *b : box->buttons())
        if (box_click.isEmpty() || b->text() == box_click) {
            ui_press_shown(b);
            // Stops at the first match: without the return, an empty box_click would go on to
            // press the remaining buttons of a box that has already been answered.
            return;
        }
}

std::vector<std::string> printed;
// The print callback handed over in a main_java_record. The line is copied into the vector, so the
// pointer need not stay valid after the call.
int print_line(const char *line)
{
    printed.emplace_back(line);
    return 0;
}

struct menu_item {
    int id;
    bool enabled;
};
// Reduces a menu to what the tests compare: the command id kept in each action's data and its
// enabled state. Separators are dropped, so the expected lists hold just the items that can be
// chosen.
std::vector<menu_item> items_of(QMenu &m)
{
    std::vector<menu_item> out;
    for (QAction *a : m.actions())
        if (!a->isSeparator())
            out.push_back({a->data().toInt(), a->isEnabled()});
    return out;
}

// A failing QVERIFY here returns from this helper alone: the test is marked as failed, but its
// function runs on. The QFile closes when it goes out of scope, so the text is on disk before the
// caller uses the path.
void write_file(const QString &path, const char *text)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

}  // namespace

class MainCommandsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The base folder is set before the kernel is started. If one of the checks here fails,
        // QtTest runs none of the test functions.
        sysdirs.base = KORVA_SOURCE_DIR "/ado/base/";
        QVERIFY(qt_kernel_start());
        QVERIFY(kbd_ring_setup(8192) == 0);
        gui_msgbox_hooks.run = answer_box;
    }
    void init()
    {
        // Settings stored by an earlier test must not reach the next one. The result is ignored,
        // because there may be no such file yet.
        QFile::remove(qEnvironmentVariable("KORVA_PREFS"));
        qt_keys_drained();
        box_text.clear();
        box_click.clear();
    }
    void dropCommands_data();
    void dropCommands();
    void fileKinds_data();
    void fileKinds();
    void dropOnTheFrame();
    void droppedDollarNameRunsItself();
    void droppedDatasetAsksAboutChangedData();
    void routing();
    void windowLayerCommands();
    void javaRequests();
    void windowLists();
    void idleStates_data();
    void idleStates();
    void captionFollowsDataset();
    void javaGeometry();
    void endOfSession();
    void minimiseDocksFloatingPanes();
    void paneFloatingFollowsTheSwitches_data();
    void paneFloatingFollowsTheSwitches();
    void paneCaptionMenuTogglesTheFilterBar();
    void viewerWindowsInTheLists();
};

// Each row gives a path, the modifiers held at the drop and the command line expected; an empty
// command means that none is made. The modifiers travel as int, the type of their column, and are
// cast back in dropCommands().
void MainCommandsTest::dropCommands_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("mods");
    QTest::addColumn<QString>("command");
    const int shift = Qt::ShiftModifier, ctrl = Qt::ControlModifier;
    QTest::newRow("upper .DO with Shift") << "/d/x.DO" << shift << R"(do "/d/x.DO")";
    QTest::newRow(".do with Shift and Ctrl") << "/d/x.do" << (shift | ctrl) << R"(run "/d/x.do")";
    QTest::newRow(".do alone") << "/d/x.do" << 0 << R"(doedit "/d/x.do")";
    QTest::newRow(".ado with Ctrl") << "/d/x.ado" << ctrl << R"(doedit "/d/x.ado")";
    QTest::newRow(".kavu with Shift") << "/d/m.kavu" << shift << R"(do "/d/m.kavu")";
    QTest::newRow(".txt") << "/d/notes.txt" << 0 << R"(view "/d/notes.txt")";
    QTest::newRow(".txt with Shift") << "/d/notes.txt" << shift << R"(doedit "/d/notes.txt")";
    QTest::newRow(".LOG") << "/d/run.LOG" << ctrl << R"(view "/d/run.LOG")";
    QTest::newRow(".kmcl") << "/d/out.kmcl" << 0 << R"(view "/d/out.kmcl")";
    // The name itself ends in a double quote, so plain quotes would close too early. The compound
    // form `"..."' holds it, and the kind is still taken as .do.
    QTest::newRow("closing quote after the extension") << "/d/x.do\"" << shift << "do `\"/d/x.do\"\"'";
    QTest::newRow(".dta opens by kind") << "/d/auto.dta" << shift << "";
    QTest::newRow("unknown kind") << "/d/picture.png" << 0 << "";
    // The dot belongs to the folder d.do; the file is readme and has no extension, so no command
    // is made.
    QTest::newRow("no extension") << "/d.do/readme" << shift << "";
    // Within the quotes $ and ` would start a macro, so each gets a backslash: a$b`c' becomes
    // a\$b\`c'. The closing single quote stays as it is.
    QTest::newRow("dollar and backquote") << "/d/a$b`c'.do" << shift << R"(do "/d/a\$b\`c'.do")";
    // A backslash that is part of the name and stands before $ would mix with the escaping one. It
    // is therefore written as the expression `=char(92)', and the dollar sign then gets its own
    // backslash.
    QTest::newRow("backslash before a dollar") << "/d/a\\$b.do" << shift << R"(do "/d/a`=char(92)'\$b.do")";
    // A raw line end would cut the command in two in the keyboard ring, so it too is written as an
    // expression, `=char(10)'.
    QTest::newRow("line end") << "/d/a\nb.log" << 0 << R"(view "/d/a`=char(10)'b.log")";
    QTest::newRow("double quote in the name") << "/d/say \"hi\".do" << shift << R"(do `"/d/say "hi".do"')";
    // Names no command line carries whole give no command.
    QTest::newRow("closing compound quote") << "/d/a\"' , x\"'.do" << shift << "";
}

void MainCommandsTest::dropCommands()
{
    QFETCH(QString, path);
    QFETCH(int, mods);
    QFETCH(QString, command);
    // Filled beforehand, so that the rows without a command also prove that the function empties
    // its output instead of leaving it alone.
    std::string got = "stale";
    const int rc = main_drop_command(path.toStdString(), (Qt::KeyboardModifiers)mods, &got);
    QCOMPARE(QString::fromStdString(got), command);
    // Two outcomes share the empty command. A name that contains "' would end the compound quotes
    // early and is refused with 198; a kind without a command, such as picture.png or auto.dta,
    // returns 0.
    QCOMPARE(rc, command.isEmpty() && path.contains(QStringLiteral("\"'")) ? 198 : 0);
}

// The number is the one gui_open_file_by_kind() takes, as the Viewer test below does with 4 for a
// log; 0 means no kind. A .txt file has none, although dropping it gives a view or doedit command.
void MainCommandsTest::fileKinds_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("kind");
    QTest::newRow("do") << "/a/b.do" << 1;
    QTest::newRow("upper DLG") << "/a/b.DLG" << 1;
    QTest::newRow("style") << "/a/b.style" << 1;
    QTest::newRow("dta") << "/a/auto.Dta" << 2;
    QTest::newRow("gph") << "/a/g.gph" << 3;
    QTest::newRow("log") << "/a/x.log" << 4;
    QTest::newRow("ihlp") << "/a/x.ihlp" << 4;
    QTest::newRow("krsem") << "/a/x.krsem" << 5;
    QTest::newRow("krpr") << "/a/x.krpr" << 6;
    QTest::newRow("txt is no kind") << "/a/x.txt" << 0;
    QTest::newRow("dot in a folder only") << "/a.dta/x" << 0;
    QTest::newRow("empty") << "" << 0;
}

void MainCommandsTest::fileKinds()
{
    QFETCH(QString, path);
    QFETCH(int, kind);
    QCOMPARE(gui_file_kinds(path.toUtf8().constData()), kind);
}

void MainCommandsTest::dropOnTheFrame()
{
    frame_guard g;
    // With no unsaved changes the dataset opens without a question, which gives a plain "use" with
    // no "clear".
    data_changed_count() = 0;
    auto *mime = new QMimeData;
    mime->setUrls({QUrl::fromLocalFile("/d/x.DO"), QUrl::fromLocalFile("/d/notes.txt"),
                   QUrl::fromLocalFile("/d/auto.dta")});
    // Shift is held for all three files: it turns the .DO file into "do" and the .txt file into
    // "doedit", and makes no difference to the dataset. The events do not take over the mime data,
    // so the test deletes it after both have been sent.
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, mime, Qt::LeftButton, Qt::ShiftModifier);
    // The drop goes to the widget that accepted the drag's entry.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, mime, Qt::LeftButton, Qt::ShiftModifier);
    QApplication::sendEvent(g.f, &enter);
    QVERIFY(enter.isAccepted());
    QApplication::sendEvent(g.f, &drop);
    // Each file in order, recorded in the Review (no hidden-line marker);
    // the dataset opens by its kind.
    QCOMPARE(QString::fromStdString(qt_keys_drained()),
             QString::fromStdString(std::string("do \"/d/x.DO\"\r") + "doedit \"/d/notes.txt\"\r" + "use \"/d/auto.dta\"\r"));
    delete mime;
}

// Unescaped, the line would read a$b.do, expand $b to zzz and run azzz.do. Both files exist, so
// either way something runs, and the macro dropped_ran tells which one it was.
void MainCommandsTest::droppedDollarNameRunsItself()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // a$b.do must run, not azzz.do, although global b is zzz.
    write_file(dir.filePath("a$b.do"), "global dropped_ran \"itself\"\n");
    write_file(dir.filePath("azzz.do"), "global dropped_ran \"expanded\"\n");
    mac_store("b", "zzz");
    mac_store("dropped_ran", "");
    // Shift matters here: without it a dropped .do file is opened with doedit and not run. The
    // drop only queues the command, so the queued lines have to be run before the macro is read.
    main_drop_file(dir.filePath("a$b.do").toStdString(), Qt::ShiftModifier);
    qt_run_queued_lines();
    QCOMPARE(QString::fromUtf8(mac_value("dropped_ran")), QStringLiteral("itself"));
}

void MainCommandsTest::droppedDatasetAsksAboutChangedData()
{
    frame_guard g;
    struct row {
        const char *button;
        std::string keys;
    };
    // The labels must match the box's button texts exactly, as answer_box() compares them. Don't
    // Save adds "clear" to the command so that the changed data can be replaced; Cancel queues
    // nothing.
    const row rows[] = {
        {"Don't Save", "use \"/d/auto.dta\", clear\r"},
        {"Cancel", ""},
    };
    for (const row &r : rows) {
        data_changed_count() = 1;
        box_click = QString::fromUtf8(r.button);
        main_drop_file("/d/auto.dta", Qt::NoModifier);
        QVERIFY2(box_text.contains(QStringLiteral("changes")), qPrintable(box_text));
        QCOMPARE(qt_keys_drained(), r.keys);
    }
    // The counter is global and init() does not reset it, so it is put back here for the tests
    // that follow.
    data_changed_count() = 0;
}

void MainCommandsTest::routing()
{
    frame_guard g;
    g.f->show();
    QDockWidget *review = g.f->Pane(GUI_PANE_REVIEW, true);
    review->hide();
    {
        // Before the start-up is through, only the frame's own handlers run.
        ksettings.kernel_progress = 10;
        // With progress at 10 the Review command leaves the pane hidden, and 103 below queues
        // nothing. The same two commands are sent again once the guard has set the progress to 19.
        main_frame_command(CMD_WINDOW_REVIEW);
        QVERIFY(review->isHidden());
        main_frame_command(103);
        QCOMPARE(qt_keys_drained(), std::string());
    }
    started_guard s;
    main_frame_command(CMD_WINDOW_REVIEW);
    QVERIFY(!review->isHidden());
    QDockWidget *props = g.f->Pane(GUI_PANE_PROPERTIES, true);
    props->hide();
    QCOMPARE(main_frame_command(CMD_WINDOW_PROPERTIES), 1L);
    QVERIFY(!props->isHidden());
    // Any other command goes to the window layer: 103 clears the Results.
    main_frame_command(103);
    // The 0xff byte in front is the marker of a hidden line, which the commands of dropped files
    // do not carry. The literal is split because a hex escape takes in all hex digits that follow:
    // "\xffcls" would swallow the c.
    QCOMPARE(qt_keys_drained(), std::string("\xff" "cls\r"));
    // A command the Command window received itself is not the layer's.
    win_command(g.f->GetCommandWindow(), 103, 0);
    QCOMPARE(qt_keys_drained(), std::string());
    // The Java request of an unknown code is ignored.
    main_java_record rec;
    QCOMPARE(main_frame_command(CMD_JAVA_REQUEST, 42, reinterpret_cast<intptr_t>(&rec)), 0L);
}

void MainCommandsTest::windowLayerCommands()
{
    frame_guard g;
    started_guard s;
    g.f->show();
    QVERIFY(QTest::qWaitForWindowExposed(g.f));
    QVERIFY(app_link.window_command);
    // Select all and copy in the Command window when it has the focus.
    CCmdEdit *cmd = g.f->GetCommandWindow();
    cmd->setText(QStringLiteral("summarize price"));
    g.f->activateWindow();
    cmd->setFocus();
    // Activation and focus arrive through the event loop. Sent before that, the select-all below
    // would not find the Command window focused.
    QTRY_VERIFY(cmd->hasFocus());
    // A null window means that the command did not come from one particular window; the layer then
    // works on the widget that has the focus.
    win_command(nullptr, 32881, 0);
    QCOMPARE(cmd->selectedText(), QStringLiteral("summarize price"));
    win_command(nullptr, 147, 0);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("summarize price"));
    // Next and previous pane: the focus leaves the Command window.
    win_command(nullptr, 176, 0);
    QTRY_VERIFY(!cmd->hasFocus());
    // The Review pane by the layer's command.
    g.f->Pane(GUI_PANE_REVIEW, true)->hide();
    win_command(nullptr, 155, 0);
    QVERIFY(!g.f->Pane(GUI_PANE_REVIEW)->isHidden());
}

void MainCommandsTest::javaRequests()
{
    frame_guard g;
    struct row {
        int code;
        const char *text;
        long result;
        std::vector<std::string> lines;
    };
    // Codes 2 and 3 print the text line by line. In "only\r\n" the carriage return goes with the
    // line end and no empty second line follows; an empty text prints nothing and still answers 1.
    // Code 7 is unknown: it answers 0 and leaves the text unprinted.
    const row rows[] = {
        {2, "first\nsecond", 1, {"first", "second"}},
        {3, "only\r\n", 1, {"only"}},
        {2, "", 1, {}},
        {7, "ignored", 0, {}},
    };
    for (const row &r : rows) {
        printed.clear();
        main_java_record rec;
        rec.first = r.text;
        rec.print = print_line;
        QCOMPARE(main_java_request(r.code, &rec), r.result);
        QCOMPARE(printed, r.lines);
    }
    // A dialog that cannot be opened answers 0.
    main_java_record dlg;
    dlg.first = "no_such_dialog_here";
    QCOMPARE(main_java_request(1, &dlg), 0L);
    // A null record is turned down with 0 for a known code as well.
    QCOMPARE(main_java_request(2, nullptr), 0L);
}

void MainCommandsTest::windowLists()
{
    frame_guard g;
    const std::vector<int> ids = {CMD_POPUP_DOEDIT_TOOLBAR, CMD_POPUP_VIEWER_TOOLBAR, CMD_POPUP_GRAPH_TOOLBAR};
    // Toolbar dropdowns without windows: a disabled "none" item, no close-all.
    for (int id : ids) {
        QMenu m;
        QVERIFY(main_fill_popup(id, &m));
        const std::vector<menu_item> items = items_of(m);
        QCOMPARE(items.size(), size_t(1));
        // Window entries are numbered upwards from the popup's id, starting at id + 1. The
        // "(none)" entry takes that first number, and being disabled it cannot be chosen.
        QCOMPARE(items[0].id, id + 1);
        QVERIFY(!items[0].enabled);
        QCOMPARE(m.actions().front()->text(), QStringLiteral("(none)"));
    }
    struct row {
        int popup;
        std::vector<int> ids;
        std::vector<bool> enabled;
    };
    // The Window menu and print lists start with a fixed item, there without any window open: it
    // has the popup's own id, except in the graph list, where it is CMD_WINDOW_TOP_GRAPH.
    const row rows[] = {
        {CMD_POPUP_DOEDIT_WINDOW, {CMD_POPUP_DOEDIT_WINDOW}, {true}},
        {CMD_POPUP_VIEWER_WINDOW, {CMD_POPUP_VIEWER_WINDOW}, {true}},
        // Without a graph the top-graph item is disabled.
        {CMD_POPUP_GRAPH_WINDOW, {CMD_WINDOW_TOP_GRAPH}, {false}},
        {CMD_POPUP_PRINT, {CMD_POPUP_PRINT}, {true}},
        {CMD_TB_MORE, {CMD_MORE_SHOW, CMD_MORE_CLEAR}, {true, true}},
    };
    for (const row &r : rows) {
        QMenu m;
        QVERIFY(main_fill_popup(r.popup, &m));
        const std::vector<menu_item> items = items_of(m);
        // Compared before the loop, which indexes the expected vectors by the number of items
        // found; a mismatch leaves the test here.
        QCOMPARE(items.size(), r.ids.size());
        for (size_t i = 0; i < items.size(); ++i) {
            QCOMPARE(items[i].id, r.ids[i]);
            QCOMPARE(items[i].enabled, (bool)r.enabled[i]);
        }
    }
    QMenu other;
    QVERIFY(!main_fill_popup(12345, &other));
    // Items of windows that have gone do nothing.
    QVERIFY(main_viewer_list_item(CMD_POPUP_VIEWER_TOOLBAR + 5));
    // The handlers answer true although no such window is open: the id lies in their range, so the
    // command counts as handled.
    QVERIFY(main_doedit_list_item(CMD_POPUP_DOEDIT_WINDOW + 3));
    QVERIFY(main_graph_list_item(CMD_POPUP_GRAPH_WINDOW + 2));
}

void MainCommandsTest::idleStates_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("log_open");
    QTest::addColumn<bool>("log_on");
    // 1 is enabled, 0 disabled, and -1 means that the function asks for the present state to be
    // kept. Suspend (94) and resume (95) mirror each other: with a log open and on they are 1 and
    // 0, with it open and off 0 and 1.
    QTest::addColumn<int>("state");
    QTest::newRow("save without variables") << 46 << false << false << 0;
    QTest::newRow("log begin, no log") << 92 << false << false << 1;
    QTest::newRow("log close, no log") << 93 << false << false << 0;
    QTest::newRow("log begin, log open") << 92 << true << true << 0;
    QTest::newRow("log close, log open") << 93 << true << true << 1;
    QTest::newRow("suspend, log on") << 94 << true << true << 1;
    QTest::newRow("suspend, log off") << 94 << true << false << 0;
    QTest::newRow("resume, log off") << 95 << true << false << 1;
    QTest::newRow("resume, log on") << 95 << true << true << 0;
    QTest::newRow("new do-file editor") << 35400 << false << false << 1;
    QTest::newRow("graph to front without graphs") << 35899 << false << false << 0;
    QTest::newRow("more while idle") << 88 << false << false << 0;
    QTest::newRow("break unchanged") << 89 << false << false << -1;
    QTest::newRow("copy table without a selection") << 136 << false << false << 0;
    QTest::newRow("a programmable menu entry") << 20010 << false << false << 1;
    QTest::newRow("unknown id") << 4242 << false << false << -1;
}

void MainCommandsTest::idleStates()
{
    QFETCH(int, id);
    QFETCH(bool, log_open);
    QFETCH(bool, log_on);
    QFETCH(int, state);
    frame_guard g;
    // The global record is changed for one call and put back before the comparison, which may
    // leave the test early. The descriptor 99 merely has to differ from 0, which stands for no
    // log; no log is opened here.
    const log_record saved = logs.unnamed;
    logs.unnamed.fd = log_open ? 99 : 0;
    logs.unnamed.on = log_on ? 1 : 0;
    bool keep = false;
    const bool enabled = main_command_enabled(id, &keep);
    logs.unnamed = saved;
    // keep goes before the returned value, so a row expecting -1 does not depend on what the
    // function returned.
    QCOMPARE(keep ? -1 : enabled ? 1 : 0, state);
}

void MainCommandsTest::captionFollowsDataset()
{
    frame_guard g;
    QVERIFY(host.main_title);
    // The title state lives on between calls and the 5-second rule depends on it, so the test
    // starts from a fresh one and leaves a fresh one behind.
    window_title = window_title_state{};
    window_title.starting = 0;
    mac_store("S_FN", "/data/auto.dta");
    window_title_update(1);
    const QString base = QString::fromStdString(gui_main_base_title());
    QCOMPARE(g.f->windowTitle(), base + QStringLiteral(" - /data/auto.dta"));
    // Within 5 seconds an unforced update leaves the caption.
    mac_store("S_FN", "/data/nlsw.dta");
    // The argument 0 is an unforced update. It comes right after the forced one, so the caption
    // still shows auto.dta although S_FN already names nlsw.dta; the forced call after it takes
    // the new name.
    window_title_update(0);
    QCOMPARE(g.f->windowTitle(), base + QStringLiteral(" - /data/auto.dta"));
    window_title_update(1);
    QCOMPARE(g.f->windowTitle(), base + QStringLiteral(" - /data/nlsw.dta"));
    mac_store("S_FN", "");
    window_title_update(1);
    // With an empty name the separator " - " goes too, and the base title stands alone.
    QCOMPARE(g.f->windowTitle(), base);

    window_title = window_title_state{};
}

void MainCommandsTest::javaGeometry()
{
    // The hook is empty while there is no frame: creating the frame sets it, and destroying it
    // must clear it again, as earlier tests in this process have had frames of their own.
    QVERIFY(!jni_hook.window_geometry);
    frame_guard g;
    g.f->setGeometry(120, 90, 900, 640);
    g.f->show();
    QVERIFY(QTest::qWaitForWindowExposed(g.f));
    QVERIFY(jni_hook.window_geometry && jni_hook.window_bg);
    const QRect r = g.f->frameGeometry();
    // The index passed to the hook selects x, y, width or height, in this order, of the window
    // with its frame. The width may therefore exceed the 900 set for the inside, but not fall
    // below it.
    const int want[4] = {r.x(), r.y(), r.width(), r.height()};
    for (int i = 0; i < 4; ++i)
        QCOMPARE(jni_hook.window_geometry(i), want[i]);
    QVERIFY(jni_hook.window_geometry(2) >= 900);
    QPalette p = g.f->palette();
    p.setColor(QPalette::Window, QColor(0x12, 0x34, 0x56));
    g.f->setPalette(p);
    // The colour is packed as 0xRRGGBB: red 0x12 ends up in the high byte. The reverse order would
    // give 0x563412.
    QCOMPARE(jni_hook.window_bg(), 0x123456);
    // The Java bridge's file chooser goes through command 107, code 5, to
    // the kernel's chooser, owned by the main window.
    QVERIFY(jni_hook.file_chooser);
    started_guard s;
    const dlg_host_hooks saved = dlg_host;
    // Being static, it can be written by the lambda below without a capture.
    static dlg_window owner = nullptr;
    dlg_host.file_dialog = [](const dlg_file_request *r, std::vector<std::string> *paths) {
        owner = r->owner;
        *paths = {"/d/x.csv", "/d/y.csv"};
        return true;
    };
    auto req = std::make_unique<file_chooser_request>();
    req->multiselect = 1;
    QVERIFY(jni_hook.file_chooser(req.get()));
    // The hooks are restored before the results are compared, so a failing check cannot leave the
    // lambda installed for later tests.
    dlg_host = saved;
    QCOMPARE(req->count, 2);
    QCOMPARE(QString::fromUtf8(req->results[1]), QStringLiteral("/d/y.csv"));
    QCOMPARE(owner, dlg_main_window());
}

void MainCommandsTest::endOfSession()
{
    frame_guard g;
    // box_click is empty, so the question is answered with its first button; the answer expected
    // from the function is false.
    QVERIFY(!main_query_end_session());
    QVERIFY2(box_text.contains(QStringLiteral("exit Korva")), qPrintable(box_text));
}

void MainCommandsTest::minimiseDocksFloatingPanes()
{
    frame_guard g;
    g.f->show();
    QVERIFY(QTest::qWaitForWindowExposed(g.f));
    const uint8_t floatwindows = gui_prefs.floatwindows, dockable = gui_prefs.dockable;
    // Both switches start off, with the pane floating. Minimising has to dock it and set dockable
    // to 1; restoring has to bring back both the floating pane and the 0. So the old state must be
    // remembered between the two calls.
    gui_prefs.floatwindows = 0;
    gui_prefs.dockable = 0;
    QDockWidget *review = g.f->Pane(GUI_PANE_REVIEW, true);
    review->setFloating(true);
    main_minimize_all();
    QVERIFY(!review->isFloating());
    QCOMPARE(gui_prefs.dockable, uint8_t(1));   // docking switched on for the minimise
    main_restore_all();
    QVERIFY(review->isFloating());
    QCOMPARE(gui_prefs.dockable, uint8_t(0));
    // With floatwindows on nothing moves.
    gui_prefs.floatwindows = 1;
    // The pane is still floating from the restore above, and with floatwindows at 1 the same call
    // has to leave it so.
    main_minimize_all();
    QVERIFY(review->isFloating());
    gui_prefs.floatwindows = floatwindows;
    gui_prefs.dockable = dockable;
}

void MainCommandsTest::paneFloatingFollowsTheSwitches_data()
{
    QTest::addColumn<int>("dockable");
    QTest::addColumn<int>("undockable");
    QTest::addColumn<bool>("floating");
    // A docked pane may float only with both switches on. One that floats already keeps the
    // feature even with both off, as the last row shows.
    QTest::addColumn<bool>("may_float");
    QTest::newRow("both on") << 1 << 1 << false << true;
    QTest::newRow("undocking off") << 1 << 0 << false << false;
    QTest::newRow("docking off") << 0 << 1 << false << false;
    QTest::newRow("already floating") << 0 << 0 << true << true;
}

void MainCommandsTest::paneFloatingFollowsTheSwitches()
{
    QFETCH(int, dockable);
    QFETCH(int, undockable);
    QFETCH(bool, floating);
    QFETCH(bool, may_float);
    const uint8_t saved_dockable = gui_prefs.dockable;
    const int32_t saved_undockable = gui_prefs.dock_undockable;
    frame_guard g;
    gui_prefs.dockable = (uint8_t)dockable;
    gui_prefs.dock_undockable = undockable;
    QDockWidget *vars = g.f->Pane(GUI_PANE_VARIABLES, true);
    // Comes before the settings are applied, because the pane's present state is part of what
    // decides the feature.
    vars->setFloating(floating);
    g.f->ApplyDockingSettings();
    QCOMPARE(vars->features().testFlag(QDockWidget::DockWidgetFloatable), may_float);
    // Floating a pane puts it in the window list.
    if (floating)
        QVERIFY(main_window_record_of(vars) != nullptr);
    gui_prefs.dockable = saved_dockable;
    gui_prefs.dock_undockable = saved_undockable;
}

void MainCommandsTest::paneCaptionMenuTogglesTheFilterBar()
{
    frame_guard g;
    struct row {
        int pane;
        bool has_menu;
    };
    const row rows[] = {{GUI_PANE_VARIABLES, true}, {GUI_PANE_REVIEW, true}, {GUI_PANE_COMMAND, false},
                        {GUI_PANE_PROPERTIES, false}};
    for (const row &r : rows) {
        QDockWidget *d = g.f->Pane(r.pane, true);
        // The caller owns the menu, so the unique_ptr deletes it at the end of each pass. A null
        // result is a valid answer, given for panes whose caption has no menu, here Command and
        // Properties.
        std::unique_ptr<QMenu> menu(main_pane_caption_menu(d, nullptr));
        QCOMPARE(menu != nullptr, r.has_menu);
        if (!menu)
            continue;
        auto *view = qobject_cast<FilteredListPane *>(d->widget());
        QVERIFY(view);
        // Read before the click, since the check mark must show this state and the click must
        // reverse it. The last line of the loop puts the bar back as it was.
        const bool shown = view->FilterBarShown();
        QAction *item = menu->actions().front();
        QCOMPARE(item->data().toInt(), 100);
        QCOMPARE(item->isChecked(), shown);
        // Shown as the caption's right click shows it, the item clicked.
        QVERIFY(ui_click_popup_item(menu.get(), item, d));
        QCOMPARE(view->FilterBarShown(), !shown);
        view->ShowFilterBar(shown);
    }
}

void MainCommandsTest::viewerWindowsInTheLists()
{
    frame_guard g;
    viewer_install();
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString log = dir.filePath("run.log");
    write_file(log, "first line of the log\n");
    // A Viewer file opens by its kind in a Viewer.
    QVERIFY(gui_open_file_by_kind(log.toUtf8().constData(), 4, nullptr));
    // The window comes up through the event loop, so the count is polled instead of being read
    // once.
    QTRY_COMPARE(main_viewer_windows().size(), size_t(1));
    QWidget *view = main_viewer_windows().front();
    QCOMPARE(QString::fromStdString(main_viewer_caption(view)), QStringLiteral("Viewer - view \"%1\"").arg(log));
    qt_keep_picture(view, QStringLiteral("main_viewer_of_log.png"));
    QVERIFY2(box_text.isEmpty(), qPrintable(box_text));

    struct row {
        int popup;
        std::vector<int> ids;
    };
    // With one Viewer open its entry is the popup's id + 1. The toolbar list has that and
    // close-all, the Window menu list puts its fixed item in front, and the print list has the
    // fixed item but no close-all.
    const row rows[] = {
        {CMD_POPUP_VIEWER_TOOLBAR, {CMD_POPUP_VIEWER_TOOLBAR + 1, CMD_CLOSE_ALL_VIEWERS}},
        {CMD_POPUP_VIEWER_WINDOW, {CMD_POPUP_VIEWER_WINDOW, CMD_POPUP_VIEWER_WINDOW + 1, CMD_CLOSE_ALL_VIEWERS}},
        {CMD_POPUP_PRINT, {CMD_POPUP_PRINT, CMD_POPUP_PRINT + 1}},
    };
    for (const row &r : rows) {
        QMenu m;
        QVERIFY(main_fill_popup(r.popup, &m));
        std::vector<int> got;
        for (const menu_item &i : items_of(m)) {
            got.push_back(i.id);
            QVERIFY(i.enabled);
        }
        QCOMPARE(got, r.ids);
        if (r.popup == CMD_POPUP_VIEWER_WINDOW) {
            // A picture of the Window menu's Viewer list to look at.
            m.adjustSize();
            qt_keep_picture(&m, QStringLiteral("main_viewer_list.png"));
        }
    }
    QCOMPARE(main_window_lists.viewers.size(), size_t(1));
    QCOMPARE(main_window_lists.viewers.front().data(), view);
    // The item brings its Viewer forward; close-all closes it.
    QMenu bar;
    // Fills the list again before an entry is chosen, so that id + 1 refers to the Viewer that is
    // open now.
    main_fill_popup(CMD_POPUP_VIEWER_TOOLBAR, &bar);
    QVERIFY(main_viewer_list_item(CMD_POPUP_VIEWER_TOOLBAR + 1));
    QVERIFY(view->window()->isVisible());
    main_frame_command(CMD_CLOSE_ALL_VIEWERS);
    // Waits until the old Viewer is gone. Otherwise the count of 1 checked further down could be
    // met by it and not by the newly opened file.
    QTRY_VERIFY(main_viewer_windows().empty());

    // A name that holds a dollar sign opens as itself.
    const QString dollar = dir.filePath("a$b.log");
    write_file(dollar, "the dollar log\n");
    // If $b were expanded, the Viewer would be asked for azzz.log, a file that this test does not
    // create. The caption has to show the name with its dollar sign, and no message box may have
    // come up.
    mac_store("b", "zzz");
    QVERIFY(gui_open_file_by_kind(dollar.toUtf8().constData(), 4, nullptr));
    QTRY_COMPARE(main_viewer_windows().size(), size_t(1));
    QCOMPARE(QString::fromStdString(main_viewer_caption(main_viewer_windows().front())),
             QStringLiteral("Viewer - view \"%1\"").arg(dollar));
    QVERIFY2(box_text.isEmpty(), qPrintable(box_text));
    main_frame_command(CMD_CLOSE_ALL_VIEWERS);
}

QTEST_MAIN(MainCommandsTest)

#include "main_commands_test.moc"
