// The Data Editor's clipboard over 1,000,000 observations of 10 doubles
// (the first argument sets the count): Copy's private form against a
// per-column memcpy of the same cells, its text form against a hand loop
// that formats each cell (fmt_widen, the display formatter) into UTF-16,
// and pasting either back into 10 new variables against a hand loop of
// dsa_put_double (private) or of tokenising and strtod (text).

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/dsa_types.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/expr/dates/fmt_parse.h"
#include "kernel/output/text/numfmt.h"
#include "ui/dataeditor/clip_forms.h"
#include "ui/dataeditor/clip_paste.h"
#include "ui/dataeditor/clip_text_reader.h"
#include "ui/dataeditor/data_document.h"
#include "ui/dataeditor/data_grid.h"
#include "ui/dataeditor/grid_colmap.h"

// Qt after the kernel's headers: its "slots" macro would rename their fields.
#include <QFont>
#include <QGuiApplication>
#include <QString>

namespace {

constexpr int COLS = 10;

bool fill(dsa_store *s, int64_t n)
{
    for (int k = 1; k <= COLS; ++k)
        if (dsa_add_var(s, ST_DOUBLE, ("x" + std::to_string(k)).c_str(), "%9.0g")) return false;
    dsa_mirror_load(s);
    bench_uniform u;
    for (int64_t r = 1; r <= n; ++r)
        for (int k = 1; k <= COLS; ++k) dsa_put_double(s, k, (uint64_t)r, u() * 1000);
    return true;
}

// The cells column after column, one memcpy each.
size_t hand_copy(std::vector<char> *out, int64_t n)
{
    out->assign((size_t)(DATACLIP_HEADER + DATACLIP_DESC * COLS) + (size_t)(n * 8 * COLS), '\0');
    char *p = out->data() + DATACLIP_HEADER + DATACLIP_DESC * COLS;
    for (int v = 1; v <= COLS; ++v)
        for (int64_t r = 1; r <= n; ++r, p += 8) std::memcpy(p, dsa_cell(v, (uint64_t)r), 8);
    return out->size();
}

// Each cell formatted by its widened format, trimmed and appended as UTF-16
// with TABs and CR LFs.
size_t hand_text(std::u16string *out, int64_t n)
{
    out->clear();
    char f[FMT_TEXT_MAX + 8];
    char buf[DISPLAY_BUFFER_SIZE];
    for (int64_t r = 1; r <= n; ++r) {
        for (int v = 1; v <= COLS; ++v) {
            fmt_widen(f, "%9.0g");
            dfmt_number_to(buf, f, dsa_get_double(dsa_sys.cur, v, (uint64_t)r));
            const char *a = buf;
            while (*a == ' ') ++a;
            const char *b = a + std::strlen(a);
            while (b > a && b[-1] == ' ') --b;
            for (const char *c = a; c < b; ++c) out->push_back((char16_t)(unsigned char)*c);
            out->push_back(v < COLS ? u'\t' : u'\r');
        }
        out->push_back(u'\n');
    }
    return out->size();
}

// The block's cells into 10 new doubles.
void hand_put_block(const std::vector<char> &b, int64_t n)
{
    dsa_store *s = dsa_sys.cur;
    for (int k = 1; k <= COLS; ++k) dsa_add_var(s, ST_DOUBLE, ("h" + std::to_string(k)).c_str(), "%9.0g");
    dsa_mirror_load(s);
    const char *p = b.data() + DATACLIP_HEADER + DATACLIP_DESC * COLS;
    for (int v = 1; v <= COLS; ++v)
        for (int64_t r = 1; r <= n; ++r, p += 8) {
            double x;
            std::memcpy(&x, p, 8);
            dsa_put_double(s, COLS + v, (uint64_t)r, x);
        }
}

// The UTF-8 text split at TABs and line ends, each cell through strtod
// into 10 new doubles.
void hand_put_text(const std::string &t)
{
    dsa_store *s = dsa_sys.cur;
    for (int k = 1; k <= COLS; ++k) dsa_add_var(s, ST_DOUBLE, ("h" + std::to_string(k)).c_str(), "%9.0g");
    dsa_mirror_load(s);
    const char *p = t.data(), *e = p + t.size();
    uint64_t r = 1;
    int v = 1;
    std::string cell;
    while (p < e) {
        const char *q = p;
        while (q < e && *q != '\t' && *q != '\r' && *q != '\n') ++q;
        cell.assign(p, q);
        dsa_put_double(s, COLS + v, r, cell.empty() ? 0x1p1023 : std::strtod(cell.c_str(), nullptr));
        if (q < e && *q == '\t') {
            ++v;
            p = q + 1;
        } else {
            p = q < e && *q == '\r' ? q + 2 : q + 1;
            v = 1;
            ++r;
        }
    }
}

void drop_new() { dsa_drop_vars_after(dsa_sys.cur, COLS, 1); dsa_mirror_load(dsa_sys.cur); }

}  // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int64_t n = argc > 1 ? std::atoll(argv[1]) : 1000000;
    bench_print_load();
    dsa_store *s = bench_store_start(n);
    if (!s || !fill(s, n)) {
        std::printf("dataset of %lld observations not made\n", (long long)n);
        return 1;
    }
    set_processors(1);
    interp.quiet_level = 9;
    QFont font("DejaVu Sans Mono");
    font.setPixelSize(13);
    DataDocument doc;
    const dataed_frame_info frame{1, 0, &font};
    if (dataed_doc_create_grid(&doc, &frame)) return 1;
    DataGrid *g = doc.grid;
    g->ep.resize(g, 1200, 900);
    g->sel->cb.set(g->sel, GSEL_BLOCK, 1, 1, COLS, n);

    std::vector<char> block, hand;
    bool ok = true;
    const double priv = best_time(3, [&] { ok = dataed_clip_binary(g, (int32_t)getpid(), &block) && ok; });
    const double priv_base = best_time(3, [&] { hand_copy(&hand, n); });
    print_ratio("copy, private form", priv, priv_base, "memcpy per column");

    std::u16string text, hand_t;
    dataclip_options opt;
    opt.names = false;
    const double txt = best_time(3, [&] { dataed_clip_text(g, opt, &text); });
    const double txt_base = best_time(3, [&] { hand_text(&hand_t, n); });
    print_ratio("copy, text form", txt, txt_base, "fmt_widen to UTF-16");
    std::printf("block %zu bytes, text %zu units (hand %zu)\n", block.size(), text.size(), hand_t.size());

    // Pastes into the columns right of the data: 10 new variables each time.
    const double paste_priv = best_time(3, [&] {
        g->sel->cb.set_cell(g->sel, 1, COLS + 1);
        g->cur_col = COLS + 1;
        g->cur_row = 1;
        ok = dataed_paste_private_block(g, block.data(), (int64_t)block.size()) == DATAED_PASTE_DONE && ok;
        ok = dsa_sys.mirror.K == 2 * COLS && ok;
        drop_new();
    });
    const double paste_priv_base = best_time(3, [&] {
        hand_put_block(block, n);
        drop_new();
    });
    print_ratio("paste, private form", paste_priv, paste_priv_base, "dsa_put_double");

    const QString qt = QString::fromUtf16(text.data(), (qsizetype)text.size());
    const std::string utf8 = qt.toStdString();
    const double paste_txt = best_time(3, [&] {
        ClipTextReader *r = cliptext_reader_create();
        ctr_pin_text(r, qt);
        ctr_set_delimiter(r, ctr_delimiter_code('\t', false, true, false));
        g->sel->cb.set_cell(g->sel, 1, COLS + 1);
        g->cur_col = COLS + 1;
        g->cur_row = 1;
        ok = ctr_load(r) == CTR_OK && dataed_paste_text_block(g, r, false) == DATAED_PASTE_DONE && ok;
        ok = dsa_sys.mirror.K == 2 * COLS && ok;
        ctr_destroy(r);
        drop_new();
    });
    const double paste_txt_base = best_time(3, [&] {
        hand_put_text(utf8);
        drop_new();
    });
    print_ratio("paste, text form", paste_txt, paste_txt_base, "tokenise and strtod");
    std::printf("all runs %s\n", ok ? "succeeded" : "FAILED");
    dataed_doc_close(&doc);
    return ok ? 0 : 1;
}
