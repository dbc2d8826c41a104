// The Data Editor grid's windows on the offscreen platform: the palette and
// its fallbacks, the painted headers and frames, the key map, the mouse,
// the wheel and auto-scroll, the two context menus with their value-label
// submenus, and the view's find bar and print commands.

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <algorithm>
#include <vector>

#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/strval.h"
#include "kernel/data/store/vlab.h"
#include "kernel/winhost/area_registration.h"
#include "kernel/interp/core/files/adopath.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/settings/l10n_texts.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/interp/flow/prefix_cmds.h"
#include "kernel/interp/macros/macro_expand.h"
#include "kernel/interp/settings/gui_prefs.h"
#include "kernel/winhost/console/kbd_ring.h"
#include "tests/qt/dataeditor/grid_fixture.h"
#include "ui/dataeditor/clip_forms.h"
#include "ui/dataeditor/data_document.h"
#include "ui/dataeditor/de_frame.h"
#include "ui/dataeditor/data_grid.h"
#include "ui/dataeditor/grid_colmap.h"
#include "ui/dataeditor/grid_nav.h"
#include "ui/dataeditor/windows/data_view.h"
#include "ui/dataeditor/de_prefs.h"
#include "ui/dataeditor/windows/de_view_prefs.h"
#include "ui/dataeditor/windows/grid_menus.h"
#include "ui/dataeditor/windows/grid_paint.h"
#include "ui/dataeditor/windows/grid_windows.h"

// Qt after the kernel's headers: its "slots" macro would rename their fields.
#include <QApplication>
#include <QImage>
#include <QClipboard>
#include <QLabel>
#include <QMainWindow>
#include <QMimeData>
#include <QProgressBar>
#include <QToolButton>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>
#include <QtTest>

namespace {

using grid_fixture::make_dataset;
using grid_fixture::put_num;
using grid_fixture::put_str;

// The lines waiting in the keyboard ring; the ring is emptied.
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
    if (!cur.empty()) out.push_back(cur + "<no CR>");
    return out;
}

// Runs the ring's lines as typed ones, then the grid's refresh.
bool run_lines(DataGrid *g)
{
    for (const std::string &l : ring_lines()) {
        std::vector<char> buf(mac_line_capacity(), '\0');
        std::memcpy(buf.data(), l.c_str(), l.size() + 1);
        if (mac_expand_buffer(buf.data()) != 0) return false;
        if (int rc = cmd_exec_builtin_string(buf.data())) {
            qWarning("%s: r(%d)", l.c_str(), rc);
            return false;
        }
    }
    g->ep.refresh(g, 3, nullptr, 0);
    dataed_after_move(g, g->left_col, g->top_row);
    return true;
}

// A menu tracked by the test: every item's state is kept by identifier
// (and by text for items without one), and the item of pick_id is chosen
// when it is enabled.
struct menu_item {
    bool enabled, checked;
    QString text;
};
std::map<int, menu_item> seen;
std::map<QString, menu_item> seen_text;
int pick_id = 0;
QString pick_text;

void walk(QMenu *m, QAction **chosen)
{
    for (QAction *a : m->actions()) {
        if (a->isSeparator()) continue;
        const menu_item it{a->isEnabled(), a->isChecked(), a->text()};
        if (a->menu()) {
            seen_text[a->text()] = it;
            walk(a->menu(), chosen);
            continue;
        }
        const int id = a->data().toInt();
        if (id) seen[id] = it;
        else seen_text[a->text()] = it;
        if (a->isEnabled() && ((pick_id && id == pick_id) || (!pick_text.isEmpty() && a->text() == pick_text)))
            *chosen = a;
    }
}

QAction *exec_recorded(QMenu *m, const QPoint &)
{
    seen.clear();
    seen_text.clear();
    QAction *chosen = nullptr;
    walk(m, &chosen);
    return chosen;
}

QString menu_text(const char *key)
{
    char buf[512];
    return QString::fromUtf8(l10n_text("menu", key, buf, sizeof buf));
}

// A grid with its windows, shown.
struct windows {
    grid_fixture::editor e;
    std::unique_ptr<GridFrameWidget> w;
    DataGrid *g = nullptr;
    bool open(int mode = 1, int width = 700, int height = 300)
    {
        if (!e.open(mode)) return false;
        g = e.g;
        w = std::make_unique<GridFrameWidget>(g);
        w->resize(width, height);
        w->show();
        w->activateWindow();
        w->setFocus();
        QCoreApplication::processEvents();
        return true;
    }
    void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier, const QString &text = QString())
    {
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : w.get();
        QKeyEvent press(QEvent::KeyPress, k, m, text);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, k, m, text);
        QApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : w.get(), &release);
    }
    void type(const QString &t)
    {
        for (QChar c : t) key(Qt::Key_unknown, Qt::NoModifier, QString(c));
    }
    // The centre of screen cell (i, j) in the cell window.
    QPoint cell(int i, int j) const
    {
        return QPoint((g->col_right[i - 1] + g->col_right[i]) / 2, g->header_top + j * g->row_pitch + g->row_pitch / 2);
    }
    QImage shot()
    {
        QImage img(w->cells()->size(), QImage::Format_RGB32);
        img.fill(Qt::magenta);
        w->cells()->render(&img);
        return img;
    }
};

bool dark(QRgb p) { return qGray(p) < 140; }

}  // namespace

// The Data Editor's window class, bare (not created as browse and edit
// create it): found as the open one, its central widget the view.

class GridWindowsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase() { dsa_destroy(dsa_sys.cur); }
    void init();
    void cleanup();
    void paletteForms();
    void headersAndFrames();
    void linesAndOutlinesPixelExact();
    void themeChangeRepaints();
    void rowNumbersStayRightAligned();
    void doubleBuffer();
    void changedRows();
    void typingAndF2();
    void browseRefusesEdits();
    void tabWraps();
    void arrowAfterCommitWaits();
    void deleteAndBackspace();
    void ctrlKeysAndExtending();
    void wheelAndScrollBars();
    void autoScroll();
    void doubleClicks();
    void gridMenuStates();
    void rightClickSelection();
    void assignSubmenu();
    void attachSubmenu();
    void hideLabelsAndFilters();
    void editorMenu();
    void outerCommands();
    void findBar();
    void findOptionsAndPrint();
};

void GridWindowsTest::initTestCase()
{
    // The menu texts from the source tree's resource files.
    sysdirs.base = KORVA_SOURCE_DIR "/ado/base/";
    areas_register();
    strval_pools_start(1);
    par.processors = 1;
    par_set_processors(1);
    static std::vector<char> line(mac_line_capacity());
    interp.cmdline = line.data();
    interp.line_cap = mac_line_capacity();
}

void GridWindowsTest::init()
{
    QVERIFY(kbd_ring_setup(1 << 16) == 0);
    dataed_frame = dataed_frame_hooks{};
    dataed_actions = dataed_action_hooks{};
    dataed_windows = dataed_window_hooks{};
    dataed_menu_exec = exec_recorded;
    pick_id = 0;
    pick_text.clear();
    gui_prefs.doublebuffer = 1;
    dataed_high_contrast = false;
    dataed_palette();
}

void GridWindowsTest::cleanup() { kbd_ring_release(); }

