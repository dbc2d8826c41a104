// The Data Editor grid in a window on a real X server: the view as a main
// window's central widget, looked at in a screenshot (the header row's
// gradient, the current cell's frame, right-aligned observation numbers,
// string text in the string colour), and a value typed into a cell that
// the kernel then stores and the grid shows.

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/strval.h"
#include "kernel/winhost/area_registration.h"
#include "kernel/interp/core/files/adopath.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/interp/flow/prefix_cmds.h"
#include "kernel/interp/macros/macro_expand.h"
#include "kernel/interp/settings/gui_prefs.h"
#include "kernel/winhost/console/kbd_ring.h"
#include "tests/qt/dataeditor/grid_fixture.h"
#include "tests/qt/user_input.h"
#include "ui/dataeditor/data_document.h"
#include "ui/dataeditor/de_frame.h"
#include "ui/dataeditor/data_grid.h"
#include "ui/dataeditor/grid_text.h"
#include "ui/dataeditor/windows/data_view.h"
#include "ui/dataeditor/windows/grid_menus.h"
#include "ui/dataeditor/windows/grid_paint.h"
#include "ui/dataeditor/windows/grid_windows.h"

// Qt after the kernel's headers: its "slots" macro would rename their fields.
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QImage>
#include <QMainWindow>
#include <QPainter>
#include <QScreen>
#include <QLineEdit>
#include <QScrollBar>
#include <QToolBar>
#include <QtTest>

namespace {

using grid_fixture::make_dataset;
using grid_fixture::put_num;
using grid_fixture::put_str;

std::vector<std::string> ring_lines()
{
    std::vector<std::string> out;
    std::string cur;
    while (kbd_ring_count() > 0) {
        const int c = kbd_read_char();
        if (c == '\r') {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += (char)c;
        }
    }
    return out;
}

QImage grab_cells(GridFrameWidget *w)
{
    QImage img = w->cells()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QDir().mkpath("/tmp/shots");
    return img;
}

}  // namespace

// The Data Editor's window class, bare (not created as browse and edit
// create it): found as the open one, its central widget the view.

class GridWindowsXvfbTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase() { dsa_destroy(dsa_sys.cur); }
    void gridInAWindow();
    void screenFollowsTheGrid();
    void cellEditorMenuByMouse();
};

void GridWindowsXvfbTest::initTestCase()
{
    sysdirs.base = KORVA_SOURCE_DIR "/ado/base/";
    areas_register();
    strval_pools_start(1);
    par.processors = 1;
    par_set_processors(1);
    static std::vector<char> line(mac_line_capacity());
    interp.cmdline = line.data();
    interp.line_cap = mac_line_capacity();
    QVERIFY(kbd_ring_setup(1 << 16) == 0);
}

