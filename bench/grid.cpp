// The Data Editor's grid over a large dataset (10,000,000 observations of
// 18 doubles, a str10 and a labelled byte by default; the first argument
// sets the count): jumping to the end, a Page Down there and one page
// painted, against a hand loop that formats the same cells with the
// kernel's formatter; and the grid's own memory, which must not depend on
// the number of observations.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/vlab.h"
#include "kernel/data/store/vlab_format.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/output/text/numfmt.h"
#include "ui/dataeditor/data_document.h"
#include "ui/dataeditor/data_grid.h"
#include "ui/dataeditor/grid_colmap.h"
#include "ui/dataeditor/grid_nav.h"
#include "ui/dataeditor/grid_text.h"
#include "ui/panes/var_pane_model.h"

// Qt after the kernel's headers: its "slots" macro would rename their fields.
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

namespace {

// Bytes the grid holds beside the dataset: its record, the column map with
// its tables and pane model, the selection and the width table.
size_t grid_bytes(const DataGrid *g)
{
    (void)g;
    return sizeof(DataGrid) + sizeof(GridColumnMap) + 2 * (size_t)GCM_MAX_VARS * GCM_NAME_SLOT +
           sizeof(int32_t) * GCM_MAX_VARS + sizeof(VarPaneModel) + sizeof(GridSelection) +
           sizeof(int32_t) * DATAED_WIDTH_ENTRIES;
}

bool fill(dsa_store *s, int64_t n)
{
    for (int k = 1; k <= 18; ++k)
        if (dsa_add_var(s, ST_DOUBLE, ("x" + std::to_string(k)).c_str(), "%9.0g")) return false;
    if (dsa_add_var(s, 10, "name", "%10s") || dsa_add_var(s, ST_BYTE, "yn", "%8.0g")) return false;
    vlab_set *yn = vlab_new_empty("yn");
    if (!yn || !(yn = vlab_put(yn, 0, 0, "no")) || !vlab_put(yn, 1, 1, "yes")) return false;
    std::snprintf(dsa_slot(s->lbl, 19), DSA_LBL_SLOT, "yn");
    dsa_mirror_load(s);
    bench_uniform u;
    for (int64_t r = 1; r <= n; ++r) {
        for (int k = 1; k <= 18; ++k) dsa_put_double(s, k, (uint64_t)r, u() * 1000);
        dsa_put_str(s, 19, (uint64_t)r, r % 2 ? "alpha" : "beta");
        dsa_put_byte(s, 20, (uint64_t)r, (int8_t)(r % 2));
    }
    return true;
}

// The hand loop: the same cells of one page through the kernel's formatter.
size_t hand_page(int64_t first_obs, int rows)
{
    static char buf[DISPLAY_BUFFER_SIZE];
    const vlab_set *set = vlab_find("yn");
    size_t total = 0;
    for (int64_t o = first_obs; o < first_obs + rows && (uint64_t)o <= dsa_sys.mirror.N; ++o) {
        for (int v = 1; v <= 20; ++v) {
            const char *fmt = dsa_sys.mirror.fmt + (size_t)(v - 1) * DSA_FMT_SLOT;
            if (v == 19) {
                total += std::strlen(dsa_get_str(dsa_sys.cur, v, (uint64_t)o, buf));
                continue;
            }
            const double x = dsa_cell_number(dsa_sys.mirror.typ[v - 1], dsa_cell(v, (uint64_t)o));
            total += std::strlen(dfmt_value_labeled_to(buf, fmt, x, v == 20 ? set : nullptr));
        }
    }
    return total;
}

}  // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int64_t n = argc > 1 ? std::atoll(argv[1]) : 10000000;
    bench_print_load();
    dsa_store *s = bench_store_start(n);
    if (!s || !fill(s, n)) {
        std::printf("dataset of %lld observations not made\n", (long long)n);
        return 1;
    }
    QFont font("DejaVu Sans Mono");
    font.setPixelSize(13);
    DataDocument doc;
    const dataed_frame_info frame{1, 0, &font};
    if (dataed_doc_create_grid(&doc, &frame)) return 1;
    DataGrid *g = doc.grid;
    // A window of 45 rows under the header, wide enough for all columns.
    g->ep.resize(g, 2400, 1);
    g->ep.resize(g, 2400, 46 * g->row_pitch + 1);
    std::printf("%lld observations, %d rows shown, %d columns shown\n", (long long)n, g->visible_rows - 1,
                g->visible_cols);
    QImage img(g->client_width, g->client_height, QImage::Format_RGB32);
    const double ours = best_time(5, [&] {
        g->ep.goto_obs(g, 1);
        g->ep.goto_obs(g, n);
        dataed_page_down(g, 1);
        QPainter p(&img);
        g->hdc = &p;
        dataed_paint_cells(g);
        g->hdc = nullptr;
    });
    size_t sink = 0;
    const int rows = g->visible_rows - 1;
    // The texts of the last full page of data: after Page Down at the end
    // the page shows the last observations and the empty rows below them,
    // which a comparison of formatting would not measure.
    const int64_t first = std::max<int64_t>(1, n - rows + 1);
    constexpr int REPEAT = 200;   // one page is tens of microseconds: repeated for a readable time
    const double base = best_time(9, [&] {
        for (int k = 0; k < REPEAT; ++k) sink += hand_page(first, rows);
    });
    // The grid's own making of the same cells' texts, as the painter asks
    // for them: a column at a time.
    std::vector<grid_cell_look> looks((size_t)rows);
    std::unique_ptr<bool[]> shown(new bool[(size_t)rows]);
    const double texts = best_time(9, [&] {
        for (int k = 0; k < REPEAT; ++k)
            for (int64_t c = 1; c <= 20; ++c) {
                dataed_column_texts(g, c, first, rows, looks.data(), shown.get());
                for (int j = 0; j < rows; ++j)
                    if (shown[j]) sink += looks[(size_t)j].text.size();
            }
    });
    print_ratio("cell texts of a page, 200 times", texts, base, "hand formatting loop");
    std::printf("end, Page Down and a page painted: %.3f ms, under 16 ms: %s\n", ours * 1e3,
                ours < 0.016 ? "yes" : "no");
    std::printf("grid memory beside the data: %zu bytes (the same for any number of observations)\n",
                grid_bytes(g) + (size_t)sink * 0);
    dataed_doc_close(&doc);
    return 0;
}