// The twelve colours: full colour, the 8-bit fallbacks, high contrast with
// a black window (the dark header shade) and with a white one.
void GridWindowsTest::paletteForms()
{
    QPalette white;
    white.setColor(QPalette::Base, Qt::white);
    white.setColor(QPalette::Text, Qt::black);
    white.setColor(QPalette::Highlight, QColor(0, 0, 200));
    white.setColor(QPalette::HighlightedText, Qt::yellow);
    white.setColor(QPalette::ButtonText, QColor(10, 20, 30));
    QPalette black = white;
    black.setColor(QPalette::Base, QColor(0, 90, 0));   // red and blue 0
    struct row {
        const QPalette *pal;
        int depth;
        bool hc;
        QRgb grid_line, strong_fill, strong_pen, light_fill, header_bg, sel_text;
    } const cases[] = {
        {&white, 32, false, qRgb(0xE4, 0xE4, 0xE4), qRgb(0xB3, 0xD0, 0xE8), qRgb(0xAC, 0xBD, 0xD2),
         qRgb(0xF3, 0xD8, 0xA3), qRgb(0xF0, 0xF0, 0xF0), qRgb(0, 0, 0)},
        {&white, 8, false, qRgb(0xCC, 0xCC, 0xCC), qRgb(0x99, 0xCC, 0xFF), qRgb(0x99, 0xCC, 0xFF),
         qRgb(0xFF, 0xFF, 0x99), qRgb(0xF0, 0xF0, 0xF0), qRgb(0, 0, 0)},
        {&white, 32, true, qRgb(10, 20, 30), qRgb(0, 0, 200), qRgb(255, 255, 0), qRgb(0, 0, 200),
         qRgb(0xF0, 0xF0, 0xF0), qRgb(255, 255, 0)},
        {&black, 32, true, qRgb(10, 20, 30), qRgb(0, 0, 200), qRgb(255, 255, 0), qRgb(0, 0, 200),
         qRgb(0x28, 0x28, 0x28), qRgb(255, 255, 0)},
    };
    for (const row &r : cases) {
        dataed_palette_from(*r.pal, r.depth, r.hc);
        const dataed_colour_set &c = dataed_colours;
        QCOMPARE(c.grid_line, r.grid_line);
        QCOMPARE(c.header_pen, r.grid_line);
        QCOMPARE(c.strong_fill, r.strong_fill);
        QCOMPARE(c.strong_pen, r.strong_pen);
        QCOMPARE(c.light_fill, r.light_fill);
        QCOMPARE(c.header_bg, r.header_bg);
        QCOMPARE(c.sel_text, r.sel_text);
        QCOMPARE(c.cell_bg, r.pal->color(QPalette::Base).rgb());
    }
    QCOMPARE(dataed_header_shade(true, qRgb(0, 255, 0)), qRgb(0x28, 0x28, 0x28));
    QCOMPARE(dataed_header_shade(true, qRgb(1, 0, 0)), qRgb(0xF0, 0xF0, 0xF0));
    QCOMPARE(dataed_header_shade(false, qRgb(0, 0, 0)), qRgb(0xF0, 0xF0, 0xF0));
}

// The header row's own gradient (bluish at the top) beside the variables'
// (grey), the current column's light fill, the current-cell frame and its
// second frame while a typed change is in the editor, strings in the
// string colour.
void GridWindowsTest::headersAndFrames()
{
    QVERIFY(make_dataset({{"x", ST_DOUBLE, "%9.0g"}, {"name", 10, "%10s"}}, 5));
    for (int o = 1; o <= 5; ++o) {
        put_num(1, o, o * 10);
        put_str(2, o, "WWWWWW");
    }
    windows v;
    QVERIFY(v.open(1, 700, 300));
    DataGrid *g = v.g;
    QImage img = v.shot();
    const int top = g->header_top + 1;
    // Column 1 is current: light fill at the bottom of its header; column 2
    // plain grey; beyond the variables the header row's own bluish top.
    const int x1 = (g->col_right[0] + g->col_right[1]) / 2, x2 = (g->col_right[1] + g->col_right[2]) / 2;
    const int x4 = g->col_right[3] + 3;
    const QRgb bottom1 = img.pixel(x1, g->header_top + g->row_pitch - 3);
    QVERIFY2(qRed(bottom1) > qBlue(bottom1) + 40, qPrintable(QString::number(bottom1, 16)));
    const QRgb top2 = img.pixel(x2 - 25, top);
    QCOMPARE(qRed(top2), qBlue(top2));
    const QRgb top4 = img.pixel(x4, top);
    QVERIFY2(qBlue(top4) > qRed(top4), qPrintable(QString::number(top4, 16)));
    // The current cell's frame (left edge) and the plain inside.
    const int cell_top = g->header_top + g->row_pitch;
    QCOMPARE(img.pixel(g->col_right[0] + 1, cell_top + 3), dataed_colours.cur_frame);
    QCOMPARE(img.pixel(g->col_right[0] + 2, cell_top + 3), g->palette.cell_bg);
    // String text in the string colour (red 160).
    int red = 0;
    for (int y = cell_top; y < cell_top + g->row_height; ++y)
        for (int x = g->col_right[1] + 1; x < g->col_right[2]; ++x) red += img.pixel(x, y) == qRgb(0xA0, 0, 0);
    QVERIFY(red > 5);
    // Editing with a typed change: the second frame inside the first.
    g->editing = 1;
    g->edit_dirty = 1;
    QImage back(img.size(), QImage::Format_RGB32);
    back.fill(Qt::white);
    QPainter p(&back);
    g->hdc = &p;
    dataed_paint_cell_back(g, 1, 1, false);
    p.end();
    g->hdc = nullptr;
    QCOMPARE(back.pixel(g->col_right[0] + 1, cell_top + 3), dataed_colours.cur_frame);
    QCOMPARE(back.pixel(g->col_right[0] + 2, cell_top + 3), g->palette.sel_bg);
    g->editing = 0;
    g->edit_dirty = 0;
}

// The one-pixel lines of the paint, pixel by pixel, over full and partial
// updates and each kind of selection: every row line spans the width and
// every column line runs from the header row down in the line colour, the
// observation numbers' left edge carries its header's pen (the strong pen
// on selected rows), the current cell's frame is closed on all four sides,
// and nothing outside the update rectangle is touched.
void GridWindowsTest::linesAndOutlinesPixelExact()
{
    QVERIFY(make_dataset({{"x", ST_DOUBLE, "%9.0g"}, {"y", ST_DOUBLE, "%9.0g"}, {"name", 10, "%10s"}}, 40));
    for (int o = 1; o <= 40; ++o) {
        put_num(1, o, o * 1.5);
        put_num(2, o, o % 3 ? o : -o);
        put_str(3, o, o % 2 ? "alpha" : "beta");
    }
    windows v;
    QVERIFY(v.open(1, 700, 300));
    DataGrid *g = v.g;
    const dataed_colour_set &c = dataed_colours;
    const QSize area = v.w->cells()->cellArea();
    const QRgb unpainted = qRgb(0xFF, 0, 0xFF);
    struct state {
        const char *what;
        int32_t kind;   // 0: the current cell alone
        int64_t c0, r0, c1, r1;
    } const states[] = {
        {"cell", 0, 0, 0, 0, 0},
        {"block", GSEL_BLOCK, 1, 2, 2, 4},
        {"rows", GSEL_ROWS, 1, 3, 3, 5},
        {"columns", GSEL_COLUMNS, 2, 1, 3, 40},
    };
    const QRect updates[] = {QRect(QPoint(0, 0), area), QRect(37, 23, 301, 97), QRect(0, 40, area.width(), 3),
                             QRect(g->col_right[1] - 1, 0, 3, area.height())};
    for (const state &st : states) {
        g->cur_col = 2;
        g->cur_row = 3;
        g->sel->cb.set_cell(g->sel, g->cur_row, g->cur_col);
        if (st.kind) g->sel->cb.set(g->sel, st.kind, st.c0, st.r0, st.c1, st.r1);
        for (const QRect &u : updates) {
            QImage img(area, QImage::Format_RGB32);
            img.fill(unpainted);
            QPainter p(&img);
            if (u != QRect(QPoint(0, 0), area)) p.setClipRect(u);
            g->hdc = &p;
            dataed_paint_grid(g, u);
            g->hdc = nullptr;
            p.end();
            const QString where = QStringLiteral("%1 in %2,%3 %4x%5").arg(st.what).arg(u.x()).arg(u.y()).arg(u.width()).arg(u.height());
            int bad = 0;
            auto expect = [&](int x, int y, QRgb want, const char *part) {
                if (!img.rect().contains(x, y)) return;
                const QRgb got = img.pixel(x, y);
                const QRgb wanted = u.contains(x, y) ? want : unpainted;
                if (got != wanted && bad++ < 3)
                    qWarning("%s: %s at (%d, %d) is %08x, not %08x", qPrintable(where), part, x, y, got, wanted);
            };
            for (int x = 0; x < area.width(); ++x) {
                for (int i = 0; i <= g->visible_rows; ++i)
                    expect(x, g->header_top + (i + 1) * g->row_pitch - 1, c.grid_line, "row line");
                for (int y = 0; y < area.height(); ++y)
                    if (!u.contains(x, y)) expect(x, y, unpainted, "outside the update");
            }
            for (int i = 0; i <= g->visible_cols; ++i)
                for (int y = g->header_top; y < area.height(); ++y) expect(g->col_right[i], y, c.grid_line, "column line");
            for (int n = 1; n <= g->visible_rows; ++n) {
                const int64_t row = g->top_row + n - 1;
                const bool strong = st.kind == GSEL_ROWS && row >= st.r0 && row <= st.r1;
                const int top = g->header_top + n * g->row_pitch;
                for (int y = top; y < top + g->row_pitch - 1; ++y)
                    expect(0, y, strong ? c.strong_pen : c.header_pen, "numbers' edge");
            }
            // The current cell (2, 3) is screen cell (2, 3): its frame.
            const int left = g->col_right[1] + 1, right = g->col_right[2] - 1;
            const int top = g->header_top + 3 * g->row_pitch, bottom = top + g->row_pitch - 2;
            for (int x = left; x <= right; ++x) {
                expect(x, top, c.cur_frame, "frame top");
                expect(x, bottom, c.cur_frame, "frame bottom");
            }
            for (int y = top; y <= bottom; ++y) {
                expect(left, y, c.cur_frame, "frame left");
                expect(right, y, c.cur_frame, "frame right");
            }
            expect(left + 1, top + 1, g->palette.cell_bg, "inside the frame");
            QVERIFY2(bad == 0, qPrintable(where + QStringLiteral(": %1 pixels wrong").arg(bad)));
        }
    }
}

