// The graph editor's frame side (offscreen): the object browser's tree and
// its requests (paths, records, flags inherited, the first match in
// pre-order, selections from the kernel sent nowhere, the user's sent to
// the graph), edit mode (the questions per graph in tab order, Cancel at
// the second graph, windows left enabled above debug level 0, the pane and
// bars), the Object and Graph menus, the tool buttons and cursors, dropped
// files, the clicks reported to the graph and the scaling of graph units.
// The graph objects are instances of a graph class of the test's own whose
// member programs log their arguments.
#include <QApplication>
#include <QDockWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "../qt_test_util.h"
#include "../user_input.h"
#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/device/gr_devlist.h"
#include "kernel/graphics/device/gr_window.h"
#include "kernel/interp/settings/gui_prefs.h"
#include "kernel/interp/core/files/adopath.h"
#include "kernel/interp/core/files/sys_dirs.h"
#include "kernel/interp/core/files/temp_names.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/flow/prefix_cmds.h"
#include "kernel/interp/settings/set_cmd.h"
#include "kernel/winhost/window/app_link.h"
#include "ui/graph/gedit_browser.h"
#include "kernel/graphics/gedi/gedi.h"
#include "ui/graph/gedit_menus.h"
#include "ui/graph/gedit_mode.h"
#include "ui/graph/gedit_recorder.h"
#include "ui/graph/gedit_tools_frame.h"
#include "ui/graph/graph_child.h"
#include "ui/graph/graph_document.h"
#include "ui/graph/graph_frame.h"
#include "ui/graph/graph_frame_cmds.h"
#include "ui/graph/graph_render.h"
#include "ui/graph/graph_view.h"
#include "ui/msgbox/gui_msgbox.h"
#include "ui/prefs/pref_manager.h"
#include "ui/services/gui_windows.h"

namespace {

const gui_monitor large_screen[] = {{{0, 0, 1920, 1080}, {0, 0, 1920, 1080}}};

// The lines the graph's member programs logged, "|"-separated.
std::string logged()
{
    const char *v = mac_value("GEDLOG");
    return v ? v : "";
}
void clear_log() { mac_store("GEDLOG", ""); }

// A graph drawn by the kernel, named and made an instance of the test's
// graph class.
int graph_number = 0;
gr_device *draw_graph()
{
    if (qt_run("gdi init 6 4 255 255 255") != 0 || qt_run("gdi line 100 100 20000 20000") != 0 || qt_run("gdi end") != 0)
        return nullptr;
    QApplication::processEvents();
    gr_device *dev = gr_device_find(GR_KIND_WINDOW, "");
    if (!dev || !dev->win_view)
        return nullptr;
    std::snprintf(dev->name, sizeof dev->name, "g%d", ++graph_number);
    if (qt_run(std::string(".") + dev->name + " = .gedgraph.new") != 0)
        return nullptr;
    return dev;
}

GraphFrame *top_frame()
{
    const std::vector<GraphFrame *> f = GraphFrame::frames();
    return f.empty() ? nullptr : f.front();
}

void close_all_frames()
{
    for (GraphFrame *f : GraphFrame::frames())
        delete f;
    QApplication::processEvents();
}

// The questions of leaving edit mode, answered in turn (-1 when none left).
std::vector<std::string> asked;
std::vector<int> answers;
int answer_question(QWidget *, const std::string &text, const std::string &, const std::vector<std::string> &)
{
    asked.push_back(text);
    if (answers.empty())
        return -1;
    const int a = answers.front();
    answers.erase(answers.begin());
    return a;
}

std::vector<std::string> dialogs;
void log_dialog(const std::string &name, const std::string &arg, QWidget *)
{
    dialogs.push_back(name + "|" + arg);
}

std::vector<std::string> boxes;

// The frame shown, as a user sees it; false when it does not show.
bool shown(GraphFrame *f)
{
    if (!f->isVisible())
        f->show();
    return QTest::qWaitForWindowExposed(f);
}

// Chooses the frame's menu item of the command with the mouse; false when
// the item is not there, hidden or greyed.
bool choose(GraphFrame *f, int id)
{
    QAction *a = f->menuAction(id);
    return a && shown(f) && ui_click_menu_item(f->menuBar(), a);
}

// The lines queued since the last look, without the graph object's
// OpenEditor: the view that gets the focus back when a menu closes tells
// the object again that it is edited (the test's class does not note the
// edited graph as the editor's own does).
std::string keys_after_menu()
{
    std::string keys = qt_keys_drained();
    const std::string open = ".OpenEditor\r";
    for (size_t at; (at = keys.find(open)) != std::string::npos;) {
        const size_t start = keys.rfind('\xFF', at);
        keys.erase(start == std::string::npos ? at : start, at + open.size() - (start == std::string::npos ? at : start));
    }
    return keys;
}

// Clicks the toolbar button of the command.
bool press(GraphFrame *f, int id)
{
    QAction *a = f->barAction(id);
    return a && shown(f) && ui_click_button_of(a);
}

// A frame in edit mode over one graph, entered with the toolbar's Start
// Graph Editor button; the log and the queue emptied after it.
GraphFrame *editing_frame(gr_device **dev_out)
{
    gr_device *dev = draw_graph();
    GraphFrame *f = top_frame();
    if (!dev || !f || !press(f, GRAPH_CMD_START_EDITOR) || !f->m_bEditing)
        return nullptr;
    // The graph object is told, at once or by a queued line.
    std::string keys = qt_keys_drained();
    for (int i = 0; i < 1000 && keys.find(".OpenEditor") == std::string::npos &&
                    logged().find("OpenEditor") == std::string::npos;
         ++i) {
        QTest::qWait(20);
        keys += qt_keys_drained();
    }
    clear_log();
    *dev_out = dev;
    return f;
}

QTreeWidgetItem *item_at(GraphBrowser &b, const QString &path) { return b.FindPathItem(path); }

}  // namespace

class GraphEditorTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        sysdirs.base = KORVA_SOURCE_DIR "/ado/base/";
        QVERIFY(qt_kernel_start());
        QVERIFY(kbd_ring_setup(1 << 16) == 0);
        if (tempfiles.dir.empty())
            QCOMPARE(temp_dir_make(), 0);
        // The test's graph class: members the editor reads and member
        // programs that log what they are sent.
        const std::string classes = tempfiles.dir + "/gedclasses";
        QVERIFY(std::system(("mkdir -p '" + classes + "'").c_str()) == 0);
        std::ofstream out(classes + "/gedgraph.class");
        out << "class gedgraph {\n  double dirty = 0\n  string _dialog = \"twoway\"\n  array recorder = {}\n}\n";
        for (const char *p : {"LeftClick", "ButtonUp", "RightClick", "OpenEditor", "BrowserOpen", "ModeChange"})
            out << "program " << p << "\n  global GEDLOG `\"$GEDLOG|" << p << " `0'\"'\nend\n";
        out.close();
        // A plot region as the Graph menu's entries look for one.
        std::ofstream region(classes + "/plotregion.class");
        region << "class plotregion {\n  string dialog = \"plotregion\"\n}\n";
        region.close();
        adopath_init();
        sysdirs.macro_ready = true;
        mac_store("S_ADO", (classes + ";BASE").c_str());
        set_shared.graphics = 1;
        graph_render_install();
        graph_frame_install();
        gui_monitors_override(large_screen, 1);
        graph_editor_question_fn = answer_question;
        graph_editor_open_dialog_fn = log_dialog;
        gui_msgbox_hooks.run = [](QMessageBox *b) {
            boxes.push_back(b->text().toStdString());
            b->done(0);
        };
    }
    void init()
    {
        qt_keys_drained();
        clear_log();
        asked.clear();
        answers.clear();
        dialogs.clear();
        boxes.clear();
        gedi_debug_level = 0;
    }
    void cleanup()
    {
        close_all_frames();
        qt_keys_drained();
        gedi_debug_level = 0;
    }

    void appendBuildsEachPathOnce()
    {
        GraphBrowser b(nullptr);
        b.ResetRoot("G");
        b.AppendObject("G.plotregion1.plot1", "G.plotregion1.plot1", 0, 0);
        QTreeWidgetItem *root = b.topLevelItem(0);
        QCOMPARE(root->childCount(), 1);
        QTreeWidgetItem *region = item_at(b, "G.plotregion1");
        QVERIFY(region);
        QVERIFY(!GraphBrowser::recordOf(region));
        graph_browser_record r;
        QVERIFY(GraphBrowser::recordOf(item_at(b, "G.plotregion1.plot1"), &r));
        QCOMPARE(r.object, QString("G.plotregion1.plot1"));
        // An existing item keeps what it has: no record for the grouping
        // level appended afterwards.
        b.AppendObject("G.plotregion1", "G.plotregion1", 0, 0);
        QVERIFY(!GraphBrowser::recordOf(item_at(b, "G.plotregion1")));
        QCOMPARE(root->childCount(), 1);

        struct append_case {
            const char *path, *object;
            const char *item;       // the item that must exist afterwards
            bool record;            // ... and carry a record
        } cases[] = {
            {"X.a", "G.a", "G.a", true},          // the first component is not compared
            {"G..b.", "G.b", "G.b", true},         // runs of "." split once, ends ignored
            {"G.c.d", ".", "G.c.d", false},        // "." names no object
        };
        for (const append_case &c : cases) {
            b.AppendObject(c.object, c.path, 0, 0);
            QTreeWidgetItem *it = item_at(b, c.item);
            QVERIFY2(it, c.path);
            QCOMPARE(GraphBrowser::recordOf(it), c.record);
        }
        // A path of the root alone adds nothing.
        const int before = root->childCount();
        b.AppendObject("G", "G", 0, 0);
        QCOMPARE(root->childCount(), before);
        QCOMPARE(b.GetObjectPath("G.b"), QString("G.b"));
        QCOMPARE(b.GetObjectPath("none"), QString());
        // Deleting takes the subtree.
        b.RemoveObject("G.plotregion1.plot1");
        QVERIFY(!item_at(b, "G.plotregion1.plot1"));
        QVERIFY(item_at(b, "G.plotregion1"));
    }

    void flagsInheritAndOnlyExactWordsChangeThem()
    {
        GraphBrowser b(nullptr);
        b.ResetRoot("G");
        b.AppendObject("G.r", "G.r", 0, 0);
        b.AppendObject("G.r.p", "G.r.p", 0, 0);
        b.AppendObject("G.r.p.q", "G.r.p.q", 0, 0);
        b.AppendObject("G.s", "G.s", 0, 0);
        for (const char *word : {"hidden", "Lock", "HIDE"})
            b.SetObjectFlag("G.r", word, 1);
        QVERIFY(!GraphBrowser::hiddenFromAbove(item_at(b, "G.r.p.q")));
        QVERIFY(!GraphBrowser::lockedFromAbove(item_at(b, "G.r.p.q")));
        b.SetObjectFlag("G.r", "hide", 1);
        b.SetObjectFlag("G.r.p", "lock", 1);
        QVERIFY(GraphBrowser::hiddenFromAbove(item_at(b, "G.r.p.q")));
        QVERIFY(GraphBrowser::lockedFromAbove(item_at(b, "G.r.p.q")));
        QVERIFY(!GraphBrowser::lockedFromAbove(item_at(b, "G.r")));
        QVERIFY(!GraphBrowser::hiddenFromAbove(item_at(b, "G.s")));
        // Only 1 counts as set.
        b.SetObjectFlag("G.r", "hide", 2);
        QVERIFY(!GraphBrowser::hiddenFromAbove(item_at(b, "G.r.p")));
    }

    void requestsActOnTheFirstMatchInPreOrder()
    {
        GraphBrowser b(nullptr);
        b.ResetRoot("G");
        // The same reference twice: deep under the first child, and as the
        // second child. Pre-order finds the deep one first.
        b.AppendObject("o", "G.a.x", 0, 0);
        b.AppendObject("o", "G.b", 0, 0);
        QCOMPARE(b.GetObjectPath("o"), QString("G.a.x"));
        b.SetObjectFlag("o", "hide", 1);
        QVERIFY(GraphBrowser::hiddenFromAbove(item_at(b, "G.a.x")));
        QVERIFY(!GraphBrowser::hiddenFromAbove(item_at(b, "G.b")));
        b.RemoveObject("o");
        QCOMPARE(b.GetObjectPath("o"), QString("G.b"));
        // The root is matched by its own record.
        QCOMPARE(b.GetObjectPath("G"), QString("G"));
    }

    void aKernelSelectionSendsNothingBackTheUsersDoes()
    {
        gr_device *dev = nullptr;
        GraphFrame *f = editing_frame(&dev);
        QVERIFY(f);
        GraphBrowser *b = f->browser();
        QVERIFY(b);
        b->ResetRoot("g1");
        b->AppendObject("g1.a", "g1.a", 0, 0);
        b->AppendObject("g1.b", "g1.b", 0, 0);
        qt_keys_drained();
        dev->ged_browser_object = "g1.b";
        gui_graph_activate(dev);
        QCOMPARE(b->currentItem(), item_at(*b, "g1.b"));
        QCOMPARE(qt_keys_drained(), std::string());
        // The user's click on a row.
        b->expandAll();
        QApplication::processEvents();
        QTest::mouseClick(b->viewport(), Qt::LeftButton, {}, b->visualItemRect(item_at(*b, "g1.a")).center());
        QCOMPARE(qt_keys_drained(), std::string("\xFF.") + dev->name + ".BrowserSelect g1.a\r");
        QCOMPARE(dev->ged_browser_object, std::string("g1.a"));
        // At debug level 3 the line is queued visibly; the keyboard moves
        // the selection too.
        gedi_debug_level = 3;
        b->setFocus();
        QTest::keyClick(b->viewport(), Qt::Key_Down);
        QCOMPARE(qt_keys_drained(), std::string(".") + dev->name + ".BrowserSelect g1.b\r");
    }

    void rightClickRunsOnceWhileAMenuIsPending()
    {
        gr_device *dev = nullptr;
        GraphFrame *f = editing_frame(&dev);
        QVERIFY(f);
        GraphBrowser *b = f->browser();
        b->ResetRoot(dev->name);
        b->AppendObject(QString(dev->name) + ".t", QString(dev->name) + ".t", 0, 0);
        b->AppendObject(".", QString(dev->name) + ".grp.u", 0, 0);
        b->expandAll();
        f->resize(900, 700);
        QApplication::processEvents();
        QTreeWidgetItem *t = item_at(*b, QString(dev->name) + ".t");
        const QPoint at = b->visualItemRect(t).center();
        clear_log();
        QTest::mousePress(b->viewport(), Qt::RightButton, {}, at);
        QCOMPARE(QString::fromStdString(logged()), QString("|RightClick %1.t").arg(dev->name));
        QVERIFY(b->HasPendingMenu());
        QTest::mousePress(b->viewport(), Qt::RightButton, {}, at);
        QCOMPARE(QString::fromStdString(logged()), QString("|RightClick %1.t").arg(dev->name));
        // The pending menu shows the view's extra items, and the one chosen
        // runs through the frame.
        GraphView *v = f->GetActiveGraphView();
        v->AddMenuItem(1, "OBJECT_HIDE_SHOW", "CMD", "noisily display 1");
        static QStringList shown;
        GraphBrowser::menu_exec_fn = [](QMenu *m, const QPoint &) {
            shown.clear();
            for (QAction *a : m->actions())
                shown << a->text();
            return 0;
        };
        b->ShowPendingMenu();
        QCOMPARE(shown.size(), 1);
        QVERIFY(!b->HasPendingMenu());
        // An item without a record sends nothing.
        clear_log();
        QTest::mousePress(b->viewport(), Qt::RightButton, {},
                          b->visualItemRect(item_at(*b, QString(dev->name) + ".grp")).center());
        QCOMPARE(logged(), std::string());
        QVERIFY(!b->HasPendingMenu());
    }

    void doubleClickQueuesSelectThenTheDialog()
    {
        gr_device *dev = nullptr;
        GraphFrame *f = editing_frame(&dev);
        QVERIFY(f);
        GraphBrowser *b = f->browser();
        b->ResetRoot(dev->name);
        b->AppendObject(QString(dev->name) + ".t", QString(dev->name) + ".t", 0, 0);
        b->AppendObject(QString(dev->name) + ".t.k", QString(dev->name) + ".t.k", 0, 0);
        b->topLevelItem(0)->setExpanded(true);
        QApplication::processEvents();
        QTreeWidgetItem *t = item_at(*b, QString(dev->name) + ".t");
        QVERIFY(!t->isExpanded());
        b->setCurrentItem(t);
        qt_keys_drained();
        QTest::mouseDClick(b->viewport(), Qt::LeftButton, {}, b->visualItemRect(t).center());
        const std::string keys = qt_keys_drained();
        QVERIFY2(keys.find(std::string("\xFFgr_ed_db ") + dev->name + ".t\r") != std::string::npos, keys.c_str());
        QVERIFY(keys.find(std::string("\xFF.") + dev->name + ".BrowserSelect " + dev->name + ".t\r") == 0 ||
                keys.find(".BrowserSelect") < keys.find("gr_ed_db"));
        QVERIFY(!t->isExpanded());
    }

    void doubleClickOfAnotherButtonOpensNoDialog_data()
    {
        QTest::addColumn<int>("button");
        QTest::newRow("right") << int(Qt::RightButton);
        QTest::newRow("middle") << int(Qt::MiddleButton);
    }

    void doubleClickOfAnotherButtonOpensNoDialog()
    {
        // Only the left button's double click asks for the object's
        // dialog; a quick second click of another button is that button's.
        QFETCH(int, button);
        gr_device *dev = nullptr;
        GraphFrame *f = editing_frame(&dev);
        QVERIFY(f);
        GraphBrowser *b = f->browser();
        b->ResetRoot(dev->name);
        b->AppendObject(QString(dev->name) + ".t", QString(dev->name) + ".t", 0, 0);
        b->topLevelItem(0)->setExpanded(true);
        f->resize(900, 700);
        QApplication::processEvents();
        QTreeWidgetItem *t = item_at(*b, QString(dev->name) + ".t");
        b->setCurrentItem(t);
        qt_keys_drained();
        QTest::mouseDClick(b->viewport(), Qt::MouseButton(button), {}, b->visualItemRect(t).center());
        const std::string keys = qt_keys_drained();
        QVERIFY2(keys.find("gr_ed_db") == std::string::npos, keys.c_str());
        QVERIFY2(keys.find(".BrowserSelect") == std::string::npos, keys.c_str());
    }

    void leavingAsksPerGraphInTabOrderAndCancelStops()
    {
        gr_device *d1 = draw_graph();
        gr_device *d2 = draw_graph();
        QVERIFY(d1 && d2);
        GraphFrame *f = top_frame();
        QCOMPARE((int)f->children().size(), 2);
        QVERIFY(press(f, GRAPH_CMD_START_EDITOR));
        QCOMPARE(f->m_bEditing, 1);
        // Both graphs are changed.
        for (gr_device *d : {d1, d2})
            QCOMPARE(qt_run(std::string(".") + d->name + ".dirty = 1"), 0);
        f->graphArea()->setActiveSubWindow(f->children()[0]);
        // Don't save for the first, Cancel at the second.
        answers = {1, 2};
        QVERIFY(press(f, GRAPH_CMD_START_EDITOR));
        QCOMPARE((int)asked.size(), 2);
        QCOMPARE(f->m_bEditing, 1);
        // The first graph's answer took effect, the second's did not.
        QVERIFY(!f->children()[0]->document()->IsModified());
        QVERIFY(f->children()[1]->document()->IsModified());
        QVERIFY(!f->browserPaneClosed());

        // Started from the second tab the second graph is asked first.
        QCOMPARE(qt_run(std::string(".") + d1->name + ".dirty = 1"), 0);
        f->graphArea()->setActiveSubWindow(f->children()[1]);
        asked.clear();
        answers = {1, 1};
        clear_log();
        QVERIFY(press(f, GRAPH_CMD_START_EDITOR));
        QCOMPARE((int)asked.size(), 2);
        QCOMPARE(f->m_bEditing, 0);
        QVERIFY(f->browserPaneClosed());
        QVERIFY(!f->toolModesBar()->isVisibleTo(f));
        QVERIFY(!f->children()[0]->document()->IsModified());
        QVERIFY(!f->children()[1]->document()->IsModified());
        // The graph object is told; while the frame edits the line is queued.
        const std::string keys = qt_keys_drained();
        QVERIFY2(keys.find(std::string("\xFF.") + d2->name + ".OpenEditor\r") != std::string::npos, keys.c_str());
    }

    void enteringEditModeLaysOutTheEditorAndDisablesOtherWindowsAtLevel0()
    {
        // The program's other windows, as the main window disables them.
        QMainWindow main_window;
        app_link.main_frame = &main_window;
        static std::vector<int> modal;
        modal.clear();
        auto saved = gui_frame_ops.modal_windows;
        gui_frame_ops.modal_windows = [](QWidget *, int disable, int) { modal.push_back(disable); };
        for (int level : {0, 1}) {
            gedi_debug_level = level;
            gr_device *dev = draw_graph();
            QVERIFY(dev);
            GraphFrame *f = top_frame();
            clear_log();
            qt_keys_drained();
            QVERIFY(press(f, GRAPH_CMD_START_EDITOR));
            QCOMPARE(f->m_bEditing, 1);
            QVERIFY(f->browser());
            QVERIFY(!f->browserPaneClosed());
            QVERIFY(f->toolModesBar()->isVisibleTo(f));
            QVERIFY(f->objectBar()->isVisibleTo(f));
            // At level 0 the program's other windows wait for the editor.
            QCOMPARE(modal, level == 0 ? std::vector<int>{1} : std::vector<int>{});
            if (level == 0) {
                QCOMPARE(QString::fromStdString(logged()), QString("|OpenEditor "));
            } else {
                // Above level 0 the line is queued instead of run, before
                // the browser asks the graph to describe itself.
                QCOMPARE(logged(), std::string());
                const std::string keys = qt_keys_drained();
                QVERIFY2(keys.find(std::string("\xFF.") + dev->name + ".OpenEditor\r") == 0,
                         QByteArray::fromStdString(keys).toPercentEncoding().constData());
            }
            // The browser toggles through its command while editing.
            QVERIFY(press(f, GEDIT_CMD_BROWSER));
            QVERIFY(f->browserPaneClosed());
            QVERIFY(press(f, GEDIT_CMD_BROWSER));
            QVERIFY(!f->browserPaneClosed());
            QVERIFY(press(f, GRAPH_CMD_START_EDITOR));
            QCOMPARE(f->m_bEditing, 0);
            QCOMPARE(modal, level == 0 ? std::vector<int>({1, 0}) : std::vector<int>{});
            modal.clear();
            close_all_frames();
        }
        gui_frame_ops.modal_windows = saved;
        app_link.main_frame = nullptr;
    }

    void aGraphWithoutANameCannotBeEdited()
    {
        gr_device *dev = draw_graph();
        QVERIFY(dev);
        dev->name[0] = '\0';
        GraphFrame *f = top_frame();
        QVERIFY(press(f, GRAPH_CMD_START_EDITOR));
        QCOMPARE(f->m_bEditing, 0);
        QCOMPARE((int)boxes.size(), 1);
        // While drawing the command is ignored without a message.
        dev->page_done = 0;
        press(f, GRAPH_CMD_START_EDITOR);
        QCOMPARE((int)boxes.size(), 1);
        dev->page_done = 1;
    }

    void dockableOffForbidsMovingAndFloatingThePane()
    {
        gr_device *dev = draw_graph();
        QVERIFY(dev);
        GraphFrame *f = top_frame();
        f->m_dockable = 0;
        QVERIFY(press(f, GRAPH_CMD_START_EDITOR));
        QDockWidget *pane = f->browserPane();
        QVERIFY(pane);
        QCOMPARE(pane->objectName(), QString("pane%1").arg(GEDIT_BROWSER_PANE));
        QVERIFY(!(pane->features() & QDockWidget::DockWidgetFloatable));
        QVERIFY(!(pane->features() & QDockWidget::DockWidgetMovable));
    }

    void browserPaneFollowsTheDockingSettings_data()
    {
        QTest::addColumn<int>("dockable");
        QTest::addColumn<int>("guides");
        QTest::addColumn<bool>("floatable");
        QTest::addColumn<bool>("animated");
        QTest::newRow("dockable, guides") << 1 << 1 << true << true;
        QTest::newRow("dockable, no guides") << 1 << 0 << true << false;
        QTest::newRow("not dockable, guides") << 0 << 1 << false << false;
    }

    void browserPaneFollowsTheDockingSettings()
    {
        // The pane floats and moves while dockable is on; the guides
        // (Qt's animated docking) show while dockingguides is on too.
        QFETCH(int, dockable);
        QFETCH(int, guides);
        QFETCH(bool, floatable);
        QFETCH(bool, animated);
        gr_device *dev = draw_graph();
        QVERIFY(dev);
        GraphFrame *f = top_frame();
        const uint8_t kept = gui_prefs.dockingguides;
        gui_prefs.dockingguides = (uint8_t)guides;
        f->m_dockable = dockable;
        QVERIFY(press(f, GRAPH_CMD_START_EDITOR));
        gui_prefs.dockingguides = kept;
        QDockWidget *pane = f->browserPane();
        QVERIFY(pane);
        QCOMPARE(bool(pane->features() & QDockWidget::DockWidgetFloatable), floatable);
        QCOMPARE(bool(pane->features() & QDockWidget::DockWidgetMovable), floatable);
        QCOMPARE(f->dockOptions().testFlag(QMainWindow::AnimatedDocks), animated);
    }

    void graphMenuPointsTheBrowserAndOpensTheDialog()
    {
        gr_device *dev = nullptr;
        GraphFrame *f = editing_frame(&dev);
        QVERIFY(f);
        const std::string g = dev->name;
        GraphBrowser *b = f->browser();
        b->ResetRoot(dev->name);
        b->AppendObject(QString::fromStdString(g + ".plotregion1"), QString::fromStdString(g + ".plotregion1"), 0, 0);
        QCOMPARE(qt_run("." + g + ".Declare plotregion1 = .plotregion.new"), 0);
        qt_keys_drained();
        QVERIFY(choose(f, 33096));
        QCOMPARE(dialogs, std::vector<std::string>{"gr_ed_twoway|" + g + " MODE(title)"});
        QCOMPARE(QString::fromStdString(keys_after_menu()), QString::fromStdString("\xFF." + g + ".BrowserSelect " + g + "\r"));
        // Plot region properties: BrowserSelect, but the browser stays.
        b->setCurrentItem(b->topLevelItem(0));
        qt_keys_drained();
        dialogs.clear();
        QVERIFY(choose(f, 33101));
        QCOMPARE(dialogs, std::vector<std::string>{"gr_ed_plotregion|" + g + ".plotregion1"});
        QCOMPARE(keys_after_menu(), "\xFF." + g + ".BrowserSelect " + g + ".plotregion1\r");
        QCOMPARE(b->currentItem(), b->topLevelItem(0));
        // Reference lines point the browser at the plot region.
        dialogs.clear();
        QVERIFY(choose(f, 33102));
        QCOMPARE(dialogs, std::vector<std::string>{"gr_ed_plotregion|" + g + ".plotregion1 MODE(refline)"});
        QCOMPARE(b->currentItem(), item_at(*b, QString::fromStdString(g + ".plotregion1")));
        // By-graph only for a graph whose dialog is "bygraph"; axes only
        // when the graph has them.
        f->updateControls();
        QVERIFY(!f->menuAction(33100)->isEnabled());
        QVERIFY(!f->menuAction(33119)->isEnabled());
        QVERIFY(f->menuAction(33096)->isEnabled());
        QCOMPARE(qt_run("." + g + "._dialog = \"bygraph\""), 0);
        QCOMPARE(qt_run("." + g + ".Declare xaxis1 = .null.new"), 0);
        f->updateControls();
        QVERIFY(f->menuAction(33100)->isEnabled());
        QVERIFY(f->menuAction(33119)->isEnabled());
        QVERIFY(!f->menuAction(33120)->isEnabled());
        // Apply Scheme only while viewing.
        QVERIFY(!f->menuAction(33121)->isEnabled());
        QVERIFY(f->menuAction(33083)->isEnabled());
    }

    void objectMenuRunsTheMatchingExtraItem()
    {
        gr_device *dev = nullptr;
        GraphFrame *f = editing_frame(&dev);
        QVERIFY(f);
        GraphView *v = f->GetActiveGraphView();
        v->ClearMenuItems();
        f->updateControls();
        QVERIFY(!f->menuAction(33087)->isEnabled());
        // Without the item the entry is greyed: a click on it does nothing.
        clear_log();
        QVERIFY(!choose(f, 33087));
        ui_close_menus();
        QCOMPARE(QString::fromStdString(keys_after_menu()), QString());
        v->AddMenuItem(1, "OBJECT_HIDE_SHOW", "CMD", "global GEDLOG ran");
        f->updateControls();
        const int cmd = v->menuItems().front().object_command;
        QVERIFY(cmd > 0);
        QVERIFY(f->menuAction(cmd)->isEnabled());
        // Deselect needs a selection.
        QVERIFY(!f->menuAction(33086)->isEnabled());
        dev->ged_toolbar_kind = 12;
        f->updateControls();
        QVERIFY(f->menuAction(33086)->isEnabled());
        qt_keys_drained();
        QVERIFY(choose(f, 33086));
        QCOMPARE(keys_after_menu(), std::string("\xFF.") + dev->name + ".ClearSelection\r");
        QVERIFY(choose(f, 33123));
        QCOMPARE(keys_after_menu(), std::string("\xFF.") + dev->name + ".UnlockAll\r");
    }

    void toolButtonsFollowTheToolWhileEditing()
    {
        gr_device *dev = draw_graph();
        QVERIFY(dev);
        GraphFrame *f = top_frame();
        const int tools[] = {32914, 32910, 32909, 33028, 32913};
        f->updateControls();
        for (int id : tools)
            QVERIFY(!f->barAction(id)->isEnabled());
        QVERIFY(press(f, GRAPH_CMD_START_EDITOR));
        struct tool_case {
            int mode, checked_id;
            Qt::CursorShape cursor;
        } cases[] = {
            {2, 32913, Qt::ArrowCursor}, {3, 32909, Qt::CrossCursor}, {4, 32910, Qt::IBeamCursor},
            {6, 33028, Qt::CrossCursor}, {1, 32914, Qt::ArrowCursor},
        };
        for (const tool_case &c : cases) {
            dev->ged_mode = c.mode;
            f->updateControls();
            for (int id : tools) {
                QVERIFY(f->barAction(id)->isEnabled());
                QCOMPARE(f->barAction(id)->isChecked(), id == c.checked_id);
            }
            QCOMPARE(f->GetActiveGraphView()->cursor().shape(), c.cursor);
        }
        // Busy: the wait cursor over the frame and its view, the frame
        // disabled until the graph is done.
        gedi_set_busy(dev, 1);
        QCOMPARE(f->cursor().shape(), Qt::WaitCursor);
        QCOMPARE(f->GetActiveGraphView()->cursor().shape(), Qt::WaitCursor);
        QVERIFY(!f->isEnabled());
        gedi_set_busy(dev, 0);
        QVERIFY(f->isEnabled());
        QCOMPARE(f->GetActiveGraphView()->cursor().shape(), Qt::ArrowCursor);
    }

    void droppedGraphFilesAreOpenedInOrder()
    {
        QVERIFY(draw_graph());
        GraphFrame *f = top_frame();
        qt_keys_drained();
        QCOMPARE(graph_frame_drop_files(f, {"/d/a.GPH", "/d/b.gph", "/d/c.txt", "/d/x.gph\"", "gph"}), 3);
        QCOMPARE(qt_keys_drained(), std::string("graph use `\"/d/a.GPH\"'\rgraph use `\"/d/b.gph\"'\r"
                                                "graph use `\"/d/x.gph\"\"'\r"));
        QVERIFY(boxes.empty());
        // A name that would end the quotes or the line is refused with a
        // message, and the files after it are still opened.
        QCOMPARE(graph_frame_drop_files(f, {"/d/y.gph\"' ; erase z\".gph", "/d/n\n.gph", "/d/ok.gph"}), 1);
        QCOMPARE(qt_keys_drained(), std::string("graph use `\"/d/ok.gph\"'\r"));
        QCOMPARE((int)boxes.size(), 2);
        while (!graph_pending_file_take().isEmpty()) {
        }
    }

    void clicksGoToTheGraphObject()
    {
        gr_device *dev = draw_graph();
        QVERIFY(dev);
        dev->scr_draw_rect[0] = 0;
        dev->scr_draw_rect[1] = 0;
        dev->scr_draw_rect[2] = 400;
        dev->scr_draw_rect[3] = 300;
        dev->ged_pending = 0;
        gui_graph_left_click(dev, 10, 12);
        QCOMPARE(dev->ged_pending, 1);
        QCOMPARE(QString::fromStdString(logged()), QString("|LeftClick 10 12 400 300 "));
        clear_log();
        gui_graph_button_up(dev, 5, 6, 1);
        QCOMPARE(QString::fromStdString(logged()), QString("|ButtonUp 5 6 400 300"));
        gui_graph_button_up(dev, 5, 6, 0);
        QCOMPARE(qt_keys_drained(), std::string("\xFF.") + dev->name + ".ButtonUp 5 6 400 300\r");
        // A graph without a name: pending is set, nothing is sent.
        clear_log();
        dev->ged_pending = 0;
        dev->name[0] = '\0';
        gui_graph_left_click(dev, 1, 1);
        gui_graph_button_up(dev, 1, 1, 1);
        QCOMPARE(dev->ged_pending, 1);
        QCOMPARE(logged(), std::string());
    }

    void controlsTakeTheirCommandsTexts()
    {
        QAction a(nullptr);
        a.setData(1);
        graph_set_control_command(&a, 32942);
        QCOMPARE(a.data().toInt(), 32942);
        QCOMPARE(a.text(), QString("Start/Stop Graph Editor"));
        QCOMPARE(a.toolTip(), QString("Start/Stop Graph Editor"));
        // A command without a text of its own: no caption, an empty tip.
        graph_set_control_command(&a, 12345);
        QCOMPARE(a.data().toInt(), 12345);
        QCOMPARE(a.text(), QString());
        QCOMPARE(a.toolTip(), QString());
        graph_set_control_command(nullptr, 32942);
    }

    void renameSchemeAndHelpGoWhereTheyBelong()
    {
        gr_device *dev = draw_graph();
        QVERIFY(dev);
        GraphFrame *f = top_frame();
        const std::string g = dev->name;
        f->updateControls();
        // Viewing: Apply Scheme and Rename both available.
        QVERIFY(f->menuAction(33121)->isEnabled());
        QVERIFY(f->menuAction(33083)->isEnabled());
        QVERIFY(choose(f, 33083));
        QVERIFY(choose(f, 33121));
        QCOMPARE(dialogs, (std::vector<std::string>{"gr_ed_rename|" + g, "gr_ed_scheme|" + g}));
        static std::vector<int> helps;
        helps.clear();
        auto saved = graph_editor_help_fn;
        graph_editor_help_fn = [](int id) { helps.push_back(id); };
        for (int id : {33111, 33135, 33112, 33113, 33114})
            QVERIFY(choose(f, id));
        QCOMPARE(helps, (std::vector<int>{33111, 119, 120, 121, 122}));
        graph_editor_help_fn = saved;
        // A graph that is not live cannot be renamed.
        dev->name[0] = '\0';
        f->updateControls();
        QVERIFY(!f->menuAction(33083)->isEnabled());
        QVERIFY(!f->menuAction(33121)->isEnabled());
    }

    void graphUnitsScaleToTheDrawingRectangle()
    {
        gr_device dev{};
        struct scale_case {
            int w, h, x, y, ex, ey;
        } cases[] = {
            {400, 200, 32000, 32000, 400, 400}, {200, 400, 32000, 32000, 400, 400},
            {300, 300, 16000, 8000, 150, 75},   {500, 200, 32000, 16000, 500, 200},
            {0, 300, 123, 456, 123, 456},       {300, 0, 123, 456, 123, 456},
        };
        for (const scale_case &c : cases) {
            dev.scr_draw_rect[0] = 10;
            dev.scr_draw_rect[1] = 20;
            dev.scr_draw_rect[2] = 10 + c.w;
            dev.scr_draw_rect[3] = 20 + c.h;
            QPoint p(c.x, c.y);
            graph_to_window(&dev, &p);
            QCOMPARE(p, QPoint(c.ex, c.ey));
        }
        QPoint p(7, 8);
        graph_to_window(nullptr, &p);
        QCOMPARE(p, QPoint(7, 8));
    }

    void theBridgesRequestsReachTheFrameAndItsMenus()
    {
        gr_device *dev = draw_graph();
        QVERIFY(dev);
        GraphFrame *f = top_frame();
        // The graph's starteditor reaches the frame as its command.
        QVERIFY(gedi_host.frame_command && gedi_host.editing && gedi_host.frame_editing);
        QCOMPARE(gedi_host.editing(), 0);
        QCOMPARE(gedi_host.frame_editing(dev), 0);
        gedi_host.frame_command(dev, GEDI_CMD_START_STOP);
        QCOMPARE(f->m_bEditing, 1);
        QCOMPARE(gedi_host.editing(), 1);
        // The frame tells its state, so a second starteditor leaves it on.
        QCOMPARE(gedi_host.frame_editing(dev), 1);
        QCOMPARE(gedi_host.editor_frame(dev), (void *)f);
        // "rightmenu" with the browser's menu pending shows that menu.
        GraphBrowser *b = f->browser();
        b->ResetRoot(dev->name);
        b->AppendObject(QString(dev->name) + ".t", QString(dev->name) + ".t", 0, 0);
        b->expandAll();
        QApplication::processEvents();
        QTest::mousePress(b->viewport(), Qt::RightButton, {},
                          b->visualItemRect(item_at(*b, QString(dev->name) + ".t")).center());
        QVERIFY(b->HasPendingMenu());
        static int menus = 0;
        menus = 0;
        GraphBrowser::menu_exec_fn = [](QMenu *, const QPoint &) {
            ++menus;
            return 0;
        };
        gedi_host.right_menu_add(dev, 0, "OBJECT_HIDE_SHOW", "CMD", "display 1");
        QCOMPARE((int)f->GetActiveGraphView()->menuItems().size(), 1);
        gedi_host.right_menu_show(dev);
        QCOMPARE(menus, 1);
        QVERIFY(!b->HasPendingMenu());
        // Nothing pending: nothing shown.
        gedi_host.right_menu_show(dev);
        QCOMPARE(menus, 1);
        gedi_host.right_menu_clear(dev);
        QVERIFY(f->GetActiveGraphView()->menuItems().empty());
        gedi_host.frame_command(dev, GEDI_CMD_START_STOP);
        QCOMPARE(f->m_bEditing, 0);
        QCOMPARE(gedi_host.frame_editing(dev), 0);
    }

    void recordingsListPlaysSafePathsOnly()
    {
        gr_device *dev = nullptr;
        GraphFrame *f = editing_frame(&dev);
        QVERIFY(f);
        graph_recordings() = {{"one", "bad"}, {"/r/one.grec", "/r/b\"'; erase x.grec"}};
        qt_keys_drained();
        // The editor's own recording commands: no menu or list of the
        // window carries them (the play button's list has commands of its
        // own), so they are sent as the editor sends them.
        QVERIFY(f->onCommand(GEDIT_CMD_RECORDING_FIRST));
        // Kept out of the Review history below debug level 3.
        QCOMPARE(qt_keys_drained(), std::string("\xFF.") + dev->name + ".RecorderPlay `\"/r/one.grec\"'\r");
        QCOMPARE(graph_last_recording(), std::string("one"));
        QCOMPARE(graph_last_recording_index(), 0);
        QVERIFY(f->onCommand(GEDIT_CMD_RECORDING_FIRST + 1));
        QCOMPARE(qt_keys_drained(), std::string());
        QCOMPARE((int)boxes.size(), 1);
        QCOMPARE(graph_last_recording(), std::string("one"));
        // An entry that does not exist counts as handled and does nothing.
        QVERIFY(f->onCommand(GEDIT_CMD_RECORDING_FIRST + 7));
        QCOMPARE(qt_keys_drained(), std::string());
        graph_recordings() = {};
    }
};

QTEST_MAIN(GraphEditorTest)
#include "gedit_test.moc"
