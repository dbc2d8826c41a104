// The benchmarks' path diagram: a builder device of 20 by 12.5 inches
// (1,920 by 1,200 pixels, 32,000 by 20,000 units) holding 2,000 objects:
// 1,000 boxes and ellipses on a 40 by 25 grid, and 1,000 straight paths
// between neighbours (along the rows, then down the columns).
#pragma once
#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/device/gr_devlist.h"
#include "kernel/graphics/dlist/dl_record.h"
#include "kernel/graphics/gdi/gdi_cmd.h"
#include "kernel/graphics/semcanvas/sem_canvas.h"

constexpr int BENCH_SEM_COLS = 40, BENCH_SEM_ROWS = 25;

// Draws the diagram on a new builder device named name; null on failure.
inline gr_device *bench_sem_diagram(const char *name = "bench")
{
    constexpr int COLS = BENCH_SEM_COLS, ROWS = BENCH_SEM_ROWS;
    gr_device *dev = gr_open_device(0, 20, 12.5, 255, 255, 255, 100, 0, 3, name);
    if (!dev) return nullptr;
    gr_set_double_attr(dev, 23, 20);
    gr_line_commit(dev);
    const int cw = 32000 / COLS, ch = 20000 / ROWS;
    auto node = [&](int c, int r) { return r * COLS + c; };
    for (int r = 0; r < ROWS; ++r)
        for (int c = 0; c < COLS; ++c) {
            const int x = c * cw + cw / 5, y = r * ch + ch / 4;
            const int kind = (r + c) % 2 ? SEM_KIND_ELLIPSE : SEM_KIND_BOX;
            gr_object_begin(dev, kind, -1, -1);
            if (kind == SEM_KIND_BOX) gr_rectangle(dev, x, y, x + cw * 3 / 5, y + ch / 2);
            else gr_oval(dev, x, y, x + cw * 3 / 5, y + ch / 2);
            gr_object_end(dev);
        }
    int paths = 0;
    for (int r = 0; r < ROWS && paths < 1000; ++r)
        for (int c = 0; c + 1 < COLS && paths < 1000; ++c, ++paths) {
            const int y = r * ch + ch / 2;
            gr_object_begin(dev, SEM_KIND_LINE, node(c, r), node(c + 1, r));
            gr_line(dev, c * cw + cw * 4 / 5, y, (c + 1) * cw + cw / 5, y);
            gr_object_end(dev);
        }
    for (int c = 0; paths < 1000; ++c, ++paths) {
        const int x = (c % COLS) * cw + cw / 2;
        const int r = c / COLS;
        gr_object_begin(dev, SEM_KIND_LINE, node(c % COLS, r), node(c % COLS, r + 1));
        gr_line(dev, x, r * ch + ch * 3 / 4, x, (r + 1) * ch + ch / 4);
        gr_object_end(dev);
    }
    gr_close_current();
    return dev;
}