void GridWindowsXvfbTest::gridInAWindow()
{
    QVERIFY(make_dataset({{"x", ST_DOUBLE, "%9.0g"}, {"make", 18, "%-18s"}, {"price", ST_DOUBLE, "%9.0g"}}, 12));
    const char *makes[] = {"AMC Concord", "AMC Pacer", "Buick Century"};
    for (int o = 1; o <= 12; ++o) {
        put_num(1, o, o == 1 ? dsa_missing_k(0) : o * 1.5);
        put_str(2, o, makes[o % 3]);
        put_num(3, o, 4000 + 97 * o);
    }
    grid_fixture::editor e;
    QVERIFY(e.open(1));
    DataGrid *g = e.g;
    CDataEditor main(1, 0);
    main.setAttribute(Qt::WA_DeleteOnClose, false);
    main.setWindowTitle("Data Editor");
    auto *view = new CDataView(&e.doc);
    main.setCentralWidget(view);
    main.resize(720, 420);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    GridFrameWidget *w = view->gridWindow();
    QVERIFY(w);
    QVERIFY(w->findChild<GridCellsWidget *>() == w->cells());
    QVERIFY(view->findChild<QToolBar *>("Search"));
    QCOMPARE(dataed_active_view(), view);
    main.activateWindow();
    (void)QTest::qWaitForWindowActive(&main);
    w->setFocus();
    // The view passes the focus on to the grid's outer window.
    QCOMPARE(main.focusWidget(), w);
    QImage img = grab_cells(w);
    img.save("/tmp/shots/grid_window.png");
    // The bars: the whole range shows, the thumb at the top.
    QCOMPARE(w->cells()->vbar()->value(), 1);
    QCOMPARE(w->cells()->vbar()->pageStep(), g->visible_rows);
    QCOMPARE(w->cells()->hbar()->value(), 1);
    // The header row: the gradient runs from a bluish top to the header
    // background at its bottom (beyond the variables, where nothing covers it).
    const int xe = g->col_right[3] + 4;
    const QRgb top = img.pixel(xe, g->header_top + 1), bottom = img.pixel(xe, g->header_top + g->row_pitch - 3);
    QVERIFY2(qBlue(top) > qRed(top), qPrintable(QString::number(top, 16)));
    QVERIFY(qBlue(top) > qBlue(bottom));
    // The current cell (1, 1): its 1-pixel frame in the frame colour.
    const int cell_top = g->header_top + g->row_pitch;
    QCOMPARE(img.pixel(g->col_right[0] + 1, cell_top + 4), dataed_colours.cur_frame);
    QCOMPARE(img.pixel(g->col_right[1] - 1, cell_top + 4), dataed_colours.cur_frame);
    QCOMPARE(img.pixel(g->col_right[0] + 6, cell_top), dataed_colours.cur_frame);
    // Observation numbers right-aligned: rows 9 and 10 end at the same x.
    auto right_edge = [&](int row) {
        const int t = g->header_top + row * g->row_pitch;
        int edge = -1;
        for (int y = t; y < t + g->row_height; ++y)
            for (int x = 0; x < g->rowhead_width; ++x)
                if (qGray(img.pixel(x, y)) < 140) edge = std::max(edge, x);
        return edge;
    };
    QVERIFY(right_edge(9) > 0);
    QVERIFY(std::abs(right_edge(9) - right_edge(10)) <= 1);
    QVERIFY(std::abs(right_edge(1) - right_edge(10)) <= 1);
    // String text in the string colour 0xA00000's red 160.
    int red = 0;
    for (int y = cell_top + g->row_pitch; y < cell_top + 2 * g->row_pitch; ++y)
        for (int x = g->col_right[1] + 1; x < g->col_right[2]; ++x) red += img.pixel(x, y) == qRgb(0xA0, 0, 0);
    QVERIFY(red > 10);
    // Typing 5 in the first cell: the value box follows, Enter submits the
    // line, the kernel runs it and the cell shows 5.
    QTest::keyClick(w, Qt::Key_5);
    QVERIFY(w->editor()->isVisible());
    QCOMPARE(w->editor()->text(), QString("5"));
    QImage typing = grab_cells(w);
    typing.save("/tmp/shots/grid_window_typing.png");
    QCOMPARE(main.focusWidget(), w->editor());
    QTest::keyClick(w->editor(), Qt::Key_Return);
    const std::vector<std::string> lines = ring_lines();
    QCOMPARE((int)lines.size(), 1);
    QCOMPARE(QString::fromStdString(lines[0]), QString("replace x = 5 in 1"));
    QCOMPARE(g->cur_row, (int64_t)1);   // the move waits for the refresh
    std::vector<char> buf(mac_line_capacity(), '\0');
    std::memcpy(buf.data(), lines[0].c_str(), lines[0].size() + 1);
    QCOMPARE(mac_expand_buffer(buf.data()), 0);
    QCOMPARE(cmd_exec_builtin_string(buf.data()), 0);
    g->ep.refresh(g, 3, nullptr, 0);
    dataed_after_move(g, g->left_col, g->top_row);
    QCOMPARE(g->cur_row, (int64_t)2);
    grid_cell_look look;
    QVERIFY(dataed_screen_text(g, 1, 1, &look));
    QCOMPARE(QString::fromStdString(look.text).trimmed(), QString("5"));
    QImage after = grab_cells(w);
    after.save("/tmp/shots/grid_window_after.png");
    // The cell's pixels changed from the missing value's dot to the 5.
    bool changed = false;
    for (int y = cell_top + 2; y < cell_top + g->row_height - 1 && !changed; ++y)
        for (int x = g->col_right[0] + 3; x < g->col_right[1] - 2 && !changed; ++x)
            changed = img.pixel(x, y) != after.pixel(x, y);
    QVERIFY(changed);
    main.grab().save("/tmp/shots/grid_window_main.png");
    // The find bar at the bottom: the grid gives up the bar's height.
    const int full = w->height();
    view->showFind();
    QTRY_VERIFY(view->findBar()->isVisible());
    QCOMPARE(w->height(), full - view->findBar()->height());
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(view->findBox()));
    QTest::keyClicks(view->findBox(), "Pacer");
    QTest::keyClick(view->findBox(), Qt::Key_Return);
    QCOMPARE(g->cur_col, 2);
    QCOMPARE(g->cur_row, (int64_t)4);
    const QImage found = main.grab().toImage();
    found.save("/tmp/shots/grid_window_find.png");
    // The corner between the scroll bars takes the window's colour.
    const QPoint corner = w->cells()->mapTo(&main, QPoint(w->cells()->width() - 2, w->cells()->height() - 2));
    QCOMPARE(QColor(found.pixel(corner * found.devicePixelRatio())), w->cells()->palette().window().color());
    main.setCentralWidget(nullptr);
    delete view;
}

