// The graph frame and its preferences: default placements, a stored
// placement of the wrong length ignored, a second frame cascaded 25 by 25,
// nothing written for an automation server; the menus' accelerator
// suffixes and keys; Open's quoted `graph use` lines and the queued paths
// (an unsafe path refused); Undo and Redo; the graph's "CMD" menu items;
// the close that is refused while any graph draws; the last graph's close
// sending Start/Stop Graph Editor once; Ctrl+Page Up/Down and Ctrl+F4 in
// the view; Print through the frame.
#include <QApplication>
#include <QPrintDialog>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

#include <cstring>
#include <string>

#include "../qt_test_util.h"
#include "../user_input.h"
#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/device/gr_devlist.h"
#include "kernel/graphics/screen/scr_device.h"
#include "kernel/interp/core/files/adopath.h"
#include "kernel/interp/flow/prefix_cmds.h"
#include "kernel/programs/cls/cls_item.h"
#include "kernel/programs/cls/cls_ref.h"
#include "kernel/interp/core/win_prefs.h"
#include "platform/settings_store.h"
#include "ui/app/gui_app.h"
#include "ui/filedlg/file_dialogs.h"
#include "ui/graph/gedit_mode.h"
#include "ui/graph/graph_child.h"
#include "ui/graph/graph_document.h"
#include "ui/graph/graph_frame.h"
#include "ui/graph/graph_frame_cmds.h"
#include "ui/graph/graph_prefs.h"
#include "ui/graph/graph_print_dialog.h"
#include "ui/graph/graph_render.h"
#include "ui/graph/graph_view.h"
#include "ui/mainframe/main_windows.h"
#include "ui/msgbox/gui_msgbox.h"
#include "ui/shell/gui_ui_helpers.h"