// A palette change (the system's theme) rebuilds the colours and the
// cells repaint with them.
void GridWindowsTest::themeChangeRepaints()
{
    QVERIFY(make_dataset({{"x", ST_DOUBLE, "%9.0g"}}, 3));
    windows v;
    QVERIFY(v.open());
    DataGrid *g = v.g;
    const QPalette old = QApplication::palette();
    QPalette dark_pal = old;
    dark_pal.setColor(QPalette::Base, QColor(0, 0, 0));
    dark_pal.setColor(QPalette::Text, QColor(255, 255, 255));
    dataed_high_contrast = true;
    QApplication::setPalette(dark_pal);
    QCoreApplication::processEvents();
    QCOMPARE(g->palette.cell_bg, qRgb(0, 0, 0));
    QCOMPARE(dataed_colours.header_bg, qRgb(0x28, 0x28, 0x28));
    QCOMPARE(gui_data_editor_base_colour(), qRgb(0x28, 0x28, 0x28));
    const QImage img = v.shot();
    const int cell_top = g->header_top + 2 * g->row_pitch;
    QCOMPARE(img.pixel(g->col_right[0] + 4, cell_top + 2), qRgb(0, 0, 0));
    dataed_high_contrast = false;
    QApplication::setPalette(old);
    QCoreApplication::processEvents();
    QCOMPARE(dataed_colours.header_bg, qRgb(0xF0, 0xF0, 0xF0));
}

// The right edge of row numbers is the same for 9 rows and for 10.
void GridWindowsTest::rowNumbersStayRightAligned()
{
    auto right_edge = [](int rows, int row) {
        if (!make_dataset({{"x", ST_DOUBLE, "%9.0g"}}, rows)) return -1;
        windows v;
        if (!v.open(1, 500, 400)) return -1;
        const QImage img = v.shot();
        DataGrid *g = v.g;
        const int top = g->header_top + row * g->row_pitch;
        int edge = -1;
        for (int y = top; y < top + g->row_height; ++y)
            for (int x = 0; x < g->rowhead_width; ++x)
                if (dark(img.pixel(x, y))) edge = std::max(edge, x);
        return edge;
    };
    const int nine = right_edge(9, 9), ten = right_edge(10, 10), ten_one = right_edge(10, 1);
    QVERIFY(nine > 0);
    QVERIFY(ten > 0);
    QVERIFY(std::abs(ten - ten_one) <= 1);
    // The column widened by one character, the numbers' edge with it.
    QVERIFY(ten > nine);
}

// With doublebuffer on the paint keeps a buffer of the cell area; off, no
// buffer exists after the next paint.
void GridWindowsTest::doubleBuffer()
{
    QVERIFY(make_dataset({{"x", ST_DOUBLE, "%9.0g"}}, 3));
    windows v;
    QVERIFY(v.open());
    v.shot();
    QVERIFY(v.w->cells()->backBuffer() != nullptr);
    QCOMPARE(v.w->cells()->backBuffer()->size(), v.w->cells()->cellArea());
    gui_prefs.doublebuffer = 0;
    v.shot();
    QVERIFY(v.w->cells()->backBuffer() == nullptr);
    gui_prefs.doublebuffer = 1;
}

// The rows two pictures of the cell area differ in, as full-width bands;
// the rows that repeat the one above in both pictures are settled by the
// new picture alone, which must not hide a change.
void GridWindowsTest::changedRows()
{
    struct pixel_change {
        int x, y;
    };
    struct change_case {
        const char *what;
        std::vector<int> uniform_rows;   // rows of the earlier picture set to one colour, as the row above
        std::vector<pixel_change> changes;
        std::vector<QRect> bands;
    };
    const int W = 40, H = 12;
    const change_case cases[] = {
        {"the same picture", {}, {}, {}},
        {"one pixel", {}, {{7, 5}}, {QRect(0, 5, W, 1)}},
        {"the last pixel of a row", {}, {{W - 1, 2}}, {QRect(0, 2, W, 1)}},
        {"two rows apart", {}, {{0, 1}, {3, 4}}, {QRect(0, 1, W, 1), QRect(0, 4, W, 1)}},
        {"adjacent rows joined", {}, {{0, 8}, {5, 9}}, {QRect(0, 8, W, 2)}},
        {"first and last row", {}, {{2, 0}, {2, H - 1}}, {QRect(0, 0, W, 1), QRect(0, H - 1, W, 1)}},
        {"a repeated row changed below a repeated one", {3, 4, 5}, {{6, 5}}, {QRect(0, 5, W, 1)}},
        {"a run of repeated rows all changed", {3, 4, 5}, {{6, 3}, {6, 4}, {6, 5}}, {QRect(0, 3, W, 3)}},
    };
    for (const change_case &c : cases) {
        QImage a(W, H, QImage::Format_RGB32);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) a.setPixel(x, y, qRgb(x * 5, y * 20, (x * y) % 256));
        for (int y : c.uniform_rows)
            for (int x = 0; x < W; ++x) a.setPixel(x, y, a.pixel(x, y - 1));
        QImage b = a.copy();
        for (const pixel_change &p : c.changes) {
            // Each changed row of a uniform run changes as a whole, so that
            // it still repeats the row above in the new picture.
            const bool uniform = std::find(c.uniform_rows.begin(), c.uniform_rows.end(), p.y) != c.uniform_rows.end();
            for (int x = uniform ? 0 : p.x; x <= (uniform ? W - 1 : p.x); ++x) b.setPixel(x, p.y, qRgb(1, 2, 3));
        }
        std::vector<uint8_t> a_repeats, b_repeats;
        GridCellsWidget::changedRows(nullptr, a, nullptr, &a_repeats);
        const QRegion got = GridCellsWidget::changedRows(&a, b, &a_repeats, &b_repeats);
        QRegion want;
        for (const QRect &r : c.bands) want += r;
        QVERIFY2(got == want, c.what);
        // Without the earlier picture's repeats every row is compared.
        QVERIFY2(GridCellsWidget::changedRows(&a, b, nullptr, nullptr) == want, c.what);
        for (int y = 0; y < H; ++y) {
            bool repeats = y > 0;
            for (int x = 0; x < W && repeats; ++x) repeats = b.pixel(x, y) == b.pixel(x, y - 1);
            QVERIFY2(b_repeats[(size_t)y] == repeats, c.what);
        }
    }
    // No earlier picture, or one of another size: every row.
    QImage one(10, 4, QImage::Format_RGB32), other(10, 5, QImage::Format_RGB32);
    one.fill(Qt::white);
    other.fill(Qt::white);
    QCOMPARE(GridCellsWidget::changedRows(nullptr, one, nullptr, nullptr), QRegion(one.rect()));
    QCOMPARE(GridCellsWidget::changedRows(&one, other, nullptr, nullptr), QRegion(other.rect()));
}