// What the X server shows of the cell area after each change is what a
// paint of the whole area from the grid gives: the repaints that send only
// the pixel rows that changed leave nothing stale behind, over pages,
// selections, horizontal scrolling, a changed value, the browse colours and
// the buffer switched off and on.
void GridWindowsXvfbTest::screenFollowsTheGrid()
{
    QVERIFY(make_dataset({{"x", ST_DOUBLE, "%9.0g"}, {"make", 18, "%-18s"}, {"price", ST_DOUBLE, "%9.0g"},
                          {"a", ST_DOUBLE, "%9.0g"}, {"b", ST_DOUBLE, "%9.0g"}, {"c", ST_DOUBLE, "%9.0g"},
                          {"d", ST_DOUBLE, "%9.0g"}, {"e", ST_DOUBLE, "%9.0g"}, {"f", ST_DOUBLE, "%9.0g"}},
                         300));
    const char *makes[] = {"AMC Concord", "AMC Pacer", "Buick Century"};
    for (int o = 1; o <= 300; ++o) {
        put_num(1, o, o % 7 == 0 ? dsa_missing_k(0) : o * 1.5);
        put_str(2, o, makes[o % 3]);
        for (int v = 3; v <= 9; ++v) put_num(v, o, 1000 + 37 * o + v);
    }
    grid_fixture::editor e;
    QVERIFY(e.open(1));
    DataGrid *g = e.g;
    GridFrameWidget w(g);
    w.resize(640, 400);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.activateWindow();
    w.setFocus();
    GridCellsWidget *cells = w.cells();
    auto screen_is_grid = [&](const char *step) {
        for (int k = 0; k < 5; ++k) QCoreApplication::processEvents();
        const QSize area = cells->cellArea();
        const QPoint at = cells->mapTo(&w, QPoint(0, 0));
        const QImage shown = w.screen()
                                 ->grabWindow(w.winId(), at.x(), at.y(), area.width(), area.height())
                                 .toImage()
                                 .convertToFormat(QImage::Format_RGB32);
        QImage whole(area, QImage::Format_RGB32);
        {
            QPainter p(&whole);
            QPainter *old = g->hdc;
            g->hdc = &p;
            dataed_paint_grid(g, QRect(QPoint(0, 0), area));
            g->hdc = old;
        }
        if (shown != whole) {
            shown.save(QString("/tmp/shots/screen_%1_shown.png").arg(step));
            whole.save(QString("/tmp/shots/screen_%1_painted.png").arg(step));
        }
        return shown == whole;
    };
    QDir().mkpath("/tmp/shots");
    QVERIFY(screen_is_grid("open"));
    struct step {
        const char *name;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
    };
    const step keys[] = {
        {"page_down", Qt::Key_PageDown, Qt::NoModifier},   {"page_down_2", Qt::Key_PageDown, Qt::NoModifier},
        {"down", Qt::Key_Down, Qt::NoModifier},            {"extend_down", Qt::Key_Down, Qt::ShiftModifier},
        {"extend_right", Qt::Key_Right, Qt::ShiftModifier}, {"page_up", Qt::Key_PageUp, Qt::NoModifier},
        {"right", Qt::Key_Right, Qt::NoModifier},           {"end", Qt::Key_End, Qt::ControlModifier},
        {"home", Qt::Key_Home, Qt::ControlModifier},        {"far_right", Qt::Key_Right, Qt::ControlModifier},
        {"last_page", Qt::Key_PageDown, Qt::NoModifier},
    };
    for (const step &k : keys) {
        QTest::keyClick(&w, k.key, k.mods);
        QVERIFY2(screen_is_grid(k.name), k.name);
    }
    // A whole column, then the whole grid, selected.
    QTest::keyClick(&w, Qt::Key_Home, Qt::ControlModifier);
    QTest::mouseClick(cells, Qt::LeftButton, Qt::NoModifier,
                      QPoint((g->col_right[1] + g->col_right[2]) / 2, g->header_top + g->row_pitch / 2));
    QVERIFY(screen_is_grid("column"));
    w.command(DATAED_CMD_SELECT_ALL);
    QVERIFY(screen_is_grid("all"));
    QTest::keyClick(&w, Qt::Key_Down);
    QVERIFY(screen_is_grid("one_cell"));
    // One value changes: one row band to send.
    put_num(3, 2, 123456);
    dataed_windows_repaint(g);
    QVERIFY(screen_is_grid("value"));
    // The browse colours and back.
    g->edit_mode = 0;
    dataed_redraw(g);
    dataed_windows_repaint(g);
    QVERIFY(screen_is_grid("browse"));
    g->edit_mode = 1;
    dataed_redraw(g);
    dataed_windows_repaint(g);
    QVERIFY(screen_is_grid("edit"));
    // A grab of the widget between a change and its repaint paints the
    // buffer without the screen: the change still reaches the screen.
    put_num(3, 3, 654321);
    dataed_windows_repaint(g);
    (void)cells->grab();
    QVERIFY(screen_is_grid("after_grab"));
    QTest::keyClick(&w, Qt::Key_PageDown);
    QVERIFY(screen_is_grid("page_after_grab"));
    gui_prefs.doublebuffer = 0;
    QTest::keyClick(&w, Qt::Key_PageDown);
    QVERIFY(screen_is_grid("unbuffered"));
    gui_prefs.doublebuffer = 1;
    QTest::keyClick(&w, Qt::Key_PageUp);
    QVERIFY(screen_is_grid("buffered_again"));
    QTest::keyClick(&w, Qt::Key_PageUp);
    QVERIFY(screen_is_grid("buffered_page_up"));
}

