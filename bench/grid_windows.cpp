// The Data Editor grid's windows over a large dataset (10,000,000
// observations of 18 doubles, a str10 and a labelled byte by default; the
// first argument sets the count), on the offscreen platform: each Page Down
// as the outer window receives it, with the cell window's repaint, against
// the grid engine's own paint of the same page into an image; and the
// memory the windows take, at 1,000 observations and again once the same
// dataset holds the full count.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/vlab.h"
#include "ui/dataeditor/data_document.h"
#include "ui/dataeditor/data_grid.h"
#include "ui/dataeditor/grid_nav.h"
#include "ui/dataeditor/grid_text.h"
#include "ui/dataeditor/windows/grid_paint.h"
#include "ui/dataeditor/windows/grid_windows.h"

// Qt after the kernel's headers: its "slots" macro would rename their fields.
#include <QApplication>
#include <QFont>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

namespace {

bool add_vars(dsa_store *s)
{
    for (int k = 1; k <= 18; ++k)
        if (dsa_add_var(s, ST_DOUBLE, ("x" + std::to_string(k)).c_str(), "%9.0g")) return false;
    if (dsa_add_var(s, 10, "name", "%10s") || dsa_add_var(s, ST_BYTE, "yn", "%8.0g")) return false;
    vlab_set *yn = vlab_new_empty("yn");
    if (!yn || !(yn = vlab_put(yn, 0, 0, "no")) || !vlab_put(yn, 1, 1, "yes")) return false;
    std::snprintf(dsa_slot(s->lbl, 19), DSA_LBL_SLOT, "yn");
    dsa_mirror_load(s);
    return true;
}

void fill_rows(dsa_store *s, int64_t from, int64_t to)
{
    bench_uniform u;
    for (int64_t r = from; r <= to; ++r) {
        for (int k = 1; k <= 18; ++k) dsa_put_double(s, k, (uint64_t)r, u() * 1000);
        dsa_put_str(s, 19, (uint64_t)r, r % 2 ? "alpha" : "beta");
        dsa_put_byte(s, 20, (uint64_t)r, (int8_t)(r % 2));
    }
}

// Resident kilobytes of the process.
long rss_kb()
{
    long pages = 0, resident = 0;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * 4;
}

struct opened {
    DataDocument doc;
    GridFrameWidget *w = nullptr;
    long kb = 0;   // what opening the windows and their first paint took
};

bool open_windows(opened *o, const QFont &font)
{
    const dataed_frame_info frame{1, 0, &font};
    if (dataed_doc_create_grid(&o->doc, &frame)) return false;
    const long before = rss_kb();
    o->w = new GridFrameWidget(o->doc.grid);
    o->w->resize(1600, 900);
    o->w->show();
    QCoreApplication::processEvents();
    o->w->cells()->repaint();
    o->kb = rss_kb() - before;
    return true;
}

void close_windows(opened *o)
{
    delete o->w;
    o->w = nullptr;
    dataed_doc_close(&o->doc);
}

}  // namespace