// A character replaces the cell's text; F2 keeps it with the caret at the end.
void GridWindowsTest::typingAndF2()
{
    QVERIFY(make_dataset({{"x", ST_DOUBLE, "%9.0g"}}, 3));
    for (int o = 1; o <= 3; ++o) put_num(1, o, 10 * o);
    windows v;
    QVERIFY(v.open());
    DataGrid *g = v.g;
    v.type("7");
    QCOMPARE((int)g->editing, 1);
    QCOMPARE(v.w->editor()->text(), QString("7"));
    QCOMPARE(QString(g->shown_text), QString("7"));
    QVERIFY(v.w->editor()->isVisible());
    v.key(Qt::Key_Escape, Qt::NoModifier, QString(QChar(0x1B)));
    QCOMPARE((int)g->editing, 0);
    QCOMPARE(QString(g->shown_text), QString("10"));
    QVERIFY(ring_lines().empty());
    v.w->setFocus();
    v.key(Qt::Key_F2);
    QCOMPARE((int)g->editing, 1);
    QCOMPARE((int)g->edit_dirty, 1);
    QCOMPARE(v.w->editor()->text(), QString("10"));
    QCOMPARE(v.w->editor()->cursorPosition(), 2);
    // With edit_dirty set an arrow moves the caret, not the cursor.
    v.key(Qt::Key_Left);
    QCOMPARE(g->cur_row, (int64_t)1);
    QCOMPARE(v.w->editor()->cursorPosition(), 1);
    v.type("5");
    v.key(Qt::Key_Return);
    QCOMPARE(QString::fromStdString(ring_lines().at(0)), QString("replace x = 150 in 1"));
}

// The Data Browser beeps for typing, F2, Backspace and Delete, and the
// editor cannot take the focus.
void GridWindowsTest::browseRefusesEdits()
{
    QVERIFY(make_dataset({{"x", ST_DOUBLE, "%9.0g"}}, 3));
    windows v;
    QVERIFY(v.open(0));
    DataGrid *g = v.g;
    const int before = kbd_ring.beeps;
    v.type("5");
    v.key(Qt::Key_F2);
    v.key(Qt::Key_Backspace);
    v.key(Qt::Key_Delete);
    QCOMPARE(kbd_ring.beeps - before, 4);
    QCOMPARE((int)g->editing, 0);
    v.w->editor()->show();
    v.w->editor()->setFocus();
    QCoreApplication::processEvents();
    QVERIFY(!v.w->editor()->hasFocus());
    v.w->editor()->hide();
    QCOMPARE(kbd_ring.beeps - before, 5);
    QVERIFY(ring_lines().empty());
}

// Tab and Shift+Tab along and across rows.
void GridWindowsTest::tabWraps()
{
    struct row {
        int obs;
        int32_t col;
        int64_t r;
        bool shift;
        int32_t want_col;
        int64_t want_row;
    } const cases[] = {
        {5, 1, 2, false, 2, 2},   // along the row
        {5, 3, 2, false, 1, 3},   // the last column: the next row's first
        {5, 3, 1, false, 1, 2},
        {1, 3, 1, false, 4, 1},   // one observation: no wrap
        {5, 2, 2, true, 1, 2},
        {5, 1, 2, true, 3, 1},    // column 1: the last column of the row above
        {5, 1, 1, true, 1, 1},    // not on row 1
    };
    for (const row &c : cases) {
        QVERIFY(make_dataset({{"a", ST_DOUBLE, "%9.0g"}, {"b", ST_DOUBLE, "%9.0g"}, {"c", ST_DOUBLE, "%9.0g"}},
                             c.obs));
        windows v;
        QVERIFY(v.open());
        DataGrid *g = v.g;
        dataed_set_cur_row(g, c.r);
        dataed_set_cur_col(g, c.col);
        g->sel->cb.set_cell(g->sel, c.r, c.col);
        v.key(c.shift ? Qt::Key_Backtab : Qt::Key_Tab, c.shift ? Qt::ShiftModifier : Qt::NoModifier);
        QCOMPARE(g->cur_col, c.want_col);
        QCOMPARE(g->cur_row, c.want_row);
    }
}

