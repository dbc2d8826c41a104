// Graph editing in the view and the frame (offscreen): the geometry of
// the gestures (Shift constraint, keep-inside clamp, segment hits, the
// dragged corner), the gestures themselves over a graph class of the
// test's own whose members log their arguments (the held-back click, 7
// pixels a drag and 6 not, the arrow keys, the right click), the
// selection feedback (the stride over the observations, the refline's
// outline, the marker labels' clock positions), the tool and property-bar
// commands, the recorder (empty recordings, the file name, the folder's
// listing, refused paths, play while recording) and the Save Recording
// dialog.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "../qt_test_util.h"
#include "../user_input.h"
#include "tests/qt/graph/graph_qt_fixture.h"
#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/device/gr_devlist.h"
#include "kernel/graphics/device/gr_window.h"
#include "kernel/graphics/gedi/gedi.h"
#include "kernel/graphics/serset/serset_store.h"
#include "kernel/interp/core/files/adopath.h"
#include "kernel/interp/core/files/sys_dirs.h"
#include "kernel/interp/core/files/temp_names.h"
#include "kernel/interp/flow/prefix_cmds.h"
#include "kernel/programs/cls/cls_ref.h"
#include "ui/graph/gedit_feedback.h"
#include "ui/graph/gedit_geom.h"
#include "ui/graph/gedit_mouse.h"
#include "ui/graph/gedit_recorder.h"
#include "ui/graph/gedit_state.h"
#include "ui/graph/gedit_tools.h"
#include "ui/graph/graph_child.h"
#include "ui/graph/graph_frame.h"
#include "ui/graph/graph_frame_cmds.h"
#include "ui/graph/graph_render.h"
#include "ui/graph/graph_view.h"
#include "ui/msgbox/gui_msgbox.h"

// Texts compared so that a failure shows them.
#define QCOMPARE_S(a, b) QCOMPARE(QString::fromStdString(a), QString::fromStdString(b))

namespace {

char ring[1 << 16];
std::string classes, personal;
std::vector<std::string> box_texts;

// What the graph's members logged since the last call (and the log emptied).
std::string logged()
{
    const char *v = mac_value("GLOG");
    std::string s = v ? v : "";
    mac_store("GLOG", "");
    return s;
}

int graph_number = 0;
// A graph window drawn by the kernel, named gN, with an object of the
// test's graph class behind it; the frame is put in edit mode.
gr_device *draw_graph()
{
    if (qt_run("gdi init 6 4 255 255 255") != 0 || qt_run("gdi line 100 100 20000 20000") != 0 || qt_run("gdi end") != 0)
        return nullptr;
    QApplication::processEvents();
    gr_device *dev = gr_device_find(GR_KIND_WINDOW, "");
    if (!dev || !dev->win_view)
        return nullptr;
    std::snprintf(dev->name, sizeof dev->name, "g%d", ++graph_number);
    if (qt_run(std::string(".") + dev->name + " = .tged.new") != 0)
        return nullptr;
    // Edit mode set on the frames: the test's graph class answers none of
    // the editor's own start-up requests.
    for (GraphFrame *f : GraphFrame::frames())
        f->m_bEditing = 1;
    logged();
    return dev;
}

// A serset of two double variables over n observations, value(i, j) for
// observation i and variable j; its number, -1 on failure.
template <class F>
int make_serset(int n, F value)
{
    serset_drop_all();
    serset_header_clear();
    serset_add_var("a", "%9.0g", ST_DOUBLE);
    serset_add_var("b", "%9.0g", ST_DOUBLE);
    if (serset_new()) return -1;
    for (int i = 0; i < n; ++i) {
        char *rec = serset_append();
        serset_put_value(rec, 0, value(i, 0));
        serset_put_value(rec, 1, value(i, 1));
    }
    serset_fix_empty_max();
    const int id = serset_sys.current;
    serset_select(-1);
    return id;
}

GraphView *view_of(gr_device *dev) { return GraphView::ofDevice(dev); }
GraphFrame *top_frame()
{
    const std::vector<GraphFrame *> f = GraphFrame::frames();
    return f.empty() ? nullptr : f.front();
}

// The selection of a device: tool, corners in graph units, constraint, type.
void select(gr_device *dev, int tool, double x1, double y1, double x2, double y2, int constraint, int type)
{
    dev->ged_mode = tool;
    dev->ged_extent_valid = 1;
    dev->ged_extent[0] = (int32_t)x1, dev->ged_extent[1] = (int32_t)y1;
    dev->ged_extent[2] = (int32_t)x2, dev->ged_extent[3] = (int32_t)y2;
    dev->ged_dragable = constraint;
    dev->ged_extent_kind = type;
}

gedit_space space_of(GraphView *v) { return gedit_space_of(v->GetDevice(), v->width(), v->height()); }

std::string line_w_h(const char *what, QPoint p, GraphView *v)
{
    char buf[160];
    std::snprintf(buf, sizeof buf, "%s %d %d %d %d", what, p.x(), p.y(), v->width(), v->height());
    return buf;
}

// A member's entry in the log: "|Member:x y W H".
std::string log_of(const char *member, QPoint p, GraphView *v)
{
    return std::string("|") + member + ":" + line_w_h("", p, v).substr(1);
}

// The frame shown, as a user sees it; false when it does not show.
bool shown(GraphFrame *f)
{
    if (!f->isVisible())
        f->show();
    return QTest::qWaitForWindowExposed(f);
}

// The lines queued since the last look, without the graph object's
// OpenEditor and BrowserOpen: the view that gets the focus back when a
// menu closes tells the object again that it is edited (the test's class
// does not note the edited graph as the editor's own does).
std::string keys_after_menu()
{
    std::string keys = qt_keys_drained();
    for (const std::string tail : {std::string(".OpenEditor\r"), std::string(".BrowserOpen\r")})
        for (size_t at; (at = keys.find(tail)) != std::string::npos;) {
            const size_t start = keys.rfind('\xFF', at);
            const size_t from = start == std::string::npos ? at : start;
            keys.erase(from, at + tail.size() - from);
        }
    return keys;
}

// Clicks the toolbar button of the command once the frame has enabled it.
bool press(GraphFrame *f, int id)
{
    QAction *a = f->barAction(id);
    if (!a || !shown(f))
        return false;
    for (int i = 0; i < 1000 && !a->isEnabled(); ++i)
        QTest::qWait(20);
    return ui_click_button_of(a);
}

// Chooses, with the mouse, the item of the command in the list the
// Recorder menu's Play item opens.
bool choose_recording(GraphFrame *f, int id)
{
    QAction *play = f->menuAction(GREC_CMD_PLAY);
    if (!play || !shown(f) || !ui_click_menu_item(f->menuBar(), play))
        return false;
    QMenu *list = ui_wait_menu(play);
    if (!list)
        return false;
    for (QAction *a : list->actions())
        if (!a->isSeparator() && a->data().toInt() == id) {
            bool ok = false;
            ui_click_in_menu(list, a, &ok);
            return ok;
        }
    ui_close_menus();
    return false;
}

// Chooses the frame's menu item of the command with the mouse.
bool choose(GraphFrame *f, int id)
{
    QAction *a = f->menuAction(id);
    return a && shown(f) && ui_click_menu_item(f->menuBar(), a);
}

}  // namespace

class GraphEditTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(graph_qt_start(ring, sizeof ring, &classes));
        personal = tempfiles.dir + "/personal";
        QVERIFY(QDir().mkpath(QString::fromStdString(personal)));
        // The graph class: its members log what they were called with.
        std::ofstream cls(classes + "/tged.class");
        cls << "class tged {\n  double dirty = 0\n  string filename = \"\"\n  array recorder = {}\n}\n";
        for (const char *m : {"LeftClick", "ButtonUp", "RightClick", "DoubleClick", "ModeChange", "RecorderEnd",
                              "RecorderPlay", "BrowserSelect"})
            cls << "program " << m << "\n  global GLOG $GLOG|" << m << ":`0'\nend\n";
        cls.close();
        adopath_init();
        sysdirs.macro_ready = true;
        mac_store("S_ADO", (classes + ";BASE").c_str());
        if (std::string *p = sysdir_of_word("PERSONAL")) *p = personal + "/";
        graph_render_install();
        graph_frame_install();
        gui_msgbox_hooks.run = [](QMessageBox *b) {
            box_texts.push_back(b->text().toStdString());
            b->done(0);
        };
    }
    void init()
    {
        box_texts.clear();
        qt_keys_drained();
        logged();
    }
    void cleanup()
    {
        for (GraphFrame *f : GraphFrame::frames()) delete f;
        QApplication::processEvents();
        qt_keys_drained();
    }

    void shiftConstraintAndClamp()
    {
        // Lines: with diagonals (10, 12) from the press snaps to (12, 12).
        struct shift_case {
            QPoint q;
            bool diagonals;
            QPoint want;
        } cases[] = {
            {{10, 12}, true, {12, 12}},   {{10, -12}, true, {12, -12}}, {{2, 12}, true, {0, 12}},
            {{12, 2}, true, {12, 0}},     {{10, 12}, false, {0, 12}},   {{12, 10}, false, {12, 0}},
            {{-10, -12}, true, {-12, -12}},
        };
        for (const shift_case &c : cases)
            QCOMPARE(gedit_shift_constrain(QPoint(0, 0), c.q, c.diagonals), c.want);

        // The keep-inside clamp: a selection 20 wide from pixel 10, pressed
        // at 15, may move its pointer only from 5 to W - 15.
        gedit_space s;
        s.right = 201, s.bottom = 101, s.xmax = 200, s.ymax = 100;
        gedit_selection sel;
        sel.valid = true;
        sel.x1 = 10, sel.x2 = 30, sel.y1 = 90, sel.y2 = 70;
        const gedit_box r = gedit_sel_box(s, sel);
        QCOMPARE(r.l, 10);
        QCOMPARE(r.r, 30);
        const QPoint down(15, 20);
        QCOMPARE(gedit_keep_inside(s, sel, GEDIT_CORNER_NONE, down, QPoint(-50, -50)),
                 QPoint(down.x() - r.l, down.y() - r.t));
        QCOMPARE(gedit_keep_inside(s, sel, GEDIT_CORNER_NONE, down, QPoint(500, 500)),
                 QPoint(201 + down.x() - r.r, 101 + down.y() - r.b));
        // A dragged corner, or another tool, keeps only the drawing's bounds.
        QCOMPARE(gedit_keep_inside(s, sel, GEDIT_CORNER_FIRST, down, QPoint(-50, 500)), QPoint(0, 101));
        sel.tool = 3;
        QCOMPARE(gedit_keep_inside(s, sel, GEDIT_CORNER_NONE, down, QPoint(500, -5)), QPoint(201, 0));
    }

    void segmentHitsAndDraggedCorner()
    {
        struct hit_case {
            QPoint a, b, p;
            bool hit;
        } cases[] = {
            {{0, 5}, {20, 5}, {7, 5}, true},    {{0, 5}, {20, 5}, {7, 6}, false},  // horizontal
            {{4, 0}, {4, 20}, {4, 9}, true},    {{4, 0}, {4, 20}, {5, 9}, false},  // vertical
            {{0, 0}, {10, 5}, {4, 2}, true},    {{0, 0}, {10, 5}, {5, 3}, true},   // y 2.5: floor or ceiling
            {{0, 0}, {10, 5}, {5, 4}, false},   {{0, 0}, {4, 20}, {2, 10}, true},  // steep: x at y
            {{0, 0}, {10, 5}, {12, 6}, false},  // outside the bounding box
        };
        for (const hit_case &c : cases)
            QCOMPARE(gedit_hit_segment(c.a, c.b, c.p), c.hit);
        gedit_space s;
        s.right = 101, s.bottom = 101, s.xmax = 100, s.ymax = 100;
        gedit_selection sel;
        sel.x1 = 0, sel.y1 = 100, sel.x2 = 100, sel.y2 = 0;
        QCOMPARE(gedit_pick_corner(s, sel, QPoint(10, 10)), GEDIT_CORNER_FIRST);
        QCOMPARE(gedit_pick_corner(s, sel, QPoint(90, 90)), GEDIT_CORNER_SECOND);
        QCOMPARE(gedit_pick_corner(s, sel, QPoint(50, 50)), GEDIT_CORNER_SECOND);   // a tie
    }

    void aPressOnTheSelectionIsHeldBack()
    {
        gr_device *dev = draw_graph();
        QVERIFY(dev);
        GraphView *v = view_of(dev);
        const gedit_space s = space_of(v);
        select(dev, 1, 8000, 8000, 16000, 12000, 1, GEDIT_TEXTBOX);
        const gedit_box r = gedit_sel_box(s, gedit_selection_of(dev));
        const QPoint in((r.l + r.r) / 2, (r.t + r.b) / 2);
        // Press and release without a move: one LeftClick, at the release,
        // at the press point.
        QTest::mousePress(v, Qt::LeftButton, Qt::NoModifier, in);
        QCOMPARE_S(logged(), std::string());
        QTest::mouseRelease(v, Qt::LeftButton, Qt::NoModifier, in);
        QCOMPARE_S(logged(), log_of("LeftClick", in, v));
        QCOMPARE_S(qt_keys_drained(), std::string());
        // Moving 7 pixels sends the held click at the press point then; the
        // release sends ButtonUp at the release point.
        QTest::mousePress(v, Qt::LeftButton, Qt::NoModifier, in);
        gedit_mouse_move(v, in + QPoint(7, 0), false, 1);
        QCOMPARE_S(logged(), log_of("LeftClick", in, v));
        QVERIFY(gedit_dragging(dev));
        gedit_mouse_move(v, in + QPoint(9, 0), false, 1);
        QTest::mouseRelease(v, Qt::LeftButton, Qt::NoModifier, in + QPoint(9, 0));
        QCOMPARE_S(qt_keys_drained(),
                   "\xFF" + line_w_h((std::string(".") + dev->name + ".ButtonUp").c_str(), in + QPoint(9, 0), v) + "\r");
    }

    void aNewSelectionBoxRepaintsTheView()
    {
        // The bridge asks for a repaint when the graph stores a new
        // selection box, so the feedback shows without waiting for input.
        gr_device *dev = draw_graph();
        QVERIFY(dev);
        GraphView *v = view_of(dev);
        struct paint_counter : QObject {
            int paints = 0;
            bool eventFilter(QObject *, QEvent *e) override
            {
                if (e->type() == QEvent::Paint) ++paints;
                return false;
            }
        } counter;
        QApplication::processEvents();
        v->installEventFilter(&counter);
        QVERIFY(gedi_host.invalidate);
        gedi_host.invalidate(dev);
        QTRY_VERIFY(counter.paints > 0);
        v->removeEventFilter(&counter);
    }

    void sixPixelsAreNoDrag()
    {
        gr_device *dev = draw_graph();
        QVERIFY(dev);
        GraphView *v = view_of(dev);
        select(dev, 1, 8000, 8000, 16000, 12000, 1, GEDIT_TEXTBOX);
        // Outside the selection the press sends LeftClick at once.
        const QPoint out(5, 5);
        QTest::mousePress(v, Qt::LeftButton, Qt::NoModifier, out);
        QCOMPARE_S(logged(), log_of("LeftClick", out, v));
        gedit_mouse_move(v, out + QPoint(6, 0), false, 1);
        QVERIFY(!gedit_dragging(dev));
        QTest::mouseRelease(v, Qt::LeftButton, Qt::NoModifier, out + QPoint(6, 0));
        const std::string dev_name = std::string(".") + dev->name;
        QCOMPARE_S(qt_keys_drained(), "\xFF" + line_w_h((dev_name + ".ButtonUp").c_str(), out, v) + "\r");
        QCOMPARE_S(logged(), std::string());
    }

    void arrowKeysMoveTwoOrTenPixels()
    {
        gr_device *dev = draw_graph();
        QVERIFY(dev);
        GraphView *v = view_of(dev);
        select(dev, 1, 8000, 8000, 16000, 12000, 1, GEDIT_TEXTBOX);
        const gedit_box r = gedit_sel_box(space_of(v), gedit_selection_of(dev));
        const QPoint centre((r.l + r.r) / 2, (r.t + r.b) / 2);
        const std::string name = std::string(".") + dev->name;
        QTest::keyPress(v, Qt::Key_Right);
        QCOMPARE_S(logged(), log_of("LeftClick", centre, v));
        QTest::keyRelease(v, Qt::Key_Right);
        // The release runs ButtonUp at once at the moved point.
        QCOMPARE_S(logged(), log_of("ButtonUp", centre + QPoint(2, 0), v));
        QVERIFY(!gedit_dragging(dev));
        QTest::keyPress(v, Qt::Key_Up, Qt::ShiftModifier);
        QTest::keyRelease(v, Qt::Key_Up, Qt::ShiftModifier);
        QCOMPARE_S(logged(), log_of("LeftClick", centre, v) + log_of("ButtonUp", centre + QPoint(0, -10), v));
        // A selection that cannot be dragged leaves the keys alone.
        select(dev, 1, 8000, 8000, 16000, 12000, 0, GEDIT_TEXTBOX);
        QTest::keyPress(v, Qt::Key_Right);
        QTest::keyRelease(v, Qt::Key_Right);
        QCOMPARE_S(logged(), std::string());
    }

    void rightAndDoubleClicks()
    {
        gr_device *dev = draw_graph();
        QVERIFY(dev);
        GraphView *v = view_of(dev);
        select(dev, 1, 8000, 8000, 16000, 12000, 1, GEDIT_TEXTBOX);
        const std::string name = std::string(".") + dev->name;
        v->SetContextPoint(QPoint(-1, -1));
        QTest::mousePress(v, Qt::RightButton, Qt::NoModifier, QPoint(30, 40));
        QCOMPARE_S(qt_keys_drained(), "\xFF" + line_w_h((name + ".RightClick").c_str(), QPoint(30, 40), v) + "\r");
        // A right click while the context point is held is ignored.
        QTest::mousePress(v, Qt::RightButton, Qt::NoModifier, QPoint(50, 60));
        QCOMPARE_S(qt_keys_drained(), std::string());
        v->SetContextPoint(QPoint(-1, -1));
        gedit_double_click(v);
        QCOMPARE_S(qt_keys_drained(), "\xFF" + name + ".DoubleClick\r");
    }

    void theBusyWatchdogEndsAStuckBusyState()
    {
        gr_device *dev = draw_graph();
        QVERIFY(dev);
        GraphView *v = view_of(dev);
        dev->ged_busy = 1;
        // While the kernel runs a command the count starts again.
        for (int i = 0; i < 3; ++i) gedit_busy_tick(v, false);
        gedit_busy_tick(v, true);
        for (int i = 0; i < 3; ++i) gedit_busy_tick(v, false);
        QVERIFY(dev->ged_busy);
        QVERIFY(box_texts.empty());
        // The fourth idle tick in a row ends it with the internal-error box.
        gedit_busy_tick(v, false);
        QVERIFY(!dev->ged_busy);
        QCOMPARE(box_texts.size(), size_t(1));
        QCOMPARE(QString::fromStdString(box_texts[0]),
                 QString::fromStdString(gedit_busy_message(gedit_support_address)));
        QVERIFY(box_texts[0].find("(error #w1210).Please contact ") != std::string::npos);
    }

    void crossesMarkEveryMthObservation()
    {
        struct stride_case {
            int n, crosses;
        } cases[] = {{1000, 250}, {300, 300}, {301, 151}};
        gedit_space s;
        s.right = 400, s.bottom = 300, s.xmax = 32000, s.ymax = 24000;
        gedit_selection sel;
        sel.valid = true, sel.tool = 1, sel.type = GEDIT_SCATTER;
        sel.x1 = 0, sel.y1 = 0, sel.x2 = 32000, sel.y2 = 24000;
        for (const stride_case &c : cases) {
            const int id = make_serset(c.n, [](int i, int) { return i + 1.0; });
            QVERIFY(id >= 0);
            gedit_plot plot;
            plot.serset = id;
            plot.xvar[0] = 0, plot.yvar[0] = 1;
            plot.xscale = 10, plot.yscale = 10;
            QImage img(400, 300, QImage::Format_ARGB32_Premultiplied);
            img.fill(Qt::white);
            QPainter p(&img);
            gedit_grid grid;
            const gedit_feedback_stats st = gedit_draw_selection(p, s, sel, false, plot, grid);
            QCOMPARE(st.crosses, c.crosses);
            QVERIFY(st.box);
            // The first cross is the first observation's point, in red.
            QCOMPARE(st.first_cross, QPoint(gedit_px(s, 10), gedit_py(s, 10)));
            p.end();
            QCOMPARE(img.pixelColor(st.first_cross), QColor(255, 0, 0));
            // One observation selected: one cross and no box.
            plot.obs = 7;
            QImage one(400, 300, QImage::Format_ARGB32_Premultiplied);
            QPainter q(&one);
            const gedit_feedback_stats o = gedit_draw_selection(q, s, sel, false, plot, grid);
            QCOMPARE(o.crosses, 1);
            QVERIFY(!o.box);
        }
    }

    void markerLabelClockPositions()
    {
        struct clock_case {
            double c;
            double dx, dy;
        } cases[] = {{3, 100, 0}, {12, 0, 100}, {9, -100, 0}, {6, 0, -100}, {0, 0, 0}, {13, 0, 0}, {-1, 0, 0}};
        for (const clock_case &c : cases) {
            double dx = 9, dy = 9;
            gedit_clock_shift(c.c, 100, &dx, &dy);
            QVERIFY2(std::fabs(dx - c.dx) < 1e-9 && std::fabs(dy - c.dy) < 1e-9, std::to_string(c.c).c_str());
        }
        double dx = 9, dy = 9;
        gedit_clock_shift(0x1p1023, 100, &dx, &dy);   // missing
        QCOMPARE(dx, 0.0);
        // Drawn: a position variable of index 0 is read; 3 o'clock moves the
        // cross right by the gap, 0 leaves it where the point is.
        const int id = make_serset(2, [](int i, int j) { return j == 0 ? (i == 0 ? 3.0 : 0.0) : 1000.0; });
        QVERIFY(id >= 0);
        gedit_space s;
        s.right = 401, s.bottom = 301, s.xmax = 400, s.ymax = 300;
        gedit_selection sel;
        sel.valid = true, sel.tool = 1, sel.type = GEDIT_MARKERLABEL;
        for (int obs : {0, 1}) {
            gedit_plot plot;
            plot.serset = id;
            plot.obs = obs;
            plot.xvar[0] = 1, plot.yvar[0] = 1;
            plot.xscale = 0.1, plot.yscale = 0.1;
            plot.gap_x = 20;
            plot.position_var = 0;
            QImage img(401, 301, QImage::Format_ARGB32_Premultiplied);
            QPainter p(&img);
            gedit_grid grid;
            const gedit_feedback_stats st = gedit_draw_selection(p, s, sel, false, plot, grid);
            QCOMPARE(st.crosses, 1);
            QCOMPARE(st.first_cross, QPoint(gedit_px(s, obs == 0 ? 120 : 100), gedit_py(s, 100)));
        }
    }

    void reflineOutlineUnderConstraint()
    {
        gedit_space s;
        s.right = 401, s.bottom = 301, s.xmax = 400, s.ymax = 300;
        gedit_selection sel;
        sel.valid = true, sel.tool = 1, sel.type = GEDIT_REFLINE;
        sel.x1 = 100, sel.y1 = 50, sel.x2 = 100, sel.y2 = 250;
        gedit_pointer ptr;
        ptr.down = QPoint(100, 150);
        ptr.last_move = QPoint(130, 170);
        const QPoint a = gedit_corner1(s, sel), b = gedit_corner2(s, sel);
        struct refline_case {
            int constraint;
            QPoint move;
        } cases[] = {{2, {30, 0}}, {3, {0, 20}}, {1, {30, 20}}};
        for (const refline_case &c : cases) {
            sel.constraint = c.constraint;
            QImage img(401, 301, QImage::Format_ARGB32_Premultiplied);
            QPainter p(&img);
            gedit_grid grid;
            const gedit_feedback_stats st = gedit_draw_overlay(p, 2, s, sel, ptr, grid);
            QCOMPARE(st.line_from, a + c.move);
            QCOMPARE(st.line_to, b + c.move);
        }
        // A line whose second corner is dragged: that corner follows the
        // pointer, the other stays.
        sel.type = GEDIT_LINE;
        ptr.corner = GEDIT_CORNER_SECOND;
        QImage img(401, 301, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&img);
        gedit_grid grid;
        const gedit_feedback_stats st = gedit_draw_overlay(p, 2, s, sel, ptr, grid);
        QCOMPARE(st.line_from, a);
        QCOMPARE(st.line_to, ptr.last_move);
    }

    void toolsAndTheScaleBox()
    {
        gr_device *dev = draw_graph();
        QVERIFY(dev);
        GraphFrame *f = top_frame();
        GraphView *v = view_of(dev);
        const std::string mode = std::string("\xFF.") + dev->name + ".ModeChange\r";
        struct tool_case {
            int id, tool;
        } cases[] = {{GTOOL_CMD_ADDTEXT, 4}, {GTOOL_CMD_ADDTEXT, 1}, {GTOOL_CMD_POINTER, 1},
                     {GTOOL_CMD_POINTER, 1}, {GTOOL_CMD_ADDLINE, 3}, {GTOOL_CMD_GRIDMODE, 2}};
        // The tools' commands as the Tool Modes bar sends them: the bar
        // shows in the editor's layout, which the test's class does not
        // start.
        for (const tool_case &c : cases) {
            QVERIFY(f->onCommand(c.id));
            QCOMPARE(v->GetDeviceToolMode(), c.tool);
            QCOMPARE_S(qt_keys_drained(), mode);
        }
        // The scale box, found on a bar by its command id.
        auto *bar = new QToolBar(f);
        auto *edit = new QLineEdit(bar);
        edit->setProperty("commandId", GBAR_CMD_SCALE);
        bar->addWidget(edit);
        f->addToolBar(bar);
        bar->show();
        dev->ged_toolbar_object = "g1.title";
        struct scale_case {
            const char *text;
            bool sent;
        } scales[] = {{"100", false}, {"0", false}, {"-1", false}, {"abc", false},
                      {"99.5", true}, {"0.01", true}, {"1e1", true}};
        for (const scale_case &c : scales) {
            box_texts.clear();
            edit->setText(c.text);
            // The frame's command for the box (the test's own box, which
            // no bar wires).
            QVERIFY(f->onCommand(GBAR_CMD_SCALE));
            const std::string keys = qt_keys_drained();
            if (c.sent) {
                QCOMPARE(keys, std::string("\xFF_gm_dlg_edits, object(g1.title) set(gmetric_mult ") + c.text + ")\r");
                QVERIFY(box_texts.empty());
            } else {
                QCOMPARE(keys, std::string());
                QCOMPARE(box_texts.size(), size_t(1));
                // The box goes back to the object's value (none here: 0).
                QCOMPARE(edit->text(), QString("0"));
            }
        }
        // The grid cell's entries (commands of the object bar a selected
        // grid cell loads, sent as its buttons send them).
        QVERIFY(f->onCommand(33062));
        QCOMPARE_S(qt_keys_drained(), std::string("\xFF_gm_dlg_edits , gridedit(Expand right 1)\r"));
        QVERIFY(f->onCommand(33069));
        QCOMPARE_S(qt_keys_drained(), std::string("\xFF_gm_dlg_edits , gridedit()\r"));
        // A line longer than the command buffer is not sent.
        QVERIFY(gedit_queue_line(std::string(GEDIT_LINE_MAX, 'a')));
        QCOMPARE(qt_keys_drained().size(), GEDIT_LINE_MAX + 2);
        QVERIFY(!gedit_queue_line(std::string(GEDIT_LINE_MAX + 1, 'a')));
        QCOMPARE_S(qt_keys_drained(), std::string());
    }

    void recordingFilesAndTheListing()
    {
        const std::string folder = graph_recordings_folder();
        QCOMPARE(folder, personal + "/grec");
        QCOMPARE(graph_recording_file("a/b"), folder + "/a/b.grec");
        QCOMPARE(graph_recording_file("x.GREC"), folder + "/x.GREC");
        QCOMPARE(graph_recording_file("/tmp/r.grec"), std::string("/tmp/r.grec"));
        QCOMPARE(graph_recording_file("a\\b"), folder + "/a\\b.grec");
        // A web address is no name in the folder.
        QCOMPARE(graph_recording_file("http://example.com/r"), std::string("http://example.com/r.grec"));
        // Paths that would change the command line are refused.
        QCOMPARE(graph_recording_arg("/tmp/r.grec"), std::string("`\"/tmp/r.grec\"'"));
        for (const char *bad : {"/tmp/a`b.grec", "/tmp/a$b.grec", "/tmp/a\rb.grec", "/tmp/a\nb.grec"})
            QCOMPARE(graph_recording_arg(bad), std::string());
        QVERIFY(QDir().mkpath(QString::fromStdString(folder)));
        for (const char *name : {"one.grec", "TWO.GREC", ".hidden.grec", "three.txt", "bad$name.grec"})
            std::ofstream(folder + "/" + name) << "x\n";
        graph_list_recordings();
        std::vector<std::string> names = graph_recordings().names;
        std::sort(names.begin(), names.end());
        QCOMPARE(names, (std::vector<std::string>{"TWO", "one"}));
        // The menu: Browse, then the listed recordings.
        graph_recorder_last() = {};
        QMenu menu;
        graph_fill_recordings_menu(&menu);
        QStringList items;
        for (QAction *a : menu.actions())
            if (!a->isSeparator()) items << QString::number(a->data().toInt());
        QCOMPARE(items.size(), 3);
        QCOMPARE(items.front(), QString::number(GREC_CMD_PLAY_BROWSE));
        // A last recording by name that is no longer listed is cleared.
        graph_recorder_last() = {"gone", 0};
        graph_resolve_last_recording();
        QCOMPARE(graph_recorder_last().text, std::string());
        QDir(QString::fromStdString(folder)).removeRecursively();
    }

    void endingAndPlayingRecordings()
    {
        gr_device *dev = draw_graph();
        QVERIFY(dev);
        GraphFrame *f = top_frame();
        const std::string name = dev->name;
        bool (*const original)(QWidget *, QString *) = graph_recording_name_fn;
        // Start; an empty recording ends unasked.
        static int asked;
        asked = 0;
        graph_recording_name_fn = [](QWidget *, QString *n) {
            ++asked;
            *n = "mine.GREC";
            return true;
        };
        QVERIFY(press(f, GREC_CMD_START_END));
        QVERIFY(graph_recording(dev));
        graph_cmd_ui ui;
        QVERIFY(graph_recorder_update(f, GREC_CMD_PLAY, false, &ui));
        QVERIFY(!ui.enabled);   // play is disabled while recording
        QVERIFY(graph_recorder_update(f, GREC_CMD_PAUSE_TOGGLE, true, &ui));
        QVERIFY(ui.enabled);
        QVERIFY(press(f, GREC_CMD_START_END));
        QCOMPARE(asked, 0);
        QVERIFY(!graph_recording(dev));
        QCOMPARE_S(keys_after_menu(), "\xFF." + name + ".RecorderEnd\r");
        // A recording with steps asks the name; ".GREC" is kept.
        QVERIFY(choose(f, GREC_CMD_BEGIN));
        QCOMPARE(qt_run("." + name + ".recorder[1] = 5"), 0);
        QVERIFY(choose(f, GREC_CMD_END));
        QCOMPARE(asked, 1);
        const std::string path = graph_recordings_folder() + "/mine.GREC";
        QCOMPARE_S(logged(), "|RecorderEnd:`\"" + path + "\"'");
        QVERIFY(!graph_recording(dev));
        QCOMPARE(graph_recorder_last().text, std::string("mine"));
        QCOMPARE(graph_recorder_last().index, 0);
        // A typed name that would break the line sends nothing and the
        // recording goes on.
        graph_recording_name_fn = [](QWidget *, QString *n) {
            *n = "x\"'\r\ndisplay 1";
            return true;
        };
        QVERIFY(choose(f, GREC_CMD_BEGIN));
        box_texts.clear();
        QVERIFY(!graph_end_recording(f, dev));
        QCOMPARE_S(logged(), std::string());
        QVERIFY(graph_recording(dev));
        QCOMPARE(box_texts.size(), size_t(1));
        graph_set_recording(dev, 0);
        // Playing the last recording (a full path) submits RecorderPlay.
        graph_recorder_last() = {"/tmp/r.grec", -1};
        QVERIFY(choose_recording(f, GREC_CMD_PLAY_LAST));
        QCOMPARE_S(keys_after_menu(), "\xFF." + name + ".RecorderPlay `\"/tmp/r.grec\"'\r");
        graph_recorder_last() = {"/tmp/a`b.grec", -1};
        QVERIFY(choose_recording(f, GREC_CMD_PLAY_LAST));
        QCOMPARE_S(keys_after_menu(), std::string());
        graph_recording_name_fn = original;
    }

    void saveRecordingDialog()
    {
        GraphRecorderSaveDlg dlg(nullptr, "Save Recording");
        QVERIFY(!dlg.saveButton()->isEnabled());
        QTest::keyClicks(dlg.nameEdit(), "ab");
        QVERIFY(dlg.saveButton()->isEnabled());
        QCOMPARE(dlg.recordingName(), QString("ab"));
        dlg.nameEdit()->clear();
        QVERIFY(!dlg.saveButton()->isEnabled());
        QTest::keyClicks(dlg.nameEdit(), "typed");
        GraphRecorderSaveDlg::browse_fn = [](QWidget *) { return QString("/data/chosen.grec"); };
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QVERIFY(ui_click_button(dlg.browseButton()));
        QCOMPARE(dlg.recordingName(), QString("/data/chosen.grec"));
        QCOMPARE(dlg.nameEdit()->text(), QString("/data/chosen.grec"));
        GraphRecorderSaveDlg::browse_fn = [](QWidget *) { return QString(); };
        QVERIFY(ui_click_button(dlg.browseButton()));
        QCOMPARE(dlg.recordingName(), QString("/data/chosen.grec"));
    }

    void gridPositionsOfTheGlobalObject()
    {
        // The grid tool's lines come from the graph's global object: the
        // doubles of its row and column arrays in pixels, other elements
        // skipped. (Last of the tests: the arrays stay.)
        if (!cls_find_followed("._Gr_Global"))
            QCOMPARE(qt_run("._Gr_Global = .null.new"), 0);
        QCOMPARE(qt_run("._Gr_Global.Declare array grid_rowpos = {}"), 0);
        QCOMPARE(qt_run("._Gr_Global.Declare array grid_colpos = {}"), 0);
        QCOMPARE(qt_run("._Gr_Global.grid_rowpos[1] = 6000"), 0);
        QCOMPARE(qt_run("._Gr_Global.grid_rowpos[2] = \"x\""), 0);
        QCOMPARE(qt_run("._Gr_Global.grid_rowpos[3] = 18000"), 0);
        QCOMPARE(qt_run("._Gr_Global.grid_colpos[1] = 8000"), 0);
        gedit_space s;
        s.right = 400, s.bottom = 300, s.xmax = 32000, s.ymax = 24000;
        gedit_grid grid;
        grid.rows = {-1};
        gedit_load_grid(s, grid);
        QCOMPARE(grid.rows, (std::vector<int>{gedit_py(s, 6000), gedit_py(s, 18000)}));
        QCOMPARE(grid.cols, (std::vector<int>{gedit_px(s, 8000)}));
    }

    void gridCellOrEdgeUnderThePointer()
    {
        // The grid tool's overlay while the button is held: the edge of the
        // cell around the pointer when the pointer is within a quarter of
        // the cell's side of it (the nearest such edge), else the whole
        // cell; no grid without a drag constraint.
        if (!cls_find_followed("._Gr_Global"))
            QCOMPARE(qt_run("._Gr_Global = .null.new"), 0);
        // The arrays of the test before stay: emptied, then filled anew.
        for (const char *a : {"grid_rowpos", "grid_colpos"})
            QCOMPARE(qt_run(std::string("._Gr_Global.") + (cls_find_followed((std::string("._Gr_Global.") + a).c_str())
                                                                ? std::string(a) + " = {}"
                                                                : std::string("Declare array ") + a + " = {}")),
                     0);
        for (int k = 1; k <= 3; ++k) {
            QCOMPARE(qt_run("._Gr_Global.grid_rowpos[" + std::to_string(k) + "] = " + std::to_string(6000 * k)), 0);
            QCOMPARE(qt_run("._Gr_Global.grid_colpos[" + std::to_string(k) + "] = " + std::to_string(8000 * k)), 0);
        }
        gedit_space s;
        s.right = 400, s.bottom = 300, s.xmax = 32000, s.ymax = 24000;
        const int top = gedit_py(s, 18000), bottom = gedit_py(s, 12000);
        const int left = gedit_px(s, 8000), right = gedit_px(s, 16000);
        QVERIFY(top < bottom && left < right);
        const int mx = (left + right) / 2, my = (top + bottom) / 2;
        struct cell_case {
            const char *what;
            QPoint at;
            int constraint, choice;
        } cases[] = {
            {"inside", {mx, my}, 1, 0},
            {"near the bottom", {mx, bottom - 5}, 1, 1},
            {"near the top", {mx, top + 5}, 1, 2},
            {"near the left", {left + 5, my}, 1, 3},
            {"near the right", {right - 5, my}, 1, 4},
            {"nearer the left than the bottom", {left + 3, bottom - 5}, 1, 3},
            {"on a row line", {mx, bottom}, 1, 1},
            {"no constraint", {mx, my}, 0, -1},
        };
        for (const cell_case &c : cases) {
            gedit_selection sel;
            sel.valid = true, sel.tool = 2, sel.constraint = c.constraint;
            gedit_pointer ptr;
            ptr.down = ptr.last_move = c.at;
            gedit_grid grid;
            grid.rows = {1}, grid.cols = {1};
            QImage img(400, 300, QImage::Format_ARGB32_Premultiplied);
            img.fill(Qt::white);
            QPainter p(&img);
            const gedit_feedback_stats st = gedit_draw_overlay(p, 1, s, sel, ptr, grid);
            QVERIFY2(st.cell_edge == c.choice, c.what);
            if (c.constraint == 0)
                QVERIFY2(grid.rows.empty() && grid.cols.empty(), c.what);
        }
    }
};

QTEST_MAIN(GraphEditTest)
#include "graph_edit_test.moc"