QTEST_MAIN(GridWindowsXvfbTest)
#include "grid_windows_xvfb_test.moc"

// The cell editor's right-click menu, worked with the mouse while a cell
// is being edited: each item (by its place: Cut, Copy, Paste, Delete,
// then Select All) does its edit on the editor's text, the clipboard and
// the value box follow, and Enter submits the text the editor then holds
// (quoted by the one rule).
void GridWindowsXvfbTest::cellEditorMenuByMouse()
{
    QVERIFY(make_dataset({{"make", 18, "%-18s"}}, 3));
    put_str(1, 1, "AMC Pacer");
    grid_fixture::editor e;
    QVERIFY(e.open(1));
    DataGrid *g = e.g;
    CDataEditor main(1, 0);
    main.setAttribute(Qt::WA_DeleteOnClose, false);
    auto *view = new CDataView(&e.doc);
    main.setCentralWidget(view);
    main.resize(720, 420);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    GridFrameWidget *w = view->gridWindow();
    QVERIFY(w);
    main.activateWindow();
    (void)QTest::qWaitForWindowActive(&main);
    const struct {
        const char *what;
        bool select_all_first;   // Ctrl+A in the editor before the menu
        const char *item;        // the menu item, by its place
        const char *clipboard_before;
        const char *text;        // the editor's text after the item
        const char *clipboard;   // the clipboard after the item
        const char *line;        // what Enter then submits; null: nothing
    } rows[] = {
        {"select all, then cut", false, "#5", "", "AMC Pacer", "", nullptr},
        {"cut the whole text", true, "#1", "", "", "AMC Pacer", "replace make = \"\" in 1"},
        {"copy the whole text", true, "#2", "", "AMC Pacer", "AMC Pacer", nullptr},
        {"paste over the whole text", true, "#3", "Ford `x' $y", "Ford `x' $y", "Ford `x' $y",
         "replace make = \"Ford \\`x' \\$y\" in 1"},
        {"delete the whole text", true, "#4", "kept", "", "kept", "replace make = \"\" in 1"},
    };
    for (const auto &r : rows) {
        ring_lines();
        QGuiApplication::clipboard()->setText(QString::fromUtf8(r.clipboard_before));
        w->setFocus();
        QTRY_VERIFY(w->hasFocus());
        // To the first cell, and the cell's editor opened.
        QTest::keyClick(w, Qt::Key_Down);
        QTest::keyClick(w, Qt::Key_Up);
        QTest::keyClick(w, Qt::Key_Up);
        QTRY_COMPARE(g->cur_row, (int64_t)1);
        QTest::keyClick(w, Qt::Key_F2);
        GridCellEdit *ed = w->editor();
        QTRY_VERIFY2(ed->isVisible() && ed->hasFocus(), r.what);
        QCOMPARE(ed->text(), QString("AMC Pacer"));
        if (r.select_all_first)
            QTest::keyClick(ed, Qt::Key_A, Qt::ControlModifier);
        QVERIFY2(ui_context_menu_choose(ed, ed->rect().center(), QString::fromUtf8(r.item)), r.what);
        if (std::strcmp(r.item, "#5") == 0) {
            // Select All: the whole text selected; Cut then from the menu.
            QTRY_VERIFY2(ed->selectedText() == "AMC Pacer", r.what);
            QVERIFY2(ui_context_menu_choose(ed, ed->rect().center(), QStringLiteral("#1")), r.what);
            QTRY_COMPARE(ed->text(), QString());
            QCOMPARE(QGuiApplication::clipboard()->text(), QString("AMC Pacer"));
            QCOMPARE(QString::fromUtf8(g->shown_text), QString());
            // Undo (Ctrl+Z) brings the text back; Escape leaves the cell.
            QTest::keyClick(ed, Qt::Key_Z, Qt::ControlModifier);
            QCOMPARE(ed->text(), QString("AMC Pacer"));
            QTest::keyClick(ed, Qt::Key_Escape);
            QTRY_VERIFY(!ed->isVisible());
            QVERIFY(ring_lines().empty());
            continue;
        }
        QTRY_COMPARE(ed->text(), QString::fromUtf8(r.text));
        QCOMPARE(QGuiApplication::clipboard()->text(), QString::fromUtf8(r.clipboard));
        QCOMPARE(QString::fromUtf8(g->shown_text), QString::fromUtf8(r.text));
        QTest::keyClick(ed, r.line ? Qt::Key_Return : Qt::Key_Escape);
        const std::vector<std::string> lines = ring_lines();
        if (r.line) {
            QVERIFY2(lines.size() == 1, r.what);
            QCOMPARE(QString::fromStdString(lines[0]), QString::fromUtf8(r.line));
            // The refresh the kernel's prompt makes (the line is not run:
            // the cell keeps its text for the next row).
            g->ep.refresh(g, 3, nullptr, 0);
            dataed_after_move(g, g->left_col, g->top_row);
        } else {
            QVERIFY2(lines.empty(), r.what);
        }
        QTRY_VERIFY(!ed->isVisible());
    }
    QDir().mkpath("/tmp/shots");
    main.grab().save("/tmp/shots/grid_editor_menu.png");
    main.setCentralWidget(nullptr);
    delete view;
}