namespace {

char ring[1 << 16];

const gui_monitor large_screen[] = {{{0, 0, 1920, 1080}, {0, 0, 1920, 1080}}};
const gui_monitor small_screen[] = {{{0, 0, 1024, 700}, {0, 0, 1024, 700}}};

// A graph window drawn by the kernel: a line on a white page. The kernel
// draws into the window of the unnamed graph; naming it afterwards, as a
// graph object's graph is named, lets the next drawing open a new window.
int graph_number = 0;
bool draw_graph()
{
    if (qt_run("gdi init 6 4 255 255 255") != 0 || qt_run("gdi line 100 100 20000 20000") != 0 || qt_run("gdi end") != 0)
        return false;
    QApplication::processEvents();
    gr_device *dev = gr_device_find(GR_KIND_WINDOW, "");
    if (!dev || !dev->win_view)
        return false;
    std::snprintf(dev->name, sizeof dev->name, "g%d", ++graph_number);
    return true;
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

std::string stored(const char *key, const char *name)
{
    std::string v;
    return settings_get(key, name, v) == 0 ? v : std::string("(none)");
}

int start_stop_count = 0;
void (*original_start_stop)(GraphFrame *) = nullptr;
void counting_start_stop(GraphFrame *f)
{
    ++start_stop_count;
    original_start_stop(f);
}

int boxes = 0;
bool (*saved_export_dialog)(gr_device *, bool) = nullptr;
int (*saved_question)(QWidget *, const std::string &, const std::string &) = nullptr;
std::string prompt_answer;
bool prompt_asked = false;
bool test_prompt(GraphFrame *, std::string *text)
{
    prompt_asked = true;
    if (prompt_answer.empty())
        return false;
    *text = prompt_answer;
    return true;
}

// Chooses the frame's menu item of the command with the mouse, as a user
// does (the frame shown first); false when the item is not there, hidden
// or greyed.
bool choose(GraphFrame *f, int id)
{
    if (!f->isVisible()) {
        f->show();
        if (!QTest::qWaitForWindowExposed(f))
            return false;
    }
    QAction *a = f->menuAction(id);
    return a && ui_click_menu_item(f->menuBar(), a);
}

// Chooses the item of the active graph's own menu (a right click on it)
// with the caption.
bool choose_in_graph_menu(GraphFrame *f, const char *key)
{
    GraphView *v = f->GetActiveGraphView();
    if (!v)
        return false;
    if (!f->isVisible()) {
        f->show();
        if (!QTest::qWaitForWindowExposed(f))
            return false;
    }
    QString caption = gui_text_menu(key);
    caption.remove(QLatin1Char('&'));
    return ui_context_menu_choose(v, v->rect().center(), caption.section(QLatin1Char('\t'), 0, 0));
}

}  // namespace

class GraphFrameTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The print dialog is answered: print where the test has set.
        graph_print_dialog_run = [](QPrintDialog *) { return GRAPH_PRINT_AS_SET; };
        sysdirs.base = KORVA_SOURCE_DIR "/ado/base/";
        QVERIFY(qt_kernel_start());
        kbd_ring_attach(ring, sizeof ring);
        graph_render_install();
        graph_frame_install();
        gui_monitors_override(large_screen, 1);
        original_start_stop = graph_start_stop_editor_fn;
        saved_export_dialog = graph_export_dialog_fn;
        saved_question = graph_save_question_fn;
    }
    void cleanup()
    {
        close_all_frames();
        qt_keys_drained();
        gui_app.server_mode = 0;
        gui_monitors_override(large_screen, 1);
        graph_start_stop_editor_fn = original_start_stop;
        graph_prompt_open_fn = graph_prompt_graph_files;
        while (!graph_pending_file_take().isEmpty()) {
        }
    }

    void defaultPlacements()
    {
        struct placement_case {
            const char *what;
            const gui_monitor *screen;
            int server;
            bool edit;
            gui_rect normal;
        } cases[] = {
            {"viewing", large_screen, 0, false, {50, 50, 50 + 724 + 2, 50 + 618 + 10}},
            {"viewing, small screen", small_screen, 0, false, {0, 0, 500, 462}},
            {"viewing, automation", large_screen, 1, false, {-700, -700, -200, -238}},
            {"editing", large_screen, 0, true, {50, 50, 50 + 24 + 2 + 858, 50 + 618 + 10}},
            {"editing, small screen", small_screen, 0, true, {0, 0, 610, 424}},
        };
        for (const placement_case &c : cases) {
            gui_monitors_override(c.screen, 1);
            gui_app.server_mode = (uint8_t)c.server;
            gui_placement p;
            if (c.edit)
                p = graph_edit_default_placement();
            else
                CGraphPrefManager::Instance().SetDefaults(&p);
            QVERIFY2(p.normal == c.normal, c.what);
            QCOMPARE(p.length, 44);
            QCOMPARE(p.show_cmd, (int32_t)GUI_SHOW_NORMAL);
        }
    }

    void storedPlacementOfAnotherLengthIsIgnored()
    {
        CGraphPrefManager &m = CGraphPrefManager::Instance();
        gui_placement want;
        want.normal = {300, 200, 900, 700};
        const QByteArray good = gui_placement_bytes(want);
        struct length_case {
            QByteArray bytes;
            bool kept;
        } cases[] = {{good, true}, {good.left(40), false}, {good + QByteArray(4, '\0'), false}, {QByteArray(), false}};
        gui_placement dflt;
        m.SetDefaults(&dflt);
        for (const length_case &c : cases) {
            m.WriteBinary(CGraphPrefManager::PLACEMENT, c.bytes);
            m.Load();
            QCOMPARE(m.placement.normal == want.normal, c.kept);
            if (!c.kept)
                QVERIFY(m.placement.normal == dflt.normal);
        }
    }

    void loadCascadesTheSecondFrame()
    {
        CGraphPrefManager &m = CGraphPrefManager::Instance();
        gui_placement p;
        p.normal = {100, 120, 800, 720};
        m.WriteBinary(CGraphPrefManager::PLACEMENT, gui_placement_bytes(p));
        auto *first = new GraphFrame;
        first->show();
        auto *second = new GraphFrame;
        second->show();
        QApplication::processEvents();
        m.Load();
        // The lowest frame (the one activated longest ago) is placed first.
        const std::vector<GraphFrame *> frames = GraphFrame::frames();
        QCOMPARE((int)frames.size(), 2);
        const gui_rect lower = gui_placement_of(frames.back()).normal;
        const gui_rect upper = gui_placement_of(frames.front()).normal;
        QVERIFY(lower == p.normal);
        QCOMPARE(upper.left, lower.left + 25);
        QCOMPARE(upper.top, lower.top + 25);
        QCOMPARE(upper.width(), lower.width());
        QCOMPARE(upper.height(), lower.height());
    }

    void theOpenerCascadesANewFrameAndRestoresAMinimisedOne()
    {
        CGraphPrefManager &m = CGraphPrefManager::Instance();
        gui_placement p;
        p.normal = {100, 120, 800, 720};
        p.show_cmd = GUI_SHOW_MINIMIZED;
        m.WriteBinary(CGraphPrefManager::PLACEMENT, gui_placement_bytes(p));
        m.Load();
        QMdiArea *first = graph_frame_area_for_open(nullptr, 1);
        QVERIFY(first);
        auto *one = qobject_cast<GraphFrame *>(first->window());
        QVERIFY(one);
        QVERIFY(!one->isMinimized());
        QVERIFY(gui_placement_of(one).normal == p.normal);
        // Without new_frame the frame on top is used again.
        QCOMPARE(graph_frame_area_for_open(nullptr, 0), first);
        QMdiArea *second = graph_frame_area_for_open(nullptr, 1);
        QVERIFY(second && second != first);
        const gui_rect r = gui_placement_of(second->window()).normal;
        QCOMPARE(r.left, 125);
        QCOMPARE(r.top, 145);
        QCOMPARE(r.width(), p.normal.width());
        QCOMPARE(GraphFrame::frames().front(), qobject_cast<GraphFrame *>(second->window()));
        QCOMPARE(graph_frame_area_for_open(nullptr, 0), second);
    }

    void aNamedSetBringsItsOwnPlacement()
    {
        CGraphPrefManager &m = CGraphPrefManager::Instance();
        gui_placement plain, in_set;
        plain.normal = {60, 70, 700, 600};
        in_set.normal = {400, 300, 1000, 900};
        m.WriteBinary(CGraphPrefManager::PLACEMENT, gui_placement_bytes(plain));
        settings_set("Work\\GraphWindow", CGraphPrefManager::PLACEMENT,
                     gui_placement_bytes(in_set).toHex().toStdString().c_str());
        winpref.active_set = "Work";
        m.Load();
        winpref.active_set.clear();
        QVERIFY(m.placement.normal == in_set.normal);
        // The set's copy became the current one.
        m.Load();
        QVERIFY(m.placement.normal == in_set.normal);
        settings_delete("Work", nullptr);
    }

    void saveWritesThePlacementExceptForAnAutomationServer()
    {
        CGraphPrefManager &m = CGraphPrefManager::Instance();
        settings_delete("GraphWindow", CGraphPrefManager::PLACEMENT);
        auto *f = new GraphFrame;
        gui_placement p;
        p.normal = {210, 220, 910, 820};
        gui_placement_apply(f, p);
        f->show();
        QApplication::processEvents();

        gui_app.server_mode = 1;
        m.Save();
        QCOMPARE(stored("GraphWindow", CGraphPrefManager::PLACEMENT), std::string("(none)"));
        QCOMPARE(stored("GraphWindow\\CommandBars", CGraphPrefManager::BARS_VALUE), std::string("(none)"));

        gui_app.server_mode = 0;
        m.Save();
        QByteArray bytes;
        QVERIFY(m.GetBinary(CGraphPrefManager::PLACEMENT, &bytes));
        QCOMPARE(bytes.size(), 44);
        gui_placement back;
        QCOMPARE(gui_placement_from_bytes(bytes, &back), 0);
        QVERIFY(back.normal == gui_placement_of(f).normal);
        // The frame's bars went with it.
        QVERIFY(stored("GraphWindow\\CommandBars", CGraphPrefManager::BARS_VALUE) != "(none)");

        // Reset forgets them all.
        m.Reset();
        QCOMPARE(stored("GraphWindow", CGraphPrefManager::PLACEMENT), std::string("(none)"));
        QCOMPARE(stored("GraphWindow\\CommandBars", CGraphPrefManager::BARS_VALUE), std::string("(none)"));
    }

    void thePlacementIsSavedUnderTheStatesName()
    {
        GraphFrame f;
        gui_placement p;
        p.normal = {230, 240, 930, 840};
        gui_placement_apply(&f, p);
        f.show();
        QApplication::processEvents();
        struct state_case {
            int editing;
            int server;
            bool viewing_written, editing_written;
        } cases[] = {{0, 0, true, false}, {1, 0, false, true}, {0, 1, false, false}, {1, 1, false, true}};
        for (const state_case &c : cases) {
            settings_delete("GraphWindow", CGraphPrefManager::PLACEMENT);
            settings_delete("GraphWindow", CGraphPrefManager::EDIT_PLACEMENT);
            // The frame's state as the placement routine reads it (no graph).
            f.m_bEditing = c.editing;
            gui_app.server_mode = (uint8_t)c.server;
            gui_graph_save_placement(&f);
            QCOMPARE(stored("GraphWindow", CGraphPrefManager::PLACEMENT) != "(none)", c.viewing_written);
            QCOMPARE(stored("GraphWindow", CGraphPrefManager::EDIT_PLACEMENT) != "(none)", c.editing_written);
        }
        f.m_bEditing = 0;
        gui_app.server_mode = 0;
    }

    // Each menu's items in their order, 0 for a separator (the recorder's
    // submenu reads -1).
    void menusHoldTheirItemsBetweenTheirSeparators()
    {
        GraphFrame f;
        struct menu_case {
            const char *menu;
            QList<int> ids;
        } cases[] = {
            {"FILE", {57601, 57602, 57603, 57604, 0, 32942, 0, 57607, 0, 32872}},
            {"EDIT", {33081, 33082, 0, 57634, 0, 33083, 0, 33121, 0, 32839}},
            {"OBJECT", {33087, 33088, 33124, 33123, 33125, 0, 33092, 33127, 33130, 33126, 33095, 0, 33086}},
            {"GRAPHEDITOR_GRAPH", {33096, 33097, 33098, 33099, 0, 33100, 33101, 33102, 0, 33103, 0, 33119, 33120}},
            {"TOOLS", {32914, 32910, 32909, 33028, 32913, 0, -1, 0, 33108}},
            {"GRAPHEDITOR_GRAPH_RECORDER_M", {33157, 33162, 0, 33159, 33160, 0, 33161}},
            {"HELP", {33111, 33135, 33112, 33113, 33114}},
        };
        for (const menu_case &c : cases) {
            auto *menu = f.findChild<QMenu *>(QString::fromLatin1(c.menu));
            QVERIFY2(menu, c.menu);
            QList<int> ids;
            for (QAction *a : menu->actions())
                ids << (a->isSeparator() ? 0 : a->menu() && a->data().toInt() == 0 ? -1 : a->data().toInt());
            QVERIFY2(ids == c.ids, c.menu);
        }
    }

    void menusCarryTheSuffixesAndKeys()
    {
        GraphFrame f;
        struct item_case {
            int id;
            const char *suffix;
            QKeySequence key;
        } cases[] = {
            {33081, "Ctrl-Z", QKeySequence(Qt::CTRL | Qt::Key_Z)}, {33082, "Ctrl-Y", QKeySequence(Qt::CTRL | Qt::Key_Y)},
            {33088, "Del", QKeySequence(Qt::Key_Delete)},          {33086, "Ctrl-D", QKeySequence(Qt::CTRL | Qt::Key_D)},
            {32914, "Ctrl-K", QKeySequence(Qt::CTRL | Qt::Key_K)}, {32910, "Ctrl-T", QKeySequence(Qt::CTRL | Qt::Key_T)},
            {32909, "Ctrl-L", QKeySequence(Qt::CTRL | Qt::Key_L)}, {33028, "Ctrl-M", QKeySequence(Qt::CTRL | Qt::Key_M)},
            {32913, "Ctrl-G", QKeySequence(Qt::CTRL | Qt::Key_G)},
            {57601, nullptr, QKeySequence(Qt::CTRL | Qt::Key_O)},   {57602, nullptr, QKeySequence(Qt::CTRL | Qt::Key_W)},
            {57603, nullptr, QKeySequence(Qt::CTRL | Qt::Key_S)},   {57604, nullptr, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
            {57607, nullptr, QKeySequence(Qt::CTRL | Qt::Key_P)},   {57634, nullptr, QKeySequence(Qt::CTRL | Qt::Key_C)},
        };
        for (const item_case &c : cases) {
            QAction *a = f.menuAction(c.id);
            QVERIFY2(a, std::to_string(c.id).c_str());
            if (c.suffix)
                QVERIFY2(a->text().endsWith(QLatin1Char('\t') + QLatin1String(c.suffix)), qPrintable(a->text()));
            else
                QVERIFY(!a->text().contains(QLatin1Char('\t')));
            QCOMPARE(a->shortcut(), c.key);
        }
        // The bars: Standard in its order, the editing bars hidden while viewing.
        QList<int> ids;
        for (QAction *a : f.standardBar()->actions())
            if (!a->isSeparator())
                ids << a->data().toInt();
        QCOMPARE(ids, (QList<int>{57601, 57603, 57607, 57634, 33083, 32942, 33108, 33086, 33081, 33082, 33151, 33152,
                                  33153}));
        QVERIFY(f.toolModesBar()->isHidden());
        QVERIFY(f.objectBar()->isHidden());
        QCOMPARE(GraphFrame::barIconSide(false, false), 16);
        QCOMPARE(GraphFrame::barIconSide(false, true), 24);
        QCOMPARE(GraphFrame::barIconSide(true, true), 24);
        // The editor's commands and Start/Stop are disabled in viewing.
        f.updateControls();
        QVERIFY(!f.menuAction(32942)->isEnabled());
        QVERIFY(!f.menuAction(33088)->isEnabled());
        QVERIFY(f.menuAction(57601)->isEnabled());
        QVERIFY(!f.menuAction(33081)->isEnabled());
    }

    void splitTextKeepsEmptyPieces()
    {
        struct split_case {
            std::string text;
            std::vector<std::string> want;
        } cases[] = {
            {"a*b*c", {"a", "b", "c"}},
            {"one", {"one"}},
            {"a**b", {"a", "", "b"}},
            {"", {""}},
        };
        for (const split_case &c : cases)
            QVERIFY(graph_split_text(c.text, "*") == c.want);
    }

    void openSubmitsOneQuotedLinePerFile()
    {
        GraphFrame f;
        graph_prompt_open_fn = test_prompt;
        QTemporaryDir dir;
        const std::string folder = dir.path().toStdString();
        // Three names in one folder, as the dialog answers them.
        prompt_answer = folder + std::string("\0a.gph\0b c.gph\0d\"q.gph", 22);
        QVERIFY(choose(&f, GRAPH_CMD_FILE_OPEN));
        const std::string keys = qt_keys_drained();
        const std::string want = "graph use `\"" + folder + "/a.gph\"'\r" + "graph use `\"" + folder + "/b c.gph\"'\r" +
                                 "graph use `\"" + folder + "/d\"q.gph\"'\r";
        QCOMPARE(QString::fromStdString(keys), QString::fromStdString(want));
        QCOMPARE(graph_pending_file_take(), QString::fromStdString(folder + "/a.gph"));
        QCOMPARE(graph_pending_file_take(), QString::fromStdString(folder + "/b c.gph"));
        QCOMPARE(graph_pending_file_take(), QString::fromStdString(folder + "/d\"q.gph"));
        QVERIFY(graph_pending_file_take().isEmpty());

        // One file: the path as the dialog gave it.
        prompt_answer = folder + "/one.gph";
        QVERIFY(choose(&f, GRAPH_CMD_FILE_OPEN));
        QCOMPARE(QString::fromStdString(qt_keys_drained()),
                 QString::fromStdString("graph use `\"" + folder + "/one.gph\"'\r"));
        QCOMPARE(graph_pending_file_take(), QString::fromStdString(folder + "/one.gph"));

        // Cancel sends nothing.
        prompt_answer.clear();
        QVERIFY(choose(&f, GRAPH_CMD_FILE_OPEN));
        QVERIFY(qt_keys_drained().empty());

        // Open is disabled, and does nothing, while the frame edits (edit
        // mode set on the frame alone: without a graph no user reaches it).
        f.m_bEditing = 1;
        f.updateControls();
        QVERIFY(!f.menuAction(GRAPH_CMD_FILE_OPEN)->isEnabled());
        prompt_asked = false;
        prompt_answer = folder + "/one.gph";
        QVERIFY(!choose(&f, GRAPH_CMD_FILE_OPEN));
        QTest::keyClick(&f, Qt::Key_O, Qt::ControlModifier);
        ui_close_menus();
        QVERIFY(!prompt_asked);
        QVERIFY(qt_keys_drained().empty());
        f.m_bEditing = 0;
    }

    void openRefusesAPathThatCannotBeQuoted()
    {
        GraphFrame f;
        graph_prompt_open_fn = test_prompt;
        gui_msgbox_hooks.run = [](QMessageBox *b) {
            ++boxes;
            b->done(0);
        };
        const char *bad[] = {"/tmp/a$b.gph", "/tmp/a`b'.gph", "/tmp/a\nrm x.gph", "/tmp/a\x01.gph", "/tmp/a\xff.gph"};
        for (const char *p : bad) {
            prompt_answer = p;
            boxes = 0;
            QVERIFY(choose(&f, GRAPH_CMD_FILE_OPEN));
            const bool boxed = boxes == 1;
            QVERIFY2(boxed, p);
            QVERIFY2(qt_keys_drained().empty(), p);
            QVERIFY2(graph_pending_file_take().isEmpty(), p);
        }
        // In a list of files only the unsafe one is left out.
        prompt_answer = std::string("/tmp\0ok.gph\0b$d.gph\0ok2.gph", 27);
        boxes = 0;
        QCOMPARE(graph_open_chosen(&f, "", prompt_answer), 2);
        QCOMPARE(QString::fromStdString(qt_keys_drained()),
                 QString("graph use `\"/tmp/ok.gph\"'\rgraph use `\"/tmp/ok2.gph\"'\r"));
        QCOMPARE(boxes, 1);
        gui_msgbox_hooks.run = nullptr;
    }

    void undoAndRedoTexts()
    {
        struct text_case {
            bool redo;
            std::string description;
            QString tail;
        } cases[] = {
            {false, "", QStringLiteral("\tCtrl-Z")},
            {true, "", QStringLiteral("\tCtrl-Y")},
            {false, "move text", QStringLiteral(" - move text\tCtrl-Z")},
        };
        for (const text_case &c : cases) {
            const QString t = graph_undo_text(c.redo, c.description);
            QVERIFY2(t.endsWith(c.tail), qPrintable(t));
            QCOMPARE(t.count(QLatin1Char('\t')), 1);
            QCOMPARE(t.contains(QLatin1String(" - ")), !c.description.empty());
        }
        // Below debug level 3 the line is hidden.
        graph_push_undo_redo(false);
        graph_push_undo_redo(true);
        QCOMPARE(QString::fromStdString(qt_keys_drained()), QString::fromStdString("\xffgr_undo\r\xffgr_redo\r"));
    }

    void graphWindowsOpenAsTabsOfOneFrame()
    {
        QVERIFY(draw_graph());
        QVERIFY(draw_graph());
        GraphFrame *f = top_frame();
        QVERIFY(f);
        QCOMPARE((int)GraphFrame::frames().size(), 1);
        QCOMPARE((int)f->children().size(), 2);
        QCOMPARE(f->graphChildren(), 2);
        QCOMPARE(f->graphArea()->viewMode(), QMdiArea::TabbedView);
        QVERIFY(f->activeDevice());
        // Undo and Redo stay disabled while viewing.
        f->updateControls();
        QVERIFY(!f->menuAction(GRAPH_CMD_UNDO)->isEnabled());
        QVERIFY(!f->barAction(GRAPH_CMD_REDO)->isEnabled());
        QVERIFY(f->barAction(GRAPH_CMD_FILE_OPEN)->isEnabled());
    }

    // The main window's lists reach the graphs: its graph list holds their
    // views, the top graph is one of them, and Close All Graphs closes
    // their frame.
    void theMainWindowsListsAndCloseAllReachTheGraphs()
    {
        QVERIFY(draw_graph());
        QVERIFY(draw_graph());
        QCOMPARE(main_graph_windows().size(), size_t(2));
        QVERIFY(qobject_cast<GraphView *>(main_find_top_graph()));
        main_notify_graph_windows();
        QApplication::processEvents();
        QVERIFY(GraphFrame::frames().empty());
        QVERIFY(main_graph_windows().empty());
    }

    void ctrlTabSwitchesOnlyWhileViewing()
    {
        QVERIFY(draw_graph());
        QVERIFY(draw_graph());
        GraphFrame *f = top_frame();
        QVERIFY(f);
        f->show();
        QApplication::processEvents();
        const std::vector<GraphChild *> kids = f->children();
        QCOMPARE((int)kids.size(), 2);
        struct tab_case {
            int editing;
            bool switches;
        } cases[] = {{1, false}, {0, true}};
        for (const tab_case &c : cases) {
            f->graphArea()->setActiveSubWindow(kids[0]);
            // Edit mode set on the frame: these graphs have no graph object.
            f->m_bEditing = c.editing;
            QWidget *target = f->GetActiveGraphView();
            QTest::keyPress(target, Qt::Key_Control);
            QTest::keyClick(target, Qt::Key_Tab, Qt::ControlModifier);
            QTest::keyRelease(target, Qt::Key_Control);
            QApplication::processEvents();
            QCOMPARE(f->activeChild() != kids[0], c.switches);
        }
        f->m_bEditing = 0;
    }

    void cmdMenuItemsRunOnce()
    {
        QVERIFY(draw_graph());
        GraphFrame *f = top_frame();
        QVERIFY(f);
        GraphView *v = f->GetActiveGraphView();
        QVERIFY(v);
        qt_keys_drained();
        v->AddMenuItem(1, "OBJECT_DELETE", "CMD", "display 11");
        v->AddMenuItem(2, "OBJECT_HIDE_SHOW", "DLG", "display 22");
        v->AddMenuItem(3, "OBJECT_LOCK_UNLOCK_OBJECT", "CMD", "display 33");
        QCOMPARE((int)v->menuItems().size(), 3);
        // The frame routes the chosen item to the active view (the way the
        // editor's Object menu and browser send it: no item of the viewing
        // window carries the command).
        QVERIFY(f->onCommand(GRAPH_CMD_MENU_FIRST));
        QCOMPARE(QString::fromStdString(qt_keys_drained()), QString::fromStdString("\xff" "display 11\r"));
        QVERIFY(v->menuItems().empty());
        // Chosen again, nothing is left to run.
        f->onCommand(GRAPH_CMD_MENU_FIRST);
        QVERIFY(qt_keys_drained().empty());
        // An item of another kind runs nothing and drops the items too.
        v->AddMenuItem(1, "OBJECT_DELETE", "DLG", "display 44");
        f->onCommand(GRAPH_CMD_MENU_FIRST);
        QVERIFY(qt_keys_drained().empty());
        QVERIFY(v->menuItems().empty());
    }

    void closeIsRefusedWhileAnyGraphDraws()
    {
        QVERIFY(draw_graph());
        QVERIFY(draw_graph());
        QPointer<GraphFrame> f = top_frame();
        QVERIFY(f);
        const std::vector<GraphChild *> kids = f->children();
        QCOMPARE((int)kids.size(), 2);
        // The child that is not active is still being drawn.
        GraphChild *other = f->activeChild() == kids[0] ? kids[1] : kids[0];
        gr_device *drawing = other->view()->GetDevice();
        QVERIFY(drawing);
        QVERIFY(f->activeDevice() != drawing);
        drawing->page_done = 0;
        QVERIFY(!f->close());
        QApplication::processEvents();
        QVERIFY(f);
        QCOMPARE((int)f->children().size(), 2);
        QCOMPARE(f->graphChildren(), 2);
        // Once the drawing is done the same request closes the frame.
        drawing->page_done = 1;
        QVERIFY(f->close());
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        QVERIFY(!f);
        QVERIFY(GraphFrame::frames().empty());
    }

    void theLastGraphClosingSendsStartStopOnce()
    {
        QVERIFY(draw_graph());
        GraphFrame *f = top_frame();
        QVERIFY(f);
        QCOMPARE((int)f->children().size(), 1);
        start_stop_count = 0;
        graph_start_stop_editor_fn = counting_start_stop;
        // Edit mode set on the frame: the graph here has no graph object,
        // which the editor's own start asks.
        f->m_bEditing = 1;
        QVERIFY(choose(f, GRAPH_CMD_FILE_CLOSE));
        QApplication::processEvents();
        QCOMPARE(start_stop_count, 1);
        QCOMPARE(f->m_bEditing, 0);
        QVERIFY(f->children().empty());
        QCOMPARE(f->graphChildren(), 0);
        // The frame whose last child closed stays open.
        QVERIFY(GraphFrame::frames().size() == 1);

        // While viewing, closing the last graph sends nothing.
        QVERIFY(draw_graph());
        start_stop_count = 0;
        QVERIFY(choose(f, GRAPH_CMD_FILE_CLOSE));
        QApplication::processEvents();
        QCOMPARE(start_stop_count, 0);
    }

    void aCancelledQuestionKeepsTheFrameAndItsPlacementUnsaved()
    {
        QVERIFY(draw_graph());
        QVERIFY(draw_graph());
        QPointer<GraphFrame> f = top_frame();
        QVERIFY(f);
        // Both graphs have unsaved edits.
        for (GraphChild *c : f->children()) {
            const std::string obj = std::string(".") + c->view()->GetDevice()->name;
            QCOMPARE(qt_run(obj + " = .null.new"), 0);
            QCOMPARE(qt_run(obj + ".Declare double dirty = 1"), 0);
            QVERIFY(c->document()->IsModified());
        }
        static std::vector<int> answers;
        static int asked;
        graph_save_question_fn = [](QWidget *, const std::string &, const std::string &) {
            return asked < (int)answers.size() ? answers[asked++] : 2;
        };
        settings_delete("GraphWindow", CGraphPrefManager::PLACEMENT);
        // Don't save for the first, Cancel for the second.
        answers = {1, 2};
        asked = 0;
        QVERIFY(!f->close());
        QApplication::processEvents();
        QVERIFY(f);
        QCOMPARE(asked, 2);
        QCOMPARE((int)f->children().size(), 2);
        QCOMPARE(stored("GraphWindow", CGraphPrefManager::PLACEMENT), std::string("(none)"));
        // The first graph's answer took effect: only the second asks again.
        answers = {1};
        asked = 0;
        QVERIFY(f->close());
        QCOMPARE(asked, 1);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        QVERIFY(!f);
        QVERIFY(stored("GraphWindow", CGraphPrefManager::PLACEMENT) != "(none)");
        graph_save_question_fn = saved_question;
    }

    void undoAndRedoGoToTheKernelOnlyWhileEditing()
    {
        QVERIFY(draw_graph());
        GraphFrame *f = top_frame();
        QVERIFY(f);
        qt_keys_drained();
        // The routing itself: Undo and Redo are greyed while there is
        // nothing to undo, so no click or key reaches them here.
        QVERIFY(f->onCommand(GRAPH_CMD_UNDO));
        QVERIFY(qt_keys_drained().empty());
        f->m_bEditing = 1;
        f->onCommand(GRAPH_CMD_UNDO);
        f->onCommand(GRAPH_CMD_REDO);
        QCOMPARE(QString::fromStdString(qt_keys_drained()), QString::fromStdString("\xffgr_undo\r\xffgr_redo\r"));
        // Nothing to undo: the items stay disabled, with the plain texts.
        f->updateControls();
        QVERIFY(!f->barAction(GRAPH_CMD_UNDO)->isEnabled());
        QCOMPARE(f->barAction(GRAPH_CMD_UNDO)->text(), graph_undo_text(false, ""));
        QCOMPARE(f->barAction(GRAPH_CMD_REDO)->text(), graph_undo_text(true, ""));
        f->m_bEditing = 0;
    }

    void pageKeysSwitchAndCtrlF4Closes()
    {
        QVERIFY(draw_graph());
        QVERIFY(draw_graph());
        QVERIFY(draw_graph());
        GraphFrame *f = top_frame();
        QVERIFY(f);
        const std::vector<GraphChild *> kids = f->children();
        QCOMPARE((int)kids.size(), 3);
        f->graphArea()->setActiveSubWindow(kids[0]);
        struct key_case {
            int key;
            int want;
        } cases[] = {{Qt::Key_PageDown, 1}, {Qt::Key_PageDown, 2}, {Qt::Key_PageUp, 1}, {Qt::Key_PageUp, 0}};
        for (const key_case &c : cases) {
            QTest::keyClick(f->GetActiveGraphView(), (Qt::Key)c.key, Qt::ControlModifier);
            QCOMPARE(f->activeChild(), kids[c.want]);
        }
        // Ctrl+F4 closes the active graph only.
        QPointer<GraphChild> gone = f->activeChild();
        QTest::keyClick(f->GetActiveGraphView(), Qt::Key_F4, Qt::ControlModifier);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        QVERIFY(!gone);
        QCOMPARE((int)f->children().size(), 2);
    }

    void saveFindsTheGraphsDefaultFile()
    {
        QVERIFY(draw_graph());
        GraphFrame *f = top_frame();
        QVERIFY(f);
        gr_device *dev = f->activeDevice();
        QVERIFY(dev);
        QTemporaryDir dir;
        const std::string folder = dir.path().toStdString();
        QDir(dir.path()).mkpath("sub.d");
        for (const char *name : {"pic.gph", "pic.v2", "sub.d/pic.gph"}) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        std::snprintf(dev->file_dir, sizeof dev->file_dir, "%s", folder.c_str());
        const std::string obj = std::string(".") + dev->name;
        QCOMPARE(qt_run(obj + " = .null.new"), 0);
        QCOMPARE(qt_run(obj + ".Declare string filename = \"\""), 0);
        cls_item *member = cls_find_simple((obj + ".filename").c_str());
        QVERIFY(member);
        // The path the save routine is given: a known file means no dialog.
        static std::string given;
        graph_export_dialog_fn = [](gr_device *d, bool) {
            given = d->last_file;
            return false;
        };
        struct file_case {
            const char *member;
            std::string want;   // empty: the dialog asks
        } cases[] = {
            {"\"pic\"", folder + "/pic.gph"},
            {"pic", folder + "/pic.gph"},
            {"\"pic.v2\"", folder + "/pic.v2"},
            {"sub.d/pic", folder + "/sub.d/pic.gph"},
            {"   ", ""},
            {"\"missing\"", ""},
        };
        for (const file_case &c : cases) {
            QCOMPARE(cls_set_string(member, c.member), 0);
            dev->last_file[0] = '\0';
            given = "(not called)";
            QVERIFY(choose(f, GRAPH_CMD_FILE_SAVE));
            QVERIFY2(given == c.want, (std::string(c.member) + " gave " + given).c_str());
            // A save that did not happen leaves no file behind.
            QCOMPARE(std::string(dev->last_file), std::string());
        }
        graph_export_dialog_fn = saved_export_dialog;
    }

    // Save on a graph without a file: the chooser asks, the graph is
    // exported in the type chosen, and the name is kept, so that the next
    // Save exports there again without asking (as Save As keeps it too).
    void aSaveThatExportsKeepsItsName_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("entry");   // of a named graph: 1 graph, 2 as-is, 3 EMF ... 11 SVG
        QTest::addColumn<QString>("option");
        QTest::newRow("pdf") << "chart.pdf" << 10 << ", as(pdf) replace";
        QTest::newRow("png") << "chart.png" << 5 << ", as(png) replace";
        QTest::newRow("svg") << "chart.svg" << 11 << ", as(svg) replace";
    }
    void aSaveThatExportsKeepsItsName()
    {
        QFETCH(QString, file);
        QFETCH(int, entry);
        QFETCH(QString, option);
        graph_export_dialog_fn = saved_export_dialog;
        QTemporaryDir dir;
        static std::string answer_path;
        static int answer_entry = 0, asked = 0;
        answer_path = dir.filePath(file).toStdString();
        answer_entry = entry;
        asked = 0;
        file_dialog_hooks.choose = [](const file_dialog_request &, file_dialog_answer *a) {
            ++asked;
            a->accepted = true;
            a->path = answer_path;
            a->filter_index = answer_entry;
            a->folder = answer_path.substr(0, answer_path.rfind('/'));
        };
        QVERIFY(draw_graph());
        GraphFrame *f = top_frame();
        QVERIFY(f);
        qt_keys_drained();
        const std::string want = "graph export `\"" + answer_path + "\"'" + option.toStdString() + "\r";
        QVERIFY(choose(f, GRAPH_CMD_FILE_SAVE));
        QCOMPARE(asked, 1);
        QCOMPARE(qt_keys_drained(), want);
        QVERIFY(choose(f, GRAPH_CMD_FILE_SAVE));
        QCOMPARE(asked, 1);
        QCOMPARE(qt_keys_drained(), want);
        file_dialog_hooks.choose = nullptr;
    }

    void newAndPreferencesGoThroughTheFrame()
    {
        QVERIFY(draw_graph());
        GraphFrame *f = top_frame();
        QVERIFY(f);
        // New: an empty graph child titled "Graph" (the frame's command: the
        // graph window's menus carry no New).
        QVERIFY(f->onCommand(GRAPH_CMD_FILE_NEW));
        QCOMPARE((int)f->children().size(), 2);
        GraphChild *made = f->children().back();
        QCOMPARE(made->document()->title(), QStringLiteral("Graph"));
        QVERIFY(!made->view()->GetDevice());
        // The two Preferences commands (the menu's and the graph menu's)
        // open the Graph Preferences of the active graph.
        f->graphArea()->setActiveSubWindow(f->children().front());
        static int opened;
        static gr_device *for_dev;
        opened = 0;
        for_dev = nullptr;
        auto saved = graph_prefs_dialog_hook;
        graph_prefs_dialog_hook = [](gr_device *dev, QWidget *) {
            ++opened;
            for_dev = dev;
        };
        QVERIFY(choose(f, GRAPH_CMD_PREFERENCES));
        QVERIFY(choose_in_graph_menu(f, "EDIT_PREFERENCES"));
        graph_prefs_dialog_hook = saved;
        QCOMPARE(opened, 2);
        QCOMPARE(for_dev, f->activeDevice());
    }

    void printGoesThroughTheDocument()
    {
        QVERIFY(draw_graph());
        GraphFrame *f = top_frame();
        QVERIFY(f);
        gr_device *dev = f->activeDevice();
        QVERIFY(dev);
        QTemporaryDir dir;
        const QString pdf = dir.filePath("printed.pdf");
        scr_get(dev)->output_file = pdf.toStdString();
        QVERIFY(choose_in_graph_menu(f, "FILE_PRINT"));
        QFile out(pdf);
        QVERIFY(out.open(QIODevice::ReadOnly));
        QVERIFY(out.read(5) == "%PDF-");
        scr_get(dev)->output_file.clear();
        // The File menu's Print (Ctrl+P) reaches the same routine.
        QFile::remove(pdf);
        scr_get(dev)->output_file = pdf.toStdString();
        QVERIFY(choose(f, GRAPH_CMD_FILE_PRINT));
        QVERIFY(QFile::exists(pdf));
        scr_get(dev)->output_file.clear();
    }
};

QTEST_MAIN(GraphFrameTest)
#include "graph_frame_test.moc"
