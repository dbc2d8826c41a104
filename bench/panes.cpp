// The main window's list panes over large contents: the Variables pane
// over 120,000 variables (its refresh after a generate, a name filter,
// and a page scroll painted) and the Review pane over 100,000 command
// lines (its filter), each against a hand loop of substring tests over
// the same names or lines.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/bench_util.h"
#include "kernel/interp/core/kernel_settings.h"
#include <vector>
#include "ui/panes/review_model.h"
#include "ui/panes/var_pane_model.h"
#include "ui/panes/review_pane.h"
#include "ui/panes/var_pane.h"

// Qt after the kernel's headers: its "slots" macro would rename their fields.
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QScrollBar>
#include <QTreeView>

namespace {

// The hand loop: which names hold the text (a plain strstr per name).
size_t hand_names(const char *needle)
{
    const dsa_mirror &mir = dsa_sys.mirror;
    size_t hits = 0;
    for (uint32_t v = 0; v < mir.K; ++v)
        hits += std::strstr(mir.nam + (size_t)v * DSA_NAME_SLOT, needle) != nullptr;
    return hits;
}

size_t hand_lines(ReviewModel *m, const char *needle)
{
    size_t hits = 0;
    for (int e = 0; e < m->cb.count(m); ++e)
        hits += std::strstr(m->cb.text(m, e), needle) != nullptr;
    return hits;
}

}  // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int nvars = argc > 1 ? std::atoi(argv[1]) : 120000;
    const int nlines = argc > 2 ? std::atoi(argv[2]) : 100000;
    bench_print_load();
    dsa_store *s = bench_wide_store(nvars);   // the three generates below fill it
    if (!s)
        return 1;

    QWidget frame;
    frame.resize(400, 700);
    CVariableView vars(&frame);
    vars.resize(400, 700);
    vars.show();
    vars.Reload(true);
    std::printf("%u variables listed\n", dsa_sys.mirror.K);

    // The refresh after a generate: the command adds a variable, then the
    // pane's model is filled again from the dataset and the list re-read.
    double gen = 1e30, refresh = 1e30;
    for (int k = 0; k < 3; ++k) {
        gen = std::min(gen, timed("generate zz" + std::to_string(k) + " = 1"));
        refresh = std::min(refresh, best_time(1, [&] { vars.Reload(false); }));
    }
    size_t sink = 0;
    const double hand = best_time(9, [&] { sink += hand_names("v12"); });
    print_ratio("Variables refresh after generate", refresh, hand, "hand substring loop");

    const double filter = best_time(5, [&] {
        vars.ApplyFilter("v12");
        vars.ApplyFilter(QString());
    }) / 2;
    VarPaneModel *vm = vars.model();
    const double model_only = best_time(5, [&] {
        vm->cb.set_filter_text(vm, "v12");
        vm->cb.set_filter_text(vm, "");
    }) / 2;
    std::printf("the list model's own filter: %.3f ms\n", model_only * 1e3);
    const double fill_only = best_time(3, [&] { vm->cb.fill_from_dataset(vm); });
    const double apply_only = best_time(3, [&] { vars.ApplyFilter(QString()); });
    std::printf("the list model's fill: %.3f ms; the pane's re-read: %.3f ms\n", fill_only * 1e3, apply_only * 1e3);
    vars.ApplyFilter("v12");
    std::printf("name filter \"v12\": %d rows, hand loop %zu\n", vars.report()->model()->rowCount(),
                hand_names("v12"));
    vars.ApplyFilter(QString());
    print_ratio("Variables name filter", filter, hand, "hand substring loop");

    // A page scroll in the middle of the list, painted.
    QTreeView *list = vars.report();
    QScrollBar *bar = list->verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    QImage img(list->viewport()->size(), QImage::Format_RGB32);
    list->viewport()->render(&img);
    const double page = best_time(9, [&] {
        bar->setValue(bar->value() + bar->pageStep());
        list->viewport()->render(&img);
    });
    std::printf("Variables page scroll painted: %.3f ms, under 16 ms: %s\n", page * 1e3, page < 0.016 ? "yes" : "no");

    // The Review: its model keeps at most RVM_MAX_ENTRIES lines, the newest.
    CReviewView review(&frame);
    review.resize(400, 700);
    ReviewModel *m = review.model();
    m->cb.set_capacity(m, RVM_MAX_ENTRIES);
    for (int k = 0; k < nlines; ++k)
        m->cb.add(m, ("summarize v" + std::to_string(k) + " if v" + std::to_string(k % 977) + " > 0").c_str());
    review.RefreshRows();
    std::printf("%d lines pushed, %d kept\n", nlines, m->cb.count(m));
    const double rhand = best_time(9, [&] { sink += hand_lines(m, "v12"); });
    const double rfilter = best_time(5, [&] {
        review.ApplyFilter("v12");
        review.ApplyFilter(QString());
    }) / 2;
    print_ratio("Review filter", rfilter, rhand, "hand substring loop");
    (void)gen;
    // The hand loops' hits are printed, so that their work is not dropped
    // as unused.
    std::printf("(hits counted by the hand loops: %zu)\n", sink);
    return 0;
}
