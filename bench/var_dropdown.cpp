// The variable drop-down list over 120,000 variables: filling it and
// painting its first page, against a hand loop that reads the same names
// from the store (the numbers of the listed variables gathered, the first
// page's names copied out); and a page scroll painted.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "ui/varlist/var_dropdown.h"

// Qt after the kernel's headers: its "slots" macro would rename their fields.
#include <QApplication>
#include <QImage>
#include <QHeaderView>
#include <QTableView>
#include <QScrollBar>

namespace {

// The hand loop: every variable's name looked at in the store (its first
// byte tells "(e)" apart) and the first page's names copied.
size_t hand_fill(std::vector<int32_t> &numbers, int page)
{
    const dsa_mirror &mir = dsa_sys.mirror;
    numbers.clear();
    const char *name = mir.nam;
    for (uint32_t v = 1; v <= mir.K; ++v, name += DSA_NAME_SLOT)
        if (name[0] != '(' || std::strcmp(name, "(e)") != 0)
            numbers.push_back((int32_t)v);
    size_t bytes = 0;
    char row[64];
    for (int r = 0; r < page && r < (int)numbers.size(); ++r) {
        std::snprintf(row, sizeof row, "%-32s", mir.nam + (size_t)(numbers[r] - 1) * DSA_NAME_SLOT);
        bytes += std::strlen(row);
    }
    return bytes;
}

}  // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int nvars = argc > 1 ? std::atoi(argv[1]) : 120000;
    bench_print_load();
    dsa_store *s = bench_wide_store(nvars);
    if (!s)
        return 1;
    // The store holds nvars - 3 variables; three more make nvars.
    for (int k = 1; k <= 3; ++k)
        if (dsa_add_var(s, ST_FLOAT, ("w" + std::to_string(k)).c_str(), "%9.0g"))
            return 1;
    dsa_mirror_load(s);
    std::printf("%u variables\n", dsa_sys.mirror.K);

    QWidget frame;
    frame.resize(400, 300);
    VarListControl control(&frame, false);
    control.setGeometry(10, 10, 240, 24);
    frame.show();
    VarDropdown *d = var_dropdown();
    QTableView *list = d->list();
    d->open_under(&control);
    QImage img(list->viewport()->size(), QImage::Format_RGB32);
    list->viewport()->render(&img);   // the fonts' caches warmed
    d->hide();

    std::vector<int32_t> numbers;
    numbers.reserve(nvars);
    size_t sink = 0;
    const double hand = best_time(9, [&] { sink += hand_fill(numbers, 10); });
    const double fill = best_time(9, [&] {
        d->open_under(&control);
        list->viewport()->render(&img);
        d->hide();
    });
    const double fill_model = best_time(9, [&] { d->model()->fill(0); });
    d->open_under(&control);
    const double paint_only = best_time(9, [&] { list->viewport()->render(&img); });
    d->hide();
    const double show_hide = best_time(9, [&] { d->show(); d->hide(); });
    std::printf("model fill %.3f ms, paint %.3f ms, show+hide %.3f ms\n", fill_model * 1e3,
                paint_only * 1e3, show_hide * 1e3);
    print_ratio("Drop-down fill and first page painted", fill, hand, "hand loop over the store's names");
    std::printf("within 2x of the hand loop: %s\n", fill <= 2 * hand ? "yes" : "no");

    d->open_under(&control);
    QScrollBar *bar = list->verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    list->viewport()->render(&img);
    const double page = best_time(9, [&] {
        bar->setValue(bar->value() + bar->pageStep());
        list->viewport()->render(&img);
    });
    std::printf("Drop-down page scroll painted: %.3f ms, under 16 ms: %s\n", page * 1e3, page < 0.016 ? "yes" : "no");
    d->hide();
    std::printf("(bytes copied by the hand loop: %zu)\n", sink);
    return 0;
}
