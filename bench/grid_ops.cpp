// The Data Editor's filter, find and Variables-pane model over large data,
// each against a plain computation of the same result in the same run:
// - the observation filter `if x1 > .5` over 10,000,000 observations (the
//   first argument sets the count) against `count if x1 > .5`;
// - find of an absent text over 5 columns of 200,000 rows against a hand
//   loop formatting each cell and running ICU's string search on it;
// - the Variables-pane model's fill, text filter and two-key sort of
//   120,000 variables against a vector of the same rows, a substring loop
//   and std::stable_sort.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unicode/locid.h>
#include <unicode/ucol.h>
#include <unicode/usearch.h>
#include <unicode/ustring.h>

#include "bench/bench_util.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/dsa_types.h"
#include "kernel/data/store/vlab_format.h"
#include "kernel/expr/unicode/uni_layer.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/output/text/numfmt.h"
#include "ui/dataeditor/data_document.h"
#include "ui/dataeditor/data_grid.h"
#include "ui/dataeditor/grid_colmap.h"
#include "ui/dataeditor/grid_find.h"
#include "ui/panes/var_pane_model.h"

// Qt after the kernel's headers: its "slots" macro would rename their fields.
#include <QFont>
#include <QGuiApplication>

namespace {

constexpr int64_t FIND_ROWS = 200000;
constexpr int FIND_COLS = 5;
constexpr int PANE_VARS = 120000;

bool fill_numbers(dsa_store *s, int64_t n)
{
    for (int k = 1; k <= FIND_COLS; ++k)
        if (dsa_add_var(s, ST_DOUBLE, ("x" + std::to_string(k)).c_str(), "%9.0g")) return false;
    dsa_mirror_load(s);
    bench_uniform u;
    for (int64_t r = 1; r <= n; ++r) {
        dsa_put_double(s, 1, (uint64_t)r, u() + 0.5);
        for (int k = 2; k <= FIND_COLS; ++k) dsa_put_double(s, k, (uint64_t)r, u() * 1000);
    }
    return true;
}

// The hand loop of find: each cell formatted, trimmed, made UTF-16 and
// searched; the number of matches.
int64_t hand_find(const char *pattern, int64_t rows)
{
    icu::Locale loc;
    uni_locale(loc, nullptr);
    UChar pat[64];
    int32_t plen = 0;
    UErrorCode err = U_ZERO_ERROR;
    u_strFromUTF8(pat, 64, &plen, pattern, -1, &err);
    static const UChar blank[] = {u' ', 0};
    UStringSearch *ss = usearch_open(pat, plen, blank, 1, loc.getName(), nullptr, &err);
    if (U_FAILURE(err)) return -1;
    ucol_setStrength(const_cast<UCollator *>(usearch_getCollator(ss)), UCOL_SECONDARY);
    usearch_reset(ss);
    static char buf[DISPLAY_BUFFER_SIZE];
    static UChar units[DATAED_FIND_UNITS + 1];
    int64_t hits = 0;
    for (int64_t o = 1; o <= rows; ++o) {
        for (int v = 1; v <= FIND_COLS; ++v) {
            const char *fmt = dsa_sys.mirror.fmt + (size_t)(v - 1) * DSA_FMT_SLOT;
            const char *p = dfmt_value_labeled_to(buf, fmt, dsa_cell_number(dsa_sys.mirror.typ[v - 1],
                                                                             dsa_cell(v, (uint64_t)o)), nullptr);
            const char *e = p + std::strlen(p);
            while (*p == ' ') ++p;
            while (e > p && e[-1] == ' ') --e;
            int32_t len = 0;
            err = U_ZERO_ERROR;
            u_strFromUTF8WithSub(units, DATAED_FIND_UNITS, &len, p, (int32_t)(e - p), 0xFFFD, nullptr, &err);
            if (U_FAILURE(err)) continue;
            usearch_setText(ss, units, len, &err);
            if (U_FAILURE(err)) continue;
            if (usearch_first(ss, &err) != USEARCH_DONE) ++hits;
        }
    }
    usearch_close(ss);
    return hits;
}

// A dataset of 120,000 variables of five storage types, no observations.
bool many_vars()
{
    dsa_destroy(dsa_sys.cur);
    ksettings.maxvar = PANE_VARS;
    if (dsa_system_init()) return false;
    dsa_store *s = dsa_create(1, 0);
    if (!s) return false;
    s->K_max = PANE_VARS;   // as a store made for the most variables
    if (dsa_start(s)) return false;
    const storage_type types[] = {ST_BYTE, ST_DOUBLE, (storage_type)9, (storage_type)10, ST_STRL};
    const char *const formats[] = {"%8.0g", "%10.0g", "%9s", "%10s", "%9s"};
    // Names in an order unlike the dataset's, so that the sort has work.
    for (int i = 0; i < PANE_VARS; ++i) {
        const int k = (int)((uint64_t)i * 7919 % PANE_VARS);
        if (int rc = dsa_add_var(s, types[i % 5], ("v" + std::to_string(k)).c_str(), formats[i % 5])) {
            std::printf("variable %d: r(%d)\n", i + 1, rc);
            return false;
        }
    }
    dsa_mirror_load(s);
    return true;
}

struct hand_row {
    char name[129], label[321], type[32], format[57], vallab[129];
    int32_t varnum;
};

// The hand version of the pane: the rows copied into a vector, sorted by
// type then name (std::stable_sort), and those whose name holds the text
// kept; the number kept.
int64_t hand_pane(std::vector<hand_row> &rows, const char *text)
{
    const dsa_mirror &mir = dsa_sys.mirror;
    rows.resize(mir.K);
    for (uint32_t v = 1; v <= mir.K; ++v) {
        hand_row &r = rows[v - 1];
        std::snprintf(r.name, sizeof r.name, "%s", mir.nam + (size_t)(v - 1) * DSA_NAME_SLOT);
        r.label[0] = '\0';
        std::snprintf(r.type, sizeof r.type, "%s", storage_type_name(mir.typ[v - 1]));
        std::snprintf(r.format, sizeof r.format, "%s", mir.fmt + (size_t)(v - 1) * DSA_FMT_SLOT);
        std::snprintf(r.vallab, sizeof r.vallab, "%s", mir.lbl + (size_t)(v - 1) * DSA_LBL_SLOT);
        r.varnum = (int32_t)v;
    }
    std::vector<int32_t> order(rows.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = (int32_t)i;
    std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
        const int t = list_compare_type(rows[(size_t)a].type, rows[(size_t)b].type);
        if (t) return t < 0;
        return std::strcmp(rows[(size_t)a].name, rows[(size_t)b].name) < 0;
    });
    int64_t kept = 0;
    for (int32_t i : order) kept += std::strstr(rows[(size_t)i].name, text) != nullptr;
    return kept;
}

}  // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int64_t n = argc > 1 ? std::atoll(argv[1]) : 10000000;
    bench_print_load();
    dsa_store *s = bench_store_start(n);
    if (!s || !fill_numbers(s, n)) {
        std::printf("dataset of %lld observations not made\n", (long long)n);
        return 1;
    }
    // The machine is shared: four threads for the kernel's loops.
    set_processors(4);
    QFont font("DejaVu Sans Mono");
    font.setPixelSize(13);
    DataDocument doc;
    const dataed_frame_info frame{1, 0, &font};
    if (dataed_doc_create_grid(&doc, &frame)) return 1;
    DataGrid *g = doc.grid;
    g->ep.resize(g, 1200, 900);

    // The observation filter against count.
    const double filter = best_time(3, [&] { g->ep.set_obs_filter(g, "if x1 > .5", ""); });
    const int64_t kept = g->n_rows;
    const double count = best_of("count if x1 > .5", s, 0);
    print_ratio("filter if x1 > .5", filter, count, "count if x1 > .5");
    std::printf("observations kept: %lld of %lld\n", (long long)kept, (long long)n);
    g->ep.set_obs_filter(g, "", "");

    // Find of an absent text over a block of 5 columns.
    const int64_t rows = std::min(n, FIND_ROWS);
    bool found = true;
    const double find = best_time(3, [&] {
        g->sel->cb.set(g->sel, GSEL_BLOCK, 1, 1, FIND_COLS, rows);
        g->cur_col = 1;
        g->cur_row = 1;
        found = g->ep.find(g, "zzz", 1, 0, 0, 0);
    });
    int64_t hits = 0;
    const double hand = best_time(3, [&] { hits = hand_find("zzz", rows); });
    print_ratio("find of an absent text", find, hand, "format and usearch");
    std::printf("cells searched: %lld, found: %s, hand matches: %lld\n", (long long)(rows * FIND_COLS),
                found ? "yes" : "no", (long long)hits);
    dataed_doc_close(&doc);

    // The Variables-pane model over 120,000 variables.
    if (!many_vars()) {
        std::printf("dataset of %d variables not made\n", PANE_VARS);
        return 1;
    }
    VarPaneModel *m = varpane_model_create();
    if (!m) return 1;
    const list_sort_key keys[] = {{VPM_COL_NAME, 1}, {VPM_COL_TYPE, 1}};   // by type, ties by name
    int32_t shown = 0;
    const double pane = best_time(5, [&] {
        m->cb.fill_from_dataset(m);
        m->cb.set_filter_text(m, "12");
        m->cb.set_sort_keys(m, keys, 2);
        shown = m->cb.visible_count(m);
    });
    std::vector<hand_row> hrows;
    int64_t hand_kept = 0;
    const double base = best_time(5, [&] { hand_kept = hand_pane(hrows, "12"); });
    print_ratio("pane fill, filter, two-key sort", pane, base, "stable_sort, substring");
    std::printf("variables %d, shown %d, hand kept %lld\n", PANE_VARS, shown, (long long)hand_kept);
    m->cb.destroy(&m);
    return 0;
}