int main(int argc, char **argv)
{
    // A real X server when there is one (xvfb-run), else the offscreen platform.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int64_t n = argc > 1 ? std::atoll(argv[1]) : 10000000;
    bench_print_load();
    const int64_t small = std::min<int64_t>(1000, n);
    dsa_store *s = bench_store_start(small);
    if (!s || !add_vars(s)) {
        std::printf("dataset not made\n");
        return 1;
    }
    fill_rows(s, 1, small);
    QFont font("DejaVu Sans Mono");
    font.setPixelSize(13);
    // Once first: the process's one-time costs (fonts, style) are not the
    // windows' own.
    opened warm;
    if (!open_windows(&warm, font)) return 1;
    close_windows(&warm);
    // The windows' memory at 1,000 observations.
    opened a;
    if (!open_windows(&a, font)) return 1;
    const long small_kb = a.kb;
    close_windows(&a);
    // The same dataset grown to the full count.
    if (n > small && dsa_add_obs(s, n - small, 1)) {
        std::printf("observations not added\n");
        return 1;
    }
    dsa_mirror_load(s);
    fill_rows(s, small + 1, n);
    opened b;
    if (!open_windows(&b, font)) return 1;
    const long big_kb = b.kb;
    DataGrid *g = b.doc.grid;
    GridFrameWidget *w = b.w;
    std::printf("%lld observations, %d rows and %d columns shown\n", (long long)n, g->visible_rows, g->visible_cols);
    // Page Down from the middle of the data: the key at the outer window,
    // then the cell window's repaint, each timed.
    g->ep.goto_obs(g, n / 2);
    dataed_after_move(g, g->left_col, g->top_row);
    w->cells()->repaint();
    const int PAGES = 40;
    double worst = 0, total = 0, key_time = 0;
    std::vector<double> each;
    for (int k = 0; k < PAGES; ++k) {
        const auto t0 = std::chrono::steady_clock::now();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
        QApplication::sendEvent(w, &press);
        key_time += seconds_since(t0);
        // The repaints the key asked for: the cells' and the scroll bars'.
        QCoreApplication::processEvents();
        const double t = seconds_since(t0);
        each.push_back(t);
        worst = std::max(worst, t);
        total += t;
    }
    std::sort(each.begin(), each.end());
    const double median = each[each.size() / 2];
    // The engine's own paint of the page now shown, into an image of the
    // cell area, as many times.
    const QSize area = w->cells()->cellArea();
    QImage img(area, QImage::Format_RGB32);
    std::vector<double> engine;
    for (int k = 0; k < PAGES; ++k) {
        const auto t0 = std::chrono::steady_clock::now();
        QPainter p(&img);
        g->hdc = &p;
        dataed_paint_cells(g);
        g->hdc = nullptr;
        p.end();
        engine.push_back(seconds_since(t0));
    }
    std::sort(engine.begin(), engine.end());
    std::vector<double> whole, blit;
    QImage screen(area, QImage::Format_ARGB32_Premultiplied);
    for (int k = 0; k < PAGES; ++k) {
        auto t0 = std::chrono::steady_clock::now();
        QPainter p(&img);
        g->hdc = &p;
        dataed_paint_grid(g, QRect(QPoint(0, 0), area));
        g->hdc = nullptr;
        p.end();
        whole.push_back(seconds_since(t0));
        t0 = std::chrono::steady_clock::now();
        QPainter q(&screen);
        q.drawImage(0, 0, img);
        q.end();
        blit.push_back(seconds_since(t0));
    }
    std::sort(whole.begin(), whole.end());
    std::sort(blit.begin(), blit.end());
    std::printf("whole paint sequence into an image: median %.3f ms; its copy to the screen image %.3f ms\n",
                whole[PAGES / 2] * 1e3, blit[PAGES / 2] * 1e3);
    const double engine_median = engine[engine.size() / 2];
    std::printf("Page Down with repaint: median %.3f ms, worst %.3f ms, mean %.3f ms; under 16 ms: %s\n",
                median * 1e3, worst * 1e3, total / PAGES * 1e3, worst < 0.016 ? "yes" : "no");
    std::printf("of which the key's handling: mean %.3f ms\n", key_time / PAGES * 1e3);
    std::printf("engine's headless paint of the page: median %.3f ms\n", engine_median * 1e3);
    std::printf("ratio (median Page Down with repaint / engine paint of the cells): %.2f; at most 1.5: %s\n",
                median / engine_median, median <= 1.5 * engine_median ? "yes" : "no");
    std::printf("ratio (median Page Down with repaint / the whole paint sequence headless): %.2f\n",
                median / whole[PAGES / 2]);
    std::printf("windows' memory (opening and first paint): %ld kB at %lld observations, %ld kB at %lld\n", small_kb,
                (long long)small, big_kb, (long long)n);
    close_windows(&b);
    return 0;
}
