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
#include "kernel/interp/core/area_registration.h"
#include "kernel/interp/core/files/adopath.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/interp/flow/prefix_cmds.h"
#include "kernel/interp/macros/macro_expand.h"
#include "kernel/winhost/console/kbd_ring.h"
#include "tests/qt/dataeditor/grid_fixture.h"
#include "ui/dataeditor/data_document.h"
#include "ui/dataeditor/de_frame.h"
#include "ui/dataeditor/data_grid.h"
#include "ui/dataeditor/grid_text.h"
#include "ui/dataeditor/windows/data_view.h"
#include "ui/dataeditor/windows/grid_paint.h"
#include "ui/dataeditor/windows/grid_windows.h"

// Qt after the kernel's headers: its "slots" macro would rename their fields.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMainWindow>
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

QTEST_MAIN(GridWindowsXvfbTest)
#include "grid_windows_xvfb_test.moc"