// An arrow right after a committed edit waits for the kernel's refresh;
// the refresh shows the new value and then moves.
void GridWindowsTest::arrowAfterCommitWaits()
{
    QVERIFY(make_dataset({{"x", ST_DOUBLE, "%9.0g"}, {"y", ST_DOUBLE, "%9.0g"}}, 3));
    windows v;
    QVERIFY(v.open());
    DataGrid *g = v.g;
    v.type("5");
    v.key(Qt::Key_Right);
    QCOMPARE(g->cur_col, 1);
    QCOMPARE(g->pending_top, 0);
    QCOMPARE((int)g->editing, 0);
    QVERIFY(run_lines(g));
    QCOMPARE(dsa_get_double(dsa_sys.cur, 1, 1), 5.0);
    QCOMPARE(g->cur_col, 2);
    QCOMPARE(g->pending_top, -1);
    // Without a change the move is at once.
    v.key(Qt::Key_Down);
    QCOMPARE(g->cur_row, (int64_t)2);
    QVERIFY(ring_lines().empty());
    // Shift+Tab and Shift+Enter enter a typed value too (it would be lost
    // with the move), and their moves wait as well.
    v.type("8");
    v.key(Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(g->cur_col, 2);
    QCOMPARE(g->pending_top, 0);
    QVERIFY(run_lines(g));
    QCOMPARE(dsa_get_double(dsa_sys.cur, 2, 2), 8.0);
    QCOMPARE(g->cur_col, 1);
    v.type("9");
    v.key(Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(g->cur_row, (int64_t)2);
    QVERIFY(run_lines(g));
    QCOMPARE(g->cur_row, (int64_t)1);
    QCOMPARE(dsa_get_double(dsa_sys.cur, 1, 2), 9.0);
}

// Delete over columns drops through the frame's action when it allows
// it, else beeps; on one cell it starts editing an empty text, as
// Backspace does.
void GridWindowsTest::deleteAndBackspace()
{
    QVERIFY(make_dataset({{"x", ST_DOUBLE, "%9.0g"}, {"y", ST_DOUBLE, "%9.0g"}}, 3));
    put_num(1, 1, 42);
    windows v;
    QVERIFY(v.open());
    DataGrid *g = v.g;
    static int drops = 0;
    static bool allow = true;
    drops = 0;
    dataed_actions.can_drop_selected = [](DataGrid *) { return allow; };
    dataed_actions.keep_drop_selected = [](DataGrid *, int drop) { drops += drop; };
    g->sel->cb.set(g->sel, GSEL_COLUMNS, 1, 1, 2, 3);
    v.key(Qt::Key_Delete);
    QCOMPARE(drops, 1);
    allow = false;
    const int beeps = kbd_ring.beeps;
    v.key(Qt::Key_Delete);
    QCOMPARE(drops, 1);
    QCOMPARE(kbd_ring.beeps, beeps + 1);
    allow = true;
    g->sel->cb.set_cell(g->sel, 1, 1);
    v.key(Qt::Key_Delete);
    QCOMPARE(drops, 1);
    QCOMPARE((int)g->editing, 1);
    QCOMPARE(QString(g->shown_text), QString());
    QCOMPARE(v.w->editor()->text(), QString());
    v.key(Qt::Key_Return);
    QCOMPARE(QString::fromStdString(ring_lines().at(0)), QString("replace x = . in 1"));
}

// Ctrl+Down shows the last row at the bottom; Ctrl+Home goes back; Shift
// with the arrows extends a block from the current cell.
void GridWindowsTest::ctrlKeysAndExtending()
{
    QVERIFY(make_dataset({{"a", ST_DOUBLE, "%9.0g"}, {"b", ST_DOUBLE, "%9.0g"}, {"c", ST_DOUBLE, "%9.0g"}}, 100));
    windows v;
    QVERIFY(v.open(1, 600, 300));
    DataGrid *g = v.g;
    v.key(Qt::Key_Down, Qt::ControlModifier);
    QCOMPARE(g->cur_row, (int64_t)100);
    QCOMPARE(g->top_row, (int64_t)(100 - g->visible_rows + 2));
    QVERIFY(dataed_cursor_visible(g));
    v.key(Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(g->cur_row, (int64_t)1);
    QCOMPARE(g->top_row, (int64_t)1);
    QCOMPARE(g->cur_col, 1);
    v.key(Qt::Key_Right, Qt::ShiftModifier);
    v.key(Qt::Key_Down, Qt::ShiftModifier);
    v.key(Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(g->sel->cb.kind(g->sel), (int32_t)GSEL_BLOCK);
    gsel_rect_t r;
    g->sel->cb.rect(&r, g->sel);
    QCOMPARE(r.first_col, (int64_t)1);
    QCOMPARE(r.last_col, (int64_t)2);
    QCOMPARE(r.first_row, (int64_t)1);
    QCOMPARE(r.last_row, (int64_t)3);
    QCOMPARE(g->cur_row, (int64_t)1);
    QCOMPARE(QString(g->status_text), QString("3R x 2C"));
    v.key(Qt::Key_End, Qt::ShiftModifier | Qt::ControlModifier);
    g->sel->cb.rect(&r, g->sel);
    QCOMPARE(r.last_col, (int64_t)3);
    QCOMPARE(r.last_row, (int64_t)100);
    // An arrow alone collapses the block.
    v.key(Qt::Key_Right);
    QCOMPARE(g->sel->cb.kind(g->sel), (int32_t)GSEL_CELL);
    QCOMPARE(g->cur_col, 2);
}

// A wheel notch scrolls three rows, half a notch two; the scroll bars take
// the grid's ranges and move it.
void GridWindowsTest::wheelAndScrollBars()
{
    QVERIFY(make_dataset({{"a", ST_DOUBLE, "%9.0g"}, {"b", ST_DOUBLE, "%9.0g"}}, 1000));
    windows v;
    QVERIFY(v.open(1, 600, 300));
    DataGrid *g = v.g;
    struct row {
        int delta;
        bool horizontal;
        int64_t top;
        int32_t left;
    } const cases[] = {{-120, false, 4, 1}, {-60, false, 6, 1}, {120, false, 3, 1}, {-240, false, 9, 1},
                       {-120, true, 9, 1},  {120, true, 9, 2},  {-120, true, 9, 1}};
    for (const row &c : cases) {
        v.w->cells()->wheel(c.delta, c.horizontal);
        QCOMPARE(g->top_row, c.top);
        QCOMPARE(g->left_col, c.left);
    }
    QScrollBar *vb = v.w->cells()->vbar();
    QCOMPARE(vb->minimum(), 1);
    QCOMPARE(vb->pageStep(), g->visible_rows);
    QCOMPARE(vb->maximum(), (int)(g->laid_out_rows + g->visible_rows - 1) - g->visible_rows + 1);
    vb->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QCOMPARE(g->top_row, (int64_t)10);
    vb->triggerAction(QAbstractSlider::SliderToMaximum);
    QCOMPARE(g->top_row, (int64_t)1000);
    vb->triggerAction(QAbstractSlider::SliderToMinimum);
    QCOMPARE(g->top_row, (int64_t)1);
    QCOMPARE(vb->value(), 1);
    QCOMPARE(v.w->cells()->hbar()->maximum(), std::max(1, 2 + g->visible_cols - 1 - g->visible_cols + 1));
    // Over two million rows a Page Down moves the bar's value but not its
    // thumb on the screen.
    QVERIFY(make_dataset({{"a", ST_DOUBLE, "%9.0g"}}, 2000000));
    windows big;
    QVERIFY(big.open(1, 600, 300));
    auto *bar = static_cast<GridScrollBar *>(big.w->cells()->vbar());
    big.w->cells()->repaint();
    const QRect thumb = bar->thumbRect();
    const int before = bar->value();
    big.key(Qt::Key_PageDown);
    QVERIFY(bar->value() > before);
    QCOMPARE(bar->value(), (int)big.g->vscroll_pos);
    QCOMPARE(bar->thumbRect(), thumb);
    big.key(Qt::Key_End, Qt::ControlModifier);
    QVERIFY(bar->thumbRect() != thumb);
}

// Dragging below the cells scrolls every 100 ms, every 10 ms when more than
// 16 pixels away; coming back stops the timer; the release ends the drag.
void GridWindowsTest::autoScroll()
{
    QVERIFY(make_dataset({{"a", ST_DOUBLE, "%9.0g"}, {"b", ST_DOUBLE, "%9.0g"}}, 500));
    windows v;
    QVERIFY(v.open(1, 600, 300));
    DataGrid *g = v.g;
    GridCellsWidget *c = v.w->cells();
    const QPoint start = v.cell(1, 2);
    QTest::mousePress(c, Qt::LeftButton, Qt::NoModifier, start);
    QVERIFY(dataed_mouse.drag);
    QCOMPARE(g->cur_row, (int64_t)2);
    const int below = c->cellArea().height();
    c->setPointerForTest(QPoint(start.x(), below + 5));
    QMouseEvent near(QEvent::MouseMove, QPointF(start.x(), below + 5), QPointF(c->mapToGlobal(QPoint(start.x(), below + 5))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(c, &near);
    QVERIFY(dataed_mouse.timer_running);
    QVERIFY(c->autoTimer()->isActive());
    QCOMPARE(c->autoTimer()->interval(), 100);
    QCOMPARE(g->top_row, (int64_t)2);   // one step at once
    QCOMPARE(g->sel->cb.kind(g->sel), (int32_t)GSEL_BLOCK);
    c->autoscrollStep();
    QCOMPARE(g->top_row, (int64_t)3);
    QCOMPARE(c->autoTimer()->interval(), 100);
    c->setPointerForTest(QPoint(start.x(), below + 30));
    c->autoscrollStep();
    QCOMPARE(g->top_row, (int64_t)4);
    QCOMPARE(c->autoTimer()->interval(), 10);
    QCOMPARE(dataed_mouse.timer_period, 10);
    // The timer itself keeps going on the event loop.
    QTRY_VERIFY_WITH_TIMEOUT(g->top_row >= 8, 20000);
    gsel_rect_t r;
    g->sel->cb.rect(&r, g->sel);
    QCOMPARE(r.first_row, (int64_t)2);
    QVERIFY(r.last_row > 2);
    // Back inside.
    c->setPointerForTest(start);
    QMouseEvent back(QEvent::MouseMove, QPointF(start), QPointF(c->mapToGlobal(start)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(c, &back);
    QVERIFY(!c->autoTimer()->isActive());
    QVERIFY(!dataed_mouse.timer_running);
    QTest::mouseRelease(c, Qt::LeftButton, Qt::NoModifier, start);
    QVERIFY(!dataed_mouse.drag);
}

// A double-click on an empty column's header opens the generate dialog in
// the Data Editor and beeps in the Data Browser; on a variable's header the
// properties pane is asked for; on the current cell editing starts.
void GridWindowsTest::doubleClicks()
{
    static std::vector<std::string> opened;
    static int properties = 0;
    dataed_open_dialog = [](const char *d, const char *n, QWidget *) {
        opened.push_back(std::string(d) + "|" + n);
        return 0;
    };
    dataed_windows.show_properties = [](DataGrid *) { ++properties; };
    for (int mode : {1, 0}) {
        opened.clear();
        properties = 0;
        QVERIFY(make_dataset({{"x", ST_DOUBLE, "%9.0g"}}, 3));
        windows v;
        QVERIFY(v.open(mode));
        DataGrid *g = v.g;
        GridCellsWidget *c = v.w->cells();
        const int beeps = kbd_ring.beeps;
        const QPoint empty_header((g->col_right[2] + g->col_right[3]) / 2, g->header_top + 2);
        QTest::mouseDClick(c, Qt::LeftButton, Qt::NoModifier, empty_header);
        const QPoint var_header((g->col_right[0] + g->col_right[1]) / 2, g->header_top + 2);
        QTest::mouseDClick(c, Qt::LeftButton, Qt::NoModifier, var_header);
        QCOMPARE(properties, 1);
        QTest::mouseClick(c, Qt::LeftButton, Qt::NoModifier, v.cell(1, 2));
        QTest::mouseDClick(c, Qt::LeftButton, Qt::NoModifier, v.cell(1, 2));
        if (mode) {
            QCOMPARE((int)opened.size(), 1);
            QCOMPARE(QString::fromStdString(opened[0]), QString("generate|generate_dta"));
            QCOMPARE((int)g->editing, 1);
            QCOMPARE((int)g->edit_dirty, 1);
            QCOMPARE(kbd_ring.beeps, beeps);
        } else {
            QVERIFY(opened.empty());
            QCOMPARE((int)g->editing, 0);
            QCOMPARE(kbd_ring.beeps, beeps + 2);
        }
    }
    dataed_open_dialog = [](const char *, const char *, QWidget *) { return 0; };
}

// The grid menu's states in the Data Editor and the Data Browser, with and
// without text on the clipboard.
void GridWindowsTest::gridMenuStates()
{
    QVERIFY(make_dataset({{"x", ST_DOUBLE, "%9.0g"}, {"s", 10, "%10s"}}, 4));
    QVERIFY(grid_fixture::label_yn(1));
    dataed_actions.frame_has_grid = [](DataGrid *) { return true; };
    dataed_actions.can_replace = [](DataGrid *) { return true; };
    dataed_actions.can_keep_selected = [](DataGrid *g) { return g->edit_mode != 0; };
    dataed_actions.can_drop_selected = [](DataGrid *g) { return g->edit_mode != 0; };
    QApplication::clipboard()->setText("12");
    struct row {
        int mode;
        int32_t kind;
        int id;
        bool enabled;
    } const cases[] = {
        {1, GSEL_CELL, DATAED_CMD_COPY, true},           {1, GSEL_CELL, DATAED_CMD_PASTE, true},
        {1, GSEL_CELL, DATAED_CMD_PASTE_SPECIAL, true},  {1, GSEL_BLOCK, DATAED_CMD_PASTE, false},
        {1, GSEL_BLOCK, DATAED_CMD_PASTE_SPECIAL, false}, {1, GSEL_CELL, DATAED_CMD_GENERATE_INSERT, true},
        {1, GSEL_COLUMNS, DATAED_CMD_GENERATE_ADD, true}, {1, GSEL_ROWS, DATAED_CMD_GENERATE_ADD, false},
        {1, GSEL_ROWS, DATAED_CMD_INSOBS_INSERT, true},   {1, GSEL_COLUMNS, DATAED_CMD_INSOBS_ADD, false},
        {1, GSEL_CELL, DATAED_CMD_MANAGE_LABELS, true},   {1, GSEL_COLUMNS, DATAED_CMD_HIDE_SELECTED, true},
        {1, GSEL_CELL, DATAED_CMD_HIDE_SELECTED, false},  {1, GSEL_CELL, DATAED_CMD_UNFILTER, false},
        {1, GSEL_CELL, DATAED_CMD_KEEP_SELECTED, true},   {1, GSEL_CELL, DATAED_CMD_SORT, false},
        {0, GSEL_CELL, DATAED_CMD_PASTE, false},          {0, GSEL_CELL, DATAED_CMD_GENERATE_INSERT, false},
        {0, GSEL_ROWS, DATAED_CMD_INSOBS_INSERT, false},  {0, GSEL_CELL, DATAED_CMD_KEEP_SELECTED, false},
        {0, GSEL_CELL, DATAED_CMD_DROP_SELECTED, false},  {0, GSEL_CELL, DATAED_CMD_MANAGE_LABELS, false},
        {0, GSEL_CELL, DATAED_CMD_COPY, true},            {0, GSEL_CELL, DATAED_CMD_REPLACE, true},
        {0, GSEL_CELL, DATAED_CMD_FONT, true},            {0, GSEL_CELL, DATAED_CMD_PREFERENCES, true},
    };
    for (const row &c : cases) {
        windows v;
        QVERIFY(v.open(c.mode));
        DataGrid *g = v.g;
        if (c.kind == GSEL_CELL) g->sel->cb.set_cell(g->sel, 1, 1);
        else g->sel->cb.set(g->sel, c.kind, 1, 1, c.kind == GSEL_ROWS ? 2 : 1, c.kind == GSEL_COLUMNS ? 4 : 2);
        QMenu m;
        dataed_build_grid_menu(g, &m);
        exec_recorded(&m, QPoint());
        QVERIFY2(seen.count(c.id), qPrintable(QString::number(c.id)));
        QVERIFY2(seen[c.id].enabled == c.enabled, qPrintable(QString("mode %1 id %2").arg(c.mode).arg(c.id)));
    }
    // Both value-label submenus stay grayed in the Data Browser.
    {
        windows v;
        QVERIFY(v.open(0));
        QMenu m;
        dataed_build_grid_menu(v.g, &m);
        exec_recorded(&m, QPoint());
        QVERIFY(!seen_text.at(menu_text("TOOLS_ASSIGN_VALUE_FROM_VALUE_LABEL")).enabled);
        QVERIFY(!seen_text.at(menu_text("TOOLS_ATTACH_VALUE_LABEL_TO_VARIABLE")).enabled);
    }
    // The private form on the clipboard: Paste yes, Paste Special no.
    auto *md = new QMimeData;
    md->setText("1");
    md->setData(QString::fromLatin1(DATACLIP_MIME), QByteArray("x"));
    QApplication::clipboard()->setMimeData(md);
    windows v;
    QVERIFY(v.open(1));
    QMenu m;
    dataed_build_grid_menu(v.g, &m);
    exec_recorded(&m, QPoint());
    QVERIFY(seen[DATAED_CMD_PASTE].enabled);
    QVERIFY(!seen[DATAED_CMD_PASTE_SPECIAL].enabled);
    QApplication::clipboard()->clear();
}

// A right press inside a block keeps it; outside it selects the cell.
void GridWindowsTest::rightClickSelection()
{
    QVERIFY(make_dataset({{"a", ST_DOUBLE, "%9.0g"}, {"b", ST_DOUBLE, "%9.0g"}, {"c", ST_DOUBLE, "%9.0g"}}, 6));
    windows v;
    QVERIFY(v.open());
    DataGrid *g = v.g;
    GridCellsWidget *c = v.w->cells();
    g->sel->cb.set(g->sel, GSEL_BLOCK, 1, 1, 2, 3);
    QTest::mousePress(c, Qt::RightButton, Qt::NoModifier, v.cell(2, 2));
    QCOMPARE(g->sel->cb.kind(g->sel), (int32_t)GSEL_BLOCK);
    QCOMPARE(g->sel->last_row, (int64_t)3);
    QVERIFY(seen.count(DATAED_CMD_COPY));   // the menu came up
    QTest::mousePress(c, Qt::RightButton, Qt::NoModifier, v.cell(3, 5));
    QCOMPARE(g->sel->cb.kind(g->sel), (int32_t)GSEL_CELL);
    QCOMPARE(g->cur_col, 3);
    QCOMPARE(g->cur_row, (int64_t)5);
    // Whole columns: a press on another column's header selects that
    // column, one on a selected column's header keeps the selection.
    g->sel->cb.set(g->sel, GSEL_COLUMNS, 1, 1, 2, 6);
    const int header_y = g->header_top + 2;
    QTest::mousePress(c, Qt::RightButton, Qt::NoModifier, QPoint(v.cell(2, 1).x(), header_y));
    QCOMPARE(g->sel->cb.kind(g->sel), (int32_t)GSEL_COLUMNS);
    QCOMPARE(g->sel->first_col, (int64_t)1);
    QCOMPARE(g->sel->last_col, (int64_t)2);
    QTest::mousePress(c, Qt::RightButton, Qt::NoModifier, QPoint(v.cell(3, 1).x(), header_y));
    QCOMPARE(g->sel->cb.kind(g->sel), (int32_t)GSEL_COLUMNS);
    QCOMPARE(g->sel->first_col, (int64_t)3);
    QCOMPARE(g->sel->last_col, (int64_t)3);
    // Whole columns and a press in the observation numbers: the row is selected.
    QTest::mousePress(c, Qt::RightButton, Qt::NoModifier, QPoint(2, v.cell(1, 4).y()));
    QCOMPARE(g->sel->cb.kind(g->sel), (int32_t)GSEL_ROWS);
    QCOMPARE(g->sel->first_row, (int64_t)4);
}

// The assign submenu: 100 entries listed with the current value checked,
// 101 only the grayed too-many item; an extended missing value shows and
// commits as ".a"; the checked item does nothing.
void GridWindowsTest::assignSubmenu()
{
    QVERIFY(make_dataset({{"x", ST_DOUBLE, "%9.0g"}}, 3));
    vlab_set *big = vlab_new_empty("big");
    QVERIFY(big);
    for (int k = 1; k <= 99; ++k) QVERIFY((big = vlab_put(big, k - 1, k, ("v" + std::to_string(k)).c_str())));
    QVERIFY((big = vlab_put(big, 99, dsa_missing_k(1), "not asked")));   // .a
    std::snprintf(dsa_slot(dsa_sys.cur->lbl, 0), DSA_LBL_SLOT, "big");
    dsa_mirror_load(dsa_sys.cur);
    put_num(1, 1, 7);
    windows v;
    QVERIFY(v.open());
    DataGrid *g = v.g;
    QMenu m;
    QMenu *sub = dataed_assign_value_menu(g, &m);
    QVERIFY(sub->menuAction()->isEnabled());
    QCOMPARE(sub->actions().size(), 100);
    QCOMPARE(sub->actions().at(6)->text(), QString("v7 (7)"));
    QVERIFY(sub->actions().at(6)->isChecked());
    QCOMPARE(sub->actions().at(99)->text(), QString("not asked (.a)"));
    QCOMPARE(sub->actions().at(99)->data().toInt(), 9099);
    // Choosing .a commits it as typed.
    dataed_grid_menu_chosen(g, v.w.get(), sub->actions().at(99));
    QCOMPARE(QString::fromStdString(ring_lines().at(0)), QString("replace x = .a in 1"));
    // The checked item does nothing; another value is committed.
    dataed_grid_menu_chosen(g, v.w.get(), sub->actions().at(6));
    QVERIFY(ring_lines().empty());
    dataed_grid_menu_chosen(g, v.w.get(), sub->actions().at(2));
    QCOMPARE(QString::fromStdString(ring_lines().at(0)), QString("replace x = 3 in 1"));
    // A block of two columns: the named but grayed item; 101 entries: the
    // too-many item.
    QVERIFY((big = vlab_put(vlab_find("big"), 100, 500, "one more")));
    QMenu m2;
    QMenu *sub2 = dataed_assign_value_menu(g, &m2);
    QCOMPARE(sub2->actions().size(), 1);
    QVERIFY(!sub2->actions().at(0)->isEnabled());
    QVERIFY(sub2->actions().at(0)->text().startsWith("<"));
    QVERIFY2(sub2->title().contains("big"), qPrintable(sub2->title()));
    // No value-label name: the plain grayed title.
    std::snprintf(dsa_slot(dsa_sys.cur->lbl, 0), DSA_LBL_SLOT, "%s", "");
    dsa_mirror_load(dsa_sys.cur);
    QMenu m3;
    QMenu *sub3 = dataed_assign_value_menu(g, &m3);
    QVERIFY(!sub3->menuAction()->isEnabled());
    QCOMPARE(sub3->title(), menu_text("TOOLS_ASSIGN_VALUE_FROM_VALUE_LABEL"));
}

// The attach submenu: "<none>" and up to 100 sets; the 100th set's item
// works; "<none>" submits ".", and the kernel attaches the set.
void GridWindowsTest::attachSubmenu()
{
    QVERIFY(make_dataset({{"x", ST_DOUBLE, "%9.0g"}, {"s", 10, "%10s"}}, 3));
    nobj_free_kind(VLAB_KIND);
    for (int k = 1; k <= 101; ++k) {
        char name[16];
        std::snprintf(name, sizeof name, "set%03d", k);
        vlab_set *s = vlab_new_empty(name);
        QVERIFY(s && vlab_put(s, 0, 1, "one"));
    }
    windows v;
    QVERIFY(v.open());
    DataGrid *g = v.g;
    QMenu m;
    QMenu *sub = dataed_attach_label_menu(g, &m);
    QVERIFY(sub->menuAction()->isEnabled());
    QVERIFY(sub->title().contains("x"));
    QCOMPARE(sub->actions().size(), 101);   // <none> and 100 sets
    QCOMPARE(sub->actions().at(0)->text(), menu_text("ITEM_NONE_BRACKETED"));
    QVERIFY(sub->actions().at(0)->isChecked());
    QAction *last = sub->actions().at(100);
    QCOMPARE(last->data().toInt(), 9201);
    const QString last_name = last->text();
    dataed_grid_menu_chosen(g, v.w.get(), last);
    QCOMPARE(QString::fromStdString(ring_lines().at(0)), "label values x " + last_name);
    dataed_grid_menu_chosen(g, v.w.get(), sub->actions().at(0));
    QCOMPARE(QString::fromStdString(ring_lines().at(0)), QString("label values x ."));
    // End to end: the kernel attaches the set; the menu then checks it.
    dataed_grid_menu_chosen(g, v.w.get(), sub->actions().at(5));
    const QString fifth = sub->actions().at(5)->text();
    QVERIFY(run_lines(g));
    QCOMPARE(QString(dsa_sys.mirror.lbl), fifth);
    QMenu m2;
    QMenu *sub2 = dataed_attach_label_menu(g, &m2);
    QVERIFY(!sub2->actions().at(0)->isChecked());
    QVERIFY(sub2->actions().at(5)->isChecked());
    // A string variable: grayed.
    dataed_set_cur_col(g, 2);
    QMenu m3;
    QVERIFY(!dataed_attach_label_menu(g, &m3)->menuAction()->isEnabled());
    nobj_free_kind(VLAB_KIND);
}

// Hide value labels toggles on each use and submits nothing; the filter
// commands refresh the frame's variable list.
void GridWindowsTest::hideLabelsAndFilters()
{
    QVERIFY(make_dataset({{"x", ST_DOUBLE, "%9.0g"}, {"y", ST_DOUBLE, "%9.0g"}}, 3));
    QVERIFY(grid_fixture::label_yn(1));
    windows v;
    QVERIFY(v.open());
    DataGrid *g = v.g;
    QCOMPARE((int)g->show_labels, 1);
    pick_id = DATAED_CMD_HIDE_LABELS;
    dataed_grid_menu(g, v.w.get(), v.w->cells(), v.cell(1, 1), QPoint());
    QCOMPARE((int)g->show_labels, 0);
    QVERIFY(!seen[DATAED_CMD_HIDE_LABELS].checked);   // as offered: labels were shown
    dataed_grid_menu(g, v.w.get(), v.w->cells(), v.cell(1, 1), QPoint());
    QCOMPARE((int)g->show_labels, 1);
    QVERIFY(seen[DATAED_CMD_HIDE_LABELS].checked);
    QVERIFY(ring_lines().empty());
    static int refreshed = 0;
    refreshed = 0;
    dataed_actions.refresh_varlist = [](DataGrid *) { ++refreshed; };
    g->sel->cb.set(g->sel, GSEL_COLUMNS, 1, 1, 1, 3);
    g->anchor_col = 1;
    pick_id = DATAED_CMD_HIDE_SELECTED;
    // A press in the observation numbers keeps nothing of a column
    // selection; press on the header instead.
    dataed_grid_menu(g, v.w.get(), v.w->cells(), QPoint(v.cell(1, 1).x(), g->header_top + 2), QPoint());
    QCOMPARE(dataed_col_count(g), 1);
    QCOMPARE((int)g->vars_filtered, 1);
    QCOMPARE(refreshed, 1);
    pick_id = DATAED_CMD_UNFILTER;
    dataed_grid_menu(g, v.w.get(), v.w->cells(), v.cell(1, 1), QPoint());
    QCOMPARE(dataed_col_count(g), 2);
    QCOMPARE(refreshed, 2);
    QVERIFY(ring_lines().empty());
}

// The in-cell editor's menu: Cut, Copy and Delete only with a selection;
// Select All and Delete act on the editor's text.
void GridWindowsTest::editorMenu()
{
    QVERIFY(make_dataset({{"x", ST_DOUBLE, "%9.0g"}}, 3));
    put_num(1, 1, 1234);
    windows v;
    QVERIFY(v.open());
    DataGrid *g = v.g;
    v.key(Qt::Key_F2);
    GridCellEdit *ed = v.w->editor();
    QVERIFY(ed->isVisible());
    pick_id = DATAED_CMD_SELECT_ALL;
    dataed_edit_menu(g, ed, QPoint());
    QVERIFY(!seen[DATAED_CMD_CUT].enabled);
    QVERIFY(!seen[DATAED_CMD_COPY].enabled);
    QVERIFY(!seen[DATAED_CMD_DELETE].enabled);
    QVERIFY(ed->hasSelectedText());
    pick_id = DATAED_CMD_DELETE;
    dataed_edit_menu(g, ed, QPoint());
    QVERIFY(seen[DATAED_CMD_DELETE].enabled);
    QCOMPARE(ed->text(), QString());
    QCOMPARE(QString(g->shown_text), QString());
    QVERIFY(!dataed_mouse.menu_up);
}

// The outer window's commands: the font dialog (fixed pitch) re-lays the
// grid out in the chosen font; the value-label manager only while the
// kernel is idle; the preferences on the Data Editor's page; a full ring
// takes no part of a label values line.
void GridWindowsTest::outerCommands()
{
    QVERIFY(make_dataset({{"x", ST_DOUBLE, "%9.0g"}}, 3));
    vlab_set *s = vlab_new_empty("lab1");
    QVERIFY(s && vlab_put(s, 0, 1, "one"));
    windows v;
    QVERIFY(v.open());
    DataGrid *g = v.g;
    const QFont keep = dataed_font_block();
    const int height_before = g->text_height;
    auto *old_dialog = dataed_font_dialog;
    dataed_font_dialog = [](QFont *f, QWidget *) {
        f->setPixelSize(26);
        return true;
    };
    v.w->command(DATAED_CMD_FONT);
    QCOMPARE(dataed_font_block().pixelSize(), 26);
    QVERIFY(g->logfont == &dataed_font_block());
    QVERIFY(g->text_height > height_before + 8);
    QCOMPARE(v.w->editor()->font().pixelSize(), 26);
    QCOMPARE(g->visible_rows, v.w->cells()->cellArea().height() / g->row_pitch);
    dataed_font_dialog = [](QFont *, QWidget *) { return false; };
    const int height_now = g->text_height;
    v.w->command(DATAED_CMD_FONT);
    QCOMPARE(g->text_height, height_now);
    dataed_font_dialog = old_dialog;
    dataed_font_block() = keep;
    static int managers = 0, page = -1;
    managers = 0;
    dataed_actions.value_label_manager = [](DataGrid *) { ++managers; };
    dataed_actions.general_preferences = [](int p) {
        page = p;
        return 0;
    };
    interp.busy = 1;
    v.w->command(DATAED_CMD_MANAGE_LABELS);
    QCOMPARE(managers, 0);
    interp.busy = 0;
    v.w->command(DATAED_CMD_MANAGE_LABELS);
    QCOMPARE(managers, 1);
    v.w->command(DATAED_CMD_PREFERENCES);
    QCOMPARE(page, 2);
    // A ring too small for the whole line: a beep and nothing queued.
    kbd_ring_release();
    QVERIFY(kbd_ring_setup(16) == 0);
    QMenu m;
    QMenu *sub = dataed_attach_label_menu(g, &m);
    const int beeps = kbd_ring.beeps;
    dataed_grid_menu_chosen(g, v.w.get(), sub->actions().at(1));
    QCOMPARE(kbd_ring.beeps, beeps + 1);
    QCOMPARE(kbd_ring_count(), (int64_t)0);
    nobj_free_kind(VLAB_KIND);
}

// The find bar: hidden at first; shown it shortens the grid window; Enter
// finds forwards, Shift+Enter backwards, with the wrapped texts; Escape
// and Close hide it again.
void GridWindowsTest::findBar()
{
    QVERIFY(make_dataset({{"x", ST_DOUBLE, "%9.0g"}, {"s", 10, "%10s"}}, 5));
    for (int o = 1; o <= 5; ++o) put_str(2, o, o == 3 ? "needle" : "hay");
    grid_fixture::editor e;
    QVERIFY(e.open());
    CDataEditor main(1, 0);
    main.setAttribute(Qt::WA_DeleteOnClose, false);
    auto *view = new CDataView(&e.doc);
    main.setCentralWidget(view);
    main.resize(700, 400);
    main.show();
    QCoreApplication::processEvents();
    QVERIFY(view->gridWindow());
    QVERIFY(!view->findBar()->isVisible());
    const int full = view->gridWindow()->height();
    QCOMPARE(full, view->height());
    view->showFind();
    QCoreApplication::processEvents();
    QVERIFY(view->findBar()->isVisible());
    QCOMPARE(view->gridWindow()->height(), view->height() - view->findBar()->height());
    QCOMPARE(view->findBar()->y() + view->findBar()->height(), view->height());
    view->findBox()->setText("needle");
    view->command(DATAVIEW_CMD_NEXT);
    DataGrid *g = e.g;
    QCOMPARE(g->cur_row, (int64_t)3);
    QCOMPARE(g->cur_col, 2);
    QVERIFY(!view->statusItem()->isVisible());
    // Shift+Enter in the box: Find Previous (the only match wraps onto itself).
    QTest::keyClick(view->findBox(), Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(g->cur_row, (int64_t)3);
    QCOMPARE(view->lastDirection(), 0);
    QVERIFY(view->statusItem()->isVisible());
    char buf[256];
    QCOMPARE(view->statusLabel()->text(),
             " " + QString(l10n_text("ui_core", "FIND_LBL_SEARCH_WRAPPED_BACKWARDS", buf, sizeof buf)));
    view->findBox()->setText("absent");
    QTest::keyClick(view->findBox(), Qt::Key_Return);
    QCOMPARE(view->lastDirection(), 1);
    QCOMPARE(view->statusLabel()->text(), " " + QString(l10n_text("ui_core", "FIND_LBL_NOT_FOUND", buf, sizeof buf)));
    QVERIFY(!view->cancelItem()->isVisible());
    QVERIFY(!view->busyItem()->isVisible());
    QTest::keyClick(view->findBox(), Qt::Key_Escape);
    QVERIFY(!view->findBar()->isVisible());
    QCOMPARE(view->gridWindow()->height(), full);
    // F3 at the grid: the bar again and the next match; Shift+F3 backwards.
    view->findBox()->setText("needle");
    dataed_goto_obs(g, 5);
    QTest::keyClick(view->gridWindow(), Qt::Key_F3);
    QVERIFY(view->findBar()->isVisible());
    QCOMPARE(g->cur_row, (int64_t)3);
    QCOMPARE(view->lastDirection(), 1);
    QTest::keyClick(view->gridWindow(), Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(view->lastDirection(), 0);
    QCOMPARE(g->cur_row, (int64_t)3);
    view->command(DATAVIEW_CMD_CLOSE);
    // Focus given to the view goes on to the grid's outer window.
    view->setFocus();
    QCoreApplication::processEvents();
    QVERIFY(view->gridWindow()->hasFocus() || QApplication::focusWidget() == view->gridWindow());
    main.setCentralWidget(nullptr);
    delete view;
}

// The options: Contains and Matches are radio-like marks over
// FindMatchType (2 checks neither); ignore diacritics grays match case but
// keeps its value; Print needs a visible column.
void GridWindowsTest::findOptionsAndPrint()
{
    QVERIFY(make_dataset({{"x", ST_DOUBLE, "%9.0g"}}, 2));
    grid_fixture::editor e;
    QVERIFY(e.open());
    auto view = std::make_unique<CDataView>(&e.doc);
    view->resize(500, 300);
    CDePrefManager &p = CDePrefManager::Instance();
    p.find_match_type = p.find_match_case = p.find_ignore_diacritic = 0;
    view->fillOptions(view->optionsMenu());
    auto act = [&](int id) -> QAction * {
        for (QAction *a : view->optionsMenu()->actions())
            if (a->data().toInt() == id) return a;
        return nullptr;
    };
    QVERIFY(act(DATAVIEW_CMD_CONTAINS)->isChecked());
    QVERIFY(!act(DATAVIEW_CMD_MATCHES)->isChecked());
    view->command(DATAVIEW_CMD_MATCHES);
    QCOMPARE(p.find_match_type, 1);
    QVERIFY(!act(DATAVIEW_CMD_CONTAINS)->isChecked());
    QVERIFY(act(DATAVIEW_CMD_MATCHES)->isChecked());
    p.find_match_type = 2;
    view->updateCommands();
    QVERIFY(!act(DATAVIEW_CMD_CONTAINS)->isChecked());
    QVERIFY(!act(DATAVIEW_CMD_MATCHES)->isChecked());
    view->command(DATAVIEW_CMD_MATCH_CASE);
    QCOMPARE(p.find_match_case, 1);
    view->command(DATAVIEW_CMD_IGNORE_DIACRITIC);
    QCOMPARE(p.find_ignore_diacritic, 1);
    QVERIFY(!act(DATAVIEW_CMD_MATCH_CASE)->isEnabled());
    QVERIFY(act(DATAVIEW_CMD_MATCH_CASE)->isChecked());
    view->command(DATAVIEW_CMD_IGNORE_DIACRITIC);
    QVERIFY(act(DATAVIEW_CMD_MATCH_CASE)->isEnabled());
    QCOMPARE(p.find_match_case, 1);
    // Print: enabled with a column, then not once every column is hidden.
    static int prints = 0;
    prints = 0;
    dataed_view_print = [](CDataView *, bool preview) { prints += preview ? 10 : 1; };
    view->updateCommands();
    QVERIFY(view->printAction()->isEnabled());
    char buf[128];
    QCOMPARE(view->printAction()->toolTip(), QString(l10n_text("ui_core", "TB_FILE_PRINT", buf, sizeof buf)));
    view->command(DATAVIEW_CMD_PRINT);
    view->command(DATAVIEW_CMD_PREVIEW);
    QCOMPARE(prints, 11);
    e.g->ep.set_var_filter(e.g, "", 0);
    view->updateCommands();
    QVERIFY(!view->printAction()->isEnabled());
    QVERIFY(!view->previewAction()->isEnabled());
    view->command(DATAVIEW_CMD_PRINT);
    QCOMPARE(prints, 11);
    dataed_view_print = nullptr;
    p.find_match_type = p.find_match_case = p.find_ignore_diacritic = 0;
}

QTEST_MAIN(GridWindowsTest)
#include "grid_windows_test.moc"
